// The keys of the main menu pressed on the keyboard, as the X server sends them: every key of
// the accelerator table does what its command does on the screen (a window opens, the view
// or a panel's field changes, a menu item's mark, full screen, the clipboard, a file).
#include "wm_session.h"

#include "platform/doc_menu.h"
#include "platform/windows.h"

#include <set>

using namespace nxwm;

namespace {

enum class Shows {
    Window,        // a window of this title opens (and is closed again)
    Zoom,          // the Aim panel's zoom field changes
    Sky,           // the sky changes
    ControlMenu,   // the Control menu's marks change
    ControlTarget, // the marks of Control > Choose To Control change
    FullScreen,    // the main window covers the screen without its menu bar
    Windowed,      // ... and is back in its frame
    Clipboard,     // the program owns the clipboard
    SavedSettings, // the default settings were saved in the settings folder
};

struct KeyRow {
    const char* accelerator;   // as the table writes it
    const char* key;           // as the X server names it
    Shows shows;
    const char* title = "";
};

// In an order where each key's effect shows against what the keys before it left.
const KeyRow kKeys[] = {
    {"Ctrl+O", "ctrl+o", Shows::Window, "Open"},
    {"Ctrl+P", "ctrl+p", Shows::Window, "Print"},
    {"Ctrl+A", "ctrl+a", Shows::Window, "Preferences"},
    {"Ctrl+D", "ctrl+d", Shows::Window, "Filters"},
    {"F4", "F4", Shows::Window, "Choose location"},
    {"Ctrl+F", "ctrl+f", Shows::Window, "Find"},
    {"Ctrl+M", "ctrl+m", Shows::Window, "Save As"},   // the movie recorder asks for its file first
    {"Ctrl+Alt+Shift+R", "ctrl+alt+shift+r", Shows::Window, "Nimbolux 3"},   // the command recorder
    {"F11", "F11", Shows::Window, "Illustration"},
    {"Ctrl+S", "ctrl+s", Shows::SavedSettings},
    {"Ctrl+C", "ctrl+c", Shows::Clipboard},
    {"Num++", "KP_Add", Shows::Zoom},
    {"Ctrl+Z", "ctrl+z", Shows::Zoom},
    {"Ctrl+R", "ctrl+r", Shows::Zoom},
    {"Alt+Backspace", "alt+BackSpace", Shows::Zoom},
    {"Num+-", "KP_Subtract", Shows::Zoom},
    {"Left", "Left", Shows::Sky},
    {"Up", "Up", Shows::Sky},
    {"Home", "Home", Shows::Sky},
    {"Right", "Right", Shows::Sky},
    {"Down", "Down", Shows::Sky},
    {"Ctrl+K", "ctrl+k", Shows::ControlMenu},
    {"Ctrl+L", "ctrl+l", Shows::Window, "Nimbolux 3"},   // no target to lock the aim on: a box says so
    {"Ctrl+I", "ctrl+i", Shows::ControlMenu},
    {"F6", "F6", Shows::ControlTarget},
    {"F7", "F7", Shows::ControlTarget},
    {"F8", "F8", Shows::ControlTarget},
    {"F9", "F9", Shows::ControlTarget},
    {"F5", "F5", Shows::ControlTarget},
    {"Ctrl+Space", "ctrl+space", Shows::FullScreen},
    {"Esc", "Escape", Shows::Windowed},
};

std::string AcceleratorText()
{
    HMODULE module = GetModuleHandle(nullptr);
    HRSRC res = FindResource(module, MAKEINTRESOURCE(128), RT_ACCELERATOR);
    const char* data = res ? static_cast<const char*>(LockResource(LoadResource(module, res))) : nullptr;
    return data ? std::string(data, SizeofResource(module, res)) : std::string();
}

}  // namespace

TEST(WindowManager, EveryKeyOfTheMainMenuWorksPressedOnTheKeyboard)
{
    // The table above holds every key of the accelerator table.
    std::set<std::string> table, rows;
    for (const auto& [id, key] : NXParseAcceleratorText(AcceleratorText()))
        table.insert(key);
    ASSERT_FALSE(table.empty());
    for (const KeyRow& row : kKeys)
        rows.insert(row.accelerator);
    EXPECT_EQ(rows, table);

    Session s("nx-wm-keys-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_GE(titles.size(), 4u);
    // The Aim panel's zoom field at the column's bottom; a part of the sky clear of the
    // program's other windows.
    const Rect zoom{column.client.x, column.client.Bottom() - 30, column.client.w, 30};
    const Rect sky{main.client.x + 700, main.client.y + 300, 600, 400};
    // The Control menu's picture, and that of its "Choose To Control" submenu (its ninth
    // item).
    auto controlMenu = [&](bool submenu) {
        Picture p;
        const std::optional<Popup> menu = s.OpenBarMenu(titles[3]);
        if (!menu)
            return p;
        p = s.Capture(menu->rect);
        if (submenu) {
            const std::vector<std::pair<int, int>> bands = MenuBands(p);
            p = Picture();
            if (bands.size() == 10)
                if (const std::optional<Popup> sub = s.OpenSubmenu(*menu, (bands[8].first + bands[8].second) / 2))
                    p = s.Capture(sub->rect);
        }
        s.CloseMenus();
        return p;
    };
    // The keys reach the main window: a click on its status bar gives it the focus.
    auto focusMain = [&] {
        s.Click(main.client.x + 20, main.client.Bottom() - 8);
        s.Settle();
    };
    focusMain();
    const fs::path saved = s.Dir() / "config" / "nimbolux" / "Default.NX3";
    for (const KeyRow& row : kKeys) {
        SCOPED_TRACE(row.accelerator);
        Picture before;
        std::vector<xcb_window_t> shown;
        for (const Window& w : s.Windows())
            shown.push_back(w.id);
        switch (row.shows) {
        case Shows::Zoom: before = s.CaptureSteady(zoom); break;
        case Shows::Sky: before = s.CaptureSteady(sky); break;
        case Shows::ControlMenu: before = controlMenu(false); break;
        case Shows::ControlTarget: before = controlMenu(true); break;
        case Shows::Clipboard: EXPECT_EQ(s.ClipboardOwner(), xcb_window_t(XCB_WINDOW_NONE)); break;
        case Shows::SavedSettings: EXPECT_FALSE(fs::exists(saved)); break;
        default: break;
        }
        if (row.shows == Shows::ControlMenu || row.shows == Shows::ControlTarget) {
            ASSERT_FALSE(before.pixels.empty()) << "the Control menu did not open";
        }
        s.Key(row.key);
        switch (row.shows) {
        case Shows::Window: {
            std::optional<Window> opened;
            const bool up = s.WaitFor(
                [&] {
                    for (const Window& w : s.Windows())
                        if (w.title.rfind(row.title, 0) == 0 &&
                            std::find(shown.begin(), shown.end(), w.id) == shown.end())
                            opened = w;
                    return opened.has_value();
                },
                std::chrono::milliseconds(10000));
            EXPECT_TRUE(up) << "no window \"" << row.title << "\"";
            if (up) {
                s.Settle();
                s.Close(opened->id);
                EXPECT_TRUE(s.WaitFor(
                    [&] {
                        for (const Window& w : s.Windows())
                            if (w.id == opened->id)
                                return false;
                        return true;
                    },
                    std::chrono::milliseconds(5000)));
            }
            focusMain();
            break;
        }
        case Shows::Zoom:
            EXPECT_TRUE(s.CaptureSteady(zoom).pixels != before.pixels) << "the zoom field did not change";
            break;
        case Shows::Sky:
            EXPECT_TRUE(s.CaptureSteady(sky).pixels != before.pixels) << "the sky did not change";
            break;
        case Shows::ControlMenu:
        case Shows::ControlTarget: {
            const Picture after = controlMenu(row.shows == Shows::ControlTarget);
            EXPECT_FALSE(after.pixels.empty());
            EXPECT_TRUE(after.pixels != before.pixels) << "no mark changed";
            focusMain();
            break;
        }
        case Shows::FullScreen:
        case Shows::Windowed: {
            const bool full = row.shows == Shows::FullScreen;
            EXPECT_TRUE(s.WaitFor(
                [&] {
                    const std::optional<Window> m = s.Main();
                    return m && m->fullScreen == full && (!full || m->client.y == 0);
                },
                std::chrono::milliseconds(5000)));
            s.Settle();
            break;
        }
        case Shows::Clipboard:
            EXPECT_TRUE(s.WaitFor([&] { return s.ClipboardOwner() != XCB_WINDOW_NONE; }, std::chrono::milliseconds(5000)));
            break;
        case Shows::SavedSettings:
            EXPECT_TRUE(s.WaitFor([&] { return fs::exists(saved); }, std::chrono::milliseconds(5000)));
            break;
        }
    }
    // Back from full screen, the menu bar is there again.
    EXPECT_FALSE(s.Main()->fullScreen);
    EXPECT_EQ(s.MenuTitles().size(), titles.size());
}

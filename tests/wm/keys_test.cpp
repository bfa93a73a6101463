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
    AimTarget,     // the Aim panel's target field names another object
    ControlMenu,   // the Control menu's marks change
    ControlTarget, // the marks of Control > Choose To Control change
    FullScreen,    // the main window covers the screen without its menu bar
    Windowed,      // ... and is back in its frame
    Clipboard,     // the program takes the clipboard (from the test, after the first copy)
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
    {"Ctrl+Insert", "ctrl+Insert", Shows::Clipboard},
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
    // Centre on the Sun, then on Mercury to Pluto (the view may look at the ground; the
    // Aim panel names the body).
    {"Ctrl+0", "ctrl+0", Shows::AimTarget},
    {"Ctrl+1", "ctrl+1", Shows::AimTarget},
    {"Ctrl+2", "ctrl+2", Shows::AimTarget},
    {"Ctrl+3", "ctrl+3", Shows::AimTarget},
    {"Ctrl+4", "ctrl+4", Shows::AimTarget},
    {"Ctrl+5", "ctrl+5", Shows::AimTarget},
    {"Ctrl+6", "ctrl+6", Shows::AimTarget},
    {"Ctrl+7", "ctrl+7", Shows::AimTarget},
    {"Ctrl+8", "ctrl+8", Shows::AimTarget},
    {"Ctrl+9", "ctrl+9", Shows::AimTarget},
    {"Ctrl+Space", "ctrl+space", Shows::FullScreen},
    {"Esc", "Escape", Shows::Windowed},
};

// A window of the test's own that owns the clipboard while the connection lasts, so that
// a second copy key has the clipboard to take again.
class ClipboardTaker {
public:
    explicit ClipboardTaker(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr))
    {
        if (!m_conn || xcb_connection_has_error(m_conn))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~ClipboardTaker()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    xcb_window_t Take()
    {
        if (!m_window)
            return XCB_WINDOW_NONE;
        const xcb_atom_t clipboard = nxshot::InternAtom(m_conn, "CLIPBOARD");
        xcb_set_selection_owner(m_conn, m_window, clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_conn);
        return m_window;
    }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_window = 0;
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
    // The Aim panel's target field, above its zoom field.
    const Rect aimTarget{column.client.x, column.client.Bottom() - 56, column.client.w, 22};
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
            const std::vector<std::pair<int, int>> bands = WaitForMenuBands(s, *menu, 10);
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
    // Whether a place of the window shows another picture than `before` within a minute;
    // then it is let settle, so that the next key starts from a steady picture.
    auto Redrawn = [&](const Rect& place, const Picture& before) {
        const bool changed =
            s.WaitFor([&] { return s.Capture(place).pixels != before.pixels; }, std::chrono::milliseconds(60000));
        s.CaptureSteady(place);
        return changed;
    };
    ClipboardTaker taker(s.DisplayName());
    xcb_window_t taken = XCB_WINDOW_NONE;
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
        case Shows::AimTarget: before = s.CaptureSteady(aimTarget); break;
        case Shows::ControlMenu: before = controlMenu(false); break;
        case Shows::ControlTarget: before = controlMenu(true); break;
        case Shows::Clipboard:
            // The first copy finds the clipboard empty; before a later one the test takes it.
            if (s.ClipboardOwner() != XCB_WINDOW_NONE) {
                taken = taker.Take();
                ASSERT_NE(taken, xcb_window_t(XCB_WINDOW_NONE));
                EXPECT_TRUE(s.WaitFor([&] { return s.ClipboardOwner() == taken; }, std::chrono::milliseconds(60000)));
            }
            break;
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
                std::chrono::milliseconds(60000));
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
                    std::chrono::milliseconds(60000)));
            }
            focusMain();
            break;
        }
        // The key's effect is drawn once the program has had the key: a busy machine may
        // take a while, and the place is steady until then.
        case Shows::Zoom: EXPECT_TRUE(Redrawn(zoom, before)) << "the zoom field did not change"; break;
        case Shows::Sky: EXPECT_TRUE(Redrawn(sky, before)) << "the sky did not change"; break;
        case Shows::AimTarget: EXPECT_TRUE(Redrawn(aimTarget, before)) << "the Aim panel names no other object"; break;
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
                std::chrono::milliseconds(60000)));
            s.Settle();
            break;
        }
        case Shows::Clipboard:
            EXPECT_TRUE(s.WaitFor(
                [&] {
                    const xcb_window_t owner = s.ClipboardOwner();
                    return owner != XCB_WINDOW_NONE && owner != taken;
                },
                std::chrono::milliseconds(60000)))
                << "the program did not take the clipboard";
            break;
        case Shows::SavedSettings:
            EXPECT_TRUE(s.WaitFor([&] { return fs::exists(saved); }, std::chrono::milliseconds(60000)));
            break;
        }
    }
    // Back from full screen, the menu bar is there again.
    EXPECT_FALSE(s.Main()->fullScreen);
    EXPECT_EQ(s.MenuTitles().size(), titles.size());
}

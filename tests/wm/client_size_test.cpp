// Under a window manager that frames windows, a window gets the client area it asks for:
// the start-up logo and the start screen their 640 x 480 pictures, whole; every dialog and
// show window the main menu opens the client size of its template (or of the size its
// code gives it).
#include "wm_session.h"


#include <map>

using namespace nxwm;

TEST(WindowManager, TheLogoAndTheStartScreenShowTheirWholePicture)
{
    Session s("nx-wm-start-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=1\n", {}, false), "");
    // The logo plays, then the start screen waits for the user: both 640 x 480 inside
    // their frames. Every shown window of the shows is recorded until the start screen
    // has stood still.
    std::map<xcb_window_t, Window> shows;
    auto record = [&] {
        for (const Window& w : s.Windows())
            if (w.title == "Nimbolux 3" && w.client.w > 400 && w.top > 0)   // not the splash
                shows[w.id] = w;
    };
    ASSERT_TRUE(s.WaitFor(
        [&] {
            record();
            return shows.size() >= 2;
        },
        std::chrono::milliseconds(60000)))
        << s.Log();
    s.Settle();
    record();
    for (const auto& [id, w] : shows) {
        EXPECT_EQ(w.client.w, 640) << w.client;
        EXPECT_EQ(w.client.h, 480) << w.client;
        EXPECT_GT(w.top, 0) << "the window manager framed it";
    }
    // The start screen's check box "show at start" at its bottom left (31, 459 to 44, 472)
    // lies inside the window: a click there takes its mark away.
    const std::optional<Window> shown = s.Find("Nimbolux 3");
    ASSERT_TRUE(shown);
    const std::optional<Window> start = s.WaitForCentredShow(shown->id);
    ASSERT_TRUE(start) << "the start screen did not come to the middle of the screen";
    const Rect box{start->client.x + 31, start->client.y + 459, 14, 14};
    const Picture before = s.Capture(box);
    s.Click(box.x + 6, box.y + 6);
    s.Settle();
    const Picture after = s.Capture(box);
    EXPECT_TRUE(before.pixels != after.pixels) << "the check box did not change";
    s.Keep(s.Capture(start->Frame()), "start-screen");
}

namespace {

// A window the main menu opens: the menu (its position on the bar), the item (its place
// among the items that are not separators), in a submenu the item there (or -1).
struct MenuWindow {
    int menu, item, subitem;
    const char* title;     // how its title starts
    int dialog;            // its dialog template, or 0
    int width, height;     // without a template: the client size its code asks for
    const char* then = nullptr;   // a box that closing it brings up (template `thenDialog`)
    int thenDialog = 0;
};

// Opens each window of the table through the menus, checks its client size and that it
// leaves the menu bar free, and closes it as its close button does.
void CheckMenuWindows(Session& s, const std::vector<MenuWindow>& rows)
{
    NX_TAKE_WINDOW(main, s.Main());
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_GE(titles.size(), 9u);
    const std::optional<Window> column = s.Column();
    ASSERT_TRUE(column);
    const int barBottom = column->client.y;   // the column stands at the sky's top
    // One row; a failed row leaves the menus closed for the next.
    auto check = [&](const MenuWindow& row) {
        std::vector<xcb_window_t> shown;
        for (const Window& w : s.Windows())
            shown.push_back(w.id);
        const std::optional<Popup> menu = s.OpenBarMenu(titles[size_t(row.menu)]);
        ASSERT_TRUE(menu);
        std::vector<std::pair<int, int>> bands = WaitForMenuBands(s, *menu, size_t(row.item) + 1);
        ASSERT_LT(row.item, int(bands.size()));
        Popup at = *menu;
        int item = row.item;
        if (row.subitem >= 0) {
            const std::optional<Popup> sub =
                s.OpenSubmenu(*menu, (bands[size_t(row.item)].first + bands[size_t(row.item)].second) / 2);
            ASSERT_TRUE(sub);
            at = *sub;
            bands = WaitForMenuBands(s, *sub, size_t(row.subitem) + 1);
            item = row.subitem;
            ASSERT_LT(item, int(bands.size()));
        }
        ClickItem(s, at, bands[size_t(item)]);
        auto opened = [&](const char* title) {
            std::optional<Window> found;
            s.WaitFor(
                [&] {
                    for (const Window& w : s.Windows())
                        if (w.title.rfind(title, 0) == 0 && std::find(shown.begin(), shown.end(), w.id) == shown.end())
                            found = w;
                    return found.has_value();
                },
                std::chrono::milliseconds(60000));
            if (found) {
                s.Settle();
                for (const Window& w : s.Windows())
                    if (w.id == found->id)
                        found = w;
            }
            return found;
        };
        auto closeIt = [&](const Window& w) {
            s.Close(w.id);
            return s.WaitFor([&] { return s.StackIndex(w.id) < 0; }, std::chrono::milliseconds(60000));
        };
        const std::optional<Window> w = opened(row.title);
        ASSERT_TRUE(w) << "did not open";
        const auto [tw, th] = row.dialog ? TemplateSize(row.dialog) : std::make_pair(row.width, row.height);
        EXPECT_EQ(w->client.w, tw);
        EXPECT_EQ(w->client.h, th);
        EXPECT_GE(w->Frame().y, barBottom) << "over the menu bar: " << w->Frame();
        s.Keep(s.Capture(w->Frame()), std::string("window-") + row.title);
        EXPECT_TRUE(closeIt(*w)) << "did not close";
        if (row.then) {
            SCOPED_TRACE(row.then);
            const std::optional<Window> box = opened(row.then);
            ASSERT_TRUE(box) << "did not open";
            const auto [bw, bh] = TemplateSize(row.thenDialog);
            EXPECT_EQ(box->client.w, bw);
            EXPECT_EQ(box->client.h, bh);
            EXPECT_TRUE(closeIt(*box));
        }
    };
    for (const MenuWindow& row : rows) {
        SCOPED_TRACE(row.title);
        check(row);
        s.CloseMenus();
        // The main window has the focus again.
        s.Click(main.client.x + 20, main.client.Bottom() - 8);
        s.Settle();
    }
}

}  // namespace

// The dialogs: each the size of its template (or of the size its code gives it).
TEST(WindowManager, EveryDialogOfTheMainMenuHasItsTemplatesClientSize)
{
    const std::vector<MenuWindow> rows = {
        {0, 9, -1, "Preferences", 328, 0, 0},
        {2, 0, -1, "Filters", 197, 0, 0},
        {3, 2, -1, "Choose location", 0, 360, 445},
        // The motion preview's panel: 238 x 252 in its own frame.
        {3, 9, -1, "Illustration", 0, 238, 252},
        // Its five pages (420 x 244 units) in a sheet with tabs and margins.
        {4, 0, -1, "User's object", 0, 854, 526},
        {5, 0, -1, "Find", 257, 0, 0},
        {5, 1, -1, "Sky Diary", 304, 0, 0},
        {6, 2, -1, "Conjunctions", 266, 0, 0},
        {6, 3, -1, "Eclipses finder", 173, 0, 0},
        {8, 2, -1, "About Nimbolux 3", 368, 0, 0},
    };
    Session s("nx-wm-dialogs-");
    ASSERT_EQ(s.Start(), "");
    CheckMenuWindows(s, rows);
}

// The show windows: the lectures (558 x 416) and the browsers (their rectangles' sizes).
TEST(WindowManager, EveryShowAndBrowserWindowOfTheMainMenuHasItsClientSize)
{
    std::vector<MenuWindow> rows;
    for (int lecture = 0; lecture < 10; ++lecture)
        rows.push_back({5, 2, lecture, "Astronomy Lecture", 0, 558, 416});
    // Closing the Internet browser reminds of the connection (template 374).
    rows.push_back({5, 3, -1, "Internet Browser", 0, 630, 448, "Nimbolux", 374});
    rows.push_back({5, 4, -1, "Astronomy Tours", 0, 630, 388});
    rows.push_back({5, 5, -1, "Dictionary of Astronomy", 0, 630, 388});
    rows.push_back({5, 6, -1, "Photo Gallery", 0, 630, 388});
    rows.push_back({5, 7, -1, "Record Breakers", 0, 630, 388});
    rows.push_back({8, 0, -1, "Help Manual", 0, 630, 388});
    Session s("nx-wm-shows-");
    ASSERT_EQ(s.Start(), "");
    CheckMenuWindows(s, rows);
}

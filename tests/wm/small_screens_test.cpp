// The panels on a laptop's low screen, with every panel shown and tall: the column stands
// in the sky below the menu bar, each menu title still opens its menu, and the whole column
// (every control of every panel) is on the screen, as much of it as on a full-HD screen.
#include "wm_session.h"

#include "platform/doc_menu.h"
#include "platform/windows.h"

#include <string>

using namespace nxwm;

namespace {

struct Shown {
    Rect column;  // the column's frame on the screen
    int titles = 0, menusOpened = 0;
    int menuTop = -1;  // where the menus open: the menu bar's bottom
};

// Starts the program on a screen of w x h with the settings `ini` and reads where the
// panels' column stands and which menu titles open their menus.
void ShowOn(int w, int h, const std::string& ini, Shown& out)
{
    Session s("nx-wm-lowscreen-");
    s.UseScreen(w, h);
    ASSERT_EQ(s.Start(ini), "");
    NX_TAKE_WINDOW(column, s.Column());
    out.column = column.Frame();
    const std::vector<int> titles = s.MenuTitles();
    out.titles = int(titles.size());
    for (int x : titles) {
        const std::optional<Popup> menu = s.OpenBarMenu(x);
        if (menu) {
            ++out.menusOpened;
            if (out.menuTop < 0)
                out.menuTop = menu->rect.y;
        }
        EXPECT_TRUE(s.CloseMenus());
    }
    s.Keep(s.Capture({0, 0, w, h}), "lowscreen-" + std::to_string(w) + "x" + std::to_string(h));
}

int MenuCount()
{
    HMENU bar = NXLoadMenu(128);
    return bar ? GetMenuItemCount(bar) : -1;
}

}  // namespace

// The single column of seven panels, every panel shown and tall, the Home window closed.
TEST(WindowManager, OnALowScreenTheTallPanelsColumnStaysOnTheScreenBelowTheMenuBar)
{
    const std::string ini =
        "[Nimbolux 3]\nIntroduction=0\nHome=127 39 451 0 4\nAlignment=4 2 3 3 3\nSections=2047 1 1 1\n";
    const int menus = MenuCount();
    ASSERT_GT(menus, 3);
    Shown full;
    ShowOn(1920, 1080, ini, full);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const int fullArea = full.column.w * full.column.h;
    ASSERT_GT(fullArea, 0);
    const struct {
        int w, h;
    } screens[] = {{1366, 768}, {1280, 720}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        Shown low;
        ShowOn(screen.w, screen.h, ini, low);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const Rect& c = low.column;
        EXPECT_EQ(low.titles, menus) << "every menu title shows on the bar";
        EXPECT_EQ(low.menusOpened, menus) << "a click on each menu title opens its menu";
        EXPECT_GE(c.y, low.menuTop) << "the column " << c << " below the menu bar";
        EXPECT_GE(c.x, 0) << c;
        EXPECT_LE(c.Right(), screen.w) << c;
        EXPECT_LE(c.Bottom(), screen.h) << c;
        // Room for every panel: at least the area the panels take one above the other on
        // the full-HD screen.
        EXPECT_GE(c.w * c.h, fullArea) << c << " against " << full.column << " on the full-HD screen";
    }
}

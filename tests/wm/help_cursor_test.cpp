// The help cursor in the running program under the window manager: with Window > Help
// Cursor on, a click on a control of each panel opens the Help Manual at the page that
// explains that panel. The panels stand in the two docked columns (left: the Settings
// header, Time, Location, Aim; right: the Activities header, Control Time, Track Aim,
// Control), all shown and tall.
#include "wm_session.h"

using namespace nxwm;

TEST(WindowManager, TheHelpCursorOpensThePageOfEachPanelsControl)
{
    // x from the main window's client area's left edge, or from its right edge when
    // negative; y from its top.
    struct Case {
        const char* control;
        int x, y;
        const char* page;   // the Help Manual's title for the page
    };
    const Case cases[] = {
        {"the Settings header's Home button", 50, 51, "The panel headers"},
        {"the Time panel's mode field", 75, 77, "The Time panel"},
        {"the Time panel's date, a typing field", 30, 97, "The Time panel"},
        {"the Location panel's position type", 33, 162, "The Location panel"},
        {"the Location panel's owner field", 50, 195, "The Location panel"},
        {"the Aim panel's object field", 50, 325, "The Aim panel"},
        {"the Aim panel's coordinates button", 20, 356, "The Aim panel"},
        {"the Activities header's Undo button", -63, 53, "The panel headers"},
        {"the Control Time panel's run-backward button", -107, 96, "The Control Time panel"},
        {"the Track Aim panel's direction type", -87, 162, "The Track Aim panel"},
        {"the Control panel's quantity", -87, 221, "The Control panel"},
        {"the Control panel's step up (the direction's)", -61, 301, "The Control panel"},
    };
    Session s("help_cursor");
    ASSERT_EQ(StartDocked(s, kDockedColumns), "");
    NX_TAKE_WINDOW(main, s.Main());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control);
        if (const std::optional<Window> open = s.Find("Help Manual")) {
            s.Close(open->id);
            ASSERT_TRUE(s.WaitUntilGone("Help Manual"));
        }
        // Window > Help Cursor, the keys going to the main window after a click on its
        // status bar.
        s.Click(main.client.x + 20, main.client.Bottom() - 8);
        s.Key("alt+w");
        ASSERT_TRUE(s.WaitFor([&] { return !s.Popups().empty(); }, milliseconds(60000))) << "no Window menu";
        s.Key("c");
        ASSERT_TRUE(s.WaitFor([&] { return s.Popups().empty(); }, milliseconds(60000)));
        s.Settle(milliseconds(1000));
        s.Click(k.x < 0 ? main.client.Right() + k.x : main.client.x + k.x, main.client.y + k.y);
        const std::string title = std::string("Help Manual - ") + k.page;
        const std::optional<Window> shown = s.WaitForWindow("Help Manual");
        ASSERT_TRUE(shown.has_value()) << "no Help Manual opened";
        EXPECT_TRUE(s.WaitFor([&] { return s.Find(title).has_value(); }, milliseconds(60000)))
            << "the Help Manual shows \"" << s.Find("Help Manual")->title << "\"";
    }
}

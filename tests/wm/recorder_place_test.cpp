// The command recorder's strip under the window manager at 1920 x 1080 lies over the sky,
// below the main window's title and menu bars and clear of the panels: the menus open with
// the mouse while it is shown, its controls are all on the screen, and its bar's Record and
// Stop work when clicked.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The command recorder's strip: a window of the program some 62 pixels high.
std::optional<Window> RecorderStrip(Session& s) { return CommandRecorderStrip(s, 58); }

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

// Whether a picture shows more than one colour.
bool Drawn(const Picture& p)
{
    return !p.pixels.empty() &&
           std::any_of(p.pixels.begin(), p.pixels.end(), [&](uint32_t v) { return v != p.pixels[0]; });
}

// Opens the command recorder in the running program and checks its strip: over the sky,
// clear of the title bar, the menu bar and the panels' areas `panels` (screen coordinates),
// all of it drawn; then the menu bar opens a menu to the mouse, and the strip's bar
// records and stops.
void CheckRecorderStrip(Session& s, const std::vector<Rect>& panels)
{
    NX_TAKE_WINDOW(main, s.Main());
    const std::vector<int> titles = s.MenuTitles();
    ASSERT_FALSE(titles.empty()) << "no menu bar";

    s.Key("ctrl+alt+shift+r");
    NX_TAKE_WINDOW(shown, RecorderStrip(s));
    s.Settle();
    NX_TAKE_WINDOW(strip, RecorderStrip(s));
    const Rect screen{0, 0, s.ScreenWidth(), s.ScreenHeight()};
    // The main window's title bar and its menu bar (the first 19 rows of its client area).
    const Rect titleBar{main.Frame().x, main.Frame().y, main.Frame().w, main.top};
    const Rect menuBar{main.client.x, main.client.y, main.client.w, 19};
    EXPECT_TRUE(Inside(strip.Frame(), screen)) << "the strip with its border is " << strip.Frame();
    EXPECT_TRUE(Inside(strip.client, main.client)) << "the strip " << strip.client << " is not over the main window "
                                                   << main.client;
    EXPECT_FALSE(strip.Frame().Intersects(titleBar)) << "the strip " << strip.Frame() << " covers the title bar";
    EXPECT_FALSE(strip.Frame().Intersects(menuBar)) << "the strip " << strip.Frame() << " covers the menu bar";
    for (const Rect& p : panels)
        EXPECT_FALSE(strip.Frame().Intersects(p)) << "the strip " << strip.Frame() << " covers the panels " << p;

    // Nothing of the strip is cut off: its last control, Save at (600, 3) - (638, 24), is
    // drawn on the screen.
    const Picture whole = s.CaptureSteady(strip.client);
    s.Keep(whole, "recorder-place");
    EXPECT_GE(strip.client.w, 640);
    EXPECT_TRUE(Drawn(s.CaptureSteady({strip.client.x + 601, strip.client.y + 4, 36, 19})))
        << "the Save button is not drawn";

    // The menu bar takes the mouse while the strip is shown.
    const std::optional<Popup> menu = s.OpenBarMenu(titles[0]);
    EXPECT_TRUE(menu.has_value()) << "a click on the menu bar opened no menu";
    EXPECT_TRUE(s.CloseMenus());

    // Record and Stop on the strip's bar at (395, 30): record at 3, stop at 23 (19 x 19
    // each). Stop is offered while a recording is followed.
    const int barX = strip.client.x + 395, barY = strip.client.y + 30;
    EXPECT_TRUE(WaitForTab(s, barX + 23, barY, TabLook::Disabled, milliseconds(60000)))
        << "Stop is offered before Record";
    s.Click(barX + 3 + 9, barY + 9);
    EXPECT_TRUE(WaitForTab(s, barX + 23, barY, TabLook::Normal, milliseconds(60000))) << "Record did not offer Stop";
    s.Click(barX + 23 + 9, barY + 9);
    EXPECT_TRUE(s.WaitFor([&] { return TabAt(s, barX + 23, barY) != TabLook::Normal; }, milliseconds(60000)))
        << "Stop did not end the recording";
}

}  // namespace

TEST(WindowManager, TheCommandRecorderLeavesTheMenusTitleAndPanelsToTheMouse)
{
    {
        SCOPED_TRACE("panels in a floating column");
        Session s("nx-wm-recorderplace-");
        ASSERT_EQ(s.Start(), "");
        NX_TAKE_WINDOW(column, s.Column());
        CheckRecorderStrip(s, {column.Frame()});
    }
    {
        SCOPED_TRACE("panels in docked columns");
        Session s("nx-wm-recorderdocked-");
        ASSERT_EQ(StartDocked(s, kDockedColumns), "");
        NX_TAKE_WINDOW(main, s.Main());
        // A column of panels at each side of the sky, below the menu bar, some 120 pixels wide.
        const int below = main.client.y + 19;
        CheckRecorderStrip(s, {{main.client.x, below, 100, 600}, {main.client.Right() - 100, below, 100, 600}});
    }
}

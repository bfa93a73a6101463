// The status bar's place under the pointer when the sky turns under a pointer that stays
// still: after Find turns the view to its object, the bar reads the place now under the
// pointer, the same text a move away and back gives, not the place it read before; while the
// clock runs, the bar follows the turning sky frame by frame with no move of the pointer.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The Find dialog's buttons and its first link, client coordinates of the dialog.
constexpr int kListLinksX = 391, kListLinksY = 313;
constexpr int kFirstLinkX = 395, kFirstLinkY = 103;
constexpr int kOkX = 415, kOkY = 365;

// Dark marks (text) on the bar's light grey.
bool HasInk(const Picture& p)
{
    for (const uint32_t v : p.pixels)
        if (int(v >> 16 & 0xFF) + int(v >> 8 & 0xFF) + int(v & 0xFF) < 3 * 0x60)
            return true;
    return false;
}

}  // namespace

TEST(WindowManager, AfterFindTheStatusBarReadsThePlaceNowUnderThePointer)
{
    Session s("nx-wm-statusfind-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n"), "");
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    // The right part of the status bar along the main window's bottom: the pane of the
    // pointer's place is the last one.
    const Rect pane{main.client.Right() - 320, main.client.Bottom() - 20, 320, 18};

    // Where Find's OK button stands: the pointer ends there when Find closes.
    s.Key("ctrl+f");
    NX_TAKE_WINDOW(first, s.WaitForWindow("Find"));
    s.Settle();
    s.Key("Escape");
    ASSERT_TRUE(s.WaitUntilGone("Find"));
    const int okX = first.client.x + kOkX, okY = first.client.y + kOkY;
    ASSERT_GT(okX, column.Frame().Right()) << "OK stands over the panels, not the sky";
    ASSERT_LT(okY, pane.y) << "OK stands over the status bar, not the sky";

    // The place under that point of the sky before Find.
    s.MoveMouse(okX - 1, okY);
    s.MoveMouse(okX, okY);
    ASSERT_TRUE(s.WaitFor([&] { return HasInk(s.Capture(pane)); }, milliseconds(60000)))
        << "the bar shows no place under the pointer";
    const Picture before = s.CaptureSteady(pane);

    // Find: Jupiter, Lock on (the second link), OK.
    s.Key("ctrl+f");
    NX_TAKE_WINDOW(find, s.WaitForWindow("Find"));
    s.Settle();
    ASSERT_EQ(find.client.x, first.client.x);
    ASSERT_EQ(find.client.y, first.client.y);
    s.Type("Jupiter");
    s.Click(find.client.x + kListLinksX, find.client.y + kListLinksY);
    s.Settle();
    s.Click(find.client.x + kFirstLinkX, find.client.y + kFirstLinkY);
    s.Key("Down");
    s.Click(okX, okY);
    ASSERT_TRUE(s.WaitUntilGone("Find"));

    // The sky turned to Jupiter under the still pointer: the bar reads a new place.
    EXPECT_TRUE(s.WaitFor([&] { return DifferingPixels(s.Capture(pane), before) > 0; }, milliseconds(60000)))
        << "the bar still reads the place under the pointer before Find";
    const Picture after = s.CaptureSteady(pane);
    s.Keep(before, "status-find-before");
    s.Keep(after, "status-find-after");

    // The place a move away and back reads at the same point is the one it shows.
    s.MoveMouse(okX - 1, okY);
    s.MoveMouse(okX, okY);
    const Picture moved = s.CaptureSteady(pane);
    s.Keep(moved, "status-find-moved");
    EXPECT_EQ(DifferingPixels(after, moved), 0u) << "the bar's place is not the one under the pointer";
    EXPECT_GT(DifferingPixels(moved, before), 0u) << "Find did not turn the sky";
}

TEST(WindowManager, WhileTheClockRunsTheStatusBarFollowsThePlaceUnderAStillPointer)
{
    Session s("nx-wm-statusclock-");
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n"), "");
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    const Rect pane{main.client.Right() - 320, main.client.Bottom() - 20, 320, 18};
    // A point of the sky clear of the panels, the bar and the menus.
    const int x = main.client.x + main.client.w * 2 / 3, y = main.client.y + main.client.h / 2;
    ASSERT_GT(x, column.Frame().Right());

    // The keys reach the main window: a click on its status bar gives it the focus. Then the
    // pointer comes to rest over the sky, and the bar reads the place under it.
    s.Click(main.client.x + 20, main.client.Bottom() - 8);
    s.Settle();
    s.MoveMouse(x - 1, y);
    s.MoveMouse(x, y);
    ASSERT_TRUE(s.WaitFor([&] { return HasInk(s.Capture(pane)); }, milliseconds(60000)))
        << "the bar shows no place under the pointer";
    const Picture still = s.CaptureSteady(pane);

    // Control, Run Timer, from the keyboard: the pointer does not move from here on.
    s.Key("alt+c");
    ASSERT_TRUE(WaitForPopup(s, milliseconds(60000)).has_value()) << "the Control menu did not open";
    s.Key("r");
    ASSERT_TRUE(s.WaitFor([&] { return s.Popups().empty(); }, milliseconds(60000))) << "the menu stayed open";

    // The bar reads a new place, and then another one: the second change comes from the
    // turning sky alone, never from an event of the pointer (closing the menu may give one).
    Picture first;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            first = s.Capture(pane);
            return HasInk(first) && DifferingPixels(first, still) > 0;
        },
        milliseconds(60000)))
        << "the bar still reads the place under the pointer before the clock ran";
    Picture second;
    EXPECT_TRUE(s.WaitFor(
        [&] {
            second = s.Capture(pane);
            return HasInk(second) && DifferingPixels(second, first) > 0 && DifferingPixels(second, still) > 0;
        },
        milliseconds(60000)))
        << "the bar stopped following the place under the still pointer as the clock ran";
    s.Keep(still, "status-clock-still");
    s.Keep(first, "status-clock-first");
    s.Keep(second, "status-clock-second");
}

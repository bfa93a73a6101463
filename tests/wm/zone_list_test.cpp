// The time-zone list of the Set Local Zone dialog, opened from the Time panel's time field
// under the window manager: Enter with no row chosen leaves the zone as it was (the list
// takes the focus and the toolkit marks its first row, which nobody chose); a row the
// keys moved to is taken.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The Set Local Zone dialog's template and its time-zone field's well.
constexpr int kLocalZone = 364, kZoneWell = 1000;
// The Time panel's time field's drop-down arrow in the panel column (the second panel,
// under the 85-pixel header; the field's row under the date's).
constexpr int kTimeArrowX = 104, kTimeArrowY = 135;

}  // namespace

TEST(WindowManager, EnterInTheZoneListWithNoRowChosenLeavesTheZone)
{
    Session s("nx-wm-zoneenter-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(column, s.Column());
    // Time field, drop-down menu, "Time zone" (its third item, after "am/pm" and "System").
    s.Click(column.client.x + kTimeArrowX, column.client.y + kTimeArrowY);
    std::optional<Popup> menu;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            const std::vector<Popup> shown = s.Popups();
            if (!shown.empty())
                menu = shown.back();
            return menu.has_value();
        },
        milliseconds(5000)))
        << "the time field's menu did not open";
    s.Settle();
    const std::vector<std::pair<int, int>> bands = MenuBands(s.Capture(menu->rect));
    ASSERT_EQ(bands.size(), 11u) << "the time field's menu items";
    s.Click(menu->rect.x + menu->rect.w / 2, menu->rect.y + (bands[2].first + bands[2].second) / 2);
    ASSERT_TRUE(s.WaitForWindow("Set Local Zone")) << "no Set Local Zone dialog";
    s.Settle();
    NX_TAKE_WINDOW(dialog, s.Find("Set Local Zone"));

    // The zone field's drop-down arrow: 18 wide, 2 inside the right edge of its well.
    const Rect well = TemplateControl(kLocalZone, kZoneWell);
    ASSERT_GT(well.w, 0);
    const Rect zoneText{dialog.client.x + well.x + 20, dialog.client.y + well.y + 4, 40, well.h - 6};
    auto pickWith = [&](const std::string& keys) {
        const std::vector<Window> before = s.Windows();
        s.Click(dialog.client.x + well.Right() - 11, dialog.client.y + well.y + well.h / 2);
        std::optional<Window> list;
        s.WaitFor(
            [&] {
                for (const Window& w : s.Windows())
                    if (std::none_of(before.begin(), before.end(), [&](const Window& b) { return b.id == w.id; }))
                        list = w;
                return list.has_value();
            },
            milliseconds(5000));
        if (!list)
            return false;
        s.Settle();   // the list has the focus, and the toolkit has marked a row
        s.Key(keys);
        const bool closed = s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(5000));
        s.Settle();
        return closed;
    };
    const Picture zoneBefore = s.Capture(zoneText);
    s.Keep(zoneBefore, "zone-before");

    ASSERT_TRUE(pickWith("Return")) << "the zone list did not open, or stayed open";
    ASSERT_TRUE(s.Find("Set Local Zone")) << "Enter went to the dialog, which closed";
    const Picture afterEnter = s.Capture(zoneText);
    s.Keep(afterEnter, "zone-after-enter");
    EXPECT_EQ(afterEnter.pixels, zoneBefore.pixels) << "Enter with no row chosen changed the zone";

    // A row the keys moved to is taken.
    ASSERT_TRUE(pickWith("Down Return")) << "the zone list did not open again, or stayed open";
    EXPECT_NE(s.Capture(zoneText).pixels, zoneBefore.pixels) << "Down and Enter did not change the zone";
}

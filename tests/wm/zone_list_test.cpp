// The time-zone list of the Set Local Zone dialog, opened from the Time panel's time field
// under the window manager: Enter with no row chosen leaves the zone as it was (the list
// takes the focus and the toolkit marks its first row, which nobody chose); a row the
// keys moved to is taken; the highlight follows the pointer and a click on a row takes it
// and closes the list; a click anywhere outside the list closes it and changes nothing.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The Set Local Zone dialog's template and its time-zone field's well.
constexpr int kLocalZone = 364, kZoneWell = 1000;
// The Time panel's time field's drop-down arrow in the panel column (the second panel,
// under the 85-pixel header; the field's row under the date's).
constexpr int kTimeArrowX = 104, kTimeArrowY = 135;

// Opens the Set Local Zone dialog from the Time panel's time field: its drop-down menu's
// "Time zone" (the third item, after "am/pm" and "System").
std::optional<Window> OpenLocalZone(Session& s)
{
    const std::optional<Window> column = s.Column();
    if (!column)
        return std::nullopt;
    s.Click(column->client.x + kTimeArrowX, column->client.y + kTimeArrowY);
    const std::optional<Popup> menu = WaitForPopup(s, milliseconds(60000));
    if (!menu)
        return std::nullopt;
    s.Settle();
    const std::vector<std::pair<int, int>> bands = WaitForMenuBands(s, *menu, 11);
    if (bands.size() != 11u)
        return std::nullopt;
    ClickItem(s, *menu, bands[2]);
    if (!s.WaitForWindow("Set Local Zone"))
        return std::nullopt;
    s.Settle();
    return s.Find("Set Local Zone");
}

// The rows of a list's picture in the selection's colour (a strong blue): the highlighted
// row, as [first, last]; {-1, -1} when none is.
std::pair<int, int> HighlightedRows(const Picture& p)
{
    std::pair<int, int> band{-1, -1};
    for (int y = 0; y < p.height; ++y) {
        int marked = 0;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.pixels[size_t(y) * p.width + x];
            const int r = int(v >> 16 & 0xFF), b = int(v & 0xFF);
            marked += b - r > 80;
        }
        if (marked > p.width / 2) {
            if (band.first < 0)
                band.first = y;
            band.second = y;
        }
    }
    return band;
}

}  // namespace

TEST(WindowManager, EnterInTheZoneListWithNoRowChosenLeavesTheZone)
{
    Session s("nx-wm-zoneenter-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(column, s.Column());
    // Time field, drop-down menu, "Time zone" (its third item, after "am/pm" and "System").
    s.Click(column.client.x + kTimeArrowX, column.client.y + kTimeArrowY);
    const std::optional<Popup> menu = WaitForPopup(s, milliseconds(60000));
    ASSERT_TRUE(menu) << "the time field's menu did not open";
    s.Settle();
    const std::vector<std::pair<int, int>> bands = WaitForMenuBands(s, *menu, 11);
    ASSERT_EQ(bands.size(), 11u) << "the time field's menu items";
    ClickItem(s, *menu, bands[2]);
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
        const std::optional<Window> list = WaitForNewWindow(s, before, milliseconds(60000));
        if (!list)
            return false;
        s.Settle();   // the list has the focus, and the toolkit has marked a row
        s.Key(keys);
        const bool closed = s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(60000));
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

TEST(WindowManager, TheZoneListsHighlightFollowsThePointerAndAClickChoosesTheRowAndClosesIt)
{
    Session s("nx-wm-zoneclick-");
    ASSERT_EQ(s.Start(), "");
    const std::optional<Window> dialog = OpenLocalZone(s);
    ASSERT_TRUE(dialog) << "no Set Local Zone dialog";
    const Rect well = TemplateControl(kLocalZone, kZoneWell);
    ASSERT_GT(well.w, 0);
    const Rect zoneText{dialog->client.x + well.x + 20, dialog->client.y + well.y + 4, 40, well.h - 6};
    const Picture zoneBefore = s.Capture(zoneText);

    const std::vector<Window> before = s.Windows();
    s.Click(dialog->client.x + well.Right() - 11, dialog->client.y + well.y + well.h / 2);
    const std::optional<Window> list = WaitForNewWindow(s, before, milliseconds(60000));
    ASSERT_TRUE(list) << "the zone list did not open";
    s.Settle();
    // The rows' part of the list, its scroll bar at the right left out.
    const Rect rows{list->client.x + 2, list->client.y + 2, list->client.w - 24, list->client.h - 4};
    for (const int at : {rows.h * 2 / 5, rows.h * 4 / 5, rows.h / 5}) {
        SCOPED_TRACE("the pointer " + std::to_string(at) + " pixels down the rows");
        s.MoveMouse(rows.x + rows.w / 2, rows.y + at);
        s.Settle();
        const std::pair<int, int> band = HighlightedRows(s.Capture(rows));
        EXPECT_LE(band.first, at) << "the highlight is not on the row under the pointer";
        EXPECT_GE(band.second, at) << "the highlight is not on the row under the pointer";
    }
    // A click on the row under the pointer chooses it: the list closes, the dialog stays
    // and shows the row's zone.
    s.Click(rows.x + rows.w / 2, rows.y + rows.h / 5);
    EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(60000))) << "the list stayed open";
    s.Settle();
    ASSERT_TRUE(s.Find("Set Local Zone")) << "the dialog closed";
    EXPECT_NE(s.Capture(zoneText).pixels, zoneBefore.pixels) << "the zone did not change";
}

TEST(WindowManager, AClickOutsideTheZoneListClosesItAndChangesNothing)
{
    Session s("nx-wm-zoneoutside-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    const std::optional<Window> dialog = OpenLocalZone(s);
    ASSERT_TRUE(dialog) << "no Set Local Zone dialog";
    const Rect well = TemplateControl(kLocalZone, kZoneWell);
    ASSERT_GT(well.w, 0);
    const Rect zoneText{dialog->client.x + well.x + 20, dialog->client.y + well.y + 4, 40, well.h - 6};
    const Picture zoneBefore = s.Capture(zoneText);
    // Places clear of the dialog: the sky, the panel column's lowest panel, the status bar.
    const struct {
        const char* where;
        int x, y;
    } kPlaces[] = {
        {"the sky", main.client.x + 150, main.client.y + 150},
        {"the panel column", column.client.x + column.client.w / 2, column.client.Bottom() - 12},
        {"the status bar", main.client.x + 20, main.client.Bottom() - 8},
    };
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(place.where);
        ASSERT_FALSE(dialog->Frame().Contains(place.x, place.y)) << "the dialog covers the place";
        const std::vector<Window> before = s.Windows();
        s.Click(dialog->client.x + well.Right() - 11, dialog->client.y + well.y + well.h / 2);
        const std::optional<Window> list = WaitForNewWindow(s, before, milliseconds(60000));
        ASSERT_TRUE(list) << "the zone list did not open";
        s.Settle();
        ASSERT_FALSE(list->Frame().Contains(place.x, place.y)) << "the list covers the place";
        s.Click(place.x, place.y);
        EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(60000)))
            << "the list stayed open";
        if (s.StackIndex(list->id) >= 0) {
            // Esc closes a list that stayed open, so that the next place is tried alone.
            s.Key("Escape");
            s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(5000));
        }
        s.Settle();
        ASSERT_TRUE(s.Find("Set Local Zone")) << "the dialog closed";
        EXPECT_EQ(s.Capture(zoneText).pixels, zoneBefore.pixels) << "the zone changed";
    }
}

// The sky under the window manager after a change of the stars' saturation in the Filters
// box is taken back: Cancel, Undo and Redo each leave the sky as the screen showed it in
// the state they return to (the stars' colours follow the setting by whatever path it
// changed).
#include "wm_session.h"

#include <utility>

using namespace nxwm;

namespace {

// The Stars tab in the box's left column and the Stars page's saturation field, client
// coordinates of the box.
constexpr int kTabX = 80, kStarsTabY = 138;
constexpr int kSaturationX = 262, kSaturationY = 311;
// The box's OK and Cancel buttons; its "Natural Sky Color" box.
constexpr int kOkX = 575, kCancelX = 663, kButtonsY = 399;
constexpr int kNaturalSkyX = 18, kNaturalSkyY = 238;

}  // namespace

TEST(WindowManager, CancelUndoAndRedoOfTheStarsSaturationGiveTheSkyOfTheirState)
{
    Session s("nx-wm-filtersky-");
    ASSERT_EQ(s.Start(), "");
    NX_TAKE_WINDOW(main, s.Main());
    NX_TAKE_WINDOW(column, s.Column());
    // The sky right of the panels' column and below where the box stands.
    const Rect sky{column.Frame().Right() + 10, main.client.y + 520, main.client.Right() - column.Frame().Right() - 20,
                   main.client.Bottom() - main.client.y - 580};

    // The box on its Stars page with the saturation typed and taken (Tab); then the button
    // at `closeX`. The first time the sky's natural colour is switched off, so that the
    // stars are drawn in their night colours at any time of the day.
    bool first = true;
    auto saturation = [&](const std::string& value, int closeX) {
        s.Key("ctrl+d");
        const std::optional<Window> box = s.WaitForWindow("Filters");
        if (!box)
            return false;
        s.Settle();
        if (std::exchange(first, false))
            s.Click(box->client.x + kNaturalSkyX, box->client.y + kNaturalSkyY);
        s.Click(box->client.x + kTabX, box->client.y + kStarsTabY);
        s.Settle();
        s.Click(box->client.x + kSaturationX, box->client.y + kSaturationY);
        s.Key("End BackSpace BackSpace BackSpace");
        s.Type(value);
        s.Key("Tab");
        s.Settle();
        s.Click(box->client.x + closeX, box->client.y + kButtonsY);
        return s.WaitUntilGone("Filters");
    };

    // The night sky at 50 as the box leaves it (the first frame of the start may differ by
    // a pixel of a line).
    ASSERT_TRUE(saturation("50", kOkX)) << "the box did not open or close";
    const Picture atFifty = s.CaptureSteady(sky);

    ASSERT_TRUE(saturation("100", kCancelX)) << "the box did not open or close";
    const Picture cancelled = s.CaptureSteady(sky);
    EXPECT_EQ(DifferingPixels(cancelled, atFifty), 0u) << "Cancel left the sky of saturation 100";
    s.Keep(atFifty, "filter-sky-50");
    s.Keep(cancelled, "filter-sky-cancelled");

    ASSERT_TRUE(saturation("100", kOkX)) << "the box did not open or close";
    const Picture atHundred = s.CaptureSteady(sky);
    s.Keep(atHundred, "filter-sky-100");
    ASSERT_GT(DifferingPixels(atHundred, atFifty), 100u) << "saturation 100 did not change the stars' colours";
    s.Key("ctrl+z");
    const Picture undone = s.CaptureSteady(sky);
    EXPECT_EQ(DifferingPixels(undone, atFifty), 0u) << "Undo left the sky of saturation 100";
    s.Key("ctrl+r");
    const Picture redone = s.CaptureSteady(sky);
    EXPECT_EQ(DifferingPixels(redone, atHundred), 0u) << "Redo did not give the sky of saturation 100 again";
    s.Keep(undone, "filter-sky-undone");
    s.Keep(redone, "filter-sky-redone");
}

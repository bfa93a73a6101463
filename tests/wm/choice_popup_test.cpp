// A choice button's popup in the running program under the window manager: once the
// observer is heliocentric, the Location panel's position types that need a body to stand
// on or to track stand greyed in the popup, and a click on one of them chooses nothing.
#include "wm_session.h"

using namespace nxwm;

namespace {

// The panels in two docked columns, all shown and tall (the left: the Settings header, Time,
// Location, Aim); the Home window closed.
// The pixels of item `i` of a popup of `count` items one above the other.
Picture Item(Session& s, const Popup& popup, int i, int count)
{
    const int h = popup.rect.h / count;
    return s.Capture({popup.rect.x, popup.rect.y + i * h, popup.rect.w, h});
}

}  // namespace

TEST(WindowManager, AChoicePopupGreysThePositionTypesAHeliocentricObserverCannotTake)
{
    Session s("nx-wm-choice-");
    ASSERT_EQ(StartDocked(s, kDockedColumns), "");
    NX_TAKE_WINDOW(main, s.Main());
    // The Location panel's position type button, in the left column.
    const int bx = main.client.x + 33, by = main.client.y + 162;
    auto open = [&]() -> std::optional<Popup> {
        s.Click(bx, by);
        if (!s.WaitFor([&] { return !s.Popups().empty(); }, milliseconds(60000)))
            return std::nullopt;
        s.Settle(milliseconds(500));
        return s.Popups().back();
    };
    auto close = [&] {
        s.Key("Escape");
        return s.WaitFor([&] { return s.Popups().empty(); }, milliseconds(60000));
    };

    // On the Earth's surface every choice is open; the last one goes heliocentric.
    std::optional<Popup> popup = open();
    EXPECT_TRUE(popup) << "no popup of the position type";
    s.Keep(s.Capture({main.client.x, main.client.y, 400, 400}), "choice-start");
    ASSERT_TRUE(popup);
    std::vector<Picture> open4;
    for (int i = 0; i < 4; ++i)
        open4.push_back(Item(s, *popup, i, 4));
    s.Keep(s.Capture(popup->rect), "choice-open");
    const int h = popup->rect.h / 4;
    s.Click(popup->rect.x + popup->rect.w / 2, popup->rect.y + 3 * h + h / 2);
    ASSERT_TRUE(s.WaitFor([&] { return s.Popups().empty(); }, milliseconds(60000)));
    s.Settle(milliseconds(1000));

    // Heliocentric: the three others greyed, the heliocentric one as it was.
    popup = open();
    ASSERT_TRUE(popup);
    s.Keep(s.Capture(popup->rect), "choice-heliocentric");
    std::vector<Picture> greyed;
    for (int i = 0; i < 4; ++i)
        greyed.push_back(Item(s, *popup, i, 4));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(greyed[size_t(i)].pixels != open4[size_t(i)].pixels) << "item " << i << " not greyed";
    EXPECT_TRUE(greyed[3].pixels == open4[3].pixels) << "the heliocentric item changed";

    // A click on the greyed "Observe from surface" chooses nothing: the popup, opened again,
    // still greys the same items.
    s.Click(popup->rect.x + popup->rect.w / 2, popup->rect.y + h / 2);
    std::this_thread::sleep_for(milliseconds(500));
    if (!s.Popups().empty()) {
        ASSERT_TRUE(close());
    }
    s.Settle(milliseconds(1000));
    popup = open();
    ASSERT_TRUE(popup);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Item(s, *popup, i, 4).pixels == greyed[size_t(i)].pixels) << "item " << i;
    EXPECT_TRUE(close());
}

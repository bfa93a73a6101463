// The range slider: how its setters reconcile min <= low <= high <= max, and the
// messages its keys and drags post to the parent.
#include "filters/rangeslider.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A parent window that records the slider's notices in order of arrival, so a test can check both
// their kind and their number. The two values come out of one LPARAM, 16 bits each, so they read
// back as 0 to 65535 and a negative value would not survive.
struct SliderParent : CWnd {
    struct Msg {
        UINT message;
        WPARAM id;
        int low, high;
    };
    std::vector<Msg> got;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // UM_SLIDER_SETFOCUS is caught too, because its number lies between these two; the click
        // tests rely on that.
        if (message >= UM_SLIDER_MOVED && message <= UM_SLIDER_RELEASED) {
            got.push_back({message, wParam, int(LOWORD(lParam)), int(HIWORD(lParam))});
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class Slider : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slider is a child window, so its parent has to exist first; a failed ASSERT here
        // keeps the test body from running.
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        slider.DestroyWindow();
        parent.DestroyWindow();
    }
    // Delivers what is queued, then hands over the record and empties it: each call returns only
    // what came since the call before.
    std::vector<SliderParent::Msg> Got()
    {
        NXPumpMessages(5);
        auto g = parent.got;
        parent.got.clear();
        return g;
    }
    // A 0..100 slider 200 pixels long (with end margins the rectangle spans min to max).
    void Make(int style)
    {
        // The rectangle is 221 - 20 = 201 pixels wide, so one unit of the value takes two pixels.
        // 77 is the control id that the parent finds in wParam.
        ASSERT_TRUE(slider.Create(style | SLS_ENDMARGINS, CRect(20, 10, 221, 40), &parent, 77));
        // Drops whatever creation has posted, so that a test counts only its own messages.
        Got();
    }
    // The click point of a thumb's hit rectangle.
    static CPoint Centre(const RECT& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    SliderParent parent;
    CRangeSlider slider;
};

}  // namespace

// Each row works on a new slider without a window, whose starting state is range 0..100 with low 0
// and high 100; the rows that set no range depend on it.
TEST(RangeSliderValues, SettersKeepTheValuesInsideTheRange)
{
    struct Case {
        const char* what;
        void (*apply)(CRangeSlider&);
        int min, max, low, high;
    };
    // In a conflict one side holds still. SetValues(5, 3) keeps high and lowers low to 3,
    // SetRange(10, 5) keeps min and raises max to 10, and SetMin or SetMax stops at the opposite
    // bound. A bound that moves past the values carries them along.
    const Case cases[] = {
        {"SetValues(5, 3) on 0..10", [](CRangeSlider& s) { s.SetRange(0, 10, FALSE); s.SetValues(5, 3, FALSE); }, 0, 10, 3, 3},
        {"SetRange(10, 5) with 0 and 100", [](CRangeSlider& s) { s.SetRange(10, 5, FALSE); }, 10, 10, 10, 10},
        {"SetValues below and above", [](CRangeSlider& s) { s.SetValues(-5, 500, FALSE); }, 0, 100, 0, 100},
        {"SetMin above max", [](CRangeSlider& s) { s.SetMin(150, FALSE); }, 100, 100, 100, 100},
        {"SetMin raises low and high", [](CRangeSlider& s) { s.SetValues(10, 20, FALSE); s.SetMin(30, FALSE); }, 30, 100, 30, 30},
        {"SetMax lowers high and low", [](CRangeSlider& s) { s.SetValues(60, 80, FALSE); s.SetMax(50, FALSE); }, 0, 50, 50, 50},
        {"SetMax below min", [](CRangeSlider& s) { s.SetMin(40, FALSE); s.SetMax(10, FALSE); }, 40, 40, 40, 40},
    };
    for (const Case& c : cases) {
        CRangeSlider s;
        c.apply(s);
        int lo = 0, hi = 0;
        s.GetValues(lo, hi);
        EXPECT_EQ(s.GetMin(), c.min) << c.what;
        EXPECT_EQ(s.GetMax(), c.max) << c.what;
        EXPECT_EQ(lo, c.low) << c.what;
        EXPECT_EQ(hi, c.high) << c.what;
    }
}

// Tick i stands at start + i * spacing and counts while it is not above max: from 50 in steps of
// 100 come 50 and 150, while 250 is outside 0..200.
TEST(RangeSliderValues, TicksCountFromTheirStartAndSpacing)
{
    CRangeSlider s;
    s.SetRange(0, 200, FALSE);
    s.SetTickSpacing(100, FALSE);   // the filter box's magnitude: 0, 10.0 and 20.0
    ASSERT_EQ(s.GetTickCount(), 3u);
    EXPECT_EQ(s.GetTickValue(0), 0);
    EXPECT_EQ(s.GetTickValue(2), 200);
    // An index equal to the count has no tick and gives -1.
    EXPECT_EQ(s.GetTickValue(3), -1);
    s.SetTickStart(50, FALSE);
    EXPECT_EQ(s.GetTickCount(), 2u);
    EXPECT_EQ(s.GetTickValue(0), 50);
    EXPECT_EQ(s.GetTickValue(1), 150);
    s.SetTickSpacing(0, FALSE);   // refused: nothing divides by zero
    EXPECT_EQ(s.GetTickCount(), 2u);
}

// One key press makes a pair of messages, so the two presses of End and Up give four.
TEST_F(Slider, KeysMoveAThumbAndPostMovedThenReleasedEvenAtALimit)
{
    Make(0);
    slider.SetValues(40, 60, FALSE);
    slider.KeyDown(VK_RIGHT, false);   // the low thumb without Shift
    auto g = Got();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].message, UM_SLIDER_MOVED);
    EXPECT_EQ(g[1].message, UM_SLIDER_RELEASED);
    EXPECT_EQ(g[0].id, WPARAM(77));
    EXPECT_EQ(g[0].low, 41);
    EXPECT_EQ(g[0].high, 60);
    slider.KeyDown(VK_PRIOR, true);    // the high thumb with Shift, ten steps
    // Ten steps of 1 from 60; element 0 is the moved message of the pair.
    EXPECT_EQ(Got()[0].high, 70);
    slider.KeyDown(VK_END, true);
    slider.KeyDown(VK_UP, true);       // already at max: still both messages
    g = Got();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[3].message, UM_SLIDER_RELEASED);
    EXPECT_EQ(g[3].high, 100);
    slider.KeyDown(VK_END, false);     // the low thumb goes to high
    EXPECT_EQ(Got()[0].low, 100);
    slider.KeyDown('A', false);
    EXPECT_TRUE(Got().empty());
}

// Without a low thumb the keys act on the high one even when Shift is up, where a slider with two
// thumbs would move the low one.
TEST_F(Slider, HomeAndEndOfASingleValueSliderMoveItsOnlyThumb)
{
    Make(SLS_NOLOWTHUMB);
    slider.SetValues(0, 50, FALSE);
    slider.KeyDown(VK_HOME, false);
    int lo = -1, hi = -1;
    slider.GetValues(lo, hi);
    EXPECT_EQ(hi, 0);
    slider.KeyDown(VK_END, false);
    slider.GetValues(lo, hi);
    EXPECT_EQ(hi, 100);
    slider.KeyDown(VK_LEFT, false);
    slider.GetValues(lo, hi);
    EXPECT_EQ(hi, 99);
}

TEST_F(Slider, DraggingStepsAndPinsTheThumbAtTheEndsAndAtTheOtherThumb)
{
    Make(0);
    // The step is set before the drag, as it decides where the thumb can land.
    slider.SetStep(5);
    slider.SetValues(20, 60, TRUE);
    const int y = Centre(slider.GetLowThumbRect()).y;
    slider.ButtonDown(Centre(slider.GetLowThumbRect()));
    ASSERT_EQ(slider.GetDragThumb(), 1);
    ASSERT_EQ(Got().size(), 1u);   // the focus notice only
    // To value 33 (pixel of 33 on a 200-pixel track): the step makes it 30.
    slider.MouseMoved(CPoint(slider.ValueToPixel(33), y));
    auto g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UM_SLIDER_MOVED);
    // 33 becomes 30 and not the nearer 35: the step cuts down, it does not round.
    EXPECT_EQ(g[0].low, 30);
    slider.MouseMoved(CPoint(slider.ValueToPixel(90), y));   // past the high thumb
    EXPECT_EQ(Got()[0].low, 60);
    slider.MouseMoved(CPoint(-50, y));                        // past the left end
    EXPECT_EQ(Got()[0].low, 0);
    slider.ButtonUp();
    g = Got();
    // Letting go posts the released message alone, with no further moved message.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UM_SLIDER_RELEASED);
    EXPECT_EQ(slider.GetDragThumb(), 0);

    slider.ButtonDown(Centre(slider.GetHighThumbRect()));
    ASSERT_EQ(slider.GetDragThumb(), 2);
    slider.MouseMoved(CPoint(1000, y));
    // The last message is read because the queue can also hold a focus notice from this press.
    EXPECT_EQ(Got().back().high, 100);
    slider.ButtonUp();
    Got();
}

// With no thumb taken, the move changes nothing and the release posts nothing.
TEST_F(Slider, AClickBesideTheThumbsOnlyFocusesTheSlider)
{
    Make(0);
    slider.SetValues(20, 60, TRUE);
    slider.ButtonDown(CPoint(slider.ValueToPixel(40), 2));
    EXPECT_EQ(slider.GetDragThumb(), 0);
    slider.MouseMoved(CPoint(slider.ValueToPixel(50), 2));
    slider.ButtonUp();
    const auto g = Got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].message, UM_SLIDER_SETFOCUS);
    int lo = 0, hi = 0;
    slider.GetValues(lo, hi);
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 60);
}

// At 0 the low thumb is shut in between min and high, and at 100 the high one between low and max;
// taking that thumb would leave the drag stuck.
TEST_F(Slider, TwoThumbsOnOneSpotGiveTheOneThatCanMoveAwayFromTheEnd)
{
    Make(0);
    slider.SetValues(0, 0, TRUE);   // near the minimum: the high thumb
    slider.ButtonDown(Centre(slider.GetHighThumbRect()));
    EXPECT_EQ(slider.GetDragThumb(), 2);
    slider.ButtonUp();
    slider.SetValues(100, 100, TRUE);   // near the maximum: the low thumb
    slider.ButtonDown(Centre(slider.GetLowThumbRect()));
    EXPECT_EQ(slider.GetDragThumb(), 1);
    slider.ButtonUp();
    Got();
}

// The Observer panel's navigation view on a 1920 x 1080 screen: the globe shows the
// observer's mark, a real drag of the mark (button held, the pointer moved, let go) draws it
// red while it moves and, once let go, moves the observer west of where it stood, read back
// from the settings the program saves (Ctrl+S).
#include "saved_place.h"

using namespace nxwm;

namespace {

// The Location panel's Observer button in the column's client area: the fourth panel (after
// the combined header, Time and Control Time), 98 + 8 pixels across and 18 + 8 down.
constexpr int kObserverX = 3 + 98 + 8, kObserverY = 3 + 85 + 64 + 64 + 18 + 8;
// The navigation view in the Observer frame's client area.
constexpr Rect kNav{10, 30, 200, 200};

// The pixels of one colour in the middle of the view, away from the labels in its corners:
// how many and their centre (view coordinates).
struct Spot {
    int count = 0;
    int x = 0, y = 0;
};

Spot Find(const Picture& p, uint32_t colour)
{
    Spot s;
    long sx = 0, sy = 0;
    for (int y = 40; y < std::min(p.height, 165); ++y)
        for (int x = 25; x < std::min(p.width, 175); ++x)
            if (p.pixels[size_t(y) * p.width + x] == colour) {
                ++s.count;
                sx += x;
                sy += y;
            }
    if (s.count > 0) {
        s.x = int(sx / s.count);
        s.y = int(sy / s.count);
    }
    return s;
}

// Pixels of the view that are neither black nor the mark's and labels' yellow: the globe.
int GlobePixels(const Picture& p)
{
    int n = 0;
    for (uint32_t v : p.pixels)
        n += v != 0 && v != 0xFFFF00u;
    return n;
}

class NavDrag : public PlaceSession {
public:
    using PlaceSession::PlaceSession;

    // Opens the Observer panel from the Location panel; the navigation view on the screen
    // once its globe is drawn (w 0 when the panel did not open or drew no globe).
    Rect Open()
    {
        const std::optional<Window> column = m_s.Column();
        if (!column)
            return {};
        m_s.Click(column->client.x + kObserverX, column->client.y + kObserverY);
        const std::optional<Window> frame = m_s.WaitForWindow("Observer");
        if (!frame)
            return {};
        m_s.Settle();
        const Rect nav{frame->client.x + kNav.x, frame->client.y + kNav.y, kNav.w, kNav.h};
        if (!m_s.WaitFor([&] { return GlobePixels(m_s.Capture(nav)) > 5000; }, milliseconds(60000)))
            return {};
        return nav;
    }
};

}  // namespace

TEST(WindowManager, TheNavigationViewShowsTheObserversMarkAndADragMovesTheObserver)
{
    Session s("nx-wm-navview-");
    NavDrag n(s);
    ASSERT_EQ(n.Start(), "");
    ASSERT_EQ(s.ScreenWidth(), 1920);
    ASSERT_EQ(s.ScreenHeight(), 1080);
    const Place start = n.Saved();
    ASSERT_TRUE(start.read) << "no settings saved";

    const Rect nav = n.Open();
    ASSERT_GT(nav.w, 0) << "the Observer panel did not open or drew no globe";
    const Picture shown = s.CaptureSteady(nav);
    s.Keep(shown, "navview-shown");
    // The view looks down on the observer's place: the mark (a knob on a stick seen from
    // straight above) stands yellow in the middle of the globe.
    const Spot mark = Find(shown, 0xFFFF00u);
    ASSERT_GT(mark.count, 100) << "no observer mark on the globe";
    EXPECT_NEAR(mark.x, nav.w / 2, 12);
    EXPECT_NEAR(mark.y, nav.h / 2, 12);

    // Grabbed and moved 30 pixels west the mark is drawn red under the pointer...
    const int x0 = nav.x + mark.x, y0 = nav.y + mark.y;
    s.MoveMouse(x0, y0);
    s.MouseDown();
    for (int dx = 5; dx <= 30; dx += 5)
        s.MoveMouse(x0 - dx, y0);
    Picture dragged;
    const bool red = s.WaitFor(
        [&] {
            dragged = s.Capture(nav);
            return Find(dragged, 0xFF0000u).count > 100;
        },
        milliseconds(60000));
    s.Keep(dragged, "navview-dragged");
    const Spot held = Find(dragged, 0xFF0000u);
    s.MouseUp();
    EXPECT_TRUE(red) << "the mark was not grabbed";
    EXPECT_LT(held.x, mark.x - 10) << "the mark did not follow the pointer";

    // ...and let go it stays there, yellow again, and the observer stands west of where it
    // stood, on about the same parallel.
    Picture released;
    s.WaitFor(
        [&] {
            released = s.Capture(nav);
            return Find(released, 0xFF0000u).count == 0 && Find(released, 0xFFFF00u).count > 100;
        },
        milliseconds(60000));
    s.Keep(released, "navview-released");
    const Spot after = Find(released, 0xFFFF00u);
    EXPECT_GT(after.count, 100) << "no mark after the drag";
    EXPECT_LT(after.x, mark.x - 10);
    const Place moved = n.Saved();
    ASSERT_TRUE(moved.read);
    EXPECT_LT(moved.lon, start.lon - 5) << "moved to " << moved << " from " << start;
    EXPECT_GT(moved.lon, start.lon - 60) << "moved to " << moved << " from " << start;
    EXPECT_NEAR(moved.lat, start.lat, 10) << "moved to " << moved << " from " << start;
}

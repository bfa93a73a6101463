// The globe of Choose location (F4) on a 1920 x 1080 screen, picked with real double-clicks
// as the dialog opens (not zoomed in): a place west of the cross-hair, one north of it and
// the zero meridian drawn on the globe each become the observer's place after OK, read back
// from the settings the program saves (Ctrl+S).
#include "saved_place.h"

#include <algorithm>
#include <cmath>

using namespace nxwm;

namespace {

// The dialog's globe in its client area, and its OK button's centre.
constexpr Rect kGlobe{20, 35, 320, 200};
constexpr int kOkX = 180 - 100 + 40, kOkY = 415 + 12;

// The zero meridian as the globe draws it with its grid: a green line.
bool MeridianGreen(uint32_t v)
{
    const int r = int(v >> 16 & 0xFF), g = int(v >> 8 & 0xFF), b = int(v & 0xFF);
    return g > 150 && r < 100 && b < 100;
}

class GlobePick : public PlaceSession {
public:
    using PlaceSession::PlaceSession;

    // Opens Choose location; the globe's rectangle on the screen (w 0 when it did not open).
    Rect Open()
    {
        FocusMain();
        m_s.Key("F4");
        const std::optional<Window> dialog = m_s.WaitForWindow("Choose location");
        if (!dialog)
            return {};
        m_s.Settle();
        m_dialog = *dialog;
        const Rect globe{m_dialog.client.x + kGlobe.x, m_dialog.client.y + kGlobe.y, kGlobe.w, kGlobe.h};
        // The globe is up once its cross-hair is drawn over the picture.
        const Rect arm{globe.x + globe.w / 2 - 10, globe.y + globe.h / 2, 20, 1};
        if (!m_s.WaitFor(
                [&] {
                    const Picture p = m_s.Capture(arm);
                    return !p.pixels.empty() && std::all_of(p.pixels.begin(), p.pixels.end(),
                                                            [](uint32_t v) { return v == 0xFFFF00; });
                },
                milliseconds(60000)))
            return {};
        m_s.CaptureSteady(globe);
        return globe;
    }
    // Double-clicks the globe at a point of the screen, then OK; the place saved.
    Place PickAndOk(int x, int y)
    {
        const Rect globe{m_dialog.client.x + kGlobe.x, m_dialog.client.y + kGlobe.y, kGlobe.w, kGlobe.h};
        const Picture before = m_s.Capture(globe);
        m_s.DoubleClick(x, y);
        // Drawn again when a place was picked.
        m_s.WaitFor([&] { return m_s.Capture(globe).pixels != before.pixels; }, milliseconds(3000));
        m_s.CaptureSteady(globe);
        m_s.Click(m_dialog.client.x + kOkX, m_dialog.client.y + kOkY);
        if (!m_s.WaitUntilGone("Choose location"))
            return {};
        m_s.Settle();
        return Saved();
    }

private:
    void FocusMain()
    {
        m_s.Click(m_main.client.x + 20, m_main.client.Bottom() - 8);
        m_s.Settle();
    }

    Window m_dialog;
};

}  // namespace

TEST(WindowManager, ADoubleClickOnTheGlobeAsChooseLocationOpensPicksThePlaceUnderIt)
{
    Session s("nx-wm-globe-");
    GlobePick g(s);
    ASSERT_EQ(g.Start(), "");
    ASSERT_EQ(s.ScreenWidth(), 1920);
    ASSERT_EQ(s.ScreenHeight(), 1080);
    const Place start = g.Saved();
    ASSERT_TRUE(start.read) << "no settings saved";

    // West of the cross-hair on its row: the longitude falls, the latitude stays near.
    Rect globe = g.Open();
    ASSERT_GT(globe.w, 0) << "Choose location did not open";
    const int cx = globe.x + globe.w / 2, cy = globe.y + globe.h / 2;
    const Place west = g.PickAndOk(cx - 60, cy);
    ASSERT_TRUE(west.read);
    EXPECT_LT(west.lon, start.lon - 0.5) << "picked " << west << " from " << start;
    EXPECT_GT(west.lon, start.lon - 40) << "picked " << west << " from " << start;
    EXPECT_NEAR(west.lat, start.lat, 3) << "picked " << west << " from " << start;

    // The zero meridian (the grid's green line; a new settings folder's place lies a few
    // minutes west of it), now east of the cross-hair, picks longitude 0 where it is drawn.
    globe = g.Open();
    ASSERT_GT(globe.w, 0);
    const Picture row = s.CaptureSteady({cx, cy + 30, globe.Right() - cx - 2, 1});
    int meridian = -1;
    for (int x = 0; x < row.width && meridian < 0; ++x)
        if (MeridianGreen(row.pixels[size_t(x)]))
            meridian = cx + x;
    s.Keep(row, "globe-row");
    ASSERT_GE(meridian, 0) << "no zero meridian east of the cross-hair";
    const Place zero = g.PickAndOk(meridian, cy + 30);
    ASSERT_TRUE(zero.read);
    EXPECT_NEAR(zero.lon, 0, 0.5) << "picked " << zero << " on the zero meridian";
    EXPECT_LT(zero.lat, west.lat) << "below the cross-hair";

    // North of the cross-hair on its column: the latitude rises on the same meridian.
    globe = g.Open();
    ASSERT_GT(globe.w, 0);
    const Place north = g.PickAndOk(cx, cy - 50);
    ASSERT_TRUE(north.read);
    EXPECT_GT(north.lat, zero.lat + 0.5) << "picked " << north << " from " << zero;
    EXPECT_LT(north.lat, zero.lat + 30) << "picked " << north << " from " << zero;
    EXPECT_NEAR(north.lon, zero.lon, 0.5) << "picked " << north << " from " << zero;
}

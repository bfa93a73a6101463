// The running program (offscreen, in the built data tree) aimed at Saturn through its
// command language and zoomed in until the planet's radius is some 70 px: the sky window
// shows a lit globe with its rings (beside the globe, where a disc would leave the sky
// black) and its phase, against a small golden picture.
#include "document/command.h"
#include "framework/calendar.h"
#include "sky/planets.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/aim_from_greenwich.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class SaturnView : public viewtest::DataTreeFixture {
protected:
    void SetUp() override { StartInBuiltDataTree("nx_saturn_view_"); }
};

int Brightness(DWORD p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); }

}  // namespace

TEST_F(SaturnView, LitGlobeWithRings)
{
    ASSERT_FALSE(HasFatalFailure());
    const int W = 640, H = 480;
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(W, H));
    NXPumpMessages(10);
    // Against the night sky, Saturn drawn as a globe with its phase.
    doc->m_display.m_naturalSkyColor = 0;
    doc->m_display.m_bodyDisplayMode[5] = 3;
    doc->m_display.m_planetPhases = 1;
    // 2020 December 21, 17:00 UT, from Greenwich; centred on Saturn.
    int32_t day = 0;
    double fraction = 0;
    ASSERT_TRUE(AimFromGreenwich(doc, 2020, 12, 21, 17, 51.4769 * kPi / 180, 5, 2100.0, day, fraction));

    const SkyItem* saturn = DrawnItem(6, 5);
    ASSERT_TRUE(saturn);
    const double r = saturn->m_radius;
    EXPECT_GT(r, 50.0);
    EXPECT_LT(r, 100.0);
    int w = 0, h = 0;
    const std::vector<DWORD> pixels = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    ASSERT_EQ(W, w);
    ASSERT_EQ(H, h);
    // The view centres on Saturn as the planets layer draws it: the planet stands whole
    // in the middle.
    const int cx = int(saturn->m_x), cy = int(saturn->m_y);
    ASSERT_TRUE(cx - 2.3 * r >= 0 && cx + 2.3 * r < w && cy - r >= 0 && cy + r < h) << cx << " " << cy << " " << r;
    auto at = [&](double x, double y) { return pixels[size_t(int(y)) * w + size_t(int(x))]; };
    // The globe is lit at its centre; the B ring shows beside it on either side (1.75
    // radii out along the ring's long axis, which the rings' tilt keeps near the
    // horizontal line through the centre within a few pixels).
    EXPECT_GT(Brightness(at(cx, cy)), 150);
    int ringSides = 0;
    for (int side : {-1, 1}) {
        int best = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const double x = cx + side * 1.75 * r + dx, y = cy + dy;
                if (x >= 0 && x < w && y >= 0 && y < h)
                    best = std::max(best, Brightness(at(x, y)));
            }
        ringSides += best > 150;
    }
    EXPECT_EQ(2, ringSides);
    std::string why;
    const std::string golden = std::string(NX_TEST_DATA) + "/../golden/saturn_view_2020.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/saturn_view_2020_actual.png";
    // Labels and the ephemeris's last digits may move a few pixels.
    EXPECT_TRUE(NXCompareWithGolden(pixels, w, h, golden.c_str(), 24, 0.02, actual.c_str(), &why)) << why;
}

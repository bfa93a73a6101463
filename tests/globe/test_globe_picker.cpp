// The pickers' globe projection: forward and back agree, the horizon and the poles, and
// the set-ups that must fail.
#include "globe/globe_picker.h"
#include "framework/skyviewstate.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <gtest/gtest.h>

namespace {

// The point under the eye is the u for which P2.u = -(M2, M5, M8).u is largest.
// Identity frame: the eye over the south pole, u = (0, 0, -1).
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// The eye over latitude 0, longitude 0: (M2, M5, M8) = (-1, 0, 0).
const double kOverEquator[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};

// The frame of an eye over latitude f on longitude lon0 (0 or pi), east to the right and
// north up. Columns: minus east, north, minus the sub-eye point (the depth term is
// negative).
void EyeOver(double f, double lon0, double frame[9])
{
    const double c = std::cos(lon0);
    const double m[9] = {0, -c * std::sin(f), -c * std::cos(f),
                         -c, 0, 0,
                         0, std::cos(f), -std::sin(f)};
    std::copy(m, m + 9, frame);
}

struct ScaleScope {
    SkyViewState view{};
    SkyViewState* saved;
    explicit ScaleScope(double scale) : saved(g_pSkyViewState)
    {
        view.m_projectionScale = scale;
        g_pSkyViewState = &view;
    }
    ~ScaleScope() { g_pSkyViewState = saved; }
};

TEST(PickerProjection, ForwardAndInverseAgreeOnVisiblePoints)
{
    ScaleScope scope(4000);  // h = 2000 px
    PickerProjection p;
    int16_t rad = -1;
    ASSERT_EQ(p.SetGlobeProjectionForRadius(1000, 3000, kOverEquator, 1.0, &rad), 1);
    const double q = 1.0 / 3;
    EXPECT_EQ(rad, int16_t(2000 * q * std::sqrt(1 - q * q)));

    // The sub-eye point is the centre.
    int16_t x = 99, y = 99;
    EXPECT_EQ(p.ProjectLonLat(0, M_PI / 2, &x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    double lon = -1, colat = -1;
    ASSERT_EQ(p.ScreenToLonLat(0, 0, &lon, &colat), 1);
    EXPECT_NEAR(colat, M_PI / 2, 1e-9);
    // u_y = 0 with u_x > 0: the longitude is 2 pi, not 0.
    EXPECT_NEAR(lon, 2 * M_PI, 1e-9);

    // Points around the sub-eye point go forward and come back within a pixel's worth.
    const struct { double lon, colat; } cases[] = {{0.3, 1.2}, {2 * M_PI - 0.4, 1.9}, {0.5, 0.9}, {5.9, 2.1}};
    for (const auto& c : cases) {
        ASSERT_EQ(p.ProjectLonLat(c.lon, c.colat, &x, &y), 1) << c.lon;
        ASSERT_EQ(p.ScreenToLonLat(x, y, &lon, &colat), 1) << c.lon;
        EXPECT_NEAR(lon, c.lon, 0.01) << c.lon;
        EXPECT_NEAR(colat, c.colat, 0.01) << c.lon;
    }
    // Longitude moves the point along x, latitude along y.
    p.ProjectLonLat(0.3, M_PI / 2, &x, &y);
    EXPECT_NE(x, 0);
    EXPECT_EQ(y, 0);
    p.ProjectLonLat(0, 1.2, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_NE(y, 0);
    // The far side is reported as not facing the eye.
    EXPECT_EQ(p.ProjectLonLat(M_PI, M_PI / 2, &x, &y), 0);
}

TEST(PickerProjection, HorizonOutlineAndPoles)
{
    ScaleScope scope(400);
    PickerProjection p;
    int16_t rad = 0;
    ASSERT_EQ(p.SetGlobeProjectionForRadius(1, 2, kOverEquator, 1.0, &rad), 1);
    // On the horizon zeta = 1/k exactly: cos(angle from sub-eye point) = 1/2 at 60 degrees.
    int16_t x, y;
    EXPECT_EQ(p.ProjectLonLat(M_PI / 3 + 1e-9, M_PI / 2, &x, &y), 0);
    EXPECT_EQ(p.ProjectLonLat(M_PI / 3 - 1e-6, M_PI / 2, &x, &y), 1);
    // Just outside h tan(alpha) (beyond the outline, which is the drawn disc h sin(alpha))
    // nothing is found.
    const double outline = 200 * std::tan(std::asin(0.5));
    double lon, colat;
    EXPECT_EQ(p.ScreenToLonLat(int16_t(outline + 2), 0, &lon, &colat), 0);
    EXPECT_EQ(p.ScreenToLonLat(0, int16_t(-outline - 2), &lon, &colat), 0);
    EXPECT_EQ(p.ScreenToLonLat(int16_t(rad), 0, &lon, &colat), 1);

    // Seen from over a pole, the centre pixel is that pole (not the one behind it):
    // longitude 0.
    ASSERT_EQ(p.SetGlobeProjectionForRadius(1, 4, kIdentity, 1.0, &rad), 1);
    EXPECT_EQ(p.ProjectLonLat(1.0, M_PI, &x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(p.ScreenToLonLat(0, 0, &lon, &colat), 1);
    EXPECT_EQ(lon, 0);
    EXPECT_NEAR(colat, M_PI, 1e-12);
}

TEST(PickerProjection, SetUpsThatFailKeepThePreviousProjection)
{
    ScaleScope scope(400);
    PickerProjection p;
    int16_t rad = 0;
    ASSERT_EQ(p.SetGlobeProjectionForRadius(1, 3, kOverEquator, 1.0, &rad), 1);
    const double k = p.EyeDistance();

    int16_t untouched = 1234;
    const struct { const char* what; double radius, distance, angle, scale; } failing[] = {
        {"radius 0", 0, 3, 1.0, 400},
        {"negative radius", -1, 3, 1.0, 400},
        {"eye inside the body", 2, 1.5, 1.0, 400},
        {"angle 0", 1, 3, 0.0, 400},
        {"angle pi", 1, 3, M_PI, 400},
        {"negative angle", 1, 3, -0.5, 400},
        // rad = h q sqrt(1 - q^2) with q = 1/2: 32768 exactly does not fit 16 bits.
        {"screen radius 32768", 1, 2, 1.0, 2 * 32768 / (0.5 * std::sqrt(0.75))},
        {"screen radius far above", 1, 2, 1.0, 1e7},
    };
    for (const auto& f : failing) {
        ScaleScope inner(f.scale);
        EXPECT_EQ(p.SetGlobeProjectionForRadius(f.radius, f.distance, kOverEquator, f.angle, &untouched), 0) << f.what;
        EXPECT_EQ(untouched, 1234) << f.what;
        EXPECT_EQ(p.EyeDistance(), k) << f.what;
    }
    {
        // Just below the limit still succeeds.
        ScaleScope inner(2 * 32767.5 / (0.5 * std::sqrt(0.75)));
        EXPECT_EQ(p.SetGlobeProjectionForRadius(1, 2, kOverEquator, 1.0, &rad), 1);
        EXPECT_EQ(rad, 32767);
    }
    // Eye at one radius: screen radius 0, and no point faces the eye.
    ASSERT_EQ(p.SetGlobeProjectionForRadius(1, 1, kOverEquator, 1.0, &rad), 1);
    EXPECT_EQ(rad, 0);
    int16_t x, y;
    EXPECT_EQ(p.ProjectLonLat(0, M_PI / 2, &x, &y), 0);
}

// The planets layer draws a body of radius R at distance d as a disc of radius h R / d
// (h half the projection scale), the globe in perspective inside it: the picker's globe
// has that outline, so the place under the disc's edge is the horizon and a pixel just
// outside it is off the globe, from far away and from close by.
TEST(PickerProjection, TheOutlineIsTheDrawnDisc)
{
    ScaleScope scope(1200);   // h = 600 px
    const double distances[] = {1.1, 1.6271, 2, 4, 30};
    for (const double k : distances) {
        SCOPED_TRACE(k);
        PickerProjection p;
        int16_t rad = 0;
        ASSERT_EQ(p.SetGlobeProjectionForRadius(1, k, kOverEquator, 1.0, &rad), 1);
        const double disc = 600 / k;
        double lon = 0, colat = 0;
        EXPECT_EQ(p.ScreenToLonLat(int16_t(std::ceil(disc + 1)), 0, &lon, &colat), 0);
        EXPECT_EQ(p.ScreenToLonLat(0, int16_t(-std::ceil(disc + 1)), &lon, &colat), 0);
        ASSERT_EQ(p.ScreenToLonLat(int16_t(std::floor(disc - 1)), 0, &lon, &colat), 1);
        // Near the edge the place is near the horizon, acos(1 / k) from the sub-eye point.
        const double horizon = std::acos(1 / k), away = std::min(lon, 2 * M_PI - lon);
        EXPECT_NEAR(colat, M_PI / 2, 1e-9);
        EXPECT_GT(away, horizon * 0.6);
        EXPECT_LE(away, horizon + 1e-9);
        // The horizon's points project onto the disc's edge (a pixel either way: the
        // offsets are rounded up at halves, on both sides of the centre).
        int16_t x = 0, y = 0;
        p.ProjectLonLat(horizon - 1e-9, M_PI / 2, &x, &y);
        EXPECT_NEAR(std::abs(x), disc, 1.5);
        EXPECT_EQ(y, 0);
    }
}

// A pixel straight above or below the centre, the eye over longitude 0 or 180: the
// place lies on that meridian, where rounding can make the longitude's cosine come out a
// hair beyond 1; the pick must still find it.
TEST(PickerProjection, PixelsOnTheCentralMeridianArePicked)
{
    ScaleScope scope(2246);
    const double latitudes[] = {0, 48.6166666666667, 51.5, -30, 89};
    const double longitudes[] = {0, M_PI};
    const int16_t rows[] = {-50, -10, -1, 1, 10, 50, 90};
    for (const double lon0 : longitudes)
        for (const double lat : latitudes) {
            const double f = lat * M_PI / 180;
            double frame[9];
            EyeOver(f, lon0, frame);
            PickerProjection p;
            int16_t rad = 0;
            ASSERT_EQ(p.SetGlobeProjectionForRadius(6378.137, 6378.137 + 4000, frame, 1.0, &rad), 1);
            for (const int16_t y : rows) {
                SCOPED_TRACE(testing::Message() << "eye over " << lon0 << ", " << lat << "; y " << y);
                double lon = -1, colat = -1;
                ASSERT_EQ(p.ScreenToLonLat(0, y, &lon, &colat), 1);
                EXPECT_NEAR(std::sin(lon), 0, 1e-9);
                // Up is north (until the pole is passed).
                if (lat < 80) {
                    EXPECT_EQ(colat < M_PI / 2 - f, y > 0);
                }
            }
        }
}

// Wherever the north pole is drawn, from next to the centre out to the disc's edge, the
// pick there is the pole. The place's z component comes out of the solution a rounding
// beyond 1 for many of these pixels.
TEST(PickerProjection, ThePoleIsPickedWhereverItIsDrawn)
{
    const double scale = 1200;   // h = 600 px
    for (const double k : {1.1, 1.6271, 4.0}) {
        SCOPED_TRACE(testing::Message() << "eye at " << k << " radii");
        double frame[9];
        EyeOver(0, 0, frame);
        PickerProjection overEquator;
        ASSERT_EQ(overEquator.SetWithScale(1, k, frame, scale, nullptr), 1);
        const int edge = int(600 / k);
        int picked = 0;
        std::string wrong;
        for (int y = 1; y <= edge; ++y) {
            // The place y pixels above the centre lies on longitude 0, its co-latitude away
            // from the sub-eye point: seen from over the latitude of that value, the pole
            // is drawn at y.
            double lon = 0, colat = 0;
            if (!overEquator.ScreenToLonLat(0, int16_t(y), &lon, &colat))
                continue;
            EyeOver(colat, 0, frame);
            PickerProjection p;
            ASSERT_EQ(p.SetWithScale(1, k, frame, scale, nullptr), 1);
            double poleLon = -1, poleColat = -1;
            const int found = p.ScreenToLonLat(0, int16_t(y), &poleLon, &poleColat);
            ++picked;
            if (found != 1 || !(poleColat < 1e-6))
                wrong += " " + std::to_string(y) + ": " + std::to_string(poleColat);
        }
        EXPECT_GE(picked, edge - 2);
        EXPECT_EQ(wrong, "") << "pixels whose pick is not the pole";
    }
}

TEST(PickerProjection, SolverPivotsAndRefusesSingularSystems)
{
    double a[9] = {0, 2, 1, 1, 1, 1, 2, 1, 0};
    double b[3] = {7, 6, 4};
    double x[3];
    ASSERT_EQ(PickerProjection::SolveLinearSystem(3, a, b, x), 1);
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 3, 1e-12);
    double s[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    double sb[3] = {1, 2, 3};
    EXPECT_EQ(PickerProjection::SolveLinearSystem(3, s, sb, x), 0);
}

}  // namespace

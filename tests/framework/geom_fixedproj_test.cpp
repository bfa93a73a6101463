/*
 * Checks the path from sky directions to screen pixels and back. A view matrix turns a direction
 * into view space, a stereographic projection places it on the screen, and unprojection reverses
 * both steps. Around that path the tests cover 16-bit fixed-point vectors with 32767 as one,
 * visibility of patches and quads, line clipping and intersection, projected disc sizes, and
 * angles split for display. The quad test leaves its radius in a global that has to be read before
 * the next call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/fixedproj.h"
#include "framework/skyviewstate.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
}  // namespace

TEST(GeomFixedProj, ProjectionCentreAndRightAngle)
{
    ProjPoint c = ProjectVector(0, 0, 1, 500.0, 320, 240, 32767);
    EXPECT_EQ(c.x, 320);
    EXPECT_EQ(c.y, 240);
    // 90 degrees off axis: scale pixels from the centre; view x goes left, view y up.
    ProjPoint r = ProjectVector(1, 0, 0, 500.0, 320, 240, 32767);
    EXPECT_EQ(r.x, 320 - 500);
    EXPECT_EQ(r.y, 240);
    ProjPoint u = ProjectVector(0, 1, 0, 500.0, 320, 240, 32767);
    EXPECT_EQ(u.y, 240 - 500);
    // Stereographic: theta off axis lands at scale tan(theta / 2).
    double th = 0.3;
    ProjPointD g = ProjectVectorGuarded(std::sin(th), 0, std::cos(th), 500.0, 320, 240, 32767);
    // The formula behind this is scale * x / (1 + z), and sin(theta) / (1 + cos(theta)) equals
    // tan(theta / 2). At 90 degrees the factor is 1, which gives the 500 pixels above.
    EXPECT_NEAR(320 - g.x, 500 * std::tan(th / 2), 1e-9);
    // Fixed-point vector gives the same point.
    ProjPoint f = ProjectFixedVector({32767, 0, 0}, 500.0, 320, 240, 32767);
    EXPECT_EQ(f.x, 320 - 500);
}

TEST(GeomFixedProj, GuardedProjectionBehindTheViewer)
{
    // Here 1 + z is 0, so the guard replaces the quotient with the largest magnitude and keeps the
    // direction: positive x goes left to a negative value, negative y goes down to a positive one.
    ProjPointD p = ProjectVectorGuarded(0.1, -0.1, -1, 500.0, 320, 240, 32767);
    EXPECT_EQ(p.x, -2147483647.0);
    EXPECT_EQ(p.y, 2147483647.0);
    // The integer projection of the antipode lands far off screen instead of
    // overflowing.
    ProjPoint q = ProjectVector(0.0, 0.0, -1.0, 500.0, 320, 240, 32767);
    // Widening before abs matters, because the absolute value of the smallest 32-bit integer does
    // not fit in 32 bits. With x at 0 either sign is accepted.
    EXPECT_GT(std::abs(int64_t(q.x)), 2000000000);
    ProjPoint z = ProjectFixedVector({100, 0, -32767}, 500.0, 320, 240, 32767);
    EXPECT_LT(z.x, -2000000000);
    ProjPoint w = ProjectFixedVector({-100, 100, -32767}, 500.0, 320, 240, 32767);
    EXPECT_GT(w.x, 2000000000);
    EXPECT_LT(w.y, -2000000000);
}

TEST(GeomFixedProj, UnprojectInvertsProjection)
{
    Matrix3 m = Matrix3FromAngles(1.2, -0.4, 0.3);
    // The screen centre maps back to the third row of the view matrix, which is the viewing
    // direction in the world.
    EXPECT_NEAR(UnprojectPoint(320, 240, 800.0, 320, 240, m).x, m.m20, 1e-15);
    // The grid spans 0.3 radians on each side of the viewing direction (1.2, -0.4).
    for (double lon = 0.9; lon < 1.5; lon += 0.1) {
        for (double lat = -0.7; lat < -0.1; lat += 0.1) {
            Vector3 w = VectorFromAngles(lon, lat);
            Vector3 v = Matrix3MulVector(m, w);
            ProjPointD s = ProjectVectorGuarded(v.x, v.y, v.z, 800.0, 320, 240, 32767);
            Vector3 back = UnprojectPoint(s.x, s.y, 800.0, 320, 240, m);
            EXPECT_NEAR(back.x, w.x, 1e-12);
            EXPECT_NEAR(back.y, w.y, 1e-12);
            EXPECT_NEAR(back.z, w.z, 1e-12);
            // Through the integer projection: within a pixel.
            ProjPoint i = ProjectVector(v.x, v.y, v.z, 800.0, 320, 240, 32767);
            Vector3 b2 = UnprojectPoint(i.x, i.y, 800.0, 320, 240, m);
            EXPECT_LT(std::fabs(i.x - s.x), 1.0);
            EXPECT_LT(std::fabs(i.y - s.y), 1.0);
            // Projecting the unprojected pixel again must return the same whole pixel. The loss is
            // therefore in the rounding to integers, not in the inverse.
            Vector3 v2 = Matrix3MulVector(m, b2);
            ProjPointD s2 = ProjectVectorGuarded(v2.x, v2.y, v2.z, 800.0, 320, 240, 32767);
            EXPECT_NEAR(s2.x, i.x, 1e-9);
            EXPECT_NEAR(s2.y, i.y, 1e-9);
        }
    }
}

TEST(GeomFixedProj, FixedRotationSaturates)
{
    struct Case { int16_t r0, r1; int16_t a, b; int16_t expect; } cases[] = {
        {32767, 0, 32767, 0, 32766},        // sum 0x3FFEFFFF.. cleared to 0x3FFF0000
        {32767, 32767, 16385, 16384, 32766}, // sum 2^30 - 1
        {32767, 32767, 16385, 16385, 32767}, // sum above 2^30
        {-32767, -32767, 16385, 16385, -32767},
        {-32767, 0, 32767, 0, -32767},       // cleared downwards to -2^30
        {-1, 0, 1, 0, -2},                   // floor of the low bits
        {1, 0, 1, 0, 0},
        {16384, 0, 16384, 0, 8192},
    };
    for (const auto& c : cases) {
        FixedMatrix3 m{{c.r0, c.r1, 0, 0, 0, 0, 0, 0, 0}};
        // The sum of products loses its low 16 bits towards minus infinity, is shifted right by 15
        // and is then limited. 32767 * 32767 is 0x3FFF0001, cleared to 0x3FFF0000, which gives
        // 32766. A sum of -1 becomes -65536 and gives -2. One times one is thus not quite one.
        FixedVector3 v = FixedMatrixMulVector(m, {c.a, c.b, 0});
        EXPECT_EQ(v.x, c.expect) << c.r0 << " " << c.r1 << " " << c.a << " " << c.b;
    }
    // Three products of 32767 * 32768 come to 3221127168, more than a signed 32-bit sum can hold.
    // The lower limit is -32767, not -32768.
    FixedMatrix3 full{{-32767, -32767, -32767, 32767, 32767, 32767, 0, 0, 0}};
    FixedVector3 v = FixedMatrixMulVector(full, {-32768, -32768, -32768});
    EXPECT_EQ(v.x, 32767);
    EXPECT_EQ(v.y, -32767);
}

TEST(GeomFixedProj, PackingAndAngles)
{
    FixedMatrix3 p = PackFixedMatrix(Matrix3Identity());
    EXPECT_EQ(p.m[0], 32767);
    EXPECT_EQ(p.m[1], 0);
    // Packing cuts towards zero, unlike the matrix product above, which rounds down. 0.99999 *
    // 32767 is about 32766.67 and becomes 32766.
    FixedMatrix3 q = PackFixedMatrix(0.5, -0.5, 0.99999, 0, 0, 0, 0, 0, -1);
    EXPECT_EQ(q.m[0], 16383);   // 16383.5 truncated
    EXPECT_EQ(q.m[1], -16383);  // toward zero
    EXPECT_EQ(q.m[2], 32766);
    EXPECT_EQ(q.m[8], -32767);

    FixedVector3 v = FixedFromAngles(0.0, kPi / 2);
    EXPECT_EQ(v.z, 32767);
    double lon, lat;
    // Straight up there is no longitude, and 0 is returned for it. The zero vector further down
    // gives 0 for both angles.
    AnglesFromFixedVector({0, 0, 32767}, lon, lat);
    EXPECT_EQ(lon, 0.0);
    EXPECT_NEAR(lat, kPi / 2, 1e-15);
    AnglesFromFixedVector({0, -32767, 0}, lon, lat);
    // Longitudes are returned as positive angles, so the -y direction is 270 degrees and not -90.
    EXPECT_NEAR(lon, 3 * kPi / 2, 1e-14);
    EXPECT_EQ(lat, 0.0);
    AnglesFromFixedVector({0, 0, 0}, lon, lat);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(lat, 0.0);
    FixedVector3 w = FixedFromAngles(2.0, -0.5);
    AnglesFromFixedVector(w, lon, lat);
    // A fixed-point step is about 3e-5, so the angles cannot come back much closer than this.
    EXPECT_NEAR(lon, 2.0, 1e-4);
    EXPECT_NEAR(lat, -0.5, 1e-4);
    // Rotation in doubles truncates without saturation.
    FixedVector3 r = FixedFromMatrix(Matrix3RotationZ(kPi / 2), {1000, 0, -5});
    // The cosine of kPi / 2 leaves about 6e-14 here, which truncation removes.
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, -1000);
    EXPECT_EQ(r.z, -5);
}

TEST(GeomFixedProj, ProjectDirectionTestsTheViewCone)
{
    ProjectionParams p;
    p.viewMatrix = Matrix3FromAngles(0.0, 0.0, 0.0);  // looking along +x
    p.cosFieldOfView = std::cos(0.5);
    p.projectionScale = 400.0;
    // An odd width shows that halving is done in integers: 641 gives a centre of 320, not 320.5.
    p.right = 641;
    p.bottom = 480;
    ProjPointD s;
    Vector3 d{1, 0, 0};
    ASSERT_EQ(ProjectDirection(d, p.viewMatrix, p, s), 1);
    EXPECT_EQ(s.x, 320.0);
    EXPECT_EQ(s.y, 240.0);
    EXPECT_EQ(d.z, 1.0);  // now in view space
    // At 0.6 radians this lies outside the cone of 0.5. A refused direction must stay in world
    // space, so a caller can go on using it.
    Vector3 out = VectorFromAngles(0.6, 0.0);
    Vector3 keep = out;
    EXPECT_EQ(ProjectDirection(out, p.viewMatrix, p, s), 0);
    EXPECT_EQ(out.x, keep.x);
}

TEST(GeomFixedProj, PatchListVisibility)
{
    ProjectionParams p;
    p.viewMatrix = Matrix3Identity();  // looking along +z
    p.fieldOfView = 0.5;
    p.projectionScale = 400.0;
    p.right = 200;
    p.bottom = 100;
    // The first patch surrounds the viewing direction and the second lies directly behind the
    // viewer.
    FixedPatch in[2] = {
        {{{0, 0, 32767}, {1000, 0, 32751}, {0, 1000, 32751}, {1000, 1000, 32736}}, 7},
        {{{0, 0, -32767}, {1000, 0, -32751}, {0, 1000, -32751}, {0, 0, -32768}}, 9},
    };
    ProjectedPatch out[2];
    // Hidden patches still get their attribute and projected points, so the output keeps the order
    // and length of the input.
    EXPECT_EQ(ProjectPointList(p, in, out, 2, {0, 0, 32767}), 3);
    EXPECT_EQ(out[0].visible, 1);
    EXPECT_EQ(out[0].attribute, 7);
    EXPECT_EQ(out[0].point[0].x, 100.0);
    EXPECT_EQ(out[0].point[0].y, 50.0);
    EXPECT_EQ(out[1].visible, 0);
    EXPECT_EQ(out[1].attribute, 9);
    // z = -32768 is projected as z = 1: finite.
    EXPECT_EQ(out[1].point[3].x, 100.0);
    // Reference behind and every patch outside: 1.
    EXPECT_EQ(ProjectPointList(p, in + 1, out, 1, {0, 0, -32767}), 1);
    // One visible patch is enough for 3 even with the reference behind. An empty list also gives
    // 3, so 1 needs at least one patch, all of them outside.
    EXPECT_EQ(ProjectPointList(p, in, out, 2, {0, 0, -32767}), 3);
    EXPECT_EQ(ProjectPointList(p, in, out, 0, {0, 0, -32767}), 3);
}

TEST(GeomFixedProj, GridInterpolationAndQuads)
{
    Vector3 v;
    // Mode 0 cuts both angles to whole degrees towards zero: 10.9 becomes 10 and -20.9 becomes
    // -20.
    InterpolateGrid(10.9, -20.9, v, 0);
    Vector3 e = VectorFromAngles(10 * kDeg, -20 * kDeg);
    EXPECT_NEAR(v.x, e.x, 1e-15);
    EXPECT_NEAR(v.z, e.z, 1e-15);
    // Mode 3 blends in both directions, and -10.5 wraps to 349.5. A straight line between points
    // one degree apart sags by up to about 3.8e-5 from the sphere, hence the wider tolerance.
    InterpolateGrid(-10.5, 20.25, v, 3);
    e = VectorFromAngles(349.5 * kDeg, 20.25 * kDeg);
    EXPECT_NEAR(v.x, e.x, 1e-4);
    EXPECT_NEAR(v.y, e.y, 1e-4);
    EXPECT_NEAR(v.z, e.z, 1e-4);
    InterpolateGrid(10.5, 20.25, v, 2);  // latitude of the lower row only
    EXPECT_NEAR(v.z, std::sin(20 * kDeg), 1e-15);

    ProjectionParams p;
    p.viewMatrix = Matrix3FromAngles(0.0, 0.0, 0.0);  // towards RA 0, Dec 0
    p.fieldOfView = 10 * kDeg;
    p.projectionScale = 400.0;
    const double near[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    EXPECT_EQ(IsQuadVisible(p, near), 1);
    // The radius is in degrees: the corner lies sqrt(2) from the middle, enlarged by 5 percent to
    // about 1.485.
    EXPECT_NEAR(g_LastQuadRadius, std::sqrt(2.0) * 1.05, 1e-3);
    const double far[4][2] = {{170, -1}, {190, -1}, {190, 1}, {170, 1}};
    EXPECT_EQ(IsQuadVisible(p, far), 0);
    // A patch just beyond 1.1 fields of view but within its own radius.
    const double edge[4][2] = {{10, -1}, {14, -1}, {14, 1}, {10, 1}};
    // The middle is 12 degrees away. The limit is 11 degrees plus a radius of about 2.35, so the
    // quad is kept. The next one is 17 degrees away with a radius of about 1.485 and falls
    // outside.
    EXPECT_EQ(IsQuadVisible(p, edge), 1);
    const double beyond[4][2] = {{16, -1}, {18, -1}, {18, 1}, {16, 1}};
    EXPECT_EQ(IsQuadVisible(p, beyond), 0);
}

TEST(GeomFixedProj, ClipSegmentCases)
{
    const double wide = 1.0, narrow = 0.001;
    // Both fields of view must give the same results, down to the pixel where the checks are
    // exact.
    for (double fov : {wide, narrow}) {
        ProjPoint a{10, 20}, b{80, 70};
        EXPECT_EQ(ClipSegmentToRect(a, b, 0, 0, 100, 100, fov), 1);
        EXPECT_EQ(a.x, 10);
        EXPECT_EQ(b.y, 70);
        // An end exactly on the left edge does not save a segment whose other end is beyond it.
        ProjPoint l1{-50, 10}, l2{0, 90};
        EXPECT_EQ(ClipSegmentToRect(l1, l2, 0, 0, 100, 100, fov), 0);
        ProjPoint h1{-50, 50}, h2{150, 50};
        EXPECT_EQ(ClipSegmentToRect(h1, h2, 0, 0, 100, 100, fov), 1);
        EXPECT_EQ(h1.x, 0);
        // The right and bottom bounds are exclusive, so a bound of 100 clips to 99.
        EXPECT_EQ(h2.x, 99);
        EXPECT_EQ(h1.y, 50);
        EXPECT_EQ(h2.y, 50);
        // Both clip stages: a diagonal through two corners' neighbourhoods.
        ProjPoint d1{-20, 120}, d2{120, -20};
        EXPECT_EQ(ClipSegmentToRect(d1, d2, 0, 0, 100, 100, fov), 1);
        for (ProjPoint q : {d1, d2}) {
            EXPECT_GE(q.x, 0);
            EXPECT_LE(q.x, 99);
            EXPECT_GE(q.y, 0);
            EXPECT_LE(q.y, 99);
            EXPECT_NEAR(q.x + q.y, 100, 1);
        }
    }
    // The line through (-100, 0) and (200, 300) never enters a 100 x 100 rectangle.
    ProjPoint a{-100, 0}, b{200, 300};
    EXPECT_EQ(ClipSegmentToRect(a, b, 0, 0, 100, 100, wide), 0);
    // A steep segment that crosses the left edge with its ends above and below
    // the rows still crosses the rectangle and is kept.
    ProjPoint s1{-10, -500}, s2{50, 600};
    EXPECT_EQ(ClipSegmentToRect(s1, s2, 0, 0, 100, 100, wide), 1);
    EXPECT_EQ(s1.y, 0);
    EXPECT_EQ(s2.y, 99);
    EXPECT_NEAR(s1.x, 17, 1);
    EXPECT_NEAR(s2.x, 23, 1);
}

TEST(GeomFixedProj, ClipSegmentWideCoordinatesNeed64Bits)
{
    // Differences beyond 15 bits: 32-bit products would wrap.
    for (double fov : {1.0, 0.001}) {
        // The middle of the segment lies at x = 0 and y = 50, and over 99 columns it rises by
        // 0.005 rows. The second segment is vertical, so its clipping cannot depend on a slope
        // over x.
        ProjPoint a{-200000, 40}, b{200000, 60};
        ASSERT_EQ(ClipSegmentToRect(a, b, 0, 0, 100, 100, fov), 1);
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(b.x, 99);
        EXPECT_EQ(a.y, 50);
        EXPECT_EQ(b.y, 50);
        ProjPoint c{50, -3000000}, d{50, 3000000};
        ASSERT_EQ(ClipSegmentToRect(c, d, 0, 0, 100, 100, fov), 1);
        EXPECT_EQ(c.y, 0);
        EXPECT_EQ(d.y, 99);
    }
}

TEST(GeomFixedProj, IntersectLinesCases)
{
    double x, y;
    // Entries 0 and 1 of the arrays are the ends of the first line, entries 2 and 3 those of the
    // second.
    const double xs1[4] = {0, 10, 0, 10}, ys1[4] = {0, 10, 10, 0};
    ASSERT_EQ(IntersectLines(xs1, ys1, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    const double xs2[4] = {3, 3, 0, 10}, ys2[4] = {0, 10, 0, 10};
    ASSERT_EQ(IntersectLines(xs2, ys2, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 3);
    // The second line leans by 0.00001 over 10 rows and is treated as vertical. The true crossing
    // is near x = 4.000002, but exactly 4 is expected.
    const double xs3[4] = {0, 10, 4, 4.00001}, ys3[4] = {0, 5, 0, 10};
    ASSERT_EQ(IntersectLines(xs3, ys3, x, y), 1);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 2);
    // Parallel lines return 0, whether both are vertical, as here, or share a slope, as in the
    // next case.
    const double xs4[4] = {1, 1, 2, 2}, ys4[4] = {0, 1, 0, 1};
    EXPECT_EQ(IntersectLines(xs4, ys4, x, y), 0);
    const double xs5[4] = {0, 1, 0, 1}, ys5[4] = {0, 1, 5, 6};
    EXPECT_EQ(IntersectLines(xs5, ys5, x, y), 0);
}

TEST(GeomFixedProj, ProjectedRadiusLimits)
{
    // The arguments are radius, distance and scale. The disc's angle is asin(radius / distance)
    // and its size scale * tan(angle / 2): a ratio of 0.5 gives 30 degrees, hence kPi / 12. Zero
    // distance or a ratio too near 1 gives -1.
    EXPECT_EQ(ProjectedRadius(1, 0, 100), -1);
    EXPECT_EQ(ProjectedRadius(0.99671, 1, 100), -1);
    EXPECT_NEAR(ProjectedRadius(0.5, 1, 100), 100 * std::tan(kPi / 12), 1e-12);
    double a = 0;
    EXPECT_EQ(ProjectedRadiusAngle(1, 0, 100, a), -1);
    // From the centre or from inside the body the angle is set to kPi, although no radius is
    // returned.
    EXPECT_EQ(a, kPi);
    EXPECT_EQ(ProjectedRadiusAngle(2, 1, 100, a), -1);
    EXPECT_EQ(a, kPi);
    EXPECT_NEAR(ProjectedRadiusAngle(0.5, 1, 100, a), 100 * std::tan(kPi / 12), 1e-12);
    EXPECT_NEAR(a, kPi / 6, 1e-15);
    // The radius would be about 267949 pixels. The angle is still written, so a caller can use it
    // when the size is refused.
    EXPECT_EQ(ProjectedRadiusAngle(0.5, 1, 1e6, a), -1);  // beyond 32767 pixels
    EXPECT_NEAR(a, kPi / 6, 1e-15);
}

TEST(GeomFixedProj, SplitAngleTable)
{
    // Mode 0 gives 0 to 360 degrees, mode 1 a signed half turn, and mode 2 folds past 90, so 100
    // becomes 80. Mode 3 gives hours: -10 degrees is 350, or 23 h 20 min. Mode 4 is a 12-hour
    // clock with a or p as the sign: 202.5 degrees is 13.5 h, or 1:30 p. Rounding must carry, so
    // 29.99999999 reads 30 0 0 and not 29 59 60.
    struct Case { double deg; int mode; char sign; int whole, minutes; double seconds; } cases[] = {
        {0, 1, '+', 0, 0, 0},
        {-10, 3, '+', 23, 20, 0},
        {13.5 * 15, 4, 'p', 1, 30, 0},
        {9.25 * 15, 4, 'a', 9, 15, 0},
        {29.99999999, 0, '+', 30, 0, 0},
        {-45.5, 0, '+', 314, 30, 0},
        {-45.5, 1, '-', 45, 30, 0},
        {200, 1, '-', 160, 0, 0},
        {-200, 1, '+', 160, 0, 0},
        {100, 2, '+', 80, 0, 0},
        {-100, 2, '-', 80, 0, 0},
        {-30.25, 2, '-', 30, 15, 0},
        {12.345678, 0, '+', 12, 20, 44.44},
        {370, 0, '+', 10, 0, 0},
    };
    for (const auto& c : cases) {
        AngleParts p{};
        SplitAngle(c.deg * kDeg, p, c.mode);
        EXPECT_EQ(p.sign, c.sign) << c.deg << " mode " << c.mode;
        EXPECT_EQ(p.whole, c.whole) << c.deg << " mode " << c.mode;
        EXPECT_EQ(p.minutes, c.minutes) << c.deg << " mode " << c.mode;
        EXPECT_NEAR(p.seconds, c.seconds, 0.01) << c.deg << " mode " << c.mode;
    }
    // An unlisted mode leaves the sign character alone and puts the minus into the whole part.
    AngleParts p{'x', 0, 0, 0};
    SplitAngle(-12.5 * kDeg, p, 7);
    EXPECT_EQ(p.sign, 'x');
    EXPECT_EQ(p.whole, -12);
}

TEST(GeomFixedProj, ViewStateRectangleIsLeftTopToSize)
{
    // The same state serves two screen origins. ProjectPointList centres on half the rectangle's
    // width and height, counted from its left top corner, while ProjectDirection takes half of
    // m_screenSize as it stands.
    SkyViewState v{};
    v.m_fieldOfView = 0.5;
    Matrix3ToArray(Matrix3Identity(), &v.m_viewMatrix[0][0]);
    v.m_fixedUnit = 32767;
    v.m_projectionScale = 400.0;
    v.m_viewCenter[0] = 20;  // left, top
    v.m_viewCenter[1] = 10;
    v.m_screenSize[0] = 220;  // right, bottom
    v.m_screenSize[1] = 110;
    v.m_cosFieldOfView = std::cos(0.5);
    FixedPatch in{{{0, 0, 32767}, {0, 0, 32767}, {0, 0, 32767}, {0, 0, 32767}}, 1};
    ProjectedPatch out;
    EXPECT_EQ(ProjectPointList(v, &in, &out, 1, {0, 0, 32767}), 3);
    EXPECT_EQ(out.point[0].x, 100.0);  // (220 - 20) / 2
    EXPECT_EQ(out.point[0].y, 50.0);   // (110 - 10) / 2
    Vector3 d{0, 0, 1};
    ProjPointD s;
    ASSERT_EQ(ProjectDirection(d, Matrix3Identity(), v, s), 1);
    EXPECT_EQ(s.x, 110.0);  // half the size
    EXPECT_EQ(s.y, 55.0);
}

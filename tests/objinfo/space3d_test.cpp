// Points, matrices and the perspective of the 3-D windows; the sunken frame.
#include "objinfo/framepaint.h"
#include "objinfo/space3d.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

TEST(Space3D, ThePerspectiveDividesInFrontOfTheEyeAndMarksTheRest)
{
    const Matrix4x4 P = PerspectiveMatrix(1000);
    // w = 1 - z / D: z = 500 doubles x and y; z = 995 (w = 0.005) leaves them and marks z.
    const Point3D half = TransformPoint(P, {3, -4, 500});
    EXPECT_DOUBLE_EQ(half.x, 6);
    EXPECT_DOUBLE_EQ(half.y, -8);
    EXPECT_DOUBLE_EQ(half.z, 0);
    const Point3D near = TransformPoint(P, {3, -4, 995});
    EXPECT_DOUBLE_EQ(near.x, 3);
    EXPECT_DOUBLE_EQ(near.y, -4);
    EXPECT_DOUBLE_EQ(near.z, 1.0);
    EXPECT_DOUBLE_EQ(TransformPoint(P, {0, 0, 2000}).z, 1.0);

    // Without element (2, 3) nothing divides, whatever (3, 3) holds.
    Matrix4x4 M;
    M.SetDiagonal(2.0);
    EXPECT_DOUBLE_EQ(M.Get(3, 3), 1.0);
    *M.At(3, 3) = 5;
    const Point3D q = TransformPoint(M, {1, 2, 3});
    EXPECT_DOUBLE_EQ(q.x, 2);
    EXPECT_DOUBLE_EQ(q.y, 4);
    EXPECT_DOUBLE_EQ(q.z, 6);
}

TEST(Space3D, RotationsComposeFromLeftToRightOnRowVectors)
{
    const double q = 3.14159265358979 / 2;
    // A quarter turn about z takes x to y; about x takes y to z.
    Point3D p = TransformPoint(Matrix4x4RotationZ(q), {1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    p = TransformPoint(Matrix4x4RotationX(q), p);
    EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_NEAR(p.z, 1, 1e-12);
    const Point3D both = TransformPoint(Matrix4x4Multiply(Matrix4x4RotationZ(q), Matrix4x4RotationX(q)), {1, 0, 0});
    EXPECT_NEAR(both.z, 1, 1e-12);
    // The axis rotation about z is the z rotation; translation sits in the last row.
    const Matrix4x4 a = Matrix4x4RotationAxis({0, 0, 1}, 0.3), z = Matrix4x4RotationZ(0.3);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], z.m[i], 1e-15) << i;
    const Point3D t = TransformPoint(Matrix4x4Translation({1, 2, 3}), {1, 1, 1});
    EXPECT_DOUBLE_EQ(t.z, 4);
    // Inverting undoes a rotation and a translation; a singular matrix is refused.
    Matrix4x4 m = Matrix4x4Multiply(Matrix4x4RotationY(0.7), Matrix4x4Translation({5, -2, 1}));
    ASSERT_TRUE(m.Invert());
    const Point3D back = TransformPoint(m, TransformPoint(Matrix4x4Multiply(Matrix4x4RotationY(0.7),
                                                                            Matrix4x4Translation({5, -2, 1})),
                                                          {0.5, 0.25, -3}));
    EXPECT_NEAR(back.x, 0.5, 1e-12);
    EXPECT_NEAR(back.z, -3, 1e-12);
    Matrix4x4 zero;
    EXPECT_FALSE(zero.Invert());
    Point3D c(-0.5, 2, std::nan(""));
    c.ClampUnit();
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 1);
    EXPECT_EQ(c.z, 0);
}

TEST(SunkenFrame, RingsAroundTheRectangleAndNothingInside)
{
    MemoryCanvas canvas(30, 30);
    const COLORREF grey = RGB(90, 90, 90);
    CDC::FromHandle(canvas.dc)->FillSolidRect(CRect(0, 0, 30, 30), grey);
    DrawSunkenFrame(CDC::FromHandle(canvas.dc), CRect(10, 10, 20, 20));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            ASSERT_EQ(canvas.px(x, y), grey) << x << "," << y;
    for (int i = 9; i <= 20; ++i) {
        EXPECT_EQ(canvas.px(i, 9), RGB(0, 0, 0)) << i;
        EXPECT_EQ(canvas.px(i, 20), RGB(0, 0, 0)) << i;
        EXPECT_EQ(canvas.px(9, i), RGB(0, 0, 0)) << i;
        EXPECT_EQ(canvas.px(20, i), RGB(0, 0, 0)) << i;
    }
    // Dark left and top, light bottom and right, two rings each.
    EXPECT_EQ(canvas.px(8, 15), dark);
    EXPECT_EQ(canvas.px(7, 15), dark);
    EXPECT_EQ(canvas.px(15, 8), dark);
    EXPECT_EQ(canvas.px(15, 7), dark);
    EXPECT_EQ(canvas.px(21, 15), light);
    EXPECT_EQ(canvas.px(22, 15), light);
    EXPECT_EQ(canvas.px(15, 21), light);
    EXPECT_EQ(canvas.px(15, 22), light);
    EXPECT_EQ(canvas.px(6, 15), grey);
    EXPECT_EQ(canvas.px(23, 15), grey);
    const std::vector<uint32_t> s = canvas.snapshot();
    std::string why;
    EXPECT_TRUE(NXCompareWithGolden(std::vector<DWORD>(s.begin(), s.end()), 30, 30,
                                    NX_TEST_DATA "/../golden/objinfo_sunken_frame.png", 8, 0.02, nullptr, &why))
        << why;
}

}  // namespace

#include "framework/constellationfiles.h"
#include <fstream>
#include <iterator>

namespace {

// The lookup over polygons built once answers as the plain lookup does, over the whole
// sky of the built boundary file.
TEST(ConstellationLookup, AnswersAsThePlainLookupOverTheSky)
{
    std::ifstream in(std::string(NX_BUILD_DIR) + "/CATALOGS/CS_BOUN.DAT", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ConstellationIndex88 index{};
    std::vector<BoundaryRecord> records;
    ASSERT_TRUE(ParseBoundaryFile(bytes.data(), bytes.size(), index, records, nullptr)) << "build the data first";
    const ConstellationLookup lookup(index, records);
    const double deg = 3.14159265358979 / 180;
    int found = 0;
    for (double dec = -89.75; dec < 90; dec += 0.5)
        for (double ra = 0.1; ra < 360; ra += 0.7) {
            const int plain = ConstellationAt(index, records, ra * deg, dec * deg);
            ASSERT_EQ(lookup.At(ra * deg, dec * deg), plain) << ra << "," << dec;
            found += plain >= 0;
        }
    EXPECT_GT(found, 170000);
    EXPECT_EQ(lookup.At(10 * deg, 89.5 * deg), 83);
    EXPECT_EQ(lookup.At(200 * deg, -87 * deg), 57);
    EXPECT_EQ(lookup.At(0.5 * deg, 40 * deg), 0);  // Andromeda across 0h
}

}  // namespace

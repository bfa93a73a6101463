// The renderer's fixed-point arithmetic: transform stack, work matrix, Sun direction,
// the light ramp and face normals.
#include "globe/globe_fixed.h"

#include <gtest/gtest.h>
#include <cmath>

TEST(GlobeFixed, LoadTopFromWorkFloors)
{
    GlobeWorkMatrix w;
    w.w[0] = 0.99999;
    w.w[1] = -0.5 / 4096;
    w.w[2] = 1.0;
    w.w[3] = -1.0;
    w.w[4] = 2.5;
    GlobeTransform t = kIdentityTransform;
    t.tx = 7;
    LoadTopFromWork(w, t);
    EXPECT_EQ(4095, t.m[0]);
    EXPECT_EQ(-1, t.m[1]);
    EXPECT_EQ(4096, t.m[2]);
    EXPECT_EQ(-4096, t.m[3]);
    EXPECT_EQ(10240, t.m[4]);  // scale is kept: entries may exceed 1.0
    EXPECT_EQ(0, t.tx);
}

TEST(GlobeFixed, ZeroAnglesLeaveTheWorkMatrixUntouched)
{
    GlobeWorkMatrix w;
    const double view[9] = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1};
    w.Prepend(view);
    w.Scale(3.0);
    GlobeWorkMatrix copy = w;
    w.AppendRotationX(0.0);
    w.PrependRotationZ(0.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(copy.w[i], w.w[i]);
    // A quarter turn about x takes the row y = (0, 1, 0) to (0, 0, 1).
    GlobeWorkMatrix r;
    r.AppendRotationX(std::acos(0.0));
    EXPECT_NEAR(1.0, r.w[5], 1e-15);
    EXPECT_NEAR(0.0, r.w[4], 1e-15);
}

TEST(GlobeFixed, StackRefusesMisuseAndStaysInside)
{
    GlobeMatrixStack s;
    EXPECT_FALSE(s.Pop());  // underflow at depth 0: refused, depth kept
    EXPECT_EQ(0, s.Depth());
    s.Top().tz = 5;
    for (int i = 1; i < GlobeMatrixStack::kEntries; ++i) {
        ASSERT_TRUE(s.Push());
        EXPECT_EQ(5 + i - 1, s.Top().tz);  // a push copies the entry below
        s.Top().tz = 5 + i;
    }
    EXPECT_EQ(9, s.Depth());
    EXPECT_FALSE(s.Push());  // the eleventh entry does not exist
    EXPECT_EQ(9, s.Depth());
    EXPECT_EQ(14, s.Top().tz);
    ASSERT_TRUE(s.Pop());
    EXPECT_EQ(13, s.Top().tz);
    s.Reset();
    EXPECT_EQ(0, s.Depth());
    EXPECT_EQ(4096, s.Top().m[0]);
    EXPECT_EQ(0, s.Top().tz);
}

TEST(GlobeFixed, SunDirectionToFixed)
{
    struct Case {
        double v[3];
        int32_t want[3];
    };
    const Case cases[] = {
        {{1, 0, 0}, {4096, 0, 0}},
        {{0, 0, 1}, {0, 0, 4096}},
        {{0, -1, 0}, {0, -4096, 0}},
        {{0.6, 0.8, 0}, {2457, 3276, 0}},  // 4915 and 6553 after x 8192, length 8191: truncated quotients
    };
    for (const Case& c : cases) {
        int32_t out[3];
        SunDirectionToFixed(c.v, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c.want[k], out[k]) << c.v[0] << " " << c.v[1] << " " << c.v[2] << " component " << k;
    }
}

TEST(GlobeFixed, LightRamp)
{
    struct Case {
        double g;
        int16_t want;
    };
    const Case cases[] = {
        {-1.0, 64}, {-0.125, 1072}, {-0.025, 1878}, {0.0, 2080}, {0.025, 2282}, {0.125, 3088}, {1.0, 4096},
        {-0.5, 640}, {0.5, 3520}, {1.0000001, 4096}, {-1.0000001, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, LightIntensity(c.g)) << "g = " << c.g;
    // From fixed-point vectors: at right angles, facing away, facing the Sun.
    const int32_t sun[3] = {0, 0, 4096};
    const int32_t side[3] = {4096, 0, 0}, away[3] = {0, 0, -4096}, toward[3] = {0, 0, 4096};
    EXPECT_EQ(2080, VertexIntensity(side, sun));
    EXPECT_EQ(64, VertexIntensity(away, sun));
    EXPECT_EQ(4096, VertexIntensity(toward, sun));
}

TEST(GlobeFixed, FaceNormals)
{
    // Counter-clockwise about +z seen from +z: the normal of (a, b, c) with edges c - a
    // and b - a points along -z.
    const int32_t a[3] = {0, 0, 0}, b[3] = {100, 0, 0}, c[3] = {0, 100, 0};
    int32_t n[3];
    ASSERT_EQ(1, FaceNormal(a, b, c, n));
    EXPECT_EQ(0, n[0]);
    EXPECT_EQ(0, n[1]);
    EXPECT_EQ(-4096, n[2]);
    // Degenerate: collinear or repeated points give 0 and a zero normal.
    const int32_t d[3] = {200, 0, 0};
    for (const int32_t* third : {d, b, a}) {
        int32_t m[3] = {1, 1, 1};
        EXPECT_EQ(0, FaceNormal(a, b, third, m));
        EXPECT_EQ(0, m[0]);
        EXPECT_EQ(0, m[1]);
        EXPECT_EQ(0, m[2]);
    }
    // A tilted face keeps a normal of length about 4096.
    const int32_t p[3] = {0, 0, 0}, q[3] = {1000, 0, 1000}, r[3] = {0, 1000, 0};
    ASSERT_EQ(1, FaceNormal(p, q, r, n));
    EXPECT_NEAR(4096.0, std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 4.0);
    // Turned by a transform: a quarter turn about z takes x to y.
    GlobeTransform t = {{0, 4096, 0, -4096, 0, 0, 0, 0, 4096}, 0, 0, 0};
    const int32_t x[3] = {4096, 0, 0};
    int32_t out[3];
    RotateByTop(t, x, out);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(4096, out[1]);
    EXPECT_EQ(0, out[2]);
}

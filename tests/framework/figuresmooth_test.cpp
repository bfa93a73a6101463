// Smoothing projected figure chains into polygons and dropping runs of patches
// beyond an edge.
#include "framework/figuresmooth.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

ProjectedPatch Line(double x0, double y0, double x1, double y1, uint8_t visible = 1)
{
    return {{{x0, y0}, {x0, y0}, {x1, y1}, {x1, y1}}, 0, visible};
}

ProjectedPatch Curve(ProjPointD a, ProjPointD b, ProjPointD c, ProjPointD d)
{
    return {{a, b, c, d}, 1, 1};
}

TEST(FigureSmooth, ChainsBecomePolygons)
{
    NXPoly poly;
    // Nothing visible: no polygon.
    ProjectedPatch hidden[2] = {Line(0, 0, 10, 0, 0), Line(10, 0, 10, 10, 0)};
    EXPECT_FALSE(BuildSmoothOutline(poly, hidden, 2, {}));

    // A straight patch adds only its end point.
    ProjectedPatch straight[2] = {Line(0, 0, 10, 0), Line(10, 0, 10, 10)};
    ASSERT_TRUE(BuildSmoothOutline(poly, straight, 2, {}));
    ASSERT_EQ(poly.VertexCount(), 3);
    EXPECT_EQ(poly.Vertex(2).x, 10.0);
    EXPECT_EQ(poly.Vertex(2).y, 10.0);

    // A first visible patch after hidden ones starts at the patch before it.
    ProjectedPatch late[2] = {Line(5, 5, 0, 0, 0), Line(0, 0, 10, 0)};
    ASSERT_TRUE(BuildSmoothOutline(poly, late, 2, {}));
    ASSERT_EQ(poly.VertexCount(), 3);
    EXPECT_EQ(poly.Vertex(0).x, 5.0);
    EXPECT_EQ(poly.Vertex(0).visible, 0);

    // A curve within L - 2 pixels of its start adds only B(0.9999) (L = 4 here).
    ProjectedPatch small[1] = {Curve({0, 0}, {0.5, 0.5}, {1, 0.5}, {1.5, 0})};
    ASSERT_TRUE(BuildSmoothOutline(poly, small, 1, {15, 15, 30}));
    EXPECT_EQ(poly.VertexCount(), 2);

    // A long curve gets vertices about L pixels apart, ending near P3.
    ProjectedPatch arc[1] = {Curve({0, 0}, {0, 40}, {40, 40}, {40, 0})};
    ASSERT_TRUE(BuildSmoothOutline(poly, arc, 1, {15, 15, 30}));
    EXPECT_GT(poly.VertexCount(), 12);
    EXPECT_NEAR(poly.Vertex(poly.VertexCount() - 1).x, 40.0, 0.05);
    for (int i = 1; i + 1 < poly.VertexCount(); ++i) {
        const double dx = poly.Vertex(i).x - poly.Vertex(i - 1).x, dy = poly.Vertex(i).y - poly.Vertex(i - 1).y;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy), 8.0) << i;
    }
}

TEST(FigureSmooth, HugeProjectedCurvesStayBounded)
{
    // A curve projected a million pixels long (a point just behind the viewer) gets
    // at most kMaxCurveSamples points; a chain of such curves that would pass
    // kMaxOutlinePoints vertices is given up.
    NXPoly poly;
    const ProjectedPatch huge = Curve({0, 0}, {0, 1e6}, {1e6, 1e6}, {1e6, 0});
    ASSERT_TRUE(BuildSmoothOutline(poly, &huge, 1, {5, 5, 50}));
    EXPECT_LE(poly.VertexCount(), kMaxCurveSamples + 2);
    EXPECT_GT(poly.VertexCount(), kMaxCurveSamples / 2);
    std::vector<ProjectedPatch> many(kMaxOutlinePoints / kMaxCurveSamples + 2, huge);
    EXPECT_FALSE(BuildSmoothOutline(poly, many.data(), int(many.size()), {5, 5, 50}));
    EXPECT_LE(poly.VertexCount(), kMaxOutlinePoints + kMaxCurveSamples + 2);
}

TEST(FigureSmooth, RunsBeyondAnEdgeAreDropped)
{
    // A square ring 0..100 with a bulge beyond x = 50 made of one patch, or of three.
    ProjectedPatch one[5] = {Line(0, 0, 40, 0), Line(40, 0, 60, 20), Line(60, 20, 40, 40), Line(40, 40, 0, 40),
                             Line(0, 40, 0, 0)};
    EXPECT_EQ(ClipCurvePoints(one, 50, 5, ClipRight), 5);

    ProjectedPatch three[8] = {Line(0, 0, 40, 0),    Line(40, 0, 60, 10),  Line(60, 10, 70, 15),
                               Line(70, 15, 70, 25), Line(70, 25, 60, 30), Line(60, 30, 40, 40),
                               Line(40, 40, 0, 40),  Line(0, 40, 0, 0)};
    const int n = ClipCurvePoints(three, 50, 8, ClipRight);
    // Start at the deepest patch (x = 0); the run of three from (60,10) becomes a
    // hidden connector to the run's last patch, then the ring goes on.
    ASSERT_EQ(n, 7);
    bool connector = false;
    for (int i = 0; i + 1 < n; ++i)
        if (!three[i].visible) {
            connector = true;
            EXPECT_EQ(three[i].point[0].x, 60.0);  // from the end of the last patch kept
            EXPECT_EQ(three[i].point[0].y, 10.0);
            EXPECT_EQ(three[i].point[3].x, 70.0);  // to the start of the run's last patch
            EXPECT_EQ(three[i].point[3].y, 25.0);
            EXPECT_EQ(three[i + 1].point[0].y, 25.0);
            EXPECT_EQ(three[i + 2].point[0].y, 30.0);
        }
    EXPECT_TRUE(connector);

    // Wholly outside the rectangle: nothing left.
    ProjectedPatch away[2] = {Line(200, 200, 210, 200), Line(210, 200, 200, 200)};
    EXPECT_EQ(ClipPatchesToRect(away, 2, 0, 0, 100, 100), 0);
    // Chains longer than the clipper's array come back whole.
    std::vector<ProjectedPatch> longChain(kMaxClipPatches + 1, Line(60, 0, 70, 0));
    EXPECT_EQ(ClipCurvePoints(longChain.data(), 50, int(longChain.size()), ClipRight), kMaxClipPatches + 1);
}

}  // namespace

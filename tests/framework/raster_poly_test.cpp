// Polygons: building and growth, allocation failures, clipping, edge rings.
#include "framework/poly.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace {
int g_reports = 0;
void CountReport(const char*) { ++g_reports; }
bool g_failAlloc = false;
void* MaybeFail(size_t bytes) { return g_failAlloc ? nullptr : std::malloc(bytes); }

struct PolyFixture : ::testing::Test {
    void SetUp() override
    {
        g_reports = 0;
        g_failAlloc = false;
        SetPolyReportHandler(CountReport);
        SetPolyAllocator(MaybeFail);
        ResetPolyReports();
    }
    void TearDown() override
    {
        SetPolyAllocator(nullptr);
        SetPolyReportHandler(nullptr);
        ResetPolyReports();
    }
};

void Build(NXPoly& p, std::initializer_list<std::pair<double, double>> pts, std::vector<int16_t> vis = {})
{
    ASSERT_EQ(p.Begin(), 1);
    int i = 0;
    for (auto [x, y] : pts) {
        int16_t v = i < int(vis.size()) ? vis[i] : 1;
        if (i == 0)
            p.MoveTo(x, y, v);
        else
            p.LineTo(x, y, v);
        ++i;
    }
    p.End();
}

std::vector<std::pair<int, int>> Vertices(const NXPoly& p)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < p.VertexCount(); ++i)
        out.push_back({int(p.Vertex(i).x), int(p.Vertex(i).y)});
    return out;
}
using V = std::vector<std::pair<int, int>>;
}  // namespace

TEST_F(PolyFixture, BuildsGrowsAndRestarts)
{
    NXPoly p;
    ASSERT_EQ(p.Begin(), 1);
    EXPECT_EQ(p.VertexCapacity(), 360);
    p.MoveTo(0, 0, 1);
    for (int i = 1; i < 359; ++i)
        p.LineTo(i, i, 1);
    EXPECT_EQ(p.VertexCount(), 359);
    EXPECT_EQ(p.VertexCapacity(), 360);
    p.LineTo(359, 359, 1);  // the 360th vertex
    EXPECT_EQ(p.VertexCapacity(), 390);
    for (int i = 360; i < 1000; ++i)
        p.LineTo(i, -i, 1);
    EXPECT_EQ(p.VertexCount(), 1000);
    EXPECT_GE(p.VertexCapacity(), 1000);
    EXPECT_EQ(p.Vertex(999).y, -999);
    EXPECT_EQ(p.Vertex(100).x, 100);
    // A second MoveTo starts the outline again at one vertex.
    p.MoveTo(5, 6, 0);
    EXPECT_EQ(p.VertexCount(), 1);
    EXPECT_EQ(p.Vertex(0).x, 5);
    EXPECT_EQ(p.Vertex(0).visible, 0);
    p.LineTo(7, 8, 1);
    EXPECT_EQ(p.VertexCount(), 2);
    // A closed polygon takes nothing.
    p.End();
    p.LineTo(1, 1, 1);
    p.MoveTo(1, 1, 1);
    EXPECT_EQ(p.VertexCount(), 2);
    EXPECT_EQ(p.IsOpen(), 0);
}

TEST_F(PolyFixture, FailedAllocationsLeaveSoundState)
{
    // Begin without memory stays closed; nothing can be added.
    g_failAlloc = true;
    NXPoly p;
    EXPECT_EQ(p.Begin(), 0);
    EXPECT_EQ(p.IsOpen(), 0);
    p.MoveTo(1, 1, 1);
    p.LineTo(2, 2, 1);
    EXPECT_EQ(p.VertexCount(), 0);
    // Growth without memory drops the vertices that find no room.
    g_failAlloc = false;
    ASSERT_EQ(p.Begin(), 1);
    p.MoveTo(0, 0, 1);
    g_failAlloc = true;
    for (int i = 1; i < 400; ++i)
        p.LineTo(i, 0, 1);
    EXPECT_EQ(p.VertexCount(), 360);
    EXPECT_EQ(p.VertexCapacity(), 360);
    EXPECT_EQ(p.Vertex(359).x, 359);
    // A failed temporary buffer leaves capacity 0, so the next call fails too
    // (it must not "succeed" without a buffer); the message comes once.
    g_failAlloc = false;
    EXPECT_EQ(p.ReserveTemp(10), 1);
    EXPECT_EQ(p.TempCapacity(), 10);
    g_failAlloc = true;
    EXPECT_EQ(p.ReserveTemp(20), 0);
    EXPECT_EQ(p.TempCapacity(), 0);
    EXPECT_EQ(p.ReserveTemp(5), 0);
    EXPECT_EQ(p.CollectPoints(), 0);
    EXPECT_EQ(g_reports, 1);
    g_failAlloc = false;
    EXPECT_EQ(p.ReserveTemp(5), 1);
}

TEST_F(PolyFixture, ClipsAgainstTheRectangle)
{
    // Wholly inside: unchanged, no clip flags.
    NXPoly in;
    Build(in, {{10, 10}, {50, 12}, {30, 40}});
    EXPECT_EQ(in.ClipToRect(0, 0, 100, 100), 1);
    EXPECT_EQ(in.ClipFlags(), 0);
    EXPECT_EQ(Vertices(in), (V{{10, 10}, {50, 12}, {30, 40}}));
    // Wholly right of the rectangle: nothing.
    NXPoly right;
    Build(right, {{110, 10}, {150, 12}, {130, 40}});
    EXPECT_EQ(right.ClipToRect(0, 0, 100, 100), 0);
    // A square across the right edge: the walk starts at the vertex deepest
    // inside and puts a crossing where it leaves and where it comes back.
    NXPoly sq;
    Build(sq, {{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    EXPECT_EQ(sq.ClipToRect(-5, -5, 10, 50), 1);
    EXPECT_EQ(sq.ClipFlags(), ClipRight);
    EXPECT_EQ(Vertices(sq), (V{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(sq.PaintCount(), 4);
    EXPECT_EQ(sq.PointsToPaint()[1].x, 10);
    // A big diamond over all four edges: every point ends on or inside.
    NXPoly d;
    Build(d, {{50, -40}, {140, 50}, {50, 140}, {-40, 50}});
    EXPECT_EQ(d.ClipToRect(0, 0, 100, 100), 1);
    EXPECT_EQ(d.ClipFlags(), ClipRight | ClipLeft | ClipBottom | ClipTop);
    EXPECT_EQ(d.VertexCount(), 8);
    for (auto [x, y] : Vertices(d)) {
        EXPECT_TRUE(x >= 0 && x <= 100 && y >= 0 && y <= 100) << x << "," << y;
    }
    // After an x clip the y extent is taken again.
    NXPoly tri;
    Build(tri, {{0, 0}, {200, 100}, {0, 5}});
    EXPECT_EQ(tri.ClipToRect(-10, 60, 50, 200), 0);
}

TEST_F(PolyFixture, InvisibleVerticesAndLimits)
{
    // The vertex before a crossing is not visible: the crossing takes the
    // limit and the other coordinate of the vertex after it.
    NXPoly p;
    Build(p, {{0, 0}, {40, 0}, {30, 15}, {0, 20}}, {1, 1, 0, 1});
    ASSERT_EQ(p.ClipToRect(-100, -100, 10, 100), 1);
    EXPECT_EQ(Vertices(p), (V{{0, 0}, {10, 0}, {10, 20}, {0, 20}}));
    // Without a visible vertex, or with more than 4200, nothing is clipped.
    NXPoly hidden;
    Build(hidden, {{0, 0}, {10, 0}, {5, 5}}, {0, 0, 0});
    EXPECT_EQ(hidden.ClipToRect(0, 0, 100, 100), 0);
    NXPoly big;
    ASSERT_EQ(big.Begin(), 1);
    big.MoveTo(0, 0, 1);
    for (int i = 1; i <= 4200; ++i)
        big.LineTo(i % 50, i / 50, 1);
    EXPECT_EQ(big.ClipToRect(0, 0, 10, 10), 0);
}

TEST(RasterPolyClip, TripledIntegerClipperWithAttributes)
{
    // A square of 4 points, three times in a row, with u = 10 x and v = y.
    std::vector<int> x(3 * 360), y(3 * 360), u(3 * 360), v(3 * 360);
    const int sx[4] = {0, 20, 20, 0}, sy[4] = {0, 0, 10, 10};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i) {
            x[c * 4 + i] = sx[i];
            y[c * 4 + i] = sy[i];
            u[c * 4 + i] = sx[i] * 10;
            v[c * 4 + i] = sy[i];
        }
    int n = ClipQuadRight(x.data(), y.data(), u.data(), v.data(), 10, 4);
    ASSERT_EQ(n, 4);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i) {
            EXPECT_LE(x[c * n + i], 10);
            EXPECT_EQ(u[c * n + i], x[c * n + i] * 10);  // attributes follow the position
            EXPECT_EQ(x[c * n + i], x[i]);
        }
    n = ClipQuadTop(x.data(), y.data(), u.data(), v.data(), 4, n);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(y[i], 4);
        EXPECT_EQ(v[i], y[i]);
    }
    // Wholly outside: nothing is left.
    EXPECT_EQ(ClipQuadLeft(x.data(), y.data(), u.data(), v.data(), 50, n), 0);
    // Without attribute arrays (star discs).
    std::vector<int> px = {0, 8, 0, 0, 8, 0, 0, 8, 0}, py = {0, 4, 8, 0, 4, 8, 0, 4, 8};
    px.resize(3 * 360);
    py.resize(3 * 360);
    n = ClipPolygonEdge(px.data(), py.data(), nullptr, nullptr, 4, 3, ClipRight);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(px[1], 4);
    EXPECT_EQ(py[1], 2);
}

namespace {
struct Ring {
    EdgeRing ring;
    Ring(int l, int t, int r, int b)
    {
        const double xs[4] = {double(l), double(l), double(r), double(r)};
        const double ys[4] = {double(t), double(b), double(b), double(t)};
        ring.Build(xs, ys, 4);
    }
};
}  // namespace

TEST(RasterPolyRing, CountsCrossingsAndClosesOnEitherSide)
{
    Ring r(0, 0, 100, 100);
    EXPECT_EQ(r.ring.Edge(0).startX, 0);
    EXPECT_EQ(r.ring.Edge(0).endY, 100);  // the left side going down
    EXPECT_EQ(r.ring.Edge(1).endX, 100);  // the bottom going right
    EXPECT_EQ(r.ring.Edge(2).endY, 0);    // the right side going up
    EXPECT_EQ(r.ring.Edge(3).next, &r.ring.Edge(0));
    EXPECT_EQ(r.ring.Edge(0).prev, &r.ring.Edge(3));

    const PolyVertex across[] = {{-10, 50, 1}, {40, 50, 1}, {110, 50, 1}};
    EXPECT_EQ(r.ring.CountCrossings(across, 3), 2);
    const PolyVertex inside[] = {{10, 50, 1}, {40, 50, 1}};
    EXPECT_EQ(r.ring.CountCrossings(inside, 2), 0);
    const PolyVertex hidden[] = {{-10, 50, 0}, {110, 50, 0}};
    EXPECT_EQ(r.ring.CountCrossings(hidden, 2), 0);
    // Through the corner (0, 0): the left and the top edge both meet the
    // segment there, each counted; a line through one edge at a vertex shared
    // by two segments counts once.
    const PolyVertex shared[] = {{-10, 20, 1}, {0, 20, 1}, {10, 20, 1}};
    EXPECT_EQ(r.ring.CountCrossings(shared, 3), 1);

    auto close = [](int direction) {
        Ring rr(0, 0, 100, 100);
        std::vector<POINT> pts = {{-10, 50}, {40, 50}, {110, 50}};
        pts.resize(3 + 5);
        int n = 3;
        rr.ring.CloseAlongBorder(pts.data(), &n, direction);
        pts.resize(size_t(n));
        return pts;
    };
    auto upper = close(0), lower = close(1);
    auto same = [](const std::vector<POINT>& a, std::vector<std::pair<int, int>> b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].first || a[i].y != b[i].second)
                return false;
        return true;
    };
    EXPECT_TRUE(same(upper, {{0, 50}, {40, 50}, {100, 50}, {100, 0}, {0, 0}}));
    EXPECT_TRUE(same(lower, {{0, 50}, {40, 50}, {100, 50}, {100, 100}, {0, 100}}));
}

TEST_F(PolyFixture, CollectPointsStartsOutsideTheRectangle)
{
    NXPoly p;
    Build(p, {{50, 50}, {150, 50}, {150, 150}, {-50, 150}, {-50, 50}, {20, 50}});
    p.SetStartRect(0, 0, 100, 100);
    ASSERT_EQ(p.CollectPoints(), 1);
    // The first vertex inside after one outside is (20, 50), so the walk
    // starts at (-50, 50), the vertex before it.
    ASSERT_EQ(p.PaintCount(), 6);
    EXPECT_EQ(p.PointsToPaint()[0].x, -50);
    EXPECT_EQ(p.PointsToPaint()[1].x, 20);
    EXPECT_GE(p.TempCapacity(), 6 + 5);
    // With a hidden vertex the walk starts there and leaves it out.
    NXPoly h;
    Build(h, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {1, 1, 0, 1});
    ASSERT_EQ(h.CollectPoints(), 1);
    ASSERT_EQ(h.PaintCount(), 3);
    EXPECT_EQ(h.PointsToPaint()[0].x, 4);
    EXPECT_EQ(h.PointsToPaint()[2].x, 2);
    EXPECT_EQ(h.HasVisibleInside(0, 0, 3, 3), 1);
    EXPECT_EQ(h.HasVisibleInside(1, 1, 2, 2), 0);
}

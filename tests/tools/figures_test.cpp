// Figure streams as the builders write them: the tree the reader makes, the damaged
// streams it refuses, and a galaxy figure's group painting its first shape minus
// the others.
#include "framework/dibsurface.h"
#include "framework/skyfigure.h"
#include "platform/afx.h"
#include "tools/lib/figure_writer.h"
#include "tools/lib/milkyway_build.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

FigurePatchSource Straight(double lon0, double lat0, double lon1, double lat1)
{
    FigurePatchSource p;
    p.point[0][0] = lon0;
    p.point[0][1] = lat0;
    p.point[3][0] = lon1;
    p.point[3][1] = lat1;
    return p;
}

// A closed square ring of straight patches around the north pole at the latitude,
// its corners at the given longitudes.
FigureItemSource Ring(double lat, double lonStart, double grey = 0.5)
{
    FigureItemSource s;
    s.grey = grey;
    s.reference[0] = lonStart;
    s.reference[1] = lat;
    for (int k = 0; k < 4; ++k)
        s.patches.push_back(Straight(lonStart + 90 * k, lat, lonStart + 90 * (k + 1), lat));
    return s;
}

// A square ring around a point off the pole.
FigureItemSource SmallSquare(double lon, double lat, double half)
{
    FigureItemSource s;
    s.reference[0] = lon;
    s.reference[1] = lat;
    const double w = half / std::cos(lat * 3.14159265358979 / 180);
    const double c[5][2] = {{lon - w, lat - half}, {lon + w, lat - half}, {lon + w, lat + half},
                            {lon - w, lat + half}, {lon - w, lat - half}};
    for (int k = 0; k < 4; ++k)
        s.patches.push_back(Straight(c[k][0], c[k][1], c[k + 1][0], c[k + 1][1]));
    return s;
}

// Looking at the north pole with a field of 0.5 radians over a width x height raster.
SkyViewState PoleView(int width, int height)
{
    SkyViewState v{};
    v.m_fieldOfView = 0.5;
    Matrix3ToArray(Matrix3Identity(), &v.m_viewMatrix[0][0]);
    v.m_fixedUnit = 32767;
    v.m_projectionScale = 300.0;
    v.m_screenSize[0] = width;
    v.m_screenSize[1] = height;
    v.m_cosFieldOfView = std::cos(0.5);
    v.m_visibilityLimit = (std::cos(0.5) + 1) * 32767;
    return v;
}

// The pixel of (lon, lat) in degrees in that view.
std::pair<int, int> Projected(const SkyViewState& v, double lon, double lat)
{
    const double l = lon * 3.14159265358979 / 180, b = lat * 3.14159265358979 / 180;
    Vector3 d{std::cos(b) * std::cos(l), std::cos(b) * std::sin(l), std::sin(b)};
    ProjPointD s{};
    EXPECT_EQ(ProjectDirection(d, Matrix3Identity(), v, s), 1);
    return {int(s.x), int(s.y)};
}

// A drawing of one pass into the surface.
FigureDrawContext RasterContext(DibSurface& surface, const SkyViewState& v, NXPoly& poly,
                                std::vector<ProjectedPatch>& buffer, FigurePass pass)
{
    FigureDrawContext ctx;
    ctx.target = &surface;
    ctx.view = &v;
    ctx.poly = &poly;
    ctx.buffer = &buffer;
    ctx.pass = pass;
    return ctx;
}

uint16_t PixelAt(const RasterInfo& info, std::pair<int, int> p)
{
    uint16_t px;
    std::memcpy(&px, info.pixels + p.second * info.pitch + p.first * 2, 2);
    return px;
}

ConstellationFigureSource Figure7()
{
    ConstellationFigureSource f;
    f.id = 7;
    const double corners[4][2] = {{80, 10}, {95, 10}, {95, -10}, {80, -10}};
    std::memcpy(f.corners, corners, sizeof corners);
    FigureItemSource group;
    group.group = true;
    group.kind = 1;
    group.children = {Ring(80, 0, 0.6), SmallSquare(90, 84, 1), SmallSquare(270, 84, 1)};
    FigureItemSource curve;
    curve.flags = kShapeFilled | kShapeOutlined;
    curve.rgb = true;
    curve.colour[0] = 0x1111;
    curve.colour[1] = 0x2222;
    curve.colour[2] = 0x3333;
    FigurePatchSource c;
    c.curve = true;
    const double pts[4][2] = {{85, 0}, {86, 1}, {87, 1}, {88, 0}};
    std::memcpy(c.point, pts, sizeof pts);
    curve.patches = {c};
    f.children = {group, curve};
    return f;
}

TEST(FigureStream, WrittenStreamParsesIntoTheTree)
{
    const auto bytes = WriteConstellationFigureFile({Figure7()});
    SkyFigureList figures;
    std::string why;
    ASSERT_TRUE(ReadFigureFile(bytes.data(), bytes.size(), FigureTag::ConstellationFile, figures, &why)) << why;
    ASSERT_EQ(figures.size(), 1u);
    const auto* c = dynamic_cast<const ConstellationFigure*>(figures[0].get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_id, 7);
    EXPECT_STREQ(c->m_idText, "7");
    EXPECT_EQ(c->m_corners[1][0], 9500000);
    EXPECT_EQ(c->m_corners[2][1], -1000000);
    ASSERT_EQ(c->m_children.size(), 2u);
    const auto* g = dynamic_cast<const FigureGroup*>(c->m_children[0].get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_kind, 1);
    ASSERT_EQ(g->m_children.size(), 3u);
    const auto* ring = dynamic_cast<const FigureShape*>(g->m_children[0].get());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->m_fill.red, kOuterRegionGrey);  // grey 0.6
    EXPECT_EQ(dynamic_cast<const FigureShape*>(g->m_children[1].get())->m_fill.red, kInnerRegionGrey);
    ASSERT_EQ(ring->m_patches.size(), 4u);
    // A straight segment is kept as (start, start, end, end).
    const FixedPatch& p = ring->m_patches[0];
    EXPECT_EQ(p.attribute, 0);
    EXPECT_EQ(std::memcmp(&p.corner[0], &p.corner[1], sizeof p.corner[0]), 0);
    EXPECT_EQ(std::memcmp(&p.corner[2], &p.corner[3], sizeof p.corner[0]), 0);
    const auto* curve = dynamic_cast<const FigureShape*>(c->m_children[1].get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->m_flags, kShapeFilled | kShapeOutlined);
    EXPECT_EQ(curve->m_fill.green, 0x2222);
    EXPECT_EQ(curve->m_patches[0].attribute, 1);
}

TEST(FigureStream, DamagedStreamsAreRefusedWhole)
{
    const auto good = WriteConstellationFigureFile({Figure7(), Figure7()});
    SkyFigureList figures;
    // Cut anywhere: refused, nothing kept.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string why;
        EXPECT_FALSE(ReadFigureFile(good.data(), n, FigureTag::ConstellationFile, figures, &why)) << n;
        EXPECT_TRUE(figures.empty());
    }
    // The group's tag sits after the count (2), the id (1 + 1), the corners (32), the child count (2).
    const size_t groupTag = 2 + 2 + 32 + 2;
    struct Case { const char* what; size_t at; std::vector<uint8_t> bytes; } cases[] = {
        {"unknown tag", groupTag, {'_', 'X', 'Y', 'Z'}},
        {"child count beyond the stream", groupTag + 6, {0x7F, 0xFF}},
        {"negative child count", groupTag + 6, {0xFF, 0xFE}},
        {"id that is no number", 3, {'x'}},
        {"negative figure count", 0, {0x80, 0x00}},
    };
    for (const Case& c : cases) {
        auto b = good;
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + long(c.at));
        std::string why;
        EXPECT_FALSE(ReadFigureFile(b.data(), b.size(), FigureTag::ConstellationFile, figures, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Groups nested past the depth limit.
    FigureItemSource deep = Ring(80, 0);
    for (int i = 0; i < kMaxFigureDepth + 2; ++i) {
        FigureItemSource g;
        g.group = true;
        g.children = {deep};
        deep = g;
    }
    ConstellationFigureSource f = Figure7();
    f.children = {deep};
    const auto nested = WriteConstellationFigureFile({f});
    EXPECT_FALSE(ReadFigureFile(nested.data(), nested.size(), FigureTag::ConstellationFile, figures, nullptr));
}

TEST(FigureDraw, GalaxyGroupPaintsTheFirstShapeMinusTheOthers)
{
    GalaxyFigureSource src;
    const double corners[4][2] = {{0, 80}, {90, 80}, {180, 80}, {270, 80}};
    std::memcpy(src.corners, corners, sizeof corners);
    src.child.group = true;
    src.child.kind = 1;
    src.child.children = {Ring(80, 45), SmallSquare(0, 85, 1.5), SmallSquare(180, 85, 1.5)};
    const auto bytes = WriteGalaxyFigureFile({src});
    SkyFigureList figures;
    ASSERT_TRUE(ReadFigureFile(bytes.data(), bytes.size(), FigureTag::GalaxyFile, figures, nullptr));

    constexpr int W = 200, H = 200;
    DibSurface surface(4);
    ASSERT_EQ(surface.Create(W, H), 1);
    surface.Clear(RGB(0, 0, 0));
    const SkyViewState v = PoleView(W, H);
    NXPoly poly;
    RegionHolder region;
    std::vector<ProjectedPatch> buffer;
    FigureDrawContext ctx;
    ctx.target = &surface;
    ctx.view = &v;
    ctx.poly = &poly;
    ctx.region = &region;
    ctx.buffer = &buffer;
    figures[0]->Draw(ctx);

    RasterInfo info;
    ASSERT_EQ(surface.Lock(0, info), 1);
    auto at = [&](int x, int y) { return PixelAt(info, {x, y}); };
    auto projected = [&](double lon, double lat) { return Projected(v, lon, lat); };
    const uint16_t grey = Rgb565FromColour(RGB(64, 64, 64));
    const auto [cx, cy] = projected(0, 90);
    EXPECT_EQ(at(cx, cy), grey) << "the pole lies in the first shape";
    for (double lon : {0.0, 180.0}) {
        const auto [x, y] = projected(lon, 85);
        EXPECT_EQ(at(x, y), 0) << "cut out around longitude " << lon;
    }
    const auto [ox, oy] = projected(90, 85);
    EXPECT_EQ(at(ox, oy), grey);
    const auto [fx, fy] = projected(45, 70);
    EXPECT_EQ(at(fx, fy), 0) << "outside the first shape";
    surface.Unlock();
    EXPECT_EQ(region.Region(), nullptr);
}

TEST(FigureDraw, MilkyWayRegionWithHolesPaintsItsRingLessTheHolesInItsPass)
{
    // A band region around the north pole at 80 degrees with one hole at (0, 85), as
    // the Milky Way builder writes it, filled in the outer pass only.
    MilkyWayRegion region;
    region.grey = 0.6;
    for (int k = 0; k <= 4; ++k)
        region.ring.push_back({double(90 * (k % 4)), 80});
    std::vector<SkyPointDeg> hole;
    for (auto [ra, dec] : {std::pair{-15.0, 84.0}, {15.0, 84.0}, {15.0, 86.0}, {-15.0, 86.0}, {-15.0, 84.0}})
        hole.push_back({ra < 0 ? ra + 360 : ra, dec});
    region.holes.push_back(hole);
    const std::vector<uint8_t> bytes = WriteMilkyWayFile({region});
    SkyFigureList regions;
    std::string why;
    ASSERT_TRUE(ReadMilkyWayFile(bytes.data(), bytes.size(), regions, &why)) << why;
    const auto* set = dynamic_cast<const FigureSet*>(regions[0].get());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_children.size(), 1u);
    const auto* group = dynamic_cast<const FigureGroup*>(set->m_children[0].get());
    ASSERT_NE(group, nullptr) << "a region with holes is a cut-out group";
    EXPECT_EQ(group->m_kind, 1);
    EXPECT_EQ(group->m_children.size(), 2u);

    constexpr int W = 200, H = 200;
    const SkyViewState v = PoleView(W, H);
    auto projected = [&](double lon, double lat) { return Projected(v, lon, lat); };
    NXPoly poly;
    std::vector<ProjectedPatch> buffer;
    for (FigurePass pass : {FigurePass::Outer, FigurePass::Inner}) {
        DibSurface surface(4);
        ASSERT_EQ(surface.Create(W, H), 1);
        surface.Clear(RGB(0, 0, 0));
        FigureDrawContext ctx = RasterContext(surface, v, poly, buffer, pass);
        ctx.style = {5, 5, 50};
        set->Draw(ctx);
        RasterInfo info;
        ASSERT_EQ(surface.Lock(0, info), 1);
        auto at = [&](std::pair<int, int> p) { return PixelAt(info, p); };
        // The polygon fill's shade of the region's grey: each part 8 brighter.
        const uint16_t filled = Rgb565FromColour(RGB(0x28, 0x28, 0x28));
        if (pass == FigurePass::Outer) {
            EXPECT_EQ(at(projected(0, 85)), 0) << "the hole is cut out";
            EXPECT_EQ(at(projected(180, 85)), filled) << "the rest of the ring is filled";
            EXPECT_EQ(at(projected(0, 90)), filled);
        } else {
            EXPECT_EQ(at(projected(180, 85)), 0) << "the inner pass leaves the outer grey alone";
        }
        surface.Unlock();
    }
}

TEST(FigureDraw, PassesPaintOnlyTheirGreyLevel)
{
    // A grey of 0.6 is drawn in the outer pass and in the single pass, not the inner one.
    FigureItemSource outer = Ring(80, 0, 0.6);
    ConstellationFigureSource f;
    const double corners[4][2] = {{0, 80}, {90, 80}, {180, 80}, {270, 80}};
    std::memcpy(f.corners, corners, sizeof corners);
    f.children = {outer};
    const auto bytes = WriteConstellationFigureFile({f});
    SkyFigureList figures;
    ASSERT_TRUE(ReadFigureFile(bytes.data(), bytes.size(), FigureTag::ConstellationFile, figures, nullptr));
    const auto* shape = dynamic_cast<const ConstellationFigure*>(figures[0].get())->m_children[0].get();
    const SkyViewState v = PoleView(100, 100);
    NXPoly poly;
    std::vector<ProjectedPatch> buffer;
    for (auto [pass, drawn] : {std::pair{FigurePass::All, 1}, {FigurePass::Outer, 1}, {FigurePass::Inner, 0}}) {
        DibSurface surface(4);
        ASSERT_EQ(surface.Create(100, 100), 1);
        FigureDrawContext ctx = RasterContext(surface, v, poly, buffer, pass);
        EXPECT_EQ(shape->Draw(ctx), drawn) << int(pass);
    }
}

}  // namespace

namespace {

TEST(FigureDraw, ChainProjectionMatchesThePatchProjection)
{
    // The Milky Way-like chain of straight patches and a curve, seen from several sides.
    FigureItemSource s = SmallSquare(30, 40, 5);
    FigurePatchSource c;
    c.curve = true;
    const double pts[4][2] = {{25, 35}, {20, 30}, {15, 32}, {10, 35}};
    std::memcpy(c.point, pts, sizeof pts);
    s.patches.push_back(c);
    ConstellationFigureSource f;
    f.children = {s};
    const auto bytes = WriteConstellationFigureFile({f});
    SkyFigureList figures;
    ASSERT_TRUE(ReadFigureFile(bytes.data(), bytes.size(), FigureTag::ConstellationFile, figures, nullptr));
    const auto* shape = dynamic_cast<const FigureShape*>(
        dynamic_cast<const ConstellationFigure*>(figures[0].get())->m_children[0].get());
    ASSERT_NE(shape, nullptr);
    const int n = int(shape->m_patches.size());
    for (double fov : {0.3, 1.0, 3.0})
        for (const Matrix3& m : {Matrix3Identity(), Matrix3Make(0, 1, 0, 0, 0, 1, 1, 0, 0),
                                 Matrix3Make(1, 0, 0, 0, -1, 0, 0, 0, -1)}) {
            SkyViewState v{};
            v.m_fieldOfView = fov;
            Matrix3ToArray(m, &v.m_viewMatrix[0][0]);
            v.m_fixedUnit = 32767;
            v.m_projectionScale = 500;
            v.m_screenSize[0] = 640;
            v.m_screenSize[1] = 480;
            std::vector<ProjectedPatch> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
            EXPECT_EQ(ProjectPatchChain(v, shape->m_patches.data(), a.data(), n, shape->m_reference),
                      ProjectPointList(v, shape->m_patches.data(), b.data(), n, shape->m_reference));
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(a[size_t(i)].visible, b[size_t(i)].visible) << i;
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(a[size_t(i)].point[k].x, b[size_t(i)].point[k].x) << i << " " << k;
                    EXPECT_EQ(a[size_t(i)].point[k].y, b[size_t(i)].point[k].y) << i << " " << k;
                }
            }
        }
}

}  // namespace

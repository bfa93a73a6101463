// The grid over a globe's faces: which face draws which meridian and parallel, the
// crossings it records for the numbers, the pole marks, and the guide lines as a body
// drawn through DrawBody shows them.
#include "framework/raster.h"
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "globe/globe_grid.h"
#include "tests/support/globe_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// For each meridian, the longitude cells of the faces that draw it, over one row of
// faces (every tile's first row of the northern hemisphere).
std::map<int, std::vector<int>> MeridianOwners(const TileLayout& l, double spacingDeg, GlobeGrid& grid)
{
    grid.Prepare(l, spacingDeg * kDegree, 30 * kDegree, false);
    std::map<int, std::vector<int>> owners;
    const int K = l.C - 1, P = K * (l.R - 1);
    for (int t = 0; t < l.S; ++t)
        for (int c = 0; c < K; ++c) {
            const int face = t * P + c;
            int first, last;
            grid.FaceMeridians(face, first, last);
            for (int m = first; m <= last; ++m)
                owners[m].push_back(t * K + c);
        }
    return owners;
}

// A globe mesh projected as DrawBody projects it, centred on a 256 x 256 raster.
struct ProjectedGlobe {
    RasterBuffer buf{256, 256, PixelFormat::Rgb565};
    GlobeScan scan;
    TileMesh mesh;
    GlobeTransform top{};
    MeshProjection proj;
    explicit ProjectedGlobe(const double o[9], double radiusPx = 100, int level = 1)
    {
        FillRaster(buf.Info(), RGB(0, 0, 0));
        scan.Bind(buf.Info());
        const TileLayout l = StandardTileLayout(0, level);
        EXPECT_EQ(0, BuildTileMesh(mesh, l, 9, 0, 200.0, 200.0));
        const double P = 64.0 * 256, half = P / 2;
        GlobeWorkMatrix work;
        work.Scale(radiusPx * 0.005);
        work.Prepend(o);
        LoadTopFromWork(work, top);
        top.tz = int32_t(std::floor(4096.0 * half));
        MeshDrawParams q;
        q.cx = q.cy = 128;
        q.projectionScale = P;
        q.centreDepth = top.tz;
        q.record = &proj;
        DrawTileMesh(scan, mesh, top, q);
    }
};

}  // namespace

TEST(GlobeGrid, MeridiansAreDrawnOnceAroundTheGlobe)
{
    const TileLayout l = StandardTileLayout(0, 2);  // 16 tiles of 4 cells: 5.625 degrees a face
    struct Case {
        double spacing;
        bool even;
        int count;  // meridians 0..count drawn exactly once (0 left to the one at 2 pi when even)
    };
    // 30 and 40 degrees divide the circle: the meridian at 2 pi stands for meridian 0.
    // 50 degrees does not: meridian 0 is drawn and none reaches 2 pi.
    for (const Case& c : {Case{30, true, 12}, Case{40, true, 9}, Case{50, false, 7}}) {
        SCOPED_TRACE(c.spacing);
        GlobeGrid grid;
        const auto owners = MeridianOwners(l, c.spacing, grid);
        EXPECT_EQ(c.even, grid.gridEven);
        EXPECT_EQ(c.count, grid.meridianCount);
        for (int m = 0; m <= c.count; ++m) {
            const auto it = owners.find(m);
            const size_t expected = c.even && m == 0 ? 0 : 1;
            EXPECT_EQ(expected, it == owners.end() ? 0 : it->second.size()) << "meridian " << m;
        }
        EXPECT_EQ(owners.end(), owners.find(c.count + 1));
    }
    // 90 degrees lies on the border of cells 15 and 16: the face east of it draws it.
    GlobeGrid grid;
    const auto owners = MeridianOwners(l, 30, grid);
    ASSERT_EQ(1u, owners.at(3).size());
    EXPECT_EQ(16, owners.at(3)[0]);
    EXPECT_EQ(32, owners.at(6)[0]);
}

TEST(GlobeGrid, ParallelsOnFaceBordersBelongToTheFaceBelow)
{
    const TileLayout l = StandardTileLayout(0, 2);  // 16 rows of faces a hemisphere
    GlobeGrid grid;
    grid.Prepare(l, 30 * kDegree, 30 * kDegree, false);
    const int K = l.C - 1, F = grid.facesPerHemisphere;
    std::map<int, int> drawn;
    for (int r = 0; r < l.R - 1; ++r) {
        for (int face : {r * K, F + r * K}) {
            int first, last;
            grid.FaceParallels(face, first, last);
            for (int j = first; j <= last; ++j)
                ++drawn[j];
        }
    }
    // Colatitude 0 (the pole row, a point) to 150 once each; 180 (the south pole) never.
    for (int j = 0; j <= 5; ++j)
        EXPECT_EQ(1, drawn[j]) << "parallel " << j;
    EXPECT_EQ(0, drawn[6]);
}

TEST(GlobeGrid, CrossingsAreRecordedWhereTheLinesMeetAndBounded)
{
    double o[9];
    TiltedPoleUp(0.3, o);
    ProjectedGlobe g(o);
    GlobeLines lines;
    ASSERT_TRUE(lines.Bind(g.buf.Info(), nullptr));
    GridCrossings crossings;
    GlobeGuideOptions opt;
    opt.grid = opt.numbers = true;
    opt.lonStep = opt.latStep = 30 * kDegree;
    DrawGlobeGuides(g.mesh, g.proj, g.top, opt, lines, &crossings);
    ASSERT_GT(crossings.count, 10);
    std::map<std::pair<int, int>, int> seen;
    for (int i = 0; i < crossings.count; ++i) {
        EXPECT_EQ(0, crossings.lon[i] % 30);
        EXPECT_EQ(0, crossings.colat[i] % 30);
        ++seen[{crossings.lon[i] % 360, crossings.colat[i]}];
        // A grid pixel within a pixel of the recorded point (rows counted upwards).
        int near = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near += g.buf.Pixel(crossings.x[i] + dx, 255 - (crossings.y[i] + dy)) == 0xE71C;
        EXPECT_GT(near, 0) << crossings.lon[i] << " " << crossings.colat[i];
    }
    for (const auto& s : seen)
        EXPECT_EQ(1, s.second) << "crossing " << s.first.first << "/" << s.first.second << " recorded twice";

    // A grid far too fine for the arrays: at most 1,999 meridians a face are kept and
    // at most 2,000 crossings recorded; nothing is written beyond them.
    GridCrossings crowded;
    opt.lonStep = opt.latStep = 0.01 * kDegree;
    DrawGlobeGuides(g.mesh, g.proj, g.top, opt, lines, &crowded);
    EXPECT_EQ(kMaxGridCrossings, crowded.count);
    EXPECT_FALSE(crowded.Add(0, 0, 1, 1));
}

TEST(GlobeGrid, PoleMarksSitBehindOrInFrontOfTheGlobe)
{
    for (double tilt : {0.5, -0.5}) {
        SCOPED_TRACE(tilt);
        double o[9];
        TiltedPoleUp(tilt, o);
        ProjectedGlobe g(o);
        PoleMarks marks;
        ASSERT_TRUE(ComputePoleMarks(g.mesh, g.proj, g.top, true, marks));
        // Tilted towards the viewer the north pole faces us and the south pole is behind.
        EXPECT_EQ(tilt < 0, marks.turnedAway[0]);
        EXPECT_EQ(tilt > 0, marks.turnedAway[1]);
        // North mark upwards (rows count up), south mark downwards, about 20 cos(tilt) long.
        EXPECT_GT(marks.line[0][3], marks.line[0][1]);
        EXPECT_LT(marks.line[1][3], marks.line[1][1]);
        EXPECT_NEAR(20 * std::cos(tilt), marks.line[0][3] - marks.line[0][1], 1.5);
    }
    // Seen along the axis the marks have no length.
    const double alongAxis[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    ProjectedGlobe g(alongAxis);
    PoleMarks marks;
    ASSERT_TRUE(ComputePoleMarks(g.mesh, g.proj, g.top, true, marks));
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(marks.line[k][0], marks.line[k][2]);
        EXPECT_EQ(marks.line[k][1], marks.line[k][3]);
    }
}

TEST(GlobeGrid, DrawBodyShowsGridEquatorZeroMeridianAndPolesInEachFormat)
{
    struct Case {
        int format;
        uint32_t grid, red, green, blue;
    };
    for (const Case& c : {Case{PixelFormat::Rgb565, 0xE71C, 0xF800, 0x7E0, 0x1F},
                          Case{PixelFormat::Rgb555, 0x739C, 0x7C00, 0x3E0, 0x1F}}) {
        SCOPED_TRACE(c.format);
        RasterBuffer buf(128, 128, c.format);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        T_GlobeRenderer g;
        g.SetGridOn(2);
        g.SetEquatorOn(2);
        g.SetZeroMeridianOn(2);
        g.SetPolesOn(2);
        // The Earth with its zero meridian towards the viewer, the north pole tilted to us.
        const double t = 0.4, o[9] = {0, std::sin(t), -std::cos(t), 1, 0, 0, 0, -std::cos(t), -std::sin(t)};
        const RasterInfo info = buf.Info();
        EXPECT_EQ(0, g.DrawBody(nullptr, &info, 64, 64, 1e9, 2, o, 1.0, 1, nullptr, 40));
        std::map<uint32_t, int> n;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                ++n[buf.Pixel(x, y)];
        EXPECT_GT(n[c.grid], 60);
        EXPECT_GT(n[c.red], 30);    // the equator and the south pole's mark (hidden: it faces away)
        EXPECT_GT(n[c.green], 15);  // the zero meridian from pole to pole
        EXPECT_GE(n[c.blue], 10);   // the north pole's mark in front
    }
}

TEST(GlobeGrid, LinesStayInsideTheRasterAndStartAtTheLowerRow)
{
    RasterBuffer buf(16, 8, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    GlobeLines lines;
    ASSERT_TRUE(lines.Bind(buf.Info(), nullptr));
    lines.LineClipped(-20, -4, 40, 12, 0xFFFF);  // crosses the raster from side to side
    EXPECT_EQ(16, lines.pixelsWritten);
    const int before = lines.pixelsWritten;
    lines.LineClipped(-5, 2, -1, 7, 0xFFFF);  // wholly left of the raster
    EXPECT_EQ(before, lines.pixelsWritten);
    // Both directions of one segment give the same pixels.
    RasterBuffer a(16, 16, PixelFormat::Rgb565), b(16, 16, PixelFormat::Rgb565);
    FillRaster(a.Info(), 0);
    FillRaster(b.Info(), 0);
    GlobeLines la, lb;
    la.Bind(a.Info(), nullptr);
    lb.Bind(b.Info(), nullptr);
    la.Line(1, 2, 13, 9, 0xFFFF);
    lb.Line(13, 9, 1, 2, 0xFFFF);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(0xFFFFu, a.Pixel(1, 15 - 2));
    EXPECT_EQ(0xFFFFu, a.Pixel(13, 15 - 9));
}

TEST(GlobeGrid, ShapesOfTrianglePairsGetNoGrid)
{
    // Phobos is drawn on its shape (kind 3): its faces are not one per cell, so no grid,
    // equator, zero meridian or pole marks are drawn over it.
    RasterBuffer buf(96, 96, PixelFormat::Rgb565);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    T_GlobeRenderer g;
    g.SetGridOn(11);
    g.SetEquatorOn(11);
    g.SetZeroMeridianOn(11);
    g.SetPolesOn(11);
    double o[9];
    TiltedPoleUp(0.3, o);
    const RasterInfo info = buf.Info();
    EXPECT_EQ(0, g.DrawBody(nullptr, &info, 48, 48, 1e9, 11, o, 1.0, 1, nullptr, 40));
    int lit = 0, lines = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint32_t p = buf.Pixel(x, y);
            lit += p != 0;
            lines += p == 0xE71C || p == 0xF800 || p == 0x07E0 || p == 0x001F;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(0, lines);
}

TEST(GlobeGrid, PoleStubsOfPolesTurnedAwayShowOnlyOutsideTheDisc)
{
    RasterBuffer buf(64, 64, PixelFormat::Rgb555);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    GlobeLines lines;
    ASSERT_TRUE(lines.Bind(buf.Info(), nullptr));
    // Disc of radius 10 about (32, 32) (rows upwards). North faces the viewer; the
    // south stub runs from the pole, inside the disc, out past its rim.
    PoleMarks marks;
    marks.turnedAway[0] = false;
    marks.turnedAway[1] = true;
    const int32_t north[4] = {32, 40, 32, 60}, south[4] = {32, 26, 32, 10};
    std::copy(north, north + 4, marks.line[0]);
    std::copy(south, south + 4, marks.line[1]);
    PoleStubs stubs;
    DrawPoleStubs(marks, 10, 32, 32, stubs, lines);
    EXPECT_FALSE(stubs.handled[0]);
    EXPECT_TRUE(stubs.handled[1]);
    EXPECT_EQ(0x001F, stubs.colour[0]);
    EXPECT_EQ(0x7C00, stubs.colour[1]);  // red in 5-5-5
    // The south stub starts on the rim (radius 11), not inside the disc.
    EXPECT_EQ(21, stubs.line[1][1]);
    auto at = [&](int x, int rowUp) { return buf.Pixel(x, 63 - rowUp); };
    EXPECT_EQ(0x7C00u, at(32, 21));
    EXPECT_EQ(0x7C00u, at(32, 10));
    EXPECT_EQ(0u, at(32, 22));
    EXPECT_EQ(0u, at(32, 45));  // the north stub waits for the model
    DrawDeferredPoleStubs(stubs, lines);
    EXPECT_EQ(0x001Fu, at(32, 40));
    EXPECT_EQ(0x001Fu, at(32, 60));
    // A turned-away stub wholly within the disc is handled and not drawn.
    const int before = lines.pixelsWritten;
    PoleMarks inside;
    inside.turnedAway[0] = inside.turnedAway[1] = true;
    const int32_t shortStub[4] = {30, 30, 31, 33};
    std::copy(shortStub, shortStub + 4, inside.line[0]);
    std::copy(shortStub, shortStub + 4, inside.line[1]);
    DrawPoleStubs(inside, 10, 32, 32, stubs, lines);
    EXPECT_TRUE(stubs.handled[0] && stubs.handled[1]);
    DrawDeferredPoleStubs(stubs, lines);
    EXPECT_EQ(before, lines.pixelsWritten);
}

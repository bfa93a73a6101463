// The stars and the solar-system bodies on the printed chart, drawn onto a sheet of
// paper (a memory DC) and compared with the marks the legend itself draws.
#include "framework/dibsurface.h"
#include "framework/fixedproj.h"
#include "globe/globe.h"
#include "tests/legend/canvas_fixture.h"
#include "legend/printlegend.h"
#include "sky/sky.h"
#include "sky/markers.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include "tests/support/test_folder.h"

namespace {

constexpr double kKmPerAu = 149597870.66;

void SetIdentity(double m[3][3])
{
    const Matrix3 id = Matrix3Identity();
    std::memcpy(m, &id, sizeof id);
}

// Looking along +z; the projection centre is half the screen size.
SkyViewState PaperView(int right, int bottom, double scale)
{
    SkyViewState v{};
    SetIdentity(v.m_viewMatrix);
    SetIdentity(v.m_directionMatrix);
    v.m_fieldOfView = v.m_windowFieldOfView = 0.8;
    v.m_cosFieldOfView = std::cos(0.8);
    v.m_fixedUnit = 32767;
    v.m_projectionScale = scale;
    v.m_screenSize[0] = right;
    v.m_screenSize[1] = bottom;
    v.m_halfDiagonal = v.m_halfScreenDiagonal = std::hypot(right, bottom) / 2.0;
    v.m_pickRadius = 8;
    return v;
}

DisplaySettings NothingShown()
{
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_limitingMagnitude = 6.0f;
    s.m_baseLimitingMagnitude = 6.0f;
    return s;
}

class FixedMeasurer : public LabelMeasurer {
public:
    void MeasureText(const char*, CFont*, int& width, int& height) override
    {
        width = 20;
        height = 8;
    }
};

// ---- stars ----

struct TestStar {
    uint8_t kind, magClass;
    int x, y;  // where the star is aimed on the paper
};

// The pixel where the star of the record lands, projected as the layer projects it.
ProjPoint StarPixel(const StarRecord& r, const SkyViewState& v)
{
    const Vector3 d = Vector3Normalize({r.dir[0] / 32767.0, r.dir[1] / 32767.0, r.dir[2] / 32767.0});
    return ProjectVector(d.x, d.y, d.z, v.m_projectionScale, v.m_screenSize[0] / 2, v.m_screenSize[1] / 2,
                         v.m_fixedUnit);
}

class PrintedStars : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("nx_print_stars_");
        ASSERT_FALSE(m_dir.empty());
        view = PaperView(200, 150, 400.0);
        // Bright to faint, as a zone holds them; E sits on the left edge, F below the paper.
        const TestStar stars[] = {{0, 30, 60, 50},  {0, 35, 20, 100}, {0, 35, 100, 160},
                                  {2, 40, 60, 110}, {1, 50, 140, 50}, {5, 60, 140, 110}};
        std::vector<uint8_t> file(kStarIndexSize, 0);
        const uint8_t count[2] = {0, uint8_t(std::size(stars))};
        std::memcpy(file.data() + 4, count, 2);  // zone 0: records 0 .. n-1
        int id = 1;
        for (const TestStar& t : stars) {
            StarRecord r;
            std::memset(&r, 0, sizeof r);
            r.number = id++;
            r.flags = kStarHasHip;
            r.magClass = t.magClass;
            r.kind = t.kind;
            r.spectral = 20;  // A0
            r.luminosity = 255;
            r.hd = r.bsc = r.fk5 = -1;
            std::memset(r.bayer, 0xFF, 4);
            r.nameIndex = -1;
            const Vector3 d = Vector3Normalize(UnprojectPoint(t.x, t.y, view.m_projectionScale, 100, 75,
                                                              Matrix3Identity()));
            r.dir[0] = int16_t(std::lround(d.x * 32767));
            r.dir[1] = int16_t(std::lround(d.y * 32767));
            r.dir[2] = int16_t(std::lround(d.z * 32767));
            uint8_t bytes[kStarRecordSize];
            EncodeStarRecord(r, kStarRecordSize, bytes);
            file.insert(file.end(), bytes, bytes + kStarRecordSize);
            records.push_back(r);
        }
        Write("ST_RAM_3.DAT", file);
        Write("NAMES.BIN", {});
        // The paper's left edge runs through star E.
        view.m_viewCenter[0] = StarPixel(records[1], view).x;
        view.m_viewCenter[1] = 20;

        layer.SetCatalogueFolder(m_dir.string());
        layer.SetUserStarFile((m_dir / "none.ctl").string());
        own = NothingShown();
        own.m_starsOn = 1;
        own.m_starCatalogue = 14;
        own.m_starDrawMode = 1;
        own.m_starFaintLimit = 80;
        own.m_starLabelLimit = 45;
        own.m_starSpectralRange[0] = 10;
        own.m_starSpectralRange[1] = 80;
        own.m_starLuminosityRange[1] = 7;
        own.m_starUndefinedFlags = 3;
        layer.SetSettingsBlock(&own.m_starsOn);
        ASSERT_EQ(layer.LoadCatalogue(), 1);
        g_pSkyViewState = &view;
        legend.SetMagnitudeRange(-1.0, 6.0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        FILE* f = std::fopen((m_dir / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A label grid of the paper's size.
    void Grid(SearchSpace& grid, LabelMap& labels)
    {
        SearchSpaceSetup(grid, 220, 170);
        grid.labels = &labels;
        grid.measurer = &measurer;
    }

    SkyFrameScope scope;
    std::filesystem::path m_dir;
    SkyViewState view;
    std::vector<StarRecord> records;
    T_Stars layer;
    DisplaySettings own;
    PrintLegend legend;
    FixedMeasurer measurer;
};

}  // namespace

TEST_F(PrintedStars, OnlyStarsStrictlyInsideThePaperAsMarksByKind)
{
    PaperCanvas paper(220, 170), expected(220, 170);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green;
    green.CreateSolidBrush(RGB(0, 255, 0));
    paper.dc->SelectObject(&red);
    paper.dc->SelectObject(&green);
    const HGDIOBJ pen = GetCurrentObject(*paper.dc, OBJ_PEN), brush = GetCurrentObject(*paper.dc, OBJ_BRUSH);
    layer.DrawForPrint(paper.dc, &own.m_starsOn, &legend, nullptr);
    EXPECT_EQ(GetCurrentObject(*paper.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(*paper.dc, OBJ_BRUSH), brush);

    // Kind 0 a disc, kind 1 a barred disc, any other kind a disc one magnitude fainter
    // inside a ring of the star's own magnitude; E (on the edge) and F (off) none.
    for (size_t i : {0u, 3u, 4u, 5u}) {
        const StarRecord& r = records[i];
        const ProjPoint p = StarPixel(r, view);
        const double m = (r.magClass - 20) * 0.1;
        if (r.kind == 0)
            legend.DrawStarDisc(expected.dc, p.x, p.y, m, 0.0, 0);
        else if (r.kind == 1)
            legend.DrawStarDisc(expected.dc, p.x, p.y, m, 0.0, 1);
        else
            legend.DrawStarDisc(expected.dc, p.x, p.y, m + 1.0, m, 2);
    }
    EXPECT_GT(expected.InkCount(), 0);
    EXPECT_TRUE(paper.SameAs(expected));
    EXPECT_FALSE(paper.Black(StarPixel(records[1], view).x + 1, StarPixel(records[1], view).y));
}

TEST_F(PrintedStars, LabelsTakeTheLayersLimitAndTheGivenKindButNeverSpectralClass)
{
    PaperCanvas paper(220, 170);
    // The layer's own block shows no labels; the block handed in asks for magnitudes
    // with a limit that would label nothing: the layer's limit (class 45) counts.
    DisplaySettings given = own;
    own.m_starLabels = 0;
    given.m_starLabels = 15;
    given.m_starLabelLimit = 0;
    SearchSpace grid;
    LabelMap labels;
    Grid(grid, labels);
    layer.DrawForPrint(paper.dc, &given.m_starsOn, &legend, &grid);
    ASSERT_EQ(labels.size(), 2u);  // A (class 30) and C (class 40); E is not on the paper
    std::vector<int32_t> ids;
    for (const auto& [n, label] : labels) {
        (void)n;
        EXPECT_EQ(label.family, 2);
        ids.push_back(label.id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{30, 40}));

    // Spectral classes label the screen but not the paper.
    given.m_starLabels = 16;
    SearchSpace grid16;
    LabelMap labels16;
    Grid(grid16, labels16);
    layer.DrawForPrint(paper.dc, &given.m_starsOn, &legend, &grid16);
    EXPECT_TRUE(labels16.empty());
    EXPECT_NE(layer.PlaceStarLabel(grid16, records[0], 16, kSourceBright, -1, 60, 50), 0);
}

// ---- solar-system bodies ----

TEST(PrintChart, FramePointsMapOntoTheChartAboutTheCentres)
{
    const SkyViewState frame = PaperView(200, 150, 300.0);
    SkyViewState print = PaperView(1000, 750, 1500.0);
    struct Case {
        double x, y, ex, ey;
    } cases[] = {{100, 75, 500, 375}, {110, 70, 550, 350}, {0, 0, 0, 0}, {-30, 75, -150, 375}};
    for (const Case& c : cases) {
        double x = 0, y = 0;
        ASSERT_TRUE(MapToChart(c.x, c.y, frame, print, x, y));
        EXPECT_DOUBLE_EQ(x, c.ex);
        EXPECT_DOUBLE_EQ(y, c.ey);
    }
    SkyViewState flat = frame;
    flat.m_halfScreenDiagonal = 0;
    double x, y;
    EXPECT_FALSE(MapToChart(100, 75, flat, print, x, y));
    // Strictly inside: the edges themselves are outside.
    print.m_viewCenter[0] = 10;
    EXPECT_FALSE(StrictlyInsideView(10, 300, print));
    EXPECT_TRUE(StrictlyInsideView(11, 300, print));
    EXPECT_FALSE(StrictlyInsideView(1000, 300, print));
    EXPECT_FALSE(StrictlyInsideView(500, 0, print));
    EXPECT_FALSE(StrictlyInsideView(500, 750, print));

    for (auto [radius, shift] : std::vector<std::pair<double, int>>{{0, 0}, {0.9, 0}, {1.9, 1}, {3, 2}, {10.9, 7}, {20, 14}})
        EXPECT_EQ(PrintLabelShift(radius), shift) << radius;
}

TEST(PrintChart, WhatEachPassDrawsOfABody)
{
    DisplaySettings s = NothingShown();
    s.m_planetsOn = 1;
    s.m_cometsOn = 1;
    s.m_cometDisplayMode = 2;
    s.m_selectedComet.SetCatalogueIndex(3);
    s.m_selectedCometMode = 3;
    s.m_asteroidDisplayMode = 1;
    s.m_bodyOptions[0][5] = 1;
    s.m_bodyOptions[0][4] = 3;
    s.m_bodyOptions[0][10] = 1;
    s.m_bodyOptions[0][30] = 1;
    s.m_bodyOptions[0][9] = 2;
    struct Case {
        int type, index, overlay, mode, symbol;
    } cases[] = {
        {6, 5, 0, 1, 15},  {6, 5, 1, 0, 15},   // Jupiter as a symbol: first pass only
        {6, 4, 0, 3, 14},  {6, 4, 1, 3, 14},   // Mars as a globe: both passes
        {6, 10, 0, 1, 20}, {6, 30, 0, 1, 21},  // the Sun; every moon of index 11 on prints as 21
        {6, 9, 0, 2, 19},  {6, 9, 1, 0, 19},   // the Moon as a disc
        {6, 7, 0, 0, 17},                      // mode 0: not drawn
        {3, 8, 0, 2, 40},  {3, 3, 0, 3, 40},   // a comet by its category, the selected one by its own mode
        {3, 3, 1, 0, 40},                      // no comet in the second pass
        {4, 2, 0, 0, 0},                       // asteroids switched off
        {7, 1, 0, 0, 0},                       // spacecraft are not printed
    };
    for (const Case& c : cases) {
        SkyItem item;
        item.m_type = c.type;
        item.m_index = c.index;
        int symbol = -1;
        EXPECT_EQ(PrintItemMode(item, s, c.overlay, symbol), c.mode) << c.type << "/" << c.index << "/" << c.overlay;
        if (c.mode) {
            EXPECT_EQ(symbol, c.symbol) << c.type << "/" << c.index;
        }
    }
    // Either body switch lets every body through; the item drawer applies its own.
    s.m_planetsOn = 0;
    s.m_moonsOn = 1;
    SkyItem jupiter;
    jupiter.m_type = 6;
    jupiter.m_index = 5;
    int symbol = 0;
    EXPECT_EQ(PrintItemMode(jupiter, s, 0, symbol), 1);
}

namespace {

class PrintedBodies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sky.Init(), 1);
        sky.SetHitList(&items);
        frame = PaperView(200, 150, 300.0);
        print = PaperView(1000, 750, 1500.0);
        settings = NothingShown();
        surface = std::make_unique<DibSurface>(7);
        ASSERT_EQ(surface->Create(200, 150), 1);
        ASSERT_EQ(sky.DrawFrame(surface.get(), &frame, &settings), 1);  // the frame the chart repeats
        legend.SetMagnitudeRange(-1.0, 6.0);
    }
    SkyItem& Add(int type, int index, double x, double y)
    {
        SkyItem item;
        item.m_type = type;
        item.m_index = index;
        item.m_x = x;
        item.m_y = y;
        item.m_visible = 1;
        item.m_distance = float(10 - items.size());  // farthest first
        items.push_back(item);
        return items.back();
    }

    SkyFrameScope scope;
    T_Sky sky;
    SkyItemArray items;
    SkyViewState frame, print;
    DisplaySettings settings;
    std::unique_ptr<DibSurface> surface;
    PrintLegend legend;
};

// A pixel of a 5-6-5 raster.
uint16_t Pixel565(const RasterInfo& r, int x, int y)
{
    uint16_t v;
    std::memcpy(&v, r.pixels + ptrdiff_t(y) * r.pitch + 2 * x, 2);
    return v;
}

struct OrbitCall {
    int curve;
    COLORREF colour;
    double scale, occluderDistance, centralRadius;
};
std::vector<OrbitCall> g_orbitCalls;
const SkyViewState* g_orbitView = nullptr;

int RecordOrbit(int curve, CDC*, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour)
{
    EXPECT_NE(raster, nullptr);
    g_orbitCalls.push_back({curve, colour, g_orbitView->m_projectionScale, entry->m_record.occluderDistance,
                            entry->m_record.centralRadius});
    return 1;
}

}  // namespace

TEST_F(PrintedBodies, SymbolsOnTheChartAndNothingOffItOrInTheSecondPass)
{
    settings.m_planetsOn = 1;
    settings.m_cometsOn = 1;
    settings.m_cometDisplayMode = 1;
    settings.m_bodyOptions[0][5] = 1;
    settings.m_bodyOptions[0][4] = 1;
    Add(6, 5, 100, 75);   // Jupiter at the frame's centre
    Add(6, 4, -30, 75);   // Mars left of the frame: off the chart
    Add(3, 7, 150, 100);  // a comet
    Add(7, 1, 50, 50);    // a spacecraft
    PaperCanvas paper(1000, 750), expected(1000, 750);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, nullptr, 0);
    legend.DrawSymbol(expected.dc, 500, 375, 0, 15, 1.0);  // at the chart's centre
    legend.DrawSymbol(expected.dc, 750, 500, 0, 40, 1.0);
    EXPECT_TRUE(paper.SameAs(expected));
    EXPECT_EQ(legend.m_surfaceUsed, 0);

    PaperCanvas second(1000, 750);
    sky.DrawLabelForPrint(second.dc, &settings, &legend, &print, nullptr, 1);
    EXPECT_EQ(second.InkCount(), 0);
}

TEST_F(PrintedBodies, LabelsMoveWithTheBodysRadiusAndGoInBlack)
{
    // Same-sized frame and chart: the label moves by its shift only.
    print = frame;
    FixedMeasurer measurer;
    SearchSpace& screen = sky.GetSearchSpace();
    screen.measurer = &measurer;
    screen.labelSource = "Venus";
    uint32_t number = 0;
    ASSERT_NE(PlaceLabel(screen, 10, 1, 60, 60, 7, number), 0u);
    const PlacedLabel placed = sky.GetScreenLabels().at(number);
    // Drawn on the page as symbols: a body drawn there takes its label.
    settings.m_planetsOn = 1;
    settings.m_bodyDisplayMode[1] = settings.m_bodyDisplayMode[2] = 1;
    SkyItem& venus = Add(6, 1, 60, 60);
    venus.m_label = int32_t(number);
    venus.m_radius = 10.9f;  // moves by 7
    Add(6, 2, 90, 90).m_label = 999;  // a number with no record: an empty text, nothing written

    CFont font;
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, "Arial"));
    SearchSpace grid;
    SearchSpaceSetup(grid, 200, 150);
    grid.fonts.normal = &font;
    grid.measurer = &measurer;
    PaperCanvas paper(200, 150), expected(200, 150);
    paper.dc->SetTextColor(RGB(255, 0, 0));
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, &grid, 0);
    sky.DrawBodyLabelsForPrint(paper.dc, &grid);
    EXPECT_EQ(paper.dc->GetTextColor(), RGB(255, 0, 0));

    legend.DrawSymbol(expected.dc, 60, 60, 0, 11, 1.0);
    legend.DrawSymbol(expected.dc, 90, 90, 0, 12, 1.0);
    CFont* old = expected.dc->SelectObject(&font);
    expected.dc->SetBkMode(TRANSPARENT);
    expected.dc->SetTextColor(RGB(0, 0, 0));
    expected.dc->TextOut(placed.x + 7, placed.y + 7, "Venus", 5);
    expected.dc->SelectObject(old);
    EXPECT_GT(expected.InkCount(), 0);
    EXPECT_TRUE(paper.SameAs(expected));
    int marked = 0;
    for (int32_t c : grid.cells)
        marked += c != 0;
    EXPECT_GT(marked, 0);  // the label's cells are taken on the print grid
}

// A body's label goes onto the page where the screen writes it: a small body's only where
// it is drawn, a planet's wherever its group is shown. So a comet too faint for its image, a spacecraft (never printed), a planet off the chart
// and the planet the observer stands on go unlabelled even where their labels would fit;
// a comet and an asteroid drawn as images by their layers (into the legend's surface), a
// planet drawn as a symbol and a planet too faint for its image (the screen names it on
// empty sky, and the paper leaves no mark for it) are labelled.
TEST_F(PrintedBodies, ABodyIsLabelledOnThePageAsOnTheScreen)
{
    print = frame;
    ASSERT_EQ(legend.CreatePrintSurface(PixelFormat::Rgb565, SIZE{40, 30}), 1);
    if (legend.m_pPrintSurface->GetPixelFormat() != PixelFormat::Rgb565)
        GTEST_SKIP() << "the display gives no 5-6-5 surface";
    legend.m_pPrintSurface->Clear(RGB(255, 255, 255));
    legend.m_viewState = PaperView(40, 30, 60.0);
    const uint8_t savedLimit = g_LimitingMagnitudeCode;
    g_LimitingMagnitudeCode = 80;  // magnitude 6
    settings.m_planetsOn = settings.m_cometsOn = settings.m_asteroidsOn = settings.m_spacecraftOn = 1;
    settings.m_cometDisplayMode = settings.m_asteroidDisplayMode = settings.m_selectedSpacecraftMode = 3;
    settings.m_bodyDisplayMode[5] = 1;
    settings.m_bodyDisplayMode[3] = 1;
    settings.m_bodyDisplayMode[7] = settings.m_bodyDisplayMode[2] = 3;
    frame.m_onBodySurface = 1;  // standing on the Earth
    frame.m_ownerRef[0] = 6;
    frame.m_ownerRef[1] = 2;

    FixedMeasurer measurer;
    SearchSpace& screen = sky.GetSearchSpace();
    screen.measurer = &measurer;
    struct Body {
        int type, index;
        double x, y;
        float magnitude, distance;
        const char* name;
        bool labelled;
        float radius = 0;
    } bodies[] = {
        {3, 1, 40, 40, 5.0f, 1.0f, "Bright", true},    // near the Sun: its image
        {3, 2, 100, 40, 20.0f, 30.0f, "Faint", false},  // far out and too faint: nothing
        {4, 1, 40, 100, 9.0f, 2.0f, "Vesta", true},
        {7, 0, 100, 100, 5.0f, 1.0f, "Probe", false},
        {6, 5, 130, 125, 0.0f, 5.0f, "Jupiter", true},
        {6, 3, -30, 75, 0.0f, 1.0f, "Mars", false},  // off the chart, its label on it
        {6, 7, 130, 70, 7.8f, 30.0f, "Neptune", true, 0.005f},  // too faint for its image
        {6, 2, 70, 70, 20.0f, 0.001f, "Earth", false},           // under the observer
    };
    std::vector<PlacedLabel> placed;
    for (const Body& b : bodies) {
        screen.labelSource = b.name;
        uint32_t number = 0;
        const int x = std::max(5, int(b.x)), y = int(b.y);
        ASSERT_NE(PlaceLabel(screen, 10, b.index, x, y, 7, number), 0u) << b.name;
        placed.push_back(sky.GetScreenLabels().at(number));
        SkyItem& item = Add(b.type, b.index, b.x, b.y);
        item.m_label = int32_t(number);
        item.m_magnitude = b.magnitude;
        item.m_distance = b.distance;
        item.m_radius = b.radius;
    }
    CFont font;
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, "Arial"));
    SearchSpace grid;
    SearchSpaceSetup(grid, 200, 150);
    grid.fonts.normal = &font;
    grid.measurer = &measurer;
    PaperCanvas paper(200, 150), expected(200, 150);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, &grid, 0);
    g_LimitingMagnitudeCode = savedLimit;
    sky.DrawBodyLabelsForPrint(paper.dc, &grid);

    legend.DrawSymbol(expected.dc, 130, 125, 0, 15, 1.0);
    CFont* old = expected.dc->SelectObject(&font);
    expected.dc->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < std::size(bodies); ++i)
        if (bodies[i].labelled)
            expected.dc->TextOut(placed[i].x, placed[i].y, bodies[i].name, int(std::strlen(bodies[i].name)));
    expected.dc->SelectObject(old);
    EXPECT_TRUE(paper.SameAs(expected));
    // The comet and the asteroid stand in the surface (reduced five times) at their places,
    // seen on its white; nothing where the faint comet is.
    EXPECT_EQ(legend.m_surfaceUsed, 1);
    RasterInfo r;
    ASSERT_EQ(legend.m_pPrintSurface->Lock(0, r), 1);
    auto inked = [&r](int cx, int cy) {
        int n = 0;
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x) {
                n += Pixel565(r, x, y) != 0xFFFF;
            }
        return n;
    };
    EXPECT_GT(inked(8, 8), 0) << "the comet";
    EXPECT_GT(inked(8, 20), 0) << "the asteroid";
    EXPECT_EQ(inked(20, 8), 0) << "the faint comet";
    EXPECT_EQ(inked(26, 14), 0) << "the faint planet";
    EXPECT_EQ(inked(14, 14), 0) << "the Earth underfoot";
    legend.m_pPrintSurface->Unlock();
}

TEST_F(PrintedBodies, GlobesGoIntoTheReducedSurfaceAndMarkItUsed)
{
    ASSERT_EQ(legend.CreatePrintSurface(PixelFormat::Rgb565, SIZE{200, 150}), 1);
    if (legend.m_pPrintSurface->GetPixelFormat() != PixelFormat::Rgb565)
        GTEST_SKIP() << "the display gives no 5-6-5 surface";
    legend.m_pPrintSurface->Clear(0);
    settings.m_planetsOn = 1;
    settings.m_bodyOptions[0][5] = 1;
    SkyItem& jupiter = Add(6, 5, 100, 75);
    jupiter.m_magnitude = -2.0f;
    jupiter.m_radius = 2.0f;
    PaperCanvas paper(1000, 750);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, nullptr, 0);
    EXPECT_EQ(legend.m_surfaceUsed, 0);  // a symbol goes onto the paper only

    settings.m_bodyOptions[0][5] = 3;
    PaperCanvas again(1000, 750);
    sky.DrawLabelForPrint(again.dc, &settings, &legend, &print, nullptr, 0);
    EXPECT_EQ(legend.m_surfaceUsed, 1);
    EXPECT_EQ(again.InkCount(), 0);
    RasterInfo r;
    ASSERT_EQ(legend.m_pPrintSurface->Lock(0, r), 1);
    auto pixel = [&r](int x, int y) { return Pixel565(r, x, y); };
    EXPECT_NE(pixel(100, 75), 0);  // the chart's centre reduced five times
    EXPECT_EQ(pixel(20, 20), 0);
    legend.m_pPrintSurface->Unlock();

    // The second pass draws through the DC only: no pixels reach the surface.
    legend.m_pPrintSurface->Clear(0);
    legend.m_surfaceUsed = 0;
    sky.DrawLabelForPrint(again.dc, &settings, &legend, &print, nullptr, 1);
    ASSERT_EQ(legend.m_pPrintSurface->Lock(0, r), 1);
    EXPECT_EQ(pixel(100, 75), 0);
    legend.m_pPrintSurface->Unlock();
    EXPECT_EQ(legend.m_surfaceUsed, 0);
}

// A body drawn by its layer goes onto the white surface as painted, standing in a patch of
// the night sky that reaches two pixels beyond its disc, so that a bright edge shows on
// the paper; beyond that patch the surface stays white.
TEST_F(PrintedBodies, ABodyStandsInARimOfNightSkyOnTheWhiteSurface)
{
    ASSERT_EQ(legend.CreatePrintSurface(PixelFormat::Rgb565, SIZE{200, 150}), 1);
    if (legend.m_pPrintSurface->GetPixelFormat() != PixelFormat::Rgb565)
        GTEST_SKIP() << "the display gives no 5-6-5 surface";
    legend.m_pPrintSurface->Clear(RGB(255, 255, 255));
    legend.m_viewState = PaperView(200, 150, 60.0);
    settings.m_planetsOn = 1;
    settings.m_bodyOptions[0][5] = 3;
    SkyItem& jupiter = Add(6, 5, 100, 75);  // the surface's (100, 75): reduced five times
    jupiter.m_magnitude = -2.0f;
    jupiter.m_radius = 5.0f;  // its disc on the surface too: the chart is five frames, reduced five times
    PaperCanvas paper(1000, 750);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, nullptr, 0);
    EXPECT_EQ(legend.m_surfaceUsed, 1);

    RasterInfo r;
    ASSERT_EQ(legend.m_pPrintSurface->Lock(0, r), 1);
    auto pixel = [&r](int x, int y) { return Pixel565(r, x, y); };
    int painted = 0, sky = 0, white = 0, other = 0;
    for (int y = 60; y < 90; ++y)
        for (int x = 85; x < 115; ++x) {
            const double d = std::hypot(x + 0.5 - 100, y + 0.5 - 75);
            const uint16_t v = pixel(x, y);
            if (d < 3)
                painted += v != 0 && v != 0xFFFF;  // the body's own colour
            else if (d > 5.3 && d < 6.8)
                sky += v == 0;  // the rim beyond its disc
            else if (d > 7.3)
                (v == 0xFFFF ? white : other) += 1;
        }
    legend.m_pPrintSurface->Unlock();
    EXPECT_GT(painted, 20) << "the body as its layer paints it";
    EXPECT_GT(sky, 30) << "night sky round its disc";
    EXPECT_EQ(other, 0) << "white paper beyond the rim";
    EXPECT_GT(white, 500);
}

// A moon's label that the screen writes over its planet's globe (a deep zoom) is written
// over the globe on paper too, not hidden by the picture put down after it: printed with
// and without the label, the chart differs in black ink on the globe.
TEST_F(PrintedBodies, ALabelOverAGlobeIsWrittenOverItOnThePaper)
{
    settings.m_planetsOn = settings.m_moonsOn = 1;
    settings.m_bodyDisplayMode[5] = 3;   // Jupiter as its globe
    settings.m_bodyDisplayMode[15] = 1;  // a moon as its symbol
    SkyItem& jupiter = Add(6, 5, 100, 75);
    jupiter.m_radius = 45.0f;
    jupiter.m_diameter = 142984.0f;
    jupiter.m_distance = 4.5f;
    jupiter.m_magnitude = -2.0f;
    Add(6, 15, 70, 70).m_distance = 4.49f;
    struct RendererScope {  // the globe drawer the layer draws through, for this test only
        T_GlobeRenderer renderer;
        T_GlobeRenderer* saved = g_GlobeRenderer;
        RendererScope() { g_GlobeRenderer = &renderer; }
        ~RendererScope() { g_GlobeRenderer = saved; }
    } globes;

    FixedMeasurer measurer;
    SearchSpace& screen = sky.GetSearchSpace();
    screen.measurer = &measurer;
    screen.labelSource = "Ganymede";
    uint32_t number = 0;
    ASSERT_NE(PlaceLabel(screen, 10, 15, 75, 70, 7, number), 0u);  // its text taken as it stands
    const PlacedLabel label = sky.GetScreenLabels().at(number);
    ASSERT_LT(std::hypot(label.x - 100, label.y - 75), 30.0) << "the label lies on the globe";

    auto print = [&](PaperCanvas& paper, int32_t labelNumber) {
        items[1].m_label = labelNumber;
        PrintLegend own;
        ASSERT_EQ(sky.PrintChart(paper.dc, settings, frame, own, 1000, 750, PixelFormat::Rgb565), 1);
    };
    PaperCanvas bare(1000, 750), labelled(1000, 750);
    print(bare, 0);
    print(labelled, int32_t(number));
    // The label's box on the chart (five times the frame), in the print font.
    const int x0 = label.x * 5, y0 = label.y * 5;
    int globe = 0, written = 0, elsewhere = 0;
    for (int y = 0; y < 750; ++y)
        for (int x = 0; x < 1000; ++x) {
            const bool inBox = x >= x0 && x < x0 + 400 && y >= y0 && y < y0 + 80;
            if (inBox && !bare.White(x, y))
                ++globe;
            if (bare.Black(x, y) != labelled.Black(x, y))
                (inBox ? written : elsewhere) += 1;
        }
    EXPECT_GT(globe, 1000) << "the globe is on the paper where the label goes";
    EXPECT_GT(written, 40) << "the label's black letters on the globe";
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(PrintedBodies, OrbitsAtTheReducedScaleAndAgainInFrontOfALargeBody)
{
    ASSERT_EQ(legend.CreatePrintSurface(PixelFormat::Rgb565, SIZE{200, 150}), 1);
    OrbitMap& orbits = *sky.GetPlanetsLayer()->m_orbitMap;
    orbits[60005].m_record.colour = 0;                         // Jupiter's own orbit: grey
    orbits[60004].m_record.colour = int32_t(RGB(1, 2, 3));     // Mars's
    settings.m_moonsOn = 1;  // lets the globe through; the planets switch keeps its drawer quiet
    settings.m_bodyOptions[0][5] = 3;
    SkyItem& jupiter = Add(6, 5, 100, 75);
    jupiter.m_radius = 12.0f;
    jupiter.m_diameter = 142984.0f;
    jupiter.m_distance = 4.5f;
    Add(6, 4, 100, 75).m_radius = 8.0f;  // not larger than 8 pixels: no redraw

    auto saved = g_SkySceneServices.drawOrbitCurve;
    g_SkySceneServices.drawOrbitCurve = RecordOrbit;
    g_orbitView = &frame;
    g_orbitCalls.clear();
    PaperCanvas paper(1000, 750);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, nullptr, 0);
    g_SkySceneServices.drawOrbitCurve = saved;

    ASSERT_EQ(g_orbitCalls.size(), 4u);
    for (const OrbitCall& c : g_orbitCalls)
        EXPECT_DOUBLE_EQ(c.scale, 60.0);  // 300 / 5 for every call
    EXPECT_EQ(frame.m_projectionScale, 300.0);
    EXPECT_EQ(g_orbitCalls[0].curve, kOrbitFromMap);  // Mars's (key 60004) first
    EXPECT_EQ(g_orbitCalls[0].colour, RGB(1, 2, 3));
    EXPECT_EQ(g_orbitCalls[1].curve, kOrbitFromMap);
    EXPECT_EQ(g_orbitCalls[1].colour, RGB(178, 178, 178));
    EXPECT_EQ(g_orbitCalls[2].curve, kOrbitInFront);
    EXPECT_EQ(g_orbitCalls[3].curve, kOrbitArcInFront);  // Jupiter's own orbit behind its globe
    for (int i : {2, 3}) {
        EXPECT_NEAR(g_orbitCalls[size_t(i)].occluderDistance, 4.5 * kKmPerAu, 1.0);
        EXPECT_DOUBLE_EQ(g_orbitCalls[size_t(i)].centralRadius, 71492.0);
    }
    EXPECT_EQ(orbits[60005].m_drawn, 1);
    EXPECT_EQ(orbits[60004].m_drawn, 0);
    EXPECT_EQ(legend.m_surfaceUsed, 1);
}

TEST(PrintChart, APrintLabelGridLeavesTheScreenGridsFontsAlone)
{
    T_Sky sky;
    ASSERT_EQ(sky.Init(), 1);
    SearchSpace& screen = sky.GetSearchSpace();
    const LabelFontSet before = screen.fonts;
    ASSERT_NE(before.normal, nullptr);
    LOGFONT screenFont{};
    ASSERT_GT(before.normal->GetLogFont(&screenFont), 0);

    SearchSpace print;
    sky.InitScreenParam(0, &print, 2000, 1500);
    ASSERT_NE(print.fonts.normal, nullptr);
    EXPECT_NE(print.fonts.normal, before.normal);
    // The screen's fonts are the same live objects, still of the screen's size.
    EXPECT_EQ(screen.fonts.normal, before.normal);
    LOGFONT after{};
    ASSERT_GT(screen.fonts.normal->GetLogFont(&after), 0);
    EXPECT_EQ(after.lfHeight, screenFont.lfHeight);
    LOGFONT printFont{};
    ASSERT_GT(print.fonts.normal->GetLogFont(&printFont), 0);
    EXPECT_LT(printFont.lfHeight, screenFont.lfHeight);  // larger characters (negative heights)
    EXPECT_EQ(sky.m_LabelOffsetX, 75);
}

TEST_F(PrintedBodies, TrailPointsAreTheBodysSymbolAtTheirPlaceOnThePaper)
{
    settings.m_planetsOn = 1;
    settings.m_bodyOptions[0][5] = 2;  // Jupiter as a disc
    settings.m_bodyOptions[4][5] = 1;  // with its trail
    // The selected comet, asteroid and spacecraft with their paths.
    settings.m_cometsOn = settings.m_asteroidsOn = settings.m_spacecraftOn = 1;
    settings.m_showSelectedComet = settings.m_selectedCometPath = 1;
    settings.m_showSelectedAsteroid = settings.m_selectedAsteroidPath = 1;
    settings.m_selectedSpacecraftPath = 1;
    settings.m_selectedComet.SetCatalogueIndex(3);
    settings.m_selectedAsteroid.SetCatalogueIndex(7);
    settings.m_selectedSpacecraft.SetCatalogueIndex(1);
    Add(6, 5, -40, 75).m_distance = 10.0f;  // the body itself is off the chart
    FrameListStack& trails = sky.GetPlanetsLayer()->m_trails;
    trails.PushNew();
    // An earlier place of each, nearer than the body, and its symbol on paper.
    const struct {
        TrailPoint point;
        int symbol;
    } cases[] = {
        {{6, 5, 0.0f, 1.45f, 5.0f}, 15},      // Jupiter
        {{3, 3, 1.57f, 1.45f, 5.0f}, 40},     // the comet
        {{4, 7, 3.14f, 1.45f, 5.0f}, 30},     // the asteroid
        {{7, 1, 4.71f, 1.45f, 5.0f}, 70},     // the spacecraft
    };
    for (const auto& c : cases)
        trails.AddToCurrent(c.point);
    trails.AddToCurrent({6, 4, 0.0f, 1.45f, 5.0f});  // Mars has no trail any more: dropped
    trails.PushNew();                               // the list being filled is not drawn

    PaperCanvas paper(1000, 750), expected(1000, 750);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, nullptr, 0);
    for (const auto& c : cases) {
        Vector3 d = VectorFromAngles(double(c.point.lon), double(c.point.lat));
        ProjPointD at{0, 0};
        ASSERT_EQ(ProjectDirection(d, Matrix3Identity(), print, at), 1);
        legend.DrawSymbol(expected.dc, int(at.x), int(at.y), 0, c.symbol, 1.0);
    }
    EXPECT_TRUE(paper.SameAs(expected));
    EXPECT_EQ(trails.List(1).size(), std::size(cases));
}

// A body shown as a disc is a black disc of its own size on the chart: the Moon, 3474 km
// across at 384400 km, is 3.4 pixels in radius at the chart's scale of 1500.
TEST_F(PrintedBodies, ADiscIsABlackDiscOfTheBodysSize)
{
    settings.m_planetsOn = settings.m_moonsOn = 1;
    settings.m_bodyDisplayMode[9] = 2;
    SkyItem& moon = Add(6, 9, 100, 75);  // at the chart's centre
    moon.m_diameter = 3474.0f;
    moon.m_distance = float(384400.0 / kKmPerAu);
    PaperCanvas paper(1000, 750);
    sky.DrawLabelForPrint(paper.dc, &settings, &legend, &print, nullptr, 0);
    for (int dx : {0, 2, -2})
        EXPECT_TRUE(paper.Black(500 + dx, 375) && paper.Black(500, 375 + dx)) << dx << " pixels from the centre";
    for (int dx : {5, -5, 8})
        EXPECT_FALSE(paper.Black(500 + dx, 375) || paper.Black(500, 375 + dx)) << dx << " pixels from the centre";
}

// The horizon of a chart seen from a surface is printed exactly once, whether it is drawn
// before the rest (11) or after it (12); not at all when it is not shown.
TEST_F(PrintedBodies, TheHorizonIsPrintedOnceInEitherOrder)
{
    settings.m_guidesOn = settings.m_localGuidesOn = 1;
    frame.m_onBodySurface = 1;
    const struct {
        int16_t setting;
        int draws;
    } cases[] = {{11, 1}, {12, 1}, {10, 0}};
    PaperCanvas paper(200, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        settings.m_horizonSetting = c.setting;
        PrintLegend own;
        T_Markers& markers = *sky.GetMarkersLayer();
        const int before = markers.m_horizonDraws;
        ASSERT_EQ(sky.PrintChart(paper.dc, settings, frame, own, 200, 150, PixelFormat::Rgb565), 1);
        EXPECT_EQ(markers.m_horizonDraws - before, c.draws);
    }
}

// The legend's surface, into which globes and pictures go, has at least the screen's
// pixels across a body when the chart is larger than the screen, so that the layers draw
// it there as on the screen (a globe with its phase, not a sprite); it is never coarser
// than the legend's own reduction of five.
TEST_F(PrintedBodies, TheChartsSurfaceHoldsABodyAtLeastAsLargeAsTheScreenDoes)
{
    constexpr int W = 1000, H = 1100;
    const double chart = std::hypot(W, H) / 2;
    const struct {
        int w, h;
    } screens[] = {{200, 150}, {400, 300}, {600, 400}, {1920, 1080}};
    PaperCanvas paper(20, 20);
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        SkyViewState shown = PaperView(screen.w, screen.h, 300.0);
        PrintLegend own;
        ASSERT_EQ(sky.PrintChart(paper.dc, settings, shown, own, W, H, PixelFormat::Rgb565), 1);
        const double surface = own.m_viewState.m_halfScreenDiagonal;
        EXPECT_GE(surface, std::min(shown.m_halfScreenDiagonal, chart) - 1.0);
        EXPECT_GE(surface, chart / 5 - 1.0);
        EXPECT_LE(surface, chart + 1.0);
        EXPECT_EQ(own.m_reductionFactor, 5) << "the legend's own reduction is left as it was";
    }
}

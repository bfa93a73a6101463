// The constellations' frame step on a small hand-made catalogue: which boundary
// records are joined, which lines are drawn, and what a damaged index leaves out.
#include "sky/constellation_catalogue.h"
#include "tests/legend/canvas_fixture.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

FixedVector3 Dir(double lonDeg, double latDeg)
{
    const double l = lonDeg * 3.14159265358979 / 180, b = latDeg * 3.14159265358979 / 180;
    return {int16_t(32767 * std::cos(b) * std::cos(l)), int16_t(32767 * std::cos(b) * std::sin(l)),
            int16_t(32767 * std::sin(b))};
}

struct Fixture {
    ConstellationCatalogue cat;
    SkyViewState view{};
    int16_t switches[kConstellationTotal] = {};
    int16_t options[4] = {1, 1, 11, 0};

    Fixture()
    {
        view.m_fieldOfView = 1.0;
        Matrix3ToArray(Matrix3Identity(), &view.m_viewMatrix[0][0]);  // looking at the north pole
        view.m_fixedUnit = 32767;
        view.m_projectionScale = 300;
        view.m_screenSize[0] = view.m_screenSize[1] = 400;
        view.m_cosFieldOfView = std::cos(1.0);
        view.m_visibilityLimit = (std::cos(1.0) + 1) * 32767;
        // Constellation 0: a ring of 4 joined records (3 segments), then 2 records of
        // another line (1 segment); constellation 1: one record; constellation 2: a
        // segment from the pole to a point behind the viewer.
        cat.boundaries = {{Dir(0, 80), 1}, {Dir(90, 80), 1}, {Dir(180, 80), 1}, {Dir(0, 80), 1},
                          {Dir(0, 70), 2}, {Dir(90, 70), 2}, {Dir(0, 85), 1},  {Dir(0, 89), 1},
                          {Dir(0, -60), 1}};
        cat.boundaryIndex.entry[0] = {0, 6};
        cat.boundaryIndex.entry[1] = {6, 1};
        cat.boundaryIndex.entry[2] = {7, 2};
        PatternRecord line{};
        line.end[0].dir = Dir(10, 75);
        line.end[1].dir = Dir(100, 75);
        cat.patterns = {line, line};
        cat.patternIndex.entry[0] = {0, 2};
    }
    ConstellationDrawCounts Draw()
    {
        ConstellationDrawRequest r;
        r.view = &view;
        r.switches = switches;
        r.options = options;
        return DrawConstellationCatalogue(cat, r);
    }
};

TEST(ConstellationsDraw, JoinsRecordsOfOneLineOnly)
{
    Fixture f;
    for (int i = 0; i < 3; ++i)
        f.switches[i] = 1;
    const ConstellationDrawCounts c = f.Draw();
    EXPECT_EQ(c.boundaries, 3 + 1 + 0 + 1);  // one ring, a second line, a lone record, one end behind
    EXPECT_EQ(c.lines, 2);
}

TEST(ConstellationsDraw, SwitchesOptionsAndDamagedIndexesLeaveThingsOut)
{
    struct Case { const char* what; void (*change)(Fixture&); int boundaries, lines; } cases[] = {
        {"constellation switched off", [](Fixture& f) { f.switches[0] = 0; }, 1, 0},
        {"no boundaries", [](Fixture& f) { f.options[0] = 0; }, 0, 2},
        {"no figure lines", [](Fixture& f) { f.options[1] = 0; }, 5, 0},
        {"boundary index beyond the records", [](Fixture& f) { f.cat.boundaryIndex.entry[0] = {5, 9}; }, 1, 2},
        {"pattern index beyond the records", [](Fixture& f) { f.cat.patternIndex.entry[0] = {1, 2}; }, 5, 0},
        {"both line ends behind the viewer", [](Fixture& f) {
             for (PatternEnd& e : f.cat.patterns[0].end) e.dir = Dir(0, -80);
         }, 5, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.switches[0] = f.switches[2] = 1;
        c.change(f);
        const ConstellationDrawCounts n = f.Draw();
        EXPECT_EQ(n.boundaries, c.boundaries) << c.what;
        EXPECT_EQ(n.lines, c.lines) << c.what;
    }
}

TEST(ConstellationsDraw, PictureOutlinesGoThroughTheDeviceContextWhenPicturesAreOffOrOnPaper)
{
    // Constellation 0's figure: a square outline around the north pole, its corner
    // quad around it too.
    ConstellationPictureSet set;
    set.tried = true;
    auto figure = std::make_unique<ConstellationFigure>();
    figure->m_id = 0;
    for (int k = 0; k < 4; ++k) {
        figure->m_corners[k][0] = 9000000 * k;
        figure->m_corners[k][1] = 7500000;
    }
    auto shape = std::make_unique<FigureShape>();
    shape->m_flags = kShapeOutlined;
    shape->m_reference = Dir(0, 90);
    for (int k = 0; k < 4; ++k) {
        const FixedVector3 a = Dir(90 * k, 80), b = Dir(90 * (k + 1), 80);
        shape->m_patches.push_back({{a, a, b, b}, 0});
    }
    figure->m_children.push_back(std::move(shape));
    set.figures.push_back(std::move(figure));

    struct Case { const char* what; int16_t option; bool paper; int outlines; } cases[] = {
        {"pictures off: their outlines", int16_t(ConstellationPictures::Off), false, 1},
        {"pictures on, on paper: outlines", int16_t(ConstellationPictures::On), true, 1},
        {"below 10: neither", 9, false, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.switches[0] = 1;
        f.options[0] = f.options[1] = 0;
        f.options[2] = c.option;
        PaperCanvas paper(400, 400);
        ConstellationDrawRequest r;
        r.view = &f.view;
        r.switches = f.switches;
        r.options = f.options;
        r.dc = paper.dc;
        r.printing = c.paper;
        r.pictures = &set;
        const ConstellationDrawCounts counts = DrawConstellationCatalogue(f.cat, r);
        EXPECT_EQ(counts.outlines, c.outlines) << c.what;
        EXPECT_EQ(counts.pictures, 0) << c.what;
        if (c.outlines)
            EXPECT_GT(paper.InkCount(), 100) << c.what;
        else
            EXPECT_EQ(paper.InkCount(), 0) << c.what;
    }
}

}  // namespace

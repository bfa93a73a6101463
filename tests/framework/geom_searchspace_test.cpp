#include "framework/constellationtable.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "framework/searchspace.h"
#include "platform/afxwin.h"

namespace {
// Every character 6 x 10 pixels.
class FixedWidthMeasurer : public LabelMeasurer {
public:
    void MeasureText(const char* text, CFont* font, int& width, int& height) override
    {
        lastFont = font;
        width = int(std::strlen(text)) * 6;
        height = 10;
    }
    CFont* lastFont = nullptr;
};

struct Grid : ::testing::Test {
    void SetUp() override
    {
        SearchSpaceSetup(space, 199, 149, 20, 15);  // cells of 10 x 10 pixels
        space.labels = &labels;
        space.measurer = &measurer;
        space.labelSource = "ABCDEFGHIJ";  // spacecraft labels: 60 px, 6 cells wide
    }
    void Fill(uint32_t number, int family)
    {
        labels[number] = PlacedLabel{0, 0, int16_t(family), 0, "x"};
        std::fill(space.cells.begin(), space.cells.end(), int32_t(number));
    }
    void Block(int c0, int r0, int c1, int r1, uint32_t number, int family)
    {
        labels[number] = PlacedLabel{0, 0, int16_t(family), 0, "x"};
        for (int c = c0; c < c1; ++c)
            for (int r = r0; r < r1; ++r) space.cells[size_t(r) * space.columns + c] = int32_t(number);
    }
    int32_t Cell(int c, int r) const { return space.cells[size_t(r) * space.columns + c]; }
    SearchSpace space;
    LabelMap labels;
    FixedWidthMeasurer measurer;
};
}  // namespace

TEST_F(Grid, SetupSizesCellsAndNumbersFromOne)
{
    EXPECT_EQ(space.cellWidth, 10);
    EXPECT_EQ(space.cellHeight, 10);
    EXPECT_EQ(space.cells.size(), 300u);
    uint32_t n = 0;
    EXPECT_EQ(PlaceLabel(space, 10, 0, 55, 55, 7, n), 2u);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(labels.count(1), 1u);
    EXPECT_STREQ(labels[1].text, "ABCDEFGHIJ");
    EXPECT_EQ(labels[1].family, 7);
    EXPECT_EQ(labels[1].x, 60);  // right of the point's cell 5
    EXPECT_EQ(labels[1].y, 50);
    for (int c = 6; c < 12; ++c) EXPECT_EQ(Cell(c, 5), 1);
    EXPECT_EQ(Cell(12, 5), 0);
    EXPECT_EQ(Cell(5, 5), 0);
    SearchSpaceClear(space);
    EXPECT_EQ(PlaceLabel(space, 10, 0, 55, 55, 7, n), 2u);
    EXPECT_EQ(n, 1u);
}

TEST_F(Grid, PointsOnTheBorderGetNoLabel)
{
    uint32_t n = 77;
    for (auto [x, y] : {std::pair{0, 50}, {50, 0}, {198, 50}, {50, 148}, {-5, 50}, {50, 400}})
        EXPECT_EQ(PlaceLabel(space, 10, 0, x, y, 7, n), 0u) << x << "," << y;
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(PlaceLabel(space, 10, 0, 1, 1, 7, n), 2u);
}

TEST_F(Grid, TextsSmallerThanACellTakeTheCellTheyReachInto)
{
    // "A" is 6 x 10 pixels: it takes the one cell at its place, so the same label at the
    // same point goes right of it, then above, then below (the row of the point), never
    // onto another.
    space.labelSource = "A";
    uint32_t n;
    const int expect[3][2] = {{60, 50}, {50, 40}, {50, 50}};
    for (const auto& e : expect) {
        ASSERT_NE(PlaceLabel(space, 10, 0, 55, 55, 7, n), 0u);
        EXPECT_EQ(labels[n].x, e[0]);
        EXPECT_EQ(labels[n].y, e[1]);
        EXPECT_EQ(Cell(e[0] / 10, e[1] / 10), int32_t(n));
    }
}

// Texts whose size is not a whole number of cells: each takes every cell its text reaches
// into, so the texts of labels placed around nearby points never overlap.
TEST_F(Grid, NearbyLabelsTextsNeverOverlap)
{
    struct Measure13 : LabelMeasurer {
        void MeasureText(const char* text, CFont*, int& width, int& height) override
        {
            width = int(std::strlen(text)) * 7;  // "M 42": 28 pixels, 2.8 cells
            height = 13;                          // 1.3 cells
        }
    } measure13;
    space.measurer = &measure13;
    space.labelSource = nullptr;
    uint32_t n;
    // Points a cell or two apart, as M 42 and M 43 are at a wide field.
    const int points[][2] = {{100, 70}, {104, 58}, {92, 64}, {110, 80}, {96, 75}, {100, 62}};
    for (const auto& p : points)
        PlaceLabel(space, 11, 42, p[0], p[1], 1, n);
    ASSERT_GE(labels.size(), 4u);
    for (const auto& [ka, a] : labels)
        for (const auto& [kb, b] : labels) {
            if (ka >= kb)
                continue;
            const int wa = int(std::strlen(a.text)) * 7, wb = int(std::strlen(b.text)) * 7;
            const bool apart = a.x + wa <= b.x || b.x + wb <= a.x || a.y + 13 <= b.y || b.y + 13 <= a.y;
            EXPECT_TRUE(apart) << a.text << " at " << a.x << "," << a.y << " and " << b.text << " at " << b.x << ","
                               << b.y;
        }
}

TEST_F(Grid, PositionsAreTriedInOrder)
{
    // Labels of 6 x 1 cells at the point's cell (10, 7): right (11, 7), above
    // (10, 6); below (10, 7) overlaps the first, so left (4, 7); above right
    // and below right overlap, so above left (3, 5); below left (4, 7) is
    // taken, and equal families never push each other out.
    const int expect[4][2] = {{11, 7}, {10, 6}, {4, 7}, {3, 5}};
    uint32_t n;
    for (const auto& e : expect) {
        ASSERT_NE(PlaceLabel(space, 10, 0, 105, 75, 7, n), 0u);
        EXPECT_EQ(labels[n].x, e[0] * 10);
        EXPECT_EQ(labels[n].y, e[1] * 10);
    }
    EXPECT_EQ(PlaceLabel(space, 10, 0, 105, 75, 7, n), 0u);
    EXPECT_EQ(labels.size(), 4u);
    EXPECT_EQ(space.nextLabel, 5u);
}

TEST_F(Grid, StrongerLabelPushesOutTheWeakestBlocker)
{
    Fill(100, 3);
    Block(0, 0, 20, 7, 101, 1);  // rows above the point's row: deep sky
    Block(0, 8, 20, 15, 102, 2);
    uint32_t n;
    ASSERT_EQ(PlaceLabel(space, 10, 0, 105, 75, 7, n), 2u);
    EXPECT_EQ(labels.count(101), 0u);  // the deep-sky label went
    EXPECT_EQ(labels.count(100), 1u);
    EXPECT_EQ(labels.count(102), 1u);
    // Below left: c = cx - w, r = cy + h - 1.
    EXPECT_EQ(labels[n].x, 40);
    EXPECT_EQ(labels[n].y, 70);
    for (int c = 4; c < 10; ++c) EXPECT_EQ(Cell(c, 7), int32_t(n));
    EXPECT_EQ(Cell(10, 7), 100);
    // The pushed-out label's cells now count as free.
    Block(0, 8, 20, 15, 102, 2);
    labels.erase(102);
    space.labelSource = "ABCDEFGHIJ";
    ASSERT_NE(PlaceLabel(space, 10, 0, 105, 95, 1, n), 0u);
    EXPECT_EQ(labels[n].x, 110);
}

TEST_F(Grid, WeakerOrEqualLabelsAreDropped)
{
    Fill(100, 2);
    uint32_t n = 0;
    EXPECT_EQ(PlaceLabel(space, 10, 0, 105, 75, 1, n), 0u);  // deep sky among stars
    EXPECT_EQ(PlaceLabel(space, 10, 0, 105, 75, 2, n), 0u);  // star among stars
    EXPECT_EQ(labels.count(100), 1u);
    // An empty text covers no cells: placed right away, nobody pushed out.
    ASSERT_EQ(PlaceLabel(space, 17, 0, 105, 75, 2, n), 2u);
    EXPECT_EQ(labels.count(100), 1u);
    // A star among deep-sky labels takes the below-left place.
    Fill(100, 1);
    ASSERT_EQ(PlaceLabel(space, 10, 0, 105, 75, 2, n), 3u);
    EXPECT_EQ(labels.count(100), 0u);
    EXPECT_EQ(labels[n].x, 40);
    EXPECT_EQ(labels[n].y, 70);
    EXPECT_STREQ(labels[n].text, "ABCDEFGHIJ");
}

TEST_F(Grid, EvictionKeepsToTheGrid)
{
    // The point sits in column 1: below-left starts at column 1 - 6 = -5.
    Fill(100, 1);
    Block(14, 6, 20, 7, 100, 1);
    uint32_t n;
    ASSERT_NE(PlaceLabel(space, 10, 0, 15, 75, 2, n), 0u);
    EXPECT_EQ(labels.count(100), 0u);
    EXPECT_EQ(labels[n].x, -50);
    EXPECT_EQ(labels[n].y, 70);
    for (int c = 0; c < 1; ++c) EXPECT_EQ(Cell(c, 7), int32_t(n));
    EXPECT_EQ(Cell(1, 7), 100);
    // The previous row's end is untouched (no wrap-around).
    for (int c = 14; c < 20; ++c) EXPECT_EQ(Cell(c, 6), 100);
}

TEST_F(Grid, NoRoomAnywhereInATinyGrid)
{
    SearchSpaceSetup(space, 39, 39, 4, 4);
    space.labels = &labels;
    uint32_t n;
    EXPECT_EQ(PlaceLabel(space, 10, 0, 15, 15, 7, n), 0u);  // 6 cells never fit in 4
}

TEST_F(Grid, ConstellationLabelsUseTheirFont)
{
    CFont* normal = reinterpret_cast<CFont*>(0x10);
    CFont* constellation = reinterpret_cast<CFont*>(0x20);
    space.fonts.normal = normal;
    space.fonts.constellation = constellation;
    uint8_t record[72] = "Ori";
    std::memcpy(record + 4, "Orion", 6);
    space.labelSource = record;
    uint32_t n;
    ASSERT_NE(PlaceLabel(space, 11, 0, 55, 55, 5, n), 0u);
    EXPECT_EQ(measurer.lastFont, constellation);
    EXPECT_STREQ(labels[n].text, "Orion");
    space.labelSource = "Mars";
    ASSERT_NE(PlaceLabel(space, 10, 0, 55, 95, 7, n), 0u);
    EXPECT_EQ(measurer.lastFont, normal);
}

TEST(GeomSearchSpace, NameStringsHoldTheAbbreviations)
{
    // From the program's string table.
    char a[4];
    struct Case { int index; const char* abbreviation; } cases[] = {
        {0, "And"}, {12, "CVn"}, {13, "CMa"}, {30, "Cyg"}, {43, "Ind"}, {44, "Lac"}, {46, "LMi"},
        {51, "Lyr"}, {59, "Ori"}, {87, "Vul"}, {88, ""}, {-1, ""},
    };
    for (const auto& c : cases) {
        ConstellationAbbreviation(c.index, a);
        EXPECT_STREQ(a, c.abbreviation) << c.index;
    }
    // The strings follow the one numbering table, all 88 of them.
    for (int i = 0; i < kConstellationTotal; ++i) {
        ConstellationAbbreviation(i, a);
        EXPECT_STREQ(a, kConstellationNames[i].abbreviation) << i;
    }
}

TEST(GeomSearchSpace, BayerAndFlamsteedForms)
{
    struct Case { uint8_t d[4]; const char* text; } cases[] = {
        {{0, 255, 0, 51}, "al. Lyr"},
        {{1, 2, 0, 87}, "bet2Vul"},
        {{11, 0xF1, 0, 59}, "mu.1Ori"},   // index from the low four bits
        {{23, 255, 0, 0}, "ome And"},
        {{255, 255, 61, 30}, "61Cyg"},
        {{255, 0x1F, 61, 30}, "61CygA"},  // component from the high four bits
        {{255, 0x2F, 61, 30}, "61CygB"},
        {{255, 0x0F, 61, 30}, "61Cyg"},   // below 16: no component
        {{100 + 'P', 255, 0, 30}, "P Cyg"},
        {{100 + 'A', 3, 0, 30}, "A3Cyg"},
        {{40, 255, 0, 30}, " Cyg"},       // no such Greek letter
        {{0, 255, 0, 200}, "al. "},       // no such constellation
    };
    for (const auto& c : cases) {
        char text[32] = "";
        AppendBayerFlamsteed(c.d, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    char named[16] = "Vega ";
    const uint8_t vega[4] = {0, 255, 0, 51};
    AppendBayerFlamsteed(vega, named, sizeof named);
    EXPECT_STREQ(named, "Vega al. Lyr");
    char tight[8] = "Vega ";
    AppendBayerFlamsteed(vega, tight, sizeof tight);
    EXPECT_STREQ(tight, "Vega al");
}

TEST(GeomSearchSpace, LabelTextsPerFamilyAndKind)
{
    SearchSpace s;
    char t[50];

    char deep[2][30] = {"Andromeda Galaxy", "Orion Nebula"};
    char user[2][100] = {"My object", "Other"};
    s.labelSource = deep;
    LabelTextDeepSky(s, 10, 1, t, sizeof t);
    EXPECT_STREQ(t, "Orion Nebula");
    LabelTextDeepSky(s, 11, 31, t, sizeof t);
    EXPECT_STREQ(t, "M 31");
    LabelTextDeepSky(s, 12, 224, t, sizeof t);
    EXPECT_STREQ(t, "NGC 224");
    LabelTextDeepSky(s, 12, 0x8000 | 434, t, sizeof t);
    EXPECT_STREQ(t, "IC 434");
    s.suffixLetter = 'A';
    LabelTextDeepSky(s, 12, 1234, t, sizeof t);
    EXPECT_STREQ(t, "NGC 1234A");
    s.suffixLetter = ' ';  // low five bits 0
    LabelTextDeepSky(s, 12, 1234, t, sizeof t);
    EXPECT_STREQ(t, "NGC 1234");
    LabelTextDeepSky(s, 13, 54, t, sizeof t);
    EXPECT_STREQ(t, " 3.4 ");  // left-justified in four places
    LabelTextDeepSky(s, 14, 54, t, sizeof t);
    EXPECT_STREQ(t, "");
    s.labelSource = user;
    LabelTextDeepSky(s, 18, 1, t, sizeof t);
    EXPECT_STREQ(t, "Other");
    s.labelSourceCount = 1;  // a record beyond the source gives no text
    LabelTextDeepSky(s, 18, 1, t, sizeof t);
    EXPECT_STREQ(t, "");
    s.labelSourceCount = -1;

    uint8_t star[40] = {};
    const uint8_t desig[4] = {0, 255, 0, 51};
    std::memcpy(star + 36, desig, 4);
    s.labelSource = star;
    LabelTextStar(s, 11, 0, t, sizeof t);
    EXPECT_STREQ(t, "*a Lyr");
    const uint8_t beta2[4] = {1, 2, 0, 30};
    std::memcpy(star + 36, beta2, 4);
    LabelTextStar(s, 11, 0, t, sizeof t);
    EXPECT_STREQ(t, "*b2Cyg");
    const uint8_t flam[4] = {255, 255, 61, 30};
    std::memcpy(star + 36, flam, 4);
    LabelTextStar(s, 11, 0, t, sizeof t);
    EXPECT_STREQ(t, "61Cyg");
    struct Case { int kind; int32_t id; const char* text; } starCases[] = {
        {12, 172167, "HD 172167"}, {13, 699, "FK699"}, {14, 7001, "BSC7001"},
        {15, 20, "0.1 "}, {15, 42, "2.2 "}, {15, 5, "-1.4"}, {16, 20, "A0"}, {16, 47, "G7"},
        {16, 115, " 5"}, {17, 1, ""},
    };
    for (const auto& c : starCases) {
        LabelTextStar(s, c.kind, c.id, t, sizeof t);
        EXPECT_STREQ(t, c.text) << c.kind << " " << c.id;
    }
    char names[2][26] = {"Sirius", "Canopus"};
    s.labelSource = names;
    LabelTextStar(s, 10, 1, t, sizeof t);
    EXPECT_STREQ(t, "Canopus");

    char comets[30] = "Halley";
    s.labelSource = comets;
    LabelTextComet(s, 10, 0, t, sizeof t);
    EXPECT_STREQ(t, "Halley");
    char comets16[2][16] = {"1P", "2P/Encke"};
    s.labelSource = comets16;
    LabelTextComet(s, 11, 1, t, sizeof t);
    EXPECT_STREQ(t, "2P/Encke");

    uint8_t asteroids[2][30] = {};
    int16_t number = 4;
    std::memcpy(asteroids[0], &number, 2);
    std::memcpy(asteroids[0] + 2, "Vesta", 5);
    std::memcpy(asteroids[0] + 20, "A807 FA", 7);
    number = -1;
    std::memcpy(asteroids[1], &number, 2);
    std::memcpy(asteroids[1] + 20, "2004 MN4", 8);
    s.labelSource = asteroids;
    LabelTextAsteroid(s, 10, 0, t, sizeof t);
    EXPECT_STREQ(t, "Vesta");
    LabelTextAsteroid(s, 10, 1, t, sizeof t);
    EXPECT_STREQ(t, "2004 MN4");
    LabelTextAsteroid(s, 11, 0, t, sizeof t);
    EXPECT_STREQ(t, "A807 FA");
    LabelTextAsteroid(s, 12, 0, t, sizeof t);
    EXPECT_STREQ(t, "4");
    LabelTextAsteroid(s, 12, 1, t, sizeof t);
    EXPECT_STREQ(t, "");

    uint8_t con[72] = "Ori";
    std::memcpy(con + 4, "Orion", 6);
    std::memcpy(con + 44, "The Hunter", 11);
    s.labelSource = con;
    LabelTextConstellation(s, 11, 0, t, sizeof t);
    EXPECT_STREQ(t, "Orion");
    LabelTextConstellation(s, 12, 0, t, sizeof t);
    EXPECT_STREQ(t, "Ori");
    LabelTextConstellation(s, 13, 0, t, sizeof t);
    EXPECT_STREQ(t, "The Hunter");
    LabelTextConstellation(s, 10, 0, t, sizeof t);
    EXPECT_STREQ(t, "");

    uint8_t planets[3][68] = {};
    std::memcpy(planets[2] + 2, "Earth", 6);
    s.labelSource = planets;
    LabelTextPlanet(s, 27, 2, t, sizeof t);
    EXPECT_STREQ(t, "Earth");
    s.labelSource = "Voyager 1";
    LabelTextSpacecraft(s, 10, 99, t, sizeof t);
    EXPECT_STREQ(t, "Voyager 1");
    // A name field without its terminating zero stays within its record and the 49 characters.
    uint8_t full[68];
    std::memset(full, 'x', sizeof full);
    s.labelSource = full;
    LabelTextPlanet(s, 10, 0, t, sizeof t);
    EXPECT_EQ(std::strlen(t), 49u);
}

TEST(GeomSearchSpace, WithoutAMainWindowTextsMeasureNothing)
{
    int w = 5, h = 5;
    MeasureLabelInMainWindow("Sirius", nullptr, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    SearchSpace space;
    LabelMap labels;
    SearchSpaceSetup(space, 199, 149, 20, 15);
    space.labels = &labels;
    space.labelSource = "Voyager 1";
    uint32_t n;
    ASSERT_EQ(PlaceLabel(space, 10, 0, 55, 55, 7, n), 2u);
    for (int32_t c : space.cells) EXPECT_EQ(c, 0);
}

// Extents kept per font and text are the extents the main window's device context
// measures, for each label font, again and again, and for a font made anew (at the
// same address, often) with other values.
TEST(GeomSearchSpace, KeptLabelExtentsAreThoseOfTheWindow)
{
    CWinApp app("test");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Main"));
    app.m_pMainWnd = frame;
    const char* texts[] = {"", "M 42", "C/2023 A3 (Tsuchinshan-ATLAS)", "12P/Pons-Brooks", "Sirius", "iii",
                           "WWW", "Great Orion Nebula"};
    auto check = [&](CFont* font, const char* what) {
        for (int pass = 0; pass < 2; ++pass)
            for (const char* t : texts) {
                int w = -1, h = -1, pw = -2, ph = -2;
                MeasureLabelInMainWindow(t, font, w, h);
                MeasureLabelInMainWindowUncached(t, font, pw, ph);
                EXPECT_EQ(w, pw) << what << " '" << t << "' pass " << pass;
                EXPECT_EQ(h, ph) << what << " '" << t << "' pass " << pass;
            }
    };
    struct Face {
        int height, weight;
        BYTE italic;
        const char* name;
    } faces[] = {{-9, 400, 1, "Arial"}, {-12, 700, 0, "Arial"}, {-30, 400, 0, "Arial"}, {-9, 400, 0, "Symbol"}};
    int wide[2] = {0, 0};
    for (const Face& f : faces) {
        auto* font = new CFont;
        ASSERT_TRUE(font->CreateFont(f.height, 0, 0, 0, f.weight, f.italic, 0, 0, 0, 0, 0, 0, 0, f.name));
        check(font, f.name);
        int h;
        MeasureLabelInMainWindow("Great Orion Nebula", font, f.height == -30 ? wide[1] : wide[0], h);
        delete font;
    }
    EXPECT_GT(wide[1], wide[0]);  // the large font measures larger
    check(nullptr, "the window's font");
    frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
}

namespace {
// The label search done the plain way: every cell of every position looked up in the
// placed labels, one at a time.
int PlainFindLabelPosition(SearchSpace& space, int cx, int cy, int family, PlacedLabel& label, int w, int h)
{
    auto taken = [&](int32_t value, int& f) {
        f = 0;
        if (value == 0 || !space.labels) return false;
        const auto it = space.labels->find(uint32_t(value));
        if (it == space.labels->end() || it->second.family == 0) return false;
        f = it->second.family;
        return true;
    };
    const int at[8][2] = {{cx + 1, cy},     {cx, cy - h},         {cx, cy + h - 1},         {cx - w, cy},
                          {cx + 1, cy - h}, {cx + 1, cy + h - 1}, {cx - w - 1, cy - h - 1}, {cx - w, cy + h - 1}};
    int blockerFamily = 10;
    uint32_t blocker = 0;
    for (const auto& p : at) {
        bool free = true;
        for (int i = 0; i < w && free; ++i)
            for (int j = 0; j < h && free; ++j) {
                const int c = p[0] + i, r = p[1] + j;
                int f = 0;
                if (c < 0 || c >= space.columns || r < 0 || r >= space.rows) {
                    free = false;
                } else if (taken(space.cells[size_t(r) * space.columns + c], f)) {
                    if (f < blockerFamily) {
                        blockerFamily = f;
                        blocker = uint32_t(space.cells[size_t(r) * space.columns + c]);
                    }
                    free = false;
                }
            }
        if (free) {
            for (int c = p[0]; c < p[0] + w; ++c)
                for (int r = p[1]; r < p[1] + h; ++r) space.cells[size_t(r) * space.columns + c] = int32_t(space.nextLabel);
            label.x = int16_t(p[0] * space.cellWidth);
            label.y = int16_t(p[1] * space.cellHeight);
            return 1;
        }
    }
    if (family <= blockerFamily || blocker == 0) return 0;
    const int c0 = std::max(at[7][0], 0), r0 = std::max(at[7][1], 0);
    const int c1 = std::min(at[7][0] + w, int(space.columns)), r1 = std::min(at[7][1] + h, int(space.rows));
    if (c0 >= c1 || r0 >= r1) return 0;
    if (space.labels) space.labels->erase(blocker);
    for (int c = c0; c < c1; ++c)
        for (int r = r0; r < r1; ++r) space.cells[size_t(r) * space.columns + c] = int32_t(space.nextLabel);
    label.x = int16_t(at[7][0] * space.cellWidth);
    label.y = int16_t(at[7][1] * space.cellHeight);
    return 1;
}

// Texts of 1 to 40 characters, 7 x 13 pixels each.
class VariedMeasurer : public LabelMeasurer {
public:
    void MeasureText(const char* text, CFont*, int& width, int& height) override
    {
        width = int(std::strlen(text)) * 7;
        height = 13;
    }
};
}  // namespace

// The search answers each looked-up label number again for the cells that hold it; the
// labels land where the plain search puts them, the same labels are pushed out and the
// same cells taken: crowded scenes of a screen's grid with labels of every family, some
// labels taken away between placements (as the guides' texts do) and cells held by
// numbers of no label.
TEST(GeomSearchSpace, LabelsLandWhereThePlainSearchPutsThem)
{
    uint32_t seed = 2024;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    VariedMeasurer measurer;
    struct Scene { int width, height, labels; } scenes[] = {
        {1920, 1080, 900}, {1024, 768, 600}, {800, 800, 2000}, {300, 200, 400}, {1920, 1080, 3000},
    };
    int placed = 0, pushedOut = 0;
    for (const Scene& scene : scenes) {
        SearchSpace fast, plain;
        LabelMap fastLabels, plainLabels;
        for (SearchSpace* s : {&fast, &plain}) {
            SearchSpaceSetup(*s, scene.width, scene.height, 200, 150);
            s->measurer = &measurer;
        }
        fast.labels = &fastLabels;
        plain.labels = &plainLabels;
        for (int k = 0; k < scene.labels; ++k) {
            const int x = next(scene.width), y = next(scene.height), family = 1 + next(7);
            PlacedLabel a{}, b{};
            const int length = 1 + next(40);
            for (int i = 0; i < length; ++i) a.text[i] = b.text[i] = char('a' + next(26));
            if (next(50) == 0) {
                // A guide's text: cells held by a number no label has.
                const int c = next(fast.columns - 4), r = next(fast.rows - 2);
                for (SearchSpace* s : {&fast, &plain})
                    for (int i = 0; i < 4; ++i) s->cells[size_t(r) * s->columns + c + i] = 5000000;
            }
            if (next(20) == 0 && !fastLabels.empty()) {
                const uint32_t gone = 1 + uint32_t(next(int(fast.nextLabel)));
                fastLabels.erase(gone);
                plainLabels.erase(gone);
            }
            const int cx = x / fast.cellWidth, cy = y / fast.cellHeight;
            int w = 0, h = 0;
            measurer.MeasureText(a.text, nullptr, w, h);
            const size_t before = plainLabels.size();
            const int gotFast = FindLabelPosition(fast, cx, cy, family, a);
            // A label takes every cell its text reaches into.
            const int gotPlain = PlainFindLabelPosition(plain, cx, cy, family, b, (w + plain.cellWidth - 1) / plain.cellWidth,
                                                        (h + plain.cellHeight - 1) / plain.cellHeight);
            ASSERT_EQ(gotFast, gotPlain) << "label " << k;
            if (gotPlain) {
                ASSERT_EQ(a.x, b.x) << "label " << k;
                ASSERT_EQ(a.y, b.y) << "label " << k;
                a.family = b.family = int16_t(family);
                fastLabels[fast.nextLabel++] = a;
                plainLabels[plain.nextLabel++] = b;
                ++placed;
                pushedOut += plainLabels.size() <= before;
            }
            ASSERT_EQ(fast.cells, plain.cells) << "label " << k;
            ASSERT_EQ(fastLabels.size(), plainLabels.size()) << "label " << k;
        }
    }
    EXPECT_GT(placed, 2000);
    EXPECT_GT(pushedOut, 50);
}

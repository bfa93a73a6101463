// The star window's pages without windows: colour and luminosity, structure, the
// landmark file and the neighbourhood window's scales.
#include "objinfo/stars/landmarks.h"
#include "objinfo/stars/starpagesmodel.h"
#include "objinfo/stars/starspace.h"
#include "objinfo/infofiles.h"
#include "objinfo/markpictures.h"
#include "framework/skyutil.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

constexpr double kArcsec = 1 / 206264.80624709657;

std::string Text(const StripFields& f, int id)
{
    const StripField* s = FindField(f, id);
    return s ? s->text : "<none>";
}
bool Shown(const StripFields& f, int id)
{
    const StripField* s = FindField(f, id);
    return s && s->shown;
}

TEST(StarColorPage, SpectralTypesGiveTheirColourAndHRPlace)
{
    struct Case {
        const char* spectrum;
        const char* colour;
        int hrValue;  // spectral value of the HR mark
    } cases[] = {
        {"K0III", "Orange", 60}, {"M2", "Red", 72}, {"C5", "Red", 64},     {"N3", "Yellow", 64},
        {"R0", "Yellow", 72},    {"S3", "Orange", 83}, {"kA5", "White", 35}, {"XY", "Red", 84},
        {"B2", "Blue", 22},      {"O5", "Light Blue", 15}, {"F8V", "Light Yellow", 48}, {"G2V", "Yellow", 52},
    };
    for (const Case& c : cases) {
        StarInfoRecord r;
        r.spectralType = c.spectrum;
        const int k = StarSpectralCode(c.spectrum);
        EXPECT_EQ(StarHRCode(k) + 10, c.hrValue) << c.spectrum;
        const StripFields f = StarColorFields(r, {});
        EXPECT_EQ(Text(f, IDC_SCOL_COLOUR), c.colour) << c.spectrum;
        EXPECT_TRUE(Shown(f, IDC_SCOL_SPECTRUM));
    }
    EXPECT_EQ(SpectralMarkX(StarHRCode(StarSpectralCode("K0III")) + 10), 129);
    EXPECT_GT(SpectralMarkX(83), 181);  // S3: off the diagram
    StarInfoRecord none;
    const StripFields f = StarColorFields(none, {});
    EXPECT_FALSE(Shown(f, IDC_SCOL_SPECTRUM));
    EXPECT_FALSE(Shown(f, IDC_SCOL_COLOUR));
}

TEST(StarColorPage, MagnitudesColoursAndVariability)
{
    const std::vector<std::string> types = SplitInfoTextLines("First type\r\nSecond type\r\n");
    StarInfoRecord r;
    r.magnitude = 103;
    r.parallax = float(0.1 * kArcsec);  // just over 10 pc
    StripFields f = StarColorFields(r, types);
    EXPECT_EQ(Text(f, IDC_SCOL_APPARENT), "+1.03");
    EXPECT_EQ(Text(f, IDC_SCOL_ABSOLUTE), "+1.03");
    EXPECT_FALSE(Shown(f, IDC_SCOL_BV));
    EXPECT_FALSE(Shown(f, IDC_SCOL_B));
    EXPECT_FALSE(Shown(f, IDC_SCOL_VARTYPE_LABEL));  // type 255
    EXPECT_EQ(Text(f, IDC_SCOL_VARTYPE), "");
    r.parallax = 0;
    EXPECT_EQ(Text(StarColorFields(r, types), IDC_SCOL_ABSOLUTE), "");

    // A variable of range 3.50 to 4.20, type 0; B-V -0.05 with V 0.03.
    r.variability = 1;
    r.variabilityType = 0;
    r.rangeLimits[0] = 350;
    r.rangeLimits[1] = 420;
    r.magnitude = 3;
    r.colorIndex = -5;
    f = StarColorFields(r, types);
    EXPECT_EQ(Text(f, IDC_SCOL_APPARENT), "+3.50 - +4.20");
    EXPECT_EQ(Text(f, IDC_SCOL_VARTYPE), "First type");
    EXPECT_TRUE(Shown(f, IDC_SCOL_VARTYPE_LABEL));
    EXPECT_EQ(Text(f, IDC_SCOL_BV), "-0.05");
    EXPECT_EQ(Text(f, IDC_SCOL_B), "-0.02");
    EXPECT_EQ(Text(f, IDC_SCOL_V), "+0.03");
    // A type beyond the file's lines reads empty.
    r.variabilityType = 7;
    EXPECT_EQ(Text(StarColorFields(r, types), IDC_SCOL_VARTYPE), "");
}

std::vector<uint8_t> Block(std::initializer_list<StarComponent> parts, int count)
{
    std::vector<uint8_t> b(100, 0);
    int i = 0;
    for (const StarComponent& c : parts) {
        uint8_t* p = b.data() + 25 * i++;
        std::memcpy(p + 2, &c.hipparcos, 4);
        p[6] = uint8_t(count);
        p[7] = uint8_t(c.letter);
        p[8] = uint8_t(c.reference);
        std::memcpy(p + 9, &c.angle, 4);
        std::memcpy(p + 13, &c.separation, 4);
        std::memcpy(p + 17, &c.angleChange, 4);
        std::memcpy(p + 21, &c.separationChange, 4);
    }
    return b;
}

StarComponent Comp(int32_t hip, char letter, char reference, float angle, float sep, float dAngle = 9999,
                   float dSep = 9999)
{
    StarComponent c;
    c.hipparcos = hip;
    c.letter = letter;
    c.reference = reference;
    c.angle = angle;
    c.separation = sep;
    c.angleChange = dAngle;
    c.separationChange = dSep;
    return c;
}

TEST(StarStructurePage, AnglesAndSeparationsCarriedToTheYear)
{
    struct Case {
        float angle, dAngle;
        int degrees;
    } angles[] = {{359.6f, 0.1f, 0}, {2, -1, 356}, {120.4f, 9999, 120}, {10, 0, 10}};
    for (const Case& c : angles)
        EXPECT_EQ(ComponentAngleInYear(Comp(1, 'B', 'A', c.angle, 1, c.dAngle), 1998), c.degrees) << c.angle;
    const StarComponent shrinking = Comp(1, 'B', 'A', 0, 0.2f, 9999, -0.1f);
    EXPECT_DOUBLE_EQ(ComponentSeparationInYear(shrinking, 1998, true), 0.0);
    EXPECT_LT(ComponentSeparationInYear(shrinking, 1998, false), 0.0);
    EXPECT_DOUBLE_EQ(ComponentSeparationInYear(Comp(1, 'B', 'A', 0, 90, 9999, 5), 1998, true), 99.0);

    const StripFields f = StarStructureFields({Comp(5, 'A', 0, 0, 0), Comp(6, 'B', 'A', 359.6f, 0.2f, 0.1f, -0.1f)}, 1998);
    EXPECT_EQ(Text(f, 2111), "0\xB0");
    EXPECT_EQ(Text(f, 2108), "360\xB0");
    EXPECT_EQ(Text(f, 2105), "0.0\"");
    EXPECT_EQ(Text(f, 2099), "0.2\"");
    EXPECT_EQ(Text(f, 2090), "1998");
    EXPECT_EQ(Text(f, 2091), "......B relative to A......");
    EXPECT_TRUE(Shown(f, 2108));
    EXPECT_FALSE(Shown(f, 2109));  // a pair fills only the B rows
    EXPECT_FALSE(Shown(f, 2113));
}

// The table's 0..99" limit holds a close pair's straight-line figure; a companion that
// was already farther at 1991.25 (Proxima from alpha Centauri A, Alcor from Mizar, with
// the yearly changes of the built catalogue) shows its own figure for the year instead.
TEST(StarStructurePage, CompanionsBeyondTheLimitKeepTheirOwnFigure)
{
    struct Case {
        const char* what;
        float separation, change;
        int year;
        const char* table;
    } cases[] = {
        {"Proxima from alpha Cen A", 7866.30078f, -0.0573630258f, 2026, "7864.3\""},
        {"Alcor from Mizar", 708.604980f, -0.000668353f, 2026, "708.6\""},
        {"far, without a change", 500, 9999, 2026, "500.0\""},
        {"far, closing through its primary", 150, -10, 2026, "0.0\""},
        {"alpha Cen B, within the limit", 19.1714573f, -0.262672633f, 2026, "10.0\""},
        {"Sirius B, within the limit", 3.62322259f, 0.207236424f, 2026, "10.8\""},
        {"close, growing past the limit", 90, 5, 1998, "99.0\""},
    };
    for (const Case& c : cases) {
        const StarComponent b = Comp(2, 'B', 'A', 10, c.separation, 0, c.change);
        const StripFields f = StarStructureFields({Comp(1, 'A', 'A', 0, 0), b}, c.year);
        EXPECT_EQ(Text(f, 2105), c.table) << c.what;
        EXPECT_TRUE(Shown(f, 2105)) << c.what;
    }

    // alpha Centauri's block: B within the limit, C far out, both columns agreeing.
    const std::vector<StarComponent> cen = {
        Comp(71683, 'A', 'A', 0, 0),
        Comp(71681, 'B', 'A', 215.265793f, 19.1714573f, 4.43361425f, -0.262672633f),
        Comp(70890, 'C', 'A', 211.268524f, 7866.30078f, 0.00315786502f, -0.0573630258f)};
    const StripFields f = StarStructureFields(cen, 2026);
    EXPECT_EQ(Text(f, 2099), "19.2\"");
    EXPECT_EQ(Text(f, 2105), "10.0\"");
    EXPECT_EQ(Text(f, 2100), "7866.3\"");
    EXPECT_EQ(Text(f, 2106), "7864.3\"");
    EXPECT_EQ(Text(f, 2111), "9\xB0");  // 369.8 degrees after a turn
    EXPECT_EQ(Text(f, 2112), "211\xB0");
    EXPECT_EQ(Text(f, 2092), "......C relative to A......");
    EXPECT_FALSE(Shown(f, 2107));
    // The diagram of the year places C where the table says.
    EXPECT_DOUBLE_EQ(ComponentSeparationInYear(cen[2], 2026, false), ComponentSeparationInYear(cen[2], 2026, true));
}

TEST(StarStructurePage, ScaleCurrentComponentAndDiagram)
{
    struct Case {
        float s, scale;
    } scales[] = {{11, 50}, {10, 30}, {5, 20}, {2, 10}, {1.5f, 5}, {1, 3}, {0.5f, 2}, {0.2f, 1}, {0.15f, 0.5f}, {0.05f, 0.3f}};
    for (const Case& c : scales)
        EXPECT_FLOAT_EQ(StructureScale(c.s), c.scale) << c.s;

    const std::vector<StarComponent> c = {Comp(100, 'A', 0, 0, 0), Comp(101, 'B', 'A', 0, 5), Comp(102, 'C', 'B', 90, 5),
                                          Comp(103, 'D', 'Z', 180, 5)};
    EXPECT_EQ(CurrentStarComponent(c, 101), 1);
    EXPECT_EQ(CurrentStarComponent({Comp(7, 'A', 0, 0, 0), Comp(7, 'B', 'A', 0, 1)}, 7), 0);
    EXPECT_EQ(CurrentStarComponent(c, 999), -1);
    // 5" at angle 0 with scale 20 lies W / 4 above its reference; C is measured from B,
    // D's unknown reference from the primary.
    const auto p = StructureDiagramPoints(c, false, 1998, 100, 20, 50, 50);
    EXPECT_EQ(p[1], std::make_pair(50, 25));
    EXPECT_EQ(p[2], std::make_pair(75, 24));  // cos 90 degrees is not quite 0: cut down
    EXPECT_EQ(p[3], std::make_pair(50, 75));
    // A block's count is kept to the four records it holds and at least the primary.
    auto bytes = Block({Comp(1, 'A', 0, 0, 0), Comp(2, 'B', 'A', 10, 3)}, 2);
    EXPECT_EQ(ReadStarComponents(bytes.data()).size(), 2u);
    bytes[6] = 9;
    EXPECT_EQ(ReadStarComponents(bytes.data()).size(), 4u);
    bytes[6] = 0;
    EXPECT_EQ(ReadStarComponents(bytes.data()).size(), 1u);
    EXPECT_TRUE(ReadStarComponents(nullptr).empty());
}

TEST(Landmarks, GroupsTheirLinesAndTheBadOnesSkipped)
{
    const auto lines = SplitInfoTextLines(
        "2\n"
        "1\t101.28\t-16.71\t2.64\t-1.46\tSirius\textra\n"
        "2\t\t\t114.8\t5.2\t3.51\t0.34\tProcyon\n"
        "3 ignored\n"
        "1\t10\t20\n"  // too few fields: skipped, but one of the three
        "4\tx\t1\t1\t1\tBad number\n"
        "5\t1\t2\t3\t4\tKept\n"
        "100000000\n"
        "6\t1\t2\t3\t4\tLast\n");
    const LandmarkGroups g = ParseLandmarkGroups(lines);
    ASSERT_EQ(g.group[0].size(), 2u);
    EXPECT_EQ(g.group[0][0].name, "Sirius");
    EXPECT_DOUBLE_EQ(g.group[0][1].distance, 3.51);
    EXPECT_EQ(g.group[0][1].name, "Procyon");
    ASSERT_EQ(g.group[1].size(), 1u);
    EXPECT_EQ(g.group[1][0].name, "Kept");
    ASSERT_EQ(g.group[2].size(), 1u);  // a count beyond the file takes what is there
    EXPECT_TRUE(ParseLandmarkGroups(SplitInfoTextLines("")).group[0].empty());
    EXPECT_TRUE(ParseLandmarkGroups(SplitInfoTextLines("x\n1\t1\t1\t1\t1\tA\n")).group[0].empty());
    EXPECT_TRUE(ParseLandmarkGroups(SplitInfoTextLines("-3\n")).group[0].empty());
}

TEST(StarNeighbourhood, ScalesChooseGroupsAndTheStarIsPlacedByItsParallax)
{
    StarInfoRecord r;
    r.name = "Star";
    r.parallax = float(0.1 * kArcsec);
    CStarNeighbourhoodWnd star(&r);
    EXPECT_NEAR(star.m_objectPos.x, 1.0000010178 / 0.1, 1e-4);
    EXPECT_NEAR(star.m_objectPos.y, 0, 1e-9);
    star.SetObjectName();
    star.SetObjectPosition();
    EXPECT_STREQ(star.m_objectName, "Star");
    EXPECT_TRUE(star.m_objectPlaced);
    const struct {
        float size;
        int range;
    } scales[] = {{10, 0}, {10.5f, 1}, {100, 1}, {1000, 2}, {2000, 2}, {5, 0}, {2000, 0}};
    for (const auto& s : scales) {
        star.SetScale(s.size, FALSE);
        EXPECT_EQ(star.m_range, s.range) << s.size;
        EXPECT_DOUBLE_EQ(star.m_eyeDistance, s.size);
    }
    r.parallax = 0;
    CStarNeighbourhoodWnd unplaced(&r);
    unplaced.SetObjectPosition();
    EXPECT_FALSE(unplaced.m_objectPlaced);
    EXPECT_EQ(unplaced.m_objectPos.x, 0);
    CStarNeighbourhoodWnd sun(nullptr);
    sun.SetObjectName();
    sun.SetObjectPosition();
    EXPECT_STREQ(sun.m_objectName, "Sun");
    EXPECT_TRUE(sun.m_objectPlaced);
    EXPECT_EQ(sun.m_objectRa, 0);
    EXPECT_EQ(sun.m_objectDec, 0);
}

TEST(StarPositionPage, DistancesAndTheFirstScale)
{
    StarInfoRecord r;
    const struct {
        double pc;
        int start;
        const char* text;
    } cases[] = {{9.99, 0, "9.99 pc"}, {10.0, 1, "10.00 pc"}, {150, 2, "150.00 pc"}, {1000.5, 2, "1.00 kpc"}};
    for (const auto& c : cases) {
        r.parallax = float(1.0000010178 / c.pc * kArcsec);
        EXPECT_EQ(StarStartDistance(r.parallax), c.start) << c.pc;
        EXPECT_EQ(Text(StarPositionFields(r), IDC_SPOS_DISTANCE), c.text) << c.pc;
    }
    r.parallax = 0;
    EXPECT_EQ(StarStartDistance(0), 0);
    EXPECT_FALSE(Shown(StarPositionFields(r), IDC_SPOS_DISTANCE));
    r.dec = 0;
    EXPECT_EQ(Text(StarPositionFields(r), IDC_SPOS_DEC), "+00\xB0 00' 00\"");
}

}  // namespace

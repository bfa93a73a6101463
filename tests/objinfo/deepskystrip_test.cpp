// The deep-sky windows' strips and pages from description records: the shared strip
// filler (position, dimensions, designation, constellation), each class's own fields
// and the marks and pages its records lead to; and the radio sources of the built data.
#include "objinfo/deepsky/deepskypages.h"
#include "objinfo/deepsky/deepskystrip.h"
#include "sky/deepsky_catalogue.h"
#include "sky/deepsky_file.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace {

// Radians in one degree. The positions handed to the strips and stored in the records are in
// radians, so the tests write degrees times kDeg.
constexpr double kDeg = 3.14159265358979323846 / 180;

std::string Text(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field ? field->text : "<none>";
}
// False both for a hidden field and for one absent from the list. A test that must tell the two
// apart has to look at Text as well.
bool Shown(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field && field->shown;
}
// strncpy fills the rest of the field with zeros, so a shorter text wipes out a longer one and ""
// clears the whole field. A text of N characters or more leaves no terminating zero.
template <size_t N> void Put(char (&field)[N], const char* text) { std::strncpy(field, text, N); }

// CATALOGS.TAB as the builder writes it (CR LF), with the sections the tests use.
const char kTable[] = "OCL\r\nNGC \r\nIC \r\nCr \r\nMel \r\nGCL\r\nNGC \r\nIC \r\nGAL\r\nNGC \r\nIC \r\nUGC \r\n"
                      "PLN\r\nNGC \r\nIC \r\nSh2-\r\nAbell \r\nPK \r\nLBN\r\nNGC \r\nIC \r\nLBN \r\n"
                      "LDN\r\nLDN \r\nB \r\nRS\r\n3C \r\nPKS \r\nQSO\r\nNGC \r\nUGC \r\nPGC \r\n";

// The lookups a strip needs are replaced by lambdas: every position lies in constellation 76,
// which is "Tau", and prefixes come from kTable. Tests overwrite single members to vary one thing
// at a time.
DeepSkyStripInput Input(double ra = 83.8 * kDeg, double dec = 22.0 * kDeg)
{
    DeepSkyStripInput in;
    in.ra = ra;
    in.dec = dec;
    in.constellationAt = [](double, double) { return 76; };
    in.abbreviation = [](int k) { return k == 76 ? std::string("Tau") : std::string(); };
    // The line starts empty and the lookup's result is not looked at, so a failed lookup shows as
    // a designation without a prefix. sizeof - 1 keeps the literal's closing zero out of the
    // table. The space that ends "NGC " is part of the prefix, which is how "Sh2-" can join its
    // number directly.
    in.cataloguePrefix = [](const char* section, int code) {
        std::string line;
        CatalogueTableLine(kTable, sizeof kTable - 1, section, code, line);
        return line;
    };
    return in;
}

// A named Messier cluster with just the fields the strip tests need; the rest stays missing.
// Catalogue codes count from zero after the section tag, so under OCL code 3 passes NGC, IC and Cr
// and lands on Mel.
OpenClusterDescRecord Pleiades()
{
    auto r = MissingDeepSkyRecord<OpenClusterDescRecord>();
    r.m_catalog = 3;  // Mel
    r.m_number = 22;
    r.m_messier = 45;
    r.m_ra = float(56.75 * kDeg);
    r.m_dec = float(24.12 * kDeg);
    r.m_diameter = 110;
    r.m_distance = 136;
    r.m_totalMagnitude = 1.2f;
    Put(r.m_name, "Pleiades");
    return r;
}

TEST(DeepSkyStrip, SharedFieldsPositionConstellationAndLabels)
{
    // 3h 47m is 56.75 degrees, as in the record, but the declination differs on purpose: the
    // record's 24.12 degrees would read +24 07' 12". The expected 06' 00" shows that the strip
    // takes its position from the input.
    const StripFields f = OpenClusterStrip(Pleiades(), Input((3 + 47 / 60.0) * 15 * kDeg, 24.1 * kDeg));
    EXPECT_EQ(Text(f, 1019), "03h 47m 00s");
    EXPECT_EQ(Text(f, 1020), "+24\xB0 06' 00\"");
    EXPECT_EQ(Text(f, 2075), "(Tau)");
    EXPECT_EQ(Text(f, 2011), "1.20");
    // 110 arc minutes are past 60, so the size is given in degrees: 110 / 60 = 1.83, shown as 1.8.
    EXPECT_EQ(Text(f, 2005), "1.8\xB0");
    // 136 pc times 3.2616 is 443.6 light years; the fraction is cut off, not rounded.
    EXPECT_EQ(Text(f, 2007), "443 l.y.");
    EXPECT_EQ(Text(f, 2008), "M 45, Mel 22");
    EXPECT_TRUE(Shown(f, 1915));

    // A declination just south of the equator takes its sign from the value.
    EXPECT_EQ(Text(OpenClusterStrip(Pleiades(), Input(0, -(20 / 60.0) * kDeg)), 1020), "-00\xB0 20' 00\"");
    // Outside every constellation: no text.
    DeepSkyStripInput nowhere = Input();
    nowhere.constellationAt = [](double, double) { return -1; };
    EXPECT_EQ(Text(OpenClusterStrip(Pleiades(), nowhere), 2075), "");
}

TEST(DeepSkyStrip, DesignationFromTheCatalogueTable)
{
    auto r = Pleiades();
    Put(r.m_name, "");
    // 255 stands for no Messier number; 0 would not do, as the codes in these records often count
    // from zero.
    r.m_messier = 255;
    r.m_catalog = 2;  // the third line after the tag
    r.m_number = 2264;
    EXPECT_EQ(Text(OpenClusterStrip(r, Input()), 2008), "Cr 2264");
    // The suffix letter follows the number without a space.
    r.m_numberSuffix = 'A';
    EXPECT_EQ(Text(OpenClusterStrip(r, Input()), 2008), "Cr 2264A");
    // A catalogue line beyond the section leaves the prefix empty.
    r.m_catalog = 40;
    // The suffix is cleared again so that the bare number is all that can remain when the prefix
    // is missing.
    r.m_numberSuffix = 0;
    EXPECT_EQ(Text(OpenClusterStrip(r, Input()), 2008), "2264");
    // Unnamed Messier objects are already called by their Messier number.
    r = Pleiades();
    Put(r.m_name, "");
    EXPECT_EQ(Text(OpenClusterStrip(r, Input()), 2008), "Mel 22");

    // User objects of every class: "User's object", the "Name:" label hidden.
    auto user = MissingDeepSkyRecord<OpenClusterDescRecord>();
    StripFields f = OpenClusterStrip(user, Input());
    EXPECT_EQ(Text(f, 2008), "User's object");
    EXPECT_FALSE(Shown(f, 1915));
    EXPECT_FALSE(Shown(f, 2006));
    EXPECT_FALSE(Shown(f, 2004));
    EXPECT_EQ(Text(f, 2011), "");
    EXPECT_EQ(Text(GalaxyStrip(MissingDeepSkyRecord<GalaxyDescRecord>(), Input()), 2008), "User's object");
    EXPECT_EQ(Text(DarkNebulaStrip(MissingDeepSkyRecord<DarkNebulaDescRecord>(), Input()), 2008), "User's object");
    f = QSOStrip(MissingDeepSkyRecord<QSODescRecord>(), Input());
    EXPECT_EQ(Text(f, 2008), "User's object");
    EXPECT_FALSE(Shown(f, 2009));
    f = RadioSourceStrip(MissingDeepSkyRecord<RadioSourceDescRecord>(), Input());
    // Radio sources carry their designation in item 2170 and X-ray sources in 2146, where the
    // other classes use 2008.
    EXPECT_EQ(Text(f, 2170), "User's object");
    EXPECT_EQ(Text(f, 2075), "(Tau)");
    DeepSkyStripInput userIn = Input();
    // The X-ray strip is given an id with the user flag, unlike the strips above, which go by the
    // record alone. The number sits in the low 16 bits and the subtype above it.
    userIn.id = int32_t(kDeepSkyUserObjectFlag | (80u << 16) | 3u);
    f = XRaySourceStrip(MissingDeepSkyRecord<XRaySourceDescRecord>(), userIn);
    EXPECT_EQ(Text(f, 2146), "User's object");
    EXPECT_FALSE(Shown(f, 1915));
}

TEST(DeepSkyStrip, CatalogueTablesThatDoNotHoldTheLineLeaveThePrefixEmpty)
{
    auto r = Pleiades();
    Put(r.m_name, "");
    r.m_messier = 255;
    // Code 1 is the second line after the OCL tag, so a table that can answer gives "IC " and any
    // other leaves the bare 1805.
    r.m_catalog = 1;
    r.m_number = 1805;
    // The tag must fill a whole line, lines of another section are not borrowed, and a section
    // that ends early has no answer. Both kinds of line end work, and so does a last line without
    // one.
    struct Case {
        const char* name;
        std::string table;
        const char* designation;
    } cases[] = {
        {"LF line ends", "GCL\nNGC \nOCL\nNGC \nIC \n", "IC 1805"},
        {"no section", "GCL\r\nNGC \r\nIC \r\n", "1805"},
        {"too few lines", "OCL\r\nNGC \r\n", "1805"},
        {"empty file", "", "1805"},
        {"section name inside a line only", "XOCL\r\nNGC \r\nIC \r\n", "1805"},
        {"no line end at the close", "OCL\r\nNGC \r\nIC ", "IC 1805"},
    };
    for (const Case& c : cases) {
        DeepSkyStripInput in = Input();
        // Captures the current case by reference, which holds because the strip is built and
        // compared within the same pass of the loop.
        in.cataloguePrefix = [&](const char* section, int code) {
            std::string line;
            CatalogueTableLine(c.table.data(), c.table.size(), section, code, line);
            return line;
        };
        EXPECT_EQ(Text(OpenClusterStrip(r, in), 2008), c.designation) << c.name;
    }
}

TEST(DeepSkyStrip, DesignationsOfTheTextCataloguesAndPlanetaries)
{
    auto q = MissingDeepSkyRecord<QSODescRecord>();
    q.m_catalog = 0;
    Put(q.m_designation, "4151");
    EXPECT_EQ(Text(QSOStrip(q, Input()), 2008), "NGC 4151");
    auto rs = MissingDeepSkyRecord<RadioSourceDescRecord>();
    rs.m_catalog = 0;
    Put(rs.m_designation, "273");
    EXPECT_EQ(Text(RadioSourceStrip(rs, Input()), 2170), "3C 273");

    auto p = MissingDeepSkyRecord<PlanetaryNebulaDescRecord>();
    p.m_catalog = 0;
    p.m_number = 6720;
    p.m_messier = 57;
    Put(p.m_pkDesignation, "063+13.1");
    Put(p.m_name, "Ring Nebula");
    EXPECT_EQ(Text(PlanetaryNebulaStrip(p, Input()), 2008), "M 57, NGC 6720, PK 063+13.1");
    // Without a name the Messier number drops out of the list, though m_messier is still 57.
    Put(p.m_name, "");
    EXPECT_EQ(Text(PlanetaryNebulaStrip(p, Input()), 2008), "NGC 6720, PK 063+13.1");
    // This code means that the PK text is the whole designation: the number 6720 is still in the
    // record but no longer shown.
    p.m_catalog = kPlanetaryTextCode;
    p.m_messier = 255;
    EXPECT_EQ(Text(PlanetaryNebulaStrip(p, Input()), 2008), "PK 063+13.1");

    auto b = MissingDeepSkyRecord<BrightNebulaDescRecord>();
    b.m_catalog = 2;
    b.m_number = 974;
    EXPECT_EQ(Text(BrightNebulaStrip(b, Input()), 2008), "LBN 974");
}

TEST(DeepSkyStrip, DimensionPairs)
{
    // One unit serves both sizes and is chosen by the second when there is one, else by the first:
    // from 60 on it is degrees. So 90 x 30 stays in minutes while 30 x 90 becomes 0.5 x 1.5
    // degrees. The whole flag drops the decimals of minutes, not of degrees, and a size flagged
    // absent is left out whatever its value.
    struct Case {
        double a;
        bool hasA;
        double b;
        bool hasB;
        bool whole;
        const char* text;
    } cases[] = {
        {30, true, 59, true, true, "30' x 59'"},
        {30, true, 60, true, true, "0.5\xB0 x 1.0\xB0"},
        {90, true, 0, false, true, "1.5\xB0"},
        {-1, false, 45, true, true, "45'"},
        {90, true, 30, true, false, "90.0' x 30.0'"},   // the unit follows the second size
        {30, true, 90, true, false, "0.5\xB0 x 1.5\xB0"},
        {45, true, 0, false, false, "45.0'"},
        {-2, true, 0, false, false, "-2.0'"},
        {0, false, 0, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeepSkySizePair(c.a, c.hasA, c.b, c.hasB, c.whole), c.text) << c.a << " " << c.b;

    // Each class's own notion of a missing size.
    auto ldn = MissingDeepSkyRecord<DarkNebulaDescRecord>();
    // Only the second size is known; it is shown alone, without the "x".
    ldn.m_size2 = 45;
    StripFields f = DarkNebulaStrip(ldn, Input());
    EXPECT_EQ(Text(f, 2005), "45'");
    EXPECT_TRUE(Shown(f, 2004));
    auto gal = MissingDeepSkyRecord<GalaxyDescRecord>();
    gal.m_size1 = -2;  // only exactly -1 is missing
    EXPECT_EQ(Text(GalaxyStrip(gal, Input()), 2005), "-2.0'");
    auto lbn = MissingDeepSkyRecord<BrightNebulaDescRecord>();
    lbn.m_size1 = 90;
    lbn.m_size2 = 30;
    EXPECT_EQ(Text(BrightNebulaStrip(lbn, Input()), 2005), "90.0' x 30.0'");
    lbn.m_size1 = lbn.m_size2 = -1;
    EXPECT_FALSE(Shown(BrightNebulaStrip(lbn, Input()), 2004));

    auto oc = Pleiades();
    // The first element is spelled as a pair because it fixes the type of the list; the braced
    // ones after it then convert to it. -3 is still printed, which leaves -1 as the mark of a
    // missing diameter.
    for (auto [d, text] : {std::pair{59.9f, "59.9'"}, {60.0f, "1.0\xB0"}, {-3.0f, "-3.0'"}}) {
        oc.m_diameter = d;
        EXPECT_EQ(Text(OpenClusterStrip(oc, Input()), 2005), text);
    }
    oc.m_diameter = -1;
    EXPECT_FALSE(Shown(OpenClusterStrip(oc, Input()), 2004));

    auto pn = MissingDeepSkyRecord<PlanetaryNebulaDescRecord>();
    pn.m_catalog = 0;
    // Planetary diameters are in arc seconds, so the steps lie at 60 and 3600. The unit is chosen
    // before rounding: 3599 / 60 = 59.98 reads 60.0' and does not turn into 1.0 degree.
    for (auto [d, text] : {std::pair{59, "59\""}, {60, "1.0'"}, {3599, "60.0'"}, {3600, "1.0\xB0"}}) {
        pn.m_diameter = int16_t(d);
        EXPECT_EQ(Text(PlanetaryNebulaStrip(pn, Input()), 2005), text);
    }
}

TEST(DeepSkyStrip, LightYearsAndTheViewDistance)
{
    // Light years are cut, not rounded: below 1000 to a whole number, from there on to hundreds.
    // 306 pc is 998.05 and reads 998, 307 pc is 1001.3 and reads 1000, 1500 pc is 4892.4 and reads
    // 4800. The page keeps parsecs, and changes to kiloparsecs for the last case together with the
    // view index.
    struct Case {
        int pc;
        const char* strip;
        const char* page;
        int view;
    } cases[] = {
        {306, "998 l.y.", "306 pc", 0},
        {307, "1000 l.y.", "307 pc", 0},
        {1500, "4800 l.y.", "1.50 kpc", 1},
    };
    auto oc = Pleiades();
    for (const Case& c : cases) {
        // Open clusters store whole parsecs in 16 bits, so no distance above 32767 pc fits.
        oc.m_distance = int16_t(c.pc);
        EXPECT_EQ(Text(OpenClusterStrip(oc, Input()), 2007), c.strip);
        const DeepSkyPositionModel m = OpenClusterPosition(oc);
        EXPECT_EQ(Text(m.fields, 1575), c.page);
        EXPECT_EQ(m.distanceIndex, c.view) << c.pc;
        EXPECT_TRUE(m.placed);
    }
    // -1 is a missing distance: the strip and the page hide their captions, the object is not
    // placed in the space view, and the view index falls back to 0.
    oc.m_distance = -1;
    EXPECT_FALSE(Shown(OpenClusterStrip(oc, Input()), 2006));
    const DeepSkyPositionModel none = OpenClusterPosition(oc);
    EXPECT_FALSE(Shown(none.fields, 1674));
    EXPECT_FALSE(none.placed);
    EXPECT_EQ(none.distanceIndex, 0);

    auto gc = MissingDeepSkyRecord<GlobularClusterDescRecord>();
    gc.m_catalog = 0;
    gc.m_number = 104;
    // Globular distances are in kiloparsecs: 7.2 is 23483 light years, cut to 23400. Here 0 is a
    // distance like any other and is shown, unlike the planetary's 0 further down.
    for (auto [kpc, strip, page, view] : {std::tuple{0.3f, "978 l.y.", "300 pc", 0}, {1.0f, "3200 l.y.", "1.00 kpc", 1},
                                          {7.2f, "23400 l.y.", "7.20 kpc", 1}, {0.0f, "0 l.y.", "0 pc", 0}}) {
        gc.m_distance = kpc;
        EXPECT_EQ(Text(GlobularClusterStrip(gc, Input()), 2007), strip);
        EXPECT_EQ(Text(GlobularClusterPosition(gc).fields, 1575), page);
        EXPECT_EQ(GlobularClusterPosition(gc).distanceIndex, view);
    }
    // A planetary at 0.5 kpc: 1630.8 light years read 1600; 0 hides the strip's distance.
    auto pn = MissingDeepSkyRecord<PlanetaryNebulaDescRecord>();
    pn.m_distance = 0.5f;
    EXPECT_EQ(Text(PlanetaryNebulaStrip(pn, Input()), 2007), "1600 l.y.");
    EXPECT_EQ(Text(PlanetaryNebulaPosition(pn).fields, 1575), "500 pc");
    pn.m_distance = 0;
    EXPECT_FALSE(Shown(PlanetaryNebulaStrip(pn, Input()), 2006));

    // The object's point in the space view, in parsecs.
    oc.m_distance = 1000;
    oc.m_ra = 0;
    oc.m_dec = float(90 * kDeg);
    // At declination 90 degrees the whole distance falls on the third axis. The angle rounded to
    // float is off by about 4e-8, which moves the first coordinate by some 0.00004 pc, well inside
    // the tolerance.
    const DeepSkyPositionModel up = OpenClusterPosition(oc);
    EXPECT_NEAR(up.position[2], 1000, 1e-3);
    EXPECT_NEAR(up.position[0], 0, 1e-3);
    // A damaged distance reads as none.
    EXPECT_EQ(LightYearsText(std::nan("")), LightYearsText(0));
    // 1e300 fits no integer type, and such a conversion has no defined result in C++, so the value
    // has to be caught before it is cut to a whole number.
    EXPECT_EQ(LightYearsText(1e300), LightYearsText(0));
}

TEST(DeepSkyPages, DarkNebulaTypeAndArea)
{
    auto r = MissingDeepSkyRecord<DarkNebulaDescRecord>();
    EXPECT_FALSE(DarkNebulaHasTypePage(r));
    EXPECT_FALSE(Shown(DarkNebulaPosition(r).fields, 1707));
    r.m_opacity = 6;
    r.m_shape = 3;
    r.m_globule = 1;
    r.m_area = 0.0971f;
    ASSERT_TRUE(DarkNebulaHasTypePage(r));
    DarkNebulaTypeModel m = DarkNebulaType(r);
    EXPECT_EQ(Text(m.fields, 1945), "6  Co  G");
    EXPECT_TRUE(Shown(m.fields, 1538));
    // Opacity counts from 1 and keeps its number with a minus sign, while shape counts from 0:
    // code 3 is the fourth entry and gives mark 4.
    EXPECT_EQ(m.opacity, TableMarks{-6});
    EXPECT_EQ(m.shape, TableMarks{4});
    EXPECT_EQ(Text(DarkNebulaPosition(r).fields, 1589), "0.097 square degrees");
    // Codes outside their tables mark nothing.
    r.m_opacity = 7;
    // Together with opacity 7 and globule 0 this leaves nothing to describe, so the text is empty
    // and caption 1538 is hidden as well.
    r.m_shape = 6;
    r.m_globule = 0;
    m = DarkNebulaType(r);
    EXPECT_EQ(Text(m.fields, 1945), "");
    EXPECT_TRUE(m.opacity.empty());
    EXPECT_TRUE(m.shape.empty());
    EXPECT_FALSE(Shown(m.fields, 1538));
}

TEST(DeepSkyPages, BrightNebulaTypeAndIlluminatingStar)
{
    auto r = MissingDeepSkyRecord<BrightNebulaDescRecord>();
    EXPECT_FALSE(BrightNebulaHasTypePage(r));
    EXPECT_FALSE(BrightNebulaHasStarPage(r));
    r.m_type = 2;
    r.m_visibility = 7;
    r.m_brightness = 1;
    r.m_color1 = 1;
    r.m_color2 = 4;
    r.m_shape = 0;
    r.m_structure = 2;
    // The codes start differently. Colour and visibility count from 0, so colours 1 and 4 mark
    // entries 2 and 5, and visibility 7 marks entry 8. Brightness counts from 1, which is why 1
    // marks entry 1 and the 0 set below marks none.
    BrightNebulaTypeModel m = BrightNebulaType(r);
    EXPECT_EQ(Text(m.fields, 1943), "E + R");
    EXPECT_EQ(Text(m.fields, 1945), "eB  1  R  MB  Ir  AF");
    EXPECT_EQ(m.colour, (TableMarks{-2, -5}));
    EXPECT_EQ(m.brightness, TableMarks{-1});
    EXPECT_EQ(m.visibility, TableMarks{8});
    r.m_brightness = 0;
    EXPECT_TRUE(BrightNebulaType(r).brightness.empty());

    // Only the star's HD number is known.
    Put(r.m_starDesignation, "37903");
    // A star designation is enough for the star page. One of digits alone gets "HD " in front,
    // while "BD+30 36" below already names its catalogue and is left as it is.
    ASSERT_TRUE(BrightNebulaHasStarPage(r));
    IlluminatingStarModel s = IlluminatingStar(r);
    EXPECT_EQ(Text(s.fields, 2078), "HD 37903");
    EXPECT_EQ(Text(s.fields, 1563), "");
    EXPECT_FALSE(Shown(s.fields, 1597));
    EXPECT_FALSE(Shown(s.fields, 1688));
    EXPECT_FALSE(Shown(s.fields, 1685));
    EXPECT_FALSE(s.swatch);
    EXPECT_EQ(s.spectral, 265);  // outside the diagram
    Put(r.m_starDesignation, "BD+30 36");
    EXPECT_EQ(Text(IlluminatingStar(r).fields, 2078), "BD+30 36");
}

TEST(DeepSkyPages, GalaxyTypes)
{
    // The start of the text decides: "SBbc" counts as SBb and "Sb I-II" as Sb. Ellipticals need
    // their digit, so a bare "E" has no class, and neither have "SB0" or "Sd", although S0 and Sc
    // do.
    struct Case {
        const char* type;
        int cls;
    } cases[] = {{"E0", 0},  {"E2", 0},    {"E3", 1},    {"E6", 2},   {"E", -1},  {"S0", 10}, {"S0/a", 10},
                 {"SBb", 7}, {"SBbc", 7},  {"SB0", -1},  {"Sc", 5},   {"Sd", -1}, {"Im", 9},  {"IBm", -1},
                 {"Pec", -1}, {"Sb I-II", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(HubbleClassOf(c.type), c.cls) << c.type;

    auto r = MissingDeepSkyRecord<GalaxyDescRecord>();
    EXPECT_FALSE(GalaxyHasTypePage(r));
    Put(r.m_nuclearClass, "3ES");
    GalaxyTypeModel m = GalaxyType(r);
    // The digit gives the size mark, one more than itself, and the letter after it the brightness
    // mark.
    EXPECT_EQ(m.size, TableMarks{4});
    EXPECT_EQ(m.brightness, TableMarks{-3});
    EXPECT_TRUE(m.diffuseGrey);
    EXPECT_TRUE(m.seyfertGrey);
    Put(r.m_nuclearClass, "1D*");
    m = GalaxyType(r);
    EXPECT_TRUE(m.size.empty());
    EXPECT_EQ(m.brightness, TableMarks{-1});
    EXPECT_FALSE(m.diffuseGrey);
    EXPECT_FALSE(m.seyfertGrey);

    r.m_magnitude = 10.2f;
    r.m_colorIndex = 0.85f;
    m = GalaxyType(r);
    EXPECT_EQ(Text(m.fields, 1565), "+10.20");
    // The record holds V and B-V; B is their sum, 10.20 + 0.85 = 11.05.
    EXPECT_EQ(Text(m.fields, 1566), "+11.05");
    EXPECT_EQ(Text(m.fields, 1568), "+0.85");
    EXPECT_TRUE(m.swatches);
    // B-V exactly 0 and V missing: no values, the captions stay.
    r.m_magnitude = 9999;
    // A colour index of 0 with no magnitude is not the same as the missing value -1: the captions
    // remain here, and go in the user galaxy below.
    r.m_colorIndex = 0;
    m = GalaxyType(r);
    EXPECT_FALSE(m.swatches);
    EXPECT_TRUE(Shown(m.fields, 1685));
    EXPECT_FALSE(Shown(m.fields, 1565));
    // A user galaxy: B-V -1 hides the captions.
    m = GalaxyType(MissingDeepSkyRecord<GalaxyDescRecord>());
    EXPECT_FALSE(Shown(m.fields, 1685));
    EXPECT_FALSE(Shown(m.fields, 1688));

    r.m_radialVelocity = 9998;
    EXPECT_FALSE(Shown(GalaxyPosition(r).fields, 1870));
    // Velocities can be negative, so the sign cannot mark a missing one; that is left to very
    // large values such as the 9998 above.
    r.m_radialVelocity = -250;
    EXPECT_EQ(Text(GalaxyPosition(r).fields, 2112), "-250 km/s");
}

TEST(DeepSkyPages, ClusterClassesAndColours)
{
    auto r = Pleiades();
    EXPECT_FALSE(OpenClusterHasStructurePage(r));
    r.m_concentration = 0;
    r.m_range = 1;
    r.m_richness = 2;
    r.m_nebulosity = 1;
    // Concentration and richness count from 0 and range from 1, so codes 0, 1 and 2 read I, 1 and
    // R, and both 0 and 1 lead to the first row of their tables. A row of -1 means no class.
    OpenClusterStructureModel s = OpenClusterStructure(r);
    EXPECT_EQ(Text(s.fields, 1943), "I 1 R N");
    EXPECT_EQ(s.concentrationRow, 0);
    EXPECT_EQ(s.rangeRow, 0);
    EXPECT_EQ(s.richnessRow, 2);
    EXPECT_TRUE(s.nebulosity);
    r.m_concentration = 1;
    r.m_range = 3;
    r.m_richness = 1;
    EXPECT_EQ(TrumplerText(r), "II 3 M N");
    // Only the number of stars: the page exists, nothing is classed.
    r = Pleiades();
    r.m_stars = 60;
    ASSERT_TRUE(OpenClusterHasStructurePage(r));
    s = OpenClusterStructure(r);
    EXPECT_EQ(Text(s.fields, 1943), "");
    EXPECT_EQ(s.concentrationRow, -1);
    EXPECT_FALSE(Shown(s.fields, 2117));
    EXPECT_FALSE(s.nebulosity);

    // 9999 is a missing magnitude. The brightest star alone still brings the colour page, with the
    // total left empty.
    r.m_totalMagnitude = 9999;
    r.m_brightestStar = 7.5f;
    ASSERT_TRUE(OpenClusterHasColourPage(r));
    ClusterColourModel c = OpenClusterColour(r);
    EXPECT_EQ(Text(c.fields, 1563), "");
    EXPECT_EQ(Text(c.fields, 1564), "+7.50");
    EXPECT_FALSE(Shown(c.fields, 1881));
    Put(r.m_spectralType, "B2");
    EXPECT_EQ(OpenClusterColour(r).spectral, 22);  // 12 + 10: 31 pixels into the diagram

    auto g = MissingDeepSkyRecord<GlobularClusterDescRecord>();
    g.m_magnitude = 7.5f;
    g.m_colorBV = 0.6f;
    // The tens are the letter's place in O B A F G K M counted from 0, the units the subclass: 42
    // is G and 2.
    g.m_spectralCode = 42;
    c = GlobularClusterColour(g);
    EXPECT_EQ(Text(c.fields, 1565), "+7.50");
    // B again comes from V plus B-V: 7.5 + 0.6 = 8.1.
    EXPECT_EQ(Text(c.fields, 1566), "+8.10");
    EXPECT_EQ(Text(c.fields, 1568), "+0.60");
    EXPECT_EQ(Text(c.fields, 1570), "G2");
    EXPECT_FALSE(Shown(c.fields, 1569));
    EXPECT_TRUE(c.rows);
    // Only the absolute magnitude: no rows, captions and note hidden.
    g = MissingDeepSkyRecord<GlobularClusterDescRecord>();
    g.m_absoluteMagnitude = -8.2f;
    ASSERT_TRUE(GlobularClusterHasColourPage(g));
    c = GlobularClusterColour(g);
    EXPECT_FALSE(c.rows);
    EXPECT_FALSE(Shown(c.fields, 1685));
    EXPECT_FALSE(Shown(c.fields, 1977));
    EXPECT_FALSE(Shown(c.fields, 1570));
    g.m_concentration = 12;
    EXPECT_EQ(GlobularClusterStructure(g).concentration, 12);
    // The twelve concentration classes divide the height into eleven steps: with 110 pixels from
    // 100 down, class 1 is at 100, each class adds 10, and class 12 is at 210. A class outside 1
    // to 12 has no arrow and gives -1.
    EXPECT_EQ(ConcentrationArrowY(1, 100, 110), 100);
    EXPECT_EQ(ConcentrationArrowY(12, 100, 110), 210);
    EXPECT_EQ(ConcentrationArrowY(13, 100, 110), -1);
    EXPECT_FALSE(Shown(GlobularClusterStructure(g).fields, 1947));
}

TEST(DeepSkyPages, PlanetaryClassesAndCentralStar)
{
    auto r = MissingDeepSkyRecord<PlanetaryNebulaDescRecord>();
    EXPECT_FALSE(PlanetaryHasVisibilityPage(r));
    EXPECT_FALSE(PlanetaryHasTypePage(r));
    // The codes are places in a list, not the class numbers: 7 reads "3b" and 5 reads "3". The
    // model hands both codes on for underlining, the main type first.
    r.m_vvType = 7;
    r.m_vvSecondType = 5;
    PlanetaryTypeModel t = PlanetaryType(r);
    EXPECT_EQ(Text(t.fields, 1873), "3b + 3");
    EXPECT_EQ(t.underlined, (std::vector<int>{7, 5}));
    EXPECT_FALSE(Shown(t.fields, 1870));
    // 255 is no type. The expansion velocity alone is then enough for the page, which shows it
    // with nothing underlined.
    r.m_vvType = r.m_vvSecondType = 255;
    r.m_expansionVelocity = 28;
    ASSERT_TRUE(PlanetaryHasTypePage(r));
    t = PlanetaryType(r);
    EXPECT_EQ(Text(t.fields, 1873), "");
    EXPECT_TRUE(t.underlined.empty());
    EXPECT_EQ(Text(t.fields, 2112), "28 km/s");

    Put(r.m_centralStar, "12345");
    IlluminatingStarModel v = PlanetaryVisibility(r);
    EXPECT_EQ(Text(v.fields, 2078), "HD 12345");
    EXPECT_FALSE(Shown(v.fields, 1688));
}

TEST(DeepSkyPages, QuasarMagnitudesAndRadioSourceIdentifications)
{
    auto q = MissingDeepSkyRecord<QSODescRecord>();
    EXPECT_FALSE(QSOHasEmissionPage(q));
    q.m_magnitude = 17.2f;
    q.m_colorBV = 0.4f;
    // The flag tells which band the one stored magnitude belongs to. If it is B, V is 17.2 - 0.4 =
    // 16.8; if it is V, B is 17.2 + 0.4 = 17.6.
    q.m_magnitudeIsB = 1;
    EmissionModel m = QSOEmission(q);
    EXPECT_EQ(Text(m.fields, 1565), "+16.80");
    EXPECT_EQ(Text(m.fields, 1566), "+17.20");
    EXPECT_EQ(Text(m.fields, 1568), "+0.40");
    q.m_magnitudeIsB = 0;
    m = QSOEmission(q);
    EXPECT_EQ(Text(m.fields, 1565), "+17.20");
    EXPECT_EQ(Text(m.fields, 1566), "+17.60");
    // Only a radio flux: captions hidden, no bars, the frequency shown.
    q = MissingDeepSkyRecord<QSODescRecord>();
    q.m_radioFlux = 2.5f;
    ASSERT_TRUE(QSOHasEmissionPage(q));
    m = QSOEmission(q);
    EXPECT_FALSE(m.bars);
    EXPECT_FALSE(Shown(m.fields, 1685));
    EXPECT_EQ(Text(m.fields, 1975), "[1400 MHz / 21 cm]:");
    EXPECT_EQ(Text(m.fields, 1976), "2.5 Jy");
    // A redshift of 0 is a value and is printed, not taken for a missing one.
    q.m_zShift = 0;
    EXPECT_EQ(Text(QSOEmission(q).fields, 2132), "0.000");

    auto rs = MissingDeepSkyRecord<RadioSourceDescRecord>();
    // Several codes can share a row: 1, 3 and 4 all read "D" in row 3. A known code marks a row in
    // one of the two tables and leaves the other at 0; code 20 marks neither.
    struct Case {
        uint8_t code;
        const char* text;
        int identified, unidentified;
    } cases[] = {{1, "D", 3, 0}, {3, "D", 3, 0}, {4, "D", 3, 0}, {12, "?C", 0, 2}, {19, "Ir", 7, 0}, {20, "", 0, 0}};
    for (const Case& c : cases) {
        rs.m_opticalId = c.code;
        m = RadioSourceType(rs);
        EXPECT_EQ(Text(m.fields, 2148), c.text);
        EXPECT_EQ(m.markedRow1, c.identified);
        EXPECT_EQ(m.unidentifiedRow, c.unidentified);
    }
    // m still holds the model of the last case, a source without flux densities, so the caption
    // they share is hidden.
    EXPECT_FALSE(Shown(m.fields, 2151));
    // The third flux belongs to 1400 MHz: its value is item 2176 and its caption 2175. One flux is
    // enough to bring up the shared caption 2151, while the other captions stay hidden.
    rs.m_flux[2] = 17.2f;
    m = RadioSourceType(rs);
    EXPECT_TRUE(Shown(m.fields, 2175));
    EXPECT_FALSE(Shown(m.fields, 2171));
    EXPECT_TRUE(Shown(m.fields, 2151));
    EXPECT_EQ(Text(m.fields, 2176), "17.2 Jy");
}

TEST(DeepSkyPages, XRaySourceTypesAndLuminosities)
{
    auto r = MissingDeepSkyRecord<XRaySourceDescRecord>();
    EmissionModel m = XRaySourceType(r);
    EXPECT_EQ(Text(m.fields, 2148), "");
    EXPECT_EQ(m.markedRow1, 0);
    EXPECT_FALSE(Shown(m.fields, 2179));
    EXPECT_FALSE(Shown(m.fields, 2170));
    EXPECT_FALSE(Shown(m.fields, 2166));
    // One type code can mark two rows, here 1 and 4, one for each part of "B NS".
    r.m_type = 2;
    m = XRaySourceType(r);
    EXPECT_EQ(Text(m.fields, 2148), "B NS");
    EXPECT_EQ(m.markedRow1, 1);
    EXPECT_EQ(m.markedRow2, 4);

    // The text is split only when a mantissa comes first and a closed, non-empty pair of brackets
    // follows. Anything else is kept whole as the mantissa, so odd catalogue text is still shown
    // as written.
    struct Case {
        const char* text;
        const char* mantissa;
        const char* exponent;
        bool split;
    } cases[] = {{"2.5(3)", "2.5", "3", true}, {"250", "250", "", false}, {"2.5(3", "2.5(3", "", false},
                 {"(3)", "(3)", "", false},     {"2.5()", "2.5()", "", false}, {"2)5(", "2)5(", "", false}};
    for (const Case& c : cases) {
        const LuminosityParts p = SplitLuminosity(c.text);
        EXPECT_EQ(p.mantissa, c.mantissa) << c.text;
        EXPECT_EQ(p.exponent, c.exponent) << c.text;
        EXPECT_EQ(p.split, c.split) << c.text;
    }
    // An 8-byte luminosity field without its terminating zero is read within the field.
    std::memcpy(r.m_luminosity1, "12345678", 8);
    m = XRaySourceType(r);
    EXPECT_EQ(Text(m.fields, 2162), "12345678");
    EXPECT_FALSE(Shown(m.fields, 2172));
    // Copies exactly the 8 bytes of the field: six characters and two zeros, which also overwrite
    // the end of the digits put there before.
    std::memcpy(r.m_luminosity1, "2.5(3)\0\0", 8);
    m = XRaySourceType(r);
    EXPECT_EQ(Text(m.fields, 2162), "2.5");
    EXPECT_EQ(Text(m.fields, 2172), "3");
    EXPECT_TRUE(Shown(m.fields, 2171));

    r.m_distance = 0.5f;
    EXPECT_EQ(Text(XRaySourcePosition(r).fields, 1575), "500 pc");
    r.m_distance = 1.0f;
    // Kiloparsecs begin at exactly 1.0, and the view index changes with them; 0.5 is still given
    // as 500 pc.
    EXPECT_EQ(Text(XRaySourcePosition(r).fields, 1575), "1.00 kpc");
    EXPECT_EQ(XRaySourcePosition(r).distanceIndex, 1);
    r.m_distance = -1;
    EXPECT_FALSE(Shown(XRaySourcePosition(r).fields, 1674));
    EXPECT_FALSE(XRaySourcePosition(r).placed);
}

const std::string kCatalogs = std::string(NX_BUILD_DIR) + "/CATALOGS";

// log S = a + b log f + c (log f)^2, f in MHz, over [low, high] MHz.
struct Spectrum {
    // The range matters as much as the coefficients: outside it the fit says nothing and the page
    // must show no value.
    double low, high, a, b, c;
};

// The radio sources of the built deep-sky catalogue (CATALOGS beside the program) on
// their TYPE & EMISSION page: the flux densities are the published spectra evaluated at
// the page's five frequencies, shown only within the range each spectrum was fitted
// over, and the optical identification is the one published for the source. Skipped
// when the data tree has not been built.
TEST(BuiltRadioSources, TypePageShowsThePublishedSpectraAndIdentifications)
{
    if (!std::filesystem::exists(kCatalogs + "/non_st_float.sph"))
        GTEST_SKIP() << "the deep-sky catalogue has not been built";
    DeepSkyCatalogue cat;
    cat.SetFolder(kCatalogs);
    cat.SetUserFile(kCatalogs + "/none.ctl");
    ASSERT_TRUE(cat.Load());
    std::map<std::string, RadioSourceDescRecord> records;
    // Big enough for a description of any class, since the catalogue decides how much is written.
    uint8_t buffer[kDeepSkyDescMaxSize];
    for (int i = 0; i < cat.RecordCount(); ++i) {
        const DeepSkyRecord& r = cat.Record(i);
        // The same packing as in the user object's id: subtype in the upper half, number in the
        // lower. The cast to 16 bits keeps the number out of the subtype's bits.
        const int32_t id = int32_t(r.subtype) << 16 | uint16_t(r.number);
        if (r.subtype != kDsRadioSource)
            continue;
        ASSERT_TRUE(cat.GetDescription(id, buffer));
        const auto rec = DeepSkyRecordFrom<RadioSourceDescRecord>(buffer);
        // Keyed by name, so two sources of one name would count once in the size check below.
        records[rec.m_name] = rec;
    }
    // Baars et al. 1977 (A&A 61, 99): Cas A at its epoch 1965.0; none for the sources
    // of the southern sky and the Galactic Centre, which stay without flux densities.
    struct Case {
        const char* name;
        const char* identification;
        int identifiedRow, unidentifiedRow;
        std::vector<Spectrum> spectra;
    } cases[] = {
        {"Cassiopeia A", "SNR", 13, 0, {{22, 300, 5.625, -0.634, -0.023}, {300, 31000, 5.880, -0.792, 0}}},
        {"Cygnus A", "G", 1, 0, {{20, 2000, 4.695, 0.085, -0.178}, {2000, 31000, 7.161, -1.244, 0}}},
        {"Taurus A", "SNR", 13, 0, {{1000, 35000, 3.915, -0.299, 0}}},
        {"Virgo A", "E", 2, 0, {{400, 25000, 5.023, -0.856, 0}}},
        {"Hercules A", "G", 1, 0, {{405, 10700, 4.963, -1.052, 0}}},
        {"Hydra A", "G", 1, 0, {{405, 10700, 4.497, -0.910, 0}}},
        {"Centaurus A", "G", 1, 0, {}},
        {"Fornax A", "D", 3, 0, {}},
        {"Sagittarius A", "?O", 0, 4, {}},
    };
    // Runs in step with the item ids below: values[k] shows the flux density at frequencies[k],
    // and the caption's id is one less.
    const double frequencies[5] = {178, 408, 1400, 2700, 5000};
    const int values[5] = {2172, 2174, 2176, 2178, 2180};
    EXPECT_EQ(records.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = records.find(c.name);
        // Ends the test here, because the record is read through the iterator on the next line.
        ASSERT_NE(it, records.end());
        const EmissionModel m = RadioSourceType(it->second);
        EXPECT_EQ(Text(m.fields, 2148), c.identification);
        EXPECT_EQ(m.markedRow1, c.identifiedRow);
        EXPECT_EQ(m.unidentifiedRow, c.unidentifiedRow);
        int shown = 0;
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(frequencies[k]);
            std::string expected;
            // The first spectrum that covers the frequency wins, which settles a shared limit such
            // as 300 or 2000 MHz. For Taurus A, 178 and 408 MHz lie below its 1000 MHz and expect
            // nothing; at 1400 MHz log f is 3.146, so log S = 3.915 - 0.299 * 3.146 = 2.974, about
            // 943 Jy.
            for (const Spectrum& s : c.spectra)
                if (expected.empty() && frequencies[k] >= s.low && frequencies[k] <= s.high) {
                    const double x = std::log10(frequencies[k]);
                    char text[32];
                    std::snprintf(text, sizeof text, "%.1f Jy", std::pow(10.0, s.a + s.b * x + s.c * x * x));
                    expected = text;
                }
            // Outside the fitted range the value must be present but empty, and its caption
            // hidden.
            EXPECT_EQ(Text(m.fields, values[k]), expected);
            EXPECT_EQ(Shown(m.fields, values[k] - 1), !expected.empty());
            shown += !expected.empty();
        }
        // The shared caption depends on at least one flux density being shown, so sources without
        // a spectrum must hide it.
        EXPECT_EQ(Shown(m.fields, 2151), shown > 0);
    }
}

}  // namespace

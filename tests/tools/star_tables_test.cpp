// The star builder's tables: variability types, variable-star lines, the variability
// fields of the star descriptions and the landmark file.
#include "tools/lib/star_tables.h"
#include "tools/lib/stars_build.h"
#include "sky/stardesc.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>

namespace {

// The type index is stored in a single byte, with 255 kept for "no type". The lookup and the text
// must therefore agree on order, and the table must stay short of 255 entries.
TEST(StarTables, VariabilityTypesShareOneTableWithTheirDescriptions)
{
    EXPECT_EQ(VariabilityTypeIndex("LB"), 0);
    // A compound type takes the index of its part before the slash, and a trailing colon is
    // ignored. An empty or unlisted type gives 255.
    EXPECT_EQ(VariabilityTypeIndex("EA/RS"), VariabilityTypeIndex("EA"));
    EXPECT_EQ(VariabilityTypeIndex("SRB:"), VariabilityTypeIndex("SRB"));
    EXPECT_EQ(VariabilityTypeIndex("M"), 7);
    EXPECT_EQ(VariabilityTypeIndex("*"), 255);
    EXPECT_EQ(VariabilityTypeIndex(""), 255);
    // Line n of VarTypes.doc describes type n; every index fits below 255.
    const std::string text = VariabilityTypesText();
    // The last line must end with a newline too, and no description may contain one, or every
    // later index would point at the wrong line.
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), VariabilityTypeCount());
    EXPECT_LT(VariabilityTypeCount(), 255u);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Slow irregular variable of late spectral type (giant)");
}

TEST(StarTables, VariableLinesGiveTheRangeAndBand)
{
    // A range value that is absent reads back as 9999, and an unknown type as 255 without the line
    // being refused. The flag in the fifth column decides how the sixth is read: with 1 it is an
    // amplitude added to the brightest magnitude, so 5.23 and 0.05 give 5.28; with 0 or 2 it is
    // the faintest magnitude itself.
    struct Case {
        const char* line;
        bool ok;
        int32_t hip;
        uint8_t code, type;
        double bright, faint;
    } cases[] = {
        {"1901\tR And\tM\t5.8\t0\t15.2\t\tV\t53820.\t409.2\t38\tS3", true, 1901, 0, 7, 5.8, 15.2},
        {"117143\tWW And\tEA\t10.92\t1\t0.67\t0.16\tV", true, 117143, 0, 2, 10.92, 11.59},  // amplitude
        {"2355\tGN And\tDSCTC\t5.23\t1\t0.05\t\tHp", true, 2355, 1, 5, 5.23, 5.28},
        {"40351\tTV Cnc\tM\t9.5\t2\t14.5\t\tV", true, 40351, 0, 7, 9.5, 14.5},
        {"5\tX\tQQQ\t\t0\t", true, 5, 0, 255, 9999, 9999},
        {"# comment", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
        {"abc\tX\tM", false, 0, 0, 0, 0, 0},
        {"12\tX", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VariableEntry v;
        ASSERT_EQ(ParseVariableLine(c.line, v), c.ok) << c.line;
        // The fields of a refused line are not compared, so the zeros in those rows carry no
        // expectation.
        if (!c.ok)
            continue;
        EXPECT_EQ(v.hip, c.hip);
        EXPECT_EQ(v.code, c.code) << c.line;
        EXPECT_EQ(v.type, c.type) << c.line;
        EXPECT_NEAR(v.brightest, c.bright, 1e-9) << c.line;
        EXPECT_NEAR(v.faintest, c.faint, 1e-9) << c.line;
    }
}

TEST(StarTables, AVariablesDescriptionCarriesItsCodeTypeAndRange)
{
    StarSource variable, plain;
    variable.hip = 10;
    variable.vmag = 3.6;
    // Zero is a real code and a real type here; a star without variability holds 255 in both, as
    // the second record shows.
    variable.variability = 0;
    variable.variabilityType = 0;
    variable.rangeBright = 3.5;
    variable.rangeFaint = 4.2;
    variable.spectrum = "M5";
    plain.hip = 11;
    plain.vmag = 5;
    // The order of this list sets the record numbers: the variable is record 0, the plain star
    // record 1.
    const std::vector<const StarSource*> stars = {&variable, &plain};
    const StarDescFiles files = BuildStarDescriptions(stars);
    std::string folder = MakeTestFolder("nx_startables_");
    ASSERT_FALSE(folder.empty());
    folder += "/";
    ASSERT_TRUE(WriteBytes(folder + "st_desc.bas", files.base));
    ASSERT_TRUE(WriteBytes(folder + "st_desc.add", files.add));
    ASSERT_TRUE(WriteBytes(folder + "st_desc.dms", files.dms));
    T_StarDescReader reader(folder.c_str());
    const uint8_t* r = reader.ReadRecord(0);
    ASSERT_NE(r, nullptr);
    // The range is two 16-bit integers in hundredths of a magnitude, brightest first, so 3.5 is
    // held as 350. They are copied out because the record is a plain byte buffer.
    int16_t limits[2];
    std::memcpy(limits, r + 38, 4);
    EXPECT_EQ(limits[0], 350);
    EXPECT_EQ(limits[1], 420);
    EXPECT_EQ(r[48], 0);    // variability code
    EXPECT_EQ(r[49], 0);    // type index 0: the first line of VarTypes.doc
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 66), "M5");
    r = reader.ReadRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[48], 255);
    EXPECT_EQ(r[49], 255);  // no type: the page shows none
    std::memcpy(limits, r + 38, 4);
    EXPECT_EQ(limits[0], 9999);
    std::filesystem::remove_all(folder);
}

TEST(StarTables, LandmarksAreNamedStarsWithinEachScaleBrightestFirst)
{
    auto star = [](int hip, const char* name, double vmag, double parallaxMas) {
        StarSource s;
        s.hip = hip;
        s.name = name;
        s.vmag = vmag;
        s.parallax = parallaxMas;
        // In radians: -0.5 is -28.64789 degrees, written as 331.35211, and 0.25 is 14.32394
        // degrees.
        s.ra = -0.5;  // shown from 0 to 360 degrees
        s.dec = 0.25;
        return s;
    };
    // The last argument of star() is the parallax in milliarcseconds, and the distance written is
    // 1000 divided by it: 400 gives 2.500 parsecs. Star 4 has no name and star 5 no parallax, so
    // neither can be a landmark.
    const std::vector<StarSource> stars = {star(1, "Near faint", 5, 500), star(2, "Near bright", -1, 400),
                                           star(3, "Middle", 1, 50),      star(4, "", 0, 600),
                                           star(5, "No parallax", 0, 0),  star(6, "Far\tTab", 2, 2)};
    const std::string text = BuildLandmarkFile(stars, 2);
    // Each block opens with its count and holds at most the two stars asked for. The scales are
    // cumulative: Middle, at 20 parsecs, is beyond the first, but in the second its magnitude 1
    // displaces Near faint at 5, while Near bright stays in all three.
    EXPECT_EQ(text,
              "2\n"
              "2\t331.35211\t14.32394\t2.500\t-1.00\tNear bright\n"
              "1\t331.35211\t14.32394\t2.000\t5.00\tNear faint\n"
              "2\n"
              "2\t331.35211\t14.32394\t2.500\t-1.00\tNear bright\n"
              "3\t331.35211\t14.32394\t20.000\t1.00\tMiddle\n"
              "2\n"
              "2\t331.35211\t14.32394\t2.500\t-1.00\tNear bright\n"
              "3\t331.35211\t14.32394\t20.000\t1.00\tMiddle\n");
}

}  // namespace

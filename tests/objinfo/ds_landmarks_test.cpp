// The landmark file of the deep-sky space views: its lines, its two sections, and
// files that do not read as they should.
#include "objinfo/deepsky/ds_landmarks.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace {

// Checks landmark text from both ends. Single lines and whole files go through the line parser and
// the set reader; then an authored table goes through the builder, and its output is fed to that
// same reader. Landmarks end up in one of two ranges, and entries that cannot be used are counted
// in skipped. All input is held in strings, so no file on disk is needed.
TEST(DeepSkyLandmarks, ALineGivesItsDirectionDistanceAndName)
{
    DeepSkyLandmark l;
    ASSERT_TRUE(ParseDeepSkyLandmarkLine("5 35.3 -5 23 0.41 Orion Nebula   ", l));
    // Right ascension is given in hours and minutes: (5 + 35.3 / 60) * 15 = 83.825 degrees.
    EXPECT_NEAR(l.ra, 83.825, 1e-4);
    EXPECT_NEAR(l.dec, -5 + 23 / 60.0, 1e-5);  // -4 37', the minutes keep their own sign
    // The line carries thousands of the unit kept in distance, so 0.41 becomes 410.
    EXPECT_NEAR(l.distance, 410, 1e-3);
    EXPECT_EQ(l.name, "Orion Nebula");
    const double d = 410, a = 83.825 * 3.14159265359 / 180, delta = l.dec * 3.14159265359 / 180;
    EXPECT_NEAR(l.position[0], d * std::cos(delta) * std::cos(a), 1e-3);
    EXPECT_NEAR(l.position[2], d * std::sin(delta), 1e-3);
    // The name is what follows the fifth blank, whatever it holds.
    ASSERT_TRUE(ParseDeepSkyLandmarkLine("0 0 0 0 1 ", l));
    EXPECT_EQ(l.name, "");
    // In turn: nothing at all, too few fields, a letter for a number, a distance that is not
    // finite, and a first number too large for a 64-bit integer.
    for (const char* bad : {"", "5 35.3 -5", "x 1 2 3 4 name", "5 35.3 -5 23 nan name", "99999999999999999999 1 2 3 4 n"})
        EXPECT_FALSE(ParseDeepSkyLandmarkLine(bad, l)) << bad;
}

TEST(DeepSkyLandmarks, TwoSectionsWithTheirCounts)
{
    const std::string text = "2\r\n5 35.3 -5 23 0.41 Orion Nebula\r\n3 47.0 24 7 0.136 Pleiades\r\n"
                             "1\n17 45.7 -29 0 8.2 Galactic Centre\n";
    const DeepSkyLandmarkSet set = ReadDeepSkyLandmarks(text.data(), text.size());
    ASSERT_EQ(set.range[0].size(), 2u);
    ASSERT_EQ(set.range[1].size(), 1u);
    EXPECT_EQ(set.range[0][1].name, "Pleiades");
    EXPECT_EQ(set.range[1][0].name, "Galactic Centre");
    EXPECT_NEAR(set.range[1][0].distance, 8200, 1e-2);
    EXPECT_EQ(set.skipped, 0);
}

TEST(DeepSkyLandmarks, MalformedFilesAreReadAsFarAsTheyGo)
{
    struct Case {
        const char* name;
        std::string text;
        // A count is an upper bound. Lines missing at the end of the text are not added to
        // skipped, so a count of 5 with one line gives 1 and 0.
        size_t range0, range1;
        // A bad line still uses up one place of its section: with "3", A, rubbish, B, the next "1"
        // is read as the second count. A bad count is one skip and ends the reading, so the good
        // line after it is not taken.
        int skipped;
    } cases[] = {
        {"empty", "", 0, 0, 0},
        {"bad line skipped", "3\n1 0 0 0 1 A\nrubbish\n2 0 0 0 1 B\n1\n3 0 0 0 1 C\n", 2, 1, 1},
        {"count beyond the lines", "5\n1 0 0 0 1 A\n", 1, 0, 0},
        {"negative count", "-4\n1 0 0 0 1 A\n", 0, 0, 1},
        {"count not a number", "many\n1 0 0 0 1 A\n", 0, 0, 1},
        {"huge count", "2147483647\n1 0 0 0 1 A\n2 0 0 0 1 B\n", 2, 0, 0},
    };
    for (const Case& c : cases) {
        const DeepSkyLandmarkSet set = ReadDeepSkyLandmarks(c.text.data(), c.text.size());
        EXPECT_EQ(set.range[0].size(), c.range0) << c.name;
        EXPECT_EQ(set.range[1].size(), c.range1) << c.name;
        EXPECT_EQ(set.skipped, c.skipped) << c.name;
    }
    // A section keeps at most kMaxDeepSkyLandmarks; the rest is read and counted.
    std::string many = std::to_string(kMaxDeepSkyLandmarks + 3) + "\n";
    for (int i = 0; i < kMaxDeepSkyLandmarks + 3; ++i)
        many += "1 0 0 0 1 L\n";
    const DeepSkyLandmarkSet set = ReadDeepSkyLandmarks(many.data(), many.size());
    EXPECT_EQ(set.range[0].size(), size_t(kMaxDeepSkyLandmarks));
    EXPECT_EQ(set.skipped, 3);
    // A null pointer gives an empty set even when the size says otherwise.
    EXPECT_TRUE(ReadDeepSkyLandmarks(nullptr, 10).range[0].empty());
}

}  // namespace

// ---------------------------------------------------------------- the file's builder
#include "tools/lib/ds_sky_build.h"

namespace {

TEST(DeepSkyLandmarkBuilder, WritesWhatTheReaderPlacesInItsRange)
{
    std::vector<DeepSkyLandmarkSource> all;
    ASSERT_TRUE(ReadAuthoredLandmarks("# comment\nOrion OB1\t5 35\t-1 00\t400\nSouth\t0 30\t-0 30\t500\r\n"
                                      "Far\t20 33\t+41 19\t1400\n",
                                      all, nullptr));
    ASSERT_EQ(all.size(), 3u);
    // The number -0 equals 0, so the sign has to come from the text: -(0 + 30 / 60) = -0.5.
    EXPECT_NEAR(all[1].dec, -0.5, 1e-12);  // the sign of "-0 30" is kept
    std::string why;
    std::vector<DeepSkyLandmarkSource> bad;
    EXPECT_FALSE(ReadAuthoredLandmarks("Nothing\t5 35\t-1 00\n", bad, &why));
    EXPECT_FALSE(ReadAuthoredLandmarks("No distance\t5 35\t-1 00\t0\n", bad, &why));

    // A catalogue object ranks before the authored ones when it is a Messier object.
    DeepSkyLandmarkSource pleiades{"Pleiades", 56.75, 24.12, 136, 0};
    all.push_back(pleiades);
    // The limits sort by distance: 136, 400 and 500 lie below 650 and go to the first range, 1400
    // lies between 650 and 6500 and goes to the second.
    const std::string text = WriteLandmarkFile(all, 650, 6500, 10, 10);
    const DeepSkyLandmarkSet set = ReadDeepSkyLandmarks(text.data(), text.size());
    EXPECT_EQ(set.skipped, 0);
    ASSERT_EQ(set.range[0].size(), 3u);
    ASSERT_EQ(set.range[1].size(), 1u);
    // Added last but read back first, so the writer's ranking decides the order, not the place in
    // the list.
    EXPECT_EQ(set.range[0][0].name, "Pleiades");
    // Coordinates pass through text and may be rounded, hence a tolerance of 0.01 degree, about
    // half an arc minute.
    EXPECT_NEAR(set.range[0][0].ra, 56.75, 0.01);
    EXPECT_NEAR(set.range[0][0].dec, 24.12, 0.01);
    EXPECT_NEAR(set.range[0][2].dec, -0.5, 0.01);
    EXPECT_NEAR(set.range[0][1].dec, -1.0, 0.01);
    EXPECT_NEAR(set.range[1][0].distance, 1400, 0.1);
    EXPECT_EQ(set.range[1][0].name, "Far");
    // Counts cut each range.
    const std::string one = WriteLandmarkFile(all, 650, 6500, 1, 0);
    const DeepSkyLandmarkSet cut = ReadDeepSkyLandmarks(one.data(), one.size());
    // One of the three near landmarks is left, and a limit of 0 leaves the far range empty but
    // still readable.
    EXPECT_EQ(cut.range[0].size(), 1u);
    EXPECT_TRUE(cut.range[1].empty());
}

}  // namespace

// The constellation builder on small hand-made sources: what it writes, the rules it
// refuses, and the readers refusing damaged files.
#include "framework/constellationfiles.h"
#include "tools/lib/constellations_build.h"
#include "tools/lib/json_min.h"
#include <gtest/gtest.h>
#include <cmath>
#include <stdexcept>

namespace {

// A square of side 2 degrees around (ra, dec), closed; Octans gets a ring around the
// pole whose 0h edge comes before its last two points, as the lookup expects.
std::vector<SkyPointDeg> Square(double ra, double dec)
{
    return {{ra - 1, dec - 1}, {ra + 1, dec - 1}, {ra + 1, dec + 1}, {ra - 1, dec + 1}, {ra - 1, dec - 1}};
}

// Fills stars as well as returning the sources, so both must go to the builder together. The
// result is one valid set, which the failing cases below spoil in a single place.
std::vector<ConstellationSource> Sources(HipparcosPlaces& stars)
{
    std::vector<ConstellationSource> s = EmptyConstellationSources();
    for (int c = 0; c < kConstellationTotal; ++c) {
        s[size_t(c)].name = kConstellationNames[c].latin;
        s[size_t(c)].english = "English";
        // Centres step 8 degrees in right ascension and 40 in declination, so the 2-degree squares
        // never touch and none crosses 0h. Number 41 lands at ra 18, dec -20.
        const double ra = 10 + (c % 40) * 8.0, dec = -60 + (c / 40) * 40.0;
        s[size_t(c)].rings.push_back(Square(ra, dec));
        s[size_t(c)].lines.push_back({1000 + 2 * c, 1001 + 2 * c});
        stars[1000 + 2 * c] = PatternEnd{{100, 200, 300}, {1, 2, 3}, 0};
        stars[1001 + 2 * c] = PatternEnd{{-100, 200, 300}, {0, 0, 0}, 0};
    }
    // Replaces the square given to number 57. The edge from 359 to 1 crosses 0h and is the next to
    // last, with only the closing edge back to (10, -80) after it.
    s[57].rings = {{{10, -80}, {100, -82}, {200, -82}, {300, -75}, {359, -75}, {1, -75}, {10, -80}}};
    return s;
}

TEST(ConstellationBuilder, WritesFilesTheReadersAndTheValidatorAccept)
{
    HipparcosPlaces stars;
    const auto files = BuildConstellationFiles(Sources(stars), stars);
    std::string why;
    EXPECT_TRUE(ValidateConstellationFiles(files, &why)) << why;
    ConstellationIndex88 index{};
    std::vector<BoundaryRecord> b;
    ASSERT_TRUE(ParseBoundaryFile(files.boundaries.data(), files.boundaries.size(), index, b, &why));
    // Long edges get points in between: each 2-degree square side stays, Octans' long
    // edges are cut to at most 3 degrees except its last three.
    EXPECT_EQ(index.entry[0].count, 5);
    EXPECT_GT(index.entry[57].count, 6);
    EXPECT_LE(index.entry[57].count, kMaxOctansBoundaryPoints);
    // The lookups take the centre of square 0, a point inside the ring around the south pole, and
    // a point at declination 80, far above the highest square's top edge at 21, where no
    // constellation answers.
    EXPECT_EQ(ConstellationAt(index, b, 10 * 3.14159265 / 180, -60 * 3.14159265 / 180), 0);
    EXPECT_EQ(ConstellationAt(index, b, 100 * 3.14159265 / 180, -84 * 3.14159265 / 180), 57);
    EXPECT_EQ(ConstellationAt(index, b, 5 * 3.14159265 / 180, 80 * 3.14159265 / 180), -1);
}

TEST(ConstellationBuilder, FailsOnABrokenRule)
{
    struct Case { const char* what; void (*spoil)(std::vector<ConstellationSource>&, HipparcosPlaces&); } cases[] = {
        {"no boundary", [](auto& s, auto&) { s[3].rings.clear(); }},
        {"no name", [](auto& s, auto&) { s[3].name.clear(); }},
        {"a line star missing", [](auto&, auto& stars) { stars.erase(1000); }},
        {"too many points", [](auto& s, auto&) {
             std::vector<SkyPointDeg> ring;
             // 101 points 0.01 degrees apart, alternating between declination -60 and -59; the
             // closing point makes 102.
             for (int k = 0; k < 101; ++k) ring.push_back({10 + k * 0.01, -60.0 + (k % 2)});
             ring.push_back(ring.front());
             s[3].rings = {ring};
         }},
        {"a ring across 0h", [](auto& s, auto&) { s[3].rings = {{{359.5, 9}, {1.5, 9}, {1.5, 11}, {359.5, 11}, {359.5, 9}}}; }},
        {"Octans closed on another edge", [](auto& s, auto&) {
             // The same outline as the good ring, begun one point earlier, so the edge over 0h
             // becomes the closing edge instead of the one before it.
             s[57].rings = {{{1, -75}, {10, -80}, {100, -82}, {200, -82}, {300, -75}, {359, -75}, {1, -75}}};
         }},
    };
    for (const Case& c : cases) {
        // Made afresh for each case: a spoiler changes the sources in place, and one case's damage
        // would otherwise make the next one throw too.
        HipparcosPlaces stars;
        auto s = Sources(stars);
        c.spoil(s, stars);
        EXPECT_THROW(BuildConstellationFiles(s, stars), std::runtime_error) << c.what;
    }
}

TEST(ConstellationFiles, DamagedFilesAreRefused)
{
    HipparcosPlaces stars;
    const auto good = BuildConstellationFiles(Sources(stars), stars);
    // An index entry is four bytes, the first record's number and then the count, high byte first:
    // 0x40 at offset 2 makes the count at least 16384, and 0xFF there makes it negative. The 88
    // entries take 352 bytes, so 100 bytes end inside the index.
    struct Case { const char* what; void (*spoil)(std::vector<uint8_t>&); } cases[] = {
        {"cut inside a record", [](auto& b) { b.pop_back(); }},
        {"shorter than the index", [](auto& b) { b.resize(100); }},
        {"an index entry beyond the records", [](auto& b) { b[4 * 87 + 2] = 0x40; }},
        {"a negative count", [](auto& b) { b[4 * 5 + 2] = 0xFF; }},
        {"first record beyond the records", [](auto& b) { b[4 * 87] = 0xFF; }},
    };
    for (const Case& c : cases) {
        auto b = good.boundaries;
        c.spoil(b);
        ConstellationIndex88 index{};
        std::vector<BoundaryRecord> out;
        EXPECT_FALSE(ParseBoundaryFile(b.data(), b.size(), index, out, nullptr)) << c.what;
        // A refused file must hand out no records, not even those ahead of the damage.
        EXPECT_TRUE(out.empty());
        auto p = good.patterns;
        c.spoil(p);
        std::vector<PatternRecord> lines;
        EXPECT_FALSE(ParsePatternFile(p.data(), p.size(), index, lines, nullptr)) << c.what;
    }
    std::vector<ConstellationInfoRecord> info;
    auto shortInfo = good.info;
    shortInfo.pop_back();
    EXPECT_FALSE(ParseInfoFile(shortInfo.data(), shortInfo.size(), info, nullptr));
    ASSERT_TRUE(ParseInfoFile(good.info.data(), good.info.size(), info, nullptr));
    EXPECT_STREQ(info[87].name, "Vulpecula");
}

TEST(JsonReader, ReadsTheSourcesFormsAndRefusesBrokenText)
{
    const JsonValue v = ParseJson(R"({"a":[1,-2.5e1,"B\u00f6"],"t":true,"n":null})");
    EXPECT_EQ(v["a"].AsArray()[1].AsNumber(), -25.0);
    EXPECT_EQ(v["a"].AsArray()[2].AsString(), "B\xC3\xB6");
    // In turn: a bracket closed by the wrong kind, an empty element, a missing colon, an unclosed
    // string, text after the value, and no value at all.
    for (const char* bad : {"{\"a\":[1,2}", "[1,,2]", "{\"a\" 1}", "\"open", "[1] x", ""})
        EXPECT_THROW(ParseJson(bad), std::runtime_error) << bad;
}

}  // namespace

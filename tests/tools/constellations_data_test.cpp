// The constellation files the build wrote into the data tree: valid, the lookup
// answering the poles, the 0h straddlers and the bright stars' own constellations.
// Skipped when the data tree has not been built.
#include "framework/constellationfiles.h"
#include "framework/constants.h"
#include "sky/stars_file.h"
#include "tools/lib/constellations_build.h"
#include <gtest/gtest.h>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string kCatalogs = std::string(NX_BUILD_DIR) + "/CATALOGS";
constexpr double kDeg = kDegToRad;

// A file that cannot be opened gives an empty vector rather than an error, so a missing file shows
// up only when its bytes are checked.
std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BuiltConstellations : public ::testing::Test {
protected:
    // Runs before each test. A skip or a failed assertion here keeps the test's body from running,
    // so the bodies can rely on index and boundaries being filled. Only the boundary file decides
    // the skip; the other two are read without asking whether they exist.
    void SetUp() override
    {
        if (!std::filesystem::exists(kCatalogs + "/CS_BOUN.DAT"))
            GTEST_SKIP() << "the constellation files have not been built";
        files = {Bytes(kCatalogs + "/CS_BOUN.DAT"), Bytes(kCatalogs + "/CS_PAT.DAT"), Bytes(kCatalogs + "/CS_INFO.DAT")};
        std::string why;
        ASSERT_TRUE(ParseBoundaryFile(files.boundaries.data(), files.boundaries.size(), index, boundaries, &why)) << why;
    }
    int At(double raDeg, double decDeg) const { return ConstellationAt(index, boundaries, raDeg * kDeg, decDeg * kDeg); }
    BuiltConstellationFiles files;
    ConstellationIndex88 index{};
    std::vector<BoundaryRecord> boundaries;
};

TEST_F(BuiltConstellations, FilesPassTheValidator)
{
    std::string why;
    EXPECT_TRUE(ValidateConstellationFiles(files, &why)) << why;
    std::vector<ConstellationInfoRecord> info;
    ASSERT_TRUE(ParseInfoFile(files.info.data(), files.info.size(), info, &why));
    EXPECT_STREQ(info[59].name, "Orion");
    // The second name is the English one, never the genitive.
    EXPECT_STREQ(info[59].english, "Orion");
    // Comparing four characters takes in the terminator after the three letters, so only a whole
    // abbreviation matches. With no match the first record comes back, and the name checks then
    // fail on its names instead of reading out of range.
    auto byAbbreviation = [&](const char* a) -> const ConstellationInfoRecord& {
        for (const auto& r : info)
            if (std::strncmp(r.abbreviation, a, 4) == 0)
                return r;
        return info[0];
    };
    EXPECT_STREQ(byAbbreviation("CMa").name, "Canis Major");
    EXPECT_STREQ(byAbbreviation("CMa").english, "Great Dog");
    EXPECT_STREQ(byAbbreviation("UMa").english, "Great Bear");
    EXPECT_STREQ(info[0].abbreviation, "And");
}

TEST_F(BuiltConstellations, LookupAnswersThePolesAndTheZeroHourStraddlers)
{
    using C = ConstellationIndex;
    // Serpens has two separate areas, so head and tail must give the same number. The points at
    // right ascension 0.5 and 359.5 lie on either side of the seam where the angle starts again.
    struct Case { double ra, dec; int expected; const char* what; } cases[] = {
        {10.0, 89.5, int(C::UrsaMinor), "north cap"},
        {200.0, -87.0, int(C::Octans), "south cap"},
        {150.0, 87.5, int(C::UrsaMinor), "inside Ursa Minor's ring below the cap"},
        {100.0, 87.0, int(C::Cepheus), "Cepheus beside the pole"},
        {180.0, -85.0, int(C::Octans), "Octans closed around the pole"},
        {320.0, -80.0, int(C::Octans), "Octans past its 0h edge"},
        {0.5, 40.0, int(C::Andromeda), "Andromeda at 0h"},
        {359.5, 40.0, int(C::Andromeda), "Andromeda just before 0h"},
        {0.5, 5.0, int(C::Pisces), "Pisces at 0h"},
        {0.5, -30.0, int(C::Sculptor), "Sculptor at 0h"},
        {88.79, 7.41, int(C::Orion), "Betelgeuse"},
        {235.0, 10.0, int(C::Serpens), "Serpens, head"},
        {275.0, -5.0, int(C::Serpens), "Serpens, tail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.ra, c.dec), c.expected) << c.what;
}

TEST_F(BuiltConstellations, BrightStarsLieInTheConstellationTheirRecordNames)
{
    const auto bytes = Bytes(kCatalogs + "/ST_RAM_3.DAT");
    int64_t records = 0;
    std::string why;
    ASSERT_TRUE(ValidateStarFile(bytes.data(), bytes.size(), kStarRecordSize, 1 << 30, &records, &why)) << why;
    std::vector<StarRecord> stars;
    for (int64_t i = 0; i < records; ++i) {
        StarRecord r;
        DecodeStarRecord(bytes.data() + kStarIndexSize + i * kStarRecordSize, kStarRecordSize, r);
        // The fourth byte is what the lookup's answer is compared with below, so a record whose
        // value there is no constellation number is left out.
        if (r.bayer[0] != 255 && r.bayer[3] < kConstellationTotal)
            stars.push_back(r);
    }
    // Lowest magnitude class first, so the fifty stars checked are among the brightest. std::sort
    // leaves the order within one class open.
    std::sort(stars.begin(), stars.end(), [](const StarRecord& a, const StarRecord& b) { return a.magClass < b.magClass; });
    // Stars within 0.05 degrees of a boundary (Elnath, beta Tauri, on Auriga's
    // border) are passed over: the files' 16-bit directions do not settle them.
    int checked = 0;
    for (size_t i = 0; i < stars.size() && checked < 50; ++i) {
        double ra, dec;
        StarRecordAngles(stars[i], ra, dec);
        // The angle can come back negative; a full turn is added before the lookup, so -0.1
        // becomes about 6.183.
        if (ra < 0)
            ra += 2 * 3.14159265358979323846;
        const int here = ConstellationAt(index, boundaries, ra, dec);
        const double d = 0.05 * kDeg;
        // Circles of declination shrink towards the poles, so the same distance on the sky needs a
        // larger step in right ascension: at declination 60 the 0.05 degrees become 0.1. The floor
        // of 0.01 keeps the divisor away from zero and limits the step to 5 degrees.
        const double raStep = d / std::max(std::cos(dec), 0.01);
        if (ConstellationAt(index, boundaries, ra + raStep, dec) != here ||
            ConstellationAt(index, boundaries, ra - raStep, dec) != here ||
            ConstellationAt(index, boundaries, ra, dec + d) != here || ConstellationAt(index, boundaries, ra, dec - d) != here)
            continue;
        EXPECT_EQ(here, int(stars[i].bayer[3])) << "HIP " << stars[i].hip << " at " << ra / kDeg << ", " << dec / kDeg;
        ++checked;
    }
    // Stars passed over are not counted, so this fails if the list runs out before fifty have been
    // compared, and an empty list cannot pass unnoticed.
    EXPECT_EQ(checked, 50);
}

TEST_F(BuiltConstellations, FigureLinesUseTheStarFilesPlaces)
{
    // Orion's lines meet at Betelgeuse (HIP 27989) with its record's direction and motion.
    const HipparcosPlaces places = ReadHipparcosPlaces(kCatalogs);
    const auto betelgeuse = places.find(27989);
    ASSERT_NE(betelgeuse, places.end());
    // The pattern file has its own index; the fixture's numbers boundary records and cannot be
    // used for lines.
    ConstellationIndex88 pi{};
    std::vector<PatternRecord> lines;
    std::string why;
    ASSERT_TRUE(ParsePatternFile(files.patterns.data(), files.patterns.size(), pi, lines, &why)) << why;
    const ConstellationIndexEntry orion = pi.entry[int(ConstellationIndex::Orion)];
    int ends = 0;
    // Places are compared exactly, so a line end holding a rounded or separately computed
    // direction would not count. Two ends are the least for lines that meet at the star.
    for (int k = orion.first; k < orion.first + orion.count; ++k)
        for (const PatternEnd& e : lines[size_t(k)].end)
            if (e.dir.x == betelgeuse->second.dir.x && e.dir.y == betelgeuse->second.dir.y &&
                e.dir.z == betelgeuse->second.dir.z && std::equal(e.motion, e.motion + 3, betelgeuse->second.motion))
                ++ends;
    EXPECT_GE(ends, 2);
}

}  // namespace

// The Milky Way's smoothing style across fields of view and its region file.
#include "sky/milkyway_regions.h"
#include "framework/fw.h"
#include "sky/constellation_catalogue.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(MilkyWay, StyleFollowsTheFieldOfView)
{
    constexpr double kDeg = 3.14159265358979 / 180;
    struct Case { double fovDeg; bool paper; FigureStyle want; } cases[] = {
        {0.5, false, {40, 40, 30}},   // f = 1
        {40.0, false, {5, 5, 50}},    // f = 80
        {20.5, false, {22, 22, 40}},  // f = 41, t = 40/79
        {0.5, true, {320, 320, 30}},  // on paper
        {0.1, false, {40, 40, 30}},
        {170.0, false, {5, 5, 50}},
    };
    for (const Case& c : cases) {
        const FigureStyle s = MilkyWayStyle(c.fovDeg * kDeg, c.paper);
        EXPECT_EQ(s.a, c.want.a) << c.fovDeg;
        EXPECT_EQ(s.b, c.want.b) << c.fovDeg;
        EXPECT_EQ(s.c, c.want.c) << c.fovDeg;
    }
}

TEST(MilkyWay, RegionFileRefusesDamageAndAcceptsNoRegions)
{
    SkyFigureList regions;
    const uint8_t none[] = {0};
    EXPECT_TRUE(ReadMilkyWayFile(none, 1, regions, nullptr));
    EXPECT_TRUE(regions.empty());
    // One region whose offset points past the end, then before the item area.
    std::vector<uint8_t> bad(1 + kMilkyWayIndexEntryBytes, 0);
    bad[0] = 1;
    bad[1] = 1;
    bad[5] = 200;
    std::string why;
    EXPECT_FALSE(ReadMilkyWayFile(bad.data(), bad.size(), regions, &why));
    bad[5] = 3;
    EXPECT_FALSE(ReadMilkyWayFile(bad.data(), bad.size(), regions, &why));
    EXPECT_FALSE(ReadMilkyWayFile(bad.data(), 10, regions, &why));  // index cut short

    // One empty region with its corners at (0, 0), then one corner's declination or
    // right ascension off the sky.
    std::vector<uint8_t> one(1 + kMilkyWayIndexEntryBytes + 1, 0);
    one[0] = 1;
    one[5] = uint8_t(1 + kMilkyWayIndexEntryBytes);  // the items start right after the index
    ASSERT_TRUE(ReadMilkyWayFile(one.data(), one.size(), regions, &why)) << why;
    EXPECT_EQ(regions.size(), 1u);
    auto withCorner = [&](size_t field, double value) {
        std::vector<uint8_t> b = one;
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for (int k = 0; k < 8; ++k)
            b[6 + 8 * field + size_t(k)] = uint8_t(bits >> (56 - 8 * k));
        return b;
    };
    for (auto [field, value] : {std::pair<size_t, double>{1, 1.66e21}, {1, 90.5}, {2, -361.0}, {7, std::nan("")}}) {
        const std::vector<uint8_t> b = withCorner(field, value);
        EXPECT_FALSE(ReadMilkyWayFile(b.data(), b.size(), regions, &why)) << field << " " << value;
    }
    const std::vector<uint8_t> edge = withCorner(1, -90.0);
    EXPECT_TRUE(ReadMilkyWayFile(edge.data(), edge.size(), regions, &why)) << why;
}

}  // namespace

namespace {
std::vector<std::string> g_said;
void Say(const char* text) { g_said.push_back(text); }
const char* NowhereResolver(const char* virtualPath)
{
    static std::string path;
    path = std::string("/nonexistent-nimbolux-data/") + virtualPath;
    return path.c_str();
}
}  // namespace

// A data file that is not there is said to be missing, not damaged.
TEST(MilkyWay, AMissingRegionFileOrFigureFileIsSaidToBeMissing)
{
    FW_SetMediaResolver(&NowhereResolver);
    g_said.clear();
    MilkyWayRegions mw;
    LoadMilkyWayRegions(mw, ":CATALOGS:MILKYWAY.DAT", Say);
    ConstellationPictureSet set;
    LoadConstellationPictureSet(set, Say);
    FW_SetMediaResolver(nullptr);
    ASSERT_EQ(g_said.size(), 2u);
    EXPECT_EQ(g_said[0], "Can't open file :CATALOGS:MILKYWAY.DAT");
    EXPECT_EQ(g_said[1], "'CONSTELL.DAT'\nFile not found");
}

// Golden-picture comparison: tolerance per channel, fraction of pixels, sizes,
// the update switch and the picture written when they differ.
#include "platform/afx.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(GoldenPicture, ToleranceSizeAndUpdate)
{
    const auto dir = std::filesystem::path(NX_BUILD_DIR) / "tests" / "golden_selftest";
    std::filesystem::create_directories(dir);
    const std::string golden = (dir / "g.png").string(), actual = (dir / "actual.png").string();
    std::filesystem::remove(golden);
    std::filesystem::remove(actual);
    std::vector<DWORD> pic(10 * 10, 0x203040);
    std::string why;
    EXPECT_FALSE(NXCompareWithGolden(pic, 10, 10, golden.c_str(), 2, 0.0, nullptr, &why));
    EXPECT_NE(why.find("NX_UPDATE_GOLDEN"), std::string::npos);

    setenv("NX_UPDATE_GOLDEN", "1", 1);
    EXPECT_TRUE(NXCompareWithGolden(pic, 10, 10, golden.c_str(), 2, 0.0));
    unsetenv("NX_UPDATE_GOLDEN");

    struct Case {
        int changed;  // pixels changed
        DWORD value;  // their new value
        double maxFraction;
        bool match;
    } cases[] = {
        {0, 0, 0.0, true},
        {5, 0x213142, 0.0, true},    // within 2 on every channel
        {5, 0x203043, 0.0, false},   // blue off by 3
        {5, 0x203043, 0.05, true},   // 5% allowed
        {6, 0x203043, 0.05, false},  // 6% is too many
    };
    for (const Case& c : cases) {
        auto p = pic;
        for (int i = 0; i < c.changed; ++i)
            p[i * 7] = c.value;
        EXPECT_EQ(bool(NXCompareWithGolden(p, 10, 10, golden.c_str(), 2, c.maxFraction, actual.c_str())), c.match)
            << c.changed << " " << c.maxFraction;
    }
    EXPECT_TRUE(std::filesystem::exists(actual));  // written by the failing comparisons
    EXPECT_FALSE(NXCompareWithGolden(pic, 5, 20, golden.c_str(), 255, 1.0, nullptr, &why));
    EXPECT_NE(why.find("size"), std::string::npos);
    EXPECT_FALSE(NXCompareWithGolden(pic, 10, 11, golden.c_str(), 255, 1.0));  // pixel count does not fit
}

}  // namespace

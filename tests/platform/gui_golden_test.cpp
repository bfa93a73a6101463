// Golden-picture comparison: tolerance per channel, differences counted against the
// golden's lit pixels, nearly uniform goldens refused, sizes, the update switch and the
// picture written when they differ.
#include "platform/afx.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A 40 x 40 black picture with 20 lit pixels (1.25%), as sparse as a star field.
std::vector<DWORD> StarField()
{
    std::vector<DWORD> pic(40 * 40, 0x000000);
    for (int i = 0; i < 20; ++i)
        pic[size_t(i) * 79 + 3] = 0x203040;
    return pic;
}

struct GoldenPicture : ::testing::Test {
    std::filesystem::path dir;
    std::string golden, actual;
    void SetUp() override
    {
        dir = MakeTestFolder("nx_golden_");
        ASSERT_FALSE(dir.empty());
        golden = (dir / "g.png").string();
        actual = (dir / "actual.png").string();
    }
    void TearDown() override
    {
        unsetenv("NX_UPDATE_GOLDEN");
        std::filesystem::remove_all(dir);
    }
    BOOL Record(const std::vector<DWORD>& pic, int w, int h, std::string* why = nullptr)
    {
        setenv("NX_UPDATE_GOLDEN", "1", 1);
        const BOOL ok = NXCompareWithGolden(pic, w, h, golden.c_str(), 2, 0.0, nullptr, why);
        unsetenv("NX_UPDATE_GOLDEN");
        return ok;
    }
};

TEST_F(GoldenPicture, DifferencesCountAgainstTheLitPixels)
{
    const std::vector<DWORD> pic = StarField();
    std::string why;
    EXPECT_FALSE(NXCompareWithGolden(pic, 40, 40, golden.c_str(), 2, 0.0, nullptr, &why));
    EXPECT_NE(why.find("NX_UPDATE_GOLDEN"), std::string::npos);
    ASSERT_TRUE(Record(pic, 40, 40));

    struct Case {
        int changed;  // lit pixels changed
        DWORD value;  // their new value
        double maxFraction;
        bool match;
    } cases[] = {
        {0, 0, 0.0, true},
        {2, 0x213142, 0.0, true},    // within 2 on every channel
        {2, 0x203043, 0.0, false},   // blue off by 3
        {2, 0x203043, 0.1, true},    // 2 of 20 lit pixels: 10% allowed
        {3, 0x203043, 0.1, false},   // 15% is too many, though 0.2% of the picture
        {20, 0x000000, 0.5, false},  // a blank frame
        {1, 0x000000, 0.01, false},  // one star gone
    };
    for (const Case& c : cases) {
        auto p = pic;
        for (int i = 0; i < c.changed; ++i)
            p[size_t(i) * 79 + 3] = c.value;
        EXPECT_EQ(bool(NXCompareWithGolden(p, 40, 40, golden.c_str(), 2, c.maxFraction, actual.c_str())), c.match)
            << c.changed << " " << c.maxFraction;
    }
    // A pixel lit where the golden has background counts too.
    auto extra = pic;
    for (int i = 0; i < 3; ++i)
        extra[size_t(i) * 41 + 20] = 0xFFFFFF;
    EXPECT_FALSE(NXCompareWithGolden(extra, 40, 40, golden.c_str(), 2, 0.1, actual.c_str(), &why));
    EXPECT_NE(why.find("3 pixels differ"), std::string::npos) << why;
    EXPECT_TRUE(std::filesystem::exists(actual));  // written by the failing comparisons
}

TEST_F(GoldenPicture, NearlyUniformGoldenIsRefused)
{
    // 1 lit pixel of 1600 is under the 0.1% floor: neither recorded nor compared with.
    std::vector<DWORD> blank(40 * 40, 0x102030);
    std::string why;
    EXPECT_FALSE(Record(blank, 40, 40, &why));
    EXPECT_NE(why.find("nearly uniform"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(golden));
    blank[5] = 0xFFFFFF;
    EXPECT_FALSE(Record(blank, 40, 40));
    blank[6] = 0xFFFFFF;  // 2 of 1600 lit: enough
    EXPECT_TRUE(Record(blank, 40, 40));

    // The lit pixels are measured with the comparison's tolerance: under a tolerance of
    // 70 the star field's pixels (64 at most from black) are background, and the golden
    // is refused when compared with, whatever the picture.
    ASSERT_TRUE(Record(StarField(), 40, 40));
    EXPECT_FALSE(NXCompareWithGolden(StarField(), 40, 40, golden.c_str(), 70, 1.0, nullptr, &why));
    EXPECT_NE(why.find("nearly uniform"), std::string::npos) << why;
    EXPECT_TRUE(NXCompareWithGolden(StarField(), 40, 40, golden.c_str(), 60, 0.0));
}

TEST_F(GoldenPicture, SizesMustAgree)
{
    const std::vector<DWORD> pic = StarField();
    ASSERT_TRUE(Record(pic, 40, 40));
    std::string why;
    EXPECT_FALSE(NXCompareWithGolden(pic, 20, 80, golden.c_str(), 255, 1.0, nullptr, &why));
    EXPECT_NE(why.find("size"), std::string::npos);
    EXPECT_FALSE(NXCompareWithGolden(pic, 40, 41, golden.c_str(), 255, 1.0));  // pixel count does not fit
}

}  // namespace

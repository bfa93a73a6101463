// The default settings file the build writes.
#include "app/docstate.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

TEST(DefaultSettings, ShowsTheSkyOfTheHomePlace)
{
    std::ifstream in(std::string(NX_BUILD_DIR) + "/Default.NX3", std::ios::binary);
    ASSERT_TRUE(in) << "build the data first (nx_data)";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kSettingsFileSize);
    DisplaySettings d;
    SettingsFileBody b;
    ASSERT_EQ(DecodeSettingsFile(bytes.data(), bytes.size(), d, b), SettingsReadResult::Ok);
    EXPECT_EQ(d.m_starsOn, 1);
    EXPECT_EQ(d.m_starFaintLimit, 85);
    EXPECT_EQ(d.m_starSpectralRange[0], 10);
    EXPECT_EQ(d.m_starSpectralRange[1], 80);
    EXPECT_EQ(d.m_starLuminosityRange[1], 7);
    EXPECT_EQ(d.m_constellationsOn, 1);
    EXPECT_EQ(d.m_constellationPatterns, 1);
    EXPECT_NE(d.m_constellationNames, 0);
    EXPECT_EQ(d.m_planetsOn, 1);
    EXPECT_EQ(d.m_moonsOn, 1);
    EXPECT_NE(d.m_bodyDisplayMode[9], 0);
    EXPECT_NE(d.m_bodyDisplayMode[10], 0);
    EXPECT_EQ(b.m_positionType, 0);
    EXPECT_EQ(b.m_ownerType, 6);
    EXPECT_EQ(b.m_ownerIndex, 2);
}

// The default settings file the build writes.
#include "app/defaultsettings.h"
#include "app/docstate.h"
#include "framework/codes.h"
#include "sky/nonstellars.h"
#include <cstring>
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
    // A daytime start shows the blue sky.
    EXPECT_EQ(d.m_naturalSkyColor, 1);
    // The planets and the Moon in display mode 3 (a sprite while small, a picture or a
    // globe when larger), lit from the Sun.
    for (int body = 0; body <= 9; ++body)
        EXPECT_EQ(d.m_bodyDisplayMode[body], 3) << "body " << body;
    EXPECT_EQ(d.m_planetPhases, 1);
    EXPECT_EQ(d.m_moonPhases, 1);
    // The compass points on; the constellation pictures and their outlines off (10 and
    // more draws them); the names in full Latin ("Orion"), shown.
    EXPECT_EQ(d.m_localCompass, 1);
    EXPECT_LT(d.m_constellationImages, 10);
    EXPECT_EQ(d.m_constellationNames, 11);
    // The deep sky: every class of clusters, galaxies and nebulae to the faintest Messier
    // object (M 91, magnitude 10.2), shown and labelled.
    EXPECT_EQ(d.m_deepSkyOn, 1);
    for (int c = kDcOpenCluster; c <= kDcDarkNebula; ++c)
        EXPECT_EQ(d.m_deepSkyClassOn[c], 1) << "class " << c;
    for (int16_t group : d.m_deepSkyGroupStyle)
        EXPECT_TRUE(group & kDsGroupShown);
    EXPECT_LE(d.m_deepSkyMagnitudeRange[0], 20);
    EXPECT_GE(d.m_deepSkyMagnitudeRange[1], 122);
    EXPECT_GE(d.m_deepSkyLabelLimit, 122);
    EXPECT_NE(d.m_deepSkyLabels, 0);
    // The arrow keys turn the view.
    EXPECT_EQ(b.m_controlledQuantity, ControlledQuantity::Direction);
    // The program starts with the same display settings when the file cannot be read.
    const std::vector<uint8_t> builtIn = BuiltInDefaultSettings();
    DisplaySettings bd;
    SettingsFileBody bb;
    ASSERT_EQ(DecodeSettingsFile(builtIn.data(), builtIn.size(), bd, bb), SettingsReadResult::Ok);
    EXPECT_EQ(std::memcmp(&bd, &d, sizeof d), 0);
}

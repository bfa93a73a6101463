// The default settings file the build writes.
#include "document/defaultsettings.h"
#include "document/docstate.h"
#include "framework/codes.h"
#include "sky/nonstellars.h"
#include "tests/support/run_command.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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

namespace {
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(DefaultSettings, TheToolThatWritesThemNeitherReadsNorTouchesTheUsersSettings)
{
    const std::filesystem::path tool = std::filesystem::path(NX_BUILD_DIR) / "nx_make_default_settings";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "the tool has not been built";
    // A user whose settings put home at 100 deg E, 10 deg S.
    std::string folder = ::testing::TempDir() + "/nx_user_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::filesystem::path config = std::filesystem::path(folder) / "config" / "nimbolux";
    std::filesystem::create_directories(config);
    const std::string settings = "[Nimbolux 3]\nPreferences Location=100 0 1 10 0 1 0\n";
    std::ofstream(config / "TOLVAR.INI") << settings;
    const std::string out = folder + "/Default.NX3";
    RunCommand("HOME='" + folder + "' XDG_CONFIG_HOME='" + folder + "/config' XDG_DATA_HOME='" + folder +
               "/data' '" + tool.string() + "' '" + out + "' 2>&1");

    const std::string written = ReadAll(out);
    DisplaySettings d, bd;
    SettingsFileBody b, bb;
    ASSERT_EQ(DecodeSettingsFile(reinterpret_cast<const uint8_t*>(written.data()), written.size(), d, b),
              SettingsReadResult::Ok);
    const std::vector<uint8_t> builtIn = BuiltInDefaultSettings();   // this test's own, empty settings
    ASSERT_EQ(DecodeSettingsFile(builtIn.data(), builtIn.size(), bd, bb), SettingsReadResult::Ok);
    EXPECT_EQ(b.m_positionValue[0], bb.m_positionValue[0]);
    EXPECT_EQ(b.m_positionValue[1], bb.m_positionValue[1]);
    // The user's folders are as they were: the settings file alone, unchanged.
    EXPECT_EQ(ReadAll(config / "TOLVAR.INI"), settings);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        left.push_back(e.path().string().substr(folder.size()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"/Default.NX3", "/config", "/config/nimbolux",
                                              "/config/nimbolux/TOLVAR.INI"}));
    std::filesystem::remove_all(folder);
}

// The settings fuzzer's seed is the program's default settings file as today's writer
// writes it (a file written before the view's direction angles became those of the
// equator of date holds the view's centre in J2000, and differs).
TEST(DefaultSettings, TheSettingsFuzzersSeedIsTheDefaultFileOfToday)
{
    const std::filesystem::path seed =
        std::filesystem::path(NX_TEST_DATA) / ".." / "fuzz" / "seeds" / "fuzz_settings" / "Default.NX3";
    std::ifstream in(seed, std::ios::binary);
    ASSERT_TRUE(in.good()) << seed;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, BuiltInDefaultSettings()) << seed << " was written by an earlier writer: write it anew";
}

// Star files that are damaged: one message names the file, and what is sound still draws.
#include "sky/stars.h"
#include "sky/stars_file.h"
#include "framework/displaysettings.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_reports;
void Record(const char* text) { g_reports.push_back(text); }

std::vector<uint8_t> ReadBuilt(const char* name)
{
    std::ifstream in(fs::path(NX_BUILD_DIR) / "CATALOGS" / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Random(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return v;
}

struct DamagedStars : ::testing::Test {
    fs::path dir;
    DisplaySettings own{};
    void (*savedReport)(const char*) = nullptr;
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "nx_stars_damage_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        Write("NAMES.BIN", {});
        savedReport = T_Stars::s_report;
        T_Stars::s_report = Record;
        g_reports.clear();
        // Bright stars to magnitude 6 of every class, from the bright file.
        std::memset(&own, 0, sizeof own);
        own.m_starsOn = 1;
        own.m_starCatalogue = 14;
        own.m_starDrawMode = 1;
        own.m_starFaintLimit = 80;
        own.m_starSpectralRange[0] = 10;
        own.m_starSpectralRange[1] = 80;
        own.m_starLuminosityRange[1] = 7;
        own.m_starUndefinedFlags = 3;
    }
    void TearDown() override
    {
        T_Stars::s_report = savedReport;
        fs::remove_all(dir);
    }
    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Loads the folder's bright file and counts the stars a walk of the given zones finds.
    int Walk(const std::vector<int>& zones = {})
    {
        T_Stars layer;
        layer.SetCatalogueFolder(dir.string());
        layer.SetUserStarFile((dir / "none.ctl").string());
        layer.SetSettingsBlock(&own.m_starsOn);
        EXPECT_EQ(layer.LoadCatalogue(), 1);
        int16_t flags[kStarZoneCount];
        for (int z = 0; z < kStarZoneCount; ++z)
            flags[z] = zones.empty() ? 1 : 0;
        for (int z : zones)
            flags[z] = 1;
        StarWalk walk;
        StarRecord r;
        Vector3 d;
        int n = 0;
        while (layer.NextStar(flags, walk, r, d))
            ++n;
        return n;
    }
};

}  // namespace

TEST_F(DamagedStars, ADamagedBrightFileIsSaidOnceAndItsSoundZonesStillDraw)
{
    const std::vector<uint8_t> whole = ReadBuilt("ST_RAM_3.DAT");
    ASSERT_GT(whole.size(), size_t(kStarIndexSize)) << "build the data first (nx_data)";
    Write("ST_RAM_3.DAT", whole);
    const int all = Walk();
    const int lost = Walk({5, kStarZoneCount - 1});
    ASSERT_TRUE(g_reports.empty()) << g_reports[0];
    ASSERT_GT(lost, 0);

    // Zone 5 points past the records, and the file ends half-way through its last record:
    // the last zone no longer fits either.
    std::vector<uint8_t> damaged = whole;
    damaged[6 * 5] = 0x7F;
    damaged.resize(damaged.size() - kStarRecordSize / 2);
    Write("ST_RAM_3.DAT", damaged);
    EXPECT_EQ(Walk(), all - lost);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].rfind("'ST_RAM_3.DAT'\nFile damaged (", 0), 0u) << g_reports[0];
    EXPECT_NE(g_reports[0].find("2 of 242 sky zones"), std::string::npos) << g_reports[0];

    // Files of which nothing can be used: one message each, no stars, no failure.
    const std::vector<std::vector<uint8_t>> useless = {Random(kStarIndexSize + 100 * kStarRecordSize, 3),
                                                       Random(100, 4), {}};
    for (const auto& bytes : useless) {
        Write("ST_RAM_3.DAT", bytes);
        g_reports.clear();
        EXPECT_EQ(Walk(), 0) << bytes.size();
        ASSERT_EQ(g_reports.size(), 1u) << bytes.size();
        EXPECT_EQ(g_reports[0].rfind("'ST_RAM_3.DAT'\nFile damaged (", 0), 0u) << g_reports[0];
    }
}

TEST_F(DamagedStars, UnreadableNamesAreSaidOnceAndNoGarbageIsShown)
{
    Write("ST_RAM_3.DAT", ReadBuilt("ST_RAM_3.DAT"));
    std::vector<uint8_t> names = ReadBuilt("NAMES.BIN");
    ASSERT_GE(names.size(), size_t(26 * 10)) << "build the data first (nx_data)";
    std::fill(names.begin() + 2 * 26, names.begin() + 3 * 26, uint8_t(0x01));   // control bytes
    std::fill(names.begin() + 5 * 26, names.begin() + 6 * 26, uint8_t('A'));    // no end
    Write("NAMES.BIN", names);
    T_Stars layer;
    layer.SetCatalogueFolder(dir.string());
    layer.SetUserStarFile((dir / "none.ctl").string());
    EXPECT_EQ(layer.LoadCatalogue(), 1);
    EXPECT_EQ(layer.LoadCatalogue(), 1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "'NAMES.BIN'\nFile damaged: 2 of " + std::to_string(names.size() / 26) +
                                " star names cannot be read and are not shown");
    EXPECT_EQ(layer.NameCount(), int(names.size() / 26));
}

TEST_F(DamagedStars, AFolderOrAPipeWhereAFileShouldBeIsNoFile)
{
    // A folder in the bright file's place: said once, nothing read, no failure.
    fs::create_directory(dir / "ST_RAM_3.DAT");
    {
        T_Stars layer;
        layer.SetCatalogueFolder(dir.string());
        layer.SetUserStarFile((dir / "none.ctl").string());
        EXPECT_EQ(layer.LoadCatalogue(), 0);
        EXPECT_EQ(layer.LoadCatalogue(), 0);
    }
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "'ST_RAM_3.DAT'\nFile not found");
    // A pipe or a folder as the user's star file is never opened: no stars of the user's,
    // and no waiting for a writer that never comes.
    fs::remove(dir / "ST_RAM_3.DAT");
    Write("ST_RAM_3.DAT", ReadBuilt("ST_RAM_3.DAT"));
    ASSERT_EQ(::mkfifo((dir / "user_Stars.ctl").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.ctl");
    for (const char* user : {"user_Stars.ctl", "folder.ctl"}) {
        T_Stars layer;
        layer.SetCatalogueFolder(dir.string());
        layer.SetUserStarFile((dir / user).string());
        EXPECT_EQ(layer.LoadCatalogue(), 1) << user;
    }
}

TEST_F(DamagedStars, ADamagedDeepFileIsSaidOnceAndTheBrightStarsStillDraw)
{
    const std::vector<uint8_t> whole = ReadBuilt("ST_RAM_3.DAT");
    ASSERT_GT(whole.size(), size_t(kStarIndexSize)) << "build the data first (nx_data)";
    Write("ST_RAM_3.DAT", whole);
    // The faint stars of the Hipparcos file come first, then the bright file's: with a
    // sound Hipparcos file of no stars, only the bright file's.
    own.m_starCatalogue = 2;
    own.m_starFaintLimit = 95;
    Write("ST_HIP.SPH", std::vector<uint8_t>(kStarIndexSize, 0));
    const int bright = Walk();
    ASSERT_GT(bright, 0);
    ASSERT_TRUE(g_reports.empty()) << g_reports[0];
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> gaps(kStarIndexSize + 10 * kStarHipRecordSize, 0);
    gaps[6 * 3 + 5] = 4;  // zone 3 holds records 0..3, zone 4 starts again at 0 below
    gaps[6 * 4 + 5] = 6;
    const Case cases[] = {
        {"random bytes", Random(kStarIndexSize + 1000 * kStarHipRecordSize, 9)},
        {"zones that do not cover the records", gaps},
        {"part of a record", std::vector<uint8_t>(kStarIndexSize + kStarHipRecordSize / 2, 0)},
    };
    for (const Case& c : cases) {
        Write("ST_HIP.SPH", c.bytes);
        g_reports.clear();
        EXPECT_EQ(Walk(), bright) << c.name;
        ASSERT_EQ(g_reports.size(), 1u) << c.name;
        EXPECT_EQ(g_reports[0].rfind("'ST_HIP.SPH'\nFile damaged (", 0), 0u) << c.name << ": " << g_reports[0];
    }
}

// The element files of the asteroids and comets as outside input: a record that cannot be
// an orbit makes the file unusable instead of drawing random bytes as orbits.
#include "sky/smallbody_file.h"
#include "sky/sky.h"

#include "framework/fw.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// A sound elliptic record (the elements of a main-belt asteroid).
SmallBodyElementRecord Sound()
{
    SmallBodyElementRecord r{};
    r.size = 2.77f;
    r.e = 0.0785f;
    r.P[0] = 1.0f;
    r.Q[1] = 1.0f;
    r.n = 771.0f;
    r.m0 = 1.5f;
    r.diameter = 939.4f;
    r.epochDay = 2459800;
    r.epochFraction = 0.5;
    return r;
}

}  // namespace

TEST(SmallBodyFiles, ARecordIsAnOrbitOnlyWithEveryElementInRange)
{
    EXPECT_TRUE(SmallBodyRecordIsSound(Sound()));
    struct Case {
        const char* what;
        void (*damage)(SmallBodyElementRecord&);
    } cases[] = {
        {"size not a number", [](SmallBodyElementRecord& r) { r.size = std::numeric_limits<float>::quiet_NaN(); }},
        {"no size", [](SmallBodyElementRecord& r) { r.size = 0; }},
        {"negative eccentricity", [](SmallBodyElementRecord& r) { r.e = -0.1f; }},
        {"endless eccentricity", [](SmallBodyElementRecord& r) { r.e = std::numeric_limits<float>::infinity(); }},
        {"axis not of unit length", [](SmallBodyElementRecord& r) { r.P[0] = 3.0f; }},
        {"axis of nothing", [](SmallBodyElementRecord& r) { r.Q[1] = 0.0f; }},
        {"negative motion", [](SmallBodyElementRecord& r) { r.n = -1.0f; }},
        {"anomaly huge", [](SmallBodyElementRecord& r) { r.m0 = 3e38f; }},
        {"negative diameter", [](SmallBodyElementRecord& r) { r.diameter = -5.0f; }},
        {"epoch before the time range", [](SmallBodyElementRecord& r) { r.epochDay = -2145960169; }},
        {"epoch fraction huge", [](SmallBodyElementRecord& r) { r.epochFraction = 4e307; }},
    };
    for (const Case& c : cases) {
        SmallBodyElementRecord r = Sound();
        c.damage(r);
        EXPECT_FALSE(SmallBodyRecordIsSound(r)) << c.what;
    }
}

TEST(SmallBodyFiles, TheBuiltElementFilesHoldOnlyOrbits)
{
    for (const char* name : {"AST_SPH.DAT", "COM_SPH.DAT"}) {
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / name, std::ios::binary);
        if (!in)
            GTEST_SKIP() << name << " has not been built";
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size() % kSmallBodyRecordSize, 0u);
        for (size_t at = 0; at < bytes.size(); at += kSmallBodyRecordSize) {
            SmallBodyElementRecord r;
            DecodeSmallBodyRecord(bytes.data() + at, r);
            ASSERT_TRUE(SmallBodyRecordIsSound(r)) << name << " record " << at / kSmallBodyRecordSize;
        }
    }
}

namespace {

std::vector<std::string> g_told;
std::string g_folder;

const char* InFolder(const char* virtualPath)
{
    static std::string path;
    const std::string v = virtualPath;
    path = g_folder + "/" + v.substr(v.find(':') + 1);
    return path.c_str();
}

}  // namespace

TEST(SmallBodyFiles, AMissingOrDamagedElementFileIsToldOnceByName)
{
    std::string folder = ::testing::TempDir() + "/nx_elements_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    g_folder = folder;
    FW_SetMediaResolver(InFolder);
    g_SkySceneServices.catalogueProblem = [](const char* text) { g_told.push_back(text); };
    std::vector<uint8_t> sound(kSmallBodyRecordSize);
    {
        // The built file's first record, or (before the data is built) none.
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "AST_SPH.DAT", std::ios::binary);
        in.read(reinterpret_cast<char*>(sound.data()), std::streamsize(sound.size()));
        if (!in)
            sound.clear();
    }
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        bool written;
        const char* said;
    };
    std::vector<uint8_t> secondBad = sound;
    secondBad.resize(sound.size() + kSmallBodyRecordSize, 0xFF);   // floats that are no numbers
    const Case cases[] = {
        {"AST_SPH.DAT", {}, false, "'AST_SPH.DAT'\nCan't open file"},
        {"COM_SPH.DAT", std::vector<uint8_t>(kSmallBodyRecordSize + 3), true,
         "'COM_SPH.DAT'\nFile damaged: not a whole number of orbit records"},
        {"COM_SPH.DAT", std::vector<uint8_t>(kSmallBodyRecordSize), true,
         "'COM_SPH.DAT'\nFile damaged: record 1 holds no orbit"},
        {"AST_SPH.DAT", secondBad, true,
         sound.empty() ? "'AST_SPH.DAT'\nFile damaged: record 1 holds no orbit"
                       : "'AST_SPH.DAT'\nFile damaged: record 2 holds no orbit"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder + "/" + c.file);
        if (c.written)
            std::ofstream(folder + "/" + c.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        g_told.clear();
        bool reported = false;   // one flag a file for the session
        std::vector<SmallBodyElementRecord> records;
        const std::string virtualPath = std::string("CATALOGS:") + c.file;
        EXPECT_FALSE(LoadElementRecords(virtualPath.c_str(), c.file, records, reported)) << c.said;
        EXPECT_FALSE(LoadElementRecords(virtualPath.c_str(), c.file, records, reported)) << c.said;
        EXPECT_TRUE(records.empty());
        ASSERT_EQ(g_told.size(), 1u) << c.said;
        EXPECT_EQ(g_told[0].rfind(c.said, 0), 0u) << g_told[0];
    }
    g_SkySceneServices.catalogueProblem = nullptr;
    FW_SetMediaResolver(nullptr);
    std::filesystem::remove_all(folder);
}

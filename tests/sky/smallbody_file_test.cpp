// The element files of the asteroids and comets as outside input: a record that cannot be
// an orbit makes the file unusable instead of drawing random bytes as orbits.
#include "sky/smallbody_file.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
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
    // The braces zero every field, so the components of P and Q not set below stay 0. P is then
    // (1, 0, 0) and Q (0, 1, 0), each of length 1.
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
    // The undamaged record has to pass first. Otherwise a refusal in the table below could come
    // from the base record and not from the one field a case changes.
    EXPECT_TRUE(SmallBodyRecordIsSound(Sound()));
    // Each case spoils a single field. The anomaly of 3e38 and the epoch fraction of 4e307 are
    // still finite numbers, so a check for NaN and infinity alone would let them through; they
    // need a limit on size.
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
        // A fresh copy for each case keeps the damage of one from hiding whether the next is
        // noticed.
        SmallBodyElementRecord r = Sound();
        c.damage(r);
        EXPECT_FALSE(SmallBodyRecordIsSound(r)) << c.what;
    }
}

TEST(SmallBodyFiles, TheBuiltElementFilesHoldOnlyOrbits)
{
    for (const char* name : {"AST_SPH.DAT", "COM_SPH.DAT"}) {
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / name, std::ios::binary);
        // The skip returns from the whole test, so when the first file is absent the second is not
        // looked at either.
        if (!in)
            GTEST_SKIP() << name << " has not been built";
        // The extra parentheses round the first iterator keep this line from being parsed as the
        // declaration of a function.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The loop below steps by whole records and decodes from a bare pointer, so a remainder
        // would make the last step read past the end of the buffer. An empty file passes with no
        // records.
        ASSERT_EQ(bytes.size() % kSmallBodyRecordSize, 0u);
        for (size_t at = 0; at < bytes.size(); at += kSmallBodyRecordSize) {
            SmallBodyElementRecord r;
            DecodeSmallBodyRecord(bytes.data() + at, r);
            // The record number printed here counts from 0, while the loader's own messages,
            // tested below, count from 1.
            ASSERT_TRUE(SmallBodyRecordIsSound(r)) << name << " record " << at / kSmallBodyRecordSize;
        }
    }
}

namespace {

// The problem hook below captures nothing and InFolder is a plain function, so both reach the
// running test through these two variables.
std::vector<std::string> g_told;
std::string g_folder;

// Stands in for the media resolver: the part up to the colon is replaced by the test folder, so
// "CATALOGS:AST_SPH.DAT" becomes g_folder + "/AST_SPH.DAT". The string is static because the
// caller gets a bare pointer into it; the pointer holds only until the next call.
const char* InFolder(const char* virtualPath)
{
    static std::string path;
    const std::string v = virtualPath;
    // Without a colon, find gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    path = g_folder + "/" + v.substr(v.find(':') + 1);
    return path.c_str();
}

}  // namespace

TEST(SmallBodyFiles, AMissingOrDamagedElementFileIsToldOnceByName)
{
    std::string folder = ::testing::TempDir() + "/nx_elements_XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so g_folder can be set only after it.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    g_folder = folder;
    FW_SetMediaResolver(InFolder);
    g_SkySceneServices.catalogueProblem = [](const char* text) { g_told.push_back(text); };
    std::vector<uint8_t> sound(kSmallBodyRecordSize);
    {
        // The built file's first record, or (before the data is built) none.
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "AST_SPH.DAT", std::ios::binary);
        in.read(reinterpret_cast<char*>(sound.data()), std::streamsize(sound.size()));
        // The stream fails both when the file could not be opened and when it holds less than one
        // record. Either way the buffer is emptied, so no partial record is used.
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
    // With a sound record in front, the bad one is record 2. When sound is empty, the resize
    // leaves just the 0xFF record, which is then record 1; the last case picks its message by the
    // same test.
    secondBad.resize(sound.size() + kSmallBodyRecordSize, 0xFF);   // floats that are no numbers
    // The cases cover no file at all, three bytes beyond a whole record, a record of zeros
    // (refused for its size of 0, among other things) and a bad record at the end.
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
        // Two cases share each file name, so what an earlier one wrote is removed first. The case
        // that writes nothing depends on this to find no file.
        std::filesystem::remove(folder + "/" + c.file);
        if (c.written)
            std::ofstream(folder + "/" + c.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        g_told.clear();
        bool reported = false;   // one flag a file for the session
        std::vector<SmallBodyElementRecord> records;
        const std::string virtualPath = std::string("CATALOGS:") + c.file;
        // Loading runs twice with the same flag. Both calls must fail and leave no records, but
        // only the first may tell, which the count of one message checks.
        EXPECT_FALSE(LoadElementRecords(virtualPath.c_str(), c.file, records, reported)) << c.said;
        EXPECT_FALSE(LoadElementRecords(virtualPath.c_str(), c.file, records, reported)) << c.said;
        EXPECT_TRUE(records.empty());
        ASSERT_EQ(g_told.size(), 1u) << c.said;
        // Searching backwards from position 0 matches only at the start, so the message may go on
        // after the expected text.
        EXPECT_EQ(g_told[0].rfind(c.said, 0), 0u) << g_told[0];
    }
    g_SkySceneServices.catalogueProblem = nullptr;
    FW_SetMediaResolver(nullptr);
    std::filesystem::remove_all(folder);
}

// The files of a catalogue that hold one record a body: which of them was cut (or grew) is
// the one whose count differs from the count most of them hold; a file that was not
// counted (missing, not whole records) takes no part.
TEST(SmallBodyFiles, TheCutFileIsTheOneWhoseCountTheOthersDoNotHold)
{
    // With 7098, 3549 and 7098, two files agree and B alone is blamed. With 7098, -1 and 3549, B
    // is left out and the remaining two differ without a majority, so both are named. A count of 0
    // takes part like any other; only -1 stands for a file not counted.
    struct Case {
        long elements, names, descriptions;
        const char* said;   // empty: they agree
    } cases[] = {
        {7098, 7098, 7098, ""},
        {7098, 3549, 7098, "'B'\nFile damaged: 3549 records, where the other files of the catalogue hold 7098."},
        {3549, 7098, 7098, "'A'\nFile damaged: 3549 records, where the other files of the catalogue hold 7098."},
        {7098, 7098, 9000, "'C'\nFile damaged: 9000 records, where the other files of the catalogue hold 7098."},
        {7098, -1, 7098, ""},
        {7098, -1, 3549, "'A', 'C'\nFile damaged: 7098, 3549 records, where each file should hold one record a body."},
        {1, 2, 3, "'A', 'B', 'C'\nFile damaged: 1, 2, 3 records, where each file should hold one record a body."},
        {0, 7098, 7098, "'A'\nFile damaged: 0 records, where the other files of the catalogue hold 7098."},
    };
    for (const Case& c : cases) {
        const CatalogueFileCount files[] = {{"A", c.elements}, {"B", c.names}, {"C", c.descriptions}};
        EXPECT_EQ(CatalogueCountsDisagree(files, 3), c.said) << c.elements << " " << c.names << " " << c.descriptions;
    }
}

// A catalogue file cut to half its size, on a record's boundary, is told once by its name
// as a cut star file is: the asteroids' names (the asteroids still draw) and the comets'
// element sets (which can no longer be paired with their names: the layer stays empty, and
// no other file is blamed).
TEST(SmallBodyFiles, ACatalogueFileCutToHalfIsToldOnceByName)
{
    namespace fs = std::filesystem;
    const fs::path built(NX_BUILD_DIR);
    if (!fs::exists(built / "CATALOGS" / "AST_SPH.DAT") || !fs::exists(built / "INDEX" / "FCOMNAM.IDX"))
        GTEST_SKIP() << "the catalogues have not been built";
    std::string folder = ::testing::TempDir() + "/nx_cut_catalogues_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    g_folder = folder;
    // Files from both source folders go side by side into one, because InFolder drops the folder
    // prefix.
    for (const char* name : {"AST_SPH.DAT", "AST_ND.DAT", "AST_DESC.DAT", "COM_SPH.DAT", "COM_DIDX.DAT", "COM_DESC.DAT"})
        fs::copy_file(built / "CATALOGS" / name, fs::path(folder) / name);
    fs::copy_file(built / "INDEX" / "FCOMNAM.IDX", fs::path(folder) / "FCOMNAM.IDX");
    // Half of the records, whole.
    auto cut = [&](const char* name, size_t recordSize) {
        // Returns the records kept and the records there were. The division rounds down: 7 records
        // become 3, and the file is cut to exactly 3 record sizes. Its length stays whole, so only
        // a comparison with the other files can show the loss.
        const fs::path file = fs::path(folder) / name;
        const size_t records = size_t(fs::file_size(file)) / recordSize;
        fs::resize_file(file, (records / 2) * recordSize);
        return std::pair<long, long>(long(records / 2), long(records));
    };
    FW_SetMediaResolver(InFolder);
    g_SkySceneServices.catalogueProblem = [](const char* text) { g_told.push_back(text); };

    const auto [names, asteroids] = cut("AST_ND.DAT", kAsteroidNameRecordSize);
    g_told.clear();
    {
        // The second load follows a free, so the single message expected below also shows that
        // freeing and loading again does not repeat it.
        T_Asteroids layer;
        EXPECT_EQ(layer.LoadCatalogue(), 1) << "the asteroids all files describe still draw";
        layer.FreeCatalogue();
        EXPECT_EQ(layer.LoadCatalogue(), 1);
    }
    // Comparing the whole list checks the wording and that nothing else was told.
    EXPECT_EQ(g_told, std::vector<std::string>{"'AST_ND.DAT'\nFile damaged: " + std::to_string(names) +
                                               " records, where the other files of the catalogue hold " +
                                               std::to_string(asteroids) + "."});

    const auto [sets, allSets] = cut("COM_SPH.DAT", kSmallBodyRecordSize);
    g_told.clear();
    {
        // Here the load itself fails, and trying again must fail too without a second message.
        T_Comets layer;
        EXPECT_EQ(layer.LoadCatalogue(), 0);
        EXPECT_EQ(layer.LoadCatalogue(), 0);
    }
    EXPECT_EQ(g_told, std::vector<std::string>{"'COM_SPH.DAT'\nFile damaged: " + std::to_string(sets) +
                                               " records, where the other files of the catalogue hold " +
                                               std::to_string(allSets) + "."});
    // The hook and the resolver outlive the test. They are reset so that later tests do not look
    // in the folder removed here.
    g_SkySceneServices.catalogueProblem = nullptr;
    FW_SetMediaResolver(nullptr);
    fs::remove_all(folder);
}

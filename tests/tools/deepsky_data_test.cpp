// The deep-sky catalogue the build wrote into the data tree (CATALOGS beside the
// program): the files pass the builder's checks, every class is present, and well-known
// objects read back with their designations. Skipped when the data tree has not been
// built.
#include "sky/deepsky_catalogue.h"
#include "tools/lib/deepsky_build.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string kCatalogs = std::string(NX_BUILD_DIR) + "/CATALOGS";

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BuiltDeepSky : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kCatalogs + "/non_st_float.sph"))
            GTEST_SKIP() << "the deep-sky catalogue has not been built";
        cat.SetFolder(kCatalogs);
        cat.SetUserFile(kCatalogs + "/none.ctl");
        ASSERT_TRUE(cat.Load());
    }
    // The id of the first record the predicate accepts, -1 none.
    template <class P>
    int32_t Find(P accept)
    {
        for (int i = 0; i < cat.RecordCount(); ++i)
            if (accept(cat.Record(i)))
                return int32_t(cat.Record(i).subtype) << 16 | uint16_t(cat.Record(i).number);
        return -1;
    }
    DeepSkyCatalogue cat;
};

TEST_F(BuiltDeepSky, FilesPassTheChecksAndHoldEveryClass)
{
    int classCounts[kDdCount];
    for (int c = 0; c < kDdCount; ++c) {
        const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(DeepSkyDescClass(c));
        const size_t size = std::filesystem::file_size(kCatalogs + "/" + l.file);
        ASSERT_EQ(size % size_t(l.size), 0u) << l.file;
        classCounts[c] = int(size / size_t(l.size));
    }
    const std::vector<uint8_t> f = Bytes(kCatalogs + "/non_st_float.sph");
    std::string why;
    int n = 0;
    EXPECT_TRUE(ValidateDeepSkyFile(f.data(), f.size(), cat.NameCount(), classCounts, &n, &why)) << why;
    EXPECT_EQ(n, cat.RecordCount());
    EXPECT_LE(n, kDeepSkyMaxRecords);
    EXPECT_GT(n, 20000);
    EXPECT_LE(cat.NameCount(), kDeepSkyMaxNames);
    EXPECT_EQ(cat.Name(39), "Large Magellanic Cloud");
    EXPECT_EQ(cat.Name(52), "Small Magellanic Cloud");
    const std::vector<uint8_t> t = Bytes(kCatalogs + "/CATALOGS.TAB");
    EXPECT_TRUE(ValidateCatalogueTable(std::string(t.begin(), t.end()), &why)) << why;
    int perClass[kDcCount] = {};
    for (int i = 0; i < cat.RecordCount(); ++i)
        ++perClass[DeepSkyClassOf(cat.Record(i).subtype)];
    for (int c = 0; c < kDcCount; ++c)
        EXPECT_GT(perClass[c], 0) << "class " << c;
    // Every Messier object (M 1 .. M 110) is in.
    for (int m = 1; m <= 110; ++m)
        EXPECT_NE(Find([m](const DeepSkyRecord& r) { return r.messier == m; }), -1) << "M " << m;
}

TEST_F(BuiltDeepSky, WellKnownObjectsReadBack)
{
    struct Case {
        const char* what;
        int32_t id;
        uint8_t subtype;
        const char* designation;
    } cases[] = {
        {"M 31", Find([](const DeepSkyRecord& r) { return r.messier == 31; }), kDsSpiralGalaxy, "Andromeda Nebula"},
        {"M 42", Find([](const DeepSkyRecord& r) { return r.messier == 42; }), kDsBrightNebula, "Great Orion Nebula"},
        {"M 57", Find([](const DeepSkyRecord& r) { return r.messier == 57; }), kDsPlanetaryNebula, "Ring Nebula"},
        {"NGC 869", Find([](const DeepSkyRecord& r) { return r.ngc == 869; }), kDsOpenCluster, "Double Cluster"},
        {"NGC 6803", Find([](const DeepSkyRecord& r) { return r.ngc == 6803; }), kDsPlanetaryNebula, "NGC 6803"},
        {"IC 434", Find([](const DeepSkyRecord& r) { return uint16_t(r.ngc) == (434 | kDeepSkyIcBit); }),
         kDsBrightNebula, "Horsehead Nebula"},
        // A name of Greek letters, spelled; a galaxy the source files as a quasar.
        {"NGC 5139", Find([](const DeepSkyRecord& r) { return r.ngc == 5139; }), kDsGlobularCluster,
         "Omega Centauri Cluster"},
        {"NGC 1387", Find([](const DeepSkyRecord& r) { return r.ngc == 1387; }), kDsEllipticalGalaxy, "NGC 1387"},
        // Galaxies the source files as BL Lac objects: the E1 of the Fornax cluster, an Sb.
        {"NGC 1404", Find([](const DeepSkyRecord& r) { return r.ngc == 1404; }), kDsEllipticalGalaxy, "NGC 1404"},
        {"NGC 4380", Find([](const DeepSkyRecord& r) { return r.ngc == 4380; }), kDsSpiralGalaxy, "NGC 4380"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.id, -1) << c.what;
        EXPECT_EQ((c.id >> 16) & 0xFF, c.subtype) << c.what;
        std::string d;
        ASSERT_TRUE(cat.GetDesignation(c.id, d)) << c.what;
        EXPECT_EQ(d, c.designation) << c.what;
    }
    // Lynds dark nebulae without a name (LDN 1630 itself is not in the source): the
    // table's line and number.
    uint8_t rec[kDeepSkyDescMaxSize];
    int checked = 0;
    for (int i = 0; i < cat.RecordCount() && checked < 20; ++i) {
        const DeepSkyRecord& r = cat.Record(i);
        const int32_t id = int32_t(r.subtype) << 16 | uint16_t(r.number);
        if (r.subtype != kDsDarkNebula || !cat.GetDescription(id, rec) || rec[0] != 0 || !DescText(rec, 24, 26).empty())
            continue;
        std::string d;
        ASSERT_TRUE(cat.GetDesignation(id, d));
        EXPECT_EQ(d, "LDN " + std::to_string(DescShort(rec, 1)));
        ++checked;
    }
    EXPECT_EQ(checked, 20);
}

// No quasar or BL Lac object has an NGC or IC number or a red shift below 0.01: those
// are galaxies.
TEST_F(BuiltDeepSky, QuasarsAndBlLacObjectsAreNeitherNumberedNorNear)
{
    uint8_t rec[kDeepSkyDescMaxSize];
    int quasars = 0, numbered = 0, near = 0;
    for (int i = 0; i < cat.RecordCount(); ++i) {
        const DeepSkyRecord& r = cat.Record(i);
        if (r.subtype != kDsQuasar && r.subtype != kDsBlLac)
            continue;
        ++quasars;
        numbered += r.ngc != kDeepSkyNoNgc;
        const int32_t id = int32_t(r.subtype) << 16 | uint16_t(r.number);
        ASSERT_TRUE(cat.GetDescription(id, rec));
        const float z = DescFloat(rec, 39);
        near += z >= 0 && z < 0.01f;
    }
    EXPECT_GT(quasars, 0);
    EXPECT_EQ(numbered, 0);
    EXPECT_EQ(near, 0);
}

}  // namespace

// The deep-sky catalogue from builder to reader: a few objects built with the builder's
// functions into a temporary folder and read back by the layer's catalogue; the
// designation order (name, Messier number, catalogue line and number); the checks on
// damaged catalogue, name and description files and on the catalogue table.
#include "deepsky_fixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using namespace deepskyfx;

namespace {

std::vector<std::string>* g_reports = nullptr;

class DeepSkyCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string why;
        ASSERT_TRUE(BuildFixture(folder, build, &why)) << why;
        g_reports = &reports;
        DeepSkyCatalogue::s_report = [](const char* t) { g_reports->push_back(t); };
        cat.SetFolder(folder);
        cat.SetUserFile(folder + "/user_DeepSky.ctl");
    }
    void TearDown() override
    {
        DeepSkyCatalogue::s_report = nullptr;
        std::filesystem::remove_all(folder);
    }
    int32_t IdOf(uint32_t ngc, uint8_t messier = 255)
    {
        for (const DeepSkyObject& o : build.objects)
            if ((ngc && uint16_t(o.record.ngc) == ngc) || (messier != 255 && o.record.messier == messier))
                return int32_t(o.record.subtype) << 16 | uint16_t(o.record.number);
        return -1;
    }
    // The k-th object of the subtype in file order (only objects without NGC or IC
    // number when noNgc).
    int32_t IdOfSubtype(uint8_t subtype, int k = 0, bool noNgc = false)
    {
        for (const DeepSkyObject& o : build.objects)
            if (o.record.subtype == subtype && (!noNgc || o.record.ngc == kDeepSkyNoNgc) && k-- == 0)
                return int32_t(o.record.subtype) << 16 | uint16_t(o.record.number);
        return -1;
    }
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadFile(const char* name)
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    DeepSkyBuild build;
    std::string folder;
    DeepSkyCatalogue cat;
    std::vector<std::string> reports;
};

TEST_F(DeepSkyCatalogueTest, DesignationsFollowNameThenMessierThenCatalogueLine)
{
    ASSERT_TRUE(cat.Load());
    EXPECT_EQ(cat.RecordCount(), int(build.objects.size()));
    struct Case {
        int32_t id;
        const char* designation;
    } cases[] = {
        {IdOf(224), "Andromeda Galaxy"},  // named: the name even with a Messier number
        {IdOf(1976), "Orion Nebula"},
        {IdOf(6720), "M 57"},             // Messier number before its NGC number
        {IdOf(869), "NGC 869"},
        {IdOfSubtype(kDsDarkNebula), "LDN 1630"},
        {IdOfSubtype(kDsPlanetaryNebula, 0, true), "PK 255-03.1"},  // planetary of the text code
        {IdOfSubtype(kDsQuasar), "UGC 7585"},
        {IdOfSubtype(kDsRadioSource), "Cygnus A"},
        {IdOfSubtype(kDsXRaySource, 0), "Sco X-1"},
        {IdOfSubtype(kDsXRaySource, 1), "XRS"},
    };
    for (const Case& c : cases) {
        std::string d;
        ASSERT_TRUE(cat.GetDesignation(c.id, d)) << c.designation;
        EXPECT_EQ(d, c.designation);
    }
}

TEST_F(DeepSkyCatalogueTest, RecordsCarryTheSourceValues)
{
    ASSERT_TRUE(cat.Load());
    const DeepSkyRecord* m31 = nullptr;
    for (int i = 0; i < cat.RecordCount(); ++i)
        if (cat.Record(i).messier == 31)
            m31 = &cat.Record(i);
    ASSERT_NE(m31, nullptr);
    EXPECT_EQ(m31->subtype, kDsSpiralGalaxy);
    EXPECT_EQ(m31->ngc, 224);
    EXPECT_EQ(m31->magnitude, 54);  // (3.44 + 2) x 10
    EXPECT_NEAR(m31->major, 3.17 * kDeg, 1e-6);
    EXPECT_EQ(m31->positionAngle, 35);
    EXPECT_EQ(cat.Name(m31->nameIndex), "Andromeda Galaxy");
    // The Clouds at the name numbers the outline figures use.
    EXPECT_EQ(cat.Name(39), "Large Magellanic Cloud");
    EXPECT_EQ(cat.Name(52), "Small Magellanic Cloud");

    uint8_t d[kDeepSkyDescMaxSize];
    ASSERT_TRUE(cat.GetDescription(IdOf(869), d));
    EXPECT_EQ(DescShort(d, 18), 2079);  // distance, pc
    EXPECT_EQ(d[20], 0);                // Trumpler I 3 r
    EXPECT_EQ(d[21], 3);
    EXPECT_EQ(d[22], 2);
    EXPECT_FLOAT_EQ(DescFloat(d, 26), 5.3f);
    EXPECT_FLOAT_EQ(DescFloat(d, 30), 9999.0f);  // not in the source: its mark
    EXPECT_EQ(DescShort(d, 37), 9999);  // radial velocity beyond a cluster's: its mark
    ASSERT_TRUE(cat.GetDescription(IdOf(6720), d));
    EXPECT_EQ(DescShort(d, 29), -19);  // radial velocity from the red shift -6.4e-5
    // The Orion Nebula, "EN+RN; 3, 2, 3": emission and reflection, irregular, its
    // conventional structure unmarked.
    ASSERT_TRUE(cat.GetDescription(IdOf(1976), d));
    EXPECT_EQ(d[51], 2);
    EXPECT_EQ(d[56], 0);
    EXPECT_EQ(d[57], 255);
    ASSERT_TRUE(cat.GetDescription(IdOf(224), d));
    EXPECT_FLOAT_EQ(DescFloat(d, 22), -1.0f);  // galaxy B-V missing at -1, not 9999
    EXPECT_EQ(DescText(d, 34, 15), "SA(s)b");
    ASSERT_TRUE(cat.GetDescription(IdOfSubtype(kDsDarkNebula), d));
    EXPECT_EQ(DescShort(d, 13), 120);
    EXPECT_EQ(DescShort(d, 15), 90);
    EXPECT_FLOAT_EQ(DescFloat(d, 17), -1.0f);  // area missing at -1
    // X-ray sources: the type, period and spectral type columns where the list gives them,
    // their marks where it does not.
    ASSERT_TRUE(cat.GetDescription(IdOfSubtype(kDsXRaySource, 0), d));
    EXPECT_EQ(DescText(d, 0, 12), "Sco X-1");
    EXPECT_EQ(d[48], 2);  // B NS
    EXPECT_FLOAT_EQ(DescFloat(d, 25), 0.787f);
    EXPECT_EQ(d[29], 2);  // days
    EXPECT_EQ(DescText(d, 54, 12), "K4 IV");
    ASSERT_TRUE(cat.GetDescription(IdOfSubtype(kDsXRaySource, 1), d));
    EXPECT_EQ(d[48], 255);
    EXPECT_FLOAT_EQ(DescFloat(d, 25), -1.0f);
    EXPECT_EQ(d[29], 255);
    EXPECT_EQ(DescText(d, 54, 12), "");
}

// One line of the active source list read: the source, or none when the line is
// refused; whether it is read must be as good says.
std::optional<ActiveSource> ReadOneSource(const std::string& line, bool good)
{
    std::vector<ActiveSource> active;
    std::string why;
    const bool read = ReadActiveSources(line + "\n", active, &why);
    EXPECT_EQ(read, good) << line;
    if (!read || !good)
        return std::nullopt;
    EXPECT_EQ(active.size(), 1u) << line;
    return active.size() == 1 ? std::optional<ActiveSource>(active[0]) : std::nullopt;
}

TEST(DeepSkyActiveSources, XRayColumnsAreReadOrTheLineIsRefused)
{
    const std::string head = "XRS\t0\tCyg X-1\t-\t19 58 21.68\t+35 12 05.8\t8.95\t2.2\t-";
    const struct {
        const char* columns;  // the three X-ray columns
        bool good;
        int type;
        double period;
        int unit;
        const char* spectral;
    } cases[] = {
        {"\t6\t5.600 d\tO9.7 Iab", true, 6, 5.6, 2, "O9.7 Iab"},
        {"\t4\t283 s\t-", true, 4, 283, 0, ""},
        {"\t0\t287.5 min\t-", true, 0, 287.5, 1, ""},
        {"\t-\t-\t-", true, 255, -1, 255, ""},
        {"", true, 255, -1, 255, ""},                      // the nine columns of before
        {"\t15\t-\t-", false, 0, 0, 0, ""},             // no such type
        {"\t6x\t-\t-", false, 0, 0, 0, ""},
        {"\t6\t5.6\t-", false, 0, 0, 0, ""},            // no unit
        {"\t6\t5.6 h\t-", false, 0, 0, 0, ""},          // an unknown unit
        {"\t6\t-5.6 d\t-", false, 0, 0, 0, ""},
        {"\t6\t5.6 d\tO9.7 Iab long", false, 0, 0, 0, ""},  // longer than the field
        {"\t6\t5.6 d", false, 0, 0, 0, ""},              // a column missing
    };
    for (const auto& c : cases) {
        const std::optional<ActiveSource> a = ReadOneSource(head + c.columns, c.good);
        if (!a)
            continue;
        EXPECT_EQ(a->xrayType, c.type) << c.columns;
        EXPECT_DOUBLE_EQ(a->period, c.period) << c.columns;
        EXPECT_EQ(a->periodUnit, c.unit) << c.columns;
        EXPECT_EQ(a->spectralType, c.spectral) << c.columns;
    }
    // A radio source has no X-ray columns.
    std::vector<ActiveSource> active;
    EXPECT_FALSE(ReadActiveSources("RS\t0\t405\tCygnus A\t19 59 28.36\t+40 44 02.1\t15.1\t-\t0.0561\t6\t-\t-\n",
                                   active, nullptr));
}

TEST(DeepSkyActiveSources, RadioColumnsAreReadOrTheLineIsRefused)
{
    const std::string head = "RS\t0\t405\tCygnus A\t19 59 28.36\t+40 44 02.1\t15.1\t-\t0.0561";
    const struct {
        const char* columns;  // identification and the five flux densities
        bool good;
        int id;
        double flux[5];
    } cases[] = {
        {"\tG\t9656.6\t5055.2\t1586.9\t780.5\t362.6", true, 0, {9656.6, 5055.2, 1586.9, 780.5, 362.6}},
        {"\tD\t-\t-\t-\t-\t-", true, 1, {-1, -1, -1, -1, -1}},  // D: the first of its three codes
        {"\tcD\t-\t-\t-\t-\t0", true, 2, {-1, -1, -1, -1, 0}},
        {"\t?O\t-\t-\t942.6\t-\t-", true, 14, {-1, -1, 942.6, -1, -1}},
        {"\tIr\t-\t-\t-\t-\t-", true, 19, {-1, -1, -1, -1, -1}},
        {"\t-\t-\t-\t-\t-\t-", true, 255, {-1, -1, -1, -1, -1}},
        {"", true, 255, {-1, -1, -1, -1, -1}},               // the nine columns of before
        {"\tX\t-\t-\t-\t-\t-", false, 0, {}},              // no such identification
        {"\t\t-\t-\t-\t-\t-", false, 0, {}},
        {"\tG\t-12\t-\t-\t-\t-", false, 0, {}},            // a negative flux density
        {"\tG\t12 Jy\t-\t-\t-\t-", false, 0, {}},
        {"\tG\tnan\t-\t-\t-\t-", false, 0, {}},
        {"\tG\t1\t2\t3\t4", false, 0, {}},                  // a column missing
    };
    for (const auto& c : cases) {
        const std::optional<ActiveSource> a = ReadOneSource(head + c.columns, c.good);
        if (!a)
            continue;
        EXPECT_EQ(a->opticalId, c.id) << c.columns;
        for (int k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ(a->flux[k], c.flux[k]) << c.columns << " " << k;
    }
    // Read into the radio source's record: its identification and flux densities.
    std::vector<ActiveSource> active;
    ASSERT_TRUE(ReadActiveSources(head + "\tSNR\t-\t6491.7\t-\t-\t892.1\n", active, nullptr));
    DeepSkyBuild b;
    std::string why;
    ASSERT_TRUE(BuildDeepSky(Fixture(), FixtureNames(), active, b, &why)) << why;
    const DeepSkyObject* radio = nullptr;
    for (const DeepSkyObject& o : b.objects)
        if (o.record.subtype == kDsRadioSource)
            radio = &o;
    ASSERT_NE(radio, nullptr);
    const uint8_t* d = radio->description.data();
    EXPECT_EQ(d[19], 10);  // SNR
    const float flux[5] = {-1, 6491.7f, -1, -1, 892.1f};
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(DescFloat(d, 29 + 4 * k), flux[k]) << k;
}

// Names with Greek letters are spelled, with the constellation's genitive where it fits
// the name field; other names stay as they are.
TEST(DeepSkyNames, GreekLettersAreSpelled)
{
    const struct {
        const char* listed;
        const char* spelled;
    } cases[] = {
        {"\xCF\x89 Cen Cluster", "Omega Centauri Cluster"},
        {"\xCE\xB7 Car Nebula", "Eta Carinae Nebula"},
        {"\xCF\x84 CMa Cluster", "Tau Canis Majoris Cluster"},  // 25 characters: fits
        {"\xCE\xBB CrB Nebula Ring", "Lambda CrB Nebula Ring"},   // the genitive would not fit
        {"\xCE\xBC Normae Cluster", "Mu Normae Cluster"},         // no abbreviation
        {"\xCF\x87 Persei", "Chi Persei"},
        {"\xCE\xB1 Per Cluster", "Alpha Persei Cluster"},
        {"Tau Cluster", "Tau Cluster"},                              // no Greek letter
        {"Orion Nebula", "Orion Nebula"},
        {"Caf\xC3\xA9 Nebula", "Caf\xC3\xA9 Nebula"},            // another letter: kept (and not used)
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpelledName(c.listed), c.spelled) << c.spelled;

    // Through the builder: NGC 5139 gets its spelled name.
    std::vector<NebulaSource> sources = Fixture();
    NebulaSource omega = Neb(7, 201.697, -47.4795, 3.7);
    omega.ngc = 5139, omega.major = 0.6;
    sources.push_back(omega);
    auto names = FixtureNames();
    names["NGC 5139"] = {"\xCF\x89 Cen Cluster"};
    DeepSkyBuild b;
    std::string why;
    std::vector<ActiveSource> active;
    ASSERT_TRUE(BuildDeepSky(sources, names, active, b, &why)) << why;
    const DeepSkyObject* found = nullptr;
    for (const DeepSkyObject& o : b.objects)
        if (o.record.ngc == 5139)
            found = &o;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Omega Centauri Cluster");
}

// The catalogue's quasar, BL Lac and blazar types: such an object with an NGC or IC
// number or a red shift below 0.01 is a galaxy of its morphological type; the others
// stay quasars or BL Lac objects.
TEST(DeepSkyTypes, NearOrNumberedQuasarsAndBlLacObjectsAreGalaxies)
{
    const struct {
        const char* what;
        uint32_t type, ngc, ic;
        double redshift;
        const char* morph;
        int subtype;
    } cases[] = {
        {"NGC 1387, z 0.0042", 4, 1387, 0, 0.0042, "S0-", kDsEllipticalGalaxy},
        {"an NGC number, no red shift", 4, 4151, 0, 99, "SB(rs)ab", kDsBarredGalaxy},
        {"an IC number", 25, 0, 4329, 0.015, "", kDsSpiralGalaxy},
        {"z 0.005 without a number", 4, 0, 0, 0.005, "E", kDsEllipticalGalaxy},
        {"3C 273, z 0.158", 4, 0, 0, 0.158, "", kDsQuasar},
        {"z 0.01", 25, 0, 0, 0.01, "", kDsQuasar},
        {"no red shift, no number", 4, 0, 0, 99, "", kDsQuasar},
        {"NGC 1404 as a BL Lac object", 21, 1404, 0, 0.0065, "E1", kDsEllipticalGalaxy},
        {"NGC 4380 as a blazar", 22, 4380, 0, 0.0032, "SA(rs)b", kDsSpiralGalaxy},
        {"a BL Lac object with an IC number, no red shift", 21, 0, 1459, 99, "", kDsSpiralGalaxy},
        {"a blazar at z 0.004 without a number", 22, 0, 0, 0.004, "S0", kDsEllipticalGalaxy},
        {"BL Lacertae, z 0.069", 21, 0, 0, 0.069, "", kDsBlLac},
        {"a blazar without a red shift", 22, 0, 0, 99, "", kDsBlLac},
    };
    for (const auto& c : cases) {
        NebulaSource s = Neb(c.type, 10, 10, 13, c.morph);
        s.ngc = c.ngc, s.ic = c.ic, s.redshift = c.redshift;
        EXPECT_EQ(NebulaSubtype(s), c.subtype) << c.what;
    }
}

TEST(DeepSkyFurtherData, FromTheMorphologicalTypeAndTheRedShift)
{
    // The fixture and one object more: that object's class record (native order).
    auto built = [](NebulaSource s) {
        s.ngc = 7999;
        std::vector<NebulaSource> sources = Fixture();
        sources.push_back(s);
        DeepSkyBuild b;
        std::string why;
        std::vector<ActiveSource> active;
        EXPECT_TRUE(BuildDeepSky(sources, FixtureNames(), active, b, &why)) << why;
        for (const DeepSkyObject& o : b.objects)
            if (o.record.ngc == 7999)
                return o.description;
        return std::vector<uint8_t>{};
    };
    const struct {
        const char* what;
        uint32_t type;
        const char* morph;
        uint8_t emission, shape, structure;  // bright nebula bytes 51, 56, 57
    } nebulae[] = {
        {"supernova remnant, F; 2, 3, 3", 18, "F; 2, 3, 3", 255, 1, 1},
        {"H II region 1, 1, 1", 17, "1, 1, 1", 0, 2, 0},
        {"reflection", 13, "I, M", 1, 255, 255},
        {"nebula called RN", 10, "RN", 1, 255, 255},
        {"nebula called EN", 10, "EN; 3, 3, 3", 0, 0, 1},
        {"class 4 is no Sharpless class", 17, "3, 2, 4", 0, 255, 255},
        {"no comma list", 17, "3 2 3", 0, 255, 255},
    };
    for (const auto& n : nebulae) {
        SCOPED_TRACE(n.what);
        const std::vector<uint8_t> d = built(Neb(n.type, 10, 10, 8, n.morph));
        ASSERT_GE(d.size(), 58u);
        EXPECT_EQ(d[51], n.emission);
        EXPECT_EQ(d[56], n.shape);
        EXPECT_EQ(d[57], n.structure);
    }
    // Radial velocities of a globular and an open cluster from the red shift; beyond
    // 1000 km/s the mark stays.
    const struct {
        uint32_t type;
        double redshift;
        int offset;
        int16_t kms;
    } velocities[] = {
        {7, -8.22e-4, 31, -246}, {7, 0.02, 31, 9999}, {6, 1.12e-4, 37, 34}, {6, 99, 37, 9999},
    };
    for (const auto& v : velocities) {
        SCOPED_TRACE(v.redshift);
        NebulaSource s = Neb(v.type, 10, 10, 6);
        s.redshift = v.redshift;
        const std::vector<uint8_t> d = built(s);
        ASSERT_GE(d.size(), size_t(v.offset + 2));
        EXPECT_EQ(DescShort(d.data(), v.offset), v.kms);
    }
}

TEST_F(DeepSkyCatalogueTest, DamagedCatalogueFilesLoadNothing)
{
    const std::vector<uint8_t> good = ReadFile("non_st_float.sph");
    // Five whole records load; one byte more loads none.
    std::vector<uint8_t> five(good.begin(), good.begin() + kDeepSkyIndexSize + 5 * kDeepSkyRecordSize);
    std::fill(five.begin(), five.begin() + kDeepSkyIndexSize, 0);
    five[2 * 0 + 3] = 5;  // zone 0: first 0, count 5
    WriteFile("non_st_float.sph", five);
    ASSERT_TRUE(cat.Load());
    EXPECT_EQ(cat.RecordCount(), 5);
    five.push_back(0);
    WriteFile("non_st_float.sph", five);
    cat.Load();
    EXPECT_EQ(cat.RecordCount(), 0);
    // A zone reaching past the records.
    five.pop_back();
    five[3] = 6;
    WriteFile("non_st_float.sph", five);
    cat.Load();
    EXPECT_EQ(cat.RecordCount(), 0);
    // Shorter than the index: reported once, however often it is loaded.
    WriteFile("non_st_float.sph", std::vector<uint8_t>(100, 0));
    EXPECT_FALSE(cat.Load());
    EXPECT_FALSE(cat.Load());
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "'non_st_float.sph'\nFile reading error"), 1);
}

// Each file that can fail is named in its message by its own name, missing or cut short;
// the other files say nothing.
TEST_F(DeepSkyCatalogueTest, EachMessageNamesTheFileThatFailed)
{
    struct Case {
        const char* file;
        bool cut;  // cut to 100 bytes rather than removed
        const char* said;
    };
    const Case cases[] = {
        {"non_st_float.sph", false, "'non_st_float.sph'\nFile not found"},
        {"non_st_float.sph", true, "'non_st_float.sph'\nFile reading error"},
        {"ns_names.bin", false, "'ns_names.bin'\nFile not found"},
        {"CATALOGS.TAB", false, "'CATALOGS.TAB'\nFile not found"},
        {"GCL.DAT", false, "'GCL.DAT'\nFile not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const std::vector<uint8_t> kept = ReadFile(c.file);
        if (c.cut)
            WriteFile(c.file, std::vector<uint8_t>(kept.begin(), kept.begin() + 100));
        else
            std::filesystem::remove(folder + "/" + c.file);
        reports.clear();
        DeepSkyCatalogue fresh;
        fresh.SetFolder(folder);
        fresh.SetUserFile(folder + "/user_DeepSky.ctl");
        fresh.Load();
        uint8_t d[kDeepSkyDescMaxSize];
        fresh.GetDescription(kDsGlobularCluster << 16, d);
        EXPECT_EQ(reports, std::vector<std::string>{c.said});
        WriteFile(c.file, kept);
    }
}

TEST_F(DeepSkyCatalogueTest, NameNumbersBeyondTheNameFileAreDropped)
{
    std::vector<uint8_t> names = ReadFile("ns_names.bin");
    names.resize(10 * kDeepSkyNameRecordSize + 7);  // ten names and a partial record
    WriteFile("ns_names.bin", names);
    ASSERT_TRUE(cat.Load());
    EXPECT_EQ(cat.NameCount(), 10);
    for (int i = 0; i < cat.RecordCount(); ++i)
        EXPECT_LT(cat.Record(i).nameIndex, 10);
    EXPECT_EQ(cat.Name(10), "");
    EXPECT_EQ(cat.Name(-1), "");
}

TEST_F(DeepSkyCatalogueTest, DescriptionRequestsThatCannotBeMetAnswerFalse)
{
    ASSERT_TRUE(cat.Load());
    uint8_t d[kDeepSkyDescMaxSize];
    const int gal = build.classCounts[kDdGalaxy];
    struct Case {
        const char* what;
        int32_t id;
    } cases[] = {
        {"unknown subtype", 33 << 16},
        {"record beyond the end", kDsSpiralGalaxy << 16 | gal},
        {"negative record number", int32_t(kDsSpiralGalaxy << 16 | 0xFFFF)},
        {"user id without an entry", int32_t(kDeepSkyUserObjectFlag | kDsOpenCluster << 16 | 7)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(cat.GetDescription(c.id, d)) << c.what;
    // A short file: the last record is cut.
    std::vector<uint8_t> ocl = ReadFile("OCL.DAT");
    ocl.pop_back();
    WriteFile("OCL.DAT", ocl);
    EXPECT_FALSE(cat.GetDescription(kDsOpenCluster << 16 | (build.classCounts[kDdOpenCluster] - 1), d));
    // A missing file: false and one message.
    std::filesystem::remove(folder + "/GCL.DAT");
    EXPECT_FALSE(cat.GetDescription(kDsGlobularCluster << 16, d));
    EXPECT_FALSE(cat.GetDescription(kDsGlobularCluster << 16 | 1, d));
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "'GCL.DAT'\nFile not found"), 1);
    std::string text = "kept";
    EXPECT_FALSE(cat.GetDesignation(33 << 16, text));
    EXPECT_EQ(text, "kept");
}

TEST_F(DeepSkyCatalogueTest, UserObjectsReadWholeEntriesAfterTheHeader)
{
    // Header, two entries and a partial third: two objects.
    std::vector<uint8_t> f(kDeepSkyUserHeaderSize + 2 * kDeepSkyUserRecordSize + 50, 0);
    auto entry = [&](int k, const char* name, int32_t id, uint8_t subtype, double mag, double major) {
        uint8_t* e = f.data() + kDeepSkyUserHeaderSize + k * kDeepSkyUserRecordSize;
        std::memcpy(e, name, std::min<size_t>(std::strlen(name), 36));  // not terminated when 36 long
        std::memcpy(e + 36, &id, 4);
        e[44] = subtype;
        std::memcpy(e + 52, &mag, 8);
        std::memcpy(e + 60, &major, 8);
        const double dist = 1.5, ra = 1.0, dec = 0.5;
        std::memcpy(e + 76, &dist, 8);
        std::memcpy(e + 84, &ra, 8);
        std::memcpy(e + 92, &dec, 8);
    };
    entry(0, "My planetary", 3, kDsPlanetaryNebula, 11.5, 0.5);
    entry(1, "An X-ray source whose name is long..", 4, kDsXRaySource, 14.0, 1.0);
    WriteFile("user_DeepSky.ctl", f);
    ASSERT_TRUE(cat.Load());
    ASSERT_EQ(cat.UserCount(), 2);
    EXPECT_EQ(cat.User(1).name.size(), 36u);  // bounded by its field
    uint8_t d[kDeepSkyDescMaxSize];
    ASSERT_TRUE(cat.GetDescription(int32_t(kDeepSkyUserObjectFlag | kDsPlanetaryNebula << 16 | 3), d));
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(DescShort(d, 23), 30);           // 0.5' = 30"
    EXPECT_FLOAT_EQ(DescFloat(d, 25), 11.5f);  // the nebula's magnitude
    EXPECT_FLOAT_EQ(DescFloat(d, 49), 9999.0f);
    EXPECT_EQ(DescText(d, 68, 26), "My planetary");
    ASSERT_TRUE(cat.GetDescription(int32_t(kDeepSkyUserObjectFlag | kDsXRaySource << 16 | 4), d));
    EXPECT_EQ(DescText(d, 0, 12), "An X-ray so");  // 11 characters and the end
    const DeepSkyRecord r = DeepSkyCatalogue::UserRecord(cat.User(0));
    EXPECT_EQ(uint16_t(r.number), 0x8003);
    EXPECT_EQ(r.magnitude, 135);
}

TEST(DeepSkyCatalogueTable, ReadByWholeLines)
{
    // "LBN" occurs inside an earlier line: the old first-substring reader lands there,
    // the line reader finds the section line. CR LF and LF alike; an empty line ends
    // the table.
    const std::string t = "OCL\r\nNGC \r\nsee LBN too\r\nLBN\r\nNGC \r\nIC \r\nLBN \nGAL\n\nQSO\nNGC \n";
    std::string line;
    EXPECT_TRUE(CatalogueTableLine(t.data(), t.size(), "LBN", 2, line));
    EXPECT_EQ(line, "LBN ");
    EXPECT_TRUE(CatalogueTableLineBySubstring(t.data(), t.size(), "LBN", 0, line));
    EXPECT_EQ(line, "LBN");  // wrong: the line after "see LBN too"
    EXPECT_FALSE(CatalogueTableLine(t.data(), t.size(), "LBN", 4, line)) << "the next section is no code";
    EXPECT_FALSE(CatalogueTableLine(t.data(), t.size(), "QSO", 0, line)) << "after an empty line";
    EXPECT_FALSE(CatalogueTableLine(t.data(), t.size(), "PLN", 0, line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(CatalogueTableLine(t.data(), t.size(), "OCL", -1, line));
}

TEST(DeepSkyCatalogueTable, TheBuilderRefusesAmbiguousTables)
{
    std::string why;
    EXPECT_TRUE(ValidateCatalogueTable(DeepSkyCatalogueTable(), &why)) << why;
    std::string bad = DeepSkyCatalogueTable();
    bad.insert(bad.find("NGC "), "see QSO\r\n");
    EXPECT_FALSE(ValidateCatalogueTable(bad, &why));
    EXPECT_NE(why.find("QSO"), std::string::npos);
    std::string empty = DeepSkyCatalogueTable();
    empty.insert(empty.find("GCL"), "\r\n");
    EXPECT_FALSE(ValidateCatalogueTable(empty, &why));
}

TEST(DeepSkyCatalogueValidator, RefusesBrokenFiles)
{
    DeepSkyBuild b;
    DeepSkyObject o;
    o.record.subtype = kDsOpenCluster;
    o.record.number = 0;
    o.record.nameIndex = -1;
    o.record.dir[0] = 1;  // RA 0, Dec 0: zone 5
    b.objects.push_back(o);
    int counts[kDdCount] = {1};
    std::vector<uint8_t> f = DeepSkyCatalogueFile(b);
    std::string why;
    int n = 0;
    EXPECT_TRUE(ValidateDeepSkyFile(f.data(), f.size(), 0, counts, &n, &why)) << why;
    EXPECT_EQ(n, 1);
    counts[0] = 0;
    EXPECT_FALSE(ValidateDeepSkyFile(f.data(), f.size(), 0, counts, &n, &why)) << "no class record";
    counts[0] = 1;
    f[kDeepSkyIndexSize + 7] = 0;  // name number 0 with no names
    EXPECT_FALSE(ValidateDeepSkyFile(f.data(), f.size(), 0, counts, &n, &why));
    f[kDeepSkyIndexSize + 7] = 0xFF;
    f[kDeepSkyIndexSize] = 33;  // unknown subtype
    EXPECT_FALSE(ValidateDeepSkyFile(f.data(), f.size(), 0, counts, &n, &why));
    f[kDeepSkyIndexSize] = 0;
    std::swap(f[4 * 5 + 3], f[4 * 6 + 3]);  // the record indexed under the wrong zone
    EXPECT_FALSE(ValidateDeepSkyFile(f.data(), f.size(), 0, counts, &n, &why));
}

}  // namespace

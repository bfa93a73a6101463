// The star catalogue from builder to reader: a small catalogue made with the builder's
// functions, read back by the star layer.
#include "framework/constellationtable.h"
#include "stars_fixture.h"
#include "framework/objectref.h"
#include "framework/namestrings.h"
#include "framework/skyviewstate.h"
#include "platform/afx.h"
#include "sky/skyframe.h"
#include "sky/skyzone.h"
#include "framework/objectnames.h"
#include <gtest/gtest.h>
#include <fstream>
#include <set>

using namespace starsfx;

namespace {

std::vector<std::string> g_reports;
void Record(const char* text) { g_reports.push_back(text); }

// The name strings as the program's table holds them: the abbreviations in the order of
// the constellation numbers (157: 0-43, 158: 44-87), and the Greek letters.
int TestNames(unsigned id, char* buffer, int size)
{
    std::string t;
    if (id == 157 || id == 158)
        for (int i = id == 157 ? 0 : 44; i < (id == 157 ? 44 : kConstellationTotal); ++i)
            t += kConstellationNames[i].abbreviation;
    else if (id == 159)
        t = "al.betgamdelepszetetatheiotkaplammu.nu.xi.omipi.rhosigtauupsphichipsiome";
    std::snprintf(buffer, size_t(size), "%s", t.c_str());
    return int(std::strlen(buffer));
}

class StarCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        stars = FixtureStars();
        ordered = WriteCatalogue(stars, folder);
        g_reports.clear();
        T_Stars::s_report = Record;
        SetNameStringLoader(TestNames);
        g_pSkyViewState = nullptr;
        g_YearsSinceJ2000 = 0.0;
        g_LimitingMagnitudeCode = 254;
    }
    void TearDown() override
    {
        SetNameStringLoader(nullptr);
        std::filesystem::remove_all(folder);
    }
    // Ids, catalogue flags and open files of a walk over every zone.
    std::vector<StarRecord> Walk(T_Stars& layer, const DisplaySettings& s)
    {
        layer.SetSettings(&s.m_starsOn);
        int16_t zones[kStarZoneCount];
        std::fill(zones, zones + kStarZoneCount, int16_t(1));
        std::vector<StarRecord> out;
        StarWalk w;
        StarRecord r;
        Vector3 d;
        while (layer.NextStar(zones, w, r, d))
            out.push_back(r);
        return out;
    }
    int32_t NumberOfHip(int hip) const
    {
        for (size_t i = 0; i < ordered.size(); ++i)
            if (ordered[i]->hip == hip)
                return int32_t(i);
        return -1;
    }
    std::unique_ptr<T_Stars> Layer()
    {
        auto layer = std::make_unique<T_Stars>();
        layer->SetCatalogueFolder(folder);
        layer->SetUserStarFile(folder + "/no_user_stars.ctl");
        return layer;
    }

    std::string folder;
    std::vector<StarSource> stars;
    std::vector<const StarSource*> ordered;
};

TEST_F(StarCatalogue, FilesPassValidationAndKeepTheReaderRules)
{
    const StarFiles f = PartitionStars(stars);
    // Every star to V 7.0 and every BSC star in the bright file; the rest by catalogue.
    ASSERT_EQ(f.bright.size(), 4u);
    EXPECT_EQ(f.hip.size(), 2u);
    EXPECT_EQ(f.hd.size(), 1u);
    EXPECT_EQ(f.tycho.size(), 1u);
    for (auto [name, size] : {std::pair{"ST_RAM_3.DAT", 42}, {"ST_HIP.SPH", 32}, {"ST_HD.SPH", 32}, {"ST_SPH_3.DAT", 26}}) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        int64_t n = -1;
        EXPECT_TRUE(ValidateStarFile(bytes.data(), bytes.size(), size, 3, &n, &why)) << name << ": " << why;
    }
    // The same stars give the same bytes.
    const std::string again = TempFolder("again");
    WriteCatalogue(stars, again);
    for (const char* name : {"ST_RAM_3.DAT", "ST_HIP.SPH", "NAMES.BIN", "st_desc.bas", "st_desc.add"}) {
        std::ifstream a(folder + "/" + name, std::ios::binary), b(again + "/" + name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}))
            << name;
    }
    std::filesystem::remove_all(again);
}

TEST_F(StarCatalogue, ValidatorRefusesBrokenFiles)
{
    std::ifstream in(folder + "/ST_RAM_3.DAT", std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto bad = good;
    bad.pop_back();
    EXPECT_FALSE(ValidateStarFile(bad.data(), bad.size(), 42, 3, nullptr, &why));
    bad = good;
    bad[5] = 0x7F;  // zone 0 claims far more records than the file holds
    EXPECT_FALSE(ValidateStarFile(bad.data(), bad.size(), 42, 3, nullptr, &why));
    bad = good;
    bad[kStarIndexSize + 40] = 0x00;  // name index of the first star beyond the names
    bad[kStarIndexSize + 41] = 0x09;
    EXPECT_FALSE(ValidateStarFile(bad.data(), bad.size(), 42, 3, nullptr, &why));
    EXPECT_TRUE(ValidateStarFile(good.data(), good.size(), 42, 3, nullptr, &why)) << why;
}

TEST_F(StarCatalogue, SiriusAndPolarisRoundTrip)
{
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    EXPECT_EQ(layer->BrightStarCount(), 4);
    EXPECT_EQ(layer->NameCount(), 3);
    const auto all = Walk(*layer, Settings(14, 90));
    const StarRecord* sirius = nullptr;
    const StarRecord* polaris = nullptr;
    for (const StarRecord& r : all) {
        if ((r.flags & kStarHasHip) && r.hip == 32349)
            sirius = &r;
        if ((r.flags & kStarHasHip) && r.hip == 11767)
            polaris = &r;
    }
    ASSERT_TRUE(sirius && polaris);
    EXPECT_EQ(+sirius->flags, kStarHasHip | kStarBsc | kStarHd | kStarBayer);
    EXPECT_EQ(+sirius->hd, 48915);
    EXPECT_EQ(+sirius->bsc, 2491);
    EXPECT_EQ(+sirius->fk5, -1);
    EXPECT_EQ(+sirius->magClass, 5);  // (-1.46 + 2) x 10, rounded
    EXPECT_EQ(+sirius->parallax, 3792);
    EXPECT_EQ(+sirius->spectral, 21);  // A1
    EXPECT_EQ(+sirius->luminosity, 5);  // V
    EXPECT_EQ(+sirius->bayer[0], 0);
    EXPECT_EQ(+sirius->bayer[2], 9);
    EXPECT_EQ(+sirius->bayer[3], ConstellationNumber("CMa"));
    double ra, dec;
    StarRecordAngles(*sirius, ra, dec);
    EXPECT_NEAR(ra / kDeg, 101.28715533, 0.003);
    EXPECT_NEAR(dec / kDeg, -16.71611586, 0.003);
    EXPECT_EQ(+polaris->luminosity, 1);  // Ib
    EXPECT_EQ(+polaris->spectral, 37);  // F7
    StarRecordAngles(*polaris, ra, dec);
    EXPECT_EQ(SkyZoneOf(ra, dec), kNorthCapZone);

    CString text;
    layer->GetDesignation(sirius->number, text);
    EXPECT_STREQ(LPCSTR(text), "Sirius");
    // Once in a scene, the layer answers the program's questions for star names.
    layer->Init(nullptr, nullptr);
    char name[32];
    EXPECT_EQ(GetObjectName(OBJ_STAR, sirius->number, name, sizeof name), 1);
    EXPECT_STREQ(name, "Sirius");
    layer->GetFullDesignation(*polaris, text);
    EXPECT_STREQ(LPCSTR(text), "Star:Polaris");
    EXPECT_DOUBLE_EQ(layer->GetMagnitude(sirius->number), -1.46);
    const uint8_t* info = nullptr;
    ASSERT_EQ(layer->GetInfoRecord(polaris->number, 0, &info), 1);
    double infoRa;
    std::memcpy(&infoRa, info + 8, 8);
    EXPECT_DOUBLE_EQ(infoRa, 37.95456067 * kDeg);
    char number[32];
    EXPECT_EQ(layer->DescReader()->FormatCatalogueNumber(number, sizeof number, 16), 16);
    EXPECT_STREQ(number, "8890");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info + 66)), "F7:Ib-IIv SB");
    // A layer that goes takes its registration with it.
    const int32_t siriusId = sirius->number;
    layer.reset();
    EXPECT_EQ(GetObjectName(OBJ_STAR, siriusId, name, sizeof name), 0);
}

TEST_F(StarCatalogue, DesignationsWithoutNames)
{
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    struct Case {
        int index;
        const char* expected;
    };
    CString text;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const StarSource* s = ordered[i];
        StarRecord r = MakeStarRecord(*s, int32_t(i), -1);
        layer->GetFullDesignation(r, text);
        std::string want;
        if (s->hip == 32349)
            want = "Star:al. CMa";
        else if (s->hip == 11767)
            want = "Star:al. UMi";
        else if (s->hr == 9000)
            want = "Star:BSC 9000";
        else if (s->hip == 87937)
            want = "Star:Hip 87937";
        else if (s->hip == 100002 || s->hd == 200003)
            want = "Star:HD " + std::to_string(s->hd);
        else
            continue;
        EXPECT_EQ(std::string(LPCSTR(text)), want);
        if (s->name.empty()) {
            layer->GetDesignation(int32_t(i), text);
            EXPECT_EQ("Star:" + std::string(LPCSTR(text)), want);
        }
    }
}

TEST_F(StarCatalogue, LatinAndFlamsteedDesignations)
{
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    StarSource s = Star(7, -1, -1, 5.0, 120.0, -40.0, 1, 1, 1, "B3V");
    CString text;
    MakeBayerBytes('b' + 100, 1, 0, ConstellationNumber("Pup"), s.bayer);
    layer->GetFullDesignation(MakeStarRecord(s, 0, -1), text);
    EXPECT_STREQ(LPCSTR(text), "Star:b1Pup");
    MakeBayerBytes(-1, 0, 22, ConstellationNumber("And"), s.bayer);
    layer->GetFullDesignation(MakeStarRecord(s, 0, -1), text);
    EXPECT_STREQ(LPCSTR(text), "Star:22And");
}

TEST_F(StarCatalogue, CatalogueChoiceWalksTheRightFiles)
{
    struct Case {
        uint8_t catalogue, faint;
        int stars;
        bool tycho, hd, hip;  // files open after the walk
        uint8_t flag;         // every star has it
    };
    const Case cases[] = {
        {14, 90, 3, false, false, false, 0},    // limit 7.0: the bright stars to 7.0 only
        {14, 254, 8, true, true, true, 0},      // every file
        {2, 254, 6, false, false, true, kStarHasHip},
        {3, 254, 6, false, true, true, kStarHd},
        {5, 254, 4, false, false, false, kStarBsc},
        {4, 254, 0, false, false, false, kStarFk5},  // no FK5 numbers in the catalogue
    };
    for (const Case& c : cases) {
        auto layer = Layer();
        ASSERT_EQ(layer->LoadCatalogue(), 1);
        const auto found = Walk(*layer, Settings(c.catalogue, c.faint));
        EXPECT_EQ(int(found.size()), c.stars) << int(c.catalogue) << "/" << int(c.faint);
        EXPECT_EQ(layer->IsDeepFileOpen(kSourceTycho), c.tycho) << int(c.catalogue);
        EXPECT_EQ(layer->IsDeepFileOpen(kSourceHd), c.hd) << int(c.catalogue);
        EXPECT_EQ(layer->IsDeepFileOpen(kSourceHip), c.hip) << int(c.catalogue);
        for (const StarRecord& r : found)
            EXPECT_TRUE(!c.flag || (r.flags & c.flag)) << int(c.catalogue);
    }
    // A bright limit of 130 skips the bright stars entirely.
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    DisplaySettings s = Settings(14, 254);
    s.m_starBrightLimit = 130;
    EXPECT_EQ(Walk(*layer, s).size(), 0u);  // the deep stars are all brighter than 13.0
}

TEST_F(StarCatalogue, MissingDeepFileIsReportedOnceAndTheOtherFilesStillDraw)
{
    // What the other files hold: the walk with a Tycho file of no stars.
    {
        std::ofstream empty(folder + "/ST_SPH_3.DAT", std::ios::binary | std::ios::trunc);
        empty.write(std::string(kStarIndexSize, '\0').data(), kStarIndexSize);
    }
    auto sound = Layer();
    ASSERT_EQ(sound->LoadCatalogue(), 1);
    const size_t others = Walk(*sound, Settings(14, 254)).size();
    ASSERT_GT(others, 0u);
    ASSERT_TRUE(g_reports.empty());
    std::filesystem::remove(folder + "/ST_SPH_3.DAT");
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Walk(*layer, Settings(14, 254)).size(), others);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "'ST_SPH_3.DAT'\nFile not found");
    // Missing bright stars: reported once, loaded when the file comes back.
    std::filesystem::rename(folder + "/ST_RAM_3.DAT", folder + "/moved");
    auto second = Layer();
    EXPECT_EQ(second->LoadCatalogue(), 0);
    EXPECT_EQ(second->LoadCatalogue(), 0);
    EXPECT_EQ(g_reports.size(), 2u);
    std::filesystem::rename(folder + "/moved", folder + "/ST_RAM_3.DAT");
    EXPECT_EQ(second->LoadCatalogue(), 1);
}

TEST_F(StarCatalogue, BrokenIndexesAreRefusedAtLoad)
{
    // A zone index reaching beyond the records: that zone is left out, with one message.
    std::fstream f(folder + "/ST_RAM_3.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4);
    f.put(char(0x7F));
    f.close();
    auto layer = Layer();
    EXPECT_EQ(layer->LoadCatalogue(), 1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].rfind("'ST_RAM_3.DAT'\nFile damaged (zone index out of range at zone 0)", 0), 0u)
        << g_reports[0];
    // A deep file with such an index is treated as unavailable, with one message.
    WriteCatalogue(stars, folder);
    std::fstream g(folder + "/ST_HIP.SPH", std::ios::binary | std::ios::in | std::ios::out);
    g.seekp(0);
    g.put(char(0x40));
    g.close();
    auto second = Layer();
    ASSERT_EQ(second->LoadCatalogue(), 1);
    EXPECT_EQ(second->OpenHipFile(), 0);
    EXPECT_EQ(second->OpenHipFile(), 0);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[1].rfind("'ST_HIP.SPH'\nFile damaged (", 0), 0u) << g_reports[1];
    // A name index beyond NAMES.BIN is dropped at load.
    WriteCatalogue(stars, folder);
    std::ofstream names(folder + "/NAMES.BIN", std::ios::binary | std::ios::trunc);
    names.write(std::string(26, 'x').c_str(), 26);
    names.close();
    auto third = Layer();
    ASSERT_EQ(third->LoadCatalogue(), 1);
    for (const StarRecord& r : Walk(*third, Settings(14, 90)))
        EXPECT_LT(+r.nameIndex, 1);
}

TEST_F(StarCatalogue, ZoneIndexMayEndAtTheLastRecordButNotPastIt)
{
    // The last zone's count set so that the zone ends exactly at the end of the file
    // (read) or one record past it (refused: the zone in the bright file, the whole deep
    // file).
    struct Case {
        const char* file;
        int recordSize;
        int extra;  // records past the end
        bool loads;
    } cases[] = {
        {"ST_RAM_3.DAT", kStarRecordSize, 0, true},
        {"ST_RAM_3.DAT", kStarRecordSize, 1, false},
        {"ST_HIP.SPH", kStarHipRecordSize, 0, true},
        {"ST_HIP.SPH", kStarHipRecordSize, 1, false},
    };
    for (const Case& c : cases) {
        WriteCatalogue(stars, folder);
        const std::string path = folder + "/" + c.file;
        const auto size = std::filesystem::file_size(path);
        const int64_t records = int64_t(size - kStarIndexSize) / c.recordSize;
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        uint8_t entry[6];
        f.seekg(6 * (kStarZoneCount - 1));
        f.read(reinterpret_cast<char*>(entry), 6);
        const int64_t first = (int64_t(entry[0]) << 24) | (entry[1] << 16) | (entry[2] << 8) | entry[3];
        const int64_t count = records - first + c.extra;
        ASSERT_GE(count, 0);
        ASSERT_LT(count, 0x8000);
        f.seekp(6 * (kStarZoneCount - 1) + 4);
        f.put(char(count >> 8));
        f.put(char(count & 0xFF));
        f.close();
        g_reports.clear();
        auto layer = Layer();
        if (c.recordSize == kStarRecordSize) {
            // The bright file loads either way; past the end, its last zone is left out
            // with one message.
            EXPECT_EQ(layer->LoadCatalogue(), 1) << c.file << " +" << c.extra;
            ASSERT_EQ(g_reports.size(), c.loads ? 0u : 1u) << c.file << " +" << c.extra;
            if (!c.loads) {
                EXPECT_NE(g_reports[0].find("zone index out of range at zone 241"), std::string::npos) << g_reports[0];
            }
        } else {
            ASSERT_EQ(layer->LoadCatalogue(), 1);
            EXPECT_EQ(layer->OpenHipFile(), c.loads ? 1 : 0) << c.file << " +" << c.extra;
        }
    }
    // The index parser by itself (the deep files also check that the zones cover the
    // records): the last zone ending at record 10 of 10 is read, at 11 refused.
    for (int extra : {0, 1}) {
        std::vector<uint8_t> index(size_t(kStarIndexSize), 0);
        uint8_t* last = index.data() + 6 * (kStarZoneCount - 1);
        last[3] = 4;                   // first record 4
        last[5] = uint8_t(6 + extra);  // 6 or 7 records
        StarZoneEntry zones[kStarZoneCount];
        EXPECT_EQ(ParseStarZoneIndex(index.data(), index.size(), 10, zones), extra == 0) << "+" << extra;
    }
}

TEST_F(StarCatalogue, FindNearSirius)
{
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    DisplaySettings s = Settings(14, 254);
    layer->SetSettings(&s.m_starsOn);
    ObjectRefArray found;
    layer->FindNear(101.28715533 * kDeg, -16.71611586 * kDeg, &found, 0.5 * kDeg);
    // Sirius, the Hipparcos star 0.3 degrees away, the HD and the unnamed stars nearby.
    std::set<std::string> names;
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        EXPECT_EQ(found[i].m_type, 2);
        names.insert(LPCSTR(found[i].m_name));
    }
    EXPECT_TRUE(names.count("Star:Sirius"));
    EXPECT_TRUE(names.count("Star:HD 200002"));
    EXPECT_TRUE(names.count("Star:HD 200003"));
    EXPECT_FALSE(names.count("Star:Polaris"));
    ObjectRefArray none;
    layer->FindNear(101.28715533 * kDeg, -16.71611586 * kDeg, &none, 0.01 * kDeg);
    ASSERT_EQ(none.GetSize(), 1);
    EXPECT_EQ(none[0].m_id, NumberOfHip(32349));
}

TEST_F(StarCatalogue, SiriusApparentPlaceMatchesReference)
{
    // Reference: the apparent place (true equator and equinox of date) of Sirius for
    // TT 2460000.5, computed once with ERFA's eraAtci13 from the same catalogue values
    // (radial velocity 0) and turned to the equinox with its equation of the origins;
    // the observer state is ERFA's eraEpv00 heliocentric Earth position and barycentric
    // velocity for that date.
    SkyViewState view{};
    view.m_jd = 2451545;  // another date: the reduction matrix is computed for the date asked
    const double state[6] = {-0.902674806554, 0.372364084846, 0.161421793227,
                             -7.329056535526e-03, -1.447016239248e-02, -6.273306582883e-03};
    std::memcpy(view.m_observerState, state, sizeof state);
    g_pSkyViewState = &view;
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    double ra = 0, dec = 0;
    ASSERT_EQ(layer->GetApparentPosition(NumberOfHip(32349), 2460000, 0.5, ra, dec, 1), 1);
    const double arcsec = kDeg / 3600.0;
    EXPECT_NEAR(ra, 1.772264707845, 1.0 * arcsec / std::cos(dec));
    EXPECT_NEAR(dec, -0.292349894275, 1.0 * arcsec);
    g_pSkyViewState = nullptr;
}

TEST_F(StarCatalogue, BarnardsStarMovesOverACentury)
{
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    const auto found = Walk(*layer, Settings(2, 254));
    const StarRecord* barnard = nullptr;
    for (const StarRecord& r : found)
        if (r.hip == 87937)
            barnard = &r;
    ASSERT_TRUE(barnard);
    Vector3 d0, d1;
    g_YearsSinceJ2000 = 0.0;
    layer->StarDirection(*barnard, d0);
    g_YearsSinceJ2000 = 100.0;
    layer->StarDirection(*barnard, d1);
    g_YearsSinceJ2000 = 0.0;
    double a0, b0, a1, b1;
    AnglesFromVector(d0.x, d0.y, d0.z, a0, b0);
    AnglesFromVector(d1.x, d1.y, d1.z, a1, b1);
    const double arcsec = kDeg / 3600.0;
    // 10.327"/yr north and -0.798"/yr east over 100 years (packed motion: 2^-29 steps).
    EXPECT_NEAR((b1 - b0) / arcsec, 1032.7, 1.0);
    EXPECT_NEAR((a1 - a0) * std::cos(b0) / arcsec, -79.8, 1.0);
    // The description gives the same place in angles.
    double ra, dec;
    ASSERT_EQ(layer->GetApparentPosition(barnard->number, 2451545 + 36525, 0.0, ra, dec, 0), 1);
    EXPECT_NEAR(dec, 4.69339088 * kDeg + 1032.693 * arcsec, 0.5 * arcsec);
}

TEST_F(StarCatalogue, UserStars)
{
    // Two user stars: one with a 16-character name and no terminating zero, one at
    // distance 0 (unknown), which must not give an infinite parallax.
    std::vector<uint8_t> file(4 + 2 * kUserStarRecordSize, 0);
    auto put = [&](int i, const char* name, int32_t id, double mag, double raDeg, double decDeg, double dist) {
        uint8_t* p = file.data() + 4 + i * kUserStarRecordSize;
        std::memcpy(p, name, std::min<size_t>(16, std::strlen(name)));
        std::memcpy(p + 16, &id, 4);
        const int32_t lum = -1, spectral = 255;
        std::memcpy(p + 24, &lum, 4);
        std::memcpy(p + 28, &spectral, 4);
        std::memcpy(p + 36, &mag, 8);
        const double ra = raDeg * kDeg, dec = decDeg * kDeg;
        std::memcpy(p + 76, &ra, 8);
        std::memcpy(p + 84, &dec, 8);
        std::memcpy(p + 92, &dist, 8);
    };
    put(0, "ABCDEFGHIJKLMNOPQRST", 7, 5.0, 10.0, 20.0, 100.0);
    put(1, "Zero", 8, 5.5, 11.0, 21.0, 0.0);
    WriteBytes(folder + "/user.ctl", file);
    auto layer = Layer();
    layer->SetUserStarFile(folder + "/user.ctl");
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    EXPECT_EQ(layer->UserStarCount(), 2);
    const auto found = Walk(*layer, Settings(14, 90));
    int users = 0;
    for (const StarRecord& r : found)
        if (r.number & int32_t(USER_OBJECT_FLAG))
            ++users;
    EXPECT_EQ(users, 2);
    CString name;
    layer->GetDesignation(7 | int32_t(USER_OBJECT_FLAG), name);
    EXPECT_STREQ(LPCSTR(name), "ABCDEFGHIJKLMNOP");
    const uint8_t* info = nullptr;
    ASSERT_EQ(layer->GetInfoRecord(8 | int32_t(USER_OBJECT_FLAG), 0, &info), 1);
    float plx;
    std::memcpy(&plx, info + 32, 4);
    EXPECT_EQ(plx, 0.0f);
    double ra, dec;
    ASSERT_EQ(layer->GetApparentPosition(8 | int32_t(USER_OBJECT_FLAG), 2451545, 0.0, ra, dec, 0), 1);
    EXPECT_NEAR(ra, 11.0 * kDeg, 1e-9);
}

}  // namespace

namespace {
TEST_F(StarCatalogue, NoParallaxShiftWithoutProperMotion)
{
    // A star without proper motion keeps its catalogue direction (plus aberration),
    // whatever its parallax and the observer's place.
    std::vector<StarSource> two = {Star(5, 5, -1, 3.0, 30.0, 10.0, 0, 0, 500.0, "A0V"),
                                   Star(6, 6, -1, 3.0, 30.0, 10.0, 1.0, 0, 500.0, "A0V")};
    WriteCatalogue(two, folder);
    auto layer = Layer();
    ASSERT_EQ(layer->LoadCatalogue(), 1);
    SkyViewState view{};
    view.m_observerState[0] = 1.0;  // one AU along x, at rest
    g_pSkyViewState = &view;
    const auto found = Walk(*layer, Settings(14, 90));
    ASSERT_EQ(found.size(), 2u);
    Vector3 still, moving;
    for (const StarRecord& r : found)
        layer->StarDirection(r, r.hip == 5 ? still : moving);
    g_pSkyViewState = nullptr;
    const Vector3 catalogue = {found[0].dir[0] / 32767.0, found[0].dir[1] / 32767.0, found[0].dir[2] / 32767.0};
    EXPECT_DOUBLE_EQ(still.x, catalogue.x);
    EXPECT_DOUBLE_EQ(still.z, catalogue.z);
    // With proper motion the parallax applies: the direction moves by 500 mas x 1 AU.
    const double shift = std::sqrt((moving.x - still.x) * (moving.x - still.x) + (moving.y - still.y) * (moving.y - still.y) +
                                   (moving.z - still.z) * (moving.z - still.z));
    EXPECT_NEAR(shift / (kDeg / 3600.0), 0.5, 0.001);
}
}  // namespace

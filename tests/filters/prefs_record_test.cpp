// The preferences record: what loading finds with no file, the stored texts it reads,
// saving and loading again, and settings files that are damaged or written elsewhere.
#include "document/preferences.h"
#include "filters/popuplist.h"
#include "platform/winkernel.h"
#include "tests/filters/prefs_zone_env.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Tests reading and writing the preferences through a settings file in a folder made for each test
// and deleted after it. A test puts raw key texts in with Write, loads them into a fresh record
// with Loaded and compares fields, or saves a record and looks at the raw text with Read.
// ExpectDefaults is the shared measure of what must remain when a key is absent or refused. The
// built-in zone comes from the system, so the fixture holds the zone environment at a known value
// while the test runs.
class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = MakeTestFolder("prefs_record_");
        // Stops here because an empty folder name would turn m_ini into /TOLVAR.INI in the root
        // directory.
        ASSERT_FALSE(m_dir.empty());
        m_ini = m_dir + "/TOLVAR.INI";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    void Write(const char* key, const char* text)
    {
        // A failed assertion leaves only this helper; the calling test goes on and fails there as
        // well.
        ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", key, text, m_ini.c_str()));
    }
    std::string Read(const char* key)
    {
        char text[300] = {};
        // The empty default makes an absent key and an empty one look the same to the caller.
        GetPrivateProfileString("Nimbolux 3", key, "", text, sizeof text, m_ini.c_str());
        return text;
    }
    PreferencesRecord Loaded()
    {
        // Zeroed first, so a field that Load did not fill would show as 0 and not as a random
        // value.
        PreferencesRecord p{};
        p.Load(m_ini.c_str());
        return p;
    }

    std::string m_dir, m_ini;
    // A zone five hours west with daylight saving: the runtime's values are known.
    ZoneEnvironment m_zone{"EST5EDT"};
};

// Holds only while the fixture's EST5EDT is in force, since the zone of -5 hours and the daylight
// flag of 1 are the system's and not constants.
void ExpectDefaults(const PreferencesRecord& p, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(p.m_homeLonDegrees, 0);
    EXPECT_EQ(p.m_homeLonMinutes, 5);
    EXPECT_EQ(p.m_homeEast, 0);
    EXPECT_EQ(p.m_homeLatDegrees, 51);
    EXPECT_EQ(p.m_homeLatMinutes, 30);
    EXPECT_EQ(p.m_homeSouth, 0);
    EXPECT_EQ(p.m_homeAltitude, 0);
    // 57.29577951308238 is degrees per radian. West is negative, so 0 degrees 5 minutes west gives
    // about -0.001454.
    EXPECT_DOUBLE_EQ(p.m_homeLongitude, -(5 / 60.0) / 57.29577951308238);
    EXPECT_DOUBLE_EQ(p.m_homeLatitude, (51.5) / 57.29577951308238);
    EXPECT_FLOAT_EQ(p.m_zoneHours, -5.0f);
    EXPECT_EQ(p.m_timeZoneIndex, -1);
    EXPECT_EQ(p.m_followSystemZone, 1);
    EXPECT_EQ(p.m_daylightSaving, 1);
    EXPECT_EQ(p.m_dateFormat, 0);
    EXPECT_EQ(p.m_timeFormat, 0);
    const DstRule rule{2000, 1, 1, 0, 0, 0};
    EXPECT_EQ(p.m_dstFirst, rule);
    EXPECT_EQ(p.m_dstSecond, rule);
    EXPECT_EQ(p.m_showGrid, 1);
    EXPECT_EQ(p.m_showCities, 1);
    EXPECT_EQ(p.m_showObservatories, 1);
    EXPECT_EQ(p.m_introduction, 1);
}

}  // namespace

TEST_F(PreferencesFile, NoFileGivesTheBuiltInPlaceAndTheSystemZone)
{
    ExpectDefaults(Loaded(), "no file");
    ExpectDefaults(DefaultPreferences(), "built-in values");
    // Without daylight saving in the system's zone the flag follows.
    ZoneEnvironment::Set("IST-5:30");
    // In this notation a positive number lies west of Greenwich, so IST-5:30 is 5.5 hours east,
    // and no second name means no daylight saving. Loading again must ask the system anew and not
    // reuse the earlier zone.
    const PreferencesRecord p = Loaded();
    EXPECT_FLOAT_EQ(p.m_zoneHours, 5.5f);
    EXPECT_EQ(p.m_daylightSaving, 0);
}

TEST_F(PreferencesFile, StoredTextsAreReadInTheirOrder)
{
    Write("Preferences Location", "12 34 1 45 6 1 1234");
    Write("Preferences Date&Time", " 5.5 37 0 1 1 1");
    // Five numbers for each rule: they fill the first four members and the sixth. The fifth
    // member, the hour, has no place in the text and loads as 0.
    Write("Preferences Saving time", "1996 3 0 5 0 1996 10 25 1 1");
    Write("Preferences ShowOnMap", "0 1 0");
    Write("Introduction", "0");
    const PreferencesRecord p = Loaded();
    EXPECT_EQ(p.m_homeLonDegrees, 12);
    EXPECT_EQ(p.m_homeLonMinutes, 34);
    EXPECT_EQ(p.m_homeAltitude, 1234);
    EXPECT_GT(p.m_homeLongitude, 0);   // east
    EXPECT_LT(p.m_homeLatitude, 0);    // south
    EXPECT_NEAR(p.m_homeLatitude, -(45 + 6 / 60.0) * M_PI / 180, 1e-12);
    EXPECT_FLOAT_EQ(p.m_zoneHours, 5.5f);
    EXPECT_EQ(p.m_timeZoneIndex, 37);
    EXPECT_EQ(p.m_followSystemZone, 0);
    EXPECT_EQ(p.m_daylightSaving, 1);
    EXPECT_EQ(p.m_dateFormat, 1);
    EXPECT_EQ(p.m_timeFormat, 1);
    EXPECT_EQ(p.m_dstFirst, (DstRule{1996, 3, 0, 5, 0, 0}));
    EXPECT_EQ(p.m_dstSecond, (DstRule{1996, 10, 25, 1, 0, 1}));
    EXPECT_EQ(p.m_showGrid, 0);
    EXPECT_EQ(p.m_showCities, 1);
    EXPECT_EQ(p.m_showObservatories, 0);
    EXPECT_EQ(p.m_introduction, 0);
}

TEST_F(PreferencesFile, SavingAndLoadingKeepsEveryFieldButTheRuleHours)
{
    PreferencesRecord p = Loaded();
    p.m_homeLonDegrees = 122;
    p.m_homeLonMinutes = 25;
    p.m_homeEast = 0;
    p.m_homeLatDegrees = 37;
    p.m_homeLatMinutes = 47;
    p.m_homeSouth = 0;
    p.m_homeAltitude = -12;
    p.m_followSystemZone = 0;
    p.m_daylightSaving = 1;
    p.m_dateFormat = 2;
    p.m_timeFormat = 1;
    p.m_showGrid = 0;
    p.m_showCities = 0;
    p.m_showObservatories = 1;
    p.m_introduction = 0;
    p.m_dstFirst = DstRule{-44, 4, 0, 1, 2, 0};
    p.m_dstSecond = DstRule{-44, 10, 31, 5, 3, 1};
    // Every zone of the list comes back unchanged through the one-decimal text.
    for (int row = 0; row < kTimeZoneRows; ++row) {
        p.m_timeZoneIndex = int16_t(row);
        // The stored text has one decimal, so this holds only for zones in whole tenths of an
        // hour. A row of 5.75 would come back changed.
        p.m_zoneHours = TimeZoneTable(row);
        ASSERT_TRUE(p.Save(m_ini.c_str()));
        const PreferencesRecord q = Loaded();
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(q.m_zoneHours, p.m_zoneHours);
        EXPECT_EQ(q.m_timeZoneIndex, row);
        // Only the zone and its row differ between passes, so the other fields are compared once.
        if (row != 0)
            continue;
        EXPECT_EQ(q.m_homeLonDegrees, 122);
        EXPECT_EQ(q.m_homeLonMinutes, 25);
        EXPECT_EQ(q.m_homeEast, 0);
        EXPECT_EQ(q.m_homeLatDegrees, 37);
        EXPECT_EQ(q.m_homeLatMinutes, 47);
        EXPECT_EQ(q.m_homeSouth, 0);
        EXPECT_EQ(q.m_homeAltitude, -12);
        EXPECT_DOUBLE_EQ(q.m_homeLongitude, p.m_homeLongitude);
        EXPECT_DOUBLE_EQ(q.m_homeLatitude, p.m_homeLatitude);
        EXPECT_EQ(q.m_followSystemZone, 0);
        EXPECT_EQ(q.m_daylightSaving, 1);
        EXPECT_EQ(q.m_dateFormat, 2);
        EXPECT_EQ(q.m_timeFormat, 1);
        EXPECT_EQ(q.m_showGrid, 0);
        EXPECT_EQ(q.m_showCities, 0);
        EXPECT_EQ(q.m_showObservatories, 1);
        EXPECT_EQ(q.m_introduction, 0);
        // The hours 2 and 3 set above are not written, so a fresh load gives 0 for both.
        EXPECT_EQ(q.m_dstFirst, (DstRule{-44, 4, 0, 1, 0, 0}));
        EXPECT_EQ(q.m_dstSecond, (DstRule{-44, 10, 31, 5, 0, 1}));
    }
    // The file now holds the last pass: row 51 with its 12.0 hours. Adding a row at the end of the
    // table changes this text, and also makes the refused row 52 in the damaged keys below a valid
    // one.
    EXPECT_EQ(Read("Preferences Date&Time"), "12.0 51 0 1 2 1");
    EXPECT_EQ(Read("Preferences Location"), "122 25 0 37 47 0 -12");
    EXPECT_EQ(Read("Preferences Saving time"), "-44 4 0 1 0 -44 10 31 5 1");
}

TEST_F(PreferencesFile, SavingRecomputesTheRadiansAndKeepsTheRestOfTheFile)
{
    Write("Preferences Location", "1 0 1 2 0 1 0");
    Write("WorkDir", "/somewhere");
    PreferencesRecord p = Loaded();
    p.m_homeEast = 0;
    p.m_homeSouth = 0;
    // Only the side flags were changed, so the radians still say 1 degree east and 2 south until
    // Save recomputes them to about -0.01745 and 0.03491.
    ASSERT_TRUE(p.Save(m_ini.c_str()));
    EXPECT_NEAR(p.m_homeLongitude, -M_PI / 180, 1e-12);
    EXPECT_NEAR(p.m_homeLatitude, 2 * M_PI / 180, 1e-12);
    // Save must replace its own keys alone; WorkDir is not part of the record.
    EXPECT_EQ(Read("WorkDir"), "/somewhere");
}

TEST_F(PreferencesFile, AFileThatCannotBeWrittenIsReported)
{
    // A "folder" that is a plain file: nothing can be created under it.
    const std::string blocker = m_dir + "/plain";
    // The temporary stream closes at the end of the statement, so the plain file is on disk before
    // Save tries to go through it.
    std::ofstream(blocker) << "x";
    PreferencesRecord p = Loaded();
    EXPECT_FALSE(p.Save((blocker + "/TOLVAR.INI").c_str()));
}

TEST_F(PreferencesFile, DamagedKeysFallBackToTheirOwnBuiltInValues)
{
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"Preferences Location", "12 34"},                     // short of numbers
        {"Preferences Location", "200 0 1 10 0 0 0"},          // degrees beyond 180
        {"Preferences Location", "180 30 1 10 0 0 0"},         // beyond the antimeridian
        {"Preferences Location", "10 0 1 90 1 0 0"},           // beyond the pole
        {"Preferences Location", "10 60 1 10 0 0 0"},          // 60 minutes
        {"Preferences Location", "10 0 1 10 0 0 99999"},       // no 16-bit height
        {"Preferences Location", "99999999999999999999999 0 1 10 0 0 0"},
        {"Preferences Location", "ten 0 1 10 0 0 0"},
        {"Preferences Date&Time", "nan -1 1 1 0 0"},
        {"Preferences Date&Time", "inf -1 1 1 0 0"},
        {"Preferences Date&Time", "1e30 -1 1 1 0 0"},
        {"Preferences Date&Time", "1.0 52 1 1 0 0"},           // no such row
        {"Preferences Date&Time", "1.0 -1 1 1 3 0"},           // no such date format
        {"Preferences Date&Time", "1.0 -1 1 1 0"},
        {"Preferences Saving time", "2000 13 1 0 0 2000 1 1 0 0"},
        {"Preferences Saving time", "2000 1 1 0 0 2000 1 1 0 2"},
        {"Preferences Saving time", "2000 1 1 0 0 2000 1 1 0"},
        {"Preferences ShowOnMap", "1 1 7"},
        {"Preferences ShowOnMap", ""},
        {"Introduction", "-1"},
    };
    for (const auto& c : cases) {
        // Each case starts without a file, so nothing from the case before can affect the
        // comparison with the full set of defaults.
        std::filesystem::remove(m_ini);
        Write(c.key, c.text);
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        const PreferencesRecord p = Loaded();
        // One bad number refuses the whole key: in "200 0 1 10 0 0 0" the latitude of 10 is good,
        // yet the built-in 51 degrees 30 minutes must stand.
        ExpectDefaults(p, "damaged key");
        // A home place refused is kept to be said.
        EXPECT_EQ(p.m_refusedHome, std::string(c.key) == "Preferences Location" ? c.text : "");
    }
    // A damaged key does not take the good ones with it.
    Write("Preferences ShowOnMap", "0 0 0");
    Write("Preferences Location", "12 34");
    // The file also still holds the last case's Introduction of -1, so the good map key is read
    // beside two damaged ones.
    const PreferencesRecord p = Loaded();
    EXPECT_EQ(p.m_showGrid, 0);
    EXPECT_EQ(p.m_homeLatDegrees, 51);
}

TEST_F(PreferencesFile, AnOversizedFileIsNotRead)
{
    // These zeros differ from the built-in ones, so the test fails if the key is read after all.
    Write("Preferences ShowOnMap", "0 0 0");
    {
        // Appending keeps the good key at the front, and 5000 lines of 1002 bytes add about 5 MB
        // of comment lines. The inner block closes the stream, so everything is written out before
        // loading.
        std::ofstream out(m_ini, std::ios::app);
        const std::string line(1000, ';');
        for (int i = 0; i < 5000; ++i)
            out << line << "\r\n";
    }
    ExpectDefaults(Loaded(), "oversized file");
}

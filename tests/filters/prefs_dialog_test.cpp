// The Preferences dialog opened from File > Preferences: what OK writes into the record and
// its settings file, "Follow system status", the hemisphere's order of the rules, the map
// panel opened once with "Set on map", a height found with "Find cities", the formats.
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "document/timezone.h"
#include "filters/chooseloc.h"
#include "filters/filterservices.h"
#include "filters/globepicker.h"
#include "panels/fieldedits.h"
#include "filters/mappanel.h"
#include "filters/prefsdialog.h"
#include "tests/panels/running_panels.h"
#include "tests/filters/prefs_zone_env.h"
#include "tests/filters/rule_menus.h"
#include "tests/support/after_init.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace paneltest;

constexpr UINT kPreferencesCommand = 32943;
constexpr double kKmPerAu = 149597870.66;
constexpr double kDeg = 3.14159265358979323846 / 180;

std::function<void(CPreferencesDialog&)>& Script()
{
    static std::function<void(CPreferencesDialog&)> s;
    return s;
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> b;
    return b;
}

double g_foundHeight = 0;

class PreferencesDialog : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        m_saved = g_Preferences;
        m_dir = MakeTestFolder("prefs_dialog_");
        ASSERT_FALSE(m_dir.empty());
        m_ini = m_dir + "/TOLVAR.INI";
        CPreferencesDialog::s_pszSettingsFile = m_ini.c_str();
        SetAfterInit<CPreferencesDialog>([](CPreferencesDialog* d) { Script()(*d); });
        m_savedFind = g_FilterServices.findPlace;
        g_FilterServices.findPlace = [](CWnd*, double& lon, double& lat, double& height) {
            lon = -70.73 * kDeg;
            lat = -29.26 * kDeg;
            height = g_foundHeight;
            return IDOK;
        };
        NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Boxes().push_back(text ? text : "");
            return IDOK;
        });
        Boxes().clear();

        // A home in the south, its own zone, rules of 1996 (last Sunday of March and of
        // October), formats and map options of its own.
        PreferencesRecord& p = g_Preferences;
        p.m_homeLonDegrees = 12, p.m_homeLonMinutes = 34, p.m_homeEast = 1;
        p.m_homeLatDegrees = 45, p.m_homeLatMinutes = 6, p.m_homeSouth = 1;
        p.m_homeAltitude = 1234;
        p.m_followSystemZone = 0;
        p.m_daylightSaving = 1;
        p.m_zoneHours = 5.5f;
        p.m_timeZoneIndex = 37;
        p.m_dateFormat = 1, p.m_timeFormat = 1;
        p.m_showGrid = 1, p.m_showCities = 0, p.m_showObservatories = 1;
        p.m_introduction = 0;
        p.m_dstFirst = DstRule{1996, 3, 0, 5, 2, 0};
        p.m_dstSecond = DstRule{1996, 10, 0, 5, 3, 0};
        p.ComputeRadians();
        m_fixture = p;
    }
    void TearDown() override
    {
        SetAfterInit<CPreferencesDialog>(nullptr);
        CPreferencesDialog::s_pszSettingsFile = nullptr;
        g_FilterServices.findPlace = m_savedFind;
        Script() = nullptr;
        g_Preferences = m_saved;
        std::filesystem::remove_all(m_dir);
        RunningPanels::TearDown();
    }
    void Open(std::function<void(CPreferencesDialog&)> script)
    {
        bool ran = false;
        Script() = [&](CPreferencesDialog& d) {
            ran = true;
            script(d);
            if (d.GetSafeHwnd())
                d.EndDialog(IDCANCEL);
        };
        frame->SendMessage(WM_COMMAND, kPreferencesCommand);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }
    std::string Key(const char* key)
    {
        char text[300] = {};
        GetPrivateProfileString("Nimbolux 3", key, "(none)", text, sizeof text, m_ini.c_str());
        return text;
    }
    static std::string Text(CWnd& d, int id)
    {
        char text[64] = {};
        d.GetDlgItemText(id, text, sizeof text);
        return text;
    }
    static void Click(CWnd& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    PreferencesRecord m_saved{};
    PreferencesRecord m_fixture{};   // the record as the fixture set it
    std::string m_dir, m_ini;
    ZoneEnvironment m_zone{"EST5EDT"};   // the system's zone five hours west
    int (*m_savedFind)(CWnd*, double&, double&, double&) = nullptr;
};

}  // namespace

TEST_F(PreferencesDialog, OkWithoutChangesRewritesTheFiveKeys)
{
    double lon0 = 0, lat0 = 0, dist0 = 0;
    doc->GetPositionValue(lon0, lat0, dist0);
    Open([&](CPreferencesDialog& d) {
        EXPECT_EQ(Text(d, kLonDegreesField), "012");
        EXPECT_EQ(Text(d, kLatSideField), "S");
        // A southern home sees the later-month rule as "From".
        EXPECT_EQ(Text(d, 11206), "OCT");
        EXPECT_EQ(Text(d, 11210), "MAR");
        EXPECT_EQ(Text(d, 11306), "+05:30");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Key("Preferences Location"), "12 34 1 45 6 1 1234");
    EXPECT_EQ(Key("Preferences Date&Time"), "5.5 37 0 1 1 1");
    EXPECT_EQ(Key("Preferences Saving time"), "1996 3 0 5 0 1996 10 0 5 0");
    EXPECT_EQ(Key("Preferences ShowOnMap"), "1 0 1");
    EXPECT_EQ(Key("Introduction"), "0");
    // The rules' hours stay in the record; the document keeps its place.
    EXPECT_EQ(g_Preferences.m_dstFirst.m_hour, 2);
    EXPECT_EQ(g_Preferences.m_dstSecond.m_hour, 3);
    double lon = 0, lat = 0, dist = 0;
    doc->GetPositionValue(lon, lat, dist);
    EXPECT_EQ(lon, lon0);
    EXPECT_EQ(lat, lat0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PreferencesDialog, TypedPlaceFormatsAndRulesGoIntoTheRecord)
{
    Open([&](CPreferencesDialog& d) {
        d.SetDlgItemText(kLonDegreesField, "122");
        d.SetDlgItemText(kLonMinutesField, "25");
        d.SendMessage(UM_FIELD_UP, kLonSideField, 0);   // W
        d.SendMessage(UM_FIELD_UP, kLatSideField, 0);   // N
        d.SendMessage(WM_COMMAND, 33190, 0);            // year / month / day
        d.SendMessage(WM_COMMAND, 33191, 0);            // 24 hour
        d.SendMessage(WM_COMMAND, 33245, 0);            // From JUN (the north: From is the first)
        d.SetDlgItemText(11004, "2004");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    const PreferencesRecord& p = g_Preferences;
    EXPECT_EQ(p.m_homeLonDegrees, 122);
    EXPECT_EQ(p.m_homeLonMinutes, 25);
    EXPECT_EQ(p.m_homeEast, 0);
    EXPECT_EQ(p.m_homeSouth, 0);
    EXPECT_LT(p.m_homeLongitude, 0);
    EXPECT_GT(p.m_homeLatitude, 0);
    // Typing a degree cleared the height of the home.
    EXPECT_EQ(p.m_homeAltitude, 0);
    EXPECT_EQ(p.m_dateFormat, 2);
    EXPECT_EQ(p.m_timeFormat, 0);
    // Opened in the south, "From" was October; now June, the earlier month, goes first.
    EXPECT_EQ(p.m_dstFirst, (DstRule{2004, 3, 0, 5, 2, 0}));
    EXPECT_EQ(p.m_dstSecond, (DstRule{2004, 6, 0, 5, 3, 0}));
    EXPECT_EQ(Key("Preferences Location"), "122 25 0 45 6 0 0");
}

// A home in the settings file that is no place (here past the north pole) opens as the
// built-in home with a box that says so; OK without a new place keeps the file's text and the
// refusal, a place typed replaces both.
TEST_F(PreferencesDialog, AHomeInTheFileThatIsNoPlaceIsSaidAndReplacedByATypedOne)
{
    const char* past = "0 5 0 90 30 0 0";
    ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", "Preferences Location", past, m_ini.c_str()));
    g_Preferences.Load(m_ini.c_str());
    ASSERT_EQ(g_Preferences.m_refusedHome, past);
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a place typed" : "OK alone");
        Boxes().clear();
        Open([&](CPreferencesDialog& d) {
            EXPECT_EQ(Text(d, kLatDegreesField), "51");
            EXPECT_EQ(Text(d, kLatMinutesField), "30");
            if (typed)
                d.SetDlgItemText(kLatDegreesField, "48");
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find(std::string("\"") + past + "\", is no place on the Earth"), std::string::npos)
            << Boxes()[0];
        EXPECT_EQ(Key("Preferences Location"), typed ? "0 5 0 48 30 0 0" : past);
        EXPECT_EQ(g_Preferences.m_refusedHome, typed ? "" : past);
    }
    Boxes().clear();
    Open([&](CPreferencesDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(PreferencesDialog, ARangeErrorKeepsTheDialogOpenAndSavesNothing)
{
    Open([&](CPreferencesDialog& d) {
        d.SetDlgItemText(kLatMinutesField, "75");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.IsWindowVisible());
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Enter a value from 0 to 59"});
    EXPECT_EQ(Key("Preferences Location"), "(none)");
    EXPECT_EQ(g_Preferences.m_homeLatMinutes, 6);
}

TEST_F(PreferencesDialog, FollowSystemStatusTakesTheSystemsZoneAndGreysTheFields)
{
    // What the system says of its zone (five hours west here).
    float hours = 0;
    int16_t daylight = 0;
    DstRule start{}, end{};
    TimeZoneRecord unused{};
    ::SetTimeZone(3, hours, daylight, start, end, ZonePlace{}, unused);
    ASSERT_EQ(hours, -5.0f);
    Open([&](CPreferencesDialog& d) {
        EXPECT_TRUE(d.GetDlgItem(11004)->IsWindowEnabled());
        d.CheckDlgButton(2070, BST_CHECKED);
        Click(d, 2070);
        for (int id : {11004, 11202, 11204, 11206, 2071, 2132})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        // The record itself took the zone at once.
        EXPECT_EQ(g_Preferences.m_zoneHours, -5.0f);
        EXPECT_EQ(g_Preferences.m_timeZoneIndex, -1);
        EXPECT_EQ(Text(d, 11306), "-05:00");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    const PreferencesRecord& p = g_Preferences;
    EXPECT_EQ(p.m_followSystemZone, 1);
    EXPECT_EQ(p.m_timeZoneIndex, -1);
    EXPECT_EQ(p.m_daylightSaving, daylight);
    // Stored the earlier month first, whatever order the system gave.
    EXPECT_LE(p.m_dstFirst.m_month, p.m_dstSecond.m_month);
    EXPECT_EQ(std::min(p.m_dstFirst.m_month, p.m_dstSecond.m_month), std::min(start.m_month, end.m_month));
    EXPECT_EQ(Key("Preferences Date&Time"), "-5.0 -1 1 " + std::to_string(daylight) + " 1 1");
    // Opened while it is on, the dialog shows the system's zone and rules, not what the
    // record held (the built-in rules of a settings file without them here); switched off
    // again, the fields come back.
    g_Preferences.m_dstFirst = g_Preferences.m_dstSecond = DstRule{2000, 1, 1, 0, 0, 0};
    Open([&](CPreferencesDialog& d) {
        // The southern home's "From" is the later month.
        EXPECT_EQ(d.GetFields().from.month + 1, std::max(start.m_month, end.m_month));
        EXPECT_EQ(d.GetFields().to.month + 1, std::min(start.m_month, end.m_month));
        EXPECT_FALSE(d.GetDlgItem(11004)->IsWindowEnabled());
        d.CheckDlgButton(2070, BST_UNCHECKED);
        Click(d, 2070);
        EXPECT_TRUE(d.GetDlgItem(11004)->IsWindowEnabled());
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(g_Preferences.m_followSystemZone, 0);
}

// "Follow system status" puts the system's rules into the record at once, in the record's
// own order (the earlier month first, each switch with its own hour): the home zone the
// record gives, read by the home's hemisphere, has the C library's offset just before and
// just after each change of the year, after OK and after Cancel alike.
TEST_F(PreferencesDialog, FollowSystemStatusGivesTheRecordTheSystemsOffsets)
{
    const struct {
        const char* zone;
        int16_t south;
    } cases[] = {{"America/Santiago", 1}, {"Europe/Berlin", 0}};
    for (const auto& c : cases) {
        for (const int button : {IDOK, IDCANCEL}) {
            const std::string what = std::string(c.zone) + (button == IDOK ? ", OK" : ", Cancel");
            ZoneEnvironment tz(c.zone);
            PreferencesRecord& p = g_Preferences;
            p = m_fixture;
            p.m_homeSouth = c.south;
            p.ComputeRadians();
            Open([&](CPreferencesDialog& d) {
                d.CheckDlgButton(2070, BST_CHECKED);
                Click(d, 2070);
                d.SendMessage(WM_COMMAND, UINT(button), 0);
            });
            TimeZoneRecord home{p.m_zoneHours, p.m_daylightSaving, p.m_dstFirst, p.m_dstSecond};
            ZonePlace place;
            place.observerOnEarth = false;
            place.homeLatitude = p.m_homeLatitude;
            DstCache cache;
            const std::vector<std::time_t> changes = OffsetChanges(std::time(nullptr));
            ASSERT_EQ(changes.size(), 2u) << what;
            for (const std::time_t change : changes)
                for (const std::time_t s : {change - 60, change + 60}) {
                    const double jd = 2440587.5 + double(s) / 86400.0;
                    const int32_t day = int32_t(std::floor(jd));
                    EXPECT_EQ(GetUtcOffsetAt(home, cache, place, day, jd - day), GmtOffsetAt(s) / 3600.0f)
                        << what << ", " << (s < change ? "before" : "after") << " the change at " << change;
                }
        }
    }
}

TEST_F(PreferencesDialog, TheMapOpensOnceAndItsOptionsAndFoundHeightAreSaved)
{
    // Without the map the options stay as they were.
    Open([&](CPreferencesDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(Key("Preferences ShowOnMap"), "1 0 1");

    g_foundHeight = 2400.9 / kKmPerAu / 1000;   // a found place 2400.9 m up
    Open([&](CPreferencesDialog& d) {
        CRect before, clientBefore;
        d.GetWindowRect(&before);
        d.GetClientRect(&clientBefore);
        Click(d, 1014);
        CRect wide, client;
        d.GetWindowRect(&wide);
        d.GetClientRect(&client);
        EXPECT_EQ(client.Width(), clientBefore.Width() + 350);
        EXPECT_EQ(wide.right, before.right);
        ASSERT_NE(d.GetMapPanel(), nullptr);
        EXPECT_GT(d.GetMapPanel()->GetGlobeView() ? d.GetMapPanel()->GetGlobeView()->GetRenders() : 0, 0);
        // A second click changes nothing.
        CRect okBefore, okAfter;
        d.GetDlgItem(IDOK)->GetWindowRect(&okBefore);
        Click(d, 1014);
        d.GetWindowRect(&before);
        d.GetDlgItem(IDOK)->GetWindowRect(&okAfter);
        EXPECT_EQ(before, wide);
        EXPECT_EQ(okBefore, okAfter);
        d.CheckDlgButton(kShowGridBox, BST_UNCHECKED);
        Click(d, kShowGridBox);
        Click(d, kFindPlaceButton);
        EXPECT_EQ(Text(d, kLonDegreesField), "070");
        EXPECT_EQ(Text(d, kLonSideField), "W");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Key("Preferences ShowOnMap"), "0 0 1");
    EXPECT_EQ(g_Preferences.m_homeAltitude, 2400);
    EXPECT_EQ(Key("Preferences Location"), "70 43 0 29 15 1 2400");
}

TEST_F(PreferencesDialog, AFailedSaveIsReported)
{
    const std::string blocker = m_dir + "/plain";
    FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string ini = blocker + "/TOLVAR.INI";
    CPreferencesDialog::s_pszSettingsFile = ini.c_str();
    Open([&](CPreferencesDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The preferences could not be saved in the settings file."});
    CPreferencesDialog::s_pszSettingsFile = m_ini.c_str();
}

TEST_F(PreferencesDialog, WeeksAndDaysChosenFromTheRuleMenusAreSavedAndShownAgain)
{
    Open([&](CPreferencesDialog& d) {
        for (const auto& pick : rulemenus::kWeeksAndDays) {
            rulemenus::Choose(d, pick.menu, pick.submenu, pick.item);
            EXPECT_EQ(Text(d, pick.field), pick.item) << pick.submenu << " " << pick.item;
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The southern home's From is the October rule, its To the March rule.
    EXPECT_EQ(Key("Preferences Saving time"), "1996 3 5 3 0 1996 10 2 2 0");
    EXPECT_EQ(g_Preferences.m_dstFirst, (DstRule{1996, 3, 5, 3, 2, 0}));
    EXPECT_EQ(g_Preferences.m_dstSecond, (DstRule{1996, 10, 2, 2, 3, 0}));
    Open([&](CPreferencesDialog& d) {
        for (const auto& pick : rulemenus::kWeeksAndDays)
            EXPECT_EQ(Text(d, pick.field), pick.item) << "reopened: " << pick.submenu << " " << pick.item;
    });
}

TEST_F(PreferencesDialog, OkWithoutAChangeWritesTheSavingTimeRulesAsRead)
{
    // Lines the reader accepts, some with what the dialog cannot show: a week 0 or 5, a
    // weekday beyond Saturday, a day 0 or a date that does not exist, two years, two forms,
    // the later month first.
    const char* const lines[] = {
        "1996 3 0 5 0 1996 10 0 5 0",
        "9999 12 31 5 1 -9999 1 0 0 0",
        "2000 10 0 5 0 2000 3 0 5 0",
        "2000 1 1 0 0 2000 1 1 0 0",
        "2005 3 31 1 0 2005 10 9 5 0",
        "-44 2 29 1 1 1990 11 31 3 1",
        "0 4 15 2 1 0 9 15 2 1",
        "2000 2 29 0 1 2000 1 0 0 1",
        "1999 6 1 1 0 2001 6 1 2 1",
    };
    const std::string source = m_dir + "/source.ini";
    for (const char* line : lines)
        for (const int south : {0, 1}) {
            ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", "Preferences Saving time", line, source.c_str()));
            PreferencesRecord read{};
            read.Load(source.c_str());
            PreferencesRecord& p = g_Preferences;
            p.m_dstFirst = read.m_dstFirst;
            p.m_dstSecond = read.m_dstSecond;
            p.m_homeSouth = int16_t(south);
            p.ComputeRadians();
            Open([&](CPreferencesDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); });
            EXPECT_EQ(Key("Preferences Saving time"), line) << (south ? "south" : "north");
        }
}

// The home place and the zone key keep the text the settings file gave them while the
// dialog changes none of their values: a place the reader does not take (the dialog shows
// the place in force, and says so) and a zone of hundredths of an hour are not replaced by what the
// record's own text would say; a value the dialog changed is written anew.
TEST_F(PreferencesDialog, OkWritesThePlaceAndZoneItDidNotChangeAsRead)
{
    struct Case {
        const char* what;
        const char *location, *dateTime;           // in the file as the dialog opens
        std::function<void(CPreferencesDialog&)> change;
        const char *shownLatitude;                   // the latitude degrees the dialog shows
        const char *savedLocation, *savedDateTime;
    } cases[] = {
        {"a place beyond the pole, a zone of hundredths", "180 59 1 90 59 1 -32768", "13.96 37 0 1 1 1", {}, "51",
         "180 59 1 90 59 1 -32768", "13.96 37 0 1 1 1"},
        {"the system's zone followed: its zone is written", "12 34 1 45 6 1 1234", "13.96 37 0 1 1 1",
         [](CPreferencesDialog& d) {
             d.CheckDlgButton(2070, BST_CHECKED);
             Click(d, 2070);
         },
         "45", "12 34 1 45 6 1 1234", "-5.0 -1 1 1 1 1"},
        {"the date format changed: the zone stays as written", "12 34 1 45 6 1 1234", "13.96 37 0 1 1 1",
         [](CPreferencesDialog& d) { d.SendMessage(WM_COMMAND, 33190, 0); }, "45", "12 34 1 45 6 1 1234",
         "13.96 37 0 1 2 1"},
        {"the place typed: the new place", "180 59 1 90 59 1 -32768", "13.96 37 0 1 1 1",
         [](CPreferencesDialog& d) { d.SetDlgItemText(kLonDegreesField, "122"); }, "51", "122 5 0 51 30 0 0",
         "13.96 37 0 1 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_ini);
        ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", "Preferences Location", c.location, m_ini.c_str()));
        ASSERT_TRUE(WritePrivateProfileString("Nimbolux 3", "Preferences Date&Time", c.dateTime, m_ini.c_str()));
        PreferencesRecord read{};
        read.Load(m_ini.c_str());
        g_Preferences = read;
        Open([&](CPreferencesDialog& d) {
            EXPECT_EQ(Text(d, kLatDegreesField), c.shownLatitude);
            if (c.change)
                c.change(d);
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(Key("Preferences Location"), c.savedLocation);
        EXPECT_EQ(Key("Preferences Date&Time"), c.savedDateTime);
        // Only the place beyond the pole is said, once, as the dialog opens.
        const bool noPlace = std::string(c.location) == "180 59 1 90 59 1 -32768";
        ASSERT_EQ(Boxes().size(), noPlace ? 1u : 0u);
        if (noPlace) {
            EXPECT_NE(Boxes()[0].find("is no place on the Earth"), std::string::npos) << Boxes()[0];
        }
        Boxes().clear();
    }
}

// The Find location dialog: which file it opens on, searching as the user types, what OK
// hands back, missing files; and the observer moved there from the Observer panel's Find
// button and the Location panel's "Find location".
#include "document/mediapaths.h"
#include "filters/chooseloc.h"
#include "filters/findlocation.h"
#include "filters/mappanel.h"
#include "filters/recordfiles.h"
#include "panels/locationui.h"
#include "panels/observerui.h"
#include "panels/virtuallist.h"
#include "tests/filters/location_files.h"
#include "tests/panels/running_panels.h"
#include "tests/support/after_init.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace findtest;

namespace {

constexpr double kDeg = 3.14159265358979 / 180;
constexpr double kKmPerAu = 149597870.66;

std::function<void(CFindLocationDialog&)>& Script()
{
    static std::function<void(CFindLocationDialog&)> s;
    return s;
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> b;
    return b;
}

void Write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A data tree of small location sets: two features of the Moon, three of Mars, two
// observatories, one town; no Venus files; Mars's landing sites without positions.
class FindDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = MakeTestFolder("nx_findloc_");
        ASSERT_FALSE(root.empty());
        const auto features = std::filesystem::path(root) / "CATALOGS" / "features";
        std::filesystem::create_directories(features);
        auto set = [&](const char* stem, unsigned kind, const std::vector<std::string>& names,
                       const std::vector<Place>& places) {
            Write(features / (std::string(stem) + ".nms"), NamesFile(names, 32));
            if (!places.empty())
                Write(features / (std::string(stem) + ".top"), PositionsFile(kind, places));
        };
        set("moon", 3, {"Copernicus", "Tycho"}, {{9.6f, -20.1f, 93, {"Astronomer"}}, {-43.3f, -11.2f, 85, {"Astronomer"}}});
        set("moon_lp", 0, {"Apollo 11"}, {{0.67f, 23.47f, 0, {"USA", "1969"}}});
        set("mars", 3, {"Gale", "Jezero", "Olympus Mons"}, {{-5.4f, 137.8f, 154, {"Town"}}, {18.4f, 77.5f, 49, {"Town"}},
                                                            {18.6f, 226.2f, 600, {"Mountain"}}});
        set("mars_lp", 0, {"Viking 1"}, {});
        set("cities", 2, {"Lima"}, {{-12.05f, -77.04f, 150, {"Peru", "Lima"}}});
        set("observat", 4, {"La Silla", "Mauna Kea"}, {{-29.26f, -70.73f, 2400, {"Chile"}}, {19.82f, -155.47f, 4205, {"USA", "Hawaii"}}});
        std::memcpy(savedFolder, g_ProgramFolder, sizeof savedFolder);
        savedFolder[sizeof savedFolder - 1] = 0;
        std::memcpy(savedCD, g_CDFolder, sizeof savedCD);
        savedCD[sizeof savedCD - 1] = 0;
        // Both data roots here, so that no file of the built data tree is found instead.
        const std::string folder = root + "/";
        SetProgramFolder(folder.c_str(), folder.size());
        SetCDFolder(folder.c_str(), folder.size());
        SetAfterInit<CFindLocationDialog>([](CFindLocationDialog* d) { Script()(*d); });
        hook = NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Boxes().push_back(text ? text : "");
            return IDOK;
        });
        Boxes().clear();
        g_FindLocationSet = g_FindLocationSubset = g_FindLocationRow = 0;
    }
    void TearDown() override
    {
        SetAfterInit<CFindLocationDialog>(nullptr);
        Script() = nullptr;
        NXSetMessageBoxTestHook(hook);
        SetProgramFolder(savedFolder, std::strlen(savedFolder));
        SetCDFolder(savedCD, std::strlen(savedCD));
        std::filesystem::remove_all(root);
    }
    // Opens the dialog on a set, runs the script inside it; the dialog's result.
    int Run(int set, std::function<void(CFindLocationDialog&)> script, double* lon = nullptr, double* lat = nullptr,
            double* height = nullptr, std::string* name = nullptr)
    {
        Script() = std::move(script);
        CFindLocationDialog d(nullptr, set);
        const int result = int(d.DoModal());
        if (lon) *lon = d.GetLongitude();
        if (lat) *lat = d.GetLatitude();
        if (height) *height = d.GetHeight();
        if (name) *name = (LPCSTR)d.GetPlaceName();
        return result;
    }
    static std::string Shown(CFindLocationDialog& d, int id)
    {
        char text[256];
        d.GetDlgItemText(id, text, sizeof text);
        return text;
    }
    static void Search(CFindLocationDialog& d, const char* text)
    {
        d.GetDlgItem(1001)->SetWindowText(text);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
    }

    std::string root;
    char savedFolder[512] = {}, savedCD[512] = {};
    NXMessageBoxTestHook hook = nullptr;
};

}  // namespace

TEST_F(FindDialog, TypingSearchesTheNamesAndOkHandsBackThePlace)
{
    double lon = 0, lat = 0, height = 0;
    std::string name;
    EXPECT_EQ(Run(3, [](CFindLocationDialog& d) {
        EXPECT_EQ(Shown(d, 1001), "Gale");   // the first name, in the edit
        const struct {
            const char* typed;
            int row;
        } typing[] = {{"j", 1}, {"\"o", 2}, {"OLYMPUS", 2}, {"h", 1}, {"zz", 2}, {"", 0}};
        for (const auto& t : typing) {
            Search(d, t.typed);
            EXPECT_EQ(d.GetResultList()->GetCurSel(), t.row) << t.typed;
        }
        Search(d, "oly");
        EXPECT_EQ(Shown(d, 1879), " 18\xB0 36' N  226\xB0 12' E ");
        EXPECT_EQ(Shown(d, 1881), "Size: 600 km");
        EXPECT_EQ(Shown(d, 1885), "Mountain");
        EXPECT_EQ(Shown(d, 1882), "Description and origin of name:");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }, &lon, &lat, &height, &name), IDOK);
    EXPECT_NEAR(lon, 226.2 * kDeg, 1e-6);
    EXPECT_NEAR(lat, 18.6 * kDeg, 1e-6);
    EXPECT_NEAR(height, 600.0 / kKmPerAu / 1000, 1e-15);   // the file's kind says: a value
    EXPECT_EQ(name, "Olympus Mons");
    EXPECT_EQ(g_FindLocationRow, 2);
}

TEST_F(FindDialog, TheSetAndRowAreKeptOnlyForTheSameSet)
{
    // Mars, row 2 kept; the Moon opens at its first feature; Mars again at row 0.
    const struct {
        int set, subset, row;
        const char* first;
    } openings[] = {{3, 0, 2, "Olympus Mons"}, {3, 0, 2, "Olympus Mons"}, {2, 0, 0, "Copernicus"}, {3, 0, 0, "Gale"}};
    g_FindLocationSet = 3;
    g_FindLocationRow = 2;
    for (const auto& o : openings) {
        Run(o.set, [&](CFindLocationDialog& d) {
            EXPECT_EQ(d.GetResultList()->GetCurSel(), o.row) << o.set;
            EXPECT_EQ(Shown(d, 1001), o.first) << o.set;
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
    }
    // The Earth's observatories from the panel, then the location dialog's set -1: towns.
    double height = 0;
    Run(1, [](CFindLocationDialog& d) {
        d.SendMessage(WM_COMMAND, 33044, 0);   // Earth: Observatories
        EXPECT_EQ(Shown(d, 1001), "La Silla");
        Search(d, "mauna");
        EXPECT_EQ(Shown(d, 1881), "Height: 4205 m");
        EXPECT_EQ(Shown(d, 1882), "Country, state:");
        EXPECT_EQ(Shown(d, 1883), "USA\nHawaii\n");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }, nullptr, nullptr, &height);
    EXPECT_NEAR(height, 4205.0 / kKmPerAu / 1000, 1e-15);
    EXPECT_EQ(g_FindLocationSubset, 1);
    Run(-1, [](CFindLocationDialog& d) {
        EXPECT_EQ(Shown(d, 1001), "Lima");
        EXPECT_EQ(Shown(d, 1881), "");   // towns show no size line
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }, nullptr, nullptr, &height);
    EXPECT_EQ(height, 0.0);   // kind 2: no height
    EXPECT_EQ(g_FindLocationSet, -1);
}

TEST_F(FindDialog, MissingFilesAreSaidAndChangeNothing)
{
    // No names: the message, then the dialog ends at once with 0.
    bool ran = false;
    EXPECT_EQ(Run(0, [&](CFindLocationDialog&) { ran = true; }), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Can't open file catalogs\\features\\venus.nms");
    // Names without positions: an empty place, and OK gives zeros.
    Boxes().clear();
    double lon = 1, lat = 1, height = 1;
    std::string name;
    EXPECT_EQ(Run(3, [](CFindLocationDialog& d) {
        d.SendMessage(WM_COMMAND, 33048, 0);   // Mars: Landing sites
        EXPECT_EQ(Shown(d, 1879), "  0\xB0  0' N    0\xB0  0' E ");
        EXPECT_EQ(Shown(d, 1882), "Country, date:");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }, &lon, &lat, &height, &name), IDOK);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Can't open file catalogs\\features\\mars_lp.top"});
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(height, 0.0);
    EXPECT_EQ(name, "Viking 1");
}

// A damaged town or observatory file is said once, by name, and the dialog ends; a file that
// reads is never said.
TEST_F(FindDialog, ADamagedFileIsSaidOnceByNameAndTheDialogEnds)
{
    const auto features = std::filesystem::path(root) / "CATALOGS" / "features";
    const std::vector<uint8_t> names = NamesFile({"Lima", "Quito"}, 32);
    const std::vector<Place> places = {{-12.05f, -77.04f, 150, {"Peru", "Lima"}}, {-0.22f, -78.5f, 2850, {"Ecuador"}}};
    const std::vector<uint8_t> positions = PositionsFile(2, places);
    std::vector<uint8_t> noise(2000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 37 + 11);
    auto cut = [](std::vector<uint8_t> b) {
        b.resize(b.size() / 2);
        return b;
    };
    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    auto place = [](Place p) { return PositionsFile(2, {p, {-0.22f, -78.5f, 2850, {"Ecuador"}}}); };
    struct Case {
        const char* what;
        const char* file;   // the damaged one
        std::vector<uint8_t> nms, top;
        bool switchToObservatories;
    };
    const Case cases[] = {
        {"names of random bytes", "cities.nms", noise, positions, false},
        {"a count and record size of 65535", "cities.nms", patched(names, 0, {0xFF, 0xFF, 0xFF, 0xFF}), positions, false},
        {"names cut in half", "cities.nms", cut(names), positions, false},
        {"a name with control characters", "cities.nms", NamesFile({"Lima\x1b[2J", "Quito"}, 32), positions, false},
        {"positions of random bytes", "cities.top", names, noise, false},
        {"a position count of 65535", "cities.top", names, patched(positions, 4, {0xFF, 0xFF}), false},
        {"an index offset past the end", "cities.top", names, patched(positions, 6, {0xFF, 0xFF, 0, 0}), false},
        {"a record length past the end", "cities.top", names, patched(positions, 10, {0xF0, 0}), false},
        {"positions cut in half", "cities.top", names, cut(positions), false},
        {"fewer places than names", "cities.top", names, PositionsFile(2, {places[0]}), false},
        {"a latitude of 1e30", "cities.top", names, place({1e30f, 0, 0, {"Nowhere"}}), false},
        {"a longitude not a number", "cities.top", names, place({0, std::nanf(""), 0, {"Nowhere"}}), false},
        {"a country with control characters", "cities.top", names, place({0, 0, 0, {"Peru\r\nEvil"}}), false},
        {"observatories of random bytes", "observat.nms", names, positions, true},
    };
    for (const Case& c : cases) {
        Write(features / "cities.nms", c.switchToObservatories ? names : c.nms);
        Write(features / "cities.top", c.switchToObservatories ? positions : c.top);
        if (c.switchToObservatories)
            Write(features / "observat.nms", noise);
        Boxes().clear();
        g_FindLocationSet = g_FindLocationSubset = g_FindLocationRow = 0;
        bool ran = false;
        const int result = Run(1, [&](CFindLocationDialog& d) {
            ran = true;
            if (c.switchToObservatories)
                d.SendMessage(WM_COMMAND, 33044, 0);   // Earth: Observatories
        });
        EXPECT_EQ(result, c.switchToObservatories ? IDCANCEL : 0) << c.what;
        EXPECT_EQ(ran, c.switchToObservatories) << c.what;
        ASSERT_EQ(Boxes().size(), 1u) << c.what;
        EXPECT_NE(Boxes()[0].find(std::string("features/") + c.file + " is damaged"), std::string::npos)
            << c.what << ": " << Boxes()[0];
    }
    // The same files whole: nothing is said.
    Write(features / "cities.nms", names);
    Write(features / "cities.top", positions);
    Boxes().clear();
    g_FindLocationSet = g_FindLocationSubset = g_FindLocationRow = 0;
    EXPECT_EQ(Run(1, [](CFindLocationDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }), IDOK);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
}

// A record read alone is checked too: a place that is no place reads as none, and its
// latitude does not print as a number no place has.
TEST(PositionsFile, ARecordThatIsNoPlaceReadsAsNone)
{
    IndexedRecordFile file;
    ASSERT_TRUE(file.Assign(PositionsFile(4, {{1e30f, 10, 5, {"Far"}}, {45.5f, -120.25f, 300, {"Near"}}})));
    EXPECT_EQ(file.ReadRecord(0), nullptr);
    EXPECT_EQ(file.GetRecordLength(), 0);
    EXPECT_STREQ(file.GetCoordinate(0), "  0\xB0  0' N ");
    EXPECT_NE(file.ReadRecord(1), nullptr);
    EXPECT_STREQ(file.GetCoordinate(0), " 45\xB0 30' N ");
    EXPECT_STREQ(file.GetText(0), "Near");
    EXPECT_FALSE(file.CheckRecords(2));
    EXPECT_TRUE(file.CheckRecords(0));
}

// ---- From the panels to the moved observer ---------------------------------------------

namespace {

using namespace paneltest;

constexpr UINT kChooseLocationCommand = 32780;   // Control > Choose Location, F4

std::function<void(CChooseLocationDialog&)>& ChooserScript()
{
    static std::function<void(CChooseLocationDialog&)> s;
    return s;
}

class FindFromPanels : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        SetAfterInit<CFindLocationDialog>([](CFindLocationDialog* d) { Script()(*d); });
        SetAfterInit<CChooseLocationDialog>([](CChooseLocationDialog* d) {
            if (ChooserScript())
                ChooserScript()(*d);
        });
        g_FindLocationSet = g_FindLocationSubset = g_FindLocationRow = 0;
    }
    void TearDown() override
    {
        SetAfterInit<CFindLocationDialog>(nullptr);
        SetAfterInit<CChooseLocationDialog>(nullptr);
        Script() = nullptr;
        ChooserScript() = nullptr;
        RunningPanels::TearDown();
    }
};

}  // namespace

TEST_F(FindFromPanels, TheFindButtonMovesTheObserverToTheChosenTown)
{
    auto* location = Controller<NXLocationUI>(kPanelLocation);
    ASSERT_NE(location, nullptr);
    PanelWnd* lw = location->GetPanelWnd();
    ASSERT_NE(lw, nullptr);
    doc->SetPositionOwner(OBJ_BODY, 2, 1);
    doc->SetPositionType(PositionType::Surface, 1);
    Refresh();
    // The Observer panel's Find button.
    Command(lw, 37709);
    auto* observer = Controller<NXObserverUI>(kPanelObserver);
    ASSERT_NE(observer, nullptr);
    PanelWnd* ow = observer->GetPanelWnd();
    ASSERT_NE(ow, nullptr);
    EXPECT_TRUE(Enabled(ow, 38145));
    bool ran = false;
    Script() = [&](CFindLocationDialog& d) {
        ran = true;
        d.GetDlgItem(1001)->SetWindowText("mexico");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    Command(ow, 38145);
    ASSERT_TRUE(ran);
    double lon, lat, dist;
    doc->GetPositionValue(lon, lat, dist);
    // The city list's place, the short list's height.
    EXPECT_NEAR(lat, 19.44244244 * kDeg, 1e-6);
    EXPECT_NEAR(lon, (360 - 99.1309882) * kDeg, 1e-6);
    EXPECT_NEAR(dist * kKmPerAu * 1000, 2240, 0.01);   // the town's height
    EXPECT_EQ(Text(lw, 37730), "Mexico City");
    EXPECT_EQ(doc->m_timeZone.m_zoneHours, -7.0f);     // the zone of the place's longitude

    // The Location panel's "Find location" works with the Observer panel closed; Cancel
    // changes nothing.
    Command(lw, 37709);
    ASSERT_EQ(observer->GetPanelWnd(), nullptr);
    ran = false;
    Script() = [&](CFindLocationDialog& d) {
        ran = true;
        EXPECT_EQ(d.GetResultList()->GetCurSel(), g_FindLocationRow);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    Command(lw, 38145);
    EXPECT_TRUE(ran);
    double lon2, lat2, dist2;
    doc->GetPositionValue(lon2, lat2, dist2);
    EXPECT_EQ(lon2, lon);
    EXPECT_EQ(lat2, lat);
}

// A town found keeps its own name in the Location panel through the updates that follow,
// west of Greenwich as east of it: the nearest feature of the town list is often another
// town (Santiago's coordinates lie within a few kilometres of San Bernardo's).
TEST_F(FindFromPanels, TownsFoundWestAndEastOfGreenwichKeepTheirOwnNames)
{
    auto* location = Controller<NXLocationUI>(kPanelLocation);
    ASSERT_NE(location, nullptr);
    PanelWnd* lw = location->GetPanelWnd();
    ASSERT_NE(lw, nullptr);
    doc->SetPositionOwner(OBJ_BODY, 2, 1);
    doc->SetPositionType(PositionType::Surface, 1);
    Refresh();
    Command(lw, 37709);   // the Observer panel
    auto* observer = Controller<NXObserverUI>(kPanelObserver);
    ASSERT_NE(observer, nullptr);
    PanelWnd* ow = observer->GetPanelWnd();
    ASSERT_NE(ow, nullptr);
    const struct {
        const char* typed;
        double lonDeg;   // east positive, as the town list gives it
    } towns[] = {
        {"Santiago", -70.6}, {"Lima", -77.0},   {"Buenos Aires", -58.4}, {"Los Angeles", -118.2},
        {"Honolulu", -157.9}, {"Reykjav", -21.9}, {"Sydney", 151.2},      {"Tokyo", 139.7},
        {"Cape Town", 18.4},  {"Paris", 2.3},
    };
    for (const auto& t : towns) {
        SCOPED_TRACE(t.typed);
        std::string found;
        Script() = [&](CFindLocationDialog& d) {
            d.GetDlgItem(1001)->SetWindowText(t.typed);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1001, EN_CHANGE), 0);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            found = (LPCSTR)d.GetPlaceName();
        };
        Command(ow, 38145);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.rfind(t.typed, 0), 0u) << found;
        double lon, lat, dist;
        doc->GetPositionValue(lon, lat, dist);
        EXPECT_NEAR(std::remainder(lon - t.lonDeg * kDeg, 2 * 3.14159265358979), 0, 0.2 * kDeg);
        EXPECT_EQ(Text(lw, 37730), found);
        // Later updates with the observer where the town put it.
        Refresh();
        Refresh();
        EXPECT_EQ(Text(lw, 37730), found);

        // Control > Choose Location (F4): "Find sites" finds the same town, OK puts the
        // observer there (in the fields' whole minutes) and the frame updates the panels.
        const std::string before = found;
        found.clear();
        bool chooser = false;
        ChooserScript() = [&](CChooseLocationDialog& d) {
            chooser = true;
            d.SendMessage(WM_COMMAND, MAKEWPARAM(kFindPlaceButton, BN_CLICKED), 0);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            if (d.GetSafeHwnd())
                d.EndDialog(IDCANCEL);
        };
        frame->SendMessage(WM_COMMAND, kChooseLocationCommand);
        ChooserScript() = nullptr;
        ASSERT_TRUE(chooser);
        EXPECT_EQ(found, before);
        doc->GetPositionValue(lon, lat, dist);
        EXPECT_NEAR(std::remainder(lon - t.lonDeg * kDeg, 2 * 3.14159265358979), 0, 0.2 * kDeg);
        EXPECT_EQ(Text(lw, 37730), found);
        Refresh();
        EXPECT_EQ(Text(lw, 37730), found);
    }
}

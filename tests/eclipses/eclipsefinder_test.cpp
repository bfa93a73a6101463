// The Eclipses finder in the running program: opened from Events > Eclipses, driven by
// its messages (fields, menus, Search and Stop, the list), moving the document to an
// eclipse and back, remembering its search, and printing the eclipses found.
#include "events/eclipses/eclipsefinder.h"
#include "events/conjunctions/listcolumns.h"
#include "platform/doc_print.h"
#include "tests/conjunctions/list_columns.h"
#include "tests/panels/running_panels.h"
#include "tests/support/after_init.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/this_year.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace paneltest;

constexpr double kDeg = 3.14159265358979323846 / 180;
constexpr UINT kEventsEclipses = 32799;

std::function<void(CEclipseFinderDialog&)>& Script()
{
    static std::function<void(CEclipseFinderDialog&)> s;
    return s;
}

std::vector<std::string>& Boxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

struct MenuSeen {
    std::vector<UINT> commands;
    std::vector<UINT> checked;
};
MenuSeen g_menu;
UINT g_menuAnswer = 0;

UINT AnswerMenu(HMENU menu, int, int)
{
    g_menu = {};
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT id = GetMenuItemID(menu, i);
        g_menu.commands.push_back(id);
        if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED)
            g_menu.checked.push_back(id);
    }
    return g_menuAnswer;
}

std::string g_pdf;
int AnswerPrintDialog(CPrintDialog* dialog)
{
    dialog->NXSetOutputFile(g_pdf.c_str());
    dialog->NXSetResolution(36);
    return IDOK;
}

int PdfPages(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = 0; (at = data.find("/Type /Page", at)) != std::string::npos; at += 11)
        n += data.compare(at, 12, "/Type /Pages") != 0;
    return n;
}

class EclipseFinder : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        EclipseFinderState() = EclipseFinderSettings{};
        g_EclipseResults.clear();
        SetAfterInit<CEclipseFinderDialog>([](CEclipseFinderDialog* d) { Script()(*d); });
        NXSetMessageBoxTestHook([](LPCSTR text, LPCSTR, UINT) {
            Boxes().push_back(text ? text : "");
            return IDOK;
        });
        Boxes().clear();
        oldMenuHook = NXSetPopupMenuTestHook(AnswerMenu);
        // The observer in Dallas on 2023-06-01, looking at Mars.
        doc->SetPositionOwner(6, 2, 0);
        doc->SetPositionType(0);
        doc->SetPositionValue(-96.80 * kDeg, 32.78 * kDeg, 0, 0);
        SetUniversal(2023, 6, 1, 12);
        doc->SetCenterOn(6, 3);
        Refresh();
    }
    void TearDown() override
    {
        SetAfterInit<CEclipseFinderDialog>(nullptr);
        Script() = nullptr;
        NXSetPopupMenuTestHook(oldMenuHook);
        NXSetMessageBoxTestHook(QuietBox);
        RunningPanels::TearDown();
    }
    // Events > Eclipses with the script run inside the dialog; the dialog's result.
    void Open(std::function<void(CEclipseFinderDialog&)> script)
    {
        bool ran = false;
        Script() = [&](CEclipseFinderDialog& d) {
            ran = true;
            script(d);
        };
        frame->SendMessage(WM_COMMAND, kEventsEclipses);
        EXPECT_TRUE(ran) << "the dialog did not open";
    }
    static void Click(CEclipseFinderDialog& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void Years(CEclipseFinderDialog& d, const char* from, const char* to)
    {
        d.SetDlgItemText(CEclipseFinderDialog::kStartYear, from);
        d.SetDlgItemText(CEclipseFinderDialog::kEndYear, to);
    }
    static std::string Text(CEclipseFinderDialog& d, int id)
    {
        char text[256] = {};
        d.GetDlgItemText(id, text, sizeof text);
        return text;
    }
    static int Lines(CEclipseFinderDialog& d) { return int(d.SendDlgItemMessage(1020, LB_GETCOUNT, 0, 0)); }
    static int Selected(CEclipseFinderDialog& d) { return int(d.SendDlgItemMessage(1020, LB_GETCURSEL, 0, 0)); }
    static bool Enabled(CEclipseFinderDialog& d, int id) { return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowEnabled(); }
    // The document's time as minutes of universal time from a UT date and time.
    double MinutesFrom(int y, int mo, int d, int h, int mi) const
    {
        int32_t day = 0, ref = 0;
        double fraction = 0, refFraction = 0;
        doc->GetTimeValue(day, fraction);
        fraction -= ET_UT(day, fraction) / 86400;
        dj(&ref, &refFraction, int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), 0.0);
        return ((day - ref) + (fraction - refFraction)) * 1440;
    }

    NXPopupMenuTestHook oldMenuHook = nullptr;
};

}  // namespace

TEST_F(EclipseFinder, ApplyPutsTheObserverAtHomeBeforeTheLocalMaximumAndCancelPutsEverythingBack)
{
    int32_t day0 = 0;
    double fraction0 = 0;
    doc->GetTimeValue(day0, fraction0);
    Open([&](CEclipseFinderDialog& d) {
        EXPECT_EQ(Lines(d), 0);
        EXPECT_FALSE(Enabled(d, IDOK));
        EXPECT_FALSE(Enabled(d, 1045));
        EXPECT_FALSE(Enabled(d, 2172));
        EXPECT_TRUE(Enabled(d, 1885));
        EXPECT_EQ(d.IsDlgButtonChecked(1885), 1u);
        // The span opens on this year and the three after it.
        EXPECT_EQ(Text(d, 10001), std::to_string(ThisYear()));
        EXPECT_EQ(Text(d, 10003), std::to_string(ThisYear() + 3));
        EXPECT_EQ(Text(d, 10002), "AD");
        // Letters typed into a year go.
        Years(d, "2a02x4", "2024");
        EXPECT_EQ(Text(d, 10001), "2024");
        d.CheckDlgButton(1886, BST_UNCHECKED);
        Click(d, 1886);
        Click(d, 1042);
        EXPECT_FALSE(d.IsRunning());
        EXPECT_EQ(Text(d, 1042), "Search");
        EXPECT_EQ(Text(d, 1054), "1");
        EXPECT_EQ(Text(d, 1051), "100");
        ASSERT_EQ(Lines(d), 1);
        EXPECT_EQ(Selected(d), 0);
        EXPECT_TRUE(Enabled(d, IDOK) && Enabled(d, 1045) && Enabled(d, 2172) && Enabled(d, IDCANCEL));
        EXPECT_EQ(Text(d, 1063), "Greatest eclipse");
        EXPECT_EQ(Text(d, 1064).substr(0, 22), " Apr  08,  2024AD 18:4");
        EXPECT_EQ(d.LocationText(), "Solar\nCalculated for location:\nLon: 96\xB0 48' W\nLat: 32\xB0 46' N");
        Click(d, 1045);
        // 30 minutes before the maximum at Dallas (18:42 UT), on the Earth, at the Sun.
        EXPECT_LT(std::fabs(MinutesFrom(2024, 4, 8, 18, 12)), 3.0);
        {
            // The document runs on ephemeris time: exactly half an hour before the listed maximum.
            const EclipseResult& r = g_EclipseResults.at(0);
            int32_t day = 0;
            double fraction = 0;
            doc->GetTimeValue(day, fraction);
            EXPECT_NEAR(((day - r.day) + (fraction - ET_UT(day, fraction) / 86400 - r.fraction)) * 86400, -1800, 0.5);
        }
        int32_t type = 0, index = 0;
        doc->GetPositionOwner(type, index);
        EXPECT_EQ(type, 6);
        EXPECT_EQ(index, 2);
        EXPECT_EQ(doc->GetPositionType(), 0);
        double lon = 0, lat = 0, dist = 0;
        doc->GetPositionValue(lon, lat, dist);
        EXPECT_NEAR(lon, (360 - 96.80) * kDeg, 1e-9);
        EXPECT_NEAR(lat, 32.78 * kDeg, 1e-9);
        doc->GetCenterOn(type, index, 0);
        EXPECT_EQ(type, 6);
        EXPECT_EQ(index, 10);
        EXPECT_EQ(doc->GetDirectionType(), 2);
        EXPECT_NEAR(doc->GetTimeStep(), 1.0 / 288, 1e-12);
        const DisplaySettings& s = doc->GetDisplaySettings();
        EXPECT_EQ(s.m_bodyDisplayMode[9], 3);
        EXPECT_EQ(s.m_bodyDisplayMode[10], 3);
        EXPECT_EQ(s.m_planetsOn, 1);
        EXPECT_EQ(s.m_moonPhases, 1);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    int32_t day = 0;
    double fraction = 0;
    doc->GetTimeValue(day, fraction);
    EXPECT_NEAR((day - day0) + (fraction - fraction0), 0.0, 1e-9);
    double lon = 0, lat = 0, dist = 0;
    doc->GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(lat, 32.78 * kDeg, 1e-9);
    int32_t type = 0, index = 0;
    doc->GetCenterOn(type, index, 0);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(index, 3);
    // The display switches of Apply stay.
    EXPECT_EQ(doc->GetDisplaySettings().m_bodyDisplayMode[10], 3);
}

TEST_F(EclipseFinder, ALunarEclipseOnTheEarthSurfacePutsTheObserverUnderTheMoonAndIsRememberedForTheNextOpening)
{
    Open([&](CEclipseFinderDialog& d) {
        // The kind menu: the current kind checked; choosing Lunar turns the place search off.
        g_menuAnswer = 33052;   // Space: track Earth surface, offered for solar eclipses
        d.SendMessage(UM_POPUP_MENU, 262, 0);
        NXPumpMessages(10);
        EXPECT_EQ(g_menu.commands, (std::vector<UINT>{33051, 33052, 33053, 33054}));
        EXPECT_EQ(g_menu.checked, std::vector<UINT>{33051});
        EXPECT_EQ(EclipseFinderState().location, 1);
        g_menuAnswer = 33050;
        d.SendMessage(UM_POPUP_MENU, 261, 0);
        NXPumpMessages(10);
        EXPECT_EQ(g_menu.checked, std::vector<UINT>{33049});
        EXPECT_EQ(EclipseFinderState().type, 1);
        EXPECT_EQ(EclipseFinderState().location, 0);   // track Earth surface is not for the Moon
        EXPECT_FALSE(Enabled(d, 1885));
        EXPECT_EQ(d.IsDlgButtonChecked(1885), 0u);
        EXPECT_EQ(d.LocationText(), "Lunar");
        g_menuAnswer = 0;
        d.SendMessage(UM_POPUP_MENU, 262, 0);
        EXPECT_EQ(g_menu.commands, (std::vector<UINT>{33051, 33054}));
        Years(d, "2022", "2022");
        Click(d, 1042);
        ASSERT_EQ(Lines(d), 2);
        EXPECT_EQ(Selected(d), 1);
        EXPECT_EQ(Text(d, 1063), "Middle of eclipse: Nov  08,  2022AD 10:59  ");
        d.SendDlgItemMessage(1020, LB_SETCURSEL, 0, 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1020, LBN_SELCHANGE), 0);
        EXPECT_EQ(Text(d, 1063).substr(0, 35), "Middle of eclipse: May  16,  2022AD");
        d.SendDlgItemMessage(1020, LB_SETCURSEL, 1, 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1020, LBN_SELCHANGE), 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // Two hours before the middle (10:59 UT), at the point under the Moon: the Moon stood
    // at 2h52m, +16.6 deg with Greenwich sidereal time 14h07m, so 16.6 N, 168.8 W.
    EXPECT_LT(std::fabs(MinutesFrom(2022, 11, 8, 8, 59)), 3.0);
    double lon = 0, lat = 0, dist = 0;
    doc->GetPositionValue(lon, lat, dist);
    EXPECT_NEAR(lat / kDeg, 16.6, 1.5);
    EXPECT_NEAR(lon / kDeg, 360 - 168.8, 1.5);
    int32_t type = 0, index = 0;
    doc->GetCenterOn(type, index, 0);
    EXPECT_EQ(index, 9);

    // Reopened: the last kind, years, results and selected line with its circumstances.
    Open([&](CEclipseFinderDialog& d) {
        EXPECT_EQ(Lines(d), 2);
        EXPECT_EQ(Selected(d), 1);
        EXPECT_EQ(Text(d, 10001), "2022");
        EXPECT_EQ(Text(d, 1054), "2");
        EXPECT_EQ(Text(d, 1063), "Middle of eclipse: Nov  08,  2022AD 10:59  ");
        EXPECT_EQ(d.GetDefID() & 0xFFFF, 1045u);
        EXPECT_FALSE(Enabled(d, 1885));
        // The Moon surface: the observer on the Moon looking at the Earth.
        d.SendMessage(WM_COMMAND, 33054, 0);
        Click(d, 1045);
        int32_t t = 0, i = 0;
        doc->GetPositionOwner(t, i);
        EXPECT_EQ(i, 9);
        doc->GetCenterOn(t, i, 0);
        EXPECT_EQ(i, 2);
        // Changing the interval while idle empties the list.
        d.SendMessage(WM_COMMAND, 33056, 0);   // from BC
        EXPECT_EQ(Lines(d), 0);
        EXPECT_EQ(Text(d, 10002), "BC");
        EXPECT_FALSE(Enabled(d, 1045));
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(g_EclipseResults.empty());
    EXPECT_EQ(EclipseFinderState().selected, -1);
}

TEST_F(EclipseFinder, EnterOrStopEndsASearchAfterItsStepAndALaterStartIsRefused)
{
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
    } stops[] = {{"Enter", WM_KEYDOWN, VK_RETURN}, {"Stop", WM_COMMAND, MAKEWPARAM(1042, BN_CLICKED)}};
    for (const auto& s : stops)
        Open([&](CEclipseFinderDialog& d) {
            Years(d, "1900", "2100");
            d.PostMessage(s.message, s.wParam, 0);
            Click(d, 1042);
            EXPECT_FALSE(d.IsRunning()) << s.what;
            EXPECT_EQ(Text(d, 1042), "Search") << s.what;
            EXPECT_EQ(Text(d, 1051), "0") << s.what;
            EXPECT_LE(Lines(d), 1) << s.what;
            EXPECT_TRUE(Enabled(d, IDCANCEL)) << s.what;
            d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
    Open([&](CEclipseFinderDialog& d) {
        Years(d, "2001", "2000");
        Click(d, 1042);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Your \"date from\" is later than your \"date to\".");
}

TEST_F(EclipseFinder, TwentyFiveEclipsesPrintOnThreePagesInRowsOfTwo)
{
    const fs::path dir = fs::path(NX_BUILD_DIR) / "tests" / "eclipses";
    fs::create_directories(dir);
    g_pdf = (dir / "finder.pdf").string();
    fs::remove(g_pdf);
    NXPrintDialogHook old = NXSetPrintDialogHook(AnswerPrintDialog);
    Open([&](CEclipseFinderDialog& d) {
        d.SendMessage(WM_COMMAND, 33050, 0);
        Years(d, "2002", "2012");
        Click(d, 1042);
        ASSERT_EQ(Lines(d), 25);
        int body[2] = {1000, 1400};
        EXPECT_EQ(d.GetPageCount(body), 3);
        Click(d, 2172);

        // The pages on a canvas: rows of two eclipses, twelve lines a row. The last dark
        // pixel of each column: level on a full page; on page 3 (five eclipses) the left
        // column has a third row that the right one lacks.
        struct Ends {
            int left = -1, right = -1;
        };
        auto print = [&](UINT page) {
            MemoryCanvas canvas(1000, 1400);
            CPrintInfo info;
            for (UINT p = 1; p <= page; ++p) {
                RECT all{0, 0, 1000, 1400};
                FillRect(canvas.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
                info.m_nCurPage = p;
                d.PrintPage(CDC::FromHandle(canvas.dc), &info, body);
            }
            Ends e;
            for (int y = 0; y < 1400; ++y)
                for (int x = 0; x < 1000; ++x)
                    if ((canvas.bits[size_t(y) * 1000 + size_t(x)] & 0xFF) < 0x80)
                        (x < 500 ? e.left : e.right) = y;
            return e;
        };
        const std::string selected = Text(d, 1063);
        const Ends full = print(1);
        EXPECT_EQ(Text(d, 1063), selected);   // printing shows the selected eclipse again
        const Ends last = print(3);
        ASSERT_GT(full.left, 0);
        ASSERT_GT(full.right, 0);
        EXPECT_NEAR(full.left, full.right, 20);
        EXPECT_GT(last.left, last.right * 13 / 10);
        EXPECT_NEAR(last.right, full.right * 22 / 58, 40);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    NXSetPrintDialogHook(old);
    EXPECT_EQ(PdfPages(g_pdf), 3);
}

TEST_F(EclipseFinder, ChangeLocationPutsTheObserverWhereTheLocationMenuSays)
{
    const double km = 1 / 149597870.66;
    const struct {
        const char* what;
        int change, choice;
        int32_t owner, positionType, centre;
        bool atGreatest;       // longitude and latitude of greatest eclipse, else 0 0 (or Dallas when unmoved)
        double distance;       // AU
        double zoom;
    } cases[] = {
        {"Earth surface", 1, 0, 2, 0, 10, true, 0, 10},
        {"Space: track Earth surface", 1, 1, 2, 1, 2, true, 10000 * km, 1},
        {"Space: track Earth", 1, 2, 2, 2, 2, false, (6378.137 + 10000) * km, 1},
        {"Moon surface", 1, 3, 9, 0, 2, false, 0, 10},
        {"unchanged", 0, 0, 2, 0, 2, false, 0, 0},
    };
    Open([&](CEclipseFinderDialog& d) {
        d.CheckDlgButton(1885, BST_UNCHECKED);
        Click(d, 1885);
        Years(d, "2024", "2024");
        Click(d, 1042);
        ASSERT_EQ(Lines(d), 2);
        d.SendDlgItemMessage(1020, LB_SETCURSEL, 0, 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1020, LBN_SELCHANGE), 0);
        for (const auto& c : cases) {
            // Start each case from Dallas, on the Earth's surface.
            doc->SetPositionOwner(6, 2, 0);
            doc->SetPositionType(0);
            doc->SetPositionValue(-96.80 * kDeg, 32.78 * kDeg, 0, 0);
            doc->SetZoomValue(3);
            Refresh();
            d.CheckDlgButton(1886, c.change ? BST_CHECKED : BST_UNCHECKED);
            Click(d, 1886);
            d.SendMessage(WM_COMMAND, 33051 + UINT(c.choice), 0);
            Click(d, 1045);
            // Half an hour before greatest eclipse (18:17 UT).
            EXPECT_LT(std::fabs(MinutesFrom(2024, 4, 8, 17, 47)), 3.0) << c.what;
            int32_t type = 0, index = 0;
            doc->GetPositionOwner(type, index);
            EXPECT_EQ(index, c.owner) << c.what;
            EXPECT_EQ(doc->GetPositionType(), c.positionType) << c.what;
            double lon = 0, lat = 0, dist = 0;
            doc->GetPositionValue(lon, lat, dist);
            if (c.atGreatest) {
                EXPECT_NEAR(lat / kDeg, 25.29, 0.1) << c.what;
                EXPECT_NEAR(lon / kDeg, 360 - 104.13, 0.1) << c.what;
            } else if (c.change) {
                EXPECT_NEAR(lat, 0, 1e-12) << c.what;
                EXPECT_NEAR(lon, 0, 1e-12) << c.what;
            } else {
                EXPECT_NEAR(lat / kDeg, 32.78, 1e-9) << c.what;
            }
            EXPECT_NEAR(dist, c.distance, 0.01 * km) << c.what;
            doc->GetCenterOn(type, index, 0);
            EXPECT_EQ(index, c.centre) << c.what;
            EXPECT_NEAR(doc->GetZoomValue(), c.zoom ? c.zoom : 3.0, 1e-9) << c.what;
            if (c.change && c.choice == 0) {
                EXPECT_EQ(doc->GetRollRefPlane(), 0) << c.what;
            }
        }
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(EclipseFinder, TheDateAndTheCharacterStartUnderTheirHeaders)
{
    struct Case {
        EclipseSearchType type;
        EclipseResult result;
    };
    // Characters of several lengths, months and years of several widths.
    const Case cases[] = {
        {EclipseSearchType::Solar, {2460409, 0.76, 2024.3, 0}},    // Apr 8, 2024: central
        {EclipseSearchType::Solar, {2451545, 0.25, 2000.0, 1}},    // Jan 1, 2000: non-central
        {EclipseSearchType::Lunar, {1538432, 0.75, -500.0, 0}},    // 501 BC: penumbral
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EclipseListLine(c.type, c.result));
        EclipseFinderState().type = int32_t(c.type);
        g_EclipseResults.assign(1, c.result);
        Open([&](CEclipseFinderDialog& d) {
            ASSERT_EQ(Lines(d), 1);
            const listcolumns::Columns at =
                listcolumns::Measure(d, d.GetDlgItem(CEclipseFinderDialog::kList), d.GetDlgItem(1021), d.GetDlgItem(1022));
            listcolumns::ExpectUnderTheHeaders(at, "character");
            Click(d, IDCANCEL);
        });
    }
}

// The information windows in the running program (offscreen): opened by the command
// language and by the picked list, placed, replaced in place, unfolded and closed.
#include "objinfo/objectinfo.h"
#include "objinfo/solar/solarinfo.h"
#include "objinfo/stars/starinfo.h"
#include "objinfo/stars/starpages.h"
#include "panels/controls.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include "document/frameservices.h"
#include "document/skyhooks.h"
#include "framework/codes.h"
#include "mediaobjects/texttable.h"
#include "reports/ephemerides/ephemdialog.h"
#include "reports/print/reportframe.h"
#include <QTimer>
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/service_logs.h"
#include <cmath>
#include <memory>

namespace {

using infotest::ItemText;

class InfoWindows : public infotest::InfoWindowFixture {
protected:
    InfoWindows() : InfoWindowFixture("nx_infowindows_") {}
    // Sirius' window: the brightest star within a degree of its catalogue place; null
    // without a star catalogue.
    CObjectInfoDialog* OpenSirius()
    {
        const int32_t sirius = SiriusId();
        if (sirius < 0)
            return nullptr;
        char statement[64];
        std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO 2 %d;", int(sirius));
        return Open(statement);
    }
    int32_t SiriusId()
    {
        T_Stars* stars = doc->m_pSky ? doc->m_pSky->GetStarsLayer() : nullptr;
        if (!stars)
            return -1;
        const double deg = 3.14159265358979323846 / 180;
        ObjectRefArray near;
        stars->FindNear(101.287 * deg, -16.716 * deg, &near, 1 * deg);
        int32_t sirius = -1;
        double brightest = 99;
        for (INT_PTR i = 0; i < near.GetSize(); ++i)
            if (stars->GetMagnitude(near[i].m_id) < brightest) {
                brightest = stars->GetMagnitude(near[i].m_id);
                sirius = near[i].m_id;
            }
        return sirius;
    }
};

// The view's popup of picked objects answered with its first entry.
UINT ChooseFirstEntry(const std::vector<ViewMenuItem>& items, CPoint, CWnd*)
{
    return items.empty() ? 0 : items.front().id;
}

TEST_F(InfoWindows, LoadDialogInfoOpensJupitersStripCentredAtTheTopOfTheSky)
{
    CObjectInfoDialog* dialog = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dynamic_cast<CPlanetInfoDialog*>(dialog), nullptr);
    ASSERT_TRUE(dialog->GetSafeHwnd());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->m_listIndex, -2000);
    EXPECT_EQ(dialog->m_objectId, 4);

    CRect r;
    dialog->GetWindowRect(&r);
    // At the top of the sky, below the main window's menu bar.
    EXPECT_EQ(r.top, frame->GetSkyArea().top);
    EXPECT_GT(r.top, 0);
    // The offscreen screen (800 pixels) is narrower than the strip: the window's border
    // may stay on it.
    EXPECT_NEAR(r.left, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2, 2);

    // The strip shows what the view model computes for the document's time and observer.
    const StripFields f = PlanetStripFields(4, CSolarInfoDialog::InputOf(doc));
    for (int id : {1019, 1020, 2011, 2007, 2009, 2005, 2075})
        EXPECT_EQ(ItemText(dialog, id), FindField(f, id)->text) << id;
    EXPECT_EQ(ItemText(dialog, 2075), "(Cap)");
    EXPECT_EQ(ItemText(dialog, 1019).substr(0, 4), "20h ");
    // Opened by the command language: one combo entry, its title.
    ASSERT_NE(dialog->GetDlgItem(IDC_INFO_OBJECT), nullptr);
    EXPECT_EQ(dialog->SendDlgItemMessage(IDC_INFO_OBJECT, CB_GETCOUNT), 1);

    // Report runs the visibility report on the record the window fills; Ephemerides
    // opens the object's table over the window, marked as opened from it.
    // Both are modal dialogs: here only what they are opened with.
    const auto runReport = g_FrameServices.runVisibilityReport;
    const auto runEphemerides = g_FrameServices.runEphemerides;
    g_FrameServices.runVisibilityReport = [](FrameLink*, const ReportObjectRecord& r) {
        g_FrameServiceLog.push_back("RunVisibilityReport(" + std::to_string(r.m_type) + "," + std::to_string(r.m_id) +
                                    "," + r.m_name + ")");
    };
    static CWnd* s_parent;
    s_parent = nullptr;
    g_FrameServices.runEphemerides = [](CWnd* parent, int32_t type, int32_t id, const char* name, int fromObjectInfo) {
        s_parent = parent;
        g_FrameServiceLog.push_back("RunEphemerides(" + std::to_string(type) + "," + std::to_string(id) + "," + name +
                                    "," + std::to_string(fromObjectInfo) + ")");
    };
    g_FrameServiceLog.clear();
    dialog->SendMessage(WM_COMMAND, IDC_INFO_REPORT, 0);
    dialog->SendMessage(WM_COMMAND, IDC_INFO_EPHEMERIDES, 0);
    g_FrameServices.runVisibilityReport = runReport;
    g_FrameServices.runEphemerides = runEphemerides;
    ASSERT_EQ(g_FrameServiceLog.size(), 2u);
    EXPECT_EQ(g_FrameServiceLog[0].rfind("RunVisibilityReport(6,4,", 0), 0u) << g_FrameServiceLog[0];
    EXPECT_EQ(g_FrameServiceLog[1], "RunEphemerides(6,4,Jupiter,1)");
    EXPECT_EQ(s_parent, dialog);
    // The Earth's window has neither.
    CObjectInfoDialog* earth = Open("LOAD DIALOG INFO 6 2;");
    ASSERT_NE(earth, nullptr);
    EXPECT_FALSE(earth->GetDlgItem(IDC_INFO_REPORT)->IsWindowEnabled());
    EXPECT_FALSE(earth->GetDlgItem(IDC_INFO_EPHEMERIDES)->IsWindowEnabled());
}

// What the ephemerides' Info button did while they ran over Jupiter's window.
struct EphemeridesVisit {
    bool found = false;         // the ephemerides dialog was up
    bool endedByInfo = false;   // Info ended it
    int infoWindowsOpened = 0;  // information windows Info opened instead
};
EphemeridesVisit g_visit;

TEST_F(InfoWindows, EphemeridesOpenedFromTheWindowReturnToItByInfo)
{
    CObjectInfoDialog* jupiter = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(jupiter, nullptr);
    g_visit = EphemeridesVisit{};
    const auto runInfo = g_EphemeridesServices.runInformationDialog;
    g_EphemeridesServices.runInformationDialog = [](CEphemeridesDialog*, int, int) {
        ++g_visit.infoWindowsOpened;
        return 1;
    };
    // While the modal ephemerides run: Info, and the dialog ended if Info left it open.
    QTimer::singleShot(0, [] {
        auto* ephemerides = dynamic_cast<CEphemeridesDialog*>(CWnd::FromHandle(::FindWindow(nullptr, "Ephemerides")));
        if (!ephemerides)
            return;
        g_visit.found = true;
        ephemerides->SendMessage(WM_COMMAND, MAKEWPARAM(ReportFrame::kInfoButton, BN_CLICKED), 0);
        g_visit.endedByInfo = !ephemerides->m_bInModal;
        if (!g_visit.endedByInfo)
            ephemerides->EndDialog(IDCANCEL);
    });
    jupiter->SendMessage(WM_COMMAND, IDC_INFO_EPHEMERIDES, 0);
    NXPumpMessages(10);
    g_EphemeridesServices.runInformationDialog = runInfo;
    EXPECT_TRUE(g_visit.found) << "the Ephemerides button opened no ephemerides";
    EXPECT_TRUE(g_visit.endedByInfo);
    EXPECT_EQ(g_visit.infoWindowsOpened, 0);
    // Back in the window the ephemerides came from, still open.
    EXPECT_EQ(frame->ObjectInfoDialog(), jupiter);
    ASSERT_NE(jupiter->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(jupiter->IsWindowVisible());
    EXPECT_TRUE(jupiter->IsWindowEnabled());
}

TEST_F(InfoWindows, ReplacingKeepsThePlaceAndCloseForgetsIt)
{
    CObjectInfoDialog* jupiter = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(jupiter, nullptr);
    jupiter->SetWindowPos(nullptr, 40, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect before;
    jupiter->GetWindowRect(&before);

    CObjectInfoDialog* sun = Open("LOAD DIALOG INFO 6 10;");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(dynamic_cast<CSunInfoDialog*>(sun), nullptr);
    CRect after;
    sun->GetWindowRect(&after);
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
    EXPECT_EQ(ItemText(sun, 2011).substr(0, 3), "-26");

    // Close forgets the place: the next window opens centred at the sky's top again.
    sun->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
    NXPumpMessages(10);
    EXPECT_EQ(frame->ObjectInfoDialog(), nullptr);
    EXPECT_EQ(g_infoDialogRect.right, 0);
    CObjectInfoDialog* again = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(again, nullptr);
    CRect r;
    again->GetWindowRect(&r);
    EXPECT_EQ(r.top, frame->GetSkyArea().top);

    // An object without a window of its own closes the open one (remembering its
    // state) and opens nothing.
    Open("LOAD DIALOG INFO 5 3;");
    EXPECT_EQ(frame->ObjectInfoDialog(), nullptr);
    EXPECT_NE(g_infoDialogRect.right, 0);
}

// The document reaches the window the frame keeps open through the shell: every refresh
// brings its fields up to the document's time, and a selected user body that has gone from
// the catalogue closes it.
TEST_F(InfoWindows, TheOpenWindowFollowsRefreshesAndClosesWhenItsUserBodyIsGone)
{
    CObjectInfoDialog* jupiter = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(jupiter, nullptr);
    const std::string ra = ItemText(jupiter, IDC_INFO_RA);
    // Half a year later, set without a refresh: the strip keeps the old place until one.
    doc->SetTimeValue(doc->m_jd + 180, doc->m_dayFraction, 0);
    NXPumpMessages(10);
    EXPECT_EQ(ItemText(jupiter, IDC_INFO_RA), ra);
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    const StripFields f = PlanetStripFields(4, CSolarInfoDialog::InputOf(doc));
    EXPECT_EQ(ItemText(jupiter, IDC_INFO_RA), FindField(f, IDC_INFO_RA)->text);
    EXPECT_NE(ItemText(jupiter, IDC_INFO_RA), ra);

    SkyUserBodyMissing(OBJ_ASTEROID, nullptr);
    NXPumpMessages(10);
    EXPECT_EQ(frame->ObjectInfoDialog(), nullptr);
}

TEST_F(InfoWindows, MoreUnfoldsAndBriefFolds)
{
    CObjectInfoDialog* dialog = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(dialog, nullptr);
    CRect strip, close0, eph0;
    dialog->GetWindowRect(&strip);
    dialog->GetDlgItem(IDC_INFO_CLOSE)->GetWindowRect(&close0);
    dialog->GetDlgItem(IDC_INFO_EPHEMERIDES)->GetWindowRect(&eph0);

    dialog->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    ASSERT_TRUE(dialog->m_expanded);
    ASSERT_NE(dialog->m_pSheet, nullptr);
    const int h = dialog->m_sheetRect.Height() - 10;
    CRect unfolded, close1, eph1;
    dialog->GetWindowRect(&unfolded);
    dialog->GetDlgItem(IDC_INFO_CLOSE)->GetWindowRect(&close1);
    dialog->GetDlgItem(IDC_INFO_EPHEMERIDES)->GetWindowRect(&eph1);
    EXPECT_EQ(unfolded.Height(), strip.Height() + h);
    EXPECT_EQ(close1.top, close0.top + h);
    EXPECT_EQ(eph1.top, eph0.top + h);
    EXPECT_EQ(ItemText(dialog, IDC_INFO_MORE), "Brief");
    EXPECT_FALSE(dialog->GetDlgItem(IDC_INFO_UPPER_FRAME)->IsWindowVisible());

    // Replacing an unfolded window opens the next one unfolded, in the same place.
    CObjectInfoDialog* sun = Open("LOAD DIALOG INFO 6 10;");
    ASSERT_NE(sun, nullptr);
    EXPECT_TRUE(sun->m_expanded);

    sun->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    EXPECT_FALSE(sun->m_expanded);
    EXPECT_EQ(sun->m_pSheet, nullptr);
    CRect folded, close2;
    sun->GetWindowRect(&folded);
    sun->GetDlgItem(IDC_INFO_CLOSE)->GetWindowRect(&close2);
    EXPECT_EQ(folded.Height(), strip.Height());
    EXPECT_EQ(close2.top - folded.top, close0.top - strip.top);
    EXPECT_EQ(ItemText(sun, IDC_INFO_MORE), "More...");
    EXPECT_TRUE(sun->GetDlgItem(IDC_INFO_UPPER_FRAME)->IsWindowVisible());
}

TEST_F(InfoWindows, ChoosingAPickedPlanetOpensItsWindowWithThePickedList)
{
    auto& hits = const_cast<SkyItemArray&>(view->GetHitList());
    hits.clear();
    ASSERT_NE(view->m_pPicked, nullptr);
    view->m_pPicked->RemoveAll();
    ObjectRef mars("Mars", 6, 3), sun("Sun", 6, 10);
    view->m_pPicked->Add(mars);
    view->m_pPicked->Add(sun);
    frame->SendMessage(WM_COMMAND, ID_PICKED_OBJECT_FIRST + 1, 0);
    NXPumpMessages(10);
    CObjectInfoDialog* dialog = frame->ObjectInfoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dynamic_cast<CSunInfoDialog*>(dialog), nullptr);
    EXPECT_EQ(dialog->m_listIndex, 1);
    CWnd* combo = dialog->GetDlgItem(IDC_INFO_OBJECT);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(dialog->SendDlgItemMessage(IDC_INFO_OBJECT, CB_GETCOUNT), 2);
    EXPECT_EQ(dialog->SendDlgItemMessage(IDC_INFO_OBJECT, CB_GETCURSEL), 1);

    // Choosing Mars in the combo replaces the window in place by Mars'.
    dialog->SendDlgItemMessage(IDC_INFO_OBJECT, CB_SETCURSEL, 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_OBJECT, CBN_SELENDOK), LPARAM(combo->GetSafeHwnd()));
    NXPumpMessages(10);
    CObjectInfoDialog* next = frame->ObjectInfoDialog();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(dynamic_cast<CPlanetInfoDialog*>(next), nullptr);
    EXPECT_EQ(next->m_objectId, 3);
    EXPECT_EQ(next->m_listIndex, 0);
}


// With Jupiter's window open, a click on Sirius aimed at the middle of the view and the
// first entry of the popup replace the window in place by the star's.
TEST_F(InfoWindows, AClickOnABrightStarAndItsFirstEntryReplaceTheWindowInPlace)
{
    CObjectInfoDialog* jupiter = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(jupiter, nullptr);
    CRect before;
    jupiter->GetWindowRect(&before);
    const int32_t sirius = SiriusId();
    ASSERT_GE(sirius, 0);
    char statement[64];
    std::snprintf(statement, sizeof statement, "SET DIRECTION CENTERON 2 %d;", int(sirius));
    for (const char* s : {"SET DIRECTION TYPE 1;", static_cast<const char*>(statement)}) {
        SetAbsoluteMode(1);
        ExecuteString(doc, s);
    }
    SetAbsoluteMode(0);
    doc->GetDisplaySettings().m_starsOn = 1;  // the stars shown, so that a click can pick them
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    auto* const oldHook = g_ViewServices.trackViewMenu;
    g_ViewServices.trackViewMenu = ChooseFirstEntry;
    CWnd* sky = view->GetSkyWnd();
    ASSERT_NE(sky, nullptr);
    CRect client;
    sky->GetClientRect(&client);
    const LPARAM at = MAKELPARAM(client.Width() / 2, client.Height() / 2);
    sky->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    sky->SendMessage(WM_LBUTTONUP, 0, at);
    const DWORD until = GetTickCount() + GetDoubleClickTime() + 1000;
    while (frame->ObjectInfoDialog() == jupiter && GetTickCount() < until)
        NXPumpMessages(20);
    g_ViewServices.trackViewMenu = oldHook;
    CObjectInfoDialog* next = frame->ObjectInfoDialog();
    ASSERT_NE(next, jupiter);
    auto* star = dynamic_cast<CStarInfoDialog*>(next);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(next->m_objectId, sirius);
    EXPECT_NE(ItemText(next, IDC_STAR_DESIGNATION).find("CMa"), std::string::npos);
    EXPECT_EQ(ItemText(next, IDC_STAR_MAG), "-1.44");
    CRect after;
    next->GetWindowRect(&after);
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
}

TEST_F(InfoWindows, AStarOpensItsStripWithItsDesignationAndMagnitude)
{
    const double deg = 3.14159265358979323846 / 180;
    CObjectInfoDialog* dialog = OpenSirius();
    ASSERT_NE(dialog, nullptr);
    auto* star = dynamic_cast<CStarInfoDialog*>(dialog);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(ItemText(dialog, IDC_STAR_MAG), "-1.44");  // Hipparcos V
    EXPECT_EQ(ItemText(dialog, 2075), "(CMa)");
    EXPECT_EQ(ItemText(dialog, IDC_STAR_BAYER), "a");
    EXPECT_NE(ItemText(dialog, IDC_STAR_DESIGNATION).find("CMa"), std::string::npos);
    EXPECT_EQ(ItemText(dialog, IDC_STAR_RA).substr(0, 8), "06h 46m ");  // of 2020 December
    EXPECT_EQ(ItemText(dialog, IDC_STAR_DEC).substr(0, 4), "-16\xB0");
    EXPECT_EQ(ItemText(dialog, IDC_STAR_DISTANCE), "8.6 l.y.");
    double a = 0, b = 0;
    EXPECT_EQ(dialog->GetRaDec(a, b), 1);
    EXPECT_NEAR(a / deg, 101.28, 0.05);
}

TEST_F(InfoWindows, HelpCursorModeSwallowsACommandOrOpensItsPage)
{
    CObjectInfoDialog* dialog = Open("LOAD DIALOG INFO 6 4;");
    ASSERT_NE(dialog, nullptr);
    TextTable table;
    table.Parse("6\tMore\t0\tmore.htm\n");
    TextTable* saved = g_pToolTipTable;
    g_pToolTipTable = &table;
    g_FrameServiceLog.clear();
    void (*const installed)(int, const char*) = g_FrameServices.showBrowser;
    g_FrameServices.showBrowser = servicelog::RecordBrowser;  // the recording stand-in
    frame->SetHelpMode(1);
    // Center has no page: swallowed, the view does not move, the mode goes on.
    int32_t type0 = 0, id0 = 0, type1 = 0, id1 = 0;
    doc->GetCenterOn(type0, id0, 0);
    MSG msg{};
    msg.hwnd = dialog->GetSafeHwnd();
    msg.message = WM_COMMAND;
    msg.wParam = IDC_INFO_CENTER;
    EXPECT_TRUE(dialog->PreTranslateMessage(&msg));
    doc->GetCenterOn(type1, id1, 0);
    EXPECT_EQ(type1, type0);
    EXPECT_EQ(id1, id0);
    EXPECT_EQ(frame->HelpMode(), 1);
    // More... has one: the Help Manual opens on it, the mode ends, the sheet stays folded.
    CWnd* more = dialog->GetDlgItem(IDC_INFO_MORE);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), LPARAM(more->GetSafeHwnd()));
    EXPECT_FALSE(dialog->m_expanded);
    EXPECT_EQ(frame->HelpMode(), 0);
    ASSERT_EQ(g_FrameServiceLog.size(), 1u);
    EXPECT_EQ(g_FrameServiceLog[0].rfind("ShowBrowser(5,file://", 0), 0u) << g_FrameServiceLog[0];
    EXPECT_NE(g_FrameServiceLog[0].find("HELP_MANUAL/more.htm"), std::string::npos);
    // Out of the mode the button works again.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_MORE, BN_CLICKED), LPARAM(more->GetSafeHwnd()));
    EXPECT_TRUE(dialog->m_expanded);
    g_pToolTipTable = saved;
    g_FrameServices.showBrowser = installed;
}

// Tycho numbers of the built catalogue: Sirius shows its own under Tycho; the brightest
// star outside Hipparcos within a degree of it opens on Tycho, Hipparcos greyed; FK5,
// which no star carries, is greyed for both.
TEST_F(InfoWindows, StarWindowsShowTychoNumbers)
{
    auto* sirius = dynamic_cast<CStarInfoDialog*>(OpenSirius());
    if (!sirius)
        GTEST_SKIP() << "the star catalogue has not been built";
    ASSERT_TRUE(sirius->HasCatalogue(ID_STAR_CATALOGUE_FIRST + int(kCatTycho)));
    EXPECT_FALSE(sirius->HasCatalogue(ID_STAR_CATALOGUE_FIRST + int(kCatFk5)));
    sirius->SendMessage(WM_COMMAND, ID_STAR_CATALOGUE_FIRST + int(kCatTycho), 0);
    EXPECT_EQ(ItemText(sirius, 10000), "Tycho");
    EXPECT_EQ(ItemText(sirius, IDC_STAR_NUMBER), "5949-2777-1");
    EXPECT_FALSE(sirius->GetDlgItem(IDC_STAR_NUMBER_WORD)->IsWindowVisible());

    // The stars to magnitude 10.5, those without a spectral class too, as the filter box
    // shows them.
    T_Stars* stars = doc->m_pSky->GetStarsLayer();
    DisplaySettings& display = doc->GetDisplaySettings();
    const DisplaySettings saved = display;
    const uint8_t limitingCode = g_LimitingMagnitudeCode;
    display.m_starFaintLimit = 125;
    display.m_starUndefinedFlags = 3;
    g_LimitingMagnitudeCode = 125;
    const double deg = 3.14159265358979323846 / 180;
    ObjectRefArray near;
    stars->FindNear(101.287 * deg, -16.716 * deg, &near, 1 * deg);
    display = saved;
    g_LimitingMagnitudeCode = limitingCode;
    int32_t outside = -1;
    double brightest = 99;
    for (INT_PTR i = 0; i < near.GetSize(); ++i) {
        const uint8_t* record = nullptr;
        if (stars->GetInfoRecord(near[i].m_id, 0, &record) && record && !(record[0] & kStarInHipparcos) &&
            stars->GetMagnitude(near[i].m_id) < brightest) {
            brightest = stars->GetMagnitude(near[i].m_id);
            outside = near[i].m_id;
        }
    }
    ASSERT_GE(outside, 0);
    char statement[64];
    std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO 2 %d;", int(outside));
    auto* star = dynamic_cast<CStarInfoDialog*>(Open(statement));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(ItemText(star, 10000), "Tycho");
    EXPECT_EQ(ItemText(star, IDC_STAR_NUMBER), "5953-3315-1") << brightest;
    EXPECT_FALSE(star->GetDlgItem(IDC_STAR_NUMBER_WORD)->IsWindowVisible());
    EXPECT_FALSE(star->HasCatalogue(ID_STAR_CATALOGUE_FIRST + int(kCatHipparcos)));
    EXPECT_FALSE(star->HasCatalogue(ID_STAR_CATALOGUE_FIRST + int(kCatFk5)));
}

TEST_F(InfoWindows, AStarsCatalogueFieldLinksAndPagesUnfoldAndFold)
{
    auto* star = dynamic_cast<CStarInfoDialog*>(OpenSirius());
    ASSERT_NE(star, nullptr);

    // The catalogue field opens on Hipparcos; Tycho hides the word "number".
    ASSERT_NE(star->m_pCatalogField, nullptr);
    EXPECT_EQ(ItemText(star, 10000), "Hipparcos");
    EXPECT_EQ(ItemText(star, IDC_STAR_NUMBER), "32349");
    // A catalogue the star lacks cannot be chosen; HD can.
    ASSERT_EQ(star->m_info.catalogues & (kStarInHipparcos | kStarInHd | kStarInBsc), kStarInHipparcos | kStarInHd | kStarInBsc) << int(star->m_info.catalogues);
    star->SendMessage(WM_COMMAND, 34108, 0);
    EXPECT_EQ(ItemText(star, 10000), star->HasCatalogue(34108) ? "Tycho" : "Hipparcos");
    star->SendMessage(WM_COMMAND, 34109, 0);
    EXPECT_EQ(ItemText(star, 10000), "HD");
    EXPECT_EQ(ItemText(star, IDC_STAR_NUMBER), "48915");
    // The field's menu: the star's catalogues enabled, the chosen one sent back.
    static std::vector<std::pair<UINT, UINT>> states;
    states.clear();
    NXPopupMenuTestHook old = NXSetPopupMenuTestHook([](HMENU menu, int, int) -> UINT {
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            states.emplace_back(GetMenuItemID(menu, i), GetMenuState(menu, UINT(i), MF_BYPOSITION));
        return 34111;
    });
    star->m_pCatalogField->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    NXPumpMessages(5);
    NXSetPopupMenuTestHook(old);
    ASSERT_EQ(states.size(), 5u);
    EXPECT_TRUE(states[2].second & MF_CHECKED);  // HD, the one shown
    EXPECT_EQ((states[1].second & MF_GRAYED) != 0, !star->HasCatalogue(34108));
    EXPECT_FALSE(states[0].second & MF_GRAYED);
    EXPECT_EQ(ItemText(star, 10000), "BSC");
    EXPECT_EQ(ItemText(star, IDC_STAR_NUMBER), "2491");
    EXPECT_TRUE(star->GetDlgItem(IDC_STAR_NUMBER_WORD)->IsWindowVisible());

    // Blue labels stand over RA, Dec and Mag.
    EXPECT_TRUE(star->m_raLink.GetSafeHwnd());
    EXPECT_TRUE(star->m_magLink.GetSafeHwnd());
    EXPECT_STREQ((LPCSTR)star->m_magLink.m_caption, "Mag:");
    EXPECT_EQ(star->m_componentsLink.GetSafeHwnd() != nullptr, !star->m_components.empty());

    // More...: the sheet's pages; the eight controls and the frame follow it down.
    constexpr int kMoved[] = {1533, 5, 4, 1534, 3, 1535, 6, 1};
    std::vector<int> tops0;
    for (int id : kMoved) {
        CRect r;
        star->GetDlgItem(id)->GetWindowRect(&r);
        tops0.push_back(r.top);
    }
    star->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    ASSERT_TRUE(star->m_expanded);
    ASSERT_NE(star->m_pPositionPage, nullptr);
    ASSERT_NE(star->m_pColorPage, nullptr);
    EXPECT_EQ(star->m_pSheet->GetPageCount(), star->m_components.empty() ? 2 : 3);
    const int h = star->m_sheetRect.Height() - 10;
    for (size_t i = 0; i < std::size(kMoved); ++i) {
        CRect r;
        star->GetDlgItem(kMoved[i])->GetWindowRect(&r);
        EXPECT_EQ(r.top, tops0[i] + h) << kMoved[i];
    }
    // POSITION IN SPACE: Sirius at 2.64 pc opens on 10 pc with its neighbourhood window.
    CStarPositionPage* position = star->m_pPositionPage;
    ASSERT_TRUE(position->GetSafeHwnd());
    EXPECT_EQ(position->m_distance, 0);
    EXPECT_EQ(ItemText(position, 10000), "10 pc");
    ASSERT_TRUE(position->m_pWnd->GetSafeHwnd());
    EXPECT_TRUE(position->m_pWnd->m_objectPlaced);
    EXPECT_STREQ(position->m_pWnd->m_objectName, "Sirius");
    EXPECT_EQ(ItemText(position, IDC_SPOS_DISTANCE), "2.64 pc");
    // The built landmark file's first group: the named stars within 6.5 pc.
    EXPECT_GT(position->m_pWnd->LandmarkCount(), 5);
    EXPECT_EQ(position->m_pWnd->m_landmarkNames[0][0], "Sirius");
    // Ctrl-drag turns the scene 0.9 degrees a pixel; a drag from a landmark measures.
    CStarNeighbourhoodWnd* wnd = position->m_pWnd;
    const double azimuth = wnd->m_azimuth;
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(50, 50));
    wnd->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(60, 50));
    EXPECT_NEAR(wnd->m_azimuth - azimuth, 10 * 3.14159265359 / 200, 1e-9);
    wnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
    EXPECT_FALSE(wnd->m_rotating);
    int from = -1;
    for (int i = 0; i < wnd->LandmarkCount() && from < 0; ++i)
        if (const Point3D& q = wnd->m_landmarksScreen[size_t(i)];
            q.z > 0 && (std::fabs(q.x - wnd->m_objectScreen.x) >= 4 || std::fabs(q.y - wnd->m_objectScreen.y) >= 4))
            from = i;  // away from the star itself, which a press there would take
    ASSERT_GE(from, 0);
    const Point3D at = wnd->m_landmarksScreen[size_t(from)];
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(at.x) + 1, int(at.y)));
    EXPECT_TRUE(wnd->m_measuring);
    EXPECT_EQ(wnd->m_measureFrom, from);
    wnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(int(at.x), int(at.y)));
    EXPECT_FALSE(wnd->m_measuring);
    position->SendMessage(WM_COMMAND, 32863, 0);
    EXPECT_EQ(position->m_pWnd->m_range, 2);
    EXPECT_DOUBLE_EQ(position->m_pWnd->m_eyeDistance, 1000);
    // COLOR & LUMINOSITY.
    ASSERT_TRUE(star->m_pSheet->SetActivePage(1));
    NXPumpMessages(5);
    CStarColorPage* colour = star->m_pColorPage;
    ASSERT_TRUE(colour->GetSafeHwnd());
    EXPECT_EQ(ItemText(colour, IDC_SCOL_SPECTRUM).substr(0, 3), "A1V");
    EXPECT_EQ(ItemText(colour, IDC_SCOL_COLOUR), "White");
    EXPECT_TRUE(colour->m_pHRPicture->GetSafeHwnd());

    // Folding forgets the page: the next unfolding opens on the first.
    star->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    EXPECT_FALSE(star->m_expanded);
    EXPECT_EQ(star->m_pPositionPage, nullptr);
    EXPECT_EQ(g_infoDialogPage, 0);
    for (size_t i = 0; i < std::size(kMoved); ++i) {
        CRect r;
        star->GetDlgItem(kMoved[i])->GetWindowRect(&r);
        EXPECT_EQ(r.top, tops0[i]) << kMoved[i];
    }
    star->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    EXPECT_EQ(star->m_pSheet->GetActiveIndex(), 0);
    star->SendMessage(WM_COMMAND, IDC_INFO_CLOSE, 0);
    NXPumpMessages(5);
    EXPECT_EQ(frame->ObjectInfoDialog(), nullptr);
}

TEST_F(InfoWindows, StarPagesColourTheirScalesAndMarkPositionAnglesClockwise)
{
    auto* star = dynamic_cast<CStarInfoDialog*>(OpenSirius());
    ASSERT_NE(star, nullptr);
    // One companion, B, 5" due east of A (to the right in the diagrams), measured from A.
    StarComponent a, b;
    a.hipparcos = star->m_info.hipparcos;
    a.count = 2;
    a.letter = 'A';
    b.hipparcos = -2;
    b.letter = 'B';
    b.reference = 'A';
    b.angle = 90;
    b.separation = 5;
    star->m_components = {a, b};
    star->SendMessage(WM_COMMAND, IDC_INFO_MORE, 0);
    NXPumpMessages(5);
    ASSERT_NE(star->m_pStructurePage, nullptr);
    MemoryCanvas dcHolder(4, 4);
    auto answer = [&](CWnd* page, int id, COLORREF& text) {
        SetTextColor(dcHolder.dc, RGB(1, 2, 3));
        const LRESULT brush =
            page->SendMessage(WM_CTLCOLORSTATIC, WPARAM(dcHolder.dc), LPARAM(page->GetDlgItem(id)->GetSafeHwnd()));
        text = GetTextColor(dcHolder.dc);
        return brush;
    };

    // COLOR & LUMINOSITY: blue scales, the V row on light yellow, the powers of ten 5
    // pixels right of the HR diagram.
    ASSERT_TRUE(star->m_pSheet->SetActivePage(1));
    NXPumpMessages(5);
    CStarColorPage* colour = star->m_pColorPage;
    ASSERT_TRUE(colour->GetSafeHwnd());
    COLORREF text = 0;
    for (int id : {1601, 1611, 1617, 1624, 1633, 1639}) {
        EXPECT_NE(answer(colour, id, text), 0) << id;
        EXPECT_EQ(text, RGB(0, 0, 255)) << id;
    }
    const LRESULT ground = answer(colour, 1565, text);
    LOGBRUSH lb{};
    ASSERT_TRUE(GetObject(HGDIOBJ(ground), sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 200));
    EXPECT_EQ(answer(colour, 1685, text), LRESULT(0));  // other statics keep the default
    EXPECT_EQ(text, RGB(1, 2, 3));
    CRect diagram, power;
    colour->GetDlgItem(1562)->GetWindowRect(&diagram);
    colour->GetDlgItem(1624)->GetWindowRect(&power);
    EXPECT_EQ(power.left, diagram.right + 5);

    // STRUCTURE: the current year's values in red.
    ASSERT_TRUE(star->m_pSheet->SetActivePage(2));
    NXPumpMessages(5);
    CStarStructurePage* structure = star->m_pStructurePage;
    ASSERT_TRUE(structure->GetSafeHwnd());
    for (int id : {2090, 2105, 2111}) {
        EXPECT_NE(answer(structure, id, text), 0) << id;
        EXPECT_EQ(text, RGB(255, 0, 0)) << id;
    }
    EXPECT_EQ(structure->m_scale, 20.f);  // 5" > 10/3"
    // The position-angle arc around A (radius 5/2 x W / 20) runs clockwise from B, due
    // east, round to north: it covers every quarter but the north-east one.
    CRect client;
    structure->GetClientRect(&client);
    MemoryCanvas canvas(client.Width(), client.Height());
    structure->PaintTo(CDC::FromHandle(canvas.dc));
    CRect r;
    structure->GetDlgItem(2083)->GetWindowRect(&r);
    structure->ScreenToClient(&r);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double radius = std::trunc(5.0 / 2 * r.Width() / 20);
    ASSERT_GT(radius, 8);
    auto whiteNear = [&](double degrees) {  // clockwise from east on the screen
        const double t = degrees * 3.14159265358979 / 180;
        const int x = cx + int(std::lround(radius * std::cos(t))), y = cy + int(std::lround(radius * std::sin(t)));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.px(x + dx, y + dy) == RGB(255, 255, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(whiteNear(45));    // south-east
    EXPECT_TRUE(whiteNear(135));   // south-west
    EXPECT_TRUE(whiteNear(225));   // north-west
    EXPECT_FALSE(whiteNear(315));  // north-east
}

// The frame opens an object's window on the template the kinds table gives, and the
// same table makes the window's class: the class must be built on that template, and
// a kind with no template must have no class. Every deep-sky subtype, each body range
// and the types without a window.
TEST_F(InfoWindows, EachKindsWindowClassIsBuiltOnTheTemplateTheFrameOpens)
{
    struct Case {
        int32_t type, id;
        bool hasClass;
    } cases[] = {
        {OBJ_DEEPSKY, 0x000005, true},  {OBJ_DEEPSKY, 0x010005, true},  {OBJ_DEEPSKY, 0x0A0000, true},
        {OBJ_DEEPSKY, 0x140000, true},  {OBJ_DEEPSKY, 0x150000, true},  {OBJ_DEEPSKY, 0x160000, true},
        {OBJ_DEEPSKY, 0x170000, true},  {OBJ_DEEPSKY, 0x1E0000, true},  {OBJ_DEEPSKY, 0x280000, true},
        {OBJ_DEEPSKY, 0x320000, true},  {OBJ_DEEPSKY, 0x3C0000, true},  {OBJ_DEEPSKY, 0x460000, true},
        {OBJ_DEEPSKY, 0x470000, true},  {OBJ_DEEPSKY, 0x500000, true},  {OBJ_DEEPSKY, 0x180000, false},
        {OBJ_STAR, 9, true},            {OBJ_COMET, 0, true},           {OBJ_ASTEROID, 0, true},
        {OBJ_BODY, 0, true},            {OBJ_BODY, 8, true},            {OBJ_BODY, 9, true},
        {OBJ_BODY, 10, true},           {OBJ_BODY, 11, true},           {OBJ_BODY, 45, true},
        {OBJ_BODY, 301, false},  // a body number past the moons: the moon template, no window
        {OBJ_CONSTELLATION, 1, false},  {OBJ_SPACECRAFT, 1, false},     {OBJ_NONE, 0, false},
    };
    for (const Case& c : cases) {
        const UINT dialogTemplate = ObjectInfoDialogTemplate(c.type, c.id);
        std::unique_ptr<CObjectInfoDialog> dialog(NewObjectInfoDialog(c.type, c.id, nullptr));
        EXPECT_EQ(dialog != nullptr, c.hasClass) << c.type << " " << c.id;
        if (dialog)
            EXPECT_EQ(dialog->m_nIDTemplate, dialogTemplate) << c.type << " " << c.id;
        else if (c.type != OBJ_BODY) {
            EXPECT_EQ(dialogTemplate, 0u) << c.type << " " << c.id;
        }
    }
}

}  // namespace

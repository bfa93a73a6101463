/*
 * Runs the filter page on which the user picks a spacecraft from the built-in or the user
 * catalogue and, if wanted, a mission phase whose start becomes the document's time. Settings are
 * loaded from m_pDoc and written to m_pWorkDoc. Commands arrive in OnCommand, which changes the
 * controls and then calls UpdateData, so DoDataExchange is where the selection is stored and the
 * phase list refilled. m_missionRow remembers which row the phases belong to, and m_mission holds
 * their times in the order of the phase list.
 */
#include "filters/spacecraftpage.h"
#include "framework/codes.h"
#include "platform/core_regularfile.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "ephemeris/kosmil32.h"
#include "filters/filterlists.h"
#include "filters/picturewnd.h"
#include "framework/byteorder.h"
#include "filters/recordfiles.h"
#include "objinfo/hotlink.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "sky/usercatalog.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

enum : int { kCataloguePlace = 1667, kTimeStepPlace = 1837, kFirstLevelPlace = 1900, kWithTimeStep = 2133 };
constexpr int32_t kSpacecraftType = 7;

// A whole file of the page's lists, bounded as every data file is; empty when it cannot
// be read.
std::vector<uint8_t> ReadAll(const char* path)
{
    bool found = false;
    // A null or empty path, like a file that is not found, gives no bytes, so callers need no
    // error path of their own.
    return path && *path ? ReadWholeFile(path, found) : std::vector<uint8_t>();
}

}  // namespace

CSpacecraftFilterPage::CSpacecraftFilterPage(CNX3Doc* doc) : CSmallBodyFilterPage(IDD_FILTER_SPACECRAFT, doc, Spacecraft)
{
    m_modeButtons = 2;
}

CSpacecraftFilterPage::~CSpacecraftFilterPage() = default;

const CSmallBodyFilterPage::Other* CSpacecraftFilterPage::Others() const
{
    // Static because the caller gets a pointer to the table, which has to outlive this call.
    static const Other others[] = {{Comet, 62521}, {Asteroid, 62522}, {Spacecraft, 0}};
    return others;
}

CString CSpacecraftFilterPage::UserFilePath()
{
    return CString(UserCatalogFilePath("user_Spacecraft.ctl").c_str());
}

// Puts the start time after the name in the order the preference asks for. 4 March 1999, 09:05
// reads 04.03.1999 with format 1, 1999.03.04 with format 2 and 03.04.1999 with any other value.
std::string CSpacecraftFilterPage::PhaseText(const char* name, int32_t day, double fraction, int dateFormat)
{
    int16_t year = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0;
    jd(day, fraction, &year, &month, &dayOfMonth, nullptr, &hour, &minute, nullptr);
    char date[64];
    if (dateFormat == 1)
        std::snprintf(date, sizeof date, "     %2.2d.%2.2d.%4.4d  %2.2d:%2.2d ", dayOfMonth, month, year, hour, minute);
    else if (dateFormat == 2)
        std::snprintf(date, sizeof date, "     %4.4d.%2.2d.%2.2d  %2.2d:%2.2d ", year, month, dayOfMonth, hour, minute);
    else
        std::snprintf(date, sizeof date, "     %2.2d.%2.2d.%4.4d  %2.2d:%2.2d ", month, dayOfMonth, year, hour, minute);
    return std::string(name) + date;
}

// Builds the controls first, then fills the name list, then restores the saved spacecraft and
// phase; each step uses what the one before it made.
BOOL CSpacecraftFilterPage::OnInitDialog()
{
    CSmallBodyFilterPage::OnInitDialog();
    m_pCatalogueField = MakeChoiceField(kCataloguePlace, 253, m_pSmallFont, m_catalogue);
    m_pTimeStepField = MakeChoiceField(kTimeStepPlace, 343, m_pSmallFont, m_timeStep);
    m_pTimeStepField->EnableWindow(m_preciseOrbit == 1);

    static const int x[5] = {1, 1, 20, 20, 20}, y[5] = {19, 37, 1, 19, 37};
    MakeLevelButtons("Media:Filters:Craft256.bmp", kFirstLevelPlace, 5, x, y, 0);
    if (m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        // Any saved mode other than 1 is shown as mode 2.
        LoadLevels(d.m_selectedSpacecraftMode == 1 ? 1 : 2, d.m_selectedSpacecraftLabel, d.m_selectedSpacecraftOrbit,
                   d.m_selectedSpacecraftPath);
    }
    // Both lists are the template's; before they exist the page talks to an empty list of its own.
    if (CWnd* w = GetDlgItem(kList))
        m_pList = static_cast<CListBox*>(w);
    if (CWnd* w = GetDlgItem(kPhases))
        m_pPhases = static_cast<CListBox*>(w);
    m_pPhases->EnableWindow(m_changeTime);
    MakeSearchField(30);
    m_search.SetPartner(m_pList);

    FillNames();
    if (m_pDoc && m_pList->GetSafeHwnd()) {
        // The saved reference is turned into a name and the row is selected by that name, so the
        // list's order need not follow the file's. A user object is matched by its id with the
        // flag bit removed, a built-in one by its position in the names file.
        const SelectionRef s = m_pDoc->GetDisplaySettings().m_selectedSpacecraft;
        std::string name;
        if (m_catalogue == 1) {
            const int32_t wanted = int32_t(uint32_t(s.AsInt32()) & ~USER_OBJECT_FLAG);
            for (const UserRecordRow& row : ReadUserRecords(ReadAll(UserFilePath()), kUserSpacecraftRecords))
                if (row.id == wanted) {
                    name = row.name;
                    break;
                }
        } else {
            const std::vector<std::string> names = ReadSpacecraftNames(ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat")));
            if (s.m_index >= 0 && size_t(s.m_index) < names.size())
                name = names[size_t(s.m_index)];
        }
        m_pList->SelectString(-1, name.c_str());
        if (m_pList->GetCurSel() >= 0) {
            // The phases must be listed before one can be selected, and they depend on the
            // selected name.
            FillMissionList(m_pList->GetCurSel());
            if (m_changeTime && m_pWorkDoc)
                m_pPhases->SetCurSel(m_pWorkDoc->GetDisplaySettings().m_selectedSpacecraftIndex);
        }
    }
    if (CWnd* help = GetDlgItem(kHelpPlace)) {
        CString text;
        help->GetWindowText(text);
        // The label takes over the text and the place of the template's control, so a translated
        // template needs no change here.
        const CRect r = ChildRect(kHelpPlace);
        m_pHelp = std::make_unique<CHotLinkLabel>();
        CFiltersSheet* sheet = FilterSheet();
        m_pHelp->Create("FILTERS:", 1, text, this, r, sheet ? sheet->GetNormalFont() : nullptr, nullptr,
                        DT_SINGLELINE | DT_VCENTER, UINT(-1));
    }
    const WPARAM bold = WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr);
    for (int id : {1709, 1839, 1001, 1707, 1708, 1711, 1712, 1713, 1654, 1871, 1875, 2133})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, bold, FALSE);
    // From here on OnCommand stores the page's state; notifications that arrive while the controls
    // are still being filled must not do so.
    m_initialised = 1;
    return TRUE;
}

void CSpacecraftFilterPage::OnFirstActivate()
{
    if (m_pList->GetSafeHwnd() && m_pList->IsWindowEnabled())
        m_pList->SetFocus();
}

void CSpacecraftFilterPage::FillNames()
{
    if (!m_pList->GetSafeHwnd())
        return;
    m_pList->ResetContent();
    if (m_catalogue == 1) {
        for (const UserRecordRow& row : ReadUserRecords(ReadAll(UserFilePath()), kUserSpacecraftRecords))
            m_pList->AddString(row.name.c_str());
    } else {
        for (const std::string& name : ReadSpacecraftNames(ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat"))))
            m_pList->AddString(name.c_str());
    }
}

// The row is looked up by its name in the catalogue file, which is read again at each call. An
// invalid row, or a user name that is not found, gives -1.
int CSpacecraftFilterPage::GetSpacecraftId(int row)
{
    if (!m_pList->GetSafeHwnd() || row < 0 || row >= m_pList->GetCount())
        return -1;
    CString name;
    m_pList->GetText(row, name);
    if (m_catalogue == 1) {
        int32_t id = -1;
        return FindUserRecord(ReadAll(UserFilePath()), kUserSpacecraftRecords, name, id) ? id : -1;
    }
    return FindSpacecraft(ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat")), name);
}

void CSpacecraftFilterPage::AddPhase(const std::string& name, int32_t startDay, double startFraction, int32_t endDay,
                                     double endFraction)
{
    // The mission table has room for 15 phases; later ones are not listed.
    if (m_phaseCount >= kMissionEntries)
        return;
    // Row n of the phase list and m_mission[n] must describe the same phase, because
    // ChangeTimeCommand uses the selected row as an index into the table.
    m_mission[m_phaseCount] = {startDay, startFraction, endDay, endFraction};
    m_pPhases->AddString(PhaseText(name.c_str(), startDay, startFraction, g_Preferences.m_dateFormat).c_str());
    ++m_phaseCount;
}

void CSpacecraftFilterPage::FillMissionList(int row)
{
    // Noted even when nothing can be listed, so DoDataExchange does not refill for the same row
    // again.
    m_missionRow = row;
    m_phaseCount = 0;
    // Unused entries are reset, so no times of the previous spacecraft remain behind the new list.
    for (MissionTime& m : m_mission)
        m = MissionTime{};
    if (!m_pPhases->GetSafeHwnd())
        return;
    m_pPhases->ResetContent();
    if (!m_pList->GetSafeHwnd() || row < 0 || row >= m_pList->GetCount())
        return;
    CString name;
    m_pList->GetText(row, name);
    if (m_catalogue == 1) {
        MissionPhase p;
        if (ReadUserMission(ReadAll(UserFilePath()), name, p))
            AddPhase(p.name, p.startDay, p.startFraction, p.endDay, p.endFraction);
    } else {
        const std::vector<MissionPhase> phases =
            ReadMissionPhases(ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat")),
                              ReadAll(ResolveMediaPath("Catalogs:UOO_Desc.dat")), name, size_t(kMissionEntries));
        for (const MissionPhase& p : phases)
            AddPhase(p.name, p.startDay, p.startFraction, p.endDay, p.endFraction);
    }
    m_pPhases->Invalidate();
}

void CSpacecraftFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CSmallBodyFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        // A value of -1 means the box has not been loaded yet: that first pass shows it unchecked,
        // and later ones take the document's setting.
        m_preciseOrbit = m_preciseOrbit == -1 ? 0 : (d.m_spacecraftPreciseOrbit ? 1 : 0);
        m_timeStep = d.m_spacecraftIntegratorStep && m_preciseOrbit ? 1 : 0;
        // A kind other than 0 marks an object of the user catalogue; the saving half keeps to the
        // same convention.
        m_catalogue = d.m_selectedSpacecraft.m_kind != 0 ? 1 : 0;
        m_changeTime = d.m_selectedSpacecraftIndex != -1 ? 1 : 0;
    }
    DDX_Check(pDX, kPreciseOrbit, m_preciseOrbit);
    DDX_Check(pDX, kChangeTime, m_changeTime);
    if (!saving || !m_pWorkDoc)
        return;
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    StoreLevels(d.m_selectedSpacecraftMode, d.m_selectedSpacecraftLabel, d.m_selectedSpacecraftOrbit,
                d.m_selectedSpacecraftPath);
    const int row = m_pList->GetSafeHwnd() ? m_pList->GetCurSel() : -1;
    // A new row gets its phases here, before the phase selection is read below; otherwise a row
    // number from the previous spacecraft's list would be stored.
    if (row >= 0 && row != m_missionRow) {
        FillMissionList(row);
        if (m_changeTime && m_pPhases->GetCount() > 0)
            m_pPhases->SetCurSel(0);
    }
    if (row >= 0) {
        const int id = GetSpacecraftId(row);
        if (m_catalogue == 0)
            d.m_selectedSpacecraft.m_index = int16_t(id);
        else
            d.m_selectedSpacecraft.SetInt32(int32_t(uint32_t(id) | USER_OBJECT_FLAG));
    } else {
        d.m_selectedSpacecraft.m_index = -1;
    }
    const int phase = m_pPhases->GetSafeHwnd() ? m_pPhases->GetCurSel() : -1;
    // -1 stands for "no phase", and loading turns it back into an unchecked time box.
    d.m_selectedSpacecraftIndex = int16_t(m_changeTime && row >= 0 && phase >= 0 ? phase : -1);
    StorePreciseOrbit(d, d.m_spacecraftIntegratorStep);
    // Clears the kind that an earlier choice from the user catalogue may have left, so that the
    // index is read as a built-in one.
    if (m_catalogue == 0)
        d.m_selectedSpacecraft.m_kind = 0;
    PostChanged();
}

void CSpacecraftFilterPage::ResetSelection()
{
    CheckDlgButton(kChangeTime, BST_UNCHECKED);
    CheckDlgButton(kPreciseOrbit, BST_UNCHECKED);
    // CheckDlgButton sends no notification, so the command is sent by hand to make OnCommand act
    // on the change. The time box is cleared first because that handler passes its state on.
    SendMessage(WM_COMMAND, kPreciseOrbit, 0);
    m_pPhases->EnableWindow(FALSE);
}

// Checking the box moves the working document to the start of a phase; clearing it brings back the
// time of m_pDoc. Either way the view is first taken off a spacecraft where needed.
void CSpacecraftFilterPage::ChangeTimeCommand()
{
    if (!m_pWorkDoc || !m_pDoc)
        return;
    CNX3Doc& work = *m_pWorkDoc;
    if (IsDlgButtonChecked(kChangeTime) == BST_CHECKED) {
        int32_t type = 0, index = 0;
        m_pDoc->GetPositionOwner(type, index);
        // An observer on a spacecraft, or a view centred on one, is released before the time
        // jumps.
        if (type == kSpacecraftType)
            work.ReturnHome();
        m_pDoc->GetCenterOn(type, index, 1);
        if (type == kSpacecraftType)
            work.SetCenterOn(OBJ_NONE, -1);
        // Uses the selected phase, else the first one listed, else lists the phases of the
        // selected name and takes the first. When none turns up, the box is unchecked again.
        int phase = m_pPhases->GetCurSel();
        if (phase < 0 && m_pPhases->GetCount() > 0) {
            phase = 0;
            m_pPhases->SetCurSel(0);
        } else if (phase < 0 && m_pList->GetCurSel() >= 0) {
            FillMissionList(m_pList->GetCurSel());
            if (m_pPhases->GetCount() > 0) {
                phase = 0;
                m_pPhases->SetCurSel(0);
            }
        }
        if (phase >= 0 && phase < kMissionEntries) {
            // The document refuses day 0: a phase whose start could not be read moves nothing.
            if (m_mission[phase].startDay != 0)
                work.SetTimeValue(m_mission[phase].startDay, m_mission[phase].startFraction, 1);
        } else {
            CheckDlgButton(kChangeTime, BST_UNCHECKED);
        }
    } else {
        DisplaySettings& d = work.GetDisplaySettings();
        // Taken before the reference is overwritten, because the checks below ask whether the
        // observer or the centre is this very spacecraft. A built-in one is known by its index, a
        // user one by the whole value.
        const int32_t identity = d.m_selectedSpacecraft.m_kind == 0 ? int32_t(d.m_selectedSpacecraft.m_index)
                                                                    : d.m_selectedSpacecraft.AsInt32();
        // Cleared for the time change; once the page is initialised, UpdateData in OnCommand
        // stores the list's selection again.
        d.m_selectedSpacecraft.SetInt32(-1);
        d.m_selectedSpacecraftIndex = 0;
        int32_t day = 0;
        double fraction = 0;
        m_pDoc->GetTimeValue(day, fraction);
        work.SetTimeValue(day, fraction, 1);
        int32_t type = 0, index = 0;
        work.GetPositionOwner(type, index);
        if (type == kSpacecraftType && index == identity)
            work.ReturnHome();
        work.GetCenterOn(type, index, 1);
        if (type == kSpacecraftType && index == identity)
            work.SetCenterOn(OBJ_BODY, 10);
        CheckDlgButton(kPreciseOrbit, BST_UNCHECKED);
        SendMessage(WM_COMMAND, kPreciseOrbit, 0);
    }
    // The box is asked again, since the first branch may have unchecked it.
    m_pPhases->EnableWindow(IsDlgButtonChecked(kChangeTime) == BST_CHECKED);
}

BOOL CSpacecraftFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id >= int(kFirstCatalogueItem) && id < int(kFirstCatalogueItem) + 2) {
        m_catalogue = id - int(kFirstCatalogueItem);
        m_pCatalogueField->SetCurrentItem(m_catalogue);
        m_pList->ResetContent();
        m_pPhases->ResetContent();
        // Forces a refill even if the same row number is chosen in the other catalogue.
        m_missionRow = -1;
        // Runs while the list is still empty, so the UpdateData it sets off finds no row and
        // stores no spacecraft of the old catalogue under the new one.
        ResetSelection();
        FillNames();
        SetSearchText("");
    } else if (OnSelectionCommand(id)) {
    } else if (OnOkOrCancel(id)) {
        return TRUE;
    } else if (id == kSearch) {
        // m_ownText holds back the search, so text the page enters itself does not move the
        // selection.
        if (code == EN_CHANGE && !m_ownText) {
            ListBoxIncrementalSearch(m_pList, &m_search, 30);
            if (m_pList->GetCurSel() != m_missionRow) {
                m_pPhases->ResetContent();
                m_phaseCount = 0;
                // This branch returns before the UpdateData below. The command sent by
                // ResetSelection runs it instead, and that refills the phases for the new row.
                ResetSelection();
            }
        }
        return CSmallBodyFilterPage::OnCommand(wParam, lParam);
    } else if (id == kList) {
        // Gaining or losing the focus is not a choice and must not reset the time and orbit boxes.
        if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS)
            return TRUE;
        ResetSelection();
        const int row = m_pList->GetCurSel();
        if (row >= 0) {
            CString text;
            m_pList->GetText(row, text);
            SetSearchText(text);
        }
    } else if (id == kPhases) {
        if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS)
            return TRUE;
    } else if (id == kChangeTime) {
        ChangeTimeCommand();
    } else if (id == kPreciseOrbit) {
        PreciseOrbitCommand(IsDlgButtonChecked(kChangeTime) == BST_CHECKED);
    }
    // Reached by the branches that did not return, so their changes go to the working document in
    // one place.
    if (m_initialised)
        UpdateData(TRUE);
    return CSmallBodyFilterPage::OnCommand(wParam, lParam);
}

LRESULT CSpacecraftFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keys pressed in the name list are offered to the search field. For this message -2 tells the
    // list box that the key is dealt with, and -1 asks for its usual action.
    if (message == WM_VKEYTOITEM && HWND(lParam) == m_pList->GetSafeHwnd())
        return TypeIntoSearch(LOWORD(wParam)) ? -2 : -1;
    return CSmallBodyFilterPage::WindowProc(message, wParam, lParam);
}

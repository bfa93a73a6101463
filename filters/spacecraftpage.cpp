#include "filters/spacecraftpage.h"
#include "framework/codes.h"
#include "platform/core_regularfile.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "ephemeris/kosmil32.h"
#include "filters/picturewnd.h"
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

std::string FieldText(const uint8_t* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
}

int16_t Be16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }
int32_t Be32(const uint8_t* p) { return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]); }
double Be64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
template <class T>
T Le(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A Julian date split into its day number and the fraction.
void SplitDate(double date, int32_t& day, double& fraction)
{
    if (!std::isfinite(date) || std::fabs(date) > 1e9) {
        day = 0;
        fraction = 0;
        return;
    }
    const double whole = std::floor(date);
    day = int32_t(whole);
    fraction = date - whole;
}

std::vector<uint8_t> ReadAll(const char* path)
{
    NXRegularInput in(path ? path : "");
    if (!in)
        return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CSpacecraftFilterPage::CSpacecraftFilterPage(CNX3Doc* doc) : CSmallBodyFilterPage(IDD_FILTER_SPACECRAFT, doc, Spacecraft)
{
    m_modeButtons = 2;
}

CSpacecraftFilterPage::~CSpacecraftFilterPage() = default;

const CSmallBodyFilterPage::Other* CSpacecraftFilterPage::Others() const
{
    static const Other others[] = {{Comet, 62521}, {Asteroid, 62522}, {Spacecraft, 0}};
    return others;
}

CString CSpacecraftFilterPage::UserFilePath()
{
    return CString(UserCatalogFilePath("user_Spacecraft.ctl").c_str());
}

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
        const SelectionRef s = m_pDoc->GetDisplaySettings().m_selectedSpacecraft;
        std::string name;
        if (m_catalogue == 1) {
            const std::vector<uint8_t> file = ReadAll(UserFilePath());
            const int32_t wanted = int32_t(uint32_t(s.AsInt32()) & ~USER_OBJECT_FLAG);
            for (size_t at = kUserHeader; at + kUserRecord <= file.size(); at += kUserRecord)
                if (Le<int32_t>(file.data() + at + 100) == wanted) {
                    name = FieldText(file.data() + at, 100);
                    break;
                }
        } else {
            const std::vector<uint8_t> file = ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat"));
            const size_t at = size_t(s.m_index) * kDescRecord;
            if (s.m_index >= 0 && at + kDescRecord <= file.size())
                name = FieldText(file.data() + at, 82);
        }
        m_pList->SelectString(-1, name.c_str());
        if (m_pList->GetCurSel() >= 0) {
            FillMissionList(m_pList->GetCurSel());
            if (m_changeTime && m_pWorkDoc)
                m_pPhases->SetCurSel(m_pWorkDoc->GetDisplaySettings().m_selectedSpacecraftIndex);
        }
    }
    if (CWnd* help = GetDlgItem(kHelpPlace)) {
        CString text;
        help->GetWindowText(text);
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
        const std::vector<uint8_t> file = ReadAll(UserFilePath());
        for (size_t at = kUserHeader; at + kUserRecord <= file.size(); at += kUserRecord)
            m_pList->AddString(FieldText(file.data() + at, 100).c_str());
    } else {
        const std::vector<uint8_t> file = ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat"));
        for (size_t at = 0; at + kDescRecord <= file.size(); at += kDescRecord)
            m_pList->AddString(FieldText(file.data() + at, 82).c_str());
    }
}

int CSpacecraftFilterPage::GetSpacecraftId(int row)
{
    if (!m_pList->GetSafeHwnd() || row < 0 || row >= m_pList->GetCount())
        return -1;
    CString name;
    m_pList->GetText(row, name);
    if (m_catalogue == 1) {
        const std::vector<uint8_t> file = ReadAll(UserFilePath());
        for (size_t at = kUserHeader; at + kUserRecord <= file.size(); at += kUserRecord)
            if (strcasecmp(FieldText(file.data() + at, 100).c_str(), name) == 0)
                return Le<int32_t>(file.data() + at + 100);
        return -1;
    }
    const std::vector<uint8_t> file = ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat"));
    for (size_t at = 0, i = 0; at + kDescRecord <= file.size(); at += kDescRecord, ++i)
        if (strcasecmp(FieldText(file.data() + at, 82).c_str(), name) == 0)
            return int(i);
    return -1;
}

void CSpacecraftFilterPage::AddPhase(const std::string& name, int32_t startDay, double startFraction, int32_t endDay,
                                     double endFraction)
{
    // The mission table has room for 15 phases; later ones are not listed.
    if (m_phaseCount >= kMissionEntries)
        return;
    m_mission[m_phaseCount] = {startDay, startFraction, endDay, endFraction};
    m_pPhases->AddString(PhaseText(name.c_str(), startDay, startFraction, g_Preferences.m_dateFormat).c_str());
    ++m_phaseCount;
}

void CSpacecraftFilterPage::FillMissionList(int row)
{
    m_missionRow = row;
    m_phaseCount = 0;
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
        const std::vector<uint8_t> file = ReadAll(UserFilePath());
        for (size_t at = kUserHeader; at + kUserRecord <= file.size(); at += kUserRecord) {
            const uint8_t* r = file.data() + at;
            if (strcasecmp(FieldText(r, 100).c_str(), name) != 0)
                continue;
            int32_t startDay = 0, endDay = 0;
            double startFraction = 0, endFraction = 0;
            if (Le<int32_t>(r + 134) == 2) {
                startDay = Le<int32_t>(r + 138);
                startFraction = Le<double>(r + 222);
            } else {
                SplitDate(Le<double>(r + 142), startDay, startFraction);
            }
            SplitDate(Le<double>(r + 150), endDay, endFraction);
            AddPhase(FieldText(r, 100), startDay, startFraction, endDay, endFraction);
            break;
        }
    } else {
        const std::vector<uint8_t> desc = ReadAll(ResolveMediaPath("Catalogs:UO_Desc.dat"));
        int key = -1;
        for (size_t at = 0; at + kDescRecord <= desc.size(); at += kDescRecord)
            if (strcasecmp(FieldText(desc.data() + at, 82).c_str(), name) == 0) {
                key = Be16(desc.data() + at + 82);
                break;
            }
        const std::vector<uint8_t> phases = ReadAll(ResolveMediaPath("Catalogs:UOO_Desc.dat"));
        size_t at = 0;
        while (key >= 0 && at + kPhaseRecord <= phases.size() && Be16(phases.data() + at + 82) != key)
            at += kPhaseRecord;
        // The chain of phases ends where a record says none follows, or at the file's end.
        for (bool first = true; key >= 0 && at + kPhaseRecord <= phases.size(); first = false, at += kPhaseRecord) {
            const uint8_t* r = phases.data() + at;
            int32_t startDay = 0, endDay = 0;
            double startFraction = 0, endFraction = 0;
            if (first && Be16(r + 116) == 3) {
                startDay = Be32(r + 202);
                startFraction = Be64(r + 206);
            } else {
                SplitDate(Be64(r + 138), startDay, startFraction);
            }
            SplitDate(Be64(r + 146), endDay, endFraction);
            AddPhase(FieldText(r, 82), startDay, startFraction, endDay, endFraction);
            if (Be16(r + 114) == 0)
                break;
        }
    }
    m_pPhases->Invalidate();
}

void CSpacecraftFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CSmallBodyFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        m_preciseOrbit = m_preciseOrbit == -1 ? 0 : (d.m_spacecraftPreciseOrbit ? 1 : 0);
        m_timeStep = d.m_spacecraftIntegratorStep && m_preciseOrbit ? 1 : 0;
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
    d.m_selectedSpacecraftIndex = int16_t(m_changeTime && row >= 0 && phase >= 0 ? phase : -1);
    StorePreciseOrbit(d, d.m_spacecraftIntegratorStep);
    if (m_catalogue == 0)
        d.m_selectedSpacecraft.m_kind = 0;
    PostChanged();
}

void CSpacecraftFilterPage::ResetSelection()
{
    CheckDlgButton(kChangeTime, BST_UNCHECKED);
    CheckDlgButton(kPreciseOrbit, BST_UNCHECKED);
    SendMessage(WM_COMMAND, kPreciseOrbit, 0);
    m_pPhases->EnableWindow(FALSE);
}

void CSpacecraftFilterPage::ChangeTimeCommand()
{
    if (!m_pWorkDoc || !m_pDoc)
        return;
    CNX3Doc& work = *m_pWorkDoc;
    if (IsDlgButtonChecked(kChangeTime) == BST_CHECKED) {
        int32_t type = 0, index = 0;
        m_pDoc->GetPositionOwner(type, index);
        if (type == kSpacecraftType)
            work.ReturnHome();
        m_pDoc->GetCenterOn(type, index, 1);
        if (type == kSpacecraftType)
            work.SetCenterOn(OBJ_NONE, -1);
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
        const int32_t identity = d.m_selectedSpacecraft.m_kind == 0 ? int32_t(d.m_selectedSpacecraft.m_index)
                                                                    : d.m_selectedSpacecraft.AsInt32();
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
        m_missionRow = -1;
        ResetSelection();
        FillNames();
        SetSearchText("");
    } else if (OnSelectionCommand(id)) {
    } else if (OnOkOrCancel(id)) {
        return TRUE;
    } else if (id == kSearch) {
        if (code == EN_CHANGE && !m_ownText) {
            ListBoxIncrementalSearch(m_pList, &m_search, 30);
            if (m_pList->GetCurSel() != m_missionRow) {
                m_pPhases->ResetContent();
                m_phaseCount = 0;
                ResetSelection();
            }
        }
        return CSmallBodyFilterPage::OnCommand(wParam, lParam);
    } else if (id == kList) {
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
    if (m_initialised)
        UpdateData(TRUE);
    return CSmallBodyFilterPage::OnCommand(wParam, lParam);
}

LRESULT CSpacecraftFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VKEYTOITEM && HWND(lParam) == m_pList->GetSafeHwnd())
        return TypeIntoSearch(LOWORD(wParam)) ? -2 : -1;
    return CSmallBodyFilterPage::WindowProc(message, wParam, lParam);
}

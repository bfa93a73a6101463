/*
 * Runs the comet page of the filter box. Loading copies the display settings of m_pDoc into plain
 * members, and saving writes those members to m_pWorkDoc and then posts the change. Once
 * m_initialised is set, many commands end in UpdateData(TRUE), so an edit is stored as it is made.
 * The comet list has two sources chosen by m_catalogue: 0 is the index file, where the row number
 * locates the record, and 1 is the user file, where the row's name does. FillList and
 * DoDataExchange must agree on that difference.
 */
#include "filters/cometspage.h"
#include "platform/core_regularfile.h"
#include "document/mediapaths.h"
#include "document/nx3doc.h"
#include "filters/filterlists.h"
#include "filters/picturewnd.h"
#include "framework/byteorder.h"
#include "filters/rangeslider.h"
#include "filters/recordfiles.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/usercatalog.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

enum : int {
    kShowPlace = 1891, kLabelPlace = 1834, kCataloguePlace = 1667, kTimeStepPlace = 1837,
    kPerihelionPlace = 1844, kLabelledPlace = 1841, kPeriodPlace = 1839, kFirstLevelPlace = 1845,
    kWithTimeStep = 2133,
};

// Reads a signed number stored high byte first: 01 02 gives 258 and FF FE gives -2.
int16_t BigEndian16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

}  // namespace

CCometsFilterPage::CCometsFilterPage(CNX3Doc* doc) : CSmallBodyFilterPage(IDD_FILTER_COMETS, doc, Comet)
{
    m_labelKinds = 2;
    // The first two sliders count in tenths, so 100 stands for 10.0. The period slider counts
    // tenths of a power of ten, so its top of 30 stands for 10^3 = 1000.
    static const int ids[3] = {kPerihelionSlider, kLabelSlider, kPeriodSlider}, high[3] = {100, 100, 30};
    InitSliders(ids, high);
}

const CSmallBodyFilterPage::Other* CCometsFilterPage::Others() const
{
    // Static, because the caller receives a pointer to the table that has to outlive this call.
    static const Other others[] = {{Asteroid, 62519}, {Spacecraft, 62520}, {Comet, 0}};
    return others;
}

CString CCometsFilterPage::UserFilePath()
{
    return CString(UserCatalogFilePath("user_Comets.ctl").c_str());
}

BOOL CCometsFilterPage::OnInitDialog()
{
    CSmallBodyFilterPage::OnInitDialog();
    MakeDrawingFields(kShowPlace, 252, kLabelPlace);
    m_pCatalogueField = MakeChoiceField(kCataloguePlace, 253, m_pSmallFont, m_catalogue);
    m_pTimeStepField = MakeChoiceField(kTimeStepPlace, 343, m_pSmallFont, m_timeStep);

    MakeSliders(kPerihelionPlace, kLabelledPlace, kPeriodPlace);
    PlaceSliders(m_perihelionLow, m_perihelionHigh, m_labelPosition, m_periodLow, m_periodHigh, TRUE);

    MakeSixLevelButtons("Media:Filters:Comet256.bmp", kFirstLevelPlace);
    if (m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        const int mode = d.m_selectedCometMode;
        // A stored mode other than 1 or 2 is loaded as 3, so a setting of 0 also opens as 3.
        LoadLevels(mode == 1 || mode == 2 ? mode : 3, d.m_selectedCometLabel, d.m_selectedCometOrbit,
                   d.m_selectedCometPath);
    }
    MakeSearchField(48);
    FillList(true);
    m_search.SetPartner(&m_list);
    EnableSelection();

    const WPARAM bold = WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr);
    const WPARAM small = WPARAM(m_pSmallFont ? m_pSmallFont->GetSafeHandle() : nullptr);
    for (int id : {1838, 1001, 1833, 1650, 1651, 1652, 1011, 1705, 1835, 1648, 1653, 1706, 1707, 1708, 1709, 1710, 1711,
                   1654, 2133})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, bold, FALSE);
    for (int id : {1788, 1694, 1695, 1791})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, small, FALSE);
    // Set last, so that commands raised while the controls are being made do not store half-built
    // fields through UpdateData(TRUE).
    m_initialised = 1;
    return TRUE;
}

void CCometsFilterPage::OnFirstActivate()
{
    // The list is disabled while the selected comet is not shown, and a disabled window should not
    // be given the focus.
    if (m_list.GetSafeHwnd() && m_list.IsWindowEnabled())
        m_list.SetFocus();
}

// Reads the check boxes themselves and not the members, because OnCommand calls this before
// UpdateData has brought the members up to date.
void CCometsFilterPage::EnableSelection()
{
    const bool on = IsDlgButtonChecked(kShowSelected) == BST_CHECKED;
    if (m_pCatalogueField)
        m_pCatalogueField->EnableWindow(on);
    for (int i = 0; i < m_levelCount; ++i)
        m_levels[i]->EnableWindow(on);
    for (int id : {int(kPreciseOrbit), int(kSearch), int(kList), 1706, 1707, 1708, 1709, 1710, 1711, int(kWithTimeStep)})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(on);
    // The time step needs both boxes: the selected comet shown and the precise orbit on.
    if (m_pTimeStepField)
        m_pTimeStepField->EnableWindow(on && IsDlgButtonChecked(kPreciseOrbit) == BST_CHECKED);
}

// Fills the list from the current catalogue and selects the document's comet if it is found there.
// Sorting is a style fixed when a list box is created, so a change of catalogue needs a new window
// and not just new rows.
void CCometsFilterPage::FillList(bool rebuild)
{
    // The place and the enabled state are taken first, since the window that holds them may be
    // destroyed just below.
    CRect r = ChildRect(kList);
    const bool enabled = GetDlgItem(kList) ? GetDlgItem(kList)->IsWindowEnabled() != FALSE : true;
    if (rebuild) {
        // On the first call m_list has no window yet, and the control to remove is the one with
        // the same id from the dialog template.
        if (m_list.GetSafeHwnd())
            m_list.DestroyWindow();
        else if (CWnd* old = GetDlgItem(kList))
            old->DestroyWindow();
        // LBS_WANTKEYBOARDINPUT makes the list send the WM_VKEYTOITEM that WindowProc handles, and
        // LBS_NOTIFY makes it send the focus and selection notifications that OnCommand handles.
        DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_DISABLENOSCROLL |
                      LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
        // Only the user catalogue may be sorted. The index rows must stay in file order, because
        // saving turns the row number into a file offset.
        if (m_catalogue == 1)
            style |= LBS_SORT;
        m_list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTBOX, "", style, r, this, kList);
        m_list.SendMessage(WM_SETFONT, WPARAM(m_pBoldFont ? m_pBoldFont->GetSafeHandle() : nullptr), FALSE);
        m_list.EnableWindow(enabled);
        m_search.SetPartner(&m_list);
    }
    m_list.ResetContent();
    if (!m_pDoc)
        return;
    const SelectionRef selected = m_pDoc->GetDisplaySettings().m_selectedComet;
    if (m_catalogue == 0) {
        bool found = false;
        const std::vector<uint8_t> index = ReadWholeFile(ResolveMediaPath("Index:fcomnam.idx"), found);
        if (!found) {
            AfxMessageBox(CString("Cannot open the file Index:fcomnam.idx."), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        int row = 0, wanted = -1;
        for (const CometIndexRow& r : ReadCometIndex(index)) {
            m_list.AddString(r.name.c_str());
            // A row covers a range of element sets, so any index from first to last selects it.
            if (selected.m_index >= r.first && selected.m_index <= r.last)
                wanted = row;
            ++row;
        }
        if (wanted >= 0)
            m_list.SetCurSel(wanted);
        return;
    }
    bool found = false;
    const std::vector<uint8_t> user = ReadWholeFile(std::string(UserFilePath()), found);
    // A user file that cannot be read just leaves the list empty, without the message the index
    // file gets.
    if (!found)
        return;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Ids in the user file carry no user flag, so it is cleared from the selection before
    // comparing. Saving puts it back.
    const int32_t wantedId = int32_t(uint32_t(selected.AsInt32()) & ~USER_OBJECT_FLAG);
    std::string wantedName;
    int added = 0;
    for (const UserRecordRow& r : ReadUserRecords(user, kUserCometRecords)) {
        m_list.AddString(r.name.c_str());
        // Paints the list once after 21 rows, so that names are visible while the rest are still
        // being added.
        if (++added == 21)
            m_list.UpdateWindow();
        // The name is kept and not the row, because later insertions into the sorted list can move
        // rows already added. The first record with the id wins.
        if (r.id == wantedId && wantedName.empty())
            wantedName = r.name;
    }
    if (!wantedName.empty())
        m_list.SetCurSel(m_list.FindStringExact(-1, wantedName.c_str()));
    ::SetCursor(old);
}

// Loading reads m_pDoc and saving writes m_pWorkDoc; without the document concerned, that side is
// skipped. The check boxes are exchanged in both directions, but the sliders have to be placed or
// read separately.
void CCometsFilterPage::DoDataExchange(CDataExchange* pDX)
{
    CSmallBodyFilterPage::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        for (int i = 0; i < 3; ++i)
            m_kinds[i] = d.m_cometKinds[i] ? 1 : 0;
        // Tenths, rounded by the added half: a distance of 2.57 gives slider position 26, which is
        // saved back as 2.6.
        m_perihelionLow = int(10 * d.m_cometPerihelionRange[0] + 0.5);
        m_perihelionHigh = int(10 * d.m_cometPerihelionRange[1] + 0.5);
        m_labelPosition = int(10 * d.m_cometLabelPerihelion + 0.5);
        // Ten times the decimal logarithm, rounded: a period of 200 gives 23, and saving returns
        // 10^2.3, about 199.5. Zero and negative periods have no logarithm and go to position 0.
        m_periodLow = d.m_cometPeriodRange[0] > 0 ? int(10 * std::log10(d.m_cometPeriodRange[0]) + 0.5) : 0;
        m_periodHigh = d.m_cometPeriodRange[1] > 0 ? int(10 * std::log10(d.m_cometPeriodRange[1]) + 0.5) : 0;
        LoadDrawing(d.m_cometDisplayMode, d.m_cometLabels);
        m_timeStep = d.m_cometIntegratorStep ? 1 : 0;
        m_showSelected = d.m_showSelectedComet ? 1 : 0;
        // A member value of -1 forces the box off for this one load and becomes 0, so the next
        // load follows the document again.
        m_preciseOrbit = m_preciseOrbit == -1 ? 0 : (d.m_cometPreciseOrbit ? 1 : 0);
        m_catalogue = d.m_selectedComet.m_kind != 0 ? 1 : 0;
    }
    for (int i = 0; i < 3; ++i)
        DDX_Check(pDX, kFirstKind + i, m_kinds[i]);
    DDX_Check(pDX, kLabels, m_labelsOn);
    DDX_Check(pDX, kShowSelected, m_showSelected);
    DDX_Check(pDX, kPreciseOrbit, m_preciseOrbit);
    if (!saving) {
        PlaceSliders(m_perihelionLow, m_perihelionHigh, m_labelPosition, m_periodLow, m_periodHigh, FALSE);
        return;
    }
    if (!m_pWorkDoc)
        return;
    ReadSliders(m_perihelionLow, m_perihelionHigh, m_labelPosition, m_periodLow, m_periodHigh);
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    StoreLevels(d.m_selectedCometMode, d.m_selectedCometLabel, d.m_selectedCometOrbit, d.m_selectedCometPath);
    const int row = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    if (m_catalogue == 0) {
        // With no row selected the stored index is kept, whereas the user catalogue below stores
        // -1 in that case.
        if (row >= 0) {
            NXRegularInput in(ResolveMediaPath("Index:fcomnam.idx"));
            uint8_t field[2];
            // The element set number lies 48 bytes into each 52-byte record, so row 2 is read at 2
            // * 52 + 48 = 152.
            in.seekg(std::streamoff(kIndexRecord * size_t(row) + 48));
            if (in && in.read(reinterpret_cast<char*>(field), 2)) {
                int16_t set = BigEndian16(field);
                if (T_Sky* sky = GetSky(); sky && sky->GetCometsLayer())
                    sky->GetCometsLayer()->ChooseElementSet(&set, nullptr);
                d.m_selectedComet.m_index = set;
            }
        }
    } else {
        CString name;
        if (row >= 0)
            m_list.GetText(row, name);
        int32_t id = 0;
        // Rows of the sorted list do not follow the file, so the record is found again by its
        // name.
        if (row >= 0 && FindUserRecordId(UserFilePath(), kUserRecord, 16, 16, name, id))
            d.m_selectedComet.SetInt32(int32_t(uint32_t(id) | USER_OBJECT_FLAG));
        else
            d.m_selectedComet.SetInt32(-1);
    }
    for (int i = 0; i < 3; ++i)
        d.m_cometKinds[i] = int16_t(m_kinds[i]);
    d.m_cometPerihelionRange[0] = float(m_perihelionLow / 10.0);
    d.m_cometPerihelionRange[1] = float(m_perihelionHigh / 10.0);
    d.m_cometLabelPerihelion = float(m_labelPosition / 10.0);
    // Position 0 stores 10^0 = 1, so a period of zero that was loaded comes back as 1.
    d.m_cometPeriodRange[0] = float(std::pow(10.0, m_periodLow / 10.0));
    d.m_cometPeriodRange[1] = float(std::pow(10.0, m_periodHigh / 10.0));
    StoreDrawing(d.m_cometDisplayMode, d.m_cometLabels);
    d.m_showSelectedComet = int16_t(m_showSelected);
    StorePreciseOrbit(d, d.m_cometIntegratorStep);
    // Loading takes a kind of 0 to mean the index catalogue, so it has to be written for the page
    // to reopen on the same list.
    if (m_catalogue == 0)
        d.m_selectedComet.m_kind = 0;
    PostChanged();
}

BOOL CCometsFilterPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // The two catalogue items have consecutive ids, and the offset is the catalogue number. It
    // must be set before FillList, which picks the source and the sorting from it.
    if (id >= int(kFirstCatalogueItem) && id < int(kFirstCatalogueItem) + 2) {
        m_catalogue = id - int(kFirstCatalogueItem);
        m_pCatalogueField->SetCurrentItem(m_catalogue);
        HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        FillList(true);
        ::SetCursor(old);
        SetSearchText("");
        // Posted and not sent, so the precise orbit branch runs after this command is done and the
        // new list is in place.
        PostMessage(WM_COMMAND, kPreciseOrbit, 0);
        return TRUE;
    }
    // Nothing more to do here: the call has handled the command, and control falls through to the
    // store at the end.
    if (OnDrawingCommand(id) || OnSelectionCommand(id)) {
    } else if (OnOkOrCancel(id)) {
        return TRUE;
    } else if (id == kSearch) {
        // An edit control also reports text set by code, so m_ownText can hold the search back.
        if (code == EN_CHANGE && !m_ownText)
            ListBoxIncrementalSearch(&m_list, &m_search, 48);
        return CSmallBodyFilterPage::OnCommand(wParam, lParam);
    } else if (id == kList) {
        // Selecting a row only copies its name to the search field. The choice is stored when the
        // list gains or loses the focus, or with a later command that stores the page.
        if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS) {
            if (m_initialised)
                UpdateData(TRUE);
            return TRUE;
        }
        const int row = m_list.GetCurSel();
        if (row >= 0) {
            CString text;
            m_list.GetText(row, text);
            SetSearchText(text);
        }
        return TRUE;
    } else if (id == kShowSelected) {
        EnableSelection();
    } else if (id == kPreciseOrbit) {
        if (PreciseOrbitCommand(m_list.GetSafeHwnd() && m_list.GetCurSel() >= 0) && m_initialised)
            UpdateData(TRUE);
        return TRUE;
    }
    if (m_initialised)
        UpdateData(TRUE);
    return CSmallBodyFilterPage::OnCommand(wParam, lParam);
}

LRESULT CCometsFilterPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // To the list box -2 means the key has been dealt with, and -1 asks for its default action.
    case WM_VKEYTOITEM: return TypeIntoSearch(LOWORD(wParam)) ? -2 : -1;
    default: break;
    }
    return CSmallBodyFilterPage::WindowProc(message, wParam, lParam);
}

/*
 * Runs the information window of a sky object: a strip of fields with a property sheet that folds
 * out below it. OnInitDialog places the strip, fills it through UpdateFields and loads the object
 * list; ToggleMore then creates or deletes the sheet and moves the lower controls. Page, place and
 * folded state pass from one window to the next through three globals, which SaveStateAndClose and
 * a new choice in the list write and an ordinary close resets. A modeless window deletes itself
 * once its handle is gone, while a modal one belongs to its caller.
 */
#include "objinfo/objectinfo.h"
#include "framework/codes.h"
#include "objinfo/infotext.h"
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include "document/mediapaths.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "platform/doc_menu.h"
#include "framework/objectnames.h"
#include "res/resids.h"
#include "sky/constellations.h"
#include "sky/sky.h"
#include <cstring>
#include "ephemeris/kosmil32.h"
#include <cmath>
#include <cstdio>

BOOL g_infoDialogExpanded = FALSE;
int g_infoDialogPage = 0;
// A right edge of 0 means that no place is remembered; the other three values are then not read.
RECT g_infoDialogRect = {0, 0, 0, 0};

namespace {

FrameLink* MainFrame() { return MainFrameLink(); }

// Null without a main frame, so each caller tests the result before using it.
SkyViewLink* ActiveView()
{
    FrameLink* f = MainFrame();
    return f ? SkyViewOf(f->FrameWindow()->GetActiveView()) : nullptr;
}

CFont* NewFont(int height, int weight, BYTE charset, LPCSTR face)
{
    auto* font = new CFont;
    // A negative height asks for the height of the characters rather than of the whole cell. The
    // caller owns the font.
    font->CreateFont(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, charset, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, face);
    return font;
}

// Controls that follow the sheet down and up.
constexpr int kMovedControls[] = {IDC_INFO_CENTER_LABEL, IDC_INFO_CENTER, IDC_INFO_LOCK, IDC_INFO_REPORT_LABEL,
                                  IDC_INFO_REPORT, IDC_INFO_MORE_LABEL, IDC_INFO_MORE, IDC_INFO_CLOSE};

// Positive dy moves down. A control the template lacks is skipped, so templates need not have them
// all.
void MoveControl(CWnd* dialog, int id, int dy)
{
    CWnd* c = dialog->GetDlgItem(id);
    if (!c)
        return;
    CRect r;
    c->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    c->SetWindowPos(nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CObjectInfoDialog, CNXDialog)
    ON_WM_ACTIVATE()
    ON_WM_SETCURSOR()
    ON_CBN_SELENDOK(IDC_INFO_OBJECT, OnSelendokObject)
    ON_BN_CLICKED(IDC_INFO_MORE, OnMore)
    ON_BN_CLICKED(IDC_INFO_CENTER, OnCenter)
    ON_BN_CLICKED(IDC_INFO_LOCK, OnLock)
    ON_BN_CLICKED(IDC_INFO_REPORT, OnReport)
    ON_BN_CLICKED(IDC_INFO_EPHEMERIDES, OnEphemerides)
END_MESSAGE_MAP()

CObjectInfoDialog::CObjectInfoDialog(UINT templateId, CWnd* parent) : CNXDialog(templateId, parent)
{
    // The positions in this array are the numbers that StripField::font refers to, so their order
    // must stay.
    m_fonts[0] = NewFont(11, FW_NORMAL, DEFAULT_CHARSET, "Arial");
    m_fonts[1] = NewFont(13, FW_NORMAL, DEFAULT_CHARSET, "Arial");
    m_fonts[2] = NewFont(12, FW_BOLD, DEFAULT_CHARSET, "Arial");
    m_fonts[3] = NewFont(15, FW_BOLD, SYMBOL_CHARSET, "Symbol");
}

CObjectInfoDialog::~CObjectInfoDialog()
{
    // The sheet goes while the fonts still exist.
    DeleteSheet();
    for (CFont*& f : m_fonts) {
        delete f;
        f = nullptr;
    }
}

void CObjectInfoDialog::DeleteSheet()
{
    if (!m_pSheet)
        return;
    // When the strip's window was destroyed first, the sheet's went with it as its child and only
    // the object is left to delete.
    if (m_pSheet->GetSafeHwnd())
        m_pSheet->DestroyWindow();
    delete m_pSheet;
    m_pSheet = nullptr;
    PagesDeleted();
}

// Null when no document is active or it is of another class.
CNX3Doc* CObjectInfoDialog::ActiveDoc() { return dynamic_cast<CNX3Doc*>(NXGetActiveDocument()); }

// A listIndex of 0 or more is a position in the view's picked objects. A negative one means a
// single object with no list; -1 makes Report, and -2 Ephemerides, merely close this window. With
// refresh set, the fields are rewritten at once.
void CObjectInfoDialog::SetObject(int16_t listIndex, int32_t objectId, BOOL refresh)
{
    m_objectId = objectId;
    m_listIndex = listIndex;
    if (refresh)
        UpdateFields();
}

int16_t CObjectInfoDialog::GetRaDec(double& a, double& b)
{
    // Both outputs are written, so a caller that ignores the result reads zeros.
    a = b = 0;
    return 0;
}

INT_PTR CObjectInfoDialog::DoModal()
{
    // Set before the window exists, because OnInitDialog, the closing methods and PostNcDestroy
    // all choose their path by it.
    m_modal = TRUE;
    return CNXDialog::DoModal();
}

// The frame's pointer is cleared only if it still names this window, as another may have taken its
// place. The final delete means that a modeless window must be created with new, and that nothing
// may touch its members afterwards.
void CObjectInfoDialog::PostNcDestroy()
{
    if (m_modal)
        return;
    if (FrameLink* f = MainFrame())
        if (f->ObjectInfoDialog() == this)
            f->SetObjectInfoDialog(nullptr);
    delete this;
}

BOOL CObjectInfoDialog::OnInitDialog()
{
    CNXDialog::OnInitDialog();
    // Taken while the strip is folded: ArrangeForSheet computes both window heights from this
    // size.
    GetWindowRect(&m_stripRect);
    // Centred at the top of the sky, below the main window's title and menu bar; where
    // the window last stood when it was put away for a moment (a place over the menu bar
    // or off the sky is not kept).
    const int x = (GetSystemMetrics(SM_CXSCREEN) - m_stripRect.Width()) / 2;
    // Without a main frame the window starts at the top of the screen: on one 1280 wide, a strip
    // of 500 gets x = 390.
    CPoint corner(x, 0);
    if (FrameLink* f = MainFrame()) {
        const CRect sky = f->GetSkyArea();
        corner = CPoint(x, sky.top);
        if (g_infoDialogRect.right != 0)
            corner = f->PlaceInSkyArea(CPoint(g_infoDialogRect.left, g_infoDialogRect.top), corner);
    } else if (g_infoDialogRect.right != 0) {
        corner = CPoint(g_infoDialogRect.left, g_infoDialogRect.top);
    }
    SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateFields();
    // The object field is the template's combo box: it is driven by its messages, since the
    // window behind the id is not a CComboBox object.
    if (GetDlgItem(IDC_INFO_OBJECT)) {
        SendDlgItemMessage(IDC_INFO_OBJECT, CB_RESETCONTENT);
        if (m_listIndex < 0) {
            char title[128];
            FormatObjectTitle(m_objectType, m_objectId, title, sizeof title);
            SendDlgItemMessage(IDC_INFO_OBJECT, CB_ADDSTRING, 0, LPARAM(title));
            SendDlgItemMessage(IDC_INFO_OBJECT, CB_SETCURSEL, 0);
        } else if (SkyViewLink* view = ActiveView()) {
            const ObjectRefArray& picked = view->GetPickedObjects();
            // This copy has the same order as the combo box, so OnSelendokObject can use the
            // selected position as an index into it.
            m_objects.RemoveAll();
            for (INT_PTR i = 0; i < picked.GetSize(); ++i) {
                ObjectRef entry = picked[i];
                SendDlgItemMessage(IDC_INFO_OBJECT, CB_ADDSTRING, 0, LPARAM(LPCSTR(entry.m_name)));
                m_objects.Add(entry);
            }
            SendDlgItemMessage(IDC_INFO_OBJECT, CB_SETCURSEL, WPARAM(m_listIndex));
        }
    }
    SetFontOnDescendants(this, m_fonts[0]);
    if (!m_modal)
        if (SkyViewLink* view = ActiveView())
            view->DrawInfoObjectMarker();
    if (CWnd* close = GetDlgItem(IDC_INFO_CLOSE))
        GotoDlgCtrl(close);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
}

void CObjectInfoDialog::Forget()
{
    g_infoDialogExpanded = FALSE;
    g_infoDialogPage = 0;
    g_infoDialogRect.right = 0;
}

void CObjectInfoDialog::OnOK()
{
    if (SkyViewLink* view = ActiveView())
        view->EraseInfoObjectMarker();
    // Must precede the closing calls: in a modeless window DestroyWindow leads to PostNcDestroy,
    // which deletes this object. The base OnOK ends a modal loop and so suits only the modal case.
    Forget();
    if (m_modal)
        CNXDialog::OnOK();
    else
        DestroyWindow();
}

// Cancelling takes the same steps as OnOK, so either way the next window starts folded and at its
// default place.
void CObjectInfoDialog::OnCancel()
{
    if (SkyViewLink* view = ActiveView())
        view->EraseInfoObjectMarker();
    Forget();
    if (m_modal)
        CNXDialog::OnCancel();
    else
        DestroyWindow();
}

// Puts the window away with its state kept, unlike OnOK and OnCancel. Everything is read before
// DestroyWindow, after which a modeless object no longer exists. A folded strip stores page 0.
void CObjectInfoDialog::SaveStateAndClose()
{
    g_infoDialogExpanded = m_expanded;
    g_infoDialogPage = m_expanded && m_pSheet ? m_pSheet->GetActiveIndex() : 0;
    if (GetSafeHwnd()) {
        CRect r;
        GetWindowRect(&r);
        g_infoDialogRect = r;
        DestroyWindow();
    }
}

void CObjectInfoDialog::OnActivate(UINT, CWnd*, BOOL)
{
    if (CWnd* close = GetDlgItem(IDC_INFO_CLOSE))
        SendMessage(WM_NEXTDLGCTL, WPARAM(close->GetSafeHwnd()), TRUE);
}

void CObjectInfoDialog::OnSelendokObject()
{
    if (m_listIndex < 0)
        return;
    // CB_GETCURSEL answers -1 when nothing is selected, so an empty selection and a missing combo
    // box are turned away by the same test.
    const int chosen = GetDlgItem(IDC_INFO_OBJECT) ? int(SendDlgItemMessage(IDC_INFO_OBJECT, CB_GETCURSEL)) : -1;
    if (chosen < 0 || chosen >= m_objects.GetSize())
        return;
    // The state is saved as in SaveStateAndClose, but the window is not destroyed here.
    g_infoDialogExpanded = m_expanded;
    g_infoDialogPage = m_expanded && m_pSheet ? m_pSheet->GetActiveIndex() : 0;
    CRect r;
    GetWindowRect(&r);
    g_infoDialogRect = r;
    // Posted rather than sent, so it is handled after this method returns and the list can still
    // be refilled below. The third entry, index 2, posts ID_PICKED_OBJECT_FIRST + 2.
    if (FrameLink* f = MainFrame())
        f->FrameWindow()->PostMessage(WM_COMMAND, WPARAM(ID_PICKED_OBJECT_FIRST + chosen), 0);
    // The posted command reads the view's list: give it back the one the combo shows.
    if (SkyViewLink* view = ActiveView()) {
        view->ClearPickedObjects();
        for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
            view->AddPickedObject(m_objects[i]);
    }
}

void CObjectInfoDialog::OnCenter()
{
    if (CNX3Doc* doc = ActiveDoc()) {
        doc->SetCenterOn(m_objectType, m_objectId);
        doc->Refresh(nullptr, 0, nullptr);
    }
}

void CObjectInfoDialog::OnLock()
{
    if (CNX3Doc* doc = ActiveDoc()) {
        doc->SetCenterOn(m_objectType, m_objectId);
        // Set before Refresh, so that one refresh covers both the new centre and the lock.
        doc->SetDirectionType(DirectionType::Locked);
        doc->Refresh(nullptr, 0, nullptr);
    }
}

void CObjectInfoDialog::OnReport()
{
    if (m_listIndex == -1) {
        OnOK();
        return;
    }
    ReportObjectRecord record;
    if (FillReportDescriptor(m_objectType, m_objectId, record)) {
        // Set after the call, because FillReportDescriptor overwrites the whole record.
        record.m_fromObjectInfo = 1;
        g_FrameServices.runVisibilityReport(MainFrame(), record);
    }
}

// Type and id are set first, so they are in the record even when the result is false. Only a
// missing object is reported to the user; a missing frame or document fails silently.
bool CObjectInfoDialog::FillReportDescriptor(int32_t type, int32_t id, ReportObjectRecord& record)
{
    record = ReportObjectRecord{};
    record.m_type = type;
    record.m_id = id;
    if (type == OBJ_NONE) {
        CString text;
        text.LoadString(IDS_NO_OBJECT_SELECTED);
        AfxMessageBox(text, MB_OK);
        return false;
    }
    FrameLink* f = MainFrame();
    CNX3Doc* doc = ActiveDoc();
    if (!f || !doc)
        return false;
    record = f->FillReportRecord(doc, type, id);
    return true;
}

// TRUE means that the command was used up. In help mode that holds even for a control without a
// help page, so its normal action does not run and the mode stays on for another try; opening a
// page ends the mode.
BOOL CObjectInfoDialog::HelpModeCommand(UINT id)
{
    FrameLink* f = MainFrame();
    if (!f || !f->HelpMode())
        return FALSE;
    char page[128] = "";
    GetHelpTopicPath(int(id), page, 0);
    if (page[0]) {
        f->SetHelpMode(0);
        char url[600];
        std::snprintf(url, sizeof url, "%s", ResolveMediaPath(page));
        MakeFileUrl(url);
        g_FrameServices.showBrowser(5, url);
        if (CNX3Doc* doc = ActiveDoc())
            doc->Refresh(nullptr, 0, nullptr);
    }
    return TRUE;
}

// Catches commands that were posted to the message queue. Those sent straight to the window bypass
// it and are caught in OnCommand.
BOOL CObjectInfoDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_COMMAND && HelpModeCommand(LOWORD(msg->wParam)))
        return TRUE;
    return CNXDialog::PreTranslateMessage(msg);
}

// lParam is 0 for menu and accelerator commands. BN_CLICKED is 0 as well, so the notification code
// alone could not tell a button from a menu item.
BOOL CObjectInfoDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Buttons send their commands directly: the mode applies to them as well.
    if (lParam != 0 && HIWORD(wParam) == BN_CLICKED && HelpModeCommand(LOWORD(wParam)))
        return TRUE;
    return CNXDialog::OnCommand(wParam, lParam);
}

BOOL CObjectInfoDialog::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    FrameLink* f = MainFrame();
    if (f && f->HelpMode()) {
        ::SetCursor(f->HelpCursor());
        // Returning without the base call keeps the default handling from putting the ordinary
        // cursor back.
        return TRUE;
    }
    return CNXDialog::OnSetCursor(wnd, hitTest, message);
}

void CObjectInfoDialog::OnEphemerides()
{
    if (m_listIndex == -2) {
        OnOK();   // back to the ephemerides that opened this window
        return;
    }
    // The ephemerides over this window; their Info button comes back here.
    CWaitCursor wait;
    char name[128] = "";
    GetObjectName(m_objectType, m_objectId, name, sizeof name);
    g_FrameServices.runEphemerides(this, m_objectType, m_objectId, name, 1);
}

void CObjectInfoDialog::OnMore() { ToggleMore(); }

// Reads m_expanded as the state being left, so ToggleMore must change the flag only afterwards.
// With a strip of 200 and h = 300, opening makes the window 500 high and moves the controls down
// by 300; closing returns it to 200 and moves them up again.
void CObjectInfoDialog::ArrangeForSheet(int h)
{
    const int dy = m_expanded ? -h : h;
    const int height = m_stripRect.Height() + (m_expanded ? 0 : h);
    SetWindowPos(nullptr, 0, 0, m_stripRect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CString text;
    text.LoadString(m_expanded ? IDS_INFO_MORE : IDS_INFO_BRIEF);
    SetDlgItemText(IDC_INFO_MORE, text);
    for (int id : kMovedControls)
        MoveControl(this, id, dy);
    if (CWnd* frame = GetDlgItem(IDC_INFO_FRAME)) {
        CRect r;
        frame->GetWindowRect(&r);
        // Only width and height are used, so the screen coordinates need no conversion.
        frame->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (CWnd* upper = GetDlgItem(IDC_INFO_UPPER_FRAME))
        upper->ShowWindow(m_expanded ? SW_SHOW : SW_HIDE);
}

void CObjectInfoDialog::ToggleMore()
{
    if (!m_expanded) {
        m_pSheet = new CScaledPropertySheet("", this, UINT(g_infoDialogPage));
        // The pages must be in the sheet before its window is created.
        AddPages(*m_pSheet);
        m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0);
        // Kept in a member because folding needs the same height after the sheet has been deleted.
        m_pSheet->GetWindowRect(&m_sheetRect);
        const int h = m_sheetRect.Height() - 10;
        ArrangeForSheet(h);
        // This button is not in kMovedControls, so it is moved here, and back by -h when folding.
        if (MovesEphemeridesButton())
            MoveControl(this, IDC_INFO_EPHEMERIDES, h);
        if (CWnd* anchor = GetDlgItem(IDC_INFO_SHEET_ANCHOR)) {
            CRect a;
            anchor->GetWindowRect(&a);
            ScreenToClient(&a);
            // The anchor is not among the moved controls, so it still marks the sheet's place
            // after the rearrangement.
            m_pSheet->SetWindowPos(nullptr, a.left, a.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_expanded = TRUE;
    } else {
        // Folding by hand drops the remembered page, so the next unfolding starts at the first
        // one.
        g_infoDialogPage = 0;
        DeleteSheet();
        const int h = m_sheetRect.Height() - 10;
        ArrangeForSheet(h);
        if (MovesEphemeridesButton())
            MoveControl(this, IDC_INFO_EPHEMERIDES, -h);
        m_expanded = FALSE;
    }
}

void CObjectInfoDialog::ShowFields(const StripFields& fields) { ApplyStripFields(this, fields, m_fonts); }

// Recurses, so controls nested in child windows get the font too. FALSE leaves the redraw to the
// caller. The font must outlive those controls.
void SetFontOnDescendants(CWnd* parent, CFont* font)
{
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        child->SetFont(font, FALSE);
        SetFontOnDescendants(child, font);
    }
}

void ApplyStripFields(CWnd* wnd, const StripFields& fields, CFont* const fonts[4])
{
    for (const StripField& f : fields) {
        wnd->SetDlgItemText(f.id, f.text.c_str());
        CWnd* c = wnd->GetDlgItem(f.id);
        if (!c)
            continue;
        c->ShowWindow(f.shown ? SW_SHOW : SW_HIDE);
        // Any index outside 0..3, such as the default -1, leaves the control's font alone.
        if (f.font >= 0 && f.font < 4 && fonts[f.font])
            c->SetFont(fonts[f.font], TRUE);
    }
}

// The result tells whether the menu was shown, not whether something was chosen: a choice reaches
// owner as a WM_COMMAND. checked is a position in the popup, and one that does not exist checks
// nothing; greyed is asked by command id and may be null.
bool TrackInfoMenu(CWnd* owner, UINT menuId, LPARAM point, int checked, bool (*greyed)(UINT, const void*),
                   const void* context)
{
    if (menuId == 0)
        return false;
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return false;
    HMENU popup = GetSubMenu(menu, 0);
    if (popup) {
        CheckMenuItem(popup, UINT(checked), MF_BYPOSITION | MF_CHECKED);
        const int n = GetMenuItemCount(popup);
        for (int i = 0; greyed && i < n; ++i) {
            const UINT id = GetMenuItemID(popup, i);
            if (greyed(id, context))
                EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
        }
        // The casts to short keep the sign of screen coordinates left of or above the primary
        // monitor: 0xFF9C is -100, not 65436.
        TrackPopupMenu(popup, TPM_RIGHTALIGN, short(LOWORD(point)), short(HIWORD(point)), 0, owner->GetSafeHwnd(),
                       nullptr);
    }
    // Destroys the popup along with the menu that holds it.
    DestroyMenu(menu);
    return popup != nullptr;
}

// Empty when the menu or the item is missing; longer texts are cut to 63 characters.
CString InfoMenuItemText(UINT menuId, int position)
{
    CString text;
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return text;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        char buffer[64] = "";
        GetMenuString(popup, UINT(position), buffer, sizeof buffer, MF_BYPOSITION);
        text = buffer;
    }
    DestroyMenu(menu);
    return text;
}

namespace {
// The layer belongs to the active document's sky, so it is fetched anew for each question rather
// than kept.
const T_Constellations* ConstellationsLayer()
{
    const CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetConstellationsLayer() : nullptr;
}
}  // namespace

int CObjectInfoDialog::ConstellationIndexAt(double ra, double dec)
{
    const T_Constellations* layer = ConstellationsLayer();
    // -1 stands for no layer to ask.
    return layer ? layer->ConstellationAt(ra, dec) : -1;
}

std::string CObjectInfoDialog::ConstellationAbbreviation(int index)
{
    const T_Constellations* layer = ConstellationsLayer();
    ConstellationInfoRecord record{};
    if (!layer || !layer->GetInfoRecord(index, 0, &record))
        return std::string();
    // Bounded by the array's size, so an abbreviation that fills it without a closing zero is not
    // read past its end.
    return std::string(record.abbreviation, strnlen(record.abbreviation, sizeof record.abbreviation));
}

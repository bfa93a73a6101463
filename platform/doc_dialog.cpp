/*
 * Builds dialogs and tabbed sheets from resource templates, runs them modally or modelessly, and
 * moves values between members and controls. CreateDialogWindow makes the window, then its
 * controls, then sends WM_INITDIALOG, whose default answer loads the controls through UpdateData
 * and DoDataExchange. DDX functions prepare a control and convert its value; DDV checks follow and
 * rely on the control prepared last, and a refusal travels as an exception back to UpdateData. A
 * modal run lasts while m_bInModal is TRUE, so EndDialog just stores a result and clears that
 * flag. Sheets create their pages on first show and ask the current page's OnKillActive before
 * another page or OK.
 */
#include "platform/doc_dialog.h"
#include "platform/core_dlgtemplate.h"
#include "platform/core_resources.h"
#include "platform/gui_internal.h"
#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
int g_baseX = 8, g_baseY = 16;

// Runs the user interface until the flag becomes false or the dialog's window is gone
// (destroyed with its owner, say).
void RunModal(const BOOL& running, const CWnd& dialog)
{
    // The flag is the caller's m_bInModal, taken by reference, so EndDialog called from a handler
    // inside processEvents is seen on the next pass. A flag already cleared during creation means
    // no events are processed here at all.
    while (running && dialog.GetSafeHwnd())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The modal state a modal dialog runs in (NXModalState): its owner, the main window and
// the windows they own are disabled until it ends; the dialog's window is the one a refused
// close brings to the front.
void MarkModalWindow(NXModalState& state, const CWnd& dialog)
{
    if (NXWindowHandle* w = NXWin(dialog.GetSafeHwnd()))
        state.SetModalWindow(w->widget);
}

// Ids of the platform's own strings (res/strings/core.txt).
enum : UINT {
    kParseInt = 61700,
    kParseReal = 61701,
    kIntRange = 61702,
    kRealRange = 61703,
    kMaxChars = 61704,
    kParseUInt = 61705,
    kUIntRange = 61706,
};

// The platform's own strings come from the program's resources when the resource
// handle (a localised bundle) does not have them.
CString Text(UINT id)
{
    // Holds at most 255 characters and the terminator.
    char buf[256];
    if (::LoadString(AfxGetResourceHandle(), id, buf, sizeof buf) <= 0)
        ::LoadString(NXProgramModule(), id, buf, sizeof buf);
    return CString(buf);
}
} // namespace

// With the default 8 by 16 units this packs to 0x00100008: x in the low word, y in the high word.
LONG NXGetDialogBaseUnits() { return MAKELONG(g_baseX, g_baseY); }
void NXSetDialogBaseUnits(int x, int y)
{
    // Zero or a negative number restores the default for that axis alone.
    g_baseX = x > 0 ? x : 8;
    g_baseY = y > 0 ? y : 16;
}

namespace {
NXModalShowHook g_modalShowHook = nullptr;
}

NXModalShowHook NXSetModalShowHook(NXModalShowHook hook)
{
    // The former hook goes back to the caller, so that it can be put back afterwards.
    NXModalShowHook old = g_modalShowHook;
    g_modalShowHook = hook;
    return old;
}

BOOL NXEndModalShowAtOnce(CDialog* show)
{
    // A modeless show, or none at all, gets FALSE. DoModal sets m_bInModal before it creates the
    // window, so a show can already ask while it handles WM_INITDIALOG.
    return (show && show->m_bInModal && g_modalShowHook) ? g_modalShowHook(show) : FALSE;
}

// ============================================================================ CDialog
IMPLEMENT_DYNAMIC(CDialog, CObject)

CDialog::CDialog() = default;
// Just the pointer to the template name is kept, so the text must outlive its last use by
// TemplateName.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
CDialog::~CDialog()
{
    // The window goes before the font, because the dialog and its controls were given that font
    // and must not outlive it.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_hDialogFont)
        DeleteObject(m_hDialogFont);
}

LPCSTR CDialog::TemplateName() const
{
    // A name wins over a numeric id. With neither the result is null, and CreateDialogWindow then
    // makes an empty window of m_defaultSize.
    if (m_lpszTemplateName)
        return m_lpszTemplateName;
    return m_nIDTemplate ? MAKEINTRESOURCE(m_nIDTemplate) : nullptr;
}

BOOL CDialog::CreateDialogWindow(CWnd* pParentWnd, BOOL bChild, DWORD addExStyle)
{
    HWND parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    NXDlgTemplate t;
    const LPCSTR name = TemplateName();
    DWORD style = bChild ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    int cx = m_defaultSize.cx, cy = m_defaultSize.cy;
    CString caption;
    if (name) {
        // A missing or damaged template ends the call before a window exists, so there is nothing
        // to undo.
        if (!NXFindDialogTemplate(name, t))
            return FALSE;
        style = t.style;
        // A page sits inside its sheet, so whatever the template says it loses its popup style,
        // caption, system menu and sizing frame.
        if (bChild)
            style = (style & ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD;
        // Template sizes are in dialog units. As the rectangle starts at 0,0, its mapped right and
        // bottom are the width and height in pixels.
        RECT r{0, 0, t.cx, t.cy};
        ::MapDialogRect(nullptr, &r);
        cx = r.right;
        cy = r.bottom;
        caption = t.caption.c_str();
    }
    // A modal dialog is shown even when its template lacks WS_VISIBLE. This is read now because
    // the WM_INITDIALOG handler may clear m_bInModal by calling EndDialog.
    const BOOL visible = (style & WS_VISIBLE) || m_bInModal;
    // WS_VISIBLE is held back so that the window appears only at the end, with its controls made
    // and filled and its place set.
    if (!CWnd::CreateEx(t.exStyle | addExStyle, nullptr, caption, style & ~(DWORD)WS_VISIBLE, 0, 0, cx, cy, parent,
                        nullptr))
        return FALSE;
    if (name) {
        // The same object may be created a second time; the font of the earlier window is released
        // first.
        if (m_hDialogFont)
            DeleteObject(m_hDialogFont);
        m_hDialogFont = NXCreateDialogFont(t);
        if (m_hDialogFont)
            SendMessage(WM_SETFONT, (WPARAM)m_hDialogFont, FALSE);
        // A control that cannot be made fails the whole dialog, and the half-built window is
        // removed.
        if (!NXCreateDialogControls(m_hWnd, t, m_hDialogFont)) {
            DestroyWindow();
            return FALSE;
        }
        m_nDefID = 0;
        // The first default button in template order wins. The button type is a number in the low
        // bits, not a flag, hence the mask: an automatic check box has type 3, which shares a bit
        // with BS_DEFPUSHBUTTON (1) but is not equal to it.
        for (const NXDlgItem& it : t.items)
            if (strcasecmp(it.cls.c_str(), WC_BUTTON) == 0 && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                m_nDefID = it.id;
                break;
            }
    }
    if (!bChild)
        CenterWindow(pParentWnd);
    // The handle is copied because the WM_INITDIALOG handler may destroy the window, after which
    // m_hWnd can no longer be used to ask about it.
    HWND self = m_hWnd;
    const LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    if (!::IsWindow(self))
        return FALSE;
    // A nonzero answer leaves the focus to this code; a handler that has set the focus itself
    // returns FALSE to keep it.
    if (focusDefault)
        if (HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE)) {
            ::SetFocus(first);
            // Controls that take a selection, such as edits, get their whole text selected, so
            // that typing replaces it.
            if (::SendMessage(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                ::SendMessage(first, EM_SETSEL, 0, -1);
        }
    // Moving the focus can run handlers too, so the window is checked once more.
    if (visible && ::IsWindow(self))
        ShowWindow(SW_SHOW);
    return ::IsWindow(self);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    // The name must be cleared, since TemplateName would prefer an old one to the new id.
    m_nIDTemplate = nIDTemplate;
    m_lpszTemplateName = nullptr;
    return CreateDialogWindow(pParentWnd ? pParentWnd : m_pParentWnd, FALSE);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    return CreateDialogWindow(pParentWnd ? pParentWnd : m_pParentWnd, FALSE);
}

INT_PTR CDialog::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // This result stands when the window vanishes without a call to EndDialog.
    m_nModalResult = -1;
    {
        // The block ends the modal state before the dialog's window is destroyed below, so the
        // owner is enabled again by then.
        NXModalState modal(parent ? parent->GetSafeHwnd() : nullptr);
        // Set before creation so that EndDialog inside OnInitDialog does not destroy a window
        // still being built. For example EndDialog(5) there stores 5 and clears the flag, RunModal
        // returns at once and DoModal returns 5.
        m_bInModal = TRUE;
        if (!CreateDialogWindow(parent, FALSE)) {
            m_bInModal = FALSE;
            return -1;
        }
        MarkModalWindow(modal, *this);
        RunModal(m_bInModal, *this);
        // Still TRUE when the loop ended because the window had gone; left so, a later EndDialog
        // would take the dialog for a running modal one.
        m_bInModal = FALSE;
    }
    // EndDialog leaves a modal window standing, so the handler that called it finishes with a live
    // window; it is removed here.
    if (GetSafeHwnd())
        DestroyWindow();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    // In a modal run only the flag changes and the window lives on until DoModal resumes. A
    // modeless dialog loses its window inside this call, so callers must not use its controls
    // afterwards.
    m_nModalResult = nResult;
    if (m_bInModal)
        m_bInModal = FALSE;
    else if (GetSafeHwnd())
        DestroyWindow();
}

void (*CDialog::s_pfnAfterInit)(CDialog*) = nullptr;

void CDialog::RunAfterInit()
{
    if (s_pfnAfterInit)
        s_pfnAfterInit(this);
}

void CDialog::PostAfterInit()
{
    if (s_pfnAfterInit)
        PostMessage(WM_NXAFTERINIT);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE lets CreateDialogWindow give the first tab stop the focus.
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused value keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // Saving is not all or nothing: values exchanged before a refused one are already in their
    // members when this returns FALSE.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        // The exception was thrown as a pointer, so it has to be released here. Exceptions of
        // other types pass through to the caller.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // The nonzero last argument says that the first one is a window handle, not a direction;
    // DefWindowProc then sets the focus and selects the text.
    if (pWndCtrl && pWndCtrl->GetSafeHwnd())
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), TRUE);
}

void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
// The answer holds the id in its low word and DC_HASDEFID in its high word, or is 0 without a
// default button.
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // A dialog placed inside another dialog leaves the keys to the outer one.
    if ((GetStyle() & WS_CHILD) && (GetExStyle() & WS_EX_CONTROLPARENT))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The message map goes first, so a dialog's own handler for IDOK or IDCANCEL replaces the two
    // defaults below.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // With pHandlerInfo set the caller is just asking who would handle the command, so nothing may
    // run.
    if ((nCode == CN_COMMAND || nCode == BN_CLICKED) && !pHandlerInfo && nID == IDOK) {
        OnOK();
        return TRUE;
    }
    if ((nCode == CN_COMMAND || nCode == BN_CLICKED) && !pHandlerInfo && nID == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_NXAFTERINIT: RunAfterInit(); return 0;
    // Closing is sent as a click on Cancel, so it takes the same path through OnCmdMsg to
    // OnCancel, whether or not a Cancel button exists.
    case WM_CLOSE:
        ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, IDCANCEL));
        return 0;
    case DM_GETDEFID: return m_nDefID ? MAKELONG(m_nDefID, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        // The old default button becomes an ordinary one and the new one takes its frame.
        if (HWND old = ::GetDlgItem(m_hWnd, (int)m_nDefID))
            if (::SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
                ::SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        // Changed between the two steps because the old button is looked up by the old id. Naming
        // the same button again takes its frame away and gives it back.
        m_nDefID = (UINT)wParam;
        if (HWND now = ::GetDlgItem(m_hWnd, (int)m_nDefID))
            if (::SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
                ::SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means that wParam is the window itself. Otherwise wParam
        // gives the direction from the focused control: 0 for the next tab stop, nonzero for the
        // previous one.
        HWND to = LOWORD(lParam) ? (HWND)wParam : ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), wParam != 0);
        if (to) {
            ::SetFocus(to);
            if (::SendMessage(to, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                ::SendMessage(to, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case WM_VKEYTOITEM:
    // The answer -1 tells a list box to do its usual action for the key.
    case WM_CHARTOITEM: return -1;
    case WM_ERASEBKGND: {
        // Dialogs have the colour of buttons behind their controls (or what WM_CTLCOLORDLG gives).
        HBRUSH brush = (HBRUSH)::SendMessage(m_hWnd, WM_CTLCOLORDLG, wParam, (LPARAM)m_hWnd);
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        ::FillRect((HDC)wParam, &rc, brush ? brush : ::GetSysColorBrush(COLOR_3DFACE));
        // TRUE reports the background as painted.
        return TRUE;
    }
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// ============================================================================ data exchange

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    m_hWndLastControl = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC) : nullptr;
    // Cleared for each control, so that Fail does not send an edit message to, say, a check box
    // that follows an edit.
    m_bEditLastControl = FALSE;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears it.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    // While loading, the focus stays where it is and only the exception is thrown. The window is
    // checked because a message box shown before this call lets other events run.
    if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw new CUserException;
}

namespace {
CString WindowText(HWND h)
{
    CString s;
    int n = ::GetWindowTextLength(h);
    // One extra character leaves room for the terminator; an empty text gives a buffer of one
    // zero.
    std::vector<char> buf((size_t)n + 1);
    ::GetWindowText(h, buf.data(), n + 1);
    return CString(buf.data());
}

// Does not return, because Fail throws. Callers rely on that: the lines after a Refuse run only
// with an accepted value.
void Refuse(CDataExchange* pDX, UINT id)
{
    AfxMessageBox(Text(id), MB_ICONEXCLAMATION);
    pDX->Fail();
}

// The whole text (spaces around it aside) must be the number.
bool ParseLong(const char* s, long long& v)
{
    // strtoll sets errno on failure but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(s, &end, 10);
    // No digits at all, as in an empty text, leave end at the start. Leading spaces are skipped by
    // strtoll and trailing ones below, so " 12 " gives 12, while "12a" and "12.5" stop early and
    // are refused.
    if (end == s || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    return *end == 0;
}

bool ParseDouble(const char* s, double& v)
{
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s, &end);
    // strtod also accepts words such as "inf" and "nan"; the finite test refuses them, and ERANGE
    // refuses a number like 1e400.
    if (end == s || errno == ERANGE || !std::isfinite(v))
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    return *end == 0;
}

template <class T> void TextInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v;
        CString s = WindowText(h);
        // A lower bound of 0 marks an unsigned type, which picks the message and forbids a minus
        // sign: "-0" would pass the range test as 0 but is refused.
        const bool isUnsigned = lo == 0;
        if (!ParseLong(s, v) || v < lo || v > hi || (isUnsigned && std::strchr(s, '-')))
            Refuse(pDX, isUnsigned ? kParseUInt : kParseInt);
        // Nothing is lost in the cast, as the value lies between the type's own limits; 300 for a
        // BYTE was refused above.
        value = (T)v;
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", (long long)value);
        ::SetWindowText(h, buf);
    }
}

template <class T> void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v;
        // A float member needs the extra bound before the narrowing cast: 1e39 is a valid double
        // but exceeds FLT_MAX.
        if (!ParseDouble(WindowText(h), v) || (sizeof(T) == sizeof(float) && std::fabs(v) > FLT_MAX))
            Refuse(pDX, kParseReal);
        value = (T)v;
    } else {
        char buf[64];
        // Limiting the digits to what the type holds hides binary rounding: the float 0.1 shows as
        // 0.1 and not as 0.100000001490116.
        std::snprintf(buf, sizeof buf, "%.*g", digits, (double)value);
        ::SetWindowText(h, buf);
    }
}

template <class T> void RangeInteger(CDataExchange* pDX, T value, T lo, T hi, bool isUnsigned)
{
    // Both bounds are allowed. Nothing is checked while loading, so a member outside the range can
    // still be shown and corrected.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    CString msg;
    msg.Format(Text(isUnsigned ? kUIntRange : kIntRange), (long long)lo, (long long)hi);
    AfxMessageBox(msg, MB_ICONEXCLAMATION);
    pDX->Fail();
}

void RangeReal(CDataExchange* pDX, double value, double lo, double hi, int digits)
{
    // Written as a test for being inside the range, so that a NaN, which fails both comparisons,
    // is refused.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    char a[64], b[64];
    std::snprintf(a, sizeof a, "%.*g", digits, lo);
    std::snprintf(b, sizeof b, "%.*g", digits, hi);
    CString msg;
    msg.Format(Text(kRealRange), a, b);
    AfxMessageBox(msg, MB_ICONEXCLAMATION);
    pDX->Fail();
}
} // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextInteger(pDX, nIDC, value, INT_MIN, INT_MAX); }
// The 0 passed as lower bound here and for BYTE is what makes TextInteger treat the type as
// unsigned.
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextInteger(pDX, nIDC, value, 0, UINT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextInteger(pDX, nIDC, value, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextInteger(pDX, nIDC, value, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextInteger(pDX, nIDC, value, 0, 255); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { TextReal(pDX, nIDC, value, FLT_DIG); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG); }

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = WindowText(h);
    else
        ::SetWindowText(h, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // The state is kept as a number, not a yes or no, because a three-state box can also answer 2
    // (indeterminate).
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // Stays -1 when no button of the group is checked or the first control does not exist.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // Walks the siblings in z-order from the first button up to the next control with WS_GROUP;
    // the first one's own WS_GROUP is ignored. Other controls in between take no index: for radio,
    // label, checked radio the value is 1. Loading a value of -1 unchecks the whole group.
    for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        if (b != h && (::GetWindowLong(b, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(b, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        index++;
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // An object that already has a window is left alone, so repeated UpdateData calls in either
    // direction do not attach it again. The last prepared control then stays the one of the
    // previous exchange.
    if (rControl.GetSafeHwnd())
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h || !rControl.Attach(h))
        pDX->Fail();
}

// Call it straight after the DDX_Text of the same control, since Fail focuses the control prepared
// last.
void DDV_MinMaxInt(CDataExchange* pDX, int v, int lo, int hi) { RangeInteger(pDX, v, lo, hi, false); }
void DDV_MinMaxDouble(CDataExchange* pDX, double const& v, double lo, double hi) { RangeReal(pDX, v, lo, hi, DBL_DIG); }

void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // Loading: the edit takes no more than that.
        if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
            ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)std::max(nChars, 0), 0);
        return;
    }
    // Exactly nChars characters pass: with a limit of 8, a text of 8 is accepted and one of 9 is
    // refused.
    if (value.GetLength() <= nChars)
        return;
    CString msg;
    msg.Format(Text(kMaxChars), nChars);
    AfxMessageBox(msg, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// ============================================================================ property pages
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    // Without an id the caption stays empty, and AddPage then takes the one from the page's
    // template.
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    if (nIDCaption)
        m_strCaption.LoadString(nIDCaption);
}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet)
{
    m_pSheet = sheet;
    // The extended style lets keyboard navigation go into the page's controls.
    return CreateDialogWindow(sheet, TRUE, WS_EX_CONTROLPARENT);
}

// ============================================================================ property sheets
IMPLEMENT_DYNAMIC(CPropertySheet, CObject)

namespace {
// Layout of the sheet in pixels: the space around pages and buttons, and the size of a button.
const int kMargin = 7;
const int kButtonW = 75, kButtonH = 23;
} // namespace

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nActive(int(iSelectPage))
{
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nActive(int(iSelectPage))
{
}

CPropertySheet::~CPropertySheet()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    // Just the pointer is stored, so the page object must outlive its use by the sheet. Without a
    // tab strip this is all that happens to the list; CreateSheetWindow adds the tabs later.
    m_pages.push_back(pPage);
    pPage->m_pSheet = this;
    if (CWnd* tab = GetTabControl()) {
        CString caption = pPage->m_strCaption;
        NXDlgTemplate t;
        if (caption.IsEmpty() && NXFindDialogTemplate(pPage->m_lpszTemplateName ? pPage->m_lpszTemplateName
                                                                                 : MAKEINTRESOURCE(pPage->m_nIDTemplate), t))
            caption = t.caption.c_str();
        TCITEM item{TCIF_TEXT, 0, 0, caption.GetBuffer(0), 0, -1, 0};
        // The page is already in the list, so its index is the count less one, which keeps tab
        // numbers and page numbers the same.
        tab->SendMessage(TCM_INSERTITEM, (WPARAM)GetPageCount() - 1, (LPARAM)&item);
    }
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (int i = 0; i < GetPageCount(); i++)
        if (m_pages[(size_t)i] == pPage)
            return i;
    // SetActivePage refuses this index, so a page of another sheet changes nothing.
    return -1;
}

CSize CPropertySheet::PageSize() const
{
    CSize size(0, 0);
    for (CPropertyPage* p : m_pages) {
        NXDlgTemplate t;
        LPCSTR name = p->m_lpszTemplateName ? p->m_lpszTemplateName : MAKEINTRESOURCE(p->m_nIDTemplate);
        CSize s = p->m_defaultSize;
        if ((p->m_lpszTemplateName || p->m_nIDTemplate) && NXFindDialogTemplate(name, t)) {
            RECT r{0, 0, t.cx, t.cy};
            ::MapDialogRect(nullptr, &r);
            s = CSize(r.right, r.bottom);
        }
        // Width and height grow separately: pages of 200 by 100 and 150 by 180 need 200 by 180. A
        // page without a template counts with its m_defaultSize.
        size.cx = std::max(size.cx, s.cx);
        size.cy = std::max(size.cy, s.cy);
    }
    if (size.cx == 0)
        size = CSize(200, 150);
    return size;
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    CPropertyPage* old = GetActivePage();
    // The current page is asked only when it has a window and another page is wanted; its refusal
    // leaves the selection as it was.
    if (GetSafeHwnd() && old && old->GetSafeHwnd() && nPage != m_nActive) {
        if (!old->OnKillActive())
            return FALSE;
        old->ShowWindow(SW_HIDE);
    }
    m_nActive = nPage;
    CPropertyPage* page = GetActivePage();
    if (GetSafeHwnd()) {
        // A page gets its window the first time it is shown, so pages never visited have none, and
        // code that loops over the pages must check for that.
        if (!page->GetSafeHwnd()) {
            if (!page->CreatePage(this))
                return FALSE;
            // Pages follow the tab strip in z-order, so the keyboard reaches them before the buttons.
            CSize s = PageSize();
            page->SetWindowPos(GetTabControl(), kMargin, m_tabHeight + kMargin, s.cx, s.cy, SWP_NOACTIVATE);
        }
        // Needed when the change comes from code; after a click the strip is already on this tab.
        if (CWnd* tab = GetTabControl())
            tab->SendMessage(TCM_SETCURSEL, (WPARAM)nPage, 0);
        // Runs while the page is still hidden, so it can prepare what will be shown.
        page->OnSetActive();
        page->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CPropertySheet::CreateSheetWindow(CWnd* pParentWnd, DWORD style, DWORD exStyle, BOOL withButtons)
{
    const CSize page = PageSize();
    const int w = page.cx + 2 * kMargin;
    // A 200 by 150 page with a strip of 24 gives a width of 214 and a height of 188, or 218 with
    // buttons. The buttons then sit at y 188, OK at x 50 and Cancel at x 132, 7 pixels apart.
    const int h = m_tabHeight + page.cy + 2 * kMargin + (withButtons ? kButtonH + kMargin : 0);
    if (!CreateEx(exStyle, nullptr, m_strCaption, style & ~(DWORD)WS_VISIBLE, 0, 0, w, h,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    HWND tab = ::CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, w, m_tabHeight,
                                m_hWnd, (HMENU)(uintptr_t)kTabId, nullptr, nullptr);
    if (!tab)
        return FALSE;
    // Pages added before the window existed have no tabs yet. The list is emptied and filled again
    // through AddPage, so that each gets its tab without being listed twice.
    std::vector<CPropertyPage*> pages;
    pages.swap(m_pages);
    for (CPropertyPage* p : pages)
        AddPage(p);
    if (withButtons) {
        const int y = h - kMargin - kButtonH;
        ::CreateWindowEx(0, WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                         w - 2 * (kButtonW + kMargin), y, kButtonW, kButtonH, m_hWnd, (HMENU)IDOK, nullptr, nullptr);
        ::CreateWindowEx(0, WC_BUTTON, "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, w - kButtonW - kMargin, y,
                         kButtonW, kButtonH, m_hWnd, (HMENU)IDCANCEL, nullptr, nullptr);
    }
    if (!(style & WS_CHILD))
        CenterWindow(pParentWnd);
    OnInitDialog();
    // The pages' own initialisation may have closed the sheet.
    if (!GetSafeHwnd())
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog()
{
    if (m_nActive < 0 || m_nActive >= GetPageCount())
        m_nActive = 0;
    if (!GetPageCount())
        return TRUE;
    const int start = m_nActive;
    // With no current page, SetActivePage has none to ask or hide and goes straight to creating
    // and showing the start page.
    m_nActive = -1;
    return SetActivePage(start);
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (dwStyle == (DWORD)-1)
        dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    m_bModeless = TRUE;
    // A child sheet gets WS_EX_CONTROLPARENT so that the outer dialog's keyboard navigation
    // reaches its controls.
    return CreateSheetWindow(pParentWnd ? pParentWnd : m_pParentWnd, dwStyle,
                             dwExStyle | ((dwStyle & WS_CHILD) ? WS_EX_CONTROLPARENT : 0), FALSE);
}

INT_PTR CPropertySheet::DoModal()
{
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_bModeless = FALSE;
    m_nModalResult = -1;
    BOOL created;
    {
        NXModalState modal(parent ? parent->GetSafeHwnd() : nullptr);
        // As in CDialog::DoModal, set before creation so that ending the sheet during its
        // initialisation just clears the flag.
        m_bInModal = TRUE;
        created = CreateSheetWindow(parent, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, TRUE);
        if (created)
            MarkModalWindow(modal, *this);
        if (created)
            RunModal(m_bInModal, *this);
        m_bInModal = FALSE;
    }
    // Creation can fail after the sheet's window was made, for example when the tab strip could
    // not be, so what exists is removed here.
    if (!created) {
        if (GetSafeHwnd())
            DestroyWindow();
        return -1;
    }
    // The pages' windows go first, one by one, then the sheet's own; the page objects and their
    // data remain for the caller.
    for (CPropertyPage* p : m_pages)
        if (p->GetSafeHwnd())
            p->DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
    return m_nModalResult;
}

void CPropertySheet::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bInModal)
        m_bInModal = FALSE;
    else if (GetSafeHwnd())
        DestroyWindow();
}

void CPropertySheet::SetTitle(LPCSTR lpszText)
{
    // Kept even without a window, as CreateSheetWindow uses it as the caption.
    m_strCaption = lpszText;
    if (GetSafeHwnd())
        SetWindowText(lpszText);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (GetStyle() & WS_CHILD)
        return FALSE;
    return ::IsDialogMessage(m_hWnd, pMsg);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED || (id != IDOK && id != IDCANCEL))
        return FALSE;
    // Asking the active page is enough, as the others were asked when they were left. TRUE on a
    // refusal means the click was handled, and the sheet stays open.
    if (id == IDOK) {
        CPropertyPage* active = GetActivePage();
        if (active && active->GetSafeHwnd() && !active->OnKillActive())
            return TRUE;
    }
    // Pages that were never shown have no window and are not told.
    for (CPropertyPage* p : m_pages)
        if (p->GetSafeHwnd()) {
            if (id == IDOK)
                p->OnOK();
            else
                p->OnCancel();
        }
    EndDialog(id);
    return TRUE;
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == (UINT)kTabId) {
        CWnd* tab = GetTabControl();
        if (hdr->code == TCN_SELCHANGING) {
            CPropertyPage* active = GetActivePage();
            // TRUE keeps the current tab when the page refuses to be left.
            if (pResult)
                *pResult = active && active->GetSafeHwnd() && !active->OnKillActive();
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE && tab) {
            const int index = (int)tab->SendMessage(TCM_GETCURSEL, 0, 0);
            CPropertyPage* old = GetActivePage();
            // Hidden here because SetActivePage, called with no current page, will not do it.
            if (old && old->GetSafeHwnd())
                old->ShowWindow(SW_HIDE);
            m_nActive = -1;   // the old page has already agreed to be left
            SetActivePage(index);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == DM_GETDEFID)
        return ::GetDlgItem(m_hWnd, IDOK) ? MAKELONG(IDOK, DC_HASDEFID) : 0;
    if (message == WM_CLOSE) {
        ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

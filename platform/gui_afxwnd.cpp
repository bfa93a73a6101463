// Framework classes over the window manager: command targets and message maps,
// CWnd, frames, views, the application object.
#include "platform/doc_print.h"
#include "platform/gui_internal.h"
#include "platform/afx.h"
#include "platform/afxctrl.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Routes window messages to C++ objects through handler tables and wraps the window calls they
// need. A message enters CWnd::WindowProc, is sorted by OnWndMsg, looked up by NXDispatch from the
// most derived table to the root, and falls to DefWindowProc if unhandled. Commands go further:
// from a frame to its active view, that view's document, the frame itself and then the
// application. Object and window are tied by m_hWnd and the handle record's wnd pointer, which
// must change together. The application object has to be constructed before NXWinMainRun, which
// sets it up and runs InitInstance and the loop.
bool NXIsNull(const void* p)
{
    return p == nullptr;
}

// ============================================================================
// CRect
// ============================================================================
BOOL CRect::IntersectRect(const RECT* a, const RECT* b)
{
    // The :: prefix is needed: the member hides the global function of the same name. The result
    // is written into this rectangle, passed as the output argument.
    return ::IntersectRect(this, a, b);
}

BOOL CRect::UnionRect(const RECT* a, const RECT* b)
{
    return ::UnionRect(this, a, b);
}

BOOL CRect::SubtractRect(const RECT* a, const RECT* b)
{
    return ::SubtractRect(this, a, b);
}

// ============================================================================
// Command targets
// ============================================================================
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root table holds just the terminator. A null handler ends an entry list, and the null
    // base getter in the map below ends the walk over the classes.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {
// Decides whether one table entry matches a message. Commands and notifications must agree in code
// and fall within the entry's id range: an entry for 100 to 110 takes id 105 but not 111. Other
// messages are compared by number alone.
bool entryTakes(const AFX_MSGMAP_ENTRY* e, const NXMsgCall& c)
{
    // The cast lets negative notification codes compare equal to the unsigned code stored in the
    // entry.
    if (c.message == WM_COMMAND || c.message == WM_NOTIFY)
        return e->nMessage == c.message && e->nCode == (UINT)c.nCode && c.nID >= e->nID && c.nID <= e->nLastID;
    // The entry points to a variable, not to a number, because a registered message gets its value
    // at run time.
    if (e->pnRegistered)
        return *e->pnRegistered == c.message;
    return e->nMessage == c.message;
}
} // namespace

// Walks from the object's own table to the base tables, so a derived handler is tried before an
// inherited one. A handler that returns false counts as not having taken the message, and the
// search goes on with the next matching entry.
BOOL CCmdTarget::NXDispatch(NXMsgCall& call)
{
    for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e) {
            if (entryTakes(e, call) && e->pfn(this, call))
                return TRUE;
        }
    }
    return FALSE;
}

// With pHandlerInfo the call is a question only: it reports whether this object has a matching
// entry and runs no handler. Without it the matching handler is run through NXDispatch.
// CCmdUI::DoUpdate relies on both forms.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    NXMsgCall c{WM_COMMAND, 0, 0, nID, nCode, pExtra, 0};
    if (pHandlerInfo) {
        for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
            for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e && e->pfn; ++e)
                if (entryTakes(e, c)) {
                    // Tells the asker which object along the command route owns the entry.
                    pHandlerInfo->pTarget = this;
                    return TRUE;
                }
        return FALSE;
    }
    return NXDispatch(c);
}

// Asks the target to update the state of one command item, passing this object as the extra
// argument for the handler to change. An item without an update handler is greyed only if no
// command handler exists for it either.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return FALSE;
    // Cleared before the call so that a change seen afterwards comes from this update and not from
    // an earlier one.
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        // The non-null info turns this second call into a lookup, so the command is not carried
        // out merely to find out whether it could be.
        AFX_CMDHANDLERINFO info{nullptr};
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
    }
    return handled;
}

// ============================================================================
// CWnd
// ============================================================================
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Destroys the window if it still belongs to this object. By now the derived parts are gone, so
// virtual calls made while the window goes down reach the CWnd versions; the self-deleting
// PostNcDestroy of a frame or view is therefore not run a second time.
CWnd::~CWnd()
{
    if (m_hWnd && NXWin(m_hWnd)) {
        NXWindowHandle* w = NXWin(m_hWnd);
        // The record may have been attached to another object in the meantime; its window must
        // then be left alone.
        if (w->wnd == this)
            ::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

// Returns the object recorded for the handle, including one that is owned by the handle itself. An
// unknown handle or a window without an object gives null; nothing is created here.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    NXWindowHandle* w = NXWin(hWnd);
    return w ? w->wnd : nullptr;
}

CScrollBar* NXScrollBarFromHandle(HWND hWnd)
{
    // A window of another kind, or a handle without an object, gives null from the cast.
    return dynamic_cast<CScrollBar*>(CWnd::FromHandle(hWnd));
}

// Leaves out wrappers that the handle owns, since Attach may delete and replace those. What it
// returns is an object created by the program for this window.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    NXWindowHandle* w = NXWin(hWnd);
    return (w && w->wnd && !w->wnd->NXOwnsHandle()) ? w->wnd : nullptr;
}

// Ties an existing window to this object. It fails if the handle is unknown, if this object
// already has a window, or if the window belongs to an object that is not owned by its handle.
BOOL CWnd::Attach(HWND hWnd)
{
    NXWindowHandle* w = NXWin(hWnd);
    if (!w || m_hWnd)
        return FALSE;
    if (w->wnd && w->wnd != this) {
        if (!w->wnd->NXOwnsHandle())
            return FALSE;
        CWnd* old = w->wnd;
        // The handle is cleared before the old wrapper is deleted, because its destructor would
        // otherwise destroy the window being attached.
        old->m_hWnd = nullptr;
        delete old;
    }
    w->wnd = this;
    m_hWnd = hWnd;
    return TRUE;
}

// Breaks the tie on both sides and hands the window back alive. The record is changed only if it
// still names this object.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (NXWindowHandle* w = NXWin(h))
        if (w->wnd == this)
            w->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, (LPVOID)pContext);
}

// Creates the window for this object. It refuses if a live window is already attached.
// PreCreateWindow may change the structure, the class name included, before the window is made.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd && NXWin(m_hWnd))
        return FALSE;
    // The initialiser follows the field order of CREATESTRUCT, where height comes before width and
    // y before x.
    CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
                    (LONG)dwStyle, lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs)) {
        // PostNcDestroy lets a self-deleting class free itself, since no window will exist to
        // trigger it. For a frame or view this object is gone afterwards, so nothing here or in
        // the caller may touch it.
        PostNcDestroy();
        return FALSE;
    }
    HWND h = NXCreateWindow(this, cs);
    return h != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle's corners become a position and a size: left 10 and right 110 give a width of
    // 100. The control id travels in the menu argument, as the window manager expects for child
    // windows.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, NXSafeHwnd(pParentWnd), (HMENU)(uintptr_t)nID, lpParam);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Sends the message to each child window, and with bDeep down the whole tree. Recursion goes
// through the child's CWnd, so windows below a child that has no object are not reached.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    NXWindowHandle* w = NXWin(m_hWnd);
    if (!w)
        return;
    // The handles are copied first because a handler may create or destroy children, which would
    // upset a loop over the live list. Each one is checked again before it is used.
    std::vector<HWND> kids;
    for (NXWindowHandle* k : w->children)
        kids.push_back(k->handle());
    for (HWND k : kids) {
        if (!NXWin(k))
            continue;
        ::SendMessage(k, message, wParam, lParam);
        if (bDeep)
            if (CWnd* c = FromHandle(k))
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Uses the handlers' result if OnWndMsg took the message, and otherwise the default processing.
// This is where an override can see a message before the tables do.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

// A class with its own window procedure, such as a control, gets the message there; other windows
// get the general default. Returns 0 once the window no longer exists.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    NXWindowHandle* w = NXWin(m_hWnd);
    if (!w)
        return 0;
    if (w->cls.proc)
        return w->cls.proc(m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Returns TRUE if the message was taken, with its result in pResult, which may be null. Commands
// and notifications are matched by id and code, so they branch off to OnCommand and OnNotify
// before the ordinary table search. Owner-draw requests are tried last, after the window's own
// handlers have passed on them.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (lParam && OnNotify(wParam, lParam, &r)) {
            if (pResult)
                *pResult = r;
            return TRUE;
        }
        return FALSE;
    }
    NXMsgCall c{message, wParam, lParam, 0, 0, nullptr, 0};
    if (NXDispatch(c)) {
        if (pResult)
            *pResult = c.result;
        return TRUE;
    }
    if (message == WM_MEASUREITEM && lParam) {
        // An owner-drawn menu item is measured by the menu object that holds it.
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // If no menu object holds the item, control drops to the end and the default processing
        // gets the message.
        if (mis->CtlType == ODT_MENU)
            if (CMenu* menu = CMenu::FromHandlePermanent(NXMenuHoldingItem(mis->itemID))) {
                menu->MeasureItem(mis);
                if (pResult)
                    *pResult = TRUE;
                return TRUE;
            }
    }
    if (message == WM_DRAWITEM && lParam && reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType == ODT_MENU) {
        // An owner-drawn menu item is drawn by its menu object (hwndItem holds the menu).
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem))) {
            menu->DrawItem(dis);
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_DRAWITEM && lParam) {
        // An owner-drawn control whose parent does not draw it draws itself (DrawItem).
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        CWnd* control = FromHandlePermanent(dis->hwndItem);
        // The control test against this window keeps a window from being asked to draw itself in
        // answer to its own request. A false result from NXDrawItem leaves the message unhandled.
        if (control && control != this && control->NXDrawItem(dis)) {
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}

// Unpacks the id from the low word and the code from the high word. OnCmdMsg then picks the route,
// which for a frame includes its view and the application.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    // A zero lParam means that no control sent the command. The high word is then replaced,
    // because an accelerator puts 1 there, which would not match an entry for CN_COMMAND. A
    // control with id 0 cannot be told apart by id and is not routed.
    if (lParam == 0)
        nCode = CN_COMMAND;   // menus and accelerators
    else if (nID == 0)
        return FALSE;
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // Matched by the sender's control id (a tool tip's idFrom names the tool, not itself).
    UINT_PTR id = hdr->idFrom;
    // The id in the header stays in use if the sender is missing or no longer a window.
    if (hdr->hwndFrom && ::IsWindow(hdr->hwndFrom))
        id = (UINT_PTR)::GetDlgCtrlID(hdr->hwndFrom);
    NXMsgCall c{WM_NOTIFY, 0, lParam, (UINT)id, (int)hdr->code, hdr, 0};
    if (NXDispatch(c)) {
        if (pResult)
            *pResult = c.result;
        return TRUE;
    }
    return FALSE;
}

// Runs the default processing with the parameters stored for the current message. Values that a
// handler changed in its own arguments are not seen here.
LRESULT CWnd::Default()
{
    return DefWindowProc(m_nxCurrentMsg.message, m_nxCurrentMsg.wParam, m_nxCurrentMsg.lParam);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    return FromHandle(::SetParent(m_hWnd, NXSafeHwnd(pWndNewParent)));
}

// Climbs while the window is a child with a parent, so a top-level window returns itself. A popup
// stops the climb even if it has an owner.
CWnd* CWnd::GetTopLevelParent() const
{
    NXWindowHandle* w = NXWin(m_hWnd);
    while (w && (w->style & WS_CHILD) && w->parent)
        w = w->parent;
    return w ? w->wnd : nullptr;
}

// The search begins at the parent, so a frame asking for its parent frame does not find itself.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return ::IsChild(m_hWnd, NXSafeHwnd(pWnd));
}

DWORD CWnd::GetStyle() const
{
    return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE);
}

DWORD CWnd::GetExStyle() const
{
    return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE);
}

// Bits are removed first and added second, so a bit named in both ends up set: style 5 with 1
// removed and 2 added gives 6. Returns FALSE if the style stays the same, in which case nothing is
// written.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD s = GetStyle();
    DWORD n = (s & ~dwRemove) | dwAdd;
    if (n == s)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_STYLE, (LONG)n);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD s = GetExStyle();
    DWORD n = (s & ~dwRemove) | dwAdd;
    if (n == s)
        return FALSE;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, (LONG)n);
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    if (r)
        ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    HWND after = nullptr;
    // The special positions are handle values cast to CWnd pointers, not real objects. They have
    // to be recognised before the last branch, which reads m_hWnd through the pointer.
    if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM))
        after = HWND_BOTTOM;
    else if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST))
        after = HWND_TOPMOST;
    else if (pWndInsertAfter == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST))
        after = HWND_NOTOPMOST;
    else if (pWndInsertAfter)
        after = pWndInsertAfter->m_hWnd;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

// A failed call leaves an empty rectangle, so callers such as RecalcLayout and CenterWindow do not
// compute with leftover values.
void CWnd::GetClientRect(LPRECT r) const
{
    if (!::GetClientRect(m_hWnd, r) && r)
        ::SetRectEmpty(r);
}

void CWnd::GetWindowRect(LPRECT r) const
{
    if (!::GetWindowRect(m_hWnd, r) && r)
        ::SetRectEmpty(r);
}

void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }

// Converts the two corners separately, using the fact that left and top, and right and bottom, lie
// in memory like the x and y of a POINT.
void CWnd::ClientToScreen(LPRECT r) const
{
    if (!r)
        return;
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::ScreenToClient(LPRECT r) const
{
    if (!r)
        return;
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

// Grows a client rectangle to the window rectangle around it. With margins of 4 at the sides and
// bottom and 20 at the top, (0, 0, 100, 50) becomes (-4, -20, 104, 54).
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT)
{
    if (!lpClientRect)
        return;
    const QMargins m = NXFrameMargins(m_hWnd);
    lpClientRect->left -= m.left();
    lpClientRect->top -= m.top();
    lpClientRect->right += m.right();
    lpClientRect->bottom += m.bottom();
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    CRect me;
    GetWindowRect(&me);
    // Centred on the owner (a child window on its parent's client area), or on the work
    // area without one; then moved back inside the area it must keep to: the parent's
    // client area for a child window, the screen's work area for a top-level window, whose
    // title bar would otherwise be lost above the screen over an owner at its top edge.
    CRect area, keep;
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
    const bool child = (GetStyle() & WS_CHILD) != 0;
    if (child) {
        if (owner)
            owner->GetClientRect(&area);
        keep = area;
    } else {
        const QRect work = NXWorkArea();
        // The far edges are built from width and height because QRect::right() and bottom() name
        // the last pixel inside, one less than the exclusive edge a RECT uses.
        keep = CRect(work.left(), work.top(), work.left() + work.width(), work.top() + work.height());
        if (owner)
            owner->GetWindowRect(&area);
        else
            area = keep;
    }
    // Half of the leftover space goes on each side: an area from 0 to 800 and a window 200 wide
    // give x = 300.
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    if (!keep.IsRectEmpty()) {
        // The near edge is applied last, so a window larger than the area keeps its left and top
        // in view. In an area from 0 to 1000, a width of 1200 gives -100 from the centring, -200
        // after the minimum and 0 after the maximum.
        x = std::max<int>(std::min<int>(x, keep.right - me.Width()), keep.left);
        y = std::max<int>(std::min<int>(y, keep.bottom - me.Height()), keep.top);
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, (HRGN)NXSafeHandle(pRgn), bErase); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* rgn, UINT flags)
{
    return ::RedrawWindow(m_hWnd, r, (HRGN)NXSafeHandle(rgn), flags);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

// Releases the DC and deletes the wrapper if it was a temporary one. The caller must not use pDC
// afterwards.
int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    bool temp = NXTakeTempDC(pDC);
    // The handle is saved and then cleared in the wrapper, so the wrapper's destructor finds no DC
    // to act on and the release below still knows which one is meant.
    HDC h = pDC->m_hDC;
    pDC->m_hDC = pDC->m_hAttribDC = nullptr;
    if (temp)
        delete pDC;
    return ::ReleaseDC(m_hWnd, h);
}

CDC* CWnd::BeginPaint(PAINTSTRUCT* ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
void CWnd::EndPaint(PAINTSTRUCT* ps) { ::EndPaint(m_hWnd, ps); }

void CWnd::SetWindowText(LPCSTR s) { ::SetWindowText(m_hWnd, s); }
int CWnd::GetWindowText(LPSTR buf, int n) const { return ::GetWindowText(m_hWnd, buf, n); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    // One more byte than the text length, for the terminating zero that is counted in the size
    // passed below.
    std::vector<char> buf((size_t)n + 1, 0);
    ::GetWindowText(m_hWnd, buf.data(), n + 1);
    rString = buf.data();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, (WPARAM)NXSafeHandle(pFont), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle((HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
}

void CWnd::SetDlgItemText(int nID, LPCSTR s) { ::SetWindowText(::GetDlgItem(m_hWnd, nID), s); }

int CWnd::GetDlgItemText(int nID, LPSTR s, int n) const { return ::GetWindowText(::GetDlgItem(m_hWnd, nID), s, n); }

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    char buf[32];
    // The same bits read differently: 0xFFFFFFFF is written as -1 when signed and as 4294967295
    // when not.
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", (int)nValue);
    else
        std::snprintf(buf, sizeof buf, "%u", nValue);
    SetDlgItemText(nID, buf);
}

// Reads a whole number from a control, allowing blanks around it. Failure returns 0 just as a real
// zero does, so a caller that must tell them apart needs lpTrans. A negative result comes back as
// its unsigned bit pattern, to be cast to int.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    char buf[64] = {0};
    GetDlgItemText(nID, buf, sizeof buf);
    char* end = nullptr;
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Parsing in 64 bits lets values beyond 32 bits be noticed instead of wrapping unseen.
    long long v = bSigned ? std::strtoll(p, &end, 10) : (long long)std::strtoull(p, &end, 10);
    // If no digit was read, end stays at the start of the text; an empty field is therefore a
    // failure and not a zero.
    bool ok = end && end != p;
    if (ok)
        while (*end == ' ' || *end == '\t')
            ++end;
    // The text must end here, so "42 " is accepted and "42a" is not. Unsigned input of "-1" wraps
    // in strtoull, turns into -1 in the cast and is refused by the lower bound.
    ok = ok && *end == 0 && (bSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= (long long)UINT32_MAX));
    if (lpTrans)
        *lpTrans = ok;
    return ok ? (UINT)v : 0;
}

#define NX_BM_GETCHECK 0x00F0
#define NX_BM_SETCHECK 0x00F1

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    ::SendMessage(::GetDlgItem(m_hWnd, nIDButton), NX_BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return (UINT)::SendMessage(::GetDlgItem(m_hWnd, nIDButton), NX_BM_GETCHECK, 0, 0);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    ::DragAcceptFiles(m_hWnd, bAccept);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBox(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// Default message handlers
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// These base handlers ignore their arguments and pass the stored message to the default
// processing. An override that calls its base version therefore gets the behaviour for the
// original message.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return (BOOL)Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }

// Cuts the tie between object and window at the end of the window's life. The order matters:
// Default still needs m_hWnd, Detach clears it, and PostNcDestroy comes last because it may delete
// this object.
void CWnd::OnNcDestroy()
{
    CWinThread* t = AfxGetThread();
    // Losing the main window ends the program. The pointer is cleared at once, which OnIdle
    // depends on when it checks it again after sending a message.
    if (t && t->m_pMainWnd == this) {
        t->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    Default();
    Detach();
    PostNcDestroy();
}

// ============================================================================
// CFrameWnd
// ============================================================================
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Sizing lays out the view, closing may end only a print preview, and focus is handed to the view.
// Other messages go on to the table of CWnd.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {
// Registers the window class shared by frames and views on first use and returns its name. The
// name is a literal, so the pointer can be stored in a CREATESTRUCT without being copied.
const char* frameClass()
{
    static bool done = false;
    if (!done) {
        NXWndClass c;
        c.name = "AfxFrameOrView";
        // CS_DBLCLKS is what makes a window receive double-click messages; the two redraw styles
        // repaint the whole window when its width or height changes.
        c.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        c.background = GetSysColorBrush(COLOR_WINDOW);
        c.cursor = ::LoadCursor(nullptr, IDC_ARROW);
        NXRegisterClass(c);
        done = true;
    }
    return "AfxFrameOrView";
}
} // namespace

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR, DWORD dwExStyle, CCreateContext* pContext)
{
    SetTitle(lpszWindowName);
    // The left edge alone decides whether default placement is used. All four values are then
    // passed as CW_USEDEFAULT, because with rectDefault the subtraction of left from right would
    // overflow an int.
    bool def = rect.left == CW_USEDEFAULT;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, def ? CW_USEDEFAULT : rect.left,
                    def ? CW_USEDEFAULT : rect.top, def ? CW_USEDEFAULT : rect.right - rect.left,
                    def ? CW_USEDEFAULT : rect.bottom - rect.top, NXSafeHwnd(pParentWnd), nullptr,
                    (LPVOID)pContext);
}

// Creates a frame whose caption comes from the string resource with the same id as the frame's
// other resources. The class name is left null for PreCreateWindow to fill in.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    char title[256] = {0};
    ::LoadString(AfxGetResourceHandle(), nIDResource, title, sizeof title);
    // Only the part before the first line break is the caption: "Editor\nText" gives "Editor". The
    // buffer starts zeroed, so without a string the title is empty.
    if (char* nl = std::strchr(title, '\n'))
        *nl = 0;
    return Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0, pContext);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = frameClass();
    return TRUE;
}

// Called when the window is gone or was refused by PreCreateWindow. Frames must therefore be made
// with new, and a pointer to one is dead once its window has been destroyed.
void CFrameWnd::PostNcDestroy()
{
    delete this;
}

// Offers a command to the active view, then to the frame, then to the application, and stops at
// the first that takes it. Lookups with pHandlerInfo follow the same path, so an item is enabled
// if any of them could handle it.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // The client area is the view's: one child that is the active view fills it.
    if (!m_pViewActive || !m_pViewActive->m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    m_pViewActive->MoveWindow(&rc);
}

// The value -1 stands for the ordinary show command; others are passed through unchanged.
void CFrameWnd::ActivateFrame(int nCmdShow)
{
    ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
    BringWindowToTop();
}

// Keeps a copy in the frame, cut to the buffer size, and leaves the window's caption as it is.
// Null is stored as an empty title.
void CFrameWnd::SetTitle(LPCSTR t)
{
    std::snprintf(m_szTitle, sizeof m_szTitle, "%s", t ? t : "");
}

LPCSTR CFrameWnd::GetTitle() const
{
    return m_szTitle;
}

// Changes the view that gets commands, focus and the client area. Setting the current view again
// does nothing, and null leaves the frame without one.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // Stored before the notifications, so that code they trigger, such as the frame passing on
    // focus, already finds the new view. The old view is told first, then the new one.
    m_pViewActive = pViewNew;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    // A minimised frame has no useful client area; the view keeps its size until the frame is
    // restored.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The keyboard goes on to the active view.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnClose()
{
    // During a print preview, closing the frame ends the preview only.
    if (NXEndPrintPreview(this))
        return;
    // This leads through OnNcDestroy to the deletion of the frame, so it has to be the last thing
    // done here.
    DestroyWindow();
}

// ============================================================================
// CView
// ============================================================================
DocumentViewServices g_DocumentViewServices = {.documentCmdMsg = nullptr};

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()


void CView::OnInitialUpdate()
{
    // With no sending view and no hint, the default OnUpdate repaints the whole view.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

// Takes the focus only when this view is the one being activated; the call that reports
// deactivation changes nothing.
void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this)
        SetFocus();
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = frameClass();
    return TRUE;
}

// Views delete themselves just as frames do, so they too must be allocated with new.
void CView::PostNcDestroy()
{
    delete this;
}

// Tries the view first and then its document. The document is reached through a function pointer
// that starts out null; until it is set, or while the view has no document, the command counts as
// unhandled and the frame goes on with it.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && g_DocumentViewServices.documentCmdMsg &&
           g_DocumentViewServices.documentCmdMsg(m_pDocument, nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnPaint()
{
    // The paint DC begins painting here and ends it when it goes out of scope. OnPrepareDC must
    // run before OnDraw so that its settings apply to the drawing.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// ============================================================================
// Application object
// ============================================================================
namespace {
// Set by the CWinApp constructor and cleared by its destructor; AfxGetApp and AfxGetThread both
// return this object.
CWinApp* g_app = nullptr;
std::string g_appName;
} // namespace

BOOL CWinThread::InitInstance() { return FALSE; }

// Run stores the loop's exit code in m_msgCur, from where it becomes the return value of the
// program.
int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

int CWinThread::Run()
{
    int code = NXRunLoop(-1);
    // The quit message ends this loop, as taking it from the queue would: a message loop
    // run after it (a box shown while closing down) runs normally.
    NXTakeQuitRequest();
    // The loop delivers no WM_QUIT message of its own here, so one is written into m_msgCur for
    // ExitInstance to read.
    m_msgCur.message = WM_QUIT;
    m_msgCur.wParam = (WPARAM)code;
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    // Offer the message to its window and the window's parents up to the top-level window.
    for (HWND h = pMsg->hwnd; h && NXWin(h);) {
        NXWindowHandle* w = NXWin(h);
        if (CWnd* p = w->wnd)
            if (p->PreTranslateMessage(pMsg))
                return TRUE;
        // A handler may have destroyed the window even though it returned false. The handle is
        // checked before the record is read again, and the climb ends at the first window that is
        // not a child.
        if (!NXWin(h) || !(w->style & WS_CHILD))
            break;
        h = w->parent ? w->parent->handle() : nullptr;
    }
    return FALSE;
}

// Refreshes the command items on the first idle call and frees temporary objects on later ones.
// The result asks the caller for another round.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsWindowVisible()) {
            m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
            // Checked again because the message just sent may have destroyed the main window, in
            // which case OnNcDestroy has set the pointer to null.
            if (m_pMainWnd)
                m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
    } else {
        AfxDeleteTempObjects();
    }
    return lCount < 0;
}

// Handles one batch of events and returns FALSE once quitting has been requested.
BOOL CWinThread::PumpMessage()
{
    // The wait below blocks until something happens; the 10 ms timer limits that, so the caller
    // regains control even when no input arrives.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(10);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Objects passed to deleteLater are not freed by calling processEvents repeatedly outside an
    // event loop, so their deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !NXQuitRequested();
}

// Keeps the pointer to the name and not a copy, so the text must outlive the object. The object
// built last becomes the current application.
CWinApp::CWinApp(LPCSTR lpszAppName)
{
    m_pszAppName = lpszAppName;
    g_app = this;
}

CWinApp::~CWinApp()
{
    // Another application object may have taken the place since; its registration must survive.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::Run() { return CWinThread::Run(); }

// Returns TRUE for counts up to 0, where the base would return FALSE at 0, so that a call with 1
// can follow and free the temporary objects. From 1 on it asks for no more.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        return TRUE;
    }
    if (lCount == 1)
        CWinThread::OnIdle(lCount);
    return lCount < 1;
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}
HICON CWinApp::LoadIcon(UINT) const { return ::LoadIcon(nullptr, IDI_APPLICATION); }

CWinApp* AfxGetApp() { return g_app; }
CWinThread* AfxGetThread() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandle(nullptr); }

// Falls back to the program's file name, which NXWinMainRun fills in; before that the fallback is
// an empty string.
LPCSTR AfxGetAppName()
{
    if (g_app && g_app->m_pszAppName)
        return g_app->m_pszAppName;
    return g_appName.c_str();
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    // The box belongs to the window the user works in (the main window's last active
    // popup, a modal dialog say), which the activation returns to when the box closes.
    HWND owner = ::GetActiveWindow();
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    return ::MessageBox(owner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    // Without a help id of its own the box uses the prompt's id. The cast selects the overload
    // that takes text.
    return AfxMessageBox((LPCSTR)text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

// Builds a class name from the style and handles, so equal arguments give the same name and
// register the class once. The returned pointer stays valid because the strings live in a static
// map, whose nodes do not move when others are added.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::map<std::string, std::string> names;
    char buf[128];
    std::snprintf(buf, sizeof buf, "Afx:%x:%p:%p:%p", nClassStyle, (void*)hCursor, (void*)hbrBackground,
                  (void*)hIcon);
    auto it = names.find(buf);
    if (it == names.end()) {
        NXWndClass c;
        c.name = buf;
        c.style = nClassStyle;
        c.cursor = hCursor;
        c.background = hbrBackground;
        c.icon = hIcon;
        NXRegisterClass(c);
        it = names.emplace(buf, buf).first;
    }
    return it->second.c_str();
}

// Frees wrappers made for a short time around DC and drawing handles. OnIdle calls this, so such a
// pointer must not be kept from one message to the next.
void AfxDeleteTempObjects()
{
    CDC::DeleteTempMap();
    NXDeleteTempGdiObjects();
}

// ============================================================================
// Program entry
// ============================================================================
int NXWinMainRun(int argc, char** argv)
{
    // Qt needs its application object before windows and events can be used, so this comes ahead
    // of InitInstance.
    NXEnsureApplication();
    (void)argc;
    // Static because m_lpCmdLine points straight into its buffer and must stay valid while the
    // program runs.
    static std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmdLine += ' ';
        std::string a = argv[i] ? argv[i] : "";
        // Quotes keep an argument with spaces in one piece: the arguments a and b c are joined as
        // a "b c".
        if (a.find(' ') != std::string::npos)
            a = "\"" + a + "\"";
        cmdLine += a;
    }
    if (argc > 0 && argv && argv[0]) {
        std::string exe = argv[0];
        size_t slash = exe.find_last_of('/');
        // Keeps what follows the last slash: /usr/bin/editor becomes editor. Without a slash the
        // whole text is used.
        g_appName = slash == std::string::npos ? exe : exe.substr(slash + 1);
    }
    CWinApp* app = AfxGetApp();
    // No CWinApp object was constructed, so there is nothing to run.
    if (!app)
        return 1;
    app->m_lpCmdLine = cmdLine.data();
    app->m_hInstance = AfxGetInstanceHandle();
    // A name the application has already set is kept. Otherwise the pointer refers to g_appName,
    // which must not be changed afterwards.
    if (!app->m_pszExeName)
        app->m_pszExeName = g_appName.c_str();
    // A false result means the program should not enter its loop. A main window made up to that
    // point is destroyed first; ExitInstance, which Run would have called, is called here instead.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

/*
 * Implements the window of one panel: it takes its size and its controls from the resource set by
 * numeric id, builds each control from a record, and offers the user's commands, tooltip requests,
 * scrolling and menus to the attached controller. Create stores the resource set that sizing and
 * building depend on; without one, both return 0. The methods that read or change a control look
 * it up by id on each call and do nothing when it is absent, so callers need not know which
 * controls a set holds. PostNcDestroy deletes the object along with its window, so it has to be
 * allocated with new.
 */
#include "panels/panelwnd.h"
#include "document/shellhooks.h"
#include "document/nx3doc.h"
#include "framework/skyviewstate.h"
#include "mediaobjects/mediaview.h"
#include "panels/controls.h"
#include "panels/navview.h"
#include "panels/panelmanager.h"
#include "panels/panelui.h"
#include "platform/doc_menu.h"
#include <cstring>

#ifndef EC_USEFONTINFO
#define EC_USEFONTINFO 0xFFFF
#endif
#include <vector>

using namespace panel_layout;

// Commands and notifications are missing from this map because they arrive through the virtual
// OnCmdMsg and OnNotify overrides.
BEGIN_MESSAGE_MAP(PanelWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_HSCROLL()
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

PanelWnd::~PanelWnd()
{
    // The controller can outlive this window and be given another one, so it must let go before
    // the object's memory does. On the usual path PostNcDestroy is what deletes the object, so the
    // window handle is already gone when DetachWindow runs.
    if (m_pController)
        m_pController->DetachWindow(this);
    PanelUI::ForgetWindow(this);
}

BOOL PanelWnd::Create(CWnd* parent, int windowId, PanelResourceSet* resources)
{
    // Both fields are set before the window exists because messages can arrive during creation,
    // and OnEraseBkgnd reads m_windowId. The window starts hidden and with no size; SizeToLayout
    // gives it one.
    m_windowId = windowId;
    m_pResources = resources;
    return CWnd::Create(nullptr, "", WS_CHILD | WS_DLGFRAME, CRect(0, 0, 0, 0), parent, UINT(windowId));
}

namespace {
// Positions and sizes a panel or a control can take (the layout may come from a localised
// bundle). A panel is a strip of the screen's panel column, a few hundred pixels at most;
// every window holds a picture of its own size, so a size far past any screen is refused
// rather than allocated.
constexpr int kMaxExtent = 2048;
// The range of a signed 16-bit number, both ends included. Negative positions pass, unlike
// negative sizes.
bool Coordinate(int v) { return v >= -32768 && v <= 32767; }
// Both ends are accepted: 0 and 2048 pass, 2049 does not.
bool Extent(int v) { return v >= 0 && v <= kMaxExtent; }
}  // namespace

// Sets the outer size, dialog frame included, so the client area comes out smaller than w by h.
// Position and stacking order stay as they are, and a refused or unknown layout leaves the window
// untouched.
int PanelWnd::SizeToLayout(int layoutId)
{
    int w = 0, h = 0;
    if (!m_pResources || !m_pResources->FindLayout(layoutId, w, h) || !Extent(w) || !Extent(h))
        return 0;
    SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

// The old controls go first, even when the new set turns out not to exist. A result of 1 means
// that the set was found, not that each of its controls could be made.
int PanelWnd::BuildControls(int setId)
{
    DestroyControls();
    std::vector<ControlRecord> records;
    if (!m_pResources || !m_pResources->FindControlSet(setId, records))
        return 0;
    // Recorded before the controls are made, because DestroyControls finds them again through this
    // id.
    m_controlSet = setId;
    for (const ControlRecord& r : records)
        CreateControl(r);   // a control that fails is missing; the others are still built
    return 1;
}

// The window keeps no list of its controls: it reads the records of the current set again and
// destroys by id. A control made by a direct CreateControl call with an id outside the set is
// therefore left standing.
void PanelWnd::DestroyControls()
{
    std::vector<ControlRecord> records;
    if (m_controlSet <= 0 || !m_pResources || !m_pResources->FindControlSet(m_controlSet, records))
        return;
    // Zero means no set, so a second call returns at the test above.
    m_controlSet = 0;
    for (const ControlRecord& r : records)
        DestroyControl(r.Id());
}

namespace {

// Shows and enables a new control as its record's flags say. Each new control goes under
// the ones made before it, so that a well made after its fields stays behind them.
void ApplyFlags(CWnd* w, const ControlRecord& r)
{
    ::SetWindowPos(w->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The flag only switches a control on; without it the control keeps the visibility it was
    // created with. The enabled state, by contrast, is set either way.
    if (r.Flags() & kFlagShow)
        w->ShowWindow(SW_SHOW);
    w->EnableWindow(!(r.Flags() & kFlagDisabled));
}

void AddTip(CWnd* w)
{
    // The callback text makes the tooltip ask for its words with TTN_NEEDTEXT when it is about to
    // show; the request goes to the control's parent, where OnNotify hands it to the controller.
    if (g_PanelToolTip && g_PanelToolTip->GetSafeHwnd())
        g_PanelToolTip->AddTool(w, LPSTR_TEXTCALLBACK, nullptr, 0);
}

// Id 0 stands for no text. It gives an empty string, as does an id that cannot be loaded.
CString LoadText(int id)
{
    CString s;
    if (id)
        s.LoadString(UINT(id));
    return s;
}

// Creates a new control object and its window; the object is freed at once when its
// window cannot be made (it never had a window to delete it).
template <class T, class MakeWindow>
T* Make(MakeWindow make)
{
    // The callable may set properties before it creates the window, so that the first paint
    // already has them. Its result alone decides whether the object is kept.
    T* c = new T;
    if (!make(c)) {
        delete c;
        return nullptr;
    }
    return c;
}

// Makes a control as Make does, then shows and enables it as the record says and, when
// asked, gives it a tooltip.
template <class T, class MakeWindow>
T* MakeShown(const ControlRecord& r, bool tip, MakeWindow make)
{
    T* c = Make<T>(make);
    if (c) {
        ApplyFlags(c, r);
        if (tip)
            AddTip(c);
    }
    return c;
}

}  // namespace

// Turns one record into a child window. The meaning of KindWord(n) depends on the kind: word 0 is
// a text colour for a label, a menu id for a drop-down and a length limit for an edit field. A
// kind that is not listed builds nothing and still returns 1, so 0 is kept for bad geometry and
// failed creation.
int PanelWnd::CreateControl(const ControlRecord& r)
{
    // When set, the alternative font replaces the normal one in labels, drop-downs, choice buttons
    // and text buttons. Bold labels and edit fields keep their own fonts.
    const bool russian = PanelsUseAlternativeFont();
    PanelResourceSet* res = m_pResources;
    const int id = r.Id(), x = r.X(), y = r.Y(), w = r.Width(), h = r.Height();
    if (!Coordinate(x) || !Coordinate(y) || !Extent(w) || !Extent(h))
        return 0;   // no window can stand there: the control is left out
    switch (r.Kind()) {
    case kLabel: {
        const int style = r.KindWord(2);
        const bool bold = (style & kStyleBold) != 0;
        const CString text = LoadText(r.KindWord(3));
        auto* c = Make<CPanelLabel>([&](CPanelLabel* l) {
            l->SetTextColour(r.KindWord(0));
            l->SetBackColour(r.KindWord(1));
            // Only the low two bits of the style word choose the alignment: a word of 6 gives 2.
            // Bold is tested separately above.
            l->SetAlignment(style & 3);
            l->SetLabelFont(bold ? res->GetBoldFont() : res->GetNormalFont());
            return l->Create(id, this, x, y, w, h, text);
        });
        if (!c)
            return 0;
        ApplyFlags(c, r);
        if (russian && !bold)
            c->SetLabelFont(res->GetAltFont());
        return 1;
    }
    case kDropDown: {
        auto* c = MakeShown<CDropDownField>(r, true, [&](CDropDownField* f) {
            // A zero word leaves the menu id as the field's constructor set it.
            if (r.KindWord(0))
                f->SetMenuId(r.KindWord(0));
            f->SetFieldFont(res->GetNormalFont());
            return f->Create(id, this, x, y, w, h);
        });
        if (!c)
            return 0;
        if (russian)
            c->SetFieldFont(res->GetAltFont());
        return 1;
    }
    case kWell:
        return MakeShown<CBevelWell>(r, false, [&](CBevelWell* b) { return b->Create(id, this, x, y, w, h); }) ? 1 : 0;
    case kEdit: {
        const int flags = r.KindWord(1);
        // Of the record's flags, an edit field reads only kFlagShow. Its behaviour comes from word
        // 1, which goes to Create and then steers the limit and the margins below.
        auto* c = Make<CPanelEdit>([&](CPanelEdit* e) { return e->Create(id, this, x, y, w, h, flags); });
        if (!c)
            return 0;
        // The limit is for fields that the user types in. It restrains typing only and does not
        // cut text put in by SetWindowText.
        if (!(flags & (CPanelEdit::ReadOnly | CPanelEdit::ListMode)))
            c->LimitText(r.KindWord(0));
        if (r.KindWord(2)) {
            CString text;
            if (text.LoadString(UINT(r.KindWord(2))))
                c->SetWindowText(text);
        }
        if (flags & CPanelEdit::ReadOnly)
            c->SetMargins(0, 0);
        else if (flags & CPanelEdit::ListMode)
            c->SetMargins(2, 0);
        c->SetFont(res->GetEditFont(), TRUE);
        if (flags & (CPanelEdit::Digits | CPanelEdit::Decimal))
            c->SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN | EC_USEFONTINFO, 0);
        // A new edit control starts with its modify flag clear; setting it makes the fresh field
        // count as changed.
        c->SetModify(TRUE);
        ::SetWindowPos(c->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (r.Flags() & kFlagShow)
            c->ShowWindow(SW_SHOW);
        return 1;
    }
    case kStripButton: {
        return MakeShown<CStripButton>(r, true, [&](CStripButton* b) {
                   b->SetStrip(res->GetBitmap(), r.KindWord(0), r.KindWord(1));
                   return b->Create(id, this, x, y, w, h);
               })
                   ? 1
                   : 0;
    }
    case kChoiceButton: {
        return MakeShown<CChoicePopupButton>(r, true, [&](CChoicePopupButton* b) {
            // A zero word 2 means no sprite for the normal state, just as a zero word 6 below
            // means no list of choices to load.
            if (r.KindWord(2))
                b->SetSprite(res->GetBitmap(), r.KindWord(0), r.KindWord(1), r.KindWord(2), r.KindWord(3));
            b->SetDisabledSprite(CPoint(r.KindWord(4), r.KindWord(5)));
            if (r.KindWord(6))
                b->LoadChoices(UINT(r.KindWord(6)));
            // Control 37735 takes the alternative font whatever PanelsUseAlternativeFont answers.
            b->SetFont(id == 37735 || russian ? res->GetAltFont() : res->GetNormalFont());
            b->SetPopupWidth(r.KindWord(7));
            return b->Create(id, this, x, y, w, h);
        })
                   ? 1
                   : 0;
    }
    case kTextButton: {
        auto* c = Make<CTextButton>([&](CTextButton* b) {
            if (!b->Create(id, this, x, y, w, h))
                return FALSE;
            b->SetFont(res->GetNormalFont());
            return TRUE;
        });
        if (!c)
            return 0;
        CString text;
        if (r.KindWord(0) && text.LoadString(UINT(r.KindWord(0))))
            c->SetWindowText(text);
        ApplyFlags(c, r);
        if (russian)
            c->SetFont(res->GetAltFont());
        return 1;
    }
    case kScrollBar:
        return MakeShown<CPanelScrollBar>(r, false, [&](CPanelScrollBar* b) { return b->Create(id, this, x, y, w, h); })
                   ? 1
                   : 0;
    case kSprite: {
        return MakeShown<CSpriteWnd>(r, false, [&](CSpriteWnd* s) {
                   s->SetSprite(res->GetBitmap(), r.KindWord(0), r.KindWord(1));
                   return s->Create(id, this, x, y, w, h);
               })
                   ? 1
                   : 0;
    }
    case kNavView: {
        // A new private document for the view; making a document points the scene's
        // view state at it, which is put back.
        SkyViewState* const saved = g_pSkyViewState;
        auto* doc = new CNX3Doc;
        g_pSkyViewState = saved;
        auto* v = new NX3NavView;
        if (!v->Create(UINT(id), this, x, y, w, h, doc)) {
            delete v;   // takes the document with it
            return 0;
        }
        // ApplyFlags is not called for this kind, so visibility and stacking order stay as the
        // view's own Create leaves them.
        v->SetFont(res->GetNormalFont());
        return 1;
    }
    case kMediaView: {
        // An empty media view; its controller gives it an item. The view deletes itself
        // with its window.
        auto* v = new CTWView;
        if (!v->CreateView(UINT(id), this, x, y, w, h)) {
            delete v;
            return 0;
        }
        ApplyFlags(v, r);
        return 1;
    }
    default:
        return 1;
    }
}

// The handle test lets the control methods be called before the window is created or after it is
// destroyed; they then find nothing and return.
CWnd* PanelWnd::GetControl(int id) const
{
    if (!GetSafeHwnd())
        return nullptr;
    return GetDlgItem(id);
}

void PanelWnd::ShowControl(int id, BOOL show)
{
    // SW_SHOWNA shows the control without activating it, so the focus stays where the user left
    // it.
    if (CWnd* c = GetControl(id))
        c->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void PanelWnd::EnableControl(int id, BOOL enable)
{
    if (CWnd* c = GetControl(id))
        c->EnableWindow(enable);
}

void PanelWnd::SetControlText(int id, LPCSTR text)
{
    if (CWnd* c = GetControl(id)) {
        c->SetWindowText(text);
        // UpdateWindow paints before returning, so the new text appears even if the caller keeps
        // the message loop waiting.
        c->Invalidate(TRUE);
        c->UpdateWindow();
    }
}

void PanelWnd::GetControlText(int id, char* buffer, int size) const
{
    // The size counts the terminating zero, so longer text is cut: "Hello" into a buffer of 4
    // copies min(5, 3) = 3 characters and gives "Hel". A missing control gives an empty string.
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    if (CWnd* c = GetControl(id)) {
        CString s;
        c->GetWindowText(s);
        const int n = std::min(s.GetLength(), size - 1);
        std::memcpy(buffer, (LPCSTR)s, size_t(n));
        buffer[n] = 0;
    }
}

void PanelWnd::GetControlString(int id, CString& text) const
{
    // Unlike GetControlText, this leaves the caller's string as it was when there is no such
    // control.
    if (CWnd* c = GetControl(id))
        c->GetWindowText(text);
}

void PanelWnd::ScrollListField(int id, int line)
{
    CWnd* c = GetControl(id);
    if (!c)
        return;
    const int count = int(c->SendMessage(EM_GETLINECOUNT));
    const int first = int(c->SendMessage(EM_GETFIRSTVISIBLELINE));
    if (line >= 0 && line < count && line != first)
        c->SendMessage(EM_LINESCROLL, 0, line - first);
}

// Returns 0 for a missing control too, which looks the same as a field standing at its top.
int PanelWnd::GetListFieldLine(int id) const
{
    CWnd* c = GetControl(id);
    return c ? int(c->SendMessage(EM_GETFIRSTVISIBLELINE)) : 0;
}

void PanelWnd::FocusControl(int id)
{
    CWnd* c = GetControl(id);
    if (!c)
        return;
    c->SetFocus();
    // Controls that hold selectable text report DLGC_HASSETSEL; their whole text is selected, so
    // that typing replaces it.
    if (c->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL)
        c->SendMessage(EM_SETSEL, 0, -1);
}

void PanelWnd::SetControlValue(int id, int value)
{
    CWnd* c = GetControl(id);
    // UM_SETVALUE is the program's own message, so it goes only to controls that report themselves
    // as buttons.
    if (c && (c->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
        c->SendMessage(UM_SETVALUE, WPARAM(value));
}

void PanelWnd::SetControlCheck(int id, BOOL checked)
{
    // The cast also covers a missing control, as it turns null into null. SetCheck is called only
    // on a real change.
    if (auto* b = dynamic_cast<CBevelButton*>(GetControl(id)))
        if (b->GetCheck() != (checked != 0))
            b->SetCheck(checked != 0);
}

// Destroys the window only; freeing the C++ object is left to the control's class.
void PanelWnd::DestroyControl(int id)
{
    if (CWnd* c = GetControl(id))
        c->DestroyWindow();
}

// Routes a command to the controller, then the main window, then the base class, and stops at the
// first that takes it. Menu item updates travel the same way, which is how a controller can grey
// an item. The test against this keeps the panel from calling itself without end.
BOOL PanelWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pController && m_pController->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd* main = AfxGetMainWnd())
        if (main != this && main->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL PanelWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // With a controller attached its answer is final: the base class is not asked, even when the
    // controller has no text.
    if (hdr && hdr->code == TTN_NEEDTEXT && m_pController)
        return m_pController->OnToolTipNeedText(hdr, result) ? TRUE : FALSE;
    return CWnd::OnNotify(wParam, lParam, result);
}

BOOL PanelWnd::PreTranslateMessage(MSG* msg)
{
    // Gives the panel a dialog's keyboard handling, such as Tab moving between controls. A TRUE
    // from IsDialogMessage means that the message has been dealt with and must not be dispatched
    // again.
    if (msg->message == WM_KEYDOWN && GetSafeHwnd() && ::IsDialogMessage(m_hWnd, msg))
        return TRUE;
    if (g_ShellHooks.panelTooltips && g_ShellHooks.panelTooltips()) {
        switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // The tooltip control learns of the mouse only through relayed messages. Those for the
            // panel's own surface or for windows outside it are left out, since the tools are its
            // child controls.
            if (g_PanelToolTip && g_PanelToolTip->GetSafeHwnd() && msg->hwnd != m_hWnd && ::IsChild(m_hWnd, msg->hwnd)) {
                g_PanelToolTip->Activate(TRUE);
                g_PanelToolTip->RelayEvent(msg);
            }
            break;
        default:
            break;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL PanelWnd::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    CBitmap pattern;
    // Windows 1, 2 and 6 are filled with a pattern made from bitmap 330. The others get the plain
    // button colour, which also serves when the bitmap or the brush cannot be made.
    const bool header = m_windowId == 1 || m_windowId == 2 || m_windowId == 6;
    if (header && pattern.LoadBitmap(330)) {
        CBrush brush;
        if (brush.CreatePatternBrush(&pattern)) {
            dc->FillRect(&r, &brush);
            return TRUE;
        }
    }
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void PanelWnd::OnLButtonDown(UINT, CPoint point)
{
    // Pressing on the bare panel drags the whole column, but only while it floats. The point is
    // converted because it arrives relative to this panel, not to the column or the screen.
    auto* column = dynamic_cast<PanelColumnWnd*>(GetParent());
    if (!column || column->IsDocked())
        return;
    ClientToScreen(&point);
    column->BeginDrag(point);
}

// Button releases and double clicks on the bare panel end here; they are not passed to the base
// class.
void PanelWnd::OnLButtonUp(UINT, CPoint) {}

void PanelWnd::OnLButtonDblClk(UINT, CPoint) {}

void PanelWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (m_pController)
        m_pController->OnHScroll(code, pos, bar);
}

LRESULT PanelWnd::OnPopupMenu(WPARAM menuId, LPARAM point)
{
    // The casts through short keep the sign, which matters on a monitor left of or above the main
    // one: a low word of 0xFFF6 becomes -10, not 65526.
    const int x = int(short(LOWORD(point))), y = int(short(HIWORD(point)));
    CWnd* main = AfxGetMainWnd();
    if (m_pController) {
        // A menu supplied by the controller comes first and is only borrowed, so it is not
        // destroyed here. The popup is its first submenu, and x marks the right edge because of
        // TPM_RIGHTALIGN.
        if (CMenu* m = m_pController->GetPopupMenu(UINT(menuId))) {
            if (CMenu* sub = m->GetSubMenu(0)) {
                NXUpdateMenuItems(this, sub->GetSafeHmenu());
                sub->TrackPopupMenu(TPM_RIGHTALIGN, x, y, main);
            }
            return 0;
        }
    }
    CMenu menu;
    // Otherwise the menu is loaded by id and belongs to this call. TrackPopupMenu returns once the
    // popup has closed, so the menu can be destroyed straight after.
    if (menuId && menu.Attach(NXLoadMenu(UINT(menuId)))) {
        if (CMenu* sub = menu.GetSubMenu(0)) {
            // The items' update handlers grey and check them (the panel's controller first).
            NXUpdateMenuItems(this, sub->GetSafeHmenu());
            // Runs after the general update, so the controller has the last word on the items.
            if (m_pController)
                m_pController->PrepareMenu(UINT(menuId), sub);
            sub->TrackPopupMenu(TPM_RIGHTALIGN, x, y, main);
        }
        menu.DestroyMenu();
    }
    return 0;
}

// Tool tips (TOOLTIPS_CLASS, CToolTipCtrl) and the small floating frame (CMiniFrameWnd).
#include "platform/afx.h"
#include "platform/gui_internal.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    bool callback = false;
    UINT textId = 0;      // a string resource of hinst
    std::string text;
};

struct Tip {
    bool active = true;
    UINT delay = 500;
    std::vector<Tool> tools;
    int current = -1;     // the tool under the pointer
    POINT relayed{};      // the pointer on the screen when the last message was relayed
};

constexpr UINT kShowTimer = 1;
// While a tool is current the pointer is looked at this often: the program relays only the
// messages of its own tool windows, so leaving for another window (the sky, a window over
// the panel) is seen here.
constexpr UINT kLeaveTimer = 2;
constexpr UINT kLeavePeriod = 100;

std::map<NXWindowHandle*, Tip>& tips()
{
    static std::map<NXWindowHandle*, Tip> m;
    return m;
}

Tip* tipOf(HWND h)
{
    auto it = tips().find(NXWin(h));
    return it == tips().end() ? nullptr : &it->second;
}

bool sameTool(const Tool& t, HWND hwnd, UINT_PTR id)
{
    return t.hwnd == hwnd && t.id == id;
}

// The tool the relayed message points at: a tool window itself, or a rectangle of the
// message's window.
int toolAt(const Tip& tip, const MSG& m)
{
    for (size_t i = 0; i < tip.tools.size(); ++i) {
        const Tool& t = tip.tools[i];
        if (t.flags & TTF_IDISHWND) {
            if ((HWND)t.id == m.hwnd)
                return (int)i;
        } else if (t.hwnd == m.hwnd) {
            POINT p{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
            if (p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top && p.y < t.rect.bottom)
                return (int)i;
        }
    }
    return -1;
}

void hideTip(HWND h)
{
    KillTimer(h, kShowTimer);
    if (IsWindowVisible(h))
        ShowWindow(h, SW_HIDE);
}

// Whether the pointer is still on the tool: inside its rectangle on the screen, with the
// tool's own window (or a child of it) the window under the pointer.
bool pointerOnTool(const Tool& t, POINT pt)
{
    HWND window = (t.flags & TTF_IDISHWND) ? (HWND)t.id : t.hwnd;
    if (!window || !IsWindow(window) || !IsWindowVisible(window))
        return false;
    RECT r{};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(window, &r);
    } else {
        POINT a{t.rect.left, t.rect.top}, b{t.rect.right, t.rect.bottom};
        ClientToScreen(window, &a);
        ClientToScreen(window, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom)
        return false;
    HWND under = WindowFromPoint(pt);
    return under == window || (under && IsChild(window, under));
}

// Whether the pointer has left the current tool since the last relayed message: it has
// moved since, and is no longer on the tool.
bool pointerLeft(const Tip& tip)
{
    if (tip.current < 0 || tip.current >= (int)tip.tools.size())
        return true;
    POINT pt{};
    GetCursorPos(&pt);
    if (pt.x == tip.relayed.x && pt.y == tip.relayed.y)
        return false;
    return !pointerOnTool(tip.tools[(size_t)tip.current], pt);
}

// The pointer left the current tool: the tip goes, and coming back shows it again.
void leaveTool(HWND h, Tip& tip)
{
    KillTimer(h, kLeaveTimer);
    tip.current = -1;
    hideTip(h);
}

// The tip's place: below the pointer, wholly on the pointer's screen (above the pointer
// when there is no room below).
QPoint tipPlace(const QPoint& pointer, const QSize& size)
{
    QPoint at = pointer + QPoint(0, 20);
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect area = screen->geometry();
    if (at.x() + size.width() > area.right() + 1)
        at.setX(area.right() + 1 - size.width());
    if (at.x() < area.left())
        at.setX(area.left());
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(pointer.y() - size.height() - 2);
    if (at.y() < area.top())
        at.setY(area.top());
    return at;
}

// The text of the current tool: its own, or its window's answer to TTN_NEEDTEXT.
std::string toolText(HWND h, const Tool& t)
{
    if (!t.callback) {
        if (t.textId) {
            char buf[256] = {0};
            LoadString(t.hinst, t.textId, buf, (int)sizeof buf);
            return buf;
        }
        return t.text;
    }
    TOOLTIPTEXT ttt;
    std::memset(&ttt, 0, sizeof ttt);
    ttt.hdr.hwndFrom = h;
    ttt.hdr.idFrom = t.id;
    ttt.hdr.code = TTN_NEEDTEXT;
    ttt.lpszText = ttt.szText;
    ttt.hinst = nullptr;
    ttt.uFlags = t.flags;
    HWND self = h;
    SendMessage(t.hwnd, WM_NOTIFY, (WPARAM)GetDlgCtrlID(self), (LPARAM)&ttt);
    if (!ttt.lpszText || ttt.lpszText == LPSTR_TEXTCALLBACK)
        return std::string();
    if (ttt.lpszText == ttt.szText)
        return std::string(ttt.szText, strnlen(ttt.szText, sizeof ttt.szText));
    if (IS_INTRESOURCE(ttt.lpszText)) {
        char buf[256] = {0};
        LoadString(ttt.hinst, (UINT)(uintptr_t)ttt.lpszText, buf, (int)sizeof buf);
        return buf;
    }
    return ttt.lpszText;
}

void showTip(HWND h)
{
    KillTimer(h, kShowTimer);
    Tip* tip = tipOf(h);
    if (!tip || !tip->active || tip->current < 0 || tip->current >= (int)tip->tools.size())
        return;
    if (pointerLeft(*tip)) {
        leaveTool(h, *tip);
        return;
    }
    const Tool t = tip->tools[(size_t)tip->current];
    const std::string text = toolText(h, t);
    tip = tipOf(h);   // the answer may have changed the tools or destroyed the tip
    if (!tip || text.empty())
        return;
    SetWindowText(h, text.c_str());
    NXWindowHandle* w = NXWin(h);
    auto* label = w ? qobject_cast<QLabel*>(w->widget) : nullptr;
    if (!label) {
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(h, SW_SHOWNOACTIVATE);
        return;
    }
    // A tip is the screen's own kind of tip window: the window manager neither frames nor
    // places it, nor gives it the focus, so it stands exactly where it is put.
    if (label->windowType() != Qt::ToolTip) {
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    label->setText(NXFromAnsi(text.c_str(), (int)text.size()));
    label->adjustSize();
    label->move(tipPlace(QCursor::pos(), label->size()));
    label->show();
    label->raise();
}

LRESULT CALLBACK tipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: tips()[NXWin(h)] = Tip(); return 0;
    case WM_NCDESTROY: tips().erase(NXWin(h)); return 0;
    case WM_TIMER:
        if (wp == kShowTimer) {
            showTip(h);
        } else if (wp == kLeaveTimer) {
            if (Tip* tip = tipOf(h); tip && pointerLeft(*tip))
                leaveTool(h, *tip);
        }
        return 0;
    default: break;
    }
    Tip* tip = tipOf(h);
    if (!tip)
        return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case TTM_ACTIVATE:
        tip->active = wp != 0;
        if (!tip->active)
            hideTip(h);
        return 0;
    case TTM_SETDELAYTIME:
        if (wp == TTDT_AUTOMATIC || wp == TTDT_INITIAL)
            tip->delay = (UINT)std::clamp<LPARAM>(lp, 0, 60000);
        return 0;
    case TTM_ADDTOOL: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
        if (!ti)
            return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.hinst = ti->hinst;
        if (ti->lpszText == LPSTR_TEXTCALLBACK)
            t.callback = true;
        else if (ti->lpszText && IS_INTRESOURCE(ti->lpszText))
            t.textId = (UINT)(uintptr_t)ti->lpszText;
        else if (ti->lpszText)
            t.text = ti->lpszText;
        for (Tool& old : tip->tools)
            if (sameTool(old, t.hwnd, t.id)) {
                old = t;
                return TRUE;
            }
        tip->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        const auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
        if (!ti)
            return 0;
        for (size_t i = 0; i < tip->tools.size(); ++i)
            if (sameTool(tip->tools[i], ti->hwnd, ti->uId)) {
                tip->tools.erase(tip->tools.begin() + (ptrdiff_t)i);
                if (tip->current == (int)i) {
                    leaveTool(h, *tip);
                } else if (tip->current > (int)i) {
                    tip->current--;
                }
                break;
            }
        return 0;
    }
    case TTM_GETTOOLCOUNT: return (LRESULT)tip->tools.size();
    case TTM_RELAYEVENT: {
        const auto* m = reinterpret_cast<const MSG*>(lp);
        if (!m)
            return 0;
        switch (m->message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: {
            const int at = m->message == WM_MOUSEMOVE ? toolAt(*tip, *m) : -1;
            GetCursorPos(&tip->relayed);
            if (at != tip->current) {
                hideTip(h);
                tip->current = at;
                if (at >= 0 && tip->active)
                    SetTimer(h, kShowTimer, std::max<UINT>(1, tip->delay), nullptr);
                if (at >= 0)
                    SetTimer(h, kLeaveTimer, kLeavePeriod, nullptr);
                else
                    KillTimer(h, kLeaveTimer);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            hideTip(h);
            return 0;
        default: return 0;
        }
    }
    case TTM_POP: hideTip(h); return 0;
    case TTM_POPUP: showTip(h); return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

// The tip's label; its timers (the show delay) arrive as WM_TIMER.
class TipLabel : public QLabel {
public:
    TipLabel(NXWindowHandle* w, QWidget* parent) : QLabel(parent), m_win(w) {}

protected:
    void timerEvent(QTimerEvent* e) override
    {
        NXWindowHandle* w = NXWin(m_win->handle()) ? m_win : nullptr;
        if (!w)
            return;
        for (auto& [id, t] : w->timers)
            if (t.first == e->timerId()) {
                NXDispatchQueued(w->handle(), WM_TIMER, id, 0);
                return;
            }
    }

private:
    NXWindowHandle* m_win;
};

QWidget* tipFactory(NXWindowHandle* w, QWidget* parent)
{
    auto* label = new TipLabel(w, parent);
    // A tip names objects and files: its text as given, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setMargin(2);
    label->setStyleSheet("QLabel { background: #ffffe1; color: black; border: 1px solid black; }");
    return label;
}

void registerTipClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    NXWndClass c;
    c.name = TOOLTIPS_CLASS;
    c.proc = tipProc;
    c.factory = tipFactory;
    NXRegisterClass(c);
}

} // namespace

// ============================================================================
// CToolTipCtrl
// ============================================================================
IMPLEMENT_DYNAMIC(CToolTipCtrl, CObject)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    NXEnsureApplication();
    registerTipClass();
    return CWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | (dwStyle & 0xFFFF), 0,
                          0, 0, 0, NXSafeHwnd(pParentWnd), nullptr);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    std::memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    if (nIDTool == 0) {
        ti.hwnd = ::GetParent(NXSafeHwnd(pWnd));
        ti.uFlags = TTF_IDISHWND;
        ti.uId = (UINT_PTR)NXSafeHwnd(pWnd);
    } else {
        ti.hwnd = NXSafeHwnd(pWnd);
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !m_hWnd)
        return FALSE;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    if (lpszText && lpszText != LPSTR_TEXTCALLBACK && IS_INTRESOURCE(lpszText))
        ti.hinst = AfxGetInstanceHandle();
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return (BOOL)::SendMessage(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    return AddTool(pWnd, MAKEINTRESOURCE(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!pWnd || !m_hWnd)
        return;
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ::SendMessage(m_hWnd, TTM_DELTOOL, 0, (LPARAM)&ti);
}

// ============================================================================
// CMiniFrameWnd
// ============================================================================
BOOL CMiniFrameWnd::Create(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT)
{
    SetTitle(lpWindowName);
    return CWnd::CreateEx(WS_EX_TOOLWINDOW, lpClassName, lpWindowName, dwStyle, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, NXSafeHwnd(pParentWnd), nullptr);
}

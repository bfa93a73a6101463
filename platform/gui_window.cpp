// Window manager: windows over toolkit widgets, the message queue and loop,
// timers, focus and capture, message boxes, system metrics and colours.
#include "platform/doc_dialog.h"
#include "platform/gui_internal.h"
#include "platform/gui_x11.h"
#include "platform/afxctrl.h"
#include "platform/winkernel.h"
#include "platform/msgbox_toall.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <chrono>
#include <deque>
#include <list>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <sys/mman.h>

namespace {

std::unordered_map<NXWindowHandle*, uint64_t>& liveWindows()
{
    static std::unordered_map<NXWindowHandle*, uint64_t> m;
    return m;
}
uint64_t g_nextSerial = 1;

std::map<std::string, NXWndClass>& classes()
{
    static std::map<std::string, NXWndClass> m;
    return m;
}

std::string lower(LPCSTR s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

void updateBar(NXWindowHandle* w, int which);

HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_lastMouse = nullptr;
bool g_quit = false;
int g_exitCode = 0;
bool g_idleReset = false;
bool g_idleOn = true;
LONG g_idleCount = 0;
NXIdleWantedPredicate g_idleWanted = nullptr;
unsigned long g_idlePasses = 0;
std::chrono::steady_clock::time_point g_lastIdle{};
NXMessageBoxTestHook g_msgBoxHook = nullptr;

DWORD nowMs()
{
    using namespace std::chrono;
    return (DWORD)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A top-level window the window manager frames with a border and no title bar (a pop-up
// window with a border or a dialog frame but not the whole caption, see topLevelFlags).
bool borderOnly(Qt::WindowFlags f)
{
    return (f & Qt::CustomizeWindowHint) && !(f & (Qt::WindowTitleHint | Qt::FramelessWindowHint));
}

// ---- key codes -------------------------------------------------------------
UINT vkFromQt(int key, Qt::KeyboardModifiers mods)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (mods & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return (mods & Qt::KeypadModifier) ? VK_MULTIPLY : 0;
    case Qt::Key_Plus: return (mods & Qt::KeypadModifier) ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? VK_DECIMAL : 0xBE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    default: return 0;
    }
}

UINT mkFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    UINT f = 0;
    if (b & Qt::LeftButton) f |= MK_LBUTTON;
    if (b & Qt::RightButton) f |= MK_RBUTTON;
    if (b & Qt::MiddleButton) f |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) f |= MK_SHIFT;
    if (m & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

NXWindowHandle* topLevelOf(NXWindowHandle* w)
{
    while (w && (w->style & WS_CHILD) && w->parent)
        w = w->parent;
    return w;
}

// Whether window w is `root` or a child window inside it, at any depth.
bool isInside(NXWindowHandle* w, NXWindowHandle* root)
{
    for (; w; w = (w->style & WS_CHILD) ? w->parent : nullptr)
        if (w == root)
            return true;
    return false;
}

// The toolkit's keyboard focus follows the window that has the focus (h): in an active
// window its keys go to it at once, in an inactive one once it is active again.
void keepToolkitFocus(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget || !w->widget->isEnabled())
        return;
    QWidget* own = w->widget;
    QWidget* now = own->window()->focusWidget();
    if (now && (now == own || own->isAncestorOf(now)) && (now->hasFocus() || !own->window()->isActiveWindow()))
        return;
    own->setFocus(Qt::OtherFocusReason);
}

// ---- dropped files ------------------------------------------------------------
} // namespace
struct NXDropHandle {
    std::vector<std::string> files;
    POINT pt;
};
namespace {
void NXPostDrop(HWND h, const std::vector<std::string>& files, int x, int y)
{
    auto* d = new NXDropHandle{files, POINT{x, y}};
    // The receiver frees it with DragFinish.
    if (!PostMessage(h, WM_DROPFILES, (WPARAM)d, 0))
        delete d;
}

// ---- the widget of a drawing window ------------------------------------------

// Copies the part `area` (widget coordinates) of a window's backing image straight into
// the image the widget's painter draws on (the toolkit's backing store, 32 bits a pixel
// with or without premultiplied alpha), row by row within the painter's clip: the pixels
// drawImage gives for the opaque image under a plain offset (each with its top byte set),
// without its hand-over of large copies to helper threads (whose pool then wakes the idle
// program to retire them). False, with nothing copied, when the painter's device is not
// such an image.
bool CopyBackingToDevice(QPainter& p, const QImage& backing, const QRect& area)
{
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || backing.format() != QImage::Format_RGB32)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = p.deviceTransform();
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0 || backing.devicePixelRatio() != 1.0 ||
        t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty())
        return false;
    const QPoint offset(int(t.dx()), int(t.dy()));
    QRegion target = clip & (area & backing.rect()).translated(offset) & image->rect();
    if (p.hasClipping())
        target &= p.clipRegion().translated(offset);
    uchar* const dst = image->bits();
    const qsizetype dstPitch = image->bytesPerLine();
    const uchar* const src = backing.constBits();
    const qsizetype srcPitch = backing.bytesPerLine();
    for (const QRect& r : target) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            NXOpaqueRow(NXKernel::Best, src + (y - offset.y()) * srcPitch + (r.left() - offset.x()) * 4,
                        dst + y * dstPitch + r.left() * 4, r.width());
    }
    return true;
}

class NXWidget : public QWidget {
public:
    NXWindowHandle* win;
    NXWidget(NXWindowHandle* w, QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f), win(w)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    HWND h() const { return win ? win->handle() : nullptr; }
    // Tab is a key like any other for the program's windows (dialogs move the focus themselves).
    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* e) override
    {
        if (!win)
            return;
        win->ensureBacking();
        // Whatever a see-through window shows may have changed beneath it, unless the
        // window itself drew there since it was last shown: draw it again over the new
        // background.
        const bool seeThrough = win->seeThrough();
        if (seeThrough)
            win->invalid += e->region() - win->ownDrawing;
        win->inPaintEvent = true;
        HWND self = h();
        win->paintNow();
        if (!win || !NXWin(self))
            return;
        win->inPaintEvent = false;
        QRegion extra = win->paintDirty - e->region();
        win->paintDirty = QRegion();
        win->ownDrawing = seeThrough ? extra : QRegion();
        if (!extra.isEmpty())
            update(extra);
        QPainter p(this);
        if (!CopyBackingToDevice(p, win->backing, e->rect()))
            p.drawImage(e->rect(), win->backing, e->rect());
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (win)
            win->applyWantedFrame();
        if (win)
            win->syncGeometry();
    }
    void moveEvent(QMoveEvent*) override
    {
        if (win)
            win->applyWantedFrame();
        if (win)
            win->syncGeometry();
    }
    void showEvent(QShowEvent*) override
    {
        // For a window of a border alone the toolkit asked the window manager for no frame
        // at all: the border is asked for here, before the window is mapped.
        if (win && isWindow() && borderOnly(windowFlags()))
            NXAskForBorderOnly(this);
        // The window manager frames a shown window a moment later; the place asked for
        // before then is meant for the framed window.
        if (!win || !isWindow() || !win->wantedFramePos)
            return;
        QPointer<NXWidget> self(this);
        auto poll = std::make_shared<std::function<void(int)>>();
        *poll = [self, poll](int left) {
            if (!self || !self->win || !self->win->wantedFramePos)
                return;
            self->win->applyWantedFrame();
            if (left > 0 && self->win->wantedFramePos)
                QTimer::singleShot(20, self, [poll, left] { (*poll)(left - 1); });
            else
                *poll = nullptr;
        };
        (*poll)(50);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // A close request of the desktop (title-bar button, Alt+F4) is the system command
        // SC_CLOSE, whose default handling closes the window (WM_CLOSE).
        e->ignore();
        if (!win)
            return;
        // A disabled window takes no input, from its close button neither: a window that a
        // modal dialog or message box disabled stays, and the modal window (else its newest
        // enabled owned window) comes to the front instead.
        if (win->style & WS_DISABLED) {
            QWidget* last = NXModalWindow();
            if (!last)
                last = newestEnabledOwnedWindow(win);
            if (last) {
                last->raise();
                last->activateWindow();
            }
            return;
        }
        NXDispatchQueued(h(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    static QWidget* newestEnabledOwnedWindow(NXWindowHandle* owner)
    {
        QWidget* found = nullptr;
        uint64_t newest = 0;
        for (const auto& [o, serial] : liveWindows())
            if (o->parent == owner && !(o->style & (WS_CHILD | WS_DISABLED)) && o->widget && o->widget->isVisible() &&
                serial > newest) {
                found = o->widget;
                newest = serial;
            }
        return found;
    }
    void timerEvent(QTimerEvent* e) override
    {
        if (!win)
            return;
        for (auto& [id, t] : win->timers) {
            if (t.first == e->timerId()) {
                if (t.second) {
                    t.second(h(), WM_TIMER, id, nowMs());
                } else {
                    NXDispatchQueued(h(), WM_TIMER, id, 0);
                }
                return;
            }
        }
    }
    // Mouse messages go to the capture window when there is one, in its client coordinates.
    void mouseMsg(QMouseEvent* e, UINT msg)
    {
        if (!win)
            return;
        HWND target = h();
        QPoint pos = e->position().toPoint();
        if (g_capture && g_capture != target && NXWin(g_capture)) {
            NXWindowHandle* c = NXWin(g_capture);
            pos = c->widget->mapFromGlobal(mapToGlobal(pos));
            target = g_capture;
        }
        g_lastMouse = target;
        UINT flags = mkFlags(e->buttons(), e->modifiers());
        NXWindowHandle* tw = NXWin(target);
        if (msg == WM_MOUSEMOVE && tw) {
            if (tw->lastPos == pos && !(flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
                return;
            tw->lastPos = pos;
        }
        NXDispatchQueued(target, msg, flags, MAKELPARAM(pos.x(), pos.y()), msg != WM_MOUSEMOVE);
    }
    static UINT buttonMsg(Qt::MouseButton b, int kind)   // kind 0 down, 1 up, 2 double
    {
        static const UINT l[3] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
        static const UINT r[3] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
        static const UINT m[3] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
        if (b == Qt::LeftButton) return l[kind];
        if (b == Qt::RightButton) return r[kind];
        if (b == Qt::MiddleButton) return m[kind];
        return 0;
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (UINT m = buttonMsg(e->button(), 0))
            mouseMsg(e, m);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (UINT m = buttonMsg(e->button(), 1))
            mouseMsg(e, m);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        bool dbl = win && (win->cls.style & CS_DBLCLKS);
        if (UINT m = buttonMsg(e->button(), dbl ? 2 : 0))
            mouseMsg(e, m);
    }
    void mouseMoveEvent(QMouseEvent* e) override { mouseMsg(e, WM_MOUSEMOVE); }
    // The pointer comes to be over this window without moving when a window above it goes
    // (a dialog closes where the pointer stands): the window hears of it as a mouse move,
    // so that what it shows of the pointer's place is read again.
    void enterEvent(QEnterEvent* e) override
    {
        if (!win || (g_capture && g_capture != h()))
            return;
        const QPoint pos = e->position().toPoint();
        win->lastPos = pos;
        NXDispatchQueued(h(), WM_MOUSEMOVE, mkFlags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()),
                         MAKELPARAM(pos.x(), pos.y()), false);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (!win)
            return;
        int delta = e->angleDelta().y();
        if (delta == 0)
            return;
        QPoint g = e->globalPosition().toPoint();
        UINT flags = mkFlags(e->buttons(), e->modifiers());
        HWND target = (g_focus && NXWin(g_focus)) ? g_focus : h();
        NXDispatchQueued(target, WM_MOUSEWHEEL, MAKEWPARAM(flags, (WORD)(SHORT)delta), MAKELPARAM(g.x(), g.y()));
    }
    HWND keyTarget()
    {
        if (g_focus && NXWin(g_focus) && topLevelOf(NXWin(g_focus)) == topLevelOf(win))
            return g_focus;
        return h();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!win)
            return;
        HWND target = keyTarget();
        bool alt = e->modifiers() & Qt::AltModifier;
        UINT vk = vkFromQt(e->key(), e->modifiers());
        LPARAM lp = 1 | ((LPARAM)(e->nativeScanCode() & 0xFF) << 16) | (e->isAutoRepeat() ? (1L << 30) : 0);
        if (vk) {
            NXSetEventModifiers((int)e->modifiers());
            NXDispatchQueued(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
            NXSetEventModifiers(0);
        }
        std::string text = NXToAnsi(e->text());
        for (unsigned char c : text) {
            if (c == 0x7F || !NXWin(target))
                continue;
            NXDispatchQueued(target, alt ? WM_SYSCHAR : WM_CHAR, c, lp);
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (!win || e->isAutoRepeat())
            return;
        UINT vk = vkFromQt(e->key(), e->modifiers());
        bool alt = e->modifiers() & Qt::AltModifier;
        LPARAM lp = 1 | ((LPARAM)(e->nativeScanCode() & 0xFF) << 16) | (1L << 30) | (LPARAM)(1UL << 31);
        if (vk)
            NXDispatchQueued(keyTarget(), alt ? WM_SYSKEYUP : WM_KEYUP, vk, lp);
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (win && (win->exStyle & WS_EX_ACCEPTFILES) && e->mimeData()->hasUrls())
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        if (!win || !(win->exStyle & WS_EX_ACCEPTFILES))
            return;
        std::vector<std::string> files;
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile())
                files.push_back(NXToAnsi(u.toLocalFile()));
        if (files.empty())
            return;
        e->acceptProposedAction();
        QPoint p = e->position().toPoint();
        NXPostDrop(h(), files, p.x(), p.y());
    }
    bool event(QEvent* e) override
    {
        if (win && e->type() == QEvent::ShortcutOverride) {
            // A key the focused window says it uses (WM_GETDLGCODE) reaches it before
            // any key of a menu.
            auto* k = static_cast<QKeyEvent*>(e);
            if (NXWindowWantsKey(keyTarget(), k->key(), int(k->modifiers()), !k->text().isEmpty())) {
                e->accept();
                return true;
            }
        }
        if (win && e->type() == QEvent::WindowActivate && !(win->style & WS_CHILD)) {
            NXCallWindow(h(), WM_ACTIVATE, WA_ACTIVE, 0);
            if (win && (!g_focus || !NXWin(g_focus) || topLevelOf(NXWin(g_focus)) != win))
                ::SetFocus(h());
            else if (win)
                keepToolkitFocus(g_focus);   // the keys go where the focus is
        } else if (win && e->type() == QEvent::WindowDeactivate && !(win->style & WS_CHILD)) {
            NXCallWindow(h(), WM_ACTIVATE, WA_INACTIVE, 0);
        }
        return QWidget::event(e);
    }
};

} // namespace

// n 32-bit pixels copied with their top byte set: a window's picture onto the screen.
void NXOpaqueRow(NXKernel k, const uint8_t* src, uint8_t* dst, int n)
{
    int i = 0;
#if defined(__SSE2__)
    static constexpr NXKernel forms[] = {NXKernel::Sse2};
    if (NXPickKernel(k, forms, 1) == NXKernel::Sse2) {
        const __m128i top = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * size_t(i)),
                             _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * size_t(i))), top));
    }
#endif
    for (; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, src + 4 * size_t(i), 4);
        v |= 0xFF000000u;
        std::memcpy(dst + 4 * size_t(i), &v, 4);
    }
}

UINT NXVirtualKey(int qtKey, int qtModifiers) { return vkFromQt(qtKey, Qt::KeyboardModifiers(qtModifiers)); }

bool NXWindowWantsKey(HWND h, int qtKey, int qtModifiers, bool typesText)
{
    const auto mods = Qt::KeyboardModifiers(qtModifiers);
    const UINT vk = vkFromQt(qtKey, mods);
    // Keys with Ctrl or Alt and the function keys are the menus' keys.
    if (!vk || !NXWin(h) || (mods & (Qt::ControlModifier | Qt::AltModifier)) || (vk >= VK_F1 && vk <= VK_F12))
        return false;
    MSG m{h, WM_KEYDOWN, vk, 1, 0, {0, 0}};
    const LRESULT code = NXCallWindow(h, WM_GETDLGCODE, vk, (LPARAM)&m);
    if (code & DLGC_WANTALLKEYS)
        return true;
    if ((code & DLGC_WANTARROWS) && (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN))
        return true;
    if ((code & DLGC_WANTTAB) && vk == VK_TAB)
        return true;
    return (code & DLGC_WANTCHARS) && typesText;
}
QWidget* NXMakePlainWidget(NXWindowHandle* w, QWidget* parent) { return new NXWidget(w, parent, {}); }

namespace {
// ---- posted messages ------------------------------------------------------------
const QEvent::Type kPostedType = QEvent::Type(QEvent::User + 0x4E58);

struct NXPostedEvent;
// Posted messages still waiting in the toolkit's queue, oldest first (what PeekMessage
// without PM_REMOVE looks through); one leaves the list as its delivery begins.
std::list<NXPostedEvent*>& waitingPosts()
{
    static std::list<NXPostedEvent*> list;
    return list;
}

struct NXPostedEvent : QEvent {
    HWND h;
    uint64_t serial;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    NXPostedEvent(HWND h_, uint64_t s, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedType), h(h_), serial(s), msg(m), wp(w), lp(l)
    {
        waitingPosts().push_back(this);
    }
    ~NXPostedEvent() override { waitingPosts().remove(this); }
    NXPostedEvent(const NXPostedEvent&) = delete;
    NXPostedEvent& operator=(const NXPostedEvent&) = delete;
};

class NXPoster : public QObject {
public:
    void customEvent(QEvent* e) override
    {
        if (e->type() != kPostedType)
            return;
        auto* p = static_cast<NXPostedEvent*>(e);
        waitingPosts().remove(p);
        if (p->msg == WM_QUIT) {
            g_quit = true;
            g_exitCode = (int)p->wp;
            return;
        }
        if (!p->h) {
            // A message for the thread: only PreTranslateMessage sees it.
            g_idleReset = true;
            MSG m{nullptr, p->msg, p->wp, p->lp, nowMs(), {0, 0}};
            if (CWinThread* t = AfxGetThread())
                t->PreTranslateMessage(&m);
            return;
        }
        auto it = liveWindows().find(reinterpret_cast<NXWindowHandle*>(p->h));
        if (it == liveWindows().end() || it->second != p->serial)
            return;   // the window went away
        NXDispatchQueued(p->h, p->msg, p->wp, p->lp);
    }
};

NXPoster* poster()
{
    static NXPoster* p = nullptr;
    if (!p) {
        NXEnsureApplication();
        p = new NXPoster;
    }
    return p;
}

QWidget* widgetOf(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return w ? w->widget : nullptr;
}

// A window title as the toolkit shows it: the text as given. (The toolkit takes "[*]" in a
// title for the place of its modified mark and drops it; a doubled one shows as itself.)
QString titleText(const char* text)
{
    return NXFromAnsi(text ? text : "", -1).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

// ============================================================================
// Application object of the toolkit
// ============================================================================
void NXEnsureApplication()
{
    NXRegisterControlClasses();
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "nimbolux";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    // A window without a title of its own (the start screen) shows the program's name, not the
    // name of its executable, which is what the window system falls back to.
    if (LPCSTR title = AfxGetAppName(); title && *title)
        QCoreApplication::setApplicationName(QString::fromUtf8(title));
    // Windows end the program through the main window's destruction, not the toolkit.
    app->setQuitOnLastWindowClosed(false);
}

// ============================================================================
// Window classes and handles
// ============================================================================
void NXRegisterClass(const NXWndClass& c)
{
    classes()[lower(c.name.c_str())] = c;
}

const NXWndClass* NXFindClass(LPCSTR name)
{
    if (!name || IS_INTRESOURCE(name))
        return nullptr;
    auto it = classes().find(lower(name));
    return it == classes().end() ? nullptr : &it->second;
}

BOOL RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName))
        return FALSE;
    NXWndClass c;
    c.name = wc->lpszClassName;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.background = wc->hbrBackground;
    c.cursor = wc->hCursor;
    c.icon = wc->hIcon;
    NXRegisterClass(c);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc)
{
    const NXWndClass* c = NXFindClass(className);
    if (!c || !wc)
        return FALSE;
    std::memset(wc, 0, sizeof(*wc));
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->hbrBackground = c->background;
    wc->hCursor = c->cursor;
    wc->hIcon = c->icon;
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

NXWindowHandle* NXWin(HWND h)
{
    if (!h)
        return nullptr;
    auto* w = reinterpret_cast<NXWindowHandle*>(h);
    return liveWindows().count(w) ? w : nullptr;
}

void NXRegisterWindowObject(NXWindowHandle* w)
{
    w->serial = g_nextSerial++;
    liveWindows()[w] = w->serial;
}

// ============================================================================
// The modal state
// ============================================================================
namespace {
// The windows that run modally, the newest last (an entry stays null until its window is
// known, and empties when the window goes).
std::vector<QPointer<QWidget>>& modalWindows()
{
    static std::vector<QPointer<QWidget>> stack;
    return stack;
}

// Whether the top-level window w is the window `root` or is owned by it, at any depth (an
// owner that is a child window stands for its top-level window).
bool ownedBy(NXWindowHandle* w, NXWindowHandle* root)
{
    for (int depth = 0; w && depth < 1000; ++depth) {
        if (w == root)
            return true;
        w = w->parent ? topLevelOf(w->parent) : nullptr;
    }
    return false;
}

// A close request of the window manager for a window the modal state disabled: the window
// stays (its close event, when the toolkit lets it through, is refused), and the modal
// window comes to the front. The toolkit drops the requests of windows that its own modal
// loop (a message box's) blocks before any event is made of them, so they are seen here.
void closeRequested(unsigned long native)
{
    for (const auto& [w, serial] : liveWindows()) {
        if (!w->widget || !w->widget->isWindow() || !(w->style & WS_DISABLED) ||
            w->widget->internalWinId() != WId(native))
            continue;
        QPointer<QWidget> modal = NXModalWindow();
        if (modal)
            QTimer::singleShot(0, modal, [modal] {
                if (modal && modal->isVisible()) {
                    modal->raise();
                    modal->activateWindow();
                }
            });
        return;
    }
}
} // namespace

NXModalState::NXModalState(HWND owner) : m_level(modalWindows().size())
{
    NXWatchCloseRequests(&closeRequested);
    modalWindows().emplace_back();
    CWnd* main = AfxGetMainWnd();
    NXWindowHandle* mainWin = main ? NXWin(main->GetSafeHwnd()) : nullptr;
    NXWindowHandle* ownerWin = NXWin(owner);
    if (ownerWin)
        ownerWin = topLevelOf(ownerWin);
    std::vector<NXWindowHandle*> chosen;
    for (const auto& [w, serial] : liveWindows()) {
        if (!w->widget || (w->style & (WS_CHILD | WS_DISABLED)) || w->destroying)
            continue;
        if ((mainWin && ownedBy(w, mainWin)) || (ownerWin && ownedBy(ownerWin, w)))
            chosen.push_back(w);
    }
    for (NXWindowHandle* w : chosen)
        if (NXWin(w->handle()) && !(w->style & WS_DISABLED)) {
            m_disabled.emplace_back(w->handle(), w->serial);
            ::EnableWindow(w->handle(), FALSE);
        }
}

NXModalState::~NXModalState()
{
    for (const auto& [h, serial] : m_disabled)
        if (NXWindowHandle* w = NXWin(h); w && w->serial == serial)
            ::EnableWindow(h, TRUE);
    std::vector<QPointer<QWidget>>& stack = modalWindows();
    if (m_level < stack.size())
        stack.resize(m_level);
}

void NXModalState::SetModalWindow(QWidget* window)
{
    if (m_level < modalWindows().size())
        modalWindows()[m_level] = window;
}

QWidget* NXModalWindow()
{
    const std::vector<QPointer<QWidget>>& stack = modalWindows();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

void NXWindowHandle::resizeBackingLater()
{
    if (!widget)
        return;
    const QSize s = widget->size().expandedTo(QSize(1, 1));
    if (!backingDue)
        backingKept = backing.size();
    backingKept = backingKept.boundedTo(s);
    backingDue = true;
}

namespace {
// A window-sized image in memory of its own, handed out in huge pages where the system
// offers them: a screen-sized image then costs a handful of page faults instead of
// thousands when it is first drawn on. Small images are ordinary ones.
struct MappedPixels {
    void* at;
    size_t length;
};

void FreeMappedPixels(void* info)
{
    auto* m = static_cast<MappedPixels*>(info);
    ::munmap(m->at, m->length);
    delete m;
}

QImage NewBackingImage(const QSize& s)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    const qsizetype pitch = qsizetype(s.width()) * 4;
    const size_t bytes = size_t(pitch) * size_t(s.height());
    if (bytes < kHugePage)
        return QImage(s, QImage::Format_RGB32);
    const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return QImage(s, QImage::Format_RGB32);
    // Keep the aligned part only.
    const uintptr_t start = uintptr_t(raw), aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (start + length + kHugePage > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), start + length + kHugePage - (aligned + length));
    void* at = reinterpret_cast<void*>(aligned);
    ::madvise(at, length, MADV_HUGEPAGE);
    return QImage(static_cast<uchar*>(at), s.width(), s.height(), pitch, QImage::Format_RGB32, &FreeMappedPixels,
                  new MappedPixels{at, length});
}

void FillWhite(QImage& image, const QRect& r)
{
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y)) + area.left();
        std::fill_n(row, area.width(), 0xFFFFFFFFu);
    }
}
}  // namespace

void NXWindowHandle::ensureBacking()
{
    if (!widget)
        return;
    const QSize s = widget->size().expandedTo(QSize(1, 1));
    // What the image keeps through every size it was given since it was last made: the
    // top-left part common to them all. The rest turns white.
    QSize kept = backing.size().boundedTo(s);
    if (backingDue)
        kept = kept.boundedTo(backingKept);
    backingDue = false;
    if (backing.size() == s && kept == s)
        return;
    if (backing.size() != s) {
        QImage img = NewBackingImage(s);
        const qsizetype bytes = qsizetype(kept.width()) * 4;
        for (int y = 0; y < kept.height(); ++y)
            std::memcpy(img.scanLine(y), backing.constScanLine(y), size_t(bytes));
        backing = img;
    }
    FillWhite(backing, QRect(kept.width(), 0, s.width() - kept.width(), kept.height()));
    FillWhite(backing, QRect(0, kept.height(), s.width(), s.height() - kept.height()));
}

void NXWindowHandle::syncGeometry()
{
    if (!widget || destroying)
        return;
    HWND h = handle();
    uint64_t ser = serial;
    layoutScrollBars();
    QSize s = clientSize();
    if (s != lastSize) {
        lastSize = s;
        resizeBackingLater();
        invalid = QRegion(0, 0, s.width(), s.height());
        eraseDue = true;
        UINT type = widget->isMaximized() ? SIZE_MAXIMIZED : widget->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        NXCallWindow(h, WM_SIZE, type, MAKELPARAM(s.width(), s.height()));
        auto it = liveWindows().find(this);
        if (it == liveWindows().end() || it->second != ser)
            return;
        widget->update();
    }
    QPoint p = widget->isWindow() ? widget->geometry().topLeft() : widget->pos();
    if (p != lastPos) {
        lastPos = p;
        NXCallWindow(h, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
    }
}

// The toolkit's own way for a test's key to meet the shortcuts before the focus widget.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace {
// A top-level window whose frame the window manager has not drawn yet (or never will):
// its outer rectangle is still its client rectangle.
bool headlessPlatform()
{
    static const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    return headless;
}

bool frameUnknown(const QWidget* q)
{
    // The headless platform has no window manager: no frame ever comes.
    return !headlessPlatform() && q->isWindow() && !(q->windowFlags() & Qt::FramelessWindowHint) && q->frameGeometry() == q->geometry();
}

// The frame around a top-level window (left, top, right, bottom): the window manager's own
// once it has framed the window; before then the one it says it will put there, so that an
// outer size asked for or read back now is the client size plus the frame the window will
// have. That one is asked of it once for each kind of window (the toolkit's flags), through
// a window of that kind made for the question: the window itself may not have its size yet,
// and a native window made without one would take the toolkit's default size for good.
// Nothing on the headless platform and without a window manager: sizes there are client
// sizes.
QMargins frameMargins(NXWindowHandle* w)
{
    QWidget* q = w ? w->widget : nullptr;
    if (headlessPlatform() || !q || !q->isWindow() || (q->windowFlags() & Qt::FramelessWindowHint))
        return {};
    if (!frameUnknown(q)) {
        const QRect f = q->frameGeometry(), g = q->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    // (A window that keeps its size gets no resize handle: a frame of its own kind.)
    static std::map<std::pair<int, bool>, QMargins> expected;
    const bool fixed = q->minimumSize() == q->maximumSize();
    const std::pair<int, bool> kind(int(q->windowFlags()), fixed);
    auto it = expected.find(kind);
    if (it == expected.end()) {
        QWidget probe(nullptr, q->windowFlags());
        if (fixed)
            probe.setFixedSize(100, 100);
        else
            probe.resize(100, 100);
        if (borderOnly(q->windowFlags()))
            NXAskForBorderOnly(&probe);
        it = expected.emplace(kind, NXRequestFrameExtents(&probe, 250).value_or(QMargins())).first;
    }
    return it->second;
}

QSize frameExtra(NXWindowHandle* w)
{
    const QMargins m = frameMargins(w);
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}
} // namespace

QMargins NXFrameMargins(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return w && !(w->style & WS_CHILD) ? frameMargins(w) : QMargins();
}

void NXWindowHandle::applyWantedFrame()
{
    if (!widget || destroying || !wantedFramePos || frameUnknown(widget))
        return;
    const QPoint pos = *wantedFramePos;
    wantedFramePos.reset();
    if (widget->isMaximized() || widget->isFullScreen() || widget->isMinimized())
        return;
    widget->move(pos);
}

bool NXWindowHandle::seeThrough() const
{
    return (exStyle & WS_EX_TRANSPARENT) && widget && !widget->isWindow() && widget->parentWidget();
}

void NXWindowHandle::takeUnderneath(const QRegion& r)
{
    QWidget* under = widget ? widget->parentWidget() : nullptr;
    if (!under || r.isEmpty())
        return;
    ensureBacking();
    QPainter p(&backing);
    p.setClipRegion(r);
    p.translate(-widget->pos());   // the parent's client coordinates from here on
    const QRect mine = widget->geometry();
    // The parent's own picture (a window of ours keeps it in its backing), then the
    // siblings below this window, bottom first.
    // (A widget that fills no background of its own is drawn without one.)
    auto picture = [&p](QWidget* w, const QPoint& at, QWidget::RenderFlags flags) {
        auto* nx = dynamic_cast<NXWidget*>(w);
        if (nx && nx->win && !nx->win->seeThrough()) {
            nx->win->ensureBacking();
            p.drawImage(at, nx->win->backing);
        } else {
            if (w->autoFillBackground())
                flags |= QWidget::DrawWindowBackground;
            w->render(&p, at, QRegion(QRect(QPoint(0, 0), w->size())), flags);
        }
    };
    picture(under, QPoint(0, 0), {});
    for (QObject* o : under->children()) {
        if (o == widget)
            break;
        auto* sibling = qobject_cast<QWidget*>(o);
        if (sibling && !sibling->isWindow() && sibling->isVisible() && sibling->geometry().intersects(mine))
            picture(sibling, sibling->pos(), QWidget::DrawChildren);
    }
}

void NXWindowHandle::paintNow()
{
    if (destroying || invalid.isEmpty())
        return;
    if (seeThrough())
        takeUnderneath(invalid);
    HWND h = handle();
    uint64_t ser = serial;
    NXCallWindow(h, WM_PAINT, 0, 0);
    auto it = liveWindows().find(this);
    if (it == liveWindows().end() || it->second != ser)
        return;
    invalid = QRegion();   // a handler that did not validate is not asked again
    eraseDue = false;
}

// ============================================================================
// Messages
// ============================================================================
LRESULT NXCallWindow(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return 0;
    CWnd* p = w->wnd;
    if (!p)
        return w->proc ? w->proc(h, msg, wp, lp) : DefWindowProc(h, msg, wp, lp);
    uint64_t ser = w->serial;
    MSG saved = p->m_nxCurrentMsg;
    p->m_nxCurrentMsg = MSG{h, msg, wp, lp, nowMs(), {0, 0}};
    LRESULT r = p->WindowProc(msg, wp, lp);
    auto it = liveWindows().find(w);
    if (it != liveWindows().end() && it->second == ser && w->wnd == p)
        p->m_nxCurrentMsg = saved;
    return r;
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    return NXCallWindow(h, msg, wp, lp);
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    uint64_t serial = 0;
    if (h) {
        NXWindowHandle* w = NXWin(h);
        if (!w)
            return FALSE;
        serial = w->serial;
    }
    QCoreApplication::postEvent(poster(), new NXPostedEvent(h, serial, msg, wp, lp));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    QCoreApplication::postEvent(poster(), new NXPostedEvent(nullptr, 0, WM_QUIT, (WPARAM)exitCode, 0));
}

namespace {
// Messages taken from the toolkit by PeekMessage, waiting to be handed out.
std::deque<MSG>& peeked()
{
    static std::deque<MSG> q;
    return q;
}
bool g_divertToPeek = false;
} // namespace

void NXDispatchQueued(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool resetsIdle)
{
    if (resetsIdle)
        g_idleReset = true;
    MSG m{h, msg, wp, lp, nowMs(), {0, 0}};
    QPoint g = QCursor::pos();
    m.pt = POINT{g.x(), g.y()};
    if (g_divertToPeek) {
        peeked().push_back(m);
        return;
    }
    if (NXPreTranslate(m))
        return;
    NXCallWindow(m.hwnd, m.message, m.wParam, m.lParam);
}

bool NXPreTranslate(MSG& m)
{
    if (CWinThread* t = AfxGetThread()) {
        t->m_msgCur = m;
        return t->PreTranslateMessage(&m);
    }
    // Without an application object the window and its parents up to the top-level
    // window are asked, as the thread would ask them.
    for (HWND h = m.hwnd; h && NXWin(h);) {
        NXWindowHandle* w = NXWin(h);
        if (CWnd* p = w->wnd)
            if (p->PreTranslateMessage(&m))
                return true;
        if (!NXWin(h) || !(w->style & WS_CHILD))
            break;
        h = w->parent ? w->parent->handle() : nullptr;
    }
    return false;
}

namespace {
bool matches(const MSG& m, HWND h, UINT lo, UINT hi)
{
    if (h && m.hwnd != h && !IsChild(h, m.hwnd))
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

bool takePeeked(MSG* out, HWND h, UINT lo, UINT hi, bool remove)
{
    auto& q = peeked();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!matches(*it, h, lo, hi))
            continue;
        if (out)
            *out = *it;
        if (remove)
            q.erase(it);
        return true;
    }
    return false;
}

// Dispatches what PeekMessage took but nobody asked for (called by the loop).
void drainPeeked()
{
    while (!peeked().empty() && !g_divertToPeek) {
        MSG m = peeked().front();
        peeked().pop_front();
        if (m.hwnd && !NXWin(m.hwnd))
            continue;
        if (CWinThread* t = AfxGetThread()) {
            t->m_msgCur = m;
            if (t->PreTranslateMessage(&m))
                continue;
        }
        if (m.hwnd)
            NXCallWindow(m.hwnd, m.message, m.wParam, m.lParam);
    }
}
} // namespace

BOOL PeekMessage(MSG* msg, HWND h, UINT lo, UINT hi, UINT remove)
{
    bool rm = remove & PM_REMOVE;
    if (takePeeked(msg, h, lo, hi, rm))
        return TRUE;
    if (!rm) {
        // Messages posted to the program's windows that the toolkit has not delivered yet.
        for (const NXPostedEvent* p : waitingPosts()) {
            if (p->h) {
                auto it = liveWindows().find(reinterpret_cast<NXWindowHandle*>(p->h));
                if (it == liveWindows().end() || it->second != p->serial)
                    continue;
            }
            MSG m{p->h, p->msg, p->wp, p->lp, nowMs(), {0, 0}};
            if (!matches(m, h, lo, hi))
                continue;
            if (msg)
                *msg = m;
            return TRUE;
        }
        return FALSE;
    }
    NXEnsureApplication();
    poster();
    bool was = g_divertToPeek;
    g_divertToPeek = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_divertToPeek = was;
    return takePeeked(msg, h, lo, hi, true) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND h, UINT lo, UINT hi)
{
    for (;;) {
        if (g_quit) {
            if (msg)
                *msg = MSG{nullptr, WM_QUIT, (WPARAM)g_exitCode, 0, nowMs(), {0, 0}};
            return FALSE;
        }
        if (PeekMessage(msg, h, lo, hi, PM_REMOVE))
            return TRUE;
        WaitMessage();
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd || !NXWin(msg->hwnd))
        return 0;
    return NXCallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WaitMessage()
{
    NXEnsureApplication();
    if (!peeked().empty())
        return TRUE;
    bool was = g_divertToPeek;
    g_divertToPeek = true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    g_divertToPeek = was;
    return TRUE;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    return proc ? proc(h, msg, wp, lp) : DefWindowProc(h, msg, wp, lp);
}

UINT RegisterWindowMessage(LPCSTR name)
{
    static std::map<std::string, UINT> names;
    if (!name)
        return 0;
    auto it = names.find(name);
    if (it != names.end())
        return it->second;
    UINT id = 0xC000 + (UINT)names.size();
    names[name] = id;
    return id;
}

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!w->cls.background)
            return 0;
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, w->cls.background);
        return 1;
    }
    case WM_SETTEXT:
        w->text = lp ? (const char*)lp : "";
        if (w->widget && w->widget->isWindow())
            w->widget->setWindowTitle(titleText(w->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        if (wp == 0 || !lp)
            return 0;
        size_t n = std::min<size_t>(w->text.size(), (size_t)wp - 1);
        std::memcpy((char*)lp, w->text.data(), n);
        ((char*)lp)[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_SETFONT:
        w->font = (HFONT)wp;
        if (lp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)w->font;
    case WM_SETCURSOR:
        if (w->cls.cursor)
            SetCursor(w->cls.cursor);
        return FALSE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessage(w->parent->handle(), msg, wp, lp);
        return 0;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_CLOSE)
            SendMessage(h, WM_CLOSE, 0, 0);
        else if ((wp & 0xFFF0) == SC_MAXIMIZE)
            ShowWindow(h, SW_MAXIMIZE);
        else if ((wp & 0xFFF0) == SC_MINIMIZE)
            ShowWindow(h, SW_MINIMIZE);
        else if ((wp & 0xFFF0) == SC_RESTORE)
            ShowWindow(h, SW_RESTORE);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;   // the list box does what the key does by default
    default:
        return 0;
    }
}

// ============================================================================
// Creating and destroying windows
// ============================================================================
namespace {

// A framework object for windows made through CreateWindowEx. A control of one of the
// standard classes gets an object of that control's class, so that a dialog's
// GetDlgItem hands back what its caller uses it as (a CEdit, a CListBox, ...).
template <class Base>
class NXPlainWnd : public Base {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        NXWindowHandle* w = NXWin(this->m_hWnd);
        if (w && w->proc)
            return w->proc(this->m_hWnd, message, wParam, lParam);
        return Base::WindowProc(message, wParam, lParam);
    }
};

CWnd* NewPlainWnd(const NXWndClass* c)
{
    if (c && c == NXFindClass(WC_EDIT))
        return new NXPlainWnd<CEdit>;
    if (c && c == NXFindClass(WC_LISTBOX))
        return new NXPlainWnd<CListBox>;
    if (c && c == NXFindClass(WC_COMBOBOX))
        return new NXPlainWnd<CComboBox>;
    if (c && c == NXFindClass(WC_SCROLLBAR))
        return new NXPlainWnd<CScrollBar>;
    if (c && c == NXFindClass(WC_BUTTON))
        return new NXPlainWnd<CButton>;
    if (c && c == NXFindClass(WC_STATIC))
        return new NXPlainWnd<CStatic>;
    if (c && c == NXFindClass(TRACKBAR_CLASS))
        return new NXPlainWnd<CSliderCtrl>;
    if (c && c == NXFindClass(PROGRESS_CLASS))
        return new NXPlainWnd<CProgressCtrl>;
    return new NXPlainWnd<CWnd>;
}

} // namespace

namespace {
// The toolkit's kind of a top-level window. An owned window stays above its owner and is
// minimised with it only when the window manager sees it as transient for the owner, and
// the toolkit says so only for dialogs and tool windows: a dialog is one, every other
// owned window (panel columns, the Home window, browsers) a tool window, which also keeps
// the owner's keys working while it has the focus. Windows transient for the same owner
// are siblings to the window manager: the one clicked or activated comes to the front.
// `owned` false: the window stands alone (none of its owners is shown).
Qt::WindowFlags topLevelFlags(const NXWindowHandle* w, bool owned = true)
{
    Qt::WindowFlags flags = Qt::Window;
    if (w->parent && owned)
        flags = w->dialog ? Qt::Dialog : Qt::Tool;
    // A pop-up window gets a title bar only when its style holds the whole caption; with a
    // border or a dialog frame alone the window manager draws a border around it, no title.
    if ((w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION)
        flags |= (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? Qt::CustomizeWindowHint
                                                                         : Qt::FramelessWindowHint;
    // A title bar holds the minimise and maximise buttons only when the style asks for
    // them (a dialog has neither); its close button stays.
    else if ((w->style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (w->style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (w->style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (w->exStyle & WS_EX_TOOLWINDOW)
        flags |= Qt::Tool;
    if (w->exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// The window the window manager is told an owned top-level window belongs to: the first
// shown window up its chain of owners (an owner that is a child window stands for its
// top-level window); none when no owner is shown.
NXWindowHandle* shownOwner(NXWindowHandle* w)
{
    for (NXWindowHandle* o = w->parent ? topLevelOf(w->parent) : nullptr; o;
         o = o->parent ? topLevelOf(o->parent) : nullptr)
        if (o->widget && o->widget->isVisible())
            return o;
    return nullptr;
}

// Ties an owned top-level window that is about to be shown to its owner as the window
// manager sees it, as things stand now: an owner shown since the window was made (the
// main window shown after a book was made under it) becomes the window's transient
// owner, so the window stays above it and among its siblings; a window none of whose
// owners is shown (the start-up shows over their hidden owner) stands alone, a normal
// window of the desktop with its own task-bar entry.
void tieToShownOwner(NXWindowHandle* w)
{
    QWidget* q = w->widget;
    if (!q || !q->isWindow() || (w->style & WS_CHILD) || !w->parent || q->isVisible())
        return;
    NXWindowHandle* owner = shownOwner(w);
    QWidget* want = owner ? owner->widget : nullptr;
    const Qt::WindowFlags flags = topLevelFlags(w, owner != nullptr);
    QWidget* now = q->parentWidget() ? q->parentWidget()->window() : nullptr;
    if (now != want || q->windowType() != (flags & Qt::WindowType_Mask)) {
        const QRect place = q->geometry();
        q->setParent(want, flags);
        q->setGeometry(place);
    }
    if (want && q->windowHandle() && want->windowHandle() && q->windowHandle()->transientParent() != want->windowHandle())
        q->windowHandle()->setTransientParent(want->windowHandle());
}

// Whether the window manager is told that a top-level window keeps its size: a framed
// window without a sizing border (WS_THICKFRAME) that is neither maximised nor full
// screen. (The window manager then gives it no resize handle.)
bool keepsItsSize(const NXWindowHandle* w)
{
    const QWidget* q = w->widget;
    return q && q->isWindow() && !(w->style & (WS_CHILD | WS_THICKFRAME)) &&
           !(q->windowFlags() & Qt::FramelessWindowHint) &&
           !(q->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Lets the window manager give a top-level window any size (one it is asked to maximise
// or make full screen, or one with a sizing border).
void releaseSizeHints(NXWindowHandle* w)
{
    QWidget* q = w->widget;
    if (q && q->isWindow() && (q->minimumSize() != QSize(0, 0) || q->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))) {
        q->setMinimumSize(0, 0);
        q->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

// The sizes the window manager may give a top-level window: its own size alone when it
// keeps its size, any size otherwise.
void applySizeHints(NXWindowHandle* w)
{
    QWidget* q = w->widget;
    if (!q || !q->isWindow())
        return;
    if (!keepsItsSize(w))
        releaseSizeHints(w);
    else if (q->minimumSize() != q->size() || q->maximumSize() != q->size())
        q->setFixedSize(q->size());
}

QRect screenRect(bool available);

// Whether a new top-level window that a window manager will frame is asked for at a
// rectangle that covers the whole screen.
bool coversScreenFramed(const NXWindowHandle* w, const QRect& asked)
{
    const QWidget* q = w->widget;
    return q && q->isWindow() && !(q->windowFlags() & Qt::FramelessWindowHint) && !headlessPlatform() &&
           NXWindowManagerRunning() && asked.contains(screenRect(false));
}

// Gives a top-level window's client area a new size, its size hints with it.
void resizeTopLevel(NXWindowHandle* w, const QSize& size)
{
    if (keepsItsSize(w)) {
        w->widget->setFixedSize(size);
    } else {
        applySizeHints(w);
        w->widget->resize(size);
    }
}
} // namespace

HWND NXCreateWindow(CWnd* pWnd, CREATESTRUCT& cs)
{
    NXEnsureApplication();
    NXWindowHandle* parent = NXWin(cs.hwndParent);
    if ((cs.style & WS_CHILD) && !parent)
        return nullptr;
    auto* w = new NXWindowHandle;
    if (const NXWndClass* c = NXFindClass(cs.lpszClass)) {
        w->cls = *c;
    } else {
        // The framework's default class: double clicks, no background erase.
        w->cls.name = cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass) ? cs.lpszClass : "AfxWnd";
        w->cls.style = CS_DBLCLKS;
    }
    w->style = (DWORD)cs.style;
    w->exStyle = cs.dwExStyle;
    w->id = (cs.style & WS_CHILD) ? (UINT)(uintptr_t)cs.hMenu : 0;
    w->text = cs.lpszName ? cs.lpszName : "";
    w->parent = parent;
    w->wnd = pWnd;
    NXRegisterWindowObject(w);
    HWND h = w->handle();
    pWnd->m_hWnd = h;
    if (parent && (cs.style & WS_CHILD))
        parent->children.push_back(w);

    QWidget* pw = parent ? parent->widget : nullptr;
    // An owned window stays above its owner, and above what its owner stays above: the
    // window manager, which knows only the shown windows, is told the first shown window
    // up the chain of owners (a hidden window owned by another hides nothing).
    if (!(cs.style & WS_CHILD))
        for (NXWindowHandle* o = parent; o && o->widget && !(o->style & WS_CHILD) && !(o->style & WS_VISIBLE) &&
                                         o->parent && o->parent->widget && !(o->parent->style & WS_CHILD);
             o = o->parent)
            pw = o->parent->widget;
    Qt::WindowFlags flags;
    if (!(cs.style & WS_CHILD)) {
        w->dialog = dynamic_cast<CDialog*>(pWnd) || dynamic_cast<CPropertySheet*>(pWnd);
        flags = topLevelFlags(w);
    }
    QWidget* widget = w->cls.factory ? w->cls.factory(w, pw) : new NXWidget(w, pw, flags);
    if (w->cls.factory && flags)
        widget->setWindowFlags(flags);
    w->widget = widget;
    if (!(cs.style & WS_CHILD))
        widget->setWindowTitle(titleText(w->text.c_str()));
    int x = cs.x == CW_USEDEFAULT ? 0 : cs.x;
    int y = cs.y == CW_USEDEFAULT ? 0 : cs.y;
    int cx = cs.cx == CW_USEDEFAULT ? 800 : std::max(0, cs.cx);
    int cy = cs.cy == CW_USEDEFAULT ? 600 : std::max(0, cs.cy);
    if (cs.style & WS_CHILD) {
        widget->setGeometry(x, y, cx, cy);
    } else {
        QSize size(cx, cy);
        if (cs.x != CW_USEDEFAULT && coversScreenFramed(w, QRect(x, y, cx, cy))) {
            // The whole screen with the window's border just off it: with the window
            // manager's frame around that size the window would reach past the screen. Its
            // frame fills the work area instead.
            const QRect area = screenRect(true);
            x = area.x();
            y = area.y();
            size = area.size() - frameExtra(w);
        }
        if (cs.x != CW_USEDEFAULT) {
            widget->move(x, y);
            if (frameUnknown(widget))
                w->wantedFramePos = QPoint(x, y);
        }
        resizeTopLevel(w, size);
    }
    if (cs.style & WS_DISABLED)
        widget->setEnabled(false);
    if (!(cs.style & WS_VISIBLE))
        widget->hide();
    w->scroll[SB_HORZ].shown = (cs.style & WS_HSCROLL) != 0;
    w->scroll[SB_VERT].shown = (cs.style & WS_VSCROLL) != 0;
    for (int b = 0; b < 2; ++b)
        if (w->scroll[b].shown)
            updateBar(w, b);
    w->resizeBackingLater();
    w->lastSize = QSize(-1, -1);

    uint64_t ser = w->serial;
    auto alive = [&]() {
        auto it = liveWindows().find(w);
        return it != liveWindows().end() && it->second == ser;
    };
    LRESULT r = NXCallWindow(h, WM_CREATE, 0, (LPARAM)&cs);
    if (!alive())
        return nullptr;
    if (r == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    w->syncGeometry();
    if (!alive())
        return nullptr;
    if (cs.style & WS_VISIBLE) {
        tieToShownOwner(w);
        widget->show();
        NXCallWindow(h, WM_SHOWWINDOW, TRUE, 0);
    }
    return alive() ? h : nullptr;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param)
{
    const NXWndClass* c = NXFindClass(className);
    CWnd* p = NewPlainWnd(c);
    CREATESTRUCT cs{param, inst, menu, parent, height, width, y, x, (LONG)style, windowName, className, exStyle};
    // The class procedure of a plain window is its window procedure.
    p->NXSetOwnsHandle();
    HWND h = NXCreateWindow(p, cs);
    if (!h) {
        if (!p->m_hWnd)
            delete p;
        return nullptr;
    }
    if (NXWindowHandle* w = NXWin(h))
        w->proc = c ? c->proc : nullptr;
    return h;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE inst, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, inst, param);
}

BOOL DestroyWindow(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;
    if (g_capture == h)
        ReleaseCapture();
    if (g_focus == h)
        g_focus = nullptr;
    if (g_lastMouse == h)
        g_lastMouse = nullptr;
    for (auto& [id, t] : w->timers)
        if (w->widget)
            w->widget->killTimer(t.first);
    w->timers.clear();
    if (w->widget && w->widget->isVisible())
        w->widget->hide();

    NXCallWindow(h, WM_DESTROY, 0, 0);
    std::vector<NXWindowHandle*> kids = w->children;
    for (NXWindowHandle* k : kids)
        DestroyWindow(k->handle());
    std::vector<NXWindowHandle*> owned;
    for (auto& [o, s] : liveWindows())
        if (o->parent == w && !(o->style & WS_CHILD))
            owned.push_back(o);
    for (NXWindowHandle* o : owned)
        DestroyWindow(o->handle());

    CWnd* p = w->wnd;
    bool ownsObject = p && p->NXOwnsHandle();
    NXCallWindow(h, WM_NCDESTROY, 0, 0);
    if (w->wnd) {
        // The handler did not let go of the handle: detach it here.
        w->wnd->m_hWnd = nullptr;
        w->wnd = nullptr;
    }
    if (ownsObject)
        delete p;
    if (w->parent) {
        auto& v = w->parent->children;
        v.erase(std::remove(v.begin(), v.end(), w), v.end());
    }
    for (auto& [o, s] : liveWindows())
        if (o->parent == w)
            o->parent = nullptr;
    liveWindows().erase(w);
    if (QWidget* widget = w->widget) {
        if (auto* nw = dynamic_cast<NXWidget*>(widget))
            nw->win = nullptr;
        // The window's own scroll bars live on with the widget until the event loop deletes
        // it, but their handlers point at this handle: cut them off (an ancestor enabled or
        // disabled in between made them call into the freed handle).
        for (auto& bar : w->scroll)
            if (bar.bar)
                QObject::disconnect(bar.bar, nullptr, nullptr, nullptr);
        widget->hide();
        widget->deleteLater();
    }
    if (g_focus == h)
        g_focus = nullptr;
    if (g_capture == h)
        g_capture = nullptr;
    delete w;
    return TRUE;
}

BOOL IsWindow(HWND h)
{
    return NXWin(h) != nullptr;
}

// ============================================================================
// Geometry, visibility, state
// ============================================================================
BOOL IsWindowVisible(HWND h)
{
    QWidget* w = widgetOf(h);
    return w && w->isVisible();
}

BOOL IsWindowEnabled(HWND h)
{
    QWidget* w = widgetOf(h);
    return w && w->isEnabled();
}

BOOL IsChild(HWND parent, HWND child)
{
    NXWindowHandle* c = NXWin(child);
    while (c && (c->style & WS_CHILD)) {
        c = c->parent;
        if (c && c->handle() == parent)
            return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND h)
{
    QWidget* w = widgetOf(h);
    return w && w->isMinimized();
}

BOOL IsZoomed(HWND h)
{
    QWidget* w = widgetOf(h);
    return w && w->isMaximized();
}

BOOL ShowWindow(HWND h, int cmd)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return FALSE;
    QWidget* q = w->widget;
    BOOL was = q->isVisible();
    bool top = q->isWindow();
    if (cmd != SW_HIDE)
        tieToShownOwner(w);
    switch (cmd) {
    case SW_HIDE:
        q->hide();
        w->style &= ~WS_VISIBLE;
        break;
    case SW_SHOWMAXIMIZED:
        w->style |= WS_VISIBLE;
        // The desktop places a maximised window. A place asked for before the window
        // manager framed the window is not applied when it frames it: the toolkit may
        // report the window normal for a moment before the window manager answers, and a
        // move then takes the maximised state away again.
        // The window manager sizes it: the size hints of a window that keeps its size go.
        if (top) {
            w->wantedFramePos.reset();
            releaseSizeHints(w);
        }
        // A main window whose caption was taken away covers the whole screen maximised:
        // the desktop's full screen.
        if (top && !(w->style & (WS_CAPTION | WS_POPUP)))
            q->showFullScreen();
        else if (top)
            q->showMaximized();
        else
            q->show();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->style |= WS_VISIBLE;
        if (top)
            q->showMinimized();
        else
            q->show();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->style |= WS_VISIBLE;
        if (top && cmd == SW_RESTORE && q->isMinimized() && (q->windowState() & Qt::WindowMaximized)) {
            // A window minimised from the maximised state comes back maximised.
            q->setWindowState(q->windowState() & ~Qt::WindowMinimized);
            q->show();
        } else if (top) {
            q->showNormal();
            applySizeHints(w);
        } else {
            q->show();
        }
        break;
    default:
        w->style |= WS_VISIBLE;
        q->show();
        break;
    }
    if (!NXWin(h))
        return was;
    if ((bool)was != q->isVisible())
        NXCallWindow(h, WM_SHOWWINDOW, q->isVisible(), 0);
    if (NXWin(h))
        w->syncGeometry();
    return was;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return FALSE;
    QWidget* q = w->widget;
    // A top-level window's place and size are those of its outer rectangle, as
    // GetWindowRect gives them back: the client area is the size less the frame the
    // window has or, before the window manager framed it, will have.
    const bool unframed = frameUnknown(q);
    if (!(flags & SWP_NOMOVE)) {
        q->move(x, y);
        if (unframed)
            w->wantedFramePos = QPoint(x, y);
    }
    if (!(flags & SWP_NOSIZE)) {
        const QSize extra = frameExtra(w);
        const QSize size(std::max(0, cx - extra.width()), std::max(0, cy - extra.height()));
        if (q->isWindow())
            resizeTopLevel(w, size);
        else
            q->resize(size);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (after == HWND_BOTTOM)
            q->lower();
        else if (after == HWND_TOP || after == HWND_TOPMOST)
            q->raise();
        else if (QWidget* a = widgetOf(after))
            q->stackUnder(a);
        // The z-order of child windows is also the order GetWindow walks (and the tab order).
        NXWindowHandle* a = NXWin(after);
        if (w->parent && (w->style & WS_CHILD) && (after == HWND_TOP || after == HWND_BOTTOM || (a && a->parent == w->parent))) {
            auto& v = w->parent->children;
            v.erase(std::remove(v.begin(), v.end(), w), v.end());
            if (after == HWND_TOP)
                v.insert(v.begin(), w);
            else if (after == HWND_BOTTOM)
                v.push_back(w);
            else
                v.insert(std::find(v.begin(), v.end(), a) + 1, w);
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    if (NXWin(h))
        w->syncGeometry();
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* rc)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !rc || !w->widget)
        return FALSE;
    QSize c = w->clientSize();
    *rc = RECT{0, 0, c.width(), c.height()};
    return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* rc)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !rc || !w->widget)
        return FALSE;
    QRect r;
    if (w->widget->isWindow()) {
        r = w->widget->frameGeometry();
        // Before the window manager framed the window: its place, and its size with the
        // frame it will get.
        if (frameUnknown(w->widget))
            r.setSize(r.size() + frameExtra(w));
    } else {
        QPoint g = w->widget->mapToGlobal(QPoint(0, 0));
        r = QRect(g, w->widget->size());
    }
    *rc = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt)
{
    QWidget* w = widgetOf(h);
    if (!w || !pt)
        return FALSE;
    QPoint g = w->mapToGlobal(QPoint(pt->x, pt->y));
    pt->x = g.x();
    pt->y = g.y();
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt)
{
    QWidget* w = widgetOf(h);
    if (!w || !pt)
        return FALSE;
    QPoint c = w->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = c.x();
    pt->y = c.y();
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count)
{
    if (!pts)
        return 0;
    QPoint a = from && widgetOf(from) ? widgetOf(from)->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    QPoint b = to && widgetOf(to) ? widgetOf(to)->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    int dx = a.x() - b.x(), dy = a.y() - b.y();
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return FALSE;
    QRect all(QPoint(0, 0), w->clientSize());
    QRect r = rc ? QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top) & all : all;
    if (!r.isEmpty()) {
        w->invalid += r;
        if (erase)
            w->eraseDue = true;
        w->widget->update(r);
    }
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rc)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return FALSE;
    if (!rc)
        w->invalid = QRegion();
    else
        w->invalid -= QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
    if (w->invalid.isEmpty())
        w->eraseDue = false;
    return TRUE;
}

BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return FALSE;
    auto* r = NXGdiAs<NXRegionHandle>(rgn, OBJ_REGION);
    if (!r)
        return InvalidateRect(h, nullptr, erase);
    QRegion q = r->rgn & QRect(QPoint(0, 0), w->clientSize());
    if (!q.isEmpty()) {
        w->invalid += q;
        if (erase)
            w->eraseDue = true;
        w->widget->update(q);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* rc, BOOL)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return FALSE;
    QRect b = w->invalid.boundingRect();
    if (rc)
        *rc = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return !b.isEmpty();
}

BOOL UpdateWindow(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return FALSE;
    if (!w->widget->isVisible())
        return TRUE;
    w->ensureBacking();
    w->paintNow();
    if (NXWin(h) && w->widget)
        w->widget->update();
    return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgn, UINT flags)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (rgn)
            InvalidateRgn(h, rgn, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(h, rc, (flags & RDW_ERASE) != 0);
        if (flags & RDW_ALLCHILDREN)
            for (NXWindowHandle* k : std::vector<NXWindowHandle*>(w->children))
                RedrawWindow(k->handle(), nullptr, nullptr, flags);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(h, rc);
    if (flags & RDW_UPDATENOW)
        UpdateWindow(h);
    return TRUE;
}

BOOL SetWindowText(HWND h, LPCSTR text)
{
    return NXWin(h) ? (BOOL)SendMessage(h, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) : FALSE;
}

int GetWindowText(HWND h, LPSTR buf, int max)
{
    if (!NXWin(h) || !buf || max <= 0)
        return 0;
    buf[0] = 0;
    return (int)SendMessage(h, WM_GETTEXT, (WPARAM)max, (LPARAM)buf);
}

int GetWindowTextLength(HWND h)
{
    return NXWin(h) ? (int)SendMessage(h, WM_GETTEXTLENGTH, 0, 0) : 0;
}

BOOL EnableWindow(HWND h, BOOL enable)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return FALSE;
    // The window's own state is its style's: the toolkit also counts a window disabled
    // whose parent (a top-level window's owner) is, which says nothing of the window.
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if ((enable != FALSE) != (wasDisabled != FALSE))
        return wasDisabled;
    w->widget->setEnabled(enable != FALSE);
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable && g_focus == h)
        g_focus = nullptr;
    // Disabling a window took the toolkit's focus from the control inside it that has the
    // focus (a modal dialog or message box ran over it): the control gets it back, so
    // that the window's keys reach it when it is active again, not the first control the
    // toolkit would pick.
    if (enable && g_focus && NXWin(g_focus) && g_focus != h && isInside(NXWin(g_focus), w))
        keepToolkitFocus(g_focus);
    NXCallWindow(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// ============================================================================
// Timers, capture, focus
// ============================================================================
UINT SetTimer(HWND h, UINT id, UINT elapse, TIMERPROC proc)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return 0;
    auto it = w->timers.find(id);
    if (it != w->timers.end())
        w->widget->killTimer(it->second.first);
    int t = w->widget->startTimer(std::max<int>(1, (int)std::min<UINT>(elapse, 0x7FFFFFFF)), Qt::PreciseTimer);
    if (!t)
        return 0;
    w->timers[id] = {t, proc};
    return id ? id : 1;
}

BOOL KillTimer(HWND h, UINT id)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return FALSE;
    auto it = w->timers.find(id);
    if (it == w->timers.end())
        return FALSE;
    if (w->widget)
        w->widget->killTimer(it->second.first);
    w->timers.erase(it);
    return TRUE;
}

HWND SetCapture(HWND h)
{
    HWND old = g_capture;
    if (!NXWin(h))
        return old;
    g_capture = h;
    if (old && old != h && NXWin(old))
        NXCallWindow(old, WM_CAPTURECHANGED, 0, (LPARAM)h);
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = g_capture;
    g_capture = nullptr;
    if (old && NXWin(old))
        NXCallWindow(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    if (g_capture && !NXWin(g_capture))
        g_capture = nullptr;
    return g_capture;
}

HWND SetFocus(HWND h)
{
    HWND old = (g_focus && NXWin(g_focus)) ? g_focus : nullptr;
    if (h && !NXWin(h))
        return old;
    if (old == h) {
        // The window has the focus already; the toolkit may have given its keys to another
        // widget meanwhile (its window was disabled and took input again): they follow.
        if (h)
            keepToolkitFocus(h);
        return old;
    }
    g_focus = h;
    if (old)
        NXCallWindow(old, WM_KILLFOCUS, (WPARAM)h, 0);
    if (h && NXWin(h) && g_focus == h) {
        if (QWidget* w = widgetOf(h))
            w->setFocus(Qt::OtherFocusReason);
        NXCallWindow(h, WM_SETFOCUS, (WPARAM)old, 0);
    }
    return old;
}

HWND GetFocus()
{
    if (g_focus && !NXWin(g_focus))
        g_focus = nullptr;
    return g_focus;
}

HWND GetActiveWindow()
{
    QWidget* a = QApplication::activeWindow();
    for (auto& [w, s] : liveWindows())
        if (w->widget == a)
            return w->handle();
    HWND f = GetFocus();
    return f ? topLevelOf(NXWin(f))->handle() : nullptr;
}

HWND SetActiveWindow(HWND h)
{
    HWND old = GetActiveWindow();
    if (QWidget* w = widgetOf(h))
        w->activateWindow();
    return old;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND h)
{
    QWidget* w = widgetOf(h);
    if (!w)
        return FALSE;
    w->raise();
    w->activateWindow();
    return TRUE;
}

BOOL BringWindowToTop(HWND h)
{
    QWidget* w = widgetOf(h);
    if (!w)
        return FALSE;
    w->raise();
    return TRUE;
}

// ============================================================================
// Relations and window data
// ============================================================================
HWND GetParent(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return (w && w->parent) ? w->parent->handle() : nullptr;
}

HWND SetParent(HWND h, HWND parent)
{
    NXWindowHandle* w = NXWin(h);
    NXWindowHandle* p = NXWin(parent);
    if (!w)
        return nullptr;
    HWND old = GetParent(h);
    if (w->parent) {
        auto& v = w->parent->children;
        v.erase(std::remove(v.begin(), v.end(), w), v.end());
    }
    w->parent = p;
    if (p && (w->style & WS_CHILD))
        p->children.push_back(w);
    if (w->widget) {
        bool vis = w->widget->isVisible();
        w->widget->setParent(p ? p->widget : nullptr, (w->style & WS_CHILD) ? Qt::WindowFlags(Qt::Widget) : topLevelFlags(w));
        if (vis)
            w->widget->show();
    }
    return old;
}

HWND GetWindow(HWND h, UINT cmd)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle();
    if (cmd == GW_OWNER)
        return (!(w->style & WS_CHILD) && w->parent) ? w->parent->handle() : nullptr;
    if (!w->parent || !(w->style & WS_CHILD))
        return nullptr;
    auto& v = w->parent->children;
    auto it = std::find(v.begin(), v.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST: return v.front()->handle();
    case GW_HWNDLAST: return v.back()->handle();
    case GW_HWNDNEXT: return (it != v.end() && it + 1 != v.end()) ? (*(it + 1))->handle() : nullptr;
    case GW_HWNDPREV: return (it != v.begin() && it != v.end()) ? (*(it - 1))->handle() : nullptr;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND h)
{
    return GetWindow(h, GW_CHILD);
}

HWND GetDesktopWindow()
{
    return nullptr;
}

HWND GetDlgItem(HWND h, int id)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return nullptr;
    for (NXWindowHandle* k : w->children)
        if ((int)k->id == id)
            return k->handle();
    return nullptr;
}

int GetDlgCtrlID(HWND h)
{
    NXWindowHandle* w = NXWin(h);
    return w ? (int)w->id : 0;
}

LONG GetWindowLong(HWND h, int index)
{
    return (LONG)GetWindowLongPtr(h, index);
}

LONG SetWindowLong(HWND h, int index, LONG value)
{
    return (LONG)SetWindowLongPtr(h, index, value);
}

intptr_t GetWindowLongPtr(HWND h, int index)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE: {
        DWORD s = w->style & ~(WS_VISIBLE | WS_DISABLED);
        if (w->widget && w->widget->isVisibleTo(w->widget->parentWidget() ? w->widget->parentWidget() : w->widget))
            s |= (w->style & WS_VISIBLE);
        if (w->widget && !w->widget->isEnabled())
            s |= WS_DISABLED;
        return (intptr_t)(LONG)s;
    }
    case GWL_EXSTYLE: return (intptr_t)w->exStyle;
    case GWL_ID: return (intptr_t)w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_HWNDPARENT: return (intptr_t)GetParent(h);
    case GWL_WNDPROC: return (intptr_t)w->proc;
    default: return 0;
    }
}

intptr_t SetWindowLongPtr(HWND h, int index, intptr_t value)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return 0;
    intptr_t old = GetWindowLongPtr(h, index);
    switch (index) {
    case GWL_STYLE: {
        DWORD s = (DWORD)value;
        w->style = s;
        if (w->widget) {
            bool wantVisible = (s & WS_VISIBLE) != 0;
            applySizeHints(w);
            if (wantVisible && !w->widget->isVisible())
                tieToShownOwner(w);
            if (wantVisible != w->widget->isVisible())
                w->widget->setVisible(wantVisible);
            w->widget->setEnabled(!(s & WS_DISABLED));
        }
        break;
    }
    case GWL_EXSTYLE: w->exStyle = (DWORD)value; break;
    case GWL_ID: w->id = (UINT)value; break;
    case GWL_USERDATA: w->userData = value; break;
    case GWL_WNDPROC: w->proc = (WNDPROC)value; break;
    default: break;
    }
    return old;
}

int GetClassName(HWND h, LPSTR buf, int max)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !buf || max <= 0)
        return 0;
    int n = std::min<int>((int)w->cls.name.size(), max - 1);
    std::memcpy(buf, w->cls.name.data(), (size_t)n);
    buf[n] = 0;
    return n;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    for (auto& [w, s] : liveWindows()) {
        if (w->style & WS_CHILD)
            continue;
        if (className && !IS_INTRESOURCE(className) && lower(className) != lower(w->cls.name.c_str()))
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w->handle();
    }
    return nullptr;
}

HWND WindowFromPoint(POINT pt)
{
    QWidget* q = QApplication::widgetAt(pt.x, pt.y);
    while (q) {
        for (auto& [w, s] : liveWindows())
            if (w->widget == q)
                return w->handle();
        q = q->parentWidget();
    }
    return nullptr;
}

// ============================================================================
// Rectangles
// ============================================================================
BOOL SetRect(RECT* rc, int l, int t, int r, int b)
{
    if (!rc)
        return FALSE;
    *rc = RECT{l, t, r, b};
    return TRUE;
}

BOOL SetRectEmpty(RECT* rc)
{
    return SetRect(rc, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rc)
{
    return !rc || rc->left >= rc->right || rc->top >= rc->bottom;
}

BOOL PtInRect(const RECT* rc, POINT pt)
{
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL OffsetRect(RECT* rc, int dx, int dy)
{
    if (!rc)
        return FALSE;
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rc, int dx, int dy)
{
    if (!rc)
        return FALSE;
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        SetRectEmpty(dst);
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        if (i.top == a->top && i.bottom == a->bottom) {
            if (i.left == a->left)
                r.left = i.right;
            else if (i.right == a->right)
                r.right = i.left;
        } else if (i.left == a->left && i.right == a->right) {
            if (i.top == a->top)
                r.top = i.bottom;
            else if (i.bottom == a->bottom)
                r.bottom = i.top;
        }
    }
    *dst = r;
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// ============================================================================
// Input state and cursors
// ============================================================================
namespace {
int g_eventModifiers = 0;
}
void NXSetEventModifiers(int qtModifiers) { g_eventModifiers = qtModifiers; }

SHORT GetKeyState(int vk)
{
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers() | Qt::KeyboardModifiers(g_eventModifiers);
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = b & Qt::LeftButton; break;
    case VK_RBUTTON: down = b & Qt::RightButton; break;
    case VK_MBUTTON: down = b & Qt::MiddleButton; break;
    default: break;
    }
    return down ? (SHORT)0x8000 : 0;
}

SHORT GetAsyncKeyState(int vk)
{
    return GetKeyState(vk);
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    QPoint p = QCursor::pos();
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

struct NXIconHandle {
    Qt::CursorShape shape;
    QCursor picture{};      // a cursor from the resources (shape is Qt::BitmapCursor)
};

namespace {
// A cursor resource: a .cur file (one 32 x 32 monochrome image: header, two colours, the
// XOR mask and the AND mask, bottom row first) with its hot spot. Null when the bytes are
// not one.
NXIconHandle* CursorFromResource(const uint8_t* d, size_t size)
{
    auto u16 = [&](size_t at) { return unsigned(d[at] | d[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | u16(at + 2) << 16); };
    if (size < 22 || u16(2) != 2 || u16(4) < 1)
        return nullptr;
    const unsigned hotX = u16(10), hotY = u16(12);
    const uint32_t bytes = u32(14), offset = u32(18);
    if (offset > size || bytes > size - offset || bytes < 40)
        return nullptr;
    const uint8_t* b = d + offset;
    const int w = int(int32_t(u32(offset + 4))), h2 = int(int32_t(u32(offset + 8))) / 2;
    if (u16(offset + 14) != 1 || w <= 0 || w > 256 || h2 <= 0 || h2 > 256)
        return nullptr;
    const uint32_t headerSize = u32(offset), stride = uint32_t((w + 31) / 32 * 4);
    const uint64_t need = uint64_t(headerSize) + 8 + 2ull * stride * uint32_t(h2);
    if (need > bytes)
        return nullptr;
    const uint8_t* xorRows = b + headerSize + 8;
    const uint8_t* andRows = xorRows + stride * uint32_t(h2);
    QImage img(w, h2, QImage::Format_ARGB32);
    for (int y = 0; y < h2; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t row = size_t(h2 - 1 - y) * stride + size_t(x / 8);
            const bool white = xorRows[row] & (0x80 >> (x % 8)), clear = andRows[row] & (0x80 >> (x % 8));
            img.setPixel(x, y, clear ? 0u : white ? 0xFFFFFFFFu : 0xFF000000u);
        }
    NXEnsureApplication();
    auto* c = new NXIconHandle{Qt::BitmapCursor};
    c->picture = QCursor(QPixmap::fromImage(img), int(hotX), int(hotY));
    return c;
}
}  // namespace

QCursor NXCursorOf(HCURSOR cursor)
{
    if (!cursor)
        return QCursor(Qt::BlankCursor);
    return cursor->shape == Qt::BitmapCursor ? cursor->picture : QCursor(cursor->shape);
}

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name)
{
    static NXIconHandle arrow{Qt::ArrowCursor}, ibeam{Qt::IBeamCursor}, wait{Qt::WaitCursor},
        cross{Qt::CrossCursor}, up{Qt::UpArrowCursor}, sizeall{Qt::SizeAllCursor}, nwse{Qt::SizeFDiagCursor},
        nesw{Qt::SizeBDiagCursor}, we{Qt::SizeHorCursor}, ns{Qt::SizeVerCursor}, no{Qt::ForbiddenCursor},
        busy{Qt::BusyCursor}, hand{Qt::PointingHandCursor}, help{Qt::WhatsThisCursor};
    if (name == IDC_ARROW) return &arrow;
    if (name == IDC_IBEAM) return &ibeam;
    if (name == IDC_WAIT) return &wait;
    if (name == IDC_CROSS) return &cross;
    if (name == IDC_UPARROW) return &up;
    if (name == IDC_SIZEALL) return &sizeall;
    if (name == IDC_SIZENWSE) return &nwse;
    if (name == IDC_SIZENESW) return &nesw;
    if (name == IDC_SIZEWE) return &we;
    if (name == IDC_SIZENS) return &ns;
    if (name == IDC_NO) return &no;
    if (name == IDC_APPSTARTING) return &busy;
    if (name == IDC_HAND) return &hand;
    if (name == IDC_HELP) return &help;
    // A cursor resource of the module (or of the program), made once and kept.
    static std::map<std::pair<HINSTANCE, std::string>, NXIconHandle*> made;
    const std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name ? name : "");
    auto it = made.find({inst, key});
    if (it != made.end())
        return it->second ? it->second : &arrow;
    NXIconHandle* c = nullptr;
    for (HINSTANCE module : {inst ? inst : AfxGetResourceHandle(), GetModuleHandle(nullptr)}) {
        HRSRC res = module ? FindResource(module, name, RT_CURSOR) : nullptr;
        if (res) {
            const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, res)));
            c = data ? CursorFromResource(data, SizeofResource(module, res)) : nullptr;
            break;
        }
    }
    made[{inst, key}] = c;
    return c ? c : &arrow;   // a missing or damaged cursor shows as the arrow
}

namespace {
HCURSOR g_currentCursor = nullptr;
}

HCURSOR GetCursor()
{
    return g_currentCursor;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR& current = g_currentCursor;
    HCURSOR old = current;
    current = cursor;
    HWND target = g_capture ? g_capture : g_lastMouse;
    if (QWidget* w = widgetOf(target)) {
        w->setCursor(NXCursorOf(cursor));
    }
    return old;
}

HICON LoadIcon(HINSTANCE, LPCSTR)
{
    static NXIconHandle icon{Qt::ArrowCursor};
    return &icon;
}

int ShowCursor(BOOL show)
{
    static int count = 0;
    count += show ? 1 : -1;
    return count;
}

UINT GetDoubleClickTime()
{
    return 500;
}

// ============================================================================
// Message boxes
// ============================================================================
NXMessageBoxTestHook NXSetMessageBoxTestHook(NXMessageBoxTestHook hook)
{
    NXMessageBoxTestHook old = g_msgBoxHook;
    g_msgBoxHook = hook;
    return old;
}

namespace {
// Error reports of the core classes (exceptions) show as the framework's message box.
int coreReport(LPCSTR text, UINT type, UINT help)
{
    return AfxMessageBox(text, type, help);
}
struct InstallCoreReport {
    InstallCoreReport() { NXSetMessageBoxHook(&coreReport); }
} g_installCoreReport;
} // namespace

int MessageBox(HWND h, LPCSTR text, LPCSTR caption, UINT type)
{
    if (!caption)
        caption = "Error";
    if (g_msgBoxHook)
        return g_msgBoxHook(text ? text : "", caption, type);
    NXEnsureApplication();
    QWidget* parent = widgetOf(h);
    if (parent)
        parent = parent->window();
    // The box runs in the program's modal state, as a modal dialog does: the windows it
    // disables refuse the window manager's close and bring the box to the front.
    std::optional<NXModalState> modal;
    modal.emplace(h);
    QMessageBox box(parent);
    box.setWindowTitle(titleText(caption));
    // The text as given: a file name or a line of a file is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(NXFromAnsi(text ? text : "", -1));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton b; int id; };
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_YESNOTOALL:
        buttons = {{QMessageBox::Yes, IDYES},
                   {QMessageBox::No, IDNO},
                   {QMessageBox::YesToAll, IDYESTOALL},
                   {QMessageBox::NoToAll, IDNOTOALL}};
        break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (auto& b : buttons)
        all |= b.b;
    box.setStandardButtons(all);
    size_t def = ((type & MB_DEFMASK) >> 8);
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].b);
    modal->SetModalWindow(&box);
    const int r = box.exec();
    // The windows take input again before the box goes, so that the activation returns to
    // its owner.
    modal.reset();
    for (auto& b : buttons)
        if (r == b.b)
            return b.id;
    // Closed without a button: Cancel when there is one, else the only/first answer.
    for (auto& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    return (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOTOALL ? IDNO : buttons.front().id;
}

BOOL MessageBeep(UINT)
{
    NXEnsureApplication();
    QApplication::beep();
    return TRUE;
}

// ============================================================================
// System metrics and colours
// ============================================================================
namespace {
QRect screenRect(bool available)
{
    NXEnsureApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1024, 768);
    return available ? s->availableGeometry() : s->geometry();
}
} // namespace

QRect NXWorkArea() { return screenRect(true); }

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return screenRect(false).width();
    case SM_CYSCREEN: return screenRect(false).height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return screenRect(true).width();
    case SM_CYFULLSCREEN: return screenRect(true).height() - 19;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMAXIMIZED: return screenRect(true).width() + 8;
    case SM_CYMAXIMIZED: return screenRect(true).height() + 8;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    default: return 0;
    }
}

DWORD GetSysColor(int index)
{
    static const COLORREF colours[] = {
        RGB(192, 192, 192), // COLOR_SCROLLBAR
        RGB(0, 128, 128),   // COLOR_BACKGROUND
        RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
        RGB(128, 128, 128), // COLOR_INACTIVECAPTION
        RGB(192, 192, 192), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(0, 0, 0),       // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(255, 255, 255), // COLOR_CAPTIONTEXT
        RGB(192, 192, 192), // COLOR_ACTIVEBORDER
        RGB(192, 192, 192), // COLOR_INACTIVEBORDER
        RGB(128, 128, 128), // COLOR_APPWORKSPACE
        RGB(0, 0, 128),     // COLOR_HIGHLIGHT
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192), // COLOR_BTNFACE
        RGB(128, 128, 128), // COLOR_BTNSHADOW
        RGB(128, 128, 128), // COLOR_GRAYTEXT
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
        RGB(0, 0, 0),       // COLOR_3DDKSHADOW
        RGB(223, 223, 223), // COLOR_3DLIGHT
        RGB(0, 0, 0),       // COLOR_INFOTEXT
        RGB(255, 255, 225), // COLOR_INFOBK
    };
    if (index < 0 || index >= (int)(sizeof(colours) / sizeof(colours[0])))
        return 0;
    return colours[index];
}

HBRUSH GetSysColorBrush(int index)
{
    static std::map<int, HBRUSH> brushes;
    auto it = brushes.find(index);
    if (it != brushes.end())
        return it->second;
    HBRUSH b = CreateSolidBrush(GetSysColor(index));
    if (NXGdiObject* o = NXGdi(b))
        o->stock = true;
    brushes[index] = b;
    return b;
}

// ============================================================================
// The message loop
// ============================================================================
// Runs events, timers, posted messages and idle passes. maxMs < 0: until quit.
// Idle passes run when nothing is waiting, at most one every 4 ms, while OnIdle
// returns TRUE; any message from the queue starts them again at count 0. Past the
// passes of counts 0 and 1, they run only while the idle predicate (when one is set)
// wants them; it is asked again after every event.
NXIdleWantedPredicate NXSetIdleWanted(NXIdleWantedPredicate wanted)
{
    const NXIdleWantedPredicate previous = g_idleWanted;
    g_idleWanted = wanted;
    return previous;
}

unsigned long NXIdlePassCount() { return g_idlePasses; }

int NXRunLoop(int maxMs)
{
    NXEnsureApplication();
    poster();
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    const auto step = std::chrono::milliseconds(4);
    for (;;) {
        if (g_quit)
            break;
        drainPeeked();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (g_quit)
            break;
        if (g_idleReset) {
            g_idleReset = false;
            g_idleOn = true;
            g_idleCount = 0;
        }
        qint64 elapsed = clock.elapsed();
        if (maxMs >= 0 && elapsed >= maxMs)
            break;
        long waitMs = -1;
        CWinThread* app = AfxGetThread();
        const bool wanted = g_idleCount < 2 || !g_idleWanted || g_idleWanted();
        if (g_idleOn && app && wanted) {
            auto now = std::chrono::steady_clock::now();
            auto since = now - g_lastIdle;
            if (since >= step) {
                g_lastIdle = now;
                ++g_idlePasses;
                if (!app->OnIdle(g_idleCount++))
                    g_idleOn = false;
                continue;
            }
            waitMs = (long)std::chrono::duration_cast<std::chrono::milliseconds>(step - since).count();
            if (waitMs < 1)
                waitMs = 1;
        }
        if (maxMs >= 0) {
            long left = (long)(maxMs - elapsed);
            waitMs = waitMs < 0 ? left : std::min(waitMs, left);
        }
        if (waitMs == 0)
            continue;
        if (waitMs > 0)
            wake.start((int)waitMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        wake.stop();
    }
    return g_exitCode;
}

BOOL NXPumpMessages(int ms)
{
    NXRunLoop(ms < 0 ? 0 : ms);
    if (g_quit) {
        // A test that saw the quit request goes on with a fresh loop.
        g_quit = false;
        return FALSE;
    }
    return TRUE;
}

BOOL NXWaitForWindowPlacement(HWND h, int maxMs)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget || !w->widget->isWindow() || !w->widget->isVisible())
        return FALSE;
    // The test screen places and frames a window as soon as its events have run.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return TRUE;
    }
    // A window manager frames a window before it shows it: with one, the window is placed
    // once its frame is there or, shown maximised (which some window managers do without
    // a frame), once it fills the screen's work area. Without one, or for a window it puts
    // no frame around, there is no frame to wait for.
    QPointer<QWidget> q = w->widget;
    const bool managed = NXWindowManagerRunning();
    const bool framed = managed && !frameMargins(w).isNull();
    // Some window managers show a window asked for maximised at its restored size first
    // (saying so) and maximise it a moment later; the restored frame of a window made to fill
    // the work area fills it too. Such a window is placed once it is maximised again and its
    // size is no longer the restored one or, under a window manager that gives it the same
    // size maximised, a moment later.
    const bool maximising = managed && (q->windowState() & Qt::WindowMaximized);
    const QSize restored = q->geometry().size();
    QElapsedTimer filling;
    auto placed = [&q, framed, maximising, restored, &filling] {
        const QWindow* window = q->windowHandle();
        if (!window || !window->isExposed())
            return false;
        if (maximising && window->screen()) {
            if (!(q->windowState() & Qt::WindowMaximized))
                return false;
            const QRect area = window->screen()->availableGeometry();
            const QRect frame = window->frameGeometry();
            if (frame.width() < area.width() || frame.height() < area.height())
                return false;
            if (window->geometry().size() != restored)
                return true;
            if (!filling.isValid())
                filling.start();
            return filling.elapsed() >= 300;
        }
        return !framed || !window->frameMargins().isNull();
    };
    QElapsedTimer clock;
    clock.start();
    while (q && clock.elapsed() < maxMs) {
        if (placed())
            return TRUE;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FALSE;
}

bool NXQuitRequested()
{
    return g_quit;
}

void NXTakeQuitRequest()
{
    g_quit = false;
}

void NXResetIdle()
{
    g_idleOn = true;
    g_idleCount = 0;
}

namespace {
std::vector<DWORD> pixelsOf(const QImage& img, int* width, int* height)
{
    if (width)
        *width = img.width();
    if (height)
        *height = img.height();
    std::vector<DWORD> out((size_t)img.width() * (size_t)img.height());
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            out[(size_t)y * (size_t)img.width() + (size_t)x] = row[x] & 0xFFFFFF;
    }
    return out;
}
} // namespace

// ---- for the tests (declared in their own header, tests/support/gui_testing.h) -------------
std::vector<DWORD> NXGrabWindow(HWND h, int* width, int* height)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return {};
    // A standard control is drawn by the toolkit, not into the window's own image.
    const bool control = !dynamic_cast<NXWidget*>(w->widget);
    QImage drawn;
    if (control) {
        drawn = w->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    } else {
        w->ensureBacking();
        if (w->widget->isVisible())
            w->paintNow();
        if (!NXWin(h))
            return {};
    }
    return pixelsOf(control ? drawn : w->backing, width, height);
}

std::vector<DWORD> NXGrabWindowAsShown(HWND h, int* width, int* height)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !w->widget)
        return {};
    const QImage shown = w->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!NXWin(h))
        return {};
    return pixelsOf(shown, width, height);
}

BOOL NXTestMouseInput(HWND h, UINT msg, int x, int y, UINT mk)
{
    QWidget* w = widgetOf(h);
    if (!w)
        return FALSE;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (msg) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    case WM_MOUSEMOVE: break;
    default: return FALSE;
    }
    Qt::MouseButtons buttons;
    if (mk & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (mk & MK_RBUTTON) buttons |= Qt::RightButton;
    if (mk & MK_MBUTTON) buttons |= Qt::MiddleButton;
    Qt::KeyboardModifiers mods;
    if (mk & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (mk & MK_CONTROL) mods |= Qt::ControlModifier;
    QPointF local(x, y);
    QMouseEvent ev(type, local, QPointF(w->mapToGlobal(QPoint(x, y))), button, buttons, mods);
    QCoreApplication::sendEvent(w, &ev);
    return TRUE;
}

BOOL NXTestKeyInput(HWND h, UINT vk, BOOL down, LPCSTR text, BOOL shift)
{
    QWidget* w = widgetOf(h);
    if (!w)
        return FALSE;
    int key = 0;
    if (vk >= 'A' && vk <= 'Z')
        key = Qt::Key_A + (int)(vk - 'A');
    else if (vk >= '0' && vk <= '9')
        key = Qt::Key_0 + (int)(vk - '0');
    else if (vk >= VK_F1 && vk <= VK_F12)
        key = Qt::Key_F1 + (int)(vk - VK_F1);
    else {
        static const std::pair<UINT, int> keys[] = {
            {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab}, {VK_RETURN, Qt::Key_Return},
            {VK_ESCAPE, Qt::Key_Escape}, {VK_SPACE, Qt::Key_Space}, {VK_PRIOR, Qt::Key_PageUp},
            {VK_NEXT, Qt::Key_PageDown}, {VK_END, Qt::Key_End}, {VK_HOME, Qt::Key_Home}, {VK_LEFT, Qt::Key_Left},
            {VK_UP, Qt::Key_Up}, {VK_RIGHT, Qt::Key_Right}, {VK_DOWN, Qt::Key_Down}, {VK_INSERT, Qt::Key_Insert},
            {VK_DELETE, Qt::Key_Delete}, {VK_SHIFT, Qt::Key_Shift}, {VK_CONTROL, Qt::Key_Control}};
        for (auto& k : keys)
            if (k.first == vk)
                key = k.second;
    }
    if (!key)
        return FALSE;
    if (shift && key == Qt::Key_Tab)
        key = Qt::Key_Backtab;
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, shift ? Qt::ShiftModifier : Qt::NoModifier,
                 NXFromAnsi(text, -1));
    QCoreApplication::sendEvent(w, &ev);
    return TRUE;
}

BOOL NXTestPressKey(HWND h, LPCSTR keyText)
{
    QWidget* w = widgetOf(h);
    const QKeySequence sequence(QString::fromLatin1(keyText ? keyText : ""));
    if (!w || sequence.isEmpty())
        return FALSE;
    w->window()->activateWindow();
    QCoreApplication::processEvents();
    ::SetFocus(h);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    const int key = sequence[0].key();
    const Qt::KeyboardModifiers mods = sequence[0].keyboardModifiers();
    QString text;
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && key >= 0x20 && key < 0x7F)
        text = (mods & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
    if (qt_sendShortcutOverrideEvent(target, 0, key, mods, text))
        return TRUE;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    if (QApplication::focusWidget())
        QCoreApplication::sendEvent(QApplication::focusWidget(), &release);
    return TRUE;
}

UINT DragQueryFile(HDROP d, UINT index, LPSTR buf, UINT size)
{
    if (!d)
        return 0;
    if (index == 0xFFFFFFFF)
        return (UINT)d->files.size();
    if (index >= d->files.size())
        return 0;
    const std::string& f = d->files[index];
    if (!buf)
        return (UINT)f.size();
    if (size == 0)
        return 0;
    UINT n = (UINT)std::min<size_t>(f.size(), size - 1);
    std::memcpy(buf, f.data(), n);
    buf[n] = 0;
    return n;
}

BOOL DragQueryPoint(HDROP d, POINT* pt)
{
    if (!d || !pt)
        return FALSE;
    *pt = d->pt;
    return TRUE;
}

void DragFinish(HDROP d)
{
    delete d;
}

void DragAcceptFiles(HWND h, BOOL accept)
{
    NXWindowHandle* w = NXWin(h);
    if (!w)
        return;
    if (accept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~WS_EX_ACCEPTFILES;
    if (w->widget)
        w->widget->setAcceptDrops(accept != FALSE);
}

BOOL NXTestDropFiles(HWND h, const char* const* paths, int x, int y)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || !paths || !(w->exStyle & WS_EX_ACCEPTFILES))
        return FALSE;
    std::vector<std::string> files;
    for (; *paths; ++paths)
        files.push_back(*paths);
    NXPostDrop(h, files, x, y);
    return TRUE;
}

// ============================================================================
// The window's own scroll bars
// ============================================================================
namespace {
const int kBarSize = 16;

// Sends WM_HSCROLL / WM_VSCROLL for a user action on a scroll bar; the bar moves only
// when the program sets its position, as on the original platform.
void scrollAction(NXWindowHandle* w, int which, int action)
{
    auto* bar = static_cast<QScrollBar*>(w->scroll[which].bar);
    UINT code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    HWND h = w->handle();
    int pos = code == SB_THUMBTRACK ? bar->sliderPosition() : w->scroll[which].pos;
    w->scroll[which].track = pos;
    NXDispatchQueued(h, which ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), 0);
    if (NXWin(h) && code != SB_THUMBTRACK)
        bar->setSliderPosition(w->scroll[which].pos);
}

void scrollReleased(NXWindowHandle* w, int which)
{
    auto* bar = static_cast<QScrollBar*>(w->scroll[which].bar);
    HWND h = w->handle();
    int pos = bar->sliderPosition();
    UINT msg = which ? WM_VSCROLL : WM_HSCROLL;
    NXDispatchQueued(h, msg, MAKEWPARAM(SB_THUMBPOSITION, (WORD)pos), 0);
    if (NXWin(h))
        NXDispatchQueued(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    if (NXWin(h))
        bar->setSliderPosition(w->scroll[which].pos);
}

NXWindowHandle::ScrollBar* barOf(HWND h, int which)
{
    NXWindowHandle* w = NXWin(h);
    if (w && which == SB_CTL)
        return NXScrollControlBar(w);
    if (!w || which < SB_HORZ || which > SB_VERT)
        return nullptr;
    return &w->scroll[which];
}
void refreshBar(HWND h, int which)
{
    if (which == SB_CTL)
        NXUpdateScrollControl(NXWin(h));
    else
        updateBar(NXWin(h), which);
}

void updateBar(NXWindowHandle* w, int which)
{
    NXWindowHandle::ScrollBar& s = w->scroll[which];
    if (!s.bar && s.shown && w->widget) {
        auto* bar = new QScrollBar(which ? Qt::Vertical : Qt::Horizontal, w->widget);
        bar->setTracking(false);
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, [w, which](int a) { scrollAction(w, which, a); });
        QObject::connect(bar, &QScrollBar::sliderReleased, bar, [w, which]() { scrollReleased(w, which); });
        s.bar = bar;
    }
    if (auto* bar = static_cast<QScrollBar*>(s.bar)) {
        QSignalBlocker block(bar);
        int top = std::max(s.min, s.max - std::max(s.page, 1) + 1);
        bar->setRange(s.min, top);
        bar->setPageStep(std::max(1, s.page));
        bar->setSliderPosition(s.pos);
        bar->setEnabled(s.max > s.min);
    }
    w->syncGeometry();
}
} // namespace

QSize NXWindowHandle::clientSize() const
{
    if (!widget)
        return QSize(0, 0);
    QSize s = widget->size();
    if (scroll[SB_VERT].visible())
        s.rwidth() = std::max(0, s.width() - kBarSize);
    if (scroll[SB_HORZ].visible())
        s.rheight() = std::max(0, s.height() - kBarSize);
    return s;
}

void NXWindowHandle::layoutScrollBars()
{
    QSize c = clientSize();
    for (int which = 0; which < 2; ++which) {
        QWidget* bar = scroll[which].bar;
        if (!bar)
            continue;
        bool vis = scroll[which].visible();
        if (vis) {
            if (which == SB_VERT)
                bar->setGeometry(c.width(), 0, kBarSize, c.height());
            else
                bar->setGeometry(0, c.height(), c.width(), kBarSize);
            bar->raise();
        }
        bar->setVisible(vis);
    }
}

int SetScrollInfo(HWND h, int which, const SCROLLINFO* si, BOOL)
{
    NXWindowHandle::ScrollBar* s = barOf(h, which);
    if (!s || !si)
        return 0;
    if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE)
        s->page = (int)std::min<UINT>(si->nPage, (UINT)(s->max - s->min + 1));
    if (si->fMask & SIF_POS)
        s->pos = si->nPos;
    s->disableNoScroll = (si->fMask & SIF_DISABLENOSCROLL) != 0;
    // The position stays within min .. max - page + 1.
    int top = std::max(s->min, s->max - std::max(s->page, 1) + 1);
    s->pos = std::clamp(s->pos, s->min, top);
    refreshBar(h, which);
    return s->pos;
}

BOOL GetScrollInfo(HWND h, int which, SCROLLINFO* si)
{
    NXWindowHandle::ScrollBar* s = barOf(h, which);
    if (!s || !si)
        return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
    }
    if (si->fMask & SIF_PAGE)
        si->nPage = (UINT)s->page;
    if (si->fMask & SIF_POS)
        si->nPos = s->pos;
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = s->track;
    return TRUE;
}

BOOL SetScrollRange(HWND h, int which, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    if (!barOf(h, which))
        return FALSE;
    SetScrollInfo(h, which, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND h, int which, int* minPos, int* maxPos)
{
    NXWindowHandle::ScrollBar* s = barOf(h, which);
    if (!s)
        return FALSE;
    if (minPos)
        *minPos = s->min;
    if (maxPos)
        *maxPos = s->max;
    return TRUE;
}

int SetScrollPos(HWND h, int which, int pos, BOOL redraw)
{
    NXWindowHandle::ScrollBar* s = barOf(h, which);
    if (!s)
        return 0;
    int old = s->pos;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(h, which, &si, redraw);
    return old;
}

int GetScrollPos(HWND h, int which)
{
    NXWindowHandle::ScrollBar* s = barOf(h, which);
    return s ? s->pos : 0;
}

BOOL ShowScrollBar(HWND h, int which, BOOL show)
{
    NXWindowHandle* w = NXWin(h);
    if (!w || which < SB_HORZ || which > SB_BOTH)
        return FALSE;
    for (int b = 0; b < 2; ++b) {
        if (which != SB_BOTH && which != b)
            continue;
        w->scroll[b].shown = show != FALSE;
        if (show)
            w->style |= b ? WS_VSCROLL : WS_HSCROLL;
        else
            w->style &= b ? ~(DWORD)WS_VSCROLL : ~(DWORD)WS_HSCROLL;
        updateBar(w, b);
        if (!NXWin(h))
            return TRUE;
    }
    return TRUE;
}

BOOL NXTestScrollBar(HWND h, int which, UINT code)
{
    NXWindowHandle::ScrollBar* s = barOf(h, which);
    if (!s || !s->bar || !s->visible())
        return FALSE;
    auto* bar = static_cast<QScrollBar*>(s->bar);
    switch (code) {
    case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    default: return FALSE;
    }
    return TRUE;
}

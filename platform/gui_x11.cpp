#include "platform/gui_x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The 32-bit values of a window's property (at most `count`).
std::vector<uint32_t> Values(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                             uint32_t count)
{
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, count), nullptr);
    if (r && r->format == 32 && r->type == type) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

}  // namespace

bool NXWindowManagerRunning()
{
    // A window manager that started once stays for the program's life as far as placing
    // windows goes; one that has not started yet is looked for again each time.
    static bool seen = false;
    if (seen)
        return true;
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    // The desktop standard's check: the root names a window that names itself.
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> child = Values(c, Root(c), check, XCB_ATOM_WINDOW, 1);
    if (child.size() != 1)
        return false;
    const std::vector<uint32_t> self = Values(c, child[0], check, XCB_ATOM_WINDOW, 1);
    seen = self.size() == 1 && self[0] == child[0];
    return seen;
}

std::optional<QMargins> NXRequestFrameExtents(QWidget* window, int maxMs)
{
    // A window manager that does not say it answers the request, or did not answer it
    // once, is not asked (again): each asking would wait for nothing.
    static bool unanswered = false;
    xcb_connection_t* c = Connection();
    if (!c || unanswered || !window || !window->isWindow() || !NXWindowManagerRunning())
        return std::nullopt;
    static const bool supported = [c] {
        const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        for (uint32_t a : Values(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096))
            if (a == request)
                return true;
        return false;
    }();
    if (!supported)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    auto read = [&]() -> std::optional<QMargins> {
        const std::vector<uint32_t> v = Values(c, id, extents, XCB_ATOM_CARDINAL, 4);
        if (v.size() != 4)
            return std::nullopt;
        return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));   // left, right, top, bottom
    };
    // The window manager writes the frame it would give the window, as the window's
    // properties stand now, into _NET_FRAME_EXTENTS.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    for (;;) {
        if (std::optional<QMargins> m = read())
            return m;
        if (std::chrono::steady_clock::now() >= end) {
            unanswered = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void NXAskForBorderOnly(QWidget* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window || !window->isWindow())
        return;
    // The window manager hints of the old desktop standard: flags, functions, decorations,
    // input mode, status. The functions the toolkit allowed stay.
    enum : uint32_t { kDecorationsGiven = 1u << 1, kBorder = 1u << 1 };
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t hints = Atom(c, "_MOTIF_WM_HINTS");
    std::vector<uint32_t> v = Values(c, id, hints, hints, 5);
    v.resize(5, 0);
    v[0] |= kDecorationsGiven;
    v[2] = kBorder;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hints, hints, 32, 5, v.data());
    xcb_flush(c);
}

namespace {

class CloseRequestWatch : public QAbstractNativeEventFilter {
public:
    explicit CloseRequestWatch(void (*onClose)(unsigned long)) : m_onClose(onClose) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !message)
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        xcb_connection_t* c = Connection();
        if (!c || cm->format != 32)
            return false;
        static const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), deleteWindow = Atom(c, "WM_DELETE_WINDOW");
        if (cm->type == protocols && cm->data.data32[0] == deleteWindow)
            m_onClose(cm->window);
        return false;   // the toolkit handles it as ever
    }

private:
    void (*m_onClose)(unsigned long);
};

}  // namespace

void NXWatchCloseRequests(void (*onClose)(unsigned long window))
{
    static bool installed = false;
    if (installed || !onClose || !QCoreApplication::instance() || !Connection())
        return;
    installed = true;
    QCoreApplication::instance()->installNativeEventFilter(new CloseRequestWatch(onClose));
}

#else

void NXWatchCloseRequests(void (*)(unsigned long)) {}
bool NXWindowManagerRunning() { return false; }
std::optional<QMargins> NXRequestFrameExtents(QWidget*, int) { return std::nullopt; }
void NXAskForBorderOnly(QWidget*) {}

#endif

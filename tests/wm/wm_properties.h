// What the window manager says of a window (its allowed actions, its state) and of the
// screen (its work area), read over an X connection of the test's own, and requests to it
// (unmaximise, minimise).
#pragma once
#include "tests/screenshot/xvfb_session.h"
#include "wm_session.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nxwm {

// What the window manager says of a window and of the screen, read over a connection of
// the test's own, and requests to it as a user's clicks on a title bar make them.
class WmProperties {
public:
    explicit WmProperties(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr))
    {
        if (Ok())
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~WmProperties()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    WmProperties(const WmProperties&) = delete;
    WmProperties& operator=(const WmProperties&) = delete;

    bool Ok() const { return m_conn && !xcb_connection_has_error(m_conn); }
    // The atoms of a list property (_NET_WM_ALLOWED_ACTIONS, _NET_WM_STATE) by name.
    std::set<std::string> Atoms(xcb_window_t w, const char* property)
    {
        std::set<std::string> names;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, w, Atom(property), XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0, n = xcb_get_property_value_length(r) / 4; i < n; ++i)
                names.insert(Name(v[i]));
        }
        std::free(r);
        return names;
    }

    // The window manager hints of the old desktop standard a window asks for
    // (_MOTIF_WM_HINTS: flags, functions, decorations, input mode, status); empty when none.
    std::vector<uint32_t> MotifHints(xcb_window_t w)
    {
        std::vector<uint32_t> out;
        const xcb_atom_t hints = Atom("_MOTIF_WM_HINTS");
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, w, hints, hints, 0, 5), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }

    // The work area of the first desktop (_NET_WORKAREA).
    std::optional<Rect> WorkArea()
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_conn, xcb_get_property(m_conn, 0, m_root, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
        std::optional<Rect> area;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            area = Rect{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
        }
        std::free(r);
        return area;
    }
    // Takes the maximised state away, as the title bar's maximise button does.
    void Unmaximise(xcb_window_t w)
    {
        ToRoot(w, Atom("_NET_WM_STATE"),
               {0 /* remove */, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1});
    }
    // Minimises the window, as the title bar's minimise button does.
    void Minimise(xcb_window_t w) { ToRoot(w, Atom("WM_CHANGE_STATE"), {3 /* iconic */, 0, 0, 0}); }


private:
    void ToRoot(xcb_window_t w, xcb_atom_t type, std::vector<uint32_t> data)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = type;
        for (size_t i = 0; i < data.size() && i < 5; ++i)
            ev.data.data32[i] = data[i];
        xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(m_conn);
    }
    xcb_atom_t Atom(const char* name) { return nxshot::InternAtom(m_conn, name); }
    std::string Name(xcb_atom_t a)
    {
        xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(m_conn, xcb_get_atom_name(m_conn, a), nullptr);
        std::string name = r ? std::string(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r))) : "";
        std::free(r);
        return name;
    }
    xcb_connection_t* m_conn;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

}  // namespace nxwm

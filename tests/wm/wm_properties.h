// What the window manager says of a window (its allowed actions, its state), read over
// an X connection of the test's own.
#pragma once
#include "tests/screenshot/xvfb_session.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace nxwm {

// What the window manager says of a window, read over a connection of the test's own.
class WmProperties {
public:
    explicit WmProperties(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr)) {}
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

private:
    xcb_atom_t Atom(const char* name) { return nxshot::InternAtom(m_conn, name); }
    std::string Name(xcb_atom_t a)
    {
        xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(m_conn, xcb_get_atom_name(m_conn, a), nullptr);
        std::string name = r ? std::string(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r))) : "";
        std::free(r);
        return name;
    }
    xcb_connection_t* m_conn;
};

}  // namespace nxwm

// A window manager that answers late: it shows a window asked for maximised first as an
// ordinary window, frames and sizes it seconds later, past the program's own wait for it,
// and only then says it is maximised. A move the program asks for in between takes the
// maximised state away again, as it does under a window manager that honours a client's
// move. The program's main window, shown maximised, stays maximised.
#include "wm_properties.h"
#include "wm_session.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace nxwm;

namespace {

// The stand-in window manager: no frames of its own (the client windows stay children of
// the root), frame extents of a 19-pixel title bar, the desktop standard's properties the
// program and the toolkit look for.
class LateWindowManager {
public:
    LateWindowManager(const std::string& display, milliseconds late, milliseconds moment)
        : m_c(xcb_connect(display.c_str(), nullptr)), m_late(late), m_moment(moment)
    {
    }
    ~LateWindowManager()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    LateWindowManager(const LateWindowManager&) = delete;
    LateWindowManager& operator=(const LateWindowManager&) = delete;

    // Manages windows until the process is ended.
    void Run()
    {
        if (!m_c || xcb_connection_has_error(m_c))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = m_screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* e =
                xcb_request_check(m_c, xcb_change_window_attributes_checked(m_c, m_root, XCB_CW_EVENT_MASK, &mask))) {
            std::free(e);
            return;   // another window manager runs
        }
        const xcb_window_t check = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, check, m_root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        SetWindows(check, "_NET_SUPPORTING_WM_CHECK", {check});
        SetWindows(m_root, "_NET_SUPPORTING_WM_CHECK", {check});
        std::vector<uint32_t> supported;
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT",
                                 "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"})
            supported.push_back(Atom(name));
        SetAtoms(m_root, "_NET_SUPPORTED", supported);
        UpdateClientList();
        xcb_flush(m_c);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                Handle(e);
                std::free(e);
            }
            if (xcb_connection_has_error(m_c))
                return;
            const auto now = Clock::now();
            for (auto due = m_extentsDue.begin(); due != m_extentsDue.end();) {
                if (now < due->second) {
                    ++due;
                    continue;
                }
                Client asked;   // (a window gone by now only makes an error no one reads)
                asked.id = due->first;
                asked.decorated = Decorated(asked.id);
                SetExtents(asked);
                due = m_extentsDue.erase(due);
            }
            for (Client& cl : m_clients) {
                if (cl.framedAt && now >= *cl.framedAt) {
                    cl.framedAt.reset();
                    SetExtents(cl);
                }
                if (cl.normalAt && now >= *cl.normalAt) {
                    // About to place the window, it reports it normal for a moment.
                    cl.normalAt.reset();
                    SetAtoms(cl.id, "_NET_WM_STATE", {});
                    cl.answerAt = now + m_moment;
                }
                if (cl.answerAt && now >= *cl.answerAt) {
                    cl.answerAt.reset();
                    Maximise(cl, false);
                    cl.stateAt = now + m_moment;
                }
                if (cl.stateAt && now >= *cl.stateAt) {
                    cl.stateAt.reset();
                    SetAtoms(cl.id, "_NET_WM_STATE",
                             {Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
                }
            }
            xcb_flush(m_c);
            std::this_thread::sleep_for(milliseconds(2));
        }
    }

private:
    struct Client {
        xcb_window_t id = XCB_WINDOW_NONE;
        bool decorated = true;
        bool maximised = false;
        Rect normal;                               // its place before it was maximised
        std::optional<Clock::time_point> framedAt;   // the frame of a window shown normal
        std::optional<Clock::time_point> normalAt;   // the late answer: first the normal state,
        std::optional<Clock::time_point> answerAt;   // then the frame and the size,
        std::optional<Clock::time_point> stateAt;    // then the maximised state
    };

    void Handle(xcb_generic_event_t* e)
    {
        switch (e->response_type & 0x7F) {
        case XCB_MAP_REQUEST: {
            const auto* ev = reinterpret_cast<xcb_map_request_event_t*>(e);
            Client* cl = Find(ev->window);
            if (!cl) {
                m_clients.push_back(Client{});
                cl = &m_clients.back();
                cl->id = ev->window;
                cl->decorated = Decorated(ev->window);
                cl->normal = Geometry(ev->window);
                const std::vector<uint32_t> state = Cardinals(ev->window, "_NET_WM_STATE", XCB_ATOM_ATOM);
                const bool wantsMaximised =
                    std::count(state.begin(), state.end(), Atom("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                    std::count(state.begin(), state.end(), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
                if (wantsMaximised)
                    cl->normalAt = Clock::now() + m_late;   // taken as asked; the answer comes later
                else
                    cl->framedAt = Clock::now() + m_moment;   // framed a moment after it shows
            }
            const uint32_t normalState[] = {1, XCB_WINDOW_NONE};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, ev->window, Atom("WM_STATE"), Atom("WM_STATE"), 32, 2,
                                normalState);
            xcb_map_window(m_c, ev->window);
            UpdateClientList();
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto* ev = reinterpret_cast<xcb_configure_request_event_t*>(e);
            Client* cl = Find(ev->window);
            Rect r = Geometry(ev->window);
            if (cl && cl->maximised && (ev->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y))) {
                // The client moves its maximised window: it is maximised no more.
                cl->maximised = false;
                cl->stateAt.reset();
                SetAtoms(cl->id, "_NET_WM_STATE", {});
                r = cl->normal;
            }
            if (ev->value_mask & XCB_CONFIG_WINDOW_X)
                r.x = ev->x;
            if (ev->value_mask & XCB_CONFIG_WINDOW_Y)
                r.y = ev->y;
            if ((ev->value_mask & XCB_CONFIG_WINDOW_WIDTH) && !(cl && cl->maximised))
                r.w = ev->width;
            if ((ev->value_mask & XCB_CONFIG_WINDOW_HEIGHT) && !(cl && cl->maximised))
                r.h = ev->height;
            Place(ev->window, r);
            if (ev->value_mask & XCB_CONFIG_WINDOW_STACK_MODE) {
                const uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(m_c, ev->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* ev = reinterpret_cast<xcb_client_message_event_t*>(e);
            Client* cl = Find(ev->window);
            if (ev->type == Atom("_NET_REQUEST_FRAME_EXTENTS")) {
                // Answered late too, with the rest of the answer.
                m_extentsDue.emplace_back(ev->window, Clock::now() + m_late + m_moment);
            } else if (ev->type == Atom("_NET_WM_STATE") && cl && !cl->normalAt && !cl->answerAt && !cl->stateAt) {
                const uint32_t action = ev->data.data32[0];   // 0 remove, 1 add, 2 toggle
                const bool maximise =
                    action == 1 || (action == 2 && !cl->maximised);
                if (ev->data.data32[1] == Atom("_NET_WM_STATE_MAXIMIZED_VERT") ||
                    ev->data.data32[1] == Atom("_NET_WM_STATE_MAXIMIZED_HORZ")) {
                    if (maximise && !cl->maximised) {
                        // Taken as asked; the answer (the frame too) comes later.
                        cl->framedAt.reset();
                        SetAtoms(cl->id, "_NET_WM_STATE",
                                 {Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
                        cl->normalAt = Clock::now() + m_late;
                    } else if (!maximise && cl->maximised) {
                        cl->maximised = false;
                        SetAtoms(cl->id, "_NET_WM_STATE", {});
                        Place(cl->id, cl->normal);
                    }
                }
            } else if (ev->type == Atom("_NET_ACTIVE_WINDOW") && cl) {
                SetWindows(m_root, "_NET_ACTIVE_WINDOW", {cl->id});
                xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, cl->id, XCB_CURRENT_TIME);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* ev = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
            Forget(ev->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* ev = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
            Forget(ev->window);
            break;
        }
        default: break;
        }
    }

    // Frames the window (its extents), sizes it to the screen below the title bar and,
    // when `state`, says at once that it is maximised.
    void Maximise(Client& cl, bool state)
    {
        cl.normal = Geometry(cl.id);
        cl.maximised = true;
        SetExtents(cl);
        Place(cl.id, {0, kTitle, m_screen->width_in_pixels, m_screen->height_in_pixels - kTitle});
        if (state)
            SetAtoms(cl.id, "_NET_WM_STATE",
                     {Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
    }
    void Place(xcb_window_t w, const Rect& r)
    {
        const uint32_t values[] = {uint32_t(r.x), uint32_t(r.y), uint32_t(std::max(1, r.w)), uint32_t(std::max(1, r.h))};
        xcb_configure_window(m_c, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        // The place as a window manager reports it (the client's place on the screen).
        xcb_configure_notify_event_t n{};
        n.response_type = XCB_CONFIGURE_NOTIFY;
        n.event = w;
        n.window = w;
        n.x = int16_t(r.x);
        n.y = int16_t(r.y);
        n.width = uint16_t(std::max(1, r.w));
        n.height = uint16_t(std::max(1, r.h));
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&n));
    }
    void SetExtents(const Client& cl)
    {
        const uint32_t top = cl.decorated ? kTitle : 0;
        const uint32_t extents[] = {0, 0, top, 0};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, cl.id, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4,
                            extents);
    }
    // Whether the window wants a frame (the toolkit's frameless windows say they do not).
    bool Decorated(xcb_window_t w)
    {
        const std::vector<uint32_t> motif = Cardinals(w, "_MOTIF_WM_HINTS", Atom("_MOTIF_WM_HINTS"));
        return !(motif.size() >= 3 && (motif[0] & 2) && motif[2] == 0);
    }
    void Forget(xcb_window_t w)
    {
        const auto it = std::find_if(m_clients.begin(), m_clients.end(), [w](const Client& c) { return c.id == w; });
        if (it == m_clients.end())
            return;
        m_clients.erase(it);
        UpdateClientList();
    }
    Client* Find(xcb_window_t w)
    {
        for (Client& c : m_clients)
            if (c.id == w)
                return &c;
        return nullptr;
    }
    Rect Geometry(xcb_window_t w)
    {
        Rect r;
        if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr)) {
            r = {g->x, g->y, g->width, g->height};
            std::free(g);
        }
        return r;
    }
    void UpdateClientList()
    {
        std::vector<uint32_t> ids;
        for (const Client& c : m_clients)
            ids.push_back(c.id);
        SetWindows(m_root, "_NET_CLIENT_LIST_STACKING", ids);
    }
    void SetWindows(xcb_window_t w, const char* property, const std::vector<uint32_t>& ids)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, Atom(property), XCB_ATOM_WINDOW, 32, uint32_t(ids.size()),
                            ids.data());
    }
    void SetAtoms(xcb_window_t w, const char* property, const std::vector<uint32_t>& atoms)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, Atom(property), XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                            atoms.data());
    }
    std::vector<uint32_t> Cardinals(xcb_window_t w, const char* property, xcb_atom_t type)
    {
        std::vector<uint32_t> out;
        if (xcb_get_property_reply_t* r =
                xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, Atom(property), type, 0, 64), nullptr)) {
            if (r->format == 32) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
                out.assign(v, v + xcb_get_property_value_length(r) / 4);
            }
            std::free(r);
        }
        return out;
    }
    xcb_atom_t Atom(const char* name) { return nxshot::InternAtom(m_c, name); }

    static constexpr int kTitle = 19;
    xcb_connection_t* m_c;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    milliseconds m_late, m_moment;
    std::vector<Client> m_clients;
    std::vector<std::pair<xcb_window_t, Clock::time_point>> m_extentsDue;   // frame extents asked for
};

}  // namespace

TEST(WindowManager, AMainWindowShownMaximisedStaysMaximisedWhenTheWindowManagerAnswersLate)
{
    // The answer begins six seconds after the window was shown, past the five the program
    // waits for it: the normal state, a third of a second later the frame and the size, a
    // third of a second after that the maximised state.
    const milliseconds late(6000), moment(300);
    Session s("nx-wm-late-");
    s.UseWindowManager([late, moment](const std::string& display) { LateWindowManager(display, late, moment).Run(); });
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=0\n", {}, false), "");
    ASSERT_TRUE(s.WaitFor([&] { return s.Main().has_value(); }, milliseconds(60000))) << s.Log();
    WmProperties wm(s.DisplayName());
    ASSERT_TRUE(wm.Ok());
    auto maximised = [&] {
        const std::optional<Window> main = s.Main();
        return main && main->client.w == s.ScreenWidth() &&
               wm.Atoms(main->id, "_NET_WM_STATE").count("_NET_WM_STATE_MAXIMIZED_HORZ") != 0;
    };
    // Maximised once the answer has come, and still so a while later.
    EXPECT_TRUE(s.WaitFor(maximised, late + milliseconds(60000))) << "the main window " << s.Main()->client;
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_TRUE(maximised()) << "the main window " << s.Main()->client;
    EXPECT_EQ(s.WaitForMain(), "");
}

// The panels' tooltips in the running program under the window manager: a tip goes when
// the pointer leaves its control, also for a window that relays nothing to the tip (the
// sky), and a tip stands wholly on the screen, also for a control at the screen's right
// edge. The panels stand in the two docked columns (left: Time, Location, Aim; right:
// Control Time, Track Aim, Control), all shown and tall.
#include "wm_session.h"

using namespace nxwm;

namespace {

const char* const kTwoColumns =
    "[Nimbolux 3]\nIntroduction=0\nShowTooltips=1\nAlignment=4 3 3 3 3\nSections=511 1 1 1\nHome=127 39 451 0 4\n";

// A control of a panel, at its place relative to the main window's client area (x from
// its left edge, or from its right edge when negative), and the tip it shows.
struct Control {
    const char* name;
    int x, y;
    const char* tip;
};

const Control kRunBackward{"Control Time's run-backward button", -105, 96, "Run time backward"};
const Control kRunForward{"Control Time's run-forward button", -20, 96, "Run time forward"};
const Control kTimeMode{"the Time panel's mode field", 75, 76, "Show the time as local, universal or Julian date"};

std::pair<int, int> At(const Window& main, const Control& c)
{
    return {c.x < 0 ? main.client.Right() + c.x : main.client.x + c.x, main.client.y + c.y};
}

std::string Property(xcb_connection_t* conn, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    std::string out;
    if (xcb_get_property_reply_t* r =
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, name, type, 0, 1024), nullptr)) {
        if (r->format == 8)
            out.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
    }
    return out;
}

// The shown tip window of that text, where it stands on the screen: a window the window
// manager does not manage (the screen's kind of tip window) or, failing that, one it
// manages (with its frame).
std::optional<Rect> ShownTip(Session& s, const std::string& text)
{
    std::optional<Rect> found;
    xcb_connection_t* conn = xcb_connect(s.DisplayName().c_str(), nullptr);
    if (conn && !xcb_connection_has_error(conn)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const xcb_atom_t utf8 = nxshot::InternAtom(conn, "UTF8_STRING"), netName = nxshot::InternAtom(conn, "_NET_WM_NAME");
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr)) {
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            for (int i = 0, n = xcb_query_tree_children_length(tree); i < n && !found; ++i) {
                xcb_get_window_attributes_reply_t* a =
                    xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, kids[i]), nullptr);
                const bool shown = a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(a);
                if (!shown || (Property(conn, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) != text &&
                               Property(conn, kids[i], netName, utf8) != text))
                    continue;
                if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, kids[i]), nullptr)) {
                    found = Rect{g->x, g->y, g->width, g->height};
                    std::free(g);
                }
            }
            std::free(tree);
        }
    }
    if (conn)
        xcb_disconnect(conn);
    if (!found)
        if (const std::optional<Window> managed = s.Find(text))
            found = managed->Frame();
    return found;
}

// Rests the pointer on the control (two moves, as a hand makes) and waits for its tip. A
// click in the sky shows its list of the objects under the pointer only when the
// double-click time has passed, and only where an object is: a list that comes after the
// click was dealt with holds the pointer, so it is closed and the pointer rests again.
std::optional<Rect> RestOn(Session& s, const Window& main, const Control& c)
{
    const auto [x, y] = At(main, c);
    std::optional<Rect> tip;
    bool resting = false;
    s.WaitFor(
        [&] {
            if (!s.Popups().empty()) {
                s.CloseMenus();
                resting = false;
            }
            if (!resting) {
                s.MoveMouse(x - 1, y);
                s.MoveMouse(x, y);
                resting = true;
            }
            return (tip = ShownTip(s, c.tip)).has_value();
        },
        milliseconds(60000));
    return tip;
}

bool TipGone(Session& s, const Control& c, milliseconds limit)
{
    return s.WaitFor([&] { return !ShownTip(s, c.tip); }, limit);
}

}  // namespace

TEST(WindowManager, APanelTipGoesWhenThePointerLeavesItsControl)
{
    struct Case {
        const Control* control;
        bool click;   // a click where the pointer went
    };
    const Case cases[] = {{&kRunBackward, false}, {&kTimeMode, true}, {&kRunForward, false}};
    Session s("tooltips_leave");
    ASSERT_EQ(StartDocked(s, kTwoColumns), "");
    NX_TAKE_WINDOW(main, s.Main());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control->name);
        s.MoveMouse(main.client.x + 960, main.client.y + 600);
        ASSERT_TRUE(RestOn(s, main, *k.control).has_value()) << "no tip \"" << k.control->tip << "\"";
        // Into the sky, which relays nothing to the panels' tip.
        s.MoveMouse(main.client.x + 900, main.client.y + 500);
        s.MoveMouse(main.client.x + 960, main.client.y + 600);
        if (k.click)
            s.Click(main.client.x + 960, main.client.y + 600);
        EXPECT_TRUE(TipGone(s, *k.control, milliseconds(60000))) << "the tip stays";
        if (k.click)
            s.CloseMenus();   // the click's list of the objects under the pointer
        // Back on the control, the tip comes again.
        EXPECT_TRUE(RestOn(s, main, *k.control).has_value()) << "no tip on coming back";
    }
}

TEST(WindowManager, APanelTipStandsWhollyOnTheScreen)
{
    Session s("tooltips_edge");
    ASSERT_EQ(StartDocked(s, kTwoColumns), "");
    NX_TAKE_WINDOW(main, s.Main());
    for (const Control* c : {&kRunBackward, &kRunForward, &kTimeMode}) {
        SCOPED_TRACE(c->name);
        s.MoveMouse(main.client.x + 960, main.client.y + 600);
        TipGone(s, *c, milliseconds(3000));
        ASSERT_TRUE(RestOn(s, main, *c).has_value()) << "no tip \"" << c->tip << "\"";
        s.Settle(milliseconds(1000));
        const std::optional<Rect> tip = ShownTip(s, c->tip);
        ASSERT_TRUE(tip.has_value()) << "the tip went by itself";
        const Rect r = *tip;
        EXPECT_GE(r.x, 0) << r;
        EXPECT_LE(r.Right(), s.ScreenWidth()) << r;
        EXPECT_GE(r.y, 0) << r;
        EXPECT_LE(r.Bottom(), s.ScreenHeight()) << r;
        // Below the pointer, where the eye is.
        EXPECT_GT(r.y, At(main, *c).second) << r;
    }
}

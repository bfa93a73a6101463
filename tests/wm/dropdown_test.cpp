// The time-zone drop-down list of the Preferences dialog under the window manager at
// 1920 x 1080: wherever the dialog stands, the list opens whole on the screen, below the
// zone field, or above it when there is no room below, moved in from the screen's edges.
#include "wm_session.h"

using namespace nxwm;

namespace {

// Asks the window manager to move a window's frame to (x, y), as a pager does (the source
// of the request: 2, a user's tool).
void MoveFrame(const std::string& display, xcb_window_t w, int x, int y)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (c && !xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = nxshot::InternAtom(c, "_NET_MOVERESIZE_WINDOW");
        // Static gravity would place the client; north-west (1) places the frame.
        ev.data.data32[0] = 1u | 1u << 8 | 1u << 9 | 2u << 12;
        ev.data.data32[1] = uint32_t(x);
        ev.data.data32[2] = uint32_t(y);
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
    }
    if (c)
        xcb_disconnect(c);
}

}  // namespace

TEST(WindowManager, TheZoneDropDownListOpensOnTheScreenBesideItsField)
{
    Session s("nx-wm-dropdown-");
    ASSERT_EQ(s.Start(), "");
    // The zone is the system's until its box is cleared.
    const std::optional<Window> opened = OpenPreferencesWithItsOwnZone(s);
    ASSERT_TRUE(opened) << "no Preferences dialog";
    const Window placed = *opened;
    const Rect well = TemplateControl(kPreferencesDialog, kPreferencesZoneWell);
    ASSERT_GT(well.w, 0);
    const int sw = s.ScreenWidth(), sh = s.ScreenHeight();

    // Where the dialog's frame is moved to (the window manager's own place first), as a
    // user may drag it: against an edge of the screen, or partly past it.
    const struct {
        const char* where;
        int x, y;
    } kPlaces[] = {
        {"where the window manager placed it", placed.Frame().x, placed.Frame().y},
        {"at the screen's left edge", 0, 200},
        {"partly past the left edge", -150, 200},
        {"partly past the right edge, its arrow still on the screen", sw + 5 - (well.Right() + placed.left), 200},
        {"low, the zone field near the screen's bottom", 700, sh - 40 - (well.Bottom() + placed.top)},
        {"in the bottom left corner, partly past both edges", -120, sh - 20 - (well.Bottom() + placed.top)},
    };
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(place.where);
        ASSERT_TRUE(s.WaitFor(
            [&] {
                const std::optional<Window> now = s.Find("Preferences");
                if (now && now->Frame().x == place.x && now->Frame().y == place.y)
                    return true;
                MoveFrame(s.DisplayName(), placed.id, place.x, place.y);
                return false;
            },
            milliseconds(60000)))
            << "the window manager did not move the dialog: " << (s.Find("Preferences") ? s.Find("Preferences")->Frame() : Rect{});
        s.Settle();
        NX_TAKE_WINDOW(prefs, s.Find("Preferences"));
        const Rect field{prefs.client.x + well.x, prefs.client.y + well.y, well.w, well.h};

        // A real click on the field's drop-down arrow (18 wide, 2 inside the well's right edge).
        const std::vector<Window> before = s.Windows();
        s.Click(field.Right() - 11, field.y + field.h / 2);
        std::optional<Window> list = WaitForNewWindow(s, before, milliseconds(60000));
        ASSERT_TRUE(list) << "the zone list did not open; the field at " << field;
        s.Settle();
        for (const Window& w : s.Windows())
            if (w.id == list->id)
                list = w;
        const Rect r = list->Frame();
        s.Keep(s.Capture({0, 0, sw, sh}), "dropdown");

        EXPECT_GE(r.x, 0) << r << " the field at " << field;
        EXPECT_GE(r.y, 0) << r << " the field at " << field;
        EXPECT_LE(r.Right(), sw) << r << " the field at " << field;
        EXPECT_LE(r.Bottom(), sh) << r << " the field at " << field;
        // Below the field where it fits, else above it.
        if (field.Bottom() + r.h <= sh)
            EXPECT_EQ(r.y, field.Bottom()) << r << " not below the field at " << field;
        else
            EXPECT_EQ(r.Bottom(), field.y) << r << " not above the field at " << field;
        // Its right edge that of the field, unless that takes it past an edge: it then
        // stands against that edge.
        if (field.Right() - r.w >= 0 && field.Right() <= sw)
            EXPECT_EQ(r.Right(), field.Right()) << r << " the field at " << field;
        else
            EXPECT_TRUE(r.x == 0 || r.Right() == sw) << r << " the field at " << field;

        // Escape closes it, choosing nothing.
        s.Key("Escape");
        ASSERT_TRUE(s.WaitFor([&] { return s.StackIndex(list->id) < 0; }, milliseconds(60000)))
            << "the list stayed open";
        s.Settle();
        ASSERT_TRUE(s.Find("Preferences")) << "Escape closed the dialog";
    }
}

// The program's windows under a modal dialog or message box at 1920 x 1080: the window
// manager's close of the main window or of any window it owns is refused, the modal window
// comes to the front and the program runs on with its main window; ephemerides opened from
// an object's information window hold the main window too; and windows without minimise
// and maximise buttons in their style ask the window manager for none.
#include "wm_properties.h"
#include "wm_session.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace nxwm;

namespace {

// Waits for the window that `open` makes (the newest new one).
std::optional<Window> OpenWindow(Session& s, const std::function<void()>& open)
{
    const std::vector<Window> before = s.Windows();
    open();
    const std::optional<Window> made = WaitForNewWindow(s, before, milliseconds(60000));
    if (made)
        s.Settle();
    return made;
}

// Starts the program and opens a file that is no settings file with File > Open Settings
// (Ctrl+O): `box` is the box the program says so in.
void OpenBadSettingsBox(Session& s, std::optional<Window>& box)
{
    const fs::path bad = s.Dir() / "bad.NX3";
    std::ofstream(bad) << "not a settings file";
    ASSERT_EQ(s.Start(), "");
    ASSERT_TRUE(s.WaitForWindow("Home"));
    s.Key("ctrl+o");
    ASSERT_TRUE(s.WaitFor([&] { return NewWindows(s, {}).size() > 3; }, milliseconds(60000)))
        << "no file dialog";
    s.Settle();
    box = OpenWindow(s, [&] {
        s.Type(bad.string());
        s.Key("Return");
    });
    ASSERT_TRUE(box) << "no box\n" << s.Log();
    ASSERT_EQ(box->title, "Nimbolux 3");
}

// A point of the client area of `w` that no window above it covers; none when it is all
// covered.
std::optional<std::pair<int, int>> FreePoint(Session& s, const Window& w)
{
    std::vector<Window> above;
    bool seen = false;
    for (const Window& o : s.Windows()) {
        if (seen)
            above.push_back(o);
        seen |= o.id == w.id;
    }
    for (int y = w.client.Bottom() - 6; y > w.client.y + 4; y -= 12)
        for (int x = w.client.Right() - 6; x > w.client.x + 4; x -= 12)
            if (std::none_of(above.begin(), above.end(), [&](const Window& o) { return o.Frame().Contains(x, y); }))
                return std::make_pair(x, y);
    return std::nullopt;
}

// Each window of the program but the modal one, first brought to the front (or given the
// focus) by a click as a user would, is closed through the window manager: the close is
// refused, the modal window comes to the front with the focus, and the program runs on
// with its main window.
void CloseEveryOtherWindowUnder(Session& s, const Window& modal)
{
    for (const Window& w : s.Windows()) {
        if (w.id == modal.id)
            continue;
        SCOPED_TRACE("the close of \"" + w.title + "\" " + std::to_string(w.client.w) + "x" +
                     std::to_string(w.client.h));
        if (const std::optional<std::pair<int, int>> at = FreePoint(s, w)) {
            s.Click(at->first, at->second);
            s.Settle();
        }
        s.Close(w.id);
        const bool front = s.WaitFor(
            [&] {
                const std::vector<Window> all = s.Windows();
                return s.ActiveWindow() == modal.id && !all.empty() && all.back().id == modal.id;
            },
            milliseconds(60000));
        s.Settle();
        ASSERT_FALSE(s.ProgramEnded()) << "the program ended, status " << s.ProgramStatus() << "\n" << s.Log();
        ASSERT_TRUE(s.Main()) << "the main window went";
        EXPECT_GE(s.StackIndex(w.id), 0) << "the window was closed";
        ASSERT_GE(s.StackIndex(modal.id), 0) << "the modal window went";
        EXPECT_TRUE(front) << "the modal window is not in front with the focus (active " << s.ActiveWindow() << ", "
                           << modal.id << ")";
    }
}

// A window of another program, made on the X server by the test, that the window manager
// makes the active one when asked (as a pager or task bar asks).
class ForeignWindow {
public:
    explicit ForeignWindow(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr))
    {
        if (!m_conn || xcb_connection_has_error(m_conn))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        id = xcb_generate_id(m_conn);
        const uint32_t values[] = {m_screen->white_pixel};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, id, m_screen->root, 1200, 500, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const std::string title = "another program";
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(title.size()), title.data());
        xcb_map_window(m_conn, id);
        xcb_flush(m_conn);
    }
    ~ForeignWindow()
    {
        if (m_conn) {
            if (id != XCB_WINDOW_NONE)
                xcb_destroy_window(m_conn, id);
            xcb_flush(m_conn);
            xcb_disconnect(m_conn);
        }
    }
    void Activate()
    {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
        if (!atom)
            return;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = id;
        ev.type = atom->atom;
        ev.data.data32[0] = 2;   // asked by a pager: the user's own wish
        ev.data.data32[1] = XCB_CURRENT_TIME;
        std::free(atom);
        xcb_send_event(m_conn, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(m_conn);
    }
    xcb_window_t id = XCB_WINDOW_NONE;

private:
    xcb_connection_t* m_conn;
    xcb_screen_t* m_screen = nullptr;
};

}  // namespace

TEST(WindowManager, UnderTheFilterBoxAndPreferencesTheCloseOfEveryOtherWindowIsRefused)
{
    const struct {
        const char* keys;
        const char* title;
    } dialogs[] = {{"ctrl+d", "Filters"}, {"ctrl+a", "Preferences"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        Session s("nx-wm-modalstate-");
        ASSERT_EQ(s.Start(), "");
        ASSERT_TRUE(s.WaitForWindow("Home"));
        // A book too (Information > Photo Gallery), owned by the main window as Home is.
        s.Key("alt+i");
        s.Key("p");
        ASSERT_TRUE(s.WaitForWindow("Photo Gallery"));
        s.Settle();
        const std::optional<Window> dialog = OpenWindow(s, [&] { s.Key(d.keys); });
        ASSERT_TRUE(dialog) << "the dialog did not open";
        ASSERT_EQ(dialog->title.rfind(d.title, 0), 0u) << dialog->title;
        CloseEveryOtherWindowUnder(s, *dialog);
        // The dialog closes as usual, and then the main window's close ends the program.
        s.Key("Escape");
        EXPECT_TRUE(s.WaitUntilGone(d.title)) << "the dialog did not close";
        s.Settle();
        NX_TAKE_WINDOW(main, s.Main());
        s.Close(main.id);
        EXPECT_TRUE(s.WaitFor([&] { return s.ProgramEnded(); }, milliseconds(60000))) << "the program did not end";
    }
}

TEST(WindowManager, UnderAMessageBoxTheCloseOfEveryOtherWindowIsRefused)
{
    // File > Open Settings (Ctrl+O) with a file that is no settings file: the program says
    // so in a box over its main window, the panels and Home.
    Session s("nx-wm-modalbox-");
    std::optional<Window> box;
    ASSERT_NO_FATAL_FAILURE(OpenBadSettingsBox(s, box));
    CloseEveryOtherWindowUnder(s, *box);
    WmProperties wm(s.DisplayName());
    ASSERT_TRUE(wm.Ok());
    // The box keeps its size and offers no maximising.
    EXPECT_FALSE(wm.Atoms(box->id, "_NET_WM_ALLOWED_ACTIONS").count("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(box->id) < 0; }, milliseconds(60000))) << "the box stayed";
    s.Settle();
    EXPECT_TRUE(s.Main().has_value());
    EXPECT_FALSE(s.ProgramEnded());
}

TEST(WindowManager, EphemeridesOpenedFromAnInformationWindowHoldEveryWindowOfTheProgram)
{
    Session s("nx-wm-infoephem-");
    ASSERT_EQ(s.Start(), "");
    // The Sun's information window, through Find (Ctrl+F): "Information on Sun", the
    // third link from the end.
    s.Key("ctrl+f");
    ASSERT_TRUE(s.WaitForWindow("Find"));
    s.Settle();
    NX_TAKE_WINDOW(find, s.Find("Find"));
    s.Type("Sun");
    const Rect& c = find.client;
    s.Click(c.x + 391, c.y + 313);   // List Links
    s.Settle();
    s.Click(c.x + 395, c.y + 103);   // the first link
    s.Key("End Up Up");
    s.Click(c.x + 415, c.y + 365);   // OK
    ASSERT_TRUE(s.WaitForWindow("Object info"));
    s.Settle();
    NX_TAKE_WINDOW(info, s.Find("Object info"));
    // Its Ephemerides button (template 363, control 7).
    const auto [ex, ey] = TemplateControlCentre(363, 7);
    const std::optional<Window> ephemerides = OpenWindow(s, [&] { s.Click(info.client.x + ex, info.client.y + ey); });
    ASSERT_TRUE(ephemerides) << "the ephemerides did not open";
    ASSERT_EQ(ephemerides->transientFor, info.id) << ephemerides->title;
    // A click in the sky picks nothing while they run: both windows stay.
    NX_TAKE_WINDOW(main, s.Main());
    s.Click(main.client.Right() - 300, main.client.Bottom() - 300);
    s.Settle();
    EXPECT_GE(s.StackIndex(ephemerides->id), 0) << "a pick in the sky closed the ephemerides";
    EXPECT_GE(s.StackIndex(info.id), 0) << "a pick in the sky closed the information window";
    CloseEveryOtherWindowUnder(s, *ephemerides);
    // Closed, they give the information window back.
    s.Key("Escape");
    EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(ephemerides->id) < 0; }, milliseconds(60000)));
    s.Settle();
    EXPECT_GE(s.StackIndex(info.id), 0);
    EXPECT_FALSE(s.ProgramEnded());
}

TEST(WindowManager, WindowsAskForTheTitleBarButtonsOfTheirStyleOnly)
{
    Session s("nx-wm-buttons-");
    // The start screen: a dialog of its own on the desktop, owned by no shown window.
    ASSERT_EQ(s.Start("[Nimbolux 3]\nIntroduction=1\n", {}, false), "");
    WmProperties wm(s.DisplayName());
    ASSERT_TRUE(wm.Ok());
    // The logo plays first, then the start screen waits for the user: both 640 x 480. The
    // start screen is the second of them; the logo may linger a while above it.
    std::vector<xcb_window_t> shows;
    ASSERT_TRUE(s.WaitFor(
        [&] {
            for (const Window& w : s.Windows())
                if (w.title == "Nimbolux 3" && w.client.w == 640 && w.top > 0 &&
                    std::find(shows.begin(), shows.end(), w.id) == shows.end())
                    shows.push_back(w.id);
            return shows.size() >= 2;
        },
        milliseconds(60000)))
        << s.Log();
    auto shown = [&](xcb_window_t id) -> std::optional<Window> {
        for (const Window& w : s.Windows())
            if (w.id == id)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(s.WaitFor([&] { return !shown(shows[0]); }, milliseconds(60000))) << "the logo stays";
    const std::optional<Window> start = s.WaitForCentredShow(shows[1]);
    ASSERT_TRUE(start) << "the start screen did not come to the middle of the screen";
    ASSERT_EQ(start->client.w, 640);
    // The old desktop standard's hints: functions (minimise 8, maximise 16) and decorations
    // (minimise 32, maximise 64) when their flags (1, 2) say they are given.
    enum : uint32_t { kFunctions = 1, kDecorations = 2, kMinimise = 8, kMaximise = 16, kMinBox = 32, kMaxBox = 64 };
    auto buttons = [&](xcb_window_t id) {
        const std::vector<uint32_t> v = wm.MotifHints(id);
        std::set<std::string> out;
        if (v.size() < 3)
            return std::set<std::string>{"no hints"};
        // Functions not given, or given as "all but" (bit 0), allow every one.
        const bool allFunctions = !(v[0] & kFunctions) || (v[1] & 1);
        const bool allDecorations = !(v[0] & kDecorations) || (v[2] & 1);
        if ((allFunctions != bool(v[1] & kMinimise)) || (allDecorations != bool(v[2] & kMinBox)))
            out.insert("minimise");
        if ((allFunctions != bool(v[1] & kMaximise)) || (allDecorations != bool(v[2] & kMaxBox)))
            out.insert("maximise");
        return out;
    };
    EXPECT_EQ(buttons(start->id), std::set<std::string>{}) << "the start screen";
    // The main window has both; Preferences, a dialog owned by it, neither, and no
    // maximising where the window manager is concerned (it keeps its size).
    s.Settle();
    s.Click(start->client.x + 558, start->client.y + 443);   // Main program
    ASSERT_EQ(s.WaitForMain(), "");
    NX_TAKE_WINDOW(main, s.Main());
    EXPECT_EQ(buttons(main.id), (std::set<std::string>{"maximise", "minimise"})) << "the main window";
    s.Key("ctrl+a");
    ASSERT_TRUE(s.WaitForWindow("Preferences"));
    s.Settle();
    NX_TAKE_WINDOW(prefs, s.Find("Preferences"));
    EXPECT_EQ(buttons(prefs.id), std::set<std::string>{}) << "Preferences";
    EXPECT_FALSE(wm.Atoms(prefs.id, "_NET_WM_ALLOWED_ACTIONS").count("_NET_WM_ACTION_MAXIMIZE_HORZ"));
}

TEST(WindowManager, UnderAMessageBoxARefusedCloseBringsTheBoxBackFromBehindAnotherProgram)
{
    // The box holds the toolkit's own modal loop, which drops the close events of the
    // windows it blocks: the window manager's request is all the program sees. Before each
    // close another program's window is the active one, so that only the program can bring
    // its box back to the front.
    Session s("nx-wm-modalboxother-");
    std::optional<Window> box;
    ASSERT_NO_FATAL_FAILURE(OpenBadSettingsBox(s, box));
    const std::vector<Window> program = s.Windows();
    ForeignWindow other(s.DisplayName());
    ASSERT_NE(other.id, xcb_window_t(XCB_WINDOW_NONE));
    ASSERT_TRUE(s.WaitForWindow("another program")) << "the other program's window was not managed";
    for (const Window& w : program) {
        if (w.id == box->id)
            continue;
        SCOPED_TRACE("the close of \"" + w.title + "\"");
        other.Activate();
        ASSERT_TRUE(s.WaitFor([&] { return s.ActiveWindow() == other.id; }, milliseconds(60000)))
            << "the other program's window did not become the active one";
        s.Settle();
        s.Close(w.id);
        EXPECT_TRUE(s.WaitFor(
            [&] {
                const std::vector<Window> all = s.Windows();
                return s.ActiveWindow() == box->id && !all.empty() && all.back().id == box->id;
            },
            milliseconds(60000)))
            << "the box is not in front with the focus";
        s.Settle();
        EXPECT_GE(s.StackIndex(w.id), 0) << "the window was closed";
        ASSERT_FALSE(s.ProgramEnded()) << "the program ended";
    }
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor([&] { return s.StackIndex(box->id) < 0; }, milliseconds(60000))) << "the box stayed";
}

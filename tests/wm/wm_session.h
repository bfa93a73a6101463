// The running program under a real window manager: a virtual X server with openbox, the
// program started in folders of its own, keys and clicks sent as the X server's own input
// (XTest, through xdotool), and what the window manager and the screen show read back:
// the managed windows with their client rectangles and frames, their stacking, the menus'
// pop-up windows and the pixels on the screen.
#pragma once
#include "platform/core_dlgtemplate.h"
#include "platform/doc_dialog.h"
#include "platform/windows.h"
#include "tests/screenshot/xvfb_session.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef NX_WM_WAIT_SCALE
#define NX_WM_WAIT_SCALE 1
#endif

namespace nxwm {

inline constexpr int kWaitScale = NX_WM_WAIT_SCALE;

using nxshot::Child;
using nxshot::Picture;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Intersects(const Rect& o) const { return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom(); }
    bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// A top-level window the window manager manages.
struct Window {
    xcb_window_t id = XCB_WINDOW_NONE;
    std::string title;
    Rect client;                        // the client area on the screen
    int left = 0, right = 0, top = 0, bottom = 0;   // the frame around it
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    bool fullScreen = false;
    Rect Frame() const { return {client.x - left, client.y - top, client.w + left + right, client.h + top + bottom}; }
};

// Declares `name`, the window the session `s` finds by `lookup` (s.Main(), s.Column(),
// s.Find(...)), waiting up to a minute for it (a new layout may take a window away a
// moment, longer on a loaded machine); the test stops with a failure when none is found.
#define NX_TAKE_WINDOW(name, lookup)                                                              \
    std::optional<Window> name##Found;                                                            \
    ASSERT_TRUE(s.WaitFor([&] { return (name##Found = (lookup)).has_value(); }, milliseconds(60000))) \
        << #lookup " found no window";                                                            \
    const Window name = *name##Found

// One of the program's override-redirect windows: menus and their submenus.
struct Popup {
    xcb_window_t id = XCB_WINDOW_NONE;
    Rect rect;
};

// Rows of a menu's picture: the items are the bands of rows that differ from the menu's
// background (its most common colour) and are higher than a separator's line.
inline std::vector<std::pair<int, int>> MenuBands(const Picture& p)
{
    std::vector<std::pair<int, int>> bands;
    if (p.pixels.empty())
        return bands;
    std::vector<uint32_t> sorted(p.pixels);
    std::sort(sorted.begin(), sorted.end());
    uint32_t background = sorted[0];
    size_t best = 0;
    for (size_t i = 0, j; i < sorted.size(); i = j) {
        for (j = i; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
        }
        if (j - i > best) {
            best = j - i;
            background = sorted[i];
        }
    }
    auto differs = [background](uint32_t v) {
        const int dr = int(v >> 16 & 0xFF) - int(background >> 16 & 0xFF);
        const int dg = int(v >> 8 & 0xFF) - int(background >> 8 & 0xFF);
        const int db = int(v & 0xFF) - int(background & 0xFF);
        return std::abs(dr) + std::abs(dg) + std::abs(db) > 90;
    };
    // The frame's own lines at the edges are left out.
    const int margin = 4;
    int start = -1;
    for (int y = margin; y <= p.height - margin; ++y) {
        bool marked = false;
        for (int x = margin; y < p.height - margin && x < p.width - margin && !marked; ++x)
            marked = differs(p.pixels[size_t(y) * p.width + x]);
        if (marked && start < 0)
            start = y;
        if (!marked && start >= 0) {
            if (y - start >= 6)
                bands.emplace_back(start, y);
            start = -1;
        }
    }
    return bands;
}

// The centres of the menu titles on the bar: runs of columns with marks (letters) apart
// from the bar's colour, split by gaps of at least 8 columns.
inline std::vector<int> TitleCentres(const Picture& bar)
{
    std::vector<int> centres;
    if (bar.width <= 0 || bar.height <= 0 || bar.pixels.size() < size_t(bar.width) * size_t(bar.height))
        return centres;   // nothing captured
    const uint32_t background = bar.pixels[size_t(bar.height / 2) * bar.width + bar.width - 1];
    int start = -1, last = -100;
    for (int x = 0; x < bar.width; ++x) {
        bool marked = false;
        for (int y = 2; y < bar.height - 2 && !marked; ++y) {
            const uint32_t v = bar.pixels[size_t(y) * bar.width + x];
            marked = std::abs(int(v & 0xFF) - int(background & 0xFF)) > 80;
        }
        if (!marked)
            continue;
        if (x - last >= 8) {
            if (start >= 0)
                centres.push_back((start + last) / 2);
            start = x;
        }
        last = x;
    }
    if (start >= 0)
        centres.push_back((start + last) / 2);
    return centres;
}

// The client size of a dialog template: dialog units of 2 pixels each way (the design's
// base units, 8 x 16).
inline std::pair<int, int> TemplateSize(int id)
{
    NXDlgTemplate t;
    if (!NXFindDialogTemplate(MAKEINTRESOURCE(id), t))
        return {-1, -1};
    RECT r{0, 0, t.cx, t.cy};
    MapDialogRect(nullptr, &r);
    return {int(r.right), int(r.bottom)};
}

// The rectangle of a control of a dialog template, in pixels of the dialog's client area;
// empty when the template or the control is not there.
inline Rect TemplateControl(int dialog, int control)
{
    NXDlgTemplate t;
    if (NXFindDialogTemplate(MAKEINTRESOURCE(dialog), t))
        for (const NXDlgItem& item : t.items)
            if (item.id == control) {
                RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
                MapDialogRect(nullptr, &r);
                return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
            }
    return {};
}

// The centre of a control of a dialog template, in pixels of the dialog's client area.
inline std::pair<int, int> TemplateControlCentre(int dialog, int control)
{
    const Rect r = TemplateControl(dialog, control);
    if (r.w == 0 && r.h == 0)
        return {-1, -1};
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The program the tier starts: the build's, or NX_TEST_PROGRAM when that names one (a
// copy of the built program that another build running meanwhile cannot replace, in a
// folder of links to the build's data but for a copy of Default.NX3, so that no save of
// the settings can reach the build's own file).
inline std::string ProgramPath()
{
    const char* chosen = std::getenv("NX_TEST_PROGRAM");
    return chosen && *chosen == '/' ? std::string(chosen) : std::string(NX_PROGRAM);
}

// The program's folder, where it runs (the build's folder for the build's program): it
// finds its data and its default settings there.
inline std::string ProgramFolder() { return fs::path(ProgramPath()).parent_path().string(); }

class Session {
public:
    explicit Session(const std::string& name) : m_dir(name) {}
    ~Session()
    {
        m_program.End();
        m_wm.End();
        if (m_conn)
            xcb_disconnect(m_conn);
        m_server.End();
    }

    const fs::path& Dir() const { return m_dir.path; }
    const std::string& DisplayName() const { return m_display; }

    // Starts the X server (1920 x 1080 unless UseScreen says otherwise), openbox and the
    // program with `ini` as its TOLVAR.INI (the start screen skipped unless it says
    // otherwise) and, unless told not to, waits for the main window, maximised, and the
    // panels' column; "" when all is up, else why not.
    std::string Start(const std::string& ini = "", const std::vector<std::string>& args = {}, bool waitForMain = true)
    {
        const std::string xvfb = nxshot::FindOnPath("Xvfb"), openbox = nxshot::FindOnPath("openbox"),
                          xdotool = nxshot::FindOnPath("xdotool");
        // The tier needs these; the set-up installs them.
        if (xvfb.empty())
            return "Xvfb is not installed (Debian package xvfb; make test installs it)";
        if (openbox.empty())
            return "openbox is not installed (Debian package openbox; make test installs it)";
        if (xdotool.empty())
            return "xdotool is not installed (Debian package xdotool; make test installs it)";
        m_xdotool = xdotool;
        fs::create_directories(Dir() / "config" / "nimbolux");
        if (!ini.empty())
            std::ofstream(Dir() / "config" / "nimbolux" / "TOLVAR.INI") << ini;
        const std::string number = nxshot::StartServer(xvfb, m_server, Dir() / "xvfb.log", m_screenSize.c_str());
        if (number.empty())
            return "Xvfb did not start: " + nxshot::ReadText(Dir() / "xvfb.log");
        m_display = ":" + number;
        m_conn = xcb_connect(m_display.c_str(), nullptr);
        if (!m_conn || xcb_connection_has_error(m_conn))
            return "no connection to the X server " + m_display;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        if (m_standIn) {
            // A window manager of the test's own, in a process of its own.
            m_wm.pid = ::fork();
            if (m_wm.pid == 0) {
                m_standIn(m_display);
                ::_exit(0);
            }
        } else {
            m_wm.pid = nxshot::Start({openbox, "--sm-disable"}, {"DISPLAY=" + m_display}, Dir().string(),
                                     (Dir() / "openbox.log").string());
        }
        if (!WaitFor([&] { return WindowManagerUp(); }, milliseconds(60000)))
            return "openbox did not start: " + nxshot::ReadText(Dir() / "openbox.log");
        std::vector<std::string> argv{m_programPath};
        argv.insert(argv.end(), args.begin(), args.end());
        m_program.pid = nxshot::Start(argv,
                                      {"DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb",
                                       "XDG_CONFIG_HOME=" + (Dir() / "config").string()},
                                      ProgramFolder(), (Dir() / "program.log").string());
        if (m_program.pid <= 0)
            return "the program did not start";
        if (m_holdWindowManager.count() > 0) {
            // The start-up logo (640 x 480) plays first; the moment it is gone the main
            // window is about to be shown: the window manager then stops for a while, as a
            // busy one does.
            bool seen = false;
            const auto end = Clock::now() + milliseconds(30000);
            while (Clock::now() < end && !ProgramEnded()) {
                bool logo = false;
                for (const Window& w : Windows())
                    logo |= w.title == "Nimbolux 3" && w.client.w == 640;
                if (seen && !logo)
                    break;
                seen |= logo;
                std::this_thread::sleep_for(milliseconds(2));
            }
            ::kill(m_wm.pid, SIGSTOP);
            const auto held = Clock::now();
            if (m_whileHeld)
                m_whileHeld();
            std::this_thread::sleep_until(held + m_holdWindowManager);
            ::kill(m_wm.pid, SIGCONT);
        }
        return waitForMain ? WaitForMain() : std::string();
    }

    // Waits for the main window, maximised, and the panels' column; "" when they are up,
    // else why not.
    std::string WaitForMain()
    {
        const bool up = WaitFor(
            [&] {
                const std::optional<Window> main = Main();
                return main && main->client.w == int(m_screen->width_in_pixels) && Column().has_value();
            },
            milliseconds(60000));
        if (!up) {
            std::string windows;
            for (const Window& w : Windows()) {
                std::ostringstream line;
                line << "  \"" << w.title << "\" " << w.client << (w.fullScreen ? " full screen" : "") << "\n";
                windows += line.str();
            }
            return "the main window and the panels did not come up; the windows:\n" + windows + "the program's output:\n" +
                   Log();
        }
        Settle();
        return {};
    }

    // The window manager stops for `hold` as the main window is about to be shown at the
    // next start. `whileHeld`, when given, runs as soon as the window manager stops, which
    // stays stopped until it returns when that is later.
    void HoldWindowManagerAtMainWindow(milliseconds hold, std::function<void()> whileHeld = {})
    {
        m_holdWindowManager = hold;
        m_whileHeld = std::move(whileHeld);
    }
    // The program's top-level windows of a title, mapped or not, managed or not (a window
    // the window manager has not framed yet is among them).
    std::vector<xcb_window_t> TopLevelsTitled(const std::string& title)
    {
        std::vector<xcb_window_t> out;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_screen->root), nullptr);
        if (!tree)
            return out;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i)
            if (Text(kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title ||
                Text(kids[i], Atom("_NET_WM_NAME"), Atom("UTF8_STRING")) == title)
                out.push_back(kids[i]);
        std::free(tree);
        return out;
    }
    // At the next start, `windowManager` (given the display's name; it runs until the
    // session ends) manages the windows in place of openbox: a stand-in that behaves the
    // way a test needs.
    void UseWindowManager(std::function<void(const std::string&)> windowManager) { m_standIn = std::move(windowManager); }
    // At the next start, the X server's screen is `width` x `height` (1920 x 1080 unless
    // told otherwise).
    void UseScreen(int width, int height)
    {
        m_screenSize = std::to_string(width) + "x" + std::to_string(height) + "x24";
    }
    // At the next start, the program at `path` (a copy or link of the built one beside a
    // data tree of the test's own) runs in place of the built one.
    void UseProgram(std::string path) { m_programPath = std::move(path); }

    std::string Log() const { return nxshot::ReadText(Dir() / "program.log"); }
    bool ProgramEnded() { return m_program.WaitFor(milliseconds(0)); }
    // The program's wait status once it has ended (see ProgramEnded).
    int ProgramStatus() const { return m_program.status; }
    int ScreenWidth() const { return m_screen->width_in_pixels; }
    int ScreenHeight() const { return m_screen->height_in_pixels; }

    // Waits until `done` holds (true) or the time is up (false), looking every 50 ms. A
    // build instrumented for memory checks runs the program several times slower: its
    // limits are longer by NX_WM_WAIT_SCALE.
    bool WaitFor(const std::function<bool()>& done, milliseconds limit)
    {
        const auto end = Clock::now() + limit * kWaitScale;
        for (;;) {
            if (done())
                return true;
            if (Clock::now() >= end || (m_program.pid > 0 && ProgramEnded()))
                return false;
            std::this_thread::sleep_for(milliseconds(50));
        }
    }
    // The program centres its 640 x 480 shows (the logo, the start screen) by their frames.
    // Such a window first maps with its client area in the middle and moves by its frame once
    // the program learns the frame's size, which a loaded machine may leave until after the
    // windows have looked still for a while: a case clicks into one once it has come to its
    // place. The window `id` there, or nothing when it went or did not come there in time.
    std::optional<Window> WaitForCentredShow(xcb_window_t id, milliseconds limit = milliseconds(60000))
    {
        std::optional<Window> found;
        const bool placed = WaitFor(
            [&] {
                found.reset();
                for (const Window& w : Windows())
                    if (w.id == id)
                        found = w;
                return found && found->Frame().x == (ScreenWidth() - found->client.w) / 2 &&
                       found->Frame().y == (ScreenHeight() - found->client.h) / 2;
            },
            limit);
        return placed ? found : std::nullopt;
    }
    // Lets the program and the window manager finish what the last input started: the
    // managed windows and their places stay the same for a quarter of a second.
    void Settle(milliseconds limit = milliseconds(5000))
    {
        std::string last;
        int same = 0;
        WaitFor(
            [&] {
                std::string now;
                for (const Window& w : Windows())
                    now += std::to_string(w.id) + w.title + ":" + std::to_string(w.client.x) + "," +
                           std::to_string(w.client.y) + "," + std::to_string(w.client.w) + "," +
                           std::to_string(w.client.h) + ";";
                for (const Popup& p : Popups())
                    now += "p" + std::to_string(p.id);
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 5;
            },
            limit);
    }

    // The managed windows, bottom to top.
    std::vector<Window> Windows()
    {
        std::vector<Window> out;
        for (xcb_window_t id : WindowList(m_screen->root, Atom("_NET_CLIENT_LIST_STACKING"))) {
            Window w;
            w.id = id;
            w.title = Text(id, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"));
            if (w.title.empty())
                w.title = Text(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, id), nullptr);
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                m_conn, xcb_translate_coordinates(m_conn, id, m_screen->root, 0, 0), nullptr);
            if (g && at)
                w.client = {at->dst_x, at->dst_y, g->width, g->height};
            std::free(g);
            std::free(at);
            const std::vector<uint32_t> extents = Cardinals(id, Atom("_NET_FRAME_EXTENTS"));
            if (extents.size() == 4) {
                w.left = int(extents[0]);
                w.right = int(extents[1]);
                w.top = int(extents[2]);
                w.bottom = int(extents[3]);
            }
            const std::vector<xcb_window_t> transient = WindowList(id, XCB_ATOM_WM_TRANSIENT_FOR);
            w.transientFor = transient.empty() ? xcb_window_t(XCB_WINDOW_NONE) : transient[0];
            const xcb_atom_t full = Atom("_NET_WM_STATE_FULLSCREEN");
            for (uint32_t s : Cardinals(id, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM))
                w.fullScreen |= s == full;
            out.push_back(w);
        }
        return out;
    }
    // The topmost managed window whose title starts with `title`.
    std::optional<Window> Find(const std::string& title)
    {
        const std::vector<Window> all = Windows();
        for (auto w = all.rbegin(); w != all.rend(); ++w)
            if (w->title.rfind(title, 0) == 0)
                return *w;
        return std::nullopt;
    }
    std::optional<Window> WaitForWindow(const std::string& title, milliseconds limit = milliseconds(60000))
    {
        std::optional<Window> found;
        WaitFor([&] { return (found = Find(title)).has_value(); }, limit);
        return found;
    }
    bool WaitUntilGone(const std::string& title, milliseconds limit = milliseconds(60000))
    {
        return WaitFor([&] { return !Find(title); }, limit);
    }
    // A message box of the program: a small "Nimbolux 3" window with a title bar (its
    // frame's top taller than its bottom). The start's splash, of a border alone all round,
    // is not one.
    std::optional<Window> ProgramBox()
    {
        for (const Window& w : Windows())
            if (w.title == "Nimbolux 3" && w.client.w < 600 && w.top > w.bottom)
                return w;
        return std::nullopt;
    }
    // The main window ("Nimbolux 3 - <settings file>").
    std::optional<Window> Main() { return Find("Nimbolux 3 - "); }
    // The floating column of panels: the main window's framed-less window at the left.
    std::optional<Window> Column()
    {
        const std::optional<Window> main = Main();
        for (const Window& w : Windows())
            if (main && w.transientFor == main->id && w.top == 0 && w.title == "Nimbolux 3")
                return w;
        return std::nullopt;
    }
    // Position of a window in the stacking order (0 at the bottom), -1 when not managed.
    int StackIndex(xcb_window_t id)
    {
        const std::vector<Window> all = Windows();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].id == id)
                return int(i);
        return -1;
    }
    xcb_window_t ActiveWindow()
    {
        const std::vector<xcb_window_t> active = WindowList(m_screen->root, Atom("_NET_ACTIVE_WINDOW"));
        return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active[0];
    }

    // The program's shown menus (its override-redirect windows but its tooltips), in
    // stacking order.
    std::vector<Popup> Popups()
    {
        const xcb_atom_t tooltip = Atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
        std::vector<Popup> out;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_screen->root), nullptr);
        if (!tree)
            return out;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, kids[i]), nullptr);
            const bool popup = a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!popup || Text(kids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).rfind("nimbolux", 0) != 0)
                continue;
            bool tip = false;
            for (uint32_t type : Cardinals(kids[i], Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM))
                tip |= type == tooltip;
            if (tip)
                continue;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, kids[i]), nullptr);
            if (g && g->width > 8 && g->height > 8)
                out.push_back({kids[i], {g->x, g->y, g->width, g->height}});
            std::free(g);
        }
        std::free(tree);
        return out;
    }

    // Pixels of the screen.
    Picture Capture(const Rect& r)
    {
        Picture p;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            m_conn,
            xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(r.x), int16_t(r.y), uint16_t(r.w),
                          uint16_t(r.h), ~0u),
            nullptr);
        if (img && size_t(xcb_get_image_data_length(img)) == size_t(r.w) * r.h * 4) {
            p.width = r.w;
            p.height = r.h;
            p.pixels.resize(size_t(r.w) * r.h);
            std::memcpy(p.pixels.data(), xcb_get_image_data(img), size_t(r.w) * r.h * 4);
            for (uint32_t& v : p.pixels)
                v &= 0xFFFFFFu;
        }
        std::free(img);
        return p;
    }
    // Once the test has failed: keeps a picture beside the test program's other outputs, to
    // look at.
    void Keep(const Picture& p, const std::string& name) const
    {
        if (!::testing::Test::HasFailure())
            return;
        nxshot::WritePpm(p, fs::path(NX_BUILD_DIR) / "tests" / ("wm-" + name + ".ppm"));
    }

    // Input as the X server's own events. Keys are xdotool's names ("ctrl+f", "KP_Add"),
    // several of them one after the other apart by spaces.
    void Key(const std::string& keys)
    {
        std::vector<std::string> args{"key", "--delay", "40"};
        std::istringstream names(keys);
        for (std::string name; names >> name;)
            args.push_back(name);
        Xdo(args);
    }
    void Type(const std::string& text) { Xdo({"type", "--delay", "40", text}); }
    // (xdotool's own waiting for the pointer to arrive never ends when it is there already:
    // the X server takes the events in order anyway.)
    void MoveMouse(int x, int y) { Xdo({"mousemove", std::to_string(x), std::to_string(y)}); }
    void Click(int x, int y, int button = 1)
    {
        MoveMouse(x, y);
        Xdo({"click", std::to_string(button)});
    }
    void DoubleClick(int x, int y)
    {
        MoveMouse(x, y);
        Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
    }
    // A button held down and let go where the pointer is (a drag in between).
    void MouseDown(int button = 1) { Xdo({"mousedown", std::to_string(button)}); }
    void MouseUp(int button = 1) { Xdo({"mouseup", std::to_string(button)}); }

    // The centres of the menu bar's titles, left to right (main window client coordinates).
    std::vector<int> MenuTitles()
    {
        // A slow program may map its window before it has drawn the bar: wait for the titles.
        std::vector<int> titles;
        WaitFor(
            [&] {
                const std::optional<Window> main = Main();
                titles = main ? TitleCentres(Capture({main->client.x, main->client.y, 700, 18})) : std::vector<int>();
                return !titles.empty();
            },
            milliseconds(60000));
        return titles;
    }
    // Opens a menu of the menu bar by clicking its title at `x` (menu bar coordinates of the
    // main window's client area) and waits for its pop-up; the pop-up, or nothing. (A menu
    // bar left active by Esc takes the first click to close; the click is then repeated.)
    std::optional<Popup> OpenBarMenu(int x)
    {
        const std::optional<Window> main = Main();
        if (!main || !Popups().empty())
            return std::nullopt;
        std::optional<Popup> popup;
        for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
            Click(main->client.x + x, main->client.y + 10);
            WaitFor(
                [&] {
                    const std::vector<Popup> now = Popups();
                    if (now.empty())
                        return false;
                    popup = now.back();
                    return true;
                },
                milliseconds(1500));
        }
        if (popup)
            Settle(milliseconds(1000));
        return popup;
    }
    // Opens the submenu of the item at height `y` of the menu `parent` by pointing at it;
    // the submenu's pop-up (a new one: the one pointed at before closes), or nothing.
    std::optional<Popup> OpenSubmenu(const Popup& parent, int y)
    {
        std::vector<xcb_window_t> before;
        for (const Popup& p : Popups())
            before.push_back(p.id);
        MoveMouse(parent.rect.x + parent.rect.w / 2, parent.rect.y + y);
        std::optional<Popup> sub;
        WaitFor(
            [&] {
                for (const Popup& p : Popups())
                    if (std::find(before.begin(), before.end(), p.id) == before.end())
                        sub = p;
                return sub.has_value();
            },
            milliseconds(60000));
        if (sub)
            Settle(milliseconds(1000));
        return sub;
    }
    // Closes the open menus with a click on the main window's status bar (Esc would leave
    // the menu bar waiting for keys), then with Esc one at a time if need be (Esc is also a
    // key of the main menu, which must not be reached); whether none is left open.
    bool CloseMenus()
    {
        if (const std::optional<Window> main = Main(); main && !Popups().empty()) {
            Click(main->client.x + 20, main->client.Bottom() - 8);
            WaitFor([&] { return Popups().empty(); }, milliseconds(2000));
        }
        for (int tries = 0; tries < 6 && !Popups().empty(); ++tries) {
            const size_t open = Popups().size();
            Key("Escape");
            WaitFor([&] { return Popups().size() < open; }, milliseconds(2000));
        }
        return Popups().empty();
    }

    // Asks a window to close, as its close button does.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = Atom("WM_PROTOCOLS");
        ev.data.data32[0] = Atom("WM_DELETE_WINDOW");
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(m_conn);
    }
    // The owner of the clipboard (none before anything was copied).
    xcb_window_t ClipboardOwner()
    {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, Atom("CLIPBOARD")), nullptr);
        const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(r);
        return owner;
    }
    // Captures until two pictures a tenth of a second apart agree (a view moving to its new
    // place, a field being drawn); the last picture.
    Picture CaptureSteady(const Rect& r, milliseconds limit = milliseconds(5000))
    {
        Picture last = Capture(r), now;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(milliseconds(100));
            now = Capture(r);
            if (now.pixels == last.pixels)
                break;
            last = now;
        }
        return now.pixels.empty() ? last : now;
    }

private:
    void Xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), m_xdotool);
        Child c;
        c.pid = nxshot::Start(args, {"DISPLAY=" + m_display}, "", (Dir() / "xdotool.log").string());
        c.WaitFor(milliseconds(60000));
    }
    bool WindowManagerUp()
    {
        const std::vector<xcb_window_t> check = WindowList(m_screen->root, Atom("_NET_SUPPORTING_WM_CHECK"));
        return !check.empty() && !WindowList(m_screen->root, Atom("_NET_CLIENT_LIST_STACKING"), true).empty();
    }
    xcb_atom_t Atom(const char* name) { return nxshot::InternAtom(m_conn, name); }
    xcb_get_property_reply_t* Property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        return xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, w, name, type, 0, 4096), nullptr);
    }
    std::vector<uint32_t> Cardinals(xcb_window_t w, xcb_atom_t name, xcb_atom_t type = XCB_ATOM_CARDINAL)
    {
        std::vector<uint32_t> out;
        if (xcb_get_property_reply_t* r = Property(w, name, type)) {
            if (r->format == 32) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
                out.assign(v, v + xcb_get_property_value_length(r) / 4);
            }
            std::free(r);
        }
        return out;
    }
    // A property holding windows; `present` asks only whether the property is there (an
    // empty list then holds one 0).
    std::vector<xcb_window_t> WindowList(xcb_window_t w, xcb_atom_t name, bool present = false)
    {
        std::vector<xcb_window_t> out;
        if (xcb_get_property_reply_t* r = Property(w, name, XCB_GET_PROPERTY_TYPE_ANY)) {
            if (r->format == 32) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
                out.assign(v, v + xcb_get_property_value_length(r) / 4);
            }
            if (present && out.empty() && r->type != XCB_ATOM_NONE)
                out.push_back(0);
            std::free(r);
        }
        return out;
    }
    std::string Text(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        std::string out;
        if (xcb_get_property_reply_t* r = Property(w, name, type)) {
            if (r->format == 8)
                out.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
            std::free(r);
        }
        return out;
    }

    nxshot::ScratchDir m_dir;
    Child m_server, m_wm, m_program;
    std::string m_display, m_xdotool;
    milliseconds m_holdWindowManager{0};
    std::function<void()> m_whileHeld;
    std::function<void(const std::string&)> m_standIn;
    std::string m_programPath = ProgramPath();
    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    std::string m_screenSize = "1920x1080x24";
};

// The program this test process started that runs now: a child of this process whose
// name is the program's; -1 when there is none.
inline pid_t RunningChildProgram()
{
    pid_t found = -1;
    if (DIR* d = ::opendir("/proc")) {
        while (dirent* e = ::readdir(d)) {
            const pid_t pid = pid_t(std::atol(e->d_name));
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            // pid (comm) state ppid ...
            const size_t close = line.rfind(')');
            if (close == std::string::npos || line.find("(nimbolux)") == std::string::npos)
                continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            long parent = 0;
            rest >> state >> parent;
            if (parent == long(::getpid()))
                found = pid;
        }
        ::closedir(d);
    }
    return found;
}

// The process that owns a window, as the toolkit tells the window manager (_NET_WM_PID);
// -1 when it does not say.
inline long OwnerOf(const std::string& display, xcb_window_t id)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    long pid = -1;
    if (c && !xcb_connection_has_error(c)) {
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (p && xcb_get_property_value_length(p) == 4)
                pid = long(*static_cast<const uint32_t*>(xcb_get_property_value(p)));
            std::free(p);
            std::free(atom);
        }
    }
    if (c)
        xcb_disconnect(c);
    return pid;
}

// Starts another copy of the program as a user would, on the session's display with the
// same settings; its output goes to `log` in the session's folder.
inline void StartAnother(Session& s, Child& copy, const std::string& log)
{
    copy.pid = nxshot::Start({ProgramPath()},
                             {"DISPLAY=" + s.DisplayName(), "QT_QPA_PLATFORM=xcb",
                              "XDG_CONFIG_HOME=" + (s.Dir() / "config").string()},
                             ProgramFolder(), (s.Dir() / log).string());
}

// The Preferences dialog's template, its "Follow system status" box and its time-zone field's
// well.
constexpr int kPreferencesDialog = 328, kPreferencesFollowSystem = 2070, kPreferencesZoneWell = 1000;

// Opens Preferences (Ctrl+A) and clears its "Follow system status" box, so that the zone
// fields are the user's; the dialog's window once it has settled, none when it did not open.
inline std::optional<Window> OpenPreferencesWithItsOwnZone(Session& s)
{
    s.Key("ctrl+a");
    if (!s.WaitForWindow("Preferences"))
        return std::nullopt;
    s.Settle();
    std::optional<Window> prefs;
    if (!s.WaitFor([&] { return (prefs = s.Find("Preferences")).has_value(); }, milliseconds(60000)))
        return std::nullopt;
    const Rect follow = TemplateControl(kPreferencesDialog, kPreferencesFollowSystem);
    s.Click(prefs->client.x + follow.x + 5, prefs->client.y + follow.y + follow.h / 2);
    s.Settle();
    return prefs;
}

// The command recorder's strip (Ctrl+Alt+Shift+R): a window of the program across the
// screen, at least `lowest` and at most 66 pixels high (62 as it is laid out).
inline std::optional<Window> CommandRecorderStrip(Session& s, int lowest)
{
    for (const Window& w : s.Windows())
        if (w.title == "Nimbolux 3" && w.client.h >= lowest && w.client.h <= 66 && w.client.w >= 640)
            return w;
    return std::nullopt;
}

// The managed windows that were not among `before`.
inline std::vector<Window> NewWindows(Session& s, const std::vector<Window>& before)
{
    std::vector<Window> out;
    for (const Window& w : s.Windows())
        if (std::none_of(before.begin(), before.end(), [&](const Window& b) { return b.id == w.id; }))
            out.push_back(w);
    return out;
}

// Waits up to `limit` for a window that was not among `before`: the newest of them; none
// when none came.
inline std::optional<Window> WaitForNewWindow(Session& s, const std::vector<Window>& before, milliseconds limit)
{
    std::optional<Window> made;
    s.WaitFor(
        [&] {
            const std::vector<Window> now = NewWindows(s, before);
            if (!now.empty())
                made = now.back();
            return made.has_value();
        },
        limit);
    return made;
}

// Waits up to `limit` for a pop-up menu: the newest one shown; none when none came.
inline std::optional<Popup> WaitForPopup(Session& s, milliseconds limit)
{
    std::optional<Popup> menu;
    s.WaitFor(
        [&] {
            const std::vector<Popup> shown = s.Popups();
            if (!shown.empty())
                menu = shown.back();
            return menu.has_value();
        },
        limit);
    return menu;
}

// The item bands (MenuBands) of the pop-up `menu` once it shows at least `count` of them: a
// loaded machine may map a menu a while before it paints its items. Fewer when a minute
// passes first.
inline std::vector<std::pair<int, int>> WaitForMenuBands(Session& s, const Popup& menu, size_t count)
{
    std::vector<std::pair<int, int>> bands;
    s.WaitFor([&] { return (bands = MenuBands(s.Capture(menu.rect))).size() >= count; }, milliseconds(60000));
    return bands;
}

// A click in the middle of a menu's item, `band` being its rows in the menu (MenuBands).
inline void ClickItem(Session& s, const Popup& menu, const std::pair<int, int>& band)
{
    s.Click(menu.rect.x + menu.rect.w / 2, menu.rect.y + (band.first + band.second) / 2);
}

// How many pixels of two pictures of one size differ; pictures of two sizes differ in all
// the larger one's pixels.
inline size_t DifferingPixels(const Picture& a, const Picture& b)
{
    if (a.pixels.size() != b.pixels.size())
        return std::max(a.pixels.size(), b.pixels.size());
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}

// Settings with the panels in the two docked columns and Home beside them, the start
// screen skipped.
inline constexpr const char* kDockedColumns =
    "[Nimbolux 3]\nIntroduction=0\nAlignment=4 3 3 3 3\nSections=511 1 1 1\nHome=127 39 451 0 4\n";

// Starts the program with `ini` and the panels in docked columns (not windows of the
// window manager's: the main window alone is waited for) and waits until the panels are
// drawn: the left column, below the menu bar, shows the panels' navy titles and two
// readings a quarter of a second apart agree; "" when all is up, else why not.
inline std::string StartDocked(Session& s, const std::string& ini)
{
    const std::string started = s.Start(ini, {}, false);
    if (!started.empty())
        return started;
    if (!s.WaitFor([&] { return s.Main() && s.Main()->client.w == s.ScreenWidth(); }, milliseconds(60000)))
        return "the main window did not come up: " + s.Log();
    s.Settle();
    const Rect column{s.Main()->client.x, s.Main()->client.y + 19, 130, 600};
    Picture last;
    const bool drawn = s.WaitFor(
        [&] {
            const Picture now = s.Capture(column);
            const bool titled = std::count(now.pixels.begin(), now.pixels.end(), 0x000084u) > 0;
            const bool same = titled && now.pixels == last.pixels;
            last = now;
            if (!same)
                std::this_thread::sleep_for(milliseconds(200));
            return same;
        },
        milliseconds(30000));
    return drawn ? "" : "the docked panels were not drawn";
}

// File > Open Movie / Tour with `path` typed into the dialog (the keys go to the main
// window after a click on its status bar, which picks nothing); the name is typed again
// while the dialog stays. False when no dialog came.
inline bool OpenTourFile(Session& s, const Window& main, const std::string& path)
{
    s.Click(main.client.x + 20, main.client.Bottom() - 8);
    s.Settle();
    s.Key("alt+f");
    s.WaitFor([&] { return !s.Popups().empty(); }, milliseconds(60000));
    s.Key("m");
    if (!s.WaitForWindow("Open").has_value())
        return false;
    s.Settle();
    for (int attempt = 0; attempt < 3 && s.Find("Open"); ++attempt) {
        std::this_thread::sleep_for(milliseconds(500));
        if (attempt > 0)
            s.Key("ctrl+a");   // the name typed before, to be typed over
        s.Type(path);
        s.Key("Return");
        s.WaitUntilGone("Open");
    }
    return true;
}

// A playing tour's strip stands over the sky in the main window `playing`: the sky's
// first row on the screen, where the strip's face colour ends (looked for 1000 pixels
// into the client area, from 40 down); -1 when it is not found within a minute.
inline int TourSkyTop(Session& s, const Window& playing)
{
    const int column = playing.client.x + 1000;
    int skyTop = -1;
    s.WaitFor(
        [&] {
            const Picture line = s.Capture({column, playing.client.y + 40, 1, 200});
            for (int y = 1; y < line.height && skyTop < 0; ++y)
                if (line.pixels[size_t(y)] != line.pixels[0])
                    skyTop = playing.client.y + 40 + y;
            return skyTop > 0;
        },
        milliseconds(60000));
    return skyTop;
}

// The look a tab of the tour player's bar (19 x 19 pixels, its pictures in three rows of
// one bitmap) shows on the screen: raised with a black picture (Normal: it may be clicked),
// sunken with a black picture (Selected: what runs, or the last tab clicked), raised with a
// grey picture (Disabled); None where no tab is drawn (not yet painted, or covered).
enum class TabLook { None, Normal, Selected, Disabled };

inline const char* TabLookName(TabLook look)
{
    switch (look) {
    case TabLook::Normal: return "normal";
    case TabLook::Selected: return "selected";
    case TabLook::Disabled: return "disabled";
    default: return "no tab";
    }
}

inline TabLook ReadTabLook(const Picture& p)
{
    if (p.width != 19 || p.height != 19 || p.pixels.size() != 19u * 19u)
        return TabLook::None;
    // The buttons' system colours, as the screen shows them (0xRRGGBB).
    auto colour = [](int index) {
        const DWORD c = GetSysColor(index);
        return uint32_t((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    };
    const uint32_t light = colour(COLOR_BTNHIGHLIGHT), shadow = colour(COLOR_BTNSHADOW), text = colour(COLOR_BTNTEXT);
    auto at = [&](int x, int y) { return p.pixels[size_t(y) * 19 + size_t(x)]; };
    // The edges: the top row and left column in one colour, the bottom row and right
    // column (past their first pixel) in the other.
    auto edges = [&](uint32_t topLeft, uint32_t bottomRight) {
        for (int i = 0; i < 18; ++i)
            if (at(i, 0) != topLeft || at(0, i) != topLeft || at(i + 1, 18) != bottomRight || at(18, i + 1) != bottomRight)
                return false;
        return true;
    };
    const bool raised = edges(light, shadow), sunken = edges(shadow, light);
    bool black = false, grey = false;
    for (int y = 2; y < 17; ++y)
        for (int x = 2; x < 17; ++x) {
            black |= at(x, y) == text;
            grey |= at(x, y) == shadow;
        }
    if (raised && black && !grey)
        return TabLook::Normal;
    if (sunken && black && !grey)
        return TabLook::Selected;
    if (raised && grey && !black)
        return TabLook::Disabled;
    return TabLook::None;
}

// The look of the tab whose top left corner is at `x`, `y` on the screen.
inline TabLook TabAt(Session& s, int x, int y) { return ReadTabLook(s.Capture({x, y, 19, 19})); }

// The screen's row of the top of a tab drawn at `x` within `spread` rows of `y` (a bar
// placed by what is found above it may be a row or two off), waiting up to `limit` for it
// to be drawn; -1 when none is.
inline int FindTabRow(Session& s, int x, int y, int spread, milliseconds limit)
{
    int row = -1;
    s.WaitFor(
        [&] {
            const Picture area = s.Capture({x, y - spread, 19, 19 + 2 * spread});
            for (int dy = 0; dy <= 2 * spread && row < 0 && area.height == 19 + 2 * spread; ++dy) {
                Picture tab;
                tab.width = tab.height = 19;
                for (int r = 0; r < 19; ++r)
                    tab.pixels.insert(tab.pixels.end(), area.pixels.begin() + (dy + r) * 19,
                                      area.pixels.begin() + (dy + r + 1) * 19);
                if (ReadTabLook(tab) != TabLook::None)
                    row = y - spread + dy;
            }
            return row >= 0;
        },
        limit);
    return row;
}

// Waits up to `limit` for the tab at `x`, `y` to show `look`; whether it did.
inline bool WaitForTab(Session& s, int x, int y, TabLook look, milliseconds limit)
{
    return s.WaitFor([&] { return TabAt(s, x, y) == look; }, limit);
}

// Waits until the tour's caption in `box` differs from `caption`, polling every tenth of
// a second until `end`; then `caption` is the new one. False when the time ran out.
inline bool WaitForNextCaption(Session& s, const Rect& box, Picture& caption, Clock::time_point end)
{
    while (Clock::now() < end) {
        const Picture now = s.Capture(box);
        if (now.pixels != caption.pixels) {
            caption = now;
            return true;
        }
        std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
}

}  // namespace nxwm

// The Observer panel of the running program on a virtual X server: a settings file written
// through the command language puts the observer above the Earth; a click on the Location
// panel's Observer button opens the panel, whose navigation view shows the globe with the
// observer's mark and whose picture shows the situation. The panel is compared with its
// golden picture at half size.
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

using namespace nxshot;

namespace {

void RunStatement(CNX3Doc& doc, const std::string& statement)
{
    SetAbsoluteMode(1);
    ExecuteString(&doc, statement.c_str());
}

struct TopWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    int x = 0, y = 0, width = 0, height = 0;
};

std::vector<TopWindow> TopWindows(xcb_connection_t* c)
{
    std::vector<TopWindow> out;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect)
            out.push_back({kids[i], g->x, g->y, g->width, g->height});
        std::free(a);
        std::free(g);
    }
    std::free(tree);
    return out;
}

// A press and release of the left button at a window's (x, y).
void Click(xcb_connection_t* c, xcb_window_t w, int x, int y)
{
    for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t ev{};
        ev.response_type = type;
        ev.detail = 1;
        ev.event = w;
        ev.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        ev.event_x = int16_t(x);
        ev.event_y = int16_t(y);
        ev.same_screen = 1;
        ev.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        xcb_send_event(c, 1, w, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Lit pixels of the globe in the navigation view (rows 40-220 of the panel, the black sky
// and the yellow mark and labels left out).
int GlobeCount(const Picture& p)
{
    int n = 0;
    for (int y = 40; y < std::min(p.height, 220); ++y)
        for (int x = 20; x < std::min(p.width, 200); ++x) {
            const uint32_t v = p.pixels[size_t(y) * p.width + x];
            const int r = int(v >> 16) & 255, g = int(v >> 8) & 255, b = int(v) & 255;
            n += std::max({r, g, b}) > 40 && v != 0xFFFF00u;
        }
    return n;
}

}  // namespace

TEST(Screenshot, TheObserverPanelShowsItsGlobeAndPicture)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const ScratchDir scratch("nx-observer");
    const fs::path dir = scratch.path;
    fs::create_directories(dir / "config" / "nimbolux");
    // The Home window, which a first start opens over the panels, stays closed.
    std::ofstream(dir / "config" / "nimbolux" / "TOLVAR.INI") << "[Nimbolux 3]\nHome=0 0 0 0 4\n";
    const fs::path settings = dir / "Observer.NX3";
    {
        CmdDoc fx;
        CNX3Doc& doc = fx.doc;
        RunStatement(doc, "SET POSITION OWNER 6 2;");
        RunStatement(doc, "SET POSITION TYPE 1;");
        RunStatement(doc, "SET POSITION VALUE 0.3 0.7 0.00004;");
        RunStatement(doc, "SET DIRECTION CENTERON 6 2;");
        fx.Idle();
        doc.Refresh(nullptr, 0, nullptr);
        const std::vector<uint8_t> bytes = doc.SaveSettingsBytes();
        ASSERT_FALSE(bytes.empty());
        std::ofstream(settings, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Child server;
    const std::string number = StartServer(xvfb, server, dir / "xvfb.log", "1024x768x24");
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadText(dir / "xvfb.log");
    const std::string display = ":" + number;
    Child program;
    program.pid = Start({NX_PROGRAM, settings.string()},
                        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + (dir / "config").string()},
                        NX_BUILD_DIR, (dir / "program.log").string());
    ASSERT_GT(program.pid, 0);
    Display x(display);
    ASSERT_TRUE(x.Ok());
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    ASSERT_TRUE(c && !xcb_connection_has_error(c));

    // The floating column of panels: the narrow top-level window at the left.
    // It is clicked once it is drawn: two pictures of it in a row agree (a busy machine
    // shows the window long before its panels are painted, and a click then meets nothing).
    TopWindow column;
    Picture drawn, before;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (column.id == XCB_WINDOW_NONE) {
            for (const TopWindow& w : TopWindows(c))
                if (w.width > 100 && w.width < 140 && w.height > 300)
                    column = w;
            continue;
        }
        drawn = x.Capture(column.id, column.width, column.height);
        const bool uniform = std::all_of(drawn.pixels.begin(), drawn.pixels.end(),
                                         [&](uint32_t v) { return v == drawn.pixels.front(); });
        if (!drawn.pixels.empty() && !uniform && drawn.pixels == before.pixels)
            break;
        before = drawn;
    }
    ASSERT_NE(column.id, XCB_WINDOW_NONE) << ReadText(dir / "program.log");
    ASSERT_TRUE(!drawn.pixels.empty() && drawn.pixels == before.pixels) << "the column of panels was never drawn";
    // The Observer button of the Location panel: the fourth panel of the column (after the
    // combined header, Time and Control Time), 98 + 8 pixels across and 18 + 8 down.
    const int panelTop = 3 + 85 + 64 + 64;
    Click(c, column.id, 3 + 98 + 8, panelTop + 18 + 8);

    // The Observer frame: a new top-level window about 228 pixels wide. It is captured
    // until two pictures in a row agree and the globe is drawn.
    TopWindow frame;
    Picture shot, last;
    const auto opened = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < opened && !program.WaitFor(std::chrono::milliseconds(0))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (frame.id == XCB_WINDOW_NONE) {
            for (const TopWindow& w : TopWindows(c))
                if (w.width >= 220 && w.width <= 260 && w.height >= 340 && w.height <= 420)
                    frame = w;
            continue;
        }
        shot = x.Capture(frame.id, frame.width, frame.height);
        if (!shot.pixels.empty() && shot.pixels == last.pixels && GlobeCount(shot) > 10000)
            break;
        last = shot;
    }
    int w = 0, h = 0;
    const xcb_window_t main = x.MainWindow(&w, &h);
    if (main != XCB_WINDOW_NONE) {
        x.Close(main);
        program.WaitFor(std::chrono::seconds(60));
    }
    xcb_disconnect(c);
    ASSERT_NE(frame.id, XCB_WINDOW_NONE) << "the Observer panel did not open\n" << ReadText(dir / "program.log");
    ASSERT_FALSE(shot.pixels.empty());
    WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-observer.ppm");

    // The panel's window fills the frame's client area from its top left; the navigation
    // view stands in its top part and the picture below it.
    auto at = [&](int px, int py) { return shot.pixels[size_t(py) * shot.width + px]; };
    // The mark: yellow inside the globe, away from the labels in the view's corners.
    int yellow = 0;
    for (int py = 60; py < std::min(shot.height, 200); ++py)
        for (int px = 40; px < std::min(shot.width, 180); ++px)
            yellow += at(px, py) == 0xFFFF00u;
    EXPECT_GT(GlobeCount(shot), 10000) << "no globe of the Earth in the navigation view";
    EXPECT_GT(yellow, 20) << "no observer mark";

    // Golden at half size (2 x 2 averages): 12 levels per channel and 0.2 % of the pixels
    // (about 40) may differ (font smoothing).
    const int hw = shot.width / 2, hh = shot.height / 2;
    std::vector<DWORD> half(size_t(hw) * hh);
    for (int py = 0; py < hh; ++py)
        for (int px = 0; px < hw; ++px) {
            int sum[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const uint32_t v = at(2 * px + (k & 1), 2 * py + (k >> 1));
                sum[0] += int(v >> 16) & 255;
                sum[1] += int(v >> 8) & 255;
                sum[2] += int(v) & 255;
            }
            half[size_t(py) * hw + px] = DWORD((sum[0] / 4) << 16 | (sum[1] / 4) << 8 | (sum[2] / 4));
        }
    std::string why;
    const std::string golden = std::string(NX_SOURCE_DIR) + "/tests/golden/observer_panel.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/observer_panel.actual.png";
    EXPECT_TRUE(NXCompareWithGolden(half, hw, hh, golden.c_str(), 12, 0.002, actual.c_str(), &why)) << why;
}

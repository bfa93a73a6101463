// The control panels of the running program on a virtual X server: at the first start one
// floating column of panels at the top left (compared with its golden picture); with the
// panels docked on both sides (alignment mode 3 in TOLVAR.INI) two columns at the left and
// right edges of the sky; a settings file whose time was set with "SET TIME VALUE" shows
// that date in the Time panel.
#include "framework/calendar.h"
#include "platform/afx.h"
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <fstream>
#include <thread>

using namespace nxshot;

namespace {

constexpr uint32_t kFace = 0xC0C0C0;   // the button face the panels are filled with

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};

// Whether the row's first 126 pixels are mostly button face: a row of the panels' column.
bool PanelRow(const Picture& p, int y)
{
    int face = 0;
    for (int x = 0; x < std::min(126, p.width); ++x)
        face += p.pixels[size_t(y) * p.width + x] == kFace;
    return face > 60;
}

// The rows of the panels' column.
int PanelRows(const Picture& p)
{
    int rows = 0;
    for (int y = 0; y < p.height; ++y)
        rows += PanelRow(p, y);
    return rows;
}

// The box of the panels' column at the screen's left: the rows from the column's top to its
// last row, and the pixel columns left of x = 130 of which at least a quarter is button face
// there. A sky object of the face's grey beside the column (a nebula's photograph, say) adds
// only a few such pixels and does not widen the box.
Box ColumnBox(const Picture& p)
{
    Box b;
    for (int y = 0; y < p.height - 40; ++y)
        if (PanelRow(p, y)) {
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
    if (b.y1 < b.y0)
        return b;
    for (int x = 0; x < std::min(130, p.width); ++x) {
        int face = 0;
        for (int y = b.y0; y <= b.y1; ++y)
            face += p.pixels[size_t(y) * p.width + x] == kFace;
        if (4 * face >= b.Height()) {
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
        }
    }
    return b;
}

// The whole screen: the floating column is a window of its own above the main window.
Picture CaptureScreen(const std::string& display)
{
    Picture p;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return p;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, uint16_t(w), uint16_t(h), ~0u), nullptr);
    if (img && size_t(xcb_get_image_data_length(img)) == size_t(w) * h * 4) {
        p.width = w;
        p.height = h;
        p.pixels.resize(size_t(w) * h);
        std::memcpy(p.pixels.data(), xcb_get_image_data(img), size_t(w) * h * 4);
        for (uint32_t& v : p.pixels)
            v &= 0xFFFFFFu;
    }
    std::free(img);
    xcb_disconnect(c);
    return p;
}

// Starts the program with a configuration folder holding `ini` (the Home window open out of the
// panels' way), and a settings file to open when one is given, and waits until its main window is up and two captures of
// the screen agree; the last capture.
Picture RunAndCapture(const fs::path& dir, const std::string& ini, std::string& failure,
                      const fs::path& settings = {})
{
    fs::create_directories(dir / "config" / "nimbolux");
    // The Home window, which a first start opens over the panels' column, opens in the middle.
    const std::string home = "[Nimbolux 3]\nHome=500 60 61 1 4\n";
    const size_t section = ini.find("[Nimbolux 3]\n");
    std::ofstream(dir / "config" / "nimbolux" / "TOLVAR.INI")
        << (section == std::string::npos ? home + ini : ini.substr(0, section) + home + ini.substr(section + 13));
    Child server;
    const std::string number = StartServer(FindOnPath("Xvfb"), server, dir / "xvfb.log", "1024x768x24");
    if (number.empty()) {
        failure = "Xvfb did not start: " + ReadText(dir / "xvfb.log");
        return {};
    }
    const std::string display = ":" + number;
    Child program;
    std::vector<std::string> args{NX_PROGRAM};
    if (!settings.empty())
        args.push_back(settings.string());
    program.pid = Start(args,
                        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + (dir / "config").string()},
                        NX_BUILD_DIR, (dir / "program.log").string());
    Display x(display);
    Picture last, shot;
    xcb_window_t window = XCB_WINDOW_NONE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        int w = 0, h = 0;
        window = x.MainWindow(&w, &h);
        // The start-up logo (640 x 480) plays first; the main window opens maximised.
        if (window == XCB_WINDOW_NONE || w <= 640 || h <= 480)
            continue;
        shot = CaptureScreen(display);
        // A screen of one colour is the program still starting (slowly on a busy machine).
        const bool uniform = std::all_of(shot.pixels.begin(), shot.pixels.end(),
                                         [&](uint32_t v) { return v == shot.pixels.front(); });
        // The main window may stand still for a moment before the panels open (a slow
        // build): the capture is taken once the panels' column is drawn at the left.
        if (!shot.pixels.empty() && !uniform && shot.pixels == last.pixels && PanelRows(shot) >= 50)
            break;
        last = shot;
    }
    if (program.exited)
        failure = "the program ended early:\n" + ReadText(dir / "program.log");
    else if (shot.pixels.empty())
        failure = "no picture of the main window";
    if (window != XCB_WINDOW_NONE) {
        x.Close(window);
        program.WaitFor(std::chrono::seconds(60));
    }
    return shot;
}

}  // namespace

TEST(Screenshot, TheFirstStartShowsOneFloatingColumnOfPanels)
{
    if (FindOnPath("Xvfb").empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const ScratchDir scratch("nx-panels-first");
    std::string failure;
    const Picture shot = RunAndCapture(scratch.path, "", failure);
    ASSERT_TRUE(failure.empty()) << failure;
    WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-panels-first.ppm");
    // The column at the sky's top left, below the menu bar: 120-pixel panels in a 3-pixel frame; the combined
    // header, Time, Control Time, short Location and short Aim: 378 pixels and the frame.
    // (The menu bar's text starts right of x = 130; anti-aliased letters may hold the face
    // colour, so the search keeps to the column's side.)
    const Box b = ColumnBox(shot);
    ASSERT_FALSE(b.Empty());
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.Width(), 126);
    EXPECT_EQ(b.Height(), 85 + 64 + 64 + 97 + 68 + 6);
    // Right of it the sky.
    EXPECT_NE(shot.pixels[size_t(b.y0 + 100) * shot.width + 140], kFace);
    // The Time panel's date and time rows show the clock of the day the test runs, and the
    // Aim panel's target row the object nearest the middle of that moment's sky: they are
    // blanked here (the Time panel's own test sets a date).
    std::vector<DWORD> column;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            const int panelY = y - b.y0 - 3 - 85;
            const int aimY = y - b.y0 - 3 - (85 + 64 + 64 + 97);
            const bool clock = panelY >= 20 && panelY < 62;
            const bool target = aimY >= 18 && aimY < 42;
            column.push_back(clock || target ? kFace : shot.pixels[size_t(y) * shot.width + x]);
        }
    std::string why;
    const std::string golden = std::string(NX_SOURCE_DIR) + "/tests/golden/panels_first_start.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/panels_first_start.actual.png";
    EXPECT_TRUE(NXCompareWithGolden(column, b.Width(), b.Height(), golden.c_str(), 8, 0.0005, actual.c_str(), &why))
        << why;
}

TEST(Screenshot, AlignmentThreeDocksTwoColumnsAtTheEdgesOfTheSky)
{
    if (FindOnPath("Xvfb").empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const ScratchDir scratch("nx-panels-docked");
    std::string failure;
    const Picture shot = RunAndCapture(scratch.path, "[Nimbolux 3]\nAlignment=4 3 3 3 3\n", failure);
    ASSERT_TRUE(failure.empty()) << failure;
    WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-panels-docked.ppm");
    const int h = shot.height, w = shot.width;
    auto face = [&](int x, int y) { return shot.pixels[size_t(y) * w + x] == kFace; };
    // Across the middle of the sky: a column from each edge, then the sky.
    int left = 0, right = 0;
    while (left < w && face(left, h / 2))
        ++left;
    while (right < w && face(w - 1 - right, h / 2))
        ++right;
    // 120 pixels each; the maximised frame reaches past the screen's edges by its border,
    // which hides up to two pixels of a column.
    EXPECT_NEAR(left, 120, 2);
    EXPECT_NEAR(right, 120, 2);
    // Both reach down the sky's whole height (the status bar below is not part of it).
    int leftRows = 0, rightRows = 0;
    for (int y = 0; y < h - 40; ++y) {
        leftRows += face(1, y);
        rightRows += face(w - 2, y);
    }
    EXPECT_GT(leftRows, h / 2);
    EXPECT_GT(rightRows, h / 2);
    // Between them the sky.
    EXPECT_NE(shot.pixels[size_t(h / 2) * shot.width + shot.width / 2], kFace);
}

namespace {

// A settings file whose time is set through the command language to a universal date.
fs::path TimeSettings(const fs::path& dir, int year, int month, int day, int hour, int minute)
{
    CmdDoc fx;
    int32_t target = 0, now = 0;
    double targetFraction = 0, nowFraction = 0;
    DateToJulianDay(target, targetFraction, year, month, day, hour, minute, 0);
    fx.doc.GetTimeValue(now, nowFraction);
    char text[160];
    std::snprintf(text, sizeof text, "SET TIME VALUE %ld %.14f;", long(target) - long(now), targetFraction - nowFraction);
    SetAbsoluteMode(0);
    ExecuteString(&fx.doc, text);
    const std::vector<uint8_t> bytes = fx.doc.SaveSettingsBytes();
    const fs::path path = dir / "Time.NX3";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The Time panel of the first start's column: the second panel, under the 85-pixel header.
std::vector<DWORD> TimePanelPixels(const Picture& shot, std::string& failure)
{
    const Box b = ColumnBox(shot);
    if (b.Empty() || b.Width() != 126) {
        failure = "no panel column";
        return {};
    }
    std::vector<DWORD> panel;
    for (int y = b.y0 + 3 + 85; y < b.y0 + 3 + 85 + 64; ++y)
        for (int x = b.x0 + 3; x < b.x0 + 3 + 120; ++x)
            panel.push_back(shot.pixels[size_t(y) * shot.width + x]);
    return panel;
}

}  // namespace

TEST(Screenshot, TheTimePanelShowsTheDateTheTimeStatementSet)
{
    if (FindOnPath("Xvfb").empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    std::vector<DWORD> panels[2];
    const int days[2] = {24, 25};
    for (int i = 0; i < 2; ++i) {
        const ScratchDir scratch(i == 0 ? "nx-panels-time-a" : "nx-panels-time-b");
        std::string failure;
        const fs::path settings = TimeSettings(scratch.path, 1999, 12, days[i], 18, 30);
        const Picture shot = RunAndCapture(scratch.path, "", failure, settings);
        ASSERT_TRUE(failure.empty()) << failure;
        panels[i] = TimePanelPixels(shot, failure);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    // 24 December 1999, 18:30 universal time, as the panel writes it.
    std::string why;
    const std::string golden = std::string(NX_SOURCE_DIR) + "/tests/golden/panels_time_1999_12_24.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/panels_time_1999_12_24.actual.png";
    EXPECT_TRUE(NXCompareWithGolden(panels[0], 120, 64, golden.c_str(), 8, 0.0005, actual.c_str(), &why)) << why;
    // A day later the panel shows another picture (the day field).
    EXPECT_NE(panels[0], panels[1]);
}

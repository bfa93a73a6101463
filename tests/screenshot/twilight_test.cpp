// The running program on a virtual X server: started with a settings file that the
// command language wrote (an observer at 45 degrees north on the Earth, the Sun a few
// degrees below the horizon, the view on the western sky), its main window captured by
// window id, its sky checked for the twilight colour, and closed as a window manager
// would close it.
#include "tests/app/cmd_fixture.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kLatitude = 45.0;     // degrees north, on the prime meridian
constexpr double kSunAltitude = -3.4;  // the middle of civil twilight as the sky colours it

// The Sun's altitude in degrees at 0 degrees longitude and the given latitude, from the
// usual low-precision solar formulas (good to a few hundredths of a degree).
double SunAltitude(double jd, double latitude)
{
    const double n = jd - 2451545.0;
    const double L = 280.460 + 0.9856474 * n, g = (357.528 + 0.9856003 * n) * kDeg;
    const double lambda = (L + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kDeg;
    const double eps = (23.439 - 0.0000004 * n) * kDeg;
    const double ra = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
    const double dec = std::asin(std::sin(eps) * std::sin(lambda));
    const double gmst = std::fmod(280.46061837 + 360.98564736629 * n, 360.0) * kDeg;
    const double ha = gmst - ra;
    const double phi = latitude * kDeg;
    return std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(ha)) / kDeg;
}

// The evening of 20 March 2000 when the Sun stands at kSunAltitude (it sets near 18 h UT).
double TwilightJulianDate()
{
    double lo = 2451625.20, hi = 2451625.40;   // 16:48 to 21:36 UT, the Sun going down
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (SunAltitude(mid, kLatitude) > kSunAltitude ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Runs one statement of the command language with its arguments taken as values.
void Run(CNX3Doc& doc, const std::string& statement)
{
    SetAbsoluteMode(1);
    ExecuteString(&doc, statement.c_str());
}

// The settings file of the twilight sky, written through the command language and the
// program's own settings writer.
std::vector<uint8_t> TwilightSettings(CmdDoc& fx)
{
    CNX3Doc& doc = fx.doc;
    char text[160];
    Run(doc, "SET POSITION TYPE 0;");
    std::snprintf(text, sizeof text, "SET POSITION OWNER %d 2;", int(OBJ_BODY));
    Run(doc, text);
    std::snprintf(text, sizeof text, "SET POSITION VALUE 0.0 %.9f 0.0;", kLatitude * kDeg);
    Run(doc, text);
    Run(doc, "SET DIRECTION CENTERON 0 -1;");
    Run(doc, "SET DIRECTION TYPE 0;");
    // The time statement is always relative: the difference from the document's time.
    const double jd = TwilightJulianDate();
    int32_t day;
    double fraction;
    doc.GetTimeValue(day, fraction);
    const double target = std::floor(jd);
    std::snprintf(text, sizeof text, "SET TIME VALUE %ld %.12f;", long(target) - long(day), (jd - target) - fraction);
    Run(doc, text);
    // West, 25 degrees above the horizon.
    std::snprintf(text, sizeof text, "SET DIRECTION AZM_ALT %.9f %.9f;", 270.0 * kDeg, 25.0 * kDeg);
    Run(doc, text);
    // The natural sky colour on: a change of the display-settings byte that holds it.
    const int current = doc.GetDisplaySettings().m_naturalSkyColor & 0xFF;
    std::snprintf(text, sizeof text, "FILTER\n%d %d\n;", int(offsetof(DisplaySettings, m_naturalSkyColor)),
                  (1 - current) & 0xFF);
    Run(doc, text);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// A child process that is ended when the guard goes: first politely, then for good.
struct Child {
    pid_t pid = -1;
    int status = 0;
    bool exited = false;

    bool WaitFor(std::chrono::milliseconds limit)
    {
        if (pid < 0 || exited)
            return exited;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno == ECHILD)) {
                exited = true;
                return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void End()
    {
        if (pid < 0 || exited)
            return;
        ::kill(pid, SIGTERM);
        if (!WaitFor(std::chrono::milliseconds(3000))) {
            ::kill(pid, SIGKILL);
            WaitFor(std::chrono::milliseconds(3000));
        }
    }
    ~Child() { End(); }
};

// Starts argv with the extra environment entries; the child's output goes to logPath
// (or stays where it is when empty), and keepFd stays open in the child.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& workDir,
            const std::string& logPath, int keepFd = -1)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The environment: this one with the given entries in place of their names'.
    std::vector<std::string> entries(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string& n : env)
            replaced |= entry.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!replaced)
            entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (const std::string& e : entries)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only async-signal-safe calls until exec.
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
        ::_exit(126);
    if (!logPath.empty()) {
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
    }
    if (keepFd >= 0)
        ::fcntl(keepFd, F_SETFD, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB
};

// The X side: finding the program's main window, capturing it and closing it.
class Display {
public:
    explicit Display(const std::string& name) { m_conn = xcb_connect(name.c_str(), nullptr); }
    ~Display()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
    }
    bool Ok() const { return m_conn && !xcb_connection_has_error(m_conn); }

    // The largest mapped top-level window: the maximised main frame once it is up.
    xcb_window_t MainWindow(int* width, int* height)
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, screen->root), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        xcb_window_t best = XCB_WINDOW_NONE;
        long bestArea = 0;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0, n = xcb_query_tree_children_length(tree); i < n; ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, kids[i]), nullptr);
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, kids[i]), nullptr);
            if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect &&
                long(g->width) * g->height > bestArea) {
                best = kids[i];
                bestArea = long(g->width) * g->height;
                *width = g->width;
                *height = g->height;
            }
            std::free(a);
            std::free(g);
        }
        std::free(tree);
        return best;
    }

    // The part of the window on the screen (a maximised frame reaches past the screen's
    // edges by its border); empty when the server cannot give it as 32-bit pixels.
    Picture Capture(xcb_window_t window, int width, int height)
    {
        Picture p;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_conn, xcb_translate_coordinates(m_conn, window, screen->root, 0, 0), nullptr);
        if (!at)
            return p;
        const int x0 = std::max(0, -int(at->dst_x)), y0 = std::max(0, -int(at->dst_y));
        const int x1 = std::min(width, int(screen->width_in_pixels) - at->dst_x);
        const int y1 = std::min(height, int(screen->height_in_pixels) - at->dst_y);
        std::free(at);
        if (x1 <= x0 || y1 <= y0)
            return p;
        const int w = x1 - x0, h = y1 - y0;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            m_conn,
            xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x0), int16_t(y0), uint16_t(w), uint16_t(h), ~0u),
            nullptr);
        if (!img)
            return p;
        const size_t bytes = size_t(xcb_get_image_data_length(img));
        if (bytes == size_t(w) * h * 4 && (img->depth == 24 || img->depth == 32)) {
            p.width = w;
            p.height = h;
            p.pixels.resize(size_t(w) * h);
            std::memcpy(p.pixels.data(), xcb_get_image_data(img), bytes);
            for (uint32_t& v : p.pixels)
                v &= 0xFFFFFFu;
        }
        std::free(img);
        return p;
    }

    // Asks the window to close, as a window manager's close button does.
    void Close(xcb_window_t window)
    {
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS"), remove = Atom("WM_DELETE_WINDOW");
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = protocols;
        ev.data.data32[0] = remove;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(m_conn);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    xcb_connection_t* m_conn = nullptr;
};

struct Rgb8 {
    int r, g, b;
};

// The colour most pixels of the rectangle have, and how many have it.
uint32_t MostCommon(const Picture& p, int x0, int y0, int x1, int y1, int* count)
{
    std::map<uint32_t, int> seen;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++seen[p.pixels[size_t(y) * p.width + x]];
    uint32_t best = 0;
    *count = 0;
    for (const auto& [colour, n] : seen)
        if (n > *count) {
            best = colour;
            *count = n;
        }
    return best;
}

void WritePpm(const Picture& p, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << ' ' << p.height << "\n255\n";
    for (uint32_t v : p.pixels) {
        const char rgb[3] = {char(v >> 16), char(v >> 8), char(v)};
        out.write(rgb, 3);
    }
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Screenshot, TheRunningProgramShowsATwilightSky)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";

    const fs::path dir = MakeTestFolder("nx-twilight-");
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "config");
    struct Cleanup {
        fs::path d;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(d, ec);
        }
    } cleanup{dir};

    // The state, written by the command language.
    const fs::path settings = dir / "Twilight.NX3";
    {
        CmdDoc fx;
        const std::vector<uint8_t> bytes = TwilightSettings(fx);
        ASSERT_FALSE(bytes.empty());
        std::ofstream(settings, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A server of our own; it names its display on the pipe when it is ready.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Child server;
    server.pid = Start({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                        "-ac", "-noreset"},
                       {}, "", (dir / "xvfb.log").string(), fds[1]);
    ::close(fds[1]);
    ASSERT_GT(server.pid, 0);
    std::string number;
    {
        pollfd pfd{fds[0], POLLIN, 0};
        char c;
        while (::poll(&pfd, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
    }
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << ReadText(dir / "xvfb.log");
    const std::string display = ":" + number;

    // The program, with its own configuration folder, opening the settings file.
    Child program;
    program.pid = Start({NX_PROGRAM, settings.string()},
                        {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + (dir / "config").string()},
                        dir.string(), (dir / "program.log").string());
    ASSERT_GT(program.pid, 0);

    Display x(display);
    ASSERT_TRUE(x.Ok());
    // The sky colour of the Earth runs from the day colour (191, 236, 247) with the Sun at
    // -0.8 degrees to (155, 180, 210) at -6 (the end of civil twilight). With the Sun at
    // kSunAltitude +- 1.5 degrees (-4.9 .. -1.9) the colour lies between these two, worked
    // out by hand from the two ends (4.1/5.2 and 1.1/5.2 of the way, channels cut towards
    // the day colour).
    static_assert(kSunAltitude == -3.4, "the two colours below are worked out for -3.4 degrees");
    const Rgb8 darkest{163, 192, 218}, lightest{184, 225, 240};
    auto inTwilight = [&](uint32_t c) {
        const int r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
        // The window shows the 5-6-5 surface: the low 3, 2 and 3 bits are lost.
        return r >= (darkest.r & ~7) && r <= lightest.r && g >= (darkest.g & ~3) && g <= lightest.g &&
               b >= (darkest.b & ~7) && b <= lightest.b;
    };

    // Wait for the frame: the main window up and its sky drawn.
    Picture shot;
    uint32_t sky = 0;
    int count = 0, samples = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
        int w = 0, h = 0;
        window = x.MainWindow(&w, &h);
        if (window != XCB_WINDOW_NONE && w >= 640 && h >= 400) {
            shot = x.Capture(window, w, h);
            if (!shot.pixels.empty()) {
                // The upper middle of the window: sky above the western horizon.
                w = shot.width;
                h = shot.height;
                const int x0 = w * 3 / 10, x1 = w * 7 / 10, y0 = h * 15 / 100, y1 = h * 40 / 100;
                samples = (x1 - x0) * (y1 - y0);
                sky = MostCommon(shot, x0, y0, x1, y1, &count);
                if (inTwilight(sky) && count * 2 > samples)
                    break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!shot.pixels.empty())
        WritePpm(shot, fs::path(NX_BUILD_DIR) / "tests" / "screenshot-twilight.ppm");
    ASSERT_FALSE(program.exited) << "the program ended early:\n" << ReadText(dir / "program.log");
    ASSERT_NE(window, XCB_WINDOW_NONE) << "no main window";
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the main window";
    EXPECT_TRUE(inTwilight(sky)) << std::hex << "sky colour 0x" << sky;
    EXPECT_GT(count * 2, samples) << "the sky is not one colour: " << count << " of " << samples;

    // Closed as by the window manager: the program ends by itself, with status 0.
    x.Close(window);
    EXPECT_TRUE(program.WaitFor(std::chrono::seconds(10))) << "the program did not close";
    if (program.exited) {
        EXPECT_TRUE(WIFEXITED(program.status)) << "status " << program.status;
        if (WIFEXITED(program.status)) {
            EXPECT_EQ(WEXITSTATUS(program.status), 0);
        }
    }
}

// The running program on a virtual X server: started with a settings file that the
// command language wrote (an observer at 45 degrees north on the Earth, the Sun a few
// degrees below the horizon, the view on the western sky), its main window captured by
// window id, its sky checked for the twilight colour, and closed as a window manager
// would close it.
#include "tests/app/cmd_fixture.h"
#include "tests/screenshot/xvfb_session.h"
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
using namespace nxshot;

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

} // namespace

TEST(Screenshot, TheRunningProgramShowsATwilightSky)
{
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "no Xvfb on this machine";

    const ScratchDir scratch("nx-twilight");
    const fs::path dir = scratch.path;
    fs::create_directories(dir / "config");

    // The state, written by the command language.
    const fs::path settings = dir / "Twilight.NX3";
    {
        CmdDoc fx;
        const std::vector<uint8_t> bytes = TwilightSettings(fx);
        ASSERT_FALSE(bytes.empty());
        std::ofstream(settings, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A server of our own; it names its display on the pipe when it is ready.
    Child server;
    const std::string number = StartServer(xvfb, server, dir / "xvfb.log");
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
    EXPECT_TRUE(program.WaitFor(std::chrono::seconds(60))) << "the program did not close";
    if (program.exited) {
        EXPECT_TRUE(WIFEXITED(program.status)) << "status " << program.status;
        if (WIFEXITED(program.status)) {
            EXPECT_EQ(WEXITSTATUS(program.status), 0);
        }
    }
}

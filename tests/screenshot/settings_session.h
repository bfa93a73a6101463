// The program started from a settings file on a virtual X server, for the screenshot
// tests: the settings written through the command language, the server, the program and
// its main window captured until a picture shows what the test waits for.
#pragma once
#include "framework/calendar.h"
#include "framework/displaysettings.h"
#include "tests/app/cmd_fixture.h"
#include "tests/support/time_statement.h"
#include "tests/screenshot/xvfb_session.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nxshot {

inline void Run(CNX3Doc& doc, const std::string& statement)
{
    SetAbsoluteMode(1);
    ExecuteString(&doc, statement.c_str());
}

// Sets one byte of the display settings through the FILTER statement, which adds.
inline void SetSettingsByte(CNX3Doc& doc, size_t offset, int value)
{
    const uint8_t* block = reinterpret_cast<const uint8_t*>(&doc.GetDisplaySettings());
    char text[64];
    std::snprintf(text, sizeof text, "FILTER\n%d %d\n;", int(offset), (value - int(block[offset])) & 0xFF);
    Run(doc, text);
}

// Settings of a view from Greenwich on 2020 December 21 at 17:00 UT centred on a body
// (BodyIndex) at a zoom value, the body drawn as a globe with phases on, the night sky black.
inline std::vector<uint8_t> GlobeViewSettings(CmdDoc& fx, int body, int zoom)
{
    CNX3Doc& doc = fx.doc;
    SetTimeByStatement(doc, 2020, 12, 21, 17, 0, 0);
    char text[512];
    Run(doc, "SET POSITION OWNER 6 2;");
    std::snprintf(text, sizeof text, "SET POSITION VALUE 0.0 %.12f 0.0;", 51.4769 * 3.14159265358979323846 / 180);
    Run(doc, text);
    std::snprintf(text, sizeof text, "SET DIRECTION CENTERON 6 %d;", body);
    Run(doc, text);
    std::snprintf(text, sizeof text, "SET ZOOM VALUE %d;", zoom);
    Run(doc, text);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_naturalSkyColor), 0);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_bodyDisplayMode) + size_t(body), 3);
    SetSettingsByte(doc, offsetof(DisplaySettings, m_planetPhases), 1);
    fx.Idle();
    doc.Refresh(nullptr, 0, nullptr);
    return doc.SaveSettingsBytes();
}

// The sky view in a capture of the main window: the black rows between the menu bar and
// the status bar at the right edge of the window (the panels stand at the left), and the
// view's middle point. False while fewer than 200 such rows show.
struct SkyViewBand {
    int top = -1, bottom = -1, cx = 0, cy = 0;
};

inline bool FindSkyViewBand(const Picture& p, SkyViewBand& band)
{
    const int x = p.width - 2;
    band.top = band.bottom = -1;
    for (int y = 0; y < p.height && band.top < 0; ++y)
        if ((p.pixels[size_t(y) * p.width + x] & 0xFFFFFF) == 0)
            band.top = y;
    for (int y = p.height - 1; y >= 0 && band.bottom < 0; --y)
        if ((p.pixels[size_t(y) * p.width + x] & 0xFFFFFF) == 0)
            band.bottom = y;
    if (band.top < 0 || band.bottom - band.top < 200)
        return false;
    band.cx = p.width / 2;
    band.cy = band.top + (band.bottom - band.top + 1) / 2;
    return true;
}

// The program on its own X server with a settings file in a scratch folder.
struct ProgramSession {
    Child server, program;
    std::unique_ptr<Display> x;
    fs::path dir;

    // Writes the settings, starts the server and the program; an empty string when all
    // is up, else why not.
    // extraIni: more lines of the program's section of TOLVAR.INI; screen: the server's
    // screen as Xvfb takes it (the projection follows the screen's size).
    std::string Start(const std::string& xvfb, const fs::path& scratch, const std::string& name,
                      const std::vector<uint8_t>& settingsBytes, const std::string& extraIni = std::string(),
                      const char* screen = "1280x800x24")
    {
        dir = scratch;
        // The Home window, which a first start opens at the sky's top, stays closed: the
        // pictures are of the sky.
        fs::create_directories(dir / "config" / "nimbolux");
        std::ofstream(dir / "config" / "nimbolux" / "TOLVAR.INI") << "[Nimbolux 3]\nHome=0 0 1 0 4\n" << extraIni;
        const fs::path settings = dir / name;
        std::ofstream(settings, std::ios::binary)
            .write(reinterpret_cast<const char*>(settingsBytes.data()), std::streamsize(settingsBytes.size()));
        const std::string number = StartServer(xvfb, server, dir / "xvfb.log", screen);
        if (number.empty())
            return "Xvfb did not start: " + ReadText(dir / "xvfb.log");
        const std::string display = ":" + number;
        program.pid = nxshot::Start({NX_PROGRAM, settings.string()},
                                    {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                     "XDG_CONFIG_HOME=" + (dir / "config").string()},
                                    dir.string(), (dir / "program.log").string());
        if (program.pid <= 0)
            return "the program did not start";
        x = std::make_unique<Display>(display);
        return x->Ok() ? std::string() : "no connection to the X server";
    }

    // Captures the main window (larger than the 640 x 480 start-up logo) every quarter second until `done`
    // accepts the picture, the program ends or a minute passes; the last picture.
    Picture CaptureUntil(const std::function<bool(const Picture&)>& done, xcb_window_t& window)
    {
        Picture shot;
        window = XCB_WINDOW_NONE;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && !program.WaitFor(std::chrono::milliseconds(0))) {
            int w = 0, h = 0;
            window = x->MainWindow(&w, &h);
            if (window != XCB_WINDOW_NONE && w > 640 && h > 480) {
                shot = x->Capture(window, w, h);
                if (!shot.pixels.empty() && done(shot))
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return shot;
    }

    // The same until the sky view shows (FindSkyViewBand) and `done` takes the picture
    // with the view's band.
    Picture CaptureSkyViewUntil(const std::function<bool(const Picture&, const SkyViewBand&)>& done,
                                xcb_window_t& window)
    {
        return CaptureUntil(
            [&](const Picture& p) {
                SkyViewBand band;
                return FindSkyViewBand(p, band) && done(p, band);
            },
            window);
    }
};

}  // namespace nxshot

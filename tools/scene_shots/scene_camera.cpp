#include "tools/scene_shots/scene_camera.h"

#include "document/command.h"
#include "document/defaultsettings.h"
#include "document/mediapaths.h"
#include "app/nx3app.h"
#include "app/nx3view.h"
#include "document/startupservices.h"
#include "ephemeris/kosmil32.h"
#include "framework/fw.h"
#include "document/viewdoc.h"
#include "framework/raster.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

int g_messages = 0;

// A build has no one to answer a box: its text goes to the standard error and counts
// as a failure of the run.
int PrintBox(LPCSTR text, LPCSTR, UINT)
{
    std::fprintf(stderr, "message: %s\n", text ? text : "");
    ++g_messages;
    return IDOK;
}

// The services the program's start-up sets up before its scene draws: the resolver of
// virtual data paths, the ephemeris library's tables and the Kepler table.
bool StartDataServices(const std::string& folder)
{
    static bool started = false, ok = false;
    SetProgramFolder(folder.c_str(), folder.size());
    SetCDFolder(folder.c_str(), folder.size());
    if (started)
        return ok;
    started = true;
    // The application object, never started: the scene's hooks (settings, the observer's
    // body, the horizon's body) reach the scene through it. It lives to the end of the run.
    static CNX3App* const app = new CNX3App;
    (void)app;
    NXSetMessageBoxTestHook(PrintBox);
    FW_SetMediaResolver(ResolveMediaPath);
    SetCheckOnHDProc(OpenPlanetDataFile);
    SetErrorHandlerProc(PlanetErrorHandler);
    ok = CNX3App::LoadPlanetaryTables() != 999 && g_StartUpServices.initSkyGraphics() && g_StartUpServices.loadKeplerTable();
    // The scene exists before the first statement runs, so that the statements' hooks
    // reach it.
    ok = ok && GetSkyScene();
    return ok;
}

}  // namespace

int SceneCameraMessages()
{
    return g_messages;
}

SceneCamera::SceneCamera(const std::string& dataFolder)
{
    std::string folder = dataFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const bool services = StartDataServices(folder);
    m_doc.InitNewDocument();
    const std::vector<uint8_t> defaults = BuiltInDefaultSettings();
    m_ok = services && m_doc.LoadSettingsBytes(defaults.data(), defaults.size(), "Default.NX3").Ok();
    // The default settings start at the computer's clock and the home view of that moment:
    // the camera starts at one fixed moment instead (2024 January 1.0), so that what it
    // draws never depends on when the build runs.
    m_doc.SetTimeValue(2460310, 0.5, 0);
    m_doc.ReturnHome();
    // Nothing centred until a statement centres something.
    m_doc.m_centerOn[0] = OBJ_NONE;
    m_doc.m_centerOn[1] = -1;
    m_doc.Refresh(nullptr, 0, nullptr);
}

void SceneCamera::Run(const char* format, ...)
{
    CString statement;
    va_list args;
    va_start(args, format);
    statement.FormatV(format, args);
    va_end(args);
    SetAbsoluteMode(1);
    ExecuteString(&m_doc, statement);
    SetAbsoluteMode(0);
    m_doc.Refresh(nullptr, 0, nullptr);
}

void SceneCamera::SetTime(double julianDay)
{
    // The time statement is always relative: it moves the time by the difference, in whole
    // days and a fraction.
    int32_t jd = 0;
    double fraction = 0;
    m_doc.GetTimeValue(jd, fraction);
    const double delta = julianDay - (double(jd) + fraction);
    const double days = std::floor(delta);
    Run("SET TIME VALUE %.0f %.12f;", days, delta - days);
}

bool SceneCamera::Render(int width, int height, std::vector<uint8_t>& rgb)
{
    if (width <= 0 || height <= 0)
        return false;
    if (!m_surface.IsValid() || m_surface.GetWidth() != width || m_surface.GetHeight() != height)
        if (!m_surface.Create(width, height))
            return false;
    if (!ViewDocRenderFrame(m_doc, m_surface, m_hits, width, height))
        return false;
    RasterInfo r;
    if (!m_surface.Lock(0, r) || !r.pixels || r.width != width || r.height != height)
        return false;
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = r.pixels + ptrdiff_t(y) * r.pitch;
        uint8_t* out = &rgb[size_t(y) * size_t(width) * 3];
        for (int x = 0; x < width; ++x, out += 3) {
            COLORREF c = 0;
            if (r.format == PixelFormat::Indexed8) {
                const uint8_t* q = r.colourTable ? r.colourTable + 4 * row[x] : nullptr;
                c = q ? RGB(q[2], q[1], q[0]) : 0;
            } else if (r.format == PixelFormat::Rgb565 || r.format == PixelFormat::Rgb555) {
                const uint16_t v = uint16_t(row[2 * x] | row[2 * x + 1] << 8);
                const bool six = r.format == PixelFormat::Rgb565;
                const int red = six ? v >> 11 : (v >> 10) & 31;
                const int green = six ? (v >> 5) & 63 : (v >> 5) & 31;
                const int blue = v & 31;
                // Each channel's levels widened to 8 bits.
                c = RGB(red * 255 / 31, green * 255 / (six ? 63 : 31), blue * 255 / 31);
            } else {
                const int bytes = BytesPerPixel(r.format);
                const uint8_t* q = row + ptrdiff_t(x) * bytes;
                c = bytes >= 3 ? RGB(q[2], q[1], q[0]) : 0;
            }
            out[0] = GetRValue(c);
            out[1] = GetGValue(c);
            out[2] = GetBValue(c);
        }
    }
    m_surface.Unlock();
    return true;
}

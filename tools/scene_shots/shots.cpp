#include "tools/scene_shots/shots.h"

#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "platform/core_atomicfile.h"
#include "tools/lib/jpegwriter.h"
#include "tools/scene_shots/scene_camera.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Every picture is taken at fixed times: 2024 January 25, 20:00 UT, the evening of a
// full Moon, for the situation pictures and the start of the preview sequences.
constexpr double kStartJd = 2460335.3333333333;
constexpr int kEarth = 2, kMoon = 9, kSun = 10;
// The body of the generic pictures: a moon without a picture of its own (Ganymede).
constexpr int kGenericBody = 15;

double RadiusAu(int body)
{
    return GetPlanetRadius(body) * kKmToAu;
}

// The sky of the pictures: the stars, the Milky Way and the solar system's bodies as
// globes, without labels, figures, guides or the small bodies.
void PlainSky(DisplaySettings& d)
{
    d.m_constellationsOn = 0;
    d.m_deepSkyOn = 0;
    d.m_guidesOn = 0;
    d.m_cometsOn = 0;
    d.m_asteroidsOn = 0;
    d.m_spacecraftOn = 0;
    d.m_starLabelLimit = 0;
    d.m_planetsOn = 1;
    d.m_moonsOn = 1;
    for (int i = 0; i < kBodyCount; ++i) {
        d.m_bodyDisplayMode[i] = 3;
        d.m_bodyLabel[i] = 0;
        d.m_bodyOrbit[i] = 0;
        d.m_bodyTrail[i] = 0;
    }
    d.m_planetGuidesOn = d.m_moonGuidesOn = 0;
    d.m_planetPhases = d.m_moonPhases = 1;
}

// On a surface: the ground below the horizon, opaque, and the air of the bodies that
// have one.
void Ground(DisplaySettings& d)
{
    d.m_guidesOn = 1;
    d.m_localGuidesOn = 1;
    d.m_horizonSetting = HorizonSetting::Shown + HorizonSetting::Opaque;
    d.m_localZenithNadir = d.m_localMeridian = d.m_localCompass = d.m_localGrid = d.m_localNumbering = 0;
    d.m_eclipticGuidesOn = d.m_celestialGuidesOn = d.m_galacticGuidesOn = 0;
    d.m_atmosphereOn = 1;
}

// Places the observer: owner body, position type and place (longitude, latitude in
// radians, distance in au).
void Place(SceneCamera& c, int body, int type, double lon, double lat, double distance)
{
    c.Run("SET POSITION OWNER 6 %d;", body);
    c.Run("SET POSITION TYPE %d;", type);
    c.Run("SET POSITION VALUE %.9f %.9f %.15f;", lon, lat, distance);
}

void LookAt(SceneCamera& c, int body)
{
    c.Run("SET DIRECTION CENTERON 6 %d;", body);
}

void Look(SceneCamera& c, double azimuth, double altitude)
{
    c.Run("SET DIRECTION TYPE 0;");
    c.Run("SET DIRECTION AZM_ALT %.9f %.9f;", azimuth, altitude);
}

// Looks at the body's centre, then turns the view up by an angle, held to the local
// frame from then on.
void TiltUpFrom(SceneCamera& c, int body, double angle)
{
    LookAt(c, body);
    c.Run("SET DIRECTION TYPE 0;");
    c.Run("SET DIRECTION STEP %.9f;", angle);
    c.Run("MOVE DIRECTION UP;");
}

void Zoom(SceneCamera& c, double zoom)
{
    c.Run("SET ZOOM VALUE %.6f;", zoom);
}

constexpr double kDeg = kPi / 180;

// The situation of a position type: on the surface looking at the horizon, above the
// surface looking at the limb, in orbit looking at the body, or far above the ecliptic
// looking at the Sun and the inner planets' orbits.
void SetUpSituation(SceneCamera& c, int body, int type)
{
    c.SetTime(kStartJd);
    PlainSky(c.Display());
    switch (type) {
    case 0:
        Ground(c.Display());
        c.Display().m_planetPhases = c.Display().m_moonPhases = 0;
        Place(c, body, 0, 0, 40 * kDeg, 0);
        Look(c, 180 * kDeg, 12 * kDeg);
        Zoom(c, 0.26);
        break;
    case 1:
        // The limb lies 30 degrees below the horizontal at this height.
        c.Display().m_planetPhases = c.Display().m_moonPhases = 0;
        Place(c, body, 1, 0, 40 * kDeg, 0.15 * RadiusAu(body));
        Zoom(c, 0.26);
        TiltUpFrom(c, body, 52 * kDeg);
        break;
    case 2:
        Place(c, body, 2, 30 * kDeg, 20 * kDeg, 4 * RadiusAu(body));
        LookAt(c, body);
        Zoom(c, 0.26);
        break;
    default:
        for (int i = 0; i < 4; ++i)
            c.Display().m_bodyOrbit[i] = 1;
        Place(c, kSun, 3, 0, 40 * kDeg, 2.2);
        LookAt(c, kSun);
        Zoom(c, 0.26);
        break;
    }
}

}  // namespace

std::vector<ObserverShot> ObserverShots()
{
    std::vector<ObserverShot> out;
    for (int body = 0; body <= kMoon; ++body)
        for (int type = 0; type <= 2; ++type)
            out.push_back({"Observ" + std::to_string(body) + std::to_string(type) + ".pic", body, type});
    out.push_back({"Observ03.pic", -1, 3});
    out.push_back({"ObservSD.pic", -1, 0});
    out.push_back({"ObservS1.pic", -1, 1});
    out.push_back({"ObservOD.pic", -1, 2});
    return out;
}

bool RenderObserverShot(SceneCamera& camera, const ObserverShot& shot, std::vector<uint8_t>& rgb)
{
    const bool generic = shot.body < 0 && shot.positionType != 3;
    SetUpSituation(camera, generic ? kGenericBody : shot.body, shot.positionType);
    if (!camera.Render(kObserverPictureWidth, kObserverPictureHeight, rgb))
        return false;
    if (generic) {
        // The panel writes the height scale's maximum in black over the generic pictures,
        // right-aligned above the bottom edge: a light band keeps it readable.
        for (int y = 92; y < kObserverPictureHeight; ++y)
            for (int x = 0; x < kObserverPictureWidth; ++x)
                for (int k = 0; k < 3; ++k) {
                    uint8_t& b = rgb[(size_t(y) * kObserverPictureWidth + x) * 3 + k];
                    b = uint8_t(std::lround(0.3 * b + 0.7 * 225));
                }
    }
    return true;
}

bool RenderPreviewRow(SceneCamera& c, int row, std::vector<std::vector<uint8_t>>& frames)
{
    frames.clear();
    if (row < 0 || row >= kPreviewRows)
        return false;
    const int type = row / 3, direction = row % 3;
    c.SetTime(kStartJd);
    PlainSky(c.Display());
    c.Display().m_planetPhases = c.Display().m_moonPhases = 0;
    double step = 10.0 / 1440;   // days a frame
    double lonStep = 0;          // radians of the observer's longitude a frame
    double lon = 0, lat = 0, distance = 0;
    int target = kMoon;
    switch (type) {
    case 0:
        Ground(c.Display());
        lat = 40 * kDeg;
        Place(c, kEarth, 0, lon, lat, distance);
        Look(c, 150 * kDeg, 20 * kDeg);
        break;
    case 1:
        // From straight down turned up towards the limb: the Earth fills the lower part.
        lat = 40 * kDeg;
        distance = 0.2 * RadiusAu(kEarth);
        Place(c, kEarth, 1, lon, lat, distance);
        TiltUpFrom(c, kEarth, 40 * kDeg);
        break;
    case 2:
        step = 2;
        lon = 30 * kDeg;
        lat = 20 * kDeg;
        distance = 5 * RadiusAu(kEarth);
        Place(c, kEarth, 2, lon, lat, distance);
        LookAt(c, kEarth);
        break;
    default:
        step = 0;
        lonStep = 4 * kDeg;
        lat = 30 * kDeg;
        distance = 2.5;
        for (int i = 0; i < 4; ++i)
            c.Display().m_bodyOrbit[i] = 1;
        Place(c, kSun, 3, lon, lat, distance);
        LookAt(c, kSun);
        target = kEarth;
        break;
    }
    Zoom(c, 0.26);
    if (direction == 2) {
        LookAt(c, target);
        c.Run("SET DIRECTION TYPE 2;");
    } else {
        c.Run("SET DIRECTION TYPE %d;", direction);
        if (type == 2) {
            // The Earth off the middle, where the orbit frame keeps it; the locked row
            // follows the Moon instead.
            c.Run("SET DIRECTION STEP %.9f;", 20 * kDeg);
            c.Run("MOVE DIRECTION RIGHT;");
        }
    }
    // The sequence starts one step after the set-up: each frame is drawn after a change
    // of time or place, as the running program draws them.
    for (int k = 1; k <= kPreviewFrames; ++k) {
        if (step > 0)
            c.SetTime(kStartJd + k * step);
        if (lonStep != 0)
            c.Run("SET POSITION VALUE %.9f %.9f %.15f;", lon + k * lonStep, lat, distance);
        std::vector<uint8_t> rgb;
        if (!c.Render(kPreviewSize, kPreviewSize, rgb))
            return false;
        frames.push_back(std::move(rgb));
    }
    return true;
}

bool RenderPreviewBackground(SceneCamera& c, std::vector<uint8_t>& rgb)
{
    // The Milky Way towards the centre of the Galaxy, seen from the Earth's place in space.
    c.SetTime(kStartJd);
    PlainSky(c.Display());
    c.Display().m_milkyWayOn = 1;
    Place(c, kEarth, 2, 0, 0, 50 * RadiusAu(kEarth));
    c.Run("SET DIRECTION TYPE 1;");
    c.Run("SET DIRECTION RA_DEC %.9f %.9f;", 266.4 * kDeg, -29.0 * kDeg);
    Zoom(c, 0.26);
    return c.Render(kPreviewBackgroundWidth, kPreviewBackgroundHeight, rgb);
}

bool WritePicture(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height, std::string* why)
{
    std::vector<uint8_t> jpeg;
    if (!EncodeJpeg(rgb, width, height, 88, jpeg, why))
        return false;
    if (const int error = NXReplaceFile(path, jpeg.data(), jpeg.size())) {
        if (why)
            *why = std::strerror(error);
        return false;
    }
    return true;
}

bool WritePpm(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height, std::string* why)
{
    if (rgb.size() != size_t(width) * size_t(height) * 3) {
        if (why)
            *why = "picture size";
        return false;
    }
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    if (const int error = NXReplaceFile(path, bytes.data(), bytes.size())) {
        if (why)
            *why = std::strerror(error);
        return false;
    }
    return true;
}

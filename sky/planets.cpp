#include "sky/planets.h"
#include "framework/constants.h"
#include "framework/codes.h"

#include "globe/globe_body.h"
#include "globe/globe_disc.h"

#include "ephemeris/kosmil32.h"
#include "framework/bodyframe.h"
#include "framework/byteorder.h"
#include "framework/calendar.h"
#include "framework/fixedproj.h"
#include "framework/picturequad.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "sky/colourramps.h"
#include "globe/globe.h"
#include "sky/kepler.h"
#include "sky/sky.h"
#include "sky/skyframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {


const char* const kBodyNames[kSolarBodies] = {
    "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Moon", "Sun",
    "Phobos", "Deimos", "Io", "Europa", "Ganymede", "Callisto", "Amalthea", "Himalia", "Elara", "Pasiphae",
    "Sinope", "Lysithea", "Carme", "Ananke", "Leda", "Thebe", "Adrastea", "Metis", "Mimas", "Enceladus",
    "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus", "Phoebe", "Ariel", "Umbriel", "Titania",
    "Oberon", "Miranda", "Triton", "Nereid", "Charon"};

// Label records with the built-in names, used while the planet data is not loaded.
const PlanetInfoRecord* BuiltInRecords()
{
    static PlanetInfoRecord records[kSolarBodies];
    static bool made = false;
    if (!made) {
        for (int b = 0; b < kSolarBodies; ++b) {
            records[b] = {};
            records[b].index = int16_t(b);
            std::snprintf(records[b].name, sizeof records[b].name, "%s", kBodyNames[b]);
        }
        made = true;
    }
    return records;
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The planets layer's body tables.
const BodyRgb kOrbit[kSolarBodies] = {
    {255, 204, 102}, {204, 153, 102}, {0, 204, 255}, {255, 102, 51}, {255, 153, 102}, {255, 204, 51},
    {51, 153, 204}, {0, 129, 129}, {178, 178, 178}, {234, 234, 234}, {255, 204, 0}, {178, 178, 178},
    {150, 150, 150}, {255, 204, 153}, {255, 204, 102}, {204, 153, 102}, {150, 150, 150}, {204, 153, 51},
    {204, 153, 51}, {204, 153, 51}, {204, 153, 51}, {204, 153, 51}, {204, 153, 51}, {204, 153, 51},
    {204, 153, 51}, {204, 153, 51}, {204, 153, 51}, {204, 153, 51}, {204, 153, 51}, {153, 153, 102},
    {102, 204, 153}, {204, 153, 102}, {204, 153, 102}, {204, 102, 102}, {255, 204, 153}, {204, 153, 51},
    {204, 153, 153}, {204, 153, 51}, {153, 204, 204}, {215, 215, 215}, {204, 153, 153}, {221, 221, 221},
    {134, 134, 134}, {255, 153, 153}, {204, 153, 51}, {204, 153, 51}};

COLORREF Colour(BodyRgb c) { return RGB(c.r, c.g, c.b); }

// One 8-bit channel after light of level h (0..255) is added to it: it gains h / 255 of
// what it lacks of full brightness.
inline int AddLight(int v, int h) { return v + ((255 - v) * h + 127) / 255; }

// A 5- or 6-bit channel widened to 8 bits, and back to the nearest.
inline int Widen5(int q) { return q << 3 | q >> 2; }
inline int Widen6(int q) { return q << 2 | q >> 4; }
inline int Narrow5(int v) { return (v * 31 + 127) / 255; }
inline int Narrow6(int v) { return (v * 63 + 127) / 255; }

// The 5- and 6-bit channels after light of each level: [h][q].
struct LightTables {
    uint8_t five[256][32];
    uint8_t six[256][64];
    LightTables()
    {
        for (int h = 0; h < 256; ++h) {
            for (int q = 0; q < 32; ++q)
                five[h][q] = uint8_t(Narrow5(AddLight(Widen5(q), h)));
            for (int q = 0; q < 64; ++q)
                six[h][q] = uint8_t(Narrow6(AddLight(Widen6(q), h)));
        }
    }
};

void AddLightToPixel(uint8_t* at, int format, int h)
{
    static const LightTables t;
    uint16_t v;
    switch (format) {
    case PixelFormat::Rgb565:
        std::memcpy(&v, at, 2);
        v = uint16_t(t.five[h][v >> 11] << 11 | t.six[h][v >> 5 & 63] << 5 | t.five[h][v & 31]);
        std::memcpy(at, &v, 2);
        break;
    case PixelFormat::Rgb555:
        std::memcpy(&v, at, 2);
        v = uint16_t(t.five[h][v >> 10 & 31] << 10 | t.five[h][v >> 5 & 31] << 5 | t.five[h][v & 31]);
        std::memcpy(at, &v, 2);
        break;
    default:  // 24 and 32 bits: blue, green, red
        for (int k = 0; k < 3; ++k)
            at[k] = uint8_t(AddLight(at[k], h));
        break;
    }
}

// Adds the light of a grey picture, centred on (x, y), scaled and turned by angle as
// DrawPictureCentred places it, to a raster of 16, 24 or 32 bits a pixel: each pixel
// takes the picture's level there (sampled bilinearly) as light added to what is drawn.
// The picture's grey levels thus show as they are, without the dither and the cut-off
// below which the ramps of an 8-bit screen draw nothing, and where the picture is black
// the sky stays as it is, so the picture has no edge of its own. False for an 8-bit
// raster (nothing drawn).
bool AddPictureLight(const GreyPicture& p, const RasterInfo& raster, int x, int y, double scale, double angle)
{
    const int bpp = BytesPerPixel(raster.format);
    if (bpp < 2)
        return false;
    if (!raster.pixels || !p.pixels || p.width < 3 || p.height < 3 || !(scale > 0) || !std::isfinite(scale) ||
        !std::isfinite(angle))
        return true;
    // The drawn square's half sides, rounded as the picture drawer rounds them, and the
    // texels across them: texture coordinates 1 to size - 2 over the drawn width.
    auto half = [](double v) {
        const double f = std::floor(v);
        return v - f > 0.5 ? f + 1 : f;
    };
    const double hx = half(p.width / 2.0 * scale), hy = half(p.height / 2.0 * scale);
    if (hx < 1 || hy < 1)
        return true;
    const double ku = (p.width - 3) / (2 * hx), kv = (p.height - 3) / (2 * hy);
    const double s = std::sin(angle), c = std::cos(angle);
    const double ey = std::fabs(s) * hx + std::fabs(c) * hy;
    const int y0 = int(std::max(0.0, std::floor(y - ey))), y1 = int(std::min(raster.height - 1.0, std::ceil(y + ey)));
    // Along a row the pixel's middle moves through the picture by (c, s) of its own frame:
    // in texels (16.16) by these steps.
    const int64_t du = std::llround(c * ku * 65536.0), dv = std::llround(s * kv * 65536.0);
    // The pixels X (from x) of a row at Y whose middles lie in the square: |c X - s Y| <= hx
    // and |s X + c Y| <= hy.
    auto within = [](double a, double b, double limit, double& lo, double& hi) {
        // a X + b inside [-limit, limit]
        if (std::fabs(a) < 1e-12) {
            if (std::fabs(b) > limit)
                hi = -1e300;
            return;
        }
        const double e = (-limit - b) / a, f = (limit - b) / a;
        lo = std::max(lo, std::min(e, f));
        hi = std::min(hi, std::max(e, f));
    };
    for (int py = y0; py <= y1; ++py) {
        const double Y = py + 0.5 - y;
        double lo = -1e300, hi = 1e300;
        within(c, -s * Y, hx, lo, hi);
        within(s, c * Y, hy, lo, hi);
        if (!(lo <= hi))
            continue;
        // Pixel px has its middle at X = px + 0.5 - x; kept a hair inside the square.
        const double first = std::max(0.0, std::ceil(lo + x - 0.5 + 1e-6));
        const double last = std::min(raster.width - 1.0, std::floor(hi + x - 0.5 - 1e-6));
        if (first > last)
            continue;
        const double X = first + 0.5 - x;
        const double ox = c * X - s * Y, oy = s * X + c * Y;
        // Texel coordinates with texel i's middle at i: within 0.5 .. size - 2.5 inside the
        // square, so a texel and the next one right and down are always in the picture.
        int64_t u = std::llround((0.5 + (ox + hx) * ku) * 65536.0), v = std::llround((0.5 + (oy + hy) * kv) * 65536.0);
        uint8_t* at = raster.pixels + ptrdiff_t(py) * raster.pitch + ptrdiff_t(first) * bpp;
        for (int px = int(first); px <= int(last); ++px, u += du, v += dv, at += bpp) {
            const int iu = std::clamp(int(u >> 16), 0, p.width - 2), iv = std::clamp(int(v >> 16), 0, p.height - 2);
            const uint8_t* t = p.pixels + size_t(iv) * size_t(p.width) + size_t(iu);
            const int a = t[0], b = t[1], cc = t[p.width], d = t[p.width + 1];
            if ((a | b | cc | d) == 0)
                continue;  // black: the sky stays
            const int fu = int(u >> 8 & 0xFF), fv = int(v >> 8 & 0xFF);
            const int top = a * (256 - fu) + b * fu, bottom = cc * (256 - fu) + d * fu;
            const int h = (top * (256 - fv) + bottom * fv + 32768) >> 16;
            if (h > 0)
                AddLightToPixel(at, raster.format, std::min(h, 255));
        }
    }
    return true;
}

}  // namespace

BodyRgb BodyDiscColour(int b)
{
    if (b < 0 || b >= kSolarBodies)
        return {178, 178, 178};
    // The globe renderer's flat-disc colours.
    const COLORREF c = GlobeFallbackColour(b);
    return {int16_t(GetRValue(c)), int16_t(GetGValue(c)), int16_t(GetBValue(c))};
}
BodyRgb BodyOrbitColour(int b) { return b >= 0 && b < kSolarBodies ? kOrbit[b] : BodyRgb{178, 178, 178}; }
// The label texts share the orbit colours.
BodyRgb BodyTextColour(int b) { return BodyOrbitColour(b); }

int8_t BodySpriteRow(int b)
{
    static const int8_t rows[11] = {60, 20, 10, 70, 68, 58, 12, 12, 10, 46, 52};
    return b >= 0 && b <= 10 ? rows[b] : 46;
}

T_Planets::T_Planets() : m_shadowStore{m_shadowTable, &m_shadowMap} {}

SpriteSet* T_Planets::PointSprites() const
{
    return m_pointSprites && m_pointSprites->FrameCount() > 0 ? m_pointSprites : nullptr;
}

SpriteSet* T_Planets::MagnitudeSprites() const
{
    return m_magnitudeSprites && m_magnitudeSprites->FrameCount() > 0 ? m_magnitudeSprites : nullptr;
}

T_Planets::~T_Planets()
{
    if (m_sunPicture.handle)
        FW_HandleFree(m_sunPicture.handle);
    if (m_infoBlock)
        FW_HandleFree(m_infoBlock);
}

int T_Planets::Init(OrbitMap* orbits, SearchSpace* space, void* store)
{
    m_orbitMap = orbits;
    m_searchSpace = space;
    m_sceneStore = store;
    m_initialised = 1;
    return LoadInfo();
}

int T_Planets::LoadInfo()
{
    if (m_infoBlock)
        return 1;
    return LoadInfoFromFile(FW_ResolveMediaPath("CATALOGS:PL_INFO.DAT"));
}

int T_Planets::LoadInfoFromFile(const char* path)
{
    if (m_infoBlock)
        return 1;
    FWFile f = path ? FW_FileOpen(path, 0) : FW_INVALID_FILE;
    if (f == FW_INVALID_FILE) {
        AfxMessageBox("'PL_INFO.DAT'\nFile not found");
        return 0;
    }
    const long size = FW_FileSize(f);
    FWHandle h = nullptr;
    void* p = nullptr;
    bool ok = size == long(kPlanetInfoBytes);
    if (ok) {
        h = FW_HandleAlloc(kPlanetInfoBytes);
        p = h ? FW_HandleLock(h) : nullptr;
        ok = p && FW_FileRead(f, long(kPlanetInfoBytes), p) == long(kPlanetInfoBytes);
    }
    FW_FileClose(f);
    if (!ok) {
        // A short or odd file is not kept half-filled: the block is freed.
        if (h) {
            if (p)
                FW_HandleUnlock(h);
            FW_HandleFree(h);
        }
        AfxMessageBox("'PL_INFO.DAT'\nFile reading error");
        return 0;
    }
    auto* records = static_cast<PlanetInfoRecord*>(p);
    static const int16_t fields[] = {2, -10, 4, 4, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int b = 0; b < kSolarBodies; ++b) {
        ConvertRecordFields(&records[b], sizeof(PlanetInfoRecord), fields, int(sizeof fields / sizeof fields[0]));
        records[b].name[9] = 0;
    }
    std::string why;
    if (!CheckPlanetInfo(records, &why)) {
        // Names and values that no body has are not drawn: the built-in names serve.
        FW_HandleUnlock(h);
        FW_HandleFree(h);
        AfxMessageBox(("'PL_INFO.DAT'\nFile damaged (" + why + ")").c_str());
        return 0;
    }
    FW_HandleUnlock(h);
    m_infoBlock = h;
    return 1;
}

bool CheckPlanetInfo(const PlanetInfoRecord records[kSolarBodies], std::string* why)
{
    auto fail = [&](int b, const char* what) {
        if (why)
            *why = "record " + std::to_string(b) + ": " + what;
        return false;
    };
    for (int b = 0; b < kSolarBodies; ++b) {
        const PlanetInfoRecord& r = records[b];
        for (const char* c = r.name; *c; ++c)
            if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
                return fail(b, "the name holds a control character");
        const float values[] = {r.siderealPeriod, r.rotationPeriod, r.massRatio, r.albedo, r.density,
                                r.diameter, r.field44, r.field48, r.gravity, r.synodicPeriod,
                                r.semiMajorAxis, r.eccentricity};
        for (float v : values)
            if (!std::isfinite(v))
                return fail(b, "a value is not a number");
        if (r.tilt[0] < 0 || r.tilt[0] > 180 || r.tilt[1] < 0 || r.tilt[1] > 59 || r.tilt[2] < 0 || r.tilt[2] > 59)
            return fail(b, "the tilt is not an angle");
        if (r.central < -1 || r.central >= kSolarBodies)
            return fail(b, "the central body is not a body");
        if (r.diameter < 0 || r.semiMajorAxis < 0 || r.eccentricity < 0 || r.eccentricity >= 1)
            return fail(b, "a size or the eccentricity is out of range");
    }
    return true;
}

const PlanetInfoRecord* T_Planets::Info(int body) const
{
    if (!m_infoBlock || body < 0 || body >= kSolarBodies)
        return nullptr;
    // Handles of this program stay at one address while they live.
    const auto* p = static_cast<const PlanetInfoRecord*>(FW_HandleLock(m_infoBlock));
    FW_HandleUnlock(m_infoBlock);
    return p ? p + body : nullptr;
}

const char* T_Planets::BodyName(int body) const
{
    if (body < 0 || body >= kSolarBodies)
        return "";
    const PlanetInfoRecord* r = Info(body);
    return r && r->name[0] ? r->name : kBodyNames[body];
}

void AberrateForObserver(double v[3], const double w[3])
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0.0) || !std::isfinite(len))
        return;
    const double b[3] = {w[0] * kLightDaysPerAu, w[1] * kLightDaysPerAu, w[2] * kLightDaysPerAu};
    const double b2 = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    if (!(b2 < 1.0))
        return;
    const double g = std::sqrt(1.0 - b2);
    const double u[3] = {v[0] / len, v[1] / len, v[2] / len};
    const double t = u[0] * b[0] + u[1] * b[1] + u[2] * b[2];
    const double k = 1.0 + t / (1.0 + g);
    double a[3];
    for (int i = 0; i < 3; ++i)
        a[i] = g * u[i] + k * b[i];
    const double al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(al > 0.0))
        return;
    for (int i = 0; i < 3; ++i)
        v[i] = a[i] * (len / al);
}

void ApparentBodyDirection(const SkyViewState& view, int body, double v[3])
{
    if (view.m_ownerRef[0] == OBJ_BODY && view.m_ownerRef[1] == body)
        return;
    AberrateForObserver(v, view.m_observerState + 3);
}

void T_Planets::ComputeViewTimePositions(double t)
{
    const SkyViewState& view = *g_pSkyViewState;
    double sun[3], sunV[3], moon[3], moonV[3];
    PlanetEphemeris(view.m_jd, view.m_dayFraction, 11, 2, sun, sunV);
    for (int b = 0; b < kSolarBodies; ++b) {
        double* p = m_position[b];
        double v[3];
        if (b == 2) {
            for (int k = 0; k < 3; ++k)
                p[k] = -sun[k];
        } else if (b == 9) {
            PlanetEphemeris(view.m_jd, view.m_dayFraction, 10, 2, moon, moonV);
            for (int k = 0; k < 3; ++k)
                p[k] = moon[k] - sun[k];
        } else if (b == 10) {
            p[0] = p[1] = p[2] = 0.0;
        } else {
            PlanetEphemeris(view.m_jd, view.m_dayFraction, b + 1, 2, p, v);
        }
        std::memcpy(m_apparentPosition[b], p, sizeof m_apparentPosition[b]);
    }
    m_positionsTime = t;
    ++m_positionComputations;
}

int T_Planets::DiscInView(int flag, const double v[3], int body, double screen[2]) const
{
    const SkyViewState* view = g_pSkyViewState;
    if (!view)
        return 0;
    const double R = GetPlanetRadius(body) / kAuKm;
    const double len = Length(v);
    if (len <= 0.0)
        return 0;
    const double angularRadius = R > len ? kPi / 2 : std::asin(R / len);
    const double* axis = view->m_viewMatrix[2];
    double c = (v[0] * axis[0] + v[1] * axis[1] + v[2] * axis[2]) / len;
    const double angle = c < -1.0 ? kPi : c > 1.0 ? 0.0 : std::acos(c);
    if (angle - angularRadius > view->m_fieldOfView)
        return 0;
    if (flag == 0 && screen) {
        const Vector3 d = RotateVector(Matrix3FromArray(&view->m_viewMatrix[0][0]), {v[0] / len, v[1] / len, v[2] / len});
        const ProjPointD p = ProjectVectorGuarded(d.x, d.y, d.z, view->m_projectionScale, view->m_screenSize[0] / 2,
                                                  view->m_screenSize[1] / 2, view->m_fixedUnit);
        screen[0] = p.x;
        screen[1] = p.y;
    }
    return 1;
}

double T_Planets::MagnifiedRadius(double R, double d, double x, double y, double F, int width, int height, double s)
{
    if (!(d > 0.0) || !(s > 0.0))
        return -1.0;
    const double x0 = x - width / 2.0, y0 = y - height / 2.0;
    const double rho2 = x0 * x0 + y0 * y0;
    const double k = (s * s - rho2) / (s * s + rho2);
    const double w = (k + 1.0) / s;
    const double theta = std::atan2(std::sqrt((x0 * w) * (x0 * w) + (y0 * w) * (y0 * w)), k);
    const double A = R > d ? 0.0 : std::asin(R / d);
    if (1.0 + std::cos(theta + A) == 0.0 || 1.0 + std::cos(theta - A) == 0.0)
        return -1.0;
    if (F <= 1.0)
        return (s / 2.0) * R / d;
    auto P = [&](double a) {
        return (s / 2.0) * (std::sin(theta + a) / (1.0 + std::cos(theta + a)) -
                            std::sin(theta - a) / (1.0 + std::cos(theta - a)));
    };
    const double I = P(A);
    if (!(I > 0.0))
        return -1.0;
    const double L = kPi - theta - A - 0.000314159265358979;
    if (!(L > A) || F > P(L) / I)
        return -1.0;
    double lo = A, hi = L;
    for (int guard = 0; guard < 200 && !(std::fabs(P(hi) - P(lo)) < 1.0); ++guard) {
        const double a = (lo + hi) / 2.0;
        if (P(a) / I >= F)
            hi = a;
        else
            lo = a;
    }
    const double G = P(hi) / I;
    return (s / 2.0) * R * G / d;
}

double T_Planets::EclipseValue(const double M[3], const double S[3], double sunRatio, double moonRatio)
{
    const double lm = Length(M), ls = Length(S);
    double value = 1.0;
    if (lm > 0.0 && ls > 0.0) {
        const double k = (M[0] * S[0] + M[1] * S[1] + M[2] * S[2]) / (lm * ls);
        if (k > 0.0)
            value = (1.0 + k) * (1.0 - k);
    }
    if (sunRatio > 0.0 && moonRatio > 0.0 && sunRatio > moonRatio)
        value = -value;
    return value;
}

int T_Planets::SunPictureNumber(int32_t jd, double dayFraction, double e)
{
    if (!(e > 0.0 && e < 4e-7))
        return 0;
    auto tri = [](double u) {
        double v = 2.0 * std::fabs(u - std::trunc(u));
        return v > 1.0 ? 2.0 - v : v;
    };
    const double y = (double(jd) - 2436167.5 + dayFraction) / 365.25;
    const double A = tri(y / 89.04);
    const double B = tri(double(float(y)) / 11.13);
    const double n = std::trunc(1.5 + (0.056 * std::exp(2.881 * (1.0 - B))) * (51.57 * std::exp(1.173 * (1.0 - A))) / 18.0);
    return int(std::clamp(n, 1.0, 10.0));
}

int T_Planets::GridSpacingDegrees(double r)
{
    return r > 1500 ? 5 : r > 800 ? 10 : r > 300 ? 15 : r > 100 ? 30 : r > 50 ? 45 : 90;
}

void T_Planets::ComputePositions(const RasterInfo* raster, const void* block, SkyItemArray* items)
{
    SkyViewState* view = g_pSkyViewState;
    if (!view || !block)
        return;
    m_block = block;
    const PlanetSettings S(block);
    for (BodyShadowEntry& e : m_shadowTable)
        e.shadowed = 0;
    m_shadowMap.clear();
    if (m_orbitMap)
        m_orbitMap->clear();

    const double t = double(view->m_jd) + view->m_dayFraction;
    if (t != m_positionsTime)
        ComputeViewTimePositions(t);

    const double* observer = view->m_observerState;
    const int width = raster ? raster->width : view->m_screenSize[0];
    const int height = raster ? raster->height : view->m_screenSize[1];
    const Matrix3 viewMatrix = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    double sunRatio = 0.0, moonRatio = 0.0;
    // The direction each body is seen in this frame (observer to body, AU). A body not
    // drawn (display mode 0) is not placed, but for the Moon and the Sun: where they are
    // seen decides how far an eclipse darkens the sky, drawn or not.
    double seen[kSolarBodies][3];

    // Label texts come from the planet records (or the built-in names).
    const void* savedSource = nullptr;
    int32_t savedCount = -1;
    if (m_searchSpace) {
        savedSource = m_searchSpace->labelSource;
        savedCount = m_searchSpace->labelSourceCount;
        const PlanetInfoRecord* records = Info(0);
        m_searchSpace->labelSource = records ? records : BuiltInRecords();
        m_searchSpace->labelSourceCount = kSolarBodies;
    }

    for (int b = 0; b < kSolarBodies; ++b) {
        for (int k = 0; k < 3; ++k)
            seen[b][k] = m_apparentPosition[b][k] - observer[k];
        const uint8_t mode = S.Mode(b);
        if (mode == BodyDisplayMode::Off && b != 9 && b != 10)
            continue;
        double rel[3] = {m_position[b][0] - observer[0], m_position[b][1] - observer[1],
                         m_position[b][2] - observer[2]};
        double velocity[3] = {0, 0, 0}, tau = 0.0;
        PlanetPositionLightTime(b, rel, velocity, &tau);
        m_lightTime[b] = tau;
        std::memcpy(m_apparentPosition[b], rel, sizeof rel);
        std::memcpy(m_velocity[b], velocity, sizeof velocity);
        // Where the body was when the light left it, from the observer (its brightness
        // and phase), and where it is seen: that direction with the aberration of the
        // observer's motion, as the stars have it.
        const double g[3] = {m_apparentPosition[b][0] - observer[0], m_apparentPosition[b][1] - observer[1],
                             m_apparentPosition[b][2] - observer[2]};
        double v[3] = {g[0], g[1], g[2]};
        ApparentBodyDirection(*view, b, v);
        std::memcpy(seen[b], v, sizeof v);
        if (mode == BodyDisplayMode::Off || !S.GroupOn(b))
            continue;
        const double F = S.EffectiveMagnification(b);
        if (S.OrbitShown(b) && b != 10) {
            // The orbit is moved as the body is, so that it still runs through it.
            const double shift[3] = {v[0] - g[0], v[1] - g[1], v[2] - g[2]};
            BuildOrbitRecord(b, m_apparentPosition[b], velocity, F, shift);
        }
        const double len = Length(v);
        SkyItem item;
        item.m_type = 6;
        item.m_index = b;
        double lon = 0, lat = 0;
        AnglesFromVector(v[0], v[1], v[2], lon, lat);
        item.m_lon = float(lon);
        item.m_lat = float(lat);
        item.m_distance = float(len);
        const double R = GetPlanetRadius(b);
        item.m_diameter = float(2.0 * R);
        const double m = star_magnitude(b + 1, g, Length(g), m_apparentPosition[b], Length(m_position[b]), nullptr, nullptr);
        item.m_magnitude = float(int8_t(std::clamp(std::trunc(m), -128.0, 127.0)));
        item.m_name = BodyName(b);

        Vector3 dir = len > 0.0 ? Vector3{v[0] / len, v[1] / len, v[2] / len} : Vector3{0, 0, 1};
        ProjPointD screen{0, 0};
        const int inCone = ProjectDirection(dir, viewMatrix, *view, screen);
        const double d = len * kAuKm;
        double r = ProjectedRadius(R, d, view->m_projectionScale) * F;
        bool drawn = true;
        if (!inCone) {
            double pt[2] = {0, 0};
            if (!DiscInView(0, v, b, pt))
                drawn = false;
            else
                screen = {pt[0], pt[1]};
        }
        item.m_x = screen.x;
        item.m_y = screen.y;
        if (drawn) {
            r = MagnifiedRadius(R, d, screen.x, screen.y, F, width, height, view->m_projectionScale);
            const double cx = width / 2, cy = height / 2;
            const double off = std::sqrt((screen.x - cx) * (screen.x - cx) + (screen.y - cy) * (screen.y - cy));
            if (off - r > view->m_halfDiagonal) {
                drawn = false;
            } else if (S.LabelStyle(b) != 0 && ((0 < r && r < view->m_halfScreenDiagonal) || mode == BodyDisplayMode::Symbol) &&
                       m_searchSpace) {
                uint32_t number = 0;
                // The label's cell from the body's pixel: a body held on a pixel (the
                // locked body at the middle of the view) stays on it through the last
                // digits of its place, so its label does not jump between cells.
                constexpr double kPixelSnap = 1e-6;
                const double lx = std::floor(std::clamp(screen.x, -2.0e9, 2.0e9) + kPixelSnap);
                const double ly = std::floor(std::clamp(screen.y, -2.0e9, 2.0e9) + kPixelSnap);
                if (PlaceLabel(*m_searchSpace, S.LabelStyle(b), b, int(lx), int(ly), 6, number))
                    item.m_label = int32_t(number);
            }
        }
        item.m_radius = float(r);
        item.m_visible = drawn ? 1 : 0;
        if (items)
            items->push_back(item);
        if (b == 10)
            sunRatio = len > 0.0 ? R / len : 0.0;
        else if (b == 9)
            moonRatio = len > 0.0 ? R / len : 0.0;
    }
    if (m_searchSpace) {
        m_searchSpace->labelSource = savedSource;
        m_searchSpace->labelSourceCount = savedCount;
    }

    // The eclipse as the discs are drawn: the Moon and the Sun where they are seen.
    m_sunEclipseFactor = EclipseValue(seen[9], seen[10], sunRatio, moonRatio);
}

void T_Planets::SetGlobeOptions(const SkyItem* item, const void* block, double radius)
{
    if (!g_GlobeRenderer || !item || !block)
        return;
    const PlanetSettings S(block);
    const int b = item->m_index;
    T_GlobeRenderer& g = *g_GlobeRenderer;
    g.SetPolesOff(b);
    g.SetGridOff(b);
    g.ClearFeatureClasses(b);
    // The option words of the body's group: planets (and the Sun) or moons.
    const PlanetSettings::GlobeGuides guides = S.Guides(b);
    if (!guides.on)
        return;  // the group's globe guides are off
    if (guides.poles)
        g.SetPolesOn(b);
    if (guides.grid) {
        const double step = GridSpacingDegrees(radius) * kPi / 180.0;
        g.SetGridOn(b);
        g.SetGridSpacing(b, step, step);
    }
    if (guides.features && b >= 0 && b < kSolarBodies) {
        const uint8_t mask = S.FeatureMask(b);
        if (mask & 1)
            g.SetFeatureClass1On(b);
        if (mask & 2)
            g.SetFeatureClass2On(b);
        if (mask & 4)
            g.SetFeatureClass3On(b);
        if (mask & 8)
            g.SetFeatureClass4On(b);
    }
}

int T_Planets::DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const void* block, int)
{
    SkyViewState* view = g_pSkyViewState;
    if (!item || !raster || !block || !view || item->m_type != OBJ_BODY)
        return 0;
    const int b = item->m_index;
    if (b < 0 || b >= kSolarBodies)
        return 0;
    m_block = block;
    const PlanetSettings S(block);
    const uint8_t mode = S.Mode(b);
    if (!item->m_visible || mode == BodyDisplayMode::Off || !S.GroupOn(b))
        return 0;
    const int x = int(std::clamp(item->m_x + 0.001, -2.0e9, 2.0e9));
    const int y = int(std::clamp(item->m_y + 0.001, -2.0e9, 2.0e9));
    const double r = item->m_radius;
    const double F = S.EffectiveMagnification(b);
    const double d = double(item->m_distance) * kAuKm;
    int drew = 0;
    SpriteSet* const points = PointSprites();
    SpriteSet* const magnitudes = MagnitudeSprites();
    if ((points || magnitudes) && raster->pixels)
        SetSpriteRaster(*raster);  // the raster drawn into: the frame's, or the printed chart's
    if (mode == BodyDisplayMode::Symbol) {
        if (points && raster->pixels) {
            const BodyRgb c = BodyDiscColour(b);
            SetSpriteColour(c.r, c.g, c.b);
            points->DrawSolid(x, y, std::min(b, 11));
        } else {
            FillRasterDisc(*raster, x, y, 1.5, Colour(BodyDiscColour(b)));
        }
        drew = 1;
    } else if (mode == BodyDisplayMode::Disc) {
        if (r >= 0) {
            FillRasterDisc(*raster, x, y, std::max(r, 0.5), Colour(BodyDiscColour(b)));
            drew = 1;
        }
    } else if (mode == BodyDisplayMode::Globe && r >= 0 && r < 6) {
        const double m = item->m_magnitude;
        const double limit = (int(g_LimitingMagnitudeCode) - 20) * 0.1;
        if (m < limit) {
            if (magnitudes && raster->pixels && g_CurrentRamps) {
                SpriteDescriptor desc{};
                desc.sizeMode = 1;
                const uint8_t cls = m < -2 ? 0 : uint8_t(std::min(255.0, std::trunc((m + 2) * 10)));
                SpriteIndexFromMagnitude(desc, cls, BodySpriteRow(b));
                if (desc.frame > 0 && desc.frame != 255 && m < -2)
                    desc.frame = int16_t(std::max(0, desc.frame + int(std::trunc(m + 2))));
                magnitudes->Draw(x, y, desc);
            } else {
                FillRasterDisc(*raster, x, y, std::max(1.0, std::min(4.0, 3.0 - 0.5 * m)), Colour(BodyDiscColour(b)));
            }
            drew = 1;
        }
    } else if (mode == BodyDisplayMode::Globe && r >= 6) {
        if (r > 8)
            ComputeShadows(1, b);
        if (g_GlobeRenderer) {
            // Body frame and lighting.
            Matrix3 B;
            const double tb = view->m_dayFraction - ET_UT(view->m_jd, view->m_dayFraction) / kSecondsPerDay - m_lightTime[b];
            BodyFrameMatrix(0, b + 1, view->m_jd, tb, B);
            const PlanetSettings& s = S;
            if (b != 10) {
                const Matrix3 N = Matrix3FromArray(&view->m_reductionMatrix[0][0]);
                const Vector3 toSun = Matrix3MulVector(
                    N, {-m_apparentPosition[b][0], -m_apparentPosition[b][1], -m_apparentPosition[b][2]});
                const Vector3 inBody = Matrix3TransposeMulVector(B, toSun);
                g_GlobeRenderer->SetSunDirection(b, inBody.x, inBody.y, inBody.z);
                const bool phases = s.PhasesOn(b);
                if (phases)
                    g_GlobeRenderer->SetPhasesOn(b);
                else
                    g_GlobeRenderer->SetPhasesOff(b);
                if (s.RingsOn())
                    g_GlobeRenderer->SetRingsOn(b);
                else if (b == 5)
                    g_GlobeRenderer->SetRingsOn(b);
                else
                    g_GlobeRenderer->SetRingsOff(b);
            } else {
                g_GlobeRenderer->SetPhasesOff(10);
            }
            SetGlobeOptions(item, block, r);
            // The globe's lines: each on when the group's guides and its own switch are.
            const PlanetSettings::GlobeGuides lines = s.Guides(b);
            const bool guides = lines.on;
            g_GlobeRenderer->SetZeroMeridianOff(b);
            g_GlobeRenderer->SetEquatorOff(b);
            g_GlobeRenderer->SetGridNumbersOff(b);
            if (guides && lines.zeroMeridian)
                g_GlobeRenderer->SetZeroMeridianOn(b);
            if (guides && lines.equator)
                g_GlobeRenderer->SetEquatorOn(b);
            if (guides && lines.numbering)
                g_GlobeRenderer->SetGridNumbersOn(b);
            g_GlobeRenderer->SetAtmosphereOff(b);
            if (s.AtmosphereOn())
                g_GlobeRenderer->SetAtmosphereOn(b);
            double yaw, pitch, roll;
            Matrix3ToAngles(Matrix3FromArray(&view->m_directionMatrix[0][0]), yaw, pitch, roll);
            const Matrix3 W = Matrix3FromAngles(yaw + kPi, -(pitch + kPi), roll);
            const Matrix3 O = Matrix3Transpose(Matrix3Mul(W, B));
            double o[9];
            Matrix3ToArray(O, o);
            view->m_drawFlags = int16_t(view->m_drawFlags |
                                        g_GlobeRenderer->DrawBody(dc, raster, item->m_x, item->m_y, d, b, o,
                                                                  2.0 * view->m_fieldOfView, int(F), m_shadowStore, r));
            drew = 1;
        }
    }
    const double cx = raster->width / 2, cy = raster->height / 2;
    const double reach = std::max(r, 4.0);
    const double d2 = (item->m_x - cx) * (item->m_x - cx) + (item->m_y - cy) * (item->m_y - cy);
    // Several bodies may lie within reach of the centre (a planet and its moons): the one
    // nearest the centre is the object under it, whatever order they are drawn in.
    const bool bodyRecorded = view->m_frameObjectRef[0] == OBJ_BODY && view->m_frameObjectRef[1] != -1;
    if (d2 <= reach * reach && (!bodyRecorded || d2 < m_frameBodyDistance2)) {
        view->m_frameObjectRef[0] = 6;
        view->m_frameObjectRef[1] = b;
        m_frameBodyDistance2 = d2;
    }
    return drew;
}

int T_Planets::DrawSunPicture(const RasterInfo* raster, SkyItem* sun)
{
    SkyViewState* view = g_pSkyViewState;
    if (!raster || !sun || !sun->m_visible || !view)
        return 0;
    const int n = SunPictureNumber(view->m_jd, view->m_dayFraction, m_sunEclipseFactor);
    if (n != m_sunPictureNumber) {
        char name[64];
        std::snprintf(name, sizeof name, "%s11.%2.2d", "MEDIA:SKYOBJCT:IMAGES:SUN:", n);
        const char* path = FW_ResolveMediaPath(name);
        FWFile f = path ? FW_FileOpen(path, 0) : FW_INVALID_FILE;
        if (f == FW_INVALID_FILE)
            return 0;
        m_sunPictureNumber = int16_t(n);
        ColorTable16 grey;
        BuildGreyRamp(&grey);
        const long pixels = LoadPicImage(f, &m_sunPicture, &grey);
        FW_FileClose(f);
        if (pixels <= 0) {
            m_sunPictureNumber = -1;
            return 0;
        }
    }
    if (!m_sunPicture.handle || m_sunPicture.width <= 0 || m_sunPicture.height <= 0)
        return 0;
    const double r = sun->m_radius;
    const double k = std::max(r, 0.0) / 36.0;
    const int x = int(std::clamp(sun->m_x + 0.001, -2.0e9, 2.0e9));
    const int y = int(std::clamp(sun->m_y + 0.001, -2.0e9, 2.0e9));
    if (m_sunPicture.width * k <= 10.0) {
        // Too small for the picture: the Sun's brightest sprite instead.
        if (r > 0) {
            if (SpriteSet* const magnitudes = MagnitudeSprites(); magnitudes && raster->pixels && g_CurrentRamps) {
                SetSpriteRaster(*raster);
                SpriteDescriptor desc{};
                desc.sizeMode = 1;
                SpriteIndexFromMagnitude(desc, 0, 52);
                magnitudes->Draw(x, y, desc);
            } else {
                FillRasterDisc(*raster, sun->m_x, sun->m_y, std::max(r, 1.5), Colour(BodyDiscColour(10)));
            }
        }
        return 0;
    }
    double yaw, pitch, roll;
    Matrix3ToAngles(Matrix3FromArray(&view->m_directionMatrix[0][0]), yaw, pitch, roll);
    const auto* px = static_cast<const uint8_t*>(FW_HandleLock(m_sunPicture.handle));
    if (!px)
        return 0;
    // Turned with the sky. On a deep raster the picture's grey levels are added as light,
    // so the corona's soft fall shows as it is; on an 8-bit one through the sky's ramp
    // with its dither, as every picture of the sky. Either way its dark parts leave the
    // sky as it is, so the picture brings no square or patch of its own.
    const GreyPicture picture{px, m_sunPicture.width, m_sunPicture.height};
    if (!AddPictureLight(picture, *raster, x, y, k, roll))
        DrawPictureCentred(picture, *raster, x, y, k, k, roll, g_SkyRamp, 0);
    FW_HandleUnlock(m_sunPicture.handle);
    return 1;
}

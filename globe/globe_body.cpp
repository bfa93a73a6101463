#include "globe/globe_body.h"

#include "globe/globe_disc.h"
#include "globe/globe_fixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

const uint8_t kGlobeBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

COLORREF GlobeFallbackColour(int body)
{
    static const uint8_t kColours[kGlobeBodies][3] = {
        {204, 153, 102}, {153, 102, 0},   {153, 153, 0},   {204, 51, 0},    {204, 102, 51},  {204, 153, 51},
        {51, 102, 153},  {0, 102, 102},   {129, 129, 129}, {203, 203, 203}, {255, 255, 0},   {129, 129, 129},
        {119, 119, 119}, {255, 153, 51},  {204, 153, 102}, {153, 102, 51},  {95, 95, 95},    {153, 102, 0},
        {153, 102, 0},   {153, 102, 0},   {153, 102, 0},   {153, 102, 0},   {153, 102, 0},   {153, 102, 0},
        {153, 102, 0},   {153, 102, 0},   {153, 102, 0},   {153, 102, 0},   {153, 102, 0},   {102, 102, 51},
        {51, 102, 102},  {153, 102, 51},  {153, 102, 51},  {153, 102, 102}, {255, 153, 102}, {153, 102, 0},
        {102, 51, 51},   {153, 102, 0},   {102, 153, 153}, {153, 153, 153}, {153, 153, 102}, {150, 150, 150},
        {66, 66, 66},    {204, 153, 153}, {153, 102, 0},   {153, 102, 0},   {0, 0, 0},
    };
    if (body < 0 || body >= kGlobeBodies)
        return 0;
    return RGB(kColours[body][0], kColours[body][1], kColours[body][2]);
}

double GlobeFlattening(int body)
{
    if (body == 4)
        return 0.0649;
    if (body == 5)
        return 0.098;
    return 0.0;
}

int GlobeBandRings(int body, double inner[kMaxGlobeRings], double outer[kMaxGlobeRings])
{
    if (body != 5)
        return 0;
    const double kInner[3] = {74500, 92000, 122200}, kOuter[3] = {92000, 117500, 136800};
    for (int k = 0; k < 3; ++k) {
        inner[k] = kInner[k];
        outer[k] = kOuter[k];
    }
    return 3;
}

GlobeScene MakeGlobeScene(int body, double x, double y, double radius)
{
    GlobeScene s;
    s.x = x;
    s.y = y;
    s.radius = radius;
    s.body = body;
    s.colour = GlobeFallbackColour(body);
    s.flattening = GlobeFlattening(body);
    return s;
}

namespace {

struct Rgb {
    double r, g, b;
};

Rgb FromColour(COLORREF c) { return {double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))}; }

// A fixed lattice noise on the unit sphere's points, 0..1, smooth between lattice points.
double LatticeValue(int x, int y, int z)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, double z)
{
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const double ux = x - fx, uy = y - fy, uz = z - fz;
    const double sx = ux * ux * (3 - 2 * ux), sy = uy * uy * (3 - 2 * uy), sz = uz * uz * (3 - 2 * uz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double x00 = lerp(LatticeValue(ix, iy, iz), LatticeValue(ix + 1, iy, iz), sx);
    const double x10 = lerp(LatticeValue(ix, iy + 1, iz), LatticeValue(ix + 1, iy + 1, iz), sx);
    const double x01 = lerp(LatticeValue(ix, iy, iz + 1), LatticeValue(ix + 1, iy, iz + 1), sx);
    const double x11 = lerp(LatticeValue(ix, iy + 1, iz + 1), LatticeValue(ix + 1, iy + 1, iz + 1), sx);
    return lerp(lerp(x00, x10, sy), lerp(x01, x11, sy), sz);
}

// Brightness factor of the surface at a point of the unit sphere (body frame, z the
// north pole): bands of latitude on the gas giants, blotches elsewhere.
double SurfacePatternAt(int body, const double n[3])
{
    if (body == 10)
        return 1.0;
    if (body == 4)
        return 0.85 + 0.15 * std::sin(n[2] * 19.0) + 0.05 * Noise(n[0] * 6, n[1] * 6, n[2] * 40);
    if (body == 5)
        return 0.92 + 0.08 * std::sin(n[2] * 15.0);
    if (body >= 6 && body <= 7)
        return 0.95 + 0.05 * std::sin(n[2] * 9.0);
    const double a = Noise(n[0] * 4 + 11, n[1] * 4 + 7, n[2] * 4 + 3);
    const double b = Noise(n[0] * 11 + 5, n[1] * 11 + 1, n[2] * 11 + 9);
    return 0.7 + 0.35 * a + 0.15 * b;
}

// atan2 to within 0.005 radians, without the library call.
double QuickAtan2(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double hi = std::max(ax, ay);
    if (hi == 0.0)
        return 0.0;
    const double a = std::min(ax, ay) / hi, s = a * a;
    double r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    if (ay > ax)
        r = 1.57079632679489662 - r;
    if (x < 0)
        r = 3.14159265358979324 - r;
    return y < 0 ? -r : r;
}

// The pattern of a body sampled once into a map of longitude and sine of latitude, so
// a pixel costs a look-up instead of the noise: one byte a sample (factor x 170, up to
// 1.5), 128 KB a body, made when the body is first drawn.
class PatternMaps {
public:
    static constexpr int kColumns = 512, kRows = 256;
    double At(int body, const double n[3])
    {
        const std::vector<uint8_t>& map = Map(body);
        const double lon = QuickAtan2(n[1], n[0]);  // -pi .. pi
        int col = int((lon + 3.14159265358979324) * (kColumns / 6.28318530717958648));
        int row = int((n[2] + 1.0) * (kRows / 2.0));
        col = std::clamp(col, 0, kColumns - 1);
        row = std::clamp(row, 0, kRows - 1);
        return map[size_t(row) * kColumns + size_t(col)] * (1.0 / 170.0);
    }

private:
    const std::vector<uint8_t>& Map(int body)
    {
        std::vector<uint8_t>& map = m_maps[std::clamp(body, 0, kGlobeBodies - 1)];
        if (map.empty()) {
            map.resize(size_t(kColumns) * kRows);
            for (int row = 0; row < kRows; ++row) {
                const double z = (row + 0.5) / (kRows / 2.0) - 1.0, rho = std::sqrt(std::max(0.0, 1.0 - z * z));
                for (int col = 0; col < kColumns; ++col) {
                    const double lon = (col + 0.5) * (6.28318530717958648 / kColumns) - 3.14159265358979324;
                    const double n[3] = {rho * std::cos(lon), rho * std::sin(lon), z};
                    const double f = std::clamp(SurfacePatternAt(body, n), 0.0, 1.5);
                    map[size_t(row) * kColumns + size_t(col)] = uint8_t(f * 170.0 + 0.5);
                }
            }
        }
        return map;
    }
    std::vector<uint8_t> m_maps[kGlobeBodies];
};

PatternMaps g_patterns;

// Saturn's ring opacity (0..1) at a distance from the centre in km.
double RingOpacityAt(double km)
{
    const double ripple = 0.88 + 0.12 * std::sin(km * 0.0021) * std::sin(km * 0.00037);
    if (km < 74500 || km > 136800)
        return 0.0;
    if (km < 92000)
        return (0.12 + 0.1 * (km - 74500) / 17500) * ripple;
    if (km < 117500)
        return std::min(1.0, 0.7 + 0.25 * std::sin((km - 92000) / 25500 * 3.14159)) * ripple;
    if (km < 122200)
        return 0.05;  // Cassini division
    if (km > 133420 && km < 133740)
        return 0.08;  // Encke gap
    return 0.6 * ripple;
}

// The same from a table of 4096 steps over the rings' width.
double RingOpacity(double km)
{
    constexpr double kFrom = 74500, kTo = 136800;
    constexpr int kSteps = 4096;
    static const std::vector<float> table = [] {
        std::vector<float> t(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i)
            t[size_t(i)] = float(RingOpacityAt(kFrom + (kTo - kFrom) * i / kSteps));
        return t;
    }();
    if (km < kFrom || km > kTo)
        return 0.0;
    return table[size_t((km - kFrom) * (kSteps / (kTo - kFrom)) + 0.5)];
}

// The first t > 0 at which the ray o + t d meets the ellipsoid x^2 + y^2 + (z / c)^2 = 1.
bool RayMeetsEllipsoid(const double o[3], const double d[3], double c)
{
    const double eo[3] = {o[0], o[1], o[2] / c}, ed[3] = {d[0], d[1], d[2] / c};
    const double A = ed[0] * ed[0] + ed[1] * ed[1] + ed[2] * ed[2];
    const double B = eo[0] * ed[0] + eo[1] * ed[1] + eo[2] * ed[2];
    const double C = eo[0] * eo[0] + eo[1] * eo[1] + eo[2] * eo[2] - 1.0;
    const double disc = B * B - A * C;
    if (disc < 0.0 || A <= 0.0)
        return false;
    const double t = (-B + std::sqrt(disc)) / A;
    return t > 0.0;
}

// Intensity (0..4096 scale, as a factor 0..1) of the casters' shadows at a body point.
double CasterShade(const GlobeScene& s, const double p[3])
{
    double f = 1.0;
    for (int i = 0; i < s.casterCount; ++i) {
        const GlobeCaster& c = s.casters[i];
        const double q[3] = {p[0] - c.position[0], p[1] - c.position[1], p[2] - c.position[2]};
        const double along = q[0] * c.axis[0] + q[1] * c.axis[1] + q[2] * c.axis[2];
        const double d2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - along * along;
        if (c.kind == 1 && d2 < c.radius[0] * c.radius[0])
            f = std::min(f, 0.12);
        else if (d2 < c.radius[1] * c.radius[1])
            f = std::min(f, 0.5);
    }
    return f;
}

Rgb LoadPixel(const RasterInfo& raster, int col, int row)
{
    const uint8_t* p = raster.pixels + ptrdiff_t(row) * raster.pitch;
    switch (raster.format) {
    case PixelFormat::Rgb565: {
        uint16_t v;
        std::memcpy(&v, p + 2 * col, 2);
        return {double((v >> 8) & 0xF8), double((v >> 3) & 0xFC), double((v << 3) & 0xF8)};
    }
    case PixelFormat::Rgb555: {
        uint16_t v;
        std::memcpy(&v, p + 2 * col, 2);
        return {double((v >> 7) & 0xF8), double((v >> 2) & 0xF8), double((v << 3) & 0xF8)};
    }
    case PixelFormat::Rgb32: return {double(p[4 * col + 2]), double(p[4 * col + 1]), double(p[4 * col])};
    default: return {0, 0, 0};
    }
}

uint32_t PixelOf(const RasterInfo& raster, Rgb c, int col, int row)
{
    const int r = std::clamp(int(c.r), 0, 255), g = std::clamp(int(c.g), 0, 255), b = std::clamp(int(c.b), 0, 255);
    const int t = kGlobeBayer[row & 7][col & 7];
    switch (raster.format) {
    case PixelFormat::Rgb565: {
        const int r5 = std::min(31, (r + (t >> 3)) >> 3), g6 = std::min(63, (g + (t >> 4)) >> 2),
                  b5 = std::min(31, (b + (t >> 3)) >> 3);
        return uint32_t((r5 << 11) | (g6 << 5) | b5);
    }
    case PixelFormat::Rgb555: {
        const int r5 = std::min(31, (r + (t >> 3)) >> 3), g5 = std::min(31, (g + (t >> 3)) >> 3),
                  b5 = std::min(31, (b + (t >> 3)) >> 3);
        return uint32_t((r5 << 10) | (g5 << 5) | b5);
    }
    default: return ColourToPixel(raster.format, RGB(r, g, b));
    }
}

}  // namespace

int DrawGlobeScene(const RasterInfo& raster, const GlobeScene& s)
{
    const int W = raster.width, H = raster.height;
    if (!raster.pixels || W <= 0 || H <= 0 || !(s.radius > 0.0) || !std::isfinite(s.x) || !std::isfinite(s.y) ||
        !std::isfinite(s.radius) || BytesPerPixel(raster.format) == 0 || raster.format == PixelFormat::Rgb24)
        return 0;
    const double c = 1.0 - std::clamp(s.flattening, 0.0, 0.5);
    double reach = 1.0;
    for (int k = 0; k < s.ringCount; ++k)
        reach = std::max(reach, s.ringOuter[k]);
    const double R = s.radius;
    const int x0 = std::max(0, int(std::floor(s.x - R * reach))), x1 = std::min(W - 1, int(std::ceil(s.x + R * reach)));
    const int y0 = std::max(0, int(std::floor(s.y - R * reach))), y1 = std::min(H - 1, int(std::ceil(s.y + R * reach)));
    if (x0 > x1 || y0 > y1)
        return 0;
    const double* o = s.orientation;
    // The line of sight through a screen point (u, v) in radii: bu + t d in the body frame.
    const double d[3] = {o[2], o[5], o[8]};
    const double ed[3] = {d[0], d[1], d[2] / c};
    const double A = ed[0] * ed[0] + ed[1] * ed[1] + ed[2] * ed[2];
    const double invA = 1.0 / A;
    const Rgb base = FromColour(s.colour);
    const double ringScale = s.ringCount > 0 ? 1.0 : 0.0;
    const double planetKm = s.ringKmPerRadius;
    // Rings are lit on the side facing the Sun; seen from the other side they show
    // the light passing through them, dimmer.
    const bool ringLitSide = (s.sun[2] > 0) == (-d[2] > 0);
    int written = 0;
    for (int row = y0; row <= y1; ++row) {
        const double v = (row + 0.5 - s.y) / R;
        // Without rings only the globe's span of the row can be drawn: the columns where
        // the line of sight meets the ellipsoid (a quadratic in u), a pixel to spare.
        int c0 = x0, c1 = x1;
        if (s.ringCount == 0) {
            const double pv[3] = {v * o[1], v * o[4], v * o[7] / c}, pu[3] = {o[0], o[3], o[6] / c};
            // |eu|^2 A - (eu . ed)^2 <= A with eu = u pu + pv: a u^2 + 2 b u + k <= 0.
            const double uu = pu[0] * pu[0] + pu[1] * pu[1] + pu[2] * pu[2];
            const double uv = pu[0] * pv[0] + pu[1] * pv[1] + pu[2] * pv[2];
            const double vv = pv[0] * pv[0] + pv[1] * pv[1] + pv[2] * pv[2];
            const double ud = pu[0] * ed[0] + pu[1] * ed[1] + pu[2] * ed[2];
            const double vd = pv[0] * ed[0] + pv[1] * ed[1] + pv[2] * ed[2];
            const double a = uu * A - ud * ud, b = uv * A - ud * vd, k = (vv - 1.0) * A - vd * vd;
            const double q = b * b - a * k;
            if (a <= 0.0 || q < 0.0)
                continue;
            const double r0 = (-b - std::sqrt(q)) / a, r1 = (-b + std::sqrt(q)) / a;
            c0 = std::max(x0, int(std::floor(s.x + r0 * R - 0.5)) - 1);
            c1 = std::min(x1, int(std::ceil(s.x + r1 * R - 0.5)) + 1);
        }
        for (int col = c0; col <= c1; ++col) {
            const double u = (col + 0.5 - s.x) / R;
            const double bu[3] = {u * o[0] + v * o[1], u * o[3] + v * o[4], u * o[6] + v * o[7]};
            // Globe.
            const double eu[3] = {bu[0], bu[1], bu[2] / c};
            const double B = eu[0] * ed[0] + eu[1] * ed[1] + eu[2] * ed[2];
            const double C = eu[0] * eu[0] + eu[1] * eu[1] + eu[2] * eu[2] - 1.0;
            const double disc = B * B - A * C;
            const bool globe = disc >= 0.0;
            const double tg = globe ? (-B - std::sqrt(disc)) * invA : 0.0;
            // Ring plane.
            bool ring = false;
            double tr = 0.0, alpha = 0.0, rq[3] = {};
            if (ringScale > 0.0 && std::fabs(d[2]) > 1e-9) {
                tr = -bu[2] / d[2];
                rq[0] = bu[0] + tr * d[0];
                rq[1] = bu[1] + tr * d[1];
                const double rho = std::sqrt(rq[0] * rq[0] + rq[1] * rq[1]);
                for (int k = 0; k < s.ringCount; ++k)
                    if (rho >= s.ringInner[k] && rho <= s.ringOuter[k]) {
                        alpha = RingOpacity(rho * planetKm);
                        ring = alpha > 0.0 && !(globe && tg < tr);
                        break;
                    }
            }
            if (!globe && !ring)
                continue;
            Rgb out;
            if (globe) {
                const double p[3] = {bu[0] + tg * d[0], bu[1] + tg * d[1], bu[2] + tg * d[2]};
                double n[3] = {p[0], p[1], p[2] / (c * c)};
                const double inl = 1.0 / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                n[0] *= inl;
                n[1] *= inl;
                n[2] *= inl;
                double light = 1.0;
                if (s.phases) {
                    const double g = n[0] * s.sun[0] + n[1] * s.sun[1] + n[2] * s.sun[2];
                    light = LightIntensity(g) / 4096.0;
                    if (g > 0.0) {
                        light *= CasterShade(s, p);
                        // The rings' shadow on the globe.
                        if (ringScale > 0.0 && std::fabs(s.sun[2]) > 1e-9) {
                            const double ts = -p[2] / s.sun[2];
                            if (ts > 0.0) {
                                const double sx = p[0] + ts * s.sun[0], sy = p[1] + ts * s.sun[1];
                                const double rho = std::sqrt(sx * sx + sy * sy);
                                for (int k = 0; k < s.ringCount; ++k)
                                    if (rho >= s.ringInner[k] && rho <= s.ringOuter[k]) {
                                        light *= 1.0 - 0.75 * RingOpacity(rho * planetKm);
                                        break;
                                    }
                            }
                        }
                    }
                }
                const double f = g_patterns.At(s.body, n) * light;
                out = {base.r * f, base.g * f, base.b * f};
            } else {
                out = LoadPixel(raster, col, row);
            }
            if (ring) {
                double lit = ringLitSide ? 1.0 : 0.45;
                if (s.phases) {
                    const double q[3] = {rq[0], rq[1], 0.0};
                    if (RayMeetsEllipsoid(q, s.sun, c))
                        lit *= 0.08;  // in the globe's shadow
                }
                const Rgb rc = {215 * lit, 195 * lit, 160 * lit};
                out = {out.r + (rc.r - out.r) * alpha, out.g + (rc.g - out.g) * alpha, out.b + (rc.b - out.b) * alpha};
            }
            StoreRasterPixel(raster, col, row, PixelOf(raster, out, col, row));
            ++written;
        }
    }
    return written;
}

double GlobeSurfacePattern(int body, const double n[3]) { return SurfacePatternAt(body, n); }

double SaturnRingOpacity(double km) { return RingOpacityAt(km); }

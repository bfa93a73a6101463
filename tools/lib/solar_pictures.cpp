#include "tools/lib/solar_pictures.h"
#include "framework/constants.h"
#include "objinfo/solar/ringsmoons.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace solar_pictures {

namespace {

struct Colour {
    int r, g, b;
};

// Body colours (the Sun, then Mercury .. Pluto and the Moon), as the labels use them.
constexpr Colour kBodies[11] = {{255, 200, 40},  {190, 150, 110}, {240, 220, 170}, {70, 130, 230},
                                {220, 90, 50},   {215, 170, 120}, {225, 200, 140}, {150, 220, 230},
                                {80, 120, 240},  {200, 170, 150}, {190, 190, 190}};

// Index of shade s (0 dark .. 3 light) of body colour k in the strips' colour table.
int ShadeIndex(int k, int s) { return 16 + k * 4 + s; }

Colour Shade(Colour c, double f)
{
    auto ch = [f](int v) { return std::clamp(int(std::lround(v * f)), 0, 255); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

uint32_t Pack(Colour c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); }

void Put(Rgb& p, int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    uint8_t* q = &p.pixels[(size_t(y) * p.width + x) * 3];
    q[0] = uint8_t(c.r);
    q[1] = uint8_t(c.g);
    q[2] = uint8_t(c.b);
}

Rgb Blank(int w, int h, Colour c)
{
    Rgb p;
    p.width = w;
    p.height = h;
    p.pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(p, x, y, c);
    return p;
}

// A lit sphere: light from the upper left, limb darkened; bands when banded.
void Sphere(Rgb& p, double cx, double cy, double r, Colour c, bool banded)
{
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            const double q = dx * dx + dy * dy;
            if (q > 1)
                continue;
            const double z = std::sqrt(1 - q);
            double f = 0.25 + 0.75 * std::max(0.0, (-0.45 * dx - 0.45 * dy + 0.77 * z));
            if (banded)
                f *= 0.85 + 0.15 * std::cos(dy * 18);
            Put(p, x, y, Shade(c, std::min(f * 1.1, 1.2)));
        }
}

void Ring(Rgb& p, double cx, double cy, double r, Colour c)
{
    for (int k = 0; k < int(8 * r) + 8; ++k) {
        const double a = 2 * kPiRounded * k / (8 * r + 8);
        Put(p, int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a))), c);
    }
}

void Line(Rgb& p, int x0, int y0, int x1, int y1, Colour c)
{
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k <= n; ++k)
        Put(p, x0 + (n ? (x1 - x0) * k / n : 0), y0 + (n ? (y1 - y0) * k / n : 0), c);
}

// Saturn-like flat rings seen at a tilt: ellipses from r0 to r1 (in planet radii).
void FlatRings(Rgb& p, double cx, double cy, double R, double r0, double r1, Colour c, bool front)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double dx = (x + 0.5 - cx) / R, dy = (y + 0.5 - cy) / (R * 0.35);
            const double q = std::sqrt(dx * dx + dy * dy);
            if (q < r0 || q > r1)
                continue;
            const bool behind = dy < 0 && (dx * dx + (y + 0.5 - cy) * (y + 0.5 - cy) / (R * R)) < 1;
            if (front == behind)
                continue;
            Put(p, x, y, Shade(c, 0.65 + 0.25 * std::cos(q * 25)));
        }
}

// A fixed field of faint stars.
void Stars(Rgb& p, uint32_t seed)
{
    for (int k = 0; k < p.width * p.height / 400; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const int x = int(seed % uint32_t(p.width));
        seed = seed * 1664525u + 1013904223u;
        const int y = int(seed % uint32_t(p.height));
        const int v = 60 + int(seed >> 26);
        Put(p, x, y, {v, v, v});
    }
}

Rgb PlanetPicture(int body)
{
    Rgb p = Blank(300, 300, {0, 0, 0});
    Stars(p, 17u + uint32_t(body));
    const Colour c = kBodies[body + 1];
    const double r = body == 5 ? 80 : 110;
    if (body == 5)
        FlatRings(p, 150, 150, r, 1.25, 2.3, {220, 200, 160}, false);
    Sphere(p, 150, 150, r, c, body == 4 || body == 5);
    if (body == 5)
        FlatRings(p, 150, 150, r, 1.25, 2.3, {220, 200, 160}, true);
    return p;
}

// The rings and main moons of a planet, in planet radii on a logarithmic scale.
Rgb RingsAndMoons(int body)
{
    using namespace rings_moons;
    Rgb p = Blank(kWidth, kHeight, {0, 0, 12});
    const Colour c = kBodies[body + 1];
    // The planet's limb at the left edge.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < kLimb + 1; ++x)
            Put(p, x, y, Shade(c, 0.8));
    auto band = [&](double a, double b, Colour rc) {
        for (int x = int(X(a)); x <= int(X(b)); ++x)
            for (int y = 150; y < 180; ++y)
                Put(p, x, y, rc);
    };
    if (body == 5)
        band(1.24, 2.27, {200, 185, 150});
    if (body == 4)
        band(1.72, 1.81, {110, 100, 90});
    if (body == 6)
        band(1.64, 2.0, {90, 90, 110});
    if (body == 7)
        band(1.69, 2.54, {70, 70, 90});
    const Family moons = MoonsOf(body);
    for (int k = 0; k < moons.count; ++k) {
        const int x = int(X(moons.moons[k].radii));
        Sphere(p, x, kMoonY, 6, {210, 210, 210}, false);
        Line(p, x, kLeaderTop, x, kLeaderBottom, {120, 120, 160});
    }
    // Tick marks of 1, 10 and 100 planet radii.
    for (double t : kTicks)
        Line(p, int(X(t)), kTickTop, int(X(t)), kTickBottom, {160, 160, 200});
    Line(p, kLimb, kAxisY, kAxisEnd, kAxisY, {100, 100, 140});
    return p;
}

Rgb MagnitudeScale(bool absolute)
{
    Rgb p = Blank(80, 256, {0, 0, 0});
    // Brighter magnitudes at the top: -25 .. +25 over the height.
    for (int y = 0; y < 256; ++y) {
        const int v = 255 - y;
        for (int x = 30; x < 50; ++x)
            Put(p, x, y, {v, v, std::min(255, v + 30)});
    }
    const double m = absolute ? 4.8 : -26.8;
    const int y = int(std::lround((m + 25) * 256 / 50.0));
    Sphere(p, 40, std::clamp(y, 6, 249), 6, kBodies[0], false);
    return p;
}

Colour StarColour(double t)  // t 0 (hot) .. 1 (cool)
{
    return {int(150 + 105 * t), int(180 + 40 * (1 - std::fabs(t - 0.5) * 2)), int(255 - 200 * t)};
}

Rgb ColourLuminosityDiagram()
{
    Rgb p = Blank(238, 254, {0, 0, 0});
    uint32_t seed = 7;
    for (int k = 0; k < 900; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const double t = (seed >> 8) / double(1 << 24);
        seed = seed * 1664525u + 1013904223u;
        const double s = ((seed >> 8) / double(1 << 24) - 0.5) * 18;
        // The main sequence from the upper left to the lower right, and the giants.
        const bool giant = k % 6 == 0;
        const int x = int(t * 230) + 4;
        const int y = giant ? int(70 + s * 2 + (1 - t) * 40) : int(20 + t * 220 + s);
        Put(p, x, y, StarColour(t));
    }
    // The Sun: G2V.
    Sphere(p, 134, 148, 4, kBodies[0], false);
    return p;
}

Rgb SunPicture()
{
    Rgb p = Blank(300, 300, {0, 0, 0});
    uint32_t seed = 11;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const double dx = (x + 0.5 - 150) / 120, dy = (y + 0.5 - 150) / 120;
            const double q = dx * dx + dy * dy;
            if (q > 1)
                continue;
            seed = seed * 1664525u + 1013904223u;
            const double grain = 0.92 + 0.08 * ((seed >> 24) / 255.0);
            const double limb = 0.45 + 0.55 * std::sqrt(1 - q);
            Put(p, x, y, Shade(kBodies[0], limb * grain));
        }
    return p;
}

Rgb MoonPicture(int k)
{
    static constexpr Colour kMoonColours[6] = {
        {190, 190, 190}, {230, 210, 120}, {200, 190, 175}, {170, 160, 150}, {120, 110, 100}, {220, 170, 90}};
    Rgb p = Blank(300, 300, {0, 0, 0});
    Stars(p, 31u + uint32_t(k));
    Sphere(p, 150, 150, 110, kMoonColours[k], false);
    return p;
}

// Size comparison at a scale: reference circles and a grey ground.
Rgb Comparison(int w, int h, int cx, int cy, const std::vector<double>& radii)
{
    Rgb p = Blank(w, h, {0, 0, 20});
    for (double r : radii)
        Ring(p, cx, cy, r, {90, 90, 140});
    Line(p, cx - 4, cy, cx + 4, cy, {90, 90, 140});
    Line(p, cx, cy - 4, cx, cy + 4, {90, 90, 140});
    return p;
}

}  // namespace

Indexed IconStrip()
{
    Indexed s;
    // Column 1 (x 2): the body icons; columns 2 .. 6 (x 19 (q - 1) + 2): the Sun and planets
    // filter page's disk, image, label, orbit and trail buttons, one row per body.
    s.width = 19 * 6 + 2;
    s.height = 18 * 11 + 4;
    s.pixels.assign(size_t(s.width) * s.height, 255);
    for (int k = 0; k < 11; ++k)
        for (int sh = 0; sh < 4; ++sh)
            s.palette[ShadeIndex(k, sh)] = Pack(Shade(kBodies[k], 0.45 + 0.2 * sh));
    for (int cell = 0; cell < 11; ++cell) {
        const double cx = 2 + 7.0, cy = 18 * cell + 4 + 6.5;
        const double r = cell == 0 ? 6.2 : cell == 6 ? 4.0 : 5.0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 14; ++x) {
                const double dx = (2 + x + 0.5 - cx) / r, dy = (18 * cell + 4 + y + 0.5 - cy) / r;
                const double q = dx * dx + dy * dy;
                int shade = -1;
                if (q <= 1)
                    shade = std::clamp(int(3.5 * (0.4 + 0.6 * std::sqrt(1 - q)) - 0.8 * (dx + dy) * 0.5), 0, 3);
                // Saturn's rings.
                if (cell == 6 && shade < 0 && std::fabs(dy * r) < 1.2 && std::fabs(dx * r) < 6.5)
                    shade = 2;
                if (shade >= 0)
                    s.pixels[size_t(18 * cell + 4 + y) * s.width + 2 + x] = uint8_t(ShadeIndex(cell, shade));
            }
    }
    constexpr uint8_t kInk = 250;
    s.palette[kInk] = 0x000000;
    auto put = [&s](int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < s.width && y < s.height)
            s.pixels[size_t(y) * s.width + x] = v;
    };
    for (int row = 0; row < 10; ++row) {
        const int top = 18 * row + 2;
        for (int q = 2; q <= 6; ++q) {
            const int left = 19 * (q - 1) + 2;
            const double cx = left + 9, cy = top + 8.5;
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 18; ++x) {
                    const double dx = left + x + 0.5 - cx, dy = top + y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
                    int v = -1;
                    if (q == 2 && d <= 6)   // disk: the body's flat colour
                        v = ShadeIndex(row, 2);
                    else if (q == 3 && d <= 6.5)   // image: shaded
                        v = ShadeIndex(row, std::clamp(int(3.5 - (dx + dy) / 4), 0, 3));
                    else if (q == 4 && ((x >= 5 && x <= 6 && y >= 3 && y <= 13) || (y >= 12 && y <= 13 && x >= 5 && x <= 12)))
                        v = kInk;   // label: an L
                    else if (q == 5 && std::fabs(std::sqrt(dx * dx / 49 + dy * dy / 16) - 1) < 0.12)
                        v = kInk;   // orbit: an ellipse
                    else if (q == 6 && x % 3 == 0 && std::fabs(dx + dy) < 1.0)
                        v = kInk;   // trail: a dotted diagonal
                    if (v >= 0)
                        put(left + x, top + y, uint8_t(v));
                }
        }
    }
    return s;
}

Indexed GlyphStrip()
{
    static const char* kGlyphs[2][9] = {{"...###...", "..#####..", ".######..", "#######..", "########.",
                                         ".#######.", "..######.", "..####...", "...##...."},
                                        {".......##", "......###", ".....###.", "..#####..", ".#####...",
                                         "######...", "#####....", ".###.....", "..#......"}};
    Indexed s;
    s.width = 12;
    s.height = 18;
    s.pixels.assign(size_t(s.width) * s.height, 0);
    s.palette[255] = 0x9FFFFF;
    for (int g = 0; g < 2; ++g)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                if (kGlyphs[g][y][x] == '#')
                    s.pixels[size_t(9 * g + y) * s.width + 1 + x] = 255;
    return s;
}

std::vector<uint8_t> BmpBytes(const Indexed& p)
{
    const int row = (p.width + 3) / 4 * 4;
    const uint32_t offset = 14 + 40 + 1024;
    const uint32_t size = offset + uint32_t(row) * uint32_t(p.height);
    std::vector<uint8_t> b;
    auto u16 = [&b](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(size);
    u32(0);
    u32(offset);
    u32(40);
    u32(uint32_t(p.width));
    u32(uint32_t(p.height));
    u16(1);
    u16(8);
    u32(0);
    u32(uint32_t(row) * uint32_t(p.height));
    u32(2835);
    u32(2835);
    u32(256);
    u32(0);
    for (uint32_t c : p.palette) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < row; ++x)
            b.push_back(x < p.width ? p.pixels[size_t(y) * p.width + x] : 0);
    return b;
}

std::vector<std::pair<std::string, Rgb>> PagePictures()
{
    std::vector<std::pair<std::string, Rgb>> out;
    char name[64];
    for (int n = 0; n <= 8; ++n) {
        std::snprintf(name, sizeof name, "Planets/Plnt_2_%d.pic", n);
        out.emplace_back(name, PlanetPicture(n));
    }
    for (int n = 2; n <= 8; ++n) {
        std::snprintf(name, sizeof name, "Planets/Plnt_3_%d.pic", n);
        out.emplace_back(name, RingsAndMoons(n));
    }
    out.emplace_back("Sun/SunMag1.pic", MagnitudeScale(false));
    out.emplace_back("Sun/SunMag2.pic", MagnitudeScale(true));
    out.emplace_back("Sun/Sun2DPlt.pic", ColourLuminosityDiagram());
    out.emplace_back("Sun/SunData.pic", SunPicture());
    for (int k = 0; k <= 5; ++k) {
        std::snprintf(name, sizeof name, "Moons/Moon_2_%d.pic", k);
        out.emplace_back(name, MoonPicture(k));
    }
    // Large moons at 37 px per 500 km about (139, 139): circles of 1000, 2000, 3000 km.
    out.emplace_back("Moons/Moon_2_M.pic", Comparison(278, 300, 139, 139, {37.0, 74.0, 111.0}));
    // Small bodies at 5 km a pixel about (141, 130): circles of 100, 200, 500 km radius.
    out.emplace_back("Asteroid/Astr_2_1.pic", Comparison(282, 300, 141, 130, {20.0, 40.0, 100.0}));
    return out;
}

}  // namespace solar_pictures

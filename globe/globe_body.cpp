/*
 * Holds the fixed per-body data of the globe renderer and computes surface brightness and ring
 * opacity from the arguments alone, so a picture built twice from them comes out the same. The
 * corners of a point's lattice cell are hashed, blended into smooth noise, and turned into a
 * brightness factor by a formula chosen by body number. Ring opacity is a chain of distance tests,
 * each relying on the ones before it. The two functions at the end open the private helpers to
 * other files.
 */
#include "globe/globe_body.h"
#include "framework/constants.h"

#include "globe/globe_disc.h"
#include "globe/globe_fixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
    // Out of range gives 0, the same black as entry 46, so the result alone does not tell a bad
    // number from the small-body model.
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

namespace {

// A fixed lattice noise on the unit sphere's points, 0..1, smooth between lattice points.
double LatticeValue(int x, int y, int z)
{
    // The casts to unsigned let negative coordinates and large products wrap instead of
    // overflowing a signed int.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return double(h & 0xFFFF) / 65535.0;
}

double Noise(double x, double y, double z)
{
    // floor, not a cast, picks the cell, because a cast rounds toward zero: -0.3 belongs to cell
    // -1 with fraction 0.7.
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
    // z is scaled by 40 against 6 for x and y, which stretches the noise into streaks along the
    // latitudes.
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

// Saturn's ring opacity (0..1) at a distance from the centre in km.
double RingOpacityAt(double km)
{
    const double ripple = 0.88 + 0.12 * std::sin(km * 0.0021) * std::sin(km * 0.00037);
    if (km < 74500 || km > 136800)
        return 0.0;
    if (km < 92000)
        return (0.12 + 0.1 * (km - 74500) / 17500) * ripple;
    // Peaks in the middle of the range: at 104750 km the sine is 1 and the opacity 0.95 times the
    // ripple.
    if (km < 117500)
        return std::min(1.0, 0.7 + 0.25 * std::sin((km - 92000) / 25500 * kPiFiveDigits)) * ripple;
    if (km < 122200)
        return 0.05;  // Cassini division
    // The gap has to be tested before the final return, which would give it the A ring's opacity.
    if (km > 133420 && km < 133740)
        return 0.08;  // Encke gap
    return 0.6 * ripple;
}

}  // namespace

double GlobeSurfacePattern(int body, const double n[3]) { return SurfacePatternAt(body, n); }

double SaturnRingOpacity(double km) { return RingOpacityAt(km); }

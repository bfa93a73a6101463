#include "tools/lib/planets_sun.h"
#include "framework/constants.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/picture_texels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sunpic {

namespace {


uint8_t Clamp(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// A fixed pseudo-random sequence (no library generator, so every build agrees).
struct Lcg {
    uint32_t s;
    double Next()
    {
        s = s * 1664525u + 1013904223u;
        return double(s >> 8) / double(1u << 24);
    }
};

}  // namespace

// The corona fades from its full brightness at kFadeStart of the half size from the
// centre (about 1.6 solar radii) to black at kFadeEnd (about 3.3), slowly enough that
// its outer parts thin out into the sky instead of ending in a rim.
constexpr double kFadeStart = 0.45;
constexpr double kFadeEnd = 0.92;

int PictureSize(int number) { return number == 0 ? 80 : 256; }

std::vector<uint8_t> Render(int number)
{
    const int size = PictureSize(number);
    std::vector<uint8_t> rgb(size_t(size * size * 3), 0);
    // The disc as the sky's picture drawer shows it: drawn at kDiscRadius per pixel of
    // the Sun's radius, the picture's middle and its disc's edge where the drawer puts them.
    const double c = PictureMiddleTexel(size);
    const double R = kDiscRadius * (size - 3) / double(size);
    if (number == 0) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double r = std::hypot(x - c, y - c) / R;
                uint8_t* p = &rgb[size_t((y * size + x) * 3)];
                if (r > 1.02)
                    continue;
                // Limb darkening I = 1 - u (1 - mu), u = 0.6; the edge pixel fades out.
                const double mu = std::sqrt(std::max(0.0, 1.0 - std::min(1.0, r) * std::min(1.0, r)));
                const double edge = std::clamp((1.02 - r) / 0.04, 0.0, 1.0);
                const double i = (1.0 - 0.6 * (1.0 - mu)) * edge;
                p[0] = Clamp(255 * i);
                p[1] = Clamp(236 * i);
                p[2] = Clamp(170 * i);
            }
        return rgb;
    }
    // Activity 0 (minimum) .. 1 (maximum).
    const double a = (number - 1) / 9.0;
    Lcg rng{uint32_t(1234567u + 977u * unsigned(number))};
    struct Streamer { double angle, width, length, strength; };
    std::vector<Streamer> streamers;
    // Equatorial streamers (the equator is horizontal): always there, longest at minimum.
    for (double base : {0.0, kPi})
        for (int k = 0; k < 2; ++k)
            streamers.push_back({base + (rng.Next() - 0.5) * (0.3 + 0.5 * a), 0.12 + 0.08 * rng.Next(),
                                 2.6 - 0.8 * a + 0.4 * rng.Next(), 0.9 - 0.3 * a});
    // Streamers at every latitude, more and stronger with activity.
    const int extra = int(std::lround(2 + 12 * a));
    for (int k = 0; k < extra; ++k)
        streamers.push_back({2 * kPi * rng.Next(), 0.08 + 0.1 * rng.Next(), 1.2 + 1.2 * a * rng.Next(),
                             0.3 + 0.6 * a * rng.Next()});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - c, dy = y - c;
            const double r = std::hypot(dx, dy) / R;
            uint8_t* p = &rgb[size_t((y * size + x) * 3)];
            if (r < 1.0)
                continue;  // the Moon covers the disc
            const double theta = std::atan2(-dy, dx);
            // K corona: falls steeply from the limb; rounder at maximum.
            const double flattening = 0.35 * (1.0 - a);
            const double ell = 1.0 - flattening * std::sin(theta) * std::sin(theta);
            double b = std::pow(r, -4.5) * (0.55 + 0.45 * ell);
            // Polar plumes at minimum.
            const double polar = std::pow(std::fabs(std::sin(theta)), 24.0);
            b += (1.0 - a) * 0.25 * polar * std::pow(r, -3.0) * (0.6 + 0.4 * std::cos(40 * theta));
            for (const Streamer& s : streamers) {
                const double d = std::remainder(theta - s.angle, 2 * kPi);
                const double w = s.width / std::sqrt(r);  // helmet streamers narrow outwards
                b += s.strength * std::exp(-(d * d) / (2 * w * w)) * std::pow(r, -2.2) *
                     std::exp(-std::max(0.0, r - 1.0) / s.length);
            }
            // The picture fades to black well inside its edges, so that no square of faint
            // corona shows around it where the sky behind is darker.
            const double edge = std::hypot(dx, dy) / c;
            const double t = std::clamp((kFadeEnd - edge) / (kFadeEnd - kFadeStart), 0.0, 1.0);
            const double fade = t * t * (3.0 - 2.0 * t);
            const double v = 255.0 * std::min(1.0, 1.15 * std::pow(b, 0.55)) * fade;
            p[0] = p[1] = p[2] = Clamp(v);
        }
    return rgb;
}

bool Build(int number, std::vector<uint8_t>& jpeg, std::string* why)
{
    if (number < 0 || number > 10) {
        *why = "no such picture";
        return false;
    }
    const int size = PictureSize(number);
    const std::vector<uint8_t> rgb = Render(number);
    if (number == 0)
        return EncodeJpeg(rgb, size, size, 90, jpeg, why);
    // The coronae are grey: one component, whose levels the sky reads as they are.
    std::vector<uint8_t> grey(size_t(size) * size);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = rgb[3 * i];
    return EncodeGreyJpeg(grey, size, size, 90, jpeg, why);
}

}  // namespace sunpic

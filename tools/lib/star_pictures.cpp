#include "tools/lib/star_pictures.h"
#include "framework/constants.h"
#include <algorithm>
#include <cmath>

namespace starpictures {

namespace {

void Put(std::vector<uint8_t>& px, int w, int h, int x, int y, int r, int g, int b)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
    p[0] = uint8_t(std::clamp(r, 0, 255));
    p[1] = uint8_t(std::clamp(g, 0, 255));
    p[2] = uint8_t(std::clamp(b, 0, 255));
}

// The colour of a spectral value 0 (O0) .. 69 (M9).
void ClassColour(double s, int& r, int& g, int& b)
{
    const double t = std::clamp(s / 69.0, 0.0, 1.0);
    r = int(150 + 105 * std::min(1.0, t * 2));
    g = int(180 + 60 * std::sin(t * kPiRounded) - 90 * std::max(0.0, t - 0.6));
    b = int(255 - 200 * t);
}

// Absolute magnitude of the main sequence at a spectral value (a smooth run through
// the usual values: O5 -5.7, B0 -4, A0 +0.6, F0 +2.7, G0 +4.4, K0 +5.9, M0 +8.8, M9 +15).
double MainSequence(double s)
{
    static const double knots[][2] = {{0, -6.5}, {5, -5.7}, {10, -4.0}, {20, 0.6}, {30, 2.7},
                                      {40, 4.4}, {50, 5.9}, {60, 8.8},  {69, 15.0}};
    for (size_t i = 1; i < std::size(knots); ++i)
        if (s <= knots[i][0]) {
            const double f = (s - knots[i - 1][0]) / (knots[i][0] - knots[i - 1][0]);
            return knots[i - 1][1] + f * (knots[i][1] - knots[i - 1][1]);
        }
    return 15.0;
}

}  // namespace

std::vector<uint8_t> MagnitudeScale(bool absolute)
{
    std::vector<uint8_t> px(size_t(kScaleWidth) * kScaleHeight * 3, 0);
    for (int y = 0; y < kScaleHeight; ++y) {
        const double m = (y - 104) / 3.58;
        // Bright at the top (-29), fading to the faint end (+29).
        const double light = std::clamp((29 - m) / 58, 0.0, 1.0);
        for (int x = 0; x < kScaleWidth; ++x) {
            const int v = int(40 + 215 * light * light);
            if (absolute)
                Put(px, kScaleWidth, kScaleHeight, x, y, v, int(v * 0.9), int(v * 0.55));
            else
                Put(px, kScaleWidth, kScaleHeight, x, y, int(v * 0.7), int(v * 0.8), v);
        }
    }
    // Ticks every five magnitudes on both edges, longer at 0.
    for (int k = -5; k <= 5; ++k) {
        const int y = int(104 + 3.58 * 5 * k);
        const int len = k == 0 ? 12 : 6;
        for (int x = 0; x < len; ++x) {
            Put(px, kScaleWidth, kScaleHeight, x, y, 20, 20, 20);
            Put(px, kScaleWidth, kScaleHeight, kScaleWidth - 1 - x, y, 20, 20, 20);
        }
    }
    return px;
}

std::vector<uint8_t> HRDiagram()
{
    std::vector<uint8_t> px(size_t(kHRWidth) * kHRHeight * 3, 0);
    auto y0f = [](double M) { return (M + 8) * kHRHeight / 24.0; };
    // Faint grid: the spectral classes and every four magnitudes.
    for (int c = 0; c <= 7; ++c)
        for (int y = 0; y < kHRHeight; y += 2)
            Put(px, kHRWidth, kHRHeight, c * kHRWidth / 7, y, 40, 40, 60);
    for (int M = -8; M <= 16; M += 4)
        for (int x = 0; x < kHRWidth; x += 2)
            Put(px, kHRWidth, kHRHeight, x, int(y0f(M)), 40, 40, 60);
    // Stars as a deterministic scatter: the main sequence, the giants, the
    // supergiants and the white dwarfs.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    auto star = [&](double s, double M) {
        int r, g, b;
        ClassColour(s, r, g, b);
        const int x = int(s * kHRWidth / 70.0), y = int(y0f(M));
        Put(px, kHRWidth, kHRHeight, x, y, r, g, b);
        Put(px, kHRWidth, kHRHeight, x + 1, y, r / 2, g / 2, b / 2);
    };
    for (int i = 0; i < 2500; ++i) {
        const double s = next() * 69;
        star(s, MainSequence(s) + (next() - 0.5) * 1.6);
    }
    for (int i = 0; i < 600; ++i) {
        const double s = 42 + next() * 26;
        star(s, 1.0 - (s - 42) * 0.06 + (next() - 0.5) * 2.0);
    }
    for (int i = 0; i < 250; ++i)
        star(next() * 69, -6.5 + (next() - 0.5) * 2.0);
    for (int i = 0; i < 200; ++i) {
        const double s = 8 + next() * 30;
        star(s, 10.5 + (s - 8) * 0.12 + (next() - 0.5) * 1.0);
    }
    return px;
}

}  // namespace starpictures

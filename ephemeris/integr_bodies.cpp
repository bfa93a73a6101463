// Positions of the perturbing bodies for the orbit integration.
//
// The integrator asks for the bodies at many close times. The positions come
// from the library's planetary theories, sampled on a fixed grid of dates per
// body and interpolated with an 8-point Lagrange polynomial (error below
// 1e-9 of the body's distance). The samples are kept per thread, so an
// integration that is started again over the same dates costs no theory
// evaluation at all.
#include "ephemeris/integr_bodies.h"

#include "ephemeris/k32_internal.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// DE430 values, AU^3/day^2; planets with their satellite systems.
constexpr double kGM[11] = {
    4.9125474514508118e-11,  // Mercury
    7.2434524861627027e-10,  // Venus
    8.8876924467071033e-10,  // Earth
    9.5495351057792580e-11,  // Mars system
    2.8253458420837780e-07,  // Jupiter system
    8.4597151856806587e-08,  // Saturn system
    1.2920249167819693e-08,  // Uranus system
    1.5243589007842762e-08,  // Neptune system
    2.1750964648933581e-12,  // Pluto system
    1.0931894624024351e-11,  // Moon
    2.9591220828559115e-04,  // Sun
};

// Grid spacing in days (bodies 0-8 heliocentric, 9 the Moon geocentric).
constexpr double kSpacing[10] = {4, 8, 8, 16, 64, 128, 128, 128, 128, 0.5};
constexpr int kPoints = 8;          // Lagrange points, kPoints/2 on each side
constexpr double kJ2000 = 2451545.0;
constexpr size_t kMaxSamples = 200000;   // about 900 years of samples

// 1 / prod_{m != j} (j - m) for the 8 points 0..7.
constexpr double kInverseDenominators[kPoints] = {-1.0 / 5040, 1.0 / 720, -1.0 / 240, 1.0 / 144,
                                                  -1.0 / 144, 1.0 / 240, -1.0 / 720, 1.0 / 5040};

struct Sample {
    double p[3];
};

struct Window {
    bool valid = false;
    int64_t first = 0;              // index of the first of the kPoints samples
    double p[kPoints][3];
};

struct Cache {
    std::unordered_map<int64_t, Sample> samples[10];
    Window window[10];
    size_t total = 0;
};
thread_local Cache t_cache;

// The body's own position: heliocentric (0-8) or geocentric (9, the Moon).
bool Theory(int body, int64_t index, double p[3])
{
    const double t = static_cast<double>(index) * kSpacing[body];   // days from J2000
    if (!(std::fabs(t) < 4e6)) return false;
    auto& map = t_cache.samples[body];
    auto it = map.find(index);
    if (it != map.end()) {
        for (int k = 0; k < 3; ++k) p[k] = it->second.p[k];
        return true;
    }
    if (!k32::TheoryPosition(body + 1, kJ2000 + t, p)) return false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(p[k])) return false;
    if (t_cache.total >= kMaxSamples) IntegrationClearBodyCache();
    map.emplace(index, Sample{{p[0], p[1], p[2]}});
    ++t_cache.total;
    return true;
}

bool Interpolate(int body, double daysFromJ2000, double pos[3])
{
    const double h = kSpacing[body];
    const double x = daysFromJ2000 / h;
    const double fl = std::floor(x);
    if (!std::isfinite(fl)) return false;
    const int64_t k = static_cast<int64_t>(fl);
    const int64_t first = k - (kPoints / 2 - 1);
    Window& w = t_cache.window[body];
    if (!w.valid || w.first != first) {
        w.valid = false;
        for (int j = 0; j < kPoints; ++j)
            if (!Theory(body, first + j, w.p[j])) return false;
        w.first = first;
        w.valid = true;
    }
    // Lagrange weights at u, measured in steps from the first sample. Bodies
    // with the same spacing asked for the same date share them.
    const double frac = x - fl;
    struct Weights {
        double h = 0, frac = -1;
        double w[kPoints];
    };
    thread_local Weights shared[4];
    thread_local int nextShared = 0;
    Weights* ws = nullptr;
    for (Weights& c : shared)
        if (c.h == h && c.frac == frac) ws = &c;
    if (!ws) {
        ws = &shared[nextShared];
        nextShared = (nextShared + 1) % 4;
        const double u = frac + (kPoints / 2 - 1);
        for (int j = 0; j < kPoints; ++j) {
            double num = 1;
            for (int m = 0; m < kPoints; ++m)
                if (m != j) num *= u - m;
            ws->w[j] = num * kInverseDenominators[j];
        }
        ws->h = h;
        ws->frac = frac;
    }
    const double* weights = ws->w;
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int j = 0; j < kPoints; ++j) s += weights[j] * w.p[j][c];
        pos[c] = s;
    }
    return true;
}

}  // namespace

double IntegrationBodyGM(int bodyIndex)
{
    return bodyIndex >= 0 && bodyIndex <= 10 ? kGM[bodyIndex] : 0.0;
}

void IntegrationClearBodyCache()
{
    for (auto& m : t_cache.samples) m.clear();
    for (auto& w : t_cache.window) w.valid = false;
    t_cache.total = 0;
}

bool IntegrationBodyHelio(int bodyIndex, int32_t day, double fraction, double pos[3])
{
    if (bodyIndex == 10) {
        pos[0] = pos[1] = pos[2] = 0.0;
        return true;
    }
    if (bodyIndex < 0 || bodyIndex > 9 || !std::isfinite(fraction)) return false;
    const double t = (static_cast<double>(day) - kJ2000) + fraction;
    if (!Interpolate(bodyIndex, t, pos)) return false;
    if (bodyIndex == 9) {   // the Moon: geocentric, add the Earth
        double e[3];
        if (!Interpolate(2, t, e)) return false;
        for (int k = 0; k < 3; ++k) pos[k] += e[k];
    }
    return true;
}

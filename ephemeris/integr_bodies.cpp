#include "ephemeris/integr_bodies.h"

#include "ephemeris/kosmil32.h"

#include <array>
#include <cmath>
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

// Grid spacing in days: short enough for cubic Hermite interpolation to stay
// below 1e-7 AU for every body.
constexpr int kSpacing[10] = {1, 2, 2, 4, 16, 32, 64, 64, 64, 1};

using State = std::array<double, 6>;

struct Cache {
    std::unordered_map<int64_t, State> nodes[10];
    size_t total = 0;
};
thread_local Cache t_cache;

bool RawState(int body, int32_t day, State& s)
{
    double p[3], v[3];
    if (body == 9) {
        double e[3], ev[3];
        if (!PlanetEphemeris(day, 0.0, 3, 2, e, ev)) return false;
        if (!PlanetEphemeris(day, 0.0, 10, 2, p, v)) return false;
        for (int k = 0; k < 3; ++k) {
            p[k] += e[k];
            v[k] += ev[k];
        }
    } else if (!PlanetEphemeris(day, 0.0, body + 1, 2, p, v)) {
        return false;
    }
    s = {p[0], p[1], p[2], v[0], v[1], v[2]};
    for (double x : s)
        if (!std::isfinite(x)) return false;
    return true;
}

bool Node(int body, int64_t index, State& s)
{
    auto& map = t_cache.nodes[body];
    auto it = map.find(index);
    if (it != map.end()) {
        s = it->second;
        return true;
    }
    int64_t day = index * kSpacing[body];
    if (day < INT32_MIN || day > INT32_MAX) return false;
    if (!RawState(body, static_cast<int32_t>(day), s)) return false;
    if (t_cache.total > 400000) IntegrationClearBodyCache();
    t_cache.nodes[body].emplace(index, s);
    ++t_cache.total;
    return true;
}

}  // namespace

double IntegrationBodyGM(int bodyIndex)
{
    return bodyIndex >= 0 && bodyIndex <= 10 ? kGM[bodyIndex] : 0.0;
}

void IntegrationClearBodyCache()
{
    for (auto& m : t_cache.nodes) m.clear();
    t_cache.total = 0;
}

bool IntegrationBodyHelio(int bodyIndex, int32_t day, double fraction, double pos[3])
{
    if (bodyIndex == 10) {
        pos[0] = pos[1] = pos[2] = 0.0;
        return true;
    }
    if (bodyIndex < 0 || bodyIndex > 9 || !std::isfinite(fraction)) return false;
    const double h = kSpacing[bodyIndex];
    // Node index and position inside the interval, without losing precision.
    double whole = std::floor(fraction);
    int64_t d = static_cast<int64_t>(day) + static_cast<int64_t>(whole);
    double f = fraction - whole;
    int64_t index = d >= 0 ? d / kSpacing[bodyIndex] : -((-d + kSpacing[bodyIndex] - 1) / kSpacing[bodyIndex]);
    double u = (static_cast<double>(d - index * kSpacing[bodyIndex]) + f) / h;
    State a, b;
    if (!Node(bodyIndex, index, a) || !Node(bodyIndex, index + 1, b)) return false;
    double u2 = u * u, u3 = u2 * u;
    double h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    for (int k = 0; k < 3; ++k) pos[k] = h00 * a[k] + h10 * h * a[k + 3] + h01 * b[k] + h11 * h * b[k + 3];
    return true;
}

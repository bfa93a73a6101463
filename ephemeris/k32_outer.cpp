// Uranus and Pluto from integrated orbits.
//
// tools/outer_orbits integrates each body with the library's integrator
// under the Sun (carrying the mass of the inner planets and the Moon) and the
// giant planets of the analytical series, from a start state at J2000 fitted
// by least squares to JPL-based reference positions over 1995-2005, and
// stores the orbit as Chebyshev fits over 8192-day segments from 4842 BC to
// AD 11038 (outer_orbits_table.inc). Beyond the table the body follows the
// Keplerian orbit osculating at the table's edge, so positions stay finite
// and continuous over the library's whole range.
//
// Accuracy, heliocentric direction against the JPL-based reference every 10
// days over 1800-2200: Uranus within 0.43", Pluto within 0.28" (the start
// state comes from the same reference, so this check is not wholly
// independent). Outside that span there is no JPL-based reference here; an
// analytical theory fitted to an older JPL ephemeris over 3000 BC - AD 3000
// (itself 1.2" from the reference for Uranus and 7" for Pluto in 1800 and
// 2200) differs from these orbits by:
//   Uranus: 2-3" in 1500-1700 and 2300-2500, up to 6.2" over AD 1000-3000,
//           10" at AD 1, 35" at 3000 BC;
//   Pluto:  5-21" in 1300-1750 and 2250-2700, 35" at AD 1000, 33" at AD 3000,
//           up to 60" over 3000 BC - AD 1000.
// Before 3000 BC and after AD 3000 nothing checks them; the Keplerian
// continuation beyond the table ignores the planets' pull altogether.
#include "ephemeris/integr_bodies.h"
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32_integr.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

#include "ephemeris/outer_orbits_table.inc"

struct Table {
    int code;
    const double* start;  // state at J2000 the integration started from
    double first;   // start of the first segment, days from J2000
    double length;  // segment length, days
    int count;      // coefficients per coordinate
    int segments;
    const double* c;
};

const Table kTables[] = {
    {7, kUranusStart, kUranusFirst, kUranusLength, kUranusCount, kUranusSegments, kUranusCoefficients},
    {9, kPlutoStart, kPlutoFirst, kPlutoLength, kPlutoCount, kPlutoSegments, kPlutoCoefficients},
};

std::atomic<bool> g_enabled{true};

// Fit of segment s at x in [-1, 1]: position and derivative with respect to t.
void Evaluate(const Table& tb, int s, double x, double pos[3], double vel[3])
{
    const double* c = tb.c + static_cast<long>(s) * 3 * tb.count;
    for (int i = 0; i < 3; ++i) {
        const double* ci = c + i * tb.count;
        double p = ci[0], v = 0.0, t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0;
        for (int k = 1; k < tb.count; ++k) {
            p += ci[k] * t1;
            v += ci[k] * d1;
            double t2 = 2.0 * x * t1 - t0, d2 = 2.0 * t1 + 2.0 * x * d1 - d0;
            t0 = t1;
            t1 = t2;
            d0 = d1;
            d1 = d2;
        }
        pos[i] = p;
        vel[i] = v * 2.0 / tb.length;
    }
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Two-body motion from (r0, v0) over dt days (elliptic orbits), through the
// f and g functions of the change in eccentric anomaly.
void Kepler(double mu, const double r0[3], const double v0[3], double dt, double pos[3], double vel[3])
{
    const double r = std::sqrt(Dot(r0, r0));
    const double a = 1.0 / (2.0 / r - Dot(v0, v0) / mu);
    const double n = std::sqrt(mu / (a * a * a));
    const double ec = 1.0 - r / a;                       // e cos E0
    const double es = Dot(r0, v0) / std::sqrt(mu * a);   // e sin E0
    // n dt = dE - ec sin dE + es (1 - cos dE); solved for the part within one turn.
    const double turns = std::floor(n * dt / (2.0 * k32::kPi));
    const double m = n * dt - turns * 2.0 * k32::kPi;
    double dE = m;
    for (int i = 0; i < 30; ++i) {
        double f = dE - ec * std::sin(dE) + es * (1.0 - std::cos(dE)) - m;
        double d = 1.0 - ec * std::cos(dE) + es * std::sin(dE);
        double step = f / d;
        dE -= step;
        if (std::fabs(step) < 1e-15) break;
    }
    const double s = std::sin(dE), c = std::cos(dE);
    const double rr = a * (1.0 - ec * c + es * s);
    const double f = 1.0 - a / r * (1.0 - c);
    const double g = dt - (dE + turns * 2.0 * k32::kPi - s) / n;
    const double fd = -std::sqrt(mu * a) / (rr * r) * s;
    const double gd = 1.0 - a / rr * (1.0 - c);
    for (int i = 0; i < 3; ++i) {
        pos[i] = f * r0[i] + g * v0[i];
        vel[i] = fd * r0[i] + gd * v0[i];
    }
}

}  // namespace

namespace k32 {

bool GetOuterOrbitModel(int code, OuterOrbitModel* model)
{
    if (code != 7 && code != 9) return false;
    double mu = IntegrationBodyGM(10) + IntegrationBodyGM(9) + IntegrationBodyGM(code - 1);
    for (int b = 0; b <= 3; ++b) mu += IntegrationBodyGM(b);
    model->mu = mu;
    // Jupiter, Saturn, and Neptune for Uranus, Uranus and Neptune for Pluto
    const int uranus[4] = {4, 5, 7, -1}, pluto[4] = {4, 5, 6, 7};
    for (int i = 0; i < 4; ++i) model->perturbers[i] = code == 7 ? uranus[i] : pluto[i];
    return true;
}

IntegrationRecord* NewOuterOrbitIntegration(int code, const double state[6])
{
    OuterOrbitModel model;
    if (!GetOuterOrbitModel(code, &model)) return nullptr;
    IntegrationRecord* r = InitIntegration();
    if (!r) return nullptr;
    r->m_kind = kIntegrationAsteroid;
    r->m_centralBody = 0;
    r->m_mu = model.mu;
    r->m_startDay = 2451545;
    const double zero = 0.0;
    std::memcpy(&r->m_startFraction, &zero, sizeof zero);
    std::memcpy(r->m_startPosition, state, 3 * sizeof(double));
    std::memcpy(r->m_startVelocity, state + 3, 3 * sizeof(double));
    r->m_optionA = 10;  // 10^-10: tighter steps would follow the kinks of the giants' interpolation
    r->m_optionI = 1;
    for (int b = 0; b < 46; ++b) r->m_perturbers[b] = 0;
    for (int b : model.perturbers)
        if (b >= 0) r->m_perturbers[b] = 1;
    r->m_anyPerturber = 1;
    if (FillIntegrationData(r) != 1) {
        IntegrationShuts(r);
        return nullptr;
    }
    return r;
}

bool OuterOrbitSpan(int code, double* first, double* last, double* segment, double start[6])
{
    for (const Table& tb : kTables)
        if (tb.code == code && tb.segments > 0) {
            for (int i = 0; i < 6; ++i) start[i] = tb.start[i];
            *first = tb.first;
            *last = tb.first + tb.segments * tb.length;
            *segment = tb.length;
            return true;
        }
    return false;
}

void SetOuterOrbitsEnabled(bool on)
{
    g_enabled.store(on);
    ClearPositionCaches();
    IntegrationClearBodyCache();
}

bool OuterOrbitState(int code, double t, double pos[3], double vel[3])
{
    if (!g_enabled.load(std::memory_order_relaxed)) return false;
    const Table* tb = nullptr;
    for (const Table& x : kTables)
        if (x.code == code) tb = &x;
    if (!tb || tb->segments < 1 || !std::isfinite(t)) return false;
    const double end = tb->first + tb->segments * tb->length;
    if (t >= tb->first && t <= end) {
        int s = static_cast<int>(std::floor((t - tb->first) / tb->length));
        if (s >= tb->segments) s = tb->segments - 1;
        const double x = 2.0 * (t - tb->first - s * tb->length) / tb->length - 1.0;
        Evaluate(*tb, s, x, pos, vel);
        return true;
    }
    // Beyond the table: the orbit osculating at its edge.
    const bool before = t < tb->first;
    double r0[3], v0[3];
    Evaluate(*tb, before ? 0 : tb->segments - 1, before ? -1.0 : 1.0, r0, v0);
    OuterOrbitModel model;
    GetOuterOrbitModel(code, &model);
    Kepler(model.mu, r0, v0, t - (before ? tb->first : end), pos, vel);
    return true;
}

}  // namespace k32

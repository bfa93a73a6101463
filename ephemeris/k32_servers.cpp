// The ephemeris servers: one row per body for the daily ephemeris table.
// Conventions: kosmil32_servers.h.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/moons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace k32;

namespace {

constexpr int kBodies = 46;
constexpr int kEarthIndex = 2, kMoonIndex = 9, kSunIndex = 10;

// Heliocentric state (AU, AU/day, J2000) of a body at TT t, days from J2000.
using StateFn = std::function<bool(double t, double p[3], double v[3])>;

// What every row of one request shares: the time, the Earth, the frame of
// the date and the apparent Sun and Moon.
struct Context {
    double t = 0;          // TT, days from J2000
    double E[3], Ev[3];    // the Earth, heliocentric
    double R[9];           // J2000 to the true equator and equinox of the date
    double sun[3] = {}, moon[3] = {};  // apparent geocentric directions, J2000
};

void ClearRow(EphemerisBodyRecord* row)
{
    std::memset(row, 0, sizeof *row);
    row->magnitude = 99.0;
}

bool TimeOf(const EphemerisRequest& rq, double* t)
{
    *t = (static_cast<double>(rq.day) - kJ2000Day) + rq.fraction;
    return std::isfinite(*t) && std::fabs(*t) <= kMaxEventDays;
}

// The state of a library body: heliocentric for every code, the Moon and the
// moons with their full heliocentric velocity.
bool BodyState(int code, double t, double p[3], double v[3])
{
    const int32_t d0 = static_cast<int32_t>(kJ2000Day);
    if (code == 11) {
        for (int i = 0; i < 3; ++i) p[i] = v[i] = 0.0;
        return true;
    }
    if (PlanetEphemeris(d0, t, code, 2, p, v) != 1) return false;
    int parent = code == 10 ? 3 : (code >= 12 ? MoonParentCode(code) : 0);
    if (parent == 0) return true;
    double pp[3], pv[3];
    if (PlanetEphemeris(d0, t, parent, 2, pp, pv) != 1) return false;
    for (int i = 0; i < 3; ++i) {
        if (code == 10) p[i] += pp[i];  // the Moon comes geocentric, the moons heliocentric
        v[i] += pv[i];
    }
    return true;
}

// Whole units of an angle into three int16 words.
void Parts(double angle, bool hours, int16_t out[3])
{
    if (hours ? rad_to_hour(angle, &out[0], &out[1], &out[2]) != 1
              : rad_to_degree(angle, 0, &out[0], &out[1], &out[2]) != 1)
        out[0] = out[1] = out[2] = 0;
}

// Heliocentric ecliptic longitude and latitude (J2000 ecliptic) of p.
void HelioEcliptic(const double p[3], EphemerisBodyRecord* row)
{
    if (!(vmod(p, 3) > 0)) return;
    double toEcl[9], ecl[3], s[3];
    mtrans(kEclipticToEquator, toEcl, 3, 3);
    mprod(toEcl, p, ecl, 3, 3, 1);
    psf(ecl, -1.0, s);
    Parts(s[1], false, row->helioLongitude);
    Parts(s[2], false, row->helioLatitude);
}

// Geometry common to every kind of row. code: the library code for the
// brightness and size (0: the caller sets them). Returns false when the state
// cannot be had.
bool FillRow(const StateFn& state, int code, const Context& c, EphemerisBodyRecord* row,
             double apparent[3] = nullptr)
{
    ClearRow(row);
    double p[3], v[3], pr[3], vr[3];
    if (!state(c.t, p, v)) return false;
    for (int i = 0; i < 3; ++i) pr[i] = p[i];
    double g[3];
    for (int it = 0; it < 3; ++it) {
        for (int i = 0; i < 3; ++i) g[i] = pr[i] - c.E[i];
        if (!state(c.t - vmod(g, 3) / kLightAuPerDay, pr, vr)) return false;
    }
    for (int i = 0; i < 3; ++i) g[i] = pr[i] - c.E[i];
    double d = vmod(g, 3);
    for (double x : {p[0], p[1], p[2], v[0], v[1], v[2], d})
        if (!std::isfinite(x)) return false;
    if (!(d > 0)) return false;
    for (int i = 0; i < 3; ++i) {
        row->geocentric[i] = g[i];
        row->velocity[i] = v[i];
        row->helioPosition[i] = p[i];
        row->helioVelocity[i] = v[i];
        row->helioRetarded[i] = pr[i];
    }
    row->distance = d;
    HelioEcliptic(p, row);
    // The apparent place.
    double ga[3], gd[3], s[3];
    Aberrate(g, c.E, c.Ev, ga);
    if (apparent)
        for (int i = 0; i < 3; ++i) apparent[i] = ga[i];
    mprod(c.R, ga, gd, 3, 3, 1);
    psf(gd, -1.0, s);
    row->apparentRA = s[1];
    row->apparentDec = s[2];
    Parts(s[1], true, row->rightAscension);
    Parts(s[2], false, row->declination);
    row->elongation = code == 11 ? 0.0 : VectorsAngle(0, ga, c.sun);
    row->moonAngle = code == 10 ? 0.0 : VectorsAngle(0, ga, c.moon);
    // Brightness and size of a library body.
    if (code > 0) {
        double phase = 0, lit = 1;
        row->magnitude = star_magnitude(code, g, d, pr, vmod(pr, 3), &phase, &lit);
        row->phaseAngle = phase;
        row->illuminated = lit;
        double radius = GetPlanetRadius(code - 1) / kAuKm;
        row->diameter = radius > 0 ? 2.0 * std::asin(std::min(1.0, radius / d)) : 0.0;
    } else {
        row->phaseAngle = VectorsAngle(0, g, pr);
        row->illuminated = 0.5 * (1.0 + std::cos(row->phaseAngle));
    }
    Parts(row->diameter, false, row->diameterParts);
    return true;
}

void SetDiameter(EphemerisBodyRecord* row, double diameter)
{
    row->diameter = std::isfinite(diameter) && diameter > 0 ? diameter : 0.0;
    Parts(row->diameter, false, row->diameterParts);
}

// The shared part of a request: the Earth, the frame, the apparent Sun and
// Moon (their rows, filled on the way).
bool MakeContext(const EphemerisRequest& rq, Context* c, EphemerisBodyRecord* sunRow, EphemerisBodyRecord* moonRow)
{
    if (rq.observerBody != 3 || !TimeOf(rq, &c->t)) return false;
    if (!BodyState(3, c->t, c->E, c->Ev)) return false;
    if (reduction_matrix(0, 0, static_cast<int32_t>(kJ2000Day), 0.0, static_cast<int32_t>(kJ2000Day), c->t, nullptr,
                         nullptr, c->R, nullptr, nullptr, nullptr, nullptr) != 1)
        return false;
    auto sun = [](double t, double p[3], double v[3]) { return BodyState(11, t, p, v); };
    auto moon = [](double t, double p[3], double v[3]) { return BodyState(10, t, p, v); };
    // The Sun's and the Moon's own angles need each other's direction: place
    // both, then fill the angles.
    if (!FillRow(sun, 11, *c, sunRow, c->sun) || !FillRow(moon, 10, *c, moonRow, c->moon)) return false;
    sunRow->moonAngle = VectorsAngle(0, c->sun, c->moon);
    moonRow->elongation = VectorsAngle(0, c->moon, c->sun);
    return true;
}

void EarthRow(const Context& c, EphemerisBodyRecord* row)
{
    ClearRow(row);
    for (int i = 0; i < 3; ++i) {
        row->velocity[i] = row->helioVelocity[i] = c.Ev[i];
        row->helioPosition[i] = row->helioRetarded[i] = c.E[i];
    }
    HelioEcliptic(c.E, row);
}

}  // namespace

int planets_server(EphemerisRequest request, EphemerisBodyRecord out[46])
{
    if (!out) return 0;
    for (int i = 0; i < kBodies; ++i) ClearRow(&out[i]);
    bool any = false;
    for (int i = 0; i < kBodies; ++i) any = any || request.compute[i] != 0;
    Context c;
    EphemerisBodyRecord sunRow, moonRow;
    if (!MakeContext(request, &c, &sunRow, &moonRow)) return 0;
    if (!any) return 1;
    for (int i = 0; i < kBodies; ++i) {
        if (i == kMoonIndex) {
            out[i] = moonRow;
        } else if (request.compute[i] == 0) {
            continue;
        } else if (i == kSunIndex) {
            out[i] = sunRow;
        } else if (i == kEarthIndex) {
            EarthRow(c, &out[i]);
        } else {
            const int code = i + 1;
            auto state = [code](double t, double p[3], double v[3]) { return BodyState(code, t, p, v); };
            if (!FillRow(state, code, c, &out[i])) {
                for (int j = 0; j < kBodies; ++j) ClearRow(&out[j]);
                return 0;
            }
        }
    }
    return 1;
}

int asteroids_server(int kind, EphemerisRequest request, const void* description, EphemerisBodyRecord* out)
{
    if (!out) return 0;
    ClearRow(out);
    Target tg;
    Context c;
    EphemerisBodyRecord sunRow, moonRow;
    if ((kind != 2 && kind != 3) || !TargetFromElements(description, &tg) ||
        !MakeContext(request, &c, &sunRow, &moonRow))
        return 0;
    auto state = [&tg](double t, double p[3], double v[3]) { return TargetState(tg, t, p, v); };
    if (!FillRow(state, 0, c, out)) {
        ClearRow(out);
        return 0;
    }
    double helio[3];  // the row is packed: its vector is read through a copy
    std::memcpy(helio, out->helioRetarded, sizeof helio);
    double magnitude = 99.0, diameter = 0.0;
    SmallBodyBrightness(kind, description, out->distance, vmod(helio, 3), out->phaseAngle, &magnitude, &diameter);
    if (kind == 2) SetDiameter(out, diameter);
    out->magnitude = magnitude;
    return 1;
}

int UserObjectServer(EphemerisRequest request, const void* context, EphemerisBodyRecord* out)
{
    if (!out) return 0;
    ClearRow(out);
    if (!context) return 0;
    const auto* bytes = static_cast<const unsigned char*>(context);
    double p0[3], v0[3];
    int16_t central;
    std::memcpy(p0, bytes + offsetof(IntegrationRecord, m_position), sizeof p0);
    std::memcpy(v0, bytes + offsetof(IntegrationRecord, m_velocity), sizeof v0);
    std::memcpy(&central, bytes + offsetof(IntegrationRecord, m_centralBody), sizeof central);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p0[i]) || !std::isfinite(v0[i])) return 0;
    if (central < 0 || central > 10) return 0;
    Context c;
    EphemerisBodyRecord sunRow, moonRow;
    if (!MakeContext(request, &c, &sunRow, &moonRow)) return 0;
    // The state holds at the request's time; over the light time the body
    // moves on a straight line, and its central body as the theory has it.
    const double t0 = c.t;
    auto state = [&](double t, double p[3], double v[3]) {
        double cp[3] = {0, 0, 0}, cv[3] = {0, 0, 0};
        if (central != 0 && !BodyState(central, t, cp, cv)) return false;
        for (int i = 0; i < 3; ++i) {
            p[i] = cp[i] + p0[i] + v0[i] * (t - t0);
            v[i] = cv[i] + v0[i];
        }
        return true;
    };
    if (!FillRow(state, 0, c, out)) {
        ClearRow(out);
        return 0;
    }
    return 1;
}

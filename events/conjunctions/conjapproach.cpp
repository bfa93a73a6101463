// The approach predictor of the conjunction search: from the bodies' heliocentric
// longitudes, their periods and their extreme distances from the Sun it tells when the
// chosen bodies can next come close, and moves the search time there.
#include "events/conjunctions/conjdialog.h"
#include "framework/constants.h"

#include <cmath>
#include <cstring>

namespace {

// Greatest and least distance from the Sun of Mercury .. Pluto, millions of km (only
// their ratios count).
const int16_t kApproachTable[9][2] = {{70, 45},     {110, 107},   {160, 140},   {250, 200},  {820, 740},
                                      {1510, 1340}, {3010, 2730}, {4540, 4450}, {7380, 4420}};

// v is a field of a packed record: its numbers are copied out first.
double Longitude(const double* v)
{
    double c[2];
    std::memcpy(c, v, sizeof c);
    double l = std::atan2(c[1], c[0]);
    if (l < 0)
        l += kTwoPi;
    return l;
}

double Normalised(double a)
{
    if (a < 0)
        a += kTwoPi;
    return a;
}

double Now() { return double(g_ConjunctionSearch.m_julianDay) + g_ConjunctionSearch.m_dayFraction; }

// Moves the search time; a jump that is not a finite number is not taken.
bool MoveTime(double days)
{
    auto& g = g_ConjunctionSearch;
    if (!std::isfinite(days))
        return false;
    g.m_dayFraction += days;
    adjust_JD(&g.m_julianDay, &g.m_dayFraction);
    return true;
}

struct Geometry {
    ConjunctionObserver observer;
    ConjunctionCoords coords[11];
    double ro = 0;
    double Radius(int b) const { return vmod(coords[b].p, 3); }
};

void Compute(Geometry& geo)
{
    const auto& g = g_ConjunctionSearch;
    GetConjunctionPlanetCoords(g.m_ownerNumber, g.m_ownerCode, g.m_observerInBodyFrame, g.m_bodySelected,
                               g.m_observerVector, Now(), &geo.observer, geo.coords);
    geo.ro = vmod(geo.observer.position, 3);
}

// Conjunctions with the Sun, from the longitude difference of the reference body and
// the observer.
void JumpWithTheSun(int q, bool onPlanet, int o)
{
    auto& g = g_ConjunctionSearch;
    Geometry geo;
    Compute(geo);
    const double lim = g.m_separationLimit / 57.29577951308238;
    const double Pq = GetPlanetPeriod(q);
    double t = 0;
    int h = 0;
    if (onPlanet) {
        const double Po = GetPlanetPeriod(o);
        t = kTwoPi * (Po - Pq) / (Pq * Po);
        h = q >= o ? 1 : 0;
    } else {
        t = kTwoPi / Pq;
        h = geo.Radius(q) >= geo.ro ? 1 : 0;
    }
    if (!std::isfinite(t) || t == 0)
        return;
    const double d = Normalised(Longitude(geo.coords[q].p) - Longitude(geo.observer.position));
    double wait = 0;
    if (h == 0) {
        if (d <= lim || std::fabs(d - kPi) <= lim)
            return;
        if (g.m_restart) {
            wait = d <= kPi ? (kPi - d) / t : (kTwoPi - d) / t;
        } else {
            wait = kPi / t;
            g.m_restart = 1;
        }
    } else {
        if (std::fabs(d - kPi) <= lim)
            return;
        if (g.m_restart) {
            double e = 0;
            if (onPlanet) {
                e = std::fmod(d + kPi, kTwoPi);
            } else {
                e = std::fmod(kPi - d, kTwoPi);
                if (e < 0)
                    e += kTwoPi;
            }
            wait = e / std::fabs(t);
        } else {
            wait = kTwoPi / std::fabs(t);
            g.m_restart = 1;
        }
    }
    double m = 0.2 * wait;
    if (2 * g.m_step > m)
        m = 2 * g.m_step + m;
    if (MoveTime(wait - m))
        g.m_windowEnd = Now() + 2 * m;
}

// Conjunctions among planets for an observer on a planet, from the geometry of the
// orbits. false: nothing more to do.
bool JumpAmongPlanets(int pass, int q, int s, int o)
{
    auto& g = g_ConjunctionSearch;
    Geometry geo;
    Compute(geo);
    const double ro = geo.ro, rq = geo.Radius(q), rs = geo.Radius(s);
    const bool qSuperior = q >= o, sSuperior = s >= o;
    const double Po = GetPlanetPeriod(o), Ps = GetPlanetPeriod(s), Pq = GetPlanetPeriod(q);
    const double now = Now(), step = g.m_step;
    auto spread = [](double x, double A) {
        const double X = x * x, Y = A * A;
        return std::sqrt(X * Y * Y - (X + 1) * Y + 1);
    };

    if (!qSuperior && !sSuperior) {
        const double A = double(kApproachTable[q][0]) / kApproachTable[o][1];
        const double d = Normalised(Longitude(geo.coords[s].p) - Longitude(geo.observer.position));
        const double x = ro / rs, Y = A * A, w = spread(x, A);
        const double E = std::acos(x * Y + w), F = std::acos(x * Y - w), G = kTwoPi - F, H = kTwoPi - E;
        if (!std::isfinite(E) || !std::isfinite(F))
            return false;
        const bool inside = (0 <= d && d <= E) || (H <= d && d <= kTwoPi) || (F <= d && d <= G);
        if (pass == 0 ? inside : !inside)
            return false;
        g.m_restart = 1;
        const double t = kTwoPi * (Po - Ps) / (Ps * Po);
        if (pass == 0) {
            double wait = 0, window = 0;
            if (E < d && d < F) {
                wait = (F - d) / t;
                window = (G - F) / t;
            } else if (G < d && d < H) {
                wait = (H - d) / t;
                window = (E + kTwoPi - H) / t;
            } else {
                return false;
            }
            if (wait < step) {
                g.m_windowEnd = now + 2 * step;
                return false;
            }
            if (MoveTime(wait))
                g.m_windowEnd = Now() + window;
            return true;
        }
        double wait = 0;
        if (F <= d && d <= G)
            wait = (d - F) / t;
        else if (H <= d && d <= kTwoPi)
            wait = (d - H) / t;
        else if (0 <= d && d <= E)
            wait = (d + kTwoPi - H) / t;
        MoveTime(-(wait + 2.0));
        return false;
    }
    if (!qSuperior && sSuperior) {
        const double A = double(kApproachTable[q][0]) / kApproachTable[o][1];
        const double d = Normalised(Longitude(geo.coords[s].p) - Longitude(geo.observer.position));
        const double x = ro / rs, Y = A * A, w = spread(x, A);
        const double E = std::acos(x * Y - w), F = kTwoPi - E;
        if (!std::isfinite(E))
            return false;
        const bool inside = E <= d && d <= F;
        if (pass == 0 && inside) {
            g.m_windowEnd = now + 2 * step;
            return false;
        }
        if (pass == 1 && !inside)
            return false;
        g.m_restart = 1;
        const double t = kTwoPi * (Po - Ps) / (Ps * Po);
        if (pass == 0) {
            // d runs at the rate t: downwards (the observer's planet overtaking the
            // outer one) it enters the window at F, upwards at E.
            const double ahead = t < 0 ? std::fmod(d - F + kTwoPi, kTwoPi) : std::fmod(E - d + kTwoPi, kTwoPi);
            const double wait = std::fabs(ahead / t);
            if (wait < step) {
                g.m_windowEnd = now + 2 * step;
                return false;
            }
            if (MoveTime(wait))
                g.m_windowEnd = Now() + (F - E) / std::fabs(t);
            return true;
        }
        MoveTime(-(std::fabs((d - F) / t) + 2.0));
        return false;
    }
    if (qSuperior && sSuperior) {
        const double A = double(kApproachTable[o][0]) / kApproachTable[s][1];
        const double d = Normalised(Longitude(geo.coords[q].p) - Longitude(geo.coords[s].p));
        const double x = rq / rs, Y = A * A, w = spread(x, A);
        const double E = std::acos(x * Y + w), F = kTwoPi - E;
        if (!std::isfinite(E))
            return false;
        const bool inside = (F <= d && d <= kTwoPi) || (0 <= d && d <= E);
        if (pass == 0 && inside) {
            g.m_windowEnd = now + 4 * step;
            return false;
        }
        if (pass == 1 && !inside)
            return false;
        const double t = kTwoPi * (Ps - Pq) / (Pq * Ps);
        if (pass == 0) {
            const double wait = (F - d) / t;
            if (wait < step) {
                g.m_windowEnd = now + 4 * step;
                return false;
            }
            const double m = 0.4 * wait;
            if (MoveTime(wait - m))
                g.m_windowEnd = Now() + (kTwoPi - F + E) / t + m + step;
            g.m_restart = 1;
            return true;
        }
        MoveTime(-(((F < d && d <= kTwoPi) ? (d - F) / t : (kTwoPi - F + d) / t) + 2.0));
        return false;
    }
    return false;
}

}  // namespace

void CConjunctionsDialog::JumpToNextApproach()
{
    auto& g = g_ConjunctionSearch;
    const bool onPlanet = g.m_ownerCode == 0 || g.m_ownerCode == 1;
    if (g.m_bodySelected[9] || (g.m_ownerCode == 0 && g.m_ownerNumber == 10))
        return;
    const int q = g.m_referenceBody, o = g.m_ownerNumber - 1;
    // The tables know the planets only: an observer on another body is not predicted.
    if (q < 0 || q > 8 || (onPlanet && (o < 0 || o > 8)))
        return;
    if (g.m_bodySelected[10]) {
        JumpWithTheSun(q, onPlanet, o);
        return;
    }
    if (!onPlanet)
        return;
    int s = -1;
    for (int b = 8; b >= 0 && s < 0; --b)
        if (g.m_bodySelected[b])
            s = b;
    if (s < 0 || s == q)
        return;
    for (int pass = 0; pass < 2; ++pass)
        if (!JumpAmongPlanets(pass, q, s, o))
            return;
}

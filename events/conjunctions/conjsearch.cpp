// The conjunction search engine: separation rates in 2.30 fixed point, the
// classification of a step, the dip test that switches to fine steps, and the
// refinement of a minimum through the root finder.
#include "events/conjunctions/conjdialog.h"
#include "events/conjunctions/conjsearch.h"
#include "framework/constants.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

ConjunctionSearchState g_ConjunctionSearch;
std::vector<ConjunctionResult> g_ConjunctionResults;

namespace {

constexpr double kTwo30 = 1073741824.0;
constexpr double kDegreesPerRadian = 57.29577951308238;

int32_t Saturate(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

// The rate of the body examined is positive (closing in) at a and not at b.
bool FallsThroughZero(double a, double b)
{
    return ZeroConjunctionFunction(a) > 0 && ZeroConjunctionFunction(b) <= 0;
}

double CurrentTime() { return double(g_ConjunctionSearch.m_julianDay) + g_ConjunctionSearch.m_dayFraction; }

void SetCurrentTime(double t)
{
    auto& g = g_ConjunctionSearch;
    g.m_dayFraction = t - double(g.m_julianDay);
    adjust_JD(&g.m_julianDay, &g.m_dayFraction);
}

}  // namespace

int ConjunctionSeparationRates(double time, int32_t rates[11], ConjunctionCoords coords[11])
{
    const auto& g = g_ConjunctionSearch;
    ConjunctionObserver observer;
    const int ok = GetConjunctionPlanetCoords(g.m_ownerNumber, g.m_ownerCode, g.m_observerInBodyFrame, g.m_bodySelected,
                                              g.m_observerVector, time, &observer, coords);
    const int r = g.m_referenceBody;
    if (r < 0 || r > 10)
        return ok;
    const ConjunctionCoords& ref = coords[r];
    const int32_t A = svprodFract(ref.u, ref.v, 3);
    for (int i = r + 1; i <= 10; ++i) {
        if (!g.m_bodySelected[i])
            continue;
        const ConjunctionCoords& c = coords[i];
        // d/dt (u_r . u_i) with u = position / distance and v = velocity / distance.
        const int64_t sum = int64_t(A) + svprodFract(c.u, c.v, 3);
        const int64_t rate = int64_t(svprodFract(ref.v, c.u, 3)) + svprodFract(ref.u, c.v, 3) -
                             MultiplyFract(svprodFract(ref.u, c.u, 3), Saturate(sum));
        rates[i] = Saturate(rate);
    }
    return ok;
}

extern "C" long double ZeroConjunctionFunction(long double time)
{
    int32_t rates[11] = {};
    ConjunctionCoords coords[11];
    ConjunctionSeparationRates(double(time), rates, coords);
    const int body = g_ConjunctionSearch.m_currentBody;
    return (body >= 0 && body <= 10) ? static_cast<long double>(rates[body]) / 1073741824.0L : 0.0L;
}

double ConjunctionSeparation(double x)
{
    if (std::fabs(x) > 0.999999999)
        return x < 0 ? 180.0 : 0.0;
    return std::acos(x) * kDegreesPerRadian;
}

void CConjunctionsDialog::StoreSearchState(const ConjunctionSearchCopy& copy)
{
    static_cast<ConjunctionSearchCopy&>(g_ConjunctionSearch) = copy;
}

void CConjunctionsDialog::LoadSearchState(ConjunctionSearchCopy& copy)
{
    copy = static_cast<const ConjunctionSearchCopy&>(g_ConjunctionSearch);
}

int16_t CConjunctionsDialog::ClassifyStep(const double times[2], int32_t rates[22])
{
    auto& g = g_ConjunctionSearch;
    if (!g.m_foundLastStep)
        g.m_allStationaryLatch = 0;
    ConjunctionCoords coords[11];
    ConjunctionSeparationRates(times[1], rates + 11, coords);
    if (g.m_restart)
        ConjunctionSeparationRates(times[0], rates, coords);
    int stationary = 0, moving = 0, highestStationary = 0, highestMoving = 0;
    for (int i = g.m_referenceBody + 1; i <= 10; ++i) {
        if (!g.m_bodySelected[i])
            continue;
        const int32_t a = rates[i], b = rates[11 + i];
        const bool smallA = std::llabs(int64_t(a)) < kSmallConjunctionRate;
        const bool smallB = std::llabs(int64_t(b)) < kSmallConjunctionRate;
        // After a conjunction found in the step before, a change of sign at a small rate
        // is that conjunction's own unless it was found before this step began.
        const bool still = g.m_allStationaryLatch == 0
                               ? (SignsDiffer(a, b) || smallA || smallB)
                               : (SignsDiffer(a, b) && ((!smallA && !smallB) || g.m_lastFound < times[0]));
        if (still) {
            ++stationary;
            if (i < 9)
                highestStationary = i;
        } else {
            ++moving;
            if (i < 9)
                highestMoving = i;
        }
    }
    if (!stationary) {
        g.m_allStationaryLatch = 0;
        return 1;
    }
    if (moving) {
        g.m_allStationaryLatch = 0;
        return (highestStationary && highestMoving && highestStationary > highestMoving) ? 2 : 1;
    }
    g.m_allStationaryLatch = 1;
    return 3;
}

int16_t CConjunctionsDialog::DetectRateDip(const int32_t rates[22], const int32_t previous[22])
{
    auto& g = g_ConjunctionSearch;
    if (g.m_restart)
        g.m_dipLatch = 0;
    int counted = 0, dips = 0;
    for (int i = g.m_referenceBody + 1; i <= 10; ++i) {
        if (!g.m_bodySelected[i])
            continue;
        ++counted;
        const int32_t a = rates[i], b = rates[11 + i], p = previous[11 + i];
        if (SignsDiffer(a, b) || SignsDiffer(a, p))
            continue;
        const int64_t ma = std::llabs(int64_t(a));
        if (ma < std::llabs(int64_t(b)) && ma < std::llabs(int64_t(p)))
            ++dips;
    }
    if (!dips) {
        g.m_dipLatch = 0;
        return 0;
    }
    if (g.m_dipLatch)
        return 1;
    g.m_dipLatch = 1;
    return dips == counted ? 1 : 0;
}

int16_t CConjunctionsDialog::RefineConjunction(const double times[2], double* time, double* separation)
{
    auto& g = g_ConjunctionSearch;
    const double t0 = times[0], t1 = times[1];
    int16_t ok = 1;
    int16_t saved[11];
    std::memcpy(saved, g.m_bodySelected, sizeof saved);
    const int r = g.m_referenceBody;
    for (int i = r + 1; i <= 10; ++i)
        g.m_bodySelected[i] = 0;
    int n = 0, bodies = 0;
    for (int i = r + 1; i <= 10; ++i)
        bodies += saved[i] ? 1 : 0;
    const double L = std::cos(g.m_separationLimit / kDegreesPerRadian);
    double root[11] = {}, sep[11] = {}, half[11] = {};
    for (int i = r + 1; i <= 10 && ok; ++i) {
        if (!saved[i])
            continue;
        ++n;
        g.m_currentBody = int16_t(i);
        g.m_bodySelected[i] = 1;
        // A minimum is where the rate falls through zero. The root finder is given a
        // stretch where it does: the step itself, or its first sixteenth-part that
        // brackets such a fall (a step whose ends both close in, or both draw apart, may
        // hold a minimum and a maximum; the root finder would hand back an end of it).
        // Of several bodies, one whose rate stays small over the step is taken at the end
        // where it is smallest: its window around that time decides.
        double a = t0, b = t1;
        bool bracketed = FallsThroughZero(a, b);
        const double part = (t1 - t0) / 16.0;
        for (int k = 0; k < 16 && !bracketed; ++k) {
            a = t0 + k * part;
            b = k == 15 ? t1 : a + part;
            bracketed = FallsThroughZero(a, b);
        }
        if (!bracketed) {
            if (bodies == 1) {
                ok = 0;
                break;
            }
            a = t0;
            b = t1;
        }
        root[i] = double(Zeroin(a, b, ZeroConjunctionFunction, 1e-7L));
        if (!(root[i] >= t0 - g.m_baseStep && root[i] <= t1 + g.m_baseStep)) {
            ok = 0;
            break;
        }
        int32_t rates[11] = {};
        ConjunctionCoords coords[11];
        ConjunctionSeparationRates(root[i], rates, coords);
        const double x = svprodFract(coords[r].u, coords[i].u, 3) / kTwo30;
        sep[i] = ConjunctionSeparation(x);
        if (std::fabs(sep[i]) > g.m_separationLimit) {
            ok = 0;
            break;
        }
        // The time for the separation to grow back to the limit, from the curvature of
        // the cosine (the rate a short time after the minimum over that time).
        const double dt = GetPlanetPeriod(i) * 0.0001;
        ConjunctionSeparationRates(root[i] + dt, rates, coords);
        int32_t after = rates[i];
        // Still closing in after the root: a greatest separation, not a conjunction.
        if (bracketed && after > 10) {
            ok = 0;
            break;
        }
        if (std::llabs(int64_t(after)) < 10)
            after = 10;
        const double curvature = (after / kTwo30) / dt;
        half[i] = std::sqrt(std::fabs(x - L) * 2.0 / std::fabs(curvature));
        g.m_bodySelected[i] = 0;
    }
    std::memcpy(g.m_bodySelected, saved, sizeof saved);
    if (!ok)
        return 0;

    auto duplicate = [&](double t) {
        const bool twice = std::fabs(t - g.m_lastFound) < 1.0;
        g.m_lastFound = t;
        return twice;
    };
    if (n == 1) {
        const int i = g.m_currentBody;
        *time = root[i];
        *separation = round_double(sep[i] * 1000.0) / 1000.0;
        return duplicate(*time) ? 0 : 1;
    }
    if (n == 0)
        return 0;

    // Several bodies: the common part of the parabolic windows.
    int startBody = -1, endBody = -1;
    double latestStart = 0, earliestEnd = 0;
    for (int i = r + 1; i <= 10; ++i) {
        if (!saved[i])
            continue;
        const double s = root[i] - half[i], e = root[i] + half[i];
        if (startBody < 0 || s > latestStart) {
            latestStart = s;
            startBody = i;
        }
        if (endBody < 0 || e < earliestEnd) {
            earliestEnd = e;
            endBody = i;
        }
    }
    for (int i = r + 1; i <= 10; ++i) {
        if (!saved[i] || i == startBody || i == endBody)
            continue;
        const double s = root[i] - half[i], e = root[i] + half[i];
        if (!(s < latestStart && latestStart < e && s < earliestEnd && earliestEnd < e))
            return 0;
    }
    *time = (latestStart + earliestEnd) / 2.0;
    if (duplicate(*time))
        return 0;
    int32_t rates[11] = {};
    ConjunctionCoords coords[11];
    ConjunctionSeparationRates(*time, rates, coords);
    double largest = 0;
    bool first = true;
    for (int i = r + 1; i <= 10; ++i) {
        if (!saved[i])
            continue;
        const double s = ConjunctionSeparation(svprodFract(coords[r].u, coords[i].u, 3) / kTwo30);
        if (first || s > largest)
            largest = s;
        first = false;
    }
    *separation = round_double(largest * 1000.0) / 1000.0;
    if (std::fabs(*separation) > g.m_separationLimit) {
        *time = -1000.0;
        return 0;
    }
    return 1;
}

int16_t CConjunctionsDialog::SearchStep(double* time, double* separation)
{
    auto& g = g_ConjunctionSearch;
    const double t0 = CurrentTime(), t1 = t0 + g.m_step;
    *time = -1000.0;
    int32_t rates[22] = {};
    if (g.m_restart) {
        if (g.m_fineMode) {
            g.m_step = g.m_baseStep;
            SetCurrentTime(g.m_savedWindow[0]);
        }
        g.m_fineMode = 0;
        g.m_foundLastStep = 0;
    } else {
        std::memcpy(rates, g.m_ratesAtEnd, sizeof g.m_ratesAtEnd);
    }
    const double times[2] = {t0, t1};
    int16_t k = ClassifyStep(times, rates);
    if (!g.m_foundLastStep && !g.m_restart) {
        int32_t previous[22] = {};
        std::memcpy(previous + 11, g.m_ratesAtStart, sizeof g.m_ratesAtStart);
        if (DetectRateDip(rates, previous)) {
            if (g.m_fineMode) {
                k = 3;
            } else {
                // Step finely through the coarse step before this one and this one: the
                // caller's next advance starts one coarse step before t0.
                g.m_savedWindow[0] = t0;
                g.m_savedWindow[1] = t1;
                g.m_step *= k == 1 ? 0.1 : 0.5;
                SetCurrentTime(CurrentTime() - (g.m_baseStep + g.m_step));
                g.m_fineMode = 1;
            }
        }
    }
    if (k == 3)
        k = RefineConjunction(times, time, separation) ? 0 : 1;
    std::memcpy(g.m_ratesAtEnd, rates + 11, sizeof g.m_ratesAtEnd);
    std::memcpy(g.m_ratesAtStart, rates, sizeof g.m_ratesAtStart);
    if (g.m_fineMode && (k == 0 || CurrentTime() >= g.m_savedWindow[1])) {
        g.m_step = g.m_baseStep;
        SetCurrentTime(g.m_savedWindow[0]);
        g.m_restart = 1;
        g.m_fineMode = 0;
    } else {
        g.m_restart = 0;
    }
    g.m_foundLastStep = int16_t(k == 0);
    return k;
}

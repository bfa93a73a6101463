#include "sky/kepler.h"
#include "framework/constants.h"
#include "framework/codes.h"

#include "ephemeris/kosmil32.h"
#include "framework/byteorder.h"
#include "framework/fw.h"
#include "framework/skyviewstate.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

double g_KeplerStartAnomaly[10];
double g_KeplerAnomalyBounds[121];

namespace {

constexpr int kMaxSteps = 30;
constexpr double kStepLimit = 1e-10;

// The start value of the elliptic Newton iteration for a reduced mean anomaly.
double StartAnomaly(double M, double e)
{
    if (e <= 0.02)
        return M;
    const double t = std::trunc(10.0 * e);
    if (!(t >= 0.0 && t <= 9.0))  // e of 1 and beyond never comes here; keep the row inside the table
        return M;
    const int r = 1 + int(t);
    const double* row = g_KeplerAnomalyBounds + 11 * r;
    const int c0 = M >= kPiRounded ? 5 : 0;
    for (int c = c0; c < c0 + 5; ++c)
        if (row[c] <= M && M < row[c + 1])
            return g_KeplerStartAnomaly[c];
    return M;
}

// The solvers below step x to the next iterate by a rule of x alone, and stop when a step
// is small enough or after kMaxSteps. An iterate that stalls (rounding leaves it where it
// was) or comes back to the one of two steps before repeats itself to the last step: the
// answer is then known, and the steps left are not taken. x is the iterate after step k;
// before and twoBefore are those after steps k - 1 and k - 2 (the start for steps before
// the first). True, with x set to the iterate after the last step, when it repeats.
template <typename T>
inline bool Repeats(T& x, T& before, T& twoBefore, int k)
{
    // The same bits: +0 and -0 are not the same iterate.
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    static_assert(sizeof(Bits) == sizeof(T));
    auto same = [](T a, T b) { return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b); };
    if (k >= 1 && same(x, twoBefore)) {
        // x, before, x, before, ... : the last step lands on x when an even number are left.
        if ((kMaxSteps - 1 - k) % 2 != 0)
            x = before;
        return true;
    }
    if (same(x, before))
        return true;
    twoBefore = before;
    before = x;
    return false;
}

// Elliptic eccentric anomaly from a mean anomaly; true when converged.
template <typename T>
bool SolveElliptic(T W, T e, double tolerance, T& E)
{
    T M = W;
    if (std::fabs(M) > T(kTwoPiRounded))
        M = std::fmod(M, T(kTwoPiRounded));
    if (M < 0)
        M += T(kTwoPiRounded);
    if (std::fabs(M) <= tolerance || std::fabs(M - T(kTwoPiRounded)) <= tolerance) {
        E = 0;
        return true;
    }
    if (std::fabs(M - T(kPiRounded)) <= tolerance) {
        E = T(kPiRounded);
        return true;
    }
    E = T(StartAnomaly(double(M), double(e)));
    T before = E, twoBefore = E;
    for (int k = 0; k < kMaxSteps; ++k) {
        const T d = (M + e * std::sin(E) - E) / (T(1) - e * std::cos(E));
        E += d;
        if (std::fabs(d) <= T(kStepLimit))
            return true;
        if (Repeats(E, before, twoBefore, k))
            return false;
    }
    return false;
}

// Barker's equation s + s^3/3 = W.
template <typename T>
bool SolveParabolic(T W, T& s)
{
    s = W;
    if (std::fabs(W) > T(3.6))
        s = T(std::cbrt(3.0 * double(W)));  // the real cube root, negative for negative W
    T before = s, twoBefore = s;
    for (int k = 0; k < kMaxSteps; ++k) {
        const T d = (s + s * s * s / T(3) - W) / (s * s + T(1));
        s -= d;
        if (std::fabs(d) <= T(kStepLimit))
            return true;
        if (Repeats(s, before, twoBefore, k))
            return false;
    }
    return false;
}

// e sinh H - H = W.
template <typename T>
bool SolveHyperbolic(T W, T e, T& H)
{
    const T aw = std::fabs(W);
    if (aw >= T(3.62686) * e - T(2))
        H = std::log(T(2) * (aw + T(2)) / e);
    else
        H = (aw + T(1.27646) * e) / (T(2.45166) * e - T(1));
    if (W < 0)
        H = -H;
    T before = H, twoBefore = H;
    for (int k = 0; k < kMaxSteps; ++k) {
        const T d = (W + H - e * std::sinh(H)) / (e * std::cosh(H) - T(1));
        H += d;
        if (std::fabs(d) <= T(kStepLimit))
            return true;
        if (Repeats(H, before, twoBefore, k))
            return false;
    }
    return false;
}

}  // namespace

double AnomalyOfTrueAnomaly(double e, double nu)
{
    if (!std::isfinite(e) || !std::isfinite(nu) || e < 0.0)
        return std::nan("");
    // Into (-pi, pi]: the half angle stays within a quarter turn.
    nu = std::remainder(nu, kTwoPi);
    const double t = std::tan(nu / 2.0);
    if (std::fabs(e - 1.0) < 1e-10)
        return std::fabs(nu) < kPi ? t + t * t * t / 3.0 : std::nan("");
    if (e < 1.0) {
        const double E = 2.0 * std::atan(std::sqrt((1.0 - e) / (1.0 + e)) * t);
        double M = std::fmod(E - e * std::sin(E), kTwoPi);
        if (M < 0.0)
            M += kTwoPi;
        return M;
    }
    const double x = std::sqrt((e - 1.0) / (e + 1.0)) * t;
    if (!(std::fabs(x) < 1.0))
        return std::nan("");
    const double H = 2.0 * std::atanh(x);
    return e * std::sinh(H) - H;
}

int16_t LoadKeplerTableFromBytes(const void* data, size_t size)
{
    if (!data || size != kKeplerTableBytes)
        return 0;
    static_assert(kKeplerTableBytes == 8 * (10 + 121));
    double start[10], bounds[121];
    const auto* p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < 10; ++i)
        start[i] = ReadDoubleBE(p + 8 * i);
    for (int i = 0; i < 121; ++i)
        bounds[i] = ReadDoubleBE(p + 80 + 8 * i);
    // Start values and bounds are anomalies within one turn; each row's bounds rise.
    auto inTurn = [](double v) { return std::isfinite(v) && v >= -1e-9 && v <= kTwoPi + 1e-9; };
    for (double v : start)
        if (!inTurn(v))
            return 0;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) {
            const double v = bounds[11 * r + c];
            if (!inTurn(v) || (c > 0 && v < bounds[11 * r + c - 1]))
                return 0;
        }
    std::memcpy(g_KeplerStartAnomaly, start, sizeof start);
    std::memcpy(g_KeplerAnomalyBounds, bounds, sizeof bounds);
    return 1;
}

int16_t LoadKeplerTable()
{
    const char* path = FW_ResolveMediaPath("PLANDATA:KEPLTABL.DAT");
    if (!path)
        return 0;
    FWFile f = FW_FileOpen(path, 0);
    if (f == FW_INVALID_FILE)
        return 0;
    uint8_t bytes[kKeplerTableBytes];
    const long a = FW_FileRead(f, 80, bytes);
    const long b = a == 80 ? FW_FileRead(f, 968, bytes + 80) : 0;
    FW_FileClose(f);
    if (a != 80 || b != 968)
        return 0;
    return LoadKeplerTableFromBytes(bytes, sizeof bytes);
}

int16_t PositionFromElements(int16_t withVelocity, double mu, int32_t day, double fraction, OrbitElements el,
                             double position[3], double velocity[3])
{
    const double e = el.e;
    const double dt = (double(day) + fraction) - (double(el.epochDay) + el.epochFraction);
    const double W = dt * el.n + el.m0;
    double x, y, r, nu, p;
    bool ok;
    if (std::fabs(e) <= 1.0 && std::fabs(e - 1.0) > 1e-6) {
        double E;
        ok = SolveElliptic<double>(W, e, 1e-9, E);
        const double a = el.size, b = std::sqrt(1.0 - e * e);
        x = a * (std::cos(E) - e);
        y = a * b * std::sin(E);
        r = a * (1.0 - e * std::cos(E));
        nu = 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(E / 2.0));
        p = a * (1.0 - e * e);
    } else if (std::fabs(e - 1.0) <= 1e-6) {
        double s;
        ok = SolveParabolic<double>(W, s);
        const double q = el.size;
        x = q * (1.0 - s * s);
        y = 2.0 * q * s;
        r = q * (1.0 + s * s);
        nu = 2.0 * std::atan(s);
        p = 2.0 * q;
    } else {
        double H;
        ok = SolveHyperbolic<double>(W, e, H);
        const double a = el.size / (1.0 - e), aa = std::fabs(a);
        x = aa * (e - std::cosh(H));
        y = aa * std::sqrt(e * e - 1.0) * std::sinh(H);
        r = aa * (e * std::cosh(H) - 1.0);
        nu = 2.0 * std::atan(std::sqrt((e + 1.0) / (e - 1.0)) * std::tanh(H / 2.0));
        p = a * (1.0 - e * e);
    }
    const double so = std::sin(el.node), co = std::cos(el.node);
    const double si = std::sin(el.i), ci = std::cos(el.i);
    const double sw = std::sin(el.peri), cw = std::cos(el.peri);
    const double P[3] = {cw * co - sw * so * ci, cw * so + sw * co * ci, sw * si};
    const double Q[3] = {-sw * co - cw * so * ci, -sw * so + cw * co * ci, cw * si};
    for (int k = 0; k < 3; ++k)
        position[k] = x * P[k] + y * Q[k];
    if (withVelocity) {
        const double u = nu + el.peri;
        const double su = std::sin(u), cu = std::cos(u);
        const double g = std::sqrt(mu / p);
        const double vr = e * std::sin(nu) * g, vt = (1.0 + e * std::cos(nu)) * g;
        const double T[3] = {-su * co - cu * so * ci, -su * so + cu * co * ci, cu * si};
        for (int k = 0; k < 3; ++k)
            velocity[k] = vr * position[k] / r + vt * T[k];
    }
    return ok ? 1 : 0;
}

int16_t PositionFromFastElements(int32_t day, double fraction, SmallBodyElementRecord el, double position[3],
                                 double velocity[3])
{
    const double dt = double(day - el.epochDay) + (fraction - el.epochFraction);
    const float e = el.e;
    float x, y, xd, yd;
    bool ok;
    if (std::fabs(e) < 1.0f && std::fabs(e - 1.0f) > 1e-9f) {
        const float M = float(dt * 2.737850787132101e-7 * double(el.n) * kTwoPiRounded + double(el.m0));
        float E;
        ok = SolveElliptic<float>(M, e, 1e-10, E);
        const float a = el.size, b = std::sqrt(1.0f - e * e);
        const float sE = std::sin(E), cE = std::cos(E);
        x = a * (cE - e);
        y = a * b * sE;
        const float Ed = float(double(el.n) * 1.7202423838958466e-6) / (1.0f - e * cE);
        xd = -a * Ed * sE;
        yd = a * b * Ed * cE;
    } else if (std::fabs(e - 1.0f) <= 1e-9f) {
        const float W = float(dt * double(el.n) + double(el.m0));
        float s;
        ok = SolveParabolic<float>(W, s);
        const float q = el.size;
        x = q * (1.0f - s * s);
        y = 2.0f * q * s;
        const float sd = el.n / (1.0f + s * s);
        xd = -2.0f * q * s * sd;
        yd = 2.0f * q * sd;
    } else {
        const float W = float(dt * double(el.n) + double(el.m0));
        float H;
        ok = SolveHyperbolic<float>(W, e, H);
        const float aa = std::fabs(el.size / (1.0f - e));
        const float sh = std::sinh(H), ch = std::cosh(H), b = std::sqrt(e * e - 1.0f);
        x = aa * (e - ch);
        y = aa * b * sh;
        const float Hd = el.n / (e * ch - 1.0f);
        xd = -aa * Hd * sh;
        yd = aa * b * Hd * ch;
    }
    for (int k = 0; k < 3; ++k) {
        position[k] = double(x * el.P[k] + y * el.Q[k]);
        velocity[k] = double(xd * el.P[k] + yd * el.Q[k]);
    }
    return ok ? 1 : 0;
}

void PlanetPositionLightTime(int body, double position[3], double velocity[3], double* lightTime)
{
    double tau = vmod(position) * kLightDaysPerAu;
    const SkyViewState* view = g_pSkyViewState;
    if (view && view->m_ownerRef[0] == OBJ_BODY && view->m_ownerRef[1] == body)
        tau = 0.0;
    const int32_t day = view ? view->m_jd : 2451545;
    const double fraction = (view ? view->m_dayFraction : 0.0) - tau;
    if (body == 2) {
        PlanetEphemeris(day, fraction, 11, 2, position, velocity);
        for (int k = 0; k < 3; ++k) {
            position[k] = -position[k];
            velocity[k] = -velocity[k];
        }
    } else if (body == 9) {
        double sp[3], sv[3];
        PlanetEphemeris(day, fraction, 10, 2, position, velocity);
        PlanetEphemeris(day, fraction, 11, 2, sp, sv);
        for (int k = 0; k < 3; ++k)
            position[k] -= sp[k];
    } else if (body == 10) {
        for (int k = 0; k < 3; ++k)
            position[k] = velocity[k] = 0.0;
    } else {
        PlanetEphemeris(day, fraction, body + 1, 2, position, velocity);
    }
    if (lightTime)
        *lightTime = tau;
}

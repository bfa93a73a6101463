// The conic solutions of sky/kepler.cpp with every one of their 30 Newton steps taken, as
// they were before the solvers learned to stop at an iterate that repeats: the oracle the
// shortened solutions must equal bit for bit. Each solver also tells how its iterates ended.
#pragma once
#include "framework/constants.h"
#include "sky/kepler.h"
#include <cmath>
#include <cstring>

namespace everystep {

constexpr int kMaxSteps = 30;
constexpr double kStepLimit = 1e-10;

// How the iterates of a solution ended: converged, stuck on one value, going between two,
// or none of these.
enum class End { Converged, Stalled, TwoCycle, Other };

template <typename T>
bool Same(T a, T b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The iterates after the last three steps tell how a solution that did not converge ended.
template <typename T>
End EndOf(const T (&last)[3])
{
    if (Same(last[2], last[1]))
        return End::Stalled;
    if (Same(last[2], last[0]))
        return End::TwoCycle;
    return End::Other;
}

inline double StartAnomaly(double M, double e)
{
    if (e <= 0.02)
        return M;
    const double t = std::trunc(10.0 * e);
    if (!(t >= 0.0 && t <= 9.0))
        return M;
    const int r = 1 + int(t);
    const double* row = g_KeplerAnomalyBounds + 11 * r;
    const int c0 = M >= kPiRounded ? 5 : 0;
    for (int c = c0; c < c0 + 5; ++c)
        if (row[c] <= M && M < row[c + 1])
            return g_KeplerStartAnomaly[c];
    return M;
}

// Keeps the iterate after each step as the last of three.
template <typename T>
void Push(T (&last)[3], T x)
{
    last[0] = last[1];
    last[1] = last[2];
    last[2] = x;
}

template <typename T>
bool SolveElliptic(T W, T e, double tolerance, T& E, End& end)
{
    end = End::Converged;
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
    T last[3] = {E, E, E};
    for (int k = 0; k < kMaxSteps; ++k) {
        const T d = (M + e * std::sin(E) - E) / (T(1) - e * std::cos(E));
        E += d;
        Push(last, E);
        if (std::fabs(d) <= T(kStepLimit))
            return true;
    }
    end = EndOf(last);
    return false;
}

template <typename T>
bool SolveParabolic(T W, T& s, End& end)
{
    end = End::Converged;
    s = W;
    if (std::fabs(W) > T(3.6))
        s = T(std::cbrt(3.0 * double(W)));
    T last[3] = {s, s, s};
    for (int k = 0; k < kMaxSteps; ++k) {
        const T d = (s + s * s * s / T(3) - W) / (s * s + T(1));
        s -= d;
        Push(last, s);
        if (std::fabs(d) <= T(kStepLimit))
            return true;
    }
    end = EndOf(last);
    return false;
}

template <typename T>
bool SolveHyperbolic(T W, T e, T& H, End& end)
{
    end = End::Converged;
    const T aw = std::fabs(W);
    if (aw >= T(3.62686) * e - T(2))
        H = std::log(T(2) * (aw + T(2)) / e);
    else
        H = (aw + T(1.27646) * e) / (T(2.45166) * e - T(1));
    if (W < 0)
        H = -H;
    T last[3] = {H, H, H};
    for (int k = 0; k < kMaxSteps; ++k) {
        const T d = (W + H - e * std::sinh(H)) / (e * std::cosh(H) - T(1));
        H += d;
        Push(last, H);
        if (std::fabs(d) <= T(kStepLimit))
            return true;
    }
    end = EndOf(last);
    return false;
}

// PositionFromFastElements with every step.
inline int16_t PositionFromFastElements(int32_t day, double fraction, SmallBodyElementRecord el, double position[3],
                                        double velocity[3], End& end)
{
    const double dt = double(day - el.epochDay) + (fraction - el.epochFraction);
    const float e = el.e;
    float x, y, xd, yd;
    bool ok;
    if (std::fabs(e) < 1.0f && std::fabs(e - 1.0f) > 1e-9f) {
        const float M = float(dt * 2.737850787132101e-7 * double(el.n) * kTwoPiRounded + double(el.m0));
        float E;
        ok = SolveElliptic<float>(M, e, 1e-10, E, end);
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
        ok = SolveParabolic<float>(W, s, end);
        const float q = el.size;
        x = q * (1.0f - s * s);
        y = 2.0f * q * s;
        const float sd = el.n / (1.0f + s * s);
        xd = -2.0f * q * s * sd;
        yd = 2.0f * q * sd;
    } else {
        const float W = float(dt * double(el.n) + double(el.m0));
        float H;
        ok = SolveHyperbolic<float>(W, e, H, end);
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

}  // namespace everystep

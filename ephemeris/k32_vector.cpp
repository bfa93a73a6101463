// Vector, matrix and angle helpers of the ephemeris library.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/kosmil32.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
using k32::kDegToRad;
using k32::kTwoPi;

// The vectors handed to the helpers below are often fields of the packed records the
// library exchanges: their numbers are read and written byte by byte.
double At(const double* v, int i)
{
    double x;
    std::memcpy(&x, v + i, sizeof x);
    return x;
}
}

double vmod(const double* v, int n)
{
    if (!v || n <= 0) return 0.0;
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += At(v, i) * At(v, i);
    return std::sqrt(s);
}

double vmod(const double* v, int n, double* length)
{
    double r = vmod(v, n);
    if (length) *length = r;
    return r;
}

double norm(const double v[3], double out[3])
{
    double r = vmod(v, 3);
    if (r > 0.0 && std::isfinite(r)) {
        for (int i = 0; i < 3; ++i) out[i] = v[i] / r;
    } else {
        for (int i = 0; i < 3; ++i) out[i] = 0.0;
    }
    return r;
}

double norm(double v[3]) { return norm(v, v); }

void vprod(const double a[3], const double b[3], double out[3])
{
    const double x[3] = {At(a, 0), At(a, 1), At(a, 2)}, y[3] = {At(b, 0), At(b, 1), At(b, 2)};
    const double c[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    std::memcpy(out, c, sizeof c);
}

double svprod(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += At(a, i) * At(b, i);
    return s;
}

int32_t svprodFract(const int32_t* a, const int32_t* b, int n)
{
    int64_t s = 0;
    for (int i = 0; i < n; ++i) s += (static_cast<int64_t>(a[i]) * b[i]) >> 30;
    if (s > INT32_MAX) s = INT32_MAX;
    if (s < INT32_MIN) s = INT32_MIN;
    return static_cast<int32_t>(s);
}

void mprod(const double* A, const double* B, double* out, int n, int m, int p)
{
    if (n <= 0 || m <= 0 || p <= 0 || n > 64 || m > 64 || p > 64) return;
    double tmp[64 * 64];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int k = 0; k < m; ++k) s += A[i * m + k] * B[k * p + j];
            tmp[i * p + j] = s;
        }
    std::memcpy(out, tmp, sizeof(double) * n * p);
}

void mtrans(const double* A, double* out, int n, int m)
{
    if (n <= 0 || m <= 0 || n > 64 || m > 64) return;
    double tmp[64 * 64];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) tmp[j * n + i] = A[i * m + j];
    std::memcpy(out, tmp, sizeof(double) * n * m);
}

void psf(const double v[3], double length, double out[3])
{
    double r = (length > 0.0) ? length : vmod(v, 3);
    double x = v[0], y = v[1], z = v[2];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(r)) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    double lon = 0.0, lat = 0.0;
    if (x != 0.0 || y != 0.0) {
        lon = std::atan2(y, x);
        if (lon < 0.0) lon += kTwoPi;
        if (lon >= kTwoPi) lon = 0.0;
    }
    double rho = std::hypot(x, y);
    if (rho != 0.0 || z != 0.0) lat = std::atan2(z, rho);
    out[0] = r;
    out[1] = lon;
    out[2] = lat;
}

void sfp(const double s[3], double out[3])
{
    if (!std::isfinite(s[0]) || !std::isfinite(s[1]) || !std::isfinite(s[2])) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    double r = s[0], cl = std::cos(s[2]);
    out[0] = r * cl * std::cos(s[1]);
    out[1] = r * cl * std::sin(s[1]);
    out[2] = r * std::sin(s[2]);
}

double VectorsAngle(int, const double a[3], const double b[3])
{
    double c[3];
    vprod(a, b, c);
    double s = vmod(c, 3), d = svprod(a, b, 3);
    if (s == 0.0 && d == 0.0) return 0.0;
    double r = std::atan2(s, d);
    return std::isfinite(r) ? r : 0.0;
}

double SafePow(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0;
    if (x == 0.0) return (y > 0.0) ? 0.0 : (y == 0.0 ? 1.0 : 0.0);
    if (x > 0.0) return std::pow(x, y);
    if (y == std::floor(y)) return std::pow(x, y);
    return -std::pow(-x, y);
}

double sign(double a, double b) { return std::signbit(b) && b != 0.0 ? -std::fabs(a) : std::fabs(a); }

double sign(double x) { return sign(1.0, x); }

double degree_to_rad(int, AngleParts16 p)
{
    return (p.whole + p.minutes / 60.0 + p.seconds / 3600.0) * kDegToRad;
}

double degree_to_rad(int mode, int16_t degrees, int16_t minutes, int16_t seconds, uint8_t flag)
{
    return degree_to_rad(mode, AngleParts16{degrees, minutes, seconds, flag});
}

double hour_to_rad(AngleParts16 p) { return (p.whole + p.minutes / 60.0 + p.seconds / 3600.0) * 15.0 * kDegToRad; }

double hour_to_rad(int16_t hours, int16_t minutes, int16_t seconds, uint8_t flag)
{
    return hour_to_rad(AngleParts16{hours, minutes, seconds, flag});
}

namespace {
// Splits |units| (degrees or hours) into whole, minutes, seconds, truncated
// (with a small allowance for rounding noise), each carrying the sign.
int SplitUnits(double units, int16_t* whole, int16_t* minutes, int16_t* seconds)
{
    int16_t w = 0, m = 0, s = 0;
    int ok = 0;
    if (std::isfinite(units) && std::fabs(units) < 32767.0) {
        double total = std::floor(std::fabs(units) * 3600.0 + 1e-6);
        long t = static_cast<long>(total);
        int sg = units < 0.0 ? -1 : 1;
        w = static_cast<int16_t>(sg * (t / 3600));
        m = static_cast<int16_t>(sg * ((t / 60) % 60));
        s = static_cast<int16_t>(sg * (t % 60));
        ok = 1;
    }
    if (whole) *whole = w;
    if (minutes) *minutes = m;
    if (seconds) *seconds = s;
    return ok;
}
}  // namespace

int rad_to_degree(double angle, int, int16_t* degrees, int16_t* minutes, int16_t* seconds)
{
    return SplitUnits(angle / kDegToRad, degrees, minutes, seconds);
}

int rad_to_hour(double angle, int16_t* hours, int16_t* minutes, int16_t* seconds)
{
    return SplitUnits(angle / kDegToRad / 15.0, hours, minutes, seconds);
}

int32_t FractOfFixed(int32_t x) { return static_cast<int32_t>((static_cast<uint32_t>(x) & 0xFFFFu) << 14); }

// Brent's method (after the classic zeroin), with a bounded number of steps.
long double Zeroin(long double ax, long double bx, long double (*f)(long double), long double tol)
{
    if (!f) return ax;
    long double a = ax, b = bx;
    long double fa = f(a), fb = f(b);
    if (!std::isfinite(static_cast<double>(fa)) || !std::isfinite(static_cast<double>(fb)))
        return std::fabs(static_cast<double>(fa)) < std::fabs(static_cast<double>(fb)) ? a : b;
    if (fa == 0.0L) return a;
    if (fb == 0.0L) return b;
    if ((fa > 0.0L) == (fb > 0.0L)) return std::fabs(static_cast<double>(fa)) <= std::fabs(static_cast<double>(fb)) ? a : b;
    if (!(tol > 0.0L)) tol = 0.0L;
    return k32::BrentZero<long double>(f, a, b, fa, fb, tol, 300);
}

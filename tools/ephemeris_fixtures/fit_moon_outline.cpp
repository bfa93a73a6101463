// Fits the periodic terms that the eclipse search's outline of the Moon
// leaves out of the library's lunar theory (moon_outline_terms.inc): the
// theory minus the outline's leading terms, in longitude, latitude and
// distance of the mean ecliptic and equinox of the date, sampled every 0.41
// day over 1980-2020, by least squares against sines (longitude, latitude)
// and cosines (distance) of small multiples of the outline's arguments D, M,
// M', F, with a constant, a drift and the node's first two harmonics taken
// out beside them. Terms of 0.3" (0.3 km) and more are written. Run by hand
// (build target nx_fit_moon_outline, then
//   ./build/tools/nx_fit_moon_outline > ephemeris/moon_outline_terms.inc),
// never by the build.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kJ2000 = 2451545.0;

struct Combo {
    int D, M, Mp, F;
};

struct Sample {
    double T, D, M, Mp, F, node;
    double value[3];  // longitude ("), latitude ("), distance (km)
};

void Spherical(const double v[3], double out[3])
{
    out[2] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    out[0] = std::atan2(v[1], v[0]);
    out[1] = std::asin(v[2] / out[2]);
}

Sample At(double t)
{
    // The outline's frame as the search builds it: the date's equator turned
    // back to J2000, the mean obliquity of the date.
    double R[9];
    k32::FastDateFrame(t, 0.0, R, nullptr);
    const double T = t / 36525.0;
    const double eps = (84381.448 - 46.8150 * T) / 3600.0 * kDeg;
    const double ce = std::cos(eps), se = std::sin(eps);
    const double toEquator[9] = {1, 0, 0, 0, ce, -se, 0, se, ce};
    double Rt[9], C[9], Ct[9];
    mtrans(R, Rt, 3, 3);
    mprod(Rt, toEquator, C, 3, 3, 3);
    mtrans(C, Ct, 3, 3);
    double full[3], date[3], f[3], o[3];
    k32::TheoryPosition(10, kJ2000 + t, full);
    mprod(Ct, full, date, 3, 3, 1);
    Spherical(date, f);
    k32::MoonOutline(t, false, o);
    Sample s;
    s.T = T;
    s.D = (297.8501921 + 445267.1114034 * T - 0.0018819 * T * T) * kDeg;
    s.M = (357.5291092 + 35999.0502909 * T - 0.0001536 * T * T) * kDeg;
    s.Mp = (134.9633964 + 477198.8675055 * T + 0.0087414 * T * T) * kDeg;
    s.F = (93.2720950 + 483202.0175233 * T - 0.0036539 * T * T) * kDeg;
    s.node = (125.0445479 - 1934.1362891 * T) * kDeg;
    s.value[0] = std::remainder(f[0] - o[0], 2 * k32::kPi) / kDeg * 3600.0;
    s.value[1] = (f[1] - o[1]) / kDeg * 3600.0;
    s.value[2] = (f[2] - o[2]) * k32::kAuKm;
    return s;
}

// Least squares by the normal equations (Cholesky); the amplitudes of the combinations.
std::vector<double> Fit(const std::vector<Sample>& samples, const std::vector<Combo>& combos, int which)
{
    const int n = static_cast<int>(combos.size()) + 6;
    std::vector<double> A(static_cast<size_t>(n) * n, 0.0), b(n, 0.0), row(n);
    for (const Sample& s : samples) {
        for (size_t i = 0; i < combos.size(); ++i) {
            const Combo& c = combos[i];
            const double a = c.D * s.D + c.M * s.M + c.Mp * s.Mp + c.F * s.F;
            row[i] = which == 2 ? std::cos(a) : std::sin(a);
        }
        const int j = static_cast<int>(combos.size());
        row[j] = 1;
        row[j + 1] = s.T;
        row[j + 2] = std::sin(s.node);
        row[j + 3] = std::cos(s.node);
        row[j + 4] = std::sin(2 * s.node);
        row[j + 5] = std::cos(2 * s.node);
        for (int p = 0; p < n; ++p) {
            b[p] += row[p] * s.value[which];
            for (int q = 0; q <= p; ++q) A[static_cast<size_t>(p) * n + q] += row[p] * row[q];
        }
    }
    auto a = [&](int p, int q) -> double& { return A[static_cast<size_t>(p) * n + q]; };
    for (int p = 0; p < n; ++p) a(p, p) *= 1.0 + 1e-10;
    for (int k = 0; k < n; ++k) {
        double d = a(k, k);
        for (int m = 0; m < k; ++m) d -= a(k, m) * a(k, m);
        a(k, k) = std::sqrt(d);
        for (int i = k + 1; i < n; ++i) {
            double t = a(i, k);
            for (int m = 0; m < k; ++m) t -= a(i, m) * a(k, m);
            a(i, k) = t / a(k, k);
        }
    }
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
        double t = b[i];
        for (int m = 0; m < i; ++m) t -= a(i, m) * x[m];
        x[i] = t / a(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
        double t = x[i];
        for (int m = i + 1; m < n; ++m) t -= a(m, i) * x[m];
        x[i] = t / a(i, i);
    }
    x.resize(combos.size());
    return x;
}

void Write(const char* comment, const char* name, const std::vector<Combo>& combos, const std::vector<double>& x)
{
    std::printf("%s\nstatic const FittedTerm %s[] = {\n", comment, name);
    std::string line = "   ";
    for (size_t i = 0; i < combos.size(); ++i) {
        if (std::fabs(x[i]) < 0.3) continue;
        char item[64];
        std::snprintf(item, sizeof item, " {%d, %d, %d, %d, %.4f},", combos[i].D, combos[i].M, combos[i].Mp,
                      combos[i].F, x[i]);
        if (line.size() + std::string(item).size() > 110) {
            std::printf("%s\n", line.c_str());
            line = "   ";
        }
        line += item;
    }
    std::printf("%s\n};\n", line.c_str());
}

}  // namespace

int main()
{
    // Multiples up to 4 of each argument (2 of M), at most 8 in all, the
    // first non-zero one positive; even multiples of F for longitude and
    // distance, odd ones for latitude.
    std::vector<Combo> even, odd;
    for (int D = 0; D <= 4; ++D)
        for (int M = -2; M <= 2; ++M)
            for (int Mp = -4; Mp <= 4; ++Mp)
                for (int F = -4; F <= 4; ++F) {
                    const int c[4] = {D, M, Mp, F};
                    int first = 0;
                    for (int v : c)
                        if (v) {
                            first = v;
                            break;
                        }
                    if (first <= 0 || std::abs(D) + std::abs(M) + std::abs(Mp) + std::abs(F) > 8) continue;
                    (F % 2 == 0 ? even : odd).push_back({D, M, Mp, F});
                }
    std::vector<Sample> samples;
    for (double t = (1980 - 2000) * 365.25; t < (2020 - 2000) * 365.25; t += 0.41) samples.push_back(At(t));
    std::printf("%s", R"(// What the Moon's leading terms (MoonOutline in k32_eclipses.cpp) leave out
// of the library's lunar theory, as periodic terms in the outline's own
// arguments D, M, M', F: a least-squares fit of the theory minus the leading
// terms, sampled every 0.41 day over 1980-2020, in the mean ecliptic and
// equinox of the date; terms under 0.3" (0.3 km) dropped. Not an ephemeris of
// its own: it makes what the outline misses vary slowly enough over half a
// day to be carried between two evaluations of the full theory. Written by
// tools/ephemeris_fixtures/fit_moon_outline.cpp.
// Multiples of D, M, M', F; amplitude.
)");
    Write("// Longitude (arcseconds, sine terms).", "kFittedLongitude", even, Fit(samples, even, 0));
    Write("// Latitude (arcseconds, sine terms).", "kFittedLatitude", odd, Fit(samples, odd, 1));
    Write("// Distance (km, cosine terms).", "kFittedDistance", even, Fit(samples, even, 2));
    return 0;
}

// Solar and lunar eclipses from the library's own Sun and Moon: the shadow
// geometry on the fundamental plane (the plane through the Earth's centre
// perpendicular to the shadow axis), computed directly at each instant
// rather than through tabulated Besselian elements. Conventions:
// kosmil32_events.h.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <algorithm>
#include <cstring>

using namespace k32;

namespace {

constexpr double kEarthKm = 6378.137;
constexpr double kFlattening = 1.0 / 298.257;
constexpr double kSunKm = 696000.0;
constexpr double kMoonKm = 1738.15;
constexpr double kErPerAu = kAuKm / kEarthKm;
constexpr double kSynodicMonth = 29.530588861;
constexpr double kNewMoon2000 = 2451550.09766 - kJ2000Day;  // a mean new moon, days from J2000 (TT)
// The Earth's shadow on the Moon is larger than the geometric one (the
// atmosphere): Danjon's rule enlarges the Moon's parallax by 1/100.
constexpr double kEarthShadowEnlargement = 1.01;
constexpr double kStep = 15.0 / 365.25;
// Syzygies whose mean-element screen puts the shadow further than this
// outside the penumbra's reach (Earth radii) are not searched.
constexpr double kScreenMargin = 0.07;

// A 3-vector over [centre - half, centre + half] as a Chebyshev series, from
// its values at the N nodes centre + half cos(pi (j + 1/2) / N); evaluated
// with its rate.
template <int N> struct Chebyshev {
    double centre = 0, half = 1;
    double c[N][3];
    static double Node(int j) { return std::cos(kPi * (j + 0.5) / N); }
    void Fit(double centreT, double halfSpan, const double (*v)[3])
    {
        centre = centreT;
        half = halfSpan;
        for (int k = 0; k < N; ++k)
            for (int i = 0; i < 3; ++i) {
                double s = 0;
                for (int j = 0; j < N; ++j) s += v[j][i] * std::cos(kPi * k * (j + 0.5) / N);
                c[k][i] = s * (k == 0 ? 1.0 : 2.0) / N;
            }
    }
    void At(double t, double p[3], double v[3]) const
    {
        const double x = (t - centre) / half;
        double t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0;
        for (int i = 0; i < 3; ++i) {
            p[i] = c[0][i] + c[1][i] * x;
            v[i] = c[1][i];
        }
        for (int k = 2; k < N; ++k) {
            const double t2 = 2.0 * x * t1 - t0, d2 = 2.0 * t1 + 2.0 * x * d1 - d0;
            for (int i = 0; i < 3; ++i) {
                p[i] += c[k][i] * t2;
                v[i] += c[k][i] * d2;
            }
            t0 = t1;
            t1 = t2;
            d0 = d1;
            d1 = d2;
        }
        for (int i = 0; i < 3; ++i) v[i] /= half;
    }
};

// The leading terms of the Moon's motion (after Meeus, Astronomical
// Algorithms, ch. 47), with the fitted terms of moon_outline_terms.inc:
// geocentric ecliptic longitude, latitude (radians) and distance (AU), mean
// ecliptic and equinox of the date. Only a base for interpolation: what it
// leaves out varies slowly enough over half a day to be carried by two or
// three evaluations of the full theory.
struct FittedTerm {
    signed char D, M, Mp, F;
    double a;
};
#include "ephemeris/moon_outline_terms.inc"

}  // namespace

void k32::MoonOutline(double tTT, bool withFitted, double out[3])
{
    constexpr double d = kPi / 180.0;
    const double T = tTT / 36525.0;
    const double Lp = (218.3164477 + 481267.88123421 * T - 0.0015786 * T * T) * d;
    const double D = (297.8501921 + 445267.1114034 * T - 0.0018819 * T * T) * d;
    const double M = (357.5291092 + 35999.0502909 * T - 0.0001536 * T * T) * d;
    const double Mp = (134.9633964 + 477198.8675055 * T + 0.0087414 * T * T) * d;
    const double F = (93.2720950 + 483202.0175233 * T - 0.0036539 * T * T) * d;
    const double E = 1.0 - 0.002516 * T;
    // Multiples of D, M, M', F; longitude (1e-6 degree), distance (m).
    struct Term {
        signed char D, M, Mp, F;
        int l, r;
    };
    static const Term kLR[] = {
        {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111}, {2, 0, 0, 0, 658314, -2955968},
        {0, 0, 2, 0, 213618, -569925},    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
        {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},   {2, 0, 1, 0, 53322, -170733},
        {2, -1, 0, 0, 45758, -204586},    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
        {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},      {0, 0, 1, 2, -12528, 0},
        {0, 0, 1, -2, 10980, 79661},      {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
        {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},      {2, 1, 0, 0, -6766, 30824},
        {1, 0, -1, 0, -5163, -8379},      {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
        {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},       {2, 0, -3, 0, 3665, 14403},
        {0, 1, -2, 0, -2689, -7003},      {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
        {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},
    };
    // Latitude (1e-6 degree).
    struct BTerm {
        signed char D, M, Mp, F;
        int b;
    };
    static const BTerm kB[] = {
        {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
        {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},  {0, 0, 2, 1, 17198},
        {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216}, {2, 0, -2, -1, 4324},
        {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},
    };
    // Every argument is a small multiple of the four: their sines and cosines
    // come from products of powers of e^(iD), e^(iM), e^(iM'), e^(iF).
    constexpr int kMax = 4;
    struct Powers {
        double c[2 * kMax + 1], s[2 * kMax + 1];
        explicit Powers(double a)
        {
            c[kMax] = 1.0;
            s[kMax] = 0.0;
            const double c1 = std::cos(a), s1 = std::sin(a);
            for (int k = 1; k <= kMax; ++k) {
                c[kMax + k] = c[kMax + k - 1] * c1 - s[kMax + k - 1] * s1;
                s[kMax + k] = s[kMax + k - 1] * c1 + c[kMax + k - 1] * s1;
                c[kMax - k] = c[kMax + k];
                s[kMax - k] = -s[kMax + k];
            }
        }
    };
    const Powers pD(D), pM(M), pMp(Mp), pF(F);
    auto arg = [&](int a, int b, int c, int f, double* cs, double* sn) {
        double x = pD.c[kMax + a], y = pD.s[kMax + a];
        auto mul = [&](const Powers& p, int k) {
            const double pc = p.c[kMax + k], ps = p.s[kMax + k], nx = x * pc - y * ps;
            y = x * ps + y * pc;
            x = nx;
        };
        mul(pM, b);
        mul(pMp, c);
        mul(pF, f);
        *cs = x;
        *sn = y;
    };
    auto eFactor = [&](int m) { return m == 0 ? 1.0 : (m == 1 || m == -1) ? E : E * E; };
    double sl = 0, sr = 0, sb = 0, c, s;
    for (const Term& t : kLR) {
        arg(t.D, t.M, t.Mp, t.F, &c, &s);
        const double e = eFactor(t.M);
        sl += e * t.l * s;
        sr += e * t.r * c;
    }
    for (const BTerm& t : kB) {
        arg(t.D, t.M, t.Mp, t.F, &c, &s);
        sb += eFactor(t.M) * t.b * s;
    }
    double fl = 0, fb = 0, fr = 0;
    if (!withFitted) {
        out[0] = Lp + sl * 1e-6 * d;
        out[1] = sb * 1e-6 * d;
        out[2] = (385000.56 + sr * 1e-3) / kAuKm;
        return;
    }
    for (const FittedTerm& t : kFittedLongitude) {
        arg(t.D, t.M, t.Mp, t.F, &c, &s);
        fl += t.a * s;
    }
    for (const FittedTerm& t : kFittedLatitude) {
        arg(t.D, t.M, t.Mp, t.F, &c, &s);
        fb += t.a * s;
    }
    for (const FittedTerm& t : kFittedDistance) {
        arg(t.D, t.M, t.Mp, t.F, &c, &s);
        fr += t.a * c;
    }
    out[0] = Lp + sl * 1e-6 * d + fl / 3600.0 * d;
    out[1] = sb * 1e-6 * d + fb / 3600.0 * d;
    out[2] = (385000.56 + sr * 1e-3 + fr) / kAuKm;
}

namespace {

// Spherical (longitude, latitude, distance) to rectangular and back.
void FromSpherical(const double s[3], double out[3])
{
    const double cb = std::cos(s[1]);
    out[0] = s[2] * cb * std::cos(s[0]);
    out[1] = s[2] * cb * std::sin(s[0]);
    out[2] = s[2] * std::sin(s[1]);
}

void ToSpherical(const double v[3], double out[3])
{
    out[2] = vmod(v, 3);
    out[0] = std::atan2(v[1], v[0]);
    out[1] = std::asin(std::clamp(v[2] / out[2], -1.0, 1.0));
}

// The same for the Sun (after Meeus, ch. 25): geocentric, AU, mean ecliptic
// and equinox of the date.
void SunOutline(double tTT, double out[3])
{
    constexpr double d = kPi / 180.0;
    const double T = tTT / 36525.0;
    const double L0 = (280.46646 + 36000.76983 * T + 0.0003032 * T * T) * d;
    const double M = (357.52911 + 35999.05029 * T - 0.0001537 * T * T) * d;
    const double e = 0.016708634 - 0.000042037 * T - 0.0000001267 * T * T;
    const double C = ((1.914602 - 0.004817 * T - 0.000014 * T * T) * std::sin(M) +
                      (0.019993 - 0.000101 * T) * std::sin(2 * M) + 0.000289 * std::sin(3 * M)) *
                     d;
    const double r = 1.000001018 * (1 - e * e) / (1 + e * std::cos(M + C));
    out[0] = r * std::cos(L0 + C);
    out[1] = r * std::sin(L0 + C);
    out[2] = 0.0;
}

// The Sun and the Moon over half a day around a syzygy. Each full theory
// costs far more than an eclipse's search (and a cached fit of the Moon
// covers a month, more still): the Moon comes from the outline above plus
// what the full theory adds to it in longitude, latitude and distance,
// evaluated at two instants (three before AD 950 and after 3050, where the
// outline's mean arguments drift from the theory's) and interpolated; the
// Earth from one evaluation of its theory, moved by the outline Sun's motion
// and by the Moon's pull on the Earth about their common centre. Within 0.2
// day of the centre the Moon's direction so interpolated stays within 0.07"
// of the full theory's over AD 950-3050 (about 0.1 s of an eclipse contact)
// and within 0.02" with three evaluations in the 15th century BC.
struct Track {
    static constexpr int kMoonNodes = 10, kEarthNodes = 5, kMaxTheoryNodes = 3;
    static constexpr double kHalfSpan = 0.3;  // days each side of the centre
    // The Earth's share of the Earth-Moon offset: the Moon's mass over both.
    static constexpr double kMoonShare = 0.0123000371 / 1.0123000371;
    double R[9];
    Chebyshev<kMoonNodes> moon;
    Chebyshev<kEarthNodes> earth;

    // How many times, and over what half-span, the lunar theory is evaluated
    // near a centre (TT days from J2000).
    static int TheoryNodes(double centreTT, double* halfSpan)
    {
        const bool nearNow = std::fabs(centreTT) < 10.5 * 36525.0;
        *halfSpan = nearNow ? 0.25 : 0.3;
        return nearNow ? 2 : 3;
    }

    bool Build(double centreTT)
    {
        if (!std::isfinite(centreTT) || std::fabs(centreTT) > kMaxEventDays - 2) return false;
        FastDateFrame(centreTT, 0.0, R, nullptr);
        // The outlines' frame (mean ecliptic of the date) to the J2000 equator:
        // the date's equator turned back by R (its nutation, some 20", is
        // carried with the rest of what the theory adds).
        const double T = centreTT / 36525.0;
        const double eps = (84381.448 - 46.8150 * T) / 3600.0 * kPi / 180.0;
        const double ce = std::cos(eps), se = std::sin(eps);
        const double toEquator[9] = {1, 0, 0, 0, ce, -se, 0, se, ce};
        double Rt[9], C[9], Ct[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) Rt[3 * i + j] = R[3 * j + i];
        mprod(Rt, toEquator, C, 3, 3, 3);
        mtrans(C, Ct, 3, 3);
        auto outline = [&](void (*f)(double, double*), double t, double out[3]) {
            double v[3];
            f(t, v);
            mprod(C, v, out, 3, 3, 1);
        };
        double theorySpan;
        const int theoryNodes = TheoryNodes(centreTT, &theorySpan);
        double fullT[kMaxTheoryNodes], extra[kMaxTheoryNodes][3];
        for (int i = 0; i < theoryNodes; ++i) {
            fullT[i] = centreTT + theorySpan * std::cos(kPi * (i + 0.5) / theoryNodes);
            double full[3], date[3], sf[3], so[3];
            if (!TheoryPosition(10, kJ2000Day + fullT[i], full)) return false;
            mprod(Ct, full, date, 3, 3, 1);
            ToSpherical(date, sf);
            MoonOutline(fullT[i], true, so);
            extra[i][0] = std::remainder(sf[0] - so[0], kTwoPi);
            extra[i][1] = sf[1] - so[1];
            extra[i][2] = sf[2] - so[2];
        }
        double mv[kMoonNodes][3];
        for (int j = 0; j < kMoonNodes; ++j) {
            const double t = centreTT + kHalfSpan * moon.Node(j);
            double add[3], sm[3], date[3];
            MoonOutline(t, true, sm);
            Interpolate(theoryNodes, fullT, extra, t, add);
            for (int k = 0; k < 3; ++k) sm[k] += add[k];
            FromSpherical(sm, date);
            mprod(C, date, mv[j], 3, 3, 1);
        }
        moon.Fit(centreTT, kHalfSpan, mv);
        double E0[3], s0[3], m0[3], v[3];
        if (!TheoryPosition(3, kJ2000Day + centreTT, E0)) return false;
        outline(SunOutline, centreTT, s0);
        moon.At(centreTT, m0, v);
        double ev[kEarthNodes][3];
        for (int j = 0; j < kEarthNodes; ++j) {
            const double t = centreTT + kHalfSpan * earth.Node(j);
            double s[3], m[3];
            outline(SunOutline, t, s);
            moon.At(t, m, v);
            for (int k = 0; k < 3; ++k) ev[j][k] = E0[k] - (s[k] - s0[k]) - kMoonShare * (m[k] - m0[k]);
        }
        earth.Fit(centreTT, kHalfSpan, ev);
        return true;
    }
    // Apparent geocentric Sun and Moon (AU, J2000 axes) at TT t.
    void SunMoonJ2000(double t, double S[3], double M[3]) const
    {
        double E[3], Ev[3], g[3], gv[3];
        earth.At(t, E, Ev);
        moon.At(t, g, gv);
        double sun[3] = {-E[0], -E[1], -E[2]};
        Aberrate(sun, E, Ev, S);
        // The Moon where it was when its light left it, from where the Earth is now.
        double tau = vmod(g, 3) / kLightAuPerDay;
        for (int i = 0; i < 3; ++i) g[i] -= (gv[i] + Ev[i]) * tau;
        Aberrate(g, E, Ev, M);
    }
};

// Sun and Moon (apparent, Earth radii) in the true equator of the date.
void SunMoon(double tTT, const Track& tr, double S[3], double M[3])
{
    double s[3], m[3];
    tr.SunMoonJ2000(tTT, s, m);
    mprod(tr.R, s, S, 3, 3, 1);
    mprod(tr.R, m, M, 3, 3, 1);
    for (int i = 0; i < 3; ++i) {
        S[i] *= kErPerAu;
        M[i] *= kErPerAu;
    }
}

// A syzygy estimated from the mean lunar elements and the leading periodic
// terms (Meeus, Astronomical Algorithms, ch. 49; within about 10 minutes):
// TT days from J2000. F gets the Moon's mean argument of latitude (radians)
// and margin a cheap screen from the same elements (Meeus ch. 54): how far,
// in Earth radii, the shadow axis (solar) or the Moon (lunar) passes outside
// the reach of the penumbra; negative when an eclipse is possible.
double Syzygy(double k, bool full, double* F, double* margin)
{
    constexpr double d = kPi / 180.0;
    double T = k / 1236.85;
    double t = 2451550.09766 - kJ2000Day + kSynodicMonth * k + 0.00015437 * T * T;
    double M = (2.5534 + 29.10535670 * k - 0.0000014 * T * T) * d;
    double Mp = (201.5643 + 385.81693528 * k + 0.0107582 * T * T) * d;
    double f = (160.7108 + 390.67050284 * k - 0.0016118 * T * T) * d;
    double E = 1.0 - 0.002516 * T;
    *F = f;
    {
        double node = (124.7746 - 1.56375588 * k + 0.0020672 * T * T) * d;
        double F1 = f - 0.02665 * d * std::sin(node);
        double P = 0.2070 * E * std::sin(M) + 0.0024 * E * std::sin(2 * M) - 0.0392 * std::sin(Mp) +
                   0.0116 * std::sin(2 * Mp) - 0.0073 * E * std::sin(Mp + M) + 0.0067 * E * std::sin(Mp - M) +
                   0.0118 * std::sin(2 * F1);
        double Q = 5.2207 - 0.0048 * E * std::cos(M) + 0.0020 * E * std::cos(2 * M) - 0.3299 * std::cos(Mp) -
                   0.0060 * E * std::cos(Mp + M) + 0.0041 * E * std::cos(Mp - M);
        double gamma = (P * std::cos(F1) + Q * std::sin(F1)) * (1.0 - 0.0048 * std::fabs(std::cos(F1)));
        double u = 0.0059 + 0.0046 * E * std::cos(M) - 0.0182 * std::cos(Mp) + 0.0004 * std::cos(2 * Mp) -
                   0.0005 * std::cos(M + Mp);
        // Solar: the penumbra reaches 1.5433 + u from the Earth's centre;
        // lunar: the Moon touches the penumbra at 1.5573 + u.
        *margin = std::fabs(gamma) - (full ? 1.5573 : 1.5433) - u;
    }
    if (full)
        return t - 0.40614 * std::sin(Mp) + 0.17302 * E * std::sin(M) + 0.01614 * std::sin(2 * Mp) +
               0.01043 * std::sin(2 * f) + 0.00734 * E * std::sin(Mp - M) - 0.00515 * E * std::sin(Mp + M) +
               0.00209 * E * E * std::sin(2 * M);
    return t - 0.40720 * std::sin(Mp) + 0.17241 * E * std::sin(M) + 0.01608 * std::sin(2 * Mp) +
           0.01039 * std::sin(2 * f) + 0.00739 * E * std::sin(Mp - M) - 0.00514 * E * std::sin(Mp + M) +
           0.00208 * E * E * std::sin(2 * M);
}

// The shadow on the fundamental plane at one instant.
struct Shadow {
    double x = 0, y = 0, z = 0;   // the Moon, Earth radii
    double ex[3], ey[3], ez[3];   // the plane's axes (ez towards the Sun)
    double tanF1 = 0, tanF2 = 0;  // penumbral and umbral cone half-angles
    double l1 = 0, l2 = 0;        // radii of penumbra and umbra on the plane
    double rho = 1;               // the Earth's outline: semi-axes 1 (x) and rho (y)
    double Gamma() const { return std::sqrt(x * x + y * y); }
    // The outline's radius in the direction of (px, py).
    double Outline(double px, double py) const
    {
        double r = std::sqrt(px * px + py * py);
        if (r == 0) return rho;
        double c = px / r, s = py / r;
        return 1.0 / std::sqrt(c * c + s * s / (rho * rho));
    }
    // Distance of the axis from the Earth's outline (negative inside).
    double OutlineDistance() const { return Gamma() - Outline(x, y); }
};

bool ShadowAt(double tTT, const Track& R, Shadow* sh)
{
    double S[3], M[3];
    SunMoon(tTT, R, S, M);
    double G[3] = {S[0] - M[0], S[1] - M[1], S[2] - M[2]};
    double gl = vmod(G, 3);
    for (int i = 0; i < 3; ++i) sh->ez[i] = G[i] / gl;
    double a = std::atan2(sh->ez[1], sh->ez[0]), d = std::asin(std::clamp(sh->ez[2], -1.0, 1.0));
    sh->ex[0] = -std::sin(a);
    sh->ex[1] = std::cos(a);
    sh->ex[2] = 0.0;
    sh->ey[0] = -std::sin(d) * std::cos(a);
    sh->ey[1] = -std::sin(d) * std::sin(a);
    sh->ey[2] = std::cos(d);
    sh->x = svprod(M, sh->ex, 3);
    sh->y = svprod(M, sh->ey, 3);
    sh->z = svprod(M, sh->ez, 3);
    const double rs = kSunKm / kEarthKm, rm = kMoonKm / kEarthKm;
    double f1 = std::asin((rs + rm) / gl), f2 = std::asin((rs - rm) / gl);
    sh->tanF1 = std::tan(f1);
    sh->tanF2 = std::tan(f2);
    sh->l1 = sh->z * sh->tanF1 + rm / std::cos(f1);
    sh->l2 = sh->z * sh->tanF2 - rm / std::cos(f2);
    double e2 = kFlattening * (2.0 - kFlattening), cd = std::cos(d);
    sh->rho = std::sqrt(1.0 - e2 * cd * cd);
    return true;
}

double DeltaT(double t) { return ET_UT(static_cast<int32_t>(kJ2000Day), t) / 86400.0; }

// The Greenwich apparent sidereal angle near one instant: evaluated once at
// TT t0 and carried at the Earth's rate (over the hours of an eclipse the
// change of the equation of the equinoxes stays under a millisecond of arc).
struct SiderealNear {
    double t0 = 0, gast0 = 0;
    explicit SiderealNear(double tTT) : t0(tTT)
    {
        double R[9];
        FastDateFrame(tTT, DeltaT(tTT), R, &gast0);
    }
    double At(double tTT) const { return gast0 + kTwoPi * 1.00273781191135448 * (tTT - t0); }
};

// Geodetic latitude and east longitude of a point of the Earth given in the
// date frame (Earth radii) at TT t. lat and lon are fields of a packed record: they
// are written byte by byte.
void Geographic(const double p[3], double tTT, const SiderealNear& sidereal, double* lat, double* lon)
{
    double h = std::hypot(p[0], p[1]);
    const double la = std::atan2(p[2], (1.0 - kFlattening) * (1.0 - kFlattening) * h);
    double l = std::atan2(p[1], p[0]) - sidereal.At(tTT);
    const double lo = std::remainder(l, kTwoPi);
    std::memcpy(lat, &la, sizeof la);
    std::memcpy(lon, &lo, sizeof lo);
}

// Where the axis meets the ellipsoid (the Sun's side), as the distance s
// along ez from the plane; false when it misses.
bool AxisOnSurface(const Shadow& sh, double* s)
{
    double P[3], D[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = sh.x * sh.ex[i] + sh.y * sh.ey[i];
        D[i] = sh.ez[i];
    }
    const double k = 1.0 / ((1.0 - kFlattening) * (1.0 - kFlattening));
    double A = D[0] * D[0] + D[1] * D[1] + k * D[2] * D[2];
    double B = 2.0 * (P[0] * D[0] + P[1] * D[1] + k * P[2] * D[2]);
    double C = P[0] * P[0] + P[1] * P[1] + k * P[2] * P[2] - 1.0;
    double disc = B * B - 4 * A * C;
    if (disc < 0) return false;
    *s = (-B + std::sqrt(disc)) / (2 * A);
    return true;
}

// The point of the Earth's limb (seen along the axis) nearest the axis.
void LimbPoint(const Shadow& sh, double out[3])
{
    double g = sh.Gamma();
    double r = sh.Outline(sh.x, sh.y);
    double px = g > 0 ? sh.x / g * r : 0.0, py = g > 0 ? sh.y / g * r : 0.0;
    for (int i = 0; i < 3; ++i) out[i] = px * sh.ex[i] + py * sh.ey[i];
}

// Decimal year (see kosmil32_events.h) to a Julian date in UT, days from J2000.
bool DecimalYear(double y, double* t)
{
    if (!std::isfinite(y) || std::fabs(y) > 20000.0) return false;
    double fl = std::floor(y);
    int astro = static_cast<int>(fl) + (y < 0 ? 1 : 0);
    auto hist = [](int a) { return static_cast<int16_t>(a >= 1 ? a : a - 1); };
    int32_t d0, d1;
    double f0, f1;
    if (dj(&d0, &f0, hist(astro), 1, 1) != 1 || dj(&d1, &f1, hist(astro + 1), 1, 1) != 1) return false;
    double a = (d0 - kJ2000Day) + f0, b = (d1 - kJ2000Day) + f1;
    *t = a + (y - fl) * (b - a);
    return std::fabs(*t) < kMaxEventDays - 40;
}

void PutTime(double tUT, K32Time* k)
{
    // The record is packed: its fields are normalised through locals, never addressed.
    int32_t day = static_cast<int32_t>(kJ2000Day);
    double fraction = tUT;
    adjust_JD(&day, &fraction);
    k->day = day;
    k->fraction = fraction;
}


// Refines the least of |f| = sqrt(x^2 + y^2) from a bracket by golden
// section and then Newton steps on d(x^2 + y^2)/dt = 0.
template <class XY> double LeastDistance(XY&& xy, double a, double b)
{
    auto g = [&](double t) {
        double x, y;
        xy(t, &x, &y);
        return x * x + y * y;
    };
    double t = BrentMinimum(g, a, b, 1e-4);
    for (int it = 0; it < 3; ++it) {
        const double h = 1e-3;
        double x0, y0, xa, ya, xb, yb;
        xy(t, &x0, &y0);
        xy(t - h, &xa, &ya);
        xy(t + h, &xb, &yb);
        double dx = (xb - xa) / (2 * h), dy = (yb - ya) / (2 * h);
        double den = dx * dx + dy * dy;
        if (!(den > 0)) break;
        double step = -(x0 * dx + y0 * dy) / den;
        if (std::fabs(step) > 0.05) break;
        t += step;
        if (std::fabs(step) < 1e-8) break;
    }
    return t;
}

// The solar eclipse near the estimated new moon tMean (TT); false when there is none.
bool SolarNear(double tMean, SolarEclipseRecord* rec)
{
    Track R;
    if (!R.Build(tMean)) return false;
    bool ok = true;
    // Greatest eclipse: the least angle between the centres seen from the
    // Earth's centre.
    auto xy = [&](double t, double* x, double* y) {
        double S[3], M[3];
        SunMoon(t, R, S, M);
        *x = VectorsAngle(0, S, M);
        *y = 0.0;
    };
    double tg = LeastDistance(xy, tMean - 0.1, tMean + 0.1);
    Shadow sh;
    if (!ok || !ShadowAt(tg, R, &sh)) return false;
    // The Moon must be on the Sun's side: a new moon, not a full one.
    if (sh.z <= 0) return false;
    double dmin = sh.OutlineDistance();
    if (dmin >= sh.l1) return false;
    std::memset(rec, 0, sizeof *rec);
    double dT = DeltaT(tg);
    rec->deltaT = dT * 86400.0;
    PutTime(tg - dT, &rec->greatest);
    rec->gamma = sh.y < 0 ? -sh.Gamma() : sh.Gamma();
    double point[3], s;
    if (AxisOnSurface(sh, &s)) {
        rec->central = 0;
        for (int i = 0; i < 3; ++i) point[i] = sh.x * sh.ex[i] + sh.y * sh.ey[i] + s * sh.ez[i];
        double L1 = sh.l1 - s * sh.tanF1, L2 = sh.l2 - s * sh.tanF2;
        rec->umbraRadius = L2;
        rec->magnitude = (L1 - L2) / (L1 + L2);
        rec->type = L2 < 0 ? 1 : 0;
        // The ends of the central line: annular there and total here (or the reverse) is annular-total.
        auto inside = [&](double t) {
            Shadow q;
            ShadowAt(t, R, &q);
            return q.OutlineDistance();
        };
        double da = inside(tg - 0.15), db = inside(tg + 0.15), d0 = sh.OutlineDistance();
        if (da > 0 && db > 0) {
            double ta = BrentZero(inside, tg - 0.15, tg, da, d0, 1e-6);
            double tb = BrentZero(inside, tg, tg + 0.15, d0, db, 1e-6);
            Shadow qa, qb;
            ShadowAt(ta, R, &qa);
            ShadowAt(tb, R, &qb);
            if ((qa.l2 < 0) != (L2 < 0) || (qb.l2 < 0) != (L2 < 0)) rec->type = 2;
        }
    } else {
        rec->central = 1;
        LimbPoint(sh, point);
        rec->umbraRadius = sh.l2;
        if (dmin < std::fabs(sh.l2)) {
            rec->type = sh.l2 < 0 ? 1 : 0;
            rec->magnitude = (sh.l1 - sh.l2) / (sh.l1 + sh.l2);
        } else {
            rec->type = 3;
            rec->magnitude = (sh.l1 - dmin) / (sh.l1 + sh.l2);
        }
    }
    const SiderealNear sidereal(tg);
    Geographic(point, tg, sidereal, &rec->greatestLatitude, &rec->greatestLongitude);
    // First and last contact of the penumbra with the Earth.
    auto touch = [&](double t) {
        Shadow q;
        ShadowAt(t, R, &q);
        return q.OutlineDistance() - q.l1;
    };
    double f0 = dmin - sh.l1;
    double ta = tg - 0.2, tb = tg + 0.2;
    double fa = touch(ta), fb = touch(tb);
    if (fa > 0 && fb > 0) {
        double t1 = BrentZero(touch, ta, tg, fa, f0, 1e-7), t4 = BrentZero(touch, tg, tb, f0, fb, 1e-7);
        Shadow q;
        ShadowAt(t1, R, &q);
        LimbPoint(q, point);
        Geographic(point, t1, sidereal, &rec->beginLatitude, &rec->beginLongitude);
        ShadowAt(t4, R, &q);
        LimbPoint(q, point);
        Geographic(point, t4, sidereal, &rec->endLatitude, &rec->endLongitude);
        PutTime(t1 - dT, &rec->begin);
        PutTime(t4 - dT, &rec->end);
    }
    return true;
}

// The Moon's angular distance from the centre of the Earth's shadow, and the
// radii, at TT t.
struct LunarGeometry {
    double theta = 0, umbra = 0, penumbra = 0, moon = 0;
};

bool LunarAt(double tTT, const Track& tr, LunarGeometry* g)
{
    double S[3], M[3];
    tr.SunMoonJ2000(tTT, S, M);
    double anti[3] = {-S[0], -S[1], -S[2]};
    double ds = vmod(S, 3), dm = vmod(M, 3);
    g->theta = VectorsAngle(0, M, anti);
    double pm = std::asin(kEarthKm / kAuKm / dm), ps = std::asin(kEarthKm / kAuKm / ds);
    double ss = std::asin(kSunKm / kAuKm / ds);
    g->moon = std::asin(kMoonKm / kAuKm / dm);
    g->umbra = kEarthShadowEnlargement * pm + ps - ss;
    g->penumbra = kEarthShadowEnlargement * pm + ps + ss;
    return true;
}

bool LunarNear(double tMean, LunarEclipseRecord* rec)
{
    Track tr;
    if (!tr.Build(tMean)) return false;
    bool ok = true;
    auto xy = [&](double t, double* x, double* y) {
        LunarGeometry g;
        if (!LunarAt(t, tr, &g)) ok = false;
        *x = g.theta;
        *y = 0.0;
    };
    double tm = LeastDistance(xy, tMean - 0.1, tMean + 0.1);
    LunarGeometry g;
    if (!ok || !LunarAt(tm, tr, &g)) return false;
    double penMag = (g.penumbra + g.moon - g.theta) / (2 * g.moon);
    double umbMag = (g.umbra + g.moon - g.theta) / (2 * g.moon);
    if (penMag <= 0) return false;
    std::memset(rec, 0, sizeof *rec);
    double dT = DeltaT(tm);
    PutTime(tm - dT, &rec->middle);
    rec->type = umbMag >= 1.0 ? 1 : (umbMag > 0 ? 3 : 0);
    rec->penumbralMagnitude = penMag;
    rec->magnitude = rec->type == 0 ? penMag : umbMag;
    rec->umbraRadius = g.umbra;
    rec->penumbraRadius = g.penumbra;
    auto contact = [&](double offset) {
        return [offset, &tr](double t) {
            LunarGeometry q;
            LunarAt(t, tr, &q);
            return q.theta - (q.umbra + offset * q.moon);
        };
    };
    auto contacts = [&](double offset, K32Time* before, K32Time* after) {
        auto f = contact(offset);
        double f0 = f(tm), fa = f(tm - 0.2), fb = f(tm + 0.2);
        if (!(f0 < 0 && fa > 0 && fb > 0)) return;
        PutTime(BrentZero(f, tm - 0.2, tm, fa, f0, 1e-7) - dT, before);
        PutTime(BrentZero(f, tm, tm + 0.2, f0, fb, 1e-7) - dT, after);
    };
    if (rec->type != 0) contacts(1.0, &rec->umbraBegin, &rec->umbraEnd);
    if (rec->type == 1) contacts(-1.0, &rec->totalBegin, &rec->totalEnd);
    return true;
}

// The search near one syzygy (mean lunation number k, estimated at tEst),
// kept for the last few asked.
struct Searched {
    int type = -1;
    double k = 0;
    unsigned generation = 0;
    bool eclipse = false;
    SolarEclipseRecord solar;
    LunarEclipseRecord lunar;
};

Searched& Search(int type, double k, double tEst)
{
    thread_local Searched kept[4];
    thread_local int next = 0;
    const unsigned generation = CacheGeneration();
    for (Searched& s : kept)
        if (s.type == type && s.k == k && s.generation == generation) return s;
    Searched& s = kept[next];
    next = (next + 1) % 4;
    s.type = type;
    s.k = k;
    s.generation = generation;
    s.eclipse = type == 0 ? SolarNear(tEst, &s.solar) : LunarNear(tEst, &s.lunar);
    return s;
}

}  // namespace

bool k32::EclipseTrackMoon(double centreTT, double t, double pos[3])
{
    Track tr;
    if (!tr.Build(centreTT) || !(std::fabs(t - centreTT) <= Track::kHalfSpan)) return false;
    double v[3];
    tr.moon.At(t, pos, v);
    return true;
}

int16_t EclipseCircumstances(int16_t type, double decimalYear, SolarEclipseRecord* solar, LunarEclipseRecord* lunar)
{
    if (type == 0 && solar) std::memset(solar, 0, sizeof *solar);
    if (type == 1 && lunar) std::memset(lunar, 0, sizeof *lunar);
    if ((type != 0 || !solar) && (type != 1 || !lunar)) return 0;
    double a, b;
    if (!DecimalYear(decimalYear, &a) || !DecimalYear(decimalYear + kStep, &b)) return 0;
    // Syzygies near the window (TT). Far from the Moon's node (|sin F| above
    // 0.36 at the mean syzygy) there is no eclipse of either kind.
    const bool full = type == 1;
    double dT = DeltaT(a);
    double k0 = std::floor((a + dT - kNewMoon2000) / kSynodicMonth) - (full ? 0.5 : 0.0);
    for (double k = k0 - 1; k <= k0 + 2; k += 1) {
        double F, margin;
        double tEst = Syzygy(k, full, &F, &margin);
        // The precise search looks within 0.1 day of the estimate.
        if (tEst < a + dT - 0.15 || tEst > b + dT + 0.15 || std::fabs(std::sin(F)) > 0.40) continue;
        // The mean-element screen: over 2000 BC - AD 3000 no eclipse has a
        // margin above 0.043 Earth radii; 0.07 leaves room to spare.
        if (margin > kScreenMargin) continue;
        // A syzygy near the window's edge is asked for again by the next
        // probe: the last few answers are kept.
        Searched& found = Search(type, k, tEst);
        if (!found.eclipse) continue;
        if (type == 0) {
            double t = (found.solar.greatest.day - kJ2000Day) + found.solar.greatest.fraction;
            if (t >= a && t < b) {
                *solar = found.solar;
                return 1;
            }
        } else {
            double t = (found.lunar.middle.day - kJ2000Day) + found.lunar.middle.fraction;
            if (t >= a && t < b) {
                *lunar = found.lunar;
                return 1;
            }
        }
    }
    return 0;
}

int16_t EclipseAtLocation(double latitude, double longitude, SolarEclipseRecord ecl, LocalEclipseRecord* out)
{
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    out->maximum = ecl.greatest;
    out->begin = ecl.begin;
    out->end = ecl.end;
    double tg = (ecl.greatest.day - kJ2000Day) + ecl.greatest.fraction;
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(tg) ||
        std::fabs(tg) > kMaxEventDays - 2 || ecl.greatest.day == 0)
        return 0;
    latitude = std::clamp(latitude, -kPi / 2, kPi / 2);
    double dT = DeltaT(tg);
    double tt = tg + dT;
    Track R;
    if (!R.Build(tt)) return 0;
    double oe[3];
    equator(3, latitude, longitude, 0.0, oe);
    for (double& c : oe) c *= kErPerAu;
    const double zen[3] = {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                           std::sin(latitude)};
    struct Local {
        double dist, L1, L2, sinAlt, dx, dy;
    };
    bool ok = true;
    const SiderealNear sidereal(tt);
    auto at = [&](double t) {
        Shadow sh;
        Local l{1e9, 0, 0, -1, 1e9, 0};
        if (!ShadowAt(t, R, &sh)) {
            ok = false;
            return l;
        }
        const double th = sidereal.At(t);
        double c = std::cos(th), s = std::sin(th);
        double o[3] = {c * oe[0] - s * oe[1], s * oe[0] + c * oe[1], oe[2]};
        double z[3] = {c * zen[0] - s * zen[1], s * zen[0] + c * zen[1], zen[2]};
        double xi = svprod(o, sh.ex, 3), eta = svprod(o, sh.ey, 3), zeta = svprod(o, sh.ez, 3);
        l.dx = sh.x - xi;
        l.dy = sh.y - eta;
        l.dist = std::hypot(l.dx, l.dy);
        l.L1 = sh.l1 - zeta * sh.tanF1;
        l.L2 = sh.l2 - zeta * sh.tanF2;
        l.sinAlt = svprod(z, sh.ez, 3);
        return l;
    };
    auto xy = [&](double t, double* x, double* y) {
        Local l = at(t);
        *x = l.dx;
        *y = l.dy;
    };
    double tm = LeastDistance(xy, tt - 0.15, tt + 0.15);
    // The maximum: the largest fraction of the Sun's diameter covered.
    auto cover = [&](double t) {
        Local l = at(t);
        return -(l.L1 - l.dist) / (l.L1 + l.L2);
    };
    tm = BrentMinimum(cover, tm - 0.02, tm + 0.02, 1e-6);
    Local m = at(tm);
    if (!ok || m.dist >= m.L1) return 0;
    auto f = [&](double t) {
        Local l = at(t);
        return l.dist - l.L1;
    };
    double f0 = m.dist - m.L1, fa = f(tm - 0.15), fb = f(tm + 0.15);
    if (!(fa > 0 && fb > 0)) return 0;
    double t1 = BrentZero(f, tm - 0.15, tm, fa, f0, 1e-7), t4 = BrentZero(f, tm, tm + 0.15, f0, fb, 1e-7);
    PutTime(tm - dT, &out->maximum);
    PutTime(t1 - dT, &out->begin);
    PutTime(t4 - dT, &out->end);
    out->magnitude = (m.L1 - m.dist) / (m.L1 + m.L2);
    out->sunAltitude = std::asin(std::clamp(m.sinAlt, -1.0, 1.0));
    // Seen when the Sun's upper limb is above the refracted horizon at some
    // moment between the contacts.
    const double h0 = std::sin(-50.0 / 60.0 * kPi / 180.0);
    for (int k = 0; k <= 16; ++k)
        if (at(t1 + (t4 - t1) * k / 16.0).sinAlt > h0) return 1;
    return 0;
}

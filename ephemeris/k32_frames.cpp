// Reference frames of the ephemeris library: precession-nutation, sidereal
// time, ecliptic and galactic frames, horizon frames and body-fixed places.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <erfa.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using k32::kAuKm;
using k32::kTwoPi;

void Identity(double m[9])
{
    // Indices 0, 4 and 8, the multiples of 4, are the diagonal of a row-major 3x3 matrix.
    for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}
void Copy(const double src[3][3], double dst[9])
{
    // A null destination is skipped, so callers can hand their optional output pointers straight
    // in.
    if (dst) std::memcpy(dst, &src[0][0], sizeof(double) * 9);
}
// Also turns away NaN, infinities and huge values; the integer day that goes with the fraction is
// not checked.
bool FiniteTime(double f) { return std::isfinite(f) && std::fabs(f) < 1e9; }

// Everything that depends on the date alone, computed once per date and
// thread (callers ask for the same date many times in a row).
struct DateFrames {
    int32_t day = 0;
    double fraction = 0.0;
    // Needed because a fresh entry holds day 0 and fraction 0.0 and would otherwise match a
    // request for that date.
    bool valid = false;
    double rbpn[3][3];  // GCRS to true of date
    double rbp[3][3];   // GCRS to mean of date
    double rn[3][3];    // nutation
    double dpsi = 0, deps = 0, epsMean = 0;
};

// Returns a reference into a two-entry cache owned by the calling thread. A later miss may
// overwrite that entry, so read or copy what you need before asking for another date.
const DateFrames& FramesAt(int32_t day, double fraction)
{
    thread_local DateFrames cache[2];
    thread_local int next = 0;
    // The match is exact on both parts: day 10 with 0.5 and day 9 with 1.5 are the same instant
    // but occupy separate entries.
    for (auto& c : cache)
        if (c.valid && c.day == day && c.fraction == fraction) return c;
    DateFrames& c = cache[next];
    next ^= 1;
    // ERFA takes a Julian date in two parts. Keeping the whole day apart from the fraction
    // preserves digits that a single sum would round away.
    double d1 = static_cast<double>(day), d2 = fraction;
    double epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3], dp, de;
    eraNut06a(d1, d2, &dp, &de);
    // Takes the nutation angles just computed, so the matrices and the mean obliquity all belong
    // to the same dp and de.
    eraPn06(d1, d2, dp, de, &epsa, rb, rp, rbp, rn, rbpn);
    std::memcpy(c.rbpn, rbpn, sizeof rbpn);
    std::memcpy(c.rbp, rbp, sizeof rbp);
    std::memcpy(c.rn, rn, sizeof rn);
    c.dpsi = dp;
    c.deps = de;
    c.epsMean = epsa;
    c.day = day;
    c.fraction = fraction;
    c.valid = true;
    return c;
}

// Shape of a body (library code) for places on its surface: equatorial
// radius (km) and flattening.
bool BodyShape(int code, double* radiusKm, double* flattening)
{
    // Codes run from 1 to 46 while the radius lookup is given code - 1, so 0 to 45.
    if (code < 1 || code > 46) return false;
    double r = GetPlanetRadius(code - 1);
    // Written as a negation so that a NaN radius fails as well as zero or a negative one. The
    // outputs stay untouched on failure.
    if (!(r > 0.0)) return false;
    // Bodies without a case below are treated as spheres.
    double f = 0.0;
    switch (code) {
    case 3: f = 1.0 / 298.257223563; break;
    // Flattening is (equatorial - polar) / equatorial radius, here 19.99 / 3396.19, about 0.00589.
    case 4: f = (3396.19 - 3376.20) / 3396.19; break;
    case 5: f = (71492.0 - 66854.0) / 71492.0; break;
    case 6: f = (60268.0 - 54364.0) / 60268.0; break;
    case 7: f = (25559.0 - 24973.0) / 25559.0; break;
    case 8: f = (24764.0 - 24341.0) / 24764.0; break;
    default: break;
    }
    *radiusKm = r;
    *flattening = f;
    return true;
}

}  // namespace

// o1 to o4 receive nutation, precession between the two dates, GCRS to true of date and GCRS to
// mean of date; o5 to o7 receive the true obliquity and the two nutation angles. Only o2 depends
// on the from date. Any output may be null.
int reduction_matrix(int, int, int32_t fromDay, double fromFraction, int32_t toDay, double toFraction,
                     double o1[9], double o2[9], double o3[9], double o4[9], double* o5, double* o6,
                     double* o7)
{
    if (!FiniteTime(fromFraction) || !FiniteTime(toFraction)) {
        K32ReportError(K32_ERR_BAD_ARGUMENT, 0);
        // Identity matrices and zero angles leave a caller that ignores the return value with
        // valid rotations.
        for (double* m : {o1, o2, o3, o4})
            if (m) Identity(m);
        for (double* v : {o5, o6, o7})
            if (v) *v = 0.0;
        return 0;
    }
    const DateFrames& to = FramesAt(toDay, toFraction);
    Copy(to.rn, o1);
    if (o2) {
        double pf[3][3], pt[3][3], pft[3][3], p[3][3];
        eraPmat06(static_cast<double>(fromDay), fromFraction, pf);
        std::memcpy(pt, to.rbp, sizeof pt);
        // The transpose of a rotation is its inverse, so the product goes from mean of the from
        // date back to GCRS and on to mean of the to date. Equal dates give the identity up to
        // rounding.
        eraTr(pf, pft);
        eraRxr(pt, pft, p);
        Copy(p, o2);
    }
    Copy(to.rbpn, o3);
    Copy(to.rbp, o4);
    if (o5) *o5 = to.epsMean + to.deps;
    if (o6) *o6 = to.dpsi;
    if (o7) *o7 = to.deps;
    return 1;
}

int nutation(int32_t day, double fraction, double* dpsi, double* meanObliquity, double* deps,
             double* trueObliquity)
{
    if (!FiniteTime(fraction)) {
        for (double* v : {dpsi, meanObliquity, deps, trueObliquity})
            if (v) *v = 0.0;
        return 0;
    }
    const DateFrames& f = FramesAt(day, fraction);
    if (dpsi) *dpsi = f.dpsi;
    if (meanObliquity) *meanObliquity = f.epsMean;
    if (deps) *deps = f.deps;
    if (trueObliquity) *trueObliquity = f.epsMean + f.deps;
    return 1;
}

int precession(int32_t epochDay, double epochFraction, int32_t day, double fraction, double out[9],
               double angles[3])
{
    double p[3][3];
    int ok = 1;
    if (!FiniteTime(epochFraction) || !FiniteTime(fraction)) {
        eraIr(p);
        ok = 0;
    } else {
        double pf[3][3], pt[3][3], pft[3][3];
        eraPmat06(static_cast<double>(epochDay), epochFraction, pf);
        // The cached matrix is const, and ERFA's matrix routines take non-const arrays, hence the
        // local copy.
        std::memcpy(pt, FramesAt(day, fraction).rbp, sizeof pt);
        eraTr(pf, pft);
        eraRxr(pt, pft, p);
    }
    if (out) Copy(p, out);
    if (angles) {
        // The third row and third column hold sin(theta) times the sines and cosines of zeta and
        // z, so the ratios in atan2 cancel sin(theta). Theta comes out non-negative; for a date
        // before the epoch, zeta and z land near pi instead.
        angles[0] = std::atan2(-p[2][1], p[2][0]);                          // zeta
        angles[1] = std::atan2(-p[1][2], -p[0][2]);                         // z
        angles[2] = std::atan2(std::hypot(p[2][0], p[2][1]), p[2][2]);      // theta
        // When the pole has hardly moved, both atan2 arguments are rounding noise and the angles
        // would be arbitrary, so all three become zero.
        if (!ok || std::hypot(p[2][0], p[2][1]) < 1e-15) angles[0] = angles[1] = angles[2] = 0.0;
    }
    return ok;
}

double siderial_time(int, int32_t day, double fraction)
{
    if (!FiniteTime(fraction)) return 0.0;
    // The fraction arrives on the uniform time scale. ET_UT is used as seconds, so a difference of
    // 69.12 s moves ut back by 0.0008 day.
    double ut = fraction - ET_UT(day, fraction) / 86400.0;
    const DateFrames& f = FramesAt(day, fraction);
    double rbpn[3][3];
    std::memcpy(rbpn, f.rbpn, sizeof rbpn);
    // Greenwich apparent sidereal time that belongs to this
    // precession-nutation matrix (Earth rotation angle and the equation of
    // the origins).
    double gst = eraGst06(static_cast<double>(day), ut, static_cast<double>(day), fraction, rbpn);
    // Zero is also a legitimate sidereal time, so callers cannot recognise a failure from the
    // result.
    return std::isfinite(gst) ? gst : 0.0;
}

void EquatorToEcliptical(double obliquity, double out[9])
{
    if (!std::isfinite(obliquity)) obliquity = 0.0;  // identity for a bad angle
    double c = std::cos(obliquity), s = std::sin(obliquity);
    // Rotation about the x axis, stored by rows: the equatorial pole (0, 0, 1) becomes (0, s, c).
    double m[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    std::memcpy(out, m, sizeof m);
}

void EquatorToGalactic(int32_t day, double fraction, double out[9])
{
    // Rows: the galactic axes (centre, l = 90, north pole) in ICRS.
    static const double G[3][3] = {
        {-0.054875560416215368492, -0.873437090234885048760, -0.483835015548713226831},
        {+0.494109427875583673525, -0.444829629960011178146, +0.746982244497218890527},
        {-0.867666149019004701181, -0.198076373431201528180, +0.455983776175066922272}};
    double r[3][3], rt[3][3], m[3][3];
    if (!FiniteTime(fraction)) {
        // Without a usable date the matrix applies to ICRS coordinates rather than true of date.
        Copy(G, out);
        return;
    }
    std::memcpy(r, FramesAt(day, fraction).rbpn, sizeof r);
    double g[3][3];
    std::memcpy(g, G, sizeof g);
    // The transpose takes true-of-date vectors back to GCRS, and the galactic axes are then
    // applied to the result.
    eraTr(r, rt);
    eraRxr(g, rt, m);
    Copy(m, out);
}

void HorizonToPlanetographical(double latitude, double longitude, double out[9], double zenith[3])
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) {  // the north pole's frame
        latitude = kTwoPi / 4;
        longitude = 0.0;
    }
    double cf = std::cos(latitude), sf = std::sin(latitude);
    double cl = std::cos(longitude), sl = std::sin(longitude);
    double north[3] = {-sf * cl, -sf * sl, cf};
    double west[3] = {sl, -cl, 0.0};
    double up[3] = {cf * cl, cf * sl, sf};
    if (out) {
        for (int i = 0; i < 3; ++i) {
            // The axes go in as columns, so the matrix turns (north, west, up) components into
            // body-fixed ones and its transpose does the reverse. North, west, up is a
            // right-handed set.
            out[i * 3 + 0] = north[i];
            out[i * 3 + 1] = west[i];
            out[i * 3 + 2] = up[i];
        }
    }
    if (zenith)
        for (int i = 0; i < 3; ++i) zenith[i] = up[i];
}

namespace {
bool FiniteMatrix(const double* m)
{
    if (!m) return false;
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}
}  // namespace

int FromRAToAzm(int mode, const double H[9], const double B[9], const double R[9], double ra, double dec,
                double* azimuth, double* altitude)
{
    if (azimuth) *azimuth = 0.0;
    if (altitude) *altitude = 0.0;
    // R is examined only in mode 1, so it may be null in the other modes.
    if (!FiniteMatrix(H) || !FiniteMatrix(B) || (mode == 1 && !FiniteMatrix(R)) || !std::isfinite(ra) ||
        !std::isfinite(dec))
        return 0;
    double s[3] = {1.0, ra, dec}, v[3], w[3], h[3];
    sfp(s, v);
    if (mode == 1) {
        mprod(R, v, w, 3, 3, 1);
        std::memcpy(v, w, sizeof v);
    }
    // Body frame: transpose(B) v; horizon: transpose(H) body.
    for (int i = 0; i < 3; ++i) w[i] = B[0 * 3 + i] * v[0] + B[1 * 3 + i] * v[1] + B[2 * 3 + i] * v[2];
    for (int i = 0; i < 3; ++i) h[i] = H[0 * 3 + i] * w[0] + H[1 * 3 + i] * w[1] + H[2 * 3 + i] * w[2];
    // The second horizon axis points west, so its sign is flipped to count azimuth from north
    // through east: h = (0, -1, 0) gives pi/2.
    double az = std::atan2(-h[1], h[0]);
    if (az < 0.0) az += kTwoPi;
    // A tiny negative angle such as -1e-20 rounds to exactly kTwoPi after the addition; this keeps
    // the range half-open.
    if (az >= kTwoPi) az = 0.0;
    double alt = std::atan2(h[2], std::hypot(h[0], h[1]));
    if (azimuth) *azimuth = az;
    if (altitude) *altitude = alt;
    return 1;
}

int FromAzmToRA(int mode, const double H[9], const double B[9], const double R[9], double azimuth,
                double altitude, double* ra, double* dec)
{
    if (ra) *ra = 0.0;
    if (dec) *dec = 0.0;
    if (!FiniteMatrix(H) || !FiniteMatrix(B) || (mode == 1 && !FiniteMatrix(R)) || !std::isfinite(azimuth) ||
        !std::isfinite(altitude))
        return 0;
    double ca = std::cos(altitude);
    // Minus on the sine for the same west-pointing axis, making this the inverse of FromRAToAzm.
    double h[3] = {ca * std::cos(azimuth), -ca * std::sin(azimuth), std::sin(altitude)};
    double w[3], v[3], out[3];
    mprod(H, h, w, 3, 3, 1);
    mprod(B, w, v, 3, 3, 1);
    if (mode == 1) {
        // Multiplies by the transpose of R, undoing the mode 1 rotation of the forward direction,
        // and comes last because that one came first.
        for (int i = 0; i < 3; ++i) out[i] = R[0 * 3 + i] * v[0] + R[1 * 3 + i] * v[1] + R[2 * 3 + i] * v[2];
        std::memcpy(v, out, sizeof v);
    }
    double s[3];
    psf(v, 0.0, s);
    if (ra) *ra = s[1];
    if (dec) *dec = s[2];
    return 1;
}

int equator(int code, double latitude, double longitude, double height, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    double a, f;
    if (!BodyShape(code, &a, &f) || !std::isfinite(latitude) || !std::isfinite(longitude) ||
        !std::isfinite(height))
        return 0;
    // The radius goes from km to AU, so height and the resulting vector are in AU too.
    a /= kAuKm;
    double e2 = f * (2.0 - f);
    double sf = std::sin(latitude), cf = std::cos(latitude);
    // N is the distance along the surface normal to the polar axis. It equals a at the equator; at
    // the pole N * (1 - e2) gives the polar radius a * (1 - f).
    double N = a / std::sqrt(1.0 - e2 * sf * sf);
    out[0] = (N + height) * cf * std::cos(longitude);
    out[1] = (N + height) * cf * std::sin(longitude);
    out[2] = (N * (1.0 - e2) + height) * sf;
    return 1;
}

int geogr(int code, const double v[3], double* latitude, double* distance, double* longitude, double* height)
{
    double lat = 0, dist = 0, lon = 0, h = 0;
    double a, f;
    int ok = 0;
    if (v && BodyShape(code, &a, &f) && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) {
        a /= kAuKm;
        double e2 = f * (2.0 - f);
        double p = std::hypot(v[0], v[1]);
        dist = vmod(v, 3);
        lon = (p > 0.0) ? std::atan2(v[1], v[0]) : 0.0;
        if (lon < 0.0) lon += kTwoPi;
        if (dist == 0.0) {
            // At the centre no direction exists, so the angles stay zero and the height is one
            // equatorial radius below the surface.
            h = -a;
        } else if (p == 0.0) {
            // On the axis p is zero, so the latitude follows from the sign of z and the height is
            // measured from the polar radius.
            lat = v[2] >= 0 ? kTwoPi / 4 : -kTwoPi / 4;
            h = std::fabs(v[2]) - a * (1.0 - f);
        } else {
            // This start is exact for a point on the surface, and for a sphere at any height; the
            // loop corrects it for height above an ellipsoid.
            lat = std::atan2(v[2], p * (1.0 - e2));
            for (int i = 0; i < 8; ++i) {
                double sf = std::sin(lat);
                double N = a / std::sqrt(1.0 - e2 * sf * sf);
                lat = std::atan2(v[2] + e2 * N * sf, p);
            }
            double sf = std::sin(lat), cf = std::cos(lat);
            double N = a / std::sqrt(1.0 - e2 * sf * sf);
            // Close to the poles p / cf divides two tiny numbers, so the height is taken along the
            // axis instead.
            h = (std::fabs(cf) > 1e-10) ? p / cf - N : std::fabs(v[2]) - N * (1.0 - e2);
        }
        ok = 1;
    }
    if (latitude) *latitude = lat;
    if (distance) *distance = dist;
    if (longitude) *longitude = lon;
    if (height) *height = h;
    return ok;
}

int InitTransformationMatrix(int, int, int, int, double out[9], const void*)
{
    if (out) Identity(out);
    return 1;
}

int InitTransformationMatrix(int a, int b, int c, int d, double out[3][3], const void* request)
{
    // The rows are contiguous, so the address of the first element serves as nine doubles and
    // selects the other overload. Null is passed on as null.
    return InitTransformationMatrix(a, b, c, d, out ? &out[0][0] : nullptr, request);
}

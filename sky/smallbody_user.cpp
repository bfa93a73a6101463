#include "sky/smallbody_user.h"
#include "ephemeris/kosmil32.h"
#include "framework/byteorder.h"
#include "framework/constants.h"
#include "sky/kepler.h"
#include <cmath>
#include <cstring>

namespace {

int32_t Int32At(const uint8_t* b, size_t offset)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | b[offset + size_t(k)];
    return int32_t(v);
}

double DoubleAt(const uint8_t* b, size_t offset)
{
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = (v << 8) | b[offset + size_t(k)];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// The fields both records keep in the same place.
void DecodeCommon(const uint8_t* b, UserSmallBody& out)
{
    std::memcpy(out.name, b, 16);
    out.name[16] = '\0';
    out.id = Int32At(b, 16);
    out.basePlane = Int32At(b, 20);
    out.equinox = Int32At(b, 24);
    out.distanceCode = Int32At(b, 28);
    out.anomalyCode = Int32At(b, 32);
    out.epochDay = Int32At(b, 44);
}

// The equinox of a user frame as a Julian day number and fraction.
void EquinoxOf(int32_t code, int32_t& day, double& fraction)
{
    switch (code) {
    case 0: day = 2433282, fraction = 0.42345904985; break;
    case 1: day = 2442413, fraction = 0.478429; break;
    default: day = 2451545, fraction = 0.0; break;
    }
}

}  // namespace

void DecodeUserAsteroid(const uint8_t* b, UserSmallBody& out)
{
    out = UserSmallBody{};
    DecodeCommon(b, out);
    out.distance = DoubleAt(b, 48);
    out.e = DoubleAt(b, 56);
    out.i = DoubleAt(b, 64);
    out.node = DoubleAt(b, 72);
    out.perihelionTimeOrAnomaly = DoubleAt(b, 80);
    out.peri = DoubleAt(b, 88);
    out.H = DoubleAt(b, 104);
    out.diameter = DoubleAt(b, 112);
    out.G = DoubleAt(b, 120);
    out.epochFraction = DoubleAt(b, 128);
}

void DecodeUserComet(const uint8_t* b, UserSmallBody& out)
{
    out = UserSmallBody{};
    DecodeCommon(b, out);
    out.firstValidDay = Int32At(b, 48);
    out.lastValidDay = Int32At(b, 52);
    out.distance = DoubleAt(b, 56);
    out.e = DoubleAt(b, 64);
    out.i = DoubleAt(b, 72);
    out.peri = DoubleAt(b, 80);
    out.node = DoubleAt(b, 88);
    out.perihelionTimeOrAnomaly = DoubleAt(b, 96);
    out.H = DoubleAt(b, 128);
    out.epochFraction = DoubleAt(b, 136);
}

bool FindUserSmallBody(const std::vector<uint8_t>& file, bool comet, uint32_t id, UserSmallBody& out)
{
    const size_t size = comet ? kUserCometRecordSize : kUserAsteroidRecordSize;
    if (file.size() < kUserFileHeaderSize)
        return false;
    const size_t count = (file.size() - kUserFileHeaderSize) / size;
    const int32_t wanted = int32_t(id & ~0x80000000u);
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* record = file.data() + kUserFileHeaderSize + k * size;
        if (Int32At(record, 16) != wanted)
            continue;
        if (comet)
            DecodeUserComet(record, out);
        else
            DecodeUserAsteroid(record, out);
        return true;
    }
    return false;
}

int ReadUserSmallBody(const std::string& path, bool comet, uint32_t id, UserSmallBody& out)
{
    bool found = false;
    const std::vector<uint8_t> bytes = ReadWholeFile(path, found);
    if (!found)
        return -1;
    return FindUserSmallBody(bytes, comet, id, out) ? 1 : 0;
}

Matrix3 UserFrameToEquatorJ2000(int32_t basePlane, int32_t equinox)
{
    int32_t day;
    double fraction;
    EquinoxOf(equinox, day, fraction);
    double precession[9];
    reduction_matrix(0, 3, day, fraction, 2451545, 0.0, nullptr, precession, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    const Matrix3 P = Matrix3FromArray(precession);
    if (basePlane == 1)
        return P;
    // The mean ecliptic of the equinox: first onto the mean equator of the equinox.
    double obliquity = 0.0;
    nutation(day, fraction, nullptr, &obliquity, nullptr, nullptr);
    double toEcliptic[9];
    EquatorToEcliptical(obliquity, toEcliptic);
    return Matrix3Mul(P, Matrix3Transpose(Matrix3FromArray(toEcliptic)));
}

void RotateOrbitAngles(const Matrix3& rotation, double& i, double& node, double& peri)
{
    const double ci = std::cos(i), si = std::sin(i), cn = std::cos(node), sn = std::sin(node);
    const double cw = std::cos(peri), sw = std::sin(peri);
    // Towards the perihelion, and the pole of the orbit.
    const Vector3 P{cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si};
    const Vector3 W{si * sn, -si * cn, ci};
    const Vector3 p = Matrix3MulVector(rotation, P), w = Matrix3MulVector(rotation, W);
    i = std::atan2(std::hypot(w.x, w.y), w.z);
    node = std::atan2(w.x, -w.y);
    // The ascending node, and the direction a quarter turn further along the orbit.
    const Vector3 n{std::cos(node), std::sin(node), 0.0};
    const Vector3 m = Vector3Cross(w, n);
    peri = std::atan2(Vector3Dot(p, m), Vector3Dot(p, n));
    for (double* a : {&node, &peri})
        if (*a < 0.0)
            *a += kTwoPi;
}

UserOrbit UserOrbitOf(const UserSmallBody& u, double mu)
{
    UserOrbit o;
    o.e = u.e;
    o.i = u.i;
    o.node = u.node;
    o.peri = u.peri;
    o.epochDay = u.epochDay;
    o.epochFraction = u.epochFraction;
    const double e = u.e;
    double d = u.distance;
    if (u.distanceCode == 1 && e < 0.9999999999)
        d = d / (1.0 - e);  // q given: a
    else if (u.distanceCode != 1 && e > 1.0000000001)
        d = (1.0 - e) * d;  // a given (negative): q
    o.d = d;
    if (std::fabs(e - 1.0) < 1e-10) {
        o.n = std::sqrt(mu / (2.0 * d * d * d));
    } else {
        const double s = e < 0.9999999999 ? d : d / std::fabs(1.0 - e);
        o.n = std::sqrt(mu / (s * s * s));
    }
    // Element 9: 0 the time of perihelion, 1 the mean anomaly, 2 the true anomaly, 3 the
    // time of the ascending node, where the true anomaly is minus the perihelion's argument.
    const double epoch = double(u.epochDay) + u.epochFraction;
    double m = u.perihelionTimeOrAnomaly;
    if (u.anomalyCode == 0)
        m = (epoch - u.perihelionTimeOrAnomaly) * o.n;
    else if (u.anomalyCode == 2)
        m = AnomalyOfTrueAnomaly(e, u.perihelionTimeOrAnomaly);
    else if (u.anomalyCode == 3)
        m = AnomalyOfTrueAnomaly(e, -u.peri) + (epoch - u.perihelionTimeOrAnomaly) * o.n;
    // A hyperbola never reaches a true anomaly beyond its asymptotes: such an angle stays
    // the mean anomaly and such a time the perihelion's, so that the body keeps a place.
    if (!std::isfinite(m))
        m = u.anomalyCode == 2 ? u.perihelionTimeOrAnomaly : (epoch - u.perihelionTimeOrAnomaly) * o.n;
    if ((u.anomalyCode == 0 || u.anomalyCode == 3) && e < 0.9999999999) {
        m = std::fmod(m, kTwoPi);
        if (m < 0.0)
            m += kTwoPi;
    }
    o.m0 = m;
    o.toEquator = UserFrameToEquatorJ2000(u.basePlane, u.equinox);
    return o;
}

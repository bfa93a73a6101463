#include "objinfo/solar/solarpages.h"
#include "platform/core_regularfile.h"
#include "ephemeris/kosmil32.h"
#include "objinfo/solar/moon_gravity.h"
#include "objinfo/solar/pagetext.h"
#include "framework/constants.h"
#include "framework/bodyframe.h"
#include "framework/fw.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kSunMassKg = 1.9891e30;
// Below this eccentricity an orbit is taken as a circle.
constexpr double kCircularEccentricity = 1e-8;

bool Known(double x) { return std::isfinite(x) && x != 0; }

// Sets the text of a control already in the list, or adds it.
void Set(StripFields& f, int id, const std::string& text)
{
    for (StripField& x : f)
        if (x.id == id) {
            x.text = text;
            return;
        }
    f.push_back({id, text});
}

// The rotation of the library's J2000 equatorial vectors into the ecliptic and equinox
// of J2000, the frame of the small bodies' pages too. (Turning the ecliptic vectors by
// the precession of the date as well tilted the planes by the precession since J2000:
// the Earth's orbit came out inclined 8' in 2026.)
void EclipticFrame(double T[9])
{
    double obliquity = 0;
    nutation(2451545, 0.0, nullptr, &obliquity, nullptr, nullptr);
    EquatorToEcliptical(obliquity, T);
}

void ElementRows(StripFields& f, const double el[7])
{
    Set(f, IDC_MOTION_E, Fmt("%.3f", el[1]));
    Set(f, IDC_MOTION_NODE, FormatDegreesMinutes(el[3]));
    Set(f, IDC_MOTION_PERI, FormatDegreesMinutes(el[4]));
    Set(f, IDC_MOTION_I, FormatDegreesMinutes(el[2]));
    Set(f, IDC_MOTION_M, Fmt("%.1f\xB0", el[6] * 180 / kPiRounded));
}

}  // namespace

bool ParsePlanetInfo2(const char* text, size_t size, int body, PlanetInfo2Block& out)
{
    out = PlanetInfo2Block{};
    if (!text || body < 0 || body > 8)
        return false;
    const size_t first = size_t(body) * 8;
    size_t line = 0, pos = 0;
    PlanetInfo2Block block;
    int got = 0;
    while (pos < size && got < 8) {
        const char* start = text + pos;
        const void* nl = std::memchr(start, '\n', size - pos);
        size_t len = nl ? size_t(static_cast<const char*>(nl) - start) : size - pos;
        pos += len + (nl ? 1 : 0);
        if (line++ < first)
            continue;
        if (len > 0 && start[len - 1] == '\r')
            --len;
        block[size_t(got++)] = std::string(start, std::min<size_t>(len, 63));
    }
    if (got < 8)
        return false;
    out = block;
    return true;
}

bool ReadPlanetInfo2(int body, PlanetInfo2Block& out)
{
    out = PlanetInfo2Block{};
    const char* path = FW_ResolveMediaPath("CATALOGS:PL_INFO2.TXT");
    std::FILE* in = path ? NXOpenRegularStream(path, "rb") : nullptr;
    if (!in)
        return false;
    // Nine blocks of short lines: a few kilobytes are more than the file holds.
    std::vector<char> text(16384);
    const size_t n = std::fread(text.data(), 1, text.size(), in);
    std::fclose(in);
    return ParsePlanetInfo2(text.data(), n, body, out);
}

std::string FormatSiderealPeriod(double days, int dayDecimals)
{
    if (days >= 365)
        return Fmt("%.2f %s", days / 365, Res(IDS_YEARS).c_str());
    return dayDecimals > 0 ? Fmt("%.1f %s", days, Res(IDS_DAYS).c_str()) : Fmt("%.0f %s", days, Res(IDS_DAYS).c_str());
}

std::string FormatDayLength(double days)
{
    const double hours = 24 * days;
    const auto h = int(std::trunc(hours));
    const auto m = int(std::trunc((hours - h) * 60));
    return Fmt("%d%s%02d%s", h, Res(IDS_UNIT_H).c_str(), m, Res(IDS_UNIT_M).c_str());
}

void SplitPowerOfTen(double x, double& mantissa, int& exponent)
{
    mantissa = 0;
    exponent = 0;
    if (!std::isfinite(x) || x <= 0)
        return;
    // The loop of the pages, bounded: a double never needs more than 310 steps.
    int e = 0;
    for (int guard = 0; x > 1 && guard < 400; ++guard) {
        x /= 10;
        ++e;
    }
    mantissa = x * 10;
    exponent = e - 1;
}

std::string FormatDegreesMinutes(double angle)
{
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(angle, 0, &d, &m, &s);
    return Fmt("%d\xB0%02d'", int(d), int(m));
}

OrbitalElements PlanetEclipticElements(int body, int32_t jd, double fraction)
{
    double T[9], r[3], v[3], p[3], w[3];
    EclipticFrame(T);
    PlanetEphemeris(jd, fraction, body + 1, 2, r, v);
    mprod(T, r, p, 3, 3, 1);
    mprod(T, v, w, 3, 3, 1);
    OrbitalElements el{};
    VectorToElements(GetPlanetGravity(10), p, w, &el);
    el.epochDay = jd;
    el.epochFraction = fraction;
    return el;
}

StripFields PlanetMotionFields(int body, int32_t jd, double fraction, const PlanetInfoRecord* record)
{
    StripFields f;
    const OrbitalElements e = PlanetEclipticElements(body, jd, fraction);
    const double el[7] = {e.q, e.e, e.i, e.node, e.peri, e.n, e.M};
    Set(f, IDC_MOTION_A, Fmt("%.3f %s", el[0], Res(IDS_UNIT_AU_DOTTED).c_str()));
    ElementRows(f, el);
    if (record) {
        Set(f, IDC_MOTION_PERIOD, FormatSiderealPeriod(record->siderealPeriod, 0));
        Set(f, IDC_MOTION_SYNODIC, Fmt("%.0f %s", double(record->synodicPeriod), Res(IDS_DAYS).c_str()));
        Set(f, IDC_MOTION_DAY, FormatDayLength(record->rotationPeriod));
    } else {
        Hide(f, {IDC_MOTION_PERIOD, IDC_MOTION_SYNODIC, IDC_MOTION_DAY});
    }
    return f;
}

namespace {
// Controls of a PHYSICAL DATA page shown in one mode and hidden in the other.
constexpr int kPlanetAbsolute[] = {2032, 2034, 2062, 2063, 2036, 2038, 2044, 2046, 2048, 2050, 2057, 2052, 2058, 2060,
                                   2021, 2029};
constexpr int kPlanetRelative[] = {2027, 2033, 2045, 2037, 2043, 2028, 2047, 2049, 2051, 2059, 2022, 2056};

void ModeVisibility(StripFields& f, const int* absolute, size_t na, const int* relative, size_t nr, int mode)
{
    for (size_t i = 0; i < na; ++i)
        f.push_back({absolute[i], std::string(), mode == kAbsoluteValues});
    for (size_t i = 0; i < nr; ++i)
        f.push_back({relative[i], std::string(), mode != kAbsoluteValues});
}

// Keeps the visibility of a control and sets its text.
void Text(StripFields& f, int id, const std::string& text)
{
    for (StripField& x : f)
        if (x.id == id) {
            x.text = text;
            return;
        }
    f.push_back({id, text, true});
}

void MassInKg(StripFields& f, double kg, int mantissaId, int exponentId)
{
    double m = 0;
    int e = 0;
    SplitPowerOfTen(kg, m, e);
    Text(f, mantissaId, Fmt("%.3f", m));
    Text(f, exponentId, Fmt("%d", e));
}
}  // namespace

StripFields PlanetPhysicalFields(int mode, const PlanetInfoRecord& P, const PlanetInfoRecord& E,
                                 const PlanetInfo2Block* lines)
{
    StripFields f;
    ModeVisibility(f, kPlanetAbsolute, std::size(kPlanetAbsolute), kPlanetRelative, std::size(kPlanetRelative), mode);
    // Relative to the Earth.
    Text(f, 2027, Known(E.diameter) ? Fmt("%.2f", double(P.diameter) / E.diameter) : "");
    Text(f, 2045, Known(E.gravity) ? Fmt("%.2f", double(P.gravity) / E.gravity) : "");
    // The mass is given as the Sun's over the planet's: 0 or no number is no mass.
    if (Known(P.massRatio) && P.massRatio > 0 && Known(E.massRatio)) {
        const float q = float(double(E.massRatio) / P.massRatio);
        Text(f, 2033, Fmt(q < 10 ? "%.3f" : "%.1f", double(q)));
        MassInKg(f, kSunMassKg / P.massRatio, 2034, 2063);
    } else {
        Hide(f, {2033, 2047, 2034, 2062, 2063, 2048});
    }
    Text(f, 2032, Fmt("%.0f", double(P.diameter)));
    Text(f, 2036, Fmt("%.2f", P.gravity * 9.78));
    Text(f, mode == kAbsoluteValues ? 2038 : 2037, Fmt("%.1f", double(P.density)));
    Text(f, 2040, Fmt("%.1f", double(P.field48)));
    Text(f, 2041, Fmt("%.2f", double(P.albedo)));
    Text(f, 2017, Fmt("%d\xB0%d", int(P.tilt[0]), int(P.tilt[1])));
    if (P.field44 > 0)
        Text(f, 2018, Fmt("%.5f", 1 / double(P.field44)));
    else
        Hide(f, {2184, 2185, 2018});
    auto line = [&](int n) { return lines ? (*lines)[size_t(n - 1)] : std::string("?"); };
    if (line(2) != "?")
        Text(f, 2019, line(2));
    else
        Hide(f, {2019, 2035, 2039});
    if (line(3) != "?")
        Text(f, 2020, line(3));
    else
        Hide(f, {2020, 2042, 2053});
    if (line(4) != "?") {
        Text(f, 2021, line(4));
        Text(f, 2022, line(5));
    } else {
        Hide(f, {2021, 2022, 2061, 2056, 2029, 2065});
    }
    if (line(7) != "?") {
        Text(f, 2044, line(7));
        Text(f, 2043, line(6));
        Text(f, 2060, line(8));
    } else {
        Hide(f, {2044, 2043, 2060, 2064, 2067, 2059, 2066});
    }
    return f;
}

StripFields SunPhysicalFields(int mode, const PlanetInfoRecord& S, const PlanetInfoRecord& E)
{
    static constexpr int kAbsolute[] = {2032, 2034, 2062, 2063, 2046, 2048};
    static constexpr int kRelative[] = {2027, 2033, 2028, 2047};
    StripFields f;
    ModeVisibility(f, kAbsolute, std::size(kAbsolute), kRelative, std::size(kRelative), mode);
    Text(f, 2027, Known(E.diameter) ? Fmt("%.2f", double(S.diameter) / E.diameter) : "");
    Text(f, 2033, Fmt("%.0f", double(E.massRatio)));
    Text(f, 2032, Fmt("%.0f", double(S.diameter)));
    MassInKg(f, kSunMassKg, 2034, 2063);
    return f;
}

int PlanetRangeItem(int body) { return body == 4 ? 1 : body >= 5 && body <= 8 ? 2 : 0; }

int RangeOfItem(int item) { return item == 1 ? 30 : item == 2 ? 150 : 5; }

int RangeItemForDistance(double maxDistance) { return maxDistance < 3.5 ? 0 : maxDistance < 20 ? 1 : 2; }

int PlanetOfMoon(int moon)
{
    for (int p = 2; p <= 8; ++p) {
        const int32_t s = GetSatelliteIndex(p);
        const int low = s & 0xFFFF, count = (s >> 16) & 0xFFFF;
        if (count > 0 && moon <= low + count - 2)
            return p;
    }
    return 2;
}

int MoonOrdinal(int moon, int planet)
{
    const int32_t s = GetSatelliteIndex(planet);
    const int first = (s & 0xFFFF) - 1, count = (s >> 16) & 0xFFFF;
    return moon >= first && moon < first + count ? moon - first : -1;
}

StripFields MoonMotionFields(int moon, int planet, int32_t jd, double fraction, const PlanetInfoRecord* record)
{
    StripFields f;
    Matrix3 B;
    BodyFrameMatrix(0, planet + 1, 2451545, 0.0, B);
    double T[9];
    mtrans(&B.m00, T);
    double P[3], Pv[3], r[3], v[3];
    PlanetEphemeris(jd, fraction, planet + 1, 2, P, Pv);
    PlanetEphemeris(jd, fraction, moon + 1, 2, r, v);
    if (planet != 2)
        for (int k = 0; k < 3; ++k)
            r[k] -= P[k];
    double rp[3], vp[3], el[7] = {};
    mprod(T, r, rp, 3, 3, 1);
    mprod(T, v, vp, 3, 3, 1);
    VectorToElements(MoonOrbitGravity(planet, moon), rp, vp, el);
    // A circular orbit has no pericentre: its arguments are then counted from the
    // ascending node (pericentre 0, mean anomaly the argument of latitude), as the library
    // counts them for an exact circle. Charon's orbit is a circle; taken as its place less
    // Pluto's, 35 AU from the Sun, it keeps an eccentricity of about 1e-11 whose pericentre
    // falls anywhere. An orbit with a pericentre of its own has one far above 1e-8.
    if (el[1] < kCircularEccentricity) {
        el[6] = std::fmod(el[4] + el[6], kTwoPi);
        el[4] = 0;
    }
    Set(f, IDC_MOTION_A, Fmt("%.0f %s.%s.", el[0] * kAuKm / 1000, Res(IDS_THOUSAND_ABBR).c_str(), Res(IDS_UNIT_KM).c_str()));
    ElementRows(f, el);
    if (record) {
        Set(f, IDC_MOTION_PERIOD, FormatSiderealPeriod(record->siderealPeriod, 1));
        Set(f, IDC_MOTION_DAY, FormatDayLength(record->rotationPeriod));
    } else {
        Hide(f, {IDC_MOTION_PERIOD, IDC_MOTION_DAY});
    }
    return f;
}

StripFields MoonPhysicalFields(int mode, int moon, const PlanetInfoRecord& m, const PlanetInfoRecord& lunar,
                               const PlanetInfoRecord& planet, const PlanetInfoRecord& earth)
{
    static constexpr int kAbsolute[] = {2032, 2046, 2034, 2062, 2063, 2048, 2038, 2052, 2058};
    static constexpr int kRelative[] = {2027, 2028, 2194, 2035, 2036, 2047, 2037, 2051};
    StripFields f;
    ModeVisibility(f, kAbsolute, std::size(kAbsolute), kRelative, std::size(kRelative), mode);
    // Relative to the Moon.
    Text(f, 2027, Known(lunar.diameter) ? Fmt("%.4f", double(m.diameter) / lunar.diameter) : "");
    const double relMass = double(m.massRatio) * earth.massRatio / (double(lunar.massRatio) * planet.massRatio);
    const bool massKnown = std::isfinite(relMass) && relMass > 0;
    if (moon == 9) {
        Text(f, 2194, Fmt("%.4f", 1.0));
        Hide(f, {2035, 2036});
    } else if (!massKnown) {
        // No mass in the records: the row stays empty rather than looping.
        Hide(f, {2194, 2035, 2036, 2047, 2034, 2062, 2063, 2048});
    } else if (relMass > 0.001) {
        Text(f, 2194, Fmt("%.4f", relMass));
        Hide(f, {2035, 2036});
    } else {
        double r = relMass;
        int e = 0;
        for (int guard = 0; r < 1.0 && guard < 400; ++guard) {
            r *= 10;
            --e;
        }
        Text(f, 2194, Fmt("%.1f", r));
        Text(f, 2036, Fmt("%d", e));
    }
    // Absolute.
    std::string d = Fmt("%.0f", double(m.diameter));
    if (m.field48 != 0)
        d += Fmt("x%.0f", double(m.field48));
    if (m.field44 != 0)
        d += Fmt("x%.0f", double(m.field44));
    Text(f, 2032, d);
    if (Known(planet.massRatio) && Known(m.massRatio))
        MassInKg(f, double(m.massRatio) * kSunMassKg / planet.massRatio, 2034, 2063);
    if (m.density != 0) {
        Text(f, 2037, Fmt("%.2f", double(m.density)));
        Text(f, 2038, Fmt("%.2f", double(m.density)));
    } else {
        Hide(f, {2191, 2192, 2051, 2037, 2038, 2052, 2058});
    }
    // Escape velocity from the library's GM and the diameter.
    const double radiusAu = double(m.diameter) / kAuKm / 2;
    const double v = radiusAu > 0 ? std::sqrt(2 * GetPlanetGravity(moon) / radiusAu) * kAuKm / 86400 : 0;
    Text(f, 2040, Fmt("%.2f", v));
    if (m.albedo != 0)
        Text(f, 2041, Fmt("%.2f", double(m.albedo)));
    else
        Hide(f, {2111, 2127, 2041, 2055});
    if (moon == 9)
        Hide(f, {2193, 2017});
    else
        Text(f, 2017, Fmt("%d\xB0%2.2d'%2.2d\"", int(m.tilt[0]), int(m.tilt[1]), int(m.tilt[2])));
    return f;
}

int MoonDistanceItem(double maxRadii) { return maxRadii < 35 ? 0 : maxRadii < 150 ? 1 : 2; }

std::string MoonPicture(int moon, int* kind)
{
    static constexpr struct {
        int moon;
        const char* path;
    } kOwn[] = {{9, "Media:ObjInfo:Moons:Moon_2_0.pic"},  {13, "Media:ObjInfo:Moons:Moon_2_1.pic"},
                {14, "Media:ObjInfo:Moons:Moon_2_2.pic"}, {15, "Media:ObjInfo:Moons:Moon_2_3.pic"},
                {16, "Media:ObjInfo:Moons:Moon_2_4.pic"}, {34, "Media:ObjInfo:Moons:Moon_2_5.pic"}};
    for (const auto& own : kOwn)
        if (own.moon == moon) {
            *kind = 0;
            return own.path;
        }
    if (GetPlanetRadius(moon) > 456) {
        *kind = 1;
        return "Media:ObjInfo:Moons:Moon_2_M.pic";
    }
    *kind = 2;
    return "Media:ObjInfo:Asteroid:Astr_2_1.pic";
}

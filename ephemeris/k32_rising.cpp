// Rise, transit and set of a body for one local day, twilight, and the
// visibility summary built on them. Conventions: kosmil32_events.h.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/kosmil32.h"

#include <algorithm>
#include <cstring>

using namespace k32;

namespace {

// 34 arcminutes in radians, about 0.0099. Altitude returns the unrefracted value, so rise and set
// use a limit this far below zero.
constexpr double kRefraction = 34.0 / 60.0 * kPi / 180.0;
// Applies to the centre of the disc: the twilight search adds neither refraction nor semidiameter.
constexpr double kTwilight = -18.0 * kPi / 180.0;
// More than one full turn, because the sidereal angle gains on the Sun by about 1/365 turn per
// day.
constexpr double kSiderealRate = kTwoPi * 1.00273781191135448;  // rad per UT day
constexpr int kNodes = 5;
// Node offsets from the middle of the day are -0.55, -0.275, 0, 0.275 and 0.55. The outer two lie
// 0.05 day beyond the local day, so searches inside it interpolate and do not extrapolate.
constexpr double kNodeSpan = 1.1;  // days covered by the nodes, centred on the local day
constexpr double kSecond = 1.0 / 86400.0;

struct Place {
    double lat = 0, lon = 0, height = 0;
    // Subtracted from the geocentric vector in TopoEarth, so both must be in AU and in the same
    // rotating frame.
    double obs[3] = {};                                   // Earth frame, AU
    double zen[3] = {}, north[3] = {}, east[3] = {};      // Earth frame, unit
};

Place MakePlace(double lat, double lon, double height)
{
    Place p;
    p.lat = lat;
    p.lon = lon;
    p.height = height;
    equator(3, lat, lon, height, p.obs);
    double sf = std::sin(lat), cf = std::cos(lat), sl = std::sin(lon), cl = std::cos(lon);
    // Three perpendicular unit vectors. At latitude and longitude 0 they are zenith (1,0,0), north
    // (0,0,1) and east (0,1,0). East has no z part, which is why the azimuth formula leaves that
    // term out.
    double z[3] = {cf * cl, cf * sl, sf}, n[3] = {-sf * cl, -sf * sl, cf}, e[3] = {-sl, cl, 0.0};
    for (int i = 0; i < 3; ++i) {
        p.zen[i] = z[i];
        p.north[i] = n[i];
        p.east[i] = e[i];
    }
    return p;
}

// One local day of one target seen from one place: the apparent geocentric
// vectors (true equator of date) at a few nodes, interpolated between them.
struct DayTrack {
    double t0 = 0;          // local 0:00 in UT, days from J2000
    double dT = 0;          // ET - UT, days
    // Reference for the Earth's turn. TopoEarth counts from the middle of the day, so the linear
    // rate runs for half a day at most within the day.
    double gastMid = 0;     // Greenwich apparent sidereal angle at t0 + 0.5
    double radiusAu = 0;    // the body's radius (0: a point)
    double node[kNodes][3] = {};
    double nodeT[kNodes] = {};
    Place place;

    // The node vectors do not contain the Earth's rotation, so they change slowly enough for five
    // points to serve; the fast daily turn is applied afterwards in TopoEarth.
    void GeoAt(double t, double out[3]) const { Interpolate(kNodes, nodeT, node, t, out); }
    // Topocentric vector in the Earth frame at UT t.
    void TopoEarth(double t, double v[3]) const
    {
        double g[3];
        GeoAt(t, g);
        double th = gastMid + kSiderealRate * (t - (t0 + 0.5));
        double c = std::cos(th), s = std::sin(th);
        // Turning by the sidereal angle about the pole brings the vector into the Earth frame.
        // Taking away the observer's position then adds the parallax, which matters above all for
        // the Moon.
        v[0] = c * g[0] + s * g[1] - place.obs[0];
        v[1] = -s * g[0] + c * g[1] - place.obs[1];
        v[2] = g[2] - place.obs[2];
    }
    double Altitude(double t, double* semidiameter = nullptr, double* azimuth = nullptr) const
    {
        double v[3];
        TopoEarth(t, v);
        double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        double z = (v[0] * place.zen[0] + v[1] * place.zen[1] + v[2] * place.zen[2]) / r;
        // Uses the distance from the observer, not from the Earth's centre. The min keeps asin in
        // its domain, and a point target gets 0.
        if (semidiameter) *semidiameter = radiusAu > 0 ? std::asin(std::min(1.0, radiusAu / r)) : 0.0;
        if (azimuth) {
            // Azimuth runs from north through east. A body due west gives -pi/2 here, which is
            // wrapped to 3pi/2, so the result lies between 0 and 2pi.
            double a = std::atan2(v[0] * place.east[0] + v[1] * place.east[1],
                                  v[0] * place.north[0] + v[1] * place.north[1] + v[2] * place.north[2]);
            *azimuth = a < 0 ? a + kTwoPi : a;
        }
        // Rounding can push the cosine product just past 1 near the zenith, where asin would
        // return NaN.
        return std::asin(std::clamp(z, -1.0, 1.0));
    }
    // Sine and cosine of the local hour angle.
    void HourAngle(double t, double* s, double* c) const
    {
        double v[3];
        TopoEarth(t, v);
        // This is the body's longitude in the Earth frame. Longitude of the place minus it is
        // positive once the body is west of the meridian: 15 degrees past transit gives +15.
        // Returning sine and cosine avoids a jump where the angle wraps.
        double a = std::atan2(v[1], v[0]);
        *s = std::sin(place.lon - a);
        *c = std::cos(place.lon - a);
    }
};

struct Events {
    // NAN means the event does not happen in the day. Crossings also relies on it to tell an empty
    // slot from a filled one.
    double rise = NAN, set = NAN, transit = NAN;  // UT, days from J2000
    double dawn = NAN, dusk = NAN;
    // An azimuth or altitude here has a meaning only when the time it belongs to is not NAN.
    double riseAz = 0, setAz = 0, transitAz = 0, transitAlt = 0;
    double h0 = 0;  // altitude of the centre at rise and set (at the middle of the day)
    int16_t status = kRiseSetError;
};

// What the local day's frame needs once: ET - UT (days), the sidereal angle
// at the middle of the day and the precession-nutation matrix.
struct DayFrame {
    double t0 = 0, dT = 0, gastMid = 0, R[9] = {};
};

// Computed once per day and place-independent, so several tracks of the same day can share it, as
// visibility does for the Sun and the object.
bool MakeFrame(double t0, DayFrame* f)
{
    double mid = t0 + 0.5;
    // The margin of 2 days keeps the outer nodes, 0.55 day from the middle, inside kMaxEventDays.
    if (!std::isfinite(mid) || std::fabs(mid) > kMaxEventDays - 2) return false;
    f->t0 = t0;
    // ET_UT gives seconds; the rest of the code works in days. One value serves the whole day.
    f->dT = ET_UT(static_cast<int32_t>(kJ2000Day), mid) / 86400.0;
    FastDateFrame(mid + f->dT, f->dT, f->R, &f->gastMid);
    return true;
}

// Builds the track; false when a position fails.
bool MakeTrack(const Target& tg, const Place& place, const DayFrame& frame, DayTrack* tr)
{
    const double t0 = frame.t0, mid = t0 + 0.5;
    const double* R = frame.R;
    tr->t0 = t0;
    tr->place = place;
    tr->dT = frame.dT;
    tr->gastMid = frame.gastMid;
    for (int i = 0; i < kNodes; ++i) {
        // Node times are kept in UT, while the position is asked for in ET by adding dT. Mixing
        // the two scales would shift the body along its path.
        double t = mid + kNodeSpan * (static_cast<double>(i) / (kNodes - 1) - 0.5);
        double g[3];
        // On failure the track is left partly filled, so the caller must not use it.
        if (!ApparentGeocentric(tg, t + tr->dT, g, nullptr)) return false;
        mprod(R, g, tr->node[i], 3, 3, 1);
        tr->nodeT[i] = t;
    }
    tr->radiusAu = 0.0;
    // Radii are looked up by a zero-based index, hence code - 1, and converted from kilometres to
    // AU. Other kinds of target stay points.
    if (tg.kind == 0) tr->radiusAu = GetPlanetRadius(tg.code - 1) / kAuKm;
    return true;
}

// Crossings of the altitude h0 (plus the semidiameter when withDisc) between
// the culminations, in [t0, t0 + 1).
void Crossings(const DayTrack& tr, const double* bounds, int nb, double h0, bool withDisc, double* up,
               double* down, double* upAz, double* downAz)
{
    // Zero when the upper limb touches h0. With h0 at -34' and a semidiameter of 16' the centre
    // must stand at -50'. The semidiameter is taken afresh at the instant tested.
    auto f = [&](double t) {
        double sd = 0;
        double h = tr.Altitude(t, withDisc ? &sd : nullptr);
        return h - (h0 - sd);
    };
    double fa = f(bounds[0]);
    for (int i = 0; i + 1 < nb; ++i) {
        double a = bounds[i], b = bounds[i + 1];
        double fb = f(b);
        // Zero counts as not below. If a crossing falls exactly on a bound, it is found in one of
        // the two neighbouring intervals and not in both.
        if ((fa < 0) != (fb < 0)) {
            // Between two culminations the altitude runs one way, so a sign change brackets one
            // root. The tolerance is 0.05 second.
            double t = BrentZero(f, a, b, fa, fb, 0.05 * kSecond);
            bool rising = fa < 0;
            double* slot = rising ? up : down;
            // Keeps the first crossing of its direction, so the slots must be NAN on entry. The
            // day is half open: an event at the next local midnight belongs to the next day.
            if (std::isnan(*slot) && t >= tr.t0 && t < tr.t0 + 1.0) {
                *slot = t;
                double az;
                tr.Altitude(t, nullptr, &az);
                if (rising && upAz) *upAz = az;
                if (!rising && downAz) *downAz = az;
            }
        }
        // The value at the right end is reused as the left end of the next interval, which saves
        // an evaluation.
        fa = fb;
    }
}

// Cuts the day at the culminations, then looks for rise, set and twilight in the pieces. Searching
// the uncut day by its ends would miss a rise and a set that both fall inside it, since the sign
// is the same at both ends.
Events DayEvents(const DayTrack& tr, bool twilight)
{
    Events ev;
    // Culminations: sign changes of sin(hour angle), sampled every 2 hours.
    double bounds[32];
    int nb = 0;
    bounds[nb++] = tr.t0;
    const int steps = 12;
    double sPrev, cPrev, tPrev = tr.t0;
    tr.HourAngle(tPrev, &sPrev, &cPrev);
    for (int k = 1; k <= steps; ++k) {
        double t = tr.t0 + static_cast<double>(k) / steps, s, c;
        tr.HourAngle(t, &s, &c);
        // The sine of the hour angle passes zero at the upper and at the lower culmination alike;
        // the cosine tells them apart below.
        if ((sPrev < 0) != (s < 0)) {
            auto g = [&](double x) {
                double ss, cc;
                tr.HourAngle(x, &ss, &cc);
                return ss;
            };
            double tc = BrentZero(g, tPrev, t, sPrev, s, 0.05 * kSecond);
            double ss, cc;
            tr.HourAngle(tc, &ss, &cc);
            // The ends of the day are bounds already, so a root on them is not added again. The
            // limit of 30 leaves room in the array for the closing bound.
            if (tc > tr.t0 && tc < tr.t0 + 1.0 && nb < 30) {
                bounds[nb++] = tc;
                // A positive cosine marks the upper culmination. The first one is reported as the
                // transit; a lower one serves just as a bound.
                if (cc > 0 && std::isnan(ev.transit)) {
                    ev.transit = tc;
                    ev.transitAlt = tr.Altitude(tc, nullptr, &ev.transitAz);
                }
            }
        }
        sPrev = s;
        cPrev = c;
        tPrev = t;
    }
    bounds[nb++] = tr.t0 + 1.0;
    const bool disc = tr.radiusAu > 0;
    Crossings(tr, bounds, nb, -kRefraction, disc, &ev.rise, &ev.set, &ev.riseAz, &ev.setAz);
    double sdMid = 0;
    double hMid = tr.Altitude(tr.t0 + 0.5, &sdMid);
    // Reported altitude of the centre, using the semidiameter at the middle of the day, whereas
    // Crossings uses the value at each tested instant.
    ev.h0 = -kRefraction - (disc ? sdMid : 0.0);
    // With neither event the body stays on one side of the limit, so its altitude at the middle of
    // the day is enough to choose between above and below.
    bool haveRise = !std::isnan(ev.rise), haveSet = !std::isnan(ev.set);
    if (haveRise && haveSet)
        ev.status = kRiseSetBoth;
    else if (haveRise)
        ev.status = kRiseSetRisesOnly;
    else if (haveSet)
        ev.status = kRiseSetSetsOnly;
    else
        ev.status = hMid > ev.h0 ? kRiseSetAbove : kRiseSetBelow;
    // The culminations do not depend on the altitude limit, so the same bounds serve. Upward
    // crossings are dawn, downward ones dusk.
    if (twilight) Crossings(tr, bounds, nb, kTwilight, false, &ev.dawn, &ev.dusk, nullptr, nullptr);
    return ev;
}

bool MakeTarget(int kind, int body, double ra, double dec, const void* orbitData, Target* tg)
{
    switch (kind) {
    case 0:
        // Body 3 is the Earth, where the observer stands, so it has no direction to compute.
        if (body < 1 || body > 46 || body == 3) return false;
        tg->kind = 0;
        tg->code = body;
        return true;
    case 1:
        if (!std::isfinite(ra) || !std::isfinite(dec)) return false;
        tg->kind = 1;
        tg->ra = ra;
        tg->dec = dec;
        return true;
    case 2:
    case 3: return TargetFromElements(orbitData, tg);
    case 4: {
        if (!orbitData) return false;
        const auto* rec = static_cast<const IntegrationRecord*>(orbitData);
        double p[3];
        // Copying the bytes does not require the field to be aligned for a double.
        std::memcpy(p, rec->m_position, sizeof p);
        // A zero vector is refused together with non-finite values, because no valid heliocentric
        // position can have no length.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || vmod(p, 3) <= 0) return false;
        tg->kind = 3;
        std::copy(p, p + 3, tg->helio);
        return true;
    }
    default: return false;
    }
}

// UT of local 0:00 of a calendar date, days from J2000; false when the date
// is refused or out of range.
bool LocalMidnight(int year, int month, int day, double zoneHours, double* t0)
{
    // The date is first read as if its 0:00 were UT, then moved back by the zone, positive to the
    // east. For zone +3 the result is 0.125 day earlier, 21:00 UT of the previous date.
    int32_t jday;
    double frac;
    if (!std::isfinite(zoneHours) || std::fabs(zoneHours) > 48.0) return false;
    if (dj(&jday, &frac, static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day), 0, 0,
           0.0) != 1)
        return false;
    *t0 = (static_cast<double>(jday) - kJ2000Day) + frac - zoneHours / 24.0;
    return std::fabs(*t0) < kMaxEventDays - 2;
}

void NoEvent(RisingEventTime* e)
{
    // The marker sits in the hour; the other fields are zero, so a reader must test the hour
    // first.
    e->year = e->month = e->day = e->minute = 0;
    e->hour = kRisingNoEvent;
}

// Local date and time of a UT instant, rounded to the minute.
void LocalTime(double tUT, double zoneHours, RisingEventTime* e)
{
    if (std::isnan(tUT)) return NoEvent(e);
    int16_t y, m, d, h, mi;
    double sec;
    // Half a minute is added and the seconds are then dropped. 12:34:40 becomes 12:35, and
    // 23:59:40 becomes 0:00 of the next date, which is why the date is stored from this same
    // conversion.
    double local = tUT + zoneHours / 24.0 + 30.0 * kSecond;
    if (jd(static_cast<int32_t>(kJ2000Day), local, &y, &m, &d, nullptr, &h, &mi, &sec) != 1) return NoEvent(e);
    e->year = y;
    e->month = m;
    e->day = d;
    e->hour = h;
    e->minute = mi;
}

void ErrorRecord(RisingRecord* out, double zoneHours)
{
    // Run before the input checks in rising, so that an early return leaves a complete record with
    // its "no event" marks.
    std::memset(out, 0, sizeof *out);
    // Zero would be a valid fraction, an event exactly at local midnight, so absence is -1.
    out->riseFraction = out->setFraction = out->dawnFraction = out->duskFraction = -1.0;
    out->transitFraction = kRisingNoTransitFraction;
    out->transitAzimuth = kRisingNoTransitAzimuth;
    out->zoneHours = std::isfinite(zoneHours) ? zoneHours : 0.0;
    NoEvent(&out->rise);
    NoEvent(&out->transit);
    NoEvent(&out->set);
    NoEvent(&out->dawn);
    NoEvent(&out->dusk);
    out->magnitude = 99.0;
    out->status = kRiseSetError;
}

// Brightness and geometry of the target at UT t, into the record. An asteroid's
// brightness and size come from its description (objectKind 2).
void Physical(const Target& tg, int objectKind, const void* orbitData, double t, double dT, RisingRecord* out)
{
    double g[3], helio[3], sun[3], moon[3];
    Target sunT, moonT;
    sunT.code = 11;
    moonT.code = 10;
    // If one of the three positions fails, the record keeps the values ErrorRecord gave it, such
    // as magnitude 99.
    if (!ApparentGeocentric(tg, t + dT, g, helio) || !ApparentGeocentric(sunT, t + dT, sun, nullptr) ||
        !ApparentGeocentric(moonT, t + dT, moon, nullptr))
        return;
    // A body's angle to itself is set to 0 directly, without computing it from two equal vectors.
    out->elongation = (tg.kind == 0 && tg.code == 11) ? 0.0 : VectorsAngle(0, g, sun);
    out->moonAngle = (tg.kind == 0 && tg.code == 10) ? 0.0 : VectorsAngle(0, g, moon);
    if (tg.kind == 1) return;  // distance, size and brightness are the catalogue's
    double d = vmod(g, 3);
    out->distance = d;
    double radius = tg.kind == 0 ? GetPlanetRadius(tg.code - 1) / kAuKm : 0.0;
    // Full angular diameter seen from the Earth's centre, as g is geocentric.
    out->diameter = radius > 0 ? 2.0 * std::asin(std::min(1.0, radius / d)) : 0.0;
    double phaseAngle = 0, illuminated = 1;
    if (tg.kind == 0) {
        out->magnitude = star_magnitude(tg.code, g, d, helio, vmod(helio, 3), &phaseAngle, &illuminated);
    } else {
        // Both vectors end at the body, one from the Earth and one from the Sun, so the angle
        // between them equals the Sun-body-Earth angle.
        phaseAngle = VectorsAngle(0, g, helio);
        // Lit share of the disc: phase angle 0 gives 1, 90 degrees gives 0.5 and 180 degrees gives
        // 0.
        illuminated = 0.5 * (1.0 + std::cos(phaseAngle));
        if (objectKind == 2 && orbitData) {
            double magnitude = 99.0, diameter = 0.0;
            SmallBodyBrightness(2, orbitData, d, vmod(helio, 3), phaseAngle, &magnitude, &diameter);
            out->magnitude = magnitude;
            out->diameter = diameter;
        }
    }
    out->phaseAngle = phaseAngle;
    out->illuminated = illuminated;
    // Whole per cent, rounded: 0.456 is stored as 46.
    out->phase = static_cast<int16_t>(std::lround(100.0 * illuminated));
}

}  // namespace

// Fills the record with error values, checks the input, builds the day's track and copies the
// events out. The status is written last, so a return on the way leaves kRiseSetError in the
// record.
int16_t rising(RisingInput in, const void* orbitData, RisingRecord* out)
{
    if (!out) return kRiseSetError;
    ErrorRecord(out, in.zoneHours);
    Target tg;
    double t0;
    // The order matters: MakeTarget and LocalMidnight fill tg and t0 inside this condition, and
    // the code below may use them because both succeeded.
    if (in.observerBody != 3 || !std::isfinite(in.latitude) || !std::isfinite(in.longitude) ||
        !std::isfinite(in.height) || !MakeTarget(in.objectKind, in.objectBody, in.rightAscension,
                                                 in.declination, orbitData, &tg) ||
        !LocalMidnight(in.year, in.month, in.day, in.zoneHours, &t0))
        return kRiseSetError;
    // A latitude rounded just past the pole, such as 1.5707964, is brought back to pi/2, so its
    // cosine does not turn negative and reverse east.
    Place place = MakePlace(std::clamp(double(in.latitude), -kPi / 2, kPi / 2), in.longitude, in.height);
    DayTrack tr;
    DayFrame frame;
    if (!MakeFrame(t0, &frame) || !MakeTrack(tg, place, frame, &tr)) return kRiseSetError;
    const bool sun = tg.kind == 0 && tg.code == 11;
    Events ev = DayEvents(tr, sun);
    out->dayUT = static_cast<int32_t>(kJ2000Day);
    {
        int32_t day = out->dayUT;
        // t0 can be thousands of days from J2000; adjust_JD carries the whole days over into the
        // day number.
        double fraction = t0;
        adjust_JD(&day, &fraction);
        out->dayUT = day;
        out->fractionUT = fraction;
    }
    out->horizonAltitude = ev.h0;
    // Fractions count from local midnight, so a real event lies from 0 up to but not including 1.
    auto frac = [&](double t) { return std::isnan(t) ? -1.0 : t - t0; };
    out->riseFraction = frac(ev.rise);
    out->setFraction = frac(ev.set);
    if (sun) {
        out->dawnFraction = frac(ev.dawn);
        out->duskFraction = frac(ev.dusk);
        LocalTime(ev.dawn, in.zoneHours, &out->dawn);
        LocalTime(ev.dusk, in.zoneHours, &out->dusk);
    }
    LocalTime(ev.rise, in.zoneHours, &out->rise);
    LocalTime(ev.set, in.zoneHours, &out->set);
    // Without a transit the special fraction and azimuth from ErrorRecord stay in place.
    if (!std::isnan(ev.transit)) {
        out->transitFraction = ev.transit - t0;
        out->transitAzimuth = ev.transitAz;
        out->transitAltitude = ev.transitAlt;
        LocalTime(ev.transit, in.zoneHours, &out->transit);
    }
    out->riseAzimuth = ev.riseAz;
    out->setAzimuth = ev.setAz;
    double g[3];
    // The middle of the day is itself a node. The coordinates are geocentric, for the true equator
    // of date.
    tr.GeoAt(t0 + 0.5, g);
    double s[3];
    psf(g, 0.0, s);
    out->rightAscension = s[1];
    out->declination = s[2];
    // The brightness and geometry at the instant the input names (ephemeris time), so
    // that a day's values agree with a table row of the same date; else at local noon.
    double physical = t0 + 0.5;
    int32_t instantDay;
    double instantFraction;
    // An hour or minute outside these ranges is not an error; it selects local noon.
    if (in.hour >= 0 && in.hour <= 24 && in.minute >= 0 && in.minute <= 59 &&
        dj(&instantDay, &instantFraction, in.year, in.month, in.day, in.hour, in.minute, 0.0) == 1) {
        const double tt = (static_cast<double>(instantDay) - kJ2000Day) + instantFraction;
        // The instant is in ephemeris time, so dT is taken off here and Physical adds it back. The
        // zone plays no part.
        if (std::fabs(tt) < kMaxEventDays - 2) physical = tt - tr.dT;
    }
    Physical(tg, in.objectKind, orbitData, physical, tr.dT, out);
    out->status = ev.status;
    return ev.status;
}

// Returns 0 with a zeroed record when the input or a position fails, otherwise 1. The Sun's track
// gives the dark period and the object's track its own events, both for the same local day.
int visibility(VisibilityRequest rq, int, VisibilityResult* out)
{
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    Target tg;
    int32_t jday;
    double frac;
    if (rq.observerBody != 3 || !std::isfinite(rq.latitude) || !std::isfinite(rq.longitude) ||
        !std::isfinite(rq.height) || !std::isfinite(rq.zoneHours) || std::fabs(rq.zoneHours) > 48.0 ||
        !MakeTarget(rq.objectClass == 1 ? 1 : 0, rq.objectNumber, rq.rightAscension, rq.declination, nullptr, &tg) ||
        dj(&jday, &frac, rq.year, rq.month, rq.day, rq.hour, rq.minute, 0.0) != 1)
        return 0;
    // The local day that holds the request's instant.
    double local = (static_cast<double>(jday) - kJ2000Day) + frac + rq.zoneHours / 24.0 + 0.5;
    // Days from J2000 begin at noon, hence the half day. For an instant of 0.8 and zone +3, local
    // is 1.425, its floor is 1 and t0 is 0.375: 21:00 UT, or 0:00 local.
    double t0 = std::floor(local) - 0.5 - rq.zoneHours / 24.0;
    // Written as a negated comparison so that NaN is refused too.
    if (!(std::fabs(t0) < kMaxEventDays - 2)) return 0;
    Place place = MakePlace(std::clamp(double(rq.latitude), -kPi / 2, kPi / 2), rq.longitude, rq.height);
    DayTrack sunTrack, objTrack;
    Target sunT;
    sunT.code = 11;
    DayFrame frame;
    if (!MakeFrame(t0, &frame) || !MakeTrack(sunT, place, frame, &sunTrack) || !MakeTrack(tg, place, frame, &objTrack))
        return 0;
    Events sun = DayEvents(sunTrack, true);
    Events obj = DayEvents(objTrack, false);
    auto put = [](double t, K32Time* k) {
        // A missing event leaves the zeros set by memset.
        if (std::isnan(t)) return;
        // The record is packed: its fields are normalised through locals, never addressed.
        int32_t day = static_cast<int32_t>(kJ2000Day);
        double fraction = t;
        adjust_JD(&day, &fraction);
        k->day = day;
        k->fraction = fraction;
    };
    // Darkness: does the Sun go below -18 degrees, or ever come above it?
    double hLow = std::min(sunTrack.Altitude(t0), sunTrack.Altitude(t0 + 1.0));
    double hHigh = std::isnan(sun.transit) ? sunTrack.Altitude(t0 + 0.5) : sun.transitAlt;
    int16_t darkness = 0;
    if (std::isnan(sun.dawn) && std::isnan(sun.dusk)) {
        // Check the lower culmination too (it may fall inside the day).
        double lowest = hLow;
        // Hourly samples between the two midnights; together with the end values they approximate
        // the Sun's lowest altitude.
        for (int k = 1; k < 24; ++k) lowest = std::min(lowest, sunTrack.Altitude(t0 + k / 24.0));
        // 1 means the Sun stays above -18 degrees, -1 that it stays below, and 0 that neither
        // holds.
        darkness = lowest > kTwilight ? 1 : (hHigh < kTwilight ? -1 : 0);
    }
    // Missing limits: the Sun's lower transit (no dark period) or its upper one.
    double noon = std::isnan(sun.transit) ? t0 + 0.5 : sun.transit;
    double midnight = noon + 0.5;
    double dawn = sun.dawn, dusk = sun.dusk;
    // When it is dark all day both limits fall on noon. Otherwise a missing limit falls on the
    // lower transit, half a day after noon; with both missing the dark period shrinks to nothing.
    if (std::isnan(dawn)) dawn = darkness == -1 ? noon : midnight;
    if (std::isnan(dusk)) dusk = darkness == -1 ? noon : midnight;
    put(dawn, &out->morningLimit);
    put(dusk, &out->eveningLimit);
    put(sun.rise, &out->sunRise);
    put(sun.set, &out->sunSet);
    put(obj.rise, &out->rise);
    put(obj.transit, &out->transit);
    put(obj.set, &out->set);
    out->transitAltitude = obj.transitAlt;
    out->riseAzimuth = obj.riseAz;
    out->setAzimuth = obj.setAz;
    // A target given by coordinates has no distance here, so distance and size stay 0.
    if (tg.kind == 0) {
        double g[3];
        objTrack.GeoAt(t0 + 0.5, g);
        double d = vmod(g, 3);
        out->distance = d;
        double radius = GetPlanetRadius(tg.code - 1) / kAuKm;
        out->angularSize = radius > 0 ? 2.0 * std::asin(std::min(1.0, radius / d)) : 0.0;
    }
    int16_t status = 0;
    // A body that rises without setting counts as above, one that sets without rising as below; 0
    // is left for a day with both events.
    if (obj.status == kRiseSetAbove || obj.status == kRiseSetRisesOnly) status = 1;
    if (obj.status == kRiseSetBelow || obj.status == kRiseSetSetsOnly) status = -1;
    // For this number the status comes from the darkness instead: 1 becomes -1 and the reverse.
    if (rq.objectClass == 1 && rq.objectNumber == 999) status = static_cast<int16_t>(-darkness);
    out->objectStatus = status;
    out->darknessStatus = darkness;
    return 1;
}

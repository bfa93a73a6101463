#include "reports/visibility/visibilitycompute.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "ephemeris/k32_apparent.h"
#include "ephemeris/kosmil32_integr.h"
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>

namespace {

float ReadFloat(const void* record, size_t offset)
{
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// The heliocentric position of a comet from the elements of its description record.
void CometPosition(const void* record, int32_t day, double fraction, double pos[3])
{
    OrbitalElements el{};
    el.q = ReadFloat(record, 4);
    el.e = ReadFloat(record, 12);
    el.i = ReadFloat(record, 8);
    el.node = ReadFloat(record, 20);
    el.peri = ReadFloat(record, 16);
    el.n = ReadFloat(record, 24);
    el.M = ReadFloat(record, 0);
    std::memcpy(&el.epochDay, static_cast<const uint8_t*>(record) + 28, 4);
    std::memcpy(&el.epochFraction, static_cast<const uint8_t*>(record) + 32, 8);
    double vel[3];
    kepler(2, GetPlanetGravity(10), day, fraction, el, pos, vel);
}

void SetTime(RisingEventTime& t, int hour, int minute)
{
    t.hour = int16_t(hour);
    t.minute = int16_t(minute);
}

bool IsTime(const RisingEventTime& t, int hour, int minute) { return t.hour == hour && t.minute == minute; }

// The library's number of the request's object: its index + 1. The number must not be 0,
// which leaves the Sun's own input in place and reports the Sun's days as the object's,
// and an index a statement may give can make no 16-bit number: both become kNoBody, a
// number the library knows no body by, never a wrapped one that could name another body.
// A comet or asteroid is taken from its elements whatever its number.
constexpr int16_t kNoBody = INT16_MIN;

int16_t ObjectBodyNumber(int32_t index)
{
    const int64_t number = int64_t(index) + 1;
    return number != 0 && number > INT16_MIN && number <= INT16_MAX ? int16_t(number) : kNoBody;
}

}  // namespace

void FixedPlaceOfDateToJ2000(int32_t day, double fraction, double& ra, double& dec)
{
    double R[9], E[3], Ev[3];
    if (!std::isfinite(ra) || !std::isfinite(dec) ||
        reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, R, nullptr, nullptr, nullptr,
                         nullptr) != 1 ||
        PlanetEphemeris(day, fraction, 3, 2, E, Ev) != 1)
        return;
    const double u[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    // Back from the equator of the date: R is a rotation.
    double seen[3];
    for (int i = 0; i < 3; ++i)
        seen[i] = R[i] * u[0] + R[3 + i] * u[1] + R[6 + i] * u[2];
    // The direction that the aberration moves onto `seen` (each step shrinks the error
    // by the aberration's own size, 1e-4).
    double w[3] = {seen[0], seen[1], seen[2]};
    for (int step = 0; step < 4; ++step) {
        double moved[3];
        k32::Aberrate(w, E, Ev, moved);
        const double m = vmod(moved, 3);
        for (int i = 0; i < 3; ++i)
            w[i] += seen[i] - moved[i] / m;
        const double n = vmod(w, 3);
        for (double& x : w)
            x /= n;
    }
    ra = std::atan2(w[1], w[0]);
    if (ra < 0)
        ra += kTwoPi;
    dec = std::asin(std::fmax(-1.0, std::fmin(1.0, w[2])));
}

bool HasNoTransit(const RisingRecord& r, double azimuthTolerance)
{
    return std::fabs(r.transitFraction - kRisingNoTransitFraction) < 1e-13 ||
           std::fabs(r.transitAzimuth - kRisingNoTransitAzimuth) < azimuthTolerance;
}

int VisibilityRowCount(int period)
{
    static const int kRows[4] = {368, 92, 32, 12};
    return period >= 0 && period < 4 ? kRows[period] : 12;
}

RisingInput MakeRisingTemplate(const ReportObjectDescriptor& req, VisibilityExtras* extras)
{
    RisingInput in{};
    in.observerKind = req.observerKind;
    in.observerBody = req.observerBody;
    in.objectKind = req.kind;
    in.objectBody = ObjectBodyNumber(req.index);
    in.flags = 1;
    in.zoneHours = req.zoneHours;
    in.latitude = std::fmax(-kHalfPiRounded, std::fmin(kHalfPiRounded, req.latitude));
    in.longitude = req.longitude;
    in.height = req.height;
    in.rightAscension = req.rightAscension;
    in.declination = req.declination;
    if (extras) {
        *extras = VisibilityExtras{};
        extras->objectBody = ObjectBodyNumber(req.index);
        extras->objectKind = req.kind;
        extras->moonBody = 10;
        extras->moonKind = 0;
        extras->objectRightAscension = req.rightAscension;
        extras->objectDeclination = req.declination;
    }
    return in;
}

int16_t ComputeRising(RisingInput in, const VisibilityExtras& extras, const void* orbitData, VisibilityRow* row)
{
    in.objectKind = 0;
    in.objectBody = 11;
    row->sunStatus = rising(in, orbitData, &row->sun);
    struct Body {
        int16_t body, kind;
        double ra, dec;
        RisingRecord* record;
        int16_t* status;
    } const bodies[2] = {
        {extras.objectBody, extras.objectKind, extras.objectRightAscension, extras.objectDeclination, &row->object,
         &row->objectStatus},
        {extras.moonBody, extras.moonKind, extras.moonRightAscension, extras.moonDeclination, &row->moon,
         &row->moonStatus},
    };
    for (const Body& b : bodies) {
        if (b.body != 0 || b.kind == 1) {
            in.objectKind = b.kind;
            in.objectBody = b.body;
            if (b.kind == 1) {
                in.rightAscension = b.ra;
                in.declination = b.dec;
            }
        }
        *b.status = rising(in, orbitData, b.record);
    }
    return row->moonStatus;
}

int ComputeDay(const ReportObjectDescriptor& req, int day, RisingInput in, const VisibilityExtras& extras,
               const double observer[3], VisibilityRow* row)
{
    // The report's own copy of the integration: advancing it leaves the sky's alone.
    auto* integration = req.kind == 4 ? static_cast<IntegrationRecord*>(const_cast<void*>(req.orbitData)) : nullptr;
    if (integration) {
        const int32_t target = req.timeJD + day;
        std::memcpy(reinterpret_cast<uint8_t*>(integration) + offsetof(IntegrationRecord, m_targetDay), &target,
                    sizeof target);
        std::memcpy(reinterpret_cast<uint8_t*>(integration) + offsetof(IntegrationRecord, m_targetFraction),
                    &req.timeFraction, sizeof req.timeFraction);
        Integr(integration);
    }
    ComputeRising(in, extras, req.orbitData, row);
    RisingRecord& o = row->object;
    if (req.index == 10 && req.objectType == OBJ_BODY)
        o.phase = 100;
    switch (req.objectType) {
    case OBJ_DEEPSKY:
    case OBJ_STAR:
    case OBJ_CONSTELLATION:
        o.magnitude = req.magnitude;
        o.diameter = req.diameter;
        o.distance = req.distance;
        break;
    case OBJ_SPACECRAFT:
        o.magnitude = req.magnitude;
        o.diameter = req.diameter;
        break;
    case OBJ_COMET: {
        double pos[3] = {0, 0, 0};
        double h = req.magnitude, k = req.slope, nucleus = req.nucleusMagnitude;
        if (integration) {
            std::memcpy(pos, reinterpret_cast<const uint8_t*>(integration) + offsetof(IntegrationRecord, m_position),
                        sizeof pos);
        } else if (req.orbitData) {
            CometPosition(req.orbitData, req.timeJD + day, req.timeFraction, pos);
            h = ReadFloat(req.orbitData, k32::kCometDescriptionH);
            k = ReadFloat(req.orbitData, k32::kCometDescriptionK);
            nucleus = ReadFloat(req.orbitData, k32::kCometDescriptionNucleusH);
        } else {
            break;
        }
        const double r = vmod(pos, 3);
        if (r > 0 && o.distance > 0)
            o.magnitude = k32::CometMagnitude(h, k, nucleus, o.distance, r);
        break;
    }
    case OBJ_ASTEROID:
        if (integration) {
            double r[3], d[3];
            std::memcpy(r, reinterpret_cast<const uint8_t*>(integration) + offsetof(IntegrationRecord, m_position),
                        sizeof r);
            for (int k = 0; k < 3; ++k)
                d[k] = r[k] - observer[k];
            const float alpha = float(VectorsAngle(0, d, r));
            const double t = std::tan(alpha / 2.0);
            const double phi1 = std::exp(-3.33 * SafePow(t, 0.63));
            const double phi2 = std::exp(-1.87 * SafePow(t, 1.22));
            const double g = req.slope;
            const double rr = vmod(r, 3), dd = vmod(d, 3);
            if (rr > 0 && dd > 0)
                o.magnitude = req.magnitude + 5.0 * std::log10(rr * dd) - 2.5 * std::log10((1 - g) * phi1 + g * phi2);
            if (o.distance > 0)
                o.diameter = req.diameterKm / (o.distance * kAuKm);
        }
        break;
    default:
        break;
    }
    return 1;
}

void RepairWithPreviousDay(VisibilityRow& cur, VisibilityRow& prev, std::vector<VisibilityRow>& rows)
{
    RisingRecord& o = cur.object;
    if (cur.objectStatus == kRisesAndSets) {
        if (o.rise.day > o.transit.day && IsTime(o.rise, 0, 0))
            SetTime(o.rise, 23, 59);
        if (IsTime(o.set, 24, 0))
            SetTime(o.set, 23, 59);
    }
    if (cur.objectStatus == kRisesOnly && prev.objectStatus == kRisesAndSets && prev.object.set.hour >= 22)
        SetTime(o.set, 23, 59);
    if (cur.objectStatus == kSetsOnly && prev.objectStatus == kRisesAndSets && prev.object.rise.hour >= 22)
        SetTime(o.rise, 23, 59);
    if (prev.sunStatus == kAboveAllDay && cur.sunStatus == kRisesAndSets)
        cur.sunStatus = kSetsOnly;
    if (prev.sunStatus == kRisesAndSets && cur.sunStatus == kAboveAllDay) {
        prev.sunStatus = kRisesOnly;
        if (!rows.empty())
            rows.back() = prev;
    }
    if (prev.objectStatus == kAboveAllDay && cur.objectStatus == kRisesAndSets && o.rise.hour < o.set.hour) {
        o.rise.hour = kRisingNoEvent;
        cur.objectStatus = kSetsOnly;
    }
    if (prev.objectStatus == kBelowAllDay && cur.objectStatus == kSetsOnly) {
        o.set.hour = kRisingNoEvent;
        cur.objectStatus = kBelowAllDay;
    }
    if (prev.objectStatus == kBelowAllDay && cur.objectStatus == kRisesAndSets && o.set.hour < o.rise.hour) {
        o.set.hour = kRisingNoEvent;
        cur.objectStatus = kRisesOnly;
    }
    if (prev.objectStatus == kRisesAndSets && cur.objectStatus == kAboveAllDay) {
        prev.objectStatus = kRisesOnly;
        if (!rows.empty())
            rows.back() = prev;
    }
    if (prev.objectStatus == kRisesOnly && cur.objectStatus == kRisesOnly)
        cur.objectStatus = kAboveAllDay;
}

void ComputeVisibilityRows(const ReportObjectDescriptor& req, int n, const VisibilityHooks& hooks,
                           std::vector<VisibilityRow>& rows)
{
    rows.clear();
    rows.reserve(size_t(n));
    VisibilityExtras extras;
    RisingInput in = MakeRisingTemplate(req, &extras);
    VisibilityRow current{}, previous{};
    for (int i = 0; i < n; ++i) {
        for (RisingEventTime* t : {&current.sun.rise, &current.sun.transit, &current.sun.set, &current.sun.dawn,
                                   &current.sun.dusk, &current.object.rise, &current.object.transit,
                                   &current.object.set})
            t->hour = kRisingNoEvent;
        int32_t day = req.timeJD + i;
        double fraction = req.timeFraction;
        int16_t y = 0, m = 0, d = 0, h = 0, mi = 0;
        double s = 0;
        jd(day, fraction, &y, &m, &d, nullptr, &h, &mi, &s);
        int minute = int(round_double(mi + s / 60.0));
        if (minute == 60) {
            minute = 0;
            if (++h == 24) {
                int32_t nd;
                double nf;
                dj(&nd, &nf, y, m, d, 24, 0, 0.0);
                jd(nd, nf, &y, &m, &d, nullptr, &h, &mi, &s);
                minute = int(round_double(mi + s / 60.0));
            }
        }
        in.year = y;
        in.month = m;
        in.day = d;
        in.hour = h;
        in.minute = int16_t(minute);
        if (hooks.beforeDay)
            hooks.beforeDay();
        in.zoneHours = hooks.utcOffsetAt ? hooks.utcOffsetAt(day, 1.0) : req.zoneHours;
        double observer[3] = {0, 0, 0};
        if (hooks.observerPosition)
            hooks.observerPosition(observer);
        ComputeDay(req, i, in, extras, observer, &current);
        if (!rows.empty())
            RepairWithPreviousDay(current, previous, rows);
        rows.push_back(current);
        previous = current;
        if (hooks.rowAdded)
            hooks.rowAdded(i, n);
    }
}

void ReportDayDate(int32_t day, double fraction, int i, int16_t& year, int16_t& month, int16_t& dayOfMonth)
{
    year = month = dayOfMonth = 0;
    jd(day + i, fraction, &year, &month, &dayOfMonth, nullptr, nullptr, nullptr, nullptr);
}

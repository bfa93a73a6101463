#include "reports/ephemerides/ephemtable.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/bodyframe.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/geomephem.h"
#include "sky/comets.h"
#include "sky/kepler.h"
#include "sky/smallbody_file.h"
#include <cmath>
#include <cstring>

namespace {

// Julian days an orbit event may fall on; others are listed as not defined.
constexpr double kFirstEventDay = 216;
constexpr double kLastEventDay = 5373335;
constexpr int kEarth = 2, kMoon = 9, kSun = 10;

// The vectors may be fields of packed records: read and write through copies.
void Subtract(const double a[3], const double b[3], double out[3])
{
    double x[3], y[3];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    for (int i = 0; i < 3; ++i)
        x[i] -= y[i];
    std::memcpy(out, x, sizeof x);
}

bool IsSmallBody(int32_t type)
{
    return type == OBJ_COMET || type == OBJ_ASTEROID || type == OBJ_SPACECRAFT;
}

// The bodies whose elongation goes through conjunctions and greatest elongations:
// Mercury, Venus and the moons of the planets.
bool IsInnerBody(const EphemerisSubject& s)
{
    return s.objectType == OBJ_BODY && (s.objectIndex < 2 || s.objectIndex > 10);
}

// Mars to Pluto, the Moon and the asteroids: conjunctions, oppositions, quadratures.
bool IsOuterBody(const EphemerisSubject& s)
{
    return (s.objectType == OBJ_BODY && s.objectIndex >= 3 && s.objectIndex <= 9) || s.objectType == OBJ_ASTEROID;
}

// The tilt of a body towards the Earth: the body-centric latitude of the Earth over the
// body's equator (for Saturn the tilt of its rings), in degrees, north positive. The pole
// comes from the body's frame of the date (ephemeris time day + fraction); geocentric is
// the direction in which the body is seen, J2000 equator.
double ObserverLatitude(int index, int32_t day, double fraction, const double geocentric[3])
{
    double g[3];
    std::memcpy(g, geocentric, sizeof g);
    const double n = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (!(n > 0) || !std::isfinite(n))
        return 0;
    Matrix3 frame;
    BodyFrameMatrix(0, index + 1, day, fraction - ET_UT(day, fraction) / 86400.0, frame);
    const Matrix3 p = GeomPrecession(2451545, 0.0, day, fraction);
    // The line of sight in the mean equator of the date, where the frame's pole is given.
    const double d[3] = {p.m00 * g[0] + p.m01 * g[1] + p.m02 * g[2], p.m10 * g[0] + p.m11 * g[1] + p.m12 * g[2],
                         p.m20 * g[0] + p.m21 * g[1] + p.m22 * g[2]};
    // From the body the Earth lies against the line of sight.
    const double s = -(frame.m02 * d[0] + frame.m12 * d[1] + frame.m22 * d[2]) / n;
    return std::asin(std::fmax(-1.0, std::fmin(1.0, s))) * kRadToDegRounded;
}

// The period of a table of `days` rows: from its first row to its last. Every event the
// rows reveal (a turning point, a crossing, the closest approach) is listed only when its
// instant, in days from the start, lies here; the priming rows before the start only
// give the first row its differences.
bool WithinPeriod(double offset, int days)
{
    return offset >= 0 && offset <= days - 1;
}

float FloatAt(const void* record, size_t offset)
{
    float f;
    std::memcpy(&f, static_cast<const uint8_t*>(record) + offset, sizeof f);
    return f;
}

}  // namespace

void EphemerisTable::Clear()
{
    m_rows.clear();
    for (auto& e : m_events)
        e.clear();
}

int EphemerisTable::ElongationSide(const EphemerisRow& row)
{
    double c[3];
    vprod(row.sunGeocentric, row.body.helioPosition, c);
    return -c[2] >= 0 ? 1 : -1;
}

int EphemerisTable::ComputeRow(const EphemerisSubject& s, EphemerisRow* row)
{
    double matrix[3][3];
    InitTransformationMatrix(0, 0, 0, 0, matrix, &m_request);
    std::memset(m_request.compute, 0, sizeof m_request.compute);
    std::memset(m_request.second, 0, sizeof m_request.second);
    std::memset(row, 0, sizeof *row);
    const bool smallBody = IsSmallBody(s.objectType);
    if (smallBody) {
        m_request.second[kEarth] = 1;
        m_request.compute[kMoon] = m_request.compute[kSun] = m_request.compute[kEarth] = 1;
        planets_server(m_request, m_bodies);
    }
    switch (s.source) {
    case EphemerisSource::Comet:
        asteroids_server(3, m_request, s.description, &row->body);
        break;
    case EphemerisSource::Asteroid:
        asteroids_server(2, m_request, s.description, &row->body);
        break;
    case EphemerisSource::Body: {
        const int index = s.objectIndex;
        if (index >= 0 && index < 46) {
            m_request.compute[index] = m_request.second[index] = 1;
            m_request.compute[kEarth] = m_request.second[kEarth] = 1;
            planets_server(m_request, m_bodies);
            row->body = m_bodies[index];
        }
        for (int i = 0; i < 3; ++i)
            row->body.velocity[i] -= m_bodies[kEarth].velocity[i];
        break;
    }
    case EphemerisSource::Integrated:
        if (s.context) {
            int32_t day = m_request.day;
            double fraction = m_request.fraction;
            adjust_JD(&day, &fraction);
            s.context->m_targetDay = day;
            s.context->m_targetFraction = fraction;
            Integr(s.context);
            UserObjectServer(m_request, s.context, &row->body);
        }
        break;
    }
    if (smallBody) {
        EphemerisBodyRecord& b = row->body;
        b.moonAngle = VectorsAngle(0, m_bodies[kMoon].geocentric, b.geocentric);
        b.elongation = VectorsAngle(0, m_bodies[kSun].geocentric, b.geocentric);
        b.phaseAngle = VectorsAngle(0, b.helioRetarded, b.geocentric);
        Subtract(b.helioVelocity, m_bodies[kEarth].helioVelocity, b.velocity);
        Subtract(b.helioPosition, m_bodies[kEarth].helioPosition, b.geocentric);
    }
    row->moonIlluminated = m_bodies[kMoon].illuminated;
    if (s.objectType == OBJ_BODY)
        row->tilt = ObserverLatitude(s.objectIndex, m_request.day, m_request.fraction, row->body.geocentric);
    for (int i = 0; i < 3; ++i)
        row->sunGeocentric[i] = -m_bodies[kEarth].helioPosition[i];
    return 1;
}

void EphemerisTable::AddEvent(int group, double offset, double value, EphemerisTableListener* listener)
{
    m_events[group - 1].push_back(OrbitEvent{float(offset), float(value)});
    if (listener)
        listener->EventAdded(group);
}

double EphemerisTable::UndefinedOrOffset(double offset) const
{
    const double start = m_startJD + m_startFraction;
    const double at = start + offset;
    return at > kLastEventDay || at < kFirstEventDay || !std::isfinite(at) ? -start : offset;
}

void EphemerisTable::Compute(const EphemerisSubject& s, int32_t startJD, double startFraction, int days,
                             EphemerisTableListener* listener)
{
    Clear();
    m_startJD = startJD;
    m_startFraction = startFraction;
    std::memset(&m_request, 0, sizeof m_request);
    m_request.epochDay = 2451545;
    m_request.observerBody = 3;
    m_request.longitude = s.observer[0];
    m_request.latitude = s.observer[1];
    m_request.distance = s.observer[2];
    static constexpr int16_t kOptions[8] = {1, 0, 1, 1, 0, 0, 1, 1};
    std::memcpy(m_request.options, kOptions, sizeof kOptions);

    double prevElongation = 0, prevDifference = 0, prevRate = 0;
    // The closest approach within the period: the smallest distance of the rows and of
    // the minima found between them, and its offset in days from the start.
    double smallest = 1e10;
    double smallestOffset = 0;
    m_rows.reserve(size_t(days > 0 ? days : 0));

    // Two priming rows before the start give the first row its differences, and one after
    // the last row shows a turning point in the period's last half day; none is kept.
    for (int j = -2; j <= days; ++j) {
        EphemerisRow row;
        m_request.day = m_startJD;
        m_request.fraction = m_startFraction + j;
        ComputeRow(s, &row);
        EphemerisBodyRecord& b = row.body;

        if (s.source == EphemerisSource::Integrated && s.objectType == OBJ_ASTEROID && s.context && s.description) {
            // H-G magnitude of the integrated asteroid.
            const double h[3] = {s.context->m_position[0], s.context->m_position[1], s.context->m_position[2]};
            const double beta = VectorsAngle(0, b.geocentric, h);
            const double delta = vmod(b.geocentric), r = vmod(h);
            const double t = std::tan(beta / 2);
            const double phi1 = std::exp(-3.33 * SafePow(t, 0.63));
            const double phi2 = std::exp(-1.87 * SafePow(t, 1.22));
            const double H = FloatAt(s.description, offsetof(AsteroidDescription, H));
            const double G = FloatAt(s.description, offsetof(AsteroidDescription, G));
            b.magnitude = H + 5 * std::log10(r * delta) - 2.5 * std::log10((1 - G) * phi1 + G * phi2);
            b.diameter = FloatAt(s.description, offsetof(AsteroidDescription, diameter)) / (b.distance * kAuKm);
        }
        if (s.objectType == OBJ_COMET && s.description) {
            CometDescription d;
            std::memcpy(&d, s.description, sizeof d);
            b.magnitude = CometMagnitudeOf(CometBrightnessOfDescription(d), b.distance, vmod(b.helioPosition));
        }
        const double rate = b.distance > 0 ? svprod(b.geocentric, b.velocity) / b.distance : 0;
        const double difference = b.elongation - prevElongation;

        if (j >= 0) {
            if (j < days) {
                m_rows.push_back(row);
                if (listener)
                    listener->RowAdded(int(m_rows.size()) - 1);
            }
            // The distance passed a minimum since the last row: one row in between.
            const double f =
                prevRate * rate < 0 && rate > 0 ? std::fabs(rate) / (std::fabs(rate) + std::fabs(prevRate)) : 0;
            if (f > 0 && WithinPeriod(j - f, days)) {
                EphemerisRow between;
                m_request.day = m_startJD;
                m_request.fraction = m_startFraction + j - f;
                ComputeRow(s, &between);
                if (between.body.distance < smallest) {
                    smallest = between.body.distance;
                    smallestOffset = j - f;
                }
            }
            const bool turned = prevDifference * difference < 0;
            // The elongation's turning point: where its daily change, taken at the
            // middle of each day, passes zero.
            const double turn = (j - 1.5) + prevDifference / (prevDifference - difference);
            if (IsInnerBody(s) && turned && WithinPeriod(turn, days)) {
                if (difference > 0)
                    AddEvent(1, turn, b.distance > 1 ? b.elongation : -b.elongation, listener);
                else
                    AddEvent(2, turn, b.elongation * kRadToDegRounded * ElongationSide(row), listener);
            }
            if (IsOuterBody(s)) {
                if (turned && WithinPeriod(turn, days))
                    AddEvent(1, turn, difference > 0 ? b.elongation : -b.elongation, listener);
                if ((prevElongation < kHalfPiRounded && kHalfPiRounded < b.elongation) ||
                    (prevElongation > kHalfPiRounded && kHalfPiRounded > b.elongation)) {
                    const double t = (j - 1) + (kHalfPiRounded - prevElongation) / (b.elongation - prevElongation);
                    if (WithinPeriod(t, days))
                        AddEvent(2, t, b.elongation * ElongationSide(row), listener);
                }
            }
        }
        if (WithinPeriod(j, days) && b.distance < smallest) {
            smallest = b.distance;
            smallestOffset = j;
        }
        prevDifference = difference;
        prevElongation = b.elongation;
        prevRate = rate;
        if (listener && j < days)
            listener->Progress(j, j < 0 ? 0 : int(std::fmin(100, std::fmax(0, double(j) / (days - 1) * 100 + 0.5))));
    }
    if (!m_rows.empty())
        AddEvent(3, smallestOffset, smallest, listener);
    if (s.objectType == OBJ_COMET)
        AddCometOrbitPoints(s, listener);
}

void EphemerisTable::AddCometOrbitPoints(const EphemerisSubject& s, EphemerisTableListener* listener)
{
    const double mu = GetPlanetGravity(10);
    double position[3] = {0, 0, 0}, velocity[3] = {0, 0, 0};
    if (s.source == EphemerisSource::Integrated) {
        if (!s.context)
            return;
        s.context->m_targetDay = m_startJD;
        s.context->m_targetFraction = m_startFraction;
        Integr(s.context);
        for (int i = 0; i < 3; ++i) {
            position[i] = s.context->m_position[i];
            velocity[i] = s.context->m_velocity[i];
        }
    } else {
        if (!s.description)
            return;
        const auto* d = static_cast<const CometDescription*>(s.description);
        OrbitElements el{};
        el.size = d->size;
        el.e = d->e;
        el.i = d->i;
        el.node = d->node;
        el.peri = d->peri;
        el.m0 = d->m0;
        el.epochDay = d->epochDay;
        el.epochFraction = d->epochFraction;
        const double q = el.size, e = el.e;
        if (std::fabs(e - 1) < 1e-6)
            el.n = std::sqrt(mu / (2 * q * q * q));
        else if (e < 0.999999)
            el.n = std::sqrt(mu / (q * q * q));
        else
            el.n = std::sqrt(mu / std::pow(q / std::fabs(1 - e), 3));
        PositionFromElements(2, mu, m_startJD, m_startFraction, el, position, velocity);
    }
    double elements[7] = {};
    VectorToElements(mu, position, velocity, elements);
    const double a = elements[0], e = elements[1], n = elements[5], M = elements[6];
    if (!(n > 0))
        return;
    const double lastPerihelion = UndefinedOrOffset(-M / n);
    double q = a;
    if (e < 0.99999) {
        q = (1 - e) * a;
        const double Q = (1 + e) * a;
        const double period = kTwoPiRounded / n;
        AddEvent(2, UndefinedOrOffset(period / 2 + lastPerihelion), Q, listener);
    }
    AddEvent(1, lastPerihelion, q, listener);
    if (e < 0.99999)
        AddEvent(1, UndefinedOrOffset((kTwoPiRounded - M) / n), q, listener);
}

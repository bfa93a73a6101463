#include "tools/lib/spacecraft_build.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "framework/constants.h"
#include "sky/kepler.h"
#include "sky/spacecraft.h"
#include "tools/lib/json_min.h"
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

const std::map<std::string, int> kPlanets = {{"Mercury", 0}, {"Venus", 1},  {"Earth", 2},   {"Mars", 3}, {"Jupiter", 4},
                                             {"Saturn", 5},  {"Uranus", 6}, {"Neptune", 7}, {"Pluto", 8}};

bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

bool ParseDate(const std::string& date, const std::string& time, double& jd)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail = 0;
    if (std::sscanf(date.c_str(), "%d-%d-%d%c", &y, &mo, &d, &tail) != 3)
        return false;
    if (!time.empty() && std::sscanf(time.c_str(), "%d:%d%c", &h, &mi, &tail) != 2)
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59)
        return false;
    int32_t day = 0;
    double fraction = 0;
    jd = DateToJulianDay(day, fraction, y, mo, d, h, mi, 0);
    return std::isfinite(jd);
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const double a[3]) { return std::sqrt(Dot(a, a)); }
void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Stumpff functions.
double StumpffC(double z)
{
    if (z > 1e-8)
        return (1.0 - std::cos(std::sqrt(z))) / z;
    if (z < -1e-8)
        return (std::cosh(std::sqrt(-z)) - 1.0) / -z;
    return 0.5 - z / 24.0;
}
double StumpffS(double z)
{
    if (z > 1e-8) {
        const double s = std::sqrt(z);
        return (s - std::sin(s)) / (s * s * s);
    }
    if (z < -1e-8) {
        const double s = std::sqrt(-z);
        return (std::sinh(s) - s) / (s * s * s);
    }
    return 1.0 / 6.0 - z / 120.0;
}

void Split(double jd, int32_t& day, double& fraction)
{
    const double whole = std::floor(jd);
    day = int32_t(whole);
    fraction = jd - whole;
}

// The same for a packed record's fields, which no reference may bind to.
template <class Record>
void SplitInto(double jd, Record& r)
{
    int32_t day = 0;
    double fraction = 0;
    Split(jd, day, fraction);
    r.epochDay = day;
    r.epochFraction = fraction;
}

// The heliocentric equatorial place of an event.
void EventPlace(const SpacecraftEvent& e, double out[3])
{
    if (e.body < 0) {
        std::memcpy(out, e.place, sizeof e.place);
        return;
    }
    int32_t day;
    double fraction, v[3];
    Split(e.jd, day, fraction);
    PlanetEphemeris(day, fraction, e.body + 1, 2, out, v);
}

// The J2000 ecliptic to equator matrix exactly as the spacecraft layer sets it up.
Matrix3 EclipticToEquator()
{
    SpacecraftDescription d{};
    d.centralBody = 10;
    d.equinoxCode = 2;
    d.basePlane = 0;
    d.distance = 1.0;
    d.anomalyCode = 1;
    OrbitElements el;
    double mu;
    Matrix3 m = Matrix3Identity();
    SpacecraftElements(d, el, mu, m);
    return m;
}

}  // namespace

bool ParseSpacecraftMissions(const std::string& text, std::vector<SpacecraftMission>& out, std::string* why)
{
    out.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "craft") {
            int mission = 0;
            std::string name;
            if (!(words >> mission) || mission < 0 || mission > 32767)
                return Fail(why, where + "mission number 0..32767 expected");
            std::getline(words >> std::ws, name);
            if (name.empty() || name.size() > 79)
                return Fail(why, where + "a name of 1 to 79 characters expected");
            out.push_back({int16_t(mission), name, {}, 0});
        } else if (keyword == "at" || keyword == "until") {
            if (out.empty())
                return Fail(why, where + "\"" + keyword + "\" before any \"craft\"");
            SpacecraftMission& m = out.back();
            std::string date, time, place;
            words >> date;
            if (keyword == "at")
                words >> time;
            double jd = 0;
            if (!ParseDate(date, time, jd))
                return Fail(why, where + "date YYYY-MM-DD" + (keyword == "at" ? " HH:MM" : "") + " expected");
            if (m.until != 0)
                return Fail(why, where + "nothing may follow \"until\"");
            if (!m.events.empty() && !(jd > m.events.back().jd))
                return Fail(why, where + "times must rise");
            if (keyword == "until") {
                m.until = jd;
                continue;
            }
            if (!m.events.empty() && m.events.back().orbitApocentreKm > 0)
                return Fail(why, where + "nothing but \"until\" may follow an orbit insertion");
            SpacecraftEvent e;
            e.jd = jd;
            words >> place;
            if (place == "correction") {
                e.body = kEventOnPath;
            } else if (place == "asteroid") {
                if (!(words >> e.asteroid) || e.asteroid < 1)
                    return Fail(why, where + "asteroid <number> expected");
                e.body = -1;
                words >> e.closestKm;
            } else if (place == "point") {
                double ra = 0, dec = 0, distance = 0;
                if (!(words >> ra >> dec >> distance) || ra < 0 || ra >= 24 || std::fabs(dec) > 90 ||
                    !(distance > 0))
                    return Fail(why, where + "point <RA h> <Dec deg> <AU> expected");
                const double a = ra * 15.0 * kDegToRad, d = dec * kDegToRad;
                e.place[0] = distance * std::cos(d) * std::cos(a);
                e.place[1] = distance * std::cos(d) * std::sin(a);
                e.place[2] = distance * std::sin(d);
            } else {
                const auto it = kPlanets.find(place);
                if (it == kPlanets.end())
                    return Fail(why, where + "a planet, \"asteroid\", \"point\" or \"correction\" expected, not \"" +
                                         place + "\"");
                e.body = it->second;
                // The closest approach (km from the centre), then an orbit insertion.
                std::string orbit, form;
                double value = 0;
                if (words >> e.closestKm && words >> orbit) {
                    if (orbit != "orbit" || !(words >> form >> value) || (form != "apocentre" && form != "period") ||
                        !(value > 0))
                        return Fail(why, where + "orbit apocentre <km> or orbit period <days> expected");
                    if (form == "period") {
                        // Kepler's third law about the planet (AU and days).
                        const double a = std::cbrt(GetPlanetGravity(e.body) * value * value / (4.0 * kPi * kPi));
                        value = 2.0 * a * kAuKm - e.closestKm;
                    }
                    if (!(value > e.closestKm))
                        return Fail(why, where + "an orbit's apocentre lies beyond its pericentre");
                    e.orbitApocentreKm = value;
                }
                if (e.closestKm < 0)
                    return Fail(why, where + "a closest approach of 0 km or more expected");
            }
            m.events.push_back(e);
        } else {
            return Fail(why, where + "unknown keyword \"" + keyword + "\"");
        }
    }
    for (const SpacecraftMission& m : out) {
        if (!m.events.empty() && m.events.back().orbitApocentreKm > 0 && m.until == 0)
            return Fail(why, m.name + ": an orbit insertion needs \"until\"");
        if (!m.events.empty() && m.events.front().body == kEventOnPath)
            return Fail(why, m.name + ": a correction follows a place");
    }
    return true;
}

bool SolveTransfer(const double r1[3], const double r2[3], double tof, double mu, double v1[3], double v2[3])
{
    const double n1 = Norm(r1), n2 = Norm(r2);
    if (!(tof > 0) || !(n1 > 0) || !(n2 > 0) || !(mu > 0))
        return false;
    double h[3];
    Cross(r1, r2, h);
    const double c = std::max(-1.0, std::min(1.0, Dot(r1, r2) / (n1 * n2)));
    double angle = std::acos(c);
    if (h[2] < 0)
        angle = kTwoPi - angle;
    if (std::fabs(std::sin(angle)) < 1e-9)
        return false;
    const double A = std::sin(angle) * std::sqrt(n1 * n2 / (1.0 - c));
    auto y = [&](double z) { return n1 + n2 + A * (z * StumpffS(z) - 1.0) / std::sqrt(StumpffC(z)); };
    // The time of flight rises with z; bisect for it over single revolutions.
    double lo = -4.0 * kPi * kPi * 25.0, hi = 4.0 * kPi * kPi - 1e-9, z = 0;
    for (int k = 0; k < 300; ++k) {
        z = 0.5 * (lo + hi);
        const double yz = y(z);
        if (yz < 0) {
            lo = z;
            continue;
        }
        const double chi = std::sqrt(yz / StumpffC(z));
        const double t = (chi * chi * chi * StumpffS(z) + A * std::sqrt(yz)) / std::sqrt(mu);
        (t < tof ? lo : hi) = z;
    }
    const double yz = y(z);
    if (!(yz > 0))
        return false;
    const double f = 1.0 - yz / n1, g = A * std::sqrt(yz / mu), gdot = 1.0 - yz / n2;
    for (int k = 0; k < 3; ++k) {
        v1[k] = (r2[k] - f * r1[k]) / g;
        v2[k] = (gdot * r2[k] - r1[k]) / g;
    }
    return std::isfinite(v1[0] + v1[1] + v1[2]);
}

bool ElementsFromState(const double r[3], const double v[3], double mu, ConicElements& o)
{
    double h[3];
    Cross(r, v, h);
    const double rn = Norm(r), hn = Norm(h), v2 = Dot(v, v), rv = Dot(r, v);
    if (!(rn > 0) || !(hn > 0))
        return false;
    double ev[3];
    for (int k = 0; k < 3; ++k)
        ev[k] = ((v2 - mu / rn) * r[k] - rv * v[k]) / mu;
    o.e = Norm(ev);
    o.i = std::acos(std::max(-1.0, std::min(1.0, h[2] / hn)));
    o.node = std::atan2(h[0], -h[1]);
    if (o.node < 0)
        o.node += kTwoPi;
    const double nodeDir[3] = {std::cos(o.node), std::sin(o.node), 0.0};
    double inPlane[3];
    Cross(h, nodeDir, inPlane);  // 90 degrees ahead of the node in the orbit plane
    const double inNorm = Norm(inPlane);
    auto angleOf = [&](const double x[3]) {
        const double a = std::atan2(Dot(x, inPlane) / inNorm, Dot(x, nodeDir));
        return a < 0 ? a + kTwoPi : a;
    };
    const double argLat = angleOf(r);
    o.peri = o.e > 1e-12 ? angleOf(ev) : 0.0;
    double nu = argLat - o.peri;
    nu = std::atan2(std::sin(nu), std::cos(nu));
    const double p = hn * hn / mu;
    o.q = p / (1.0 + o.e);
    if (o.e < 1.0) {
        const double E = 2.0 * std::atan(std::sqrt((1.0 - o.e) / (1.0 + o.e)) * std::tan(nu / 2.0));
        o.m = E - o.e * std::sin(E);
        if (o.m < 0)
            o.m += kTwoPi;
    } else if (o.e > 1.0) {
        const double H = 2.0 * std::atanh(std::sqrt((o.e - 1.0) / (o.e + 1.0)) * std::tan(nu / 2.0));
        o.m = o.e * std::sinh(H) - H;
    } else {
        return false;  // parabolas are not laid
    }
    return std::isfinite(o.q + o.e + o.i + o.node + o.peri + o.m);
}

namespace {

// A heliocentric segment of a mission on the conic through two places, found in the
// ecliptic frame, where the planets move prograde.
bool HeliocentricSegment(const SpacecraftMission& m, double from, double to, const double r1[3], const double r2[3],
                         const Matrix3& toEquator, TrajectorySegment& s)
{
    const double mu = GetPlanetGravity(10);
    const Vector3 e1 = Matrix3TransposeMulVector(toEquator, {r1[0], r1[1], r1[2]});
    const Vector3 e2 = Matrix3TransposeMulVector(toEquator, {r2[0], r2[1], r2[2]});
    const double p1[3] = {e1.x, e1.y, e1.z}, p2[3] = {e2.x, e2.y, e2.z};
    double v1[3], v2[3];
    ConicElements el;
    if (!SolveTransfer(p1, p2, to - from, mu, v1, v2) || !ElementsFromState(p1, v1, mu, el))
        return false;
    s = TrajectorySegment();
    std::snprintf(s.name, sizeof s.name, "%s", m.name.c_str());
    s.kind = kTrajectoryAboutSun;
    s.mission = m.number;
    s.centralBody = 0;
    s.basePlane = 0;
    s.distanceCode = 1;
    s.anomalyCode = 1;
    s.angleUnit = 0;
    s.equinox = kEquinoxJ2000Day;
    s.validFrom = from;
    s.validTo = to;
    s.distance = el.q;
    s.e = el.e;
    s.i = el.i * kRadToDeg;
    s.node = el.node * kRadToDeg;
    s.peri = el.peri * kRadToDeg;
    s.anomaly = el.m * kRadToDeg;
    SplitInto(from, s);
    return true;
}

// The orbit about a planet entered at an orbit insertion: pericentre at the insertion's
// place and time, in the planet's equator (its orientation there is not given).
TrajectorySegment OrbitSegment(const SpacecraftMission& m, const SpacecraftEvent& e, double to)
{
    TrajectorySegment s;
    std::snprintf(s.name, sizeof s.name, "%s", m.name.c_str());
    s.kind = kTrajectoryAboutPlanet;
    s.mission = m.number;
    s.centralBody = int16_t(e.body + 1);
    s.basePlane = 2;
    s.distanceCode = 1;
    s.anomalyCode = 1;
    s.angleUnit = 0;
    s.equinox = kEquinoxJ2000Day;
    s.validFrom = e.jd;
    s.validTo = to;
    s.distance = e.closestKm * kKmToAu;
    s.e = (e.orbitApocentreKm - e.closestKm) / (e.orbitApocentreKm + e.closestKm);
    SplitInto(e.jd, s);
    return s;
}

// The place of a segment at a date as the spacecraft layer reads it back (equatorial,
// from its central body), or false when the layer refuses the segment.
bool SegmentPlace(const TrajectorySegment& s, double jd, double out[3], double velocity[3] = nullptr)
{
    uint8_t raw[kTrajectorySegmentRecordSize];
    EncodeTrajectorySegment(s, raw);
    TrajectorySegment back;
    DecodeTrajectorySegment(raw, back);
    SpacecraftDescription d;
    DescriptionFromSegment(back, d);
    OrbitElements oe;
    double mu;
    Matrix3 frame;
    if (!SpacecraftElements(d, oe, mu, frame))
        return false;
    int32_t day;
    double fraction, p[3], v[3];
    Split(jd, day, fraction);
    PositionFromElements(2, mu, day, fraction, oe, p, v);
    const Vector3 q = Matrix3MulVector(frame, {p[0], p[1], p[2]});
    out[0] = q.x, out[1] = q.y, out[2] = q.z;
    if (velocity) {
        const Vector3 w = Matrix3MulVector(frame, {v[0], v[1], v[2]});
        velocity[0] = w.x, velocity[1] = w.y, velocity[2] = w.z;
    }
    return true;
}

double Distance(const double a[3], const double b[3]) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

}  // namespace

bool PlaceAsteroidEncounters(std::vector<SpacecraftMission>& missions, const std::string& asteroidJson, std::string* why)
{
    std::map<long, OrbitElements> elements;
    try {
        const JsonValue root = ParseJson(asteroidJson);
        const JsonValue& fields = root["fields"];
        std::map<std::string, size_t> column;
        for (size_t k = 0; k < fields.AsArray().size(); ++k)
            column[fields.AsArray()[k].AsString()] = k;
        for (const char* f : {"full_name", "epoch_mjd", "e", "a", "i", "om", "w", "ma"})
            if (!column.count(f))
                return Fail(why, std::string("the asteroid list has no field ") + f);
        const double mu = GetPlanetGravity(10);
        for (const JsonValue& row : root["data"].AsArray()) {
            const auto& r = row.AsArray();
            auto number = [&](const char* f) {
                const JsonValue& v = r.at(column[f]);
                return v.kind == JsonValue::String ? std::atof(v.AsString().c_str()) : std::nan("");
            };
            const long id = std::atol(r.at(column["full_name"]).AsString().c_str());
            OrbitElements el{};
            el.size = number("a");
            el.e = number("e");
            el.i = number("i") * kDegToRad;
            el.node = number("om") * kDegToRad;
            el.peri = number("w") * kDegToRad;
            el.m0 = number("ma") * kDegToRad;
            if (id < 1 || !(el.size > 0) || !(el.e >= 0 && el.e < 1) || !std::isfinite(el.i + el.node + el.peri + el.m0))
                continue;
            el.n = std::sqrt(mu / (el.size * el.size * el.size));
            SplitInto(number("epoch_mjd") + 2400000.5, el);
            elements.emplace(id, el);
        }
    } catch (const std::exception& e) {
        return Fail(why, std::string("the asteroid list: ") + e.what());
    }
    const Matrix3 toEquator = EclipticToEquator();
    for (SpacecraftMission& m : missions)
        for (SpacecraftEvent& e : m.events) {
            if (e.asteroid == 0)
                continue;
            const auto it = elements.find(e.asteroid);
            if (it == elements.end())
                return Fail(why, m.name + ": asteroid " + std::to_string(e.asteroid) + " is not in the list");
            int32_t day;
            double fraction, p[3], v[3];
            Split(e.jd, day, fraction);
            PositionFromElements(0, GetPlanetGravity(10), day, fraction, it->second, p, v);
            const Vector3 q = Matrix3MulVector(toEquator, {p[0], p[1], p[2]});
            e.place[0] = q.x, e.place[1] = q.y, e.place[2] = q.z;
        }
    return true;
}

bool BuildSpacecraftFiles(const std::vector<SpacecraftMission>& missions, SpacecraftFiles& out, std::string* why,
                          std::vector<std::string>* report)
{
    out = {};
    const Matrix3 toEquator = EclipticToEquator();
    std::map<int, std::string> seen;
    for (const SpacecraftMission& m : missions) {
        const std::string craft = "\"" + m.name + "\": ";
        if (!seen.emplace(m.number, m.name).second)
            return Fail(why, craft + "mission number " + std::to_string(m.number) + " used twice");
        const bool orbits = !m.events.empty() && m.events.back().orbitApocentreKm > 0;
        const size_t flights = m.events.size() < 2 ? 0 : m.events.size() - 1;
        const size_t legs = flights + (orbits ? 1 : 0);
        if (flights == 0 || legs > size_t(kMaxSegmentsPerMission))
            return Fail(why, craft + "1 to 15 segments expected");
        for (const SpacecraftEvent& e : m.events)
            if (e.asteroid && e.place[0] == 0 && e.place[1] == 0 && e.place[2] == 0)
                return Fail(why, craft + "asteroid " + std::to_string(e.asteroid) + " has no place");
        uint8_t record[kSpacecraftMissionRecordSize];
        EncodeMissionRecord(m.name.c_str(), m.number, record);
        out.missions.insert(out.missions.end(), record, record + sizeof record);

        // The places: planets from the program's theory, corrections on the conic joining
        // the places before and after them.
        const size_t n = m.events.size();
        std::vector<std::array<double, 3>> places(n);
        for (size_t k = 0; k < n; ++k)
            if (m.events[k].body != kEventOnPath)
                EventPlace(m.events[k], places[k].data());
        // Corrections after the last place lie on the conic that led to it, continued.
        for (size_t k = 0, previous = 0; k < n;) {
            size_t next = k + 1;
            while (next < n && m.events[next].body == kEventOnPath)
                ++next;
            if (next > k + 1) {
                const size_t from = next < n ? k : previous, to = next < n ? next : k;
                TrajectorySegment whole;
                if (from == to || !HeliocentricSegment(m, m.events[from].jd, m.events[to].jd, places[from].data(),
                                                       places[to].data(), toEquator, whole))
                    return Fail(why, craft + "no conic through the corrections after event " + std::to_string(k));
                for (size_t c = k + 1; c < next; ++c)
                    if (!SegmentPlace(whole, m.events[c].jd, places[c].data()))
                        return Fail(why, craft + "a correction is not placed");
            }
            previous = k;
            k = next;
        }

        std::vector<TrajectorySegment> segments;
        for (size_t k = 0; k < flights; ++k) {
            const SpacecraftEvent &a = m.events[k], &b = m.events[k + 1];
            TrajectorySegment s;
            if (!HeliocentricSegment(m, a.jd, b.jd, places[k].data(), places[k + 1].data(), toEquator, s))
                return Fail(why, craft + "no transfer for segment " + std::to_string(k));
            if (k + 1 == flights && !orbits && m.until > b.jd)
                s.validTo = m.until;
            // Integration: default accuracy, the planets perturbing but for those met at
            // either end (the conic starts and ends at their centres; their pull at the
            // encounter is what joins one segment to the next).
            s.optionI = 1;
            for (int p = 0; p <= 8; ++p)
                s.perturbers[p] = p != a.body && p != b.body;
            segments.push_back(s);
        }
        if (orbits) {
            const SpacecraftEvent& e = m.events.back();
            if (!(m.until > e.jd))
                return Fail(why, craft + "the orbit ends before it starts");
            segments.push_back(OrbitSegment(m, e, m.until));
        }
        for (size_t k = 0; k < segments.size(); ++k) {
            TrajectorySegment& s = segments[k];
            s.hasPrevious = k > 0;
            s.hasNext = k + 1 < segments.size();
            uint8_t raw[kTrajectorySegmentRecordSize];
            EncodeTrajectorySegment(s, raw);
            out.segments.insert(out.segments.end(), raw, raw + sizeof raw);
            TrajectorySegment back;
            DecodeTrajectorySegment(raw, back);
            out.decoded.push_back(back);
            if (k >= flights)
                continue;
            // Read back and placed as the layer places it, the conic passes both places.
            for (const size_t at : {k, k + 1}) {
                double p[3];
                if (!SegmentPlace(s, m.events[at].jd, p))
                    return Fail(why, craft + "segment " + std::to_string(k) + " is refused by the layer");
                const double miss = Distance(p, places[at].data());
                if (!(miss < 1e-6))
                    return Fail(why, craft + "segment " + std::to_string(k) + " misses its end place by " +
                                         std::to_string(miss) + " AU");
            }
        }
        // Each encounter within its published closest approach of the body, on both
        // segments that meet there; the speeds relative to the body before and after.
        for (size_t k = 0; k < n; ++k) {
            const SpacecraftEvent& e = m.events[k];
            if (e.closestKm <= 0)
                continue;
            double body[3], bodyVelocity[3] = {};
            if (e.body >= 0) {
                int32_t day;
                double fraction;
                Split(e.jd, day, fraction);
                PlanetEphemeris(day, fraction, e.body + 1, 2, body, bodyVelocity);
            } else {
                std::memcpy(body, places[k].data(), sizeof body);
            }
            double speeds[2] = {};
            int count = 0;
            for (const size_t seg : {k - 1, k}) {
                if (seg >= segments.size())
                    continue;
                double p[3], v[3];
                if (!SegmentPlace(segments[seg], e.jd, p, v))
                    return Fail(why, craft + "segment " + std::to_string(seg) + " is refused by the layer");
                const double origin[3] = {};
                const double miss = seg >= flights ? std::fabs(Distance(p, origin) - e.closestKm * kKmToAu)
                                                   : Distance(p, body);
                if (!(miss * kAuKm <= (seg >= flights ? 1.0 : e.closestKm)))
                    return Fail(why, craft + "the encounter of event " + std::to_string(k) + " lies " +
                                         std::to_string(miss * kAuKm) + " km from its body");
                if (seg < flights) {
                    const double rel[3] = {v[0] - bodyVelocity[0], v[1] - bodyVelocity[1], v[2] - bodyVelocity[2]};
                    speeds[count++] = Distance(rel, origin) * kAuKm / 86400.0;
                }
            }
            if (report && count == 2 && e.body >= 0) {
                char line[160];
                std::snprintf(line, sizeof line, "%s, event %zu: %.2f km/s in, %.2f km/s out", m.name.c_str(), k,
                              speeds[0], speeds[1]);
                report->push_back(line);
            }
        }
    }
    // Whole records, each mission's segments consecutive and chained.
    if (out.segments.size() % kTrajectorySegmentRecordSize || out.missions.size() % kSpacecraftMissionRecordSize)
        return Fail(why, "records are not whole");
    for (size_t k = 0; k + 1 < out.decoded.size(); ++k) {
        const TrajectorySegment &s = out.decoded[k], &t = out.decoded[k + 1];
        if ((s.mission == t.mission) != (s.hasNext != 0) || (s.mission == t.mission) != (t.hasPrevious != 0))
            return Fail(why, std::string(s.name) + ": neighbour flags do not chain");
        if (s.mission == t.mission && s.validTo != t.validFrom)
            return Fail(why, std::string(s.name) + ": validity intervals do not chain");
    }
    return true;
}

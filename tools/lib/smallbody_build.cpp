#include "tools/lib/smallbody_build.h"
#include "tools/lib/json_min.h"
#include "sky/comets.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

// Parses a whole document; false with the reason when it is not JSON.
bool Parse(const std::string& text, JsonValue& out, std::string* why)
{
    try {
        out = ParseJson(text);
        return true;
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
}

// A number from a value that holds a number or a string of one; fallback for null or
// an empty string. *ok is cleared when the value holds anything else.
double JsonNumber(const JsonValue& v, double fallback, bool* ok)
{
    if (v.kind == JsonValue::Null || (v.kind == JsonValue::String && v.text.empty()))
        return fallback;
    if (v.kind == JsonValue::Number)
        return v.number;
    if (v.kind == JsonValue::String) {
        char* end = nullptr;
        const double d = std::strtod(v.text.c_str(), &end);
        if (end && *end == '\0')
            return d;
    }
    *ok = false;
    return fallback;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The columns of a table by field name; false when one of the wanted names is missing.
bool Columns(const JsonValue& doc, const std::vector<std::string>& wanted, std::map<std::string, size_t>& out,
             std::string* why)
{
    const JsonValue* fields = doc.Find("fields");
    if (!fields || fields->kind != JsonValue::Array) {
        *why = "no field list";
        return false;
    }
    for (size_t k = 0; k < fields->items.size(); ++k)
        out[fields->items[k].text] = k;
    for (const std::string& w : wanted)
        if (!out.count(w)) {
            *why = "field " + w + " is missing";
            return false;
        }
    return true;
}

void Append(std::vector<uint8_t>& file, const uint8_t* bytes, size_t n) { file.insert(file.end(), bytes, bytes + n); }

// Runs work(k) for every k below count on up to `threads` threads (1 to 64), each index
// once; the threads share nothing but the next index to take.
template <class Work>
void ForEachOnThreads(size_t count, int threads, Work work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t k = next++; k < count; k = next++)
            work(k);
    };
    const int n = std::clamp(threads, 1, 64);
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& t : pool)
        t.join();
}

}  // namespace

void SplitAsteroidName(const std::string& full, long& number, std::string& name, std::string& designation)
{
    std::string s = Trim(full);
    number = 0;
    name.clear();
    designation.clear();
    const size_t open = s.rfind('(');
    if (open != std::string::npos && s.back() == ')') {
        designation = s.substr(open + 1, s.size() - open - 2);
        s = Trim(s.substr(0, open));
    }
    size_t k = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
        ++k;
    if (k > 0) {
        number = std::atol(s.substr(0, k).c_str());
        s = Trim(s.substr(k));
    }
    name = s;
}

std::string CometDesignation(const std::string& full)
{
    const std::string s = Trim(full);
    const size_t open = s.find(" (");
    if (open != std::string::npos)
        return s.substr(0, open);  // "C/2021 A1 (Leonard)" -> "C/2021 A1"
    // A numbered periodic comet is known by its number: "1P/Halley" -> "1P", "3D/Biela" -> "3D";
    // a fragment keeps its letters: "73P/Schwassmann-Wachmann 3-B" -> "73P-B".
    // Any other name is its designation whole: "C/1500 H1", "P/2010 H2".
    const size_t slash = s.find('/');
    if (slash != std::string::npos && slash >= 2 && (s[slash - 1] == 'P' || s[slash - 1] == 'D') &&
        std::all_of(s.begin(), s.begin() + long(slash) - 1, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        // Fragments are lettered A to Z, then AA, AB, ...; a longer capital word after a
        // hyphen is a discoverer ("146P/Shoemaker-LINEAR").
        size_t k = s.size();
        while (k > slash + 1 && std::isupper(static_cast<unsigned char>(s[k - 1])))
            --k;
        const size_t letters = s.size() - k;
        if (letters >= 1 && letters <= 2 && s[k - 1] == '-')
            return s.substr(0, slash) + s.substr(k - 1);
        return s.substr(0, slash);
    }
    return s;
}

namespace {

// One listed asteroid between reading and writing.
struct ListedAsteroid {
    SmallBodyElements el{};
    double H = 0, G = 0, diameter = 0, albedo = 0, rotation = 0, moid = 0;
    long number = 0;
    std::string name, designation, fullName;
    bool neo = false;
};

// The library's small-body integration from a heliocentric state (J2000 equator) at
// day0 to day1 with the program's precise-orbit set-up: the Sun at the centre, Mercury
// to Pluto pulling. False when it does not reach day1 with a finite state.
bool IntegrateState(const double r0[3], const double v0[3], double day0, double day1, double r1[3], double v1[3])
{
    IntegrationRecord* rec = InitIntegration();
    if (!rec)
        return false;
    const double mu = GetPlanetGravity(10);
    rec->m_kind = kIntegrationAsteroid;
    rec->m_centralBody = 0;
    rec->m_mu = mu;
    const int32_t startDay = int32_t(std::floor(day0)), endDay = int32_t(std::floor(day1));
    const double startFraction = day0 - startDay, endFraction = day1 - endDay;
    rec->m_startDay = startDay;
    std::memcpy(&rec->m_startFraction, &startFraction, sizeof startFraction);
    rec->m_targetDay = startDay;
    std::memcpy(&rec->m_targetFraction, &startFraction, sizeof startFraction);
    std::memcpy(rec->m_startPosition, r0, 3 * sizeof(double));
    std::memcpy(rec->m_startVelocity, v0, 3 * sizeof(double));
    const double rr = std::sqrt(r0[0] * r0[0] + r0[1] * r0[1] + r0[2] * r0[2]);
    const double vv = std::sqrt(v0[0] * v0[0] + v0[1] * v0[1] + v0[2] * v0[2]);
    const double step = 0.25 * vv * rr * rr / mu;
    std::memcpy(&rec->m_step, &step, sizeof step);
    bool ok = FillIntegrationData(rec) == 1;
    if (ok) {
        rec->m_targetDay = endDay;
        std::memcpy(&rec->m_targetFraction, &endFraction, sizeof endFraction);
        ok = Integr(rec) == kIntegrReached;
    }
    if (ok) {
        std::memcpy(r1, rec->m_position, 3 * sizeof(double));
        std::memcpy(v1, rec->m_velocity, 3 * sizeof(double));
        for (int k = 0; k < 3; ++k)
            ok = ok && std::isfinite(r1[k]) && std::isfinite(v1[k]);
    }
    IntegrationShuts(rec);
    return ok;
}

// The eccentricity up to which the library's two-body routines (kepler, VectorToElements)
// work with a and the mean anomaly; beyond it, with q and the time from perihelion.
constexpr double kNearParabolicE = 0.99999;

// The J2000 equator to the J2000 ecliptic, by the obliquity the readers use.
const double* EquatorToEcliptic()
{
    static const std::array<double, 9> m = [] {
        double obliquity = 0.0;
        nutation(2451545, 0.0, nullptr, &obliquity, nullptr, nullptr);
        std::array<double, 9> q{};
        EquatorToEcliptical(obliquity, q.data());
        return q;
    }();
    return m.data();
}

}  // namespace

bool MoveElementsToEpoch(const SmallBodyElements& in, double jd, SmallBodyElements& out)
{
    if (!(in.e >= 0.0 && in.e < 1.0 && in.q > 0.0) || !std::isfinite(jd))
        return false;
    const double mu = GetPlanetGravity(10);
    const double a = in.q / (1.0 - in.e);
    OrbitalElements el{};
    // The library's two-body solution reads a as the first element up to e = 0.99999 and
    // q beyond, with the time from perihelion as the mean anomaly over n.
    el.q = in.e <= kNearParabolicE ? a : in.q;
    el.e = in.e;
    el.i = in.i;
    el.node = in.node;
    el.peri = in.peri;
    el.n = std::sqrt(mu / (a * a * a));
    el.M = in.m0;
    el.epochDay = in.epochDay;
    el.epochFraction = in.epochFraction;
    double re[3], ve[3];
    if (kepler(0, mu, in.epochDay, in.epochFraction, el, re, ve) != 1)
        return false;
    const double* Q = EquatorToEcliptic();
    double T[9], r0[3], v0[3], r1[3], v1[3], r2[3], v2[3];
    mtrans(Q, T, 3, 3);
    mprod(T, re, r0, 3, 3, 1);
    mprod(T, ve, v0, 3, 3, 1);
    if (!IntegrateState(r0, v0, double(in.epochDay) + in.epochFraction, jd, r1, v1))
        return false;
    mprod(Q, r1, r2, 3, 3, 1);
    mprod(Q, v1, v2, 3, 3, 1);
    double e7[7];
    // The library gives a and the elliptic mean anomaly up to e = 0.99999 (q and another
    // anomaly beyond): an orbit that ends nearer a parabola is not moved.
    if (VectorToElements(mu, r2, v2, e7) != 1 || !(e7[1] >= 0.0 && e7[1] <= kNearParabolicE && e7[0] > 0.0))
        return false;
    for (double x : e7)
        if (!std::isfinite(x))
            return false;
    SmallBodyElements moved = in;
    moved.q = e7[0] * (1.0 - e7[1]);
    moved.e = e7[1];
    moved.i = e7[2];
    moved.node = e7[3];
    moved.peri = e7[4];
    moved.m0 = std::fmod(e7[6], kTwoPi);
    if (moved.m0 < 0.0)
        moved.m0 += kTwoPi;
    moved.perihelionTime = 0.0;
    moved.epochDay = int32_t(std::floor(jd));
    moved.epochFraction = jd - std::floor(jd);
    out = moved;
    return true;
}

bool BuildAsteroidFiles(const std::string& json, AsteroidFiles& out, std::string* why, double epoch, int threads)
{
    std::string reason;
    if (!why)
        why = &reason;
    JsonValue doc;
    if (!Parse(json, doc, why))
        return false;
    std::map<std::string, size_t> col;
    if (!Columns(doc, {"full_name", "neo", "H", "G", "diameter", "albedo", "rot_per", "epoch_mjd", "e", "a", "q",
                       "i", "om", "w", "ma", "moid"},
                 col, why))
        return false;
    const JsonValue* data = doc.Find("data");
    if (!data || data->kind != JsonValue::Array) {
        *why = "no data table";
        return false;
    }
    if (data->items.size() > kSmallBodyMaxRecords) {
        *why = std::to_string(data->items.size()) + " asteroids, more than 32767";
        return false;
    }
    out = AsteroidFiles{};
    std::vector<ListedAsteroid> listed;
    listed.reserve(data->items.size());
    for (size_t row = 0; row < data->items.size(); ++row) {
        const JsonValue& r = data->items[row];
        const std::string where = "row " + std::to_string(row) + ": ";
        if (r.kind != JsonValue::Array || r.items.size() < col.size()) {
            *why = where + "not a full row";
            return false;
        }
        bool ok = true;
        auto num = [&](const char* f, double fallback) { return JsonNumber(r.items[col[f]], fallback, &ok); };
        const double nan = std::nan("");
        const double H = num("H", nan), G = num("G", 0.15), diameter = num("diameter", 0.0),
                     albedo = num("albedo", -1.0), rotation = num("rot_per", 9999.0), mjd = num("epoch_mjd", nan),
                     e = num("e", nan), a = num("a", nan), i = num("i", nan), node = num("om", nan),
                     peri = num("w", nan), ma = num("ma", nan), moid = num("moid", 9999.0);
        if (!ok) {
            *why = where + "a value that is not a number";
            return false;
        }
        // A body listed without a complete orbit or without H cannot be placed: it is
        // left out and counted.
        bool complete = true;
        for (double v : {H, mjd, e, a, i, node, peri, ma})
            complete = complete && std::isfinite(v);
        if (!complete) {
            out.skipped.push_back(Trim(r.items[col["full_name"]].text));
            continue;
        }
        if (!(e >= 0.0 && e < 1.0 && a > 0.0)) {
            *why = where + "not on a closed orbit";
            return false;
        }
        const double cls = std::round(H * 10.0) + 20.0;
        if (cls < 0.0 || cls > 255.0) {
            *why = where + "H outside the magnitude class byte (-2 to 23.5)";
            return false;
        }
        ListedAsteroid b;
        b.fullName = Trim(r.items[col["full_name"]].text);
        SplitAsteroidName(r.items[col["full_name"]].text, b.number, b.name, b.designation);
        // A designation of ten characters loses its space to fit its field.
        if (b.designation.size() > 9 && b.designation.find(' ') != std::string::npos)
            b.designation.erase(b.designation.find(' '), 1);
        if (b.name.size() > 17 || b.designation.size() > 9) {
            *why = where + "name or designation too long for its field";
            return false;
        }
        const double jd = mjd + 2400000.5;
        b.el.q = a * (1.0 - e);
        b.el.e = e;
        b.el.i = i * kDegToRad;
        b.el.node = node * kDegToRad;
        b.el.peri = peri * kDegToRad;
        b.el.m0 = ma * kDegToRad;
        b.el.epochDay = int32_t(std::floor(jd));
        b.el.epochFraction = jd - std::floor(jd);
        b.H = H;
        b.G = G;
        b.diameter = diameter;
        b.albedo = albedo;
        b.rotation = rotation;
        b.moid = moid;
        b.neo = r.items[col["neo"]].text == "Y";
        listed.push_back(std::move(b));
    }

    if (epoch != 0.0) {
        // Each body on its own.
        std::vector<char> moved(listed.size(), 0);
        ForEachOnThreads(listed.size(), threads, [&](size_t k) {
            moved[k] = MoveElementsToEpoch(listed[k].el, epoch, listed[k].el) ? 1 : 0;
        });
        for (size_t k = 0; k < listed.size(); ++k)
            if (!moved[k])
                out.notMoved.push_back(listed[k].fullName);
    }

    for (const ListedAsteroid& b : listed) {
        const SmallBodyElements& el = b.el;
        const double a = el.q / (1.0 - el.e);
        SmallBodyElementRecord rec = ElementRecordFromElements(el);
        const int16_t word = b.number > 0 && b.number <= 32767 ? int16_t(b.number) : int16_t(0);
        rec.word = word;
        rec.magnitudeClass = uint8_t(std::round(b.H * 10.0) + 20.0);
        rec.diameter = float(b.diameter);
        rec.slope = int16_t(std::lround(b.G * 100.0));
        rec.group = GroupOfRecord(rec);
        ++out.groupCounts[rec.group == kAsteroidNoGroup ? 12 : rec.group];
        uint8_t bytes[kAsteroidDescriptionSize];
        EncodeSmallBodyRecord(rec, bytes);
        Append(out.elements, bytes, kSmallBodyRecordSize);

        AsteroidNameRecord nm{};
        nm.number = word;
        std::memcpy(nm.name, b.name.c_str(), b.name.size());
        std::memcpy(nm.designation, b.designation.c_str(), b.designation.size());
        EncodeAsteroidName(nm, bytes);
        Append(out.names, bytes, kAsteroidNameRecordSize);

        AsteroidDescription d{};
        d.m0 = float(el.m0);
        d.size = float(a);
        d.i = float(el.i);
        d.e = float(el.e);
        d.peri = float(el.peri);
        d.node = float(el.node);
        d.n = float(kGaussK / (a * std::sqrt(a)));
        d.epochDay = el.epochDay;
        d.epochFraction = el.epochFraction;
        d.word = word;
        d.H = float(b.H);
        d.G = float(b.G);
        d.diameter = float(b.diameter);
        d.group = rec.group;
        d.flags = b.neo ? 1 : 0;
        d.rotation = float(b.rotation);
        d.moid = float(b.moid);
        d.albedo = float(b.albedo);
        const std::string& shown = b.name.empty() ? b.designation : b.name;
        std::memcpy(d.name, shown.c_str(), std::min(sizeof d.name - 1, shown.size()));
        d.further106 = -1;
        EncodeAsteroidDescription(d, bytes);
        Append(out.descriptions, bytes, kAsteroidDescriptionSize);
        ++out.count;
    }
    long checked = 0;
    if (!ValidateSmallBodyFile(out.elements.data(), out.elements.size(), false, &checked, why))
        return false;
    return checked == out.count;
}

namespace {

struct CometSet {
    SmallBodyElements el{};
    double magnitude = 99.0;   // total absolute magnitude, 99 unknown
    double slope = 0.0;        // its K, 0 none given
    double nuclear = 99.0;
    double diameter = 0.0;
    double albedo = -1.0;
    std::string designation;
};

struct CometBody {
    std::string name;
    std::vector<CometSet> sets;
};

// Sections of an INI text as key -> value maps, in file order.
std::vector<std::map<std::string, std::string>> IniSections(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            out.emplace_back();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || out.empty())
            continue;
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        out.back()[Trim(line.substr(0, eq))] = value;
    }
    return out;
}


// The magnitude law of a comet as a list gives it.
struct ListedMagnitude {
    double H = 99.0, K = 0.0;
};

// The K usually given where nothing better is known (a slope of 4 in the lists' own
// unit, K / 2.5).
constexpr double kUsualCometK = 10.0;

// Whether a list's H and slope (in the lists' unit, K / 2.5) can be kept: numbers, H
// within the magnitude class byte, K within the element record's slope byte.
bool UsableMagnitude(double H, double n)
{
    return std::isfinite(H) && std::isfinite(n) && H >= -2.0 && H <= 23.5 && n > 0.0 && n * 2.5 <= 63.75;
}

// The minor-planet comet list's magnitude terms by designation; entries without a
// usable H and slope are left out. False with the reason when the text is no such list.
bool ReadListedMagnitudes(const std::string& text, std::map<std::string, ListedMagnitude>& out, std::string* why)
{
    if (text.empty())
        return true;
    JsonValue doc;
    if (!Parse(text, doc, why))
        return false;
    if (doc.kind != JsonValue::Array) {
        *why = "the comet magnitude list is not an array";
        return false;
    }
    for (const JsonValue& c : doc.items) {
        if (c.kind != JsonValue::Object)
            continue;
        const JsonValue *name = c.Find("Designation_and_name"), *H = c.Find("H"), *G = c.Find("G");
        if (!name || name->kind != JsonValue::String || !H || H->kind != JsonValue::Number || !G ||
            G->kind != JsonValue::Number || !UsableMagnitude(H->number, G->number))
            continue;
        out.emplace(CometMagnitudeKey(name->text), ListedMagnitude{H->number, 2.5 * G->number});
    }
    return true;
}

// A number of an INI section; fallback when the key is missing, NaN when it is no number.
double IniNumber(const std::map<std::string, std::string>& sec, const char* key, double fallback)
{
    const auto it = sec.find(key);
    if (it == sec.end())
        return fallback;
    char* end = nullptr;
    const double v = std::strtod(it->second.c_str(), &end);
    return end && end != it->second.c_str() && *end == '\0' ? v : std::nan("");
}

// A historic apparition's name: "P/Halley (1982i=1986III)", the periodic comet's name
// without its number.
bool IsApparitionName(const std::string& full)
{
    return full.size() >= 3 && (full.compare(0, 2, "P/") == 0 || full.compare(0, 2, "D/") == 0) &&
           !std::isdigit(static_cast<unsigned char>(full[2])) && full[2] != '-';
}

// The planetarium comet list's entries of current comets (not its historic apparitions)
// by designation.
void ReadPlanetariumMagnitudes(const std::string& ini, std::map<std::string, ListedMagnitude>& out)
{
    for (const auto& sec : IniSections(ini)) {
        const auto name = sec.find("name");
        if (name == sec.end() || IsApparitionName(name->second))
            continue;
        const double H = IniNumber(sec, "absolute_magnitude", std::nan("")),
                     n = IniNumber(sec, "slope_parameter", std::nan(""));
        if (UsableMagnitude(H, n))
            out.emplace(CometMagnitudeKey(name->second), ListedMagnitude{H, 2.5 * n});
    }
}

// The current comets of the element table, one set each; the numbered periodic comets
// are also listed by name ("Halley" -> comet) for their historic apparitions.
bool ReadCurrentComets(const JsonValue* data, std::map<std::string, size_t>& col,
                       const std::map<std::string, ListedMagnitude>* const lists[2], std::vector<CometBody>& comets,
                       std::map<std::string, size_t>& periodicByName, CometFiles& out, std::string* why)
{
    for (size_t row = 0; row < data->items.size(); ++row) {
        const JsonValue& r = data->items[row];
        const std::string where = "row " + std::to_string(row) + ": ";
        if (r.kind != JsonValue::Array || r.items.size() < col.size()) {
            *why = where + "not a full row";
            return false;
        }
        bool ok = true;
        const double nan = std::nan("");
        auto num = [&](const char* f, double fallback) { return JsonNumber(r.items[col[f]], fallback, &ok); };
        const double mjd = num("epoch.mjd", nan), q = num("q", nan), e = num("e", nan), i = num("i", nan),
                     w = num("w", nan), om = num("om", nan), tp = num("tp", nan);
        CometSet set;
        set.magnitude = num("M1", 99.0);
        set.nuclear = num("M2", 99.0);
        set.diameter = num("diameter", 0.0);
        set.albedo = num("albedo", -1.0);
        if (!ok) {
            *why = where + "a value that is not a number";
            return false;
        }
        bool complete = true;
        for (double v : {mjd, q, e, i, w, om, tp})
            complete = complete && std::isfinite(v);
        if (!complete || !(q > 0.0) || !(e >= 0.0)) {
            *why = where + "an element is missing or out of range";
            return false;
        }
        const std::string name = Trim(r.items[col["full_name"]].text);
        const double jd = mjd + 2400000.5;
        set.el.q = q;
        set.el.e = e;
        set.el.i = i * kDegToRad;
        set.el.node = om * kDegToRad;
        set.el.peri = w * kDegToRad;
        set.el.perihelionTime = tp;
        set.el.epochDay = int32_t(std::floor(jd));
        set.el.epochFraction = jd - std::floor(jd);
        set.designation = CometDesignation(name);
        // M1 belongs with a slope K1 the table does not give: the lists' H and K first.
        const ListedMagnitude* listed = nullptr;
        for (int k = 0; k < 2 && !listed; ++k) {
            const auto it = lists[k]->find(CometMagnitudeKey(name));
            if (it != lists[k]->end())
                listed = &it->second;
        }
        if (listed) {
            set.magnitude = listed->H;
            set.slope = listed->K;
            ++out.slopesListed;
        } else if (set.magnitude < 90.0) {
            set.slope = kUsualCometK;
            ++out.slopesAssumed;
        }
        CometBody body;
        body.name = name;
        body.sets.push_back(set);
        const size_t slash = name.find('/');
        if (slash != std::string::npos && slash > 1 && (name[slash - 1] == 'P' || name[slash - 1] == 'D') &&
            std::isdigit(static_cast<unsigned char>(name[0])))
            periodicByName[name.substr(slash + 1)] = comets.size();
        comets.push_back(body);
    }
    return true;
}

// Adds the historic apparitions of the numbered periodic comets as further element sets.
bool AddHistoricApparitions(const std::string& historicIni, const std::map<std::string, size_t>& periodicByName,
                            std::vector<CometBody>& comets, CometFiles& out, std::string* why)
{
    for (const auto& sec : IniSections(historicIni)) {
        const auto nameIt = sec.find("name");
        if (nameIt == sec.end())
            continue;
        const std::string& full = nameIt->second;
        if (!IsApparitionName(full))
            continue;
        const size_t open = full.rfind(" (");
        if (open == std::string::npos || full.back() != ')')
            continue;
        const auto target = periodicByName.find(full.substr(2, open - 2));
        if (target == periodicByName.end())
            continue;
        auto value = [&](const char* key, double fallback) { return IniNumber(sec, key, fallback); };
        CometSet set;
        const double q = value("orbit_PericenterDistance", std::nan("")), e = value("orbit_Eccentricity", std::nan(""));
        const double tp = value("orbit_TimeAtPericenter", std::nan(""));
        const double epoch = value("orbit_Epoch", tp);
        const double i = value("orbit_Inclination", std::nan("")), node = value("orbit_AscendingNode", std::nan("")),
                     peri = value("orbit_ArgOfPericenter", std::nan(""));
        bool complete = true;
        for (double v : {q, e, tp, epoch, i, node, peri})
            complete = complete && std::isfinite(v);
        if (!complete || !(q > 0.0) || !(e >= 0.0)) {
            *why = "historic list: " + full + ": an element is missing or out of range";
            return false;
        }
        // The apparition's own H and slope; the nucleus is the comet's.
        const double H = value("absolute_magnitude", 99.0), n = value("slope_parameter", 0.0);
        if (UsableMagnitude(H, n)) {
            set.magnitude = H;
            set.slope = 2.5 * n;
        } else if (std::isfinite(H) && H >= -2.0 && H <= 23.5) {
            set.magnitude = H;
            set.slope = kUsualCometK;
        }
        set.nuclear = comets[target->second].sets.front().nuclear;
        set.el.q = q;
        set.el.e = e;
        set.el.i = i * kDegToRad;
        set.el.node = node * kDegToRad;
        set.el.peri = peri * kDegToRad;
        set.el.perihelionTime = tp;
        set.el.epochDay = int32_t(std::floor(epoch));
        set.el.epochFraction = epoch - std::floor(epoch);
        // "(1982i=1986III)" -> "1986III". A year alone is no designation (several comets
        // came back in 1996): the comet's number goes before it, "(1996)" -> "67P/1996".
        std::string apparition = full.substr(open + 2, full.size() - open - 3);
        if (apparition.find('=') != std::string::npos)
            apparition = apparition.substr(apparition.find('=') + 1);
        const size_t digits = apparition.find_first_not_of('-') == 1 ? 1 : 0;
        if (apparition.size() > digits &&
            std::all_of(apparition.begin() + long(digits), apparition.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            apparition = comets[target->second].sets.front().designation + "/" + apparition;
        set.designation = apparition;
        comets[target->second].sets.push_back(set);
        ++out.historicSets;
    }
    return true;
}

// Whether a set is on a closed orbit of a period under 200 years.
bool IsPeriodicSet(const CometSet& s)
{
    if (!(s.el.e >= 0.0 && s.el.e < 1.0 && s.el.q > 0.0))
        return false;
    const double a = s.el.q / (1.0 - s.el.e);
    return a * std::sqrt(a) < 200.0;
}

double EpochOf(const SmallBodyElements& el) { return double(el.epochDay) + el.epochFraction; }

// The label of a set moved to the year's epoch: "2P/2027", "73P-B/2027", "P/2010 H2 2027",
// and with the year's last two digits where the field would not hold it: "P/2004 FY140/27".
std::string MovedDesignation(const std::string& designation, int year)
{
    const std::string y = std::to_string(year);
    if (designation.find('/') == std::string::npos)
        return designation + "/" + y;
    const std::string label = designation + " " + y;
    return label.size() <= 15 || y.size() < 2 ? label : designation + "/" + y.substr(y.size() - 2);
}

// A comet that broke up or was lost ("3D/Biela", "D/1993 F2-A (Shoemaker-Levy 9)").
bool IsDefunct(const std::string& name)
{
    const size_t slash = name.find('/');
    return slash != std::string::npos && slash > 0 && name[slash - 1] == 'D';
}

// Adds to every periodic comet whose newest set is older than kCometMoveAfterDays before
// the epoch that set moved there by integration (see BuildCometFiles).
void MovePeriodicComets(std::vector<CometBody>& comets, double epoch, int threads, CometFiles& out)
{
    struct Move {
        size_t comet;
        SmallBodyElements from{}, to{};
        bool ok = false;
    };
    std::vector<Move> moves;
    for (size_t c = 0; c < comets.size(); ++c) {
        const std::vector<CometSet>& sets = comets[c].sets;
        if (sets.empty())
            continue;
        const CometSet* newest = &sets.front();
        for (const CometSet& s : sets)
            if (EpochOf(s.el) > EpochOf(newest->el))
                newest = &s;
        const double age = epoch - EpochOf(newest->el);
        if (IsDefunct(comets[c].name) || !IsPeriodicSet(*newest) ||
            !(age > kCometMoveAfterDays && age < kCometMoveWithinDays))
            continue;
        Move m;
        m.comet = c;
        m.from = newest->el;
        // The mean anomaly at the set's epoch from its perihelion time.
        const double a = m.from.q / (1.0 - m.from.e);
        m.from.m0 = std::fmod((EpochOf(m.from) - m.from.perihelionTime) * kGaussK / (a * std::sqrt(a)), kTwoPi);
        if (m.from.m0 < 0.0)
            m.from.m0 += kTwoPi;
        moves.push_back(m);
        const CometSet copy = *newest;
        comets[c].sets.push_back(copy);  // its elements are filled in below
    }
    // Each comet on its own.
    ForEachOnThreads(moves.size(), threads,
                     [&](size_t k) { moves[k].ok = MoveElementsToEpoch(moves[k].from, epoch, moves[k].to); });

    // The epoch's year (Gregorian calendar) for the label.
    const long z = long(std::floor(epoch + 0.5)), alpha = long((z - 1867216.25) / 36524.25);
    const long b = z + 1 + alpha - alpha / 4 + 1524, cc = long((b - 122.1) / 365.25);
    const long d = long(365.25 * cc), e = long((b - d) / 30.6001);
    const int year = int(e < 14 ? cc - 4716 : cc - 4715);
    for (const Move& m : moves) {
        CometBody& body = comets[m.comet];
        CometSet moved = body.sets.back();
        body.sets.pop_back();
        moved.designation = MovedDesignation(moved.designation, year);
        bool unique = moved.designation.size() <= 15;
        for (const CometSet& s : body.sets)
            unique = unique && s.designation != moved.designation;
        if (!m.ok || !unique) {
            (m.ok ? out.unlabelled : out.notMoved).push_back(body.name);
            continue;
        }
        moved.el = m.to;
        // The perihelion nearest the epoch (the sets' layout keeps a perihelion time, not
        // the mean anomaly; CometDescriptionOf and the record take it back from there).
        const double a = moved.el.q / (1.0 - moved.el.e);
        const double mean = moved.el.m0 > kPi ? moved.el.m0 - kTwoPi : moved.el.m0;
        moved.el.perihelionTime = EpochOf(moved.el) - mean / (kGaussK / (a * std::sqrt(a)));
        body.sets.push_back(moved);
        ++out.movedSets;
    }
}

// Single-set comets first, the chosen great comet at set 781, then the others.
bool OrderComets(std::vector<CometBody>& comets, std::vector<const CometBody*>& order, std::string* why)
{
    std::vector<const CometBody*> several;
    const CometBody* great = nullptr;
    for (CometBody& c : comets) {
        std::stable_sort(c.sets.begin(), c.sets.end(), [](const CometSet& a, const CometSet& b) {
            return double(a.el.epochDay) + a.el.epochFraction < double(b.el.epochDay) + b.el.epochFraction;
        });
        if (c.name == kCometAt781)
            great = &c;
        else if (c.sets.size() == 1)
            order.push_back(&c);
        else
            several.push_back(&c);
    }
    if (!great || great->sets.size() != 1 || order.size() < 781) {
        *why = std::string("cannot place ") + kCometAt781 + " at element set 781";
        return false;
    }
    order.insert(order.begin() + 781, great);
    order.insert(order.end(), several.begin(), several.end());
    return true;
}

// The description record of one element set.
CometDescription CometDescriptionOf(const CometBody& c, const CometSet& s, long setIndex, double H,
                                    const SmallBodyElementRecord& rec)
{
    CometDescription d{};
    const double e = s.el.e, q = s.el.q;
    const double t = double(s.el.epochDay) + s.el.epochFraction;
    double size = q, n = 0.0, m0 = 0.0;
    if (e < 1.0) {
        size = q / (1.0 - e);
        n = kGaussK / (size * std::sqrt(size));
        m0 = std::fmod((t - s.el.perihelionTime) * n, kTwoPi);
        if (m0 < 0.0)
            m0 += kTwoPi;
    } else {
        // The thresholds of the comet layer, which computes n afresh from them.
        const double s3 = std::fabs(e - 1.0) < 1e-6 ? 2.0 * q * q * q : std::pow(q / std::fabs(1.0 - e), 3.0);
        n = kGaussK / std::sqrt(s3);
        m0 = (t - s.el.perihelionTime) * n;
    }
    d.m0 = float(m0);
    d.size = float(size);
    d.i = float(s.el.i);
    d.e = float(e);
    d.peri = float(s.el.peri);
    d.node = float(s.el.node);
    d.n = float(n);
    d.epochDay = s.el.epochDay;
    d.epochFraction = s.el.epochFraction;
    std::string shortName = c.name;
    if (shortName.size() > 29) {
        const size_t open = shortName.find(" (");
        shortName = open != std::string::npos ? shortName.substr(open + 2, shortName.size() - open - 3)
                                              : shortName.substr(0, 29);
        shortName = shortName.substr(0, 29);
    }
    std::memcpy(d.name, shortName.c_str(), shortName.size());
    d.word = int16_t(setIndex);
    d.kind = rec.group;
    d.q = float(q);
    d.perihelionDay = s.el.perihelionTime;
    d.period = e < 1.0 ? float(size * std::sqrt(size)) : 0.0f;
    d.M1 = float(s.magnitude);
    d.M2 = float(s.nuclear);
    d.diameter = float(s.diameter);
    d.albedo = float(s.albedo);
    std::memcpy(d.designation, s.designation.c_str(), s.designation.size());
    d.H = float(H < 90.0 ? H : 99.0);
    return d;
}

}  // namespace

std::string CometMagnitudeKey(const std::string& name)
{
    // "73P-B/Schwassmann-Wachmann": the number and the fragment before the slash.
    const std::string s = Trim(name);
    const size_t slash = s.find('/');
    size_t k = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
        ++k;
    if (k > 0 && slash != std::string::npos && k < slash && (s[k] == 'P' || s[k] == 'D') &&
        (k + 1 == slash || s[k + 1] == '-') && s.find(" (") == std::string::npos)
        return k + 1 == slash ? CometDesignation(s) : s.substr(0, slash);
    return CometDesignation(s);
}

bool BuildCometFiles(const std::string& json, const std::string& historicIni, CometFiles& out, std::string* why,
                     const std::string& magnitudesJson, double epoch, int threads)
{
    std::string reason;
    if (!why)
        why = &reason;
    JsonValue doc;
    if (!Parse(json, doc, why))
        return false;
    std::map<std::string, size_t> col;
    if (!Columns(doc, {"full_name", "epoch.mjd", "q", "e", "i", "w", "om", "tp", "M1", "M2", "diameter", "albedo"},
                 col, why))
        return false;
    const JsonValue* data = doc.Find("data");
    if (!data || data->kind != JsonValue::Array) {
        *why = "no data table";
        return false;
    }
    out = CometFiles{};
    std::map<std::string, ListedMagnitude> listed, planetarium;
    if (!ReadListedMagnitudes(magnitudesJson, listed, why))
        return false;
    ReadPlanetariumMagnitudes(historicIni, planetarium);
    const std::map<std::string, ListedMagnitude>* const lists[2] = {&listed, &planetarium};
    std::vector<CometBody> comets;
    std::map<std::string, size_t> periodicByName;  // "Halley" -> comet
    if (!ReadCurrentComets(data, col, lists, comets, periodicByName, out, why))
        return false;
    if (!AddHistoricApparitions(historicIni, periodicByName, comets, out, why))
        return false;
    if (epoch != 0.0)
        MovePeriodicComets(comets, epoch, threads, out);
    std::vector<const CometBody*> order;
    if (!OrderComets(comets, order, why))
        return false;

    long setIndex = 0;
    for (const CometBody* c : order) {
        if (c->name.size() > 47) {
            *why = c->name + ": name too long";
            return false;
        }
        CometNameEntry entry{};
        std::memcpy(entry.name, c->name.c_str(), c->name.size());
        entry.first = int16_t(setIndex);
        for (const CometSet& s : c->sets) {
            if (setIndex >= long(kSmallBodyMaxRecords)) {
                *why = "more than 32767 element sets";
                return false;
            }
            if (s.designation.size() > 15) {
                *why = c->name + ": designation " + s.designation + " too long";
                return false;
            }
            // Without a total magnitude the nucleus's is the law, with the plain K of 5.
            const double H = s.magnitude < 90.0 ? s.magnitude : s.nuclear;
            const double K = s.magnitude < 90.0 ? s.slope : 0.0;
            // Fainter than the class byte holds (H 23.5) is as faint as it goes.
            const double cls = H < 90.0 ? std::min(255.0, std::round(H * 10.0) + 20.0) : 255.0;
            if (cls < 0.0) {
                *why = c->name + ": magnitude outside the class byte";
                return false;
            }
            // The mean anomaly at the epoch from the time of perihelion (elliptic orbits;
            // the record works out the others from the time itself).
            SmallBodyElements el = s.el;
            if (el.e < 1.0) {
                const double a = el.q / (1.0 - el.e);
                const double n = kGaussK / (a * std::sqrt(a));
                const double t = double(el.epochDay) + el.epochFraction;
                el.m0 = std::fmod((t - el.perihelionTime) * n, kTwoPi);
                if (el.m0 < 0.0)
                    el.m0 += kTwoPi;
            }
            SmallBodyElementRecord rec = ElementRecordFromElements(el);
            rec.word = int16_t(setIndex);
            rec.group = CometKindOfRecord(rec);
            rec.magnitudeClass = uint8_t(cls);
            rec.diameter = float(s.diameter);
            rec.slope = CometSlopeWord(K, s.nuclear);
            ++out.kindCounts[rec.group];
            if (setIndex == 781)
                out.setAt781 = c->name;
            uint8_t bytes[kCometDescriptionSize];
            EncodeSmallBodyRecord(rec, bytes);
            Append(out.elements, bytes, kSmallBodyRecordSize);

            char designation[kCometDesignationSize] = {};
            std::memcpy(designation, s.designation.c_str(), s.designation.size());
            Append(out.designations, reinterpret_cast<const uint8_t*>(designation), sizeof designation);

            CometDescription d = CometDescriptionOf(*c, s, setIndex, H, rec);
            d.K = float(K);
            EncodeCometDescription(d, bytes);
            Append(out.descriptions, bytes, kCometDescriptionSize);
            ++setIndex;
        }
        entry.last = int16_t(setIndex - 1);
        uint8_t bytes[kCometNameEntrySize];
        EncodeCometNameEntry(entry, bytes);
        Append(out.nameIndex, bytes, kCometNameEntrySize);
        ++out.comets;
    }
    out.sets = setIndex;
    long checked = 0;
    if (!ValidateSmallBodyFile(out.elements.data(), out.elements.size(), true, &checked, why))
        return false;
    if (!ValidateCometNameIndex(out.nameIndex.data(), out.nameIndex.size(), checked, why))
        return false;
    return checked == out.sets;
}

namespace {

uint8_t Grey(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

GreyImage CometTailImage()
{
    GreyImage img;
    img.width = 256;
    img.height = 64;
    img.pixels.resize(size_t(img.width) * size_t(img.height));
    const double mid = (img.height - 1) / 2.0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double t = double(x) / (img.width - 1);  // 0 at the head, 1 at the tip
            // Half-width: a quarter of the height at the head, opening to near the edge.
            const double halfWidth = img.height * (0.25 + 0.2 * std::sqrt(t));
            const double across = (y - mid) / halfWidth;
            const double core = std::exp(-3.0 * across * across);
            // Faint streamers a little off the axis.
            const double streak = 0.15 * std::exp(-20.0 * (std::fabs(across) - 0.45) * (std::fabs(across) - 0.45)) *
                                  (0.6 + 0.4 * std::cos(9.0 * t));
            const double along = std::pow(1.0 - t, 1.6);
            img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = Grey((core + streak) * along * 0.9);
        }
    return img;
}

GreyImage CometHeadImage()
{
    GreyImage img;
    img.width = 64;
    img.height = 64;
    img.pixels.resize(size_t(img.width) * size_t(img.height));
    const double c = (img.width - 1) / 2.0;
    const double half = img.height / 4.0;  // radius at half brightness
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const double r = std::hypot(x - c, y - c) / half;
            // Faded to black at the picture's edge (r = 2) so that no square shows.
            const double window = std::max(0.0, 1.0 - r * r / 4.0);
            const double glow = std::exp(-0.6931471805599453 * r * r) * window * window;
            const double nucleus = std::exp(-16.0 * r * r);
            img.pixels[size_t(y) * size_t(img.width) + size_t(x)] = Grey(0.8 * glow + 0.2 * nucleus);
        }
    return img;
}

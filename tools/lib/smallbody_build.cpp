#include "tools/lib/smallbody_build.h"
#include "tools/lib/json_values.h"
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The columns of a table by field name; false when one of the wanted names is missing.
bool Columns(const JsonValue& doc, const std::vector<std::string>& wanted, std::map<std::string, size_t>& out,
             std::string* why)
{
    const JsonValue* fields = doc.Field("fields");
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

bool BuildAsteroidFiles(const std::string& json, AsteroidFiles& out, std::string* why)
{
    std::string reason;
    if (!why)
        why = &reason;
    JsonValue doc;
    if (!ParseJson(json, doc, why))
        return false;
    std::map<std::string, size_t> col;
    if (!Columns(doc, {"full_name", "neo", "H", "G", "diameter", "albedo", "rot_per", "epoch_mjd", "e", "a", "q",
                       "i", "om", "w", "ma", "moid"},
                 col, why))
        return false;
    const JsonValue* data = doc.Field("data");
    if (!data || data->kind != JsonValue::Array) {
        *why = "no data table";
        return false;
    }
    if (data->items.size() > kSmallBodyMaxRecords) {
        *why = std::to_string(data->items.size()) + " asteroids, more than 32767";
        return false;
    }
    out = AsteroidFiles{};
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
        long number;
        std::string name, designation;
        SplitAsteroidName(r.items[col["full_name"]].text, number, name, designation);
        // A designation of ten characters loses its space to fit its field.
        if (designation.size() > 9 && designation.find(' ') != std::string::npos)
            designation.erase(designation.find(' '), 1);
        if (name.size() > 17 || designation.size() > 9) {
            *why = where + "name or designation too long for its field";
            return false;
        }
        const double jd = mjd + 2400000.5;
        SmallBodyElements el{};
        el.q = a * (1.0 - e);
        el.e = e;
        el.i = i * kDeg;
        el.node = node * kDeg;
        el.peri = peri * kDeg;
        el.m0 = ma * kDeg;
        el.epochDay = int32_t(std::floor(jd));
        el.epochFraction = jd - std::floor(jd);
        SmallBodyElementRecord rec = ElementRecordFromElements(el);
        const int16_t word = number > 0 && number <= 32767 ? int16_t(number) : int16_t(0);
        rec.word = word;
        rec.magnitudeClass = uint8_t(cls);
        rec.diameter = float(diameter);
        rec.slope = int16_t(std::lround(G * 100.0));
        rec.group = GroupOfRecord(rec);
        ++out.groupCounts[rec.group == kAsteroidNoGroup ? 12 : rec.group];
        uint8_t bytes[kAsteroidDescriptionSize];
        EncodeSmallBodyRecord(rec, bytes);
        Append(out.elements, bytes, kSmallBodyRecordSize);

        AsteroidNameRecord nm{};
        nm.number = word;
        std::memcpy(nm.name, name.c_str(), name.size());
        std::memcpy(nm.designation, designation.c_str(), designation.size());
        EncodeAsteroidName(nm, bytes);
        Append(out.names, bytes, kAsteroidNameRecordSize);

        AsteroidDescription d{};
        d.m0 = float(el.m0);
        d.size = float(a);
        d.i = float(el.i);
        d.e = float(e);
        d.peri = float(el.peri);
        d.node = float(el.node);
        d.n = float(kGaussK / (a * std::sqrt(a)));
        d.epochDay = el.epochDay;
        d.epochFraction = el.epochFraction;
        d.word = word;
        d.H = float(H);
        d.G = float(G);
        d.diameter = float(diameter);
        d.group = rec.group;
        d.flags = r.items[col["neo"]].text == "Y" ? 1 : 0;
        d.rotation = float(rotation);
        d.moid = float(moid);
        d.albedo = float(albedo);
        std::memcpy(d.name, name.empty() ? designation.c_str() : name.c_str(),
                    std::min(sizeof d.name - 1, name.empty() ? designation.size() : name.size()));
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

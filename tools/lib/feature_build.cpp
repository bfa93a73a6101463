#include "tools/lib/feature_build.h"
#include "framework/constants.h"

#include "framework/byteorder.h"
#include "tools/lib/json_min.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

constexpr double kDeg = kPi / 180.0;

// Decodes one UTF-8 sequence at i; U+FFFD for a malformed one.
uint32_t NextCodePoint(const std::string& s, size_t& i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i++);
    if (c < 0x80)
        return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0)
        return 0xFFFD;
    uint32_t v = c & (0x3F >> more);
    for (; more > 0; --more) {
        if (i >= s.size() || (b(i) & 0xC0) != 0x80)
            return 0xFFFD;
        v = v << 6 | (b(i++) & 0x3F);
    }
    return v;
}

// The Latin letter (or letters) a character outside Windows-1252 is written as: its base
// letter without the marks, or the usual spelling of a letter of its own (\u0131 i,
// \u0142 l, \u0111 d, \u0133 ij); empty when there is none.
std::string Transliterated(uint32_t c)
{
    // U+0100 to U+017F, one letter each; '.' where the letter is handled elsewhere (in
    // Windows-1252 itself or spelled with two letters).
    static const char kExtendedA[] = "AaAaAaCcCcCcCcDd"
                                     "DdEeEeEeEeEeGgGg"
                                     "GgGgHhHhIiIiIiIi"
                                     "Ii..JjKkkLlLlLlL"
                                     "lLlNnNnNnnNnOoOo"
                                     "\xD6\xF6..RrRrRrSsSsSs"
                                     "..TtTtTtUuUuUuUu"
                                     "\xDC\xFCUuWwYy.ZzZz..s";
    // U+1E00 to U+1E95, in pairs of a capital and its small letter.
    static const char kAdditional[] = "ABBBCDDDDDEEEEEFGHHHHHIIKKKLLLLMMMNNNNOOOOPPRRRRSSSSSTTTTUUUUUVVWWWWWXXYZZZ";
    static_assert(sizeof kExtendedA == 0x80 + 1 && sizeof kAdditional == 0x96 / 2 + 1);
    auto letter = [](char capital, bool small) {
        return std::string(1, small ? char(capital - 'A' + 'a') : capital);
    };
    if (c == 0x132 || c == 0x133)
        return c == 0x132 ? "IJ" : "ij";
    if (c >= 0x100 && c < 0x180)
        return kExtendedA[c - 0x100] == '.' ? std::string() : std::string(1, kExtendedA[c - 0x100]);
    if (c >= 0x1E00 && c < 0x1E96)
        return letter(kAdditional[(c - 0x1E00) / 2], c % 2 == 1);
    // Vietnamese letters with two marks: A, E, I, O, U and Y in capital and small pairs.
    static const struct {
        uint32_t first, last;
        char capital;
    } kRanges[] = {{0x1EA0, 0x1EB7, 'A'}, {0x1EB8, 0x1EC7, 'E'}, {0x1EC8, 0x1ECB, 'I'},
                   {0x1ECC, 0x1EE3, 'O'}, {0x1EE4, 0x1EF1, 'U'}, {0x1EF2, 0x1EF9, 'Y'}};
    for (const auto& r : kRanges)
        if (c >= r.first && c <= r.last)
            return letter(r.capital, c % 2 == 1);
    switch (c) {
    case 0x18F: return "A";  // the schwa, written a in Latin letters
    case 0x259: return "a";
    case 0x180: return "b";
    case 0x189: return "D";
    case 0x1A0: return "O";
    case 0x1A1: return "o";
    case 0x1AF: return "U";
    case 0x1B0: return "u";
    case 0x1CD: return "A";
    case 0x1CE: return "a";
    case 0x1CF: return "I";
    case 0x1D0: return "i";
    case 0x1D1: return "O";
    case 0x1D2: return "o";
    case 0x1D3: return "U";
    case 0x1D4: return "u";
    case 0x1E6: return "G";
    case 0x1E7: return "g";
    case 0x218: return "S";
    case 0x219: return "s";
    case 0x21A: return "T";
    case 0x21B: return "t";
    case 0x2BB: case 0x2BC: case 0x2BE: case 0x2BF: return "'";  // the okina and the ayn
    default: return std::string();
    }
}

// The plain character a space, dash, quotation mark or prime outside Windows-1252 is
// written as: '\0' for a character that has no width (left out), -1 for none of these.
int PlainPunctuation(uint32_t c)
{
    if (c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000)
        return ' ';  // no-break, em, en, thin, hair, narrow and ideographic spaces
    if ((c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xFEFF || c == 0xAD)
        return '\0';  // zero-width characters, direction marks and the soft hyphen
    if ((c >= 0x2010 && c <= 0x2012) || c == 0x2015 || c == 0x2043 || c == 0x2212 || c == 0xFE63 || c == 0xFF0D)
        return '-';  // hyphens, the figure dash, the horizontal bar and the minus sign
    if (c == 0x201B || c == 0x2032 || c == 0x2035 || c == 0xFF07)
        return '\'';
    if (c == 0x201F || c == 0x2033 || c == 0x2036 || c == 0xFF02)
        return '"';
    return -1;
}

// Whether c is a combining mark, written nowhere of its own: its letter stays as it is.
bool IsCombiningMark(uint32_t c)
{
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

std::string ToWindows1252(const std::string& utf8, bool* spelledOtherwise)
{
    if (spelledOtherwise)
        *spelledOtherwise = false;
    // The code points of bytes 0x80..0x9F in Windows-1252.
    static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint32_t c = NextCodePoint(utf8, i);
        if (c == 0)
            break;
        // Spaces, dashes and quotation marks of the sources become their plain forms (a
        // no-break space too, so that a name reads and is found as it is typed).
        const int plain = PlainPunctuation(c);
        if (plain >= 0) {
            if (plain)
                out += char(plain);
            continue;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        if (IsCombiningMark(c)) {
            if (spelledOtherwise)
                *spelledOtherwise = true;
            continue;
        }
        char mapped = 0;
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] && kHigh[k] == c)
                mapped = char(0x80 + k);
        if (mapped) {
            out += mapped;
            continue;
        }
        // A letter is written as its base letter; a character with no near form in the set
        // is left out rather than shown as a question mark.
        out += Transliterated(c);
        if (spelledOtherwise)
            *spelledOtherwise = true;
    }
    return out;
}

std::vector<uint8_t> WriteFeatureFile(std::vector<FeaturePlace> places, std::string& why)
{
    constexpr int kRecord = 60, kNameBytes = kRecord - 25 - 1;
    if (places.size() > 32767) {
        why = "more than 32767 features";
        return {};
    }
    std::stable_sort(places.begin(), places.end(), [](const FeaturePlace& a, const FeaturePlace& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.name < b.name;
    });
    std::vector<uint8_t> out(8 + places.size() * kRecord, 0);
    WriteShortBE(&out[0], 1);
    WriteShortBE(&out[2], int16_t(places.size()));
    WriteShortBE(&out[4], kRecord);
    WriteShortBE(&out[6], 0);
    for (size_t i = 0; i < places.size(); ++i) {
        const FeaturePlace& p = places[i];
        if (p.featureClass < 0 || p.featureClass > 3 || !std::isfinite(p.latitude) || !std::isfinite(p.longitude)) {
            why = "feature " + p.name + ": class or position out of range";
            return {};
        }
        const double lat = p.latitude * kDeg, lon = p.longitude * kDeg;
        const double v[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        if (std::fabs(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - 1.0) > 1e-12) {
            why = "feature " + p.name + ": not a unit vector";
            return {};
        }
        uint8_t* rec = &out[8 + i * kRecord];
        for (int k = 0; k < 3; ++k)
            WriteDoubleBE(rec + 8 * k, v[k]);
        rec[24] = uint8_t(p.featureClass);
        const std::string name = ToWindows1252(p.name).substr(0, kNameBytes);
        std::memcpy(rec + 25, name.data(), name.size());
    }
    return out;
}

namespace {

// A big-endian stream of the location list: 32-bit lengths, UTF-16 strings.
struct Stream {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    bool ok = true;
    bool Need(size_t n)
    {
        ok = ok && n <= b.size() - pos;
        return ok;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        const uint32_t v = uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
        pos += 4;
        return v;
    }
    uint16_t U16()
    {
        if (!Need(2))
            return 0;
        const uint16_t v = uint16_t(b[pos] << 8 | b[pos + 1]);
        pos += 2;
        return v;
    }
    double F64()
    {
        if (!Need(8))
            return 0;
        const double v = ReadDoubleBE(&b[pos]);
        pos += 8;
        return v;
    }
    std::string Text()
    {
        const uint32_t n = U32();
        if (n == 0xFFFFFFFFu)
            return {};
        if ((n & 1) || !Need(n))
            return ok = false, std::string();
        std::string out;
        for (uint32_t k = 0; k < n; k += 2) {
            uint32_t c = uint32_t(b[pos + k] << 8 | b[pos + k + 1]);
            if (c >= 0xD800 && c < 0xE000)
                c = '?';  // no names outside the basic plane are needed
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xE0 | c >> 12), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
            }
        }
        pos += n;
        return out;
    }
};

}  // namespace

std::vector<BaseLocation> ParseBaseLocations(const std::vector<uint8_t>& bytes, std::string& why)
{
    Stream s{bytes};
    const uint32_t count = s.U32();
    std::vector<BaseLocation> out;
    // Every entry takes at least 59 bytes: a count beyond the file is refused.
    if (!s.ok || count > bytes.size() / 59) {
        why = "location count beyond the file";
        return {};
    }
    out.reserve(count);
    for (uint32_t i = 0; i < count && s.ok; ++i) {
        BaseLocation l;
        s.Text();  // key
        l.name = s.Text();
        l.state = s.Text();
        l.region = s.Text();
        l.role = char(s.U16());
        l.population = long(int32_t(s.U32()));
        l.latitude = s.F64();
        l.longitude = s.F64();
        l.altitude = long(int32_t(s.U32()));
        s.U32();   // sky brightness class
        s.Text();  // time zone
        l.planet = s.Text();
        s.Text();  // landscape
        if (s.Need(1))
            ++s.pos;  // user location flag
        if (s.ok)
            out.push_back(std::move(l));
    }
    if (!s.ok || s.pos != bytes.size()) {
        why = "the location list does not read to its end";
        return {};
    }
    return out;
}

std::vector<TownRecord> ParseTownList(const std::string& json, std::string& why)
{
    std::vector<TownRecord> out;
    try {
        const JsonValue root = ParseJson(json);
        for (const JsonValue& c : root.AsArray()) {
            TownRecord t;
            FeaturePlace& p = t.place;
            p.name = c["city"].AsString();
            p.latitude = c["lat"].AsNumber();
            p.longitude = c["lng"].AsNumber();
            p.rank = c["pop"].kind == JsonValue::Number ? c["pop"].AsNumber() : 0;
            p.featureClass = 0;
            if (p.name.empty() || !(std::fabs(p.latitude) <= 90) || !(std::fabs(p.longitude) <= 360))
                continue;
            const auto text = [&](const char* key) {
                const JsonValue& v = c[key];
                return v.kind == JsonValue::String ? v.AsString() : std::string();
            };
            t.asciiName = text("city_ascii");
            t.country = text("country");
            t.iso2 = text("iso2");
            t.province = text("province");
            out.push_back(std::move(t));
        }
    } catch (const std::exception& e) {
        why = e.what();
        return {};
    }
    return out;
}

std::vector<FeaturePlace> ParseCityList(const std::string& json, std::string& why)
{
    std::vector<FeaturePlace> out;
    for (TownRecord& t : ParseTownList(json, why))
        out.push_back(std::move(t.place));
    return out;
}

std::map<std::string, std::vector<FeaturePlace>> CollectFeaturePlaces(const std::vector<NomenclatureEntry>& gazetteer,
                                                                      const std::vector<BaseLocation>& locations,
                                                                      const std::vector<FeaturePlace>& cities)
{
    std::map<std::string, std::vector<FeaturePlace>> out;
    for (const char* body : {"Venus", "Earth", "Mars", "Moon"})
        out[body];
    for (const NomenclatureEntry& e : gazetteer) {
        if (e.body != "Venus" && e.body != "Mars" && e.body != "Moon")
            continue;
        // Satellite features ("SF": the lettered craters beside a named one) are left out.
        if (e.type == "SF" || LetteredSatelliteCrater(e))
            continue;
        out[e.body].push_back({e.latitude, e.longitude, e.type == "AA" ? 2 : 3, e.name, e.sizeKm});
    }
    for (const BaseLocation& l : locations) {
        if (l.role == 'L' && (l.planet == "Venus" || l.planet == "Mars" || l.planet == "Moon"))
            out[l.planet].push_back({l.latitude, l.longitude, 3, l.name, 0});
        else if (l.role == 'O' && l.planet == "Earth")
            out["Earth"].push_back({l.latitude, l.longitude, 1, l.name, 0});
    }
    for (const FeaturePlace& c : cities)
        out["Earth"].push_back(c);
    return out;
}

std::vector<uint8_t> IconStripFromDrawing(const std::string& drawing, std::string& why)
{
    std::istringstream in(drawing);
    std::string line, word;
    int n = 0;
    std::map<char, uint8_t[3]> colours;
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        words >> word;
        if (word == "size") {
            words >> n;
        } else if (word == "colour") {
            char c = 0;
            int r = -1, g = -1, b = -1;
            words >> c >> r >> g >> b;
            if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255 || (r | g | b) == 0) {
                why = "bad colour line: " + line;
                return {};
            }
            colours[c][0] = uint8_t(r), colours[c][1] = uint8_t(g), colours[c][2] = uint8_t(b);
        } else {
            rows.push_back(word);
        }
    }
    if (n < 1 || n > 64 || int(rows.size()) != 4 * n) {
        why = "the drawing needs \"size N\" and 4 N rows";
        return {};
    }
    const int w = n, h = 4 * n, pad = (3 * w + 3) & ~3;
    std::vector<uint8_t> out(54 + size_t(pad) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out[at + k] = uint8_t(v >> (8 * k));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, uint32_t(pad * h));
    for (int y = 0; y < h; ++y) {
        if (int(rows[size_t(y)].size()) != w) {
            why = "row " + std::to_string(y + 1) + " is not " + std::to_string(w) + " wide";
            return {};
        }
        uint8_t* px = &out[54 + size_t(h - 1 - y) * pad];  // bottom row first
        for (int x = 0; x < w; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            if (c == '.')
                continue;
            const auto it = colours.find(c);
            if (it == colours.end()) {
                why = std::string("no colour for '") + c + "'";
                return {};
            }
            px[3 * x] = it->second[2], px[3 * x + 1] = it->second[1], px[3 * x + 2] = it->second[0];
        }
    }
    return out;
}

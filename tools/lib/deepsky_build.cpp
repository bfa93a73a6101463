/*
 * Turns a decoded nebula catalogue, a name list and a list of radio and X-ray sources into the
 * deep-sky files. The readers at the top give plain source records and a name map; BuildDeepSky
 * classes, names, ranks, sorts and numbers the objects into a DeepSkyBuild. The file functions at
 * the end then serialise that build, so it must be complete before they run. The files refer to
 * one another through the record number within a class, the name index and the designation codes
 * of the catalogue table. Most readers report failure by returning false with a reason in an
 * optional string, while the name reader skips lines it cannot use.
 */
#include "tools/lib/deepsky_build.h"
#include "framework/byteorder.h"
#include "framework/constants.h"
#include "sky/deepsky_desc.h"
#include "sky/skyzone.h"
#include "tools/lib/spritefile.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace {
constexpr double kDeg = kDegToRad;

// ---------------------------------------------------------------- the data stream
class Stream {
public:
    explicit Stream(const std::vector<uint8_t>& b) : m_r(b.data(), b.size()) {}
    bool U32(uint32_t& v)
    {
        // The reader delivers signed longs; the cast back keeps the bit pattern, so 0xFFFFFFFF
        // arrives as -1 and becomes 0xFFFFFFFF again, which Str needs to recognise a null string.
        int32_t x;
        if (!m_r.ReadLongBE(x))
            return false;
        v = uint32_t(x);
        return true;
    }
    bool F64(double& v) { return m_r.ReadDoubleBE(v); }
    // A string: byte length (0xFFFFFFFF null), then UTF-16 big-endian; kept as Latin-1.
    bool Str(std::string& s)
    {
        uint32_t n;
        if (!U32(n))
            return false;
        s.clear();
        // A null string uses up just its four length bytes and leaves s empty, so callers cannot
        // tell it from a string of length zero.
        if (n == 0xFFFFFFFFu)
            return true;
        // UTF-16 needs an even byte count. Testing the whole length first makes a corrupt, huge
        // length fail at once instead of after a long loop.
        if (n % 2 != 0 || !m_r.Has(n))
            return false;
        for (uint32_t i = 0; i < n; i += 2) {
            uint16_t c;
            if (!m_r.ReadUShortBE(c))
                return false;
            // One character comes out per UTF-16 unit: 0x00E9 stays the byte 0xE9, while 0x03B1
            // becomes a question mark.
            s += c < 256 ? char(c) : '?';
        }
        return true;
    }
    bool AtEnd() const { return m_r.Remaining() == 0; }

private:
    RecordReader m_r;
};
}  // namespace

// Reads two header strings and then records until the bytes run out, as no record count is stored.
// The output is cleared once the header is accepted; after a later failure it still holds the
// records decoded so far.
bool DecodeNebulaCatalogue(const std::vector<uint8_t>& bytes, std::vector<NebulaSource>& out, std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = w;
        return false;
    };
    Stream in(bytes);
    std::string version, edition;
    if (!in.Str(version) || !in.Str(edition))
        return fail("no catalogue header");
    // The records carry no field tags, so the reading below fits one layout; another version is
    // refused rather than read with shifted fields.
    if (version != "3.16")
        return fail("catalogue version " + version + ", expected 3.16");
    out.clear();
    while (!in.AtEnd()) {
        NebulaSource s;
        // These are read to move the stream past their fields; nothing uses their values.
        double zerr, plx, plxerr, disterr;
        uint32_t skip;
        std::string ced, sk;
        // The order of this chain is the order of the fields in the stream, and && evaluates it
        // from left to right. Moving, adding or dropping a term shifts what all later fields read.
        // The first failed read stops the chain.
        bool ok = in.U32(s.id) && in.F64(s.ra) && in.F64(s.dec) && in.F64(s.bmag) && in.F64(s.vmag) &&
                  in.U32(s.type) && in.Str(s.morph) && in.F64(s.major) && in.F64(s.minor) &&
                  in.U32(s.positionAngle) && in.F64(s.redshift) && in.F64(zerr) && in.F64(plx) && in.F64(plxerr) &&
                  in.F64(s.distance) && in.F64(disterr) && in.U32(s.ngc) && in.U32(s.ic) && in.U32(s.messier) &&
                  in.U32(s.caldwell) && in.U32(s.barnard) && in.U32(s.sh2) && in.U32(s.vdb) && in.U32(s.rcw) &&
                  in.U32(s.ldn) && in.U32(s.lbn) && in.U32(s.cr) && in.U32(s.mel) && in.U32(s.pgc) &&
                  in.U32(s.ugc) && in.Str(ced) && in.U32(skip) /* Arp */ && in.U32(skip) /* VV */ &&
                  in.Str(s.pk) && in.Str(s.png);
        // Five strings and then one number are passed over; the test of ok in the loop condition
        // keeps an earlier failure from being overwritten.
        for (int i = 0; ok && i < 6; ++i)  // SNR G, Abell clusters, HCG, ESO, vdBH, DWB
            ok = i == 5 ? in.U32(skip) : in.Str(sk);
        for (int i = 0; ok && i < 4; ++i)  // Tr, St, Ru, vdB-Ha
            ok = in.U32(i == 0 ? s.tr : i == 1 ? s.st : i == 2 ? s.ru : skip);
        if (!ok)
            return fail("record " + std::to_string(out.size() + 1) + " is cut short");
        // Positions are in radians. The small allowance accepts a declination of exactly a quarter
        // turn that rounding has pushed slightly over; the right ascension is checked for being
        // finite, not for its range.
        if (!std::isfinite(s.ra) || !std::isfinite(s.dec) || std::fabs(s.dec) > kPi / 2 + 1e-9)
            return fail("record " + std::to_string(s.id) + " has no valid position");
        out.push_back(std::move(s));
    }
    return true;
}

// Maps a catalogue number to its names, those marked well known first. The columns are fixed: five
// characters of prefix, fifteen of number, then the name between _(" and "). A prefix "NGC" with
// the right-aligned number 224 gives the key "NGC 224", the form NameKey builds.
std::map<std::string, std::vector<std::string>> ReadNebulaNames(const std::string& text)
{
    std::map<std::string, std::vector<std::string>> wellKnown, other;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The least length of 21 keeps the substr calls and the search from column 20 inside the
        // line.
        if (line.empty() || line[0] == '#' || line.size() < 21)
            continue;
        std::string prefix = line.substr(0, 5), id = line.substr(5, 15);
        // For a field of blanks the search gives npos, and npos + 1 wraps to 0, so erase empties
        // the string and the test for an empty prefix or number below skips the line.
        prefix.erase(prefix.find_last_not_of(' ') + 1);
        id.erase(0, id.find_first_not_of(' '));
        id.erase(id.find_last_not_of(" \r") + 1);
        // The search starts behind the number column. The opening mark is three characters long,
        // hence the + 3 here and in the name's length; when it is absent, close takes over npos
        // and the line is skipped.
        const size_t open = line.find("_(\"", 20);
        const size_t close = open == std::string::npos ? open : line.find("\")", open + 3);
        if (prefix.empty() || id.empty() || close == std::string::npos)
            continue;
        const std::string key = prefix + " " + id;
        const std::string name = line.substr(open + 3, close - open - 3);
        // The marker counts only behind the closing quote, so the same characters inside a name
        // have no effect.
        const bool wk = line.find("# WK", close) != std::string::npos;
        (wk ? wellKnown : other)[key].push_back(name);
    }
    // Appending the other names behind the well-known ones sets the preference, because
    // BuildDeepSky takes the first name that fits. The [] access also creates the entry for keys
    // without a well-known name.
    for (auto& [k, v] : other)
        wellKnown[k].insert(wellKnown[k].end(), v.begin(), v.end());
    return wellKnown;
}

namespace {
// Reads "degrees minutes seconds" or "hours minutes seconds" into one decimal number. On failure
// the output is left untouched.
bool ParseSexagesimal(const std::string& t, double& out)
{
    double a = 0, b = 0, c = 0;
    char sign = 0;
    std::string s = t;
    // The sign is taken off before the numbers are read, because it would be lost on a zero first
    // part: "-00 30 00" gives 0, 30, 0, so 0.5, and then -0.5.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        sign = s[0];
        s = s.substr(1);
    }
    if (std::sscanf(s.c_str(), "%lf %lf %lf", &a, &b, &c) != 3 || b < 0 || b >= 60 || c < 0 || c >= 60)
        return false;
    out = (a + b / 60 + c / 3600) * (sign == '-' ? -1 : 1);
    return true;
}

// Keeps empty fields, so n separators always give n + 1 fields and the column counts checked by
// ReadActiveSources hold. Carriage returns are dropped, which lets lines with either line ending
// pass.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char ch : line) {
        if (ch == sep) {
            out.push_back(cur);
            cur.clear();
        } else if (ch != '\r') {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}
}  // namespace

namespace {
// The X-ray columns: type, period with its unit, spectral type; false when one is malformed.
bool ReadXRayColumns(const std::string& type, const std::string& period, const std::string& spectral,
                     ActiveSource& a)
{
    // A dash means not given and leaves the field at its initial value. Otherwise the whole text
    // must be a number from 0 to 14; the test for an empty text is needed because strtol accepts
    // one without complaint.
    if (type != "-") {
        char* end = nullptr;
        const long t = std::strtol(type.c_str(), &end, 10);
        if (type.empty() || *end || t < 0 || t > 14)
            return false;
        a.xrayType = uint8_t(t);
    }
    if (period != "-") {
        static const char* const kUnits[] = {"s", "min", "d"};
        const size_t space = period.find(' ');
        if (space == std::string::npos)
            return false;
        char* end = nullptr;
        const double v = std::strtod(period.c_str(), &end);
        // The number must end exactly at the space: in "4.8 d" strtod stops at index 3, where the
        // space is. Writing the range test as !(v >= 0) turns away NaN as well as negative values.
        if (end != period.c_str() + space || !(v >= 0) || !std::isfinite(v))
            return false;
        const std::string unit = period.substr(space + 1);
        // The unit is stored as its index in kUnits, so "d" becomes 2. The test for 255 below
        // relies on a new ActiveSource starting with that value.
        for (uint8_t u = 0; u < 3; ++u)
            if (unit == kUnits[u])
                a.periodUnit = u;
        if (a.periodUnit == 255)
            return false;
        a.period = v;
    }
    if (spectral != "-") {
        // Eleven characters are the most that leave room for a terminator in the 12-byte field
        // BuildDeepSky writes.
        if (spectral.empty() || spectral.size() > 11)
            return false;
        a.spectralType = spectral;
    }
    return true;
}

// The radio columns: the optical identification's text and five flux densities; false
// when one is malformed.
bool ReadRadioColumns(const std::vector<std::string>& f, ActiveSource& a)
{
    // The information window's codes by their text; "D" is the first of its three codes.
    static const char* const kIds[] = {"G",   "D",  "cD", nullptr, nullptr, "N",  "Neb", "PSR", "QSR", "Seyf",
                                       "SNR", "?B", "?C", "?G",    "?O",    "?S", "E",   "S",   "SB",  "Ir"};
    if (f[9] != "-") {
        // The code is the position in the table, so "QSR" gives 8. The null entries hold the
        // places of codes 3 and 4 and must be tested before the comparison, since comparing a
        // string with a null pointer is undefined.
        for (uint8_t c = 0; c < 20; ++c)
            if (kIds[c] && f[9] == kIds[c])
                a.opticalId = c;
        if (a.opticalId == 255)
            return false;
    }
    // The caller has already made sure of 15 fields, so columns 10 to 14 exist. A dash leaves that
    // flux at its initial value, which keeps "not measured" apart from a measured zero.
    for (int k = 0; k < 5; ++k) {
        const std::string& t = f[size_t(10 + k)];
        if (t == "-")
            continue;
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (t.empty() || *end || !(v >= 0) || !std::isfinite(v))
            return false;
        a.flux[k] = v;
    }
    return true;
}
}  // namespace

// Appends to the output without clearing it and stops at the first malformed line; sources read
// before that line stay in the list. A line has nine tab-separated columns, to which an XRS line
// may add three and an RS line six.
bool ReadActiveSources(const std::string& text, std::vector<ActiveSource>& out, std::string* why)
{
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in the message is the line's
        // place in the text.
        ++n;
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = Split(line, '\t');
        ActiveSource a;
        double ra, dec;
        const bool xray = !f.empty() && f[0] == "XRS";
        const bool radio = !f.empty() && f[0] == "RS";
        // The order of the tests matters: the column count is settled before f[4] and later fields
        // are touched. Twelve columns pass for XRS and fifteen for RS, so the size alone picks the
        // extra reader afterwards.
        if ((f.size() != 9 && !(xray && f.size() == 12) && !(radio && f.size() == 15)) || (!radio && !xray) ||
            !ParseSexagesimal(f[4], ra) || !ParseSexagesimal(f[5], dec) || ra < 0 || ra >= 24 || std::fabs(dec) > 90 ||
            (f.size() == 12 && !ReadXRayColumns(f[9], f[10], f[11], a)) || (f.size() == 15 && !ReadRadioColumns(f, a))) {
            if (why)
                *why = "active source list line " + std::to_string(n) + " is malformed";
            return false;
        }
        a.subtype = f[0] == "RS" ? kDsRadioSource : kDsXRaySource;
        a.code = std::atoi(f[1].c_str());
        a.designation = f[2];
        a.name = f[3];
        // Right ascension comes in hours, 15 degrees each: 12 hours become 180 degrees and then pi
        // radians. Declination is already in degrees.
        a.ra = ra * 15 * kDeg;
        a.dec = dec * kDeg;
        // The marks for missing values are 9999 for the magnitude and -1 for distance and red
        // shift; BuildDeepSky tests for them, so both places must change together.
        a.magnitude = f[6] == "-" ? 9999 : std::atof(f[6].c_str());
        a.distance = f[7] == "-" ? -1 : std::atof(f[7].c_str());
        a.redshift = f[8] == "-" ? -1 : std::atof(f[8].c_str());
        out.push_back(a);
    }
    return true;
}

// Gives the deep-sky subtype of a catalogue object, or -1 when it is to be left out. Galaxies are
// told apart by how their morphological text begins; rfind with position 0 is a test for a prefix.
int NebulaSubtype(const NebulaSource& s)
{
    const std::string& m = s.morph;
    switch (s.type) {
    case 0: case 1: case 2: case 3: {  // galaxies
        // The barred test comes first, so "SB0" counts as barred and not as elliptical. "S0" and
        // "SA0" must in turn be caught before the final return, which takes all remaining texts,
        // the empty one included, as spirals.
        if (m.rfind("SB", 0) == 0)
            return kDsBarredGalaxy;
        if (m.rfind("E", 0) == 0 || m.rfind("S0", 0) == 0 || m.rfind("SA0", 0) == 0 || m.rfind("dE", 0) == 0 ||
            m.rfind("dSph", 0) == 0 || m.rfind("cD", 0) == 0)
            return kDsEllipticalGalaxy;
        if (m.rfind("I", 0) == 0 || m.rfind("dI", 0) == 0 || m.rfind("Im", 0) == 0)
            return kDsIrregularGalaxy;
        return kDsSpiralGalaxy;
    }
    case 4: case 25: case 21: case 22:
        // The nebula catalogue files some NGC and IC galaxies as quasars, BL Lac objects
        // or blazars (NGC 1387 at red shift 0.0042, the elliptical NGC 1404): an object
        // with an NGC or IC number, or nearer than red shift 0.01, is a galaxy (no
        // quasar or BL Lac object is that near), of the kind its type gives.
        if (s.ngc || s.ic || (s.redshift >= 0 && s.redshift < 0.01)) {
            // A copy with type 0 goes through the galaxy branch above, so the recursion ends after
            // one step and the caller's record stays unchanged.
            NebulaSource galaxy = s;
            galaxy.type = 0;
            return NebulaSubtype(galaxy);
        }
        return s.type == 21 || s.type == 22 ? kDsBlLac : kDsQuasar;
    case 5: case 6: case 8: case 9: return kDsOpenCluster;
    case 16: return kDsClusterNebula;
    case 7: return kDsGlobularCluster;
    case 11: case 26: case 27: return kDsPlanetaryNebula;
    case 10: case 13: case 14: case 15: case 17: case 18: case 19: case 20: return kDsBrightNebula;
    case 12: case 23: return kDsDarkNebula;
    default:
        // Stars, asterisms and parts of galaxies keep a place only as Messier objects.
        return s.messier ? kDsOpenCluster : -1;
    }
}

// ---------------------------------------------------------------- catalogue table
namespace {
// One line of the catalogue table: its exact text, trailing blank included, and the member of
// NebulaSource that holds the matching number.
struct CodeLine {
    const char* text;
    uint32_t NebulaSource::*field;  // null: the designation text of the record
};
// The position of a line in its section is the code stored in the descriptions, and also its
// priority in ChooseDesignation. Reordering lines therefore changes both the meaning of stored
// codes and which catalogue an object is named after.
struct Section {
    const char* name;
    std::vector<CodeLine> lines;
};
const std::vector<Section>& Sections()
{
    // Built on first use and kept for the whole run, so the pointers SectionOf returns stay valid.
    // The order of the sections is bound by the rule in ValidateCatalogueTable that no earlier
    // line may contain a later section's name.
    static const std::vector<Section> s = {
        {"OCL", {{"NGC ", &NebulaSource::ngc}, {"IC ", &NebulaSource::ic}, {"Cr ", &NebulaSource::cr},
                 {"Mel ", &NebulaSource::mel}, {"Tr ", &NebulaSource::tr}, {"St ", &NebulaSource::st},
                 {"Ru ", &NebulaSource::ru}}},
        {"GCL", {{"NGC ", &NebulaSource::ngc}, {"IC ", &NebulaSource::ic}}},
        {"GAL", {{"NGC ", &NebulaSource::ngc}, {"IC ", &NebulaSource::ic}, {"UGC ", &NebulaSource::ugc},
                 {"PGC ", &NebulaSource::pgc}}},
        {"PLN", {{"NGC ", &NebulaSource::ngc}, {"IC ", &NebulaSource::ic}, {"Sh2-", &NebulaSource::sh2},
                 {"Abell ", nullptr}, {"PK ", nullptr}}},
        {"LBN", {{"NGC ", &NebulaSource::ngc}, {"IC ", &NebulaSource::ic}, {"LBN ", &NebulaSource::lbn},
                 {"Sh2-", &NebulaSource::sh2}, {"vdB ", &NebulaSource::vdb}, {"RCW ", &NebulaSource::rcw}}},
        {"LDN", {{"LDN ", &NebulaSource::ldn}, {"B ", &NebulaSource::barnard}, {"NGC ", &NebulaSource::ngc},
                 {"IC ", &NebulaSource::ic}}},
        {"RS", {{"3C ", nullptr}, {"PKS ", nullptr}, {"Sgr ", nullptr}}},
        {"QSO", {{"NGC ", &NebulaSource::ngc}, {"UGC ", &NebulaSource::ugc}, {"PGC ", &NebulaSource::pgc}}},
    };
    return s;
}
const Section* SectionOf(DeepSkyDescClass c)
{
    const char* name = DeepSkyDescLayoutOf(c).section;
    // A class may have no section in its layout; the null result makes ChooseDesignation report
    // that there is no designation.
    if (!name)
        return nullptr;
    for (const Section& s : Sections())
        if (std::strcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}
}  // namespace

// Writes the sections one after another, each name followed by its lines, with CR LF endings and
// nothing to mark the end of a section. The text thus begins with "OCL", then "NGC " and "IC ".
std::string DeepSkyCatalogueTable()
{
    std::string t;
    for (const Section& s : Sections()) {
        t += s.name;
        t += "\r\n";
        for (const CodeLine& l : s.lines) {
            t += l.text;
            t += "\r\n";
        }
    }
    return t;
}

// Compares the table with Sections() and with what two different lookups make of it, one of them
// by substring. A table passes when both lookups find the exact text for every section and code.
bool ValidateCatalogueTable(const std::string& table, std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = "CATALOGS.TAB: " + w;
        return false;
    };
    std::vector<std::string> lines = Split(table, '\n');
    // The table ends with a line break, so Split returns one empty piece at the end. Just that one
    // is removed; other empty lines are reported.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::set<std::string> seen;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            return fail("empty line " + std::to_string(i + 1));
    }
    for (const Section& s : Sections()) {
        // This guards the section list in the code, not the table text: the same name entered
        // twice in Sections() is caught here.
        if (!seen.insert(s.name).second)
            return fail(std::string("section ") + s.name + " twice");
        // No line before the section line may contain the name.
        size_t at = 0;
        // A search by substring would stop at the earlier line. If, say, "LBN " were added to the
        // PLN lines, a search for the section LBN would end there instead of at its heading.
        while (at < lines.size() && lines[at] != s.name) {
            if (lines[at].find(s.name) != std::string::npos)
                return fail("line " + std::to_string(at + 1) + " contains the later section name " + s.name);
            ++at;
        }
        if (at == lines.size())
            return fail(std::string("no section ") + s.name);
    }
    for (const Section& s : Sections()) {
        for (size_t code = 0; code < s.lines.size(); ++code) {
            std::string a, b;
            const bool okA = CatalogueTableLine(table.data(), table.size(), s.name, int(code), a);
            const bool okB = CatalogueTableLineBySubstring(table.data(), table.size(), s.name, int(code), b);
            // The comparison includes the trailing blank, since the number is meant to follow the
            // text directly, as in "NGC " against "Sh2-".
            if (!okA || !okB || a != b || a != s.lines[code].text)
                return fail(std::string("the readers disagree on ") + s.name + " code " + std::to_string(code));
        }
    }
    return true;
}

// ---------------------------------------------------------------- choosing the objects
namespace {
// Half a degree becomes 30; zero and negative sizes become -1, the mark for an unknown size.
float Arcmin(double degrees) { return degrees > 0 ? float(degrees * 60.0) : -1.0f; }
// Magnitudes of 90 and more stand for unknown, and NaN also fails the comparison. The 99 that
// BuildDeepSky sets for active sources relies on this limit.
bool Known(double magnitude) { return magnitude < 90; }

int TrumplerConcentration(const std::string& m, size_t& at)
{
    static const char* const kRoman[] = {"IV", "III", "II", "I"};
    static const int kValue[] = {3, 2, 1, 0};
    // The numerals are tried from "IV" and "III" down to "I", because each of them begins with "I"
    // and the short one would match first. On success at is the index behind the numeral; on
    // failure it is left alone.
    for (int i = 0; i < 4; ++i)
        if (m.compare(0, std::strlen(kRoman[i]), kRoman[i]) == 0) {
            at = std::strlen(kRoman[i]);
            return kValue[i];
        }
    return -1;
}

// The whole text must equal a numeral, so "VI" gives 6 while "VI?" gives -1.
int RomanNumber(const std::string& m)
{
    static const char* const kRoman[] = {"XII", "XI", "X", "IX", "VIII", "VII", "VI", "V", "IV", "III", "II", "I"};
    static const int kValue[] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (int i = 0; i < 12; ++i)
        if (m == kRoman[i])
            return kValue[i];
    return -1;
}

// The Sharpless classes at the end of a morphological text ("3, 2, 3", "EN+RN; 3, 2, 3",
// "F; 2, 3, 3"): form (1 circular, 2 elliptical, 3 irregular), structure (1 amorphous,
// 2 conventional, 3 filamentary), brightness (1 faint ... 3 bright); false when the
// text does not end in three such classes.
bool SharplessClasses(const std::string& m, int& form, int& structure, int& brightness)
{
    const size_t semicolon = m.rfind(';');
    const std::string tail = semicolon == std::string::npos ? m : m.substr(semicolon + 1);
    int used = 0;
    // The %n stores how many characters were used without adding to the count of three. Comparing
    // it with the length refuses trailing text: " 3, 2, 3" passes and " 3, 2, 3 x" does not.
    if (std::sscanf(tail.c_str(), " %d , %d , %d %n", &form, &structure, &brightness, &used) != 3 ||
        size_t(used) != tail.size())
        return false;
    for (int v : {form, structure, brightness})
        if (v < 1 || v > 3)
            return false;
    return true;
}

// The radial velocity (km/s) of an object of the Galaxy from the catalogue's red shift;
// false when none is given or it is beyond what a star cluster or nebula of the Galaxy
// can have (1000 km/s: catalogue lines that carry a galaxy's red shift).
bool GalacticRadialVelocity(const NebulaSource& s, int16_t& kms)
{
    // Written in the negative so that NaN is refused as well. The bound also keeps the product
    // small: 0.001 gives 300 km/s and is accepted, 0.005 gives 1499 and is refused below. A red
    // shift of exactly 0 counts as given.
    if (!(s.redshift > -0.01 && s.redshift < 0.01))
        return false;
    const long v = std::lround(s.redshift * 299792.458);
    if (v <= -1000 || v >= 1000)
        return false;
    kms = int16_t(v);
    return true;
}

// Lists a designation for each of these numbers that is not zero. The spellings differ from those
// of the catalogue table ("SH 2-" here, "Sh2-" there), so the two lists cannot stand in for each
// other.
std::vector<std::string> SourceDesignations(const NebulaSource& s)
{
    std::vector<std::string> out;
    const std::pair<const char*, uint32_t> numbers[] = {
        {"M ", s.messier}, {"NGC ", s.ngc}, {"IC ", s.ic},    {"LBN ", s.lbn}, {"SH 2-", s.sh2}, {"VDB ", s.vdb},
        {"RCW ", s.rcw},   {"B ", s.barnard}, {"C ", s.caldwell}, {"LDN ", s.ldn}, {"PGC ", s.pgc}};
    for (const auto& [prefix, n] : numbers)
        if (n)
            out.push_back(prefix + std::to_string(n));
    return out;
}

// Builds the key for the map from ReadNebulaNames out of the first number present, in this order.
// Other numbers of the object are not tried, apart from the Messier number, which BuildDeepSky
// looks up when this key finds nothing.
std::string NameKey(const NebulaSource& s)
{
    if (s.ngc)
        return "NGC " + std::to_string(s.ngc);
    if (s.ic)
        return "IC " + std::to_string(s.ic);
    if (s.messier)
        return "M " + std::to_string(s.messier);
    if (s.pgc)
        return "PGC " + std::to_string(s.pgc);
    if (s.ldn)
        return "LDN " + std::to_string(s.ldn);
    if (s.barnard)
        return "B " + std::to_string(s.barnard);
    if (s.lbn)
        return "LBN " + std::to_string(s.lbn);
    if (s.sh2)
        return "SH2 " + std::to_string(s.sh2);
    return std::string();
}

// Lower is more useful: Messier, NGC and IC, named, LBN, LDN and Barnard, PK, quasars,
// then the rest.
int Rank(const NebulaSource& s, bool named)
{
    // The first test that holds decides, so a quasar with an NGC number ranks 1 and not 6. The
    // rank decides which objects survive the cut to the record limit and which names come first
    // among the labels.
    if (s.messier)
        return 0;
    if (s.ngc || s.ic)
        return 1;
    if (named)
        return 2;
    if (s.lbn)
        return 3;
    if (s.ldn || s.barnard)
        return 4;
    if (!s.pk.empty())
        return 5;
    if (s.type == 4 || s.type == 21 || s.type == 22 || s.type == 25)
        return 6;
    return 7;
}

// Fills code, number and text of the description from the first catalogue of the class
// the object is in; false when it is in none.
bool ChooseDesignation(DeepSkyDescClass c, const NebulaSource& s, uint8_t* d)
{
    const Section* sec = SectionOf(c);
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
    if (!sec)
        return false;
    for (size_t code = 0; code < sec->lines.size(); ++code) {
        const CodeLine& line = sec->lines[code];
        if (!line.field) {
            // Of the lines without a number field just one can be filled, the planetary code
            // kPlanetaryTextCode with the PK text, and only if the text is shorter than its field.
            // The others are passed over.
            if (c == kDdPlanetary && code == size_t(kPlanetaryTextCode) && !s.pk.empty() &&
                s.pk.size() < size_t(l.textSize)) {
                d[l.code] = uint8_t(code);
                PutDescText(d, l.text, l.textSize, s.pk);
                return true;
            }
            continue;
        }
        const uint32_t n = s.*(line.field);
        // Numbers are kept as signed 16-bit values, so one above 32767 is treated as absent and
        // the next catalogue is tried. A galaxy known just by PGC 50000 gets no designation this
        // way.
        if (n == 0 || n > 32767)
            continue;
        d[l.code] = uint8_t(code);
        // A negative number offset in the layout means that the class keeps its designation as
        // text, so the number is written out in digits.
        if (l.number >= 0) {
            PutDescShort(d, l.number, int16_t(n));
        } else {
            PutDescText(d, l.text, l.textSize, std::to_string(n));
        }
        return true;
    }
    return false;
}

// Writes the class-specific values in native byte order. Values that are unknown or out of range
// are mostly not written, so the marks that FillDeepSkyMissingMarks set before must already be in
// place. The literal offsets have to agree with the class's layout.
void FillFurtherData(DeepSkyDescClass c, const NebulaSource& s, uint8_t* d)
{
    const double v = s.vmag, b = s.bmag;
    switch (c) {
    case kDdOpenCluster: {
        PutDescFloat(d, 14, Arcmin(s.major));
        // Stored as a short in thousandths of the catalogue's unit: 2.5 becomes 2500. Distances
        // from 32.767 upwards would not fit and stay marked as missing.
        if (s.distance > 0 && s.distance * 1000 < 32767)
            PutDescShort(d, 18, int16_t(std::lround(s.distance * 1000)));
        size_t at = 0;
        const int conc = TrumplerConcentration(s.morph, at);
        // Traced for "II3rn": the numeral gives concentration 1 and at = 2, the digit gives 3, and
        // "r" is at index 2 of "pmr", so bytes 20 to 22 become 1, 3, 2. The "n" sets byte 23
        // below. Without a valid digit none of the three bytes is written.
        if (conc >= 0 && at < s.morph.size() && s.morph[at] >= '1' && s.morph[at] <= '3') {
            d[20] = uint8_t(conc);
            d[21] = uint8_t(s.morph[at] - '0');
            const size_t rich = at + 1;
            if (rich < s.morph.size()) {
                // strchr also finds the terminator when asked for a zero character; the test of *p
                // keeps that from counting as a fourth class.
                const char* p = std::strchr("pmr", s.morph[rich]);
                if (p && *p)
                    d[22] = uint8_t(p - "pmr");
            }
        }
        d[23] = (s.type == 16 || s.morph.find('n') != std::string::npos) ? 1 : 0;
        PutDescFloat(d, 26, Known(v) ? float(v) : kDeepSkyNoMagnitude);
        if (int16_t rv = 0; GalacticRadialVelocity(s, rv))
            PutDescShort(d, 37, rv);
        break;
    }
    case kDdGlobularCluster: {
        PutDescFloat(d, 14, Arcmin(s.major));
        if (s.distance > 0)
            PutDescFloat(d, 18, float(s.distance));
        PutDescFloat(d, 22, Known(v) ? float(v) : kDeepSkyNoMagnitude);
        // The colour index needs both magnitudes. Here a negative value is kept, while the galaxy
        // case below stores just positive ones.
        if (Known(v) && Known(b))
            PutDescFloat(d, 26, float(b - v));
        const int conc = RomanNumber(s.morph);
        if (conc > 0)
            d[41] = uint8_t(conc);
        if (int16_t rv = 0; GalacticRadialVelocity(s, rv))
            PutDescShort(d, 31, rv);
        break;
    }
    case kDdGalaxy: {
        PutDescFloat(d, 18, Known(v) ? float(v) : kDeepSkyNoMagnitude);
        if (Known(v) && Known(b) && b - v > 0)
            PutDescFloat(d, 22, float(b - v));
        PutDescFloat(d, 26, Arcmin(s.major));
        // With no minor axis the major one is used, which describes the object as round. The
        // record's own minor axis in BuildDeepSky stays -1 in that case.
        PutDescFloat(d, 30, Arcmin(s.minor > 0 ? s.minor : s.major));
        PutDescText(d, 34, 15, s.morph);
        // Galaxies are allowed far larger velocities than GalacticRadialVelocity accepts. The
        // limit of 0.1 gives at most about 29979 km/s, which still fits a signed short.
        if (s.redshift < 0.1 && s.redshift > -0.01)
            PutDescShort(d, 61, int16_t(std::lround(s.redshift * 299792.458)));
        break;
    }
    case kDdPlanetary: {
        // Degrees become arc seconds, so 0.02 is stored as 72. Sizes that would reach 32767 are
        // left out instead of being cut.
        if (s.major > 0 && s.major * 3600 < 32767)
            PutDescShort(d, 23, int16_t(std::lround(s.major * 3600)));
        PutDescFloat(d, 25, Known(v) ? float(v) : Known(b) ? float(b) : kDeepSkyNoMagnitude);
        if (s.distance > 0)
            PutDescFloat(d, 64, float(s.distance));
        if (int16_t rv = 0; GalacticRadialVelocity(s, rv))
            PutDescShort(d, 29, rv);
        break;
    }
    case kDdBrightNebula: {
        PutDescFloat(d, 14, Arcmin(s.major));
        PutDescFloat(d, 18, Arcmin(s.minor > 0 ? s.minor : s.major));
        PutDescFloat(d, 22, Known(v) ? float(v) : kDeepSkyNoMagnitude);
        // Emission, reflection or both: the catalogue's type, or its "EN", "RN", "EN+RN".
        d[51] = s.type == 13 ? 1 : (s.type == 15 || s.type == 17) ? 0 : 255;
        // A text that begins this way overrides the value from the type. "EN+RN" has to be tested
        // before "EN", which is its own beginning.
        if (s.morph.rfind("EN+RN", 0) == 0)
            d[51] = 2;
        else if (s.morph.rfind("EN", 0) == 0)
            d[51] = 0;
        else if (s.morph.rfind("RN", 0) == 0)
            d[51] = 1;
        // Shape and structure from the Sharpless classes; a "conventional" structure,
        // neither amorphous nor filamentary, has no row of its own and stays unmarked.
        if (int form = 0, structure = 0, brightness = 0; SharplessClasses(s.morph, form, structure, brightness)) {
            d[56] = uint8_t(3 - form);  // 0 irregular, 1 elliptical, 2 circular
            if (structure != 2)
                d[57] = structure == 1 ? 0 : 1;  // 0 amorphous, 1 filamentary
        }
        break;
    }
    case kDdDarkNebula: {
        // Whole arc minutes, rounded down and capped at 32767: 0.51 degrees gives 30, and anything
        // below one arc minute gives 0.
        if (s.major > 0)
            PutDescShort(d, 13, int16_t(std::min(32767.0, std::floor(s.major * 60))));
        if (s.minor > 0 || s.major > 0)
            PutDescShort(d, 15, int16_t(std::min(32767.0, std::floor((s.minor > 0 ? s.minor : s.major) * 60))));
        break;
    }
    case kDdQuasar: {
        // The visual magnitude is preferred. When the blue one takes its place, byte 24 is set to
        // 1 so that the two can be told apart.
        if (Known(v)) {
            PutDescFloat(d, 20, float(v));
        } else if (Known(b)) {
            PutDescFloat(d, 20, float(b));
            d[24] = 1;
        }
        if (s.redshift >= 0 && s.redshift < 90)
            PutDescFloat(d, 39, float(s.redshift));
        break;
    }
    default: break;
    }
}

// Packs a magnitude into one byte as tenths counted from -2: 5.5 becomes 75. Values brighter than
// -2 are held at 0 and those from 23.4 on at 254.
uint8_t MagnitudeCode(double m)
{
    if (!Known(m))
        return kDeepSkyNoMagnitudeCode;
    return uint8_t(std::clamp(std::lround((m + 2) * 10), 0L, 254L));
}

// A unit vector with its first axis towards right ascension 0 on the equator and its third towards
// the north celestial pole; both angles are in radians.
void SetDirection(DeepSkyRecord& r, double ra, double dec)
{
    r.dir[0] = float(std::cos(dec) * std::cos(ra));
    r.dir[1] = float(std::cos(dec) * std::sin(ra));
    r.dir[2] = float(std::sin(dec));
}

// Works from the rounded floats of the record, not from the source's angles, so the sort and the
// zone index give the same zone even for an object at a zone's edge. The clamp keeps asin defined
// when rounding makes the third component exceed 1.
int ZoneOfRecord(const DeepSkyRecord& r)
{
    return SkyZoneOf(std::atan2(double(r.dir[1]), double(r.dir[0])),
                     std::asin(std::clamp(double(r.dir[2]), -1.0, 1.0)));
}

// Names short enough for the name fields and written in plain ASCII (the name list also
// has names with Greek letters, which the label font does not show: SpelledName writes
// those out first).
bool NameFits(const std::string& n)
{
    // A name as long as the field is refused, which leaves a byte for the terminator. The unsigned
    // char in the loop makes UTF-8 bytes compare as above 126 instead of as negative numbers.
    if (n.empty() || n.size() >= size_t(kDeepSkyNameLength))
        return false;
    for (unsigned char ch : n)
        if (ch < 32 || ch > 126)
            return false;
    return true;
}
}  // namespace

std::string SpelledName(const std::string& name)
{
    // The small Greek letters (UTF-8 0xCE 0xB1 ... 0xCF 0x89, final sigma included).
    static const char* const kLetters[] = {"Alpha", "Beta",  "Gamma", "Delta",   "Epsilon", "Zeta",  "Eta",
                                           "Theta", "Iota",  "Kappa", "Lambda",  "Mu",      "Nu",    "Xi",
                                           "Omicron", "Pi",  "Rho",   "Sigma",   "Sigma",   "Tau",   "Upsilon",
                                           "Phi",   "Chi",   "Psi",   "Omega"};
    static const std::map<std::string, const char*> kGenitives = {
        {"And", "Andromedae"}, {"Ant", "Antliae"}, {"Aps", "Apodis"}, {"Aqr", "Aquarii"}, {"Aql", "Aquilae"},
        {"Ara", "Arae"}, {"Ari", "Arietis"}, {"Aur", "Aurigae"}, {"Boo", "Bootis"}, {"Cae", "Caeli"},
        {"Cam", "Camelopardalis"}, {"Cnc", "Cancri"}, {"CVn", "Canum Venaticorum"}, {"CMa", "Canis Majoris"},
        {"CMi", "Canis Minoris"}, {"Cap", "Capricorni"}, {"Car", "Carinae"}, {"Cas", "Cassiopeiae"},
        {"Cen", "Centauri"}, {"Cep", "Cephei"}, {"Cet", "Ceti"}, {"Cha", "Chamaeleontis"}, {"Cir", "Circini"},
        {"Col", "Columbae"}, {"Com", "Comae Berenices"}, {"CrA", "Coronae Australis"},
        {"CrB", "Coronae Borealis"}, {"Crv", "Corvi"}, {"Crt", "Crateris"}, {"Cru", "Crucis"}, {"Cyg", "Cygni"},
        {"Del", "Delphini"}, {"Dor", "Doradus"}, {"Dra", "Draconis"}, {"Equ", "Equulei"}, {"Eri", "Eridani"},
        {"For", "Fornacis"}, {"Gem", "Geminorum"}, {"Gru", "Gruis"}, {"Her", "Herculis"}, {"Hor", "Horologii"},
        {"Hya", "Hydrae"}, {"Hyi", "Hydri"}, {"Ind", "Indi"}, {"Lac", "Lacertae"}, {"Leo", "Leonis"},
        {"LMi", "Leonis Minoris"}, {"Lep", "Leporis"}, {"Lib", "Librae"}, {"Lup", "Lupi"}, {"Lyn", "Lyncis"},
        {"Lyr", "Lyrae"}, {"Men", "Mensae"}, {"Mic", "Microscopii"}, {"Mon", "Monocerotis"}, {"Mus", "Muscae"},
        {"Nor", "Normae"}, {"Oct", "Octantis"}, {"Oph", "Ophiuchi"}, {"Ori", "Orionis"}, {"Pav", "Pavonis"},
        {"Peg", "Pegasi"}, {"Per", "Persei"}, {"Phe", "Phoenicis"}, {"Pic", "Pictoris"}, {"Psc", "Piscium"},
        {"PsA", "Piscis Austrini"}, {"Pup", "Puppis"}, {"Pyx", "Pyxidis"}, {"Ret", "Reticuli"},
        {"Sge", "Sagittae"}, {"Sgr", "Sagittarii"}, {"Sco", "Scorpii"}, {"Scl", "Sculptoris"}, {"Sct", "Scuti"},
        {"Ser", "Serpentis"}, {"Sex", "Sextantis"}, {"Tau", "Tauri"}, {"Tel", "Telescopii"}, {"Tri", "Trianguli"},
        {"TrA", "Trianguli Australis"}, {"Tuc", "Tucanae"}, {"UMa", "Ursae Majoris"}, {"UMi", "Ursae Minoris"},
        {"Vel", "Velorum"}, {"Vir", "Virginis"}, {"Vol", "Volantis"}, {"Vul", "Vulpeculae"}};
    std::string out;
    bool spelled = false;
    for (size_t i = 0; i < name.size(); ++i) {
        // At the last byte b is 0, which lies in neither range, so a lone lead byte is copied as
        // it stands.
        const unsigned char a = uint8_t(name[i]), b = i + 1 < name.size() ? uint8_t(name[i + 1]) : 0;
        // The letters lie in two blocks: 0xCE 0xB1 to 0xBF are entries 0 to 14, and 0xCF 0x80 to
        // 0x89 are entries 15 to 24. Omega, 0xCF 0x89, gives 9 + 15 = 24, the last entry.
        const int letter = a == 0xCE && b >= 0xB1 && b <= 0xBF ? b - 0xB1 : a == 0xCF && b >= 0x80 && b <= 0x89 ? b - 0x80 + 15 : -1;
        if (letter < 0) {
            out += name[i];
            continue;
        }
        // "ω Cen" reads "Omega Centauri", a letter within a word its small name.
        std::string spelledLetter = kLetters[letter];
        if (!out.empty() && std::isalpha(uint8_t(out.back())))
            spelledLetter[0] = char(std::tolower(uint8_t(spelledLetter[0])));
        out += spelledLetter;
        // Steps over the second byte of the letter; the loop's own increment passes the first.
        ++i;
        spelled = true;
    }
    // Names without a Greek letter are returned byte for byte, so an abbreviation in a name such
    // as "47 Tuc" is not expanded and its blanks are not changed.
    if (!spelled)
        return name;
    // A spelled letter followed by a constellation's abbreviation: its genitive, when the
    // name then still fits its field.
    std::string full;
    std::istringstream words(out);
    std::string word, previous;
    while (words >> word) {
        auto g = kGenitives.find(word);
        bool afterLetter = false;
        for (const char* l : kLetters)
            afterLetter = afterLetter || previous == l;
        // The previous word must equal a letter's name with its capital, so a genitive appears
        // just directly behind a letter that stands as a word. The words are joined again with
        // single blanks.
        full += (full.empty() ? "" : " ") + (afterLetter && g != kGenitives.end() ? std::string(g->second) : word);
        previous = word;
    }
    // If the genitive makes the name too long, the form with the abbreviation is returned. That
    // one may still be too long, which is why BuildDeepSky passes the result to NameFits.
    return full.size() < size_t(kDeepSkyNameLength) ? full : out;
}

bool BuildDeepSky(const std::vector<NebulaSource>& sources, const std::map<std::string, std::vector<std::string>>& names,
                  const std::vector<ActiveSource>& active, DeepSkyBuild& out, std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = w;
        return false;
    };
    // The result is reset first and its objects are moved in at the very end, so a build that
    // fails leaves a partly filled result that must not be written.
    out = DeepSkyBuild();
    out.table = DeepSkyCatalogueTable();
    std::vector<DeepSkyObject> all;
    std::set<std::pair<int, uint32_t>> seenNumbers;  // (class, NGC or IC number) already taken
    for (const NebulaSource& s : sources) {
        const int subtype = NebulaSubtype(s);
        if (subtype < 0)
            continue;
        const DeepSkyDescClass c = DeepSkyDescClassOf(subtype);
        const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
        DeepSkyObject o;
        o.description.assign(size_t(l.size), 0);
        uint8_t* d = o.description.data();
        // The missing marks go in before any value; a later call would overwrite what has been
        // filled in.
        FillDeepSkyMissingMarks(c, d, o.description.size());
        std::string name;
        const std::string key = NameKey(s);
        auto it = key.empty() ? names.end() : names.find(key);
        // NameKey puts NGC and IC numbers before the Messier number, so a name listed just under
        // "M" would otherwise be missed.
        if (it == names.end() && s.messier)
            it = names.find("M " + std::to_string(s.messier));
        if (it != names.end())
            for (const std::string& n : it->second)
                if (const std::string spelled = SpelledName(n); NameFits(spelled)) {
                    name = spelled;
                    break;
                }
        // ChooseDesignation also writes code and number into the description, so it must stay
        // first in this condition to run for every object. An object is dropped when it has no
        // designation in its class, no Messier number and no usable name.
        if (!ChooseDesignation(c, s, d) && !s.messier && name.empty())
            continue;
        // The added bit keeps the IC numbers apart from the NGC numbers: IC 434 becomes 0x101B2
        // and cannot meet NGC 434. The first object of a class with a number wins, the same number
        // in another class is kept, and objects without either number are not compared.
        const uint32_t ngcKey = s.ngc ? s.ngc : s.ic ? (s.ic | 0x10000u) : 0;
        if (ngcKey && !seenNumbers.insert({int(c), ngcKey}).second)
            continue;
        if (l.messier >= 0 && s.messier > 0 && s.messier < 255)
            d[l.messier] = uint8_t(s.messier);
        PutDescFloat(d, l.ra, float(s.ra));
        PutDescFloat(d, l.dec, float(s.dec));
        PutDescText(d, l.name, l.nameSize, name);
        FillFurtherData(c, s, d);
        DeepSkyRecord& r = o.record;
        r.subtype = uint8_t(subtype);
        // The NGC number goes first, then the IC number with its marking bit, each only if it is
        // below 32768.
        r.ngc = s.ngc && s.ngc < 32768 ? int16_t(s.ngc)
                : s.ic && s.ic < 32768  ? int16_t(s.ic | kDeepSkyIcBit)
                                        : kDeepSkyNoNgc;
        r.suffix = 0;
        r.messier = s.messier > 0 && s.messier < 255 ? uint8_t(s.messier) : kDeepSkyNoMessier;
        r.nameIndex = -1;
        o.magnitude = Known(s.vmag) ? s.vmag : s.bmag;
        o.distance = s.distance > 0 ? s.distance : 0;
        r.magnitude = MagnitudeCode(o.magnitude);
        r.flags = 0;
        // The record keeps sizes in radians, while the description of the same object has them in
        // arc minutes or arc seconds.
        r.major = s.major > 0 ? float(s.major * kDeg) : -1.0f;
        r.minor = s.minor > 0 ? float(s.minor * kDeg) : -1.0f;
        // An axis turned by half a circle looks the same, so 270 becomes 90; the remainder also
        // fits the single byte.
        r.positionAngle = uint8_t(s.positionAngle % 180);
        SetDirection(r, s.ra, s.dec);
        o.name = name;
        o.rank = Rank(s, !name.empty());
        o.designations = SourceDesignations(s);
        all.push_back(std::move(o));
    }
    // Active sources take a shorter path: they are not checked for duplicates or looked up in the
    // name list, and they share rank 1 with the NGC and IC objects.
    for (const ActiveSource& a : active) {
        const DeepSkyDescClass c = DeepSkyDescClassOf(a.subtype);
        const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
        DeepSkyObject o;
        o.description.assign(size_t(l.size), 0);
        uint8_t* d = o.description.data();
        FillDeepSkyMissingMarks(c, d, o.description.size());
        PutDescFloat(d, l.ra, float(a.ra));
        PutDescFloat(d, l.dec, float(a.dec));
        PutDescFloat(d, l.magnitude, float(a.magnitude));
        if (c == kDdRadioSource) {
            d[l.code] = uint8_t(a.code);
            PutDescText(d, l.text, l.textSize, a.designation);
            PutDescText(d, l.name, l.nameSize, a.name);
            if (a.redshift >= 0)
                PutDescFloat(d, 25, float(a.redshift));
            d[19] = a.opticalId;
            // Five floats, one after another at offsets 29 to 45. A flux that was not given keeps
            // its missing mark.
            for (int k = 0; k < 5; ++k)
                if (a.flux[k] >= 0)
                    PutDescFloat(d, 29 + 4 * k, float(a.flux[k]));
            o.name = a.name;
        } else {
            // An X-ray source has its designation in the name field and leaves the object's own
            // name empty, so it takes no part in the label names.
            PutDescText(d, l.name, l.nameSize, a.designation);
            PutDescFloat(d, 44, float(a.distance));
            d[53] = 0;  // visual
            d[48] = a.xrayType;
            if (a.period >= 0) {
                PutDescFloat(d, 25, float(a.period));
                d[29] = a.periodUnit;
            }
            PutDescText(d, 54, 12, a.spectralType);
        }
        DeepSkyRecord& r = o.record;
        r.subtype = a.subtype;
        r.ngc = kDeepSkyNoNgc;
        r.messier = kDeepSkyNoMessier;
        r.nameIndex = -1;
        // The list's 9999 becomes 99, which Known refuses, so the magnitude code is the one for
        // unknown and the source sorts behind brighter ones of its rank.
        o.magnitude = a.magnitude < 9998 ? a.magnitude : 99;
        r.magnitude = MagnitudeCode(o.magnitude);
        r.major = r.minor = -1.0f;
        SetDirection(r, a.ra, a.dec);
        o.rank = 1;
        all.push_back(std::move(o));
    }
    // The most useful objects, brightest first within a rank.
    std::stable_sort(all.begin(), all.end(), [](const DeepSkyObject& a, const DeepSkyObject& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.magnitude < b.magnitude;
    });
    // This must follow the sort, so that the objects cut off are those of the poorest rank and the
    // faintest within it.
    if (all.size() > size_t(kDeepSkyMaxRecords))
        all.resize(size_t(kDeepSkyMaxRecords));

    // Label names: Messier objects' names first, then the others by rank and brightness;
    // the Magellanic Clouds at 39 and 52, where the outline figures look for them.
    // A name that several records share (a galaxy group, the Double Cluster) labels only
    // the first of them.
    std::vector<size_t> named;
    std::set<std::string> labelNames;
    int lmc = -1, smc = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        // The insertion into the set comes last in the condition, so an X-ray source or an empty
        // name never claims an entry. A failed insertion means that an object further up already
        // has this name.
        if (all[i].name.empty() || all[i].record.subtype == kDsXRaySource || !labelNames.insert(all[i].name).second)
            continue;
        if (all[i].name == "Large Magellanic Cloud")
            lmc = int(i);
        else if (all[i].name == "Small Magellanic Cloud")
            smc = int(i);
        else
            named.push_back(i);
    }
    if (lmc < 0 || smc < 0)
        return fail("the Magellanic Clouds are not in the catalogue");
    // Two places are kept free for the Clouds, which were held out of the list above.
    named.resize(std::min(named.size(), size_t(kDeepSkyMaxNames - 2)));
    // The lower position is filled first; the second insertion comes behind it and leaves the
    // first where it is. The min keeps the position inside a short list, and the test below then
    // reports that there are too few names.
    named.insert(named.begin() + std::min<size_t>(kDeepSkyLmcNameIndex, named.size()), size_t(lmc));
    named.insert(named.begin() + std::min<size_t>(kDeepSkySmcNameIndex, named.size()), size_t(smc));
    if (named.size() <= size_t(kDeepSkySmcNameIndex) || all[named[kDeepSkyLmcNameIndex]].name != "Large Magellanic Cloud")
        return fail("too few names to place the Magellanic Clouds");
    for (size_t k = 0; k < named.size(); ++k) {
        // The entries of named are positions in the present order of all, so the index has to be
        // stored in the records before the next sort moves them.
        all[named[k]].record.nameIndex = int8_t(k);
        out.names.push_back(all[named[k]].name);
    }

    // File order: by zone, bright to faint (unknown magnitudes last); class records
    // numbered in that order.
    std::stable_sort(all.begin(), all.end(), [](const DeepSkyObject& a, const DeepSkyObject& b) {
        // DeepSkyCatalogueFile needs the objects of a zone to lie together, as it stores just the
        // first position and a count. Equal magnitude codes keep the order by rank, since the sort
        // is stable.
        const int za = ZoneOfRecord(a.record), zb = ZoneOfRecord(b.record);
        if (za != zb)
            return za < zb;
        return a.record.magnitude < b.record.magnitude;
    });
    for (DeepSkyObject& o : all) {
        const DeepSkyDescClass c = DeepSkyDescClassOf(o.record.subtype);
        if (out.classCounts[c] >= 32767)
            return fail(std::string("more than 32767 records in ") + DeepSkyDescLayoutOf(c).file);
        // The number is the object's position in its class file, counted from 0 for each class. It
        // has to be given after the last sort so that the class files follow the catalogue's
        // order.
        o.record.number = int16_t(out.classCounts[c]++);
    }
    out.objects = std::move(all);
    return true;
}

// Writes the zone index, four bytes per zone, followed by the records in the order of the build.
std::vector<uint8_t> DeepSkyCatalogueFile(const DeepSkyBuild& b)
{
    std::vector<uint8_t> f(size_t(kDeepSkyIndexSize) + b.objects.size() * kDeepSkyRecordSize, 0);
    int16_t first[kDeepSkyZoneCount], count[kDeepSkyZoneCount] = {};
    for (int z = 0; z < kDeepSkyZoneCount; ++z)
        first[z] = 0;
    for (size_t i = 0; i < b.objects.size(); ++i) {
        const int z = ZoneOfRecord(b.objects[i].record);
        // Only the first object met in a zone sets its start. Objects in zones 0, 0 and 2 give the
        // pairs (0, 2), (0, 0) and (2, 1); an empty zone keeps 0 for both values.
        if (count[z]++ == 0)
            first[z] = int16_t(i);
        EncodeDeepSkyRecord(b.objects[i].record, f.data() + kDeepSkyIndexSize + i * kDeepSkyRecordSize);
    }
    for (int z = 0; z < kDeepSkyZoneCount; ++z) {
        int16_t e[2] = {first[z], count[z]};
        SwapShorts(e, 2);
        std::memcpy(f.data() + 4 * z, e, 4);
    }
    return f;
}

// The place of a name in this file is the name index in the records, so the list must be written
// in exactly the order BuildDeepSky gave it.
std::vector<uint8_t> DeepSkyNameFile(const DeepSkyBuild& b)
{
    std::vector<uint8_t> f(b.names.size() * kDeepSkyNameRecordSize, 0);
    for (size_t k = 0; k < b.names.size(); ++k) {
        uint8_t* p = f.data() + k * kDeepSkyNameRecordSize;
        PutDescText(p, 0, kDeepSkyNameLength, b.names[k]);
        // The value after the name: the id of the object that carries it.
        for (const DeepSkyObject& o : b.objects)
            if (o.record.nameIndex == int8_t(k)) {
                // The subtype goes in the upper half and the number within the class in the lower:
                // subtype 3, number 5 gives 0x00030005. It is stored with the highest byte first.
                const uint32_t id = uint32_t(o.record.subtype) << 16 | uint16_t(o.record.number);
                p[26] = uint8_t(id >> 24);
                p[27] = uint8_t(id >> 16);
                p[28] = uint8_t(id >> 8);
                p[29] = uint8_t(id);
            }
    }
    return f;
}

std::vector<uint8_t> DeepSkyClassFile(const DeepSkyBuild& b, DeepSkyDescClass c)
{
    const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(c);
    std::vector<uint8_t> f(size_t(b.classCounts[c]) * size_t(l.size), 0);
    for (const DeepSkyObject& o : b.objects) {
        if (DeepSkyDescClassOf(o.record.subtype) != c)
            continue;
        // The record goes to the place given by its number, not by the order of the loop; the
        // numbers of a class run from 0 to its count minus 1 and so fill the file without gaps.
        uint8_t* p = f.data() + size_t(o.record.number) * size_t(l.size);
        std::memcpy(p, o.description.data(), size_t(l.size));
        // The conversion works on the copy in the file buffer. The description in the build stays
        // in native order, so this function can be called again with the same result.
        l.convert(p);  // native to big-endian
    }
    return f;
}

// Checks the names, the table and the catalogue before writing anything, so a build that fails a
// check leaves the folder as it was. Writing stops at the first file that cannot be written.
bool WriteDeepSkyFiles(const DeepSkyBuild& b, const std::string& folder, std::string* why)
{
    auto fail = [&](const std::string& w) {
        if (why)
            *why = w;
        return false;
    };
    // The name index is a signed byte with -1 for no name, which limits how many names can be
    // numbered.
    if (b.names.size() > size_t(kDeepSkyMaxNames))
        return fail("more than 127 names");
    // The validator fills in the reason itself, so fail is not used here and its message is kept.
    if (!ValidateCatalogueTable(b.table, why))
        return false;
    const std::vector<uint8_t> cat = DeepSkyCatalogueFile(b);
    std::string w;
    if (!ValidateDeepSkyFile(cat.data(), cat.size(), int(b.names.size()), b.classCounts, nullptr, &w))
        return fail("non_st_float.sph: " + w);
    const std::string dir = folder + "/";
    if (!WriteFileBytes(dir + "non_st_float.sph", cat) || !WriteFileBytes(dir + "ns_names.bin", DeepSkyNameFile(b)) ||
        !WriteFileBytes(dir + "CATALOGS.TAB", std::vector<uint8_t>(b.table.begin(), b.table.end())))
        return fail("cannot write into " + folder);
    // Goes through all classes, so a class without objects still gets its file, with a length of
    // zero.
    for (int c = 0; c < kDdCount; ++c) {
        const DeepSkyDescLayout& l = DeepSkyDescLayoutOf(DeepSkyDescClass(c));
        if (!WriteFileBytes(dir + l.file, DeepSkyClassFile(b, DeepSkyDescClass(c))))
            return fail(std::string("cannot write ") + l.file);
    }
    return true;
}

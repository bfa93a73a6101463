/*
 * Turns variable-star lines and star lists into the numbers and text that go beside the star
 * files. One static table links a variability code to its row number and to its description, so
 * the index stored for a star and the line number in the description text agree as long as both
 * come from the same table. The line parser uses that lookup for its type field, while the
 * landmark builder works separately on finished star records. No state is kept between calls.
 */
#include "tools/lib/star_tables.h"
#include "framework/constants.h"
#include "tools/lib/stars_build.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// One row of the table: the code as compared by VariabilityTypeIndex and the line printed by
// VariabilityTypesText. Inserting or moving a row renumbers the types after it, so index data and
// text written earlier no longer fit.
struct VariabilityType {
    const char* code;
    const char* text;
};

// Our own short descriptions of the variability classes of the General Catalogue of
// Variable Stars; the index of a row is the type index of the star descriptions.
constexpr VariabilityType kTypes[] = {
    {"LB", "Slow irregular variable of late spectral type (giant)"},
    {"SRB", "Semiregular giant with poorly defined periodicity"},
    {"EA", "Eclipsing binary of the Algol type: nearly constant light between eclipses"},
    {"ACV", "Alpha2 Canum Venaticorum variable: magnetic chemically peculiar star"},
    {"BY", "BY Draconis variable: spotted rotating dwarf"},
    {"DSCTC", "Low-amplitude Delta Scuti pulsating star"},
    {"EB", "Eclipsing binary of the Beta Lyrae type: light changing continuously"},
    {"M", "Mira (long-period) pulsating giant of large amplitude"},
    {"BE", "Variable Be star: rapidly rotating hot star with a shell"},
    {"DCEP", "Classical Cepheid: pulsating supergiant with a regular period"},
    {"RS", "RS Canum Venaticorum variable: active close binary"},
    {"E", "Eclipsing binary"},
    {"EW", "W Ursae Majoris eclipsing binary: components in contact"},
    {"SRD", "Semiregular giant or supergiant of spectral type F, G or K"},
    {"RRAB", "RR Lyrae variable with asymmetric light curve"},
    {"LPB", "Slow irregular variable of early spectral type"},
    {"ELL", "Rotating ellipsoidal variable"},
    {"ACYG", "Alpha Cygni variable: pulsating supergiant of type B or A"},
    {"GCAS", "Gamma Cassiopeiae variable: shell star with irregular outbursts"},
    {"BCEP", "Beta Cephei pulsating star"},
    {"DSCT", "Delta Scuti pulsating star"},
    {"SR", "Semiregular variable"},
    {"LC", "Irregular supergiant of late spectral type"},
    {"CST", "Suspected variable, found constant"},
    {"SRA", "Semiregular giant with persistent periodicity"},
    {"SRC", "Semiregular supergiant of late spectral type"},
    {"GDOR", "Gamma Doradus pulsating star"},
    {"UV", "UV Ceti flare star"},
    {"RRC", "RR Lyrae variable with nearly symmetric light curve"},
    {"DCEPS", "Cepheid pulsating in its first overtone"},
    {"CEP", "Cepheid"},
    {"SXARI", "SX Arietis variable: helium-rich rotating star"},
    {"WR", "Wolf-Rayet star with irregular changes"},
    {"INA", "Irregular young star of early spectral type"},
    {"ACVO", "Rapidly oscillating Alpha2 Canum Venaticorum variable"},
    {"SRS", "Semiregular pulsating red giant with a short period"},
    {"RR", "RR Lyrae variable"},
    {"IA", "Poorly studied irregular variable of early spectral type"},
    {"CWA", "W Virginis variable with a period over eight days"},
    {"RCB", "R Coronae Borealis variable: fades when soot forms"},
    {"INT", "T Tauri star"},
    {"CWB", "W Virginis variable with a period under eight days"},
    {"NL", "Nova-like variable"},
    {"IB", "Poorly studied irregular variable of intermediate or late type"},
    {"FKCOM", "FK Comae Berenices variable: rapidly rotating spotted giant"},
    {"SXPHE", "SX Phoenicis pulsating subdwarf"},
    {"ZAND", "Z Andromedae symbiotic star"},
    {"RVA", "RV Tauri variable of constant mean brightness"},
    {"I", "Poorly studied irregular variable"},
    {"RV", "RV Tauri variable: alternating deep and shallow minima"},
    {"PVTEL", "PV Telescopii variable: helium supergiant"},
    {"INSB", "Rapid irregular young star of intermediate type"},
    {"INSA", "Rapid irregular young star of early type"},
    {"INB", "Irregular young star of intermediate or late type"},
    {"SDOR", "S Doradus variable: luminous blue variable"},
    {"R", "Close binary lit by reflection"},
    {"L", "Slow irregular variable"},
    {"ISB", "Rapid irregular variable of intermediate or late type"},
    {"IT", "Irregular variable in a nebula"},
    {"X", "Close binary emitting X-rays"},
    {"VAR", "Variable of unknown type"},
    {"RVB", "RV Tauri variable with a changing mean brightness"},
    {"NB", "Slow nova"},
    {"ISA", "Rapid irregular variable of early type"},
    {"INST", "Rapid irregular T Tauri star"},
    {"ZZO", "ZZ Ceti variable of type DO"},
    {"ZZA", "ZZ Ceti variable of type DA: pulsating white dwarf"},
    {"XNGP", "X-ray binary with a giant companion"},
    {"XM", "X-ray binary with a magnetic white dwarf"},
    {"XI", "Irregular X-ray binary"},
    {"S", "Rapid variable of unknown type"},
    {"NR", "Recurrent nova"},
    {"NC", "Very slow nova"},
    {"NA", "Fast nova"},
    {"INAT", "Irregular young star of early type with fast changes"},
    {"EP", "Star eclipsed by its planet"},
    {"UG", "U Geminorum dwarf nova"},
    {"SN", "Supernova"},
};

}  // namespace

// Compares the whole remaining code, case included, so "EA/SD" is looked up as "EA" and gives 2,
// while "EAX" gives 255.
uint8_t VariabilityTypeIndex(const std::string& type)
{
    // A space ends the code as well. Without any of these characters find_first_of returns npos
    // and the whole string is kept.
    const std::string code = type.substr(0, type.find_first_of(":/|+( "));
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (code == kTypes[i].code)
            return uint8_t(i);
    // Free to mean "none" because the table has fewer than 255 rows.
    return 255;
}

size_t VariabilityTypeCount() { return std::size(kTypes); }

std::string VariabilityTypesText()
{
    std::string text;
    for (const VariabilityType& t : kTypes)
        text += std::string(t.text) + "\n";
    return text;
}

// Returns false before touching out, so a rejected line leaves the caller's entry as it was. An
// unknown type does not reject the line; it is stored as 255.
bool ParseVariableLine(const std::string& line, VariableEntry& out)
{
    if (line.empty() || line[0] == '#')
        return false;
    std::vector<std::string> f;
    size_t start = 0;
    // Empty fields are kept so that the column numbers hold. The test is <= because a line ending
    // in a tab still has one last, empty field, which starts at line.size().
    while (start <= line.size()) {
        const size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (f.size() < 3)
        return false;
    char* end = nullptr;
    const long hip = std::strtol(f[0].c_str(), &end, 10);
    // end stays at the start of the text when no digits were read, which tells a missing number
    // from a real one.
    if (end == f[0].c_str() || hip <= 0)
        return false;
    out = VariableEntry{};
    out.hip = int32_t(hip);
    out.type = VariabilityTypeIndex(f[2]);
    // Accepts a finite value strictly between -30 and 40. A field that fails leaves the magnitude
    // at its 9999 default.
    auto number = [](const std::string& s, double& v) {
        char* e = nullptr;
        v = std::strtod(s.c_str(), &e);
        return e != s.c_str() && std::isfinite(v) && v > -30 && v < 40;
    };
    double bright = 0, faint = 0;
    if (f.size() > 3 && number(f[3], bright))
        out.brightest = bright;
    const int flag = f.size() > 4 ? std::atoi(f[4].c_str()) : 0;
    // The faint end is set only when the bright end is known, since an amplitude needs it: with
    // flag 1, brightest 3.4 and a value of 0.5 give 3.9; with another flag the 0.5 would be taken
    // as the magnitude itself.
    if (f.size() > 5 && number(f[5], faint) && out.brightest < 9998)
        out.faintest = flag == 1 ? out.brightest + faint : faint;
    // A line too short to have a band field counts as V.
    out.code = f.size() > 7 && f[7] != "V" ? 1 : 0;
    return true;
}

// Makes one pass over the stars per limit. The groups are nested, not separate: a star at 5
// parsecs qualifies for all three, each cut to perGroup on its own. A group without stars still
// gets its count line, "0".
std::string BuildLandmarkFile(const std::vector<StarSource>& stars, size_t perGroup)
{
    const double limits[3] = {6.5, 65, 650};
    std::string out;
    for (double limit : limits) {
        std::vector<const StarSource*> group;
        // The parallax is in milliarcseconds, so 1000 divided by it is parsecs: 100 gives 10
        // parsecs, outside the first limit and inside the other two. Testing for a positive value
        // first keeps zero out of the division.
        for (const StarSource& s : stars)
            if (!s.name.empty() && s.parallax > 0 && 1000.0 / s.parallax <= limit)
                group.push_back(&s);
        // Smaller magnitudes are brighter. The stable sort keeps stars of equal magnitude in input
        // order, so the cut below gives the same result on each run.
        std::stable_sort(group.begin(), group.end(),
                         [](const StarSource* a, const StarSource* b) { return a->vmag < b->vmag; });
        if (group.size() > perGroup)
            group.resize(perGroup);
        out += std::to_string(group.size()) + "\n";
        for (const StarSource* s : group) {
            char line[256];
            // Radians to degrees, as the star records hold their angles in radians.
            constexpr double kDeg = 180 / kPi;
            double ra = s->ra * kDeg;
            if (ra < 0)
                ra += 360;
            // Only the numeric columns go through the fixed buffer; the name is appended as a
            // string, so its length is not limited by it.
            std::snprintf(line, sizeof line, "%d\t%.5f\t%.5f\t%.3f\t%.2f\t", int(s->hip), ra, s->dec * kDeg,
                          1000.0 / s->parallax, s->vmag);
            std::string name = s->name;
            // A tab or line break inside a name would shift the columns or split the record.
            for (char& c : name)
                if (c == '\t' || c == '\n' || c == '\r')
                    c = ' ';
            out += line + name + "\n";
        }
    }
    return out;
}

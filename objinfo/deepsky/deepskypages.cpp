/*
 * Turns deep-sky catalogue records into page models: lists of strip fields (id, text, shown flag)
 * plus the row marks, swatch flags and magnitudes that go with them. The Has...Page functions test
 * whether a record has data for a page, and the builders then read the same record and return a
 * fresh model by value, so they share no mutable state and can run in any order. Unknown values
 * arrive as sentinels that differ from field to field (kDsNoCode, kDsMissingFrom and above,
 * negatives, large velocities), and each builder turns them into hidden or empty fields. The small
 * helpers at the top append to the field list, so call order is field order.
 */
#include "objinfo/deepsky/deepskypages.h"
#include "objinfo/deepsky/deepskystrip.h"
#include "framework/skyutil.h"
#include <cmath>
#include <cstdio>

namespace {
// These values are keys passed to DeepSkyString, so they must stay in step with its strings; they
// are not quantities.
enum : unsigned {
    kKmPerSecond = 9,
    kKiloparsecs = 10,
    kParsecs = 3119,
    kSquareDegrees = 3128,
    kDays = 3130,
    kMillionYears = 3132,
    kSeconds = 3139,
    kMinutes = 3140,
    kJansky = 3273,
    kVisualBand = 61530,
    kBlueBand = 61531,
    kAt408 = 61534,
    kAt1400 = 61535,
};

// The format must consume exactly one double; integer arguments are converted by the parameter
// type. snprintf cuts the result at 63 characters rather than overrunning the buffer.
std::string Format(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}
std::string WithUnit(const char* format, double v, unsigned unit) { return Format(format, v) + " " + DeepSkyString(unit); }

// Passes kKeepText instead of a string, which keeps a pure visibility entry distinct from one that
// sets an empty text.
void Show(StripFields& f, int id, bool shown) { f.push_back({id, kKeepText, shown}); }
// A hidden entry still carries its text, so callers blank the text themselves when the value is
// unknown.
void Text(StripFields& f, int id, const std::string& text, bool shown = true) { f.push_back({id, text, shown}); }

DeepSkyPositionModel Position(double ra, double dec, const char* name, size_t nameSize)
{
    DeepSkyPositionModel m;
    m.ra = ra;
    m.dec = dec;
    // The name array may be filled to its last byte without a terminator, so strnlen bounds the
    // read by the array size.
    m.name.assign(name, strnlen(name, nameSize));
    Text(m.fields, 1591, FormatRightAscension(ra));
    Text(m.fields, 1588, FormatDeclination(dec));
    return m;
}
// Spherical to Cartesian conversion. The angles go straight into cos and sin, so ra and dec must
// be in radians. With ra 0 and dec 0, 10 parsecs gives (10, 0, 0), and the third axis points to
// declination +90 degrees. The position is to be used only when placed is set.
void Place(DeepSkyPositionModel& m, double parsecs)
{
    m.placed = true;
    m.position[0] = parsecs * std::cos(m.dec) * std::cos(m.ra);
    m.position[1] = parsecs * std::cos(m.dec) * std::sin(m.ra);
    m.position[2] = parsecs * std::sin(m.dec);
}
// The caller decides what counts as known. When it is not, the label 1870 is hidden, while the
// value field 2112 stays shown with an empty text so that it holds no stale number.
void Velocity(DeepSkyPositionModel& m, int velocity, bool known)
{
    Show(m.fields, 1870, known);
    Text(m.fields, 2112, known ? WithUnit("%.0f", velocity, kKmPerSecond) : std::string());
}
// A distance in kiloparsecs: "%.2f kpc" from 1 kpc on, else whole parsecs.
void KiloparsecDistance(DeepSkyPositionModel& m, double kpc, bool known)
{
    Show(m.fields, 1674, known);
    std::string text;
    if (known)
        text = kpc >= 1 ? WithUnit("%.2f", kpc, kKiloparsecs) : WithUnit("%.0f", kpc * 1000, kParsecs);
    Text(m.fields, 1575, text);
    // The index follows the unit picked for the text: 8.5 kpc is written as 8.50 with index 1,
    // while 0.85 kpc becomes 850 parsecs with index 0. An unknown distance also gives 0.
    m.distanceIndex = known && kpc >= 1 ? 1 : 0;
    // Place works in parsecs, hence the factor 1000. Without a known distance the model is left
    // unplaced.
    if (known)
        Place(m, kpc * 1000);
}

std::string SizedDigit(int n) { return std::to_string(n); }

// Texts of a code table, empty outside it.
template <size_t N> const char* CodeText(const char* const (&table)[N], unsigned code)
{
    // The code is unsigned, so this one upper bound covers the whole check; a negative value would
    // convert to a huge one and fall outside too.
    return code < N ? table[code] : "";
}
}  // namespace

// A designation made only of digits and hyphens is taken as a bare catalogue number: "48915"
// becomes "HD 48915", while the first other character returns the text unchanged. Empty text also
// passes the loop and yields just the prefix, so StarBlock hides the field in that case.
std::string StarDesignationText(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-'))
            return text;
    return "HD " + text;
}

// Callers pass the spectrum even when it is empty, so ParseSpectralType has to accept an empty
// string. The parsed value is cut to an integer before the offset of 10 is added.
int SpectralMarkValue(const std::string& spectralType) { return int(ParseSpectralType(spectralType.c_str())) + 10; }

std::string SignedMagnitude(float magnitude)
{
    // Magnitudes from kDsMissingFrom upwards mean no data. The sign is printed for positive values
    // too, so 4.5 reads "+4.50".
    return magnitude < kDsMissingFrom ? Format("%+.2f", magnitude) : std::string();
}

// ---------------------------------------------------------------- POSITION IN SPACE
DeepSkyPositionModel OpenClusterPosition(const OpenClusterDescRecord& r)
{
    DeepSkyPositionModel m = Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
    // Velocities from 9998 upwards mean unknown, so they must not reach the text.
    Velocity(m, r.m_radialVelocity, r.m_radialVelocity < 9998);
    // Open clusters store the distance in parsecs with -1 for unknown, so KiloparsecDistance,
    // which expects kiloparsecs, does not fit here.
    const bool known = r.m_distance != -1;
    Show(m.fields, 1674, known);
    std::string text;
    // The unit changes at 1000 parsecs: 440 is written whole, 1500 as 1.50 kiloparsecs. The
    // divisor 1000.0 keeps the fraction whatever the field's type.
    if (known)
        text = r.m_distance < 1000 ? WithUnit("%.0f", r.m_distance, kParsecs)
                                   : WithUnit("%.2f", r.m_distance / 1000.0, kKiloparsecs);
    Text(m.fields, 1575, text);
    // Must use the same 1000 parsec limit as the text above, or the index would disagree with the
    // unit shown.
    m.distanceIndex = known && r.m_distance >= 1000 ? 1 : 0;
    if (known)
        Place(m, r.m_distance);
    return m;
}

DeepSkyPositionModel GlobularClusterPosition(const GlobularClusterDescRecord& r)
{
    DeepSkyPositionModel m = Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
    Velocity(m, r.m_radialVelocity, r.m_radialVelocity < 9998);
    // This distance is already in kiloparsecs, and a negative one means unknown. Zero counts as
    // known and places the object at the origin.
    KiloparsecDistance(m, r.m_distance, r.m_distance >= 0);
    return m;
}

DeepSkyPositionModel GalaxyPosition(const GalaxyDescRecord& r)
{
    DeepSkyPositionModel m = Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
    // For whole numbers this is the same cut as the "< 9998" used for the other objects. No
    // distance is set for galaxies here, so the model stays unplaced.
    Velocity(m, r.m_radialVelocity, r.m_radialVelocity <= 9997);
    return m;
}

DeepSkyPositionModel PlanetaryNebulaPosition(const PlanetaryNebulaDescRecord& r)
{
    DeepSkyPositionModel m = Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
    Velocity(m, r.m_radialVelocity, r.m_radialVelocity < 9998);
    KiloparsecDistance(m, r.m_distance, r.m_distance >= 0);
    return m;
}

DeepSkyPositionModel BrightNebulaPosition(const BrightNebulaDescRecord& r)
{
    return Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
}

DeepSkyPositionModel DarkNebulaPosition(const DarkNebulaDescRecord& r)
{
    DeepSkyPositionModel m = Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
    // An area of zero or less counts as unknown and hides both the label and the value.
    const bool area = r.m_area > 0;
    Show(m.fields, 1707, area);
    Text(m.fields, 1589, area ? WithUnit("%.3f", r.m_area, kSquareDegrees) : std::string(), area);
    return m;
}

DeepSkyPositionModel RadioSourcePosition(const RadioSourceDescRecord& r)
{
    return Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
}

DeepSkyPositionModel QSOPosition(const QSODescRecord& r) { return Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name); }

DeepSkyPositionModel XRaySourcePosition(const XRaySourceDescRecord& r)
{
    DeepSkyPositionModel m = Position(r.m_ra, r.m_dec, r.m_name, sizeof r.m_name);
    KiloparsecDistance(m, r.m_distance, r.m_distance >= 0);
    return m;
}

// ---------------------------------------------------------------- dark nebula
bool DarkNebulaHasTypePage(const DarkNebulaDescRecord& r)
{
    // One known property is enough for the page; the globule flag uses 0, not kDsNoCode, for
    // absent.
    return r.m_opacity != kDsNoCode || r.m_shape != kDsNoCode || r.m_globule != 0;
}

// Builds the description and the list marks side by side. Opacity 5, shape 2 and a globule give "5
// C  G", with opacity mark -5 and shape mark 3.
DarkNebulaTypeModel DarkNebulaType(const DarkNebulaDescRecord& r)
{
    static const char* const kShapes[] = {"  Ir", "  E", "  C", "  Co", "  K", "  S"};
    DarkNebulaTypeModel m;
    std::string d;
    if (r.m_opacity >= 1 && r.m_opacity <= 6) {
        d += SizedDigit(r.m_opacity);
        // Opacity marks are stored negated and shape marks positive, so whatever reads these lists
        // must keep the sign apart from the row number.
        m.opacity.push_back(-int(r.m_opacity));
    }
    // The separating spaces are part of the table texts, so a missing code leaves no gap in the
    // description.
    d += CodeText(kShapes, r.m_shape);
    if (r.m_shape < 6)
        m.shape.push_back(r.m_shape + 1);
    if (r.m_globule)
        d += "  G";
    Text(m.fields, 1945, d);
    Show(m.fields, 1538, r.m_globule != 0);
    return m;
}

// ---------------------------------------------------------------- bright nebula
bool BrightNebulaHasTypePage(const BrightNebulaDescRecord& r)
{
    for (uint8_t c : {r.m_type, r.m_visibility, r.m_brightness, r.m_color1, r.m_color2, r.m_shape, r.m_structure})
        if (c != kDsNoCode)
            return true;
    return false;
}

bool BrightNebulaHasStarPage(const BrightNebulaDescRecord& r)
{
    // The variable flag alone does not open the page; it takes a magnitude, a spectrum or a
    // designation.
    return r.m_starMagnitude < kDsMissingFrom || !FieldText(r.m_starSpectrum).empty() ||
           !FieldText(r.m_starDesignation).empty();
}

BrightNebulaTypeModel BrightNebulaType(const BrightNebulaDescRecord& r)
{
    static const char* const kTypes[] = {"E", "R", "E + R"};
    static const char* const kVisibility[] = {"eF", "vF", "F", "pF", "pB", "B", "vB", "eB"};
    static const char* const kColours[] = {"  VR", "  R", "  MR", "  I", "  MB", "  B", "  VB"};
    static const char* const kShapes[] = {"  Ir", "  E", "  C"};
    static const char* const kStructures[] = {"  A", "  F", "  AF"};
    BrightNebulaTypeModel m;
    // Hidden only for kDsNoCode; another code outside the table would leave the field shown but
    // empty.
    Text(m.fields, 1943, CodeText(kTypes, r.m_type), r.m_type != kDsNoCode);
    // The pieces are joined in a fixed order. Visibility 5, brightness 2, colours 1 and 5 and
    // shape 0 with no structure give "B  2  R  B  Ir".
    std::string d = CodeText(kVisibility, r.m_visibility);
    if (r.m_brightness >= 1 && r.m_brightness <= 6) {
        d += "  " + SizedDigit(r.m_brightness);
        m.brightness.push_back(-int(r.m_brightness));
    }
    d += CodeText(kColours, r.m_color1);
    d += CodeText(kColours, r.m_color2);
    d += CodeText(kShapes, r.m_shape);
    d += CodeText(kStructures, r.m_structure);
    Text(m.fields, 1945, d);
    // Marks are the code plus one. The limits here and below repeat the table lengths, so adding a
    // table entry means raising the matching limit too.
    if (r.m_visibility < 8)
        m.visibility.push_back(r.m_visibility + 1);
    if (r.m_type < 3)
        m.type.push_back(r.m_type + 1);
    // Both colours get their own negated mark: codes 1 and 5 give -2 and -6. Equal codes give the
    // same mark twice.
    for (uint8_t c : {r.m_color1, r.m_color2})
        if (c < 7)
            m.colour.push_back(-(c + 1));
    if (r.m_shape < 3)
        m.shape.push_back(r.m_shape + 1);
    if (r.m_structure < 3)
        m.structure.push_back(r.m_structure + 1);
    return m;
}

namespace {
// The star block shared by the illuminating star of a bright nebula and the central star
// of a planetary: its designation, spectrum and the V swatch of the given magnitude.
void StarBlock(IlluminatingStarModel& m, const std::string& designation, const std::string& spectrum,
               float swatchMagnitude, bool variable)
{
    // The spectrum text stays shown even when empty; only its label 1597 depends on there being
    // one.
    Text(m.fields, 1570, spectrum);
    Show(m.fields, 1597, !spectrum.empty());
    Show(m.fields, 2077, !designation.empty());
    Text(m.fields, 2078, StarDesignationText(designation), !designation.empty());
    // One flag drives the swatch, its value and its captions, so they appear and vanish together.
    const bool v = swatchMagnitude < kDsMissingFrom;
    for (int id : {1684, 1685, 1686, 1689})
        Show(m.fields, id, v);
    Text(m.fields, 1565, SignedMagnitude(swatchMagnitude), v);
    Show(m.fields, 1688, v);
    Show(m.fields, 2076, variable);
    m.swatch = v;
    m.spectral = SpectralMarkValue(spectrum);
}
}  // namespace

IlluminatingStarModel IlluminatingStar(const BrightNebulaDescRecord& r)
{
    IlluminatingStarModel m;
    // The star's own magnitude serves as the text, the model's magnitude and the swatch, unlike
    // PlanetaryVisibility, where the swatch shows the nebula.
    Text(m.fields, 1563, SignedMagnitude(r.m_starMagnitude));
    m.magnitude = r.m_starMagnitude;
    StarBlock(m, FieldText(r.m_starDesignation), FieldText(r.m_starSpectrum), r.m_starMagnitude,
              r.m_starVariable != 0);
    return m;
}

// ---------------------------------------------------------------- galaxy
bool GalaxyHasTypePage(const GalaxyDescRecord& r)
{
    return r.m_magnitude < kDsMissingFrom || r.m_colorIndex > 0 || !FieldText(r.m_nuclearClass).empty() ||
           !FieldText(r.m_hubbleType).empty();
}

// Maps the type text to a class number, or -1 if nothing fits. The tests are case-sensitive
// substring searches and their order matters: "SBb" gives 7, "Sb" gives 4, "E5" gives 2.
int HubbleClassOf(const std::string& t)
{
    auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
    auto any = [&](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (has(s))
                return true;
        return false;
    };
    // Any "E" settles the branch. The digit picks the group, 0 to 2, 3 to 4 or 5 to 7, and an "E"
    // without such a digit gives -1.
    if (has("E"))
        return any({"0", "1", "2"}) ? 0 : any({"3", "4"}) ? 1 : any({"5", "6", "7"}) ? 2 : -1;
    // Has to come before the plain "S" test, which would also match "S0" and find no a, b or c.
    if (has("S0"))
        return 10;
    // Barred types contain an "S" as well, so "B" is tested first. The earliest letter of a, b, c
    // wins: "SBbc" counts as b and gives 7.
    if (has("B"))
        return has("a") ? 6 : has("b") ? 7 : has("c") ? 8 : -1;
    if (has("S"))
        return has("a") ? 3 : has("b") ? 4 : has("c") ? 5 : -1;
    if (has("I"))
        return 9;
    return -1;
}

int NucleusSizeRow(const std::string& n)
{
    auto has = [&](const char* s) { return n.find(s) != std::string::npos; };
    // "VS" and "ES" both contain "S", so they must be tested before it. 0 means no size was found.
    return has("VS") ? 3 : has("ES") ? 4 : has("L") ? 1 : has("S") ? 2 : 0;
}

int CentralBrightnessRow(const std::string& n)
{
    // The lowest digit present wins, wherever it stands: "3-2" gives 2. 0 means none.
    for (char d = '1'; d <= '5'; ++d)
        if (n.find(d) != std::string::npos)
            return d - '0';
    return 0;
}

GalaxyTypeModel GalaxyType(const GalaxyDescRecord& r)
{
    GalaxyTypeModel m;
    const bool v = r.m_magnitude < kDsMissingFrom;
    // For galaxies the colour index is known only when positive, so zero and negative values are
    // treated as missing.
    const bool bv = r.m_colorIndex > 0;
    Text(m.fields, 1563, SignedMagnitude(r.m_magnitude));
    Show(m.fields, 1684, v);
    Text(m.fields, 1565, SignedMagnitude(r.m_magnitude), v);
    Show(m.fields, 1682, bv);
    Text(m.fields, 1568, bv ? Format("%+.2f", r.m_colorIndex) : std::string(), bv);
    Show(m.fields, 1680, v && bv);
    // The colour index is B minus V, so adding it to V gives B: 9.5 and 0.8 read "+10.30". Both
    // values are needed.
    Text(m.fields, 1566, v && bv ? Format("%+.2f", double(r.m_magnitude) + r.m_colorIndex) : std::string(), v && bv);
    const bool captions = !(r.m_magnitude > kDsMissingFrom && r.m_colorIndex < 0);
    for (int id : {1685, 1686, 1689})
        Show(m.fields, id, captions);
    m.swatches = v || bv;
    Show(m.fields, 1688, m.swatches);
    const std::string nuclear = FieldText(r.m_nuclearClass);
    Text(m.fields, 1945, nuclear);
    const std::string hubble = FieldText(r.m_hubbleType);
    Text(m.fields, 1943, hubble);
    // The class is -1 for an empty or unrecognised type, and readers of the model must allow for
    // that.
    m.hubbleClass = HubbleClassOf(hubble);
    // Row 0 means nothing found and is not pushed, so an empty list means no mark.
    if (int row = NucleusSizeRow(nuclear))
        m.size.push_back(row);
    if (int row = CentralBrightnessRow(nuclear))
        m.brightness.push_back(-row);
    // The grey flags are inverted: true when the letter or star is absent from the nuclear class.
    m.diffuseGrey = nuclear.find('D') == std::string::npos;
    m.seyfertGrey = nuclear.find('*') == std::string::npos;
    return m;
}

// ---------------------------------------------------------------- clusters
bool OpenClusterHasColourPage(const OpenClusterDescRecord& r)
{
    return r.m_totalMagnitude < kDsMissingFrom || r.m_brightestStar < kDsMissingFrom ||
           !FieldText(r.m_spectralType).empty();
}

bool OpenClusterHasStructurePage(const OpenClusterDescRecord& r)
{
    // The sentinels differ by field. The exact float comparison works because -1 is represented
    // exactly.
    return r.m_concentration != kDsNoCode || r.m_range != kDsNoCode || r.m_richness != kDsNoCode ||
           r.m_stars != -1 || r.m_age != -1.0f;
}

ClusterColourModel OpenClusterColour(const OpenClusterDescRecord& r)
{
    ClusterColourModel m;
    Text(m.fields, 1563, SignedMagnitude(r.m_totalMagnitude));
    Text(m.fields, 1564, SignedMagnitude(r.m_brightestStar));
    const std::string spectrum = FieldText(r.m_spectralType);
    Text(m.fields, 1570, spectrum);
    Show(m.fields, 1881, !spectrum.empty());
    Show(m.fields, 1597, !spectrum.empty());
    // The raw magnitudes are passed on even when missing, so users of first and second must test
    // them against kDsMissingFrom.
    m.first = r.m_totalMagnitude;
    m.second = r.m_brightestStar;
    m.spectral = SpectralMarkValue(spectrum);
    return m;
}

std::string TrumplerText(const OpenClusterDescRecord& r)
{
    static const char* const kConcentration[] = {"I", "II", "III", "IV"};
    // The empty first entry lets the range code 1 to 3 index the table directly.
    static const char* const kRange[] = {"", " 1", " 2", " 3"};
    static const char* const kRichness[] = {" P", " M", " R"};
    // Concentration 1, range 3, richness 2 and nebulosity give "II 3 R N".
    std::string s = CodeText(kConcentration, r.m_concentration);
    s += CodeText(kRange, r.m_range);
    s += CodeText(kRichness, r.m_richness);
    if (r.m_nebulosity)
        s += " N";
    return s;
}

OpenClusterStructureModel OpenClusterStructure(const OpenClusterDescRecord& r)
{
    OpenClusterStructureModel m;
    const bool stars = r.m_stars != -1;
    Show(m.fields, 2114, stars);
    Text(m.fields, 2115, stars ? std::to_string(r.m_stars) : std::string(), stars);
    const bool age = r.m_age != -1.0f;
    Show(m.fields, 2116, age);
    Text(m.fields, 2117, age ? WithUnit("%.0f", r.m_age, kMillionYears) : std::string(), age);
    Text(m.fields, 1943, TrumplerText(r));
    // Rows count from 0 and -1 marks none. Concentration and richness codes already start at 0,
    // but range codes start at 1, hence the subtraction.
    m.concentrationRow = r.m_concentration < 4 ? r.m_concentration : -1;
    m.rangeRow = r.m_range >= 1 && r.m_range <= 3 ? r.m_range - 1 : -1;
    m.richnessRow = r.m_richness < 3 ? r.m_richness : -1;
    m.nebulosity = r.m_nebulosity != 0;
    return m;
}

bool GlobularClusterHasColourPage(const GlobularClusterDescRecord& r)
{
    // The intrinsic colour is known when positive, while the other colour and the magnitudes use
    // kDsMissingFrom. The builder below relies on the same tests.
    return r.m_magnitude < kDsMissingFrom || r.m_colorBV < kDsMissingFrom || r.m_intrinsicBV > 0 ||
           r.m_absoluteMagnitude < kDsMissingFrom || r.m_spectralCode != kDsNoCode;
}

bool GlobularClusterHasStructurePage(const GlobularClusterDescRecord& r)
{
    return r.m_concentration != kDsNoCode || r.m_metallicity < kDsMissingFrom;
}

ClusterColourModel GlobularClusterColour(const GlobularClusterDescRecord& r)
{
    static const char kClasses[] = "OBAFGKMSRNC";
    ClusterColourModel m;
    Text(m.fields, 1563, SignedMagnitude(r.m_magnitude));
    Text(m.fields, 1564, SignedMagnitude(r.m_absoluteMagnitude));
    m.first = r.m_magnitude;
    m.second = r.m_absoluteMagnitude;
    // The spectral code packs the class letter in the tens and the subclass in the units: 42 gives
    // letter 4, "G", and the text "G2".
    const int tens = r.m_spectralCode / 10;
    // The bound leaves out the string's terminator, so tens runs from 0 to 10. The sentinel is
    // tested apart from the range.
    const bool spectral = r.m_spectralCode != kDsNoCode && tens < int(sizeof kClasses - 1);
    Text(m.fields, 1570, spectral ? kClasses[tens] + std::to_string(r.m_spectralCode % 10) : std::string(), spectral);
    Show(m.fields, 1881, spectral);
    Show(m.fields, 1597, r.m_spectralCode != kDsNoCode);
    const bool v = r.m_magnitude < kDsMissingFrom, bv = r.m_colorBV < kDsMissingFrom, intrinsic = r.m_intrinsicBV > 0;
    Show(m.fields, 1684, v);
    Text(m.fields, 1565, SignedMagnitude(r.m_magnitude), v);
    Show(m.fields, 1682, bv);
    Text(m.fields, 1568, bv ? Format("%+.2f", r.m_colorBV) : std::string(), bv);
    Show(m.fields, 1680, v && bv);
    Text(m.fields, 1566, v && bv ? Format("%+.2f", double(r.m_colorBV) + r.m_magnitude) : std::string(), v && bv);
    Show(m.fields, 1683, intrinsic);
    Show(m.fields, 1690, intrinsic);
    Text(m.fields, 1569, intrinsic ? Format("%+.2f", r.m_intrinsicBV) : std::string(), intrinsic);
    const bool captions = !(r.m_magnitude > kDsMissingFrom && r.m_colorBV > kDsMissingFrom && r.m_intrinsicBV < 0);
    for (int id : {1685, 1686, 1689, 1974, 1975, 1976, 1977})
        Show(m.fields, id, captions);
    // Any one of the three values is enough to show the rows.
    m.rows = v || bv || intrinsic;
    Show(m.fields, 1688, m.rows);
    return m;
}

GlobularStructureModel GlobularClusterStructure(const GlobularClusterDescRecord& r)
{
    GlobularStructureModel m;
    const bool c = r.m_concentration != kDsNoCode;
    Text(m.fields, 1945, c ? std::to_string(r.m_concentration) : std::string(), c);
    // The text above prints any known code, but only 1 to 12 can be marked. 0 means no mark, which
    // ConcentrationArrowY answers with -1.
    m.concentration = r.m_concentration >= 1 && r.m_concentration <= 12 ? r.m_concentration : 0;
    const bool metal = r.m_metallicity < kDsMissingFrom;
    for (int id : {1946, 1949, 1950, 1951, 1952, 1953, 1954})
        Show(m.fields, id, metal);
    Text(m.fields, 1947, metal ? Format("%.2f", r.m_metallicity) : std::string(), metal);
    return m;
}

int ConcentrationArrowY(int concentration, int top, int h)
{
    if (concentration < 1 || concentration > 12)
        return -1;
    // Twelve classes span eleven steps, so class 1 sits at top and class 12 at top + h.
    // Multiplying before dividing keeps this exact: with h 100, class 12 adds 1100 / 11 = 100,
    // whereas dividing first would give 99.
    return top + (concentration - 1) * h / 11;
}

// ---------------------------------------------------------------- planetary nebula
bool PlanetaryHasVisibilityPage(const PlanetaryNebulaDescRecord& r)
{
    return r.m_magnitude < kDsMissingFrom || r.m_centralStarMagnitude < kDsMissingFrom ||
           !FieldText(r.m_centralStar).empty() || !FieldText(r.m_centralStarSpectrum).empty();
}

bool PlanetaryHasTypePage(const PlanetaryNebulaDescRecord& r)
{
    // The expansion velocity is also tested against kDsNoCode here, not against a negative or a
    // large value.
    return r.m_expansionVelocity != kDsNoCode || r.m_vvType != kDsNoCode || r.m_vvSecondType != kDsNoCode;
}

IlluminatingStarModel PlanetaryVisibility(const PlanetaryNebulaDescRecord& r)
{
    IlluminatingStarModel m;
    Text(m.fields, 1563, SignedMagnitude(r.m_magnitude));
    Text(m.fields, 1564, SignedMagnitude(r.m_centralStarMagnitude));
    m.magnitude = r.m_magnitude;
    // The swatch takes the nebula's magnitude; the central star's own magnitude appears only as
    // text in field 1564.
    StarBlock(m, FieldText(r.m_centralStar), FieldText(r.m_centralStarSpectrum), r.m_magnitude,
              r.m_centralStarVariable != 0);
    return m;
}

PlanetaryTypeModel PlanetaryType(const PlanetaryNebulaDescRecord& r)
{
    static const char* const kClasses[] = {"1", "2", "2a", "2b", "2c", "3", "3a", "3b", "4", "5", "6"};
    PlanetaryTypeModel m;
    const bool v = r.m_expansionVelocity != kDsNoCode;
    Show(m.fields, 1870, v);
    Text(m.fields, 2112, v ? WithUnit("%.0f", r.m_expansionVelocity, kKmPerSecond) : std::string(), v);
    std::string classes = CodeText(kClasses, r.m_vvType);
    // A second class is appended after a plus sign: codes 3 and 5 give "2b + 3".
    if (r.m_vvSecondType < 11)
        classes += std::string(" + ") + kClasses[r.m_vvSecondType];
    Text(m.fields, 1873, classes);
    // These are the plain table indexes from 0, not the one-based marks used on the nebula type
    // pages.
    for (uint8_t c : {r.m_vvType, r.m_vvSecondType})
        if (c < 11)
            m.underlined.push_back(c);
    return m;
}

// ---------------------------------------------------------------- QSO, radio, X-ray
bool QSOHasEmissionPage(const QSODescRecord& r)
{
    return r.m_magnitude < kDsMissingFrom || r.m_colorUB < kDsMissingFrom || r.m_colorBV < kDsMissingFrom ||
           r.m_radioFlux >= 0 || r.m_zShift >= 0;
}

namespace {
// A code's text and the one or two rows of its page's list it marks (0 none).
struct CodeRows {
    const char* text;
    int row1, row2;
};
// The code is the index into the table, so the order of the entries is tied to the stored data and
// must not be changed. A code past the end clears the text and both rows.
template <size_t N> void SetCode(EmissionModel& m, const CodeRows (&table)[N], unsigned code)
{
    const bool known = code < N;
    Text(m.fields, 2148, known ? table[code].text : "");
    m.markedRow1 = known ? table[code].row1 : 0;
    m.markedRow2 = known ? table[code].row2 : 0;
}

void RedShift(StripFields& f, float z)
{
    // A negative shift means unknown; zero is a valid value and is shown as "0.000".
    Show(f, 2131, z >= 0);
    Text(f, 2132, z >= 0 ? Format("%.3f", z) : std::string(), z >= 0);
}
}  // namespace

EmissionModel QSOEmission(const QSODescRecord& r)
{
    EmissionModel m;
    m.magnitude = r.m_magnitude;
    Text(m.fields, 1563, SignedMagnitude(r.m_magnitude));
    const bool mag = r.m_magnitude < kDsMissingFrom, bv = r.m_colorBV < kDsMissingFrom,
               ub = r.m_colorUB < kDsMissingFrom;
    // Fills one label and value pair; the two share a visibility flag, so a label never stands
    // without its number.
    auto row = [&](int label, int value, bool known, double v) {
        Show(m.fields, label, known);
        Text(m.fields, value, known ? Format("%+.2f", v) : std::string(), known);
    };
    // The stored magnitude may be B or V, and the other one is derived from the colour. With B
    // 16.2 and a colour of 0.2, V is +16.00; with V stored, the colour is added instead. The
    // derived row needs both values, the stored one only the magnitude.
    if (r.m_magnitudeIsB) {
        row(1684, 1565, mag && bv, double(r.m_magnitude) - r.m_colorBV);
        row(1680, 1566, mag, r.m_magnitude);
    } else {
        row(1684, 1565, mag, r.m_magnitude);
        row(1680, 1566, mag && bv, double(r.m_colorBV) + r.m_magnitude);
    }
    row(1682, 1568, bv, r.m_colorBV);
    row(1683, 1569, ub, r.m_colorUB);
    m.bars = mag || bv || ub;
    const bool captions = !(r.m_magnitude > kDsMissingFrom && r.m_colorUB > kDsMissingFrom &&
                            r.m_colorBV > kDsMissingFrom);
    for (int id : {1685, 1686, 1689})
        Show(m.fields, id, captions);
    Show(m.fields, 1688, m.bars);
    Show(m.fields, 2076, r.m_variable != 0);
    const bool radio = r.m_radioFlux >= 0;
    for (int id : {1974, 1977, 1978, 1979})
        Show(m.fields, id, radio);
    // The flag selects which of the two frequency labels goes with the single flux value.
    Text(m.fields, 1975, DeepSkyString(r.m_radioFluxAt408 ? kAt408 : kAt1400), radio);
    Text(m.fields, 1976, radio ? WithUnit("%.1f", r.m_radioFlux, kJansky) : std::string(), radio);
    RedShift(m.fields, r.m_zShift);
    return m;
}

EmissionModel RadioSourceType(const RadioSourceDescRecord& r)
{
    // The identified row, and the row of the list of no positive identification.
    static const CodeRows kIds[] = {{"G", 1, 0},    {"D", 3, 0},    {"cD", 4, 0},   {"D", 3, 0},    {"D", 3, 0},
                              {"N", 8, 0},    {"Neb", 9, 0},  {"PSR", 10, 0}, {"QSR", 11, 0}, {"Seyf", 12, 0},
                              {"SNR", 13, 0}, {"?B", 0, 1},   {"?C", 0, 2},   {"?G", 0, 3},   {"?O", 0, 4},
                              {"?S", 0, 5},   {"E", 2, 0},    {"S", 5, 0},    {"SB", 6, 0},   {"Ir", 7, 0}};
    EmissionModel m;
    m.magnitude = r.m_magnitude;
    const bool mag = r.m_magnitude < kDsMissingFrom;
    Text(m.fields, 1563, SignedMagnitude(r.m_magnitude));
    Show(m.fields, 2128, mag);
    bool anyFlux = false;
    // The label and value ids run in pairs, 2171 and 2172 for the first flux up to 2179 and 2180
    // for the fifth, so the ids must stay consecutive.
    for (int k = 0; k < 5; ++k) {
        const bool known = r.m_flux[k] >= 0;
        anyFlux = anyFlux || known;
        Show(m.fields, 2171 + 2 * k, known);
        Text(m.fields, 2172 + 2 * k, known ? WithUnit("%.1f", r.m_flux[k], kJansky) : std::string(), known);
    }
    // The shared captions appear as soon as one of the five fluxes is known.
    for (int id : {2151, 2155, 2156, 2157, 2158})
        Show(m.fields, id, anyFlux);
    RedShift(m.fields, r.m_zShift);
    SetCode(m, kIds, r.m_opticalId);
    // In this table the second row belongs to a different list, so it is moved out and markedRow2
    // is cleared, or it would mark a row of the first list. Code 12, "?C", ends with
    // unidentifiedRow 2 and no other mark.
    m.unidentifiedRow = m.markedRow2;
    m.markedRow2 = 0;
    return m;
}

// Splits a value written as mantissa and bracketed exponent: "2.5(36)" gives "2.5" and "36".
// Anything after the closing bracket is dropped.
LuminosityParts SplitLuminosity(const std::string& text)
{
    LuminosityParts p;
    p.mantissa = text;
    const size_t open = text.find('('), close = text.find(')');
    // Both parts must be non-empty and the brackets in order; otherwise the whole text stays in
    // the mantissa and split is not set by this function.
    if (open == std::string::npos || close == std::string::npos || close < open || open == 0 || close == open + 1)
        return p;
    p.mantissa = text.substr(0, open);
    p.exponent = text.substr(open + 1, close - open - 1);
    p.split = true;
    return p;
}

EmissionModel XRaySourceType(const XRaySourceDescRecord& r)
{
    static const CodeRows kTypes[] = {{"B", 1, 0},   {"E", 2, 0},   {"B NS", 1, 4}, {"B WD", 1, 5}, {"E NS", 2, 4},
                                  {"E WD", 2, 5}, {"BH", 6, 0},  {"Bu", 7, 0},   {"G", 8, 0},    {"N", 9, 0},
                                  {"Nr", 10, 0},  {"PSR", 11, 0}, {"QSO", 12, 0}, {"SNR", 13, 0}, {"T", 14, 0}};
    EmissionModel m;
    m.magnitude = r.m_magnitude;
    const bool mag = r.m_magnitude < kDsMissingFrom;
    Text(m.fields, 1563, SignedMagnitude(r.m_magnitude));
    Show(m.fields, 2179, mag);
    Show(m.fields, 2129, mag);
    // Band 0 selects the visual label and any other value the blue one.
    Text(m.fields, 2130, DeepSkyString(r.m_band == 0 ? kVisualBand : kBlueBand), mag);
    const std::string spectral = FieldText(r.m_spectralType);
    Show(m.fields, 2163, !spectral.empty());
    Show(m.fields, 2166, !spectral.empty());
    Text(m.fields, 2167, spectral);
    const bool period = r.m_period >= 0;
    Show(m.fields, 2159, period);
    std::string p;
    if (period) {
        static const unsigned kUnits[] = {kSeconds, kMinutes, kDays};
        // The unit code indexes kUnits; a code outside it still prints the number, but without a
        // unit.
        p = r.m_periodUnit < 3 ? WithUnit("%.2f", r.m_period, kUnits[r.m_periodUnit]) : Format("%.2f", r.m_period);
    }
    Text(m.fields, 2160, p);
    // Fills one luminosity from its text. The times sign and the exponent appear only if the text
    // was split, and a link id of 0 means there is no such field.
    auto luminosity = [&](const std::string& text, std::initializer_list<int> labels, int mantissa, int times,
                          int exponent, int link) {
        const bool known = !text.empty();
        for (int id : labels)
            Show(m.fields, id, known);
        if (link)
            Show(m.fields, link, known);
        const LuminosityParts parts = SplitLuminosity(text);
        Text(m.fields, mantissa, parts.mantissa, known);
        Show(m.fields, times, known && parts.split);
        Text(m.fields, exponent, parts.exponent, known && parts.split);
    };
    // Ids 2171 and 2172 carry the first flux in RadioSourceType but the times sign and exponent
    // here, so an id has meaning only together with its page.
    luminosity(FieldText(r.m_luminosity1), {2161, 2168}, 2162, 2171, 2172, 2170);
    luminosity(FieldText(r.m_luminosity2), {2164, 2169}, 2165, 2173, 2174, 0);
    const bool radio = r.m_radioFlux >= 0;
    for (int id : {2151, 2153, 2154, 2155, 2156, 2157, 2158})
        Show(m.fields, id, radio);
    Text(m.fields, 2152, radio ? Format("%.1f", r.m_radioFlux) : std::string());
    // Unlike the radio sources, both rows mark the same list here: "B NS" marks rows 1 and 4, so
    // markedRow2 is kept.
    SetCode(m, kTypes, r.m_type);
    return m;
}

/*
 * Turns a deep-sky description record into the list of control texts and visibilities its strip
 * shows, without touching a window. The strip functions start from CommonFields, append what their
 * class has through the Add helpers and end with the designation. Position, constellation lookup
 * and catalogue lines come from the DeepSkyStripInput, the rest from the record and the string
 * table. A missing value still yields its field, with empty text, and size and distance then also
 * hide their labels. Nothing is kept between calls.
 */
#include "objinfo/deepsky/deepskystrip.h"
#include "platform/afx.h"
#include <cmath>
#include <cstdio>

std::string DeepSkyString(unsigned id)
{
    // The text is copied into the returned string, so it outlives the local CString.
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}

namespace {
// String-table ids: the text shown in place of a user object's designation, and the unit written
// after a distance.
constexpr unsigned kUserObject = 3125;
constexpr unsigned kLightYears = 8;

std::string Format(const char* format, double v)
{
    // snprintf cuts a text that would not fit the buffer instead of writing past it.
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// One size given in arc minutes. The degrees flag wins over wholeMinutes, so 90 with both set
// reads 1.5 degrees; the caller picks the unit so that a pair can share it. The degree sign is the
// single byte B0, not UTF-8.
std::string OneSize(double v, bool degrees, bool wholeMinutes)
{
    if (degrees)
        return Format("%.1f\xB0", v / 60);
    if (wholeMinutes) {
        char text[32];
        std::snprintf(text, sizeof text, "%d'", int(v));
        return text;
    }
    return Format("%.1f'", v);
}

// Position of date and its constellation.
StripFields CommonFields(const DeepSkyStripInput& in)
{
    StripFields f;
    f.push_back({IDC_DS_RA, FormatRightAscension(in.ra)});
    f.push_back({IDC_DS_DEC, FormatDeclination(in.dec)});
    std::string constellation;
    // Either callback may be unset; the constellation is then blank, as it is for a direction with
    // index -1.
    const int index = in.constellationAt ? in.constellationAt(in.ra, in.dec) : -1;
    if (index >= 0 && in.abbreviation)
        constellation = "(" + in.abbreviation(index) + ")";
    f.push_back({IDC_DS_CONSTELLATION, constellation});
    return f;
}

void AddMagnitude(StripFields& f, float magnitude)
{
    f.push_back({IDC_DS_MAG, StripMagnitude(magnitude)});
}

// An empty text means no size: the label is hidden along with the blanked value.
void AddSize(StripFields& f, const std::string& text)
{
    f.push_back({IDC_DS_SIZE_LABEL, kKeepText, !text.empty()});
    f.push_back({IDC_DS_SIZE, text});
}

// parsecs is not read when known is false, so callers may pass the record's missing mark straight
// through.
void AddDistance(StripFields& f, bool known, double parsecs)
{
    f.push_back({IDC_DS_DIST_LABEL, kKeepText, known});
    f.push_back({IDC_DS_DISTANCE, known ? LightYearsText(parsecs) : std::string()});
}

std::string Prefix(const DeepSkyStripInput& in, const char* section, int code)
{
    // Calling an empty std::function would throw, so an unset lookup counts as a catalogue without
    // a line.
    return in.cataloguePrefix ? in.cataloguePrefix(section, code) : std::string();
}

// The catalogue line followed directly by the number and its suffix letter.
std::string NumberDesignation(const DeepSkyStripInput& in, const char* section, uint8_t code, int16_t number,
                              char suffix)
{
    // No blank is put between line and number; any separator has to be part of the catalogue line
    // itself.
    std::string s = Prefix(in, section, code) + std::to_string(number);
    // A zero suffix means none; appending it would put a NUL character inside the text.
    if (suffix != 0)
        s += suffix;
    return s;
}

// For a user object the label is hidden and the designation argument dropped, so callers can build
// it from the record without checking first.
void AddDesignation(StripFields& f, bool user, const std::string& designation, int labelId = IDC_DS_NAME_LABEL,
                    int valueId = IDC_DS_DESIGNATION)
{
    f.push_back({labelId, kKeepText, !user});
    f.push_back({valueId, user ? DeepSkyString(kUserObject) : designation});
}

// "M 44, NGC 2632": the Messier number of a named object, then its catalogue line and
// number.
template <class R> std::string NamedDesignation(const DeepSkyStripInput& in, const char* section, const R& r)
{
    return MessierPrefix(r.m_messier, FieldText(r.m_name)) +
           NumberDesignation(in, section, r.m_catalog, r.m_number, r.m_numberSuffix);
}

// The strips of the classes designated by a text (QSOs, radio sources): magnitude,
// then the catalogue line followed by the text.
template <class R>
StripFields TextDesignatedStrip(const R& r, const DeepSkyStripInput& in, const char* section, int valueId)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_magnitude);
    AddDesignation(f, r.m_catalog == kDsNoCode, Prefix(in, section, r.m_catalog) + FieldText(r.m_designation),
                   IDC_DS_DESIGNATION_LABEL, valueId);
    return f;
}
}  // namespace

std::string DeepSkySizePair(double a, bool hasA, double b, bool hasB, bool wholeMinutes)
{
    if (hasA && hasB) {
        // The second size sets the unit for both: 90 and 45 give 90.0' x 45.0', although the first
        // alone would be shown in degrees.
        const bool degrees = b >= 60;
        return OneSize(a, degrees, wholeMinutes) + " x " + OneSize(b, degrees, wholeMinutes);
    }
    if (hasB)
        return OneSize(b, b >= 60, wholeMinutes);
    if (hasA)
        return OneSize(a, a >= 60, wholeMinutes);
    return std::string();
}

std::string LightYearsText(double parsecs)
{
    // A damaged distance (not a number, or past any star) reads as 0.
    double ly = parsecs * 3.26161;
    // Written as a negated test because NaN fails every ordered comparison and must end up here
    // too.
    if (!(std::fabs(ly) < 1e15))
        ly = 0;
    long whole = long(std::trunc(ly));
    // Integer division cuts and does not round: 410 parsecs are 1337.26 light years, whole becomes
    // 1337, then 13 * 100 = 1300.
    if (ly > 1000)
        whole = whole / 100 * 100;
    return std::to_string(whole) + " " + DeepSkyString(kLightYears);
}

std::string MessierPrefix(uint8_t messier, const std::string& name)
{
    if (name.empty() || messier == kDeepSkyNoMessier)
        return std::string();
    return "M " + std::to_string(messier) + ", ";
}

std::string StripMagnitude(float magnitude)
{
    // The missing mark and NaN both fail this comparison and give an empty text.
    return magnitude < kDsMissingFrom ? Format("%.2f", magnitude) : std::string();
}

StripFields OpenClusterStrip(const OpenClusterDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_totalMagnitude);
    // -1 is exactly representable as a float, so the missing mark can be compared for equality.
    AddSize(f, r.m_diameter == -1.0f ? std::string() : OneSize(r.m_diameter, r.m_diameter >= 60, false));
    AddDistance(f, r.m_distance != -1, r.m_distance);
    // Here a user object is told by its number of -1; the nebulae, QSOs and radio sources use
    // catalogue code 255 instead.
    AddDesignation(f, r.m_number == -1,
                   NamedDesignation(in, "OCL", r));
    return f;
}

StripFields GlobularClusterStrip(const GlobularClusterDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_magnitude);
    AddSize(f, r.m_diameter == -1.0f ? std::string() : OneSize(r.m_diameter, r.m_diameter >= 60, false));
    // The record holds kiloparsecs, LightYearsText wants parsecs: 2.5 becomes 2500 and reads as
    // 8100 light years.
    AddDistance(f, r.m_distance >= 0, double(r.m_distance) * 1000.0);
    AddDesignation(f, r.m_number == -1,
                   NamedDesignation(in, "GCL", r));
    return f;
}

StripFields GalaxyStrip(const GalaxyDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_magnitude);
    AddSize(f, DeepSkySizePair(r.m_size1, r.m_size1 != -1.0f, r.m_size2, r.m_size2 != -1.0f, false));
    AddDesignation(f, r.m_number == -1,
                   NamedDesignation(in, "GAL", r));
    return f;
}

StripFields PlanetaryNebulaStrip(const PlanetaryNebulaDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_magnitude);
    std::string size;
    const int d = r.m_diameter;
    if (d != -1) {
        // The diameter is in arc seconds, so the unit is chosen here and not by OneSize, largest
        // first: 5400 gives 1.5 degrees, 90 gives 1.5' and 45 stays 45".
        if (d >= 3600)
            size = Format("%.1f\xB0", d / 3600.0);
        else if (d >= 60)
            size = Format("%.1f'", d / 60.0);
        else
            size = std::to_string(d) + "\"";
    }
    AddSize(f, size);
    AddDistance(f, r.m_distance > 0, double(r.m_distance) * 1000.0);
    // A catalogue of numbers: the number and suffix, then ", PK ..." when the nebula has
    // that designation too; the catalogue of Perek-Kohoutek designations: the text.
    std::string s = MessierPrefix(r.m_messier, FieldText(r.m_name)) + Prefix(in, "PLN", r.m_catalog);
    const std::string pk = FieldText(r.m_pkDesignation);
    if (r.m_catalog != kPlanetaryTextCode) {
        // A negative number means none: the catalogue line then stands without number or suffix.
        if (r.m_number >= 0) {
            s += std::to_string(r.m_number);
            if (r.m_numberSuffix != 0)
                s += r.m_numberSuffix;
        }
        if (!pk.empty())
            s += ", PK " + pk;
    } else {
        s += pk;
    }
    AddDesignation(f, r.m_catalog == kDsNoCode, s);
    return f;
}

StripFields BrightNebulaStrip(const BrightNebulaDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_magnitude);
    // Any negative size counts as missing here, whereas galaxies test for exactly -1.
    AddSize(f, DeepSkySizePair(r.m_size1, r.m_size1 >= 0, r.m_size2, r.m_size2 >= 0, false));
    AddDesignation(f, r.m_catalog == kDsNoCode,
                   NamedDesignation(in, "LBN", r));
    return f;
}

StripFields DarkNebulaStrip(const DarkNebulaDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    // The sizes are whole arc minutes, so 45 and 20 read 45' x 20'; from 60' on the second size
    // still switches both to degrees with one decimal.
    AddSize(f, DeepSkySizePair(r.m_size1, r.m_size1 != -1, r.m_size2, r.m_size2 != -1, true));
    AddDesignation(f, r.m_catalog == kDsNoCode,
                   NumberDesignation(in, "LDN", r.m_catalog, r.m_number, r.m_numberSuffix));
    return f;
}

StripFields RadioSourceStrip(const RadioSourceDescRecord& r, const DeepSkyStripInput& in)
{
    return TextDesignatedStrip(r, in, "RS", IDC_DS_RADIO_DESIGNATION);
}

StripFields QSOStrip(const QSODescRecord& r, const DeepSkyStripInput& in)
{
    return TextDesignatedStrip(r, in, "QSO", IDC_DS_DESIGNATION);
}

StripFields XRaySourceStrip(const XRaySourceDescRecord& r, const DeepSkyStripInput& in)
{
    StripFields f = CommonFields(in);
    AddMagnitude(f, r.m_magnitude);
    // The user flag is bit 31 of the object id, hence the unsigned cast before masking; the
    // record's catalogue code is not consulted.
    const bool user = (uint32_t(in.id) & kDeepSkyUserObjectFlag) != 0;
    AddDesignation(f, user, FieldText(r.m_name), IDC_DS_NAME_LABEL, IDC_DS_XRAY_NAME);
    return f;
}

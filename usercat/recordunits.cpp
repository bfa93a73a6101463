/*
 * Converts the raw bytes of a user-catalogue record between stored and editing units, fills new
 * records and turns records into display texts. The fields are reached by byte offsets, which the
 * layout tables hold for orbits and positions. RecordToEditingUnits and RecordToStoredUnits change
 * the record in place and keep no mark of its state, so they must be called in turn. Orbits go
 * through OrbitToEditing and OrbitToStored, stars and deep-sky objects through Precess.
 * FillNewUserRecord writes editing units, and UserRecordTexts expects them.
 */
#include "usercat/recordunits.h"
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "framework/fixedproj.h"
#include "framework/vecmath.h"
#include "platform/afx.h"
#include "platform/doc_menu.h"
#include "res/resids.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ---- raw fields -------------------------------------------------------------------------------
double GetD(const uint8_t* r, size_t at)
{
    // Copied byte by byte because offsets such as 106 or 122 are not aligned for their types, so a
    // cast pointer could not be read portably.
    double v;
    std::memcpy(&v, r + at, 8);
    return v;
}
void SetD(uint8_t* r, size_t at, double v) { std::memcpy(r + at, &v, 8); }
int32_t GetI(const uint8_t* r, size_t at)
{
    int32_t v;
    std::memcpy(&v, r + at, 4);
    return v;
}
void SetI(uint8_t* r, size_t at, int32_t v) { std::memcpy(r + at, &v, 4); }
void SetS(uint8_t* r, size_t at, int16_t v) { std::memcpy(r + at, &v, 2); }

// Where the orbital elements lie in the three orbit records.
struct OrbitLayout {
    // Also serves as a marker, which works because no layout has its plane code at offset 0.
    size_t planeCode;       // 0: the plane code is not converted (asteroids, comets)
    size_t distanceUnit, distance;
    size_t inclination, node, pericentre;
    size_t elementKind, element;
    size_t eccentricity;
    size_t timeScale, epochDay, epochFraction;
    double radToDeg;
};
// The values fill the structure by position, so their order must match its fields. The records
// differ in more than a shift: an asteroid has its node at 72 and pericentre at 88, a comet has
// them at 88 and 80.
constexpr OrbitLayout kAsteroidOrbit{0, 36, 48, 64, 72, 88, 32, 80, 56, 40, 44, 128, 57.29577951308238};
constexpr OrbitLayout kCometOrbit{0, 36, 56, 72, 88, 80, 32, 96, 64, 40, 44, 136, 57.29577951308238};
constexpr OrbitLayout kSpacecraftOrbit{106, 122, 158, 166, 182, 198, 118, 190, 174, 130, 138, 222,
                                       180 / kPiRounded};

const OrbitLayout* OrbitOf(UserCatalogKind kind)
{
    // Null means a kind without an orbit; the conversion functions then try PositionOf.
    switch (kind) {
    case UserCatalogKind::Asteroid: return &kAsteroidOrbit;
    case UserCatalogKind::Comet: return &kCometOrbit;
    case UserCatalogKind::Spacecraft: return &kSpacecraftOrbit;
    default: return nullptr;
    }
}

// Positions of stars and deep-sky objects: equinox code, right ascension, declination.
struct PositionLayout {
    size_t equinox, ra, dec;
};
const PositionLayout* PositionOf(UserCatalogKind kind)
{
    // The tables are static, so the returned address stays valid after the call.
    static constexpr PositionLayout star{20, 76, 84}, deepSky{40, 84, 92};
    return kind == UserCatalogKind::Star ? &star : kind == UserCatalogKind::DeepSky ? &deepSky : nullptr;
}

// Element-9 choice: the file's order (0 perihelion time, 1 mean anomaly, 2 true anomaly,
// 3 node time) and the menu's (0 mean anomaly, 1 true anomaly, 2 perihelion time, 3 node time).
int32_t ElementKindToEditing(int32_t c) { return c == 0 ? 2 : c == 1 ? 0 : c == 2 ? 1 : c; }
// Undoes ElementKindToEditing: 0 goes to 2 and back to 0, 1 to 0 and back, 2 to 1 and back. Code 3
// and unknown codes pass unchanged both ways.
int32_t ElementKindToStored(int32_t c) { return c == 0 ? 1 : c == 1 ? 2 : c == 2 ? 0 : c; }
// Spacecraft plane: file 0 ecliptic, 1 equator, 2 body's equator; menu 0 equator, 1 body's, 2 ecliptic.
int32_t PlaneToEditing(int32_t c) { return c == 0 ? 2 : c == 1 ? 0 : c == 2 ? 1 : c; }
// Undoes PlaneToEditing. The swaps equal those of the element kinds, but they belong to another
// menu, so the two pairs have to be kept apart.
int32_t PlaneToStored(int32_t c) { return c == 0 ? 1 : c == 1 ? 2 : c == 2 ? 0 : c; }

double KmPerUnit(int32_t unitCode)
{
    // Factor from the stored distance to the edited one. Code 0 gives a factor 1000 times that of
    // code 1; other codes leave the distance as stored.
    return unitCode == 0 ? kAuKm / 1000 : unitCode == 1 ? kAuKm / 1000000 : 1.0;
}

// Expects the menu's order, where 0 and 1 are the anomalies. In the file's order 0 is a time, so
// asking with a stored code would give the wrong answer.
bool ElementIsAngle(int32_t editingKind) { return editingKind == 0 || editingKind == 1; }

void OrbitToEditing(const OrbitLayout& o, uint8_t* r)
{
    if (o.planeCode)
        SetI(r, o.planeCode, PlaneToEditing(GetI(r, o.planeCode)));
    // The unit code itself is kept, so that OrbitToStored can divide by the same factor later.
    const int32_t unit = GetI(r, o.distanceUnit);
    if (unit == 0 || unit == 1)
        SetD(r, o.distance, GetD(r, o.distance) * KmPerUnit(unit));
    for (size_t at : {o.inclination, o.node, o.pericentre})
        SetD(r, at, GetD(r, at) * o.radToDeg);
    // The kind is converted before the test, which needs the menu's order. A stored 2, true
    // anomaly, becomes 1 and its angle is turned into degrees; a stored 0 becomes 2 and its Julian
    // date is left alone.
    const int32_t kind = ElementKindToEditing(GetI(r, o.elementKind));
    SetI(r, o.elementKind, kind);
    if (ElementIsAngle(kind))
        SetD(r, o.element, GetD(r, o.element) * o.radToDeg);
}

void OrbitToStored(const OrbitLayout& o, uint8_t* r)
{
    if (o.planeCode)
        SetI(r, o.planeCode, PlaneToStored(GetI(r, o.planeCode)));
    const int32_t unit = GetI(r, o.distanceUnit);
    if (unit == 0 || unit == 1)
        SetD(r, o.distance, GetD(r, o.distance) / KmPerUnit(unit));
    for (size_t at : {o.inclination, o.node, o.pericentre})
        SetD(r, at, GetD(r, at) / o.radToDeg);
    // The code is still in the menu's order here, so the angle is tested and converted first and
    // the code is changed last.
    const int32_t kind = GetI(r, o.elementKind);
    if (ElementIsAngle(kind))
        SetD(r, o.element, GetD(r, o.element) / o.radToDeg);
    SetI(r, o.elementKind, ElementKindToStored(kind));
}

// The Julian date of an equinox code (1950.0, 1975.0, J2000.0).
void EquinoxDate(int32_t code, int32_t& day, double& fraction)
{
    switch (code) {
    case 0: day = 2433282; fraction = 0.42345904985; break;
    case 1: day = 2442413; fraction = 0.478429; break;
    // Code 2 and unknown codes share this branch, so the caller gets a date in each case.
    default: day = 2451545; fraction = 0; break;
    }
}

// Rotates the position between J2000, in which it is stored, and the equinox the record names. The
// code is read from the record, so on storing it is the equinox last chosen in the editor that the
// coordinates are taken to be in.
void Precess(uint8_t* r, const PositionLayout& p, bool toJ2000)
{
    int32_t day;
    double fraction;
    EquinoxDate(GetI(r, p.equinox), day, fraction);
    double m[9];
    if (toJ2000)
        reduction_matrix(0, 3, day, fraction, 2451545, 0.0, nullptr, m, nullptr, nullptr, nullptr, nullptr, nullptr);
    else
        reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, m, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The rotation is done on a direction vector: angles to x, y, z, then the 3 by 3 matrix, then
    // back to angles.
    const Vector3 v = VectorFromAngles(GetD(r, p.ra), GetD(r, p.dec));
    const double in[3] = {v.x, v.y, v.z};
    double out[3];
    mprod(m, in, out, 3, 3, 1);
    double ra, dec;
    AnglesFromVector(out[0], out[1], out[2], ra, dec);
    SetD(r, p.ra, ra);
    SetD(r, p.dec, dec);
}

// The integration settings the spacecraft layer reads, from the central body and e.
void FillSpacecraftIntegration(uint8_t* r, int32_t id)
{
    const int32_t c = GetI(r, 134);
    const double e = GetD(r, 174);
    // Body 10 is the Sun. The test also reads the eccentricity, which has the same value in stored
    // and editing units.
    if (c == 10 || e > 0.9999)
        SetS(r, 104, 7);
    else if (c < 10 && e < 0.9999)
        SetS(r, 104, 6);
    SetI(r, 126, 1);
    SetI(r, 230, id);
    // Clears bytes 234 to 259, which overlap the double at 256, so the 1.0 has to be written after
    // this.
    std::memset(r + 234, 0, 260 - 234);
    SetD(r, 256, 1.0);
    const bool earth = c == 2, sun = c == 10;
    const int16_t earthFlags[4] = {1, 3, 4, 0};
    for (int i = 0; i < 4; ++i)
        SetS(r, 264 + 2 * i, earth ? earthFlags[i] : 0);
    SetS(r, 272, sun ? 1 : 0);
    SetD(r, 274, sun ? 0.00001 : 0.0);
    SetS(r, 282, earth ? 1 : 0);
    SetD(r, 284, earth ? 0.06 : 0.0);
    // Eleven 16-bit flags, one for each body code, are first cleared and then set according to the
    // central body: 0 to 9 for the Sun, 9 alone for the Earth.
    for (int b = 0; b <= 10; ++b)
        SetS(r, 292 + 2 * b, 0);
    if (sun)
        for (int b = 0; b <= 9; ++b)
            SetS(r, 292 + 2 * b, 1);
    if (earth)
        SetS(r, 292 + 2 * 9, 1);
    // Comes last so that the central body's own flag ends as 0. The bounds keep the write within
    // the eleven flags, since c comes from the record.
    if (c >= 0 && c <= 10)
        SetS(r, 292 + 2 * c, 0);
}

// A day number or a whole part from a file, as a 32-bit integer without undefined
// conversions: values outside the range (and NaN) become the integer indefinite value
// INT32_MIN, as the processor's own conversion gives them.
int32_t WholeOf(double v)
{
    // Exactly -2147483648.0 also takes the second branch, which gives the same value as the cast
    // would.
    return std::fabs(v) < 2147483648.0 ? int32_t(v) : INT32_MIN;
}
// Negating INT32_MIN would overflow, so it becomes the largest positive day instead.
int32_t Negated(int32_t day) { return day == INT32_MIN ? INT32_MAX : -day; }

std::string Str(unsigned id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

template <typename... A>
std::string Fmt(const char* format, A... args)
{
    // Longer results are cut at 255 characters. The arguments go to snprintf as they are, so
    // strings have to be passed as c_str().
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

std::string FormatTimeOfDay(int32_t day, double fraction, int32_t timeScale)
{
    int16_t h = 0, m = 0;
    double s = 0;
    // A negative day carries the era in its sign, so its magnitude is used; the time of day comes
    // from the fraction.
    jd(day < 0 ? Negated(day) : day, fraction, nullptr, nullptr, nullptr, nullptr, &h, &m, &s);
    // Seconds are cut, not rounded; a hair below a whole second (the day fraction is
    // binary) still counts as that second.
    int whole = int(s + 1e-6), minutes = m, hours = h;
    // The small addition can bring the seconds to 60, so they are carried: 12:59:59.9999995 shows
    // as 13:00:00.
    if (whole >= 60) { whole -= 60; ++minutes; }
    if (minutes >= 60) { minutes -= 60; ++hours; }
    return Fmt("%02d:%02d:%02d %s", hours, minutes, whole, timeScale ? "TDT" : "UT");
}

// A passage time: "year/Mon/day.ddd UT".
std::string FormatPassage(double julianDate, int32_t timeScale)
{
    // floor keeps the remainder from 0 up to 1 for negative dates too, where cutting towards zero
    // would leave a negative fraction.
    const double whole = std::floor(julianDate);
    int16_t y = 0, mo = 1, d = 0;
    double dayFraction = 0;
    jd(WholeOf(whole), julianDate - whole, &y, &mo, &d, &dayFraction, nullptr, nullptr, nullptr);
    // Months count from 1 and menu positions from 0.
    const std::string month = MenuItemText(IDR_PASSAGE_MONTH, mo - 1);
    return Fmt("%d/%3s/%.3f %s", y, month.c_str(), d + dayFraction, timeScale ? "TDT" : "UT");
}

std::string FormatAngle(double degrees) { return Fmt("%.5f %s", degrees, Str(IDS_UNIT_DEG).c_str()); }

void AddOrbitTexts(std::vector<std::pair<int, std::string>>& out, UserCatalogKind kind, const OrbitLayout& o,
                   const uint8_t* r)
{
    const bool craft = kind == UserCatalogKind::Spacecraft;
    if (craft) {
        const int32_t c = GetI(r, 134);
        out.push_back({1914, MenuItemText(IDR_CENTRAL_BODIES, c == 10 ? 9 : c)});
        const int32_t plane = GetI(r, 106);
        // The plane is in the menu's order. The body's own equator has one item per central body,
        // following item 0: body 2 with plane 1 gives item 3. The ecliptic is item 11.
        out.push_back({1915, MenuItemText(IDR_CRAFT_ORBIT_PLANE, plane == 0 ? 0 : plane == 1 ? c + 1 : 11)});
    } else {
        out.push_back({1914, MenuItemText(IDR_CENTRAL_BODIES, 9)});   // "Sun": the central body of asteroids and comets
        out.push_back({1915, MenuItemText(IDR_ORBIT_PLANE, GetI(r, 20))});
    }
    // The equinox and distance-element codes are not in OrbitLayout, so their offsets are chosen
    // here, as those of the spacecraft record differ.
    out.push_back({1917, MenuItemText(IDR_EQUINOX, GetI(r, craft ? 110 : 24))});
    out.push_back({1918, MenuItemText(IDR_ORBIT_DISTANCE_ELEMENT, GetI(r, craft ? 114 : 28))});
    const int32_t epochDay = GetI(r, o.epochDay);
    const double epochFraction = GetD(r, o.epochFraction);
    const int32_t timeScale = GetI(r, o.timeScale);
    out.push_back({1919, FormatUserDate(epochDay, epochFraction)});
    out.push_back({1920, FormatTimeOfDay(epochDay, epochFraction, timeScale)});
    out.push_back({1921, FormatUserDistance(GetD(r, o.distance), MenuItemText(IDR_ORBIT_DISTANCE_UNIT, GetI(r, o.distanceUnit)).c_str())});
    out.push_back({1923, FormatAngle(GetD(r, o.inclination))});
    out.push_back({1925, Fmt("%.6f", GetD(r, o.eccentricity))});
    out.push_back({1927, FormatAngle(GetD(r, o.node))});
    const int32_t elementKind = GetI(r, o.elementKind);
    out.push_back({1928, MenuItemText(IDR_ORBIT_NINTH_ELEMENT, elementKind)});
    // The same double is an angle in degrees or a Julian date, depending on the kind read just
    // above.
    out.push_back({1929, ElementIsAngle(elementKind) ? FormatAngle(GetD(r, o.element))
                                                     : FormatPassage(GetD(r, o.element), timeScale)});
    out.push_back({1931, FormatAngle(GetD(r, o.pericentre))});
}

// A validity date of a spacecraft: the whole part of the stored double, BC when not above 0.
std::string FormatValidity(double stored)
{
    // The fraction is cut from the magnitude, not the signed value: -1000.5 gives 1000 and then
    // -1000, where floor on the signed value would give -1001.
    const int32_t whole = WholeOf(std::floor(std::fabs(stored)));
    return FormatUserDate(stored > 0 ? whole : Negated(whole), 0.5);
}

}  // namespace

std::string MenuItemText(unsigned menuId, int position, int group)
{
    // With group at 0 or above, the item is taken from that submenu of the first popup, otherwise
    // from the popup itself. A missing menu, group or position gives an empty string, on which a
    // caller's substr(0, n) is still valid.
    HMENU menu = NXLoadMenu(menuId);
    if (!menu)
        return {};
    std::string text;
    HMENU popup = GetSubMenu(menu, 0);
    if (popup && group >= 0)
        popup = GetSubMenu(popup, group);
    char buf[256] = "";
    if (popup && position >= 0 && position < GetMenuItemCount(popup) &&
        GetMenuString(popup, UINT(position), buf, sizeof buf, MF_BYPOSITION) > 0)
        text = buf;
    DestroyMenu(menu);
    return text;
}

void RecordToEditingUnits(UserCatalogKind kind, uint8_t* record)
{
    // Call this once on a stored record: a second call would scale the angles again and permute
    // the codes once more.
    if (const OrbitLayout* o = OrbitOf(kind))
        OrbitToEditing(*o, record);
    else if (const PositionLayout* p = PositionOf(kind))
        Precess(record, *p, false);
}

void RecordToStoredUnits(UserCatalogKind kind, uint8_t* record, int32_t id)
{
    // The id's offset depends on the kind. For spacecraft it is written a second time by
    // FillSpacecraftIntegration.
    switch (kind) {
    case UserCatalogKind::Asteroid:
    case UserCatalogKind::Comet: SetI(record, 16, id); break;
    case UserCatalogKind::Spacecraft: SetI(record, 100, id); break;
    case UserCatalogKind::DeepSky: SetI(record, 36, id); break;
    case UserCatalogKind::Star: break;   // its id is set by the file operation
    }
    if (const OrbitLayout* o = OrbitOf(kind))
        OrbitToStored(*o, record);
    else if (const PositionLayout* p = PositionOf(kind))
        Precess(record, *p, true);
    // These fields follow from the central body and the eccentricity, so they are set anew at each
    // conversion to take in an edit of either.
    if (kind == UserCatalogKind::Spacecraft)
        FillSpacecraftIntegration(record, id);
}

void FillNewUserRecord(UserCatalogKind kind, uint8_t* r)
{
    // Clears the largest record size whatever the kind, so the buffer must have that size. Fields
    // not set below stay 0.
    std::memset(r, 0, kMaxUserRecordSize);
    int32_t epochDay, validFrom, validTo;
    double epochFraction, fraction;
    // This epoch goes into the three orbit kinds; the other two kinds do not use it.
    dj(&epochDay, &epochFraction, 1996, 4, 19, 11, 7, 25);
    switch (kind) {
    case UserCatalogKind::Asteroid:
        SetI(r, 24, 2);
        // Codes are in the menu's order here, so 1 is the true anomaly, whose angle stays 0.
        SetI(r, 32, 1);
        SetI(r, 44, epochDay);
        SetD(r, 128, epochFraction);
        SetI(r, 36, 2);
        SetD(r, 48, 1.0);
        SetD(r, 56, 0.3);
        SetD(r, 104, 15.0);
        SetD(r, 112, 0.1);
        SetD(r, 120, 0.15);
        break;
    case UserCatalogKind::Comet:
        SetI(r, 24, 1);
        SetI(r, 28, 1);
        SetI(r, 44, epochDay);
        SetD(r, 136, epochFraction);
        dj(&validFrom, &fraction, 1996, 4, 19);
        dj(&validTo, &fraction, 2000, 4, 19);
        SetI(r, 48, validFrom);
        SetI(r, 52, validTo);
        SetI(r, 36, 2);
        SetD(r, 56, 0.6);
        SetD(r, 64, 0.8);
        SetD(r, 128, 16.0);
        break;
    case UserCatalogKind::Spacecraft:
        SetI(r, 110, 2);
        SetI(r, 134, 2);
        dj(&validFrom, &fraction, 1996, 4, 4);
        // A spacecraft keeps its validity dates as doubles with the day fraction, while a comet
        // keeps whole day numbers.
        SetD(r, 142, validFrom + fraction);
        dj(&validTo, &fraction, 2000, 4, 19);
        SetD(r, 150, validTo + fraction);
        SetI(r, 138, epochDay);
        SetD(r, 222, epochFraction);
        SetD(r, 158, 1000.0);
        SetD(r, 166, 2.52832);
        SetD(r, 174, 0.5);
        // The angles are in degrees, as the editor shows them; RecordToStoredUnits turns them into
        // radians.
        SetD(r, 182, 119.196938);
        SetD(r, 190, 4.798319);
        SetD(r, 198, 9.170896);
        SetD(r, 206, 20.0);
        SetD(r, 214, 10.0);
        break;
    case UserCatalogKind::Star:
        SetI(r, 20, 2);
        SetI(r, 24, 5);
        // Class and digit packed in one number: 52 is the fifth class with digit 2.
        SetI(r, 28, 52);
        SetI(r, 32, 10);
        SetD(r, 36, 20.0);
        SetD(r, 60, 1.0);
        SetD(r, 68, 1.0);
        SetD(r, 92, 10.0);
        break;
    case UserCatalogKind::DeepSky:
        SetI(r, 40, 2);
        SetI(r, 44, 10);
        SetD(r, 52, 20.0);
        SetD(r, 60, 0.01);
        SetD(r, 68, 0.01);
        SetD(r, 76, 10.0);
        break;
    }
}

int32_t UserObjectReference(UserCatalogKind kind, const uint8_t* record)
{
    const UserKindInfo* info = UserKindOfFile(int32_t(kind));
    const int32_t id = UserRecordId(record, *info);
    uint32_t ref = USER_OBJECT_FLAG | uint32_t(id);
    // Deep-sky references also carry the value at offset 44 above the low 16 bits: 10 with id 5
    // adds 0xA0005 to the flag. An id of 0x10000 or more would run into that part.
    if (kind == UserCatalogKind::DeepSky)
        ref = USER_OBJECT_FLAG + uint32_t(GetI(record, 44)) * 0x10000u + uint32_t(id);
    return int32_t(ref);
}

std::string FormatUserDistance(double value, const char* unit)
{
    // The length of the whole part, a minus included, sets the number of decimals, so long numbers
    // keep about the same width: 123456.789 has six digits and shows as 123456.7890. At ten or
    // eleven characters the whole part is returned without decimals or unit.
    const std::string whole = Fmt("%d", WholeOf(value));
    switch (whole.size()) {
    case 6: return Fmt("%.4f %s", value, unit);
    case 7: return Fmt("%.3f %s", value, unit);
    case 8: return Fmt("%.2f %s", value, unit);
    case 9: return Fmt("%.1f %s", value, unit);
    case 10:
    case 11: return whole;
    default: return Fmt("%.5f %s", value, unit);
    }
}

std::string FormatUserDate(int32_t day, double fraction)
{
    int16_t y = 0, m = 0, d = 0;
    // The sign of the day selects the era; 0 counts with the negative ones. For those, jd gets the
    // magnitude and the year is negated for display beside the second era text.
    if (day >= 1) {
        jd(day, fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
        return Fmt("%02d/%02d/%4d %s", d, m, y, MenuItemText(IDR_YEAR_ERA, 0).c_str());
    }
    jd(Negated(day), fraction, &y, &m, &d, nullptr, nullptr, nullptr, nullptr);
    return Fmt("%02d/%02d/%4d %s", d, m, -y, MenuItemText(IDR_YEAR_ERA, 1).c_str());
}

std::string FormatUserRightAscension(double radians)
{
    AngleParts a;
    // An infinite or NaN angle is shown as zero.
    SplitAngle(std::isfinite(radians) ? radians : 0.0, a, 3);
    int h = a.whole, m = a.minutes;
    double s = std::round(double(a.seconds) * 100) / 100;   // as shown, so 59.996 carries
    if (s >= 60) { s -= 60; ++m; }
    if (m >= 60) { m -= 60; ++h; }
    // The last carry closes the circle: 23 h 59 m 59.996 s rounds to 60 s and ends as 0 h 0 m 0 s.
    if (h >= 24) h = 0;
    return Fmt("%02d %s %02d %s %.2f %s", h, Str(IDS_UNIT_H).c_str(), m, Str(IDS_UNIT_M).c_str(), s, Str(IDS_UNIT_S).c_str());
}

std::string FormatUserDeclination(double radians)
{
    AngleParts a;
    SplitAngle(std::isfinite(radians) ? radians : 0.0, a, 2);
    // The sign is taken from the angle further down, because a whole part of 0 cannot show it.
    int d = std::abs(a.whole), m = a.minutes;
    double s = std::round(double(a.seconds) * 10) / 10;
    if (s >= 60) { s -= 60; ++m; }
    if (m >= 60) { m -= 60; ++d; }
    // The sign is that of what is shown: a value that rounds to zero in every part shows
    // as zero, not as "-0".
    const bool negative = radians < 0 && (d != 0 || m != 0 || s != 0);
    // Negative degrees are not padded: -5 shows as \"-5\" and 5 as \"05\". Minus half a degree
    // shows as \"-0\" with 30 minutes.
    const std::string degrees = negative ? Fmt("-%d", d) : Fmt("%02d", d);
    return Fmt(" %s \260 %02d ' %.1f \"", degrees.c_str(), m, s);
}

std::vector<std::pair<int, std::string>> UserRecordTexts(UserCatalogKind kind, const uint8_t* r)
{
    // Pairs a control id with its text. An id can mean different things by kind: 1925 is the
    // eccentricity of an orbit, the spectral type of a star and the smaller dimension of a
    // deep-sky object.
    std::vector<std::pair<int, std::string>> out;
    switch (kind) {
    case UserCatalogKind::Asteroid:
        AddOrbitTexts(out, kind, kAsteroidOrbit, r);
        out.push_back({1867, Fmt("%.2f %s", GetD(r, 112), Str(IDS_UNIT_KM).c_str())});
        out.push_back({1868, Fmt("%.2f", GetD(r, 104))});
        out.push_back({1870, Fmt("%.2f", GetD(r, 120))});
        break;
    case UserCatalogKind::Comet:
        AddOrbitTexts(out, kind, kCometOrbit, r);
        out.push_back({1868, Fmt("%.2f", GetD(r, 128))});
        // The fraction 0.5 is midnight, as Julian days begin at noon, so the date shown is the one
        // starting then: day 2451544 gives 1 January 2000.
        out.push_back({1937, FormatUserDate(GetI(r, 48), 0.5)});
        out.push_back({1938, FormatUserDate(GetI(r, 52), 0.5)});
        out.push_back({1939, Fmt("%.2f    E  - 8", GetD(r, 112))});
        out.push_back({1940, Fmt("%.4f E  - 8", GetD(r, 120))});
        break;
    case UserCatalogKind::Spacecraft:
        AddOrbitTexts(out, kind, kSpacecraftOrbit, r);
        out.push_back({1867, Fmt("%.2f %s", GetD(r, 214), Str(IDS_UNIT_M).c_str())});
        out.push_back({1868, Fmt("%.2f", GetD(r, 206))});
        out.push_back({1937, FormatValidity(GetD(r, 142))});
        out.push_back({1938, FormatValidity(GetD(r, 150))});
        break;
    case UserCatalogKind::Star: {
        out.push_back({1917, MenuItemText(IDR_EQUINOX, GetI(r, 20))});
        out.push_back({1919, FormatUserRightAscension(GetD(r, 76))});
        out.push_back({1921, FormatUserDeclination(GetD(r, 84))});
        const int32_t code = GetI(r, 28);
        // Code 52 gives menu position 5 - 1 = 4, whose first letter is followed by the digit 2.
        const std::string spectral = MenuItemText(IDR_SPECTRAL_TYPES, code / 10 - 1);
        out.push_back({1925, Fmt("%s%d", spectral.substr(0, 1).c_str(), code % 10)});
        out.push_back({1927, MenuItemText(IDR_LUMINOSITY_CLASSES, GetI(r, 24)).substr(0, 3)});
        // The unit conversions leave proper motions in radians, so they are scaled here for
        // display.
        const double toMas = 57.29577951308238 * 3600 * 1000;
        out.push_back({1941, Fmt("%.2f %s", GetD(r, 44) * toMas, Str(IDS_UNIT_MAS_PER_YEAR).c_str())});
        out.push_back({1872, Fmt("%.2f %s", GetD(r, 52) * toMas, Str(IDS_UNIT_MAS_PER_YEAR).c_str())});
        out.push_back({1874, Fmt("%d %s", GetI(r, 32), Str(IDS_UNIT_KM_PER_S).c_str())});
        out.push_back({1875, Fmt("%.2f", GetD(r, 60))});
        out.push_back({1876, Fmt("%.2f", GetD(r, 68))});
        out.push_back({1868, Fmt("%.2f", GetD(r, 36))});
        const double distance = GetD(r, 92);
        // A negative distance means unknown; the first item of the presets menu supplies the text
        // for it.
        out.push_back({1873, distance < 0 ? MenuItemText(IDR_STAR_DISTANCE_PRESETS, 0) : Fmt("%.2f %s", distance, Str(IDS_UNIT_LIGHT_YEAR).c_str())});
        break;
    }
    case UserCatalogKind::DeepSky: {
        out.push_back({1917, MenuItemText(IDR_EQUINOX, GetI(r, 40))});
        out.push_back({1919, FormatUserRightAscension(GetD(r, 84))});
        out.push_back({1921, FormatUserDeclination(GetD(r, 92))});
        out.push_back({1923, Fmt("%.2f %s", GetD(r, 60), Str(IDS_UNIT_ARCMIN).c_str())});
        out.push_back({1925, Fmt("%.2f %s", GetD(r, 68), Str(IDS_UNIT_ARCMIN).c_str())});
        out.push_back({1927, Fmt("%03d %s", GetI(r, 48), Str(IDS_UNIT_DEG).c_str())});
        out.push_back({1868, Fmt("%.2f", GetD(r, 52))});
        const double distance = GetD(r, 76);
        out.push_back({1873, distance < 0 ? MenuItemText(IDR_DEEP_SKY_DISTANCE_PRESETS, 0) : Fmt("%.2f %s", distance, Str(IDS_UNIT_KPC).c_str())});
        int group = 0, item = 0;
        // Maps the stored code to a family and an item of the type menu: 40 is family 2, item 1.
        // Codes not listed fall to family 0, item 0.
        switch (GetI(r, 44)) {
        case 10: item = 1; break;
        case 20: group = 1; break;
        case 21: group = 1; item = 1; break;
        case 22: group = 1; item = 2; break;
        case 23: group = 1; item = 3; break;
        case 30: group = 2; break;
        case 40: group = 2; item = 1; break;
        case 50: group = 2; item = 2; break;
        case 60: group = 3; break;
        case 70: group = 3; item = 1; break;
        case 71: group = 3; item = 2; break;
        case 80: group = 3; item = 3; break;
        default: break;
        }
        std::string groupText;
        if (HMENU menu = NXLoadMenu(IDR_DEEP_SKY_TYPES)) {
            char buf[128] = "";
            // The family's title is read from the popup itself, while the item is looked up below
            // by passing the family as the group.
            if (HMENU popup = GetSubMenu(menu, 0))
                if (GetMenuString(popup, UINT(group), buf, sizeof buf, MF_BYPOSITION) > 0)
                    groupText = buf;
            DestroyMenu(menu);
        }
        out.push_back({1943, Fmt("%s   %s", groupText.c_str(), MenuItemText(IDR_DEEP_SKY_TYPES, item, group).c_str())});
        break;
    }
    }
    return out;
}

/*
 * Turns the document's present state into the ready-made strings of the printed legend. One entry
 * point passes a single text record through four helpers, for time, place, view and grids, and
 * each fills its own fields from the document's getters. Labels and unit names come from string
 * resources, while angles are split into parts before they are formatted. The date and clock style
 * follow the global preferences, so the same document can print differently under other settings.
 */
#include "app/printcaption.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/bodylongitude.h"
#include "framework/calendar.h"
#include "framework/fixedproj.h"
#include "framework/objectnames.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// One byte, the degree sign in Latin-1 and Windows-1252; as UTF-8 it would be two.
constexpr const char* kDegree = "\xB0";

std::string Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string(static_cast<const char*>(s));
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer results are cut to 255 characters, because vsnprintf never writes past the buffer and
    // always ends it with a zero.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

AngleParts Split(double angle, int mode)
{
    AngleParts p{};
    SplitAngle(angle, p, mode);
    return p;
}

std::string ObjectName(int type, int32_t index)
{
    // Starts empty, so a lookup that writes nothing yields an empty name.
    char name[256] = "";
    GetObjectName(type, index, name, sizeof name);
    return name;
}

void ComposeTime(CNX3Doc& doc, PrintCaptionTexts& t)
{
    int32_t day = 0;
    double fraction = 0;
    doc.GetTimeValue(day, fraction);
    const int mode = doc.GetTimeDisplayMode();
    double year = 0, month = 0, dayOfMonth = 0, hour = 0, minute = 0, second = 0;
    if (mode == 1 || mode == 2) {
        // The chart shows the minute the Time panel shows: half a minute or more is the
        // next whole minute (a tenth of a millisecond short of it counts).
        JulianDayToDate(day, fraction, year, month, dayOfMonth, hour, minute, second);
        // At 30 s the sum adds 30.001 s, landing a millisecond past the next minute, so the
        // conversion below cannot fall just short and show the old minute.
        if (second >= 30 - 1e-4)
            fraction += (60.0 - second + 1e-3) / 86400.0;
    }
    // The offset is in hours and the fraction in days: one hour adds 1/24.
    if (mode == 2)
        fraction += doc.GetUtcOffset() / 24.0;
    // Splits the adjusted time afresh, so that a carried minute or the zone offset also reaches
    // the hour and the date.
    JulianDayToDate(day, fraction, year, month, dayOfMonth, hour, minute, second);
    t.timeKind = Str(mode == 1 ? IDS_UNIVERSAL : mode == 2 ? IDS_LOCAL : IDS_JULIAN_DATE);
    if (mode == 1 || mode == 2) {
        const int y = int(year), mo = int(month), d = int(dayOfMonth);
        const std::string era = Str(y < 0 ? IDS_ERA_BC : IDS_ERA_AD);
        // The era text carries the sign: year -44 prints as 0044 with the BC text.
        const int shownYear = y < 0 ? -y : y;
        switch (g_Preferences.m_dateFormat) {
        case 1:
            t.date = Format("%2.2d/%2.2d/%4.4d %s", d, mo, shownYear, era.c_str());
            break;
        case 2:
            t.date = Format("%4.4d/%2.2d/%2.2d %s", shownYear, mo, d, era.c_str());
            break;
        default:
            t.date = Format("%2.2d/%2.2d/%4.4d %s", mo, d, shownYear, era.c_str());
            break;
        }
        int h = int(hour);
        const int m = int(minute);
        if (mode == 1) {
            t.time = Format("%2.2d:%2.2d", h, m);
        } else {
            std::string suffix = " ";
            if (g_Preferences.m_timeFormat == 1) {
                // The suffix must be chosen before the hour is reduced. Hour 0 becomes 12 am, 12
                // stays 12 pm and 15 becomes 3 pm.
                suffix = Str(h > 11 ? IDS_PM_LOWER : IDS_AM_LOWER);
                if (h > 11)
                    h -= 12;
                if (h == 0)
                    h = 12;
            }
            t.time = Format("%2.2d:%2.2d %s", h, m, suffix.c_str());
        }
    } else {
        // ET_UT is taken in seconds and subtracted as days. Five decimals resolve 0.00001 day,
        // about 0.9 s.
        t.date = Format("%14.5lf", day + fraction - ET_UT(day, fraction) / 86400.0);
        t.time.clear();
    }
}

void ComposeLocation(CNX3Doc& doc, PrintCaptionTexts& t)
{
    const int type = doc.GetPositionType();
    int32_t ownerType = 0, ownerIndex = 0;
    doc.GetPositionOwner(ownerType, ownerIndex);
    // A heliocentric observer (no owner body) is named as such; an observer carried
    // by a comet gets the comet's name, like any other owner.
    t.placeName = type == 3 || ownerType == OBJ_NONE ? Str(IDS_HELIOCENTRIC_CAPTION) : ObjectName(ownerType, ownerIndex);
    double lon = 0, lat = 0, distance = 0;
    doc.GetPositionValue(lon, lat, distance);

    std::string lonText, latText;
    if (type == 2 || type == 3) {
        // Brings angles above half a turn into the signed range: 330 degrees becomes -30. The
        // limit of eight turns keeps the loop finite for huge or infinite values.
        for (int i = 0; i < 8 && lon > kPi; ++i)
            lon -= 2 * kPi;
        for (int i = 0; i < 8 && lat > kPi; ++i)
            lat -= 2 * kPi;
        // The longitude keeps its sign, as the latitude does: without it 30 degrees
        // west would read as 30 degrees east.
        const AngleParts a = Split(lon, 1), b = Split(lat, 2);
        // The sign is printed apart from the whole degrees, so an angle of minus 30 minutes still
        // shows its minus.
        lonText = Format("%c%d%s %d'", a.sign, a.whole, kDegree, a.minutes);
        latText = Format("%c%d%s %d'", b.sign, b.whole, kDegree, b.minutes);
    } else {
        std::string letter = Str(IDS_EAST_LETTER);
        AngleParts a{};
        // Owners that are not of type OBJ_BODY are given east longitudes.
        const int convention = ownerType == OBJ_BODY ? BodyLongitudeConvention(ownerIndex) : kLongitudeEast;
        if (convention == kLongitudeEastWest) {
            a = Split(lon, 1);
            if (a.sign == '-')
                letter = Str(IDS_WEST_LETTER);
        } else if (convention == kLongitudeWest) {
            // West longitudes are counted the full way round: 30 degrees east prints as 330
            // degrees west.
            a = Split(2 * kPi - lon, 0);
            letter = Str(IDS_WEST_LETTER);
        } else {
            a = Split(lon, 0);
        }
        lonText = Format("%d%s %d' %s", a.whole, kDegree, a.minutes, letter.c_str());
        const AngleParts b = Split(lat, 2);
        // The letter replaces the sign here, and a latitude of exactly zero counts as north.
        latText = Format("%d%s %d' %s", b.whole, kDegree, b.minutes, Str(lat < 0 ? IDS_SOUTH_LETTER : IDS_NORTH_LETTER).c_str());
    }
    if (type == 2) {
        const std::string o = Str(IDS_ORBIT_DEGREE_MARK);
        t.longitude = Str(IDS_LON) + "(" + o + "): " + lonText;
        t.latitude = Str(IDS_LAT) + "(" + o + "): " + latText;
    } else {
        t.longitude = Str(IDS_LON) + ": " + lonText;
        t.latitude = Str(IDS_LAT) + ": " + latText;
    }
    t.distance = FormatCaptionDistance(Str(type == 2 || type == 3 ? IDS_DIST : IDS_HEIGHT).c_str(), distance);
}

void ComposeView(CNX3Doc& doc, PrintCaptionTexts& t)
{
    int32_t type = 0, index = 0;
    doc.GetCenterOn(type, index, 1);
    // Without a centred object the target name stays empty.
    t.targetName = type == OBJ_NONE ? std::string() : ObjectName(type, index);
    if (doc.IsAzmAltMode()) {
        double azimuth = 0, altitude = 0;
        doc.GetDirectionAzmAlt(azimuth, altitude);
        // The altitude goes on the first line and the azimuth on the second, the reverse of the
        // getter's order.
        const AngleParts alt = Split(altitude, 2), azm = Split(azimuth, 0);
        t.viewLine1 = Format("%s: %c%d%s %d'", Str(IDS_ALT_ABBR).c_str(), alt.sign, alt.whole, kDegree, alt.minutes);
        t.viewLine2 = Format("%s: %d%s %d'", Str(IDS_AZM_ABBR).c_str(), azm.whole, kDegree, azm.minutes);
    } else {
        double first = 0, second = 0;
        doc.GetDirectionValue(first, second);
        // Mode 3 yields the hours and minutes of right ascension; the declination is split into
        // signed degrees.
        const AngleParts ra = Split(first, 3), dec = Split(second, 2);
        t.viewLine1 = Format("%s: %d%s %d%s", Str(IDS_RA).c_str(), ra.whole, Str(IDS_UNIT_H).c_str(), ra.minutes, Str(IDS_UNIT_M).c_str());
        t.viewLine2 = Format("%s: %c%d%s %d'", Str(IDS_DEC).c_str(), dec.sign, dec.whole, kDegree, dec.minutes);
    }
    // The cast drops the fraction towards zero, so -12.7 prints as -12; the plus flag gives
    // positive angles a sign too.
    t.viewLine3 = Format("%s %s: %+d%s", doc.GetRollRefPlaneName().c_str(), Str(IDS_PLANE).c_str(),
                         int(doc.UpdateRollAngle()), kDegree);
}

void ComposeGuides(CNX3Doc& doc, PrintCaptionTexts& t, const std::string& fieldOfView)
{
    const DisplaySettings& s = doc.GetDisplaySettings();
    t.grids = Str(IDS_GRIDS) + ":\n";
    int listed = 0;
    if (s.m_guidesOn) {
        // A grid is listed only when the master switch, its group's switch and its own switch are
        // all on.
        const struct {
            bool on;
            UINT name;
        } grids[] = {{s.m_localGuidesOn && s.m_localGrid, 3047},
                     {s.m_celestialGuidesOn && s.m_celestialGrid, 3048},
                     {s.m_eclipticGuidesOn && s.m_eclipticGrid, 3049},
                     {s.m_galacticGuidesOn && s.m_galacticGrid, 3050}};
        for (const auto& g : grids) {
            if (!g.on)
                continue;
            // The third name starts a new line, so four grids print as two lines of two.
            if (listed == 2)
                t.grids += ",\n";
            else if (listed > 0)
                t.grids += ", ";
            t.grids += Str(g.name);
            ++listed;
        }
    }
    // Reached with the master switch off as well as with no single grid on.
    if (listed == 0)
        t.grids += Str(IDS_HIDDEN);
    t.fieldOfView = Str(IDS_FIELD_OF_VIEW) + ": " + fieldOfView;
}

}  // namespace

std::string FormatCaptionDistance(const char* label, double value)
{
    // Each factor converts from the unit of the step before, so the order of the rows matters. At
    // 0.00257 au the first step gives about 0.384 million km and the chain stops there.
    static const struct {
        double factor;
        UINT unit;
    } kChain[] = {{kAuKm / 1000000, 3039}, {1000, 3040}, {1000, 3}, {1000, 2}};
    UINT unit = 3038;
    for (const auto& step : kChain) {
        // A height of 46 m stops at 0.046 km. Zero and negative values run through to the last
        // unit, while a NaN stops at once in au.
        if (!(value < 0.01))
            break;
        value *= step.factor;
        unit = step.unit;
    }
    return Format("%s: %f %s", label ? label : "", value, Str(unit).c_str());
}

PrintCaptionTexts ComposePrintCaption(CNX3Doc& doc, const std::string& fieldOfView)
{
    PrintCaptionTexts t;
    ComposeTime(doc, t);
    ComposeLocation(doc, t);
    ComposeView(doc, t);
    ComposeGuides(doc, t, fieldOfView);
    return t;
}

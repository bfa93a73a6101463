#include "events/skydiary/diaryevents.h"
#include "platform/core_regularfile.h"
#include "ephemeris/kosmil32.h"
#include "framework/bodyframe.h"
#include "framework/calendar.h"
#include "platform/afx.h"
#include "platform/doc_menu.h"
#include "res/resids.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kMonthMenu = IDR_DIARY_MONTH;
constexpr UINT kFirstMonthCommand = 33111;
constexpr UINT kPlanetMenu = IDR_CENTRAL_BODIES;
constexpr UINT kLongitudeSideMenu = IDR_LONGITUDE_SIDE;
constexpr UINT kLatitudeSideMenu = IDR_LATITUDE_SIDE;

// The text of an item of the first popup of a menu, by command or by position.
std::string MenuItemText(UINT menuId, UINT item, UINT flags, int maxChars)
{
    std::string text;
    if (HMENU menu = NXLoadMenu(menuId)) {
        if (HMENU popup = GetSubMenu(menu, 0)) {
            char buffer[64] = "";
            if (GetMenuString(popup, item, buffer, std::min<int>(maxChars + 1, sizeof buffer), flags) > 0)
                text = buffer;
        }
        DestroyMenu(menu);
    }
    return text;
}

int NumberField(const char* record, int at, int width)
{
    char field[8] = {};
    std::memcpy(field, record + at, size_t(width));
    return std::atoi(field);
}

}  // namespace

std::string DiaryString(unsigned id)
{
    CString s;
    s.LoadString(id);
    return std::string(LPCSTR(s));
}

std::string DiaryFormat(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string GetMonthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return MenuItemText(kMonthMenu, kFirstMonthCommand + UINT(month), MF_BYCOMMAND, 20);
}

std::string GetBodyName(int body)
{
    if (body >= 0 && body <= 8)
        return MenuItemText(kPlanetMenu, UINT(body), MF_BYPOSITION, 10);
    if (body == 9)
        return DiaryString(IDS_MOON);
    if (body == 10)
        return DiaryString(IDS_SUN);
    return {};
}

std::string GetShortBodyName(int body)
{
    switch (body) {
    case 1: return DiaryString(IDS_DIARY_VENUS);
    case 3: return DiaryString(IDS_DIARY_MARS);
    case 4: return DiaryString(IDS_DIARY_JUPITER);
    case 5: return DiaryString(IDS_DIARY_SATURN);
    case 9: return DiaryString(IDS_DIARY_MOON);
    default: return {};
    }
}

std::string GetOrdinalSuffix(int day)
{
    if ((day / 10) % 10 != 1) {
        switch (day % 10) {
        case 1: return DiaryString(IDS_ORDINAL_ST);
        case 2: return DiaryString(IDS_ORDINAL_ND);
        case 3: return DiaryString(IDS_ORDINAL_RD);
        default: break;
        }
    }
    return DiaryString(IDS_ORDINAL_TH);
}

std::string GetLongitudeSide(int position) { return MenuItemText(kLongitudeSideMenu, UINT(position), MF_BYPOSITION, 8); }
std::string GetLatitudeSide(int position) { return MenuItemText(kLatitudeSideMenu, UINT(position), MF_BYPOSITION, 8); }

void EclipticPositionOfDate(int32_t jd, double fraction, int16_t code, int16_t frame, double position[3],
                            double velocity[3])
{
    PlanetEphemeris(jd, fraction, code, frame, position, velocity);
    double toDate[9], obliquity = 0;
    reduction_matrix(0, 3, 2451545, 0.0, jd, fraction, nullptr, nullptr, toDate, nullptr, &obliquity, nullptr,
                     nullptr);
    double toEcliptic[9];
    EquatorToEcliptical(obliquity, toEcliptic);
    for (double* v : {position, velocity}) {
        double a[3], b[3];
        mprod(toDate, v, a, 3, 3, 1);
        mprod(toEcliptic, a, b, 3, 3, 1);
        std::memcpy(v, b, sizeof b);
    }
}

void TopocentricPosition(int32_t jd, double fraction, const double observer[3], int16_t code, int16_t frame,
                         double position[3], double velocity[3])
{
    PlanetEphemeris(jd, fraction, code, frame, position, velocity);
    if (code >= 1 && code <= 9) {
        double sun[3], sunVelocity[3];
        PlanetEphemeris(jd, fraction, 11, frame, sun, sunVelocity);
        for (int i = 0; i < 3; ++i) {
            position[i] += sun[i];
            velocity[i] += sunVelocity[i];
        }
    }
    double toDate[9];
    reduction_matrix(0, 3, 2451545, 0.0, jd, fraction, nullptr, nullptr, toDate, nullptr, nullptr, nullptr, nullptr);
    for (double* v : {position, velocity}) {
        double a[3];
        mprod(toDate, v, a, 3, 3, 1);
        std::memcpy(v, a, sizeof a);
    }
    ApplyLightTime(position, velocity);
    Matrix3 earth;
    BodyFrameMatrix(0, 3, jd, fraction - ET_UT(jd, fraction) / 86400.0, earth);
    double m[9], place[3];
    Matrix3ToArray(earth, m);
    mprod(m, observer, place, 3, 3, 1);
    for (int i = 0; i < 3; ++i)
        position[i] -= place[i];
}

MeteorShowerRecord ParseMeteorRecord(const char* r)
{
    MeteorShowerRecord m;
    m.name.assign(r, 15);
    m.parentBody.assign(r + 15, 26);
    m.maxDay = NumberField(r, 41, 2);
    m.maxMonth = NumberField(r, 43, 2);
    m.firstDay = NumberField(r, 45, 2);
    m.firstMonth = NumberField(r, 47, 2);
    m.lastDay = NumberField(r, 49, 2);
    m.lastMonth = NumberField(r, 51, 2);
    m.rate = NumberField(r, 53, 3);
    m.raHours = NumberField(r, 56, 2);
    m.raMinutes = NumberField(r, 58, 2);
    m.decDegrees = NumberField(r, 60, 4);
    return m;
}

std::vector<MeteorShowerRecord> ReadMeteorShowers(const char* path)
{
    std::vector<MeteorShowerRecord> showers;
    FILE* f = path ? NXOpenRegularStream(path, "rb") : nullptr;
    if (!f)
        return showers;
    char record[kMeteorRecordSize];
    while (std::fread(record, 1, sizeof record, f) == sizeof record)
        showers.push_back(ParseMeteorRecord(record));
    std::fclose(f);
    return showers;
}

double NominalZoneHours(double longitude)
{
    if (std::fabs(longitude) <= 0.1308996938995746)
        return 0.0;
    const double degrees = std::fabs(longitude) * 57.29577951308238;
    return sign(std::trunc((degrees + 7.5) / 15.0), longitude);
}

CalendarParts CalendarOf(int32_t day, double fraction)
{
    CalendarParts p;
    jd(day, fraction, &p.year, &p.month, &p.day, nullptr, &p.hour, &p.minute, &p.second);
    return p;
}

void RoundToMinute(CalendarParts& p, bool carryDate)
{
    // Above 30 seconds (exactly 30, within the calendar conversion's rounding, is not).
    if (p.second <= 30.0 + 1e-3)
        return;
    if (++p.minute <= 59)
        return;
    p.minute = 0;
    if (++p.hour <= 23)
        return;
    p.hour = 0;
    if (!carryDate)
        return;
    if (++p.day <= DaysInMonth(p.year, p.month))
        return;
    p.day = 1;
    if (++p.month <= 12)
        return;
    p.month = 1;
    p.year = int16_t(p.year == -1 ? 1 : p.year + 1);
}

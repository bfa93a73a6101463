#include "usercat/editors/editorrules.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "platform/afxstr.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace editorrules {

bool FilterFieldText(std::string& text, TextRule rule)
{
    const bool sign = rule != TextRule::UnsignedReal;
    const bool point = rule != TextRule::Integer;
    bool seenPoint = false, changed = false;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = (c >= '0' && c <= '9') || (sign && out.empty() && (c == '+' || c == '-')) ||
                        (point && c == '.' && !seenPoint);
        if (!ok) {
            changed = true;
            continue;
        }
        seenPoint = seenPoint || c == '.';
        out += c;
    }
    text = out;
    return changed;
}

std::string FormatDistance(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return NXFormatString("%.5f", value);
    const long long whole = (long long)value;
    const size_t n = NXFormatString("%lld", whole).size();
    switch (n) {
    case 6: return NXFormatString("%.4f", value);
    case 7: return NXFormatString("%.3f", value);
    case 8: return NXFormatString("%.2f", value);
    case 9: return NXFormatString("%.1f", value);
    case 10:
    case 11: return NXFormatString("%lld", whole);
    default: return NXFormatString("%.5f", value);   // up to 5 characters, or more than 11
    }
}

FieldDate DateOfDay(int32_t day, double fraction)
{
    FieldDate d;
    int16_t year = 0, month = 0, dom = 0, hour = 0, minute = 0;
    double dayFraction = 0, second = 0;
    if (!jd(day, fraction, &year, &month, &dom, &dayFraction, &hour, &minute, &second))
        return d;
    d.day = dom;
    d.month = month;
    d.era = year <= 0 ? 1 : 0;
    d.year = int16_t(year <= 0 ? -year : year);
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    return d;
}

bool DayOfDate(const FieldDate& date, int32_t& day, double& fraction)
{
    const int16_t year = int16_t(date.era ? -date.year : date.year);
    const int ok = dj(&day, &fraction, year, date.month, date.day, date.hour, date.minute, date.second);
    return ok && day >= 0 && fraction >= 0;
}

PassageTime PassageOfDay(int32_t day, double fraction)
{
    PassageTime p;
    int16_t year = 0, month = 0, dom = 0;
    double dayFraction = 0;
    if (!jd(day, fraction, &year, &month, &dom, &dayFraction, nullptr, nullptr, nullptr))
        return p;
    p.year = year;
    p.monthIndex = int16_t(month - 1);
    p.dayWithFraction = dom + dayFraction;
    return p;
}

bool DayOfPassage(const PassageTime& passage, int32_t& day, double& fraction)
{
    if (!std::isfinite(passage.dayWithFraction) || std::fabs(passage.dayWithFraction) > 1000)
        return false;
    const int16_t dom = int16_t(passage.dayWithFraction);   // towards zero
    const double f = (passage.dayWithFraction - dom) * 24;
    const int16_t hour = int16_t(f);
    const double g = (f - hour) * 60;
    const int16_t minute = int16_t(g);
    const double second = (g - minute) * 60;
    const int ok = dj(&day, &fraction, passage.year, int16_t(passage.monthIndex + 1), dom, hour, minute, second);
    return ok && day >= 0 && fraction >= 0;
}

std::string FormatPassageYear(int year) { return NXFormatString(year > 0 ? "%04d" : "%05d", year); }

void SunDistanceBounds(int unit, double& low, double& high)
{
    switch (unit) {
    case 0: low = 14959.787066, high = 11967829.6528; break;
    case 1: low = 14.959787066, high = 11967.8296528; break;
    default: low = 0.1, high = 80; break;
    }
}

void PlanetDistanceBounds(int unit, double radiusKm, double gm, double sunGm, double periodDays, double& low,
                          double& high)
{
    const double a = std::pow(std::sqrt(sunGm) * periodDays / kTwoPiRounded, 0.6666666666666666);
    const double h = 1.15 * a * std::pow(gm / sunGm, 0.3333333333333333);
    switch (unit) {
    case 0: low = radiusKm / 1000, high = h * kAuKm / 1000; break;
    case 1: low = radiusKm / 1000000, high = h * kAuKm / 1000000; break;
    default: low = radiusKm / kAuKm, high = h; break;
    }
}

namespace {
struct DeepSkyType {
    int menuCode, subtype;
};
constexpr DeepSkyType kDeepSkyTypes[] = {{0, 0},   {1, 10},  {10, 20}, {11, 21}, {12, 22}, {13, 23}, {20, 30},
                                         {21, 40}, {22, 50}, {30, 60}, {31, 70}, {32, 71}, {33, 80}};
constexpr unsigned kFirstTypeCommand = 33148;
}  // namespace

int DeepSkyMenuCode(int subtype)
{
    for (const auto& t : kDeepSkyTypes)
        if (t.subtype == subtype)
            return t.menuCode;
    return 0;
}

int DeepSkySubtype(int menuCode)
{
    for (const auto& t : kDeepSkyTypes)
        if (t.menuCode == menuCode)
            return t.subtype;
    return 0;
}

unsigned DeepSkyTypeCommand(int menuCode)
{
    for (unsigned i = 0; i < std::size(kDeepSkyTypes); ++i)
        if (kDeepSkyTypes[i].menuCode == menuCode)
            return kFirstTypeCommand + i;
    return kFirstTypeCommand;
}

int DeepSkyMenuCodeOfCommand(unsigned command)
{
    if (command < kFirstTypeCommand || command >= kFirstTypeCommand + std::size(kDeepSkyTypes))
        return -1;
    return kDeepSkyTypes[command - kFirstTypeCommand].menuCode;
}

std::string StoredName(const std::string& typed, size_t maxChars)
{
    std::string name = typed.substr(0, maxChars);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

std::string NameOfField(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

void CopyRecordName(char* field, size_t size, const std::string& name)
{
    if (!size)
        return;
    std::memset(field, 0, size);
    std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

}  // namespace editorrules

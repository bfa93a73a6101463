/*
 * Checks typed numbers and converts steps, angles and distances, without keeping any state between
 * calls. ReadNumber and JulianFraction turn text into numbers; the Check functions then accept a
 * number or give the nearest one allowed, leaving it to the caller to write it back. Where two
 * fields depend on each other, an output flag asks the caller to change the second one. Time units
 * are numbered from the smallest to the largest, an order on which ChooseStepUnit relies.
 */
#include "panels/fieldrules.h"
#include "framework/constants.h"
#include "framework/calendar.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fieldrules {

namespace {
// A default Correction means that the entry stands; this one marks it invalid and carries the
// replacement.
Correction Corrected(long v) { return Correction{false, v}; }
}  // namespace

long ReadNumber(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long v = 0;
    // Reading stops at the first character that is not a digit, so "12abc" gives 12. Since v never
    // stays above INT_MAX, v * 10 + 9 is at most about 2.1e10 and fits in long long however long
    // the text is. The lowest result is -INT_MAX.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX)
            v = INT_MAX;   // further digits cannot bring it back into range
    }
    return long(negative ? -v : v);
}

int SafeDaysInMonth(long year, long month)
{
    if (month < 1)
        month = 1;
    if (month > 12)
        month = 12;
    // The years run from -1 straight to 1, so 0 is read as 1, just as CheckYear does. The limits
    // below also keep the cast to int from changing the value.
    if (year == 0)
        year = 1;
    if (year < -9999)
        year = -9999;
    if (year > 9999)
        year = 9999;
    return DaysInMonth(int(year), int(month));
}

Correction CheckDay(long day, long month, long year)
{
    // The limit depends on the other two fields, so a day must be checked again when the month or
    // year changes: 31 stands in January but becomes 30 in April.
    const int days = SafeDaysInMonth(year, month);
    if (day > days)
        return Corrected(days);
    if (day < 1)
        return Corrected(1);
    return {};
}

Correction CheckMonth(long month)
{
    if (month > 12)
        return Corrected(12);
    if (month < 1)
        return Corrected(1);
    return {};
}

Correction CheckYear(long signedYear, long earliest)
{
    // Zero is replaced first, so year 1 is what meets the limits. With earliest -4712, an entry of
    // -5000 is raised to -4712 and the correction carries 4712.
    long y = signedYear == 0 ? 1 : signedYear;
    if (y < earliest)
        y = earliest;
    if (y > 9999)
        y = 9999;
    if (y == signedYear)
        return {};
    return Corrected(std::labs(y));
}

Correction CheckHour(long hour, bool twelveHour)
{
    if (twelveHour) {
        // This clock has no hour 0; such an entry becomes 1, not 12.
        if (hour > 12)
            return Corrected(12);
        if (hour < 1)
            return Corrected(1);
        return {};
    }
    if (hour > 23)
        return Corrected(23);
    if (hour < 0)
        return Corrected(0);
    return {};
}

Correction CheckMinute(long minute)
{
    if (minute > 59)
        return Corrected(59);
    if (minute < 0)
        return Corrected(0);
    return {};
}

double JulianFraction(const char* digits)
{
    // Each digit weighs a tenth of the one before it: "25" adds 2 * 0.1 and 5 * 0.01. Null or
    // empty text gives 0.
    double f = 0, scale = 0.1;
    for (const char* p = digits; p && *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        f += (*p - '0') * scale;
        scale /= 10;
    }
    return f;
}

// ---- Control Time --------------------------------------------------------------------

double TimeUnitFactor(int unit)
{
    // The last factor is 1/365. An unknown unit counts as days, and TimeUnitName falls back the
    // same way, so number and label agree.
    static const double kFactors[kTimeUnitCount] = {1440.0, 24.0, 1.0, 0.0027397260273972603};
    return unit >= 0 && unit < kTimeUnitCount ? kFactors[unit] : 1.0;
}

const char* TimeUnitName(int unit)
{
    static const char* const kNames[kTimeUnitCount] = {"min", "hour", "day", "year"};
    return unit >= 0 && unit < kTimeUnitCount ? kNames[unit] : "day";
}

int ChooseStepUnit(double& stepDays, int unit)
{
    if (unit < 0 || unit >= kTimeUnitCount)
        unit = 2;
    if (!std::isfinite(stepDays))
        stepDays = 0;
    // The magnitude decides, so a backward step gets the same unit as a forward one.
    const double v = std::fabs(stepDays * TimeUnitFactor(unit));
    if (v > 9999.0) {
        // Ten days in minutes read 14400, which is too much; in hours they read 240, so 1 is
        // returned and stepDays stays as it was.
        for (int u = unit + 1; u < kTimeUnitCount; ++u)
            if (std::fabs(stepDays * TimeUnitFactor(u)) <= 9999.0)
                return u;
        stepDays = 9999.0 / TimeUnitFactor(3);
        return 3;
    }
    if (v >= 0.01)
        return unit;
    // 0.001 day is too small to show, but it is 0.024 hour, so hours are chosen. A zero step fits
    // no unit and ends as 0.01 min.
    for (int u = unit - 1; u >= 0; --u)
        if (std::fabs(stepDays * TimeUnitFactor(u)) >= 0.01)
            return u;
    stepDays = 0.01 / TimeUnitFactor(0);
    return 0;
}

// ---- Control ---------------------------------------------------------------------------

void AngleStepToDegrees(double radians, int maxDegrees, int& degrees, int& minutes)
{
    // A hair added so that presets stored in binary (10' is 0.1666... degrees) show their
    // whole minutes.
    const double d = radians * 180.0 / kPiRounded + 1e-9;
    // An infinite or undefined angle is shown as 0, which also keeps it from the cast to int
    // below.
    if (!std::isfinite(d) || d < 0) {
        degrees = minutes = 0;
        return;
    }
    if (d > maxDegrees) {
        degrees = maxDegrees;
        minutes = 0;
        return;
    }
    degrees = int(d);
    // The minutes come from the whole angle: 12.5 degrees are 750 minutes, and 750 modulo 60
    // leaves 30.
    minutes = int(std::fmod(std::floor(d * 60.0), 60.0));
}

double DegreesToAngleStep(long degrees, long minutes)
{
    // This uses the same kPiRounded as AngleStepToDegrees, so converting there and back does not
    // shift the angle by a different pi.
    return double(degrees) * kPiRounded / 180.0 + double(minutes) * kPiRounded / 180.0 / 60.0;
}

Correction CheckDegrees(long degrees, long minutes, long maxDegrees, bool& clearMinutes)
{
    clearMinutes = false;
    if (degrees < 0)
        return Corrected(0);
    if (degrees < maxDegrees)
        return {};
    // With a limit of 90, an entry of 90 and 30 minutes is valid but asks for the minutes to be
    // cleared; 95 is also corrected to 90.
    if (minutes != 0)
        clearMinutes = true;
    return degrees == maxDegrees ? Correction{} : Corrected(maxDegrees);
}

Correction CheckMinutes(long minutes, long degrees, long maxDegrees, bool& lowerDegrees)
{
    lowerDegrees = false;
    if (minutes < 0)
        return Corrected(0);
    if (minutes == 0)
        return {};
    // With a limit of 90, 75 minutes at 90 degrees give 59 and this flag, so the caller ends at 89
    // degrees 59 minutes. Zero minutes return earlier and leave the limit itself usable.
    lowerDegrees = degrees >= maxDegrees;
    return minutes > 59 ? Corrected(59) : Correction{};
}

bool CheckZoomStep(double factor, double& corrected, std::string& text)
{
    char buf[32];
    // The negated test also catches NaN, for which every ordered comparison is false. When the
    // factor is valid, `text` is left unchanged.
    if (!(factor >= 1.01)) {
        corrected = 1.01;
        std::snprintf(buf, sizeof buf, "%.2f", corrected);
    } else if (factor > 9.9) {
        corrected = 9.9;
        std::snprintf(buf, sizeof buf, "%.1f", corrected);
    } else {
        corrected = factor;
        return true;
    }
    text = buf;
    return false;
}

double DistanceUnitFactor(int unit)
{
    static const double kFactors[kDistanceUnitCount] = {149597870660.0, 149597870.66, 149597.87066, 149.59787066,
                                                         1.0};
    return unit >= 0 && unit < kDistanceUnitCount ? kFactors[unit] : 1.0;
}

std::string FormatSignificant(double value, int digits)
{
    // These limits keep the format string short; the longest is "%015.14f", which fits its 16
    // bytes.
    if (digits < 1)
        digits = 1;
    if (digits > 15)
        digits = 15;
    char format[16];
    if (value > 1) {
        double scale = std::pow(10.0, digits - 1);
        int decimals = digits - 1;
        // The scale falls from the power of ten that needs no decimals until the value reaches it.
        // With 3 digits, 24 fails at 100 and passes at 10 with i = 1, giving "24.0". 1440 passes
        // at once and keeps all its whole digits.
        for (int i = 0; i < digits; ++i) {
            // A product a hair under a power of ten (100 hours as 99.99999...) counts as it.
            if (value / scale >= 1 - 1e-12) {
                decimals = i;
                break;
            }
            scale /= 10;
        }
        std::snprintf(format, sizeof format, "%%0%d.%df", digits, decimals);
    } else {
        // Values up to 1, and negative ones, get a fixed number of decimals: with 3 digits, 0.5
        // becomes "0.50".
        std::snprintf(format, sizeof format, "%%.%df", digits - 1);
    }
    // The largest double has 309 digits before the point, so sign, point and up to 14 decimals
    // still fit.
    char buf[400];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace fieldrules

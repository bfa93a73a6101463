// The number rules of the panels' entry fields: how a typed date, time, Julian date or step
// is corrected before it reaches the document, and how steps and distances are written.
// Pure functions, shared by the panel controllers and the fuzz target.
#pragma once
#include <cstdint>
#include <string>

namespace fieldrules {

// Result of a validator: the corrected number when the entry was out of range.
struct Correction {
    bool valid = true;
    long value = 0;   // the corrected number (valid == false)
};

// Reads a field's text as the panels do (leading blanks, sign, digits; nothing read gives 0).
// Numbers beyond the int range are clamped to it.
long ReadNumber(const char* text);
// True when the text holds no characters.
inline bool IsEmpty(const char* text) { return !text || !*text; }

// ---- Time panel ----
// Day of month: at most the days of the month (in the year as typed), 0 becomes 1.
Correction CheckDay(long day, long month, long year);
// Month: 1-12.
Correction CheckMonth(long month);
// Year with the era applied (negative before 1 AD): 0 becomes 1, then within earliest-9999.
// The corrected text is the absolute value (the era list keeps the sign).
Correction CheckYear(long signedYear, long earliest);
// Hour: 1-12 on the twelve-hour clock, 0-23 otherwise.
Correction CheckHour(long hour, bool twelveHour);
// Minute: 0-59.
Correction CheckMinute(long minute);
// Days of a month with an out-of-range month or year brought into range first.
int SafeDaysInMonth(long year, long month);
// The Julian day fraction typed after the point: "5" is 0.5, "25" 0.25 (digits only).
double JulianFraction(const char* digits);

// ---- Control Time panel ----
constexpr int kTimeUnitCount = 4;
// Days to a value in the unit: min, hour, day, year (of 365 days).
double TimeUnitFactor(int unit);
const char* TimeUnitName(int unit);
// The unit (starting from `unit`) in which the step reads 0.01 to 9999; a step that fits
// no unit becomes 0.01 min or 9999 years. Returns the unit; `stepDays` may change.
int ChooseStepUnit(double& stepDays, int unit);

// ---- Control panel ----
// Whole degrees and minutes of an angle step (radians), at most `maxDegrees` degrees 0'.
void AngleStepToDegrees(double radians, int maxDegrees, int& degrees, int& minutes);
double DegreesToAngleStep(long degrees, long minutes);
// Degrees with minutes: at most maxDegrees; with minutes other than 0 the degrees may only
// reach maxDegrees when the minutes are cleared (clearMinutes is then set).
Correction CheckDegrees(long degrees, long minutes, long maxDegrees, bool& clearMinutes);
// Minutes 0-59; at `maxDegrees` degrees the degrees drop to maxDegrees - 1 (lowerDegrees).
Correction CheckMinutes(long minutes, long degrees, long maxDegrees, bool& lowerDegrees);
// Zoom step factor 1.01 to 9.9 (text of the correction in `text`).
bool CheckZoomStep(double factor, double& corrected, std::string& text);

// Distance units: m, km, thousand km, million km, au (values per au).
constexpr int kDistanceUnitCount = 5;
double DistanceUnitFactor(int unit);

// A value written with n significant digits, as the panels show steps and distances.
std::string FormatSignificant(double value, int digits);

}  // namespace fieldrules

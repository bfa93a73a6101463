// The number and date rules of the user catalogue's record editors: how a field's text is
// filtered, how numbers and dates are written into the fields and read back, and the
// distance bounds of an orbit. Pure functions; the editors and their tests share them.
#pragma once
#include <cstdint>
#include <string>

namespace editorrules {

// What a field's typed text may hold: an integer (digits, a sign in the first place), an
// unsigned real (digits and one point) or a signed real (both).
enum class TextRule { Integer, UnsignedReal, SignedReal };
// Removes every character that breaks the rule; true when the text changed.
bool FilterFieldText(std::string& text, TextRule rule);

// The distance in an 11-character field: as many decimals as fit.
std::string FormatDistance(double value);

// A calendar date with its era as the fields show it (year positive, era 1 before Christ),
// and a time of day.
struct FieldDate {
    int16_t day = 1, month = 1, year = 2000;
    int era = 0;
    int16_t hour = 0, minute = 0;
    double second = 0;
};
// The date and time of a Julian day number and fraction; the era from the year.
FieldDate DateOfDay(int32_t day, double fraction);
// The Julian day number and fraction of a date (the year negated before Christ); false
// when the calendar cannot convert it (a negative day number or fraction).
bool DayOfDate(const FieldDate& date, int32_t& day, double& fraction);

// The passage time as its fields show it: a signed year, a month index 0-11 and the day of
// month with its fraction.
struct PassageTime {
    int16_t year = 2000, monthIndex = 0;
    double dayWithFraction = 1;
};
PassageTime PassageOfDay(int32_t day, double fraction);
bool DayOfPassage(const PassageTime& passage, int32_t& day, double& fraction);
// The passage year's text: "%04d", or "%05d" at 0 and below (-44 reads -0044).
std::string FormatPassageYear(int year);

// A record's stored epoch day (negated before Christ; 0 or less reads so) as a day number.
inline int32_t UnsignedDay(int32_t stored) { return stored <= 0 ? -stored : stored; }
inline int32_t SignedDay(int32_t day, int era) { return era ? -day : day; }

// Distance bounds of an orbit about the Sun in a unit (0 thousand km, 1 million km, 2 AU):
// 0.1 AU to 80 AU.
void SunDistanceBounds(int unit, double& low, double& high);
// Bounds about a body given its radius (km), GM and the Sun's GM (AU^3/day^2) and its
// period (days): from its surface to 1.15 times its distance from the Sun times the cube
// root of its mass ratio to the Sun.
void PlanetDistanceBounds(int unit, double radiusKm, double gm, double sunGm, double periodDays, double& low,
                          double& high);

inline bool Element9IsTime(int edited) { return edited == 2 || edited == 3; }

// Deep-sky types: the code of the type menu (submenu x 10 + item) and the stored subtype.
int DeepSkyMenuCode(int subtype);
int DeepSkySubtype(int menuCode);
// The command of a menu code (33148 ..) and back (-1 for a command that is none).
unsigned DeepSkyTypeCommand(int menuCode);
int DeepSkyMenuCodeOfCommand(unsigned command);

// A name as stored: at most `maxChars` characters, trailing blanks removed.
std::string StoredName(const std::string& typed, size_t maxChars);
// A record's name field as text (it need not end in a NUL).
std::string NameOfField(const char* field, size_t size);
// Writes a name into a record's NUL-padded name field of `size` bytes.
void CopyRecordName(char* field, size_t size, const std::string& name);

}  // namespace editorrules

// Texts shared by every object-information strip: distances, right ascension and
// declination, small angles, and the strip fields a view model hands its window.
#pragma once
#include <string>
#include <vector>

// One control of a strip: its id, its text, whether it is shown, and the dialog font
// it takes (-1: the one it has).
struct StripField {
    int id = 0;
    std::string text;
    bool shown = true;
    int font = -1;
};
using StripFields = std::vector<StripField>;

// The field of a control id, or null.
const StripField* FindField(const StripFields& fields, int id);

// A distance in astronomical units: "5.02 a.u." above 0.1 AU, else kilometres as
// "14.96 mln.km", "384.40 th.km" or "12.00 km" (all bounds strict). unit (may be
// null) gets the unit text ("a.u." or "km").
std::string FormatDistance(double au, std::string* unit = nullptr);
// Right ascension (radians) as "05h 35m 17s".
std::string FormatRightAscension(double ra);
// Declination (radians) as "+05° 35' 17\"" or "-16° 42' 58\"": "+" for 0 and above.
std::string FormatDeclination(double dec);
// A small angle (radians) as degrees, minutes, seconds: "0°0'46\"".
std::string FormatDiameter(double angle);

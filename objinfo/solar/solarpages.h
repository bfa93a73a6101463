// What the pages of the planet, Sun and moon windows show: control id -> text and
// whether it is shown, computed from the time, the physical-data records and the text
// lines of PL_INFO2.TXT, without any window.
#pragma once
#include "ephemeris/kosmil32.h"
#include "objinfo/infotext.h"
#include "sky/planets.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Controls of the MOTION pages (planets 303, asteroids 313, comets 308, moons 316).
enum MotionPageControl : int {
    IDC_MOTION_HEADING = 2078,
    IDC_MOTION_A = 1994,
    IDC_MOTION_E = 1995,
    IDC_MOTION_NODE = 1996,
    IDC_MOTION_PERI = 1997,
    IDC_MOTION_I = 1998,
    IDC_MOTION_M = 1999,
    IDC_MOTION_PERIOD = 2000,
    IDC_MOTION_SYNODIC = 2001,
    IDC_MOTION_DAY = 2002,
    IDC_MOTION_GRID = 1980,
    IDC_MOTION_LABELS = 1542,
    IDC_MOTION_RANGE_LABEL = 1011,
    IDC_MOTION_RANGE_PLACE = 1012,
    IDC_MOTION_FRAME = 1540,
};

// The eight lines of a body's block of PL_INFO2.TXT (line 1 first); empty when the
// file has no such block.
using PlanetInfo2Block = std::array<std::string, 8>;

// The block of BodyIndex body (lines 8 body + 1 ..) of the file's text: lines end at
// LF, a trailing CR is dropped, a line keeps at most 63 characters. false (and an
// empty block) when the text holds fewer lines or the body is outside 0..8.
bool ParsePlanetInfo2(const char* text, size_t size, int body, PlanetInfo2Block& out);
// The same from the file CATALOGS:PL_INFO2.TXT (no message when it is missing).
bool ReadPlanetInfo2(int body, PlanetInfo2Block& out);

// "365 days" below 365 days, else "1.00 years"; moons write days with one decimal.
std::string FormatSiderealPeriod(double days, int dayDecimals);
// A rotation period (days) as "24h00m" or "-5832h00m" (the sign kept).
std::string FormatDayLength(double days);
// x = mantissa x 10^exponent with 1 <= mantissa < 10 for x > 1 (the pages' loop: 0.5
// gives 5.0 and -1). x must be finite and positive; others give 0 and 0.
void SplitPowerOfTen(double x, double& mantissa, int& exponent);
// "%d°%02d'" of the degrees and minutes of an angle (radians).
std::string FormatDegreesMinutes(double angle);

// The heliocentric osculating elements of planet body in the orbit diagrams' frame
// (the ecliptic and equinox of J2000, heading "Heliocentric, J2000") at a time, with
// that time as epoch.
OrbitalElements PlanetEclipticElements(int body, int32_t jd, double fraction);

// The MOTION page of planet body (0-8): elements, periods (from its record; null:
// left empty).
StripFields PlanetMotionFields(int body, int32_t jd, double fraction, const PlanetInfoRecord* record);

// PHYSICAL DATA modes.
enum PhysicalMode : int { kRelativeValues = 0, kAbsoluteValues = 1 };

// The PHYSICAL DATA page of planet body from its record P, the Earth's record E and
// its PL_INFO2.TXT block (null: every magnetic row hidden).
StripFields PlanetPhysicalFields(int mode, const PlanetInfoRecord& P, const PlanetInfoRecord& E,
                                 const PlanetInfo2Block* lines);
// The Sun's PHYSICAL DATA page from its record S and the Earth's E.
StripFields SunPhysicalFields(int mode, const PlanetInfoRecord& S, const PlanetInfoRecord& E);

// The page's initial range item of a planet: 1 for Jupiter, 2 beyond, else 0; and
// the range (AU) of an item.
int PlanetRangeItem(int body);
int RangeOfItem(int item);
// The range item that fits an orbit reaching maxDistance AU (small bodies).
int RangeItemForDistance(double maxDistance);

// The moon's planet (2..8) by the library's moon table: the first planet whose last
// moon's BodyIndex is moon or above; 2 when none.
int PlanetOfMoon(int moon);
// The moon's ordinal in its planet's family, or -1.
int MoonOrdinal(int moon, int planet);

// The moon MOTION page (elements about the planet, the moon's periods).
StripFields MoonMotionFields(int moon, int planet, int32_t jd, double fraction, const PlanetInfoRecord* record);
// The moon PHYSICAL DATA page from the records of the moon, the Moon, the planet and
// the Earth.
StripFields MoonPhysicalFields(int mode, int moon, const PlanetInfoRecord& m, const PlanetInfoRecord& lunar,
                               const PlanetInfoRecord& planet, const PlanetInfoRecord& earth);
// The first viewing distance item of a moon whose orbit reaches maxRadii planet
// radii: 0 (50) below 35, 1 (250) below 150, else 2 (1000).
int MoonDistanceItem(double maxRadii);
// The comparison picture of a moon: its path under Media:ObjInfo and the kind (0 own
// picture, 1 large-moon comparison, 2 asteroid comparison).
std::string MoonPicture(int moon, int* kind);

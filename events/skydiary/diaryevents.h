// The Sky Diary's events: the record of one event of the month, the codes of the
// event kinds, the Moon-phase table the night diagram reads, and the text and
// position helpers every search and detail routine shares.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What an event is. The codes are what SkyDiary.txt numbers its blocks by.
enum SkyDiaryEventKind : int32_t {
    kMeteorShower = 10,
    kSolarEclipse = 21,
    kLunarEclipse = 22,
    kNewMoon = 30,
    kFirstQuarter = 31,
    kFullMoon = 32,
    kLastQuarter = 33,
    kMarchEquinox = 41,
    kJuneSolstice = 42,
    kSeptemberEquinox = 43,
    kDecemberSolstice = 44,
    kPerihelion = 45,
    kAphelion = 46,
    kInnerPlanetEvent = 50,
    kOpposition = 70,
    kPlanetConjunction = 80,
    kCloseApproach = 90,
    kConstellationsOfMonth = 100,
};

// One event. The instant is universal time, except for meteor showers and the
// constellations entry, whose instant is 0:00 of a calendar day taken as it stands.
struct SkyDiaryEvent {
    int32_t m_jd = 0;
    double m_dayFraction = 0;
    double m_value = 0;    // eclipses: the search time in years; seasons: Earth-Sun distance (AU);
                           // Mercury, Venus: geocentric distance; oppositions: heliocentric distance;
                           // conjunctions and approaches: declination difference (degrees)
    int32_t m_param = 0;   // eclipses: central flag or lunar type; conjunctions: first body;
                           // close approaches: the star or deep-sky object id
    std::string m_text;    // the list line, the key by which a selected line finds its record
    int32_t m_kind = 0;
    int32_t m_detail = 0;  // showers: day of maximum; solar eclipses: local circumstances found;
                           // planet events: the planet; conjunctions: second body; close
                           // approaches: the body (minus 100 for a deep-sky object)
};

// One phase of the month for the night diagram: ephemeris time; phase 0 new,
// 1 first quarter, 2 full, 3 last quarter, -1 an empty row.
struct MoonPhaseEntry {
    int32_t m_jd = 0;
    double m_dayFraction = 0;
    int16_t m_phase = -1;
};
constexpr int kMoonPhaseRows = 5;

// Month names as the month menu spells them (1 to 12; empty otherwise).
std::string GetMonthName(int month);
// Mercury (0) to Pluto (8), the Moon (9), the Sun (10); empty for any other body.
std::string GetBodyName(int body);
// Venus, Mars, Jupiter, Saturn and the Moon by BodyIndex; empty for every other body.
std::string GetShortBodyName(int body);
// "st ", "nd", "rd " or "th " for a day of the month.
std::string GetOrdinalSuffix(int day);
// The side words of the place menus: position 0 "W" / "N", position 1 "E" / "S".
std::string GetLongitudeSide(int position);
std::string GetLatitudeSide(int position);

// The text of a string-table entry (empty when missing).
std::string DiaryString(unsigned id);
// printf into a string (up to 511 characters).
std::string DiaryFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Position and velocity of a body (library code, frame 2) at an ephemeris time, in the
// ecliptic and equinox of the date. Planets stay heliocentric, the Moon and the Sun
// geocentric.
void EclipticPositionOfDate(int32_t jd, double fraction, int16_t code, int16_t frame, double position[3],
                            double velocity[3]);
// Position and velocity of a body as seen from the observer's place (observer vector in
// the Earth's frame, AU), in the true equator of the date, light time applied.
void TopocentricPosition(int32_t jd, double fraction, const double observer[3], int16_t code, int16_t frame,
                         double position[3], double velocity[3]);

// The apparent place (radians, equator of date at an ephemeris time), name and catalogue
// magnitude (9999 when none) of a close-approach object: a star (isDeepSky 0) or a
// deep-sky object, by its layer id. False when the object is unknown.
using DiaryObjectLookup = std::function<bool(int isDeepSky, int32_t id, int32_t jd, double fraction, double& ra,
                                             double& dec, std::string& name, double& magnitude)>;

// One 64-character record of the meteor-shower file.
struct MeteorShowerRecord {
    std::string name;        // 15 characters, blanks kept
    std::string parentBody;  // 26 characters
    int maxDay = 0, maxMonth = 0;
    int firstDay = 0, firstMonth = 0;
    int lastDay = 0, lastMonth = 0;
    int rate = 0;            // zenithal hourly rate at maximum; negative: variable
    int raHours = 0, raMinutes = 0;
    int decDegrees = 0;
};
constexpr int kMeteorRecordSize = 64;
// The whole records of the file (its size divided by 64); none when it cannot be read.
std::vector<MeteorShowerRecord> ReadMeteorShowers(const char* path);
MeteorShowerRecord ParseMeteorRecord(const char* record64);

// The nominal zone of a place: 0 within 7.5 degrees of Greenwich, else the whole
// hours of (|longitude| + 7.5 degrees) / 15 degrees with the longitude's sign.
double NominalZoneHours(double longitude);

// Calendar parts of a Julian date.
struct CalendarParts {
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
};
CalendarParts CalendarOf(int32_t jd, double fraction);
// Rounds to the nearest minute: seconds above 30 add a minute, carried through the
// hour; with carryDate the carry runs on into the day, month and year.
void RoundToMinute(CalendarParts& parts, bool carryDate);

// The visibility report's computation: day by day over a period, the rising, transit
// and setting of one object for a place on the Earth, its brightness, distance, size,
// elongation and phase, and the Sun's and the Moon's days. The ephemeris library's
// rising fills each row; the report adds its own brightness and size for comets,
// asteroids and fixed objects, and mends the rise and set events that fall across
// midnight by comparing each day with the one before.
#pragma once
#include "ephemeris/kosmil32.h"
#include <cstdint>
#include <functional>
#include <vector>

// The object and the observer of a report.
struct ReportObjectDescriptor {
    int16_t kind = 0;            // 0 body by number, 1 fixed RA/Dec, 2 asteroid elements,
                                 // 3 comet elements, 4 integrated orbit
    int32_t timeJD = 0;          // the report's starting date (written by the computation)
    double timeFraction = 0;
    int16_t observerKind = 0;
    int16_t observerBody = 3;    // the Earth, in the library's numbering
    int32_t index = 0;           // catalogue index; for bodies the BodyIndex (9 Moon, 10 Sun)
    double zoneHours = 0;        // not used: every day takes the document's offset
    double latitude = 0;         // radians
    double longitude = 0;        // radians, east positive (above pi or below 0: west)
    double height = 0;
    double rightAscension = 0;   // kind 1, radians, the J2000 direction rising places (no aberration)
    double declination = 0;
    const void* orbitData = nullptr;  // kinds 2, 3: the description record; 4: the integration record
    int32_t objectType = 0;      // ObjectType
    double magnitude = 0;        // catalogue magnitude; integrated comets and asteroids: H
    float slope = 0;             // integrated asteroid: G; integrated comet: K of its law (0 none)
    float nucleusMagnitude = 99; // integrated comet: its nucleus's H (99 unknown)
    float diameterKm = 0;        // integrated asteroid: diameter
    double distance = 0;         // fixed objects: AU
    double diameter = 0;         // fixed objects: radians
};

// The J2000 direction of a fixed object whose place of date, with the annual aberration,
// at (jd, fraction) is (ra, dec) (radians), as the star and deep-sky layers give it:
// rising turns a fixed direction to each day's equator and adds the day's aberration
// itself, so a place of date given to it would be turned twice.
void FixedPlaceOfDateToJ2000(int32_t jd, double fraction, double& ra, double& dec);

// The statuses rising returns and the rows keep.
enum RiseSetStatus : int16_t {
    kRisesAndSets = kRiseSetBoth,
    kAboveAllDay = kRiseSetAbove,
    kBelowAllDay = kRiseSetBelow,
    kSetsOnly = kRiseSetSetsOnly,
    kRisesOnly = kRiseSetRisesOnly,
};

#pragma pack(push, 1)
// One day of the report.
struct VisibilityRow {
    RisingRecord sun;
    RisingRecord object;
    RisingRecord moon;
    int16_t sunStatus;
    int16_t objectStatus;
    int16_t moonStatus;
    uint8_t unused[18];
};
#pragma pack(pop)
static_assert(sizeof(VisibilityRow) == 756);
static_assert(offsetof(VisibilityRow, sunStatus) == 732);

// Whether a rising record says the body has no transit that day (either marker).
bool HasNoTransit(const RisingRecord& r, double azimuthTolerance = 1e-13);

// Rows of the period menu's items: 0 one year, 1 90 days, 2 30 days, 3 10 days.
int VisibilityRowCount(int period);

// What goes with the rising input from day to day.
struct VisibilityExtras {
    int16_t objectBody = 0;
    int16_t moonBody = 10;
    int16_t objectKind = 0;
    int16_t moonKind = 0;
    double objectRightAscension = 0;
    double moonRightAscension = 0;   // never set, never used
    double objectDeclination = 0;
    double moonDeclination = 0;
};

// The rising input of a request without its date and zone, and the extras. The object's
// number is its index + 1; an index that gives 0 or no 16-bit number names no body (it
// gets a number the library refuses).
RisingInput MakeRisingTemplate(const ReportObjectDescriptor& req, VisibilityExtras* extras);

// The Sun, then the object, then the Moon into the row; returns the Moon's status.
int16_t ComputeRising(RisingInput in, const VisibilityExtras& extras, const void* orbitData, VisibilityRow* row);

// One day: rising for the three bodies, then the report's own brightness and size.
// observer: the observer's heliocentric position (AU, equatorial J2000), read for an
// integrated asteroid only. An integration record in orbitData (kind 4) is advanced
// to the day.
int ComputeDay(const ReportObjectDescriptor& req, int day, RisingInput in, const VisibilityExtras& extras,
               const double observer[3], VisibilityRow* row);

// Mends the events of `current` with the day before. rows holds the rows kept so far,
// the last of them a copy of `previous`: when the previous day's status changes, the
// last row is replaced by it.
void RepairWithPreviousDay(VisibilityRow& current, VisibilityRow& previous, std::vector<VisibilityRow>& rows);

// What the computation asks of the program around it, day by day.
struct VisibilityHooks {
    // Hours from universal to local time of the day (its Julian day, fraction 1.0).
    std::function<double(int32_t day, double fraction)> utcOffsetAt;
    // Called before the offset of each day is taken (the home zone when the observer
    // is not on the Earth).
    std::function<void()> beforeDay;
    // The observer's heliocentric position.
    std::function<void(double out[3])> observerPosition;
    // Row i of n has been appended.
    std::function<void(int row, int count)> rowAdded;
};

// The rows of n days from the request's date (already normalised to 0:00 of the
// starting day), appended to rows (which is emptied first).
void ComputeVisibilityRows(const ReportObjectDescriptor& req, int n, const VisibilityHooks& hooks,
                           std::vector<VisibilityRow>& rows);

// The calendar date at 0:00 of the report's day index i from (jd, fraction).
void ReportDayDate(int32_t jd, double fraction, int i, int16_t& year, int16_t& month, int16_t& day);

// kosmil32 events: rising, transit and setting, night limits, eclipses and
// the coordinates of the conjunction search. Included by kosmil32.h; the
// library-wide conventions stated there hold.
//
// Decisions fixed here for every routine below:
// - Positions are apparent: light time, annual aberration (from the Earth's
//   heliocentric velocity), then precession-nutation to the true equator of
//   the date (IAU 2006/2000A, one matrix per local day). Light deflection is
//   left out (below 0.01" more than a few degrees from the Sun).
// - Rise and set are the instants when the upper limb touches the horizon:
//   the topocentric geometric altitude of the centre equals
//   -34' - semidiameter. 34' is the standard horizontal refraction (sea level,
//   1013 hPa, 15 C); the semidiameter is that of the topocentric disc (the
//   Sun's about 16', the Moon's 14.7'-16.8'); the Moon's parallax (54'-61') is
//   in the topocentric position. Bodies of unknown radius and fixed
//   positions use -34'. The observer's height does not lower the horizon.
// - Transit is the upper meridian passage (topocentric hour angle 0); its
//   altitude is the topocentric geometric altitude without refraction.
// - Twilight is astronomical: dawn and dusk are the instants when the Sun's
//   centre is 18 degrees below the horizon. The night limits of visibility
//   are these same instants.
// - A "day" of rising and visibility is the local calendar day, from 0:00 to
//   24:00 local time (local = UT + the zone hours given). Events are the
//   first of their kind in that day.
// - Magnitude, elongation, Moon angle, phase, distance and diameter are for
//   the instant the input's date, hour and minute name in ephemeris time (the
//   document's time scale), the instant an ephemeris table row and an
//   integrated orbit of that date are for; with an hour outside 0-24 or a
//   minute outside 0-59, for the middle of the local day (12:00 local time).
// - Fixed positions (object kind 1) are mean right ascension and declination
//   of J2000; they get aberration and precession-nutation like the bodies.
//   Asteroids and comets (kinds 2 and 3) are given by the first 40 bytes of
//   their catalogue description: float32 M0, a (q when e >= 1), i, e,
//   argument of perihelion, node, mean motion (rad/day), int32 epoch day,
//   double epoch fraction; elements ecliptic J2000, two-body motion about the
//   Sun. An asteroid's description is read further, as asteroids_server reads
//   it, for its brightness and size: float32 H at byte 42, G at 46 and the
//   diameter (km) at 50 (at least 54 bytes). Kind 4 is an integration record (kosmil32_integr.h) whose resulting
//   position (heliocentric, AU, equatorial J2000) holds for the whole day.
// - Times in the records are universal time unless said otherwise; hours and
//   minutes are rounded to the nearest minute and a rounding to 24:00
//   carries into the next date (24:00 is never written).
// - Eclipses use the Sun's radius 696000 km, the Moon's 1738.15 km, the
//   Earth's equatorial radius 6378.137 km and flattening 1/298.257.
//   Solar: greatest eclipse is the instant of the least angle between the
//   centres of the Sun and the Moon seen from the Earth's centre (within
//   seconds of the instant the shadow axis passes closest to the centre);
//   the greatest point is where the axis then meets the Earth, or the
//   Earth's limb nearest the axis. The eclipse is central when the axis meets
//   the Earth's ellipsoid (flag 0), non-central otherwise (flag 1). Total or
//   annular by the umbral cone at the surface under the axis (at the
//   ellipsoid's limb nearest the axis for a non-central eclipse); a central
//   eclipse that is total at greatest eclipse but annular at either end of
//   the central line (or the reverse) is annular-total. Begin and end are the
//   first and last contact of the penumbra with the Earth (the Earth's
//   outline flattened). Lunar: the angular radii of the Earth's shadow by
//   Danjon's rule, the Moon's horizontal parallax enlarged by 1/100 for the
//   atmosphere: umbra 1.01 pi(Moon) + pi(Sun) - s(Sun), penumbra the same
//   with + s(Sun); the middle is the least distance of the Moon's centre
//   from the shadow's axis.
// - The decimal year of EclipseCircumstances: for y >= 0, the astronomical
//   year floor(y), reached at y = floor(y) on January 1 at 0h UT, and the
//   fraction is spread linearly over that calendar year's length; for y < 0
//   the historical year floor(y) (so -1.5 is the middle of 1 BC). An eclipse
//   belongs to the instant y when its greatest phase (solar) or middle
//   (lunar) lies at or after the instant of y and before the instant of
//   y + 15/365.25, so probes every 15/365.25 of a year find each eclipse
//   exactly once.
// - Out of range: dates beyond 6 000 000 days from J2000, or whose year does
//   not fit 16 bits, and times that are not finite, give the error status and
//   a completely written record.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// What rising computes: one body, one local day, one place on the Earth.
struct RisingInput {
    int16_t observerKind;   // 0
    int16_t observerBody;   // 3, the Earth (no other observer body is served)
    int16_t objectKind;     // 0 body, 1 fixed RA/Dec, 2 asteroid, 3 comet, 4 integrated
    int16_t objectBody;     // kind 0: library body code 1-11 (3, the Earth, is refused)
    int16_t year;           // local calendar date, historical year
    int16_t month;
    int16_t day;
    int16_t hour;           // with minute and the date: the instant of the brightness
    int16_t minute;         // and geometry, ephemeris time (the events take the whole local day)
    int16_t flags;          // not used
    double zoneHours;       // local time - UT, hours
    double latitude;        // geodetic, radians, clamped to +-pi/2
    double longitude;       // east positive, radians
    double height;          // above the ellipsoid, AU
    double rightAscension;  // kind 1, J2000
    double declination;
};
static_assert(sizeof(RisingInput) == 68);
static_assert(offsetof(RisingInput, zoneHours) == 20);
static_assert(offsetof(RisingInput, latitude) == 28);
static_assert(offsetof(RisingInput, rightAscension) == 52);

// A local date and time: year, month, day, hour, minute. hour -9999 (and the
// other words 0) when the event does not happen that day.
struct RisingEventTime {
    int16_t year, month, day, hour, minute;
};
static_assert(sizeof(RisingEventTime) == 10);

enum : int16_t { kRisingNoEvent = -9999 };

// What rising writes, every byte of it.
struct RisingRecord {
    double riseFraction;      // 0   local day fraction of the events, -1 when none
    double setFraction;       // 8
    double transitFraction;   // 16  kRisingNoTransitFraction when no transit
    double dawnFraction;      // 24  (the Sun only, else -1)
    double duskFraction;      // 32
    int32_t dayUT;            // 40  UT Julian day and fraction of local 0:00
    double fractionUT;        // 44
    double zoneHours;         // 52  the zone used
    double horizonAltitude;   // 60  the altitude of the centre at rise and set
    RisingEventTime rise;     // 68
    RisingEventTime transit;  // 78
    RisingEventTime set;      // 88
    RisingEventTime dawn;     // 98
    RisingEventTime dusk;     // 108
    double magnitude;         // 118 (99 when unknown)
    int16_t status;           // 126 the status returned
    int16_t reserved128;
    double elongation;        // 130 from the Sun, radians
    double moonAngle;         // 138 from the Moon, radians (0 for the Moon)
    double rightAscension;    // 146 true equator of date, topocentric
    double declination;       // 154
    double illuminated;       // 162 illuminated fraction of the disc, 0..1
    double reserved170;
    double riseAzimuth;       // 178 azimuths from the north through the east
    double phaseAngle;        // 186 radians
    double transitAzimuth;    // 194 kRisingNoTransitAzimuth when no transit
    double transitAltitude;   // 202
    double setAzimuth;        // 210
    double reserved218;
    int16_t phase;            // 226 illuminated part in percent
    double distance;          // 228 AU from the observer
    double diameter;          // 236 apparent diameter, radians
};
#pragma pack(pop)
static_assert(sizeof(RisingRecord) == 244);
static_assert(offsetof(RisingRecord, transitFraction) == 16);
static_assert(offsetof(RisingRecord, rise) == 68 && offsetof(RisingRecord, transit) == 78);
static_assert(offsetof(RisingRecord, dusk) == 108 && offsetof(RisingRecord, magnitude) == 118);
static_assert(offsetof(RisingRecord, elongation) == 130 && offsetof(RisingRecord, moonAngle) == 138);
static_assert(offsetof(RisingRecord, riseAzimuth) == 178 && offsetof(RisingRecord, transitAzimuth) == 194);
static_assert(offsetof(RisingRecord, transitAltitude) == 202 && offsetof(RisingRecord, setAzimuth) == 210);
static_assert(offsetof(RisingRecord, phase) == 226 && offsetof(RisingRecord, distance) == 228);
static_assert(offsetof(RisingRecord, diameter) == 236);

// Transit markers: a transit fraction of 719/1440 together with a transit
// azimuth of pi/2 mean "no transit that day".
constexpr double kRisingNoTransitFraction = 0.4993055555556;
constexpr double kRisingNoTransitAzimuth = 1.570796326795;

// Status of rising (the int16 result).
enum : int16_t {
    kRiseSetBoth = 0,
    kRiseSetAbove = -1,      // above the horizon all day
    kRiseSetBelow = 1,       // below the horizon all day
    kRiseSetSetsOnly = 2,
    kRiseSetRisesOnly = -2,
    kRiseSetError = 9,       // bad input or date out of range; no events
};

// Rise, transit, set (and for the Sun dawn and dusk), with the body's
// brightness and geometry, for one local day. orbitData: kind 2 the asteroid's
// description (its H-G magnitude and apparent diameter from bytes 42-53), kind 3
// the 40-byte element header (no brightness: magnitude 99), kind 4 an
// IntegrationRecord; otherwise not read.
int16_t rising(RisingInput in, const void* orbitData, RisingRecord* out);

#pragma pack(push, 1)
// visibility's request (108 bytes, by value).
struct VisibilityRequest {
    int16_t reserved0;        // 0
    int16_t observerBody;     // 3
    int16_t objectClass;      // 0 body, 1 fixed RA/Dec (J2000)
    int16_t objectNumber;     // class 0: body code; class 1: any, 999 see below
    int16_t year, month, day, hour, minute;  // universal time
    int16_t reserved18;
    double zoneHours;         // 20
    double latitude;          // 28
    double longitude;         // 36
    double height;            // 44
    double rightAscension;    // 52
    double declination;       // 60
    int16_t copyNumber;       // 68 .. 107: the caller's copies, not read
    int16_t copy70;
    int16_t copyClass;
    int16_t copy74;
    double copyRightAscension;
    uint8_t unset84[8];
    double copyDeclination;
    uint8_t unset100[8];
};
static_assert(sizeof(VisibilityRequest) == 108);
static_assert(offsetof(VisibilityRequest, zoneHours) == 20);
static_assert(offsetof(VisibilityRequest, rightAscension) == 52);
static_assert(offsetof(VisibilityRequest, copyNumber) == 68);
static_assert(offsetof(VisibilityRequest, copyDeclination) == 92);

struct K32Time {
    int32_t day;
    double fraction;
};
static_assert(sizeof(K32Time) == 12);

// visibility's answer, every byte written. Times are UT; a missing event has
// day 0 and fraction 0.
struct VisibilityResult {
    K32Time morningLimit;     // 0   end of the night (dawn)
    K32Time sunRise;          // 12
    K32Time eveningLimit;     // 24  start of the night (dusk)
    K32Time sunSet;           // 36
    uint8_t reserved48[196];  // zeros
    K32Time rise;             // 244
    K32Time transit;          // 256
    K32Time set;              // 268
    uint8_t reserved280[166]; // zeros
    double transitAltitude;   // 446
    double riseAzimuth;       // 454
    double setAzimuth;        // 462
    double distance;          // 470 AU, 0 for a fixed position
    uint8_t reserved478[2];
    double angularSize;       // 480 radians, 0 for a fixed position
    uint8_t reserved488[244];
    int16_t objectStatus;     // 732
    int16_t darknessStatus;   // 734
};
#pragma pack(pop)
static_assert(sizeof(VisibilityResult) == 736);
static_assert(offsetof(VisibilityResult, eveningLimit) == 24);
static_assert(offsetof(VisibilityResult, rise) == 244);
static_assert(offsetof(VisibilityResult, transit) == 256);
static_assert(offsetof(VisibilityResult, set) == 268);
static_assert(offsetof(VisibilityResult, transitAltitude) == 446);
static_assert(offsetof(VisibilityResult, angularSize) == 480);
static_assert(offsetof(VisibilityResult, objectStatus) == 732);
static_assert(offsetof(VisibilityResult, darknessStatus) == 734);

// Rise, transit and set of one object on the local day that holds the
// request's UT date and time, and the night limits of that day.
// objectStatus: 0 rises and sets, 1 does not set (above the horizon all
// day, or rises without setting), -1 does not rise (below all day, or sets
// without rising) -- the opposite sign to rising's statuses.
// darknessStatus: 0 the Sun goes below -18 degrees and comes back, 1 it
// never does (no dark period), -1 it never rises above it (dark all day);
// when there is no dawn or no dusk, the missing limit is the Sun's lower
// (no dark period) or upper (dark all day) transit.
// Class 1 number 999 asks about the night as a whole: its objectStatus is -1
// when there is no dark period, 1 when it is dark all day, else 0.
// mode: any. Returns 1, or 0 for bad input (statuses 0, times 0).
int visibility(VisibilityRequest request, int mode, VisibilityResult* out);

#pragma pack(push, 1)
// One solar eclipse (122 bytes). Times UT, angles radians, east positive.
struct SolarEclipseRecord {
    K32Time greatest;         // 0
    K32Time begin;            // 12 first contact of the penumbra with the Earth
    K32Time end;              // 24 last contact
    double beginLatitude;     // 36
    double beginLongitude;    // 44
    double greatestLatitude;  // 52
    double greatestLongitude; // 60
    double endLatitude;       // 68
    double endLongitude;      // 76
    int16_t reserved84;
    int16_t central;          // 86 0 central, 1 non-central
    int16_t type;             // 88 0 annular, 1 total, 2 annular-total, 3 partial
    double gamma;             // 90 least distance of the axis from the centre, Earth radii (signed by y)
    double deltaT;            // 98 ET - UT used, seconds
    double umbraRadius;       // 106 umbral radius at the surface, Earth radii (< 0 total)
    double magnitude;         // 114
};
static_assert(sizeof(SolarEclipseRecord) == 122);
static_assert(offsetof(SolarEclipseRecord, greatestLatitude) == 52);
static_assert(offsetof(SolarEclipseRecord, endLongitude) == 76);
static_assert(offsetof(SolarEclipseRecord, central) == 86);
static_assert(offsetof(SolarEclipseRecord, type) == 88);
static_assert(offsetof(SolarEclipseRecord, magnitude) == 114);

// The eclipse seen from one place (122 bytes).
struct LocalEclipseRecord {
    K32Time maximum;          // 0
    K32Time begin;            // 12
    K32Time end;              // 24
    double magnitude;         // 36 fraction of the Sun's diameter covered at the maximum
    double sunAltitude;       // 44 at the maximum, radians
    uint8_t reserved52[70];
};
static_assert(sizeof(LocalEclipseRecord) == 122);

// One lunar eclipse (96 bytes). Umbral contacts that do not happen have day 0
// and fraction 0.
struct LunarEclipseRecord {
    K32Time middle;           // 0
    K32Time umbraBegin;       // 12
    K32Time totalBegin;       // 24
    K32Time totalEnd;         // 36
    K32Time umbraEnd;         // 48
    int16_t type;             // 60 0 penumbral, 1 total, 3 partial
    double penumbralMagnitude;// 62
    double umbraRadius;       // 70 angular radius of the umbra at the Moon, radians
    double penumbraRadius;    // 78
    double magnitude;         // 86 umbral magnitude (penumbral eclipses: the penumbral one)
    int16_t reserved94;
};
static_assert(sizeof(LunarEclipseRecord) == 96);
static_assert(offsetof(LunarEclipseRecord, type) == 60);
static_assert(offsetof(LunarEclipseRecord, umbraRadius) == 70);
static_assert(offsetof(LunarEclipseRecord, magnitude) == 86);
#pragma pack(pop)

// The eclipse of the kind asked (0 solar, 1 lunar) that belongs to the
// decimal year (see the conventions above). Returns 1 and fills that record
// completely; 0 when none belongs to it (the record is zeroed). The other
// record is not touched (either may be null).
int16_t EclipseCircumstances(int16_t type, double decimalYear, SolarEclipseRecord* solar,
                             LunarEclipseRecord* lunar);

// Local circumstances of a solar eclipse at a place (geodetic latitude, east
// longitude, radians, sea level): maximum (the largest fraction of the Sun's
// diameter covered, whether the Sun is up or not), first and last contact. Returns 1 when some part of the eclipse
// happens with the Sun above the horizon; 0 when the place sees no phase of
// it or only with the Sun below the horizon. The record is always filled;
// when the place sees no phase at all it repeats the global times.
int16_t EclipseAtLocation(double latitude, double longitude, SolarEclipseRecord eclipse,
                          LocalEclipseRecord* out);

// ------------------------------------------------------------ conjunctions --

#pragma pack(push, 1)
// One body for the conjunction search (48 bytes). Frame: ecliptic and
// equinox J2000. Each body is where it was when the light that reaches the
// observer at the time asked left it (light time; no aberration).
struct ConjunctionCoords {
    int32_t u[3];  // unit vector observer -> body, 2.30 fixed point
    int32_t v[3];  // d(observer -> body)/dt / distance, 1/day, 2.30 (saturated)
    double p[3];   // heliocentric position of the body when its light left, AU
};
static_assert(sizeof(ConjunctionCoords) == 48);

// The observer (36 bytes).
struct ConjunctionObserver {
    double position[3];  // heliocentric, AU
    int32_t day;         // the time asked, as a Julian day and fraction (ET)
    double fraction;
};
static_assert(sizeof(ConjunctionObserver) == 36);
#pragma pack(pop)

// Directions and rates of the selected bodies (BodyIndex 0-10: Mercury ..
// Pluto, the Moon, the Sun) seen by an observer at jdET. The observer:
// owner code 0 or 1 (a planet or a moon, ownerNumber = library code 1-46
// but not 11): the body's heliocentric position plus observerVector (AU),
// given in the ecliptic frame (bodyFrameFlag 0) or in the body's own frame
// (bodyFrameFlag 1: as equator() gives it; the Earth's turns with the
// sidereal time, the others' follow GetBodyAxes precessed to the date, as the
// program's body frames; the rotation enters the rates). Any other owner
// code: observerVector is the observer's heliocentric ecliptic position.
// Entries not selected, and every entry on failure, are zero. Returns 1, or 0
// for bad input (an unknown owner, a body frame asked of a body without
// rotation elements, a time out of range).
int GetConjunctionPlanetCoords(int16_t ownerNumber, int16_t ownerCode, int16_t bodyFrameFlag,
                               const int16_t selected[11], const double observerVector[3], double jdET,
                               ConjunctionObserver* observer, ConjunctionCoords coords[11]);

// 2.30 fixed point: x * 2^30 rounded to the nearest (halves away from zero),
// saturated to the int32 range; NaN gives 0.
int32_t ToFract(double x);
// Product of two 2.30 numbers: the 64-bit product shifted right by 30,
// rounded to the nearest with halves away from zero, saturated.
int32_t MultiplyFract(int32_t a, int32_t b);

// kosmil32 ephemeris servers: one record per body for a daily ephemeris
// table. Included by kosmil32.h; the library-wide conventions stated there
// hold.
//
// Decisions fixed here for the servers:
// - The request's time (day + fraction, the fraction may exceed 1) is
//   ephemeris time, like PlanetEphemeris; a caller working in UT adds
//   ET_UT / 86400 first. Times that are not finite or further than
//   6 000 000 days from J2000 are refused.
// - Rows are for the centre of the Earth: the observer body must be 3; the
//   observer's place in the request, its epoch and vector, the second
//   per-body flags and the option words are not read.
// - Light time: the body is taken where it was when its light left it (three
//   iterations); the Earth where it is at the request's time. Apparent right
//   ascension and declination add the annual aberration (the Earth's
//   heliocentric velocity) and precession-nutation to the true equator and
//   equinox of the date (IAU 2006/2000A); light deflection is left out.
// - Every row a server writes is written completely; planets_server zero-fills
//   the rows it does not compute. On a refused request every row asked for
//   is zero-filled (magnitude 99) and the server answers 0.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// What the ephemeris table asks for (984 bytes, passed by value).
struct EphemerisRequest {
    int32_t day;                 // 0   the instant, ephemeris time
    double fraction;             // 4
    int32_t epochDay;            // 12  not read
    double epochFraction;        // 16  not read
    double vector[3];            // 24  not read
    double latitude;             // 48  not read (rows are geocentric)
    double longitude;            // 56  not read
    double distance;             // 64  not read
    int16_t observerKind;        // 72  not read
    int16_t observerBody;        // 74  must be 3, the Earth
    int16_t compute[46];         // 76  nonzero: fill the row of that BodyIndex
    int16_t second[46];          // 168 not read
    int16_t options[8];          // 260 not read (the table passes 1,0,1,1,0,0,1,1)
    uint8_t reserved276[708];    // 276 not read
};
static_assert(sizeof(EphemerisRequest) == 984);
static_assert(offsetof(EphemerisRequest, fraction) == 4 && offsetof(EphemerisRequest, epochDay) == 12);
static_assert(offsetof(EphemerisRequest, latitude) == 48 && offsetof(EphemerisRequest, distance) == 64);
static_assert(offsetof(EphemerisRequest, observerBody) == 74);
static_assert(offsetof(EphemerisRequest, compute) == 76 && offsetof(EphemerisRequest, second) == 168);
static_assert(offsetof(EphemerisRequest, options) == 260);

// One body on one day (428 bytes). Vectors: AU, AU/day, equatorial J2000.
// Angles in radians unless they are split into whole units.
struct EphemerisBodyRecord {
    double geocentric[3];        // 0   from the Earth's centre to where the body was when its light left it
    double velocity[3];          // 24  heliocentric velocity (the table subtracts the Earth's)
    double distance;             // 48  length of geocentric
    double magnitude;            // 56  visual magnitude, 99 when unknown
    double diameter;             // 64  apparent diameter
    double tiltAngle;            // 72  0: the table takes the tilt from the body's frame alone
    double reserved80;           // 80
    double illuminated;          // 88  illuminated fraction of the disc, 0..1
    double phaseAngle;           // 96  Sun - body - Earth
    int16_t diameterParts[3];    // 104 diameter: degrees, arcminutes, arcseconds (truncated)
    int16_t reserved110;         // 110
    int16_t helioLongitude[3];   // 112 heliocentric ecliptic longitude (J2000 ecliptic): d, m, s
    int16_t helioLatitude[3];    // 118 heliocentric ecliptic latitude: d, m, s, each with its sign
    int16_t rightAscension[3];   // 124 apparent right ascension: h, m, s (truncated)
    int16_t declination[3];      // 130 apparent declination: d, m, s, each with its sign
    double apparentRA;           // 136 the same right ascension, [0, 2 pi)
    double apparentDec;          // 144 the same declination
    uint8_t reserved152[92];     // 152
    double elongation;           // 244 apparent angle from the Sun (0 for the Sun)
    double moonAngle;            // 252 apparent angle from the Moon (0 for the Moon)
    uint8_t reserved260[72];     // 260
    double helioPosition[3];     // 332 heliocentric position at the request's time
    double helioVelocity[3];     // 356 heliocentric velocity at the request's time
    double helioRetarded[3];     // 380 heliocentric position when the light left (geocentric + the Earth's)
    uint8_t reserved404[24];     // 404
};
#pragma pack(pop)
static_assert(sizeof(EphemerisBodyRecord) == 428);
static_assert(offsetof(EphemerisBodyRecord, velocity) == 24 && offsetof(EphemerisBodyRecord, distance) == 48);
static_assert(offsetof(EphemerisBodyRecord, magnitude) == 56 && offsetof(EphemerisBodyRecord, diameter) == 64);
static_assert(offsetof(EphemerisBodyRecord, tiltAngle) == 72 && offsetof(EphemerisBodyRecord, illuminated) == 88);
static_assert(offsetof(EphemerisBodyRecord, phaseAngle) == 96 && offsetof(EphemerisBodyRecord, diameterParts) == 104);
static_assert(offsetof(EphemerisBodyRecord, helioLongitude) == 112 &&
              offsetof(EphemerisBodyRecord, helioLatitude) == 118);
static_assert(offsetof(EphemerisBodyRecord, rightAscension) == 124 &&
              offsetof(EphemerisBodyRecord, declination) == 130);
static_assert(offsetof(EphemerisBodyRecord, elongation) == 244 && offsetof(EphemerisBodyRecord, moonAngle) == 252);
static_assert(offsetof(EphemerisBodyRecord, helioPosition) == 332 &&
              offsetof(EphemerisBodyRecord, helioVelocity) == 356);
static_assert(offsetof(EphemerisBodyRecord, helioRetarded) == 380);

// Rows of the bodies by BodyIndex (0-45; 2 the Earth, 9 the Moon, 10 the
// Sun). Fills the row of every body whose compute flag is set; the Moon's
// row is filled whenever any row is (its illuminated fraction goes with every
// table); the other rows are zero-filled. The Earth's row holds only its
// heliocentric vectors (geocentric zero, magnitude 99). Returns 1, or 0 for
// a refused request (see above) or a body the theories cannot place.
int planets_server(EphemerisRequest request, EphemerisBodyRecord out[46]);

// The row of an asteroid (kind 2) or a comet (kind 3) from its catalogue
// description: the 40-byte element header (as rising reads it), and for
// the brightness the asteroid's float32 H at byte 42, G at 46 and diameter
// (km) at 50 (H-G magnitude, diameter D / distance), or the comet's float32
// H at byte 209 (H + 5 log10(distance x Sun distance), no diameter). Values
// that are not finite give magnitude 99 and diameter 0. Returns 1, or 0 (row
// zero-filled, magnitude 99) for another kind, a null description, unusable
// elements or a refused request.
int asteroids_server(int kind, EphemerisRequest request, const void* description, EphemerisBodyRecord* out);

// The row of a body integrated with Integr: the context (an
// IntegrationRecord) holds the state at the request's time, relative to its
// central body (the Sun, or a body code 1-10, added back here). No
// brightness or size is known: magnitude 99, diameter 0. Returns 1, or 0 (row
// zero-filled) for a null context, an unknown central body, a state that is
// not finite or a refused request.
int UserObjectServer(EphemerisRequest request, const void* context, EphemerisBodyRecord* out);

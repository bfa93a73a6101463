// kosmil32: the ephemeris library. Times are a whole Julian day (int32) plus a
// day fraction (double) in ephemeris time; vectors are 3 doubles, matrices 9
// doubles by rows; AU, AU/day, radians; equatorial J2000 frame.
//
// Conventions fixed once for the whole library:
// - Julian day: 2000-01-01 0h is day 2451544, fraction 0.5 (the day number
//   changes at noon). Calendar years are historical: -1 is 1 BC, the year
//   after -1 is 1, there is no year 0. Julian calendar up to 1582-10-04,
//   Gregorian from 1582-10-15.
// - Body codes: PlanetEphemeris, star_magnitude, equator, geogr take the
//   library code (BodyIndex + 1: 1 Mercury .. 9 Pluto, 10 Moon, 11 Sun,
//   12-46 the moons); GetPlanetRadius, GetPlanetGravity, GetPlanetPeriod,
//   GetPlanetAngularVelocity, GetSatelliteIndex take the BodyIndex itself
//   (0 Mercury .. 8 Pluto, 9 Moon, 10 Sun, 11-45 the moons).
// - Matrices act on column vectors (out = M v) unless said otherwise.
// - Horizon frame: x towards the north point, y towards the west point, z to
//   the zenith. Azimuth is counted from the north towards the east
//   (N 0, E pi/2, S pi, W 3pi/2), in [0, 2 pi).
#pragma once
#include <cstdint>

// ---------------------------------------------------------------- loading --

// Opens a data file by its virtual name ("PLANDATA:..."); returns a file
// descriptor, or -1 when it does not open.
typedef int (*K32OpenProc)(const char* name, int mode);
// Told about every error the library meets: an error code (K32_ERR_...) and a
// detail (the body code, the table number...). The library then goes on with a
// failure value. Each error code is reported once until the handler is set
// again or PlanetShuts is called.
typedef void (*K32ErrorProc)(int code, int detail);

enum {
    K32_ERR_NONE = 0,
    K32_ERR_NO_FILE = 1,      // a data file could not be opened
    K32_ERR_BAD_FILE = 2,     // a data file is short or malformed
    K32_ERR_BAD_ARGUMENT = 3, // a time that is not finite, an unknown body
    K32_ERR_NOT_LOADED = 4,   // a table is used before it was loaded
};

void SetCheckOnHDProc(K32OpenProc proc);
void SetErrorHandlerProc(K32ErrorProc proc);

// The planetary theories, the ET-UT table and the physical data are compiled
// into the library; these check and initialise them and return 1 (0 on
// failure). Each may be called again after PlanetShuts.
int load_polynomials_header(int which);
int load_coefficients();
int load_ET_UT();
int load_planet_globals();
int load_GalSatcoefficients();
int load_MarSatcoefficients();
int AllocGalSatCoefficients();
int AllocMarSatCoefficients();
// Frees every cache and table; safe to call twice, and before any load.
void PlanetShuts();

// Library-internal services other parts of the library use: open a data file
// through the open callback (-1 when none is set or it fails; the error
// callback is told) and report an error through the error callback.
int K32OpenDataFile(const char* virtualName, int mode);
void K32ReportError(int code, int detail);

// ------------------------------------------------------------------ time --

// ET - UT in seconds at a Julian date (ephemeris or universal time: the two
// differ by far less than the table's resolution). Historical values before
// 1620, a yearly table 1620-2025, a parabolic extrapolation beyond; defined
// and continuous for every finite date; 0 for a date that is not finite.
double ET_UT(int32_t day, double fraction);

// Moves whole days between fraction and day so that 0 <= fraction < 1.
// Leaves both unchanged when the fraction is not finite or the day would
// overflow.
void adjust_JD(int32_t* day, double* fraction);

// The nearest whole number (halves away from zero); 0 for NaN or infinity.
double round_double(double x);

// Julian date to calendar date and time. The fraction may lie outside
// [0, 1). Outputs (each may be null): historical year (-1 = 1 BC), month
// 1-12, day of month, fraction of the civil day since midnight, hour, minute,
// second. Returns 1, or 0 (outputs zeroed) for a date that is not finite or
// whose year does not fit 16 bits.
int jd(int32_t day, double fraction, int16_t* year, int16_t* month, int16_t* dayOfMonth,
       double* dayFraction, int16_t* hour, int16_t* minute, double* second);

// Calendar date and time to Julian date. Historical year (negative for BC; a
// year 0 is refused); month 0 or 13 and beyond, day 0 or past the month's
// end, hour 24 and the like are carried into the neighbouring units. On
// success day >= 0 and 0 <= fraction < 1 for every date from 4713 BC
// January 1, 12h on (earlier dates give a negative day number); returns 1.
// A refused date gives day -1, fraction -1.0 and returns 0.
int dj(int32_t* day, double* fraction, int16_t year, int16_t month, int16_t dayOfMonth,
       int16_t hour = 0, int16_t minute = 0, double second = 0.0);

// ---------------------------------------------------------------- frames --

// Frame matrices between two dates (from = epoch, to = date), IAU 2006/2000A.
// code: 0 or a body code, mode: any; neither changes the result. Outputs (each
// may be null):
//   o1  nutation matrix of the to-date (mean to true equator of date)
//   o2  precession from the mean equator of the from-date to that of the
//       to-date
//   o3  J2000 to the true equator and equinox of the to-date (bias,
//       precession, nutation)
//   o4  J2000 to the mean equator and equinox of the to-date
//   o5  true obliquity of the to-date (rad)
//   o6  nutation in longitude of the to-date (rad)
//   o7  nutation in obliquity of the to-date (rad)
// Returns 1, or 0 (identities and zeros) for a time that is not finite.
int reduction_matrix(int code, int mode, int32_t fromDay, double fromFraction, int32_t toDay,
                     double toFraction, double o1[9], double o2[9], double o3[9], double o4[9],
                     double* o5, double* o6, double* o7);

// Nutation at a date: nutation in longitude, MEAN obliquity of the date (the
// angle EquatorToEcliptical takes for the ecliptic of date; at J2000 it is
// 84381.406"), nutation in obliquity, true obliquity. Outputs may be null.
// Returns 1, or 0 for a time that is not finite.
int nutation(int32_t day, double fraction, double* dpsi, double* meanObliquity, double* deps,
             double* trueObliquity);

// Precession from the mean equator of the epoch to that of the date (column
// vectors), and its angles zeta, z, theta (out = Rz(-z) Ry(theta) Rz(-zeta)),
// each output may be null. Returns 1, or 0 (identity) for a bad time.
int precession(int32_t epochDay, double epochFraction, int32_t day, double fraction, double out[9],
               double angles[3]);

// Greenwich apparent sidereal angle (rad, [0, 2 pi)) at an ephemeris time;
// the library turns it into UT with ET_UT. The Earth's frame is Rz(-angle)
// applied to vectors of the true equator of date (o3 of reduction_matrix).
// mode: any. 0 for a time that is not finite.
double siderial_time(int mode, int32_t day, double fraction);

// Rotation from the equator to the ecliptic for an obliquity (the identity
// for an angle that is not finite).
void EquatorToEcliptical(double obliquity, double out[9]);
// Rotation from the true equator of the date to the galactic frame
// (galactic pole and origin of the J2000 system), i.e. G x transpose(o3).
void EquatorToGalactic(int32_t day, double fraction, double out[9]);

// Horizon frame of a place (planetographic latitude, east longitude) on a
// body: out maps horizon vectors (north, west, zenith) to the body frame; its
// columns are the north, west and zenith directions. zenith (may be null)
// gets the zenith unit vector in the body frame.
void HorizonToPlanetographical(double latitude, double longitude, double out[9], double zenith[3]);

// Azimuth and altitude of a direction. H: from HorizonToPlanetographical; B:
// the body frame matrix whose transpose maps the equator of date to the body
// frame (for the Earth, rows (cos t, -sin t, 0), (sin t, cos t, 0), (0, 0, 1)
// with t = siderial_time); R: J2000 to date (reduction_matrix o3). mode 1: the
// angles are J2000 and R is applied first; any other mode: the angles are of
// the equator of date and R is not used. Returns 1, or 0 (zeros) on bad input.
int FromRAToAzm(int mode, const double H[9], const double B[9], const double R[9], double ra,
                double dec, double* azimuth, double* altitude);
// The reverse of FromRAToAzm: right ascension in [0, 2 pi) and declination.
int FromAzmToRA(int mode, const double H[9], const double B[9], const double R[9], double azimuth,
                double altitude, double* ra, double* dec);

// Observer vector (AU) in a body's frame from planetographic latitude, east
// longitude and height above the reference ellipsoid (AU). code = library
// code. Returns 1, or 0 (zero vector) for an unknown body or bad input.
int equator(int code, double latitude, double longitude, double height, double out[3]);
// The reverse: planetographic latitude, distance from the centre (AU), east
// longitude in [0, 2 pi), height above the ellipsoid (AU). Outputs may be null.
int geogr(int code, const double v[3], double* latitude, double* distance, double* longitude,
          double* height);

// Prepares the library for an ephemeris table request (the record is not
// read); out gets the identity. Returns 1.
int InitTransformationMatrix(int a, int b, int c, int d, double out[9], const void* request);
int InitTransformationMatrix(int a, int b, int c, int d, double out[3][3], const void* request);

// ------------------------------------------------------------- positions --

// Position and velocity of a body. code = BodyIndex + 1: 1-9 heliocentric
// planets, 10 the Moon from the Earth, 11 the Sun from the Earth, 12-46 the
// moons (heliocentric position, velocity about the planet). Returns 1, or 0
// with zero vectors on failure. Uranus and Pluto follow integrated orbits;
// k32_outer.cpp tells how their accuracy falls off outside 1800-2200.
int PlanetEphemeris(int32_t day, double fraction, int code, int mode, double pos[3], double vel[3]);

// ---------------------------------------------------------- physical data --

// Equatorial radius in km; 0 for an unknown BodyIndex.
double GetPlanetRadius(int bodyIndex);
// GM in AU^3/day^2; 0 for an unknown BodyIndex.
double GetPlanetGravity(int bodyIndex);
// Sidereal period of revolution in days (the Sun: the year, its period as
// seen from the Earth); 0 for an unknown BodyIndex.
double GetPlanetPeriod(int bodyIndex);
// Rotation rate in rad/day, negative for retrograde rotation; 0 for an
// unknown BodyIndex.
double GetPlanetAngularVelocity(int bodyIndex);
// Rotation elements of a body (code = BodyIndex + 1) at an ephemeris time
// (Julian day and fraction): right ascension a0 and declination d0 of the
// pole and the prime meridian angle w, radians, referred to the equator of
// B1950 for the Moon and the Sun and of J2000 for the others. Returns 1, or 0
// with the frame's own pole and w = 0 for a body without elements (the
// Earth among them: its frame follows the sidereal time). Outputs may be null.
int GetBodyRotation(int code, int32_t day, double fraction, double* a0, double* d0, double* w);
// The body's axes from those elements, by rows with the axes as columns
// (prime meridian on the equator, the third axis, the pole) in the equator of
// the elements' epoch. Returns as GetBodyRotation.
int GetBodyAxes(int code, int32_t day, double fraction, double out[9]);
// Moons of a planet (BodyIndex 2-8): low 16 bits the library code of the
// first moon, high 16 bits their count; 0 for any other index.
int32_t GetSatelliteIndex(int planetIndex);
// Visual magnitude of a body seen along rel (observer to body, length
// relLength) with the Sun along helio (Sun to body, length helioLength).
// phaseAngle gets the phase angle (rad), illuminated the illuminated fraction
// of the disc (0..1); both may be null. The Sun (code 11) is 1 fully lit and
// needs no heliocentric vector. 99 for an unknown code or bad input.
double star_magnitude(int code, const double rel[3], double relLength, const double helio[3],
                      double helioLength, double* phaseAngle, double* illuminated);

// ------------------------------------------------------ elements, helpers --

#pragma pack(push, 4)
// Orbital elements as exchanged with callers: 68 bytes.
struct OrbitalElements {
    double q;         // semi-major axis (AU) when e <= 0.99999, else perihelion distance
    double e;         // eccentricity
    double i;         // inclination
    double node;      // longitude of the ascending node
    double peri;      // argument of the pericentre
    double n;         // mean motion, rad/day (sqrt(GM/q^3) when e > 0.99999)
    double M;         // mean anomaly at the epoch (n x (epoch - perihelion time) when e > 0.99999)
    int32_t epochDay;
    double epochFraction;
};
#pragma pack(pop)
static_assert(sizeof(OrbitalElements) == 68, "OrbitalElements is a 68-byte record");

// Two-body state at a time from elements (elliptic, parabolic, hyperbolic),
// in the frame of the elements. mode: any. Returns 1, or 0 (zero vectors) on
// bad input.
int kepler(int mode, double gm, int32_t day, double fraction, OrbitalElements el, double pos[3],
           double vel[3]);
// Osculating elements of a state: writes the first seven elements (a or q, e,
// i, node, pericentre, n, M at the state's time). Returns 1, or 0 (zeros) for
// a degenerate state (zero vectors, GM <= 0, not finite).
int VectorToElements(double gm, const double r[3], const double v[3], double elements[7]);
// The same into a record; its epoch is left as it was.
int VectorToElements(double gm, const double r[3], const double v[3], OrbitalElements* elements);

// A zero of f in [a, b] to within tol (Brent). When f(a) and f(b) have the
// same sign, the end with the smaller |f| is returned.
long double Zeroin(long double a, long double b, long double (*f)(long double), long double tol);

double vmod(const double* v, int n = 3);
double vmod(const double* v, int n, double* length);  // also stores the length
// Unit vector of v (n = 3) into out (may be v); returns the length. A zero
// vector stays zero.
double norm(const double v[3], double out[3]);
double norm(double v[3]);
void vprod(const double a[3], const double b[3], double out[3]);  // out may alias
double svprod(const double* a, const double* b, int n = 3);
// Scalar product of two vectors of 2.30 fixed-point numbers, as 2.30
// (saturated to the int32 range).
int32_t svprodFract(const int32_t* a, const int32_t* b, int n = 3);
// out (n x p) = A (n x m) x B (m x p); out may alias A or B.
void mprod(const double* A, const double* B, double* out, int n, int m, int p);
// out (m x n) = transpose of A (n x m); out may alias A.
void mtrans(const double* A, double* out, int n = 3, int m = 3);
// Cartesian to spherical: out = (length, longitude [0, 2 pi), latitude).
// length <= 0 means: compute it. Zeros for input that is not finite (also
// in sfp). The other arithmetic helpers pass on what they are given.
void psf(const double v[3], double length, double out[3]);
// Spherical (r, longitude, latitude) to Cartesian.
void sfp(const double s[3], double out[3]);
// Angle between two 3-vectors (0 when one is zero). mode: any.
double VectorsAngle(int mode, const double a[3], const double b[3]);
// x^y; a negative base with a non-integral exponent gives -(|x|^y) (so a
// cube root of a negative number is real); never NaN for finite input.
double SafePow(double x, double y);
// |a| with the sign of b (b = 0 counts as positive).
double sign(double a, double b);
// 1 with the sign of x.
double sign(double x);

// Degrees, minutes, seconds (each carrying its own sign) as a record.
#pragma pack(push, 1)
struct AngleParts16 {
    int16_t whole;   // degrees or hours
    int16_t minutes;
    int16_t seconds;
    uint8_t flag;    // not used
};
#pragma pack(pop)
double degree_to_rad(int mode, AngleParts16 parts);
double degree_to_rad(int mode, int16_t degrees, int16_t minutes, int16_t seconds, uint8_t flag);
double hour_to_rad(AngleParts16 parts);
double hour_to_rad(int16_t hours, int16_t minutes, int16_t seconds, uint8_t flag);
// Angle to whole degrees, minutes, seconds (truncated), each carrying the
// sign of the angle (-0.5 degrees gives 0, -30, 0). flag: any. Returns 1, or 0
// (zeros) when the angle is not finite or too large.
int rad_to_degree(double angle, int flag, int16_t* degrees, int16_t* minutes, int16_t* seconds);
// Angle to whole hours, minutes, seconds (2 pi is 24 hours), signs as above.
int rad_to_hour(double angle, int16_t* hours, int16_t* minutes, int16_t* seconds);
// The fraction of a 16.16 fixed-point value as a 2.30 value.
int32_t FractOfFixed(int32_t fixed16_16);

#include "ephemeris/kosmil32_integr.h"

// Rising, visibility, eclipses and the conjunction search's coordinates.
#include "ephemeris/kosmil32_events.h"
// The ephemeris servers of the daily ephemeris table.
#include "ephemeris/kosmil32_servers.h"

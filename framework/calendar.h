// Civil dates and Julian days, the length of a month and the day of the week,
// light time and the conic of a state vector, the central body of an object.
// Time is a whole Julian day (int32) and a day fraction (double) of ephemeris
// time; civil dates are universal time with historical years (-1 is 1 BC).
// The Julian calendar is in force before 1582-10-15, the Gregorian from then.
#pragma once
#include <cstdint>

#include "framework/vecmath.h"

// Civil universal time to the Julian day of ephemeris time. Every part is a
// double; days, hours, minutes and seconds beyond their range count on
// linearly. Returns day + fraction.
double DateToJulianDay(int32_t& day, double& fraction, double year, double month, double dayOfMonth,
                       double hour, double minute, double second);
// The reverse. Seconds within 0.0001 of a full minute carry into the minute,
// the hour and the date.
void JulianDayToDate(int32_t day, double fraction, double& year, double& month, double& dayOfMonth,
                     double& hour, double& minute, double& second);

// The same conversions without the ephemeris-time correction: the Julian day
// of universal time, as a number and as a whole day and fraction.
double CivilToJulianDay(double year, double month, double dayOfMonth, double hour = 0, double minute = 0,
                        double second = 0);
void JulianDayToCivil(int32_t day, double fraction, double& year, double& month, double& dayOfMonth,
                      double& hour, double& minute, double& second);
// The calendar year (historical) of a Julian day of universal time.
int CalendarYearOfJD(double jd);

// The last day of a month in the calendar in force (Julian leap years before
// 1582, so February 1500 has 29 days). October 1582 ends on the 31st; its
// days 5 to 14 do not exist, which the Julian day numbers reflect.
int DaysInMonth(int year, int month);
// 0 Sunday to 6 Saturday.
int WeekdayOfJD(int32_t day, double fraction);

// Light time: position -= min(|position| x light time per AU, 0.5 day) x velocity.
void ApplyLightTime(double position[3], const double velocity[3]);
// Unit vector of n components ((0, 0, 1) below 1e-15); returns the length.
double UnitVectorN(const double* v, double* out, int n);
// Orbit axes P (periapsis), Q, W (normal) of a state vector.
void OrbitAxesFromState(double mu, const double r[3], const double v[3], double p[3], double q[3], double w[3]);
// Semi-latus rectum and eccentricity of a state vector.
void ConicFromState(double mu, const double r[3], const double v[3], double& semiLatus, double& eccentricity);

// Observers on a surface: the planet (0-8) under an observer of a planet at
// the distance (AU), or -1.
int GetSurfaceBody(int type, int32_t index, double distance);
int IsEarth(int type, int32_t index);
int IsSolarSystemBody(int type);
double PlanetRadius(int body);
// Replaces (type, index) by the body it orbits; 0 when there is none.
int GetCentralBody(int32_t& type, int32_t& index);
// The spacecraft layer tells the reference body of its current spacecraft.
using SpacecraftReferenceSource = int (*)(int32_t& type, int32_t& index);
void SetSpacecraftReferenceSource(SpacecraftReferenceSource source);

// Rotation between the equatorial frame and a body's own frame (equator and
// prime meridian) at a given time: sidereal time for the Earth, rotation
// elements (pole right ascension and declination, prime meridian angle) with
// the precession to the date for every other body. Body numbers are BodyIndex
// plus one (3 the Earth, 10 the Moon, 11 the Sun, up to 46 Charon).
#pragma once
#include <cstdint>

#include "framework/vecmath.h"

// The columns of the result are the body's axes (prime meridian on the equator,
// the third axis, the pole) in the equatorial frame of the date, for every body:
// the matrix takes body-fixed coordinates to equatorial ones, its transpose (the
// form the view state stores, whose rows are the axes) equatorial directions into
// the body frame. The time is universal time; selectors other than 0 and 1 give
// the identity.
void BodyFrameMatrix(int selector, int body, int32_t day, double fraction, Matrix3& out);

// One body other than the Earth at a time of ephemeris time, with P the
// precession from the elements' epoch to that time and M the body's axes as
// columns in the epoch's frame: P M (axes as columns in the frame of the date).
void BodyRotationMatrix(int32_t day, double fraction, int body, const Matrix3& precession, Matrix3& out);

// Pole right ascension a0, declination d0 and prime meridian W (radians) of a
// body at a time of ephemeris time; bodies without elements get the pole of
// the frame and W = 0.
void BodyRotationElements(int body, int32_t day, double fraction, double& a0, double& d0, double& w);

// The Earth's frame for the sidereal angle theta (axes as columns: the first is
// the Greenwich meridian at right ascension theta).
Matrix3 EarthFrameFromSiderealTime(double theta);

/*
 * Builds the matrix from body-fixed to equatorial coordinates, from sidereal time for the Earth
 * and from precessed body axes for the others.
 */
#include "framework/bodyframe.h"
#include "framework/constants.h"

#include <cmath>

#include "framework/geomephem.h"
#include "ephemeris/kosmil32.h"

Matrix3 EarthFrameFromSiderealTime(double theta)
{
    double c = std::cos(theta), s = std::sin(theta);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

void BodyRotationElements(int body, int32_t day, double fraction, double& a0, double& d0, double& w)
{
    GetBodyRotation(body, day, fraction, &a0, &d0, &w);
}

void BodyRotationMatrix(int32_t day, double fraction, int body, const Matrix3& precession, Matrix3& out)
{
    // Axes as columns, like the Earth's frame from sidereal time.
    Matrix3 axes;
    GetBodyAxes(body, day, fraction, &axes.m00);
    out = Matrix3Mul(precession, axes);
}

void BodyFrameMatrix(int selector, int body, int32_t day, double fraction, Matrix3& out)
{
    if (selector != 0 && selector != 1) {
        out = Matrix3Identity();
        return;
    }
    // The difference is in seconds, hence the division. The sum may leave 0..1, since day is not
    // adjusted.
    fraction += GeomEtMinusUt(day, fraction) / kSecondsPerDay;
    if (body == 3) {
        out = EarthFrameFromSiderealTime(GeomSiderealTime(day, fraction));
        return;
    }
    // Bodies 10 and 11 are precessed from Julian day 2433282.5, the start of 1950, the others from
    // J2000, 2451545.0.
    const bool b1950 = body == 10 || body == 11;
    Matrix3 p = b1950 ? GeomPrecession(2433282, 0.5, day, fraction) : GeomPrecession(2451545, 0.0, day, fraction);
    BodyRotationMatrix(day, fraction, body, p, out);
}

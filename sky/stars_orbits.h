// The published orbits of the fast visual binaries whose companions are placed from them
// (by the catalogue build and by the star window's structure page), and the companion's
// position angle and separation on a date from an orbit. Header only: the data builders
// use it as well as the program.
#pragma once
#include "framework/constants.h"
#include <cmath>
#include <cstdint>
#include <vector>

// A published orbit of a visual binary: the companion about the primary (Hipparcos
// numbers; the companion -1 when it is no Hipparcos star). Period in years, time of
// periastron as a Julian year, semi-major axis in arcseconds, angles in degrees (node
// and periastron as position angles, from north through east).
struct VisualOrbit {
    int32_t primary = -1, companion = -1;
    double period = 0, periastron = 0, axis = 0, eccentricity = 0;
    double inclination = 0, node = 0, argument = 0;
};

// The published orbits the multiple stars use.
inline const std::vector<VisualOrbit>& PublishedOrbits()
{
    // Sirius B: Bond et al. 2017, ApJ 840, 70. alpha Centauri B (HIP 71681): Pourbaix &
    // Boffin 2016, A&A 586, A90.
    static const std::vector<VisualOrbit> orbits = {
        {32349, -1, 50.1284, 1994.5715, 7.4957, 0.59142, 136.336, 45.400, 149.161},
        {71683, 71681, 79.91, 1875.66, 17.66, 0.524, 79.32, 205.07, 232.3},
    };
    return orbits;
}

// The published orbit of the companion (Hipparcos number, -1 none) about the primary, or
// null.
inline const VisualOrbit* FindPublishedOrbit(int32_t primary, int32_t companion)
{
    for (const VisualOrbit& o : PublishedOrbits())
        if (o.primary == primary && o.companion == companion)
            return &o;
    return nullptr;
}

// The published orbit of the Hipparcos star as a companion, or null (none for -1).
inline const VisualOrbit* FindOrbitOfCompanion(int32_t companion)
{
    for (const VisualOrbit& o : PublishedOrbits())
        if (companion > 0 && o.companion == companion)
            return &o;
    return nullptr;
}

// Position angle (degrees, 0..360) and separation (arcseconds) of the companion in the
// Julian year.
inline void OrbitMeasure(const VisualOrbit& o, double year, double& angle, double& separation)
{
    // Kepler's equation by Newton's method, then the Thiele-Innes constants: x towards
    // north, y towards east.
    const double m = 2.0 * kPi * (year - o.periastron) / o.period;
    const double e = o.eccentricity;
    double u = m + e * std::sin(m);
    for (int k = 0; k < 50; ++k) {
        const double step = (u - e * std::sin(u) - m) / (1.0 - e * std::cos(u));
        u -= step;
        if (std::fabs(step) < 1e-12)
            break;
    }
    const double X = std::cos(u) - e, Y = std::sqrt(1.0 - e * e) * std::sin(u);
    const double i = o.inclination * kPi / 180.0, node = o.node * kPi / 180.0, w = o.argument * kPi / 180.0;
    const double A = o.axis * (std::cos(w) * std::cos(node) - std::sin(w) * std::sin(node) * std::cos(i));
    const double B = o.axis * (std::cos(w) * std::sin(node) + std::sin(w) * std::cos(node) * std::cos(i));
    const double F = o.axis * (-std::sin(w) * std::cos(node) - std::cos(w) * std::sin(node) * std::cos(i));
    const double G = o.axis * (-std::sin(w) * std::sin(node) + std::cos(w) * std::cos(node) * std::cos(i));
    const double x = A * X + F * Y, y = B * X + G * Y;
    angle = std::atan2(y, x) * 180.0 / kPi;
    if (angle < 0)
        angle += 360.0;
    separation = std::hypot(x, y);
}

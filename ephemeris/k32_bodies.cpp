// Physical data of the 46 bodies and their visual magnitudes.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"

#include <cmath>

namespace {

using k32::kAuKm;
using k32::kTwoPi;
// km^3/s^2 to AU^3/day^2.
constexpr double kGmUnit = 86400.0 * 86400.0 / (kAuKm * kAuKm * kAuKm);

struct Body {
    const char* name;
    double radiusKm;  // equatorial radius
    double gmKm;      // GM, km^3/s^2
    double periodDays;  // sidereal period of revolution
    double rotationDays;  // sidereal rotation period, negative when retrograde
    double absMag;    // V(1, 0): magnitude at 1 AU from the Sun and the observer, full phase
    double phaseCoef;  // magnitudes per degree of phase angle (moons)
};

// BodyIndex order. Published mean values (IAU working group, JPL satellite
// tables). Moons whose rotation is not known are taken as turning
// synchronously.
const Body kBodies[46] = {
    {"Mercury", 2440.53, 22031.868551, 87.969257, 58.6462, -0.42, 0},
    {"Venus", 6051.8, 324858.592, 224.70080, -243.0185, -4.40, 0},
    {"Earth", 6378.1366, 398600.435507, 365.256363, 0.99726968, -3.86, 0},
    {"Mars", 3396.19, 42828.375816, 686.97985, 1.02595676, -1.52, 0},
    {"Jupiter", 71492.0, 126686531.9, 4332.589, 0.41353831, -9.40, 0},
    {"Saturn", 60268.0, 37931206.234, 10759.22, 0.44400925, -8.88, 0},
    {"Uranus", 25559.0, 5793951.256, 30685.4, -0.71833, -7.19, 0},
    {"Neptune", 24764.0, 6835099.97, 60189.0, 0.67125, -6.87, 0},
    {"Pluto", 1188.3, 869.6, 90560.0, -6.38723, -1.00, 0},
    {"Moon", 1737.4, 4902.800118, 27.321661, 27.321661, 0.23, 0},
    {"Sun", 695700.0, 132712440041.279, 365.256363, 25.38, -26.74, 0},
    {"Phobos", 13.0, 0.0007087, 0.31891023, 0.31891023, 11.8, 0.02},
    {"Deimos", 7.8, 0.0000962, 1.263, 1.263, 12.89, 0.02},
    {"Io", 1821.49, 5959.9155, 1.769137786, 1.769137786, -1.68, 0.02},
    {"Europa", 1560.8, 3202.7121, 3.551181041, 3.551181041, -1.41, 0.02},
    {"Ganymede", 2631.2, 9887.8328, 7.15455296, 7.15455296, -2.09, 0.02},
    {"Callisto", 2410.3, 7179.2834, 16.6890184, 16.6890184, -1.05, 0.02},
    {"Amalthea", 125.0, 0.138, 0.498179, 0.498179, 7.4, 0.02},
    {"Himalia", 85.0, 0.45, 250.56, 0.324, 8.14, 0.02},
    {"Elara", 43.0, 0.058, 259.64, 259.64, 9.45, 0.02},
    {"Pasiphae", 30.0, 0.020, 743.63, 743.63, 10.21, 0.02},
    {"Sinope", 19.0, 0.005, 758.9, 758.9, 11.29, 0.02},
    {"Lysithea", 18.0, 0.0042, 259.2, 259.2, 11.09, 0.02},
    {"Carme", 23.0, 0.0088, 734.2, 734.2, 10.91, 0.02},
    {"Ananke", 14.0, 0.0020, 629.8, 629.8, 11.84, 0.02},
    {"Leda", 10.0, 0.00073, 240.92, 240.92, 13.5, 0.02},
    {"Thebe", 58.0, 0.1, 0.6745, 0.6745, 9.0, 0.02},
    {"Adrastea", 10.0, 0.0005, 0.29826, 0.29826, 12.4, 0.02},
    {"Metis", 30.0, 0.008, 0.294779, 0.294779, 10.8, 0.02},
    {"Mimas", 207.8, 2.5026, 0.942421813, 0.942421813, 3.3, 0.02},
    {"Enceladus", 256.6, 7.2027, 1.370217855, 1.370217855, 2.2, 0.02},
    {"Tethys", 538.4, 41.2067, 1.887802160, 1.887802160, 0.7, 0.02},
    {"Dione", 563.4, 73.1146, 2.736914742, 2.736914742, 0.8, 0.02},
    {"Rhea", 765.0, 153.9426, 4.517500436, 4.517500436, 0.1, 0.02},
    {"Titan", 2575.15, 8978.1382, 15.945420680, 15.945420680, -1.28, 0.02},
    {"Hyperion", 180.1, 0.3727, 21.276608, 13.0, 4.63, 0.02},
    {"Iapetus", 745.7, 120.5038, 79.330182, 79.330182, 1.6, 0.02},
    {"Phoebe", 109.4, 0.5532, 550.48, 0.3867, 6.59, 0.02},
    {"Ariel", 581.1, 83.43, 2.520379052, 2.520379052, 1.45, 0.02},
    {"Umbriel", 584.7, 85.40, 4.144176460, 4.144176460, 2.10, 0.02},
    {"Titania", 788.9, 226.94, 8.705866908, 8.705866908, 1.02, 0.02},
    {"Oberon", 761.4, 205.32, 13.463234148, 13.463234148, 1.23, 0.02},
    {"Miranda", 240.4, 4.4, 1.413479408, 1.413479408, 3.6, 0.02},
    {"Triton", 1352.6, 1427.6, 5.876854, -5.876854, -1.24, 0.02},
    {"Nereid", 170.0, 2.06, 360.13619, 0.48, 4.44, 0.02},
    {"Charon", 606.0, 105.88, 6.3872304, -6.3872304, 1.0, 0.02},
};

bool Known(int i) { return i >= 0 && i < 46; }

}  // namespace

double GetPlanetRadius(int bodyIndex) { return Known(bodyIndex) ? kBodies[bodyIndex].radiusKm : 0.0; }

double GetPlanetGravity(int bodyIndex)
{
    if (!Known(bodyIndex)) return 0.0;
    if (bodyIndex == 3) return 9.54956314917535e-11;  // Mars, the value the program uses elsewhere
    if (bodyIndex == 10) return 0.01720209895 * 0.01720209895;  // Gaussian constant squared
    return kBodies[bodyIndex].gmKm * kGmUnit;
}

double GetPlanetPeriod(int bodyIndex) { return Known(bodyIndex) ? kBodies[bodyIndex].periodDays : 0.0; }

double GetPlanetAngularVelocity(int bodyIndex)
{
    return Known(bodyIndex) ? kTwoPi / kBodies[bodyIndex].rotationDays : 0.0;
}

int32_t GetSatelliteIndex(int planetIndex)
{
    int first = 0, count = 0;
    switch (planetIndex) {
    case 2: first = 10; count = 1; break;
    case 3: first = 12; count = 2; break;
    case 4: first = 14; count = 16; break;
    case 5: first = 30; count = 9; break;
    case 6: first = 39; count = 5; break;
    case 7: first = 44; count = 2; break;
    case 8: first = 46; count = 1; break;
    default: return 0;
    }
    return static_cast<int32_t>((static_cast<uint32_t>(count) << 16) | static_cast<uint32_t>(first));
}

namespace {

// Saturn seen with its rings: the ring tilt towards the observer (B) and the
// difference of the Saturnicentric longitudes of the Sun and the observer in the
// ring plane (dU) change the brightness (the almanac's formula).
double SaturnWithRings(const double rel[3], const double helio[3], double base)
{
    // Saturn's north pole in the J2000 equator (IAU): RA 40.589 deg, Dec 83.537 deg.
    const double ra = 40.589 * 0.017453292519943295, dec = 83.537 * 0.017453292519943295;
    const double pole[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    // Two axes in the ring plane.
    double x[3] = {-pole[1], pole[0], 0.0};
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1]);
    x[0] /= xl;
    x[1] /= xl;
    const double y[3] = {pole[1] * x[2] - pole[2] * x[1], pole[2] * x[0] - pole[0] * x[2],
                         pole[0] * x[1] - pole[1] * x[0]};
    // Directions from Saturn to the observer and to the Sun.
    const double toObserver[3] = {-rel[0], -rel[1], -rel[2]};
    const double toSun[3] = {-helio[0], -helio[1], -helio[2]};
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double sinB = dot(toObserver, pole) / std::sqrt(dot(toObserver, toObserver));
    const double uObserver = std::atan2(dot(toObserver, y), dot(toObserver, x));
    const double uSun = std::atan2(dot(toSun, y), dot(toSun, x));
    double dU = std::fabs(uSun - uObserver) * 57.29577951308232;
    if (dU > 180.0)
        dU = 360.0 - dU;
    return -8.88 + base + 0.044 * dU - 2.60 * std::fabs(sinB) + 1.25 * sinB * sinB;
}

}  // namespace

double star_magnitude(int code, const double rel[3], double relLength, const double helio[3], double helioLength,
                      double* phaseAngle, double* illuminated)
{
    if (phaseAngle) *phaseAngle = 0.0;
    if (illuminated) *illuminated = 0.0;
    if (code < 1 || code > 46 || !rel) return 99.0;
    double delta = (relLength > 0.0 && std::isfinite(relLength)) ? relLength : vmod(rel, 3);
    if (!(delta > 0.0) || !std::isfinite(delta)) return 99.0;
    if (code == 11) {
        if (illuminated) *illuminated = 1.0;
        return -26.74 + 5.0 * std::log10(delta);
    }
    if (!helio) return 99.0;
    double r = (helioLength > 0.0 && std::isfinite(helioLength)) ? helioLength : vmod(helio, 3);
    if (!(r > 0.0) || !std::isfinite(r)) return 99.0;
    // Phase angle: at the body, between the directions to the Sun and to the
    // observer, i.e. between the Sun-to-body and observer-to-body vectors.
    double i = VectorsAngle(0, rel, helio);
    double k = 0.5 * (1.0 + std::cos(i));
    if (phaseAngle) *phaseAngle = i;
    if (illuminated) *illuminated = k;
    double deg = i * 57.29577951308232;
    double base = 5.0 * std::log10(r * delta);
    double m;
    switch (code) {
    case 1: m = -0.42 + base + deg * (0.0380 + deg * (-0.000273 + deg * 0.000002)); break;
    case 2: m = -4.40 + base + deg * (0.0009 + deg * (0.000239 - deg * 0.00000065)); break;
    case 3: m = -3.86 + base + 0.016 * deg; break;
    case 4: m = -1.52 + base + 0.016 * deg; break;
    case 5: m = -9.40 + base + 0.005 * deg; break;
    case 6: m = SaturnWithRings(rel, helio, base); break;
    case 7: m = -7.19 + base + 0.002 * deg; break;
    case 8: m = -6.87 + base; break;
    case 9: m = -1.00 + base + 0.041 * deg; break;
    case 10: m = 0.23 + base + 0.026 * deg + 4e-9 * deg * deg * deg * deg; break;
    default: m = kBodies[code - 1].absMag + base + kBodies[code - 1].phaseCoef * deg; break;
    }
    return std::isfinite(m) ? m : 99.0;
}

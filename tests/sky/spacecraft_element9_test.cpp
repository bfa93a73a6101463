// The user's own spacecraft whose ninth element is a mean anomaly, a true anomaly, a time
// of pericentre or a time of the ascending node: the spacecraft layer places each where a
// two-body solution written here puts it, on ellipses about the Earth and the Sun, a
// parabola about the Sun and a hyperbolic escape from the Earth.
#include "sky/spacecraft.h"
#include "sky/orbits.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "tests/support/test_folder.h"
#include "tests/support/two_body.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using two_body::kArcsec;
using two_body::kDeg;
using two_body::kHalfTurn;
constexpr double kAu = 149597870.7;   // km
// GM (AU^3 / day^2): the Sun's from Gauss's constant, the Earth's 398600.435507 km^3/s^2.
constexpr double kMuSun = 0.01720209895 * 0.01720209895;
constexpr double kMuEarth = 398600.435507 * 86400.0 * 86400.0 / (kAu * kAu * kAu);
constexpr int32_t kEpochDay = 2461300;   // 2026 September 16, 18h
constexpr double kEpochFraction = 0.25;

// The ninth element as the user file stores it.
using two_body::kMeanAnomaly;
using two_body::kNodeTime;
using two_body::kPericentreTime;
using two_body::kTrueAnomaly;
constexpr int32_t kEarth = 2, kSun = 10;

// One orbit as the user types it (distances in km about the Earth, AU about the Sun;
// angles in degrees; times as Julian dates).
struct Orbit {
    const char* what;
    int32_t centralBody;
    double q, e;                 // pericentre distance
    double i, node, peri;
    int element9;
    double value;                // the ninth element: an angle in degrees, or a date
    int basePlane;               // 0 the ecliptic, 1 the equator (of J2000)
    bool degrees = false;        // the angles stored in degrees rather than radians
};

double Epoch() { return kEpochDay + kEpochFraction; }
double Mu(const Orbit& o) { return o.centralBody == kSun ? kMuSun : kMuEarth; }
double PericentreAu(const Orbit& o) { return o.centralBody == kSun ? o.q : o.q / kAu; }

// ---- the two-body solution (tests/support/two_body.h) -----------------------------------

two_body::Elements Elements(const Orbit& o)
{
    return {Mu(o), PericentreAu(o), o.e, o.i, o.node, o.peri, o.element9, o.value, o.basePlane, Epoch()};
}

void Place(const Orbit& o, double t, double out[3]) { two_body::Place(Elements(o), t, out); }

using two_body::Angle;

// ---- the record the user catalogue stores -----------------------------------------------

// As the list page writes it: AU, radians (angle unit code 1), the pericentre distance.
SpacecraftDescription Record(const Orbit& o, int32_t id)
{
    SpacecraftDescription d{};
    std::snprintf(d.name, sizeof d.name, "Craft %d", int(id));
    d.id = id;
    d.kind = o.centralBody == kSun || o.e > 0.9999 ? kTrajectoryAboutSun : kTrajectoryAboutPlanet;
    d.basePlane = o.basePlane;
    d.equinoxCode = 2;
    d.distanceCode = 1;
    d.anomalyCode = o.element9;
    d.angleUnit = o.degrees ? 0 : 1;
    d.furtherCode = 1;   // the time scale: TDT
    d.centralBody = o.centralBody;
    d.epochDay = kEpochDay;
    d.epochFraction = kEpochFraction;
    d.validFrom = kEpochDay - 2000;
    d.validTo = kEpochDay + 2000;
    const double unit = o.degrees ? 1.0 : kDeg;
    d.distance = PericentreAu(o);
    d.e = o.e;
    d.i = o.i * unit;
    d.node = o.node * unit;
    d.peri = o.peri * unit;
    d.anomaly = o.element9 == kMeanAnomaly || o.element9 == kTrueAnomaly ? o.value * unit : o.value;
    d.magnitudeClass = 20;
    return d;
}

// Each kind of the ninth element on an ellipse about the Earth (a transfer orbit of e 0.7,
// pericentre 6678 km) and about the Sun (e 0.2), a parabola about the Sun and a
// hyperbolic escape from the Earth (e 1.2). The ascending node lies after the pericentre
// where the argument of pericentre is 300 degrees.
const Orbit kOrbits[] = {
    {"Earth e 0.7, true anomaly 90", kEarth, 6678, 0.7, 28.5, 40, 200, kTrueAnomaly, 90, 1},
    {"Earth e 0.7, true anomaly 250", kEarth, 6678, 0.7, 28.5, 40, 200, kTrueAnomaly, 250, 1},
    {"Earth e 0.7, true anomaly -30 in degrees", kEarth, 6678, 0.7, 28.5, 40, 200, kTrueAnomaly, -30, 1, true},
    {"Earth e 0.7, mean anomaly 60", kEarth, 6678, 0.7, 28.5, 40, 200, kMeanAnomaly, 60, 1},
    {"Earth e 0.7, pericentre time", kEarth, 6678, 0.7, 28.5, 40, 200, kPericentreTime, 2461300.1, 1},
    {"Earth e 0.7, node time", kEarth, 6678, 0.7, 28.5, 40, 300, kNodeTime, 2461300.3, 1},
    {"Sun e 0.2, true anomaly 130", kSun, 1.1, 0.2, 12, 40, 200, kTrueAnomaly, 130, 0},
    {"Sun e 0.2, mean anomaly 130", kSun, 1.1, 0.2, 12, 40, 200, kMeanAnomaly, 130, 0},
    {"Sun e 0.2, pericentre time", kSun, 1.1, 0.2, 12, 40, 200, kPericentreTime, 2461250.75, 1},
    {"Sun e 0.2, node time", kSun, 1.1, 0.2, 12, 40, 300, kNodeTime, 2461280.5, 0},
    {"Sun e 1, true anomaly 100", kSun, 0.8, 1.0, 140, 10, 300, kTrueAnomaly, 100, 1},
    {"Sun e 1, node time", kSun, 0.8, 1.0, 140, 10, 300, kNodeTime, 2461310.5, 1},
    {"Earth e 1.2, true anomaly 60", kEarth, 6678, 1.2, 51.6, 200, 300, kTrueAnomaly, 60, 1},
    {"Earth e 1.2, true anomaly -40", kEarth, 6678, 1.2, 51.6, 200, 300, kTrueAnomaly, -40, 0},
    {"Earth e 1.2, mean anomaly 20", kEarth, 6678, 1.2, 51.6, 200, 300, kMeanAnomaly, 20, 1},
    {"Earth e 1.2, pericentre time", kEarth, 6678, 1.2, 51.6, 200, 300, kPericentreTime, 2461300.0, 1},
    {"Earth e 1.2, node time", kEarth, 6678, 1.2, 51.6, 200, 300, kNodeTime, 2461300.2, 1},
};

class UserSpacecraftElement9 : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTestFolder("nx_craft_element9_");
        ASSERT_FALSE(folder.empty());
        layer.Init(&orbits, nullptr, nullptr);
        const std::string path = folder + "/user_Spacecraft.ctl";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const int32_t header = 4;
        out.write(reinterpret_cast<const char*>(&header), 4);
        for (size_t k = 0; k < std::size(kOrbits); ++k) {
            const SpacecraftDescription d = Record(kOrbits[k], int32_t(k + 1));
            out.write(reinterpret_cast<const char*>(&d), sizeof d);
        }
        out.close();
        layer.SetUserFile(path);
    }
    void TearDown() override
    {
        layer.CloseUserFile();
        std::filesystem::remove_all(folder);
    }
    static int32_t IdOf(size_t k) { return int32_t(USER_OBJECT_FLAG | uint32_t(k + 1)); }

    std::string folder;
    OrbitMap orbits;
    T_SpaceCraft layer;
};

}  // namespace

// Seen from the Earth's centre, the layer's place and the solution's agree within 1", at
// the epoch, 0.3 days and 3.7 days on (about the Sun: 92 and 300 days on).
TEST_F(UserSpacecraftElement9, EachKindOfTheNinthElementPlacesTheCraftOnItsOrbit)
{
    for (size_t k = 0; k < std::size(kOrbits); ++k) {
        const Orbit& o = kOrbits[k];
        SCOPED_TRACE(o.what);
        const std::vector<double> times = o.centralBody == kSun
                                              ? std::vector<double>{Epoch(), Epoch() + 92, Epoch() + 300}
                                              : std::vector<double>{Epoch(), Epoch() + 0.3, Epoch() + 3.7};
        for (const double t : times) {
            const int32_t day = int32_t(std::floor(t));
            double p[3], v[3], cp[3], cv[3], earth[3], earthV[3], ref[3];
            ASSERT_EQ(layer.IntegratePosition(IdOf(k), day, t - day, p, v, cp, cv), 1);
            ASSERT_EQ(PlanetEphemeris(day, t - day, 3, 2, earth, earthV), 1);
            Place(o, t, ref);
            double seen[3], expected[3];
            for (int i = 0; i < 3; ++i) {
                seen[i] = p[i] - earth[i];
                expected[i] = ref[i] + (o.centralBody == kEarth ? 0.0 : -earth[i]);
            }
            EXPECT_LT(Angle(seen, expected) / kArcsec, 1.0) << "at JD " << std::fixed << t;
        }
    }
}

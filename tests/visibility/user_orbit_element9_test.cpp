// The user's own asteroids and comets whose ninth element is a mean anomaly, a true
// anomaly, a time of perihelion or a time of the ascending node, in the running program
// (offscreen): the sky layers place each where a two-body solution written here puts
// it, on ellipses, a parabola and a hyperbola; the information window shows that place
// and, on its MOTION page, that mean anomaly.
#include "document/usercatalogue.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "objinfo/small/smalldialogs.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/two_body.h"
#include "tests/support/user_orbits.h"
#include <erfa.h>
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
// The Sun's mass in the units of Gauss's constant (AU^3 / day^2).
constexpr double kMu = 0.01720209895 * 0.01720209895;
constexpr int32_t kDay = 2461392;        // with the fraction: 2026 December 18, 0h
constexpr double kFraction = 0.5;
constexpr int32_t kEpochDay = 2461300;   // 92 days before
constexpr double kEpochFraction = 0.25;

using two_body::kMeanAnomaly;
using two_body::kNodeTime;
using two_body::kTrueAnomaly;
constexpr int kPerihelionTime = two_body::kPericentreTime;

// One orbit as the user types it (angles in degrees, times as Julian dates).
struct Orbit {
    const char* what;
    bool comet;
    double q, e;                 // perihelion distance (AU)
    double i, node, peri;
    int element9;
    double value;                // the ninth element: an angle in degrees, or a date
    int basePlane;               // 0 the ecliptic, 1 the equator (of J2000)
};

double Epoch() { return kEpochDay + kEpochFraction; }

// ---- the two-body solution (tests/support/two_body.h) -----------------------------------

two_body::Elements Elements(const Orbit& o)
{
    return {kMu, o.q, o.e, o.i, o.node, o.peri, o.element9, o.value, o.basePlane, Epoch()};
}

void Place(const Orbit& o, double t, double out[3]) { two_body::Place(Elements(o), t, out); }
double Rate(const Orbit& o) { return two_body::Rate(Elements(o)); }
double PerihelionTime(const Orbit& o) { return two_body::PericentreTime(Elements(o)); }

using two_body::Angle;

// ---- the records the editors write ------------------------------------------------------

UserAsteroidRecord AsteroidRecord(const Orbit& o, int32_t id)
{
    UserAsteroidRecord u{};
    std::snprintf(u.m_name, sizeof u.m_name, "Aster %d", int(id));
    u.m_id = id;
    u.m_basePlane = o.basePlane;
    u.m_equinox = 2;
    u.m_distanceCode = 1;
    u.m_anomalyCode = o.element9;
    u.m_distanceUnit = 2;
    u.m_timeScale = 1;
    u.m_epochDay = kEpochDay;
    u.m_epochFraction = kEpochFraction;
    u.m_distance = o.q;
    u.m_e = o.e;
    u.m_i = o.i * kDeg;
    u.m_node = o.node * kDeg;
    u.m_argPerihelion = o.peri * kDeg;
    u.m_perihelionTimeOrAnomaly = o.element9 == kMeanAnomaly || o.element9 == kTrueAnomaly ? o.value * kDeg : o.value;
    u.m_H = 10;
    u.m_diameter = 50;
    u.m_G = 0.15;
    return u;
}

UserCometRecord CometRecord(const Orbit& o, int32_t id)
{
    UserCometRecord u{};
    std::snprintf(u.m_name, sizeof u.m_name, "Comet %d", int(id));
    u.m_id = id;
    u.m_basePlane = o.basePlane;
    u.m_equinox = 2;
    u.m_distanceCode = 1;
    u.m_anomalyCode = o.element9;
    u.m_distanceUnit = 2;
    u.m_timeScale = 1;
    u.m_epochDay = kEpochDay;
    u.m_epochFraction = kEpochFraction;
    u.m_firstValidDay = kEpochDay - 2000;
    u.m_lastValidDay = kEpochDay + 2000;
    u.m_distance = o.q;
    u.m_e = o.e;
    u.m_i = o.i * kDeg;
    u.m_argPerihelion = o.peri * kDeg;
    u.m_node = o.node * kDeg;
    u.m_perihelionTimeOrAnomaly = o.element9 == kMeanAnomaly || o.element9 == kTrueAnomaly ? o.value * kDeg : o.value;
    u.m_H = 9;
    return u;
}

template <class Record>
std::string WriteRecords(const std::string& path, const std::vector<Record>& records)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::vector<char> header(kUserCatalogueHeaderSize, 0);
    out.write(header.data(), std::streamsize(header.size()));
    for (const Record& r : records)
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    return path;
}

// The orbits: each kind of the ninth element on an ellipse of e 0.3 and of e 0.99, a
// parabola and a hyperbola. The bodies are past their perihelion at the epoch (the
// descriptions the layers place them by keep a mean anomaly in single precision, which
// on the long ellipse holds sub-arcsecond places only for a small one), and their
// ascending node lies after the perihelion (argument of perihelion 300 degrees).
const Orbit kOrbits[] = {
    {"e 0.3, true anomaly 90", false, 1.54, 0.3, 12, 40, 200, kTrueAnomaly, 90, 1},
    {"e 0.3, true anomaly 250", false, 1.54, 0.3, 12, 40, 200, kTrueAnomaly, 250, 0},
    {"e 0.3, mean anomaly 60", false, 1.54, 0.3, 12, 40, 200, kMeanAnomaly, 60, 1},
    {"e 0.3, perihelion time", false, 1.54, 0.3, 12, 40, 200, kPerihelionTime, 2461250.75, 1},
    {"e 0.3, node time", false, 1.54, 0.3, 12, 40, 300, kNodeTime, 2461280.5, 1},
    {"e 0.99 asteroid, true anomaly 120", false, 0.5, 0.99, 25, 80, 300, kTrueAnomaly, 120, 1},
    {"e 0.99, true anomaly 120", true, 0.5, 0.99, 25, 80, 300, kTrueAnomaly, 120, 1},
    {"e 0.99, mean anomaly 0.3", true, 0.5, 0.99, 25, 80, 300, kMeanAnomaly, 0.3, 1},
    {"e 0.99, perihelion time", true, 0.5, 0.99, 25, 80, 300, kPerihelionTime, 2461270.5, 0},
    {"e 0.99, node time", true, 0.5, 0.99, 25, 80, 300, kNodeTime, 2461290.5, 1},
    {"e 1, true anomaly 100", true, 0.8, 1.0, 140, 10, 300, kTrueAnomaly, 100, 1},
    {"e 1, true anomaly -70", true, 0.8, 1.0, 140, 10, 300, kTrueAnomaly, -70, 0},
    {"e 1, mean anomaly 30", true, 0.8, 1.0, 140, 10, 300, kMeanAnomaly, 30, 1},
    {"e 1, perihelion time", true, 0.8, 1.0, 140, 10, 300, kPerihelionTime, 2461340.5, 1},
    {"e 1, node time", true, 0.8, 1.0, 140, 10, 300, kNodeTime, 2461310.5, 1},
    {"e 1.05, true anomaly 60", true, 1.2, 1.05, 70, 200, 300, kTrueAnomaly, 60, 1},
    {"e 1.05, true anomaly -40", true, 1.2, 1.05, 70, 200, 300, kTrueAnomaly, -40, 0},
    {"e 1.05, mean anomaly 20", true, 1.2, 1.05, 70, 200, 300, kMeanAnomaly, 20, 1},
    {"e 1.05, perihelion time", true, 1.2, 1.05, 70, 200, 300, kPerihelionTime, 2461400.5, 1},
    {"e 1.05, node time", true, 1.2, 1.05, 70, 200, 300, kNodeTime, 2461330.5, 1},
};

class UserOrbitElement9 : public infotest::InfoWindowFixture {
protected:
    UserOrbitElement9() : InfoWindowFixture("nx_user_element9_") {}
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "COM_SPH.DAT"))
            GTEST_SKIP() << "the data tree has not been built";
        InfoWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        FillScreenAndSetTime(kDay + kFraction);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
        comets = doc->m_pSky ? doc->m_pSky->GetCometsLayer() : nullptr;
        asteroids = doc->m_pSky ? doc->m_pSky->GetAsteroidsLayer() : nullptr;
        ASSERT_NE(comets, nullptr);
        ASSERT_NE(asteroids, nullptr);
        std::vector<UserAsteroidRecord> a;
        std::vector<UserCometRecord> c;
        for (size_t k = 0; k < std::size(kOrbits); ++k) {
            const int32_t id = int32_t(k + 1);
            if (kOrbits[k].comet)
                c.push_back(CometRecord(kOrbits[k], id));
            else
                a.push_back(AsteroidRecord(kOrbits[k], id));
        }
        asteroids->m_userFile = WriteRecords((base / "user_Asteroids.ctl").string(), a);
        comets->m_userFile = WriteRecords((base / "user_Comets.ctl").string(), c);
    }
    static int32_t IdOf(size_t k) { return int32_t(USER_OBJECT_FLAG | uint32_t(k + 1)); }
    // Where the layer places orbit k at (day, fraction), heliocentric on the J2000 equator.
    bool LayerPlace(size_t k, int32_t day, double fraction, double p[3])
    {
        double v[3];
        return (kOrbits[k].comet ? comets->IntegratePosition(IdOf(k), day, fraction, p, v)
                                 : asteroids->IntegratePosition(IdOf(k), day, fraction, p, v)) == 1;
    }

    T_Comets* comets = nullptr;
    T_Asteroids* asteroids = nullptr;
};

}  // namespace

// Seen from the Earth, the layer's place and the solution's agree within 1", at the
// epoch and 92 and 300 days on.
TEST_F(UserOrbitElement9, EachKindOfTheNinthElementPlacesTheBodyOnItsOrbit)
{
    for (size_t k = 0; k < std::size(kOrbits); ++k) {
        SCOPED_TRACE(kOrbits[k].what);
        for (const double t : {Epoch(), double(kDay) + kFraction, double(kDay) + kFraction + 208}) {
            const int32_t day = int32_t(std::floor(t));
            double p[3], ref[3], earth[3], earthV[3];
            ASSERT_TRUE(LayerPlace(k, day, t - day, p));
            Place(kOrbits[k], t, ref);
            ASSERT_EQ(PlanetEphemeris(day, t - day, 3, 2, earth, earthV), 1);
            double seen[3], expected[3];
            for (int i = 0; i < 3; ++i) {
                seen[i] = p[i] - earth[i];
                expected[i] = ref[i] - earth[i];
            }
            EXPECT_LT(Angle(seen, expected) / kArcsec, 1.0) << "at JD " << std::fixed << t;
        }
    }
}

// The information windows of a user asteroid and a user comet given by their true
// anomaly: the strip's apparent place (of the date's equator, light time taken) within
// what it shows and the aberration it leaves out, and the asteroid's MOTION page's mean
// anomaly to its tenth of a degree; the angles typed in whole degrees shown as typed.
TEST_F(UserOrbitElement9, TheWindowsShowThatPlaceAndMeanAnomaly)
{
    const double t = double(kDay) + kFraction;
    double tt1, tt2 = 0;
    tt1 = t;
    double R[3][3];
    eraPnm06a(tt1, tt2, R);
    for (const size_t k : {size_t(0), size_t(6), size_t(15)}) {
        const Orbit& o = kOrbits[k];
        SCOPED_TRACE(o.what);
        char statement[64];
        std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO %d %d;", o.comet ? OBJ_COMET : OBJ_ASTEROID,
                      int(IdOf(k)));
        CObjectInfoDialog* window = Unfold(statement);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_objectId, IdOf(k)) << statement;
        // The place the light left the body, from the Earth's centre.
        double earth[3], earthV[3], ref[3], d[3];
        ASSERT_EQ(PlanetEphemeris(kDay, kFraction, 3, 2, earth, earthV), 1);
        Place(o, t, ref);
        double tau = 0;
        for (int it = 0; it < 3; ++it) {
            Place(o, t - tau, ref);
            for (int i = 0; i < 3; ++i)
                d[i] = ref[i] - earth[i];
            tau = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 0.005775518331;
        }
        double ofDate[3];
        eraRxp(R, d, ofDate);
        double ra, dec;
        eraC2s(ofDate, &ra, &dec);
        ra = eraAnp(ra);
        int h = 0, m = 0, s = 0, dd = 0, dm = 0, ds = 0;
        ASSERT_EQ(std::sscanf(infotest::ItemText(window, 1019).c_str(), "%dh %dm %ds", &h, &m, &s), 3)
            << infotest::ItemText(window, 1019);
        const std::string decText = infotest::ItemText(window, 1020);
        ASSERT_EQ(std::sscanf(decText.c_str() + 1, "%d\xB0 %d' %d\"", &dd, &dm, &ds), 3) << decText;
        const double shownRa = (h * 3600 + m * 60 + s) * 15 * kArcsec;
        const double shownDec = (decText[0] == '-' ? -1 : 1) * (dd * 3600 + dm * 60 + ds) * kArcsec;
        EXPECT_NEAR(std::remainder(shownRa - ra, 2 * kHalfTurn) / kArcsec, 0, 45 / std::cos(dec))
            << infotest::ItemText(window, 1019);
        EXPECT_NEAR((shownDec - dec) / kArcsec, 0, 30) << decText;
        if (!o.comet) {
            auto* asteroid = dynamic_cast<CAsteroidInfoDialog*>(window);
            ASSERT_NE(asteroid, nullptr);
            ASSERT_NE(asteroid->m_pMotionPage, nullptr);
            const double M = std::remainder(Rate(o) * (t - PerihelionTime(o)), 2 * kHalfTurn);
            char expected[16];
            std::snprintf(expected, sizeof expected, "%.1f\xB0", (M < 0 ? M + 2 * kHalfTurn : M) / kDeg);
            EXPECT_EQ(infotest::ItemText(asteroid->m_pMotionPage, 1999), expected);
        }
        CloseInfoWindow();
    }
    // Angles typed in whole degrees on the J2000 ecliptic, as the MOTION page gives them.
    {
        const size_t k = 1;
        char statement[64];
        std::snprintf(statement, sizeof statement, "LOAD DIALOG INFO %d %d;", OBJ_ASTEROID, int(IdOf(k)));
        auto* asteroid = dynamic_cast<CAsteroidInfoDialog*>(Unfold(statement));
        ASSERT_NE(asteroid, nullptr);
        ASSERT_NE(asteroid->m_pMotionPage, nullptr);
        EXPECT_EQ(infotest::ItemText(asteroid->m_pMotionPage, 1998), "12\xB0" "00'");
        EXPECT_EQ(infotest::ItemText(asteroid->m_pMotionPage, 1996), "40\xB0" "00'");
        EXPECT_EQ(infotest::ItemText(asteroid->m_pMotionPage, 1997), "200\xB0" "00'");
        CloseInfoWindow();
    }
}

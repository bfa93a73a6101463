// Recomputation of the derived state and the projection set-up.
#include "cmd_fixture.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "framework/vecmath.h"
#include <erfa.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <utility>

using namespace cmdtest;

namespace {
constexpr double kDeg = M_PI / 180;
constexpr double kAuKm = 149597870.66;

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// An observer on the Earth at the given place, time running from 2000-01-01 12h TT.
void PlaceOnEarth(CmdDoc& f, double lonDeg, double latDeg)
{
    f.doc.SetPositionOwner(6, 2, 1);
    f.doc.SetPositionType(0);
    f.doc.SetPositionValue(lonDeg * kDeg, latDeg * kDeg, 0, 0);
    g_TrailCommand = 1;
    f.doc.Refresh(nullptr, 0, nullptr);
}
}  // namespace

TEST(Recompute, SurfaceOffset)
{
    struct Case {
        int body;
        double lat, lon, h, x, y, z;  // km
    } cases[] = {
        {3, 0, 0, 0, 6378.137, 0, 0},
        {3, 90 * kDeg, 0, 0, 0, 0, 6356.752},
        {3, 0, 90 * kDeg, 100, 0, 6478.137, 0},
        {3, -90 * kDeg, 0, 10, 0, 0, -6366.752},
        {10, 0, 180 * kDeg, 0, -1737.4, 0, 0},  // no flattening for other bodies
    };
    for (const Case& c : cases) {
        double p[3];
        SurfaceOffset(c.body, c.lat, c.lon, c.h, p);
        const double r = GetPlanetRadius(c.body - 1) / 1737.4;
        const double scale = c.body == 10 ? r : 1;  // the Moon's radius as the library has it
        EXPECT_NEAR(p[0] * kAuKm, c.x * scale, 0.5) << c.body << " " << c.lat;
        EXPECT_NEAR(p[1] * kAuKm, c.y * scale, 0.5);
        EXPECT_NEAR(p[2] * kAuKm, c.z * scale, 0.5);
    }
}

TEST(Recompute, EarthSurfaceObserverSitsAtItsPlace)
{
    CmdDoc f;
    PlaceOnEarth(f, 10, 45);
    // The observer's offset from the Earth's centre is the surface offset, turned into
    // the equator: its declination is the geocentric latitude of the place (the latitude
    // is the angle of the ellipsoid's normal, as the horizon takes it: 45 degrees there
    // are 44.8076 at the centre) and its right ascension the local sidereal time.
    double p[3];
    SurfaceOffset(3, 45 * kDeg, 10 * kDeg, 0, p);
    EXPECT_NEAR(Length(f.doc.m_relativeState), Length(p), 1e-15);
    const double dec = std::asin(f.doc.m_relativeState[2] / Length(f.doc.m_relativeState));
    EXPECT_NEAR(dec, 44.8076 * kDeg, 0.001 * kDeg);
    EXPECT_NEAR(Length(p) * kAuKm, 6367.489, 0.01);  // the ellipsoid's radius there
    const double ra = std::atan2(f.doc.m_relativeState[1], f.doc.m_relativeState[0]);
    const double lst = siderial_time(0, f.doc.m_jd, f.doc.m_dayFraction) + 10 * kDeg;
    EXPECT_NEAR(std::remainder(ra - lst, 2 * M_PI), 0, 0.02 * kDeg);
    // The observer is the Earth's position plus that offset.
    double earth[3], vel[3];
    PlanetEphemeris(f.doc.m_jd, f.doc.m_dayFraction, 11, 2, earth, vel);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(f.doc.m_view.m_observerState[i], -earth[i] + f.doc.m_relativeState[i], 1e-15);
    EXPECT_EQ(g_SurfaceBody, 2);
    // The view matrix is the direction matrix times the reduction matrix.
    const Matrix3 v = Matrix3Mul(Matrix3FromArray(&f.doc.m_view.m_directionMatrix[0][0]),
                                 Matrix3FromArray(&f.doc.m_view.m_reductionMatrix[0][0]));
    EXPECT_NEAR(v.m22, f.doc.m_view.m_viewMatrix[2][2], 1e-15);
}

TEST(Recompute, DirectionTypesAsTimeRuns)
{
    // Type 0 keeps azimuth and altitude.
    {
        CmdDoc f;
        f.doc.SetDirectionType(0);
        PlaceOnEarth(f, 10, 45);
        f.doc.SetDirectionAzmAlt(1.0, 0.5);
        f.doc.Refresh(nullptr, 0, nullptr);
        const double ra0 = f.doc.m_directionLon;
        for (int i = 0; i < 3; ++i) {
            f.doc.MoveTimeForward();
            f.doc.Refresh(nullptr, 0, nullptr);
        }
        double az, alt;
        f.doc.GetDirectionAzmAlt(az, alt);
        EXPECT_NEAR(az, 1.0, 1e-9);
        EXPECT_NEAR(alt, 0.5, 1e-9);
        // Three hours later the sky has turned by about 45 degrees.
        EXPECT_NEAR(std::remainder(f.doc.m_directionLon - ra0, 2 * M_PI), 45.1 * kDeg, 0.2 * kDeg);
    }
    // Type 1 keeps right ascension and declination; the horizon angles change.
    {
        CmdDoc f;
        PlaceOnEarth(f, 10, 45);
        f.doc.SetDirectionRaDec(2.0, 0.3);
        f.doc.Refresh(nullptr, 0, nullptr);
        const double az0 = f.doc.m_azimuth, alt0 = f.doc.m_altitude;
        for (int i = 0; i < 3; ++i) {
            f.doc.MoveTimeForward();
            f.doc.Refresh(nullptr, 0, nullptr);
        }
        EXPECT_DOUBLE_EQ(f.doc.m_directionLon, 2.0);
        EXPECT_DOUBLE_EQ(f.doc.m_directionLat, 0.3);
        EXPECT_GT(std::fabs(f.doc.m_azimuth - az0) + std::fabs(f.doc.m_altitude - alt0), 0.1);
        double az, alt;
        f.doc.GetDirectionAzmAlt(az, alt);
        double ra, dec;
        double h[9], b[9];
        mtrans(&f.doc.m_view.m_horizonMatrix[0][0], h);
        mtrans(&f.doc.m_view.m_bodyFrameMatrix[0][0], b);
        // The direction angles are of the equator of the view time: the horizon frames
        // alone turn them back.
        FromAzmToRA(0, h, b, &f.doc.m_view.m_reductionMatrix[0][0], az, alt, &ra, &dec);
        EXPECT_NEAR(ra, 2.0, 1e-9);
        EXPECT_NEAR(dec, 0.3, 1e-9);
        // And they are where the view looks: the axis of the view against the horizon
        // (north, west, zenith) has that azimuth and altitude.
        const double* axis = f.doc.m_view.m_horizonDirectionMatrix[2];
        EXPECT_NEAR(std::remainder(std::atan2(-axis[1], axis[0]) - az, 2 * M_PI), 0, 1e-9);
        EXPECT_NEAR(std::asin(axis[2]), alt, 1e-9);
    }
}

TEST(Recompute, AHorizonFixedDirectionIsRecordedOnlyWhenItChanges)
{
    CmdDoc f;
    CCommandHistory& h = f.History();
    f.doc.SetDirectionType(0);
    PlaceOnEarth(f, 10, 45);
    auto statements = [&](const char* word) {
        const std::string g = f.CurrentGroup();
        size_t n = 0;
        for (size_t at = g.find(word); at != std::string::npos; at = g.find(word, at + 1))
            ++n;
        return n;
    };
    // A real change is one statement, and the refresh that follows adds none.
    f.doc.SetDirectionAzmAlt(1.0, 0.5);
    f.doc.Refresh(nullptr, 0, nullptr);
    EXPECT_EQ(statements("AZM_ALT"), 1u);
    const int groups = h.GetSize();
    // Recomputing keeps the azimuth and altitude and records nothing.
    for (int i = 0; i < 3; ++i)
        f.doc.RecomputeState();
    EXPECT_EQ(h.GetSize(), groups);
    EXPECT_EQ(h.m_groupOpen, 0);
    // Undone, the change can be redone after the view was recomputed.
    h.Undo(&f.doc);
    f.Idle();
    ASSERT_TRUE(h.CanRedo());
    for (int i = 0; i < 3; ++i)
        f.doc.RecomputeState();
    EXPECT_TRUE(h.CanRedo());
    h.Redo(&f.doc);
    f.Idle();
    // The statement keeps six decimals.
    EXPECT_NEAR(f.doc.m_azimuth, 1.0, 1e-6);
    EXPECT_NEAR(f.doc.m_altitude, 0.5, 1e-6);
}

TEST(Recompute, TheMoonAsOwner)
{
    CmdDoc f;
    f.doc.SetPositionOwner(6, 9, 1);
    f.doc.SetPositionType(2);
    f.doc.SetPositionValue(0.3, 0.2, 0.01, 0);
    g_TrailCommand = 1;
    f.doc.Refresh(nullptr, 0, nullptr);
    double moon[3], mv[3], sun[3], sv[3], earth[3], ev[3];
    PlanetEphemeris(f.doc.m_jd, f.doc.m_dayFraction, 10, 2, moon, mv);
    PlanetEphemeris(f.doc.m_jd, f.doc.m_dayFraction, 11, 2, sun, sv);
    PlanetEphemeris(f.doc.m_jd, f.doc.m_dayFraction, 3, 1, earth, ev);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f.doc.m_ownerState[i], moon[i] - sun[i], 1e-15);
        EXPECT_NEAR(f.doc.m_ownerState[3 + i], mv[i] - sv[i], 1e-15);
        // Its orbit is taken about the Earth.
        EXPECT_NEAR(f.doc.m_ownerOrbitVel[i], mv[i] - sv[i] - ev[i], 1e-15);
    }
    const double km = Length(f.doc.m_ownerOrbitPos) * kAuKm;
    EXPECT_GT(km, 356000);
    EXPECT_LT(km, 407000);
    EXPECT_NEAR(Length(f.doc.m_ownerOrbitVel) * kAuKm / 86400, 1.0, 0.1);  // about 1 km/s
    // The observer sits 0.01 AU from the Moon at the angles given in the orbit frame.
    EXPECT_NEAR(Length(f.doc.m_relativeState), 0.01, 1e-15);
    EXPECT_EQ(g_SurfaceBody, -1);
    // The Moon's orbit plane frame is built with the Earth's gravity.
    EXPECT_EQ(OrbitPlaneGravityBody(6, 9), 2);
    double frame[3][3];
    f.doc.ComputeOrbitPlaneFrame(f.doc.m_ownerOrbitPos, f.doc.m_ownerOrbitVel, frame);
    double n[3];
    vprod(f.doc.m_ownerOrbitPos, f.doc.m_ownerOrbitVel, n);
    EXPECT_NEAR(svprod(frame[2], n) / Length(n), 1.0, 1e-12);
    EXPECT_NEAR(svprod(frame[0], frame[2]), 0.0, 1e-12);
}

TEST(Recompute, OrbitPlaneGravityBodies)
{
    struct Case {
        int type, index, body;
    } cases[] = {{0, 0, 10}, {3, 5, 10}, {4, 1, 10}, {6, 2, 10}, {6, 9, 2},  {6, 11, 3}, {6, 20, 4},
                 {6, 35, 5}, {6, 42, 6}, {6, 44, 7}, {6, 45, 8}, {5, 3, 10}, {7, 0, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(OrbitPlaneGravityBody(c.type, c.index), c.body) << c.type << " " << c.index;
    // An owner without gravity of its own still gets a proper frame.
    CmdDoc f;
    f.doc.m_positionOwner[0] = 7;
    const double r[3] = {1, 0, 0}, v[3] = {0, 0.0172, 0.001};
    double frame[3][3];
    f.doc.ComputeOrbitPlaneFrame(r, v, frame);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Length(frame[i]), 1.0, 1e-12);
    const double zero[3] = {0, 0, 0};
    f.doc.ComputeOrbitPlaneFrame(zero, v, frame);
    EXPECT_DOUBLE_EQ(frame[1][1], 1.0);
}

TEST(Recompute, HeliocentricObserverKeepsItsAim)
{
    CmdDoc f;
    f.doc.SetPositionType(3);
    f.doc.SetPositionValue(1.0, 0.2, 1.5, 0);
    f.doc.SetDirectionType(0);
    f.doc.SetDirectionRaDec(0.5, 0.1);
    g_TrailCommand = 1;
    f.doc.Refresh(nullptr, 0, nullptr);
    // Aim fixed in the frame of the Sun direction and the observer x (0, 0, 1).
    const double lon = f.doc.m_directionLon, lat = f.doc.m_directionLat;
    f.doc.SetPositionValue(1.3, 0.2, 1.5, 0);
    f.doc.m_recomputeAim = 0;
    f.doc.Refresh(nullptr, 0, nullptr);
    // The observer moved by 0.3 rad around the ecliptic pole: the view turned with it.
    EXPECT_GT(std::fabs(std::remainder(f.doc.m_directionLon - lon, 2 * M_PI)), 0.2);
    (void)lat;
}

TEST(Recompute, SetupProjection)
{
    SkyViewState s{};
    s.m_fieldOfView = 0.6457718232379;
    SetupProjectionState(s, 1920, 1080, 1920, 1080);
    const double d = 0.5 * std::sqrt(1920.0 * 1920 + 1080.0 * 1080);
    EXPECT_EQ(s.m_fixedUnit, 32767);
    EXPECT_DOUBLE_EQ(s.m_halfScreenDiagonal, d);
    EXPECT_DOUBLE_EQ(s.m_projectionScale, d / std::tan(0.6457718232379 / 2));
    EXPECT_DOUBLE_EQ(s.m_visibilityLimit, (std::cos(0.6457718232379) + 1) * 32767);
    EXPECT_DOUBLE_EQ(s.m_cosFieldOfView, std::cos(0.6457718232379));
    EXPECT_NEAR(s.m_windowFieldOfView, 0.6457718232379, 1e-15);
    EXPECT_EQ(s.m_screenSize[0], 1920);
    EXPECT_EQ(s.m_viewCenter[0], 0);
    // Half the screen: the same angular scale, a smaller window field.
    SkyViewState h = s;
    SetupProjectionState(h, 960, 540, 1920, 1080);
    EXPECT_DOUBLE_EQ(h.m_projectionScale, s.m_projectionScale);
    EXPECT_LT(h.m_windowFieldOfView, s.m_windowFieldOfView);
    EXPECT_NEAR(std::tan(h.m_windowFieldOfView / 2), std::tan(s.m_fieldOfView / 2) / 2, 1e-12);
    // The document's set-up also names the body under a surface observer.
    CmdDoc f;
    PlaceOnEarth(f, 0, 0);
    g_SurfaceBody = 99;
    f.doc.SetupProjection(f.doc.m_view, 800, 600);
    EXPECT_EQ(g_SurfaceBody, 2);
    f.doc.SetPositionType(3);
    f.doc.SetupProjection(f.doc.m_view, 800, 600);
    EXPECT_EQ(g_SurfaceBody, -1);
}

TEST(Recompute, FramesKeepTheirValuesOutsideTheTimeRange)
{
    CmdDoc f;
    PlaceOnEarth(f, 0, 0);
    double before[3][3];
    std::memcpy(before, f.doc.m_view.m_reductionMatrix, sizeof before);
    f.doc.m_jd = 5800000;
    f.doc.UpdateFrameMatrices();
    EXPECT_EQ(std::memcmp(before, f.doc.m_view.m_reductionMatrix, sizeof before), 0);
}

TEST(Recompute, StepsInTheOwnersOrbitFrameTurnByTheStep)
{
    CmdDoc f;
    f.doc.SetPositionOwner(6, 9, 1);
    f.doc.SetPositionType(2);
    f.doc.SetPositionValue(0.3, 0.2, 0.01, 0);
    f.doc.SetPositionCoordSys(6);
    f.doc.SetPositionStep(0.1);
    g_TrailCommand = 1;
    f.doc.Refresh(nullptr, 0, nullptr);
    for (int kind = 0; kind < 4; ++kind) {
        const Vector3 before = Vector3Normalize(Vector3{f.doc.m_relativeState[0], f.doc.m_relativeState[1],
                                                        f.doc.m_relativeState[2]});
        f.doc.MovePosition(kind);
        const Vector3 after = DirectionInFrame(Vector3{f.doc.m_ownerOrbitPos[0], f.doc.m_ownerOrbitPos[1], f.doc.m_ownerOrbitPos[2]},
                                               Vector3{f.doc.m_ownerOrbitVel[0], f.doc.m_ownerOrbitVel[1], f.doc.m_ownerOrbitVel[2]},
                                               1.0, f.doc.m_positionValue[0], f.doc.m_positionValue[1]);
        EXPECT_NEAR(std::acos(Vector3Dot(before, after)), 0.1, 1e-6) << kind;
        EXPECT_NEAR(f.doc.m_positionValue[2], 0.01, 1e-15);
        f.doc.Refresh(nullptr, 0, nullptr);
    }
}

// The Moon and the Sun seen from places on the Earth and above it, against a reference
// built with ERFA alone: the place (geodetic latitude and height on the program's
// ellipsoid, eraGd2gce) turned from the terrestrial frame into the celestial one by
// eraC2t06a at the document's time (its UT from the program's ET - UT, no polar motion).
// Both take the program's own geocentric places of the bodies, so that the observer's
// place is what is compared. A second off is 1.9 km at the Moon's distance.
TEST(Recompute, TopocentricPlacesAgreeWithErfaOnTheGroundAndAboveIt)
{
    constexpr double kArcsec = M_PI / 180 / 3600;
    const double aKm = GetPlanetRadius(2), flattening = 0.0033528131778969;
    const struct Moment {
        int year, month, day, hour;  // UT
    } moments[] = {{2011, 3, 19, 18}, {2031, 9, 2, 4}, {1968, 12, 24, 10}};
    const struct Case {
        const char* name;
        double lonDeg, latDeg, heightKm;
        int positionType;   // 0 on the ground (up to some 19 km), 1 above a place as it turns
    } cases[] = {
        {"London", -0.1278, 51.5074, 0, 0},
        {"19,130 km above London", -0.1278, 51.5074, 19130, 1},
        {"Mauna Kea", -155.4681, 19.8207, 4.2, 0},
        {"Santiago, 400 km up", -70.67, -33.45, 400, 1},
        {"Tromso, 36,000 km up", 18.96, 69.65, 36000, 1},
    };
    for (const Moment& m : moments)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(m.year));
            CmdDoc f;
            int32_t day;
            double fraction;
            DateToJulianDay(day, fraction, m.year, m.month, m.day, m.hour, 0, 0);
            f.doc.SetTimeValue(day, fraction, 0);
            f.doc.SetPositionOwner(6, 2, 1);
            f.doc.SetPositionType(c.positionType);
            f.doc.SetPositionValue(c.lonDeg * kDeg, c.latDeg * kDeg, c.heightKm / kAuKm, 0);
            g_TrailCommand = 1;
            f.doc.Refresh(nullptr, 0, nullptr);
            const int32_t jd = f.doc.m_jd;
            const double fr = f.doc.m_dayFraction;
            // ERFA's observer in the celestial frame, AU.
            double itrs[3], rc2t[3][3], gcrs[3];
            ASSERT_EQ(eraGd2gce(aKm, flattening, c.lonDeg * kDeg, c.latDeg * kDeg, c.heightKm, itrs), 0);
            eraC2t06a(jd, fr, jd, fr - ET_UT(jd, fr) / 86400, 0, 0, rc2t);
            eraTrxp(rc2t, itrs, gcrs);
            // The program's observer from the Earth's centre; the Earth from the Sun is
            // the Sun from the Earth negated.
            double moon[3], sun[3], vel[3];
            ASSERT_TRUE(PlanetEphemeris(jd, fr, 10, 2, moon, vel));
            ASSERT_TRUE(PlanetEphemeris(jd, fr, 11, 2, sun, vel));
            double observer[3];
            for (int i = 0; i < 3; ++i)
                observer[i] = f.doc.m_view.m_observerState[i] + sun[i];
            for (const auto& [body, geocentric] : {std::pair{"the Moon", moon}, std::pair{"the Sun", sun}}) {
                double ours[3], theirs[3];
                for (int i = 0; i < 3; ++i) {
                    ours[i] = geocentric[i] - observer[i];
                    theirs[i] = geocentric[i] - gcrs[i] / kAuKm;
                }
                EXPECT_LT(eraSepp(ours, theirs), 1 * kArcsec)
                    << body << " is " << eraSepp(ours, theirs) / kArcsec << "\" off";
            }
        }
}

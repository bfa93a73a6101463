// The user's own asteroids and comets read from the user catalogue files the editor
// writes (app/usercatalogue.h), in the frames and element forms the editor offers, and
// the orbit record of the selected asteroid.
#include "document/usercatalogue.h"
#include "asteroids_fixture.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "framework/settingsblocks.h"
#include "globe/globe_records.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/smallbody_user.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace asteroidsfx;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kArcsec = kDeg / 3600.0;
constexpr int32_t kEpochDay = 2459800;
constexpr double kEpochFraction = 0.5;

double Angle(const Vector3& a, const Vector3& b)
{
    return std::atan2(std::sqrt(Vector3Dot(Vector3Cross(a, b), Vector3Cross(a, b))), Vector3Dot(a, b));
}

template <class Record>
void WriteUserFile(const std::string& path, const std::vector<Record>& records)
{
    std::vector<uint8_t> bytes(kUserCatalogueHeaderSize, 0);
    for (const Record& r : records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + sizeof r);
    }
    WriteFile(path, bytes);
}

// A user asteroid with Ceres's elements as the fixture's description holds them
// (ecliptic J2000, semi-major axis, mean anomaly at the epoch).
UserAsteroidRecord CeresAsUser(const AsteroidDescription& d, int32_t id)
{
    UserAsteroidRecord u{};
    std::strncpy(u.m_name, "My Ceres", sizeof u.m_name);
    u.m_id = id;
    u.m_basePlane = 0;
    u.m_equinox = 2;
    u.m_distanceCode = 0;
    u.m_anomalyCode = 1;
    u.m_epochDay = d.epochDay;
    u.m_epochFraction = d.epochFraction;
    u.m_distance = d.size;
    u.m_e = d.e;
    u.m_i = d.i;
    u.m_node = d.node;
    u.m_argPerihelion = d.peri;
    u.m_perihelionTimeOrAnomaly = d.m0;
    u.m_H = 3.33;
    u.m_diameter = 939.4;
    u.m_G = 0.12;
    return u;
}

DisplaySettings UserSelected(int32_t id)
{
    DisplaySettings s{};
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_asteroidGroups[0] = 1;
    s.m_asteroidDiameterRange[1] = -100.0f;  // no catalogue asteroid passes
    s.m_showSelectedAsteroid = 1;
    s.m_selectedAsteroidMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_selectedAsteroidLabel = 1;
    s.m_selectedAsteroid.SetInt32(int32_t(USER_OBJECT_FLAG | uint32_t(id)));
    return s;
}

const AsteroidsBlock& Block(const DisplaySettings& s) { return *SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn); }

int32_t g_missingType = 0;
int g_missingCalls = 0;
void Missing(int32_t type, const void*)
{
    g_missingType = type;
    ++g_missingCalls;
}

}  // namespace

// The frames of the editor: the B1950 ecliptic is carried onto the J2000 equator by
// precession (its equinox lies at J2000 longitude +0.70 degrees, 50 years of general
// precession, and its pole within half an arcminute of J2000's ecliptic pole); the
// equators need precession alone; J2000 frames are the usual ones.
TEST(UserSmallBodies, FramesOfTheEquinoxesAndBasePlanes)
{
    T_Asteroids layer;
    const Matrix3 eclToEqu = layer.m_eclToEqu;
    const Vector3 pole2000 = Matrix3MulVector(eclToEqu, {0, 0, 1});
    const Vector3 x2000 = Matrix3MulVector(eclToEqu, {1, 0, 0});
    const Vector3 y2000 = Matrix3MulVector(eclToEqu, {0, 1, 0});

    const Matrix3 b1950 = UserFrameToEquatorJ2000(0, 0);
    const Vector3 pole1950 = Matrix3MulVector(b1950, {0, 0, 1});
    EXPECT_LT(Angle(pole1950, pole2000), 30 * kArcsec);
    const Vector3 x1950 = Matrix3MulVector(b1950, {1, 0, 0});
    const double longitude = std::atan2(Vector3Dot(x1950, y2000), Vector3Dot(x1950, x2000));
    EXPECT_NEAR(longitude / kDeg, 0.6985, 0.002);

    // J2000: the ecliptic as the layers take it, the equator unchanged.
    const Matrix3 ecl2000 = UserFrameToEquatorJ2000(0, 2), equ2000 = UserFrameToEquatorJ2000(1, 2);
    double a[9], b[9], c[9];
    Matrix3ToArray(ecl2000, a);
    Matrix3ToArray(eclToEqu, b);
    Matrix3ToArray(equ2000, c);
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-6);
        EXPECT_NEAR(c[k], k % 4 == 0 ? 1.0 : 0.0, 1e-6);
    }
    // The equator of JD 2442413.478429 (1975): precession of 25 years along the equator.
    const Vector3 x1975 = Matrix3MulVector(UserFrameToEquatorJ2000(1, 1), {1, 0, 0});
    EXPECT_NEAR(std::atan2(x1975.y, x1975.x) / kDeg, 0.3204, 0.002);
}

// A user asteroid given as the catalogue's Ceres is where the catalogue puts Ceres, in
// every form the editor writes it: semi-major axis or perihelion distance, mean
// anomaly or time of perihelion, ecliptic or equator; its label, magnitude and slope
// are the user's own.
TEST(UserSmallBodies, UserAsteroidIsPlacedAsTheSameOrbitInTheCatalogue)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Asteroids layer;
    AsteroidDescription ceres;
    ASSERT_EQ(layer.GetDescription(kCeres, &ceres), 1);
    const int32_t t = kEpochDay + 365;
    double expected[3], expectedV[3];
    ASSERT_EQ(layer.IntegratePosition(kCeres, t, kEpochFraction, expected, expectedV), 1);

    std::vector<UserAsteroidRecord> records;
    records.push_back(CeresAsUser(ceres, 7));
    // q and the time of perihelion.
    UserAsteroidRecord q = CeresAsUser(ceres, 8);
    const double a = ceres.size, e = ceres.e;
    const double n = std::sqrt(GetPlanetGravity(10) / (a * a * a));
    q.m_distanceCode = 1;
    q.m_distance = a * (1 - e);
    q.m_anomalyCode = 0;
    q.m_perihelionTimeOrAnomaly = double(ceres.epochDay) + ceres.epochFraction - double(ceres.m0) / n;
    records.push_back(q);
    // The same orbit on the J2000 equator: the orbit's node, inclination and perihelion
    // from its pole and perihelion direction turned onto the equator.
    UserAsteroidRecord eq = CeresAsUser(ceres, 9);
    {
        const double ci = std::cos(ceres.i), si = std::sin(ceres.i);
        const double cn = std::cos(ceres.node), sn = std::sin(ceres.node);
        const double cp = std::cos(ceres.peri), sp = std::sin(ceres.peri);
        const Vector3 pole = Matrix3MulVector(layer.m_eclToEqu, {si * sn, -si * cn, ci});
        const Vector3 P = Matrix3MulVector(
            layer.m_eclToEqu, {cp * cn - sp * sn * ci, cp * sn + sp * cn * ci, sp * si});
        const double i2 = std::acos(pole.z);
        const double node2 = std::atan2(pole.x, -pole.y);
        const Vector3 N{std::cos(node2), std::sin(node2), 0};
        const double peri2 = std::atan2(Vector3Dot(Vector3Cross(N, P), pole), Vector3Dot(N, P));
        eq.m_basePlane = 1;
        eq.m_i = i2;
        eq.m_node = node2;
        eq.m_argPerihelion = peri2;
    }
    records.push_back(eq);
    const std::string file = cat.dir.string() + "/user_Asteroids.ctl";
    WriteUserFile(file, records);
    layer.m_userFile = file;

    for (int32_t id : {7, 8, 9}) {
        SCOPED_TRACE(id);
        T_Asteroids user;
        user.m_userFile = file;
        double p[3], v[3];
        ASSERT_EQ(user.IntegratePosition(int32_t(USER_OBJECT_FLAG | uint32_t(id)), t, kEpochFraction, p, v), 1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], expected[k], 2e-6);
            EXPECT_NEAR(v[k], expectedV[k], 1e-8);
        }
        AsteroidDescription d;
        ASSERT_EQ(user.GetDescription(int32_t(USER_OBJECT_FLAG | uint32_t(id)), &d), 1);
        EXPECT_STREQ(d.name, "My Ceres");
        EXPECT_EQ(decltype(d.word)(d.word), id);
        EXPECT_EQ(decltype(d.group)(d.group), kAsteroidNoGroup);
        EXPECT_FLOAT_EQ(d.H, 3.33f);
        EXPECT_FLOAT_EQ(d.G, 0.12f);
        EXPECT_LT(float(d.albedo), 0.0f);
    }

    // In a frame: the user asteroid's item carries its id and name, and in icon mode its
    // magnitude is the user's H as it stands.
    const DisplaySettings s = UserSelected(7);
    double dir[3];
    double earth[3], ev[3];
    PlanetEphemeris(t, kEpochFraction, 3, 2, earth, ev);
    for (int k = 0; k < 3; ++k)
        dir[k] = expected[k] - earth[k];
    SkyViewState view = EarthView(t, kEpochFraction, dir, 0.5, 200, 200);
    ViewScope scope(&view);
    RasterInfo raster;
    raster.width = raster.height = 200;
    SkyItemArray items;
    layer.Draw(&raster, Block(s), &items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(uint32_t(items[0].m_index), USER_OBJECT_FLAG | 7u);
    EXPECT_EQ(items[0].m_visible, 1);
    EXPECT_EQ(items[0].m_name, "My Ceres");
    EXPECT_NEAR(items[0].m_magnitude, 3.33, 1e-6);
    EXPECT_NEAR(items[0].m_x, 100, 1.0);
    EXPECT_NEAR(items[0].m_y, 100, 1.0);
}

// A selected user body missing from its file is told to the program once per request
// (which switches "show selected" off); a missing file fails quietly.
TEST(UserSmallBodies, MissingUserBodiesAndFiles)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    auto* saved = T_IntegratedSmallBodyLayer::s_userBodyMissing;
    T_IntegratedSmallBodyLayer::s_userBodyMissing = Missing;
    g_missingCalls = 0;

    T_Asteroids asteroids;
    T_Comets comets;
    asteroids.m_userFile = (cat.dir / "none.ctl").string();
    comets.m_userFile = asteroids.m_userFile;
    AsteroidDescription ad;
    CometDescription cd;
    EXPECT_EQ(asteroids.GetDescription(int32_t(USER_OBJECT_FLAG | 3u), &ad), 0);
    EXPECT_EQ(comets.GetDescription(int32_t(USER_OBJECT_FLAG | 3u), &cd), 0);
    EXPECT_EQ(g_missingCalls, 0);

    AsteroidDescription ceres;
    ASSERT_EQ(asteroids.GetDescription(kCeres, &ceres), 1);
    asteroids.m_userFile = (cat.dir / "user_Asteroids.ctl").string();
    WriteUserFile(asteroids.m_userFile, std::vector<UserAsteroidRecord>{CeresAsUser(ceres, 7)});
    // A file cut inside its only record holds no record.
    comets.m_userFile = (cat.dir / "user_Comets.ctl").string();
    WriteFile(comets.m_userFile, std::vector<uint8_t>(kUserCatalogueHeaderSize + kUserCometRecordSize - 1, 0));
    EXPECT_EQ(asteroids.GetDescription(int32_t(USER_OBJECT_FLAG | 4u), &ad), 0);
    EXPECT_EQ(g_missingType, OBJ_ASTEROID);
    EXPECT_EQ(comets.GetDescription(int32_t(USER_OBJECT_FLAG), &cd), 0);
    EXPECT_EQ(g_missingType, OBJ_COMET);
    EXPECT_EQ(g_missingCalls, 2);
    EXPECT_EQ(asteroids.GetDescription(int32_t(USER_OBJECT_FLAG | 7u), &ad), 1);
    EXPECT_EQ(g_missingCalls, 2);
    T_IntegratedSmallBodyLayer::s_userBodyMissing = saved;
}

// A user comet: its H (description offset 209) gives its magnitude, its validity
// interval bounds the clock, its elements (perihelion distance and time, on the J2000
// ecliptic) put it at perihelion at the time of perihelion, and its orbit goes into the
// scene's orbit map.
TEST(UserSmallBodies, UserCometMagnitudeIntervalAndPerihelion)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    UserCometRecord u{};
    std::strncpy(u.m_name, "Visitor", sizeof u.m_name);
    u.m_id = 2;
    u.m_basePlane = 0;
    u.m_equinox = 2;
    u.m_distanceCode = 1;
    u.m_anomalyCode = 0;
    u.m_epochDay = 2460000;
    u.m_epochFraction = 0.5;
    u.m_firstValidDay = 2459900;
    u.m_lastValidDay = 2460100;
    u.m_distance = 0.5;
    u.m_e = 0.9;
    u.m_i = 0.3;
    u.m_argPerihelion = 1.0;
    u.m_node = 2.0;
    u.m_perihelionTimeOrAnomaly = 2460010.25;
    u.m_H = 7.5;
    const std::string file = cat.dir.string() + "/user_Comets.ctl";
    WriteUserFile(file, std::vector<UserCometRecord>{u});
    // A frame needs a comet catalogue: one far comet of one element set.
    {
        SmallBodyElements far{};
        far.q = 40.0;
        far.e = 0.1;
        far.epochDay = 2451545;
        SmallBodyElementRecord rec = ElementRecordFromElements(far);
        rec.group = CometKindOfRecord(rec);
        std::vector<uint8_t> bytes(kSmallBodyRecordSize);
        EncodeSmallBodyRecord(rec, bytes.data());
        WriteFile(cat.dir.string() + "/COM_SPH.DAT", bytes);
        CometNameEntry entry{};
        std::strcpy(entry.name, "Far");
        bytes.assign(kCometNameEntrySize, 0);
        EncodeCometNameEntry(entry, bytes.data());
        WriteFile(cat.dir.string() + "/FCOMNAM.IDX", bytes);
        WriteFile(cat.dir.string() + "/COM_DIDX.DAT", std::vector<uint8_t>(kCometDesignationSize, 0));
    }

    T_Comets comets;
    OrbitMap orbits;
    comets.Init(&orbits, nullptr, nullptr);
    comets.m_userFile = file;
    const int32_t id = int32_t(USER_OBJECT_FLAG | 2u);
    CometDescription d;
    ASSERT_EQ(comets.GetDescription(id, &d), 1);
    EXPECT_FLOAT_EQ(d.H, 7.5f);
    EXPECT_EQ(d.word, -1);
    EXPECT_STREQ(d.name, "Visitor");
    EXPECT_STREQ(d.designation, "");
    EXPECT_STREQ(comets.CurrentName(), "Visitor");
    EXPECT_NEAR(d.size, 0.5 / (1 - 0.9), 1e-5);

    double p[3], v[3];
    ASSERT_EQ(comets.IntegratePosition(id, 2460010, 0.25, p, v), 1);
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    EXPECT_NEAR(r, 0.5, 1e-6);
    EXPECT_NEAR(p[0] * v[0] + p[1] * v[1] + p[2] * v[2], 0.0, 1e-7);

    // The interval of the user comet bounds the clock.
    CometsBlock s{};
    s.m_cometsOn = 1;
    int32_t jd = 2460099;
    double fraction = 0.5, step = 2.0;
    int16_t activity = 1;
    EXPECT_EQ(comets.LimitTimeStep(s, &jd, &fraction, &step, &activity), 0);
    EXPECT_NEAR(double(jd) + fraction, 2460098.0, 1e-9);

    // In image mode the item's magnitude is H + 5 log10(delta r), H from offset 209.
    DisplaySettings ds{};
    ds.m_cometsOn = 1;
    ds.m_showSelectedComet = 1;
    ds.m_selectedCometMode = int16_t(SmallBodyDisplayMode::Image);
    ds.m_selectedComet.SetInt32(id);
    ds.m_selectedCometOrbit = 1;
    double earth[3], ev[3], dir[3];
    PlanetEphemeris(2460010, 0.25, 3, 2, earth, ev);
    for (int k = 0; k < 3; ++k)
        dir[k] = p[k] - earth[k];
    SkyViewState view = EarthView(2460010, 0.25, dir, 0.5, 200, 200);
    ViewScope scope(&view);
    RasterInfo raster;
    raster.width = raster.height = 200;
    SkyItemArray items;
    comets.Draw(&raster, *SettingsBlockView<CometsBlock>(&ds.m_cometsOn), &items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_index, id);
    EXPECT_EQ(items[0].m_name, "Visitor");
    const double delta = items[0].m_distance;
    EXPECT_NEAR(items[0].m_magnitude, 7.5 + 5 * std::log10(delta * r), 1e-3);
    // Its orbit under 30000 + its id (wrapping): the conic of its elements, no radius.
    ASSERT_EQ(orbits.size(), 1u);
    ASSERT_EQ(orbits.count(30000u + uint32_t(id)), 1u);
    const OrbitRecord& o = orbits[30000u + uint32_t(id)].m_record;
    EXPECT_NEAR(o.eccentricity, 0.9, 1e-6);
    EXPECT_NEAR(o.semiLatusRectum / 149597870.66, 0.5 * 1.9, 1e-6);
    EXPECT_NEAR(o.trueAnomaly, 0.0, 1e-5);
    EXPECT_EQ(o.bodyRadius, 0.0);
}

// The selected asteroid with its orbit switch on leaves its orbit in the scene's map
// under 40000 + its index: the conic of its own elements, its distance from the Sun and
// its radius.
TEST(SmallBodyOrbits, SelectedAsteroidLeavesItsOrbitRecord)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    OrbitMap orbits;
    T_Asteroids layer;
    layer.Init(&orbits, nullptr, nullptr);
    DisplaySettings s{};
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_asteroidDiameterRange[1] = 10000.0f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
    s.m_showSelectedAsteroid = 1;
    s.m_selectedAsteroid.SetCatalogueIndex(kVesta);
    SkyViewState view = EarthView(kEpochDay, kEpochFraction, std::array<double, 3>{1, 0, 0}.data(), 0.5, 80, 60);
    ViewScope scope(&view);
    RasterInfo raster;
    raster.width = 80;
    raster.height = 60;
    SkyItemArray items;
    layer.Draw(&raster, Block(s), &items);
    EXPECT_TRUE(orbits.empty());
    s.m_selectedAsteroidOrbit = 1;
    layer.Draw(&raster, Block(s), &items);
    ASSERT_EQ(orbits.size(), 1u);
    ASSERT_EQ(orbits.count(40000u + kVesta), 1u);
    const OrbitRecord& o = orbits[40000u + kVesta].m_record;
    AsteroidDescription vesta;
    ASSERT_EQ(layer.GetDescription(kVesta, &vesta), 1);
    double p[3], v[3];
    ASSERT_EQ(layer.IntegratePosition(kVesta, kEpochDay, kEpochFraction, p, v), 1);
    EXPECT_NEAR(o.eccentricity, vesta.e, 1e-5);
    EXPECT_NEAR(o.semiLatusRectum, vesta.size * (1 - vesta.e * vesta.e) * 149597870.66, 1000.0);
    EXPECT_NEAR(o.orbitRadius, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * 149597870.66, 10.0);
    EXPECT_NEAR(o.bodyRadius, (525.4 + 0.01) / 2, 0.01);
    EXPECT_NEAR(o.viewWidth, 1.0, 1e-12);
    EXPECT_EQ(o.magnification, 1);
    // The observer's distance from the Sun, and from the body (light time taken off).
    const double* obs = view.m_observerState;
    EXPECT_NEAR(o.centreDistance / 149597870.66, std::sqrt(obs[0] * obs[0] + obs[1] * obs[1] + obs[2] * obs[2]),
                1e-5);
    const double d[3] = {p[0] - obs[0], p[1] - obs[1], p[2] - obs[2]};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(o.occluderDistance / 149597870.66, dl, 1e-4);
}

// The spacecraft catalogue builder and the spacecraft layer over the files it writes:
// the transfer conics against a direct numerical two-body propagation, the mission
// list's errors, reading descriptions with every index checked, placing a craft by its
// segments (against the planets it meets and against the integrator), stepping the
// segment as the clock crosses an encounter, and the frame step's item.
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/smallbody_integration.h"
#include "sky/solarsystem.h"
#include "sky/spacecraft.h"
#include "tools/lib/spacecraft_build.h"
#include "asteroids_fixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using asteroidsfx::Folder;
using asteroidsfx::Resolve;
using asteroidsfx::WriteFile;

// Voyager 2 as the mission list gives it, a craft without trajectory, and a made-up
// escape from Jupiter (a hyperbola about the planet).
const char* kMissions = R"(# test list
craft 2 Voyager 2
at 1977-08-20 14:29 Earth
at 1979-07-09 22:29 Jupiter
at 1981-08-26 03:24 Saturn
at 1986-01-24 17:59 Uranus
until 1988-01-01

craft 9 Second
at 2000-01-01 00:00 Earth
at 2001-06-01 00:00 Mars
)";

// Positions of the craft records in UO_Desc.dat, counted from 0, not mission numbers: Voyager 2 is
// mission 2 but index 0. The first two follow the order of kMissions, the last two the order in
// which BuildFiles appends its records, so changing either order means changing this list.
enum { kVoyager2 = 0, kSecond = 1, kNoTrajectory = 2, kEscape = 3 };

// The hour is a decimal number, so minutes are passed as a fraction: 22:29 is given as 22 + 29 /
// 60.0.
double Jd(int y, int m, int d, double h = 0)
{
    int32_t day;
    double fraction;
    return DateToJulianDay(day, fraction, y, m, d, h, 0, 0);
}

// Rounds down, so the fraction is at least 0 and below 1. A Julian day starts at noon, so a
// midnight such as 2451600.5 becomes day 2451600 and fraction 0.5.
void Split(double jd, int32_t& day, double& fraction)
{
    day = int32_t(std::floor(jd));
    fraction = jd - day;
}

double Distance(const double a[3], const double b[3]) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

constexpr double kEscapeStart = 2451600.5;

// A segment made by hand, since a mission list would have to produce a planet-centred conic by way
// of the builder. With q = 0.002 AU and e = 1.8 the semi-major axis is 0.002 / 0.8 = 0.0025 AU.
// One test also rewrites this segment into an ellipse about the Sun.
TrajectorySegment EscapeFromJupiter()
{
    TrajectorySegment s;
    std::snprintf(s.name, sizeof s.name, "Escape");
    s.kind = kTrajectoryAboutPlanet;
    // Must equal the mission number given to the "Escape" craft record in BuildFiles, because this
    // number ties a segment to its craft.
    s.mission = 12;
    s.centralBody = 5;  // Jupiter + 1
    s.basePlane = 1;
    s.distanceCode = 1;
    s.anomalyCode = 1;
    s.equinox = 2451545.0;
    s.validFrom = kEscapeStart;
    s.validTo = s.validFrom + 30;
    s.distance = 0.002;  // q, AU
    s.e = 1.8;
    s.i = 20;
    s.node = 40;
    s.peri = 60;
    s.anomaly = 0.5;
    // The epoch is the start of validity, so the anomaly above holds for that moment. This has to
    // come after validFrom is set.
    Split(s.validFrom, s.epochDay, s.epochFraction);
    s.optionI = 1;
    // Switches on all nine perturbers, Jupiter at index 4 among them, which the escape test looks
    // for once the integration is about the Sun.
    for (int b = 0; b <= 8; ++b)
        s.perturbers[b] = 1;
    return s;
}

// The files written into a folder of the test's own that CATALOGS: resolves to.
class SpacecraftFiles_ : public ::testing::Test {
protected:
    // The files of the test list, a craft without trajectory and the escape (its own
    // mission).
    virtual void BuildFiles()
    {
        std::vector<SpacecraftMission> missions;
        std::string why;
        ASSERT_TRUE(ParseSpacecraftMissions(kMissions, missions, &why)) << why;
        ASSERT_TRUE(BuildSpacecraftFiles(missions, files, &why)) << why;
        // The records below are encoded one by one and added behind the builder's bytes. The
        // escape's segment must stay the last one in the file: one test overwrites the last
        // segment record, and another expects the file to end right after it.
        uint8_t rec[kSpacecraftMissionRecordSize];
        EncodeMissionRecord("Nothing", -1, rec);
        files.missions.insert(files.missions.end(), rec, rec + sizeof rec);
        EncodeMissionRecord("Escape", 12, rec);
        files.missions.insert(files.missions.end(), rec, rec + sizeof rec);
        uint8_t raw[kTrajectorySegmentRecordSize];
        EncodeTrajectorySegment(EscapeFromJupiter(), raw);
        files.segments.insert(files.segments.end(), raw, raw + sizeof raw);
    }
    void SetUp() override
    {
        BuildFiles();
        // A failed ASSERT inside BuildFiles returns from that function alone, so SetUp has to look
        // for it itself and stop before writing half-built files.
        if (HasFatalFailure())
            return;
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process reuse the name, as TearDown removes the folder after each.
        dir = std::filesystem::temp_directory_path() / ("nx_spacecraft_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        Folder() = dir.string();
        // The folder must exist and Folder() must name it before this call, and the resolver must
        // be in place before the layer opens a catalogue below.
        Write();
        FW_SetMediaResolver(&Resolve);
        record = InitIntegration();
        layer.Init(&orbits, &space, record);
        // Zero leaves every option off, so a test starts with places from the elements
        // (m_spacecraftPreciseOrbit is 0) and with label, orbit and path off. The lines after it
        // select segment 0 of Voyager 2.
        std::memset(&block, 0, sizeof block);
        block.m_spacecraftOn = 1;
        block.m_selectedSpacecraft.SetCatalogueIndex(kVoyager2);
        block.m_selectedSpacecraftIndex = 0;
        block.m_selectedSpacecraftMode = 1;
        // There is no raster and no item list here, so nothing is to be drawn. The tests change
        // fields of the block afterwards and the layer sees them without another call, which is
        // why the block has to outlive its use by the layer.
        layer.ComputePositions(nullptr, &block, nullptr);  // binds the block
        // The hook is a plain function pointer, so the lambda cannot capture the fixture and
        // writes to the static list of Shown(). That list outlives a test and is therefore emptied
        // here.
        T_SpaceCraft::s_showMessage = [](unsigned id) { Shown().push_back(id); };
        Shown().clear();
    }
    void TearDown() override
    {
        // The message hook and the media resolver are global and would otherwise stay set for the
        // next test. The layer's files are closed before their folder is deleted, and the error
        // code overload keeps a failed deletion from throwing.
        T_SpaceCraft::s_showMessage = nullptr;
        layer.CloseUserFile();
        FW_SetMediaResolver(nullptr);
        IntegrationShuts(record);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Puts the bytes held in `files` on disk. A test that edits those bytes calls this again to
    // let the layer read them; the layer closes its files first, so it does not go on reading the
    // old contents.
    void Write()
    {
        layer.CloseUserFile();
        WriteFile(Folder() + "/UO_Desc.dat", files.missions);
        WriteFile(Folder() + "/UOO_Desc.dat", files.segments);
    }
    // A static inside the function, so that the captureless message hook can reach it.
    static std::vector<unsigned>& Shown()
    {
        static std::vector<unsigned> ids;
        return ids;
    }
    // Heliocentric place of the selected craft at a Julian date (elements or
    // integration as the block says).
    bool Place(int32_t id, double jd, double p[3], double* central = nullptr)
    {
        int32_t day;
        double fraction, v[3], cp[3], cv[3];
        Split(jd, day, fraction);
        // The segment is not an argument: the layer takes it from m_selectedSpacecraftIndex in the
        // block, so a test sets that first. The velocities are dropped; the place of the central
        // body is handed on when the caller asks for it.
        const bool ok = layer.IntegratePosition(id, day, fraction, p, v, cp, cv) != 0;
        if (central)
            std::memcpy(central, cp, sizeof cp);
        return ok;
    }

    // The file contents in memory, kept after writing so that a test can cut or patch records and
    // call Write again.
    SpacecraftFiles files;
    std::filesystem::path dir;
    // Obtained from InitIntegration in SetUp and given back through IntegrationShuts in TearDown.
    // The layer works on this same record, so tests read the state of the integration from it.
    IntegrationRecord* record = nullptr;
    OrbitMap orbits;
    SearchSpace space;
    T_SpaceCraft layer;
    SpacecraftBlock block;
};

}  // namespace

// ------------------------------------------------------------------ builder

namespace {
// A direct two-body propagation (fourth-order Runge-Kutta, fixed steps): nothing of
// the Kepler solver or the transfer solver is used.
void Propagate(double r[3], double v[3], double mu, double days, int steps)
{
    // The attraction of the centre is mu / d² towards it; dividing the vector x by d³ gives both
    // size and direction.
    auto accel = [mu](const double x[3], double a[3]) {
        const double d = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        for (int k = 0; k < 3; ++k)
            a[k] = -mu * x[k] / (d * d * d);
    };
    // With 40000 steps the 690-day case moves about 25 minutes at a time and the 11600-day case
    // about 7 hours, which is fine enough for the tolerances used below.
    const double h = days / steps;
    for (int n = 0; n < steps; ++n) {
        double k1r[3], k1v[3], k2r[3], k2v[3], k3r[3], k3v[3], k4r[3], k4v[3], x[3];
        accel(r, k1v);
        // The comma matters: k1r[k] is set before x[k] uses it. Stages two and three are both
        // evaluated half a step ahead, each from the slopes of the stage before.
        for (int k = 0; k < 3; ++k) k1r[k] = v[k], x[k] = r[k] + 0.5 * h * k1r[k];
        accel(x, k2v);
        for (int k = 0; k < 3; ++k) k2r[k] = v[k] + 0.5 * h * k1v[k], x[k] = r[k] + 0.5 * h * k2r[k];
        accel(x, k3v);
        // The fourth stage is taken at the end of the step, hence the full h and not half of it.
        for (int k = 0; k < 3; ++k) k3r[k] = v[k] + 0.5 * h * k2v[k], x[k] = r[k] + h * k3r[k];
        accel(x, k4v);
        for (int k = 0; k < 3; ++k) k4r[k] = v[k] + h * k3v[k];
        // The state changes only after all four stages are known, since each of them starts from
        // the old r and v. The weights 1, 2, 2, 1 add up to 6.
        for (int k = 0; k < 3; ++k) {
            r[k] += h / 6.0 * (k1r[k] + 2 * k2r[k] + 2 * k3r[k] + k4r[k]);
            v[k] += h / 6.0 * (k1v[k] + 2 * k2v[k] + 2 * k3v[k] + k4v[k]);
        }
    }
}
}  // namespace

TEST(SpacecraftTransfer, ConicsReachTheirEndUnderADirectTwoBodyPropagation)
{
    // Body code 10 is the Sun. Lengths are in AU and times in days throughout this test, so mu is
    // used in those units as well.
    const double mu = GetPlanetGravity(10);
    struct Case {
        const char* what;
        double r1[3], r2[3], days;
    } cases[] = {
        {"Earth to Jupiter, ellipse", {0.9, -0.45, 0.0}, {-3.0, 4.2, 0.05}, 690},
        {"Jupiter to Saturn, hyperbola", {-3.0, 4.2, 0.05}, {-9.1, -3.0, 0.3}, 780},
        {"out to 120 AU over decades", {-9.1, -3.0, 0.3}, {-20.0, -95.0, 70.0}, 11600},
        {"nearly opposite, inclined", {1.0, 0.0, 0.0}, {-5.0, 0.3, 0.4}, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double v1[3], v2[3];
        ASSERT_TRUE(SolveTransfer(c.r1, c.r2, c.days, mu, v1, v2));
        // Propagate overwrites its state, so it works on copies; c.r1 and v1 are needed again for
        // the elements. Starting from the solved v1, the craft must arrive at r2 with the solved
        // v2.
        double r[3] = {c.r1[0], c.r1[1], c.r1[2]}, v[3] = {v1[0], v1[1], v1[2]};
        Propagate(r, v, mu, c.days, 40000);
        // The tolerance grows with the distance from the Sun: about 6e-7 AU at Jupiter's 5.2 AU
        // and about 1.2e-5 AU at 120 AU.
        EXPECT_LT(Distance(r, c.r2), 1e-7 * (1.0 + std::hypot(c.r2[0], c.r2[1], c.r2[2])));
        EXPECT_LT(Distance(v, v2), 1e-9);
        // The elements of the start state, run through the Kepler solver, land there too.
        ConicElements el;
        ASSERT_TRUE(ElementsFromState(c.r1, v1, mu, el));
        // The size field depends on the conic: the semi-major axis q / (1 - e) for an ellipse, but
        // q itself for a hyperbola. The mean motion is left at 0 until a is known. The epoch
        // 2450000 is arbitrary, as only the days elapsed since it count.
        OrbitElements oe{el.e < 1 ? el.q / (1 - el.e) : el.q, el.e, el.i, el.node, el.peri, 0, el.m, 2450000, 0.0};
        // A hyperbola stores q, so its semi-major axis is recovered here as q / (e - 1), a
        // positive number as the mean motion needs.
        const double a = el.e < 1 ? oe.size : oe.size / (el.e - 1);
        oe.n = std::sqrt(mu / (a * a * a));
        double p[3], pv[3];
        PositionFromElements(2, mu, 2450000 + int32_t(c.days), c.days - std::floor(c.days), oe, p, pv);
        EXPECT_LT(Distance(p, c.r2), 1e-7 * (1.0 + std::hypot(c.r2[0], c.r2[1], c.r2[2])));
    }
    // These two points and the Sun lie on one line, so their cross product is zero and any plane
    // through that line would do. The nearly opposite case above still has a plane and must be
    // solved. A flight time of zero is refused too.
    const double same[3] = {1, 0, 0}, opposite[3] = {-2, 0, 0};
    double v1[3], v2[3];
    EXPECT_FALSE(SolveTransfer(same, opposite, 300, mu, v1, v2)) << "the plane is not defined";
    EXPECT_FALSE(SolveTransfer(same, cases[0].r2, 0, mu, v1, v2));
}

namespace {

// Gaspra and Ida as the asteroid list gives them (elements at MJD 59800).
const char* kMetAsteroids =
    R"js({"fields":["full_name","neo","H","G","diameter","extent","albedo","rot_per","orbit_id","epoch_mjd","e","a",)js"
    R"js("q","i","om","w","ma","per_y","moid","class"],"data":[)js"
    R"js(["   243 Ida (A884 SB)", "N", "9.99", null, "32", "59.8x25.4x18.6", "0.262", "4.634", "JPL 166", "59800", )js"
    R"js(".04397066678782387", "2.8619044888575", "2.73606464019937", "1.129768727945822", "323.6224657717711", )js"
    R"js("113.8412892442983", "123.927745640679", "4.8416222927784", "1.75242", "MBA"],)js"
    R"js(["   951 Gaspra (A916 OJ)", "N", "11.49", null, "12.2", "18.2x10.5x8.9", "0.246", "7.042", "JPL 139", "59800", )js"
    R"js(".1734265965197229", "2.209467595190084", "1.826287150035651", "4.105636586546742", "253.0083953912441", )js"
    R"js("129.7638004657113", "53.19576041324409", "3.28427607728477", ".833076", "MBA"]]})js";

// The shipped mission list, its asteroids placed.
std::vector<SpacecraftMission> ShippedMissions()
{
    // The checks in this function are EXPECT and not ASSERT because it returns a value, and a
    // fatal check can only be used in a function returning void.
    std::ifstream in(std::string(NX_TEST_DATA) + "/../../data/spacecraft/missions.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SpacecraftMission> m;
    std::string why;
    EXPECT_TRUE(ParseSpacecraftMissions(text.str(), m, &why)) << why;
    // Has to come before the files are built: BuildSpacecraftFiles refuses a list with an asteroid
    // encounter that has no place yet.
    EXPECT_TRUE(PlaceAsteroidEncounters(m, kMetAsteroids, &why)) << why;
    return m;
}

}  // namespace

TEST(SpacecraftMissionList, RefusesWhatCannotBeBuilt)
{
    // The reason is searched for inside the message, so a row holds just the telling part of it,
    // and the rest of the wording may change freely.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"ship 1 X\n", "unknown keyword"},
        {"at 1977-08-20 14:29 Earth\n", "before any"},
        {"craft 1 X\nat 1977-08-20 14:29 Earth\nat 1977-08-20 14:29 Mars\n", "times must rise"},
        {"craft 1 X\nat 1977-08-20 14:29 Vulcan\n", "a planet, \"asteroid\""},
        {"craft 1 X\nat 1977-13-20 14:29 Earth\n", "date"},
        {"craft 1 X\nat 1977-08-20 14:29 point 25 0 1\n", "point"},
        {"craft 40000 X\n", "mission number"},
        {"craft 1 \n", "name"},
        {"craft 1 X\nat 1977-08-20 14:29 Earth\nuntil 1980-01-01\nat 1981-01-01 00:00 Mars\n", "follow"},
        {"craft 1 X\nat 1977-08-20 14:29 asteroid x\n", "asteroid <number>"},
        {"craft 1 X\nat 1977-08-20 14:29 Jupiter 5000 orbit 20\n", "orbit apocentre"},
        {"craft 1 X\nat 1977-08-20 14:29 Jupiter 5000 orbit apocentre 4000\n", "beyond its pericentre"},
        {"craft 1 X\nat 1977-08-20 14:29 Jupiter -1\n", "0 km or more"},
        {"craft 1 X\nat 1977-08-20 14:29 Earth\nat 1979-08-20 14:29 Jupiter 9e4 orbit period 200\n", "needs"},
        {"craft 1 X\nat 1977-08-20 14:29 Earth\nat 1979-08-20 14:29 Jupiter 9e4 orbit period 200\n"
         "at 1980-01-01 00:00 Saturn\n",
         "orbit insertion"},
        {"craft 1 X\nat 1977-08-20 14:29 correction\nat 1977-09-20 14:29 Earth\n", "follows a place"},
    };
    for (const Case& c : cases) {
        std::vector<SpacecraftMission> m;
        std::string why;
        EXPECT_FALSE(ParseSpacecraftMissions(c.text, m, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
    }
    // Lists that parse but make no files.
    std::string sixteen = "craft 1 X\n";
    // The loop runs from 0 to 16 and so writes 17 events, one a year from 1980 to 1996. These make
    // 16 segments, one more than a mission may have. The single event in the table below makes 0
    // segments, the other side of the limit.
    for (int k = 0; k <= 16; ++k)
        sixteen += "at " + std::to_string(1980 + k) + "-01-01 00:00 " + (k % 2 ? "Mars" : "Earth") + "\n";
    // Each line of these lists is well formed, so the parser accepts them. What is wrong shows
    // only when a mission or the list is taken as a whole, and BuildSpacecraftFiles reports it.
    // The last one fails because PlaceAsteroidEncounters was not called.
    struct Built {
        std::string text;
        const char* reason;
    } built[] = {
        {"craft 1 X\nat 1977-08-20 14:29 Earth\n", "1 to 15 segments"},
        {sixteen, "1 to 15 segments"},
        {"craft 1 X\nat 1977-08-20 14:29 Earth\nat 1979-07-09 22:29 Jupiter\n"
         "craft 1 Y\nat 1977-08-20 14:29 Earth\nat 1979-07-09 22:29 Jupiter\n",
         "used twice"},
        {"craft 1 X\nat 1990-01-01 00:00 Earth\nat 1991-01-01 00:00 asteroid 951 1600\n", "has no place"},
    };
    for (const Built& b : built) {
        std::vector<SpacecraftMission> m;
        SpacecraftFiles f;
        std::string why;
        ASSERT_TRUE(ParseSpacecraftMissions(b.text, m, &why)) << why;
        EXPECT_FALSE(BuildSpacecraftFiles(m, f, &why));
        EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    }
    std::vector<SpacecraftMission> m;
    std::string why;
    // The asteroid table of this test holds 243 and 951 and no number 4, so the list parses but
    // the encounter cannot be placed.
    ASSERT_TRUE(ParseSpacecraftMissions("craft 1 X\nat 1990-01-01 00:00 Earth\nat 1991-01-01 00:00 asteroid 4 1\n", m,
                                        &why));
    EXPECT_FALSE(PlaceAsteroidEncounters(m, kMetAsteroids, &why));
    EXPECT_NE(why.find("asteroid 4 is not in the list"), std::string::npos) << why;
}


TEST(SpacecraftMissionList, TheShippedListBuildsChainedMissions)
{
    const std::vector<SpacecraftMission> m = ShippedMissions();
    ASSERT_EQ(m.size(), 8u);
    SpacecraftFiles f;
    std::string why;
    std::vector<std::string> flybys;
    ASSERT_TRUE(BuildSpacecraftFiles(m, f, &why, &flybys)) << why;
    EXPECT_EQ(f.missions.size(), m.size() * kSpacecraftMissionRecordSize);
    // Neighbouring events are joined by one segment, and an orbit insertion at the last event adds
    // one for the orbit. Four events give 3 segments, or 4 if the craft ends in orbit.
    size_t legs = 0;
    for (const SpacecraftMission& x : m)
        legs += x.events.size() - 1 + (x.events.back().orbitApocentreKm > 0 ? 1 : 0);
    EXPECT_EQ(f.segments.size(), legs * kTrajectorySegmentRecordSize);
    // An unpowered flyby leaves the speed relative to the planet as it was: the conics
    // keep it to 0.3 km/s but where the flown path changed between the flybys in ways
    // they leave out (Pioneer 11's leg across the solar system, Cassini's deep-space
    // manoeuvre between its Venus flybys).
    int flybysChecked = 0;
    for (const std::string& line : flybys) {
        char craft[40] = {};
        int event = 0;
        double in = 0, out = 0;
        // The width 39 leaves room for the closing zero in craft[40]. All four values must be
        // read, so a changed line format fails here and is not passed over.
        ASSERT_EQ(std::sscanf(line.c_str(), "%39[^,], event %d: %lf km/s in, %lf km/s out", craft, &event, &in, &out), 4)
            << line;
        if (std::string(craft) == "Pioneer 11" || (std::string(craft) == "Cassini" && event <= 3))
            continue;
        EXPECT_NEAR(in, out, 0.3) << line;
        ++flybysChecked;
    }
    // An exact count shows that the exclusions above did not swallow more lines than intended. It
    // has to be adapted when flybys are added to the list or taken from it.
    EXPECT_EQ(flybysChecked, 15);
    // A second build gives the same bytes.
    SpacecraftFiles again;
    ASSERT_TRUE(BuildSpacecraftFiles(m, again, &why));
    EXPECT_EQ(again.segments, f.segments);
}

// ------------------------------------------------------------------ layer

TEST_F(SpacecraftFiles_, DescriptionsComeOnlyFromRecordsThatExist)
{
    SpacecraftDescription d;
    // The name does two jobs: for a row that is found it is the expected craft name, for the
    // others it tells in the trace why nothing may be found. Segments count from 0 within a craft,
    // so Voyager 2 with four encounters has 0 to 2.
    struct Case {
        int32_t id;
        int16_t segment;
        bool found;
        const char* name;
    } cases[] = {
        {kVoyager2, 0, true, "Voyager 2"},
        {kVoyager2, 2, true, "Voyager 2"},
        {kVoyager2, 3, false, "the next record is another mission's"},
        {kVoyager2, -1, false, "no segment"},
        {kSecond, 0, true, "Second"},
        {kSecond, 1, false, "the next record is another mission's"},
        {kNoTrajectory, 0, false, "negative mission number"},
        {kEscape, 0, true, "Escape"},
        {kEscape, 1, false, "past the end of the segment file"},
        {kEscape + 1, 0, false, "past the end of the craft file"},
        {-5, 0, false, "user id without a user file"},
    };
    // Names a file that does not exist, so the id -5, which counts as a user craft, has nothing to
    // be read from.
    layer.SetUserFile(Folder() + "/none.ctl");
    for (const Case& c : cases) {
        block.m_selectedSpacecraftIndex = c.segment;
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.segment) + " " + c.name);
        ASSERT_EQ(layer.GetDescription(c.id, &d), c.found ? 1 : 0);
        if (c.found) {
            EXPECT_STREQ(d.name, c.name);
        }
    }
    // The last of three segments, so there is a previous one and no next one. The id in the
    // description is the mission number 2, not the catalogue index 0.
    block.m_selectedSpacecraftIndex = 2;
    ASSERT_TRUE(layer.GetDescription(kVoyager2, &d));
    EXPECT_EQ(int(d.id), 2);
    EXPECT_EQ(int(d.hasPrevious), 1);
    EXPECT_EQ(int(d.hasNext), 0);
    EXPECT_EQ(int(d.centralBody), 10);
    EXPECT_EQ(double(d.magnitudeClass), 0.0);
    EXPECT_NEAR(d.validTo, Jd(1988, 1, 1), 1e-3) << "the last segment runs to its \"until\"";

    // A craft file cut inside its last record, and a missing segment file.
    block.m_selectedSpacecraftIndex = 0;
    // Ten bytes less leave the last record, the Escape craft, incomplete. It must be refused as a
    // whole while the complete records before it stay readable.
    files.missions.resize(files.missions.size() - 10);
    Write();
    EXPECT_FALSE(layer.GetDescription(kEscape, &d));
    EXPECT_TRUE(layer.GetDescription(kVoyager2, &d));
    // The craft record of Voyager 2 is still there, but without the segment file there is no
    // trajectory to describe, so the call must fail and not return half a description.
    layer.CloseUserFile();
    std::filesystem::remove(Folder() + "/UOO_Desc.dat");
    EXPECT_FALSE(layer.GetDescription(kVoyager2, &d));
}

TEST_F(SpacecraftFiles_, EachSegmentMeetsThePlanetsAtTheEncounters)
{
    // Jupiter and Saturn appear twice, as the end of one segment and as the start of the next, so
    // the table also shows that neighbouring segments join. The limit of 1e-5 AU is about 1500 km.
    struct Case {
        int16_t segment;
        double jd;
        int planet;  // library code
    } cases[] = {
        {0, Jd(1977, 8, 20, 14 + 29 / 60.0), 3}, {0, Jd(1979, 7, 9, 22 + 29 / 60.0), 5},
        {1, Jd(1979, 7, 9, 22 + 29 / 60.0), 5},  {1, Jd(1981, 8, 26, 3 + 24 / 60.0), 6},
        {2, Jd(1981, 8, 26, 3 + 24 / 60.0), 6},  {2, Jd(1986, 1, 24, 17 + 59 / 60.0), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        block.m_selectedSpacecraftIndex = c.segment;
        double p[3], central[3], planet[3], pv[3];
        ASSERT_TRUE(Place(kVoyager2, c.jd, p, central));
        int32_t day;
        double fraction;
        Split(c.jd, day, fraction);
        PlanetEphemeris(day, fraction, c.planet, 2, planet, pv);
        EXPECT_LT(Distance(p, planet), 1e-5);
        EXPECT_EQ(central[0], 0.0) << "about the Sun";
    }
    char name[100];
    EXPECT_TRUE(layer.GetCurrentName(name));
    EXPECT_STREQ(name, "Voyager 2");
    EXPECT_TRUE(GetObjectName(OBJ_SPACECRAFT, kVoyager2, name, sizeof name));
    EXPECT_STREQ(name, "Voyager 2");
    EXPECT_EQ(layer.GetReferenceBody(), 10);
    // The index starts at a value other than the expected 10, so a call that returns true without
    // filling it in is noticed.
    int32_t type = 7, index = 0;
    EXPECT_TRUE(GetCentralBody(type, index));
    EXPECT_EQ(type, OBJ_BODY);
    EXPECT_EQ(index, 10);
}

TEST_F(SpacecraftFiles_, ElementsAgreeWithTheTwoBodyIntegration)
{
    // Kepler's equation on the segment's elements against the integrator without
    // perturbers, inside the Jupiter-Saturn leg, forward and then back.
    block.m_selectedSpacecraftIndex = 1;
    // The order is deliberate: from 1980 on to 1981 and then back to 1979, so the integrator has
    // to run in both directions. All three dates lie inside the leg of segment 1.
    for (double jd : {Jd(1980, 1, 1), Jd(1981, 1, 1), Jd(1979, 9, 1)}) {
        block.m_spacecraftPreciseOrbit = 0;
        double kepler[3], integrated[3];
        ASSERT_TRUE(Place(kVoyager2, jd, kepler));
        block.m_spacecraftPreciseOrbit = 1;
        // The craft is selected for integration once, with 1 for no perturbers. The later dates
        // carry on from the state reached before and do not start afresh. Comparing the doubles is
        // exact because both come from the same Jd call.
        if (jd == Jd(1980, 1, 1)) {
            ASSERT_TRUE(layer.SelectForIntegration(kVoyager2, 1));
        }
        ASSERT_TRUE(Place(kVoyager2, jd, integrated));
        EXPECT_LT(Distance(kepler, integrated), 1e-7) << std::fixed << jd;
    }
    // With the planets pulling the craft leaves the conic, but not far in a year.
    ASSERT_TRUE(layer.SelectForIntegration(kVoyager2, 0));
    double kepler[3], perturbed[3];
    ASSERT_TRUE(Place(kVoyager2, Jd(1980, 7, 1), perturbed));
    block.m_spacecraftPreciseOrbit = 0;
    ASSERT_TRUE(Place(kVoyager2, Jd(1980, 7, 1), kepler));
    // The lower bound proves that the planets really act: it is ten times the difference allowed
    // between the two methods without them.
    EXPECT_GT(Distance(kepler, perturbed), 1e-6);
    EXPECT_LT(Distance(kepler, perturbed), 0.05);
}

// The segment runs from 100 to 200 with a step of 1. Near an end the time is moved so that the
// next step lands on the end: 199.5 becomes 199, and going backward 100.4 becomes 101. On the end
// itself the neighbouring segment takes over with the time set one step before the boundary, or
// the run finishes and the time stays. The value 100.000001 already counts as the start.
TEST(SpacecraftSegments, TimeIsKeptInsideTheSegment)
{
    struct Case {
        const char* what;
        double t;
        int16_t activity;
        bool previous, next;
        SegmentStep expected;
        double after;
    } cases[] = {
        {"forward, far from the end", 100.0, 1, true, true, SegmentStep::None, 100.0},
        {"forward, the next step would pass the end", 199.5, 1, true, true, SegmentStep::Clamped, 199.0},
        {"forward, on the end, a next segment", 200.0, 1, true, true, SegmentStep::Next, 199.0},
        {"forward, on the end of the last", 200.0, 1, true, false, SegmentStep::Finished, 200.0},
        {"backward, the next step would pass the start", 100.4, -1, true, true, SegmentStep::Clamped, 101.0},
        {"backward, on the start, a previous segment", 100.000001, -1, true, true, SegmentStep::Previous, 101.0},
        {"backward, on the start of the first", 100.0, -1, false, true, SegmentStep::Finished, 100.0},
        {"stopped clock", 200.0, 0, true, true, SegmentStep::None, 200.0},
    };
    for (const Case& c : cases) {
        double t = c.t;
        EXPECT_EQ(LimitSpacecraftTime(100.0, 200.0, c.previous, c.next, 1.0, c.activity, t), c.expected) << c.what;
        EXPECT_DOUBLE_EQ(t, c.after) << c.what;
    }
}

TEST_F(SpacecraftFiles_, TheClockStepsTheSegmentAcrossAnEncounter)
{
    const double saturn = Jd(1981, 8, 26, 3 + 24 / 60.0);
    block.m_selectedSpacecraftIndex = 1;
    block.m_spacecraftPreciseOrbit = 1;
    double before[3];
    // Integrates on the old segment first, so that there is a running integration for the change
    // of segment to mark for restart.
    ASSERT_TRUE(Place(kVoyager2, saturn - 2.0, before));
    int32_t jd;
    double fraction, step = 1.0;
    int16_t activity = 1;
    // With a step of one day, half a day before Saturn would jump over the encounter, so the time
    // goes back to one full day before it.
    Split(saturn - 0.5, jd, fraction);
    // Half a day before Saturn: the time is set so that the next step lands on it.
    EXPECT_EQ(layer.LimitTimeStep(block, &jd, &fraction, &step, &activity), 1);
    EXPECT_NEAR(jd + fraction, saturn - 1.0, 1e-8);
    EXPECT_EQ(block.m_selectedSpacecraftIndex, 1);
    // On Saturn: the next segment takes over, the integration is to restart.
    Split(saturn, jd, fraction);
    EXPECT_EQ(layer.LimitTimeStep(block, &jd, &fraction, &step, &activity), 1);
    EXPECT_EQ(block.m_selectedSpacecraftIndex, 2);
    // The state integrated so far belongs to the old segment. The flag is only raised here; the
    // next Place call does the restart and clears it, as checked below.
    EXPECT_EQ(record->m_restart, 1);
    EXPECT_NEAR(jd + fraction, saturn - 1.0, 1e-8);
    EXPECT_EQ(activity, 1);
    EXPECT_TRUE(Shown().empty());
    // The new segment's first place is where the old one ended.
    double after[3];
    ASSERT_TRUE(Place(kVoyager2, saturn + 2.0, after));
    EXPECT_EQ(record->m_restart, 0);
    // Four days at 10 km/s are about 3.5 million km, or 0.023 AU, so the limit leaves a factor of
    // two. A restart from wrong elements would end up much farther away.
    EXPECT_LT(Distance(before, after), 0.05) << "four days apart at about 10 km/s";

    // Back again: on Saturn the previous segment returns, one step after the boundary.
    activity = -1;
    // A millionth of a day past the encounter, about 0.09 s, still counts as being on it. Going
    // backward, the time is set one step after the boundary, so the next step returns to it.
    Split(saturn + 1e-6, jd, fraction);
    EXPECT_EQ(layer.LimitTimeStep(block, &jd, &fraction, &step, &activity), 1);
    EXPECT_EQ(block.m_selectedSpacecraftIndex, 1);
    EXPECT_NEAR(jd + fraction, saturn + 1.0, 1e-8);

    // The end of the last segment stops the clock with its message.
    block.m_selectedSpacecraftIndex = 2;
    activity = 1;
    Split(Jd(1988, 1, 1), jd, fraction);
    EXPECT_EQ(layer.LimitTimeStep(block, &jd, &fraction, &step, &activity), 1);
    // The clock is stopped through the activity argument, which the layer sets to 0. Exactly one
    // message is expected, as no earlier step in this test may have shown any.
    EXPECT_EQ(activity, 0);
    EXPECT_EQ(Shown(), std::vector<unsigned>{3246});
    // And the integrator's step becomes the document's when asked for.
    block.m_spacecraftIntegratorStep = 1;
    activity = 1;
    Split(Jd(1987, 1, 1), jd, fraction);
    EXPECT_EQ(layer.LimitTimeStep(block, &jd, &fraction, &step, &activity), 0);
    EXPECT_EQ(step, RecordStep(record));
}

TEST_F(SpacecraftFiles_, AnEscapeFromAPlanetIsIntegratedAboutTheSun)
{
    // The fixture selects Voyager 2; GetReferenceBody goes by the selection, so the escape has to
    // be selected here. Its single segment is index 0, which the fixture has set already.
    block.m_selectedSpacecraft.SetCatalogueIndex(kEscape);
    const double jd = kEscapeStart + 0.5;
    double p[3], central[3], jupiter[3], jv[3];
    ASSERT_TRUE(Place(kEscape, jd, p, central));
    int32_t day;
    double fraction;
    Split(jd, day, fraction);
    // PlanetEphemeris counts Jupiter as 5, while GetReferenceBody below counts from 0 and gives 4
    // for the same planet.
    PlanetEphemeris(day, fraction, 5, 2, jupiter, jv);
    EXPECT_LT(Distance(central, jupiter), 1e-12) << "the elements path stays about the planet";
    EXPECT_LT(Distance(p, jupiter), 0.05);
    EXPECT_EQ(layer.GetReferenceBody(), 4);

    // Selecting turns the planet-centred conic into a start state about the Sun: the Sun's mu is
    // used and the former centre becomes one of the perturbers. Without Jupiter's pull the craft
    // would leave the conic at once.
    ASSERT_TRUE(layer.SelectForIntegration(kEscape, 0));
    EXPECT_EQ(record->m_kind, kIntegrationAboutSun);
    EXPECT_EQ(record->m_centralBody, 0);
    EXPECT_DOUBLE_EQ(record->m_mu, GetPlanetGravity(10));
    EXPECT_EQ(record->m_perturbers[4], 1) << "Jupiter now pulls as a perturber";
    block.m_spacecraftPreciseOrbit = 1;
    double q[3];
    ASSERT_TRUE(Place(kEscape, jd, q, central));
    EXPECT_EQ(central[0], 0.0);
    // Half a day after the start both descriptions must still agree to 0.001 AU, about 150000 km,
    // although one has Jupiter as its centre and the other the Sun.
    EXPECT_LT(Distance(p, q), 1e-3) << "the integration about the Sun follows the planet-centred conic";
}

TEST_F(SpacecraftFiles_, TheFrameStepQueuesTheCraft)
{
    const double jd = Jd(1980, 6, 1);
    int32_t day;
    double fraction, p[3];
    Split(jd, day, fraction);
    block.m_selectedSpacecraftIndex = 1;
    ASSERT_TRUE(Place(kVoyager2, jd, p));
    double earth[3], ev[3];
    PlanetEphemeris(day, fraction, 3, 2, earth, ev);
    // Looking from the Earth straight at the craft puts it in the middle of the 320 by 240
    // picture, hence the expected 160 and 120.
    const double dir[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
    SkyViewState view = asteroidsfx::EarthView(day, fraction, dir, 0.5, 320, 240);
    // The scope holds a pointer to the view, so assigning a new value to `view` further down turns
    // the camera without another scope.
    asteroidsfx::ViewScope scope(&view);
    SearchSpaceSetup(space, 320, 240);
    LabelMap labels;
    // The label in an item is a key into this map, and 0 stands for no label.
    space.labels = &labels;
    RasterBuffer raster(320, 240, PixelFormat::Rgb565);
    const RasterInfo info = raster.Info();

    block.m_selectedSpacecraftLabel = 1;
    block.m_selectedSpacecraftOrbit = 1;
    SkyItemArray items;
    layer.ComputePositions(&info, &block, &items);
    ASSERT_EQ(items.size(), 1u);
    const SkyItem& item = items[0];
    EXPECT_EQ(item.m_type, OBJ_SPACECRAFT);
    EXPECT_EQ(item.m_index, kVoyager2);
    EXPECT_EQ(item.m_visible, 1);
    EXPECT_NEAR(item.m_x, 160, 1.0);
    EXPECT_NEAR(item.m_y, 120, 1.0);
    EXPECT_FLOAT_EQ(item.m_magnitude, -2.0f) << "built-in craft: magnitude class 0";
    EXPECT_EQ(item.m_name, "Voyager 2");
    ASSERT_NE(item.m_label, 0);
    EXPECT_STREQ(labels.at(uint32_t(item.m_label)).text, "Voyager 2");
    // A click on it lists it by name.
    DisplaySettings shown{};
    shown.m_selectedSpacecraftMode = 1;
    std::vector<SkyPick> picks;
    // The click is two pixels off in both directions, so the pick has to allow for some distance
    // from the item.
    PickSolarSystemItems(items, item.m_x + 2, item.m_y - 2, view, shown, picks);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].m_type, OBJ_SPACECRAFT);
    EXPECT_EQ(picks[0].m_name, "Voyager 2");
    // Orbits are kept in one map under a number that is 70000 plus the catalogue index for a
    // spacecraft.
    ASSERT_EQ(orbits.count(70000 + kVoyager2), 1u);
    EXPECT_GT(orbits.at(70000 + kVoyager2).m_record.eccentricity, 1.0) << "a hyperbola about the Sun";

    // Image mode: -2 + 5 log10(delta r) is far fainter than a limit of magnitude 1.
    g_LimitingMagnitudeCode = 30;
    // In this mode the brightness follows from the distances to the Sun and to the Earth. At 7 AU
    // from both it would be -2 + 5 log10(49), about 6.5, so the limiting magnitude decides whether
    // an item is made.
    block.m_selectedSpacecraftMode = 3;
    items.clear();
    layer.ComputePositions(&info, &block, &items);
    EXPECT_TRUE(items.empty());
    g_LimitingMagnitudeCode = 200;
    layer.ComputePositions(&info, &block, &items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].m_magnitude, -2.0 + 5 * std::log10(items[0].m_distance * std::hypot(p[0], p[1], p[2])),
                0.01);

    // No segment: nothing; looking away: the item only when its path is kept.
    items.clear();
    // The index -1 means that no segment is selected, so there is no place to compute and no item,
    // although the craft itself is still selected.
    block.m_selectedSpacecraftIndex = -1;
    layer.ComputePositions(&info, &block, &items);
    EXPECT_TRUE(items.empty());
    block.m_selectedSpacecraftIndex = 1;
    const double away[3] = {-dir[0], -dir[1], -dir[2]};
    view = asteroidsfx::EarthView(day, fraction, away, 0.5, 320, 240);
    layer.ComputePositions(&info, &block, &items);
    EXPECT_TRUE(items.empty());
    // With the path kept, a craft outside the picture still yields an item that carries its place,
    // but it is marked as not visible and gets no label.
    block.m_selectedSpacecraftPath = 1;
    layer.ComputePositions(&info, &block, &items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].m_visible, 0);
    EXPECT_EQ(items[0].m_label, 0);
}

TEST_F(SpacecraftFiles_, UserSpacecraftAreReadFromTheUserFile)
{
    block.m_selectedSpacecraftIndex = 1;
    SpacecraftDescription d;
    ASSERT_TRUE(layer.GetDescription(kVoyager2, &d));
    // A user craft is found by the number in its record, not by its position: this is the first
    // record in the file, yet it is asked for as 7.
    d.id = 7;
    d.magnitudeClass = 300.0;  // class 44 after the modulo: magnitude 2.4
    // The user file begins with four bytes before the first record, and the records are the plain
    // bytes of SpacecraftDescription. The single byte added at the end stands for an incomplete
    // record that the reader has to ignore.
    std::vector<uint8_t> bytes(4, 0);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&d);
    bytes.insert(bytes.end(), raw, raw + sizeof d);
    bytes.push_back(0);  // a cut record after it
    WriteFile(Folder() + "/user_Spacecraft.ctl", bytes);
    layer.SetUserFile(Folder() + "/user_Spacecraft.ctl");
    static int closed = 0;
    // The hook cannot capture anything, so the counter is static. TearDown does not reset this
    // hook, which is why the test clears it at its end.
    T_SpaceCraft::s_closeObjectInfo = [] { ++closed; };

    const int32_t user = int32_t(USER_OBJECT_FLAG | 7u);
    double builtIn[3], own[3];
    ASSERT_TRUE(Place(kVoyager2, Jd(1980, 1, 1), builtIn));
    // The record is a copy of the built-in segment with only the number and the magnitude class
    // changed, so both craft must be at the same place.
    ASSERT_TRUE(Place(user, Jd(1980, 1, 1), own));
    EXPECT_LT(Distance(builtIn, own), 1e-12);
    EXPECT_EQ(closed, 0);
    SpacecraftDescription missing;
    EXPECT_FALSE(layer.GetDescription(int32_t(USER_OBJECT_FLAG | 8u), &missing));
    EXPECT_EQ(closed, 1) << "the information window on the unknown craft closes";
    T_SpaceCraft::s_closeObjectInfo = nullptr;
}

TEST_F(SpacecraftFiles_, ElementsOfAnUnknownFrameAreNotPlaced)
{
    // An equinox or a base plane the layer does not know: the craft is described but
    // not placed anywhere, rather than placed in a frame it cannot tell.
    struct Case {
        const char* what;
        double equinox;
        int16_t basePlane;
        bool placed;
    } cases[] = {
        {"J2000 ecliptic", 2451545.0, 0, true},
        {"B1950 equator", 2433282.42345904985, 1, true},
        {"an equinox of 1968", 2440000.5, 0, false},
        {"base plane 5", 2451545.0, 5, false},
    };
    for (const Case& c : cases) {
        // The escape is turned into an ellipse about the Sun with q = 1.2 AU and e = 0.3, so a =
        // 1.2 / 0.7, about 1.71 AU. Ten days move it by only some 4 degrees of mean anomaly, so
        // its distance is still close to 1.2 AU.
        TrajectorySegment s = EscapeFromJupiter();
        s.centralBody = 0;
        s.kind = kTrajectoryAboutSun;
        s.distance = 1.2;
        s.e = 0.3;
        s.equinox = c.equinox;
        s.basePlane = c.basePlane;
        uint8_t raw[kTrajectorySegmentRecordSize];
        EncodeTrajectorySegment(s, raw);
        // Replaces the last segment record in place, which is the escape's because BuildFiles adds
        // it last. The length of the file does not change.
        std::memcpy(&files.segments[files.segments.size() - kTrajectorySegmentRecordSize], raw, sizeof raw);
        Write();
        // Each case uses the same craft and segment, so the layer has to drop what it holds of the
        // previous case before it reads the new record.
        layer.ForgetSelection();
        SpacecraftDescription d;
        ASSERT_TRUE(layer.GetDescription(kEscape, &d)) << c.what;
        double p[3];
        EXPECT_EQ(Place(kEscape, kEscapeStart + 10, p), c.placed) << c.what;
        if (c.placed) {
            EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 1.2, 0.05) << c.what << ": near perihelion (q = 1.2 AU)";
        }
    }
}

// ------------------------------------------------------------------ shipped list

namespace {
// Replaces only the contents of the files. SetUp calls BuildFiles as a virtual function, so
// folder, layer and block are prepared as in the base class.
class ShippedSpacecraft_ : public SpacecraftFiles_ {
protected:
    void BuildFiles() override
    {
        missions = ShippedMissions();
        std::string why;
        ASSERT_TRUE(BuildSpacecraftFiles(missions, files, &why)) << why;
    }
    // Kept to compare the events with what the layer reads back. The position in this list is also
    // the catalogue index of the craft.
    std::vector<SpacecraftMission> missions;
};
}  // namespace

TEST_F(ShippedSpacecraft_, EveryPublishedEncounterLiesWithinItsClosestApproachOfItsBody)
{
    // Through the layer's reading of the files: at each encounter with a published
    // closest approach, the craft on each segment that meets there is no farther from
    // the body than that (an orbit's first segment starts at its pericentre).
    block.m_spacecraftPreciseOrbit = 0;
    int checked = 0;
    for (size_t craft = 0; craft < missions.size(); ++craft) {
        const SpacecraftMission& m = missions[craft];
        // The number of legs between events, so segments 0 to flights - 1 are flights. A segment
        // numbered `flights` exists only when the last event puts the craft into orbit.
        const size_t flights = m.events.size() - 1;
        for (size_t k = 0; k < m.events.size(); ++k) {
            const SpacecraftEvent& e = m.events[k];
            if (e.closestKm <= 0)
                continue;
            SCOPED_TRACE(m.name + ", event " + std::to_string(k));
            double body[3], bv[3];
            // The planets in an event count from 0 and the ephemeris from 1. A negative body is
            // not a planet, and its place was stored in the event when the asteroids were placed.
            if (e.body >= 0) {
                int32_t day;
                double fraction;
                Split(e.jd, day, fraction);
                PlanetEphemeris(day, fraction, e.body + 1, 2, body, bv);
            } else {
                std::memcpy(body, e.place, sizeof body);
            }
            const bool orbit = e.orbitApocentreKm > 0;
            // The segment that arrives at event k and the one that leaves it. For k = 0 the
            // unsigned k - 1 wraps round to the largest value, which is above `flights`, so the
            // check below skips it.
            for (size_t seg : {k - 1, k}) {
                if (seg > flights || (seg == flights && !orbit))
                    continue;
                block.m_selectedSpacecraft.SetCatalogueIndex(int32_t(craft));
                block.m_selectedSpacecraftIndex = int16_t(seg);
                double p[3];
                ASSERT_TRUE(Place(int32_t(craft), e.jd, p)) << seg;
                const double km = Distance(p, body) * kAuKm;
                // For a flyby the published distance is an upper limit only. An orbit starts
                // exactly at that distance, so it gets 1 km of slack here and is also checked from
                // below.
                EXPECT_LE(km, e.closestKm + (seg == flights ? 1.0 : 0.0)) << seg;
                if (seg == flights) {
                    EXPECT_NEAR(km, e.closestKm, 1.0) << "the orbit starts at its pericentre";
                }
                ++checked;
            }
        }
    }
    // Guards against a loop that skips everything. An encounter between two flights counts twice,
    // once for each segment that meets there.
    EXPECT_GE(checked, 40);
}

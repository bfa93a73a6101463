#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "framework/calendar.h"
#include "framework/integrationstep.h"
#include "framework/namestrings.h"
#include "framework/objectnames.h"

namespace {
// A layer that knows the names in its table; a record with an empty name
// still exists.
class FakeLayer : public ObjectNameSource {
public:
    std::map<int32_t, std::pair<std::string, std::string>> names;
    FixedVector3 centre{0, 0, 0};
    int GetName(int32_t index, char* buffer, size_t size) override
    {
        auto it = names.find(index);
        if (it == names.end()) {
            std::snprintf(buffer, size, "%s", "");
            return 0;
        }
        std::snprintf(buffer, size, "%s", it->second.first.c_str());
        // Returns 1 even when the stored name is empty, so a caller can tell an unnamed record
        // from a missing one.
        return 1;
    }
    int GetSecondName(int32_t index, char* buffer, size_t size) override
    {
        auto it = names.find(index);
        // A missing record still writes an empty string, so the buffer is terminated in either
        // case.
        std::snprintf(buffer, size, "%s", it == names.end() ? "" : it->second.second.c_str());
        return it != names.end();
    }
    // The index is ignored: each lookup gets the same centre.
    int GetCenter(int32_t, FixedVector3& c) override
    {
        c = centre;
        return 1;
    }
};

// Returns the text's length, or 0 for an id outside the table, in which case the buffer is left
// untouched.
int KindStrings(unsigned id, char* buffer, int size)
{
    static const std::map<unsigned, const char*> table = {
        {29, "Asteroid"}, {30, "Star"}, {42, "Comet"}, {3230, "Open Star Cluster"}, {3234, "Spiral Galaxy"},
        {3243, "X-Ray Source"}, {3244, "Planet"}, {3245, "Constellation"}, {3350, "Moon"},
    };
    auto it = table.find(id);
    if (it == table.end()) return 0;
    return std::snprintf(buffer, size_t(size), "%s", it->second);
}

struct Names : ::testing::Test {
    void SetUp() override
    {
        SetNameStringLoader(KindStrings);
        // Deep-sky indices hold a subtype in the high 16 bits and a number in the low 16: (21 <<
        // 16) | 31 is 1376287.
        deep.names = {{(21 << 16) | 31, {"M 31", ""}}, {(80 << 16) | 5, {"", ""}}, {(99 << 16) | 7, {"X", ""}}};
        stars.names = {{7001, {"Vega", ""}}, {12, {"", ""}}};
        comets.names = {{3, {"Halley", "1P"}}, {4, {"", "2P/Encke"}}};
        asteroids.names = {{4, {"Vesta", ""}}, {5, {"", ""}}};
        constellations.names = {{59, {"Orion", ""}}};
        planets.names = {{2, {"Earth", ""}}, {9, {"Moon", ""}}, {10, {"Sun", ""}}, {13, {"Io", ""}}};
        // Type t uses layers[t - 1]. Type 7 stays unregistered so that NamesByType can check a
        // type without a layer first.
        for (int t = 1; t <= 6; ++t) RegisterObjectNameSource(t, layers[t - 1]);
    }
    void TearDown() override
    {
        // Runs to 7 because NamesByType registers the spacecraft layer itself. The layers are
        // members of the fixture, so a pointer left registered would dangle once the test ends.
        for (int t = 1; t <= 7; ++t) RegisterObjectNameSource(t, nullptr);
        SetNameStringLoader(nullptr);
    }
    std::string Title(int type, int32_t index)
    {
        char b[100];
        FormatObjectTitle(type, index, b, sizeof b);
        return b;
    }
    FakeLayer deep, stars, comets, asteroids, constellations, planets, spacecraft;
    FakeLayer* layers[6] = {&deep, &stars, &comets, &asteroids, &constellations, &planets};
};
}  // namespace

TEST_F(Names, NamesByType)
{
    // Result and name are checked separately: an unnamed star gives 0, while an unnamed asteroid
    // gives 1 with an empty name.
    struct Case { int type; int32_t index; int result; const char* name; } cases[] = {
        {1, (21 << 16) | 31, 1, "M 31"},
        {1, (80 << 16) | 5, 0, ""},   // empty designation
        {2, 7001, 1, "Vega"},
        {2, 12, 0, ""},
        {2, 99, 0, ""},
        {3, 3, 1, "Halley"},
        {3, 4, 1, "2P/Encke"},        // second name field when the name is empty
        {3, 9, 0, ""},                // no record
        {4, 4, 1, "Vesta"},
        {4, 5, 1, ""},                // a record with an empty name
        {4, 6, 0, ""},
        {5, 59, 1, "Orion"},
        {6, 13, 1, "Io"},
        {7, 0, 0, ""},                // no spacecraft layer yet
        {8, 1, 0, ""},
        {0, 1, 0, ""},
        {2, -1, 0, ""},               // no object
        {6, -1, 0, ""},
    };
    for (const auto& c : cases) {
        // The buffer starts filled, so a failed lookup passes only if it writes an empty string.
        char b[64] = "garbage";
        EXPECT_EQ(GetObjectName(c.type, c.index, b, sizeof b), c.result) << c.type << "/" << c.index;
        EXPECT_STREQ(b, c.name) << c.type << "/" << c.index;
    }
    spacecraft.names = {{1234, {"Voyager 1", ""}}};
    RegisterObjectNameSource(7, &spacecraft);
    char b[64];
    EXPECT_EQ(GetObjectName(7, 1234, b, sizeof b), 1);
    EXPECT_STREQ(b, "Voyager 1");
    // Long names are cut to the buffer.
    char small[4];
    // Four bytes hold three characters and the terminator; a cut name still counts as found.
    EXPECT_EQ(GetObjectName(2, 7001, small, sizeof small), 1);
    EXPECT_STREQ(small, "Veg");
}

TEST_F(Names, TitlesByKind)
{
    // Index 10 gets its name alone, without a kind or colon.
    EXPECT_EQ(Title(6, 10), "Sun");
    EXPECT_EQ(Title(6, 9), "Moon:Moon");
    EXPECT_EQ(Title(6, 13), "Moon:Io");
    EXPECT_EQ(Title(6, 2), "Planet:Earth");
    EXPECT_EQ(Title(2, 7001), "Star:Vega");
    EXPECT_EQ(Title(3, 3), "Comet:Halley");
    EXPECT_EQ(Title(4, 4), "Asteroid:Vesta");
    EXPECT_EQ(Title(5, 59), "Constellation:Orion");
    EXPECT_EQ(Title(1, (21 << 16) | 31), "Spiral Galaxy:M 31");
    // An empty name leaves the kind and its colon standing.
    EXPECT_EQ(Title(1, (80 << 16) | 5), "X-Ray Source:");
    EXPECT_EQ(Title(1, (99 << 16) | 7), "X");  // unknown subtype: no kind
    EXPECT_EQ(Title(9, 1), "");
}

TEST_F(Names, ConstellationCentre)
{
    // The vector points along negative y: its angle of -90 degrees is brought to 270, or
    // 4.71238898 radians, and z = 0 gives declination 0.
    constellations.centre = {0, -32767, 0};
    char name[32];
    double ra = 9, dec = 9;
    EXPECT_EQ(GetConstellationNameAndCenter(59, name, sizeof name, ra, dec), 1);
    EXPECT_STREQ(name, "Orion");
    EXPECT_NEAR(ra, 4.71238898038469, 1e-12);
    EXPECT_EQ(dec, 0.0);
    EXPECT_EQ(GetConstellationNameAndCenter(-1, name, sizeof name, ra, dec), 0);
    EXPECT_STREQ(name, "");
}

namespace {
// Counts the calls and keeps the last stop time, so tests can also show that a call was not made.
struct FakeHost : IntegrationHost {
    bool cancel = false;
    int stops = 0, posts = 0, busy = 0;
    int32_t day = 0;
    double fraction = 0;
    bool CancelRequested() override { return cancel; }
    void StopTimeAt(int32_t d, double f) override
    {
        ++stops;
        day = d;
        fraction = f;
    }
    void PostTerminated() override { ++posts; }
    void StepBusyIndicator() override { ++busy; }
};
}  // namespace

TEST(GeomIntegrationStep, GoesOnUntilTheTargetIsWithinAStep)
{
    FakeHost host;
    IntegrationStep s;
    s.targetDay = 2451550;
    s.currentDay = 2451545;
    s.step = 1.0;
    // Five days remain and the step is one day, so 0 means carry on.
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 0);
    EXPECT_EQ(s.direction, 1.0);
    EXPECT_EQ(host.busy, 1);
    s.currentDay = 2451549;
    s.currentFraction = 0.5;
    // Only half a day remains, less than one step, so 1 ends the integration.
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 1);
    s.currentDay = 2451560;  // past the target: backwards
    s.currentFraction = 0;
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 0);
    EXPECT_EQ(s.direction, -1.0);
    EXPECT_EQ(host.stops, 0);
}

TEST(GeomIntegrationStep, CancelStopsTheDocumentTime)
{
    FakeHost host;
    host.cancel = true;
    IntegrationStep s;
    s.targetDay = 2451600;
    s.currentDay = 2451545;
    s.currentFraction = 0.25;
    s.step = 1.0;
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 1);
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.day, 2451545);
    EXPECT_EQ(host.fraction, 0.25);
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(s.targetDay, 2451545);
    // The target moves to the current time plus 0.0001 day: 0.25 becomes 0.2501.
    EXPECT_DOUBLE_EQ(s.targetFraction, 0.2501);
    EXPECT_EQ(s.collided, 0);
}

TEST(GeomIntegrationStep, CancelFlagIsTakenOnce)
{
    // Holds only if no earlier test left a request pending, as the flag is not part of any step or
    // host.
    EXPECT_FALSE(TakeIntegrationCancel());
    RequestIntegrationCancel();
    EXPECT_TRUE(TakeIntegrationCancel());
    EXPECT_FALSE(TakeIntegrationCancel());
}

TEST(GeomIntegrationStep, SpacecraftBelowTheSurfaceStops)
{
    FakeHost host;
    IntegrationStep s;
    s.kind = 6;
    s.centralBody = 3;  // the Earth: its radius plus 100 km
    s.targetDay = 2451600;
    s.currentDay = 2451545;
    // With 55 days left and so small a step, the target cannot end the run; a result of 1 must
    // come from the collision.
    s.step = 0.01;
    const double au = 149597870.66;
    // PlanetRadius counts from 0 and centralBody from 1, so body 3 pairs with 2. Radii are in
    // kilometres, and positions are divided by au.
    const double radius = PlanetRadius(2);
    s.position[0] = (radius + 99.0) / au;
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 1);
    EXPECT_EQ(s.collided, 1);
    EXPECT_EQ(host.posts, 0);  // no message from inside the integration
    // Cleared by hand so that the next check shows the callback did not set it again.
    s.collided = 0;
    s.position[0] = (radius + 101.0) / au;
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 0);
    EXPECT_EQ(s.collided, 0);
    s.centralBody = 4;  // Mars: its radius
    s.position[0] = (PlanetRadius(3) - 1.0) / au;
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 1);
    EXPECT_EQ(s.collided, 1);
    // The position is still 1 km below the surface of Mars, so the kind alone changes the outcome.
    s.kind = 5;  // other kinds never collide
    s.collided = 0;
    EXPECT_EQ(OrbitIntegrationCallback(s, &host), 0);
}

// Uses no fixture, so it depends on Names having withdrawn its layers and loader: "Cluster +neb."
// is not in the fake table.
TEST(GeomObjectTitles, KindsComeFromTheProgramsStrings)
{
    struct Case { int type; int32_t index; const char* title; } cases[] = {
        {1, 0 << 16, "Open Star Cluster:"}, {1, 1 << 16, "Cluster +neb.:"}, {1, 10 << 16, "Globular Star Cluster:"},
        {1, 23 << 16, "Irregular Galaxy:"}, {1, 30 << 16, "Planetary Nebula:"}, {1, 71 << 16, "BL Lac object:"},
        {1, 80 << 16, "X-Ray Source:"}, {2, 1, "Star:"}, {3, 1, "Comet:"}, {4, 1, "Asteroid:"},
        {5, 1, "Constellation:"}, {6, 4, "Planet:"}, {6, 30, "Moon:"}, {6, 10, ""},
    };
    for (const auto& c : cases) {
        char b[64];
        FormatObjectTitle(c.type, c.index, b, sizeof b);  // no layers: the bare kind
        EXPECT_STREQ(b, c.title);
    }
}

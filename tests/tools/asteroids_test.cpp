// The asteroid catalogue from its builder to the layer: the files and their checks,
// placement against the ephemeris library's integration, magnitudes, filters, the
// description reads and the precise path of the selected asteroid.
#include "asteroids_fixture.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "framework/skyviewstate.h"
#include "sky/asteroids.h"
#include "sky/asteroids_place.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/smallbody_integration.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <array>
#include <filesystem>
#include <memory>

using namespace asteroidsfx;

namespace {

constexpr double kArcsec = 3.14159265358979323846 / 180.0 / 3600.0;
constexpr int32_t kEpochDay = 2459800;  // MJD 59800 = JD 2459800.5
constexpr double kEpochFraction = 0.5;

double Angle(const double a[3], const double b[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

// Display settings with every group on, icons, no selection.
DisplaySettings AllAsteroids()
{
    DisplaySettings s{};
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_asteroidLabels = 10;
    s.m_asteroidDiameterRange[0] = 0.0f;
    s.m_asteroidDiameterRange[1] = 10000.0f;
    s.m_asteroidEccentricityRange[0] = 0.0f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
    s.m_asteroidLabelDiameter = 0.0f;
    s.m_selectedAsteroid.SetInt32(-1);
    return s;
}

const AsteroidsBlock& Block(const DisplaySettings& s) { return *SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn); }

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};

}  // namespace

TEST(AsteroidCatalogue, BuildsTheFilesWithComputedGroupsAndNames)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    EXPECT_EQ(cat.files.count, kFixtureCount);
    ASSERT_EQ(cat.files.skipped.size(), 1u);
    EXPECT_EQ(cat.files.skipped[0], "(2002 PD153)");
    EXPECT_EQ(cat.files.elements.size(), size_t(kFixtureCount) * kSmallBodyRecordSize);
    EXPECT_EQ(cat.files.names.size(), size_t(kFixtureCount) * kAsteroidNameRecordSize);
    EXPECT_EQ(cat.files.descriptions.size(), size_t(kFixtureCount) * kAsteroidDescriptionSize);

    // Groups as the source classes them: main belt (no group), Amor, Trojan, Kuiper.
    const struct {
        int index;
        uint8_t group;
        int16_t number;
        const char* name;
        const char* designation;
    } cases[] = {{kCeres, kAsteroidNoGroup, 1, "Ceres", "A801 AA"},
                 {kVesta, kAsteroidNoGroup, 4, "Vesta", "A807 FA"},
                 {kEros, kAsteroidAmor, 433, "Eros", "A898 PA"},
                 {kAchilles, kAsteroidTrojan, 588, "Achilles", "A906 DN"},
                 {kFar, kAsteroidKuiper, 0, "", "2022 OU15"}};
    for (const auto& c : cases) {
        SmallBodyElementRecord r;
        DecodeSmallBodyRecord(cat.files.elements.data() + c.index * kSmallBodyRecordSize, r);
        EXPECT_EQ(r.group, c.group) << c.designation;
        EXPECT_EQ(r.word, c.number) << c.designation;
        AsteroidNameRecord n;
        DecodeAsteroidName(cat.files.names.data() + c.index * kAsteroidNameRecordSize, n);
        EXPECT_EQ(n.number, c.number);
        EXPECT_STREQ(n.name, c.name);
        EXPECT_STREQ(n.designation, c.designation);
    }
    SmallBodyElementRecord ceres;
    DecodeSmallBodyRecord(cat.files.elements.data(), ceres);
    EXPECT_EQ(ceres.magnitudeClass, 53);  // H 3.33
    EXPECT_EQ(ceres.slope, 12);
    EXPECT_EQ(ceres.epochDay, kEpochDay);
    EXPECT_DOUBLE_EQ(ceres.epochFraction, 0.5);
    // A missing slope becomes the usual 0.15.
    SmallBodyElementRecord achilles;
    DecodeSmallBodyRecord(cat.files.elements.data() + kAchilles * kSmallBodyRecordSize, achilles);
    EXPECT_EQ(achilles.slope, 15);

    AsteroidDescription d;
    DecodeAsteroidDescription(cat.files.descriptions.data() + kEros * kAsteroidDescriptionSize, d);
    EXPECT_STREQ(d.name, "Eros");
    EXPECT_FLOAT_EQ(d.H, 10.31f);
    EXPECT_FLOAT_EQ(d.G, 0.46f);
    EXPECT_FLOAT_EQ(d.albedo, 0.25f);
    EXPECT_EQ(d.flags, 1);
    EXPECT_EQ(d.group, kAsteroidAmor);
}

TEST(AsteroidCatalogue, RefusesListsThatBreakTheReadersRules)
{
    const std::string ceres = R"js(["     1 Ceres (A801 AA)", "N", "3.33", "0.12", "939.4", null, "0.090", "9.07", "48", "59800", ".0786", "2.7666", "2.549", "10.58", "80.26", "73.53", "334.32", "4.6", "1.58", "MBA"])js";
    auto with = [&](const std::string& from, const std::string& to) {
        std::string row = ceres;
        row.replace(row.find(from), from.size(), to);
        return Document(row);
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"H beyond the class byte", with("\"3.33\"", "\"24.0\"")},
        {"an open orbit", with("\".0786\"", "\"1.2\"")},
        {"a value that is not a number", with("\"2.7666\"", "\"far\"")},
        {"a name too long", with("Ceres", "Ceresceresceresceres")},
        {"a missing field", R"js({"fields":["full_name"],"data":[]})js"},
        {"text that is not JSON", Document(ceres).substr(0, 80)},
    };
    AsteroidFiles files;
    std::string why;
    ASSERT_TRUE(BuildAsteroidFiles(Document(ceres), files, &why)) << why;
    for (const auto& c : cases) {
        why.clear();
        EXPECT_FALSE(BuildAsteroidFiles(c.text, files, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(AsteroidCatalogue, ValidatorFindsBrokenElementFiles)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    const std::vector<uint8_t>& good = cat.files.elements;
    long count = 0;
    std::string why;
    ASSERT_TRUE(ValidateSmallBodyFile(good.data(), good.size(), false, &count, &why)) << why;
    EXPECT_EQ(count, kFixtureCount);

    auto broken = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a partial record", broken([](std::vector<uint8_t>& b) { b.pop_back(); })},
        {"a group that does not follow from the orbit", broken([](std::vector<uint8_t>& b) { b[2] = kAsteroidHilda; })},
        {"a group out of range", broken([](std::vector<uint8_t>& b) { b[2] = 40; })},
        {"an axis that is not a unit vector", broken([](std::vector<uint8_t>& b) { b[12] ^= 0x40; })},
        {"a negative eccentricity", broken([](std::vector<uint8_t>& b) { b[8] |= 0x80; })},
        {"an epoch fraction of 1", broken([](std::vector<uint8_t>& b) {
             const uint8_t one[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
             std::memcpy(b.data() + 52, one, 8);
         })},
        {"more than 32767 records", std::vector<uint8_t>(32768 * kSmallBodyRecordSize)},
    };
    for (const auto& c : cases) {
        why.clear();
        EXPECT_FALSE(ValidateSmallBodyFile(c.bytes.data(), c.bytes.size(), false, nullptr, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// Ceres, Vesta and Eros a year after the epoch, seen from the Earth's centre, against
// the ephemeris library's integration of the same elements. The frame places the
// catalogue from the single-precision element records: they follow the two-body
// integration to well under an arcsecond. The planets' pull moves Ceres about two
// arcminutes from that in a year; the selected asteroid with its precise orbit on
// is placed on the perturbed integration itself.
TEST(AsteroidPlacement, CeresVestaErosAYearOnAgainstTheIntegration)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Asteroids layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    ASSERT_EQ(layer.Count(), size_t(kFixtureCount));
    const int32_t day = kEpochDay + 365;
    double earth[3], ev[3];
    PlanetEphemeris(day, kEpochFraction, 3, 2, earth, ev);
    for (int index : {kCeres, kVesta, kEros}) {
        SCOPED_TRACE(index);
        AsteroidDescription d;
        ASSERT_EQ(layer.GetDescription(index, &d), 1);
        const OrbitElements el =
            OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
        double twoBody[3], perturbed[3];
        for (int perturbers : {0, 1}) {
            std::unique_ptr<IntegrationRecord, RecordDeleter> rec(InitIntegration());
            ASSERT_EQ(StartSmallBodyIntegration(rec.get(), kIntegrationAsteroid, el, layer.m_eclToEqu), 1);
            if (!perturbers) {
                rec->m_optionI = 0;
                ASSERT_EQ(FillIntegrationData(rec.get()), 1);
            }
            double p[3], v[3];
            ASSERT_EQ(IntegrateSmallBodyTo(rec.get(), day, kEpochFraction, p, v), 1);
            double* out = perturbers ? perturbed : twoBody;
            for (int k = 0; k < 3; ++k)
                out[k] = p[k] - earth[k];
        }
        double fp[3], fv[3];
        PositionFromFastElements(day, kEpochFraction, layer.Elements()[index], fp, fv);
        const double fast[3] = {fp[0] - earth[0], fp[1] - earth[1], fp[2] - earth[2]};
        EXPECT_LT(Angle(twoBody, fast) / kArcsec, 1.0);
        // The description path (near the observer, information windows) likewise.
        double dp[3], dv[3];
        ASSERT_EQ(layer.IntegratePosition(index, day, kEpochFraction, dp, dv), 1);
        const double described[3] = {dp[0] - earth[0], dp[1] - earth[1], dp[2] - earth[2]};
        EXPECT_LT(Angle(twoBody, described) / kArcsec, 1.0);
        // What a year of perturbations amounts to (Ceres 132", Vesta 54").
        EXPECT_LT(Angle(perturbed, fast) / kArcsec, 150.0);
    }
}

// The selected asteroid with its precise orbit on: the frame's item lies within 30"
// of the perturbed integration a year after the epoch.
TEST(AsteroidPlacement, SelectedWithPreciseOrbitWithin30ArcsecondsOfTheIntegration)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    const int32_t day = kEpochDay + 365;
    double earth[3], ev[3];
    PlanetEphemeris(day, kEpochFraction, 3, 2, earth, ev);
    for (int index : {kCeres, kVesta, kEros}) {
        SCOPED_TRACE(index);
        std::unique_ptr<IntegrationRecord, RecordDeleter> rec(InitIntegration()), check(InitIntegration());
        T_Asteroids layer;
        layer.Init(nullptr, nullptr, rec.get());
        AsteroidDescription d;
        ASSERT_EQ(layer.GetDescription(index, &d), 1);
        const OrbitElements el =
            OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
        ASSERT_EQ(StartSmallBodyIntegration(check.get(), kIntegrationAsteroid, el, layer.m_eclToEqu), 1);
        double p[3], v[3];
        ASSERT_EQ(IntegrateSmallBodyTo(check.get(), day, kEpochFraction, p, v), 1);
        double rel[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
        const double relV[3] = {v[0] - ev[0], v[1] - ev[1], v[2] - ev[2]};
        ApplyLightTime(rel, relV);

        SkyViewState view = EarthView(day, kEpochFraction, rel, 0.2, 400, 300);
        ViewScope scope(&view);
        RasterInfo raster;
        raster.width = 400;
        raster.height = 300;
        DisplaySettings s = AllAsteroids();
        s.m_showSelectedAsteroid = 1;
        s.m_asteroidPreciseOrbit = 1;
        s.m_selectedAsteroidMode = int16_t(SmallBodyDisplayMode::Icon);
        s.m_selectedAsteroid.SetCatalogueIndex(int16_t(index));
        SkyItemArray items;
        layer.Draw(&raster, Block(s), &items);
        const SkyItem* it = nullptr;
        for (const SkyItem& x : items)
            if (x.m_index == index)
                it = &x;
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(rec->m_kind, kIntegrationAsteroid);
        const double cl = std::cos(double(it->m_lat));
        const double dir[3] = {cl * std::cos(double(it->m_lon)), cl * std::sin(double(it->m_lon)),
                               std::sin(double(it->m_lat))};
        EXPECT_LT(Angle(rel, dir) / kArcsec, 30.0);
    }
}

// The frame's quick elliptic placement against the plain single-precision solution,
// over the fixture's orbits (e from 0.08 to 0.57) and twenty years of dates (further
// out the plain path's single-precision mean anomaly drifts); open orbits are left to
// the plain path.
TEST(AsteroidPlacement, QuickEllipticPlacementFollowsThePlainSolution)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Asteroids layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    for (size_t k = 0; k < layer.Count(); ++k)
        for (int32_t day = kEpochDay - 3652; day <= kEpochDay + 3652; day += 97) {
            const SmallBodyElementRecord& r = layer.Elements()[k];
            double p[3], v[3], q[3], w[3];
            ASSERT_TRUE(PlaceEllipticRecord(day, 0.25, r, p, v));
            PositionFromFastElements(day, 0.25, r, q, w);
            const double size = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
            const double speed = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(p[c], q[c], 8e-6 * size) << k << " " << day;
                EXPECT_NEAR(v[c], w[c], 8e-6 * speed) << k << " " << day;
            }
        }
    SmallBodyElementRecord open = layer.Elements()[0];
    open.e = 1.2f;
    double p[3], v[3];
    EXPECT_FALSE(PlaceEllipticRecord(kEpochDay, 0.0, open, p, v));
}

TEST(AsteroidMagnitude, HGPhaseLawAndItsLimits)
{
    const struct {
        double H, G;
        bool distances;
        double delta, r, alpha, expected;
    } cases[] = {
        {3.33, 0.12, false, 2.0, 3.0, 0.3, 3.33},                            // icons: H alone
        {3.33, 0.12, true, 1.0, 1.0, 0.0, 3.33},                             // unit distances, zero phase
        {3.33, 0.12, true, 2.0, 2.5, 0.0, 3.33 + 5.0 * std::log10(5.0)},     // distances only
        {5.0, 0.15, true, 1.0, 1.0, 2.2, 5.0},                               // beyond 120 degrees: no phase term
        {20.0, 0.15, true, 40.0, 40.0, 0.0, 23.3},                           // limited to 23.3
        {23.3, 0.15, false, 1.0, 1.0, 0.0, 23.3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AsteroidMagnitude(c.H, c.G, c.distances, c.delta, c.r, c.alpha), c.expected, 1e-9)
            << c.H << " " << c.alpha;
    // At 20 degrees the phase term makes it fainter, more so for a smaller G.
    const double a = 20.0 * 3.14159265358979323846 / 180.0;
    const double steep = AsteroidMagnitude(5.0, 0.05, true, 1.0, 1.0, a);
    const double flat = AsteroidMagnitude(5.0, 0.5, true, 1.0, 1.0, a);
    EXPECT_GT(steep, flat);
    EXPECT_GT(flat, 5.0);
}

TEST(AsteroidFilters, GroupSwitchesEarthCrossingOverrideDiameterAndEccentricity)
{
    SmallBodyElementRecord r{};
    r.size = 2.7f;
    r.e = 0.1f;
    r.group = kAsteroidNoGroup;
    r.diameter = 0.0f;
    EXPECT_EQ(AsteroidGroupSwitch(r, false), kAsteroidOthers);
    r.group = kAsteroidHilda;
    EXPECT_EQ(AsteroidGroupSwitch(r, true), kAsteroidHilda);
    // Perihelion inside 1 AU and aphelion outside: governed by the Earth-crossing
    // switch while it is on, by its own group otherwise.
    SmallBodyElementRecord apollo = r;
    apollo.size = 1.5f;
    apollo.e = 0.5f;
    apollo.group = kAsteroidApollo;
    EXPECT_EQ(AsteroidGroupSwitch(apollo, true), kAsteroidEarthCrossing);
    EXPECT_EQ(AsteroidGroupSwitch(apollo, false), kAsteroidApollo);

    DisplaySettings s = AllAsteroids();
    s.m_asteroidDiameterRange[0] = 0.1f;  // a diameter of 0 still passes (0.01 >= -0.9)
    EXPECT_TRUE(AsteroidPassesFilters(r, Block(s)));
    s.m_asteroidDiameterRange[0] = 1.5f;
    EXPECT_FALSE(AsteroidPassesFilters(r, Block(s)));
    s = AllAsteroids();
    s.m_asteroidEccentricityRange[0] = 0.2f;
    EXPECT_FALSE(AsteroidPassesFilters(r, Block(s)));
    s = AllAsteroids();
    s.m_asteroidGroups[kAsteroidHilda] = 0;
    EXPECT_FALSE(AsteroidPassesFilters(r, Block(s)));
    s.m_asteroidGroups[kAsteroidEarthCrossing] = 1;
    s.m_asteroidGroups[kAsteroidApollo] = 0;
    EXPECT_TRUE(AsteroidPassesFilters(apollo, Block(s)));
}

TEST(AsteroidDescriptions, IdsOutsideTheCatalogueAndShortReadsFail)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Asteroids layer;
    AsteroidDescription d;
    // The count is learnt from the element file even before a frame loaded it.
    EXPECT_EQ(layer.GetDescription(kFixtureCount - 1, &d), 1);
    EXPECT_EQ(layer.GetDescription(kFixtureCount, &d), 0);
    EXPECT_EQ(layer.GetDescription(-5, &d), 0);
    EXPECT_EQ(layer.GetDescription(int32_t(USER_OBJECT_FLAG | 3), &d), 0);
    EXPECT_FALSE(layer.Loaded());
    // A description file cut short answers only for its whole records.
    std::filesystem::resize_file(cat.dir / "AST_DESC.DAT", 2 * kAsteroidDescriptionSize + 100);
    EXPECT_EQ(layer.GetDescription(1, &d), 1);
    EXPECT_EQ(layer.GetDescription(2, &d), 0);
    // Missing element file: nothing loads, and a frame queues nothing.
    std::filesystem::remove(cat.dir / "AST_SPH.DAT");
    T_Asteroids fresh;
    EXPECT_EQ(fresh.LoadCatalogue(), 0);
    EXPECT_EQ(fresh.GetDescription(0, &d), 0);
}

TEST(AsteroidLayer, FrameQueuesTheAsteroidsInViewWithLabelsAndObeysTheSwitches)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Asteroids layer;
    SearchSpace space;
    SearchSpaceSetup(space, 800, 600);
    LabelMap labels;
    space.labels = &labels;
    layer.Init(nullptr, &space, nullptr);
    // Look at Vesta a year after the epoch.
    const int32_t day = kEpochDay + 365;
    double p[3], v[3];
    ASSERT_EQ(layer.IntegratePosition(kVesta, day, kEpochFraction, p, v), 1);
    double earth[3], ev[3];
    PlanetEphemeris(day, kEpochFraction, 3, 2, earth, ev);
    const double dir[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
    SkyViewState view = EarthView(day, kEpochFraction, dir, 0.5, 800, 600);
    ViewScope scope(&view);
    space.view = &view;
    RasterInfo raster;
    raster.width = 800;
    raster.height = 600;

    DisplaySettings s = AllAsteroids();
    SkyItemArray items;
    layer.Draw(&raster, Block(s), &items);
    const SkyItem* vesta = nullptr;
    for (const SkyItem& it : items)
        if (it.m_index == kVesta)
            vesta = &it;
    ASSERT_NE(vesta, nullptr);
    EXPECT_EQ(vesta->m_type, 4);
    EXPECT_EQ(vesta->m_visible, 1);
    EXPECT_NEAR(vesta->m_x, 400.0, 1.0);
    EXPECT_NEAR(vesta->m_y, 300.0, 1.0);
    EXPECT_EQ(vesta->m_name, "Vesta");
    EXPECT_FLOAT_EQ(vesta->m_magnitude, 3.2f);  // icons carry H
    ASSERT_NE(vesta->m_label, 0);
    EXPECT_STREQ(labels.at(uint32_t(vesta->m_label)).text, "Vesta");

    // Every switch off: nothing, not even the selected asteroid.
    s = AllAsteroids();
    for (int16_t& g : s.m_asteroidGroups)
        g = 0;
    s.m_showSelectedAsteroid = 1;
    s.m_selectedAsteroid.SetCatalogueIndex(kVesta);
    items.clear();
    layer.Draw(&raster, Block(s), &items);
    EXPECT_TRUE(items.empty());

    // Only the "others" switch: the main-belt pair stays, Eros (Amor) goes.
    s = AllAsteroids();
    for (int16_t& g : s.m_asteroidGroups)
        g = 0;
    s.m_asteroidGroups[kAsteroidOthers] = 1;
    items.clear();
    layer.Draw(&raster, Block(s), &items);
    for (const SkyItem& it : items)
        EXPECT_TRUE(it.m_index == kCeres || it.m_index == kVesta) << it.m_index;

    // A bright sky in image mode without a selected asteroid shows none.
    s = AllAsteroids();
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Image);
    g_SkyBrightness = 2;
    items.clear();
    layer.Draw(&raster, Block(s), &items);
    g_SkyBrightness = 0;
    EXPECT_TRUE(items.empty());

    // The selected asteroid out of the view with its path switch on: an invisible item.
    s = AllAsteroids();
    s.m_showSelectedAsteroid = 1;
    s.m_selectedAsteroidMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_selectedAsteroid.SetCatalogueIndex(kAchilles);
    s.m_selectedAsteroidPath = 1;
    items.clear();
    layer.Draw(&raster, Block(s), &items);
    bool found = false;
    for (const SkyItem& it : items)
        if (it.m_index == kAchilles) {
            found = true;
            EXPECT_EQ(it.m_visible, 0);
        }
    EXPECT_TRUE(found);
}

TEST(AsteroidIntegration, SelectedAsteroidIntegratesIncrementallyToTheTimeAskedFor)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    std::unique_ptr<IntegrationRecord, RecordDeleter> rec(InitIntegration());
    T_Asteroids layer;
    layer.Init(nullptr, nullptr, rec.get());
    EXPECT_EQ(rec->m_restart, 1);
    DisplaySettings s = AllAsteroids();
    s.m_showSelectedAsteroid = 1;
    s.m_asteroidPreciseOrbit = 1;
    s.m_selectedAsteroid.SetCatalogueIndex(kCeres);
    // The layer learns its settings from a frame; an empty view frame does.
    SkyViewState view = EarthView(kEpochDay, kEpochFraction, std::array<double, 3>{1, 0, 0}.data(), 0.5, 80, 60);
    ViewScope scope(&view);
    RasterInfo raster;
    raster.width = 80;
    raster.height = 60;
    SkyItemArray items;
    layer.Draw(&raster, Block(s), &items);

    // The integration answers for the time asked, not the view's time.
    double p1[3], v1[3];
    ASSERT_EQ(layer.IntegratePosition(kCeres, kEpochDay + 200, kEpochFraction, p1, v1), 1);
    EXPECT_EQ(rec->m_kind, kIntegrationAsteroid);
    EXPECT_EQ(rec->m_restart, 0);
    const int32_t stepsTo200 = rec->m_stepCount;
    // One day further goes on from there: a handful of steps, not the 200 days again.
    double p2[3], v2[3];
    ASSERT_EQ(layer.IntegratePosition(kCeres, kEpochDay + 201, kEpochFraction, p2, v2), 1);
    EXPECT_LT(rec->m_stepCount - stepsTo200, stepsTo200 / 4);
    const double moved = std::sqrt((p2[0] - p1[0]) * (p2[0] - p1[0]) + (p2[1] - p1[1]) * (p2[1] - p1[1]) +
                                   (p2[2] - p1[2]) * (p2[2] - p1[2]));
    EXPECT_NEAR(moved, std::sqrt(v1[0] * v1[0] + v1[1] * v1[1] + v1[2] * v1[2]), 1e-4);

    // A fresh integration to the same time lands on the same place.
    std::unique_ptr<IntegrationRecord, RecordDeleter> other(InitIntegration());
    AsteroidDescription d;
    ASSERT_EQ(layer.GetDescription(kCeres, &d), 1);
    const OrbitElements el =
        OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
    ASSERT_EQ(StartSmallBodyIntegration(other.get(), kIntegrationAsteroid, el, layer.m_eclToEqu), 1);
    double q[3], w[3];
    ASSERT_EQ(IntegrateSmallBodyTo(other.get(), kEpochDay + 201, kEpochFraction, q, w), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(q[k], p2[k], 1e-8);

    // Forgetting the selection restarts from the epoch at the next request.
    layer.ForgetSelection();
    ASSERT_EQ(layer.IntegratePosition(kCeres, kEpochDay + 201, kEpochFraction, p2, v2), 1);
    EXPECT_GT(rec->m_stepCount, 0);
    EXPECT_LE(rec->m_stepCount, stepsTo200 + 5);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(q[k], p2[k], 1e-8);

    // The document's time step follows the integrator's with its switch on.
    double step = 0.01;
    layer.LimitTimeStep(Block(s), &step);
    EXPECT_DOUBLE_EQ(step, 0.01);
    s.m_asteroidIntegratorStep = 1;
    layer.LimitTimeStep(Block(s), &step);
    EXPECT_DOUBLE_EQ(step, RecordStep(rec.get()));
}

// An integration started at an epoch with a day fraction reaches every target asked
// for, near or far, forwards or backwards, and lands on it (the step callback counts the
// running time from the start day, fraction included).
TEST(AsteroidIntegration, ReachesTargetsNearAndFarFromAnEpochWithAFraction)
{
    CatalogueScope cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Asteroids layer;
    AsteroidDescription d;
    ASSERT_EQ(layer.GetDescription(kCeres, &d), 1);
    ASSERT_EQ(d.epochFraction, 0.5);
    const OrbitElements el =
        OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
    for (double days : {0.3, 3.0, 200.0, 565.25, 2000.0, -300.75}) {
        SCOPED_TRACE(days);
        std::unique_ptr<IntegrationRecord, RecordDeleter> rec(InitIntegration());
        ASSERT_EQ(StartSmallBodyIntegration(rec.get(), kIntegrationAsteroid, el, layer.m_eclToEqu), 1);
        const double t = kEpochDay + kEpochFraction + days;
        double p[3], v[3];
        EXPECT_EQ(IntegrateSmallBodyTo(rec.get(), int32_t(std::floor(t)), t - std::floor(t), p, v), 1);
        double q[3], w[3];
        PositionFromEclipticElements(el, layer.m_eclToEqu, int32_t(std::floor(t)), t - std::floor(t), q, w);
        // Close to the unperturbed place of the same time (the planets pull it aside by
        // far less than a day's motion).
        const double apart = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                       (p[2] - q[2]) * (p[2] - q[2]));
        EXPECT_LT(apart, 0.1 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) + 3e-3 * std::fabs(days) / 365.25);
    }
}

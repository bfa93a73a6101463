// Multiple stars from the double-star list, through the builder's blocks and the
// description reader of the star layer.
#include "stars_fixture.h"
#include "framework/namestrings.h"
#include "sky/stardesc.h"
#include <gtest/gtest.h>
#include <map>

using namespace starsfx;

namespace {

struct Component {
    int32_t hip;
    int count;
    char letter, reference;
    float angle, separation, angleChange, separationChange;
};

Component ReadComponent(const uint8_t* block, int i)
{
    const uint8_t* p = block + i * kMultipleStarComponentSize;
    Component c;
    std::memcpy(&c.hip, p + 2, 4);
    c.count = p[6];
    c.letter = char(p[7]);
    c.reference = char(p[8]);
    std::memcpy(&c.angle, p + 9, 4);
    std::memcpy(&c.separation, p + 13, 4);
    std::memcpy(&c.angleChange, p + 17, 4);
    std::memcpy(&c.separationChange, p + 21, 4);
    return c;
}

DoubleStarEntry Entry(int hip, const char* system, double angle, double separation)
{
    DoubleStarEntry e;
    e.hip = hip;
    e.system = system;
    e.year = 2015;
    e.positionAngle = angle;
    e.separation = separation;
    return e;
}

class MultipleStars : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Albireo A and B (Hipparcos positions and proper motions), Castor with the list's
        // measure of another pair, alpha Centauri A with an unknown separation, a variable
        // double and a system of five Hipparcos stars.
        Add(Star(95947, 183912, 7417, 3.05, 292.68033, 27.95968, -7.09, -5.63, 8.46, "K3II+B9.5V", "Albireo"));
        Add(Star(95951, 183914, 7418, 5.12, 292.68915, 27.96528, -1.50, -0.80, 8.19, "B8Ve"));
        Add(Star(36850, 60179, 2891, 1.58, 113.64947, 31.88828, -206.33, -148.18, 63.27, "A1V", "Castor"));
        Add(Star(71683, 128620, 5459, -0.01, 219.90206, -60.83399, -3678.19, 481.84, 742.12, "G2V"));
        StarSource variable = Star(1001, -1, -1, 6.5, 10.0, 10.0, 0, 0, 0, "M2III");
        variable.kind = 2;
        Add(variable);
        for (int i = 0; i < 5; ++i)
            Add(Star(2001 + i, -1, -1, 7.0 + i * 0.5, 50.0 + i * 0.001, 20.0, 0, 0, 0, "G0V"));
        entries = {Entry(95947, "19307+2758", 341, 65.6), Entry(95951, "19307+2758", -1, -1.0),
                   Entry(36850, "07346+3153", 221, 179.8), Entry(71683, "14396-6050", 212, 999.9),
                   Entry(1001, "00400+1000", 90, 1.5),     Entry(99999, "99999+9999", 10, 1.0)};
        for (int i = 0; i < 5; ++i)
            entries.push_back(Entry(2001 + i, "03200+2000", -1, -1.0));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Add(const StarSource& s) { stars[s.hip] = s; }

    std::string folder;
    std::map<int, StarSource> stars;
    std::vector<DoubleStarEntry> entries;
};

TEST(PositionAngles, FromNorthThroughEast)
{
    const double kArcsec = kDeg / 3600.0;
    struct Case {
        double dra, ddec, angle;
    } cases[] = {{0, 10, 0}, {10, 0, 90}, {0, -10, 180}, {-10, 0, 270}, {10, 10, 45}};
    for (const Case& c : cases) {
        double angle, separation;
        PositionAngleAndSeparation(1.0, 0.0, 1.0 + c.dra * kArcsec, c.ddec * kArcsec, angle, separation);
        EXPECT_NEAR(angle, c.angle, 1e-6) << c.dra << " " << c.ddec;
        EXPECT_NEAR(separation, std::hypot(c.dra, c.ddec), 1e-6);
    }
}

TEST_F(MultipleStars, SystemsFromTheDoubleStarList)
{
    const std::vector<MultipleStar> blocks = MakeMultipleStars(entries, stars, {});
    // Albireo and the five-star system. Castor, alpha Centauri and the variable are single
    // Hipparcos stars without an orbit: the list's measure is no companion's, so they
    // have no block; the unknown Hipparcos number is passed over.
    ASSERT_EQ(blocks.size(), 2u);
    for (int hip : {95947, 95951, 36850, 71683, 2001, 2005})
        EXPECT_EQ(stars[hip].kind, 1) << hip;
    EXPECT_EQ(stars[1001].kind, 2);  // a variable keeps its symbol
    for (int hip : {36850, 71683, 1001})
        EXPECT_EQ(stars[hip].multiple, -1) << hip;
    EXPECT_EQ(stars[2005].multiple, -1);  // the fifth star does not fit the block
    EXPECT_EQ(stars[2004].multiple, stars[2001].multiple);
    EXPECT_EQ(blocks[size_t(stars[2001].multiple - 1)].components.size(), 4u);

    std::vector<uint8_t> dms;
    std::string why;
    std::vector<MultipleStar> tooMany(1);
    tooMany[0].components.resize(5);
    EXPECT_FALSE(BuildMultipleStarFile(tooMany, dms, &why));
    EXPECT_TRUE(BuildMultipleStarFile(blocks, dms, &why)) << why;
    EXPECT_EQ(dms.size(), 4 + 6 * 2 + 25 * (2 + 4u));
}

// Published orbits place their companions: the measures of the orbit at given years,
// and the companion's block from it, before the system's other Hipparcos stars.
TEST_F(MultipleStars, CompanionsFromPublishedOrbits)
{
    const VisualOrbit* sirius = nullptr;
    const VisualOrbit* alphaCen = nullptr;
    for (const VisualOrbit& o : PublishedOrbits()) {
        if (o.primary == 32349)
            sirius = &o;
        if (o.primary == 71683)
            alphaCen = &o;
    }
    ASSERT_NE(sirius, nullptr);
    ASSERT_NE(alphaCen, nullptr);
    // Measures of the record, independent of the orbits: Sirius B at its discovery in
    // 1862 (84.6 degrees, about 10 arcseconds), alpha Centauri B at its closest (2016,
    // 4 arcseconds to the north-west).
    const struct {
        const VisualOrbit* orbit;
        double year, angle, separation, angleTolerance, separationTolerance;
    } measures[] = {
        {sirius, 1862.0, 84.6, 10.1, 3, 0.7},
        {alphaCen, 2016.0, 300, 4.0, 10, 0.3},
    };
    for (const auto& m : measures) {
        double angle, separation;
        OrbitMeasure(*m.orbit, m.year, angle, separation);
        EXPECT_NEAR(angle, m.angle, m.angleTolerance) << m.year;
        EXPECT_NEAR(separation, m.separation, m.separationTolerance) << m.year;
    }

    // alpha Centauri: B from the orbit (its Hipparcos star), then the system's other
    // Hipparcos star as C; Sirius, a single Hipparcos star, gets B without a number.
    Add(Star(71681, 128621, 5460, 1.35, 219.89609, -60.83722, -3600.35, 952.11, 742.12, "K1V"));
    Add(Star(70890, -1, -1, 11.01, 217.42895, -62.67949, -3775.75, 765.54, 771.64, "M5Ve"));
    Add(Star(32349, 48915, 2491, -1.44, 101.28715, -16.71612, -546.01, -1223.08, 379.21, "A0m..."));
    entries.push_back(Entry(70890, "14396-6050", 100, 0.3));
    entries.push_back(Entry(32349, "06451-1643", 61, 125.7));
    const std::vector<MultipleStar> blocks = MakeMultipleStars(entries, stars, {*sirius, *alphaCen});
    ASSERT_GT(stars[71683].multiple, 0);
    const MultipleStar& cen = blocks[size_t(stars[71683].multiple - 1)];
    ASSERT_EQ(cen.components.size(), 3u);
    EXPECT_EQ(cen.components[1].hip, 71681);
    EXPECT_EQ(cen.components[1].letter, 'B');
    EXPECT_EQ(cen.components[2].hip, 70890);
    EXPECT_EQ(cen.components[2].letter, 'C');
    EXPECT_EQ(stars[71681].multiple, stars[71683].multiple);
    EXPECT_EQ(stars[71681].kind, 1);
    ASSERT_GT(stars[32349].multiple, 0);
    const MultipleStar& sir = blocks[size_t(stars[32349].multiple - 1)];
    ASSERT_EQ(sir.components.size(), 2u);
    const StarComponent& b = sir.components[1];
    EXPECT_EQ(b.hip, -1);
    // At 1991.25 and, moved by its yearly changes as the structure page moves it, at the
    // changes' year: the orbit's places both times.
    for (double year : {1991.25, kOrbitChangeYear}) {
        double angle, separation;
        OrbitMeasure(*sirius, year, angle, separation);
        const double movedAngle = std::fmod(b.positionAngle + (year - 1991.25) * b.angleChange + 720.0, 360.0);
        EXPECT_NEAR(movedAngle, angle, 1e-6) << year;
        EXPECT_NEAR(b.separation + (year - 1991.25) * b.separationChange, separation, 1e-6) << year;
    }
    // Sirius B moves retrograde, through periastron in 1994: nearly a whole turn back.
    EXPECT_LT(b.angleChange * (kOrbitChangeYear - 1991.25), -250);
}

TEST_F(MultipleStars, AlbireoThroughBuilderAndReader)
{
    const std::vector<MultipleStar> blocks = MakeMultipleStars(entries, stars);
    std::vector<StarSource> list;
    for (const auto& [hip, s] : stars)
        list.push_back(s);
    const std::vector<const StarSource*> ordered = WriteCatalogue(list, folder, blocks);
    T_Stars layer;
    layer.SetCatalogueFolder(folder);
    layer.SetUserStarFile(folder + "/none.ctl");
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    auto numberOf = [&](int hip) {
        for (size_t i = 0; i < ordered.size(); ++i)
            if (ordered[i]->hip == hip)
                return int32_t(i);
        return int32_t(-1);
    };

    const uint8_t* info = nullptr;
    ASSERT_EQ(layer.GetInfoRecord(numberOf(95951), 0, &info), 1);
    int16_t k;
    std::memcpy(&k, info + 46, 2);
    const int16_t albireo = stars[95947].multiple;
    EXPECT_EQ(k, albireo);
    int16_t bv;
    std::memcpy(&bv, info + 36, 2);
    EXPECT_EQ(bv, 9999);  // no colour index in the fixture
    ASSERT_EQ(layer.GetInfoRecord(numberOf(95947), 0, &info), 1);
    std::memcpy(&k, info + 46, 2);
    EXPECT_EQ(k, albireo);

    T_StarDescReader* reader = layer.DescReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->BlockCount(), 3);  // Albireo, alpha Centauri by its orbit, the five stars
    const uint8_t* block = reader->ReadMultipleStarBlock(k);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(reader->MultipleStarComponents(), 2);
    const Component a = ReadComponent(block, 0), b = ReadComponent(block, 1);
    EXPECT_EQ(a.hip, 95947);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(a.letter, 'A');
    EXPECT_EQ(b.hip, 95951);
    EXPECT_EQ(b.letter, 'B');
    EXPECT_EQ(b.reference, 'A');
    // Albireo B stands about 34 arcseconds north-east of A.
    EXPECT_NEAR(b.angle, 54.5, 1.0);
    EXPECT_NEAR(b.separation, 34.5, 1.0);
    EXPECT_LT(std::abs(b.angleChange), 0.05f);
    EXPECT_LT(std::abs(b.separationChange), 0.05f);

    // A star outside every block has none.
    ASSERT_EQ(layer.GetInfoRecord(numberOf(36850), 0, &info), 1);
    std::memcpy(&k, info + 46, 2);
    EXPECT_EQ(k, -1);
}

}  // namespace

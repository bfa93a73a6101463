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
        // Albireo A and B (Hipparcos positions and proper motions), Castor with a measured
        // companion, alpha Centauri A with an unknown separation, a variable double and a
        // system of five Hipparcos stars.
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
    const std::vector<MultipleStar> blocks = MakeMultipleStars(entries, stars);
    // Albireo, Castor, the variable and the five-star system; alpha Centauri's measure is
    // unknown, so it has no block, and the unknown Hipparcos number is passed over.
    ASSERT_EQ(blocks.size(), 4u);
    for (int hip : {95947, 95951, 36850, 71683, 2001, 2005})
        EXPECT_EQ(stars[hip].kind, 1) << hip;
    EXPECT_EQ(stars[1001].kind, 2);  // a variable keeps its symbol
    EXPECT_EQ(stars[71683].multiple, -1);
    EXPECT_EQ(stars[2005].multiple, -1);  // the fifth star does not fit the block
    EXPECT_EQ(stars[2004].multiple, stars[2001].multiple);
    EXPECT_EQ(blocks[size_t(stars[2001].multiple - 1)].components.size(), 4u);

    const MultipleStar& castor = blocks[size_t(stars[36850].multiple - 1)];
    ASSERT_EQ(castor.components.size(), 2u);
    EXPECT_EQ(castor.components[1].hip, -1);
    EXPECT_EQ(castor.components[1].positionAngle, 221);
    EXPECT_EQ(castor.components[1].separation, 179.8);
    EXPECT_EQ(castor.components[1].angleChange, 9999);

    std::vector<uint8_t> dms;
    std::string why;
    std::vector<MultipleStar> tooMany(1);
    tooMany[0].components.resize(5);
    EXPECT_FALSE(BuildMultipleStarFile(tooMany, dms, &why));
    EXPECT_TRUE(BuildMultipleStarFile(blocks, dms, &why)) << why;
    EXPECT_EQ(dms.size(), 4 + 6 * 4 + 25 * (2 + 2 + 2 + 4u));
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
    EXPECT_EQ(reader->BlockCount(), 4);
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
    ASSERT_EQ(layer.GetInfoRecord(numberOf(71683), 0, &info), 1);
    std::memcpy(&k, info + 46, 2);
    EXPECT_EQ(k, -1);
}

}  // namespace

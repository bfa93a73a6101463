// The star window's strip and STRUCTURE table for stars of the catalogue the build wrote
// into the data tree (CATALOGS beside the program), read as the window reads them: the
// star's description record and its multiple-star block. Skipped when the data tree has
// not been built.
#include "objinfo/stars/starpagesmodel.h"
#include "objinfo/stars/starstrip.h"
#include "framework/displaysettings.h"
#include "sky/skyframe.h"
#include "sky/stardesc.h"
#include "sky/stars.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

const std::string kCatalogs = std::string(NX_BUILD_DIR) + "/CATALOGS";

std::string Text(const StripFields& f, int id)
{
    const StripField* s = FindField(f, id);
    return s ? s->text : "<none>";
}
bool Shown(const StripFields& f, int id)
{
    const StripField* s = FindField(f, id);
    return s && s->shown;
}
// Arcseconds of a separation's text ("7866.3\"").
double Arcsec(const std::string& text)
{
    return std::atof(text.c_str());
}

class BuiltStarPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kCatalogs + "/ST_RAM_3.DAT"))
            GTEST_SKIP() << "the star catalogue has not been built";
        layer.SetCatalogueFolder(kCatalogs);
        layer.SetUserStarFile(kCatalogs + "/none.ctl");
        ASSERT_EQ(layer.LoadCatalogue(), 1);
        // The bright stars, all of them, by Hipparcos number.
        layer.SetSettings(&settings.m_starsOn);
        int16_t zones[kStarZoneCount];
        std::fill(zones, zones + kStarZoneCount, int16_t(1));
        StarWalk w;
        StarRecord r;
        Vector3 d;
        while (layer.NextStar(zones, w, r, d))
            if (r.flags & kStarHasHip)
                numberOfHip[int(r.hip)] = r.number;
    }
    // The star's information record as the window copies it.
    StarInfoRecord Record(int hip)
    {
        const uint8_t* info = nullptr;
        EXPECT_TRUE(numberOfHip.count(hip)) << hip;
        if (!numberOfHip.count(hip) || layer.GetInfoRecord(numberOfHip[hip], 1, &info) != 1 || !info) {
            ADD_FAILURE() << "no record of HIP " << hip;
            return StarInfoRecord{};
        }
        return ReadStarInfoRecord(info);
    }
    std::vector<StarComponent> Components(const StarInfoRecord& r)
    {
        T_StarDescReader* reader = layer.DescReader();
        if (r.multipleStar <= 0 || !reader)
            return {};
        return ReadStarComponents(reader->ReadMultipleStarBlock(r.multipleStar));
    }

    // The bright file with every star of it.
    static DisplaySettings BrightStars()
    {
        DisplaySettings d;
        std::memset(&d, 0, sizeof d);
        d.m_starsOn = 1;
        d.m_starCatalogue = 5;
        d.m_starDrawMode = 1;
        d.m_starFaintLimit = 254;
        d.m_starSpectralRange[1] = 127;
        d.m_starLuminosityRange[1] = 7;
        d.m_starUndefinedFlags = 3;
        return d;
    }

    SkyFrameScope scope;
    DisplaySettings settings = BrightStars();
    T_Stars layer;
    std::map<int, int32_t> numberOfHip;
};

TEST_F(BuiltStarPages, FlamsteedNumberOnlyForTheStarsThatHaveOne)
{
    StarStripInput in;
    in.abbreviation = [](int) { return std::string("Xxx"); };
    const struct {
        int hip;
        const char* star;
        const char* number;
    } stars[] = {{32349, "Sirius", "9;"}, {91262, "Vega", "3;"}, {71683, "Rigil Kentaurus", ""}};
    for (const auto& s : stars) {
        const StarInfoRecord r = Record(s.hip);
        const StripFields f = StarStripFields(r, in);
        EXPECT_EQ(Text(f, IDC_STAR_FLAMSTEED), s.number) << s.star;
        EXPECT_EQ(Text(f, IDC_STAR_BAYER), "a") << s.star;  // alpha
    }
}

// The table in 2026: far companions (Proxima 2.2 degrees from alpha Centauri A, Alcor
// 12 arcminutes from Mizar) keep a figure near their 1991.25 one; alpha Centauri B and
// Sirius B, within the 99" limit, show their orbits' figures.
TEST_F(BuiltStarPages, StructureTableInTheYearAgreesWithTheMeasuredOne)
{
    const struct {
        int primary;
        const char* star;
        int row;             // 1 for B, 2 for C
        double low, high;  // arcseconds the figures of 1991.25 and of 2026 lie within
    } rows[] = {
        {71683, "alpha Cen C (Proxima)", 2, 7000, 9000},
        {65378, "Mizar B (Alcor)", 1, 690, 730},
        {71683, "alpha Cen B", 1, 4, 22},
        {32349, "Sirius B", 1, 3, 11.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.star);
        const StarInfoRecord r = Record(row.primary);
        const std::vector<StarComponent> c = Components(r);
        ASSERT_GT(c.size(), size_t(row.row));
        const StripFields f = StarStructureFields(c, 2026);
        ASSERT_TRUE(Shown(f, 2098 + row.row));
        ASSERT_TRUE(Shown(f, 2104 + row.row));
        const double measured = Arcsec(Text(f, 2098 + row.row)), now = Arcsec(Text(f, 2104 + row.row));
        EXPECT_GE(measured, row.low);
        EXPECT_LE(measured, row.high);
        EXPECT_GE(now, row.low);
        EXPECT_LE(now, row.high);
        // A far companion's figure moves by its own motion only: well under a percent
        // in 35 years.
        if (measured > kTableSeparationLimit) {
            EXPECT_NEAR(now, measured, measured * 0.01);
        }
    }
}

}  // namespace

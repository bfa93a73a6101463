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
#include <cmath>
#include <cstdio>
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

// A visual binary's companion on its published orbit, by the classical formulae: the
// eccentric anomaly from Kepler's equation by bisection, the true anomaly, and the
// position angle and separation of the radius turned into the sky.
struct PublishedOrbit {
    double period, periastron, axis, e, inclination, node, argument;  // years, ", degrees
    void Measure(double year, double& angle, double& separation) const
    {
        const double kDeg = 3.14159265358979323846 / 180;
        double m = std::fmod(2 * 180 * kDeg * (year - periastron) / period, 2 * 180 * kDeg);
        if (m < 0)
            m += 2 * 180 * kDeg;
        double lo = 0, hi = 2 * 180 * kDeg;
        for (int k = 0; k < 200; ++k) {
            const double mid = (lo + hi) / 2;
            (mid - e * std::sin(mid) < m ? lo : hi) = mid;
        }
        const double E = (lo + hi) / 2;
        const double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
        const double r = axis * (1 - e * std::cos(E));
        const double u = nu + argument * kDeg, i = inclination * kDeg;
        angle = std::fmod(node + std::atan2(std::sin(u) * std::cos(i), std::cos(u)) / kDeg + 720, 360.0);
        separation = r * std::hypot(std::cos(u), std::sin(u) * std::cos(i));
    }
};

// The companions the program holds a published orbit of, in the STRUCTURE table: the
// 1991.25 column and the year's column (and so the diagram) where the orbit has them,
// each year taken at its start. The year's column was the straight-line forecast from
// 1991.25: alpha Centauri B at 9 degrees, 10.0" for 2026, where its orbit has it at 12
// degrees, 9.3". Orbits: alpha Centauri AB, Pourbaix & Boffin 2016 (A&A 586, A90); Sirius
// AB, Bond et al. 2017 (ApJ 840, 70).
TEST_F(BuiltStarPages, FastCompanionsStandOnTheirPublishedOrbits)
{
    const struct {
        const char* star;
        int primary;
        PublishedOrbit orbit;
    } pairs[] = {
        {"alpha Cen B", 71683, {79.91, 1875.66, 17.66, 0.524, 79.32, 205.07, 232.3}},
        {"Sirius B", 32349, {50.1284, 1994.5715, 7.4957, 0.59142, 136.336, 45.400, 149.161}},
    };
    for (const auto& pair : pairs) {
        const std::vector<StarComponent> c = Components(Record(pair.primary));
        ASSERT_GE(c.size(), 2u) << pair.star;
        for (const int year : {2026, 2031}) {
            SCOPED_TRACE(std::string(pair.star) + " in " + std::to_string(year));
            const StripFields f = StarStructureFields(c, year);
            double angle, separation;
            pair.orbit.Measure(year, angle, separation);
            int shownAngle = -1;
            ASSERT_EQ(std::sscanf(Text(f, 2111).c_str(), "%d", &shownAngle), 1) << Text(f, 2111);
            EXPECT_NEAR(std::remainder(shownAngle - angle, 360.0), 0, 0.5 + 1e-6);
            EXPECT_NEAR(Arcsec(Text(f, 2105)), separation, 0.05 + 1e-6);
            pair.orbit.Measure(1991.25, angle, separation);
            EXPECT_NEAR(std::remainder(std::atof(Text(f, 2108).c_str()) - angle, 360.0), 0, 0.5 + 1e-6);
            EXPECT_NEAR(Arcsec(Text(f, 2099)), separation, 0.05 + 1e-6);
        }
    }
}

}  // namespace

// Periodic comets brought by the build from their newest published element set to the
// catalogue's epoch (2027 January 1.0 TT) with the planets' pull: their perihelia and places
// against the Minor Planet Center's current elements, in a catalogue built from a few rows
// and in the data tree the build wrote.
//
// The references, the Minor Planet Center's CometEls.txt lines (perihelion time TT, q, e,
// peri, node, i, J2000 ecliptic; the file's epochs between 2026 August 19 and November 20):
//   2P/Encke           2027 02 10.2276  0.338591  0.847328  187.2881  334.0197  11.3479  (20261120)
//   10P/Tempel 2       2026 08  2.1040                                                    (20261003)
//   22P/Kopff          2028 06 26.2465                                                    (20261106)
//   78P/Gehrels 2      2026 06 25.1355                                                    (20261017)
//   161P/Hartley-IRAS  2026 11 27.1783                                                    (20261017)
//   220P/McNaught      2026 06 14.1177                                                    (20260819)
#include "asteroids_fixture.h"
#include "comets_fixture.h"
#include "ephemeris/kosmil32.h"
#include "framework/skyviewstate.h"
#include "tests/support/comet_catalogue_folder.h"
#include "sky/comets.h"
#include "sky/kepler.h"
#include "sky/smallbody_file.h"
#include "tools/lib/smallbody_build.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kCatalogueEpoch = 2461406.5;  // 2027 January 1.0 TT

// Encke's current elements as the Minor Planet Center publishes them (epoch 2026 November 20).
struct Published {
    double T, q, e, peri, node, i;
};
const Published kEnckeNow = {2461446.7276, 0.338591, 0.847328, 187.2881, 334.0197, 11.3479};

// Heliocentric equatorial J2000 place on a two-body orbit of published elements, worked out
// here on its own: Kepler's equation by Newton's method, the J2000 ecliptic turned to the
// equator by the IAU 1976 obliquity the elements are referred to.
void PublishedPlace(const Published& el, double jd, double out[3])
{
    const double a = el.q / (1.0 - el.e), n = 0.01720209895 / (a * std::sqrt(a));
    double M = std::fmod(n * (jd - el.T), 2.0 * 3.14159265358979323846);
    double E = M + el.e * std::sin(M);
    for (int k = 0; k < 50; ++k)
        E -= (E - el.e * std::sin(E) - M) / (1.0 - el.e * std::cos(E));
    const double x = a * (std::cos(E) - el.e), y = a * std::sqrt(1.0 - el.e * el.e) * std::sin(E);
    const double w = el.peri * kDeg, o = el.node * kDeg, i = el.i * kDeg;
    const double px = std::cos(w) * std::cos(o) - std::sin(w) * std::sin(o) * std::cos(i);
    const double py = std::cos(w) * std::sin(o) + std::sin(w) * std::cos(o) * std::cos(i);
    const double pz = std::sin(w) * std::sin(i);
    const double qx = -std::sin(w) * std::cos(o) - std::cos(w) * std::sin(o) * std::cos(i);
    const double qy = -std::sin(w) * std::sin(o) + std::cos(w) * std::cos(o) * std::cos(i);
    const double qz = std::cos(w) * std::sin(i);
    const double ecl[3] = {px * x + qx * y, py * x + qy * y, pz * x + qz * y};
    const double eps = 84381.448 / 3600.0 * kDeg;
    out[0] = ecl[0];
    out[1] = std::cos(eps) * ecl[1] - std::sin(eps) * ecl[2];
    out[2] = std::sin(eps) * ecl[1] + std::cos(eps) * ecl[2];
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The angle between two heliocentric places seen from the Earth's centre (degrees).
double DegreesApartFromEarth(const double p[3], const double q[3], double jd)
{
    double earth[3], ev[3];
    const int32_t day = int32_t(std::floor(jd));
    PlanetEphemeris(day, jd - day, 3, 2, earth, ev);
    const double a[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
    const double b[3] = {q[0] - earth[0], q[1] - earth[1], q[2] - earth[2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(Length(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / kDeg;
}

// The sets of a comet by name in an index (none, -1 to -1, where it is not there).
CometNameEntry EntryOf(const std::vector<uint8_t>& index, const char* name)
{
    CometNameEntry none{};
    none.first = none.last = -1;
    return cometfx::EntryOf(index, name, none);
}

// The set the layer takes for a comet at a time, as the sky, the information window and the
// Ephemerides table take it.
int16_t ChosenSet(T_Comets& layer, const CometNameEntry& e, double jd)
{
    const double ahead[3] = {1, 0, 0};
    SkyViewState view = asteroidsfx::EarthView(int32_t(std::floor(jd)), jd - std::floor(jd), ahead, 0.6, 400, 300);
    asteroidsfx::ViewScope scope(&view);
    int16_t set = e.first, last = 0;
    EXPECT_EQ(layer.ChooseElementSet(&set, &last), 1);
    return set;
}

// The heliocentric distance of the sky's place of a set (its record's two-body orbit).
double SkyDistance(const SmallBodyElementRecord& rec, double jd)
{
    double p[3], v[3];
    const int32_t day = int32_t(std::floor(jd));
    PositionFromFastElements(day, jd - day, rec, p, v);
    return Length(p);
}

// The time the sky's place of the set chosen round `near` is nearest the Sun: the least
// distance within 40 days of it (golden-section search on the chosen set's orbit).
double SkyPerihelion(T_Comets& layer, const CometNameEntry& e, double near)
{
    const int16_t set = ChosenSet(layer, e, near);
    const SmallBodyElementRecord rec = layer.Elements()[size_t(set)];
    double lo = near - 40.0, hi = near + 40.0;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 80; ++k) {
        const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        if (SkyDistance(rec, x1) < SkyDistance(rec, x2))
            hi = x2;
        else
            lo = x1;
    }
    return (lo + hi) / 2.0;
}

// Encke's dates in its 2027 return: 2026 December 18, 2027 January 25, its perihelion on
// February 10 and March 15. Its place may lie 0.01 degrees from the published orbit's
// (measured: 2.3" to 14"; from the listed 2017 set alone it was 7 and 35 degrees off on
// the first two).
const double kEnckeDates[] = {2461392.5, 2461430.5, 2461446.5, 2461479.5};
constexpr double kEnckePlaceTolerance = 0.01;

// Encke's places in a catalogue against the published orbit, on the sky's path (the chosen
// set's record) and the information window's (its description).
void ExpectEnckeOnItsPublishedOrbit(T_Comets& layer, const CometNameEntry& encke)
{
    for (const double jd : kEnckeDates) {
        SCOPED_TRACE("JD " + std::to_string(jd));
        const int16_t set = ChosenSet(layer, encke, jd);
        const int32_t day = int32_t(std::floor(jd));
        double truth[3], sky[3], window[3], v[3];
        PublishedPlace(kEnckeNow, jd, truth);
        PositionFromFastElements(day, jd - day, layer.Elements()[size_t(set)], sky, v);
        ASSERT_EQ(layer.IntegratePosition(set, day, jd - day, window, v), 1);
        EXPECT_LT(DegreesApartFromEarth(sky, truth, jd), kEnckePlaceTolerance);
        EXPECT_LT(DegreesApartFromEarth(window, truth, jd), kEnckePlaceTolerance);
    }
}

// Encke as the main comet list gives it (its 2017 return; elements at 2015 October 4), a
// periodic comet listed within a year of the epoch, 800 long-period comets and the great
// comet on set 781.
const char* kEncke = R"js(["    2P/Encke", 57296, ".335949506931661", ".8483394575302023", "11.78141839678284", "186.5472789415125", "334.5677847501931", "2457822.536683651896", "JPL K204/19", "Y", "15.4", null, "4.8", null, "0.046", "11.083", 3.29693440558782, ".172932", null, null, "ETc"])js";
const char* kRecent = R"js(["   999P/Recent", 61200, "1.5", "0.5", "10", "20", "30", "2461300.5", "x", null, "12.0", null, null, null, null, null, null, null, null, null, "JFc"])js";

std::string LongPeriodFillers(int count)
{
    std::string out;
    for (int k = 0; k < count; ++k) {
        char row[400];
        std::snprintf(row, sizeof row,
                      R"js(["     C/2000 T%d (Test)", 51544, "%.6f", "0.998", "10", "20", "30", "2451500.5", "x", null, "12.0", null, null, null, null, null, null, null, null, null, "COM"],)js",
                      k, 1.0 + 0.001 * k);
        out += row;
    }
    return out;
}

std::string Rows() { return std::string(kHeader) + kEncke + "," + kRecent + "," + LongPeriodFillers(800) + kHaleBopp + "]}"; }

CometDescription DescriptionOf(const CometFiles& files, int set)
{
    CometDescription d{};
    DecodeCometDescription(files.descriptions.data() + size_t(set) * kCometDescriptionSize, d);
    return d;
}

std::string DesignationOf(const CometFiles& files, int set)
{
    const char* p = reinterpret_cast<const char*>(files.designations.data()) + size_t(set) * kCometDesignationSize;
    return std::string(p, strnlen(p, kCometDesignationSize));
}

// Encke listed at its 2017 return gains a set at the epoch whose perihelion is the published
// one of 2027 within an hour or so (two-body motion from the listed set puts it on January 30) and which places
// it on the published orbit through its return; its listed set stays as it was and is the
// one taken in 2016. A comet listed within a year of the epoch and the long-period comets
// keep their one set, the great comet stays on set 781, and the threads change nothing.
// Without an epoch no set is added.
TEST(CometEpoch, APeriodicCometGainsASetAtTheEpochOnItsPublishedOrbit)
{
    CometFiles files, threaded, plain;
    std::string why;
    ASSERT_TRUE(BuildCometFiles(Rows(), "", files, &why, "", kCatalogueEpoch, 1)) << why;
    ASSERT_TRUE(BuildCometFiles(Rows(), "", threaded, &why, "", kCatalogueEpoch, 3)) << why;
    EXPECT_EQ(files.elements, threaded.elements);
    EXPECT_EQ(files.descriptions, threaded.descriptions);
    EXPECT_EQ(files.movedSets, 1);
    EXPECT_TRUE(files.notMoved.empty());
    EXPECT_EQ(files.setAt781, kCometAt781);
    EXPECT_EQ(files.sets, files.comets + 1);

    const CometNameEntry encke = EntryOf(files.nameIndex, "2P/Encke");
    ASSERT_EQ(encke.last, encke.first + 1);
    const CometDescription listed = DescriptionOf(files, encke.first), moved = DescriptionOf(files, encke.last);
    EXPECT_EQ(DesignationOf(files, encke.first), "2P");
    EXPECT_EQ(+listed.epochDay, 2457296);
    EXPECT_DOUBLE_EQ(listed.perihelionDay, 2457822.536683651896);
    EXPECT_FLOAT_EQ(listed.q, float(0.335949506931661));
    EXPECT_EQ(DesignationOf(files, encke.last), "2P/2027");
    EXPECT_EQ(double(moved.epochDay) + moved.epochFraction, kCatalogueEpoch);
    EXPECT_NEAR(moved.perihelionDay, kEnckeNow.T, 0.05);
    EXPECT_NEAR(moved.q, kEnckeNow.q, 0.001);
    EXPECT_EQ(moved.M1, listed.M1);
    EXPECT_EQ(moved.K, listed.K);
    const CometNameEntry recent = EntryOf(files.nameIndex, "999P/Recent");
    EXPECT_EQ(recent.last, recent.first);

    ASSERT_TRUE(BuildCometFiles(Rows(), "", plain, &why, "")) << why;
    EXPECT_EQ(plain.movedSets, 0);
    EXPECT_EQ(plain.sets, plain.comets);

    cometfx::CatalogueFolder folder("nx_comet_epoch_", files);
    T_Comets layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    EXPECT_EQ(ChosenSet(layer, encke, 2457388.5), encke.first);  // 2016 January 1
    EXPECT_EQ(ChosenSet(layer, encke, 2461392.5), encke.last);   // 2026 December 18
    EXPECT_NEAR(SkyPerihelion(layer, encke, kEnckeNow.T), kEnckeNow.T, 0.05);
    ExpectEnckeOnItsPublishedOrbit(layer, encke);
}

// The data tree's catalogue, read from the build folder.
struct BuiltCatalogue {
    BuiltCatalogue()
    {
        const std::filesystem::path root(NX_BUILD_DIR);
        std::ifstream in(root / "INDEX" / "FCOMNAM.IDX", std::ios::binary);
        index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        built = !index.empty() && std::filesystem::exists(root / "CATALOGS" / "COM_SPH.DAT") &&
                std::filesystem::exists(root / "CATALOGS" / "COM_DESC.DAT");
        if (built)
            FW_SetMediaResolver(&cometfx::BuiltTree);
    }
    ~BuiltCatalogue() { FW_SetMediaResolver(nullptr); }
    std::vector<uint8_t> index;
    bool built = false;
};

// The periodic comets that return from mid-2026 to mid-2028 pass perihelion in the sky
// near the published times, their newest listed sets being from 2004 to 2015 (two-body
// motion from those put the perihelia 2 to 70 days off). The tolerances stand a little
// above what the build gives (measured: Encke +0.006 d, Tempel 2 +0.007, McNaught -0.007,
// Gehrels 2 +0.023, Hartley-IRAS +0.32, Kopff +1.05): the comets' own jets are not
// modelled, and they tell most on Kopff, whose newest listed set (2012) lies two perihelia
// before this one, and on Hartley-IRAS, listed at its 2005 return.
TEST(CometEpoch, TheBuiltCataloguesPeriodicCometsPassPerihelionAtThePublishedTimes)
{
    BuiltCatalogue data;
    if (!data.built)
        GTEST_SKIP() << "the comet catalogue has not been built";
    T_Comets layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    const struct {
        const char* comet;
        double T;          // published perihelion, JD (TT)
        double tolerance;  // days
    } cases[] = {
        {"2P/Encke", 2461446.7276, 0.05},      {"10P/Tempel 2", 2461254.6040, 0.05},
        {"220P/McNaught", 2461205.6177, 0.05}, {"78P/Gehrels 2", 2461216.6355, 0.1},
        {"161P/Hartley-IRAS", 2461371.6783, 0.5}, {"22P/Kopff", 2461948.7465, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comet);
        const CometNameEntry e = EntryOf(data.index, c.comet);
        ASSERT_GE(e.first, 0);
        EXPECT_NEAR(SkyPerihelion(layer, e, c.T), c.T, c.tolerance);
    }
}

// Encke through its 2027 return in the data tree's catalogue lies on its published orbit.
TEST(CometEpoch, TheBuiltCatalogueHasEnckeOnItsPublishedOrbitIn2027)
{
    BuiltCatalogue data;
    if (!data.built)
        GTEST_SKIP() << "the comet catalogue has not been built";
    T_Comets layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    const CometNameEntry encke = EntryOf(data.index, "2P/Encke");
    ASSERT_GE(encke.first, 0);
    ExpectEnckeOnItsPublishedOrbit(layer, encke);
}

}  // namespace

// Comet magnitudes: the law (each set's own slope K, never fainter than the bare
// nucleus), where the builder takes each set's terms from, how the element record and
// the description keep them, the sky's image mode, and the data tree's catalogue against
// published magnitudes.
#include "asteroids_fixture.h"
#include "comets_fixture.h"
#include "ephemeris/k32_apparent.h"
#include "ephemeris/kosmil32.h"
#include "framework/fw.h"
#include "framework/skyviewstate.h"
#include "tests/support/comet_catalogue_folder.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tools/lib/smallbody_build.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

const char* kFragment = R"js(["   73P/Schwassmann-Wachmann 3-B", 53880, "0.9393", "0.6933", "11.397", "198.81", "69.89", "2453894.424427309021", "JPL 1", "Y", "15.2", null, null, null, null, null, null, ".1", null, null, "JFc"])js";

// The minor-planet comet list: H and the slope G (K = 2.5 G). The last two entries are
// left out: a slope the record cannot keep, and an H that is no number.
const char* kListed = R"js([
{"Designation_and_name": "C/1995 O1 (Hale-Bopp)", "H": -2.0, "G": 4.0},
{"Designation_and_name": "1P/Halley", "H": 4.0, "G": 6.0},
{"Designation_and_name": "73P-B/Schwassmann-Wachmann", "H": 12.5, "G": 5.2},
{"Designation_and_name": "C/2021 A1 (Leonard)", "H": 10.0, "G": 40.0},
{"Designation_and_name": "P/2000 T3 (Test)", "H": "x", "G": 4.0}
])js";

// Halley's 1986 apparition with its own H and slope, its 1910 one with an H alone.
const char* kHistoric = R"ini([P_Halley%281909c_1910II%29]
absolute_magnitude=4.6
name=P/Halley (1909c=1910II)
orbit_ArgOfPericenter=111.71810
orbit_AscendingNode=57.84620
orbit_Eccentricity=0.96730200
orbit_Epoch=2418800.500000
orbit_Inclination=162.21570
orbit_PericenterDistance=0.58720800
orbit_TimeAtPericenter=2418781.67850

[P_Halley%281982i_1986III%29]
absolute_magnitude=3.6
slope_parameter=4.9
name=P/Halley (1982i=1986III)
orbit_ArgOfPericenter=111.84660
orbit_AscendingNode=58.14340
orbit_Eccentricity=0.96727700
orbit_Epoch=2446480.500000
orbit_Inclination=162.23920
orbit_PericenterDistance=0.58710400
orbit_TimeAtPericenter=2446470.95890
)ini";

std::string Document()
{
    return std::string(kHeader) + kHalley + "," + Fillers(800) + kHaleBopp + "," + kLeonard + "," + kFragment + "]}";
}

using cometfx::EntryOf;

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

constexpr double kNone = 99.0;

}  // namespace

TEST(CometMagnitude, TheSetsOwnSlopeAndNeverFainterThanTheBareNucleus)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        double H, K, nucleus, delta, r, expected;
    } cases[] = {
        {"its own slope", 5.0, 10.0, kNone, 2.0, 4.0, 5.0 + 5 * std::log10(2.0) + 10 * std::log10(4.0)},
        {"no slope given: the plain inverse squares", 5.0, 0.0, kNone, 2.0, 4.0, 5.0 + 5 * std::log10(8.0)},
        {"near the Sun the coma outshines the nucleus", 4.0, 15.0, 13.6, 0.6, 0.9,
         4.0 + 5 * std::log10(0.6) + 15 * std::log10(0.9)},
        {"far out only the nucleus is left", 4.0, 15.0, 13.6, 27.3, 28.06, 13.6 + 5 * std::log10(27.3 * 28.06)},
        {"an unknown nucleus (not a number)", 4.0, 15.0, nan, 27.3, 28.06,
         4.0 + 5 * std::log10(27.3) + 15 * std::log10(28.06)},
        {"a description's bytes left 0: no nucleus, the plain slope", 4.0, 0.0, 0.0, 27.3, 28.06,
         4.0 + 5 * std::log10(27.3 * 28.06)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(k32::CometMagnitude(c.H, c.K, c.nucleus, c.delta, c.r), c.expected, 1e-9) << c.what;

    // The element record keeps K in quarters and the nucleus's H in tenths in one word.
    const struct {
        double K, nucleus;
        double keptK, keptNucleus;
        uint16_t word;
    } words[] = {
        {13.0, 13.6, 13.0, 13.6, 156 << 8 | 52},
        {10.25, kNone, 10.25, kNone, 41},
        {0.0, 99.0, 0.0, kNone, 0},          // neither known
        {-3.0, nan, 0.0, kNone, 0},
        {100.0, -5.0, 63.75, kNone, 255},  // K kept within its byte; no nucleus is that bright
        {6.0, 0.04, 6.0, 0.1, 21 << 8 | 24},
        {0.1, 30.0, 0.25, 23.5, 255 << 8 | 1},
    };
    for (const auto& w : words) {
        SmallBodyElementRecord rec{};
        rec.magnitudeClass = 60;  // H 4.0
        rec.slope = CometSlopeWord(w.K, w.nucleus);
        EXPECT_EQ(uint16_t(rec.slope), w.word) << w.K << " " << w.nucleus;
        const CometBrightness b = CometBrightnessOfRecord(rec);
        EXPECT_DOUBLE_EQ(b.H, 4.0);
        EXPECT_DOUBLE_EQ(b.K, w.keptK) << w.K;
        EXPECT_NEAR(b.nucleusH, w.keptNucleus, 1e-9) << w.nucleus;
    }
}

// The minor-planet list's H and K first, then the planetarium list's, then M1 with the
// usual K = 10; a historic apparition's own H and slope, and the comet's nucleus on every
// set. The record and the description keep the same terms.
TEST(CometCatalogue, MagnitudeTermsComeFromTheListsBeforeM1)
{
    const struct {
        const char* name;
        const char* key;
    } keys[] = {
        {"73P-B/Schwassmann-Wachmann", "73P-B"},
        {"   73P/Schwassmann-Wachmann 3-B", "73P-B"},
        {"73P/Schwassmann-Wachmann", "73P"},
        {"C/1995 O1 (Hale-Bopp)", "C/1995 O1"},
        {"P/1996 R2 (Lagerkvist)", "P/1996 R2"},
        {"1P/Halley", "1P"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(CometMagnitudeKey(k.name), k.key);

    CometFiles files;
    std::string why;
    ASSERT_TRUE(BuildCometFiles(Document(), kHistoric, files, &why, kListed)) << why;
    EXPECT_EQ(files.slopesListed, 3);     // Hale-Bopp, Halley and the fragment
    EXPECT_EQ(files.slopesAssumed, 801);  // the fillers and Leonard
    auto terms = [&](int set) {
        SmallBodyElementRecord rec;
        DecodeSmallBodyRecord(files.elements.data() + size_t(set) * kSmallBodyRecordSize, rec);
        CometDescription d;
        DecodeCometDescription(files.descriptions.data() + size_t(set) * kCometDescriptionSize, d);
        const CometBrightness fromRecord = CometBrightnessOfRecord(rec), fromDescription = CometBrightnessOfDescription(d);
        EXPECT_NEAR(fromRecord.H, fromDescription.H, 0.05) << set;
        EXPECT_NEAR(fromRecord.K, fromDescription.K, 0.125) << set;
        EXPECT_NEAR(fromRecord.nucleusH, fromDescription.nucleusH, 0.05) << set;
        return fromDescription;
    };
    const CometNameEntry halley = EntryOf(files.nameIndex, "1P/Halley");
    ASSERT_EQ(halley.last - halley.first, 2);
    const struct {
        const char* what;
        int set;
        double H, K, nucleus;
    } cases[] = {
        {"Hale-Bopp: the minor-planet list's, not M1 4.0", EntryOf(files.nameIndex, "C/1995 O1 (Hale-Bopp)").first, -2.0,
         10.0, kNone},
        {"Halley 1910: its H and the usual K", halley.first, 4.6, 10.0, 13.6},
        {"Halley 1986: its own H and slope", halley.first + 1, 3.6, 12.25, 13.6},
        {"Halley now: the minor-planet list's", halley.first + 2, 4.0, 15.0, 13.6},
        {"Leonard: M1 and the usual K (the list's slope is out of range)",
         EntryOf(files.nameIndex, "C/2021 A1 (Leonard)").first, 11.7, 10.0, 12.6},
        {"a fragment found by its letter", EntryOf(files.nameIndex, "73P/Schwassmann-Wachmann 3-B").first, 12.5, 13.0,
         kNone},
        {"a filler: M1 and the usual K", 1, 12.0, 10.0, kNone},
    };
    for (const auto& c : cases) {
        const CometBrightness b = terms(c.set);
        EXPECT_NEAR(b.H, c.H, 1e-6) << c.what;
        EXPECT_NEAR(b.K, c.K, 1e-6) << c.what;
        EXPECT_NEAR(b.nucleusH, c.nucleus, 1e-6) << c.what;
    }

    // A list that is no list of comets stops the build with the reason.
    for (const char* bad : {"{\"H\": 1}", "[{\"H\": 1}"}) {
        why.clear();
        EXPECT_FALSE(BuildCometFiles(Document(), kHistoric, files, &why, bad)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

// The planetarium comet list's own entries of current comets: their H and slope where the
// minor-planet list has none it can use, never before it, and none that the record cannot
// keep.
TEST(CometCatalogue, ThePlanetariumListsTermsComeAfterTheMinorPlanetLists)
{
    const std::string planetarium = std::string(kHistoric) + R"ini(
[C_2021_A1]
name=C/2021 A1 (Leonard)
absolute_magnitude=9.0
slope_parameter=3.2

[C_1995_O1]
name=C/1995 O1 (Hale-Bopp)
absolute_magnitude=-1.0
slope_parameter=3.0

[P_2000_T7]
name=P/2000 T7 (Test)
absolute_magnitude=8.0
slope_parameter=30.0
)ini";
    CometFiles files;
    std::string why;
    ASSERT_TRUE(BuildCometFiles(Document(), planetarium, files, &why, kListed)) << why;
    EXPECT_EQ(files.slopesListed, 4);     // Hale-Bopp, Halley, the fragment and Leonard
    EXPECT_EQ(files.slopesAssumed, 800);  // the fillers, T7 among them
    const struct {
        const char* what;
        const char* name;
        double H, K;
    } cases[] = {
        {"Leonard: the planetarium list's (the minor-planet list's slope is out of range)", "C/2021 A1 (Leonard)", 9.0,
         8.0},
        {"Hale-Bopp: the minor-planet list's first", "C/1995 O1 (Hale-Bopp)", -2.0, 10.0},
        {"a filler: M1 and the usual K (the planetarium list's slope is out of range)", "P/2000 T7 (Test)", 12.0, 10.0},
    };
    for (const auto& c : cases) {
        const int set = EntryOf(files.nameIndex, c.name).first;
        CometDescription d;
        DecodeCometDescription(files.descriptions.data() + size_t(set) * kCometDescriptionSize, d);
        SmallBodyElementRecord rec;
        DecodeSmallBodyRecord(files.elements.data() + size_t(set) * kSmallBodyRecordSize, rec);
        EXPECT_NEAR(CometBrightnessOfDescription(d).H, c.H, 1e-6) << c.what;
        EXPECT_NEAR(CometBrightnessOfDescription(d).K, c.K, 1e-6) << c.what;
        EXPECT_NEAR(CometBrightnessOfRecord(rec).H, c.H, 0.05) << c.what;
        EXPECT_NEAR(CometBrightnessOfRecord(rec).K, c.K, 0.125) << c.what;
    }
}

// In image mode the sky's magnitude is the set's law; far out it is the nucleus's, held
// at the sky's faintest.
TEST(CometLayer, ImageModeMagnitudeFollowsTheSetsLaw)
{
    CometFiles files;
    std::string why;
    ASSERT_TRUE(BuildCometFiles(Document(), kHistoric, files, &why, kListed)) << why;
    cometfx::CatalogueFolder folder("nx_comet_magnitudes_", files);

    const struct {
        const char* comet;
        double jd;
        double low, high;  // where the magnitude must lie
    } cases[] = {
        {"C/1995 O1 (Hale-Bopp)", 2450539.5, -2.5, -1.0},  // 1997 April 1, near perihelion
        {"1P/Halley", 2452705.5, 23.3, 23.3},              // 2003 March 7, 28 AU out: the sky's faintest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comet);
        const CometNameEntry e = EntryOf(files.nameIndex, c.comet);
        T_Comets layer;
        double earth[3], ev[3], p[3], v[3];
        PlanetEphemeris(int32_t(c.jd), 0.0, 3, 2, earth, ev);
        int16_t set = e.first, last = 0;
        {
            const double ahead[3] = {1, 0, 0};
            SkyViewState v0 = asteroidsfx::EarthView(int32_t(c.jd), 0.0, ahead, 0.6, 400, 300);
            asteroidsfx::ViewScope scope(&v0);
            ASSERT_EQ(layer.ChooseElementSet(&set, &last), 1);
            ASSERT_EQ(layer.IntegratePosition(set, v0.m_jd, v0.m_dayFraction, p, v), 1);
        }
        const double toward[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
        SkyViewState view = asteroidsfx::EarthView(int32_t(c.jd), 0.0, toward, 0.6, 400, 300);
        asteroidsfx::ViewScope scope(&view);
        CometsBlock s{};
        s.m_cometsOn = 1;
        s.m_showSelectedComet = 1;
        s.m_selectedComet.SetCatalogueIndex(set);
        s.m_selectedCometMode = int16_t(SmallBodyDisplayMode::Image);
        RasterInfo raster;
        raster.width = 400;
        raster.height = 300;
        SkyItemArray items;
        layer.Draw(&raster, s, &items);
        ASSERT_EQ(items.size(), 1u);
        const double delta = items[0].m_distance, r = Length(p);
        const double law = CometMagnitudeOf(CometBrightnessOfRecord(layer.Elements()[set]), delta, r);
        EXPECT_NEAR(items[0].m_magnitude, std::min(law, 23.3), 0.01);
        EXPECT_GE(items[0].m_magnitude, c.low - 1e-4);
        EXPECT_LE(items[0].m_magnitude, c.high + 1e-4);
    }
}

namespace {

using cometfx::BuiltTree;

}  // namespace

// The data tree's catalogue against published magnitudes, each within 1.5: Halley's
// nucleus measured 28 AU out (Hainaut et al. 2004, A&A 417, L1: R = 28.2 on 2003 March 7)
// and its nuclear law (JPL's M2 13.6 with K 5) further out, Hale-Bopp at its brightest
// near perihelion (about -0.8, visual estimates), and the total-magnitude laws the Minor
// Planet Center publishes for the other comets (H and the slope G: K = 2.5 G) on dates
// the comets were watched.
TEST(CometMagnitudes, TheBuiltCatalogueGivesThePublishedMagnitudes)
{
    const std::filesystem::path catalogs = std::filesystem::path(NX_BUILD_DIR) / "CATALOGS";
    if (!std::filesystem::exists(catalogs / "COM_SPH.DAT") || !std::filesystem::exists(catalogs / "COM_DESC.DAT"))
        GTEST_SKIP() << "the comet catalogue has not been built";
    FW_SetMediaResolver(&BuiltTree);
    struct Cleanup {
        ~Cleanup() { FW_SetMediaResolver(nullptr); }
    } cleanup;
    const struct {
        const char* comet;
        double jd;
        double measured;     // a measured magnitude, or
        double H, K;         // the published law m = H + 5 log delta + K log r (when measured is 99)
    } cases[] = {
        {"1P/Halley", 2452705.5, 28.2, 0, 0},                        // 2003 March 7, r 28.1 AU
        {"1P/Halley", 2461392.5, 99, 13.6, 5.0},                     // 2026 December 18, r 34.9 AU
        {"C/1995 O1 (Hale-Bopp)", 2450539.5, -0.8, 0, 0},            // 1997 April 1
        {"C/2020 F3 (NEOWISE)", 2459053.5, 99, 7.5, 2.5 * 5.2},      // 2020 July 23, nearest the Earth
        {"46P/Wirtanen", 2458468.5, 99, 14.0, 2.5 * 6.0},            // 2018 December 16, nearest the Earth
        {"67P/Churyumov-Gerasimenko", 2457247.5, 99, 11.0, 2.5 * 4}, // 2015 August 13, perihelion
        {"C/2017 K2 (PANSTARRS)", 2459775.5, 99, 1.5, 2.5 * 4.0},    // 2022 July 14, nearest the Earth
    };
    T_Comets layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    std::vector<uint8_t> index;
    {
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "INDEX" / "FCOMNAM.IDX", std::ios::binary);
        index.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.comet) + " at JD " + std::to_string(c.jd));
        const CometNameEntry e = EntryOf(index, c.comet);
        const double ahead[3] = {1, 0, 0};
        SkyViewState view = asteroidsfx::EarthView(int32_t(c.jd), 0.0, ahead, 0.6, 400, 300);
        asteroidsfx::ViewScope scope(&view);
        int16_t set = e.first, last = 0;
        ASSERT_EQ(layer.ChooseElementSet(&set, &last), 1);
        double p[3], v[3], earth[3], ev[3];
        ASSERT_EQ(layer.IntegratePosition(set, view.m_jd, view.m_dayFraction, p, v), 1);
        PlanetEphemeris(int32_t(c.jd), 0.0, 3, 2, earth, ev);
        const double rel[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
        const double delta = Length(rel), r = Length(p);
        CometDescription d;
        ASSERT_EQ(layer.GetDescription(set, &d), 1);
        const double shown = CometMagnitudeOf(CometBrightnessOfDescription(d), delta, r);
        const double sky = CometMagnitudeOf(CometBrightnessOfRecord(layer.Elements()[set]), delta, r);
        const double published =
            c.measured < 90 ? c.measured : c.H + 5 * std::log10(delta) + c.K * std::log10(r);
        EXPECT_NEAR(shown, published, 1.5) << "r " << r << " delta " << delta;
        // The information window's and the sky's magnitudes agree.
        EXPECT_NEAR(sky, shown, 0.1);
    }
}

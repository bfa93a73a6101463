// The comet catalogue from its builder to the layer: element sets and the name index,
// the nearest-epoch choice, the filters of a frame, coma and tail sizes (Halley in
// March 1986), descriptions and the end of an element set's interval.
#include "asteroids_fixture.h"
#include "comets_fixture.h"
#include "ephemeris/kosmil32.h"
#include "framework/skyviewstate.h"
#include "tests/support/comet_catalogue_folder.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tools/lib/smallbody_build.h"
#include "tools/lib/jpegwriter.h"
#include <gtest/gtest.h>
#include <cmath>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {


// Two of Halley's apparitions from the planetarium's historic list, and one of a comet
// the main list does not hold (left out).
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
type=comet

[P_Halley%281982i_1986III%29]
absolute_magnitude=4.3
name=P/Halley (1982i=1986III)
orbit_ArgOfPericenter=111.84660
orbit_AscendingNode=58.14340
orbit_Eccentricity=0.96727700
orbit_Epoch=2446480.500000
orbit_Inclination=162.23920
orbit_PericenterDistance=0.58710400
orbit_TimeAtPericenter=2446470.95890
type=comet

[P_Nobody%281900%29]
name=P/Nobody (1900)
orbit_ArgOfPericenter=1
orbit_AscendingNode=1
orbit_Eccentricity=0.5
orbit_Epoch=2415000.5
orbit_Inclination=1
orbit_PericenterDistance=1
orbit_TimeAtPericenter=2415000.5
)ini";

std::string CometDocument() { return std::string(kHeader) + kHalley + "," + Fillers(800) + kHaleBopp + "," + kLeonard + "]}"; }

struct CometCatalogue {
    CometCatalogue()
    {
        std::string why;
        ok = BuildCometFiles(CometDocument(), kHistoric, files, &why);
        error = why;
        folder.Write("nx_comets_", files);
    }
    // The sets of a comet by name.
    CometNameEntry Entry(const char* name) const
    {
        return cometfx::FindEntry(files.nameIndex, name).value_or(CometNameEntry{});
    }
    CometFiles files;
    bool ok = false;
    std::string error;
    cometfx::CatalogueFolder folder;
};

using asteroidsfx::ViewScope;

// A view from the Earth's centre at a Julian date towards dir, 0.6 radians across.
SkyViewState View(double jd, const double dir[3])
{
    return asteroidsfx::EarthView(int32_t(std::floor(jd)), jd - std::floor(jd), dir, 0.6, 400, 300);
}

CometsBlock AllComets()
{
    CometsBlock s{};
    s.m_cometsOn = 1;
    s.m_cometDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_cometPerihelionRange[0] = 0.0f;
    s.m_cometPerihelionRange[1] = 100.0f;
    s.m_cometPeriodRange[0] = 0.0f;
    s.m_cometPeriodRange[1] = 1000.0f;
    s.m_cometKinds[0] = s.m_cometKinds[1] = s.m_cometKinds[2] = 1;
    s.m_selectedComet.SetInt32(-1);
    return s;
}

constexpr double kMarch10_1986 = 2446499.5;

}  // namespace

TEST(CometCatalogue, SetsByEpochWithHistoricApparitionsAndTheGreatCometAt781)
{
    CometCatalogue cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    EXPECT_EQ(cat.files.comets, 803);
    EXPECT_EQ(cat.files.sets, 805);
    EXPECT_EQ(cat.files.historicSets, 2);
    EXPECT_EQ(cat.files.setAt781, "C/1995 O1 (Hale-Bopp)");
    SmallBodyElementRecord great;
    DecodeSmallBodyRecord(cat.files.elements.data() + 781 * kSmallBodyRecordSize, great);
    EXPECT_EQ(great.word, 781);
    EXPECT_EQ(great.group, kCometNearParabolic);  // a period of 2500 years

    const CometNameEntry halley = cat.Entry("1P/Halley");
    ASSERT_EQ(halley.last - halley.first, 2);
    const char* designations[] = {"1910II", "1986III", "1P"};
    double previous = 0.0;
    for (int k = 0; k < 3; ++k) {
        const int set = halley.first + k;
        EXPECT_STREQ(reinterpret_cast<const char*>(cat.files.designations.data() + set * kCometDesignationSize),
                     designations[k]);
        SmallBodyElementRecord r;
        DecodeSmallBodyRecord(cat.files.elements.data() + set * kSmallBodyRecordSize, r);
        EXPECT_EQ(r.group, kCometElliptic);
        const double epoch = r.epochDay + r.epochFraction;
        EXPECT_GT(epoch, previous);
        previous = epoch;
    }
    const CometNameEntry leonard = cat.Entry("C/2021 A1 (Leonard)");
    SmallBodyElementRecord r;
    DecodeSmallBodyRecord(cat.files.elements.data() + leonard.first * kSmallBodyRecordSize, r);
    EXPECT_EQ(r.group, kCometHyperbolic);
    CometDescription d;
    DecodeCometDescription(cat.files.descriptions.data() + leonard.first * kCometDescriptionSize, d);
    EXPECT_STREQ(d.designation, "C/2021 A1");
    EXPECT_FLOAT_EQ(d.H, 11.7f);
}

TEST(CometCatalogue, NameIndexValidatorRefusesBrokenRanges)
{
    auto index = [](std::vector<std::pair<int, int>> ranges, bool terminated = true) {
        std::vector<uint8_t> out;
        for (auto [first, last] : ranges) {
            CometNameEntry e{};
            std::memset(e.name, terminated ? 0 : 'x', sizeof e.name);
            std::memcpy(e.name, "Comet", 5);
            e.first = int16_t(first);
            e.last = int16_t(last);
            uint8_t b[kCometNameEntrySize];
            EncodeCometNameEntry(e, b);
            out.insert(out.end(), b, b + sizeof b);
        }
        return out;
    };
    std::string why;
    const auto good = index({{3, 4}, {0, 2}, {5, 5}});
    EXPECT_TRUE(ValidateCometNameIndex(good.data(), good.size(), 6, &why)) << why;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"overlapping ranges", index({{0, 3}, {3, 5}})},
        {"a set of no comet", index({{0, 2}, {4, 5}})},
        {"a range past the sets", index({{0, 5}, {6, 6}})},
        {"a range backwards", index({{0, 2}, {5, 3}})},
        {"a negative first set", index({{-1, 5}})},
        {"an unterminated name", index({{0, 5}}, false)},
        {"a partial entry", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases) {
        why.clear();
        EXPECT_FALSE(ValidateCometNameIndex(c.bytes.data(), c.bytes.size(), 6, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(CometLayer, ChoosesTheSetWhoseEpochIsNearestTheDisplayedTime)
{
    CometCatalogue cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Comets layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    const CometNameEntry halley = cat.Entry("1P/Halley");
    const double dir[3] = {1, 0, 0};
    const struct {
        double jd;
        int expected;  // offset in Halley's sets
    } cases[] = {
        {2300000.5, 0},       // before every set: the first
        {2418800.5, 0},       // on the 1910 epoch
        {kMarch10_1986, 1},   // 1986
        {2449400.5, 2},       // 1994, the main list's set
        {2460000.5, 2},       // after every set: the last
    };
    for (const auto& c : cases) {
        SkyViewState view = View(c.jd, dir);
        ViewScope scope(&view);
        for (int from = halley.first; from <= halley.last; ++from) {
            int16_t set = int16_t(from), last = -1;
            ASSERT_EQ(layer.ChooseElementSet(&set, &last), 1);
            EXPECT_EQ(set, halley.first + c.expected) << c.jd << " from " << from;
            EXPECT_EQ(last, halley.last);
        }
        EXPECT_STREQ(layer.CurrentName(), "1P/Halley");
    }
    // A set outside every comet's range is left alone.
    int16_t outside = int16_t(cat.files.sets + 10), last = -7;
    EXPECT_EQ(layer.ChooseElementSet(&outside, &last), 1);
    EXPECT_EQ(outside, cat.files.sets + 10);
    EXPECT_EQ(last, -7);
}

TEST(CometLayer, ComaAndTailSizesAndHalleyInMarch1986)
{
    // The size laws and their ends.
    EXPECT_DOUBLE_EQ(CometComaRadius(13.0, false), 5e-9);
    EXPECT_DOUBLE_EQ(CometComaRadius(13.0, true), 1e-8);
    EXPECT_NEAR(CometComaRadius(1.0, false), (1.171 + 3.361) * 0.0005, 1e-15);
    EXPECT_NEAR(CometComaRadius(2.0, false), (5.329 - 0.88) * 0.0005, 1e-15);
    EXPECT_LT(CometTailLength(13.0, false), 1e-20);
    EXPECT_DOUBLE_EQ(CometTailLength(0.5, true), 20.0 * CometTailLength(0.5, false));

    CometCatalogue cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Comets layer;
    ASSERT_EQ(layer.LoadCatalogue(), 1);
    const CometNameEntry halley = cat.Entry("1P/Halley");
    const double dir[3] = {1, 0, 0};
    SkyViewState view = View(kMarch10_1986, dir);
    ViewScope scope(&view);
    int16_t set = halley.first, last = 0;
    ASSERT_EQ(layer.ChooseElementSet(&set, &last), 1);
    ASSERT_EQ(set, halley.first + 1);
    double p[3], v[3];
    ASSERT_EQ(layer.IntegratePosition(set, view.m_jd, view.m_dayFraction, p, v), 1);
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // The frame's single-precision record agrees with the description's elements.
    for (int k = halley.first; k <= halley.last; ++k) {
        double fp[3], fv[3], dp[3], dv[3];
        PositionFromFastElements(view.m_jd, view.m_dayFraction, layer.Elements()[k], fp, fv);
        ASSERT_EQ(layer.IntegratePosition(k, view.m_jd, view.m_dayFraction, dp, dv), 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(fp[c], dp[c], 2e-5) << "set " << k;
    }
    // A month after perihelion (0.587 AU on 1986 February 9) and four days before the
    // probe flew by it at 0.89 AU, Halley was 0.84 AU from the Sun.
    EXPECT_NEAR(r, 0.844, 0.01);
    const double coma = CometComaRadius(r, false), tail = CometTailLength(r, false);
    EXPECT_NEAR(coma, (1.171 + 3.361 * r) * 0.0005, 1e-12);
    EXPECT_NEAR(coma, 0.00200, 0.00003);  // about 300 000 km
    EXPECT_NEAR(tail, 0.0232, 0.001);     // about 3.5 million km
}

TEST(CometLayer, FiltersByKindPerihelionAndPeriodWithTheLimitsOutside)
{
    SmallBodyElementRecord r{};
    r.group = kCometElliptic;
    r.e = 0.5f;
    r.size = 4.0f;    // q = 2
    r.n = 1250.0f;    // a period of exactly 8 years (2922 days)
    const struct {
        float periodLow, periodHigh, qLow, qHigh;
        int16_t elliptic;
        bool passes;
    } cases[] = {
        {7.0f, 9.0f, 0.0f, 10.0f, 1, true},
        {8.0f, 9.0f, 0.0f, 10.0f, 1, false},  // equal to the low limit
        {7.0f, 8.0f, 0.0f, 10.0f, 1, false},  // equal to the high limit
        {7.0f, 9.0f, 2.5f, 10.0f, 1, false},  // perihelion below the range
        {7.0f, 9.0f, 0.0f, 2.0f, 1, true},    // perihelion on its end
        {7.0f, 9.0f, 0.0f, 10.0f, 0, false},  // elliptic switched off
    };
    for (const auto& c : cases) {
        CometsBlock s = AllComets();
        s.m_cometPeriodRange[0] = c.periodLow;
        s.m_cometPeriodRange[1] = c.periodHigh;
        s.m_cometPerihelionRange[0] = c.qLow;
        s.m_cometPerihelionRange[1] = c.qHigh;
        s.m_cometKinds[0] = c.elliptic;
        EXPECT_EQ(CometPassesFilters(r, s), c.passes) << c.periodLow << " " << c.periodHigh << " " << c.qLow;
    }
    // No period test for near-parabolic orbits.
    r.group = kCometNearParabolic;
    CometsBlock s = AllComets();
    s.m_cometPeriodRange[1] = 1.0f;
    EXPECT_TRUE(CometPassesFilters(r, s));
}

TEST(CometLayer, FrameFiltersByKindPeriodAndSelection)
{
    CometCatalogue cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Comets layer;
    const CometNameEntry halley = cat.Entry("1P/Halley"), hale = cat.Entry("C/1995 O1 (Hale-Bopp)");
    // Looking at Halley in March 1986.
    double p[3], v[3];
    {
        SkyViewState v0 = View(kMarch10_1986, std::array<double, 3>{1, 0, 0}.data());
        ViewScope scope(&v0);
        ASSERT_EQ(layer.IntegratePosition(halley.first + 1, v0.m_jd, v0.m_dayFraction, p, v), 1);
    }
    double earth[3], ev[3];
    PlanetEphemeris(int32_t(kMarch10_1986), 0.5, 3, 2, earth, ev);
    const double dir[3] = {p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]};
    SkyViewState view = View(kMarch10_1986, dir);
    ViewScope scope(&view);
    RasterInfo raster;
    raster.width = 400;
    raster.height = 300;
    auto count = [&](const CometsBlock& s, int index) {
        SkyItemArray items;
        layer.Draw(&raster, s, &items);
        int n = 0;
        for (const SkyItem& it : items)
            n += it.m_index == index ? 1 : 0;
        return std::make_pair(n, items.size());
    };
    CometsBlock s = AllComets();
    // Halley is drawn once, from its 1986 set, in the middle of the view.
    EXPECT_EQ(count(s, halley.first + 1).first, 1);
    EXPECT_EQ(count(s, halley.first).first + count(s, halley.first + 2).first, 0);
    // A period limit at Halley's period excludes it.
    SmallBodyElementRecord r;
    DecodeSmallBodyRecord(cat.files.elements.data() + (halley.first + 1) * kSmallBodyRecordSize, r);
    const float years = float(kRecordMotionDays / r.n / 365.25);
    s.m_cometPeriodRange[1] = years;
    EXPECT_EQ(count(s, halley.first + 1).first, 0);
    // Elliptic off, near-parabolic on: no Halley; no period test for the rest.
    s = AllComets();
    s.m_cometKinds[0] = 0;
    s.m_cometPeriodRange[1] = 1.0f;
    EXPECT_EQ(count(s, halley.first + 1).first, 0);
    // Only the selected comet; the default selection -1 shows nothing and breaks nothing.
    s = AllComets();
    s.m_cometKinds[0] = s.m_cometKinds[1] = s.m_cometKinds[2] = 0;
    s.m_showSelectedComet = 1;
    EXPECT_EQ(count(s, -1).second, 0u);
    s.m_selectedComet.SetCatalogueIndex(int16_t(halley.first));
    s.m_selectedCometMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_selectedCometPath = 1;
    // The selected comet's item keeps the selected index while its 1986 set is used,
    // so that its path goes on across the sets.
    const auto only = count(s, halley.first);
    EXPECT_EQ(only.first, 1);
    EXPECT_EQ(only.second, 1u);
    (void)hale;
}

TEST(CometLayer, DescriptionsAndTheEndOfTheInterval)
{
    CometCatalogue cat;
    ASSERT_TRUE(cat.ok) << cat.error;
    T_Comets layer;
    CometDescription d;
    EXPECT_EQ(layer.GetDescription(0, &d), 1);
    EXPECT_FLOAT_EQ(d.H, 12.0f);  // the total magnitude, read at 209
    EXPECT_EQ(layer.GetDescription(int32_t(cat.files.sets), &d), 0);
    EXPECT_EQ(layer.GetDescription(-1, &d), 0);
    std::filesystem::resize_file(cat.folder.dir / "COM_DESC.DAT", 3 * kCometDescriptionSize - 1);
    EXPECT_EQ(layer.GetDescription(1, &d), 1);
    EXPECT_EQ(layer.GetDescription(2, &d), 0);

    // Running forward into the end of the interval lands on it, then stops once.
    CometsBlock s = AllComets();
    int32_t jd = 5373483;
    double fraction = 0.2, step = 1.0;
    int16_t activity = 1;
    EXPECT_EQ(layer.LimitTimeStep(s, &jd, &fraction, &step, &activity), 0);
    EXPECT_EQ(jd, 5373483);
    EXPECT_NEAR(fraction, 0.0, 1e-9);
    EXPECT_EQ(activity, 1);
    jd = 5373484;
    fraction = 0.0;
    EXPECT_EQ(layer.LimitTimeStep(s, &jd, &fraction, &step, &activity), 1);
    EXPECT_EQ(activity, 0);
}

// The comet pictures come from formulas: the same bytes on every build, a tail with its
// bright end at the head, a head that fades to black before its edges; the layer reads
// both at start-up, and without them it has none to draw.
TEST(CometPictures, DrawnTheSameEveryTimeAndReadByTheLayer)
{
    const GreyImage tail = CometTailImage(), head = CometHeadImage();
    EXPECT_EQ(tail.pixels, CometTailImage().pixels);
    EXPECT_EQ(head.pixels, CometHeadImage().pixels);
    ASSERT_EQ(tail.pixels.size(), size_t(tail.width) * size_t(tail.height));
    ASSERT_EQ(head.pixels.size(), size_t(head.width) * size_t(head.height));
    const auto at = [](const GreyImage& g, int x, int y) { return int(g.pixels[size_t(y) * size_t(g.width) + size_t(x)]); };
    EXPECT_GT(at(tail, 0, tail.height / 2), 200);
    EXPECT_LT(at(tail, tail.width - 1, tail.height / 2), 10);
    EXPECT_GT(at(tail, tail.width / 4, tail.height / 2), at(tail, tail.width / 4, 2));
    EXPECT_GT(at(head, head.width / 2, head.height / 2), 240);
    for (int k = 0; k < head.width; ++k) {
        EXPECT_EQ(at(head, k, 0), 0);
        EXPECT_EQ(at(head, 0, k), 0);
    }

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("nx_comet_pictures_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    asteroidsfx::Folder() = dir.string();
    FW_SetMediaResolver(&asteroidsfx::Resolve);
    {
        T_Comets none;
        none.Init(nullptr, nullptr, nullptr);
        EXPECT_EQ(none.TailPicture().pixels, nullptr);
        EXPECT_EQ(none.HeadPicture().pixels, nullptr);
    }
    // The resolver keeps the last path element: MEDIA:SKYOBJCT:IMAGES:COMET:COMET.JPG
    // becomes <dir>/SKYOBJCT:IMAGES:COMET:COMET.JPG.
    for (const auto& [name, image] : {std::pair{"COMET.JPG", &tail}, std::pair{"COMET_HEAD.JPG", &head}}) {
        std::vector<uint8_t> jpeg;
        std::string why;
        ASSERT_TRUE(EncodeGreyJpeg(image->pixels, image->width, image->height, 90, jpeg, &why)) << why;
        asteroidsfx::WriteFile(dir.string() + "/SKYOBJCT:IMAGES:COMET:" + name, jpeg);
    }
    T_Comets comets;
    comets.Init(nullptr, nullptr, nullptr);
    EXPECT_EQ(comets.TailPicture().width, tail.width);
    EXPECT_EQ(comets.TailPicture().height, tail.height);
    EXPECT_EQ(comets.HeadPicture().width, head.width);
    ASSERT_NE(comets.HeadPicture().pixels, nullptr);
    EXPECT_NEAR(comets.HeadPicture().pixels[size_t(head.height / 2) * size_t(head.width) + size_t(head.width / 2)],
                at(head, head.width / 2, head.height / 2), 8);
    FW_SetMediaResolver(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A comet's designation label: the number of a numbered periodic comet (and a fragment's
// letters), the designation before a name in brackets, else the name whole (an old comet
// has no other designation).
TEST(CometCatalogue, EachCometIsLabelledByItsOwnDesignation)
{
    const std::pair<const char*, const char*> rows[] = {
        {"1P/Halley", "1P"},
        {"   3D/Biela", "3D"},
        {"209P/LINEAR", "209P"},
        {"   73P/Schwassmann-Wachmann 3-B", "73P-B"},
        {"73P/Schwassmann-Wachmann 3-AK", "73P-AK"},
        {"332P/Ikeya-Murakami-A", "332P-A"},
        {"29P/Schwassmann-Wachmann 1", "29P"},
        {"146P/Shoemaker-LINEAR", "146P"},
        {"161P/Hartley-IRAS", "161P"},
        {"C/1995 O1 (Hale-Bopp)", "C/1995 O1"},
        {"P/2019 LD2 (ATLAS)", "P/2019 LD2"},
        {"C/1500 H1", "C/1500 H1"},
        {"C/1362 E1", "C/1362 E1"},
        {"P/2010 H2", "P/2010 H2"},
        {"X/1106 C1", "X/1106 C1"},
    };
    for (const auto& [name, designation] : rows)
        EXPECT_EQ(CometDesignation(name), designation) << name;

    // The data tree's catalogue: no set is labelled by its kind's letter or a year alone,
    // and no two sets alike.
    const std::filesystem::path dir = std::filesystem::path(NX_BUILD_DIR) / "CATALOGS";
    std::ifstream in(dir / "COM_DIDX.DAT", std::ios::binary);
    const std::vector<char> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (built.empty())
        GTEST_SKIP() << "the comet catalogue has not been built";
    ASSERT_EQ(built.size() % kCometDesignationSize, 0u);
    size_t lone = 0, sets = built.size() / kCometDesignationSize;
    std::map<std::string, size_t> seen;
    for (size_t k = 0; k < sets; ++k) {
        const std::string d(built.data() + k * kCometDesignationSize,
                            strnlen(built.data() + k * kCometDesignationSize, kCometDesignationSize));
        const bool number = d.find_first_not_of("-0123456789") == std::string::npos;
        const auto [at, fresh] = seen.emplace(d, k);
        if (d.size() < 2 || number || !fresh) {
            ++lone;
            ADD_FAILURE() << "set " << k << " is labelled '" << d << "'"
                          << (fresh ? "" : " as set " + std::to_string(at->second) + " is");
            if (lone > 5)
                break;
        }
    }
    EXPECT_GT(sets, 800u);
}

// A historic apparition is labelled by its designation in the planetarium list; one the
// list knows only by its year takes the comet's number before the year.
TEST(CometCatalogue, HistoricApparitionsAreLabelledByTheirWholeDesignation)
{
    const std::string historic = std::string(kHistoric) + R"ini(
[P_Halley%28-11%29]
name=P/Halley (-11)
orbit_ArgOfPericenter=109.9
orbit_AscendingNode=55.3
orbit_Eccentricity=0.9674
orbit_Epoch=1717320.5
orbit_Inclination=162.8
orbit_PericenterDistance=0.586
orbit_TimeAtPericenter=1717320.5

[P_Halley%281835%29]
name=P/Halley (1835)
orbit_ArgOfPericenter=110.7
orbit_AscendingNode=56.8
orbit_Eccentricity=0.9674
orbit_Epoch=2391598.5
orbit_Inclination=162.3
orbit_PericenterDistance=0.586
orbit_TimeAtPericenter=2391598.5
)ini";
    CometFiles files;
    std::string why;
    ASSERT_TRUE(BuildCometFiles(CometDocument(), historic, files, &why)) << why;
    EXPECT_EQ(files.historicSets, 4);
    std::vector<std::string> halley;
    for (size_t k = 0; k < files.nameIndex.size() / kCometNameEntrySize; ++k) {
        CometNameEntry e;
        DecodeCometNameEntry(files.nameIndex.data() + k * kCometNameEntrySize, e);
        if (std::strcmp(e.name, "1P/Halley") == 0)
            for (int set = e.first; set <= e.last; ++set)
                halley.emplace_back(reinterpret_cast<const char*>(files.designations.data()) +
                                    size_t(set) * kCometDesignationSize);
    }
    EXPECT_EQ(halley, (std::vector<std::string>{"1P/-11", "1P/1835", "1910II", "1986III", "1P"}));
}

#include "sky/planets.h"
#include "framework/constants.h"
#include "framework/fixedproj.h"

#include "ephemeris/kosmil32.h"
#include "platform/winuser.h"
#include "globe/globe.h"
#include "sky/colourramps.h"
#include "sky/kepler.h"
#include "sky/sky.h"
#include "planets_view_fixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/test_folder.h"

namespace {


// Message boxes of the layers are answered at once in this test program.
std::vector<std::string> g_boxes;
int AnswerBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}
struct BoxEnvironment : ::testing::Environment {
    void SetUp() override { NXSetMessageBoxTestHook(&AnswerBox); }
};
[[maybe_unused]] ::testing::Environment* const g_boxEnvironment =
    ::testing::AddGlobalTestEnvironment(new BoxEnvironment);

// The planets block of the display settings: every body shown in mode `mode`.
struct Block {
    uint8_t bytes[412] = {};
    Block(uint8_t mode = 3)
    {
        Set16(0, 1);
        Set16(2, 1);
        for (int b = 0; b < 46; ++b) {
            Set16(4 + 2 * b, 1);
            bytes[96 + b] = mode;
            bytes[234 + b] = 10;
        }
    }
    void Set16(size_t at, int16_t v) { std::memcpy(bytes + at, &v, 2); }
};

struct ViewScope {
    SkyViewState* saved = g_pSkyViewState;
    explicit ViewScope(SkyViewState* v) { g_pSkyViewState = v; }
    ~ViewScope() { g_pSkyViewState = saved; }
};

const SkyItem* Find(const SkyItemArray& items, int b)
{
    for (const SkyItem& i : items)
        if (i.m_type == 6 && i.m_index == b)
            return &i;
    return nullptr;
}

void Direction(int32_t jd, double fraction, int code, double out[3])
{
    double s[3], sv[3], p[3], pv[3];
    PlanetEphemeris(jd, fraction, 11, 2, s, sv);
    PlanetEphemeris(jd, fraction, code, 2, p, pv);
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] + s[k];
}

}  // namespace

TEST(PlanetsLayer, MagnifiedRadius)
{
    const double s = 500.0, R = 71492.0, d = 6.0e8;
    // Magnification 1: (s / 2) R / d wherever the body is.
    for (double x : {0.0, 320.0, 900.0})
        EXPECT_DOUBLE_EQ(s / 2 * R / d, T_Planets::MagnifiedRadius(R, d, x, 100, 1.0, 640, 480, s));
    // Magnification 10 near the centre: about ten times larger.
    const double r10 = T_Planets::MagnifiedRadius(R, d, 320, 240, 10.0, 640, 480, s);
    EXPECT_NEAR(10 * s / 2 * R / d, r10, 0.02 * 10 * s / 2 * R / d + 1.0);
    // More than the half sky the projection can show: -1.
    EXPECT_EQ(-1.0, T_Planets::MagnifiedRadius(R, d, 320, 240, 1e9, 640, 480, s));
    // The direction opposite the view axis cannot be drawn at all.
    EXPECT_EQ(-1.0, T_Planets::MagnifiedRadius(0.0, d, 320 + 1e12, 240, 2.0, 640, 480, s));
    EXPECT_EQ(-1.0, T_Planets::MagnifiedRadius(R, 0.0, 320, 240, 2.0, 640, 480, s));
}

TEST(PlanetsLayer, CoronaPictureAndEclipseValue)
{
    // 1957 November 25, 0h: both cycle terms at their maximum.
    EXPECT_EQ(10, T_Planets::SunPictureNumber(2436167, 0.5, 1e-8));
    EXPECT_EQ(0, T_Planets::SunPictureNumber(2436167, 0.5, 1.0));
    EXPECT_EQ(0, T_Planets::SunPictureNumber(2436167, 0.5, -1e-8));
    EXPECT_EQ(0, T_Planets::SunPictureNumber(2436167, 0.5, 4e-7));
    for (int32_t jd = 2436167; jd < 2436167 + 40 * 365; jd += 97) {
        const int n = T_Planets::SunPictureNumber(jd, 0.0, 1e-9);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 10);
    }
    // Half a solar cycle later the corona is near minimum.
    EXPECT_LE(T_Planets::SunPictureNumber(2436167 + int(5.565 * 365.25), 0.5, 1e-8), 3);

    const double sun[3] = {1, 0, 0};
    const double behind[3] = {-0.3, 0.2, 0.0}, side[3] = {0, 1, 0};
    EXPECT_EQ(1.0, T_Planets::EclipseValue(behind, sun, 4.6e-3, 4.7e-3));
    EXPECT_EQ(1.0, T_Planets::EclipseValue(side, sun, 4.6e-3, 4.7e-3));
    // Totality: the Moon straight in front of the Sun and looking larger.
    const double front[3] = {0.00257, 0, 0};
    const double total = T_Planets::EclipseValue(front, sun, 4.6e-3, 4.7e-3);
    EXPECT_GE(total, 0.0);
    EXPECT_LT(total, 4e-7);
    EXPECT_GE(T_Planets::SunPictureNumber(2459000, 0.0, total > 0 ? total : 1e-12), 0);
    // Annular: the Sun looks larger, the value turns negative.
    const double near[3] = {0.00257, 1e-6, 0};
    EXPECT_LT(T_Planets::EclipseValue(near, sun, 4.8e-3, 4.6e-3), 0.0);
}

TEST(PlanetsLayer, GridSpacingBoundsAreStrict)
{
    struct Case { double r; int deg; };
    for (Case c : {Case{1501, 5}, Case{1500, 10}, Case{801, 10}, Case{800, 15}, Case{300.5, 15}, Case{300, 30},
                   Case{100, 45}, Case{51, 45}, Case{50, 90}, Case{0, 90}})
        EXPECT_EQ(c.deg, T_Planets::GridSpacingDegrees(c.r)) << c.r;
}

TEST(PlanetsLayer, PlanetDataLoadsWholeOrNotAtAll)
{
    const std::string dir = MakeTestFolder("nx_plinfo_");
    ASSERT_FALSE(dir.empty());
    std::vector<uint8_t> bytes(3128, 0);
    std::memcpy(&bytes[4 * 68 + 2], "Jupiter", 7);
    bytes[4 * 68 + 40] = 0x47;  // 71492 x 2 as a big-endian float: 0x478B9C00
    bytes[4 * 68 + 41] = 0x8B;
    bytes[4 * 68 + 42] = 0x9C;
    const std::string good = dir + "/pl_good.dat", shorter = dir + "/pl_short.dat";
    FILE* f = std::fopen(good.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    f = std::fopen(shorter.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(3000u, std::fwrite(bytes.data(), 1, 3000, f));
    std::fclose(f);

    g_boxes.clear();
    T_Planets layer;
    EXPECT_EQ(0, layer.LoadInfoFromFile(shorter.c_str()));
    EXPECT_EQ(nullptr, layer.m_infoBlock);  // nothing half-filled is kept
    EXPECT_EQ(0, layer.LoadInfoFromFile((dir + "/none.dat").c_str()));
    ASSERT_EQ(2u, g_boxes.size());
    EXPECT_EQ("'PL_INFO.DAT'\nFile reading error", g_boxes[0]);
    EXPECT_EQ("'PL_INFO.DAT'\nFile not found", g_boxes[1]);
    EXPECT_STREQ("Saturn", layer.BodyName(5));  // built-in names meanwhile

    EXPECT_EQ(1, layer.LoadInfoFromFile(good.c_str()));
    EXPECT_EQ(1, layer.LoadInfoFromFile(shorter.c_str()));  // loaded once
    EXPECT_STREQ("Jupiter", layer.BodyName(4));
    EXPECT_FLOAT_EQ(71480.0f, layer.Info(4)->diameter);
    EXPECT_STREQ("Saturn", layer.BodyName(5));  // an empty record name falls back
    std::filesystem::remove_all(dir);
}

TEST(PlanetsLayer, ADamagedPlanetFileIsRefusedWithOneMessageNamingIt)
{
    std::FILE* in = std::fopen((std::string(NX_BUILD_DIR) + "/CATALOGS/PL_INFO.DAT").c_str(), "rb");
    ASSERT_NE(in, nullptr) << "build the data first (nx_data)";
    std::vector<uint8_t> built(kPlanetInfoBytes);
    ASSERT_EQ(std::fread(built.data(), 1, built.size(), in), built.size());
    std::fclose(in);
    std::string folder = ::testing::TempDir() + "/plinfoXXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/PL_INFO.DAT";
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    auto putBig = [](std::vector<uint8_t>& v, size_t at, uint32_t x, int n) {
        for (int k = 0; k < n; ++k)
            v[at + size_t(k)] = uint8_t(x >> (8 * (n - 1 - k)));
    };
    struct Case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>&, decltype(putBig)&);
    };
    const Case cases[] = {
        {"random bytes", [](std::vector<uint8_t>& v, decltype(putBig)&) {
             uint32_t x = 7;
             for (uint8_t& b : v)
                 b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
         }},
        {"a control character in Jupiter's name", [](std::vector<uint8_t>& v, decltype(putBig)&) { v[4 * 68 + 4] = 0x07; }},
        {"a diameter that is not a number", [](std::vector<uint8_t>& v, decltype(putBig)& put) { put(v, 5 * 68 + 40, 0x7FC00000u, 4); }},
        {"a central body of 99", [](std::vector<uint8_t>& v, decltype(putBig)& put) { put(v, 13 * 68 + 26, 99, 2); }},
        {"a tilt of 200 degrees", [](std::vector<uint8_t>& v, decltype(putBig)& put) { put(v, 2 * 68 + 20, 200, 2); }},
        {"an eccentricity of 1.5", [](std::vector<uint8_t>& v, decltype(putBig)& put) { put(v, 3 * 68 + 64, 0x3FC00000u, 4); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = built;
        c.spoil(bytes, putBig);
        write(bytes);
        g_boxes.clear();
        T_Planets layer;
        EXPECT_EQ(0, layer.LoadInfoFromFile(path.c_str())) << c.name;
        EXPECT_EQ(nullptr, layer.m_infoBlock) << c.name;
        ASSERT_EQ(1u, g_boxes.size()) << c.name;
        EXPECT_EQ(0u, g_boxes[0].rfind("'PL_INFO.DAT'\nFile damaged (record ", 0)) << c.name << ": " << g_boxes[0];
        EXPECT_STREQ("Jupiter", layer.BodyName(4)) << c.name;  // the built-in names serve
    }
    // The file the build writes passes.
    write(built);
    g_boxes.clear();
    T_Planets layer;
    EXPECT_EQ(1, layer.LoadInfoFromFile(path.c_str()));
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_STREQ("Ganymede", layer.BodyName(15));
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
}

TEST(PlanetsLayer, FramePositionsItemsAndLightTime)
{
    // 2020 December 21, 18h TT: Jupiter and Saturn about 0.1 degree apart.
    const int32_t jd = 2459205;
    const double fraction = 0.25;
    double dir[3];
    Direction(jd, fraction, 5, dir);
    SkyViewState view = ViewAt(jd, fraction, dir, 0.02, 320, 240);
    ViewScope scope(&view);
    SearchSpace space;
    LabelMap labels;
    space.labels = &labels;
    SearchSpaceSetup(space, 320, 240);
    OrbitMap orbits;
    T_Planets layer;
    layer.m_orbitMap = &orbits;
    layer.m_searchSpace = &space;
    Block block;
    block.bytes[96 + 7] = 0;     // Neptune hidden
    block.bytes[188 + 4] = 1;    // Jupiter's orbit shown
    layer.m_lightTime[7] = 42.0;
    RasterBuffer raster(320, 240, PixelFormat::Rgb565);
    const RasterInfo info = raster.Info();
    SkyItemArray items;
    layer.ComputePositions(&info, block.bytes, &items);
    EXPECT_EQ(1, layer.m_positionComputations);
    EXPECT_EQ(45u, items.size());
    EXPECT_EQ(nullptr, Find(items, 7));
    EXPECT_EQ(42.0, layer.m_lightTime[7]);  // a hidden body keeps its light time
    EXPECT_EQ(0.0, layer.m_lightTime[2]);   // the observer's own planet
    const SkyItem* j = Find(items, 4);
    const SkyItem* s = Find(items, 5);
    ASSERT_TRUE(j && s);
    EXPECT_EQ(1, j->m_visible);
    EXPECT_EQ(1, s->m_visible);
    EXPECT_NEAR(160.0, j->m_x, 1.0);
    EXPECT_NEAR(120.0, j->m_y, 1.0);
    const double sep = std::acos(std::cos(j->m_lat) * std::cos(s->m_lat) * std::cos(j->m_lon - s->m_lon) +
                                 std::sin(j->m_lat) * std::sin(s->m_lat));
    EXPECT_NEAR(0.1, sep * 180 / kPi, 0.01);
    EXPECT_NEAR(5.9, j->m_distance, 0.1);
    EXPECT_NEAR(5.9 * kLightDaysPerAu, layer.m_lightTime[4], 0.002);
    EXPECT_EQ(-1.0f, j->m_magnitude);       // -1.97 truncated toward zero
    EXPECT_FLOAT_EQ(float(2 * GetPlanetRadius(4)), j->m_diameter);
    EXPECT_NE(0, j->m_label);
    EXPECT_NE(0, s->m_label);
    EXPECT_EQ(1u, orbits.count(60004));
    EXPECT_EQ(0u, orbits.count(60005));
    EXPECT_GT(orbits[60004].m_record.orbitRadius, 7.0e8);
    EXPECT_NEAR(0.048, orbits[60004].m_record.eccentricity, 0.01);
    // The Moon is far from the Sun this evening (about 87 degrees); the Sun looks a
    // little larger than the Moon, so the value is negative.
    EXPECT_NEAR(-1.0, layer.m_sunEclipseFactor, 0.01);

    // The same view time again: no new ephemeris positions.
    items.clear();
    layer.ComputePositions(&info, block.bytes, &items);
    EXPECT_EQ(1, layer.m_positionComputations);
    view.m_dayFraction += 0.01;
    layer.ComputePositions(&info, block.bytes, &items);
    EXPECT_EQ(2, layer.m_positionComputations);
}

TEST(PlanetsLayer, MagnitudesAgreeWithTheAlmanac)
{
    // Astronomical Almanac phenomena (as given in the RASC Observer's Handbook):
    // Jupiter -2.0 at the great conjunction, -2.9 at the oppositions of 2021 and 2022;
    // Venus -4.4 at the greatest elongations of 2020 March and 2021 October, -4.7 at
    // greatest brilliancy 2021 December.
    struct Case { int y, m, d, body; double almanac; };
    const Case cases[] = {{2020, 12, 21, 4, -2.0}, {2021, 8, 20, 4, -2.9}, {2022, 9, 26, 4, -2.9},
                          {2020, 3, 24, 1, -4.4},  {2021, 10, 29, 1, -4.4}, {2021, 12, 4, 1, -4.7}};
    for (const Case& c : cases) {
        int32_t jd;
        double fr;
        dj(&jd, &fr, int16_t(c.y), int16_t(c.m), int16_t(c.d), 0, 0, 0.0);
        double dir[3];
        Direction(jd, fr, c.body + 1, dir);
        SkyViewState view = ViewAt(jd, fr, dir, 0.5, 320, 240);
        ViewScope scope(&view);
        T_Planets layer;
        Block block;
        SkyItemArray items;
        layer.ComputePositions(nullptr, block.bytes, &items);
        // The item keeps the truncated value; recompute the full one the same way.
        const double* o = view.m_observerState;
        const double* p = layer.m_apparentPosition[c.body];
        const double v[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
        const double* h = layer.m_position[c.body];
        const double m = star_magnitude(c.body + 1, v, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), p,
                                        std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]), nullptr, nullptr);
        EXPECT_NEAR(c.almanac, m, 0.1) << c.y << "-" << c.m << "-" << c.d << " body " << c.body;
        EXPECT_EQ(float(std::trunc(m)), Find(items, c.body)->m_magnitude);
    }
}

// Saturn's published magnitudes include the rings (+0.6 on 2020 December 21, +0.1 at
// the opposition of 2020 July 20), and so does the ephemeris library's magnitude.
TEST(PlanetsLayer, SaturnMagnitudeWithItsRings)
{
    int32_t jd;
    double fr;
    dj(&jd, &fr, 2020, 12, 21, 0, 0, 0.0);
    double dir[3];
    Direction(jd, fr, 6, dir);
    SkyViewState view = ViewAt(jd, fr, dir, 0.5, 320, 240);
    ViewScope scope(&view);
    T_Planets layer;
    Block block;
    SkyItemArray items;
    layer.ComputePositions(nullptr, block.bytes, &items);
    EXPECT_EQ(0.0f, Find(items, 5)->m_magnitude);  // +0.6 truncates to 0
}

TEST(PlanetsShadows, ShadowTestCases)
{
    const Matrix3 I = Matrix3Identity();
    const double Rs = 695700.0;
    struct Case {
        const char* what;
        double Rc, Rr;
        double caster[3], receiver[3];
        int state;
    };
    const double au = 149597870.66;
    const Case cases[] = {
        // A Galilean moon straight between the Sun and Jupiter: umbra on the planet.
        {"moon on Jupiter", 1821.6, 71492, {5.2, 0, 0}, {5.2 + 421700 / au, 0, 0}, 1},
        // Offset by more than the planet's radius plus the penumbra: nothing.
        {"moon beside Jupiter", 1821.6, 71492, {5.2, 0, 0}, {5.2 + 421700 / au, 80000 / au, 0}, 0},
        // Just beyond the limb: the penumbra reaches the planet, the umbra does not.
        {"penumbra only", 1821.6, 71492, {5.2, 0, 0}, {5.2 + 421700 / au, 71492 / au + 1500 / au, 0}, 2},
        // The receiver nearer the Sun than the caster.
        {"receiver nearer", 1821.6, 71492, {5.2 + 421700 / au, 0, 0}, {5.2, 0, 0}, 0},
        // The Earth's shadow on the Moon at a total lunar eclipse.
        {"lunar eclipse", 6378.1, 1737.4, {1.0, 0, 0}, {1.0 + 384400 / au, 0, 0}, 1},
        // A tiny moon far in front: the umbra ends short of the planet, still state 1 on the axis.
        {"umbra ends short", 8.0, 60268, {9.5, 0, 0}, {9.5 + 3.0e6 / au, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        ShadowRecord rec;
        const int state = ShadowTestGeometry(1, c.Rc, c.Rr, Rs, c.caster, c.receiver, I, &rec);
        EXPECT_EQ(c.state, state) << c.what;
        if (state) {
            EXPECT_EQ(state, rec.state) << c.what;
            EXPECT_NEAR(1.0, std::fabs(rec.axis[0]), 1e-12) << c.what;
        } else {
            EXPECT_EQ(0, rec.state) << c.what;  // no record is written
        }
    }
    // Past the apex the ratio is that of the cone beyond it: the distance behind the
    // apex (less the planet's radius) x Rs / (Rr x apex distance).
    ShadowRecord rec;
    ShadowTestGeometry(1, 8.0, 60268, Rs, cases[5].caster, cases[5].receiver, I, &rec);
    const double apex = 9.5 * Rs / (Rs - 8.0);
    EXPECT_NEAR(((9.5 + 3.0e6 / au - apex) - 60268 / au) * Rs / (60268 * apex), rec.umbraRatio, 1e-9);
    EXPECT_GT(rec.umbraRatio, 0.02);
    EXPECT_GT(rec.penumbraRatio, 0.0);
    // Without the flag nothing is filled.
    ShadowRecord none;
    EXPECT_EQ(1, ShadowTestGeometry(0, 1821.6, 71492, Rs, cases[0].caster, cases[0].receiver, I, &none));
    EXPECT_EQ(0, none.state);
}

TEST(PlanetsShadows, CandidatesAndHiddenCasters)
{
    int c[6];
    EXPECT_EQ(5, ShadowCandidates(4, c));
    EXPECT_EQ(13, c[0]);
    EXPECT_EQ(17, c[4]);
    EXPECT_EQ(6, ShadowCandidates(5, c));
    for (int b : {18, 28, 35, 37, 10, 0, 1})
        EXPECT_EQ(0, ShadowCandidates(b, c)) << b;
    EXPECT_EQ(1, ShadowCandidates(9, c));
    EXPECT_EQ(2, c[0]);

    // Every Galilean moon hidden: Jupiter gets no entry.
    const int32_t jd = 2459205;
    double dir[3];
    Direction(jd, 0.25, 5, dir);
    SkyViewState view = ViewAt(jd, 0.25, dir, 0.02, 320, 240);
    ViewScope scope(&view);
    T_Planets layer;
    Block block;
    for (int b = 13; b <= 17; ++b)
        block.bytes[96 + b] = 0;
    SkyItemArray items;
    layer.ComputePositions(nullptr, block.bytes, &items);
    layer.m_shadowTable[4].candidates = 99;
    EXPECT_EQ(0, layer.ComputeShadows(1, 4));
    EXPECT_EQ(99, layer.m_shadowTable[4].candidates);
    EXPECT_EQ(0, layer.m_shadowTable[4].shadowed);
    // Io alone shown: one candidate.
    block.bytes[96 + 13] = 3;
    layer.ComputePositions(nullptr, block.bytes, &items);
    layer.ComputeShadows(1, 4);
    EXPECT_EQ(1, layer.m_shadowTable[4].candidates);
    EXPECT_EQ(40, layer.m_shadowTable[4].keyBase);
}

TEST(PlanetsLayer, DrawItemByDisplayMode)
{
    SkyViewState view{};
    view.m_frameObjectRef[0] = 0;
    view.m_frameObjectRef[1] = -1;
    ViewScope scope(&view);
    RasterBuffer raster(40, 30, PixelFormat::Rgb565);
    const RasterInfo info = raster.Info();
    T_Planets layer;
    SkyItem item;
    item.m_type = 6;
    item.m_index = 3;  // Mars
    item.m_x = 20;
    item.m_y = 15;
    item.m_radius = 4;
    item.m_visible = 1;
    item.m_distance = 0.5f;
    const uint16_t mars = Rgb565FromColour(RGB(204, 51, 0));

    Block hidden(0);
    EXPECT_EQ(0, layer.DrawItem(nullptr, &item, &info, hidden.bytes, 0));
    EXPECT_EQ(0u, raster.Pixel(20, 15));
    Block off(2);
    off.Set16(0, 0);  // planets switched off
    EXPECT_EQ(0, layer.DrawItem(nullptr, &item, &info, off.bytes, 0));
    EXPECT_EQ(0u, raster.Pixel(20, 15));
    item.m_visible = 0;
    Block discs(2);
    EXPECT_EQ(0, layer.DrawItem(nullptr, &item, &info, discs.bytes, 0));
    item.m_visible = 1;

    // A disc of the drawn radius in the body's colour; the centre of the window lies on
    // it, so the body becomes the object under the centre.
    EXPECT_EQ(1, layer.DrawItem(nullptr, &item, &info, discs.bytes, 0));
    EXPECT_EQ(mars, raster.Pixel(20, 15));
    EXPECT_EQ(mars, raster.Pixel(23, 15));
    EXPECT_EQ(0u, raster.Pixel(26, 15));
    EXPECT_EQ(6, view.m_frameObjectRef[0]);
    EXPECT_EQ(3, view.m_frameObjectRef[1]);

    // Mode 3 with a radius that cannot be shown draws nothing.
    RasterBuffer other(40, 30, PixelFormat::Rgb565);
    const RasterInfo info2 = other.Info();
    item.m_radius = -1;
    Block globes(3);
    EXPECT_EQ(0, layer.DrawItem(nullptr, &item, &info2, globes.bytes, 0));
    EXPECT_EQ(0u, other.Pixel(20, 15));
}

// Jupiter (magnitude -2) in every display mode, from a point to a disc larger than the
// globe threshold, centred on a pixel corner, a pixel centre and in between: each draw
// lights at least one pixel, and only near the body.
TEST(PlanetsLayer, EveryModeAndSizeLightsPixels)
{
    double dir[3];
    Direction(2460390, 0.334, 5, dir);  // 2024 March 20, 20h UT
    SkyViewState view = ViewAt(2460390, 0.334, dir, 0.5, 64, 48);
    view.m_frameObjectRef[0] = 0;
    view.m_frameObjectRef[1] = -1;
    ViewScope scope(&view);
    T_GlobeRenderer* savedRenderer = g_GlobeRenderer;
    T_GlobeRenderer renderer;
    g_GlobeRenderer = &renderer;
    T_Planets layer;  // no sprite sets lent: points and magnitudes fall back to discs
    const double radii[] = {0.0, 0.04, 0.3, 0.5, 0.71, 0.99, 1.0, 2.5, 5.99, 6.0, 8.5, 20.0};
    const double centres[][2] = {{30.0, 20.0}, {30.5, 20.5}, {30.3, 19.8}, {29.9, 20.7}};
    for (uint8_t mode = 1; mode <= 3; ++mode) {
        const Block block(mode);
        for (double r : radii)
            for (const auto& c : centres) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " radius " + std::to_string(r) + " at " +
                             std::to_string(c[0]) + ", " + std::to_string(c[1]));
                RasterBuffer raster(64, 48, PixelFormat::Rgb565);
                const RasterInfo info = raster.Info();
                SkyItem item;
                item.m_type = 6;
                item.m_index = 4;
                item.m_x = c[0];
                item.m_y = c[1];
                item.m_radius = float(r);
                item.m_magnitude = -2.0f;
                item.m_distance = 4.9f;
                item.m_visible = 1;
                EXPECT_EQ(1, layer.DrawItem(nullptr, &item, &info, block.bytes, 0));
                int lit = 0;
                double farthest = 0;
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 64; ++x)
                        if (raster.Pixel(x, y) != 0) {
                            ++lit;
                            farthest = std::max(farthest, std::hypot(x + 0.5 - c[0], y + 0.5 - c[1]));
                        }
                EXPECT_GT(lit, 0);
                EXPECT_LE(farthest, std::max(r, 4.0) + 1.5);
            }
    }
    g_GlobeRenderer = savedRenderer;
}

namespace {
// The data tree the build writes beside the program.
const char* BuildTreePath(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    for (char& c : v)
        if (c == ':')
            c = '/';
    path = std::string(NX_BUILD_DIR) + "/" + v;
    return path.c_str();
}
struct ResolverScope {
    ResolverScope() { FW_SetMediaResolver(&BuildTreePath); }
    ~ResolverScope() { FW_SetMediaResolver(nullptr); }
};
// Whether the data tree holds the Sun's and the corona's pictures.
bool SunPicturesBuilt()
{
    FILE* probe = std::fopen(BuildTreePath("MEDIA:SKYOBJCT:IMAGES:SUN:11.10"), "rb");
    if (probe)
        std::fclose(probe);
    return probe != nullptr;
}
// A view along the identity direction half a day into a Julian day (0h of the next date).
SkyViewState MidnightView(int32_t jd)
{
    SkyViewState view{};
    const Matrix3 id = Matrix3Identity();
    std::memcpy(view.m_directionMatrix, &id, sizeof id);
    view.m_jd = jd;
    view.m_dayFraction = 0.5;
    return view;
}
}  // namespace

TEST(PlanetsLayer, SunAndCoronaPicturesFromTheDataTree)
{
    ResolverScope resolver;
    if (!SunPicturesBuilt())
        GTEST_SKIP() << "the data tree is not built";

    SkyViewState view = MidnightView(2436167);   // 1957 November 25, 0h
    ViewScope scope(&view);
    T_Planets layer;
    EXPECT_EQ(1, layer.LoadInfo());  // the built planet data
    EXPECT_STREQ("Ganymede", layer.BodyName(15));
    EXPECT_NEAR(142984.0f, layer.Info(4)->diameter, 1.0f);

    RasterBuffer raster(120, 120, PixelFormat::Rgb565);
    const RasterInfo info = raster.Info();
    BuildSkyRamp(0, 0, 0, &info);  // a night sky, as the frame's clear step builds it
    SkyItem sun;
    sun.m_type = 6;
    sun.m_index = 10;
    sun.m_x = 60;
    sun.m_y = 60;
    sun.m_radius = 36;
    sun.m_visible = 1;
    layer.m_sunEclipseFactor = 1.0;
    EXPECT_EQ(1, layer.DrawSunPicture(&info, &sun));
    EXPECT_EQ(0, layer.m_sunPictureNumber);
    EXPECT_GT(raster.Pixel(60, 60) >> 11, 25u);  // the bright disc
    EXPECT_EQ(0u, raster.Pixel(60, 60 + 45));   // nothing beyond it

    // Totality on the day of the cycles' maximum: the largest corona, the Moon dark.
    RasterBuffer dark(120, 120, PixelFormat::Rgb565);
    const RasterInfo info2 = dark.Info();
    BuildSkyRamp(0, 0, 0, &info2);
    layer.m_sunEclipseFactor = 1e-8;
    EXPECT_EQ(1, layer.DrawSunPicture(&info2, &sun));
    EXPECT_EQ(10, layer.m_sunPictureNumber);
    EXPECT_LT(dark.Pixel(60, 60) >> 11, 3u);
    EXPECT_GT(dark.Pixel(60 + 38, 60) >> 11, 12u);

    // The same corona in the slate-blue sky of totality: its faint outer parts take the
    // sky's colour, so no pixel of its square is darker than the sky around it.
    RasterBuffer blue(120, 120, PixelFormat::Rgb565);
    const RasterInfo info3 = blue.Info();
    const COLORREF slate = RGB(88, 104, 144);
    FillRaster(info3, slate);
    BuildSkyRamp(88, 104, 144, &info3);
    const uint32_t skyPixel = blue.Pixel(1, 1);
    EXPECT_EQ(1, layer.DrawSunPicture(&info3, &sun));
    auto channels = [](uint32_t p) { return std::array<int, 3>{int(p >> 11), int(p >> 5 & 63), int(p & 31)}; };
    int darker = 0, brighter = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            if ((x - 60) * (x - 60) + (y - 60) * (y - 60) < 37 * 37)
                continue;  // the Moon's place: the picture leaves it to the Moon
            const auto c = channels(blue.Pixel(x, y)), sky = channels(skyPixel);
            darker += c[0] < sky[0] || c[1] < sky[1] || c[2] < sky[2];
            brighter += c[0] > sky[0] + 4;
        }
    EXPECT_EQ(0, darker) << "pixels of the corona's picture darker than the sky";
    EXPECT_GT(brighter, 2000) << "no corona";

    // Too small to show as a picture (256 x 1 / 36 pixels); not drawn, nor when the
    // item is not visible.
    sun.m_radius = 1;
    EXPECT_EQ(0, layer.DrawSunPicture(&info2, &sun));
    sun.m_radius = 36;
    sun.m_visible = 0;
    EXPECT_EQ(0, layer.DrawSunPicture(&info2, &sun));
}

namespace {
// The grey level of a 5-6-5 pixel: its three channels widened to 8 bits, averaged.
int Level565(uint32_t p)
{
    const int r = int(p >> 11 & 31), g = int(p >> 5 & 63), b = int(p & 31);
    return ((r << 3 | r >> 2) + (g << 2 | g >> 4) + (b << 3 | b >> 2)) / 3;
}
}  // namespace

// The corona drawn on a deep raster shows the picture's own grey levels: along every ray
// from the Moon's limb outwards its light falls without rising and without a jump, and
// it has reached the sky (black, or the slate of a bright sky) before the picture's edge.
TEST(PlanetsLayer, TheCoronaFadesIntoTheSkyWithoutSteps)
{
    ResolverScope resolver;
    if (!SunPicturesBuilt())
        GTEST_SKIP() << "the data tree is not built";
    SkyViewState view = MidnightView(2436167);   // the cycles' maximum: picture 10, the largest corona
    ViewScope scope(&view);
    T_Planets layer;
    layer.m_sunEclipseFactor = 1e-8;
    const int size = 600, c = 300;
    SkyItem sun;
    sun.m_type = 6;
    sun.m_index = 10;
    sun.m_x = c;
    sun.m_y = c;
    sun.m_radius = 72;  // the picture twice its size: 512 pixels across
    sun.m_visible = 1;
    const int half = 256;
    const struct {
        const char* sky;
        COLORREF colour;
    } skies[] = {{"black", RGB(0, 0, 0)}, {"slate", RGB(88, 104, 144)}};
    for (const auto& s : skies) {
        SCOPED_TRACE(s.sky);
        RasterBuffer raster(size, size, PixelFormat::Rgb565);
        const RasterInfo info = raster.Info();
        FillRaster(info, s.colour);
        BuildSkyRamp(GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour), &info);
        const int sky = Level565(raster.Pixel(0, 0));
        ASSERT_EQ(1, layer.DrawSunPicture(&info, &sun));
        int worstRise = 0, worstStep = 0, latestSky = 0;
        for (int k = 0; k < 24; ++k) {
            const double a = k * 2 * kPi / 24 + 0.1;
            int last = -1, skyFrom = 0;
            for (int d = 90; d < c - 1; ++d) {
                const int x = c + int(std::lround(d * std::cos(a))), y = c - int(std::lround(d * std::sin(a)));
                const int level = Level565(raster.Pixel(x, y)) - sky;
                if (last >= 0 && last < 128) {  // the faint outer corona, where a jump shows
                    worstRise = std::max(worstRise, level - last);
                    worstStep = std::max(worstStep, std::abs(level - last));
                }
                if (level != 0)
                    skyFrom = d + 1;
                last = level;
            }
            latestSky = std::max(latestSky, skyFrom);
        }
        EXPECT_LE(worstRise, 4) << "the corona brightens outwards";
        EXPECT_LE(worstStep, 8) << "the corona's faint parts fall in steps";
        EXPECT_LT(latestSky, half - 8) << "the corona reaches its picture's edge";
        EXPECT_GT(latestSky, 2 * 72) << "the corona ends near the Moon";
    }
}

// The Sun's picture turns with the sky when the view rolls: a picture with one bright
// arm drawn at roll 0 and at roll +30 degrees turns its arm as far, and the same way, as
// a star beside the Sun moves around it; on the deep rasters and on the 8-bit one (here
// with a grey palette whose index is the grey level).
TEST(PlanetsLayer, TheSunPictureTurnsWithTheSky)
{
    const int pw = 80;
    FWHandle handle = FW_HandleAlloc(size_t(pw) * pw);
    ASSERT_NE(nullptr, handle);
    auto* texels = static_cast<uint8_t*>(FW_HandleLock(handle));
    std::memset(texels, 0, size_t(pw) * pw);
    for (int y = 37; y <= 42; ++y)
        for (int x = 46; x <= 72; ++x)
            texels[y * pw + x] = 255;  // an arm to the right of the middle
    FW_HandleUnlock(handle);
    std::vector<uint8_t> greyIndex(65536);
    for (size_t v = 0; v < greyIndex.size(); ++v)
        greyIndex[v] = uint8_t((v >> 5 & 63) << 2);
    const uint8_t* savedPalette = GetRasterPaletteTable();
    SetRasterPaletteTable(greyIndex.data());

    const double lon = 1.0, lat = 0.3;
    auto screenAngle = [](double dx, double dy) { return std::atan2(-dy, dx); };
    auto turnOf = [](double a, double b) { return std::remainder(b - a, 2 * kPi) * 180 / kPi; };
    const struct {
        const char* name;
        int format;
    } formats[] = {{"5-6-5", PixelFormat::Rgb565}, {"5-5-5", PixelFormat::Rgb555}, {"8-bit", PixelFormat::Indexed8}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        double armAngle[2] = {0, 0}, starAngle[2] = {0, 0};
        const double rolls[2] = {0.0, 30 * kPi / 180};
        for (int k = 0; k < 2; ++k) {
            SkyViewState view{};
            const Matrix3 m = Matrix3FromAngles(lon, lat, rolls[k]);
            std::memcpy(view.m_directionMatrix, &m, sizeof m);
            std::memcpy(view.m_viewMatrix, &m, sizeof m);
            view.m_fieldOfView = view.m_windowFieldOfView = 0.1;
            view.m_cosFieldOfView = std::cos(0.1);
            view.m_fixedUnit = 32767;
            view.m_screenSize[0] = view.m_screenSize[1] = 120;
            view.m_projectionScale = 600;
            ViewScope scope(&view);
            // A star a little north of the Sun.
            Vector3 star = VectorFromAngles(lon, lat + 0.01);
            ProjPointD at{};
            ASSERT_EQ(1, ProjectDirection(star, m, view, at));
            starAngle[k] = screenAngle(at.x - 60, at.y - 60);

            T_Planets layer;
            layer.m_sunPicture.handle = handle;
            layer.m_sunPicture.width = layer.m_sunPicture.height = pw;
            layer.m_sunPictureNumber = 0;
            layer.m_sunEclipseFactor = 1.0;
            SkyItem sun;
            sun.m_type = 6;
            sun.m_index = 10;
            sun.m_x = sun.m_y = 60;
            sun.m_radius = 36;  // drawn at its own size
            sun.m_visible = 1;
            RasterBuffer raster(120, 120, f.format);
            const RasterInfo info = raster.Info();
            BuildSkyRamp(0, 0, 0, &info);
            EXPECT_EQ(1, layer.DrawSunPicture(&info, &sun));
            layer.m_sunPicture.handle = nullptr;  // the test's, freed below
            double sx = 0, sy = 0, n = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x) {
                    const uint32_t p = raster.Pixel(x, y);
                    const int level = f.format == PixelFormat::Indexed8 ? int(p)
                                      : f.format == PixelFormat::Rgb555 ? Level565((p & 0x7FE0) << 1 | (p & 31))
                                                                        : Level565(p);
                    if (level > 128) {
                        sx += x - 60;
                        sy += y - 60;
                        ++n;
                    }
                }
            ASSERT_GT(n, 50) << "no arm drawn at roll " << k;
            armAngle[k] = screenAngle(sx / n, sy / n);
        }
        EXPECT_NEAR(0.0, armAngle[0] * 180 / kPi, 3.0) << "the arm points right at roll 0";
        const double sky = turnOf(starAngle[0], starAngle[1]);
        EXPECT_NEAR(30.0, std::fabs(sky), 1.0);
        EXPECT_NEAR(sky, turnOf(armAngle[0], armAngle[1]), 3.0) << "the picture turns against the sky";
    }
    SetRasterPaletteTable(savedPalette);
    FW_HandleFree(handle);
}

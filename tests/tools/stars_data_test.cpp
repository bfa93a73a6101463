// The star catalogue the build wrote into the data tree (CATALOGS beside the program):
// every file valid, the bright stars complete, and Orion drawn at a 37-degree field.
// Skipped when the data tree has not been built.
#include "stars_fixture.h"
#include "framework/raster.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"
#include "sky/stardesc.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

using namespace starsfx;

namespace {

const std::string kCatalogs = std::string(NX_BUILD_DIR) + "/CATALOGS";

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sprite file the build wrote; false when it has not been built.
bool LoadStarSprites(SpriteSet& sprites)
{
    std::ifstream in(std::string(NX_BUILD_DIR) + "/MEDIA/SKYOBJCT/ICONS/STSPRITE.DAT", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && sprites.Parse(bytes.data(), bytes.size());
}

class BuiltStars : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kCatalogs + "/ST_RAM_3.DAT"))
            GTEST_SKIP() << "the star catalogue has not been built";
        layer.SetCatalogueFolder(kCatalogs);
        layer.SetUserStarFile(kCatalogs + "/none.ctl");
        ASSERT_EQ(layer.LoadCatalogue(), 1);
        g_LimitingMagnitudeCode = 254;
    }
    void TearDown() override { g_pSkyViewState = nullptr; }
    SkyFrameScope scope;
    T_Stars layer;
};

TEST_F(BuiltStars, FilesAreValidAndTheBrightStarsComplete)
{
    const int names = int(Bytes(kCatalogs + "/NAMES.BIN").size() / 26);
    int64_t total = 0;
    for (auto [name, size] : {std::pair{"ST_RAM_3.DAT", 42}, {"ST_HIP.SPH", 32}, {"ST_HD.SPH", 32}, {"ST_SPH_3.DAT", 26}}) {
        const auto b = Bytes(kCatalogs + "/" + name);
        std::string why;
        int64_t n = 0;
        EXPECT_TRUE(ValidateStarFile(b.data(), b.size(), size, names, &n, &why)) << name << ": " << why;
        total += n;
    }
    EXPECT_GT(total, 118000);
    // Every BSC star is in the bright file (the BSC filter walks only it).
    DisplaySettings s = Settings(5, 254);
    layer.SetSettings(&s.m_starsOn);
    int16_t zones[kStarZoneCount];
    std::fill(zones, zones + kStarZoneCount, int16_t(1));
    StarWalk w;
    StarRecord r;
    Vector3 d;
    std::map<int, StarRecord> byHip;
    int bsc = 0;
    while (layer.NextStar(zones, w, r, d)) {
        ++bsc;
        if (r.flags & kStarHasHip)
            byHip[int(r.hip)] = r;  // a copy: the packed field is not aligned
    }
    EXPECT_GT(bsc, 9000);
    EXPECT_FALSE(layer.IsDeepFileOpen(kSourceHip));
    struct Known {
        int hip, hd, hr, constellation;
        const char* name;
    };
    const Known known[] = {{32349, 48915, 2491, ConstellationNumber("CMa"), "Sirius"},
                           {27989, 39801, 2061, ConstellationNumber("Ori"), "Betelgeuse"},
                           {24436, 34085, 1713, ConstellationNumber("Ori"), "Rigel"},
                           {11767, 8890, 424, ConstellationNumber("UMi"), "Polaris"}};
    for (const Known& k : known) {
        ASSERT_TRUE(byHip.count(k.hip)) << k.name;
        const StarRecord& s = byHip[k.hip];
        EXPECT_EQ(+s.hd, k.hd) << k.name;
        EXPECT_EQ(+s.bsc, k.hr) << k.name;
        EXPECT_EQ(+s.bayer[3], k.constellation) << k.name;
        EXPECT_TRUE(s.flags & kStarBayer) << k.name;
        char name[32];
        layer.GetName(s.number, name, sizeof name);
        EXPECT_STREQ(name, k.name);
    }
    EXPECT_NEAR(byHip[32349].parallax, 3792, 5);
}

TEST_F(BuiltStars, DoubleStarsDesignationsAndTheFaintFile)
{
    // Every BSC star walks in the bright file; most of the designated ones carry their
    // Bayer/Flamsteed bytes, and Albireo and Mizar are multiple stars with their blocks.
    DisplaySettings s = Settings(5, 254);
    layer.SetSettings(&s.m_starsOn);
    int16_t zones[kStarZoneCount];
    std::fill(zones, zones + kStarZoneCount, int16_t(1));
    StarWalk w;
    StarRecord r;
    Vector3 d;
    int bsc = 0, designated = 0;
    std::map<int, int32_t> numberOfHip;
    std::map<int, int> kindOfHip;
    while (layer.NextStar(zones, w, r, d)) {
        ++bsc;
        designated += (r.flags & kStarBayer) != 0;
        if (r.flags & kStarHasHip) {
            numberOfHip[int(r.hip)] = r.number;
            kindOfHip[int(r.hip)] = r.kind;
        }
    }
    EXPECT_GT(designated, 3350);
    EXPECT_LT(designated, bsc);
    T_StarDescReader* reader = layer.DescReader();
    ASSERT_NE(reader, nullptr);
    // Only systems of several Hipparcos stars and stars with a published orbit.
    EXPECT_GT(reader->BlockCount(), 400);
    EXPECT_LT(reader->BlockCount(), 1000);
    // Every block reads back whole, with two to four components.
    int unreadable = 0;
    for (int32_t k = 1; k <= reader->BlockCount(); ++k)
        if (!reader->ReadMultipleStarBlock(k) || reader->MultipleStarComponents() < 2)
            ++unreadable;
    EXPECT_EQ(unreadable, 0);
    struct System {
        int primary, companion;
        double angle, separation;  // degrees, arcseconds at 1991.25
    } systems[] = {{95947, 95951, 54.6, 34.4}, {65378, 65477, 71.0, 708.0}};
    for (const System& sys : systems) {
        for (int hip : {sys.primary, sys.companion}) {
            ASSERT_TRUE(numberOfHip.count(hip)) << hip;
            const uint8_t* info = nullptr;
            ASSERT_EQ(layer.GetInfoRecord(numberOfHip[hip], 0, &info), 1) << hip;
            int16_t k;
            std::memcpy(&k, info + 46, 2);
            ASSERT_GT(k, 0) << hip;
            const uint8_t* block = reader->ReadMultipleStarBlock(k);
            ASSERT_NE(block, nullptr) << hip;
            ASSERT_EQ(reader->MultipleStarComponents(), 2) << hip;
            int32_t a, b;
            float angle, separation;
            std::memcpy(&a, block + 2, 4);
            std::memcpy(&b, block + kMultipleStarComponentSize + 2, 4);
            std::memcpy(&angle, block + kMultipleStarComponentSize + 9, 4);
            std::memcpy(&separation, block + kMultipleStarComponentSize + 13, 4);
            EXPECT_EQ(a, sys.primary);
            EXPECT_EQ(b, sys.companion);
            EXPECT_NEAR(angle, sys.angle, 1.5) << hip;
            EXPECT_NEAR(separation, sys.separation, sys.separation * 0.03) << hip;
        }
    }

    // Companions only from their own measures: Sirius B from its orbit, within the 3 to
    // 11.5 arcseconds it spans, at 1991.25 and as the structure page moves it to 2026;
    // alpha Centauri B (HIP 71681) within its 4 to 22. Castor, Polaris and Procyon have
    // only the list's measure of some other pair of their systems (Polaris at 39, Procyon
    // at 356 arcseconds), so they are marked double without a companion.
    const struct {
        int primary, companion;  // companion -1: none in Hipparcos; 0: no block
        double nearest, widest;
    } companions[] = {{32349, -1, 3.0, 11.5}, {71683, 71681, 4.0, 22.0}, {36850, 0, 0, 0}, {11767, 0, 0, 0},
                      {37279, 0, 0, 0}};
    for (const auto& c : companions) {
        SCOPED_TRACE(c.primary);
        ASSERT_TRUE(numberOfHip.count(c.primary));
        const uint8_t* info = nullptr;
        ASSERT_EQ(layer.GetInfoRecord(numberOfHip[c.primary], 0, &info), 1);
        EXPECT_NE(kindOfHip[c.primary], 0) << "marked neither double nor variable";
        int16_t k;
        std::memcpy(&k, info + 46, 2);
        if (c.companion == 0) {
            EXPECT_EQ(k, -1) << "a companion from the list's unlabelled measure";
            continue;
        }
        ASSERT_GT(k, 0);
        const uint8_t* block = reader->ReadMultipleStarBlock(k);
        ASSERT_NE(block, nullptr);
        ASSERT_GE(reader->MultipleStarComponents(), 2);
        const uint8_t* b = block + kMultipleStarComponentSize;
        int32_t hip;
        float separation, separationChange;
        std::memcpy(&hip, b + 2, 4);
        std::memcpy(&separation, b + 13, 4);
        std::memcpy(&separationChange, b + 21, 4);
        EXPECT_EQ(char(b[7]), 'B');
        EXPECT_EQ(hip, c.companion);
        for (double s : {double(separation), separation + (2026 - 1991.25) * separationChange}) {
            EXPECT_GE(s, c.nearest);
            EXPECT_LE(s, c.widest);
        }
    }

    // The faint file: stars outside Hipparcos and HD, fainter than V 7 and to V 10.5,
    // most of them fainter than V 9.
    DisplaySettings all = Settings(14, 254);
    layer.SetSettings(&all.m_starsOn);
    StarWalk faint;
    int outside = 0, beyond9 = 0, tooFaint = 0;
    int32_t last = -1;
    uint8_t lastClass = 0;
    while (layer.NextStar(zones, faint, r, d))
        if (!(r.flags & (kStarHasHip | kStarHd))) {
            ++outside;
            beyond9 += r.magClass > 110;
            tooFaint += r.magClass > 125;
            if (r.number > last) {
                last = r.number;
                lastClass = r.magClass;
            }
        }
    EXPECT_GT(outside, 465000);
    EXPECT_GT(beyond9, 420000);
    EXPECT_EQ(tooFaint, 0);
    // Every star has its description, the last one too, with its magnitude.
    EXPECT_EQ(reader->RecordCount(), last + 1);
    const uint8_t* info = nullptr;
    ASSERT_EQ(layer.GetInfoRecord(last, 0, &info), 1);
    int16_t hundredths;
    std::memcpy(&hundredths, info + 6, 2);
    EXPECT_NEAR(hundredths / 10.0 + 20.0, lastClass, 0.51);
}

// Tycho numbers: the Hipparcos stars carry theirs in the description, beside the
// Hipparcos number; the stars outside Hipparcos in their records. The Tycho catalogue
// choice walks the stars that have one.
TEST_F(BuiltStars, TychoNumbers)
{
    DisplaySettings s = Settings(1, 254);
    layer.SetSettings(&s.m_starsOn);
    int16_t zones[kStarZoneCount];
    std::fill(zones, zones + kStarZoneCount, int16_t(1));
    StarWalk w;
    StarRecord r;
    Vector3 d;
    std::map<int, int32_t> numberOfHip;
    int withHip = 0, without = 0, badNumber = 0;
    int32_t tychoStar = -1;
    while (layer.NextStar(zones, w, r, d)) {
        if (!(r.flags & kStarTycho)) {
            ++badNumber;
            continue;
        }
        if (r.flags & kStarHasHip) {
            ++withHip;
            numberOfHip[int(r.hip)] = r.number;
            continue;
        }
        ++without;
        if (r.tycho[0] < 1 || r.tycho[0] > 9537 || r.tycho[1] < 1 || r.tycho3 < 1 || r.tycho3 > 4)
            ++badNumber;
        if (tychoStar < 0 && !(r.flags & kStarHd))
            tychoStar = r.number;
    }
    EXPECT_EQ(badNumber, 0);
    EXPECT_GT(withHip, 117000);
    EXPECT_GT(without, 465000);
    T_StarDescReader* reader = layer.DescReader();
    ASSERT_NE(reader, nullptr);
    struct Known {
        int hip;
        const char* tycho;
    } known[] = {{32349, "5949-2777-1"}, {11767, "4628-237-1"}, {27989, "129-1873-1"}, {91262, "3105-2070-1"}};
    for (const Known& k : known) {
        ASSERT_TRUE(numberOfHip.count(k.hip)) << k.hip;
        const uint8_t* info = nullptr;
        ASSERT_EQ(layer.GetInfoRecord(numberOfHip[k.hip], 0, &info), 1);
        char text[32];
        EXPECT_EQ(reader->FormatCatalogueNumber(text, sizeof text, 2), 1);
        EXPECT_STREQ(text, k.tycho) << k.hip;
        reader->FormatCatalogueNumber(text, sizeof text, 1);
        EXPECT_EQ(std::atoi(text), k.hip);
    }
    // A star of the faint file: its designation is its Tycho number.
    ASSERT_GE(tychoStar, 0);
    const uint8_t* info = nullptr;
    ASSERT_EQ(layer.GetInfoRecord(tychoStar, 0, &info), 1);
    EXPECT_EQ(info[0] & (kStarHasHip | kStarTycho), kStarTycho);
    char text[32];
    reader->FormatCatalogueNumber(text, sizeof text, 2);
    CString designation;
    layer.GetDesignation(tychoStar, designation);
    EXPECT_EQ(std::string(LPCSTR(designation)), std::string("Tycho ") + text);
}

TEST_F(BuiltStars, OrionAtThirtySevenDegrees)
{
    SpriteSet sprites;
    if (!LoadStarSprites(sprites))
        GTEST_SKIP() << "sprite files not built";
    layer.SetSprites(&sprites, nullptr);
    const int w = 320, h = 240;
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    ASSERT_EQ(BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &info), 1);
    SelectColourRamps();
    SkyViewState view = ViewTowards(83.8 * kDeg, 0.0, 37.0, w, h);
    g_pSkyViewState = &view;
    SetSpriteRaster(info);
    g_LimitingMagnitudeCode = 80;  // magnitude 6
    DisplaySettings s = Settings(14, 254, 3);
    layer.Draw(&info, &s.m_starsOn);
    ReleaseColourRamps();
    // Betelgeuse and Rigel are drawn where the projection puts them.
    const double places[2][2] = {{88.79293899, 7.40706400}, {78.63446707, -8.20163836}};
    for (const auto& radec : places) {
        Vector3 d = VectorFromAngles(radec[0] * kDeg, radec[1] * kDeg);
        const Vector3 r = Matrix3MulVector(Matrix3FromArray(&view.m_viewMatrix[0][0]), d);
        const double k = view.m_projectionScale / (1.0 + r.z);
        const int px = int(w / 2 - k * r.x), py = int(h / 2 - k * r.y);
        ASSERT_TRUE(px > 2 && px < w - 2 && py > 2 && py < h - 2);
        EXPECT_NE(buffer.Pixel(px, py), 0u) << radec[0];
    }
    int lit = 0;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            lit += buffer.Pixel(xx, yy) != 0;
    // Some hundreds of stars to magnitude 6, most a few pixels each: neither empty nor flooded.
    EXPECT_GT(lit, 300);
    EXPECT_LT(lit, w * h / 10);
}

// The whole sky with the faint files, frame after frame as the settings change: each
// frame the same picture as a fresh layer draws with its settings (what the layer keeps
// of one frame's filtering must not reach a frame filtered otherwise).
TEST_F(BuiltStars, EachFrameFiltersTheFaintStarsByItsOwnSettings)
{
    SpriteSet sprites;
    if (!LoadStarSprites(sprites))
        GTEST_SKIP() << "sprite files not built";
    const int w = 480, h = 270;
    SkyViewState view = ViewTowards(83.8 * kDeg, 0.0, 180.0, w, h);  // the whole sphere in front
    g_pSkyViewState = &view;
    struct Case {
        uint8_t faint, limit;
        int8_t spectral[2];
        uint8_t catalogue;
    } cases[] = {
        {125, 125, {0, 127}, 14},  // every star of every file
        {125, 125, {30, 45}, 14},  // only some spectral classes: zones taken in part
        {110, 125, {0, 127}, 14},  // a brighter faint limit
        {125, 118, {0, 127}, 14},  // a brighter limiting magnitude
        {125, 125, {0, 127}, 1},   // the Tycho stars only
        {125, 125, {0, 127}, 14},  // every star again
    };
    layer.SetSprites(&sprites, nullptr);
    std::vector<uint16_t> previous;
    for (const Case& c : cases) {
        DisplaySettings s = Settings(c.catalogue, c.faint, 3);
        s.m_starSpectralRange[0] = c.spectral[0];
        s.m_starSpectralRange[1] = c.spectral[1];
        auto draw = [&](T_Stars& stars) {
            RasterBuffer buffer(w, h, PixelFormat::Rgb565);
            const RasterInfo info = buffer.Info();
            BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &info);
            SelectColourRamps();
            SetSpriteRaster(info);
            g_LimitingMagnitudeCode = c.limit;
            stars.Draw(&info, &s.m_starsOn);
            ReleaseColourRamps();
            std::vector<uint16_t> pixels;
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx)
                    pixels.push_back(uint16_t(buffer.Pixel(xx, yy)));
            return pixels;
        };
        const std::vector<uint16_t> kept = draw(layer);
        T_Stars fresh;
        fresh.SetCatalogueFolder(kCatalogs);
        fresh.SetUserStarFile(kCatalogs + "/none.ctl");
        fresh.SetSprites(&sprites, nullptr);
        ASSERT_EQ(fresh.LoadCatalogue(), 1);
        EXPECT_TRUE(kept == draw(fresh)) << "case " << (&c - cases);
        EXPECT_FALSE(kept == previous) << "case " << (&c - cases) << " draws as the one before";
        previous = kept;
    }
}

}  // namespace

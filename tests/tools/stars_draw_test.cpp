// The star layer drawing into a memory raster: placement, the frame object, daylight
// and the symbol and magnitude-sprite modes.
#include "stars_fixture.h"
#include "framework/raster.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

using namespace starsfx;

namespace {

// Returns null both when the file cannot be opened and when its bytes do not parse, so a caller
// has one test for unusable sprites.
std::unique_ptr<SpriteSet> LoadSprites(const char* file)
{
    std::ifstream in(std::string(NX_BUILD_DIR) + "/MEDIA/SKYOBJCT/ICONS/" + file, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto set = std::make_unique<SpriteSet>();
    if (!set->Parse(bytes.data(), bytes.size()))
        return nullptr;
    return set;
}

// Counts every non-zero pixel as lit, which relies on a new RasterBuffer reading as zero; the
// daylight check that expects a count of 0 depends on that.
int LitPixels(const RasterBuffer& b, int w, int h)
{
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += b.Pixel(x, y) != 0;
    return n;
}

class StarDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder("draw");
        stars = FixtureStars();
        // The index of a star in this list is its catalogue number, which NumberOfHip uses to
        // predict what the layer reports.
        ordered = WriteCatalogue(stars, folder);
        symbols = LoadSprites("ASSPRITE.DAT");
        magnitudes = LoadSprites("STSPRITE.DAT");
        // Skipping here returns from SetUp and the test body does not run, but TearDown still
        // does, so the folder written above is removed.
        if (!symbols || !magnitudes)
            GTEST_SKIP() << "sprite files not built";
        layer.SetCatalogueFolder(folder);
        layer.SetUserStarFile(folder + "/none.ctl");
        layer.SetSprites(magnitudes.get(), symbols.get());
        // Both globals outlive a test, and tests here change them (brightness to 4, limit to 80),
        // so they are set afresh each time.
        g_SkyBrightness = 0;
        g_LimitingMagnitudeCode = 254;
    }
    void TearDown() override
    {
        // The tests point this global at a view on their own stack, which no longer exists by now.
        g_pSkyViewState = nullptr;
        std::filesystem::remove_all(folder);
    }
    int32_t NumberOfHip(int hip) const
    {
        for (size_t i = 0; i < ordered.size(); ++i)
            if (ordered[i]->hip == hip)
                return int32_t(i);
        return -1;
    }

    SkyFrameScope scope;
    std::string folder;
    std::vector<StarSource> stars;
    // These are pointers, followed by NumberOfHip during the tests, so the stars list must stay
    // alive and unchanged after SetUp.
    std::vector<const StarSource*> ordered;
    // The layer receives these as raw pointers. Members are destroyed in reverse order, so
    // declaring the layer later makes it go first.
    std::unique_ptr<SpriteSet> symbols, magnitudes;
    T_Stars layer;
};

TEST_F(StarDrawing, SymbolsAtTheirPlacesAndTheFrameObject)
{
    const int w = 160, h = 120;
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    // The view is centred on the fixture's Sirius. Half the width, 80 pixels, spans 18.5 degrees,
    // so the scale is about 491. The three faint stars within half a degree land within about 2
    // pixels of the centre, while Betelgeuse, 27 degrees away, would fall some 118 pixels out,
    // beyond the edge.
    SkyViewState view = ViewTowards(101.28715533 * kDeg, -16.71611586 * kDeg, 37.0, w, h);
    g_pSkyViewState = &view;
    SetSpriteRaster(buffer.Info());
    DisplaySettings s = Settings(14, 254, 1);
    const RasterInfo info = buffer.Info();
    layer.Draw(&info, &s.m_starsOn);
    // Sirius sits at the centre and becomes the frame's object; Polaris is far away.
    EXPECT_NE(buffer.Pixel(w / 2, h / 2), 0u);
    EXPECT_EQ(view.m_frameObjectRef[0], 2);
    EXPECT_EQ(view.m_frameObjectRef[1], NumberOfHip(32349));
    const int lit = LitPixels(buffer, w, h);
    EXPECT_GT(lit, 0);
    // Nothing lit far from every star of the field (the top left corner).
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(buffer.Pixel(x, y), 0u);
    // Daylight: draw mode 1 still draws, mode 3 draws nothing.
    g_SkyBrightness = 4;
    // A fresh buffer keeps the night pixels out of the count, and the sprite raster must be
    // pointed at it as well as passing its info to Draw.
    RasterBuffer day(w, h, PixelFormat::Rgb565);
    SetSpriteRaster(day.Info());
    const RasterInfo dayInfo = day.Info();
    layer.Draw(&dayInfo, &s.m_starsOn);
    EXPECT_EQ(LitPixels(day, w, h), lit);
    RasterBuffer day3(w, h, PixelFormat::Rgb565);
    SetSpriteRaster(day3.Info());
    const RasterInfo day3Info = day3.Info();
    DisplaySettings s3 = Settings(14, 254, 3);
    layer.Draw(&day3Info, &s3.m_starsOn);
    EXPECT_EQ(LitPixels(day3, w, h), 0);
}

TEST_F(StarDrawing, MagnitudeSpritesThroughTheNightRamps)
{
    const int w = 160, h = 120;
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    // The ramps are built for this buffer's pixel format and must be selected before Draw; they
    // are released only once drawing is done.
    ASSERT_EQ(BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &info), 1);
    SelectColourRamps();
    SkyViewState view = ViewTowards(101.28715533 * kDeg, -16.71611586 * kDeg, 37.0, w, h);
    g_pSkyViewState = &view;
    SetSpriteRaster(info);
    DisplaySettings s = Settings(14, 254, 3);
    // The code is ten times the magnitude plus 20: 6 gives 80, Sirius at -1.46 about 5, and the
    // fixture's 7.5 star 95, past the limit.
    g_LimitingMagnitudeCode = 80;  // magnitude 6: the faint stars stop the walk
    layer.Draw(&info, &s.m_starsOn);
    ReleaseColourRamps();
    EXPECT_NE(buffer.Pixel(w / 2, h / 2), 0u);
    EXPECT_FALSE(layer.IsDeepFileOpen(kSourceHip));  // a limit of 6 never opens a deep file
    // Sirius is the brightest: its sprite is larger than a single pixel.
    EXPECT_GT(LitPixels(buffer, w, h), 1);
}

// Gives every text the same size whatever the font, so label placement needs no real font and does
// not vary with the wording.
class FixedMeasurer : public LabelMeasurer {
public:
    void MeasureText(const char*, CFont*, int& width, int& height) override
    {
        width = 20;
        height = 8;
    }
};

TEST_F(StarDrawing, LabelsByKind)
{
    const int w = 160, h = 120;
    struct Case {
        int8_t kind;
        const char* sirius;  // the label text of Sirius, null: no label
    };
    // The numbers come from the fixture's Sirius record. The expected texts are exact: "HD 48915"
    // has a space and "BSC2491" has none.
    const Case cases[] = {{10, "Sirius"}, {12, "HD 48915"}, {14, "BSC2491"}, {13, nullptr}, {9, nullptr}};
    for (const Case& c : cases) {
        RasterBuffer buffer(w, h, PixelFormat::Rgb565);
        SkyViewState view = ViewTowards(101.28715533 * kDeg, -16.71611586 * kDeg, 37.0, w, h);
        g_pSkyViewState = &view;
        SetSpriteRaster(buffer.Info());
        FixedMeasurer measurer;
        LabelMap labels;
        SearchSpace space;
        SearchSpaceSetup(space, w, h, 40, 30);
        space.measurer = &measurer;
        space.labels = &labels;
        // A new layer for each case, so no labels or state carry over. The name hides the
        // fixture's list of star sources inside this loop.
        T_Stars stars;
        stars.SetCatalogueFolder(folder);
        stars.SetUserStarFile(folder + "/none.ctl");
        stars.SetSprites(magnitudes.get(), symbols.get());
        stars.Init(nullptr, &space);
        DisplaySettings s = Settings(14, 254, 1);
        // Settings() leaves the label kind and label limit at zero, so both are set after it.
        s.m_starLabels = c.kind;
        s.m_starLabelLimit = 254;
        const RasterInfo info = buffer.Info();
        stars.Draw(&info, &s.m_starsOn);
        bool found = false;
        // Other stars of the field may be labelled too, so the text is searched for rather than a
        // single label expected.
        for (const auto& [n, label] : labels)
            if (c.sirius && std::string(label.text) == c.sirius)
                found = true;
        // For a kind without labels the whole map must be empty, which also covers the neighbours
        // of Sirius.
        if (c.sirius)
            EXPECT_TRUE(found) << int(c.kind);
        else
            EXPECT_TRUE(labels.empty()) << int(c.kind);
    }
}

}  // namespace

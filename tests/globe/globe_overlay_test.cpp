// The Moon close up through DrawBody with its grid, grid numbers and surface features of
// classes 2 and 3 (craters; other features and landing sites): icons at the features
// and names that do not overlap, compared with a golden picture.
#include "framework/raster.h"
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "platform/afx.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include "tools/lib/feature_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

std::string Source(const std::string& path) { return std::string(NX_TEST_DATA) + "/../../" + path; }

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path p = fs::temp_directory_path() / ("nx_overlay_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
}

// Named features of the Moon's near side around latitude 0, longitude 0 (published
// gazetteer positions, east longitude); a crater of class 0 that stays off.
std::vector<FeaturePlace> CentralMoon()
{
    return {{1.1, 0.4, 2, "Bruce", 6},           {1.3, 1.5, 2, "Blagg", 5},           {-0.7, -5.9, 2, "M\xC3\xB6sting", 25},
            {2.4, 1.7, 3, "Sinus Medii", 335},   {0.0, 4.9, 2, "Rhaeticus", 46},      {4.2, 3.6, 2, "Triesnecker", 26},
            {5.5, -1.6, 2, "Pallas", 47},        {5.1, -0.1, 2, "Murchison", 58},     {-5.7, -2.1, 2, "Herschel", 40},
            {-3.4, -3.7, 2, "Flammarion", 75},   {-2.4, 0.7, 2, "R\xC3\xA9" "aumur", 52}, {-1.5, -0.5, 2, "Oppolzer", 40},
            {0.47, -1.43, 3, "Surveyor 6", 0},   {7.8, 6.3, 2, "Hyginus", 9},         {-8.0, 8.0, 3, "Rupes Altai", 480},
            {3.0, -3.0, 0, "Not shown", 100}};
}

struct Canvas565 {
    MemoryCanvas canvas{256, 256, 16, true};
    RasterInfo info;
    Canvas565()
    {
        RECT r{0, 0, 256, 256};
        FillRect(canvas.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        info.width = info.height = 256;
        info.pitch = 512;
        info.format = PixelFormat::Rgb565;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
    }
    uint16_t At(int x, int y) const { return reinterpret_cast<const uint16_t*>(canvas.bits)[y * 256 + x]; }
    std::vector<DWORD> Rgb() const
    {
        std::vector<DWORD> out;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint16_t v = At(x, y);
                out.push_back(DWORD(((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xF8)));
            }
        return out;
    }
};

}  // namespace

TEST(GlobeOverlay, MoonCloseUpWithGridNumbersAndFeaturesMatchesGolden)
{
    std::string why;
    std::ifstream in(Source("data/features/emmv_g.txt"));
    const std::string drawing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string strip = WriteTemp("emmv_g", IconStripFromDrawing(drawing, why));
    const std::string file = WriteTemp("Moon_g1", WriteFeatureFile(CentralMoon(), why));

    T_GlobeRenderer g;
    GlobeDrawState& st = g.DrawState();
    ASSERT_EQ(0, st.features.LoadIconStripFrom(strip));
    st.iconStripTried = true;
    ASSERT_EQ(0, st.features.LoadBodyDataFrom(9, file, st.slots));
    g.SetGridOn(9);
    g.SetGridNumbersOn(9);
    g.SetGridSpacing(9, 5 * kDegree, 5 * kDegree);
    g.SetEquatorOn(9);
    g.SetZeroMeridianOn(9);
    g.SetFeatureClass3On(9);  // class 2
    g.SetFeatureClass4On(9);  // class 3
    // Latitude 0, longitude 0 faces the viewer, north up, east to the right.
    const double o[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};
    Canvas565 c;
    EXPECT_EQ(0, g.DrawBody(CDC::FromHandle(c.canvas.dc), &c.info, 128, 128, 1e9, 9, o, 1.0, 1, nullptr, 700));

    // Exact rules first: the craters' orange icons and the diamonds of the other features
    // are there, the class-0 feature is not, the grid and guide lines are.
    std::map<uint16_t, int> n;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ++n[c.At(x, y)];
    const uint16_t orange = (255 >> 3) << 11 | (150 >> 2) << 5 | 60 >> 3, cyan = (90 >> 3) << 11 | (220 >> 2) << 5 | 255 >> 3,
                   yellow = (255 >> 3) << 11 | (220 >> 2) << 5 | 64 >> 3;
    EXPECT_GT(n[orange], 12 * 16);  // a dozen rings of 16 pixels and their names in the same colour
    EXPECT_GE(n[cyan], 3 * 16);
    EXPECT_EQ(0, n[yellow]);
    EXPECT_GT(n[0x631F], 200);  // the Moon's bluish grid
    EXPECT_GT(n[0xF800], 100);  // the equator
    EXPECT_GT(n[0x07E0], 100);  // the zero meridian
    const std::string golden = Source("tests/golden/globe_moon_features.png");
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/globe_moon_features_actual.png";
    // Text is drawn by the platform's font engine: a few pixels may differ between machines.
    EXPECT_TRUE(NXCompareWithGolden(c.Rgb(), 256, 256, golden.c_str(), 8, 0.002, actual.c_str(), &why)) << why;
    fs::remove(strip);
    fs::remove(file);
}

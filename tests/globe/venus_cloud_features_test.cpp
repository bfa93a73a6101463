// Venus's surface features belong to its surface: drawn over the surface globe from the
// size at which its model levels begin, never over the cloud globe that hides the surface
// while the atmosphere is on, however large Venus is drawn.
#include "framework/raster.h"
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include "tools/lib/feature_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Source(const std::string& path) { return std::string(NX_TEST_DATA) + "/../../" + path; }

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path p = fs::temp_directory_path() / ("nx_venusfeatures_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
}

// Named places of Venus's hemisphere around latitude 0, longitude 0 (classes 2 and 3, the
// two the menu switches for Venus).
std::vector<FeaturePlace> CentralVenus()
{
    return {{0.0, 0.0, 2, "Ariadne", 22}, {3.0, 4.0, 2, "Alpha Regio", 1300}, {-4.0, -3.0, 3, "Venera 9", 0},
            {5.0, -5.0, 3, "Venera 10", 0}, {-6.0, 6.0, 2, "Eve", 330}};
}

}  // namespace

TEST(VenusFeatures, DrawnOverTheSurfaceGlobeFromItsModelLevelsAndNeverOverTheClouds)
{
    std::string why;
    std::ifstream in(Source("data/features/emmv_g.txt"));
    const std::string drawing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string strip = WriteTemp("emmv_g", IconStripFromDrawing(drawing, why));
    const std::string file = WriteTemp("Venus_g1", WriteFeatureFile(CentralVenus(), why));

    T_GlobeRenderer g;
    GlobeDrawState& st = g.DrawState();
    ASSERT_EQ(0, st.features.LoadIconStripFrom(strip));
    st.iconStripTried = true;
    ASSERT_EQ(0, st.features.LoadBodyDataFrom(1, file, st.slots));
    g.SetFeatureClass3On(1);  // class 2
    g.SetFeatureClass4On(1);  // class 3
    // Latitude 0, longitude 0 faces the viewer, north up.
    const double o[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};
    // The icons' colours: the orange rings of class 2, the cyan diamonds of class 3.
    const uint16_t orange = (255 >> 3) << 11 | (150 >> 2) << 5 | 60 >> 3, cyan = (90 >> 3) << 11 | (220 >> 2) << 5 | 255 >> 3;
    const struct {
        bool atmosphere;
        double radius;   // drawn radius, pixels
        bool icons;
    } kCases[] = {
        {false, 300, false},   // the surface below its model levels
        {false, 700, true},    // the surface at its first model level
        {true, 340, false},    // the clouds, past the size where the smaller bodies' last level begins
        {true, 700, false},
        {true, 3000, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.atmosphere ? "clouds" : "surface") + " at radius " + std::to_string(int(c.radius)));
        if (c.atmosphere)
            g.SetAtmosphereOn(1);
        else
            g.SetAtmosphereOff(1);
        MemoryCanvas canvas(256, 256, 16, true);
        RasterInfo info;
        info.width = info.height = 256;
        info.pitch = 512;
        info.format = PixelFormat::Rgb565;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
        g.DrawBody(CDC::FromHandle(canvas.dc), &info, 128, 128, 1e9, 1, o, 1.0, 1, nullptr, c.radius);
        int marked = 0;
        for (int i = 0; i < 256 * 256; ++i) {
            const uint16_t v = reinterpret_cast<const uint16_t*>(canvas.bits)[i];
            marked += v == orange || v == cyan;
        }
        if (c.icons)
            EXPECT_GT(marked, 2 * 16) << "no feature icons";
        else
            EXPECT_EQ(marked, 0) << "feature icons drawn";
    }
    fs::remove(strip);
    fs::remove(file);
}

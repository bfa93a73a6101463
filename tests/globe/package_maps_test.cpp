// The globes of Jupiter, Io, Europa, Callisto, Hyperion and the Sun as the data build
// makes them: each finest picture in the data tree follows its map of the planetarium
// data package (sampled where each texel lies on the surface), not the procedural
// stand-in the renderer would draw without a map.
#include "globe/globe_draw.h"
#include "globe/globe_mesh.h"
#include "globe/globe_texfile.h"
#include "tools/textures/surface_maps.h"
#include "tests/globe/data_tree_textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Mean difference per channel (0..255) between a 5-6-5 picture and 8-bit RGB texels.
double MeanDifference(const SlotPicture& picture, const std::vector<uint8_t>& rgb)
{
    double sum = 0;
    for (size_t i = 0; i < picture.texels.size(); ++i) {
        const uint16_t t = picture.texels[i];
        const int c[3] = {(t >> 11) * 255 / 31, ((t >> 5) & 63) * 255 / 63, (t & 31) * 255 / 31};
        for (int k = 0; k < 3; ++k)
            sum += std::abs(c[k] - int(rgb[i * 3 + k]));
    }
    return sum / (3.0 * double(picture.texels.size()));
}

std::string PackageTextures()
{
#ifdef NX_SOURCES_CACHE
    return std::string(NX_SOURCES_CACHE) + "/stellarium-data_0.22.2-1/usr/share/stellarium/textures";
#else
    return {};
#endif
}

}  // namespace

TEST(PackageMaps, JupiterTheGalileanMoonsHyperionAndTheSunAreDrawnFromTheirMaps)
{
    if (!DataTreeTextures::Built())
        GTEST_SKIP() << "the data tree's textures have not been built";
    const DataTreeTextures tree;
    ASSERT_TRUE(DataTreeHasTextures());
    const std::string folder = PackageTextures();
    const bool haveMaps = !folder.empty() && std::filesystem::is_directory(folder);
    struct Case {
        int body;
        const char* map;
    };
    for (const Case c : {Case{4, "jupiter.png"}, Case{13, "io.png"}, Case{14, "europa.png"}, Case{16, "callisto.png"},
                         Case{35, "hyperion.png"}, Case{10, "sun.png"}}) {
        SCOPED_TRACE(c.map);
        SlotPicture built;
        ASSERT_EQ(0, DataTreeSlotPicture(c.body, 0, 2, 0, built)) << built.message;
        const TileLayout& l = built.layout;
        ASSERT_EQ(size_t(l.U) * size_t(l.H), built.texels.size());

        // Far from the stand-in of the same layout.
        TileLayout standInLayout;
        std::vector<uint8_t> standIn;
        ASSERT_EQ(0, ProceduralSlotPicture(c.body, 0, 2, 0, standInLayout, standIn));
        ASSERT_EQ(standIn.size(), built.texels.size() * 3);
        EXPECT_GT(MeanDifference(built, standIn), 12.0) << "the procedural stand-in";

        // Close to the package's map, texel by texel.
        if (!haveMaps)
            continue;
        SurfaceMap map;
        std::string why;
        ASSERT_TRUE(ReadSurfaceMap(folder + "/" + c.map, map, why)) << why;
        ShrinkSurfaceMap(map, l.U);
        std::vector<uint8_t> sampled(built.texels.size() * 3);
        for (int v = 0; v < l.H; ++v)
            for (int u = 0; u < l.U; ++u) {
                double lon, colat;
                TexelSurfacePoint(l, 0, u, v, lon, colat);
                SampleSurfaceMap(map, lon, colat, &sampled[(size_t(v) * size_t(l.U) + size_t(u)) * 3]);
            }
        EXPECT_LT(MeanDifference(built, sampled), 5.0) << "the package's map";
    }
    if (!haveMaps)
        GTEST_SKIP() << "the package's maps are not in " << folder << ": compared with the stand-ins only";
}

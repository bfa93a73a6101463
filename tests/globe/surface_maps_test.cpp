// The texture builder's surface maps: where a longitude and colatitude land on an
// equirectangular map (west edge at 180 W, north at the top, wrapping at the seam),
// reading maps and refusing pictures that are not maps, shrinking, and clouds laid over.
#include "tools/textures/surface_maps.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

// A 16 x 8 map whose texel (x, y) holds red 16 x, green 32 y, blue 7.
SurfaceMap CodedMap()
{
    SurfaceMap m;
    m.width = 16, m.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            m.rgb.insert(m.rgb.end(), {uint8_t(16 * x), uint8_t(32 * y), 7});
    return m;
}

// Longitude and colatitude of the centre of texel (x, y) of a 16 x 8 map.
double LonOf(double x) { return ((x + 0.5) / 16 - 0.5) * 2 * kPi; }
double ColatOf(double y) { return (y + 0.5) / 8 * kPi; }

bool WritePng(const std::string& path, const SurfaceMap& m)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(m.width), image.height = png_uint_32(m.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, m.rgb.data(), 0, nullptr) != 0;
}

}  // namespace

TEST(SurfaceMaps, SamplePlacesLongitudeEastFromTheMiddleAndNorthAtTheTop)
{
    const SurfaceMap m = CodedMap();
    struct Case {
        const char* what;
        double lon, colat;
        int red, green;
    } cases[] = {
        {"zero meridian on the equator", LonOf(8), ColatOf(4), 128, 128},
        {"90 E", LonOf(12), ColatOf(4), 192, 128},
        {"90 W given as 270 E", LonOf(4) + 2 * kPi, ColatOf(4), 64, 128},
        {"northmost row", LonOf(0), ColatOf(0), 0, 0},
        {"north pole stops at the top row", LonOf(3), 0.0, 48, 0},
        {"south pole stops at the bottom row", LonOf(3), kPi, 48, 224},
        {"between two texels", LonOf(8.5), ColatOf(4.5), 136, 144},
        {"across the seam at 180: west and east edges mixed", kPi, ColatOf(2), 120, 64},
    };
    for (const Case& c : cases) {
        uint8_t rgb[3];
        SampleSurfaceMap(m, c.lon, c.colat, rgb);
        EXPECT_EQ(c.red, rgb[0]) << c.what;
        EXPECT_EQ(c.green, rgb[1]) << c.what;
        EXPECT_EQ(7, rgb[2]) << c.what;
    }
}

TEST(SurfaceMaps, ReadsAMapAndRefusesWhatIsNoMap)
{
    const std::string dir = ::testing::TempDir();
    const SurfaceMap coded = CodedMap();
    ASSERT_TRUE(WritePng(dir + "nx_map_16x8.png", coded));
    SurfaceMap read;
    std::string why;
    ASSERT_TRUE(ReadSurfaceMap(dir + "nx_map_16x8.png", read, why)) << why;
    EXPECT_EQ(16, read.width);
    EXPECT_EQ(8, read.height);
    EXPECT_EQ(coded.rgb, read.rgb);

    SurfaceMap square;
    square.width = square.height = 8;
    square.rgb.assign(8 * 8 * 3, 100);
    ASSERT_TRUE(WritePng(dir + "nx_map_8x8.png", square));
    EXPECT_FALSE(ReadSurfaceMap(dir + "nx_map_8x8.png", read, why));
    EXPECT_NE(std::string::npos, why.find("8 x 8")) << why;
    EXPECT_FALSE(ReadSurfaceMap(dir + "nx_map_missing.png", read, why));
}

TEST(SurfaceMaps, ShrinksByHalvesAndLaysCloudsTowardsWhite)
{
    SurfaceMap m = CodedMap();
    ShrinkSurfaceMap(m, 5);  // 8 wide is the last size at least 5 wide
    ASSERT_EQ(8, m.width);
    ASSERT_EQ(4, m.height);
    // Texel (1, 2) averages (2..3, 4..5): red 16 x 2.5, green 32 x 4.5.
    EXPECT_EQ(40, m.rgb[(2 * 8 + 1) * 3]);
    EXPECT_EQ(144, m.rgb[(2 * 8 + 1) * 3 + 1]);

    SurfaceMap ground, clouds;
    ground.width = clouds.width = 2, ground.height = clouds.height = 1;
    ground.rgb = {0, 0, 200, 0, 0, 200};
    clouds.rgb = {0, 0, 0, 255, 255, 255};
    ASSERT_TRUE(LayClouds(ground, clouds));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 200, 255, 255, 255}), ground.rgb);
    EXPECT_FALSE(LayClouds(ground, CodedMap()));
}

TEST(SurfaceMaps, BodiesWithoutAFreeMapKeepTheirProceduralPictures)
{
    const SurfaceMapFolders folders{"/p", "/e"};
    EXPECT_EQ("/e/earth.jpg", SurfaceMapFor(folders, 2, 0, 0).surface);
    EXPECT_EQ("/p/earth-clouds.png", SurfaceMapFor(folders, 2, 0, 1).clouds);
    EXPECT_EQ("/p/moon_4k.jpg", SurfaceMapFor(folders, 9, 0, 0).surface);
    EXPECT_EQ("/p/venus.png", SurfaceMapFor(folders, 1, 0, 1).surface);
    EXPECT_EQ("/p/jupiter.png", SurfaceMapFor(folders, 4, 0, 0).surface);
    EXPECT_EQ("/p/sun.png", SurfaceMapFor(folders, 10, 0, 0).surface);
    EXPECT_EQ("/p/hyperion.png", SurfaceMapFor(folders, 35, 0, 0).surface);
    // Venus's surface, Himalia, Metis, the small-body model and Saturn's rings.
    for (auto [body, part, layer] : {std::array{1, 0, 0}, {18, 0, 0}, {28, 0, 0}, {46, 0, 0}, {5, 2, 0}})
        EXPECT_TRUE(SurfaceMapFor(folders, body, part, layer).surface.empty()) << body << " " << part;
}

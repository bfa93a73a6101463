/*
 * Checks the tables and pictures the tools build, by encoding them and reading the resulting bytes
 * back the way a consumer would, at fixed offsets and in big-endian order. Two tests take a valid
 * table through its check or parser and then its encoder. Broken tables must be refused, in two
 * cases with a reason that names the broken rule. The picture test builds eleven JPEGs, decodes
 * each into 8-bit grey and measures brightness by distance from the centre. The tests share only
 * the path of the planet table.
 */
#include "framework/byteorder.h"
#include "framework/picture.h"
#include "tools/lib/planets_info.h"
#include "tools/lib/planets_kepler.h"
#include "tools/lib/planets_sun.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace {
// The table is the one in the source tree, two folders above the test data, so an edit to that
// file is checked here too.
const std::string kTable = std::string(NX_TEST_DATA) + "/../../data/planets/pl_info.tsv";
}

// The file is 10 start values followed by 11 rows of 11 bounds, all 8-byte doubles: 80 + 121 * 8 =
// 1048 bytes.
TEST(PlanetsData, KeplerTableFileAndLimits)
{
    const auto t = kepltabl::Build();
    std::string why;
    ASSERT_TRUE(kepltabl::Check(t, &why)) << why;
    const auto bytes = kepltabl::Encode(t);
    ASSERT_EQ(1048u, bytes.size());
    EXPECT_DOUBLE_EQ(t.start[3], ReadDoubleBE(bytes.data() + 24));
    // Bounds are stored row by row, so row 6, column 2 is double 68 after the starts, at byte 80 +
    // 544 = 624.
    EXPECT_DOUBLE_EQ(t.bounds[6][2], ReadDoubleBE(bytes.data() + 80 + 8 * (6 * 11 + 2)));
    // A broken table is refused.
    auto bad = t;
    // Equal neighbours in a row are already enough for a refusal.
    bad.bounds[4][3] = bad.bounds[4][4];
    EXPECT_FALSE(kepltabl::Check(bad, &why));
    // Starting again from the good table undoes the first damage, so the second refusal can come
    // only from the start value.
    bad = t;
    bad.start[7] = 0.1;
    EXPECT_FALSE(kepltabl::Check(bad, &why));
}

// Records are 68 bytes each and stand in index order, 46 * 68 = 3128 bytes, so body b begins at b
// * 68 and Earth, index 2, at 136.
TEST(PlanetsData, PlanetRecordsFromTheTable)
{
    std::vector<plinfo::Body> bodies;
    std::string why;
    ASSERT_TRUE(plinfo::ReadTable(kTable.c_str(), bodies, &why)) << why;
    const auto bytes = plinfo::Encode(bodies);
    ASSERT_EQ(3128u, bytes.size());
    const uint8_t* earth = &bytes[2 * 68];
    EXPECT_STREQ("Earth", reinterpret_cast<const char*>(earth + 2));
    EXPECT_EQ(2, ReadShortBE(earth));
    EXPECT_NEAR(365.256f, ReadFloatBE(earth + 12), 1e-3);
    // The shorts at 20 and 22 are one angle split into whole degrees and arcminutes, here 23
    // degrees 26 minutes; Callisto below has 0 and 10.
    EXPECT_EQ(23, ReadShortBE(earth + 20));
    EXPECT_EQ(26, ReadShortBE(earth + 22));
    EXPECT_NEAR(332946.0f, ReadFloatBE(earth + 28), 1.0);
    EXPECT_NEAR(12756.3f, ReadFloatBE(earth + 40), 0.1);
    EXPECT_NEAR(298.257f, ReadFloatBE(earth + 44), 1e-3);
    const char* names[] = {"Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto",
                           "Moon", "Sun", "Phobos", "Deimos", "Io", "Europa", "Ganymede", "Callisto", "Amalthea",
                           "Himalia", "Elara", "Pasiphae", "Sinope", "Lysithea", "Carme", "Ananke", "Leda", "Thebe",
                           "Adrastea", "Metis", "Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion",
                           "Iapetus", "Phoebe", "Ariel", "Umbriel", "Titania", "Oberon", "Miranda", "Triton",
                           "Nereid", "Charon"};
    for (int b = 0; b < 46; ++b) {
        const uint8_t* r = &bytes[size_t(b) * 68];
        EXPECT_STREQ(names[b], reinterpret_cast<const char*>(r + 2));
        EXPECT_EQ(0, r[11]);  // the name is always terminated
        EXPECT_GT(ReadFloatBE(r + 40), 0.0f);
    }
    // The Galilean moons' elongations at mean opposition: Callisto about 10 arcminutes.
    const uint8_t* callisto = &bytes[16 * 68];
    EXPECT_EQ(0, ReadShortBE(callisto + 20));
    EXPECT_NEAR(10, ReadShortBE(callisto + 22), 1);
}

TEST(PlanetsData, TableErrorsAreReported)
{
    std::vector<plinfo::Body> bodies;
    std::string why;
    const std::string head = "index\tname\n";
    // This row stops after three fields, where the full row further down has 18.
    EXPECT_FALSE(plinfo::ParseTable(head + "0\tMercury\t1\n", bodies, &why));
    EXPECT_FALSE(plinfo::ParseTable(head, bodies, &why));
    EXPECT_NE(std::string::npos, why.find("46 bodies"));
    // The 13-letter name must be reported although the table is also 45 bodies short, so names are
    // checked before the count.
    std::string row = "0\tAVeryLongName\t1\t1\t0\t0\t0\t10\t1\t1\t1\t1\t0\t0\t1\t1\t1\t0\n";
    EXPECT_FALSE(plinfo::ParseTable(head + row, bodies, &why));
    EXPECT_NE(std::string::npos, why.find("9 characters"));
}

TEST(PlanetsData, SunPicturesDecodeWithTheirDiscRadiusAndCoronaeFadeBeforeTheirEdges)
{
    ColorTable16 grey;
    BuildGreyRamp(&grey);
    JpegSetQuiet(true);
    std::vector<double> outer;
    for (int n = 0; n <= 10; ++n) {
        std::vector<uint8_t> jpeg, again;
        std::string why;
        ASSERT_TRUE(sunpic::Build(n, jpeg, &why)) << why;
        ASSERT_TRUE(sunpic::Build(n, again, &why));
        EXPECT_EQ(jpeg, again) << "picture " << n << " is not deterministic";
        PicImage image;
        const long pixels = LoadPicImageFromBytes(jpeg.data(), jpeg.size(), &image, &grey);
        const int size = sunpic::PictureSize(n);
        ASSERT_EQ(long(size) * size, pixels);
        const auto* px = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
        // Pixel centres have whole coordinates, so the middle of an even size falls between two
        // pixels: size 200 gives 99.5.
        const double c = (size - 1) / 2.0;
        long bright = 0;
        double ring = 0;
        int ringCount = 0;
        int outsideLit = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double r = std::hypot(x - c, y - c);
                const uint8_t v = px[y * size + x];
                if (v > 100)
                    ++bright;
                // The sky drawing leaves texels below 7 untouched: past 0.94 of the half
                // size (every edge and corner) a corona picture shows nothing.
                if (n > 0 && r > 0.94 * c && v >= 7)
                    ++outsideLit;
                // This ring lies 72 to 93.6 pixels from the centre, well outside the 36-pixel
                // disc, so its mean measures only the outer corona.
                if (r > 2.0 * 36 && r < 2.6 * 36) {
                    ring += v;
                    ++ringCount;
                }
            }
        if (n == 0) {
            // The disc: about pi R^2 bright pixels, R = 36 (size - 3) / size, the radius that the
            // sky's picture drawer (one pixel of margin each side) shows at 36 per pixel.
            const double R = 36.0 * (size - 3) / size;
            EXPECT_NEAR(3.14159 * R * R, double(bright), 0.08 * 3.14159 * R * R);
        } else {
            // The Moon covers the disc: the centre is dark, the limb bright.
            EXPECT_LT(px[int(c) * size + int(c)], 20);
            // The sample is 38 pixels right of the centre, just beyond the 36-pixel limb.
            EXPECT_GT(px[int(c) * size + int(c + 38)], 100);
            // Only pictures 1 to 10 add a value, so the first and last entries compared after the
            // loop belong to pictures 1 and 10.
            outer.push_back(ring / ringCount);
            EXPECT_EQ(outsideLit, 0) << "picture " << n << " is lit near its edges";
        }
        // The checks made while the pixels are locked are all non-fatal, so a failed one still
        // reaches the unlock and the free.
        FW_HandleUnlock(image.handle);
        FW_HandleFree(image.handle);
    }
    // The corona reaches farther at solar maximum.
    EXPECT_GT(outer.back(), outer.front());
}

#include "framework/jpegglue.h"
#include "framework/picture.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>
#include <string>
#include <vector>

namespace {

// A JPEG stream of a w x h picture from a pixel function; comment bytes pad it.
template <typename F>
std::vector<uint8_t> Encode(int w, int h, int components, F pixel, size_t commentLength = 0)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (commentLength) {
        std::vector<JOCTET> text(commentLength, 'x');
        jpeg_write_marker(&c, JPEG_COM, text.data(), unsigned(commentLength));
    }
    std::vector<JSAMPLE> row(size_t(w * components));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            pixel(x, y, &row[size_t(x * components)]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    return Encode(w, h, 3, [&](int, int, JSAMPLE* p) { p[0] = r; p[1] = g; p[2] = b; });
}

struct PictureTest : ::testing::Test {
    void SetUp() override { JpegSetQuiet(true); }
    void TearDown() override
    {
        while (JpegUseCount() > 0)
            JpegRelease();
        JpegSetQuiet(false);
    }
};

}  // namespace

TEST_F(PictureTest, GreyRamp)
{
    ColorTable16 t;
    BuildGreyRamp(&t);
    EXPECT_EQ(0, t.entry[0][1]);
    EXPECT_EQ(0x8080, t.entry[128][0]);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(0xFFFF, t.entry[255][c]);
}

TEST_F(PictureTest, UseCountKeepsAndDestroysTheDecompressor)
{
    ASSERT_EQ(0, JpegAcquire());
    ASSERT_EQ(0, JpegAcquire());
    JpegRelease();
    EXPECT_EQ(1, JpegUseCount());
    EXPECT_TRUE(nxjpeg_exists());
    JpegRelease();
    EXPECT_EQ(0, JpegUseCount());
    EXPECT_FALSE(nxjpeg_exists());
    JpegRelease();  // one release too many changes nothing
    EXPECT_EQ(0, JpegUseCount());
    // Probing without a use is refused rather than touching a missing decompressor.
    const auto s = Solid(8, 8, 1, 2, 3);
    JpegProbeRecord probe{s.data(), long(s.size())};
    EXPECT_EQ(1, JpegProbe(&probe));
}

TEST_F(PictureTest, ErrorInsideANestedUseLeavesTheOuterUse)
{
    ASSERT_EQ(0, JpegAcquire());  // the outer user, e.g. the globe renderer
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00};
    PicImage image;
    ColorTable16 grey;
    BuildGreyRamp(&grey);
    EXPECT_EQ(0, LoadPicImageFromBytes(junk.data(), junk.size(), &image, &grey));
    EXPECT_EQ(1, JpegUseCount());
    EXPECT_TRUE(nxjpeg_exists());
    // The outer user still decodes.
    const auto s = Solid(16, 8, 200, 100, 50);
    JpegProbeRecord probe{s.data(), long(s.size())};
    ASSERT_EQ(0, JpegProbe(&probe));
    EXPECT_EQ(16, probe.width);
    EXPECT_EQ(8, probe.height);
    EXPECT_EQ(3, probe.components);
    JpegRelease();
    EXPECT_FALSE(nxjpeg_exists());
}

TEST_F(PictureTest, EmptyTruncatedAndPageSizedStreams)
{
    ASSERT_EQ(0, JpegAcquire());
    uint16_t out[64 * 48];
    const uint8_t none = 0;
    EXPECT_EQ(1, JpegDecode(&none, 0, out, 64, nullptr, 1, 0));
    EXPECT_EQ(JERR_INPUT_EMPTY, JpegLastError());

    const auto s = Encode(64, 48, 3, [](int x, int y, JSAMPLE* p) { p[0] = JSAMPLE(x * 4); p[1] = JSAMPLE(y * 5); p[2] = 90; });
    ASSERT_EQ(0, JpegDecode(s.data(), long(s.size()), out, 64, nullptr, 1, 0));
    EXPECT_EQ(0, JpegLastWarnings());
    // Cut in the middle of the scan: decodes with the premature-end warning.
    EXPECT_EQ(0, JpegDecode(s.data(), long(s.size() * 2 / 3), out, 64, nullptr, 1, 0));
    EXPECT_GE(JpegLastWarnings(), 1);

    // Streams of exactly one and two pieces of 4096 bytes.
    const size_t base = s.size() + 4;  // a comment segment adds 4 bytes of marker and length
    for (size_t target : {size_t(4096), size_t(8192)}) {
        ASSERT_LT(base, target);
        const auto padded = Encode(64, 48, 3, [](int x, int y, JSAMPLE* p) { p[0] = JSAMPLE(x * 4); p[1] = JSAMPLE(y * 5); p[2] = 90; },
                                   target - base);
        ASSERT_EQ(target, padded.size());
        EXPECT_EQ(0, JpegDecode(padded.data(), long(padded.size()), out, 64, nullptr, 1, 0));
        EXPECT_EQ(0, JpegLastWarnings());
        JpegProbeRecord probe{padded.data(), long(padded.size())};
        EXPECT_EQ(0, JpegProbe(&probe));
        EXPECT_EQ(64, probe.width);
    }
    JpegRelease();
}

TEST_F(PictureTest, SixteenBitPixelsAndDitherLimits)
{
    // Pure white in every dither position stays at the top of each field.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(0xFFFF, nxjpeg_pack16(255, 255, 255, 1, 1, x, y));
            EXPECT_EQ(0x7FFF, nxjpeg_pack16(255, 255, 255, 0, 1, x, y));
            EXPECT_EQ(0, nxjpeg_pack16(0, 0, 0, 1, 1, x, y));
        }
    // Without dither the low bits are dropped; with it, a low part above the threshold
    // rounds up: 0x0F has low bits 7, above every threshold but 7 (x = 3, y = 0).
    EXPECT_EQ(1 << 11, nxjpeg_pack16(0x0F, 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(2 << 11, nxjpeg_pack16(0x0F, 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(1 << 11, nxjpeg_pack16(0x0F, 0, 0, 1, 1, 3, 0));
    EXPECT_EQ(2 << 10, nxjpeg_pack16(0x0F, 0, 0, 0, 1, 1, 1));
    // Green in 5-6-5: threshold against twice the low two bits, step 4.
    EXPECT_EQ(2 << 5, nxjpeg_pack16(0, 0x07, 0, 1, 1, 0, 0));  // 2*3 = 6 > 0
    EXPECT_EQ(1 << 5, nxjpeg_pack16(0, 0x07, 0, 1, 1, 3, 0));  // 6 < 7

    ASSERT_EQ(0, JpegAcquire());
    const auto s = Solid(8, 8, 255, 255, 255);
    uint16_t out[8 * 10];
    for (uint16_t& v : out)
        v = 0x1234;
    ASSERT_EQ(0, JpegDecode(s.data(), long(s.size()), out, 10, nullptr, 1, 1));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(0xFFFF, out[y * 10 + x]);
        EXPECT_EQ(0x1234, out[y * 10 + 8]);  // the pitch leaves the rest of the row alone
    }
    JpegRelease();
}

TEST_F(PictureTest, PicFilesDecodeToPaletteIndices)
{
    ColorTable16 grey;
    BuildGreyRamp(&grey);
    // A grey stream goes straight into indices (its grey levels).
    const auto g = Encode(40, 20, 1, [](int x, int, JSAMPLE* p) { p[0] = JSAMPLE(x * 6); });
    const std::string dir = MakeTestFolder("nx_pic_");
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/grey.pic";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(g.size(), std::fwrite(g.data(), 1, g.size(), f));
    std::fclose(f);
    FWFile file = FW_FileOpen(path.c_str(), 0);
    std::filesystem::remove_all(dir);  // the open file stays readable
    ASSERT_NE(FW_INVALID_FILE, file);
    PicImage image;
    EXPECT_EQ(800, LoadPicImage(file, &image, &grey));
    FW_FileClose(file);
    EXPECT_EQ(40, image.width);
    EXPECT_EQ(20, image.height);
    const auto* px = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
    ASSERT_TRUE(px);
    EXPECT_NEAR(0, px[0], 3);
    EXPECT_NEAR(39 * 6, px[5 * 40 + 39], 4);
    FW_HandleUnlock(image.handle);

    // A colour stream through a palette: every index names the nearest colour.
    ColorTable16 pal{};
    pal.entry[1][0] = 255;  // red
    pal.entry[2][2] = 255;  // blue
    const auto c = Encode(32, 16, 3, [](int x, int, JSAMPLE* p) { p[0] = x < 16 ? 255 : 0; p[1] = 0; p[2] = x < 16 ? 0 : 255; });
    EXPECT_EQ(512, LoadPicImageFromBytes(c.data(), c.size(), &image, &pal));
    px = static_cast<const uint8_t*>(FW_HandleLock(image.handle));
    EXPECT_EQ(1, px[3 * 32 + 2]);
    EXPECT_EQ(2, px[3 * 32 + 29]);
    FW_HandleUnlock(image.handle);

    // A broken stream: 0, and the image does not take the probe's unset size.
    const std::vector<uint8_t> junk(100, 0x55);
    EXPECT_EQ(0, LoadPicImageFromBytes(junk.data(), junk.size(), &image, &pal));
    EXPECT_EQ(32, image.width);
    FW_HandleFree(image.handle);
    EXPECT_EQ(0, JpegUseCount());
}

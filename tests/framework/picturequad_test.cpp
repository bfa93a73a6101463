// Pictures mapped onto screen quads: the dither, transparency and brighten-only rules,
// the raster's edges, the corner order, the centred form and the brightness shift.
#include "framework/picturequad.h"
#include "tests/support/kernels.h"
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Canvas {
    int w, h, bpp;
    std::vector<uint8_t> pixels;
    RasterInfo info;
    Canvas(int width, int height, int bytes, uint8_t fill = 0) : w(width), h(height), bpp(bytes)
    {
        pixels.assign(size_t(w * h * bpp), fill);
        info.width = w;
        info.height = h;
        info.pitch = w * bpp;
        info.format = bpp == 1 ? PixelFormat::Indexed8 : PixelFormat::Rgb565;
        info.pixels = pixels.data();
    }
    int At(int x, int y) const
    {
        if (bpp == 1)
            return pixels[size_t(y * w + x)];
        uint16_t v;
        std::memcpy(&v, &pixels[size_t((y * w + x) * 2)], 2);
        return v;
    }
};

struct Ramps {
    uint8_t r8[256];
    uint16_t r16[256];
    Ramps()
    {
        for (int i = 0; i < 256; ++i) {
            r8[i] = uint8_t(i);
            r16[i] = uint16_t(i);
        }
    }
};

GreyPicture Flat(std::vector<uint8_t>& store, int w, int h, uint8_t grey)
{
    store.assign(size_t(w * h), grey);
    return {store.data(), w, h};
}

TEST(PictureQuad, DitherMatrixRows)
{
    const int row0[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
    const int row1[16] = {192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(DitherValue(0, c), row0[c]);
        EXPECT_EQ(DitherValue(1, c), row1[c]);
    }
}

TEST(PictureQuad, OnBlackEveryTexelIsTheRampOfItsDitheredValue)
{
    Ramps ramps;
    std::vector<uint8_t> store;
    const GreyPicture pic = Flat(store, 40, 40, 100);
    const POINT corners[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    for (int bpp : {1, 2}) {
        Canvas c(64, 64, bpp);
        DrawPictureQuad(pic, c.info, corners, bpp == 1 ? static_cast<const void*>(ramps.r8) : ramps.r16);
        int drawn = 0;
        for (int y = 12; y < 48; ++y)
            for (int x = 12; x < 48; ++x) {
                const int d = DitherValue(y, x) >> (bpp == 1 ? 1 : 3);
                EXPECT_EQ(c.At(x, y), std::min(100 + d, 255)) << bpp << " " << x << "," << y;
                ++drawn;
            }
        EXPECT_EQ(c.At(5, 5), 0);
        EXPECT_EQ(c.At(55, 55), 0);
        EXPECT_GT(drawn, 0);
    }
}

TEST(PictureQuad, DarkTexelsLeaveWhatIsDrawn)
{
    Ramps ramps;
    std::vector<uint8_t> store;
    // Below 7 a texel is transparent; over a lit pixel a texel darker than the dither
    // offset leaves it.
    const POINT corners[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    Canvas c(48, 48, 1, 50);
    DrawPictureQuad(Flat(store, 30, 30, 6), c.info, corners, ramps.r8);
    EXPECT_TRUE(std::all_of(c.pixels.begin(), c.pixels.end(), [](uint8_t p) { return p == 50; }));
    DrawPictureQuad(Flat(store, 30, 30, 10), c.info, corners, ramps.r8);
    int kept = 0, changed = 0;
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 38; ++x) {
            const int d = DitherValue(y, x) >> 3;
            if (d > 10) {
                EXPECT_EQ(c.At(x, y), 50);
                ++kept;
            } else {
                EXPECT_EQ(c.At(x, y), 10 + d);
                ++changed;
            }
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(changed, 0);
}

TEST(PictureQuad, EdgesOrderAndTallQuads)
{
    Ramps ramps;
    std::vector<uint8_t> store;
    const GreyPicture pic = Flat(store, 20, 20, 200);
    {
        // Beyond the left and top edges: column 0 and row 0 stay untouched.
        Canvas c(32, 32, 1);
        const POINT corners[4] = {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}};
        DrawPictureQuad(pic, c.info, corners, ramps.r8);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(c.At(0, i), 0);
            EXPECT_EQ(c.At(i, 0), 0);
        }
        EXPECT_NE(c.At(5, 5), 0);
    }
    {
        // Counter-clockwise corners draw nothing.
        Canvas c(32, 32, 1);
        const POINT corners[4] = {{5, 5}, {5, 25}, {25, 25}, {25, 5}};
        DrawPictureQuad(pic, c.info, corners, ramps.r8);
        EXPECT_TRUE(std::all_of(c.pixels.begin(), c.pixels.end(), [](uint8_t p) { return p == 0; }));
    }
    {
        // A raster taller than 1600 rows is drawn to its bottom.
        Canvas c(8, 2000, 1);
        const POINT corners[4] = {{1, 1}, {7, 1}, {7, 1999}, {1, 1999}};
        DrawPictureQuad(pic, c.info, corners, ramps.r8);
        EXPECT_NE(c.At(3, 1990), 0);
    }
}

TEST(PictureQuad, CentredPictureAndBrightnessShift)
{
    Ramps ramps;
    std::vector<uint8_t> store;
    const GreyPicture pic = Flat(store, 101, 51, 200);
    Canvas c(200, 120, 2);
    DrawPictureCentred(pic, c.info, 100, 60, 1, 1, 0, ramps.r16, 0);
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (c.At(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Half sizes 50.5 and 25.5 round down: the box (50, 35) - (150, 85); the spans run
    // from half a pixel left of the left edge to half a pixel right of the right edge.
    EXPECT_EQ(minX, 50);
    EXPECT_EQ(maxX, 150);
    EXPECT_EQ(minY, 35);
    EXPECT_EQ(maxY, 84);
    Canvas nine(200, 120, 2), zero(200, 120, 2);
    DrawPictureCentred(pic, nine.info, 100, 60, 1, 1, 0, ramps.r16, 9);
    DrawPictureCentred(pic, zero.info, 100, 60, 1, 1, 0, ramps.r16, 0);
    EXPECT_EQ(nine.pixels, zero.pixels);
    Canvas two(200, 120, 2);
    DrawPictureCentred(pic, two.info, 100, 60, 1, 1, 0, ramps.r16, 2);
    EXPECT_EQ(two.At(100, 60), std::min((200 + (DitherValue(60, 100) >> 3)) >> 2, 255));
}


// Each form of the rows inside the picture: the one this processor would take and every
// other it runs, each against the plain per-pixel form.
class PictureQuadForms : public ::testing::TestWithParam<NXKernel> {};

// The row kernels against the plain per-pixel form: random pictures (dark and bright
// texels), scales from shrunk to strongly magnified, turned, partly off the raster, over
// random backgrounds, in both pixel sizes and at several brightness shifts.
TEST_P(PictureQuadForms, FastRowsDrawThePlainPixels)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    Ramps ramps;
    for (int i = 0; i < 256; ++i)
        ramps.r16[i] = uint16_t(i * 251);
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    int drawn = 0;
    for (int round = 0; round < 400; ++round) {
        const int pw = 3 + next(60), ph = 3 + next(60);
        std::vector<uint8_t> store(size_t(pw * ph));
        for (uint8_t& t : store)
            t = next(3) == 0 ? uint8_t(next(256)) : uint8_t(next(9));
        const GreyPicture pic{store.data(), pw, ph};
        const int bpp = 1 + round % 2;
        const double xScale = 0.2 + next(400) / 40.0, yScale = xScale * (0.5 + next(100) / 100.0);
        const double angle = next(628) / 100.0;
        const int x = next(180) - 20, y = next(140) - 20, shift = next(4);
        Canvas plain(140, 100, bpp), fast(140, 100, bpp);
        for (size_t k = 0; k < plain.pixels.size(); ++k)
            plain.pixels[k] = fast.pixels[k] = next(4) == 0 ? uint8_t(next(256)) : 0;
        const std::vector<uint8_t> before = plain.pixels;
        const void* ramp = bpp == 1 ? static_cast<const void*>(ramps.r8) : ramps.r16;
        g_PictureQuadPlainRows = true;
        DrawPictureCentred(pic, plain.info, x, y, xScale, yScale, angle, ramp, shift);
        g_PictureQuadPlainRows = false;
        {
            const KernelChoice form(g_PictureQuadKernel, GetParam());
            DrawPictureCentred(pic, fast.info, x, y, xScale, yScale, angle, ramp, shift);
        }
        ASSERT_EQ(fast.pixels, plain.pixels) << "round " << round;
        drawn += plain.pixels != before;
    }
    EXPECT_GT(drawn, 300);
}

// The aids of a picture: a block is dark only when it and the texels around it all lie
// below 7, and each pair holds a texel and the one below it.
TEST(PictureQuad, AidsMarkDarkBlocksAndPairTexels)
{
    const int w = 20, h = 11;  // three blocks across, two down, the last ones partial
    std::vector<uint8_t> store(size_t(w * h), 6);
    auto darkAt = [&](int bx, int by) { return MakePictureAids(store.data(), w, h).dark[size_t(by * 3 + bx)] != 0; };
    EXPECT_EQ(MakePictureAids(store.data(), w, h).dark, std::vector<uint8_t>(6, 1));
    store[size_t(3 * w + 8)] = 7;  // the first texel of block (1, 0) lights its left neighbour too
    EXPECT_FALSE(darkAt(0, 0));
    EXPECT_FALSE(darkAt(1, 0));
    EXPECT_TRUE(darkAt(2, 0));
    EXPECT_TRUE(darkAt(0, 1));
    store.assign(store.size(), 0);
    store[size_t(8 * w + 19)] = 255;  // last column, first row of the lower blocks: lights the row above
    EXPECT_FALSE(darkAt(2, 1));
    EXPECT_FALSE(darkAt(2, 0));
    EXPECT_TRUE(darkAt(1, 1));
    store.assign(store.size(), 0);
    store[size_t(7 * w + 5)] = 9;  // last row of the upper blocks: lights the row below
    EXPECT_FALSE(darkAt(0, 1));
    EXPECT_FALSE(darkAt(0, 0));
    EXPECT_TRUE(darkAt(1, 1));
    for (size_t k = 0; k < store.size(); ++k)
        store[k] = uint8_t(k * 7);
    const PictureAids aids = MakePictureAids(store.data(), w, h);
    ASSERT_EQ(aids.pairs.size(), store.size());
    EXPECT_EQ(aids.pairs[size_t(2 * w + 3)], store[size_t(2 * w + 3)] | store[size_t(3 * w + 3)] << 8);
    EXPECT_EQ(aids.pairs[size_t(10 * w + 4)], store[size_t(10 * w + 4)]);
    EXPECT_TRUE(MakePictureAids(nullptr, 4, 4).dark.empty());
}

// The reach of each block: the distance in blocks (the larger of across and down) to the
// nearest block that is not dark, 255 when there is none.
TEST(PictureQuad, AidsReachToTheNearestLitBlock)
{
    const int w = 64, h = 37;  // 8 blocks across, 5 down, the last row of blocks partial
    std::vector<uint8_t> store(size_t(w * h), 3);
    EXPECT_EQ(MakePictureAids(store.data(), w, h).reach, std::vector<uint8_t>(40, 255));
    store[size_t(12 * w + 20)] = 200;  // inside block (2, 1), lighting it alone
    std::vector<uint8_t> reach = MakePictureAids(store.data(), w, h).reach;
    ASSERT_EQ(reach.size(), 40u);
    for (int by = 0; by < 5; ++by)
        for (int bx = 0; bx < 8; ++bx)
            EXPECT_EQ(reach[size_t(by * 8 + bx)], std::max(std::abs(bx - 2), std::abs(by - 1))) << bx << "," << by;
    store[size_t(36 * w + 63)] = 7;  // the last texel: block (7, 4), the nearer for those around it
    reach = MakePictureAids(store.data(), w, h).reach;
    for (int by = 0; by < 5; ++by)
        for (int bx = 0; bx < 8; ++bx) {
            const int near = std::min(std::max(std::abs(bx - 2), std::abs(by - 1)), std::max(7 - bx, 4 - by));
            EXPECT_EQ(reach[size_t(by * 8 + bx)], near) << bx << "," << by;
        }
    // Dark exactly where the dark blocks are.
    const PictureAids aids = MakePictureAids(store.data(), w, h);
    for (size_t k = 0; k < aids.dark.size(); ++k)
        EXPECT_EQ(aids.dark[k] != 0, aids.reach[k] != 0) << k;
}

// Bytes with an unreadable page right before or right after them: a kernel reading past a
// picture's first or last texel, or past a raster's last pixel, stops the test.
class Guarded {
public:
    Guarded(size_t size, bool atEnd) : page_(size_t(sysconf(_SC_PAGESIZE)))
    {
        const size_t pages = (size + page_ - 1) / page_;
        total_ = (pages + 2) * page_;
        void* m = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
        if (!base_)
            return;
        mprotect(base_, page_, PROT_NONE);
        mprotect(base_ + (pages + 1) * page_, page_, PROT_NONE);
        data_ = base_ + page_ + (atEnd ? pages * page_ - size : 0);
    }
    ~Guarded()
    {
        if (base_)
            munmap(base_, total_);
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    uint8_t* data() const { return data_; }

private:
    size_t page_, total_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};

// Every row kernel against the plain per-pixel form over the ways a row can meet them:
// pictures from a few texels to wider than a window row, upright (rows along one texel row),
// gently and steeply turned, magnified (blended) and near or below full size (unblended),
// so that each window shape, the shorter blocks and texels read one by one all occur;
// pictures dark but for a few lights (long dark stretches passed over), dark and bright at
// random, near the faintest value that shows, and bright everywhere; several quads
// overlapping on one raster over backgrounds of every blue, clipped by each raster edge,
// at every brightness shift. Pictures and rasters lie against unreadable pages.
TEST_P(PictureQuadForms, EveryRowKernelDrawsThePlainPixels)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    const KernelChoice form(g_PictureQuadKernel, GetParam());
    Ramps ramps;
    for (int i = 0; i < 256; ++i)
        ramps.r16[i] = uint16_t(i * 251 + 7);
    uint32_t seed = 4242;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    const int sizes[][2] = {{3, 3}, {7, 5}, {8, 16}, {9, 17}, {16, 8}, {17, 9}, {32, 4}, {33, 5},
                            {64, 2}, {64, 3}, {65, 70}, {100, 40}, {128, 128}, {200, 31}};
    const double angles[] = {0.0, 3.14159265, 1.5707963, 4.712389, 0.03, 0.12, 0.4, 0.785, 1.2, 1.5, 2.5, 3.3, 5.9};
    const double scales[] = {0.3, 0.6, 0.9, 1.0, 1.3, 2.0, 3.5, 6.0, 11.0};
    int changed = 0;
    for (int round = 0; round < 240; ++round) {
        const int pw = sizes[round % 14][0], ph = sizes[round % 14][1];
        const int pattern = (round / 14) % 4;
        const int bpp = round % 5 == 4 ? 1 : 2;
        const int W = 100 + next(60), H = 60 + next(50);
        const bool pictureAtEnd = round % 2 == 0;
        Guarded picture(size_t(pw * ph), pictureAtEnd), plainStore(size_t(W * H * bpp), true);
        Guarded fastStore(size_t(W * H * bpp), true);
        ASSERT_TRUE(picture.data() && plainStore.data() && fastStore.data());
        uint8_t* texels = picture.data();
        for (int k = 0; k < pw * ph; ++k) {
            switch (pattern) {
            case 0:  // dark with a few lights
                texels[k] = next(60) == 0 ? uint8_t(7 + next(249)) : uint8_t(next(7));
                break;
            case 1:  // dark and bright at random
                texels[k] = next(3) == 0 ? uint8_t(next(256)) : uint8_t(next(9));
                break;
            case 2:  // about the faintest value that shows
                texels[k] = uint8_t(4 + next(6));
                break;
            default:  // bright
                texels[k] = uint8_t(120 + next(136));
                break;
            }
        }
        const PictureAids aids = MakePictureAids(texels, pw, ph);
        const GreyPicture pic{texels, pw, ph, next(4) == 0 ? nullptr : &aids};
        const GreyPicture bare{texels, pw, ph};
        RasterInfo plain, fast;
        plain.width = fast.width = W;
        plain.height = fast.height = H;
        plain.pitch = fast.pitch = W * bpp;
        plain.format = fast.format = bpp == 1 ? PixelFormat::Indexed8 : PixelFormat::Rgb565;
        plain.pixels = plainStore.data();
        fast.pixels = fastStore.data();
        // Backgrounds: black, or each blue level under random red and green.
        const bool black = next(3) == 0;
        for (int k = 0; k < W * H * bpp; ++k)
            plain.pixels[k] = black ? 0 : uint8_t(next(4) == 0 ? 0 : next(256));
        const std::vector<uint8_t> background(plain.pixels, plain.pixels + W * H * bpp);
        std::memcpy(fast.pixels, plain.pixels, size_t(W * H * bpp));
        const int quads = 1 + next(3);
        for (int q = 0; q < quads; ++q) {
            const double angle = next(3) == 0 ? next(628) / 100.0 : angles[next(13)];
            const double xScale = scales[next(9)] * (0.8 + next(40) / 100.0);
            const double yScale = next(2) ? xScale : scales[next(9)];
            // The centre anywhere on the raster or a little off it.
            const int x = next(W + 60) - 30, y = next(H + 60) - 30, shift = next(9);
            const void* ramp = bpp == 1 ? static_cast<const void*>(ramps.r8) : ramps.r16;
            g_PictureQuadPlainRows = true;
            DrawPictureCentred(bare, plain, x, y, xScale, yScale, angle, ramp, shift);
            g_PictureQuadPlainRows = false;
            DrawPictureCentred(pic, fast, x, y, xScale, yScale, angle, ramp, shift);
        }
        const size_t bytes = size_t(W * H * bpp);
        ASSERT_EQ(std::memcmp(fast.pixels, plain.pixels, bytes), 0) << "round " << round;
        changed += std::memcmp(plain.pixels, background.data(), bytes) != 0;
    }
    EXPECT_GT(changed, 150);
}

// Drawing with the picture's aids (dark blocks passed over, texels read in pairs) against
// the plain per-pixel form: sparse bright texels on a dark picture, set at and beside
// block edges, at the picture's borders and over whole blocks, drawn magnified (blended),
// shrunk and turned (unblended), turned, clipped by every raster edge, in both pixel sizes.
TEST_P(PictureQuadForms, AidsDrawThePlainPixels)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    Ramps ramps;
    for (int i = 0; i < 256; ++i)
        ramps.r16[i] = uint16_t(i * 251);
    struct Case {
        const char* name;
        int pw, ph;       // the picture
        int x, y;         // its centre on a 160 x 120 raster
        double xScale, yScale, angle;
        int bpp;
    };
    const Case cases[] = {
        {"magnified upright", 40, 37, 80, 60, 3.5, 3.0, 0.0, 2},
        {"magnified upright 8-bit", 40, 37, 80, 60, 3.5, 3.0, 0.0, 1},
        {"magnified turned", 33, 41, 80, 60, 3.7, 3.7, 0.5, 2},
        {"magnified turned 8-bit", 33, 41, 80, 60, 3.7, 3.7, 2.2, 1},
        {"steep turn", 48, 48, 80, 60, 2.5, 2.5, 1.45, 2},
        {"upside down", 48, 30, 80, 60, 4.0, 3.0, 3.14159, 2},
        {"shrunk turned (unblended)", 200, 160, 80, 60, 0.6, 0.6, 0.785, 2},
        {"shrunk turned 8-bit (unblended)", 200, 160, 80, 60, 0.6, 0.6, 3.9, 1},
        {"clipped left and top", 40, 40, 5, 3, 4.0, 4.0, 0.3, 2},
        {"clipped right and bottom", 40, 40, 155, 117, 4.0, 4.0, 5.9, 2},
        {"larger than the raster", 64, 64, 80, 60, 6.0, 6.0, 0.1, 2},
        {"larger than the raster 8-bit", 64, 64, 80, 60, 6.0, 6.0, 4.4, 1},
        {"narrow strip", 9, 3, 80, 60, 12.0, 9.0, 0.2, 2},
    };
    uint32_t seed = 777;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (const Case& c : cases) {
        int changed = 0;
        for (int pattern = 0; pattern < 4; ++pattern) {
            SCOPED_TRACE(testing::Message() << c.name << ", pattern " << pattern);
            // Dark texels (0..6) with a few bright ones: scattered (0), on the block edges
            // and the picture's border (1), filling every other block (2), and none (3).
            std::vector<uint8_t> store(size_t(c.pw * c.ph));
            for (int y = 0; y < c.ph; ++y)
                for (int x = 0; x < c.pw; ++x) {
                    const bool edge = x % kPictureBlockSize == 0 || x % kPictureBlockSize == kPictureBlockSize - 1 ||
                                      y % kPictureBlockSize == 0 || y % kPictureBlockSize == kPictureBlockSize - 1;
                    const bool border = x == 0 || y == 0 || x == c.pw - 1 || y == c.ph - 1;
                    const bool checker = ((x / kPictureBlockSize) + (y / kPictureBlockSize)) % 2 == 0;
                    bool bright = false;
                    if (pattern == 0)
                        bright = next(40) == 0;
                    else if (pattern == 1)
                        bright = (edge || border) && next(12) == 0;
                    else if (pattern == 2)
                        bright = checker && next(2) == 0;
                    store[size_t(y * c.pw + x)] = bright ? uint8_t(7 + next(249)) : uint8_t(next(7));
                }
            const PictureAids aids = MakePictureAids(store.data(), c.pw, c.ph);
            const GreyPicture bare{store.data(), c.pw, c.ph};
            const GreyPicture aided{store.data(), c.pw, c.ph, &aids};
            for (int shift : {0, 2}) {
                if (c.bpp == 1 && shift)
                    continue;
                Canvas plain(160, 120, c.bpp), fast(160, 120, c.bpp), fastBare(160, 120, c.bpp);
                for (size_t k = 0; k < plain.pixels.size(); ++k)
                    plain.pixels[k] = fast.pixels[k] = fastBare.pixels[k] = next(4) == 0 ? uint8_t(next(256)) : 0;
                const std::vector<uint8_t> before = plain.pixels;
                const void* ramp = c.bpp == 1 ? static_cast<const void*>(ramps.r8) : ramps.r16;
                g_PictureQuadPlainRows = true;
                DrawPictureCentred(bare, plain.info, c.x, c.y, c.xScale, c.yScale, c.angle, ramp, shift);
                g_PictureQuadPlainRows = false;
                {
                    const KernelChoice form(g_PictureQuadKernel, GetParam());
                    DrawPictureCentred(aided, fast.info, c.x, c.y, c.xScale, c.yScale, c.angle, ramp, shift);
                    DrawPictureCentred(bare, fastBare.info, c.x, c.y, c.xScale, c.yScale, c.angle, ramp, shift);
                }
                ASSERT_EQ(fast.pixels, plain.pixels) << "shift " << shift;
                ASSERT_EQ(fastBare.pixels, plain.pixels) << "shift " << shift;
                if (pattern == 3)
                    EXPECT_EQ(plain.pixels, before) << "shift " << shift;
                else
                    changed += plain.pixels != before;
            }
        }
        EXPECT_GE(changed, 3) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PictureQuadForms,
                         ::testing::Values(NXKernel::Plain, NXKernel::Avx2, NXKernel::Avx512), KernelTestName);

}  // namespace

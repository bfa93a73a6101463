// The model library's triangle filler: the fast fill writes exactly the pixels and values
// of the plain one (lit and unlit, 5-6-5, 5-5-5 and palette indexes, triangles inside,
// across and far beyond the target, beyond the corners' range, slivers), leaves everything
// outside the target alone, covers each pixel of a mesh once, and the light scales a
// pixel's channels by the dithered level of its brightness.
#include "model3d/model_raster.h"
#include "tests/support/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

const int16_t kDither[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// A target of w x h pixels inside a larger buffer whose border keeps a mark: rows
// downwards, or upwards in memory (negative stride).
template <typename Pixel>
struct CanvasOf {
    static constexpr int kBorder = 16;
    static constexpr Pixel kMark = Pixel(0xA5A5);
    int w, h, pitch;
    bool upwards;
    std::vector<Pixel> buf;
    CanvasOf(int w_, int h_, bool up = false) : w(w_), h(h_), pitch(w_ + 2 * kBorder), upwards(up)
    {
        buf.assign(size_t(pitch) * size_t(h + 2 * kBorder), kMark);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                buf[Index(x, y)] = 0;
    }
    size_t Index(int x, int y) const { return size_t(y + kBorder) * size_t(pitch) + size_t(x + kBorder); }
    Model3DTarget Target(int depth)
    {
        Model3DTarget t;
        t.width = w, t.height = h, t.depth = depth;
        t.stride = (upwards ? -pitch : pitch) * int(sizeof(Pixel));
        t.bits = &buf[upwards ? Index(0, h - 1) : Index(0, 0)];
        return t;
    }
    int BorderDamage() const
    {
        int n = 0;
        for (int y = -kBorder; y < h + kBorder; ++y)
            for (int x = -kBorder; x < w + kBorder; ++x)
                if ((x < 0 || y < 0 || x >= w || y >= h) && buf[size_t(y + kBorder) * size_t(pitch) + size_t(x + kBorder)] != kMark)
                    ++n;
        return n;
    }
};
using Canvas = CanvasOf<uint16_t>;

}  // namespace

// Each form of the fast fill, the one this processor would take and every other it runs.
class ModelFillForms : public ::testing::TestWithParam<NXKernel> {};

TEST_P(ModelFillForms, FastFillsThePlainPixels)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    const KernelChoice form(g_modelFillKernel, GetParam());
    std::mt19937 rng(23);
    const int tw = 97, th = 61;  // not powers of two
    std::vector<uint16_t> texels(size_t(tw) * th + 1);
    for (auto& t : texels)
        t = uint16_t(rng());
    std::vector<uint8_t> indexes(size_t(tw) * th);
    for (auto& t : indexes)
        t = uint8_t(rng() | 1);
    const TrianglePicture<uint16_t> picture{texels.data(), tw, th};
    const TrianglePicture<uint8_t> picture8{indexes.data(), tw, th};
    ModelDither dither;
    PrepareModelDither(kDither, dither);
    std::uniform_real_distribution<double> inside(-20.0, 150.0), far(-5000.0, 5000.0), huge(-4.0e7, 4.0e7),
        texU(0.0, tw - 1.0), texV(0.0, th - 1.0), bright(0.0, 4096.0), tiny(0.0, 0.01), unit(0.0, 1.0);
    struct Case {
        const char* what;
        int count;
        // 0 ordinary, 1 far beyond the target, 2 slivers, 3 whole picture across a small
        // triangle, 4 corners beyond the range kept (10^7 px) with one near the target, 5
        // corners and pixel centres on the same 1/2 px grid (edges through centres)
        int kind;
    };
    const Case cases[] = {{"ordinary", 400, 0},          {"beyond the target", 100, 1}, {"slivers", 200, 2},
                          {"minified", 100, 3},          {"beyond the range", 100, 4}, {"on pixel centres", 300, 5}};
    for (const Case& c : cases)
        for (int depth : {16, 15, 8})
            for (bool lit : {false, true})
                for (bool upwards : {false, true}) {
                    if (depth == 8 && lit)
                        continue;
                    Canvas plain(131, 117, upwards), fast(131, 117, upwards);
                    CanvasOf<uint8_t> plain8(131, 117, upwards), fast8(131, 117, upwards);
                    for (int i = 0; i < c.count; ++i) {
                        double x[3], y[3], u[3], v[3];
                        for (int k = 0; k < 3; ++k) {
                            x[k] = c.kind == 1 ? far(rng) : c.kind == 4 ? huge(rng) : inside(rng);
                            y[k] = c.kind == 1 ? far(rng) : c.kind == 4 ? huge(rng) : inside(rng);
                            if (c.kind == 5)
                                x[k] = std::round(x[k] * 2) / 2, y[k] = std::round(y[k] * 2) / 2;
                            u[k] = texU(rng), v[k] = texV(rng);
                        }
                        if (c.kind == 2)
                            x[2] = (x[0] + x[1]) / 2 + tiny(rng), y[2] = (y[0] + y[1]) / 2 + tiny(rng);
                        if (c.kind == 3)
                            for (int k = 1; k < 3; ++k)
                                x[k] = x[0] + tiny(rng) * 300, y[k] = y[0] + tiny(rng) * 300 * k;
                        if (c.kind == 4)
                            x[0] = 65 + 40 * unit(rng), y[0] = 58 + 40 * unit(rng);
                        if (depth == 8) {
                            FillModelTrianglePlain(plain8.Target(8), picture8, x, y, u, v);
                            FillModelTriangleFast(fast8.Target(8), picture8, x, y, u, v);
                            continue;
                        }
                        TriangleLight light;
                        for (double& b : light.corner)
                            b = std::floor(bright(rng));
                        light.dither = &dither;
                        light.rgb565 = depth == 16;
                        const TriangleLight* l = lit ? &light : nullptr;
                        FillModelTrianglePlain(plain.Target(depth), picture, x, y, u, v, l);
                        FillModelTriangleFast(fast.Target(depth), picture, x, y, u, v, l);
                    }
                    int drawn = 0, differ = 0, damage[2];
                    if (depth == 8) {
                        for (size_t k = 0; k < plain8.buf.size(); ++k) {
                            drawn += plain8.buf[k] != 0 && plain8.buf[k] != CanvasOf<uint8_t>::kMark;
                            differ += plain8.buf[k] != fast8.buf[k];
                        }
                        damage[0] = plain8.BorderDamage(), damage[1] = fast8.BorderDamage();
                    } else {
                        for (size_t k = 0; k < plain.buf.size(); ++k) {
                            drawn += plain.buf[k] != 0 && plain.buf[k] != Canvas::kMark;
                            differ += plain.buf[k] != fast.buf[k];
                        }
                        damage[0] = plain.BorderDamage(), damage[1] = fast.BorderDamage();
                    }
                    const std::string what = std::string(c.what) + " depth " + std::to_string(depth) +
                                             (lit ? " lit" : "") + (upwards ? " upwards" : "");
                    EXPECT_EQ(0, differ) << what;
                    EXPECT_EQ(0, damage[0]) << what;
                    EXPECT_EQ(0, damage[1]) << what;
                    if (c.kind != 2) {
                        EXPECT_GT(drawn, c.kind == 3 ? 20 : 100) << what;
                    }
                }
}

INSTANTIATE_TEST_SUITE_P(Forms, ModelFillForms, ::testing::Values(NXKernel::Plain, NXKernel::Avx2), KernelTestName);

// A mesh of triangles sharing their edges (a jittered grid, each cell cut along one of its
// diagonals, some corners exactly on pixel centres or on pixel borders) covers every pixel
// within it exactly once: no gaps, no pixel drawn by two triangles.
TEST(ModelFill, TrianglesSharingEdgesCoverEachPixelOnce)
{
    std::mt19937 rng(7);
    const int cells = 12, size = 96;
    const double cell = 7.0, origin = 6.0, jitter = 1.2;
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    std::uniform_int_distribution<int> pick(0, 3);
    std::vector<double> gx((cells + 1) * (cells + 1)), gy(gx.size());
    for (size_t i = 0; i < gx.size(); ++i) {
        const double x = origin + cell * double(i % (cells + 1)) + shift(rng);
        const double y = origin + cell * double(i / (cells + 1)) + shift(rng);
        // A quarter of the corners on pixel centres, a quarter on pixel borders, the rest
        // anywhere on the 1/256 px grid.
        switch (pick(rng)) {
        case 0: gx[i] = std::floor(x) + 0.5, gy[i] = std::floor(y) + 0.5; break;
        case 1: gx[i] = std::floor(x), gy[i] = std::floor(y); break;
        default: gx[i] = std::round(x * 256) / 256, gy[i] = std::round(y * 256) / 256; break;
        }
    }
    std::vector<uint16_t> one(4 + 1, 1);
    const TrianglePicture<uint16_t> picture{one.data(), 2, 2};
    const double u[3] = {0, 1, 0}, v[3] = {0, 0, 1};
    for (bool useFast : {false, true}) {
        std::vector<int> count(size_t(size) * size, 0);
        for (int cy = 0; cy < cells; ++cy)
            for (int cx = 0; cx < cells; ++cx) {
                const int a = cy * (cells + 1) + cx, b = a + 1, c = a + cells + 1, d = c + 1;
                int tri[2][3] = {{a, b, d}, {a, d, c}};
                if ((cx + cy) % 3 == 0)
                    tri[0][2] = c, tri[1][0] = b;  // the other diagonal: a b c and b d c
                for (auto& t : tri) {
                    const double x[3] = {gx[size_t(t[0])], gx[size_t(t[1])], gx[size_t(t[2])]};
                    const double y[3] = {gy[size_t(t[0])], gy[size_t(t[1])], gy[size_t(t[2])]};
                    Canvas canvas(size, size);
                    if (useFast)
                        FillModelTriangleFast(canvas.Target(16), picture, x, y, u, v, nullptr);
                    else
                        FillModelTrianglePlain(canvas.Target(16), picture, x, y, u, v, nullptr);
                    for (int row = 0; row < size; ++row)
                        for (int col = 0; col < size; ++col)
                            count[size_t(row) * size + size_t(col)] += canvas.buf[canvas.Index(col, row)] != 0;
                }
            }
        // Pixels well inside the mesh's outer corners are covered once, none twice.
        const double lo = origin + jitter + 2, hi = origin + cells * cell - jitter - 2;
        int inner = 0;
        for (int row = 0; row < size; ++row)
            for (int col = 0; col < size; ++col) {
                const int n = count[size_t(row) * size + size_t(col)];
                ASSERT_LE(n, 1) << (useFast ? "fast " : "plain ") << col << ", " << row;
                if (col + 0.5 > lo && col + 0.5 < hi && row + 0.5 > lo && row + 0.5 < hi) {
                    ASSERT_EQ(1, n) << (useFast ? "fast " : "plain ") << col << ", " << row;
                    ++inner;
                }
            }
        EXPECT_GT(inner, 5000);
    }
}

TEST(ModelFill, LightScalesTheChannelsByTheDitheredLevel)
{
    // A white picture under one brightness at every corner, two triangles over the
    // whole 16 x 16 target.
    std::vector<uint16_t> white(4 * 4 + 1, 0xFFFF);
    const TrianglePicture<uint16_t> picture{white.data(), 4, 4};
    ModelDither dither;
    PrepareModelDither(kDither, dither);
    auto draw = [&](double brightness, bool rgb565) {
        Canvas c(16, 16);
        TriangleLight light;
        light.corner[0] = light.corner[1] = light.corner[2] = brightness;
        light.dither = &dither;
        light.rgb565 = rgb565;
        const double u[3] = {0, 3, 0}, v[3] = {0, 0, 3};
        const double x1[3] = {0, 16, 0}, y1[3] = {0, 0, 16}, x2[3] = {16, 16, 0}, y2[3] = {0, 16, 16};
        const Model3DTarget t = c.Target(rgb565 ? 16 : 15);
        FillModelTriangleFast(t, picture, x1, y1, u, v, &light);
        FillModelTriangleFast(t, picture, x2, y2, u, v, &light);
        std::vector<uint16_t> out;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                out.push_back(c.buf[c.Index(x, y)]);
        return out;
    };
    // Full brightness leaves the picture as it is; half of it halves every channel.
    for (uint16_t p : draw(4096, true))
        ASSERT_EQ(0xFFFF, p);
    for (uint16_t p : draw(2048, true))
        ASSERT_EQ((15 << 11) | (31 << 5) | 15, p);
    for (uint16_t p : draw(2048, false))
        ASSERT_EQ((15 << 10) | (15 << 5) | 15, p);
    // 3000 of 4096 is 23.4 of 32 levels: the dither lifts a pixel to 24 where its value
    // reaches 36, 28 of every 64, in the dither's pattern counted from the last row.
    const std::vector<uint16_t> p = draw(3000, true);
    int lifted = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool up = kDither[(15 - y) & 7][x & 7] >= 36;
            const int level = up ? 24 : 23;
            EXPECT_EQ(uint16_t((31 * level >> 5) << 11 | (63 * level >> 5) << 5 | (31 * level >> 5)), p[size_t(y) * 16 + size_t(x)])
                << x << ", " << y;
            lifted += up;
        }
    EXPECT_EQ(4 * 28, lifted);
}

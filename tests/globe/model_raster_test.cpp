// The model library's triangle filler: the fast fill writes exactly the pixels and values
// of the plain one (lit and unlit, 5-6-5 and 5-5-5, triangles inside, across and far
// beyond the target, slivers), leaves everything outside the target alone, and the light
// scales a pixel's channels by the dithered level of its brightness.
#include "model3d/model_raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

const int16_t kDither[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// A target of w x h 16-bit pixels inside a larger buffer whose border keeps a mark: rows
// downwards, or upwards in memory (negative stride).
struct Canvas {
    static constexpr int kBorder = 16;
    static constexpr uint16_t kMark = 0xA5A5;
    int w, h, pitch;
    bool upwards;
    std::vector<uint16_t> buf;
    Canvas(int w_, int h_, bool up = false) : w(w_), h(h_), pitch(w_ + 2 * kBorder), upwards(up)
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
        t.stride = (upwards ? -pitch : pitch) * 2;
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

}  // namespace

TEST(ModelFill, FastFillsThePlainPixels)
{
    std::mt19937 rng(23);
    const int tw = 97, th = 61;  // not powers of two
    std::vector<uint16_t> texels(size_t(tw) * th + 1);
    for (auto& t : texels)
        t = uint16_t(rng());
    const TrianglePicture<uint16_t> picture{texels.data(), tw, th};
    ModelDither dither;
    PrepareModelDither(kDither, dither);
    std::uniform_real_distribution<double> inside(-20.0, 150.0), far(-5000.0, 5000.0), texU(0.0, tw - 1.0),
        texV(0.0, th - 1.0), bright(0.0, 4096.0), tiny(0.0, 0.01);
    struct Case {
        const char* what;
        int count;
        int kind;  // 0 ordinary, 1 far beyond the target, 2 slivers, 3 whole picture across a small triangle
    };
    const Case cases[] = {{"ordinary", 400, 0}, {"beyond the target", 100, 1}, {"slivers", 200, 2}, {"minified", 100, 3}};
    for (const Case& c : cases)
        for (int depth : {16, 15})
            for (bool lit : {false, true})
                for (bool upwards : {false, true}) {
                    Canvas plain(131, 117, upwards), fast(131, 117, upwards);
                    for (int i = 0; i < c.count; ++i) {
                        double x[3], y[3], u[3], v[3];
                        for (int k = 0; k < 3; ++k) {
                            x[k] = c.kind == 1 ? far(rng) : inside(rng);
                            y[k] = c.kind == 1 ? far(rng) : inside(rng);
                            u[k] = texU(rng), v[k] = texV(rng);
                        }
                        if (c.kind == 2)
                            x[2] = (x[0] + x[1]) / 2 + tiny(rng), y[2] = (y[0] + y[1]) / 2 + tiny(rng);
                        if (c.kind == 3)
                            for (int k = 1; k < 3; ++k)
                                x[k] = x[0] + tiny(rng) * 300, y[k] = y[0] + tiny(rng) * 300 * k;
                        TriangleLight light;
                        for (double& b : light.corner)
                            b = std::floor(bright(rng));
                        light.dither = &dither;
                        light.rgb565 = depth == 16;
                        const TriangleLight* l = lit ? &light : nullptr;
                        FillModelTrianglePlain(plain.Target(depth), picture, x, y, u, v, l);
                        FillModelTriangleFast(fast.Target(depth), picture, x, y, u, v, l);
                    }
                    int drawn = 0, differ = 0;
                    for (size_t k = 0; k < plain.buf.size(); ++k) {
                        drawn += plain.buf[k] != 0 && plain.buf[k] != Canvas::kMark;
                        differ += plain.buf[k] != fast.buf[k];
                    }
                    const std::string what = std::string(c.what) + " depth " + std::to_string(depth) +
                                             (lit ? " lit" : "") + (upwards ? " upwards" : "");
                    EXPECT_EQ(0, differ) << what;
                    EXPECT_EQ(0, plain.BorderDamage()) << what;
                    EXPECT_EQ(0, fast.BorderDamage()) << what;
                    if (c.kind != 2) {
                        EXPECT_GT(drawn, c.kind == 3 ? 20 : 100) << what;
                    }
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

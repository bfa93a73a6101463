// Scan conversion and span filling: which pixels a polygon covers, clipping with its
// attributes, how a span lights, dithers and shadows its texels, rasters taller than the
// old fixed tables, and the 8-bit palette's step table.
#include "globe/globe_scan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A polygon of whole-texel corners on texture 0, full light.
std::vector<ScanVertex> Poly(std::initializer_list<std::pair<int, int>> pts)
{
    std::vector<ScanVertex> out;
    for (auto [x, y] : pts) {
        ScanVertex v;
        v.x = x, v.y = y;
        out.push_back(v);
    }
    return out;
}

// Lit pixels of a 5-6-5 raster, as (column, row from the bottom).
std::vector<std::pair<int, int>> Lit(const RasterBuffer& buf)
{
    const RasterInfo info = buf.Info();
    std::vector<std::pair<int, int>> out;
    for (int row = 0; row < info.height; ++row)
        for (int col = 0; col < info.width; ++col)
            if (buf.Pixel(col, row))
                out.emplace_back(col, info.height - 1 - row);
    return out;
}

struct Bound {
    RasterBuffer buf;
    GlobeScan scan;
    uint16_t white = 0xFFFF;
    Bound(int w, int h, int format = PixelFormat::Rgb565) : buf(w, h, format)
    {
        FillRaster(buf.Info(), RGB(0, 0, 0));
        const RasterInfo info = buf.Info();
        scan.Bind(info);
        scan.texels = &white;
        scan.texShift = 16;
    }
};

}  // namespace

TEST(GlobeScan, PolygonCoverageAndWinding)
{
    Bound b(16, 16);
    // A counter-clockwise triangle (rows up) with a horizontal lowest edge: both of its
    // ends bound the first row; left ends floor, right ends round.
    auto tri = Poly({{2, 2}, {10, 2}, {6, 6}});
    b.scan.FillPolygon(3, tri.data());
    const auto lit = Lit(b.buf);
    int row2 = 0, row6 = 0;
    for (auto [x, y] : lit) {
        row2 += y == 2;
        row6 += y == 6;
        EXPECT_TRUE(y >= 2 && y <= 6 && x >= 2 && x <= 10) << x << "," << y;
    }
    EXPECT_EQ(9, row2);  // columns 2..10
    EXPECT_EQ(1, row6);  // the apex
    // The same triangle clockwise draws nothing.
    Bound c(16, 16);
    auto cw = Poly({{2, 2}, {6, 6}, {10, 2}});
    c.scan.FillPolygon(3, cw.data());
    EXPECT_TRUE(Lit(c.buf).empty());
    // A one-row polygon fills from its smallest to its largest x.
    Bound d(16, 16);
    auto flat = Poly({{9, 4}, {3, 4}, {6, 4}});
    d.scan.FillPolygon(3, flat.data());
    const auto row = Lit(d.buf);
    ASSERT_EQ(7u, row.size());
    EXPECT_EQ(std::make_pair(3, 4), row.front());
    EXPECT_EQ(std::make_pair(9, 4), row.back());
}

TEST(GlobeScan, ClipEdgesKeepTheirAttributes)
{
    Bound b(16, 16);
    b.scan.clip[0] = 0, b.scan.clip[1] = 10, b.scan.clip[2] = 0, b.scan.clip[3] = 10;
    ScanVertex out[2];
    auto at = [](int x, int y, int u, int16_t i) {
        ScanVertex v;
        v.x = x, v.y = y, v.u = u, v.intensity = i;
        v.p[0] = x;
        return v;
    };
    // A vertex exactly on a clip line is emitted as itself.
    EXPECT_EQ(1, b.scan.ClipEdgeX(at(0, 3, 7, 100), at(5, 3, 9, 100), out));
    EXPECT_EQ(0, out[0].x);
    EXPECT_EQ(7, out[0].u);
    // Along the left line and out beyond the right one: the start and one crossing,
    // whose attributes are interpolated from the outside end.
    EXPECT_EQ(2, b.scan.ClipEdgeX(at(0, 0, 0, 0), at(20, 10, 200, 2000), out));
    EXPECT_EQ(0, out[0].x);
    EXPECT_EQ(10, out[1].x);
    EXPECT_EQ(5, out[1].y);
    EXPECT_EQ(100, out[1].u);
    EXPECT_EQ(1000, out[1].intensity);
    EXPECT_DOUBLE_EQ(10.0, out[1].p[0]);
    // From left of the left line onto it: nothing.
    EXPECT_EQ(0, b.scan.ClipEdgeX(at(-5, 0, 0, 0), at(0, 5, 0, 0), out));
    // Rows: the same rules against the lowest and highest rows.
    EXPECT_EQ(2, b.scan.ClipEdgeY(at(3, -10, 0, 0), at(3, 20, 300, 0), out));
    EXPECT_EQ(0, out[0].y);
    EXPECT_EQ(100, out[0].u);
    EXPECT_EQ(10, out[1].y);
    EXPECT_EQ(200, out[1].u);
    // A clipped polygon fills only inside the clip rectangle.
    auto big = Poly({{-20, -20}, {40, -20}, {40, 40}, {-20, 40}});
    b.scan.FillClippedPolygon(4, big.data());
    const auto lit = Lit(b.buf);
    EXPECT_EQ(121u, lit.size());
    for (auto [x, y] : lit)
        EXPECT_TRUE(x <= 10 && y <= 10);
}

TEST(GlobeScan, SpanLightDitherAndShadow)
{
    // Texel 0x8410 (red 16, green 32, blue 16), one row of 8 pixels.
    struct Case {
        int intensity;
        int shadowLevel;  // 0 none, 1 inside the first threshold only
        int wantRed;      // red of pixel 0 (Bayer 0) after lighting
        const char* what;
    };
    const Case cases[] = {
        {4096, 0, 16, "full light reproduces the texel"},
        {2048, 0, 8, "half light halves, Bayer 0 rounds up only a fraction above 0"},
        {2000, 1, 8, "a half shadow on a pixel already darker than half: lit"},
        {2100, 1, 8, "a half shadow on a brighter pixel: the texel halved"},
    };
    for (const Case& c : cases) {
        Bound b(8, 1);
        const uint16_t texel = 0x8410;
        b.scan.texels = &texel;
        b.scan.phases = true;
        if (c.shadowLevel) {
            // Q(p) = |p|^2 about an axis along z: below 4 within radius 2 of it.
            b.scan.casterCount = 1;
            double* q = b.scan.quadric[0];
            for (int i = 0; i < 10; ++i)
                q[i] = 0;
            q[0] = q[4] = 1;
            b.scan.thresholdCount[0] = 1;
            b.scan.threshold[0][0] = 4;
        }
        const double p0[3] = {0, 0, 0}, p1[3] = {7, 0, 0};
        b.scan.FillSpan(0, 7, 0, 0, 0, 0, 0, c.intensity, c.intensity, p0, p1);
        const uint32_t px = b.buf.Pixel(0, 0);
        EXPECT_EQ(c.wantRed, int(px >> 11)) << c.what;
        if (c.intensity == 4096) {
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(0x8410u, b.buf.Pixel(x, 0)) << x;
        }
        if (c.intensity == 2048) {
            // Bayer row 0 is 0, 32, 8, 40, 2, 34, 10, 42: green 32 x 2048 has no fraction,
            // so every green is exactly 16.
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(16, int((b.buf.Pixel(x, 0) >> 5) & 63)) << x;
        }
        if (c.intensity == 2000) {
            // Lit: red 16 x 2000 / 4096 = 7.8, fraction 50/64 above Bayer 0 -> 8; far from
            // the axis the same light.
            EXPECT_EQ(int(b.buf.Pixel(7, 0) >> 11), int(px >> 11)) << c.what;
        }
        if (c.intensity == 2100) {
            EXPECT_EQ(0x4208u, px) << "the shadow colour: each channel halved, no light applied";
        }
    }
    // A one-pixel span samples (uL >> 16, vL >> 16), not the half-texel offset.
    {
        Bound b(4, 1);
        const uint16_t tex[2] = {0x0001, 0x0002};
        b.scan.texels = tex;
        b.scan.texShift = 15;
        const double p[3] = {0, 0, 0};
        b.scan.FillSpan(1, 1, 0, 0x8000, 0x8000, 0, 0, 4096, 4096, p, p);
        EXPECT_EQ(1u, b.buf.Pixel(1, 0));
    }
    // Spans reaching off the raster are dropped whole.
    {
        Bound b(4, 2);
        const double p[3] = {0, 0, 0};
        b.scan.FillSpan(-1, 2, 0, 0, 0, 0, 0, 4096, 4096, p, p);
        b.scan.FillSpan(0, 4, 0, 0, 0, 0, 0, 4096, 4096, p, p);
        b.scan.FillSpan(0, 3, 2, 0, 0, 0, 0, 4096, 4096, p, p);
        EXPECT_TRUE(Lit(b.buf).empty());
        b.scan.FillSpan(0, 3, 1, 0, 0, 0, 0, 4096, 4096, p, p);
        EXPECT_EQ(4u, Lit(b.buf).size());
    }
}

TEST(GlobeScan, RastersTallerThanSixteenHundredRows)
{
    Bound b(8, 1700);
    auto quad = Poly({{1, 1640}, {5, 1640}, {5, 1690}, {1, 1690}});
    b.scan.FillPolygon(4, quad.data());
    const auto lit = Lit(b.buf);
    EXPECT_EQ(size_t(5 * 51), lit.size());
    EXPECT_EQ(1640, lit.back().second);
}

TEST(GlobeScan, PaletteStepTable)
{
    // Entry 0 black, 1 a mid grey, 2 a brighter grey, 3 white, 4 blue-ish, 5 the same one
    // step bluer, the rest a dark red nobody steps to.
    uint8_t q[256 * 4] = {};
    auto set = [&](int n, int r, int g, int b) {
        q[4 * n] = uint8_t(b), q[4 * n + 1] = uint8_t(g), q[4 * n + 2] = uint8_t(r);
    };
    for (int n = 6; n < 256; ++n)
        set(n, 64, 0, 0);
    set(0, 0, 0, 0);
    set(1, 80, 80, 80);
    set(2, 96, 96, 96);
    set(3, 255, 255, 255);
    set(4, 40, 40, 80);
    set(5, 40, 40, 88);
    PaletteTables t;
    BuildPaletteTables(q, t);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(3, t.neighbours[3 * 8 + k]) << "white steps nowhere, k " << k;
    EXPECT_EQ(5, t.neighbours[4 * 8 + 1]) << "one level bluer";
    EXPECT_EQ(5, t.neighbours[5 * 8 + 1]) << "nothing bluer than 5 alone: itself";
    // A grey steps only to a brighter grey, in all channels at once.
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(k == 7 || k == 3 || k == 5 || k == 6 ? 2 : 1, t.neighbours[1 * 8 + k]) << k;
    EXPECT_EQ(uint16_t((80 >> 3) << 10 | (80 >> 3) << 5 | (80 >> 3)), t.colour555[1]);
}

#include "framework/skyutil.h"
#include "platform/winuser.h"
#include "tests/support/gui_testing.h"

#include <string>

TEST(GlobeScan, LitTexturedTriangleInEachFormat)
{
    // A 16 x 16 texture of colour ramps, a triangle lit from bright at one corner to dark
    // at the others, in 8-bit palette, 5-5-5 and 5-6-5 rasters of 64 x 64.
    std::vector<uint16_t> tex565(256), tex555(256);
    for (int v = 0; v < 16; ++v)
        for (int u = 0; u < 16; ++u) {
            const int r = 255 - 12 * u, g = 40 + 12 * v, b = 128 + 7 * (u ^ v);
            tex565[size_t(v * 16 + u)] = Rgb565FromColour(RGB(r, g, b));
            tex555[size_t(v * 16 + u)] = Rgb555FromColour(RGB(r, g, b));
        }
    // The 8-bit palette: a 6 x 6 x 6 colour cube and a grey ramp.
    uint8_t quads[256 * 4] = {};
    COLORREF colours[256] = {};
    for (int n = 0; n < 256; ++n) {
        int r, g, b;
        if (n < 216)
            r = 51 * (n / 36), g = 51 * (n / 6 % 6), b = 51 * (n % 6);
        else
            r = g = b = 8 + 6 * (n - 216);
        quads[4 * n] = uint8_t(b), quads[4 * n + 1] = uint8_t(g), quads[4 * n + 2] = uint8_t(r);
        colours[n] = RGB(r, g, b);
    }
    std::vector<uint8_t> index(65536);
    FillPaletteIndexTable(index.data(), colours, 256);
    PaletteTables tables;
    BuildPaletteTables(quads, tables);
    const struct {
        int format;
        const char* golden;
    } formats[] = {{PixelFormat::Indexed8, "globe_triangle_8bit"},
                   {PixelFormat::Rgb555, "globe_triangle_555"},
                   {PixelFormat::Rgb565, "globe_triangle_565"}};
    for (const auto& f : formats) {
        RasterBuffer buf(64, 64, f.format);
        FillRaster(buf.Info(), RGB(0, 0, 0));
        GlobeScan scan;
        const RasterInfo info = buf.Info();
        ASSERT_TRUE(scan.Bind(info, &tables, index.data())) << f.golden;
        scan.texels = f.format == PixelFormat::Rgb565 ? tex565.data() : tex555.data();
        scan.texShift = 12;
        scan.phases = true;
        ScanVertex tri[3];
        tri[0].x = 4, tri[0].y = 4, tri[0].u = 0, tri[0].v = 0, tri[0].intensity = 4096;
        tri[1].x = 60, tri[1].y = 10, tri[1].u = 15, tri[1].v = 0, tri[1].intensity = 1500;
        tri[2].x = 20, tri[2].y = 60, tri[2].u = 0, tri[2].v = 15, tri[2].intensity = 400;
        scan.FillPolygon(3, tri);
        std::vector<DWORD> rgb;
        for (int row = 0; row < 64; ++row)
            for (int col = 0; col < 64; ++col) {
                const uint32_t p = buf.Pixel(col, row);
                uint32_t c;
                if (f.format == PixelFormat::Indexed8)
                    c = uint32_t(quads[4 * p + 2]) << 16 | uint32_t(quads[4 * p + 1]) << 8 | quads[4 * p];
                else if (f.format == PixelFormat::Rgb555)
                    c = ((p >> 7) & 0xF8) << 16 | ((p >> 2) & 0xF8) << 8 | ((p << 3) & 0xF8);
                else
                    c = ((p >> 8) & 0xF8) << 16 | ((p >> 3) & 0xFC) << 8 | ((p << 3) & 0xF8);
                rgb.push_back(DWORD(c));
            }
        const std::string golden = std::string(NX_TEST_DATA) + "/../golden/" + f.golden + ".png";
        const std::string actual = std::string(NX_BUILD_DIR) + "/tests/" + f.golden + "_actual.png";
        std::string why;
        // Exact but for a channel step of rounding.
        EXPECT_TRUE(NXCompareWithGolden(rgb, 64, 64, golden.c_str(), 8, 0.0, actual.c_str(), &why)) << why;
    }
}

// Sprite sets: file checks, ramped and solid drawing, clipping at every edge.
#include "framework/sprite.h"
#include "tests/support/kernels.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {
// Builds a sprite file from rows of intensities (0 = transparent). Runs of
// non-zero pixels become literals, zeros skips; trailing zeros are left out.
struct FileBuilder {
    std::vector<uint8_t> bytes;
    void Word(uint32_t op, uint32_t n)
    {
        uint32_t w = (op << 24) | n;
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(w >> s));
    }
    void Set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    static std::vector<uint8_t> Make(int top, int left, int bottom, int right,
                                     const std::vector<std::vector<std::vector<uint8_t>>>& frames)
    {
        FileBuilder b;
        b.bytes.push_back(uint8_t(frames.size()));
        for (int v : {top, left, bottom, right}) {
            b.bytes.push_back(uint8_t(uint16_t(v) >> 8));
            b.bytes.push_back(uint8_t(v));
        }
        size_t table = b.bytes.size();
        b.bytes.resize(table + 8 * frames.size());
        for (size_t f = 0; f < frames.size(); ++f) {
            b.Set32(table + 8 * f, uint32_t(b.bytes.size()));
            for (const auto& row : frames[f]) {
                size_t rowWord = b.bytes.size();
                b.Word(SpriteOpRow, 0);
                size_t last = row.size();
                while (last > 0 && row[last - 1] == 0)
                    --last;
                for (size_t x = 0; x < last;) {
                    size_t s = x;
                    if (row[x] == 0) {
                        while (x < last && row[x] == 0)
                            ++x;
                        b.Word(SpriteOpSkip, uint32_t(x - s));
                    } else {
                        while (x < last && row[x] != 0)
                            ++x;
                        b.Word(SpriteOpLiteral, uint32_t(x - s));
                        b.bytes.insert(b.bytes.end(), row.begin() + long(s), row.begin() + long(x));
                        while ((b.bytes.size() - rowWord) % 4)
                            b.bytes.push_back(0);
                    }
                }
                b.Set32(rowWord, (uint32_t(SpriteOpRow) << 24) | uint32_t(b.bytes.size() - rowWord - 4));
            }
            b.Word(SpriteOpEnd, 0);
        }
        return b.bytes;
    }
};

// A 9 x 4 frame with a literal of 5 (3 padding bytes), an empty row, a run
// that starts after a skip and a literal of 8 (no padding).
const std::vector<std::vector<uint8_t>> kFrame = {
    {10, 20, 30, 40, 50, 0, 60, 70, 80},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 90, 100, 110, 120, 130, 140, 150},
    {200, 190, 180, 170, 160, 150, 140, 130, 0},
};
constexpr int kTop = -2, kLeft = -4;  // box (-2, -4) .. (2, 5): 9 x 4

std::vector<uint8_t> TestFile() { return FileBuilder::Make(kTop, kLeft, 2, 5, {kFrame}); }

// 16-bit ramp whose blue component is the intensity / 8, so that the blitter's
// brightness of a written pixel is the intensity rounded down to 8.
std::vector<uint16_t> Ramp16(uint16_t tag)
{
    std::vector<uint16_t> r(256 * 2);
    for (int v = 0; v < 256; ++v) {
        r[v] = uint16_t(tag | (v >> 3));
        r[256 + v] = uint16_t(0x0400 | (v >> 3));
    }
    return r;
}
std::vector<uint8_t> Ramp8()
{
    std::vector<uint8_t> r(256);
    for (int v = 0; v < 256; ++v)
        r[v] = uint8_t(v);  // index v has brightness v
    return r;
}
std::vector<uint8_t> IdentityBrightness()
{
    std::vector<uint8_t> b(256);
    for (int v = 0; v < 256; ++v)
        b[v] = uint8_t(v);
    return b;
}

// Both ramps with the identity brightness table in force, for the drawing comparisons.
struct ComparisonRamps {
    std::vector<uint16_t> wide = Ramp16(0x8000);
    std::vector<uint8_t> narrow = Ramp8(), bright = IdentityBrightness();
    ComparisonRamps() { SetSpriteBrightnessTable(bright.data()); }
    const void* For(int format) const
    {
        return format == PixelFormat::Indexed8 ? static_cast<const void*>(narrow.data()) : wide.data();
    }
};
}  // namespace

TEST(RasterSprite, ParsesTheBoxAndFrames)
{
    auto file = TestFile();
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1) << set.ParseError();
    EXPECT_EQ(set.FrameCount(), 1);
    EXPECT_EQ(set.Width(), 9);
    EXPECT_EQ(set.Height(), 4);
    EXPECT_EQ(set.Top(), -2);
    EXPECT_EQ(set.Left(), -4);
    // The literal of 5 is followed by 3 alignment bytes, the one of 8 by none.
    size_t first = 9 + 8;
    EXPECT_EQ(file[first + 4], 2);                        // literal opcode
    EXPECT_EQ(file[first + 4 + 4 + 5], 0);                // padding
    EXPECT_EQ(file[first + 4 + 4 + 8], 3);                // next word: skip
}

TEST(RasterSprite, EmptySetParsesAndDrawsNothing)
{
    auto file = FileBuilder::Make(0, 0, 0, 0, {});
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    EXPECT_EQ(set.FrameCount(), 0);
    RasterBuffer r(8, 8, PixelFormat::Rgb565);
    SetSpriteRaster(r.Info());
    SetSpriteColour(255, 255, 255);
    set.DrawSolid(4, 4, 0);
    auto ramp = Ramp16(0);
    SpriteDescriptor d;
    d.ramps = ramp.data();
    d.sizeMode = 2;
    set.Draw(4, 4, d);
    for (uint8_t b : r.Memory())
        EXPECT_EQ(b, 0);
}

// Every frame pixel lands at (x + (column - width/2), y + (row - height/2)) when
// that point lies in columns 0..W-2 and rows 0..H-2, whatever the position: the
// clipped and unclipped walkers must both follow this rule, in every format.
TEST(RasterSprite, ClipsAtEveryEdgeInEveryFormat)
{
    auto file = TestFile();
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    std::vector<uint8_t> table(65536);
    for (int v = 0; v < 65536; ++v)
        table[v] = uint8_t(v * 7 + 3);
    SetRasterPaletteTable(table.data());
    auto ramp16 = Ramp16(0x8000);
    auto ramp8 = Ramp8();
    auto bright = IdentityBrightness();
    SetSpriteBrightnessTable(bright.data());
    const int W = 11, H = 7;
    for (int format : {int(PixelFormat::Indexed8), int(PixelFormat::Rgb555), int(PixelFormat::Rgb565)}) {
        for (bool solid : {false, true}) {
            for (int y = -4; y <= H + 3; ++y) {
                for (int x = -6; x <= W + 5; ++x) {
                    RasterBuffer r(W, H, format);
                    SetSpriteRaster(r.Info());
                    uint16_t solidValue = SetSpriteColour(255, 128, 0);
                    if (solid) {
                        set.DrawSolid(x, y, 0);
                    } else {
                        SpriteDescriptor d;
                        d.ramps = format == PixelFormat::Indexed8 ? static_cast<const void*>(ramp8.data())
                                                                  : ramp16.data();
                        d.frame = 0;
                        d.sizeMode = 2;
                        set.Draw(x, y, d);
                    }
                    for (int py = 0; py < H; ++py)
                        for (int px = 0; px < W; ++px) {
                            int c = px - (x - 4), row = py - (y - 2);
                            uint32_t want = 0;
                            if (px <= W - 2 && py <= H - 2 && c >= 0 && c < 9 && row >= 0 && row < 4 &&
                                kFrame[row][c] != 0) {
                                uint8_t v = kFrame[row][c];
                                if (solid)
                                    want = format == PixelFormat::Indexed8 ? (solidValue & 0xFF) : solidValue;
                                else
                                    want = format == PixelFormat::Indexed8 ? ramp8[v] : ramp16[v];
                            }
                            ASSERT_EQ(r.Pixel(px, py), want) << "format " << format << " solid " << solid
                                                             << " at " << x << "," << y << " pixel " << px
                                                             << "," << py;
                        }
                }
            }
        }
    }
    SetRasterPaletteTable(nullptr);
}

TEST(RasterSprite, BrightensOnlyInBothPixelSizes)
{
    auto file = FileBuilder::Make(0, 0, 1, 3, {{{40, 60, 200}}});
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    // 16 bits: the pixel's brightness is its blue component times 8.
    {
        RasterBuffer r(8, 4, PixelFormat::Rgb565);
        auto ramp = Ramp16(0x8000);
        const uint16_t existing = 0x0000 | (50 >> 3) | 0x4000;  // brightness 48
        for (int x = 0; x < 3; ++x)
            r.SetPixel(2 + x, 1, existing);
        SetSpriteRaster(r.Info());
        SpriteDescriptor d;
        d.ramps = ramp.data();
        d.sizeMode = 2;
        set.Draw(3, 1, d);  // left = 3 - 1 = 2
        EXPECT_EQ(r.Pixel(2, 1), existing);                 // 40 is not above 48
        EXPECT_EQ(r.Pixel(3, 1), uint32_t(0x8000 | (60 >> 3)));  // 60 is
        EXPECT_EQ(r.Pixel(4, 1), uint32_t(0x8000 | (200 >> 3)));
        // Drawing a fainter star over a brighter one changes nothing; the ramp
        // row selects the second row of 256 entries.
        auto before = r.Memory();
        auto faint = FileBuilder::Make(0, 0, 1, 3, {{{30, 30, 30}}});
        SpriteSet weak;
        ASSERT_EQ(weak.Parse(faint.data(), faint.size()), 1);
        d.rampRow = 1;
        weak.Draw(3, 1, d);
        EXPECT_EQ(r.Memory(), before);
        set.Draw(3, 2, d);
        EXPECT_EQ(r.Pixel(2, 2), uint32_t(0x0400 | (40 >> 3)));
    }
    // 8 bits: the brightness table of the palette decides.
    {
        RasterBuffer r(8, 4, PixelFormat::Indexed8);
        std::vector<uint8_t> bright(256, 0);
        bright[9] = 50;
        SetSpriteBrightnessTable(bright.data());
        auto ramp = Ramp8();
        for (int x = 0; x < 3; ++x)
            r.SetPixel(2 + x, 1, 9);
        SetSpriteRaster(r.Info());
        SpriteDescriptor d;
        d.ramps = ramp.data();
        d.sizeMode = 2;
        set.Draw(3, 1, d);
        EXPECT_EQ(r.Pixel(2, 1), 9u);
        EXPECT_EQ(r.Pixel(3, 1), 60u);
        EXPECT_EQ(r.Pixel(4, 1), 200u);
        SetSpriteBrightnessTable(nullptr);
    }
}

TEST(RasterSprite, EqualBrightnessKeepsThePixelInEveryPath)
{
    // The pixels already there have brightness 48 (16 bits: blue 6; 8 bits: index 9,
    // whose table entry is 48). A sprite pixel of 48 leaves them, 49 overwrites them, in
    // the pixel-list draw (eight at a time inside, one by one at an edge) and the run walk.
    const std::vector<uint8_t> row = {48, 49, 47, 48, 48, 49, 48, 48, 48, 48};
    auto file = FileBuilder::Make(0, 0, 1, int(row.size()), {{row}});
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    std::vector<uint8_t> bright(256, 0);
    bright[9] = 48;
    SetSpriteBrightnessTable(bright.data());
    auto ramp16 = Ramp16(0x8000);
    auto ramp8 = Ramp8();
    const int W = 32, H = 4;
    for (int format : {int(PixelFormat::Indexed8), int(PixelFormat::Rgb565)}) {
        const bool wide = format == PixelFormat::Rgb565;
        const uint32_t existing = wide ? 0x4006u : 9u;
        for (bool runs : {false, true}) {
            for (int x : {12, 2}) {  // left edge at 7 (inside) and -3 (clipped)
                RasterBuffer r(W, H, format);
                for (int py = 0; py < H; ++py)
                    for (int px = 0; px < W; ++px)
                        r.SetPixel(px, py, existing);
                SetSpriteRaster(r.Info());
                SpriteDescriptor d;
                d.ramps = wide ? static_cast<const void*>(ramp16.data()) : ramp8.data();
                d.sizeMode = 2;
                if (runs)
                    set.DrawRuns(x, 1, d);
                else
                    set.Draw(x, 1, d);
                const int left = x - int(row.size()) / 2;
                for (int c = 0; c < int(row.size()); ++c) {
                    if (left + c < 0)
                        continue;
                    const uint32_t drawn = wide ? uint32_t(0x8000 | (row[size_t(c)] >> 3)) : row[size_t(c)];
                    EXPECT_EQ(r.Pixel(left + c, 1), row[size_t(c)] > 48 ? drawn : existing)
                        << "format " << format << (runs ? " runs" : " pixels") << " at " << x << " column " << c;
                }
            }
        }
    }
    SetSpriteBrightnessTable(nullptr);
}

TEST(RasterSprite, OnePixelObjectsAndFrameLimits)
{
    auto file = TestFile();
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    RasterBuffer r(6, 5, PixelFormat::Rgb555);
    SetSpriteRaster(r.Info());
    auto ramp = Ramp16(0x7000);
    SpriteDescriptor d;
    d.ramps = ramp.data();
    d.sizeMode = 0;
    d.frame = 255;
    set.Draw(0, 2, d);  // column 0 is never written by a point
    set.Draw(3, 0, d);  // nor row 0
    set.Draw(5, 4, d);  // the last column and row are
    set.Draw(6, 2, d);  // outside
    EXPECT_EQ(r.Pixel(0, 2), 0u);
    EXPECT_EQ(r.Pixel(3, 0), 0u);
    EXPECT_EQ(r.Pixel(5, 4), ramp[255]);
    int written = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            written += r.Pixel(x, y) != 0;
    EXPECT_EQ(written, 1);
    // A frame index at or beyond the count draws nothing.
    d.sizeMode = 2;
    d.frame = 1;
    auto before = r.Memory();
    set.Draw(3, 2, d);
    set.DrawSolid(3, 2, 1);
    set.DrawSolid(3, 2, -1);
    EXPECT_EQ(r.Memory(), before);
}

TEST(RasterSprite, SolidColourInEachFormat)
{
    std::vector<uint8_t> table(65536, 0);
    table[0xFC00 | 0x0000] = 0;
    table[((200 & 0xF8) << 8) | ((100 & 0xFC) << 3) | (50 >> 3)] = 77;
    SetRasterPaletteTable(table.data());
    RasterBuffer r565(4, 4, PixelFormat::Rgb565), r555(4, 4, PixelFormat::Rgb555), r8(4, 4, PixelFormat::Indexed8);
    SetSpriteRaster(RasterInfo());
    EXPECT_EQ(SetSpriteColour(200, 100, 50), 0);  // no raster
    SetSpriteRaster(r565.Info());
    EXPECT_EQ(SetSpriteColour(200, 100, 50), ((200 & 0xF8) << 8) | ((100 & 0xFC) << 3) | (50 >> 3));
    SetSpriteRaster(r555.Info());
    EXPECT_EQ(SetSpriteColour(200, 100, 50), ((200 & 0xF8) << 7) | ((100 & 0xF8) << 2) | (50 >> 3));
    SetSpriteRaster(r8.Info());
    EXPECT_EQ(SetSpriteColour(200, 100, 50), 77 * 257);
    SetRasterPaletteTable(nullptr);
}

// Damaged files are refused as a whole, with one reason, and leave the set empty.
TEST(RasterSprite, RefusesDamagedFiles)
{
    const auto good = TestFile();
    const size_t list = 9 + 8;  // the run list starts right after the table
    struct Case {
        const char* what;
        std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
    };
    const Case cases[] = {
        {"shorter than the header", [](std::vector<uint8_t> f) { f.resize(5); return f; }},
        {"frame table cut", [](std::vector<uint8_t> f) { f[0] = 200; return f; }},
        {"offset past the end",
         [](std::vector<uint8_t> f) { f[9] = 0x7F; return f; }},
        {"offset at the last bytes",
         [](std::vector<uint8_t> f) { uint32_t o = uint32_t(f.size() - 2); f[11] = uint8_t(o >> 8); f[12] = uint8_t(o); return f; }},
        {"no end word", [](std::vector<uint8_t> f) { f.resize(f.size() - 4); return f; }},
        {"literal longer than the box",
         [](std::vector<uint8_t> f) { f[list + 4 + 3] = 10; return f; }},
        {"literal data past the end",
         [](std::vector<uint8_t> f) { f[list + 4 + 1] = 0x10; return f; }},
        {"row length wrong", [](std::vector<uint8_t> f) { f[list + 3] += 4; return f; }},
        {"first word not a row", [](std::vector<uint8_t> f) { f[list] = 3; return f; }},
        {"empty box", [](std::vector<uint8_t> f) { f[7] = 0xFF; f[8] = 0xFC; return f; }},
    };
    for (const Case& c : cases) {
        auto bad = c.damage(good);
        SpriteSet set;
        std::string why;
        EXPECT_EQ(ValidateSpriteFile(bad.data(), bad.size(), &why), 0) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(set.Parse(bad.data(), bad.size()), 0) << c.what;
        EXPECT_EQ(set.FrameCount(), 0) << c.what;
        EXPECT_FALSE(set.ParseError().empty()) << c.what;
    }
    // More rows than the box: a 2-row box with 3 rows.
    auto tall = FileBuilder::Make(0, 0, 2, 2, {{{1, 1}, {1, 1}, {1, 1}}});
    EXPECT_EQ(ValidateSpriteFile(tall.data(), tall.size()), 0);
    // A skip beyond the box width.
    auto wide = FileBuilder::Make(0, 0, 1, 2, {{{0, 0, 0, 5}}});
    EXPECT_EQ(ValidateSpriteFile(wide.data(), wide.size()), 0);
    EXPECT_EQ(ValidateSpriteFile(good.data(), good.size()), 1);
}

// Draw goes through each frame's pixel list (eight pixels at a time on 16-bit
// rasters where a piece of a row lies wholly inside), DrawRuns walks the run list:
// for small, wide and odd-shaped frames, at every position across each edge, over a
// background that is partly darker and partly brighter than the sprite, both write
// the same pixels.
class SpritePixelForms : public ::testing::TestWithParam<NXKernel> {};

TEST_P(SpritePixelForms, PixelListsDrawWhatTheRunListsDraw)
{
    NX_SKIP_UNLESS_KERNEL_RUNS(GetParam());
    const KernelChoice form(g_spriteKernel, GetParam());
    using Rows = std::vector<std::vector<uint8_t>>;
    auto pad = [](Rows rows) {
        for (auto& r : rows)
            r.resize(19, 0);
        rows.resize(3, std::vector<uint8_t>(19, 0));
        return rows;
    };
    const std::vector<Rows> frames = {
        pad({{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 255}}),                                  // one pixel in the middle
        pad({{}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}}),     // one in the corner
        pad({{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 120, 64}}),                              // two
        pad({{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 80}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 80, 30}}),  // four
        pad({{0, 0, 0, 0, 0, 0, 0, 0, 0, 40}, {0, 0, 0, 0, 0, 0, 0, 0, 40, 250, 40},
             {0, 0, 0, 0, 0, 0, 0, 0, 0, 40}}),                                       // a cross
        pad({}),                                                                      // nothing
        pad({{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, {},
             {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}}),             // corners only
        pad({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},     // whole rows: three pieces
             {0, 90, 0, 90, 0, 90, 0, 90, 0, 90, 0, 90, 0, 90, 0, 90, 0, 90, 0},      // with gaps
             {0, 0, 0, 0, 0, 0, 0, 200, 201, 202, 203, 204, 205, 206, 207, 208}}),    // across a piece's end
        pad({{}, {0, 0, 0, 60, 61, 62, 63, 64, 65, 66, 67}}),                         // exactly one piece
    };
    auto file = FileBuilder::Make(-1, -9, 2, 10, frames);
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    const ComparisonRamps ramps;
    const int W = 30, H = 5;
    for (int format : {int(PixelFormat::Indexed8), int(PixelFormat::Rgb565)}) {
        RasterBuffer background(W, H, format);
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                const uint32_t v = uint32_t((px * 37 + py * 11) % 5 == 0 ? 0 : (px * 53 + py * 29) % 256);
                // 16 bits: some pixels are dark blue under other colour bits.
                const uint32_t wide = (v >> 3) | ((px + py) % 3 == 0 ? 0x8400u : 0u);
                background.SetPixel(px, py, format == PixelFormat::Indexed8 ? v : wide);
            }
        for (int f = 0; f < int(frames.size()); ++f) {
            for (int y = -3; y <= H + 2; ++y) {
                for (int x = -11; x <= W + 10; ++x) {
                    RasterBuffer a(W, H, format), b(W, H, format);
                    for (int py = 0; py < H; ++py)
                        for (int px = 0; px < W; ++px) {
                            a.SetPixel(px, py, background.Pixel(px, py));
                            b.SetPixel(px, py, background.Pixel(px, py));
                        }
                    SpriteDescriptor d;
                    d.ramps = ramps.For(format);
                    d.frame = int16_t(f);
                    d.sizeMode = 2;
                    SetSpriteRaster(a.Info());
                    set.Draw(x, y, d);
                    SetSpriteRaster(b.Info());
                    set.DrawRuns(x, y, d);
                    ASSERT_EQ(a.Memory(), b.Memory()) << "format " << format << " frame " << f << " at " << x << ","
                                                      << y;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SpritePixelForms, ::testing::Values(NXKernel::Plain, NXKernel::Sse2), KernelTestName);

// A run drawn in one call writes what the same sprites drawn one by one write, in
// order (overlapping sprites, one-pixel objects at the edges, frames out of range,
// missing ramps), and leaves the last one's frame current.
TEST(RasterSprite, DrawManyDrawsWhatDrawDrawsInTurn)
{
    auto file = TestFile();
    SpriteSet set;
    ASSERT_EQ(set.Parse(file.data(), file.size()), 1);
    const ComparisonRamps ramps;
    const int W = 16, H = 8;
    struct Star {
        int x, y, frame, sizeMode, rampRow;
        bool ramps;
    };
    const std::vector<Star> stars = {
        {5, 3, 0, 2, 0, true},  {6, 4, 0, 2, 1, true},   // overlapping: the second goes over the first
        {6, 4, 77, 0, 0, true}, {0, 0, 200, 0, 0, true},  // one pixel, one at the edge not drawn
        {15, 7, 90, 0, 1, true}, {1, 1, 300, 0, 0, true}, // the last row and column; a ramp entry out of range
        {3, 2, 5, 2, 0, true},  {8, 5, 0, 2, -1, true},   // a frame and a ramp row out of range
        {9, 5, 0, 2, 0, false}, {-2, 6, 0, 2, 1, true},   // no ramps; clipped at the left
        {14, 1, 0, 2, 0, true},
    };
    for (int format : {int(PixelFormat::Indexed8), int(PixelFormat::Rgb565)}) {
        std::vector<SpriteDescriptor> d(stars.size());
        std::vector<int> xs, ys;
        for (size_t i = 0; i < stars.size(); ++i) {
            d[i].ramps = stars[i].ramps ? ramps.For(format) : nullptr;
            d[i].rampRow = int16_t(format == PixelFormat::Indexed8 ? std::min(stars[i].rampRow, 0) : stars[i].rampRow);
            d[i].frame = int16_t(stars[i].frame);
            d[i].sizeMode = int16_t(stars[i].sizeMode);
            xs.push_back(stars[i].x);
            ys.push_back(stars[i].y);
        }
        RasterBuffer a(W, H, format), b(W, H, format);
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                const uint32_t v = uint32_t((px * 7 + py * 3) % 4 == 0 ? 0 : (px * 53 + py * 29) % 32);
                a.SetPixel(px, py, v);
                b.SetPixel(px, py, v);
            }
        SetSpriteRaster(a.Info());
        for (size_t i = 0; i < stars.size(); ++i)
            set.Draw(xs[i], ys[i], d[i]);
        const int oneByOne = set.CurrentFrame();
        SetSpriteRaster(b.Info());
        set.DrawMany(xs.data(), ys.data(), d.data(), int(d.size()));
        EXPECT_EQ(a.Memory(), b.Memory()) << "format " << format;
        EXPECT_EQ(set.CurrentFrame(), oneByOne);
    }
}

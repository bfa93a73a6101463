// Grid-number texts in the three longitude conventions, the label mask and the grid
// numbers drawn through a device context.
#include "framework/bodylongitude.h"
#include "globe/globe_labels.h"
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The degree sign is the single byte 176 of Windows-1252, not a UTF-8 pair, so the expected texts
// match byte for byte.
std::string Deg(const std::string& n, char letter) { return n + char(176) + letter; }

}  // namespace

TEST(GlobeLabels, LongitudeAndLatitudeTexts)
{
    struct Case {
        int body, lon;
        std::string text;
    };
    // Longitudes go in counted eastwards from 0 to 360, and the body's convention decides the
    // text. Body 2 splits the circle at 180, so 190 becomes 360 - 190 = 170 W. Body 3 counts
    // westwards all the way round, so 90 becomes 270 W. Body 1 counts eastwards all the way round,
    // so 200 stays 200 E. Both ends of the circle read as 0, never as 360.
    for (const Case& c : {Case{2, 180, Deg("180", 'E')}, Case{2, 190, Deg("170", 'W')}, Case{2, 360, Deg("0", 'E')},
                          Case{9, 30, Deg("30", 'E')}, Case{3, 0, Deg("0", 'W')}, Case{3, 90, Deg("270", 'W')},
                          Case{1, 360, Deg("0", 'E')}, Case{1, 200, Deg("200", 'E')}, Case{43, 90, Deg("90", 'E')},
                          Case{4, 330, Deg("30", 'W')}})
        EXPECT_EQ(c.text, GridLongitudeText(c.lon, BodyLongitudeConvention(c.body))) << c.body << " " << c.lon;
    // The argument is the colatitude, counted from the north pole: 135 gives 135 - 90 = 45 S. The
    // equator itself, at 90, takes the letter N.
    EXPECT_EQ(Deg("0", 'N'), GridLatitudeText(90));
    EXPECT_EQ(Deg("45", 'S'), GridLatitudeText(135));
    EXPECT_EQ(Deg("90", 'N'), GridLatitudeText(0));
    EXPECT_EQ(Deg("90", 'S'), GridLatitudeText(180));
}

TEST(GlobeLabels, MaskRefusesWhatLeavesTheRasterOrOverlaps)
{
    LabelMask mask;
    ASSERT_TRUE(mask.Prepare(20, 10));
    // At one bit a pixel, 20 pixels need two and a half bytes, rounded up to 3 and not padded to a
    // word.
    EXPECT_EQ(3, mask.Pitch());
    // A 4 x 3 box at every anchor, placed to touch the raster's edges: accepted; one
    // pixel farther out: refused.
    struct Case {
        int x, y;
        uint8_t anchor;
        bool ok;
    };
    // Anchors 3 and 4 name the box's last column, so x = 19 puts the left edge at 19 - 3 = 16 and
    // still fits a width of 20. Anchor 6 is refused although a box at (5, 5) would fit under each
    // of the anchors 0 to 5: the value itself is not accepted.
    for (const Case& c : {Case{2, 1, 0, true}, Case{1, 1, 0, false},  // centre: left = x - 2
                          Case{0, 2, 1, true}, Case{0, 1, 1, false},  // bottom-left: top = y - 2
                          Case{16, 7, 2, true}, Case{17, 7, 2, false}, Case{16, 8, 2, false},
                          Case{19, 0, 3, true}, Case{20, 0, 3, false}, Case{3, 9, 4, true}, Case{3, 10, 4, false},
                          Case{2, 9, 4, false}, Case{0, 5, 5, true}, Case{-1, 5, 5, false}, Case{5, 5, 6, false}}) {
        // A new mask for each case leaves the borders as the only reason for refusal; boxes
        // reserved by earlier cases can't interfere.
        LabelMask m;
        m.Prepare(20, 10);
        EXPECT_EQ(c.ok, m.Reserve(c.x, c.y, 4, 3, c.anchor)) << c.x << "," << c.y << " anchor " << int(c.anchor);
    }
    // The box covers columns 5 to 8 and rows 5 to 7.
    EXPECT_TRUE(mask.Reserve(5, 5, 4, 3, 2));
    EXPECT_FALSE(mask.Reserve(8, 7, 4, 3, 2));  // shares the pixel (8, 7)
    // Column 9 is the first free one beside the box at (5, 5), so touching boxes are allowed. This
    // box also shares row 7 with the one just refused, so its success shows that a refused call
    // marks nothing, not even in part.
    EXPECT_TRUE(mask.Reserve(9, 5, 4, 3, 2));
    EXPECT_TRUE(mask.Reserve(0, 0, 0, 3, 2));   // empty: accepted, takes nothing
    EXPECT_FALSE(mask.Taken(0, 0));
    // Clearing again frees everything.
    ASSERT_TRUE(mask.Prepare(20, 10));
    EXPECT_TRUE(mask.Reserve(5, 5, 4, 3, 2));
}

// Spans of every length and start, across byte and word borders, against a pixel-by-pixel
// model of the mask.
TEST(GlobeLabels, MaskAgreesWithAPixelModelAcrossWordBorders)
{
    // 203 is a multiple of neither 8 nor 32, so the last byte of a row is only partly used and
    // spans ending there are tested too.
    constexpr int W = 203, H = 9;
    LabelMask mask;
    ASSERT_TRUE(mask.Prepare(W, H));
    std::vector<bool> model(W * H, false);
    // The seed is fixed and the output of mt19937 is set by the standard, so a failure at step i
    // comes back on the next run.
    std::mt19937 rng(5);
    int reserved = 0;
    for (int i = 0; i < 3000; ++i) {
        const int w = 1 + int(rng() % 90), h = 1 + int(rng() % 3);
        // x runs from -10 to 212 and y from -1 to 9, so boxes stick out over all four borders.
        const int x = int(rng() % (W + 20)) - 10, y = int(rng() % (H + 2)) - 1;
        // The border test must come first: the loops below run only while free holds, which keeps
        // the model's index within its bounds.
        bool free = x >= 0 && y >= 0 && x + w <= W && y + h <= H;
        for (int r = y; free && r < y + h; ++r)
            for (int c = x; free && c < x + w; ++c)
                free = !model[r * W + c];
        // Mark takes its pixels without asking whether they are free, and a box that sticks out is
        // cut at the borders. The model is therefore updated with clamped loops even where free is
        // false.
        const bool markOnly = i % 97 == 0;
        if (markOnly)
            mask.Mark(x, y, w, h);
        else
            ASSERT_EQ(free, mask.Reserve(x, y, w, h, uint8_t(LabelAnchor::TopLeft))) << i;
        if (free || markOnly) {
            reserved += free;
            for (int r = std::max(0, y); r < std::min(H, y + h); ++r)
                for (int c = std::max(0, x); c < std::min(W, x + w); ++c)
                    model[r * W + c] = true;
        }
        // The 3000 steps form six rounds of 500, and the last step, 2999, ends one, so no step
        // goes uncompared. Mask and model must be cleared together; without clearing, the small
        // raster would fill up and nearly every box would be refused.
        if (i % 500 == 499) {
            for (int r = 0; r < H; ++r)
                for (int c = 0; c < W; ++c)
                    ASSERT_EQ(bool(model[r * W + c]), mask.Taken(c, r)) << c << "," << r;
            mask.Prepare(W, H);
            model.assign(W * H, false);
        }
    }
    // Guards against a run in which mask and model agree merely because almost everything was
    // refused.
    EXPECT_GT(reserved, 50);
}

TEST(GlobeLabels, OverlappingCrossingsAreNumberedOnce)
{
    // Text pixels the numbers leave on a black 5-6-5 canvas.
    auto textPixels = [](const GridCrossings& c) {
        MemoryCanvas canvas(160, 80, 16, true);
        RECT r{0, 0, 160, 80};
        FillRect(canvas.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        RasterInfo info;
        info.width = 160, info.height = 80, info.pitch = 320, info.format = PixelFormat::Rgb565;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
        LabelMask mask;
        mask.Prepare(160, 80);
        EXPECT_EQ(1, DrawGridNumbers(CDC::FromHandle(canvas.dc), info, c, 0, 0xE71C, mask));
        int n = 0;
        // The pitch of 320 bytes is exactly 160 pixels of two bytes, so the rows follow each other
        // without padding and one loop covers them all.
        const uint16_t* p = reinterpret_cast<const uint16_t*>(canvas.bits);
        for (int i = 0; i < 160 * 80; ++i)
            n += p[i] != 0;
        return n;
    };
    // The second crossing lies 6 pixels across and 2 rows from the first in one set, and 80 pixels
    // across in the other. An equal pixel count for the close pair means the second number was
    // left out whole, not drawn in part.
    GridCrossings one, overlapping, apart;
    one.Add(30, 60, 20, 40);
    overlapping.Add(30, 60, 20, 40);
    overlapping.Add(60, 90, 26, 42);
    apart.Add(30, 60, 20, 40);
    apart.Add(60, 90, 100, 40);
    const int a = textPixels(one);
    EXPECT_GT(a, 20);
    EXPECT_EQ(a, textPixels(overlapping));
    EXPECT_GT(textPixels(apart), a + 20);
    // Without a device context nothing is drawn and the call still succeeds.
    LabelMask mask;
    mask.Prepare(10, 10);
    RasterInfo none;
    EXPECT_EQ(1, DrawGridNumbers(nullptr, none, one, 0, 0xE71C, mask));
}

namespace {

// A 16-bit memory DC (5-6-5 or 5-5-5) over a patterned background, and the raster of its
// pixels.
struct PatternCanvas {
    MemoryCanvas canvas;
    RasterInfo info;
    explicit PatternCanvas(bool rgb565, int w = 120, int h = 60) : canvas(w, h, 16, rgb565)
    {
        // Rows of a DIB start on 4-byte borders, so the pitch is rounded up; an odd width would
        // leave two spare bytes in each row.
        info.width = w, info.height = h, info.pitch = ((w * 2 + 3) & ~3), info.format =
            rgb565 ? PixelFormat::Rgb565 : PixelFormat::Rgb555;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
        // Neighbouring pixels differ, so a copied line that brought its old background along would
        // show up in a comparison.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint16_t*>(info.pixels + y * info.pitch)[x] = uint16_t((x * 37 + y * 101) & 0x7BEF);
    }
    // Copies row by row without the padding, so that two canvases are compared by their visible
    // pixels alone.
    std::vector<uint16_t> Pixels() const
    {
        std::vector<uint16_t> out;
        for (int y = 0; y < info.height; ++y) {
            const uint16_t* row = reinterpret_cast<const uint16_t*>(info.pixels + y * info.pitch);
            out.insert(out.end(), row, row + info.width);
        }
        return out;
    }
};

}  // namespace

TEST(LabelText, CopiedLinesAreThePixelsTheContextDraws)
{
    struct Line {
        int x, y;
        unsigned align;
        // One byte a character. The literal with the accented letter is written in two pieces
        // because the hex escape would otherwise take the following "a" as another digit.
        std::string text;
        COLORREF colour;
    };
    // Whole lines, lines cut by each border, a Windows-1252 letter and the degree sign,
    // an empty line; each drawn twice, the second time from what the first kept.
    const std::vector<Line> lines = {
        {10, 20, TA_LEFT | TA_BOTTOM, "Triesnecker", RGB(255, 150, 60)},
        {10, 21, TA_LEFT | TA_TOP, Deg("30", 'W'), RGB(99, 99, 255)},
        {-12, 40, TA_LEFT | TA_BOTTOM, "R\xE9" "aumur", RGB(90, 220, 255)},
        {95, 58, TA_LEFT | TA_TOP, "Sinus Medii", RGB(255, 255, 255)},
        {40, 4, TA_LEFT | TA_BOTTOM, "Oppolzer", RGB(1, 2, 3)},
        {60, 30, TA_LEFT | TA_BOTTOM, "", RGB(255, 0, 0)},
    };
    for (const bool rgb565 : {true, false}) {
        PatternCanvas copied(rgb565), drawn(rgb565);
        const std::vector<uint16_t> background = copied.Pixels();
        LabelTextCache a, b;
        for (LabelTextCache* c : {&a, &b})
            c->SetFont(-13, VARIABLE_PITCH);
        CDC* dcA = CDC::FromHandle(copied.canvas.dc);
        CDC* dcB = CDC::FromHandle(drawn.canvas.dc);
        SelectObject(copied.canvas.dc, a.Font());
        SelectObject(drawn.canvas.dc, b.Font());
        // With an opaque background the context would fill the box behind each line and hide the
        // pattern.
        SetBkMode(copied.canvas.dc, TRANSPARENT);
        SetBkMode(drawn.canvas.dc, TRANSPARENT);
        EXPECT_TRUE(a.Begin(dcA, copied.info));
        // The third argument false turns copying off, so b sends each line through the context and
        // serves as the reference for a.
        EXPECT_FALSE(b.Begin(dcB, drawn.info, false));
        for (int pass = 0; pass < 2; ++pass)
            for (const Line& l : lines) {
                // The second pass moves each line by (7, 3), so a kept line must come out right
                // over other background pixels and with another part cut off at the border.
                a.Draw(l.x + 7 * pass, l.y + 3 * pass, l.align, l.text, l.colour);
                b.Draw(l.x + 7 * pass, l.y + 3 * pass, l.align, l.text, l.colour);
            }
        // Six lines less the empty one. The second pass adds none, so a line's position is not
        // part of what tells kept lines apart.
        EXPECT_EQ(5u, a.Lines());
        EXPECT_EQ(0u, b.Lines());
        const std::vector<uint16_t> pa = copied.Pixels(), pb = drawn.Pixels();
        int changed = 0, differ = 0;
        for (size_t i = 0; i < pa.size(); ++i)
            changed += pb[i] != background[i], differ += pa[i] != pb[i];
        EXPECT_GT(changed, 300) << rgb565;
        EXPECT_EQ(0, differ) << rgb565;
        // GDI can't delete a font that is still selected into a context, and a and b, declared
        // after the canvases, are destroyed before them.
        SelectObject(copied.canvas.dc, GetStockObject(SYSTEM_FONT));
        SelectObject(drawn.canvas.dc, GetStockObject(SYSTEM_FONT));
    }
    // The grid numbers through a cache, twice, and through the context alone.
    GridCrossings crossings;
    crossings.Add(30, 60, 20, 40);
    crossings.Add(200, 135, 70, 30);
    PatternCanvas copied(true), drawn(true);
    LabelTextCache cache;
    for (int frame = 0; frame < 2; ++frame) {
        // The mask is new in each frame; with the old one, the places taken in the first frame
        // would refuse the same numbers in the second.
        LabelMask mask;
        mask.Prepare(120, 60);
        EXPECT_EQ(1, DrawGridNumbers(CDC::FromHandle(copied.canvas.dc), copied.info, crossings, 0, 0xE71C, mask, &cache));
    }
    for (int frame = 0; frame < 2; ++frame) {
        LabelMask mask;
        mask.Prepare(120, 60);
        EXPECT_EQ(1, DrawGridNumbers(CDC::FromHandle(drawn.canvas.dc), drawn.info, crossings, 0, 0xE71C, mask));
    }
    // Two crossings with a longitude and a latitude line each; the second frame reuses them.
    EXPECT_EQ(4u, cache.Lines());
    EXPECT_TRUE(copied.Pixels() == drawn.Pixels());
}

TEST(LabelText, LinesAreCopiedOnlyIntoTheContextsOwnUnclippedPixels)
{
    PatternCanvas c(true);
    CDC* dc = CDC::FromHandle(c.canvas.dc);
    EXPECT_TRUE(LabelTextCache::SharesPixels(dc, c.info));
    EXPECT_FALSE(LabelTextCache::SharesPixels(nullptr, c.info));
    struct Case {
        const char* what;
        RasterInfo info;
    };
    // Each copy departs from the matching raster in one field only, so each refusal can be put
    // down to that field.
    RasterInfo narrower = c.info, shifted = c.info, other555 = c.info, eight = c.info;
    narrower.width -= 1;
    shifted.pixels += c.info.pitch;
    other555.format = PixelFormat::Rgb555;
    eight.format = PixelFormat::Indexed8;
    for (const Case& k : {Case{"narrower", narrower}, Case{"a row down", shifted}, Case{"5-5-5", other555},
                          Case{"8 bits", eight}})
        EXPECT_FALSE(LabelTextCache::SharesPixels(dc, k.info)) << k.what;
    // A clip region or a moved origin: the context decides where text lands.
    const HRGN clip = CreateRectRgn(0, 0, 50, 50);
    // The context keeps its own copy of the region, and selecting null removes the clipping again.
    // The check after that shows the refusal came from the clip region alone.
    SelectClipRgn(c.canvas.dc, clip);
    EXPECT_FALSE(LabelTextCache::SharesPixels(dc, c.info));
    SelectClipRgn(c.canvas.dc, nullptr);
    DeleteObject(clip);
    EXPECT_TRUE(LabelTextCache::SharesPixels(dc, c.info));
    SetViewportOrgEx(c.canvas.dc, 3, 0, nullptr);
    EXPECT_FALSE(LabelTextCache::SharesPixels(dc, c.info));
    SetViewportOrgEx(c.canvas.dc, 0, 0, nullptr);
    // A bottom-up bitmap: its last row in memory is the raster's first.
    struct {
        // BITMAPINFO has room for one colour entry, but BI_BITFIELDS expects three masks right
        // behind the header.
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } bmi{};
    bmi.h.biSize = sizeof(BITMAPINFOHEADER);
    // A positive height makes the bitmap bottom-up.
    bmi.h.biWidth = 40, bmi.h.biHeight = 10, bmi.h.biPlanes = 1, bmi.h.biBitCount = 16;
    bmi.h.biCompression = BI_BITFIELDS;
    bmi.masks[0] = 0xF800, bmi.masks[1] = 0x07E0, bmi.masks[2] = 0x001F;
    void* bits = nullptr;
    const HBITMAP up = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(up && bits);
    const HDC mem = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(mem, up);
    RasterInfo r;
    // A row takes 40 x 2 = 80 bytes. The raster starts at the tenth row in memory and steps
    // backwards, which is the top row on screen.
    r.width = 40, r.height = 10, r.pitch = -80, r.format = PixelFormat::Rgb565;
    r.pixels = static_cast<uint8_t*>(bits) + 9 * 80;
    EXPECT_TRUE(LabelTextCache::SharesPixels(CDC::FromHandle(mem), r));
    // The same memory read forwards would be upside down against what the context draws, so it
    // must not count as shared.
    r.pitch = 80, r.pixels = static_cast<uint8_t*>(bits);
    EXPECT_FALSE(LabelTextCache::SharesPixels(CDC::FromHandle(mem), r));
    // The old bitmap goes back first, since a bitmap can't be deleted while it is selected into a
    // context.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(up);
}

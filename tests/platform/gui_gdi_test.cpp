// Drawing: exact pixel rules of shapes, raster operations, regions, DIB sections
// in every pixel format, blits, palettes, fonts and text.
#include "platform/afx.h"
#include "platform/gui_internal.h"
#include "tests/support/gui_testing.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Canvas = MemoryCanvas;

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

// Repeatable numbers 0 .. n - 1.
struct Numbers {
    uint32_t seed;
    int operator()(int n)
    {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    }
};

} // namespace

TEST(GuiGdi, RectangleHasExclusiveRightBottomAndNullPenDrawsOneLess)
{
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ ob = SelectObject(c.dc, red);
    Rectangle(c.dc, 2, 2, 10, 8);
    EXPECT_EQ(c.px(2, 2), kBlack);    // outline
    EXPECT_EQ(c.px(9, 7), kBlack);    // last outline pixel
    EXPECT_EQ(c.px(10, 7), kWhite);   // right edge excluded
    EXPECT_EQ(c.px(9, 8), kWhite);    // bottom edge excluded
    EXPECT_EQ(c.px(3, 3), kRed);      // interior
    EXPECT_EQ(c.px(8, 6), kRed);

    Canvas n(20, 20);
    SelectObject(n.dc, red);
    HGDIOBJ op = SelectObject(n.dc, GetStockObject(NULL_PEN));
    Rectangle(n.dc, 2, 2, 10, 8);
    EXPECT_EQ(n.px(2, 2), kRed);
    EXPECT_EQ(n.px(8, 6), kRed);
    EXPECT_EQ(n.px(9, 6), kWhite);    // one pixel less to the right
    EXPECT_EQ(n.px(8, 7), kWhite);    // and below
    EXPECT_EQ(n.px(1, 2), kWhite);
    SelectObject(n.dc, op);
    SelectObject(c.dc, ob);
    SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(red));
}

TEST(GuiGdi, LinesLeaveOutTheirLastPoint)
{
    Canvas c(20, 20);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 6, 1);
    EXPECT_EQ(c.px(1, 1), kBlack);
    EXPECT_EQ(c.px(5, 1), kBlack);
    EXPECT_EQ(c.px(6, 1), kWhite);
    POINT cur;
    GetCurrentPositionEx(c.dc, &cur);
    EXPECT_EQ(cur.x, 6);
    // Diagonal and polyline.
    POINT pts[3] = {{0, 10}, {5, 15}, {10, 10}};
    Polyline(c.dc, pts, 3);
    EXPECT_EQ(c.px(0, 10), kBlack);
    EXPECT_EQ(c.px(4, 14), kBlack);
    EXPECT_EQ(c.px(5, 15), kBlack);
    EXPECT_EQ(c.px(9, 11), kBlack);
    EXPECT_EQ(c.px(10, 10), kWhite);
    // Dotted pens: 3 on, 3 off; gaps take the background colour when opaque.
    HPEN dot = CreatePen(PS_DOT, 1, kRed);
    HGDIOBJ op = SelectObject(c.dc, dot);
    SetBkColor(c.dc, RGB(0, 0, 255));
    MoveToEx(c.dc, 0, 18, nullptr);
    LineTo(c.dc, 12, 18);
    EXPECT_EQ(c.px(0, 18), kRed);
    EXPECT_EQ(c.px(2, 18), kRed);
    EXPECT_EQ(c.px(3, 18), RGB(0, 0, 255));
    EXPECT_EQ(c.px(6, 18), kRed);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 19, nullptr);
    LineTo(c.dc, 12, 19);
    EXPECT_EQ(c.px(3, 19), kWhite);
    SelectObject(c.dc, op);
    DeleteObject(dot);
}

TEST(GuiGdi, PolygonFillModesAndPolygonRegionsAgree)
{
    // A five-pointed star: its centre is inside for WINDING, outside for ALTERNATE.
    POINT star[5] = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(100, 100);
        SetPolyFillMode(c.dc, mode);
        HBRUSH b = CreateSolidBrush(kRed);
        HGDIOBJ ob = SelectObject(c.dc, b);
        HGDIOBJ op = SelectObject(c.dc, GetStockObject(NULL_PEN));
        Polygon(c.dc, star, 5);
        EXPECT_EQ(c.px(50, 55), mode == WINDING ? kRed : kWhite) << mode;
        EXPECT_EQ(c.px(50, 20), kRed) << mode;   // a point of the star
        EXPECT_EQ(c.px(5, 5), kWhite) << mode;
        HRGN rgn = CreatePolygonRgn(star, 5, mode);
        EXPECT_EQ(PtInRegion(rgn, 50, 55), mode == WINDING) << mode;
        EXPECT_TRUE(PtInRegion(rgn, 50, 20));
        // The region holds exactly the pixels Polygon filled.
        int mismatches = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if ((c.px(x, y) == kRed) != (PtInRegion(rgn, x, y) != FALSE))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << mode;
        DeleteObject(rgn);
        SelectObject(c.dc, ob);
        SelectObject(c.dc, op);
        DeleteObject(b);
    }
    // A square polygon covers its left/top edges but not its right/bottom ones.
    Canvas c(20, 20);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    POINT sq[4] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    Polygon(c.dc, sq, 4);
    EXPECT_EQ(c.px(2, 2), kBlack);
    EXPECT_EQ(c.px(7, 7), kBlack);
    EXPECT_EQ(c.px(8, 7), kWhite);
    EXPECT_EQ(c.px(7, 8), kWhite);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
}

// Regions of random polygons (many edges, crossing themselves, partly off the canvas) in
// both fill modes hold exactly the pixels Polygon fills; a rectangle stays one rectangle.
TEST(GuiGdi, PolygonRegionsHoldThePixelsPolygonFills)
{
    Numbers next{777};
    HBRUSH red = CreateSolidBrush(kRed);
    for (int round = 0; round < 60; ++round) {
        const int mode = round % 2 ? WINDING : ALTERNATE;
        std::vector<POINT> pts(size_t(3 + next(30)));
        for (POINT& p : pts)
            p = {next(160) - 30, next(140) - 20};
        Canvas c(100, 100);
        HGDIOBJ ob = SelectObject(c.dc, red);
        HGDIOBJ op = SelectObject(c.dc, GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc, mode);
        Polygon(c.dc, pts.data(), int(pts.size()));
        HRGN rgn = CreatePolygonRgn(pts.data(), int(pts.size()), mode);
        int mismatches = 0, inside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool in = PtInRegion(rgn, x, y) != FALSE;
                inside += in;
                mismatches += (c.px(x, y) == kRed) != in;
            }
        EXPECT_EQ(mismatches, 0) << "round " << round;
        if (round < 4) {
            EXPECT_GT(inside, 0);
        }
        DeleteObject(rgn);
        SelectObject(c.dc, ob);
        SelectObject(c.dc, op);
    }
    DeleteObject(red);
    POINT sq[4] = {{2, 3}, {50, 3}, {50, 40}, {2, 40}};
    HRGN box = CreatePolygonRgn(sq, 4, ALTERNATE);
    RECT rc;
    EXPECT_EQ(GetRgnBox(box, &rc), SIMPLEREGION);
    EXPECT_EQ(rc.left, 2);
    EXPECT_EQ(rc.bottom, 40);
    HRGN same = CreateRectRgn(2, 3, 50, 40);
    EXPECT_TRUE(EqualRgn(box, same));
    DeleteObject(box);
    DeleteObject(same);
}

// A polygon whose points lie more than a million pixels apart takes the painted mask: one
// whose mask would pass half a thousand million pixels (a damaged file's points) is an empty
// region, as one whose mask cannot be made, without the memory for it; one within that keeps
// its pixels.
TEST(GuiGdi, APolygonRegionPastAnyPagesSizeIsEmpty)
{
    const struct {
        LONG far, height;
        bool empty;
    } cases[] = {{3000000, 300, true}, {2000000, 100, false}};
    for (const auto& c : cases) {
        POINT tri[3] = {{0, 0}, {c.far, 0}, {0, c.height}};
        HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
        ASSERT_NE(rgn, nullptr);
        RECT rc;
        EXPECT_EQ(GetRgnBox(rgn, &rc) == NULLREGION, c.empty) << c.far;
        EXPECT_EQ(PtInRegion(rgn, 10, 10) != FALSE, !c.empty) << c.far;
        EXPECT_FALSE(PtInRegion(rgn, 10, c.height + 10)) << c.far;
        DeleteObject(rgn);
    }
}

// Fills and regions by spans cover exactly the pixels the painted mask covers: random
// polygons and sets of polygons (crossing themselves, with far-out points, upright and
// flat edges, shared edges), rectangles and regions, both fill modes, three pixel formats,
// raster operations and a clip region on the DC. The mask fills write several pixels a
// step, the span fills one run at a time: each checks the other.
TEST(GuiGdi, SpanFillsCoverThePixelsOfTheMaskFills)
{
    Numbers next{4242};
    constexpr int kW = 97, kH = 83;
    struct Format {
        int bpp;
        bool rgb565;
    };
    const Format formats[] = {{32, false}, {16, true}, {16, false}};
    HBRUSH red = CreateSolidBrush(RGB(250, 10, 20));
    int differing = 0, covered = 0;
    for (int round = 0; round < 400; ++round) {
        const int mode = round % 2 ? WINDING : ALTERNATE;
        const Format f = formats[round % 3];
        const int rop = round % 7 == 3 ? R2_XORPEN : R2_COPYPEN;
        std::vector<int> counts(size_t(1 + next(3)));
        std::vector<POINT> pts;
        for (int& n : counts) {
            n = 2 + next(round % 5 == 0 ? 60 : 12);
            for (int i = 0; i < n; ++i) {
                POINT p{next(kW + 60) - 30, next(kH + 60) - 30};
                if (round % 9 == 1 && i % 3 == 0)
                    p = {next(3000) - 1500, next(3000) - 1500};  // far beyond the canvas
                if (i > 0 && next(4) == 0)
                    p.x = pts.back().x;  // upright edge
                else if (i > 0 && next(4) == 0)
                    p.y = pts.back().y;  // flat edge
                pts.push_back(p);
            }
        }
        std::vector<uint8_t> drawn[2];
        for (int plain = 0; plain < 2; ++plain) {
            NXUsePlainDrawing(plain == 1);
            MemoryCanvas c(kW, kH, f.bpp, f.rgb565);
            for (int y = 0; y < kH; y += 3)
                for (int x = 0; x < kW; x += 5)
                    SetPixel(c.dc, x, y, RGB(x * 2, y * 3, 90));
            HGDIOBJ ob = SelectObject(c.dc, red);
            HGDIOBJ op = SelectObject(c.dc, GetStockObject(NULL_PEN));
            SetPolyFillMode(c.dc, mode);
            SetROP2(c.dc, rop);
            if (round % 4 == 2) {
                HRGN clip = CreateEllipticRgn(5, 3, kW - 9, kH - 2);
                SelectClipRgn(c.dc, clip);
                DeleteObject(clip);
            }
            const size_t rowBytes = (size_t(kW) * size_t(f.bpp) / 8 + 3) & ~size_t(3);
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.bits);
            const std::vector<uint8_t> before(bytes, bytes + rowBytes * kH);
            PolyPolygon(c.dc, pts.data(), counts.data(), int(counts.size()));
            if (plain == 0)
                covered += before != std::vector<uint8_t>(bytes, bytes + rowBytes * kH);
            // Rectangles without and with a pen.
            Rectangle(c.dc, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
            SelectObject(c.dc, GetStockObject(BLACK_PEN));
            Rectangle(c.dc, pts[1].x, pts[0].y, pts[0].x + 7, pts[1].y - 5);
            SelectObject(c.dc, GetStockObject(NULL_PEN));
            // The region of the same polygons, filled in blue.
            HRGN rgn = CreatePolyPolygonRgn(pts.data(), counts.data(), int(counts.size()), mode);
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            OffsetRgn(rgn, 3, 1);
            FillRgn(c.dc, rgn, blue);
            DeleteObject(blue);
            DeleteObject(rgn);
            SelectObject(c.dc, ob);
            SelectObject(c.dc, op);
            drawn[plain].assign(bytes, bytes + rowBytes * kH);
        }
        NXUsePlainDrawing(false);
        differing += drawn[0] != drawn[1];
        EXPECT_EQ(drawn[0], drawn[1]) << "round " << round;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(covered, 300);
    DeleteObject(red);
}

// Solid thin lines written straight into 16 and 32-bit surfaces land on the pixels the
// plain pixel-by-pixel way sets: random lines in every direction, partly or wholly off the
// canvas, under one clip rectangle, a clip of many or none, with pens of both kinds.
TEST(GuiGdi, StraightThinLinesLandWhereThePlainOnesDo)
{
    Numbers next{99};
    constexpr int kW = 61, kH = 47;
    int differing = 0;
    for (int round = 0; round < 240; ++round) {
        const int bpp = round < 120 ? 16 : 32;
        std::vector<POINT> ends(24), corners(4);
        for (POINT& p : ends)
            p = {next(kW + 40) - 20, next(kH + 40) - 20};
        for (POINT& p : corners)
            p = {next(kW), next(kH)};
        std::vector<uint8_t> drawn[2];
        for (int plain = 0; plain < 2; ++plain) {
            NXUsePlainDrawing(plain == 1);
            MemoryCanvas c(kW, kH, bpp, round % 2 == 0);
            HPEN pen = CreatePen(PS_SOLID, round % 3 == 0 ? 1 : 0, RGB(200, 40 + round % 120, 90));
            HGDIOBJ op = SelectObject(c.dc, pen);
            if (round % 4 == 1)
                IntersectClipRect(c.dc, 7, 5, kW - 11, kH - 3);
            if (round % 4 == 3) {
                HRGN clip = CreateEllipticRgn(3, 2, kW - 4, kH - 6);
                SelectClipRgn(c.dc, clip);
                DeleteObject(clip);
            }
            for (size_t k = 0; k < ends.size(); k += 2) {
                MoveToEx(c.dc, ends[k].x, ends[k].y, nullptr);
                LineTo(c.dc, ends[k + 1].x, ends[k + 1].y);
            }
            Polyline(c.dc, corners.data(), 4);
            SelectObject(c.dc, op);
            DeleteObject(pen);
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.bits);
            drawn[plain].assign(bytes, bytes + size_t((bpp / 8 * kW + 3) & ~3) * kH);
        }
        NXUsePlainDrawing(false);
        differing += drawn[0] != drawn[1];
    }
    EXPECT_EQ(differing, 0);
}

// Text copied from its kept mask run by run sets the pixels that text painted afresh (plain
// drawing) sets: texts of several fonts and colours drawn again and again (the second time
// from the kept runs) at random places, partly off the canvas, on 16 and 32-bit surfaces,
// without a clip and under one (where the kept runs are made a mask again).
TEST(GuiGdi, TextCopiedRunByRunLandsWhereThePlainCopyPutsIt)
{
    Numbers next{7};
    constexpr int kW = 90, kH = 40;
    const char* texts[] = {"C/2023 A3 (Tsuchinshan-ATLAS)", "12P/Pons-Brooks", " 30\xB0", "Wj", "1P/Halley", "|"};
    int differing = 0, inked = 0;
    for (int round = 0; round < 160; ++round) {
        const int bpp = round % 3 == 0 ? 32 : 16;
        const char* text = texts[round % 6];
        const int height = round % 4 == 0 ? -20 : -11;
        std::vector<POINT> at(6);
        for (POINT& p : at)
            p = {next(kW + 80) - 60, next(kH + 30) - 15};
        std::vector<uint8_t> drawn[2];
        for (int plain = 0; plain < 2; ++plain) {
            NXUsePlainDrawing(plain == 1);
            MemoryCanvas c(kW, kH, bpp, round % 2 == 0);
            const size_t size = size_t((bpp / 8 * kW + 3) & ~3) * kH;
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.bits);
            const std::vector<uint8_t> blank(bytes, bytes + size);
            HFONT font = CreateFont(height, 0, 0, 0, round % 5 == 0 ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                    0, VARIABLE_PITCH, "Arial");
            HGDIOBJ old = SelectObject(c.dc, font);
            SetBkMode(c.dc, TRANSPARENT);
            if (round % 7 == 3)
                IntersectClipRect(c.dc, 5, 4, kW - 9, kH - 6);
            for (size_t k = 0; k < at.size(); ++k) {
                SetTextColor(c.dc, RGB(40 * int(k), 255 - round, 90));
                TextOut(c.dc, at[k].x, at[k].y, text, int(std::strlen(text)));
            }
            SelectObject(c.dc, old);
            DeleteObject(font);
            drawn[plain].assign(bytes, bytes + size);
            if (plain == 0)
                inked += drawn[0] != blank;
        }
        NXUsePlainDrawing(false);
        differing += drawn[0] != drawn[1];
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 120);
}

// Text widths kept per font are the widths the font's metrics give, measured again and
// again, in fonts of other sizes and faces, and in a font made anew after one is deleted.
TEST(GuiGdi, KeptTextWidthsAreTheFontsOwnWidths)
{
    const char* texts[] = {"", "+30", "-15", "12h", "Sirius", "C/2023 A3 (Tsuchinshan-ATLAS)", "iii", "WWW", "a b"};
    struct Face {
        int height, weight;
        const char* name;
    } faces[] = {{-9, 400, "Arial"}, {-30, 700, "Arial"}, {16, 400, "Courier New"}, {-9, 400, "Symbol"}};
    Canvas c(10, 10);
    for (int round = 0; round < 2; ++round)
        for (const Face& f : faces) {
            HFONT font = CreateFont(f.height, 0, 0, 0, f.weight, 0, 0, 0, 0, 0, 0, 0, 0, f.name);
            HGDIOBJ old = SelectObject(c.dc, font);
            NXFontHandle* handle = static_cast<NXFontHandle*>(NXGdi(font));
            ASSERT_NE(handle, nullptr);
            for (int pass = 0; pass < 2; ++pass)
                for (const char* t : texts) {
                    SIZE size{-1, -1};
                    ASSERT_TRUE(GetTextExtentPoint32(c.dc, t, int(std::strlen(t)), &size));
                    const QString q = NXFontText(handle, t, int(std::strlen(t)));
                    EXPECT_EQ(size.cx, QFontMetrics(handle->font).horizontalAdvance(q)) << f.name << " '" << t << "'";
                }
            SelectObject(c.dc, old);
            DeleteObject(font);
        }
}

TEST(GuiGdi, XorTwiceRestoresAndNotInverts)
{
    Canvas c(40, 40);
    // Some content to draw over.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            SetPixel(c.dc, x, y, RGB(x * 6, y * 6, 100));
    std::vector<uint32_t> before = c.snapshot();
    HPEN white = CreatePen(PS_SOLID, 1, kWhite);
    HGDIOBJ op = SelectObject(c.dc, white);
    EXPECT_EQ(SetROP2(c.dc, R2_XORPEN), R2_COPYPEN);
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 39, 30);
        Rectangle(c.dc, 5, 5, 30, 20);   // outline with the hollow brush below
        if (pass == 0) {
            EXPECT_NE(c.snapshot(), before);
        }
    }
    EXPECT_EQ(c.snapshot(), before);
    // R2_NOT inverts whatever is there.
    SetROP2(c.dc, R2_NOT);
    COLORREF was = c.px(1, 20);
    MoveToEx(c.dc, 0, 20, nullptr);
    LineTo(c.dc, 3, 20);
    EXPECT_EQ(c.px(1, 20), (~was) & 0xFFFFFFu);
    SelectObject(c.dc, op);
    DeleteObject(white);
}

TEST(GuiGdi, RegionsCombineOffsetClipAndFill)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    struct Case { int mode; int result; POINT in; POINT out; RECT box; };
    const Case cases[] = {
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}, {0, 0, 15, 15}},
        {RGN_AND, SIMPLEREGION, {6, 6}, {2, 2}, {5, 5, 10, 10}},
        {RGN_DIFF, COMPLEXREGION, {2, 2}, {6, 6}, {0, 0, 10, 10}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.result) << k.mode;
        EXPECT_TRUE(PtInRegion(r, k.in.x, k.in.y)) << k.mode;
        EXPECT_FALSE(PtInRegion(r, k.out.x, k.out.y)) << k.mode;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_TRUE(EqualRect(&box, &k.box)) << k.mode;
    }
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(OffsetRgn(a, 100, 50), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(a, 105, 55));
    EXPECT_FALSE(PtInRegion(a, 5, 5));
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));

    // Clipping to a region limits drawing; FillRgn paints exactly the region.
    Canvas c(30, 30);
    HRGN clip = CreateRectRgn(10, 10, 20, 20);
    EXPECT_EQ(SelectClipRgn(c.dc, clip), SIMPLEREGION);
    RECT all{0, 0, 30, 30};
    FillRect(c.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(c.px(10, 10), kBlack);
    EXPECT_EQ(c.px(19, 19), kBlack);
    EXPECT_EQ(c.px(20, 19), CLR_INVALID);   // outside the clip region
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(c.px(20, 19), kWhite);
    EXPECT_EQ(c.px(9, 15), kWhite);
    HBRUSH red = CreateSolidBrush(kRed);
    HRGN tri;
    POINT t[3] = {{0, 0}, {8, 0}, {0, 8}};
    tri = CreatePolygonRgn(t, 3, ALTERNATE);
    FillRgn(c.dc, tri, red);
    EXPECT_EQ(c.px(1, 1), kRed);
    EXPECT_EQ(c.px(7, 7), kWhite);
    for (HRGN g : {a, b, r, e, clip, tri})
        DeleteObject(g);
    DeleteObject(red);
}

TEST(GuiGdi, DibSectionMemoryIsWhatTheDcDrawsOn)
{
    // 16-bit 5-6-5 top-down: pixels written directly show through GetPixel and blits.
    struct { BITMAPINFOHEADER h; DWORD masks[3]; } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = 8;
    bi.h.biHeight = -4;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 16;
    bi.h.biCompression = BI_BITFIELDS;
    bi.masks[0] = 0xF800;
    bi.masks[1] = 0x07E0;
    bi.masks[2] = 0x001F;
    void* p = nullptr;
    HBITMAP b565 = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_NE(b565, nullptr);
    auto* px565 = static_cast<uint16_t*>(p);
    px565[0] = 0xF800;          // red at (0,0)
    px565[8 * 3 + 7] = 0x001F;  // blue at (7,3)
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b565);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(248, 0, 0));
    EXPECT_EQ(GetPixel(dc, 7, 3), RGB(0, 0, 248));
    EXPECT_EQ(SetPixel(dc, 1, 0, RGB(255, 255, 255)), RGB(248, 252, 248));
    EXPECT_EQ(px565[1], 0xFFFF);
    BITMAP bm;
    ASSERT_EQ(GetObject(b565, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(bm.bmWidthBytes, 16);
    EXPECT_EQ(bm.bmBits, p);

    // 8-bit bottom-up with a colour table: row 0 in memory is the bottom row.
    struct { BITMAPINFOHEADER h; RGBQUAD c[256]; } b8{};
    b8.h.biSize = sizeof(BITMAPINFOHEADER);
    b8.h.biWidth = 6;
    b8.h.biHeight = 3;
    b8.h.biPlanes = 1;
    b8.h.biBitCount = 8;
    b8.h.biCompression = BI_RGB;
    b8.c[1] = RGBQUAD{0, 0, 255, 0};   // red
    b8.c[2] = RGBQUAD{0, 255, 0, 0};   // green
    b8.c[3] = RGBQUAD{255, 255, 255, 0};
    void* q = nullptr;
    HBITMAP bmp8 = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&b8), DIB_RGB_COLORS, &q, nullptr, 0);
    ASSERT_NE(bmp8, nullptr);
    auto* idx = static_cast<uint8_t*>(q);
    idx[0] = 1;   // bottom-left
    HDC dc8 = CreateCompatibleDC(nullptr);
    HGDIOBJ old8 = SelectObject(dc8, bmp8);
    EXPECT_EQ(GetPixel(dc8, 0, 2), kRed);
    // Drawing writes the nearest colour table index through the shape's mask.
    HBRUSH green = CreateSolidBrush(RGB(0, 250, 0));
    HGDIOBJ ob = SelectObject(dc8, green);
    HGDIOBJ op = SelectObject(dc8, GetStockObject(NULL_PEN));
    Rectangle(dc8, 2, 0, 5, 3);   // fills x 2..3, y 0..1
    EXPECT_EQ(idx[8 * 2 + 2], 2);     // top row (last in memory), pitch 8
    EXPECT_EQ(idx[8 * 1 + 3], 2);
    EXPECT_EQ(idx[8 * 0 + 2], 0);     // bottom row untouched
    SetTextColor(dc8, kWhite);
    SetBkMode(dc8, TRANSPARENT);
    SelectObject(dc8, ob);
    SelectObject(dc8, op);
    DeleteObject(green);

    // 24-bit pixels are stored blue, green, red.
    Canvas c24(4, 2, 24);
    SetPixel(c24.dc, 1, 0, RGB(10, 20, 30));
    auto* b24 = reinterpret_cast<uint8_t*>(c24.bits);
    EXPECT_EQ(b24[3], 30);
    EXPECT_EQ(b24[4], 20);
    EXPECT_EQ(b24[5], 10);

    // 5-5-5 (BI_RGB 16-bit).
    Canvas c555(4, 2, 16);
    SetPixel(c555.dc, 0, 0, RGB(255, 0, 255));
    EXPECT_EQ(reinterpret_cast<uint16_t*>(c555.bits)[0], 0x7C1F);

    // Blit of the 5-6-5 surface onto a window shows the pixels written to memory.
    LPCSTR cls = AfxRegisterWndClass(0);
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, cls, "dib", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr));
    NXPumpMessages(10);
    {
        CClientDC wdc(&w);
        EXPECT_TRUE(BitBlt(wdc.GetSafeHdc(), 10, 5, 8, 4, dc, 0, 0, SRCCOPY));
        EXPECT_TRUE(StretchBlt(wdc.GetSafeHdc(), 20, 0, 16, 8, dc, 0, 0, 8, 4, SRCCOPY));
    }
    int ww = 0, wh = 0;
    std::vector<DWORD> img = NXGrabWindow(w.m_hWnd, &ww, &wh);
    ASSERT_EQ(ww, 40);
    EXPECT_EQ(img[5 * 40 + 10], 0xF80000u);
    EXPECT_EQ(img[8 * 40 + 17], 0x0000F8u);
    EXPECT_EQ(img[0 * 40 + 21], 0xF80000u);   // doubled
    EXPECT_EQ(img[7 * 40 + 35], 0x0000F8u);
    w.DestroyWindow();

    SelectObject(dc8, old8);
    DeleteDC(dc8);
    DeleteObject(bmp8);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b565);
}

TEST(GuiGdi, StretchDIBitsCountsSourceRowsFromTheBottomOfBottomUpImages)
{
    // 2x2 bottom-up 32-bit: memory row 0 is the bottom row.
    uint32_t pix[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};   // bottom: red, green; top: blue, white
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 2;
    bmi.bmiHeader.biHeight = 2;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    Canvas c(4, 4);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, pix, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(c.px(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(c.px(1, 1), RGB(0, 255, 0));
    // Source origin (0,0) with height 1 is the bottom row.
    StretchDIBits(c.dc, 2, 2, 2, 1, 0, 0, 2, 1, pix, &bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.px(2, 2), kRed);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 2, 2, 2, 0, 0, 0, 2, pix, &bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.px(0, 3), kRed);
    // Bad layouts are refused.
    BITMAPINFO bad = bmi;
    bad.bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, pix, &bad, DIB_RGB_COLORS, SRCCOPY), 0);
    bad = bmi;
    bad.bmiHeader.biWidth = -5;
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, pix, &bad, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(GuiGdi, RasterOperationsOfBlits)
{
    Canvas src(4, 1), dst(4, 1);
    SetPixel(src.dc, 0, 0, RGB(0xF0, 0x0F, 0xFF));
    SetPixel(dst.dc, 0, 0, RGB(0x3C, 0x3C, 0x00));
    struct Case { DWORD rop; COLORREF want; };
    const Case cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0xFF)},   {SRCAND, RGB(0x30, 0x0C, 0x00)},
        {SRCPAINT, RGB(0xFC, 0x3F, 0xFF)},  {SRCINVERT, RGB(0xCC, 0x33, 0xFF)},
        {NOTSRCCOPY, RGB(0x0F, 0xF0, 0x00)}, {DSTINVERT, RGB(0xC3, 0xC3, 0xFF)},
        {BLACKNESS, RGB(0, 0, 0)},          {WHITENESS, RGB(255, 255, 255)},
    };
    for (const Case& k : cases) {
        SetPixel(dst.dc, 0, 0, RGB(0x3C, 0x3C, 0x00));
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, k.rop)) << std::hex << k.rop;
        EXPECT_EQ(dst.px(0, 0), k.want) << std::hex << k.rop;
    }
    // PATCOPY paints the selected brush.
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ ob = SelectObject(dst.dc, b);
    PatBlt(dst.dc, 1, 0, 2, 1, PATCOPY);
    EXPECT_EQ(dst.px(2, 0), RGB(1, 2, 3));
    EXPECT_EQ(dst.px(3, 0), kWhite);
    SelectObject(dst.dc, ob);
    DeleteObject(b);

    // Monochrome bitmaps: 0 bits take the text colour, 1 bits the background colour.
    BYTE bits[2] = {0x80, 0x00};   // first pixel white (1), rest black (0)
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ om = SelectObject(mdc, mono);
    Canvas c(8, 1);
    SetTextColor(c.dc, RGB(0, 0, 255));
    SetBkColor(c.dc, RGB(255, 255, 0));
    BitBlt(c.dc, 0, 0, 8, 1, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(c.px(0, 0), RGB(255, 255, 0));
    EXPECT_EQ(c.px(1, 0), RGB(0, 0, 255));
    SelectObject(mdc, om);
    DeleteDC(mdc);
    DeleteObject(mono);
}

TEST(GuiGdi, ObjectsSelectionStockAndDeletion)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, old), pen);   // returns the previous one
    // Deleting an object still selected fails, as on the original platform, and it stays usable.
    SelectObject(dc, pen);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), (DWORD)OBJ_PEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));   // deselected: freed now
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));                // a stale handle is refused, not a crash
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), (DWORD)OBJ_BRUSH);
    LOGPEN lp;
    HPEN p2 = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    EXPECT_EQ(GetObject(p2, sizeof lp, &lp), (int)sizeof lp);
    EXPECT_EQ(lp.lopnStyle, (UINT)PS_DASH);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(p2);

    // A fresh memory DC holds a 1x1 monochrome bitmap, so its compatible bitmaps are monochrome.
    HBITMAP m = CreateCompatibleBitmap(dc, 4, 4);
    BITMAP bm;
    GetObject(m, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(m);
    DeleteDC(dc);

    // The screen depth is a setting: compatible bitmaps and device caps follow it.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    NXSetScreenBitsPerPixel(16);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    HBITMAP s16 = CreateCompatibleBitmap(screen, 4, 4);
    GetObject(s16, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 16);
    DeleteObject(s16);
    NXSetScreenBitsPerPixel(8);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    EXPECT_NE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    NXSetScreenBitsPerPixel(32);
    ReleaseDC(nullptr, screen);
}

TEST(GuiGdi, PalettesKeepEntriesAndFindNearest)
{
    struct { WORD ver, n; PALETTEENTRY e[4]; } lp{0x300, 4, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
    CPalette pal;
    ASSERT_TRUE(pal.CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp)));
    EXPECT_EQ(pal.GetEntryCount(), 4);
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(200, 30, 10)), 1u);
    EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(0, 0, 200)), 3u);
    PALETTEENTRY e[5] = {{9, 9, 9, 0}, {8, 8, 8, 0}, {7, 7, 7, 0}, {6, 6, 6, 0}, {5, 5, 5, 0}};
    EXPECT_EQ(pal.SetPaletteEntries(2, 5, e), 2u);   // only entries that exist
    PALETTEENTRY out[4];
    EXPECT_EQ(pal.GetPaletteEntries(0, 4, out), 4u);
    EXPECT_EQ(out[2].peRed, 9);
    Canvas c(4, 4);
    CDC* dc = CDC::FromHandle(c.dc);
    CPalette* old = dc->SelectPalette(&pal, FALSE);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(dc->RealizePalette(), 4u);
    dc->SetPixel(0, 0, PALETTEINDEX(1));
    EXPECT_EQ(dc->GetPixel(0, 0), kRed);
    dc->SelectPalette(old, FALSE);
    AfxDeleteTempObjects();
}

TEST(GuiGdi, FontHeightRulesAndMetrics)
{
    Canvas c(200, 60);
    // Negative height: character (em) height in pixels; positive: cell height.
    HFONT neg = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT pos = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    TEXTMETRIC tn, tp;
    HGDIOBJ old = SelectObject(c.dc, neg);
    ASSERT_TRUE(GetTextMetrics(c.dc, &tn));
    SIZE sn;
    GetTextExtentPoint32(c.dc, "Hello", 5, &sn);
    SelectObject(c.dc, pos);
    ASSERT_TRUE(GetTextMetrics(c.dc, &tp));
    SIZE sp;
    GetTextExtentPoint32(c.dc, "Hello", 5, &sp);
    EXPECT_EQ(tn.tmHeight - tn.tmInternalLeading, 20);
    EXPECT_GT(tn.tmHeight, 20);
    EXPECT_LE(tp.tmHeight, 20);
    EXPECT_GE(tp.tmHeight, 19);
    EXPECT_EQ(tp.tmHeight, tp.tmAscent + tp.tmDescent);
    EXPECT_GT(sn.cx, sp.cx);   // the larger font is wider
    EXPECT_EQ(sp.cy, tp.tmHeight);
    EXPECT_GT(tp.tmAveCharWidth, 0);

    // Bold is wider than regular; the face maps onto the Liberation families.
    HFONT bold = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(c.dc, bold);
    SIZE sb;
    GetTextExtentPoint32(c.dc, "Hello", 5, &sb);
    EXPECT_GT(sb.cx, sn.cx);
    char face[LF_FACESIZE];
    GetTextFace(c.dc, sizeof face, face);
    EXPECT_STREQ(face, "Arial");

    // Symbol face: Latin letters draw as Greek ones, unlike the same letters in Arial.
    HFONT sym = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
    SelectObject(c.dc, sym);
    SIZE sw;
    GetTextExtentPoint32(c.dc, "w", 1, &sw);
    SelectObject(c.dc, neg);
    SIZE aw;
    GetTextExtentPoint32(c.dc, "w", 1, &aw);
    EXPECT_NE(sw.cx, aw.cx);   // omega is not as wide as w

    SelectObject(c.dc, old);
    for (HFONT f : {neg, pos, bold, sym})
        DeleteObject(f);

    LOGFONT lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    CFont f;
    ASSERT_TRUE(f.CreateFontIndirect(&lf));
    LOGFONT back{};
    f.GetLogFont(&back);
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_STREQ(back.lfFaceName, "Times New Roman");
}

TEST(GuiGdi, TextAlignmentBackgroundAndDrawText)
{
    Canvas c(200, 80);
    HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(c.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    SIZE ext;
    GetTextExtentPoint32(c.dc, "Mm", 2, &ext);
    // Opaque background fills the whole text cell.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, RGB(0, 255, 0));
    TextOut(c.dc, 10, 5, "Mm", 2);
    EXPECT_EQ(c.px(10, 5), RGB(0, 255, 0));
    EXPECT_EQ(c.px(10 + ext.cx - 1, 5 + tm.tmHeight - 1), RGB(0, 255, 0));
    EXPECT_EQ(c.px(10 + ext.cx, 5), kWhite);
    EXPECT_EQ(c.px(10, 5 + tm.tmHeight), kWhite);
    // Right/bottom alignment puts the cell to the left of and above the point.
    SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
    TextOut(c.dc, 150, 70, "Mm", 2);
    EXPECT_EQ(c.px(149, 69), RGB(0, 255, 0));
    EXPECT_EQ(c.px(150 - ext.cx, 70 - tm.tmHeight), RGB(0, 255, 0));
    EXPECT_EQ(c.px(150, 69), kWhite);
    EXPECT_EQ(c.px(149, 70), kWhite);
    SetTextAlign(c.dc, TA_LEFT | TA_TOP);

    // DrawText: CALCRECT measures, centring splits the slack, single-line VCENTER.
    RECT r{0, 0, 0, 0};
    int h = DrawText(c.dc, "Mm", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r.right, ext.cx);
    EXPECT_EQ(r.bottom, tm.tmHeight);
    RECT two{0, 0, 0, 0};
    EXPECT_EQ(DrawText(c.dc, "a\nb", -1, &two, DT_CALCRECT), 2 * tm.tmHeight);
    RECT wrap{0, 0, ext.cx + 5, 0};
    EXPECT_EQ(DrawText(c.dc, "Mm Mm Mm", -1, &wrap, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
    RECT amp{0, 0, 0, 0};
    DrawText(c.dc, "&Mm", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(amp.right, ext.cx);   // the prefix marker takes no room

    Canvas d(100, 40);
    SelectObject(d.dc, f);
    SetBkMode(d.dc, TRANSPARENT);
    SetTextColor(d.dc, kBlack);
    RECT box{0, 0, 100, 40};
    DrawText(d.dc, "Mm", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int minX = 100, maxX = -1, minY = 40, maxY = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (d.px(x, y) == kBlack) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 50, 3);
    EXPECT_GT(minY, 5);
    EXPECT_LT(maxY, 35);
    SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GuiGdi, WindowDcDrawsOutsidePaintAndXorRubberBandRestores)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH));
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, cls, "band", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
    NXPumpMessages(20);
    int ww, wh;
    std::vector<DWORD> before = NXGrabWindow(w.m_hWnd, &ww, &wh);
    ASSERT_EQ(before[0], 0u);   // erased with the class brush
    for (int pass = 0; pass < 2; ++pass) {
        CClientDC dc(&w);
        dc.SetROP2(R2_NOT);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(5, 5, 30, 20);
        NXPumpMessages(5);
        std::vector<DWORD> now = NXGrabWindow(w.m_hWnd);
        if (pass == 0) {
            EXPECT_EQ(now[5 * 60 + 5], 0xFFFFFFu);
            EXPECT_EQ(now[10 * 60 + 10], 0u);
        } else {
            EXPECT_EQ(now, before);
        }
    }
    w.DestroyWindow();
}

TEST(GuiGdi, BlitsBetweenTwoWindowsAndTextOnPaletteSurfaces)
{
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, cls, "a", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr));
    ASSERT_TRUE(b.CreateEx(0, cls, "b", WS_POPUP | WS_VISIBLE, 30, 0, 20, 20, nullptr, nullptr));
    NXPumpMessages(10);
    {
        CClientDC da(&a), db(&b);
        da.FillSolidRect(0, 0, 20, 20, kRed);
        // Copy, and copy with scaling, from one window's DC to another's.
        EXPECT_TRUE(db.BitBlt(0, 0, 5, 5, &da, 0, 0, SRCCOPY));
        EXPECT_TRUE(db.StretchBlt(10, 10, 10, 10, &da, 0, 0, 5, 5, SRCCOPY));
    }
    std::vector<DWORD> img = NXGrabWindow(b.m_hWnd);
    ASSERT_EQ(img.size(), 400u);
    EXPECT_EQ(img[2 * 20 + 2], 0xFF0000u);
    EXPECT_EQ(img[7 * 20 + 7], 0xFFFFFFu);
    EXPECT_EQ(img[15 * 20 + 15], 0xFF0000u);
    a.DestroyWindow();
    b.DestroyWindow();

    // Text on an 8-bit surface writes the colour table index nearest to the text colour.
    struct { BITMAPINFOHEADER h; RGBQUAD c[256]; } b8{};
    b8.h.biSize = sizeof(BITMAPINFOHEADER);
    b8.h.biWidth = 64;
    b8.h.biHeight = -24;
    b8.h.biPlanes = 1;
    b8.h.biBitCount = 8;
    b8.c[0] = RGBQUAD{0, 0, 0, 0};
    b8.c[5] = RGBQUAD{250, 250, 250, 0};
    for (int i = 6; i < 256; ++i)
        b8.c[i] = RGBQUAD{0, 0, 40, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&b8), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    HFONT f = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ of = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 2, 2, "WM", 2);
    int white = 0, other = 0;
    auto* p = static_cast<uint8_t*>(bits);
    for (int i = 0; i < 64 * 24; ++i) {
        if (p[i] == 5)
            ++white;
        else if (p[i] != 0)
            ++other;
    }
    EXPECT_GT(white, 30);
    EXPECT_EQ(other, 0);
    SelectObject(dc, of);
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(GuiGdi, PackedDibsBecomeDisplayBitmapsAndMalformedOnesAreRefused)
{
    // 3x2 4-bit bottom-up: bottom row indices 1,2,3; top row 0,0,1.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[4];
        uint8_t px[8];
    } dib{};
    dib.h.biSize = sizeof(BITMAPINFOHEADER);
    dib.h.biWidth = 3;
    dib.h.biHeight = 2;
    dib.h.biPlanes = 1;
    dib.h.biBitCount = 4;
    dib.h.biClrUsed = 4;
    dib.c[0] = RGBQUAD{0, 0, 0, 0};
    dib.c[1] = RGBQUAD{0, 0, 255, 0};
    dib.c[2] = RGBQUAD{0, 255, 0, 0};
    dib.c[3] = RGBQUAD{255, 0, 0, 0};
    dib.px[0] = 0x12;
    dib.px[1] = 0x30;
    dib.px[4] = 0x00;
    dib.px[5] = 0x10;
    HBITMAP b = NXCreateBitmapFromPackedDIB(&dib, sizeof dib);
    ASSERT_NE(b, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);

    // Truncated pixels, too many colours, bad depth, absurd sizes.
    EXPECT_EQ(NXCreateBitmapFromPackedDIB(&dib, sizeof dib - 5), nullptr);
    auto bad = dib;
    bad.h.biClrUsed = 17;
    EXPECT_EQ(NXCreateBitmapFromPackedDIB(&bad, sizeof bad), nullptr);
    bad = dib;
    bad.h.biBitCount = 7;
    EXPECT_EQ(NXCreateBitmapFromPackedDIB(&bad, sizeof bad), nullptr);
    bad = dib;
    bad.h.biWidth = 0x7FFFFFFF;
    EXPECT_EQ(NXCreateBitmapFromPackedDIB(&bad, sizeof bad), nullptr);
    bad = dib;
    bad.h.biSize = 0xFFFFFFF0;
    EXPECT_EQ(NXCreateBitmapFromPackedDIB(&bad, sizeof bad), nullptr);
    EXPECT_EQ(NXCreateBitmapFromPackedDIB(&dib, 10), nullptr);
    EXPECT_EQ(LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(65000)), nullptr);
}

TEST(GuiGdi, OriginsTranslateLogicalCoordinates)
{
    Canvas c(30, 30);
    SetViewportOrgEx(c.dc, 10, 10, nullptr);
    SetWindowOrgEx(c.dc, 5, 0, nullptr);
    SetPixel(c.dc, 0, 0, kRed);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_EQ(c.px(5, 10), kRed);
    int saved = SaveDC(c.dc);
    SetViewportOrgEx(c.dc, 3, 3, nullptr);
    POINT p{1, 1};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 4);
    RestoreDC(c.dc, saved);
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(org.x, 0);
    EXPECT_EQ(SetMapMode(c.dc, MM_LOMETRIC), 0);   // the metric modes are not offered
    EXPECT_EQ(SetMapMode(c.dc, MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(SetMapMode(c.dc, MM_TEXT), MM_ANISOTROPIC);
}

TEST(GuiGdi, FrameworkRectangleHelpers)
{
    Canvas c(20, 20);
    CDC* dc = CDC::FromHandle(c.dc);
    dc->Draw3dRect(2, 2, 10, 8, kRed, RGB(0, 0, 255));
    EXPECT_EQ(c.px(2, 2), kRed);                 // top-left edges
    EXPECT_EQ(c.px(2, 8), kRed);
    EXPECT_EQ(c.px(11, 2), RGB(0, 0, 255));      // right edge (drawn with a negative width)
    EXPECT_EQ(c.px(5, 9), RGB(0, 0, 255));       // bottom edge
    EXPECT_EQ(c.px(5, 5), kWhite);
    dc->FillSolidRect(CRect(0, 15, 4, 17), RGB(1, 2, 3));
    EXPECT_EQ(c.px(3, 16), RGB(1, 2, 3));
    EXPECT_EQ(c.px(4, 16), kWhite);
    CBrush b(RGB(9, 9, 9));
    CRect fr(10, 12, 15, 18);
    dc->FrameRect(&fr, &b);
    EXPECT_EQ(c.px(10, 12), RGB(9, 9, 9));
    EXPECT_EQ(c.px(14, 17), RGB(9, 9, 9));
    EXPECT_EQ(c.px(12, 14), kWhite);
    dc->InvertRect(CRect(0, 0, 1, 1));
    EXPECT_EQ(c.px(0, 0), kBlack);
    AfxDeleteTempObjects();
}

// A line of text drawn again (its painted coverage kept) writes the same pixels as the
// first time wherever it lands: moved, in another colour, half outside a clip region;
// and the same text in another font is not taken for it.
TEST(GuiGdi, TextDrawnAgainLandsPixelForPixel)
{
    auto draw = [](MemoryCanvas& c, int x, int y, int height, COLORREF colour, HRGN clip, BYTE underline = 0) {
        HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, underline, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Arial");
        HGDIOBJ old = SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, colour);
        SelectClipRgn(c.dc, clip);
        TextOut(c.dc, x, y, "Sinus Medii", 11);
        SelectClipRgn(c.dc, nullptr);
        SelectObject(c.dc, old);
        DeleteObject(font);
    };
    // Text pixels of a canvas, as offsets from (x, y).
    auto ink = [](const MemoryCanvas& c, int x, int y) {
        std::vector<std::pair<int, int>> out;
        for (int row = 0; row < c.h; ++row)
            for (int col = 0; col < c.w; ++col)
                if (c.px(col, row) != RGB(255, 255, 255))
                    out.push_back({col - x, row - y});
        return out;
    };
    MemoryCanvas first(200, 60), moved(200, 60), clipped(200, 60), underlined(200, 60);
    draw(first, 10, 10, -13, RGB(0, 0, 0), nullptr);
    const auto shape = ink(first, 10, 10);
    ASSERT_GT(shape.size(), 50u);
    draw(moved, 37, 23, -13, RGB(200, 0, 0), nullptr);
    EXPECT_EQ(shape, ink(moved, 37, 23));
    EXPECT_EQ(RGB(200, 0, 0), moved.px(37 + shape[0].first, 23 + shape[0].second));
    // Clipped to the columns left of 60: exactly the first drawing's pixels there.
    HRGN left = CreateRectRgn(0, 0, 60, 60);
    draw(clipped, 10, 10, -13, RGB(0, 0, 0), left);
    DeleteObject(left);
    std::vector<std::pair<int, int>> leftPart;
    for (const auto& p : shape)
        if (10 + p.first < 60)
            leftPart.push_back(p);
    EXPECT_EQ(leftPart, ink(clipped, 10, 10));
    // The same text underlined (a box of the same size) is its own line.
    draw(underlined, 10, 10, -13, RGB(0, 0, 0), nullptr, 1);
    EXPECT_GT(ink(underlined, 10, 10).size(), shape.size());
}

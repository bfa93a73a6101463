// Pixel rules of the drawing calls the panels and printed pages lean on: mask raster
// operations, inverting blits and focus rectangles, rotated text, point-size fonts,
// inside-frame and dotted pens of every width, arcs and device capabilities.
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Runs GDI calls against small in-memory canvases and compares the resulting pixels, or the values
// read back, with figures worked out by hand. Many cases follow one path: make a MemoryCanvas,
// select objects into its DC, draw, then probe with px, take a snapshot or measure the drawn area
// through inkBox. The probes count on a new canvas being white, so whatever differs from white was
// drawn. Objects selected into a DC are generally swapped out before they are deleted, because GDI
// does not free an object that is still selected.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// The extremes at the start let the first pixel found replace all four sides. A box that saw no
// pixel keeps right at -1, which is what empty() tests. As the sides are inclusive, right - left
// is one less than the width in pixels.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;   // inclusive
    bool empty() const { return right < 0; }
};

// Scans the whole canvas and widens the box for each pixel that is not exactly the background, so
// a faint antialiased edge counts as ink too.
Box inkBox(const MemoryCanvas& c, COLORREF background = kWhite)
{
    Box b;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.px(x, y) != background) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

} // namespace

TEST(GuiGdiRules, MaskRasterOperationsPaintTheBrushWhereTheMaskIsWhiteOrBlack)
{
    // A 4 x 1 monochrome mask: white, black, white, black.
    const BYTE bits[2] = {0xA0, 0x00};
    // 0xA0 is 1010 0000, so the four pixels read 1, 0, 1, 0. The second byte pads the row to the
    // 16 bits CreateBitmap expects.
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, bits);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ om = SelectObject(mdc, mask);
    struct Case {
        DWORD rop;
        COLORREF expect[4];
    };
    // The target is filled blue and the brush is red, so red marks a pixel the brush painted and
    // blue one the operation kept.
    const Case cases[] = {
        {0xE20746, {kRed, kBlue, kRed, kBlue}},   // brush where the mask is white
        {0xB8074A, {kBlue, kRed, kBlue, kRed}},   // brush where the mask is black
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rop);
        MemoryCanvas c(4, 1);
        RECT all{0, 0, 4, 1};
        HBRUSH blue = CreateSolidBrush(kBlue), red = CreateSolidBrush(kRed);
        FillRect(c.dc, &all, blue);
        HGDIOBJ ob = SelectObject(c.dc, red);
        // A monochrome source takes the target DC's colours: 0 bits become the text colour, 1 bits
        // the background colour. Black and white turn the mask into all zeros or all ones, which
        // the raster operation needs to choose cleanly between brush and target.
        SetTextColor(c.dc, kBlack);
        SetBkColor(c.dc, kWhite);
        ASSERT_TRUE(BitBlt(c.dc, 0, 0, 4, 1, mdc, 0, 0, k.rop));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.px(x, 0), k.expect[x]) << "x=" << x;
        SelectObject(c.dc, ob);
        DeleteObject(blue);
        DeleteObject(red);
    }
    SelectObject(mdc, om);
    DeleteDC(mdc);
    DeleteObject(mask);
}

TEST(GuiGdiRules, InvertingCallsUndoThemselves)
{
    MemoryCanvas c(20, 20);
    RECT r{2, 2, 12, 10};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(c.dc, &r, red);
    const std::vector<uint32_t> before = c.snapshot();
    // PatBlt DSTINVERT: every pixel of the box inverted, nothing outside.
    PatBlt(c.dc, 0, 0, 10, 5, DSTINVERT);
    // White inverts to black and red to cyan. The box covers x 0 to 9, so x = 10 is the first
    // pixel that must stay as it was.
    EXPECT_EQ(c.px(0, 0), kBlack);
    EXPECT_EQ(c.px(3, 3), RGB(0, 255, 255));
    EXPECT_EQ(c.px(10, 0), kWhite);
    PatBlt(c.dc, 0, 0, 10, 5, DSTINVERT);
    EXPECT_EQ(c.snapshot(), before);
    // DrawFocusRect: a dotted outline on every other pixel; the second call erases it.
    RECT f{4, 4, 16, 14};
    DrawFocusRect(c.dc, &f);
    EXPECT_NE(c.snapshot(), before);
    EXPECT_EQ(c.px(5, 5), RGB(255, 0, 0));    // the inside is left alone
    // The outline's top row runs from x = 4 to 15, 12 pixels, of which every other one changes: 6.
    // The index is y * width + x on a canvas 20 wide.
    int changedTopRow = 0;
    for (int x = 4; x < 16; ++x)
        changedTopRow += c.bits[4 * 20 + x] != before[4 * 20 + x];
    EXPECT_EQ(changedTopRow, 6);              // dots one pixel apart
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.snapshot(), before);
    DeleteObject(red);
}

TEST(GuiGdiRules, EscapementNineHundredReadsUpward)
{
    MemoryCanvas flat(120, 120), up(120, 120);
    // A negative height asks for the character height, without the internal leading. The two fonts
    // differ only in escapement and orientation, given in tenths of a degree: 900 is a quarter
    // turn counterclockwise.
    HFONT f0 = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT f9 = CreateFont(-16, 0, 900, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(flat.dc, f0);
    SelectObject(up.dc, f9);
    SetBkMode(flat.dc, TRANSPARENT);
    SetBkMode(up.dc, TRANSPARENT);
    TextOut(flat.dc, 20, 60, "Declination", 11);
    TextOut(up.dc, 60, 100, "Declination", 11);
    const Box a = inkBox(flat), b = inkBox(up);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The rotated line is as long upward as the flat one is wide, and lies above and to
    // the right of its reference point (the cell's top-left turned to its bottom-left).
    EXPECT_NEAR(b.bottom - b.top, a.right - a.left, 2);
    EXPECT_NEAR(b.right - b.left, a.bottom - a.top, 3);
    EXPECT_LE(b.bottom, 100);
    EXPECT_GE(b.left, 60);
    SelectObject(flat.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(up.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f0);
    DeleteObject(f9);
}

TEST(GuiGdiRules, PointFontsAreTenthsOfAPointAtNinetySixDotsPerInch)
{
    struct Case {
        int tenths;
        LONG height;
    };
    // Height is points * 96 / 72, rounded and negated: 100 tenths are 10 points, 13.33 pixels, so
    // -13; 80 tenths give 10.67, so -11.
    const Case cases[] = {{80, -11}, {100, -13}, {120, -16}, {240, -32}};
    for (const Case& k : cases) {
        CFont f;
        ASSERT_TRUE(f.CreatePointFont(k.tenths, "Arial"));
        LOGFONT lf{};
        f.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, k.height) << k.tenths;
        EXPECT_STREQ(lf.lfFaceName, "Arial");
    }
}

TEST(GuiGdiRules, InsideFramePensStayInsideAndThickDotsDrawSolid)
{
    for (int width = 1; width <= 12; ++width) {
        SCOPED_TRACE(width);
        MemoryCanvas c(60, 60);
        HPEN pen = CreatePen(PS_INSIDEFRAME, width, kRed);
        HGDIOBJ op = SelectObject(c.dc, pen);
        // With no fill, the white pixel just past the pen shows where the outline stops.
        HGDIOBJ ob = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        Rectangle(c.dc, 10, 10, 50, 50);
        const Box b = inkBox(c);
        // Rectangle leaves out its right and bottom edges, so the outline ends at 49. A wider pen
        // must grow inward only: at width 3 the left side covers x 10 to 12 and x = 13 is white.
        EXPECT_EQ(b.left, 10);
        EXPECT_EQ(b.top, 10);
        EXPECT_EQ(b.right, 49);
        EXPECT_EQ(b.bottom, 49);
        EXPECT_EQ(c.px(10 + width - 1, 30), kRed);
        EXPECT_EQ(c.px(10 + width, 30), kWhite);
        SelectObject(c.dc, op);
        SelectObject(c.dc, ob);
        DeleteObject(pen);

        // A dotted pen: one-pixel dots at width 1, a solid band of the pen's width above.
        MemoryCanvas d(60, 30);
        HPEN dot = CreatePen(PS_DOT, width, kBlack);
        SelectObject(d.dc, dot);
        MoveToEx(d.dc, 5, 15, nullptr);
        LineTo(d.dc, 55, 15);
        // across counts the rows with ink in either of two neighbouring columns, so that a gap
        // between one-pixel dots is not taken for a missing line. along counts the black pixels in
        // 40 columns of the line's row, away from both ends.
        int across = 0, along = 0;
        for (int y = 0; y < 30; ++y)
            across += d.px(30, y) == kBlack || d.px(31, y) == kBlack;
        for (int x = 10; x < 50; ++x)
            along += d.px(x, 15) == kBlack;
        if (width == 1) {
            EXPECT_EQ(across, 1);
            EXPECT_GT(along, 10);
            EXPECT_LT(along, 30);
        } else {
            EXPECT_NEAR(across, width, 1);
            EXPECT_EQ(along, 40);
        }
        SelectObject(d.dc, GetStockObject(BLACK_PEN));
        DeleteObject(dot);
    }
}

TEST(GuiGdiRules, ArcsRunFromStartToEndInTheArcDirection)
{
    struct Case {
        const char* name;
        int direction;
        // These points need not lie on the curve: the arc begins and ends where the rays from the
        // centre through them cross it. Start on end gives the whole ellipse.
        POINT start, end;
        bool topRight, topLeft, bottomLeft, bottomRight;
    };
    // Box (10,10)-(51,51): centre (30,30); quarters probed at 45 degrees.
    const Case cases[] = {
        {"right to top", AD_COUNTERCLOCKWISE, {60, 30}, {30, 0}, true, false, false, false},
        {"top to right", AD_COUNTERCLOCKWISE, {30, 0}, {60, 30}, false, true, true, true},
        {"left to right", AD_COUNTERCLOCKWISE, {0, 30}, {60, 30}, false, false, true, true},
        {"right to top, clockwise", AD_CLOCKWISE, {60, 30}, {30, 0}, false, true, true, true},
        {"top to right, clockwise", AD_CLOCKWISE, {30, 0}, {60, 30}, true, false, false, false},
        {"left to right, clockwise", AD_CLOCKWISE, {0, 30}, {60, 30}, true, true, false, false},
        {"start on end, clockwise", AD_CLOCKWISE, {60, 30}, {60, 30}, true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (bool pie : {false, true}) {
            SCOPED_TRACE(pie ? "Pie" : "Arc");
            MemoryCanvas c(62, 62);
            // The call returns the previous direction, which on a new canvas is the
            // counterclockwise default.
            EXPECT_EQ(SetArcDirection(c.dc, k.direction), AD_COUNTERCLOCKWISE);
            EXPECT_EQ(GetArcDirection(c.dc), k.direction);
            SelectObject(c.dc, GetStockObject(NULL_BRUSH));
            // Pie also draws the two radii. They run level or upright from the centre, at least 12
            // pixels from each probed area, so the same expectations serve both shapes.
            if (pie)
                Pie(c.dc, 10, 10, 51, 51, k.start.x, k.start.y, k.end.x, k.end.y);
            else
                Arc(c.dc, 10, 10, 51, 51, k.start.x, k.start.y, k.end.x, k.end.y);
            // The 5 x 5 search allows for rounding in how the curve is rasterised.
            auto inkNear = [&](int x, int y) {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (c.px(x + dx, y + dy) == kBlack)
                            return true;
                return false;
            };
            // Points of the circle of radius 20 at 45, 135, 225 and 315 degrees.
            EXPECT_EQ(inkNear(44, 16), k.topRight);
            EXPECT_EQ(inkNear(16, 16), k.topLeft);
            EXPECT_EQ(inkNear(16, 44), k.bottomLeft);
            EXPECT_EQ(inkNear(44, 44), k.bottomRight);
        }
    }
}

TEST(GuiGdiRules, ArcDirectionIsSavedWithTheDcAndRefusesOtherValues)
{
    MemoryCanvas c(8, 8);
    EXPECT_EQ(GetArcDirection(c.dc), AD_COUNTERCLOCKWISE);
    // A refused value returns 0, which is neither direction, and leaves the current one in force.
    EXPECT_EQ(SetArcDirection(c.dc, 3), 0);
    EXPECT_EQ(GetArcDirection(c.dc), AD_COUNTERCLOCKWISE);
    const int saved = SaveDC(c.dc);
    SetArcDirection(c.dc, AD_CLOCKWISE);
    RestoreDC(c.dc, saved);
    EXPECT_EQ(GetArcDirection(c.dc), AD_COUNTERCLOCKWISE);
}

TEST(GuiGdiRules, DeviceCapsOfMemoryAndScreenDcs)
{
    MemoryCanvas c(33, 17);
    EXPECT_EQ(GetDeviceCaps(c.dc, HORZRES), 33);
    EXPECT_EQ(GetDeviceCaps(c.dc, VERTRES), 17);
    EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(c.dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, TECHNOLOGY), DT_RASDISPLAY);
    const int caps = GetDeviceCaps(c.dc, RASTERCAPS);
    EXPECT_TRUE(caps & RC_BITBLT);
    EXPECT_TRUE(caps & RC_STRETCHBLT);
    EXPECT_FALSE(caps & RC_PALETTE);
    HDC screen = GetDC(nullptr);
    // The screen's depth is compared with the platform layer's own figure, not a fixed number like
    // the canvas's 32.
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), NXGetScreenBitsPerPixel());
    ReleaseDC(nullptr, screen);
}

namespace {

// The one-pixel checkerboard: rows alternately 0x5555 and 0xAAAA.
HBITMAP checkerBitmap()
{
    // Each row takes a WORD because rows are padded to 16 bits, though only 8 pixels are used.
    // Both bytes of a row are equal, so byte order does not matter. The caller owns the bitmap
    // returned.
    WORD rows[8];
    for (int i = 0; i < 8; ++i)
        rows[i] = (i & 1) ? 0xAAAA : 0x5555;
    return CreateBitmap(8, 8, 1, 1, rows);
}

} // namespace

TEST(GuiGdiRules, MonochromePatternBrushTakesTheTextAndBackgroundColours)
{
    MemoryCanvas c(20, 20);
    HBITMAP bmp = checkerBitmap();
    HBRUSH checker = CreatePatternBrush(bmp);
    ASSERT_NE(checker, nullptr);
    DeleteObject(bmp);   // the brush keeps its own copy
    // The colours are set after the brush is made, so the pixels below show that they are looked
    // up when painting.
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    RECT r{0, 0, 20, 20};
    FillRect(c.dc, &r, checker);
    // Bit 0 of a row is its byte's top bit: 0x55 starts with a 0 (text colour).
    EXPECT_EQ(c.px(0, 0), kRed);
    EXPECT_EQ(c.px(1, 0), kBlue);
    // Odd rows are 0xAA, 1010 1010, so they start with the background colour.
    EXPECT_EQ(c.px(0, 1), kBlue);
    EXPECT_EQ(c.px(1, 1), kRed);
    EXPECT_EQ(c.px(9, 0), kBlue);   // tiled every 8 pixels
    EXPECT_EQ(c.px(8, 8), kRed);
    // The brush origin shifts the tiling.
    SetBrushOrgEx(c.dc, 1, 0, nullptr);
    FillRect(c.dc, &r, checker);
    // With the origin at x = 1, pixel 0 shows column 7 of the pattern, the last bit of 0x55: a 1,
    // so blue.
    EXPECT_EQ(c.px(0, 0), kBlue);
    SetBrushOrgEx(c.dc, 0, 0, nullptr);
    // Painted through a mask: the checkerboard where the mask is white, the target kept elsewhere.
    const BYTE maskBits[2] = {0xF0, 0x00};   // 4 white pixels, then black
    HBITMAP mask = CreateBitmap(8, 1, 1, 1, maskBits);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ om = SelectObject(mdc, mask);
    MemoryCanvas t(8, 1);
    HGDIOBJ ob = SelectObject(t.dc, checker);
    // These two colours do double duty: they expand the mask to black and white and also colour
    // the checkerboard.
    SetTextColor(t.dc, kBlack);
    SetBkColor(t.dc, kWhite);
    BitBlt(t.dc, 0, 0, 8, 1, mdc, 0, 0, 0xE20746);
    EXPECT_EQ(t.px(0, 0), kBlack);
    EXPECT_EQ(t.px(1, 0), kWhite);
    EXPECT_EQ(t.px(2, 0), kBlack);
    EXPECT_EQ(t.px(4, 0), kWhite);   // mask black: target white kept
    EXPECT_EQ(t.px(6, 0), kWhite);
    // PatBlt copies the pattern.
    PatBlt(t.dc, 0, 0, 8, 1, PATCOPY);
    // Without the mask the pattern reaches x = 4 as well, whose bit in 0101 0101 is 0, so the
    // white kept before turns black.
    EXPECT_EQ(t.px(4, 0), kBlack);
    EXPECT_EQ(t.px(5, 0), kWhite);
    SelectObject(t.dc, ob);
    SelectObject(mdc, om);
    DeleteDC(mdc);
    DeleteObject(mask);
    DeleteObject(checker);
}

TEST(GuiGdiRules, BitmapPatternBrushTilesItsColours)
{
    // A 2 x 2 colour bitmap: red, blue / blue, white.
    MemoryCanvas src(2, 2);
    SetPixel(src.dc, 0, 0, kRed);
    SetPixel(src.dc, 1, 0, kBlue);
    SetPixel(src.dc, 0, 1, kBlue);
    // Pixel (1,1) was left unset and counts on the canvas's white. The bitmap is filled through a
    // DC of its own and taken out of it again before a brush is made from it.
    HBITMAP bmp = CreateCompatibleBitmap(src.dc, 2, 2);
    HDC bdc = CreateCompatibleDC(nullptr);
    HGDIOBJ obmp = SelectObject(bdc, bmp);
    BitBlt(bdc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY);
    SelectObject(bdc, obmp);
    DeleteDC(bdc);
    CBitmap wrap;
    // Attach hands the bitmap to the wrapper, whose destructor deletes it, so there is no
    // DeleteObject here.
    wrap.Attach(bmp);
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&wrap));
    MemoryCanvas c(6, 4);
    RECT r{0, 0, 6, 4};
    FillRect(c.dc, &r, brush);
    const COLORREF expect[2][2] = {{kRed, kBlue}, {kBlue, kWhite}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(c.px(x, y), expect[y % 2][x % 2]) << x << "," << y;
    // Shapes fill with it too.
    MemoryCanvas s(6, 4);
    CDC* dc = CDC::FromHandle(s.dc);
    dc->SelectObject(&brush);
    dc->SelectStockObject(NULL_PEN);
    dc->Rectangle(0, 0, 5, 5);
    // (2,2) falls on pattern pixel (0,0) and (3,2) on (1,0), as both repeat every 2 pixels.
    EXPECT_EQ(s.px(2, 2), kRed);
    EXPECT_EQ(s.px(3, 2), kBlue);
    dc->SelectStockObject(WHITE_BRUSH);
}

TEST(GuiGdiRules, DisabledTextIsEmbossedInTheButtonColours)
{
    MemoryCanvas c(80, 30);
    RECT all{0, 0, 80, 30};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(c.dc, &all, face);
    // Red is none of the colours expected, so any red pixel would mean the DC's own text colour
    // had been used.
    SetTextColor(c.dc, kRed);
    SetBkMode(c.dc, OPAQUE);
    CDC* dc = CDC::FromHandle(c.dc);
    ASSERT_TRUE(dc->DrawState(CPoint(5, 5), CSize(0, 0), "INTEGRATOR", DST_TEXT | DSS_DISABLED, FALSE));
    int shadow = 0, highlight = 0, red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF p = c.px(x, y);
            shadow += p == GetSysColor(COLOR_BTNSHADOW);
            highlight += p == GetSysColor(COLOR_BTNHIGHLIGHT);
            red += p == kRed;
        }
    EXPECT_GT(shadow, 20);
    EXPECT_GT(highlight, 5);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(GetTextColor(c.dc), kRed);     // the DC's state is left as it was
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_FALSE(DrawState(c.dc, nullptr, nullptr, 0, 0, 0, 0, 0, 0, DST_BITMAP));
    DeleteObject(face);
}

TEST(GuiGdiRules, PointFontsFollowTheMappingOfTheirDc)
{
    MemoryCanvas c(100, 100);
    // The mode comes first because the fixed mapping modes ignore changes to the extents.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1000, 1000, nullptr);
    SetViewportExtEx(c.dc, 100, 100, nullptr);
    CFont f;
    ASSERT_TRUE(f.CreatePointFont(100, "Arial", CDC::FromHandle(c.dc)));
    LOGFONT lf{};
    f.GetLogFont(&lf);
    // Ten logical units make one pixel here. The 13.33 pixels of 10 points are rounded before
    // scaling, hence -130 and not -133.
    EXPECT_EQ(lf.lfHeight, -130);   // 13 pixels are 130 logical units
}

TEST(GuiGdiRules, WaitAndHelpCursorsAreTheirOwn)
{
    // The handles are compared directly. Predefined cursors are shared, so they are not destroyed
    // afterwards.
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR help = LoadCursor(nullptr, IDC_HELP);
    EXPECT_NE(wait, arrow);
    EXPECT_NE(help, arrow);
    EXPECT_NE(help, wait);
}

// The astronomical symbols of the printed chart.
#include "legend/astrosymbol.h"
#include "tests/legend/canvas_fixture.h"
#include <gtest/gtest.h>

// Draws the symbols on small paper canvases and checks single pixels, the amount of ink or the
// measured extents. Each call gives a centre, a colour, a size and a symbol code. Here every code
// is drawn twice: on a fresh canvas, to see whether it leaves ink, and on one shared canvas whose
// pen, brush, font, text colour and background mode must be unchanged after the whole run.
TEST(AstroSymbol, EveryCodeLeavesTheDeviceContextAsItWas)
{
    PaperCanvas paper(200, 200);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green;
    green.CreateSolidBrush(RGB(0, 255, 0));
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    paper.dc->SelectObject(&red);
    paper.dc->SelectObject(&green);
    paper.dc->SelectObject(&font);
    paper.dc->SetTextColor(RGB(1, 2, 3));
    paper.dc->SetBkMode(OPAQUE);
    const HDC h = paper.dc->m_hDC;
    const HGDIOBJ pen = GetCurrentObject(h, OBJ_PEN), brush = GetCurrentObject(h, OBJ_BRUSH),
                  f = GetCurrentObject(h, OBJ_FONT);
    const POINT c{100, 100};
    int drawn = 0;
    // The range passes both ends and the gaps of the known codes, so unknown ones are tried too:
    // they also return 1 but draw nothing.
    for (int code = -2; code <= 72; ++code) {
        PaperCanvas one(200, 200);
        EXPECT_EQ(DrawAstroSymbol(one.dc, &c, RGB(0, 0, 0), 91, code, 1.0), 1);
        DrawAstroSymbol(paper.dc, &c, RGB(0, 0, 0), 91, code, 1.0);
        const bool known = (code >= 0 && code <= 6) || (code >= 10 && code <= 21) || code == 30 || code == 40 ||
                           (code >= 50 && code <= 64) || code == 70;
        if (known) {
            EXPECT_GT(one.InkCount(), 0) << code;
            ++drawn;
        } else {
            EXPECT_EQ(one.InkCount(), 0) << code;
        }
    }
    // Codes 0 to 6, 10 to 21, 30 and 40, 50 to 64, and 70 make 37.
    EXPECT_EQ(drawn, 7 + 12 + 2 + 15 + 1);
    EXPECT_EQ(GetCurrentObject(h, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(h, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(h, OBJ_FONT), f);
    EXPECT_EQ(paper.dc->GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(paper.dc->GetBkMode(), OPAQUE);
}

TEST(AstroSymbol, ExtentsByCode)
{
    const struct {
        int code, x, y;
    } cases[] = {{0, 60, 60},   {10, 56, 66}, {12, 60, 80}, {13, 70, 66}, {16, 60, 64}, {20, 70, 70},
                 {50, 50, 50},  {55, 60, 34}, {56, 56, 34}, {70, 53, 80}, {99, 60, 60}, {58, 60, 60}};
    for (const auto& c : cases) {
        // Starting at -1 shows up an extent that was never written.
        int e[2] = {-1, -1};
        const POINT p{0, 0};
        // Without a device context the call only measures. At size 80 an unknown code such as 99
        // gives 60 by 60.
        DrawAstroSymbol(nullptr, &p, 0, 80, c.code, 1.0, e);
        EXPECT_EQ(e[0], c.x) << c.code;
        EXPECT_EQ(e[1], c.y) << c.code;
    }
}

TEST(AstroSymbol, SmallGlyphsOnWholeUnits)
{
    // The spacecraft at size 8 (unit 1): top at (0, -5), fins down to y = 3.
    PaperCanvas ship(20, 20);
    const POINT c{10, 10};
    DrawAstroSymbol(ship.dc, &c, RGB(0, 0, 0), 8, 70, 1.0);
    // With the centre at (10, 10) and y growing downwards, the top (0, -5) falls on (10, 5) and
    // the fins end at row 13; the rows just beyond, 4 and 14, stay blank.
    EXPECT_TRUE(ship.Black(10, 5));
    EXPECT_FALSE(ship.Black(10, 4));
    EXPECT_TRUE(ship.Black(8, 13));
    EXPECT_FALSE(ship.Black(10, 14));
    // Mars at size 8: the arrow's shaft runs from (1, 0) to (3, -2).
    PaperCanvas mars(20, 20);
    DrawAstroSymbol(mars.dc, &c, RGB(0, 0, 0), 8, 13, 1.0);
    // The shaft's end (3, -2), counted from the centre (10, 10).
    EXPECT_TRUE(mars.Black(13, 8));
    // Star discs below size 2 are a single pixel.
    PaperCanvas dot(20, 20);
    DrawAstroSymbol(dot.dc, &c, RGB(0, 0, 0), 1, 0, 1.0);
    EXPECT_EQ(dot.InkCount(), 1);
    EXPECT_TRUE(dot.Black(10, 10));
    // A variable star: the disc of code 0 inside the ring of code 2.
    PaperCanvas variable(40, 40);
    const POINT v{20, 20};
    DrawAstroSymbol(variable.dc, &v, RGB(0, 0, 0), 10, 0, 1.0);
    DrawAstroSymbol(variable.dc, &v, RGB(0, 0, 0), 30, 2, 1.0);
    EXPECT_TRUE(variable.Black(20, 20));
    // The disc of size 10 reaches 5 pixels from the centre and the ring of size 30 lies at 15, so
    // 10 pixels out the paper shows. The ring is drawn last and must leave its inside unfilled, or
    // the disc would vanish.
    EXPECT_TRUE(variable.White(20 + 10, 20));
    EXPECT_TRUE(variable.Black(20 + 15, 20));
}

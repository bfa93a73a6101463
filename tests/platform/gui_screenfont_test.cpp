// The dialogs' screen face ("MS Sans Serif") as text is drawn in it: digits side by side
// stay apart at every size the program asks for, smaller sizes than its 8-point one come
// at that size on the screen (not on a scaled page), a light weight draws whole strokes,
// and lines keep about the widths the dialogs were laid out for.
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include <gtest/gtest.h>

#include <string>

namespace {

struct Ink {
    int runs = 0;     // runs of columns holding ink, apart by blank columns
    int rows = 0;     // from the first row holding ink to the last
    int pixels = 0;
};

// Draws `text` in black at (4, 4) (in the canvas's mapping mode) and reads back where the
// ink lies.
Ink Draw(MemoryCanvas& c, HFONT font, const char* text)
{
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(0, 0, 0));
    TextOut(c.dc, 4, 4, text, int(std::char_traits<char>::length(text)));
    SelectObject(c.dc, old);
    SetMapMode(c.dc, MM_TEXT);   // the pixels are read in the canvas's own
    Ink ink;
    int top = -1, bottom = -1;
    bool before = false;
    for (int x = 0; x < c.w; ++x) {
        bool column = false;
        for (int y = 0; y < c.h; ++y) {
            if (c.px(x, y) == RGB(255, 255, 255))
                continue;
            column = true;
            ++ink.pixels;
            top = top < 0 ? y : std::min(top, y);
            bottom = std::max(bottom, y);
        }
        ink.runs += column && !before ? 1 : 0;
        before = column;
    }
    ink.rows = top < 0 ? 0 : bottom - top + 1;
    return ink;
}

HFONT ScreenFace(int height, int weight = FW_NORMAL)
{
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x20, "MS Sans Serif");
}

}  // namespace

TEST(ScreenFace, DigitsSideBySideStayApartAtTheSizesTheProgramAsksFor)
{
    // The dialogs' 8 points (11 pixels), the tour strip's fonts (8 and 10 pixels), a
    // bold one and bigger ones for pictures.
    const struct {
        int height, weight;
    } sizes[] = {{-11, FW_NORMAL}, {-8, FW_LIGHT}, {-10, FW_BOLD}, {-11, FW_BOLD}, {-13, FW_NORMAL}, {-16, FW_NORMAL}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.height) + " " + std::to_string(s.weight));
        HFONT font = ScreenFace(s.height, s.weight);
        for (const char* digits : {"00000", "88888", "0123456789"}) {
            MemoryCanvas c(200, 40);
            EXPECT_EQ(Draw(c, font, digits).runs, int(std::char_traits<char>::length(digits))) << digits;
        }
        DeleteObject(font);
    }
}

TEST(ScreenFace, SmallerThanEightPointsComesAtEightPointsOnTheScreenOnly)
{
    HFONT eight = ScreenFace(-11), small = ScreenFace(-8), light = ScreenFace(-8, FW_LIGHT);
    HFONT cellSmall = ScreenFace(9);   // a 9-pixel cell
    MemoryCanvas a(200, 40), b(200, 40), l(200, 40), cell(200, 40);
    const Ink atEight = Draw(a, eight, "Jupiter quickly");
    EXPECT_GE(atEight.rows, 10) << "from the tops of J, k and l to the tails of p, q and y";
    const Ink atSmall = Draw(b, small, "Jupiter quickly");
    EXPECT_EQ(atSmall.rows, atEight.rows);
    EXPECT_EQ(Draw(cell, cellSmall, "Jupiter quickly").rows, atEight.rows);
    // A light weight is the regular one: its strokes are all there.
    EXPECT_EQ(Draw(l, light, "Jupiter quickly").pixels, atSmall.pixels);
    TEXTMETRIC tm{}, tmSmall{};
    HGDIOBJ old = SelectObject(a.dc, eight);
    GetTextMetrics(a.dc, &tm);
    SelectObject(a.dc, small);
    GetTextMetrics(a.dc, &tmSmall);
    SelectObject(a.dc, old);
    EXPECT_EQ(tmSmall.tmHeight, tm.tmHeight);
    LOGFONT asked{};
    GetObject(small, sizeof asked, &asked);
    EXPECT_EQ(asked.lfHeight, -8) << "the font keeps the size it was asked for";

    // On a page scaled to half size the font is drawn as asked, at half the size.
    MemoryCanvas page(200, 40);
    SetMapMode(page.dc, MM_ANISOTROPIC);
    SetWindowExtEx(page.dc, 2, 2, nullptr);
    SetViewportExtEx(page.dc, 1, 1, nullptr);
    EXPECT_LT(Draw(page, eight, "Jupiter quickly").rows, atEight.rows - 2);
    for (HFONT f : {eight, small, light, cellSmall})
        DeleteObject(f);
}

TEST(ScreenFace, LinesKeepTheWidthsTheDialogsWereLaidOutFor)
{
    // Within a tenth of the outline face the dialogs' text was measured in before.
    HFONT screen = ScreenFace(-11);
    HFONT arial = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x20, "Arial");
    MemoryCanvas c(10, 10);
    for (const char* line : {"Search for current location", "Angular separation:", " Dec  21,  2020AD   18:24",
                             "Seconds:  00000"}) {
        SIZE a{}, b{};
        SelectObject(c.dc, screen);
        GetTextExtentPoint32(c.dc, line, int(std::char_traits<char>::length(line)), &a);
        SelectObject(c.dc, arial);
        GetTextExtentPoint32(c.dc, line, int(std::char_traits<char>::length(line)), &b);
        EXPECT_NEAR(double(a.cx), double(b.cx), 0.1 * b.cx) << line;
    }
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(screen);
    DeleteObject(arial);
}

// The sky view's drag figure: modes from the modifier keys, the rectangle of the view's
// proportions with its ticks, and erasing by drawing again.
#include "app/nx3view.h"
#include <gtest/gtest.h>

namespace {

BOOL g_alt = FALSE;
BOOL Alt() { return g_alt; }

struct Canvas {
    CClientDC screen{nullptr};
    CDC dc;
    CBitmap bmp;
    Canvas()
    {
        dc.CreateCompatibleDC(&screen);
        bmp.CreateCompatibleBitmap(&screen, 800, 600);
        dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 800, 600, RGB(0, 0, 0));
    }
    bool Lit(int x, int y) { return (dc.GetPixel(x, y) & 0xFFFFFF) != 0; }
    int LitCount()
    {
        int n = 0;
        for (int y = 0; y < 600; y += 1)
            for (int x = 0; x < 800; x += 1)
                n += Lit(x, y);
        return n;
    }
};

}  // namespace

TEST(RubberBand, AShiftDragDrawsARectangleOfTheViewsProportionsWithTicksInward)
{
    g_ViewServices.altDown = Alt;
    Canvas c;
    RubberBand band;
    const CRect view(0, 0, 800, 600);
    EXPECT_FALSE(band.Begin(CPoint(400, 300), &c.dc, view, MK_LBUTTON));      // no modifier
    EXPECT_FALSE(band.Begin(CPoint(400, 300), nullptr, view, MK_LBUTTON | MK_SHIFT));
    ASSERT_TRUE(band.Begin(CPoint(400, 300), &c.dc, view, MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(c.LitCount(), 0);   // nothing drawn yet
    EXPECT_TRUE(band.Track(CPoint(500, 310), &c.dc, TRUE, MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(band.GetLastRect(), CRect(300, 225, 500, 375));
    int16_t w, h;
    band.GetSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    EXPECT_TRUE(c.Lit(300, 250));   // left side
    EXPECT_TRUE(c.Lit(310, 300));   // its tick, inward
    EXPECT_FALSE(c.Lit(290, 300));
    EXPECT_TRUE(c.Lit(400, 235));   // top tick, inward

    // Ctrl instead: the rectangle goes, a line from the start point comes.
    EXPECT_TRUE(band.Track(CPoint(500, 310), &c.dc, TRUE, MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(band.GetMode(), RubberBand::Measure);
    EXPECT_FALSE(c.Lit(300, 250));
    EXPECT_TRUE(c.Lit(450, 305));
    // The modifier let go while the button is held: the figure goes; pressed again, it
    // comes back.
    EXPECT_TRUE(band.Track(CPoint(500, 310), &c.dc, TRUE, MK_LBUTTON));
    EXPECT_EQ(c.LitCount(), 0);
    EXPECT_FALSE(band.Track(CPoint(500, 310), &c.dc, TRUE, MK_LBUTTON));
    EXPECT_TRUE(band.Track(CPoint(520, 300), &c.dc, TRUE, MK_LBUTTON | MK_SHIFT));
    EXPECT_GT(c.LitCount(), 0);

    // The end erases and gives the start point, not the release point.
    CPoint start;
    CRect rect;
    EXPECT_EQ(band.End(&c.dc, start, rect), RubberBand::ZoomIn);
    EXPECT_EQ(start, CPoint(400, 300));
    EXPECT_EQ(rect, CRect(280, 210, 520, 390));
    EXPECT_EQ(c.LitCount(), 0);
    EXPECT_EQ(band.End(&c.dc, start, rect), RubberBand::None);   // nothing on the screen
}

TEST(RubberBand, AltDrawsTicksOutwardAndShiftWinsOverAltAndAltOverCtrl)
{
    g_ViewServices.altDown = Alt;
    Canvas c;
    RubberBand band;
    g_alt = TRUE;
    ASSERT_TRUE(band.Begin(CPoint(400, 300), &c.dc, CRect(0, 0, 800, 600), MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(band.GetMode(), RubberBand::ZoomOut);
    band.Track(CPoint(500, 310), &c.dc, TRUE, MK_LBUTTON | MK_CONTROL);
    EXPECT_TRUE(c.Lit(290, 300));   // the left tick points out
    EXPECT_FALSE(c.Lit(310, 300));
    band.Track(CPoint(500, 310), &c.dc, TRUE, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(band.GetMode(), RubberBand::ZoomIn);
    g_alt = FALSE;
    CPoint start;
    CRect rect;
    band.End(&c.dc, start, rect);
    EXPECT_EQ(c.LitCount(), 0);
}

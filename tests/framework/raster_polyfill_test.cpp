// Polygons painted through GDI into a sky surface: fills, horizon fills,
// regions and outlines.
#include "framework/dibsurface.h"
#include "framework/line.h"
#include "framework/poly.h"
#include "platform/afx.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {
constexpr int W = 40, H = 30;

struct Canvas {
    DibSurface s{4};
    Canvas()
    {
        EXPECT_EQ(s.Create(W, H), 1);
        s.Clear(RGB(0, 0, 0));
    }
    uint16_t At(int x, int y)
    {
        RasterInfo info;
        s.Lock(0, info);
        uint16_t v;
        std::memcpy(&v, info.pixels + y * info.pitch + x * 2, 2);
        return v;
    }
    int Painted()
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += At(x, y) != 0;
        return n;
    }
};

void Build(NXPoly& p, std::initializer_list<std::pair<double, double>> pts)
{
    ASSERT_EQ(p.Begin(), 1);
    bool first = true;
    for (auto [x, y] : pts) {
        if (first)
            p.MoveTo(x, y, 1);
        else
            p.LineTo(x, y, 1);
        first = false;
    }
    p.End();
}

int32_t RedGreen(int r, int g) { return int32_t(r | (g << 16)); }
uint16_t C565(int r, int g, int b) { return Rgb565FromColour(RGB(r, g, b)); }

// A five-pointed star drawn in one stroke: its centre is inside under the
// winding rule and outside under the alternate rule.
void Pentagram(NXPoly& p)
{
    ASSERT_EQ(p.Begin(), 1);
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        double x = 20 + 13 * std::cos(a), y = 15 + 13 * std::sin(a);
        if (i == 0)
            p.MoveTo(x, y, 1);
        else
            p.LineTo(x, y, 1);
    }
    p.End();
}
}  // namespace

TEST(RasterPolyFill, FillsInsideAndClippedPolygonsBrightenedByEight)
{
    Canvas c;
    NXPoly p;
    Build(p, {{5, 5}, {25, 5}, {25, 20}, {5, 20}});
    p.SetColour(RedGreen(16, 32), 64);
    p.Fill(&c.s, nullptr, 0, 0, W, H);
    EXPECT_EQ(p.ClipFlags(), 0);
    EXPECT_EQ(c.At(15, 12), C565(24, 40, 72));
    EXPECT_EQ(c.At(30, 12), 0);
    // Components near white stay near white (held at 255, not wrapped to 2).
    Canvas w;
    NXPoly q;
    Build(q, {{-20, -20}, {60, -20}, {60, 10}, {-20, 10}});
    q.SetColour(RedGreen(250, 250), 250);
    q.Fill(&w.s, nullptr, 0, 0, W, H);
    EXPECT_NE(q.ClipFlags(), 0);
    EXPECT_EQ(w.At(20, 5), 0xFFFF);
    EXPECT_EQ(w.At(20, 20), 0);
    // Wholly outside: nothing.
    Canvas o;
    NXPoly r;
    Build(r, {{50, 5}, {70, 5}, {60, 20}});
    r.SetColour(RedGreen(255, 255), 255);
    r.Fill(&o.s, nullptr, 0, 0, W, H);
    EXPECT_EQ(o.Painted(), 0);
}

TEST(RasterPolyFill, PolygonsFillAlternateRegionsFillWinding)
{
    Canvas alt;
    NXPoly p;
    Pentagram(p);
    p.SetColour(RedGreen(120, 120), 120);
    p.Fill(&alt.s, nullptr, 0, 0, W, H);
    EXPECT_EQ(alt.At(20, 15), 0);       // the centre: crossed twice
    EXPECT_NE(alt.At(20, 4), 0);        // a point of the star
    Canvas wind;
    NXPoly q;
    Pentagram(q);
    RegionHolder holder;
    q.MakeRegion(holder);
    ASSERT_NE(holder.Region(), nullptr);
    EXPECT_EQ(holder.Owned(), 1);  // made for the holder: a fill or the holder's end deletes it
    holder.FillAndDelete(RedGreen(120, 120), 120, nullptr, &wind.s);
    EXPECT_EQ(holder.Region(), nullptr);
    EXPECT_EQ(wind.At(20, 15), C565(120, 120, 120));
    EXPECT_NE(wind.At(20, 4), 0);
}

TEST(RasterPolyFill, HorizonFillsTheChosenSide)
{
    // A horizon crossing the left and right edges: the side comes from the
    // direction of the line.
    for (bool leftToRight : {true, false}) {
        Canvas c;
        HorizonPolygon h;
        if (leftToRight)
            Build(h, {{-10, 15}, {20, 14}, {50, 15}});
        else
            Build(h, {{50, 15}, {20, 14}, {-10, 15}});
        h.SetColour(RedGreen(0, 200), 0);
        h.FillOutside(static_cast<HDC>(nullptr), &c.s, 0, 0, W, H, 0);
        const bool upper = c.At(20, 5) != 0, lower = c.At(20, 25) != 0;
        EXPECT_NE(upper, lower);
        EXPECT_EQ(upper, leftToRight);
    }
    // No crossing: the whole rectangle (null-pen rectangle), or nothing in
    // outside mode.
    Canvas whole;
    HorizonPolygon h;
    Build(h, {{-10, -10}, {-5, -10}});
    h.SetColour(RedGreen(0, 200), 0);
    h.FillOutside(static_cast<HDC>(nullptr), &whole.s, 0, 0, W, H, 0);
    EXPECT_NE(whole.At(0, 0), 0);
    EXPECT_NE(whole.At(20, 15), 0);
    Canvas none;
    h.FillOutside(static_cast<HDC>(nullptr), &none.s, 0, 0, W, H, HorizonPolygon::OutsideMode);
    EXPECT_EQ(none.Painted(), 0);
}

TEST(RasterPolyFill, OutsideModePaintsTheRectangleMinusThePolygon)
{
    Canvas c;
    HorizonPolygon h;
    Build(h, {{10, 10}, {30, 10}, {30, 20}, {10, 20}});
    h.SetColour(RedGreen(200, 0), 0);
    h.FillOutside(static_cast<HDC>(nullptr), &c.s, 0, 0, W, H,
                  HorizonPolygon::OutsideMode | HorizonPolygon::RegionMode);
    EXPECT_NE(c.At(2, 2), 0);
    EXPECT_NE(c.At(35, 25), 0);
    EXPECT_EQ(c.At(20, 15), 0);
    // Without outside mode the polygon itself is filled.
    Canvas in;
    h.FillOutside(static_cast<HDC>(nullptr), &in.s, 0, 0, W, H, HorizonPolygon::RegionMode);
    EXPECT_EQ(in.At(2, 2), 0);
    EXPECT_NE(in.At(20, 15), 0);
}

TEST(RasterPolyFill, RegionHoldersCombine)
{
    Canvas c;
    RegionHolder a, b;
    a.Attach(CreateRectRgn(0, 0, 20, 20));
    a.SetOwned(1);
    b.Attach(CreateRectRgn(5, 5, 10, 10));
    b.SetOwned(1);
    a.Combine(b, 1);
    EXPECT_EQ(b.Region(), nullptr);
    RegionHolder d;
    d.Attach(CreateRectRgn(30, 0, 35, 5));
    d.SetOwned(1);
    a.Combine(d, 0);
    a.Combine(d, 7);  // other modes do nothing
    a.FillAndDelete(RedGreen(255, 255), 255, nullptr, &c.s);
    EXPECT_NE(c.At(2, 2), 0);
    EXPECT_EQ(c.At(7, 7), 0);
    EXPECT_NE(c.At(32, 2), 0);
    EXPECT_EQ(c.At(25, 2), 0);
}

TEST(RasterPolyFill, OutlinesAreClippedBeforeTheRasterDrawsThem)
{
    Canvas c;
    RasterInfo info;
    ASSERT_EQ(c.s.Lock(0, info), 1);
    SetLineRaster(info);
    SetLineColour(255, 255, 255);
    NXPoly p;
    ASSERT_EQ(p.Begin(), 1);
    p.MoveTo(-20, 5, 1);
    p.LineTo(20, 5, 1);
    p.LineTo(20, 100, 1);
    p.LineTo(30, 200, 0);  // neither end of this segment is visible ...
    p.LineTo(35, 300, 0);  // ... so it is not drawn
    p.End();
    p.DrawOutline(&c.s, nullptr, 0, 0, W, H);
    for (int x = 0; x <= 20; ++x)
        EXPECT_EQ(c.At(x, 5), 0xFFFF) << x;
    for (int y = 5; y <= H - 1; ++y)
        EXPECT_EQ(c.At(20, y), 0xFFFF) << y;
    EXPECT_EQ(c.Painted(), 21 + (H - 1 - 5));
    // Through GDI when there is no raster target.
    Canvas g;
    HDC dc = g.s.GetDC();
    HGDIOBJ old = SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    p.DrawOutline(nullptr, dc, 0, 0, W, H);
    DeleteObject(SelectObject(dc, old));
    g.s.ReleaseDC(dc);
    EXPECT_NE(g.At(10, 5), 0);
    EXPECT_NE(g.At(20, 15), 0);
}

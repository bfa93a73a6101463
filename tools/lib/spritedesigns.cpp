// Sprite designs: star discs are soft-edged discs growing with the magnitude, symbols are
// solid shapes drawn on a small canvas. Everything is computed, so every build
// writes the same bytes.
#include "tools/lib/spritedesigns.h"
#include "framework/constants.h"
#include <algorithm>
#include <cmath>

namespace {
// The common box of every set: 15 x 15 pixels centred on the object.
constexpr SpriteBox kBox{-7, -7, 8, 8};
constexpr int kSize = 15;
constexpr int kCentre = 7;

struct Canvas {
    SpriteImage px = SpriteImage(kSize * kSize, 0);
    void Set(int x, int y, int v = 255)
    {
        x += kCentre;
        y += kCentre;
        if (x >= 0 && x < kSize && y >= 0 && y < kSize)
            px[size_t(y * kSize + x)] = uint8_t(std::max<int>(px[size_t(y * kSize + x)], v));
    }
    // Pixels whose distance from the centre is within r (a touch rounder than
    // the exact circle).
    void Disc(double r)
    {
        for (int y = -kCentre; y <= kCentre; ++y)
            for (int x = -kCentre; x <= kCentre; ++x)
                if (x * x + y * y <= r * r + r * 0.5)
                    Set(x, y);
    }
    // A circle of radius r; dotted puts 12 single dots evenly around it.
    void Ring(double r, bool dotted = false)
    {
        if (dotted) {
            for (int i = 0; i < 12; ++i) {
                double a = i * kPi / 6;
                Set(int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))));
            }
            return;
        }
        for (int y = -kCentre; y <= kCentre; ++y)
            for (int x = -kCentre; x <= kCentre; ++x) {
                double d = std::sqrt(double(x * x + y * y));
                if (std::fabs(d - r) < 0.5)
                    Set(x, y);
            }
    }
    void Ellipse(double a, double b, bool filled)
    {
        for (int y = -kCentre; y <= kCentre; ++y)
            for (int x = -kCentre; x <= kCentre; ++x) {
                double q = (x * x) / (a * a) + (y * y) / (b * b);
                double edge = 1.0 / std::min(a, b);
                if (filled ? q <= 1.0 + edge * 0.5 : std::fabs(std::sqrt(q) - 1.0) < edge * 0.55)
                    Set(x, y);
            }
    }
    void Line(int x0, int y0, int x1, int y1)
    {
        int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            double t = n ? double(i) / n : 0.0;
            Set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)));
        }
    }
    void Square(int half, bool dashed)
    {
        for (int i = -half; i <= half; ++i) {
            if (dashed && (i + half) % 3 == 2)
                continue;
            Set(i, -half);
            Set(i, half);
            Set(-half, i);
            Set(half, i);
        }
    }
};

// A star disc of radius r (pixels from the centre pixel's middle to the edge): peak at
// the centre, falling by the share `fall` towards the edge, the edge pixels lit by how
// much of them the disc covers; light below a threshold is cut off, so that faint wings
// do not cover the sky around the star.
SpriteImage StarDisc(double peak, double r, double fall)
{
    Canvas c;
    for (int y = -kCentre; y <= kCentre; ++y)
        for (int x = -kCentre; x <= kCentre; ++x) {
            const double d = std::sqrt(double(x * x + y * y));
            const double cover = std::clamp(r + 0.5 - d, 0.0, 1.0);
            const double q = d / std::max(r, 0.5);
            const int v = int(peak * (1.0 - fall * q * q) * cover + 0.5);
            if (v >= 24)
                c.Set(x, y, std::min(v, 255));
        }
    // The centre pixel is always drawn.
    c.Set(0, 0, std::max(24, int(peak + 0.5)));
    return c.px;
}

// The disc of the frame for a star k magnitudes above the limiting magnitude (frame
// 18 - k): one pixel wide at the limit, some 0.75 pixel wider for each magnitude, the
// whole box 18 magnitudes above it; brighter stars are also brighter at the edge.
void StarProfile(int k, double* peak, double* radius, double* fall)
{
    *peak = 140.0 + 115.0 * std::min(1.0, k / 3.0);
    *radius = std::min(7.0, 0.5 + 0.37 * k);
    *fall = 0.5 - 0.4 * std::min(1.0, k / 18.0);
}
}  // namespace

SpriteSetDesign DesignStarSprites()
{
    SpriteSetDesign d{"STSPRITE.DAT", kBox, {}};
    double peak, radius, fall;
    for (int frame = 0; frame <= 18; ++frame) {
        StarProfile(18 - frame, &peak, &radius, &fall);
        d.frames.push_back(StarDisc(peak, radius, fall));
    }
    // The second set: the same sizes a little smaller, flat to the edge.
    for (int frame = 0; frame <= 17; ++frame) {
        StarProfile(18 - frame, &peak, &radius, &fall);
        d.frames.push_back(StarDisc(peak, radius * 0.85, fall * 0.3));
    }
    return d;
}

SpriteSetDesign DesignPlanetSprites()
{
    SpriteSetDesign d{"PLSPRITE.DAT", kBox, {}};
    double peak, radius, fall;
    for (int frame = 0; frame <= 18; ++frame) {
        StarProfile(18 - frame, &peak, &radius, &fall);
        d.frames.push_back(StarDisc(std::min(255.0, peak * 1.05), std::min(7.0, radius + 0.3), fall * 0.6));
    }
    return d;
}

SpriteSetDesign DesignSolarSystemSprites()
{
    SpriteSetDesign d{"SSSPRITE.DAT", kBox, {}};
    const double radius[9] = {2, 3, 3, 2, 5, 4, 3, 3, 1};  // Mercury .. Pluto
    for (int b = 0; b < 9; ++b) {
        Canvas c;
        c.Disc(radius[b]);
        if (b == 5)  // Saturn's ring
            c.Ellipse(7, 2.2, false);
        d.frames.push_back(c.px);
    }
    Canvas moon;
    moon.Disc(4);
    d.frames.push_back(moon.px);
    Canvas sun;
    sun.Ring(6);
    sun.Disc(2);
    d.frames.push_back(sun.px);
    Canvas small;
    small.Disc(1);
    d.frames.push_back(small.px);
    return d;
}

SpriteSetDesign DesignSmallBodySprites()
{
    SpriteSetDesign d{"ASSPRITE.DAT", kBox, {}};
    Canvas asteroid;
    asteroid.Disc(2);
    d.frames.push_back(asteroid.px);
    Canvas comet;
    comet.Disc(2);
    comet.Line(1, -1, 6, -6);
    comet.Line(2, -1, 7, -6);
    comet.Line(1, -2, 6, -7);
    d.frames.push_back(comet.px);
    Canvas single;
    single.Disc(2);
    d.frames.push_back(single.px);
    Canvas dbl;
    dbl.Disc(2);
    dbl.Line(-5, 0, 5, 0);
    d.frames.push_back(dbl.px);
    Canvas other;
    other.Ring(4);
    other.Disc(1);
    d.frames.push_back(other.px);
    Canvas craft;
    craft.Square(1, false);
    craft.Line(-6, 0, 6, 0);
    craft.Line(0, -4, 0, 4);
    d.frames.push_back(craft.px);
    return d;
}

SpriteSetDesign DesignDeepSkySprites()
{
    SpriteSetDesign d{"NSSPRITE.DAT", kBox, {}};
    auto add = [&](const Canvas& c) { d.frames.push_back(c.px); };
    Canvas c;
    c.Ring(5, true);  // open cluster: dotted circle
    add(c);
    c = Canvas();
    c.Ring(5, true);  // cluster with nebula
    c.Square(2, false);
    add(c);
    c = Canvas();
    c.Ring(5);  // globular cluster: circle with a cross
    c.Line(-5, 0, 5, 0);
    c.Line(0, -5, 0, 5);
    add(c);
    c = Canvas();
    c.Ellipse(6, 3, true);  // galaxies
    add(c);
    c = Canvas();
    c.Ellipse(6, 3, false);
    add(c);
    c = Canvas();
    c.Ellipse(6, 3, false);
    c.Disc(1);
    add(c);
    c = Canvas();
    c.Ellipse(4, 2, true);
    add(c);
    c = Canvas();
    c.Ring(3);  // planetary nebula: ring with four rays
    c.Line(0, -6, 0, -4);
    c.Line(0, 4, 0, 6);
    c.Line(-6, 0, -4, 0);
    c.Line(4, 0, 6, 0);
    add(c);
    c = Canvas();
    c.Square(5, false);  // bright nebula
    add(c);
    c = Canvas();
    c.Square(5, true);  // dark nebula
    add(c);
    c = Canvas();
    c.Line(-4, -4, 4, 4);  // radio source
    c.Line(-4, 4, 4, -4);
    c.Ring(2);
    add(c);
    c = Canvas();
    c.Line(0, -5, 5, 0);  // quasars: diamonds
    c.Line(5, 0, 0, 5);
    c.Line(0, 5, -5, 0);
    c.Line(-5, 0, 0, -5);
    add(c);
    c = Canvas();
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x)
            if (std::abs(x) + std::abs(y) <= 3)
                c.Set(x, y);
    add(c);
    c = Canvas();
    c.Line(-5, -5, 5, 5);  // X-ray source: cross in a ring
    c.Line(-5, 5, 5, -5);
    c.Ring(6);
    add(c);
    c = Canvas();
    c.Line(-4, 0, 4, 0);  // spares
    c.Line(0, -4, 0, 4);
    add(c);
    c = Canvas();
    c.Ring(3);
    add(c);
    return d;
}

std::vector<SpriteSetDesign> AllSpriteDesigns()
{
    return {DesignSmallBodySprites(), DesignDeepSkySprites(), DesignPlanetSprites(), DesignSolarSystemSprites(),
            DesignStarSprites()};
}

// Draws the pictures of the control panels and writes them as BMP files:
//   768.bmp  the panel sprite sheet (394 x 106, 8 bits): every face and sprite at the
//            origin the layout table (panels/layout768.txt) gives it, sprites 1 px apart
//   330.bmp  the header panels' background pattern (8 x 8, 4 bits)
//   344.bmp  the status bar's clock picture (14 x 14, 4 bits)
//   368.bmp  the status bar's integrator strip (188 x 12, 4 bits: two 94-px periods)
// and cursors/230.cur, the open hand of the navigation views (32 x 32, hot spot 15, 15).
// usage: nx_panelart <bitmaps folder> <cursors folder>
// The pictures are drawn from code, so the build makes the same bytes every time.
#include "framework/constants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Colour indexes. The first six are the colours the program replaces with the current
// system colours when it loads a picture (black text, shadow, face, light, highlight,
// window).
enum : uint8_t { kInk, kShadow, kFace, kLight, kWhite, kWindow, kNavy, kRed, kGreen, kYellow, kBlue, kCyan,
                 kOrange, kBrown, kDarkGreen, kGrey };
const uint8_t kPalette[16][3] = {{0, 0, 0},     {128, 128, 128}, {192, 192, 192}, {224, 224, 224},
                                 {255, 255, 255}, {255, 0, 255}, {0, 0, 132},     {200, 0, 0},
                                 {0, 160, 0},   {255, 220, 0},   {0, 64, 224},    {0, 192, 220},
                                 {240, 128, 0}, {128, 72, 16},   {0, 96, 32},     {96, 96, 96}};

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_, uint8_t fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    void Set(int x, int y, uint8_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[size_t(y) * w + x] = c;
    }
    void Fill(int x, int y, int cw, int ch, uint8_t c)
    {
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i)
                Set(x + i, y + j, c);
    }
    void Line(int x0, int y0, int x1, int y1, uint8_t c)
    {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            Set(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), c);
    }
    void Disc(double cx, double cy, double r, uint8_t c)
    {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    Set(x, y, c);
    }
    void Ring(double cx, double cy, double rx, double ry, uint8_t c)
    {
        for (int a = 0; a < 360; a += 2) {
            const double t = a * kPiRounded / 180;
            Set(int(std::lround(cx + rx * std::cos(t))), int(std::lround(cy + ry * std::sin(t))), c);
        }
    }
    // A triangle pointing left (-1), right (1), up (-2) or down (2), centred, of size s.
    void Arrow(int cx, int cy, int s, int dir, uint8_t c)
    {
        for (int i = 0; i < s; ++i) {
            const int half = i;
            switch (dir) {
            case 1: Line(cx - s / 2 + (s - 1 - i), cy - half, cx - s / 2 + (s - 1 - i), cy + half, c); break;
            case -1: Line(cx - s / 2 + i, cy - half, cx - s / 2 + i, cy + half, c); break;
            case 2: Line(cx - half, cy - s / 2 + (s - 1 - i), cx + half, cy - s / 2 + (s - 1 - i), c); break;
            default: Line(cx - half, cy - s / 2 + i, cx + half, cy - s / 2 + i, c); break;
            }
        }
    }
};

// One picture cell of the sheet: x, y, width, height.
struct Cell {
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

// A run of n cells of one size starting at (x, y), one pixel apart.
Cell At(int x, int y, int w, int h, int i) { return {x + (w + 1) * i, y, w, h}; }

void Clock(Canvas& c, Cell k, uint8_t ink)
{
    const double r = std::min(k.w, k.h) / 2.0 - 1;
    c.Disc(k.cx(), k.cy(), r, kWhite);
    c.Ring(k.cx(), k.cy(), r, r, ink);
    c.Line(k.cx(), k.cy(), k.cx(), int(k.cy() - r + 2), ink);
    c.Line(k.cx(), k.cy(), int(k.cx() + r - 2), k.cy(), ink);
}

void Globe(Canvas& c, Cell k, uint8_t ink)
{
    const double r = std::min(k.w, k.h) / 2.0 - 1;
    c.Disc(k.cx(), k.cy(), r, kCyan);
    c.Ring(k.cx(), k.cy(), r, r, ink);
    c.Ring(k.cx(), k.cy(), r / 2, r, ink);
    c.Line(int(k.cx() - r), k.cy(), int(k.cx() + r), k.cy(), ink);
}

void Crosshair(Canvas& c, Cell k, uint8_t ink)
{
    const double r = std::min(k.w, k.h) / 2.0 - 2;
    c.Ring(k.cx(), k.cy(), r, r, ink);
    c.Line(k.x + 1, k.cy(), k.x + k.w - 2, k.cy(), ink);
    c.Line(k.cx(), k.y + 1, k.cx(), k.y + k.h - 2, ink);
}

void Eye(Canvas& c, Cell k, uint8_t ink)
{
    c.Ring(k.cx(), k.cy(), k.w / 2.0 - 1, k.h / 3.0, ink);
    c.Disc(k.cx(), k.cy(), k.h / 5.0, kBlue);
}

void Compass(Canvas& c, Cell k, uint8_t ink)
{
    c.Arrow(k.cx(), k.cy() - 2, 4, -2, kRed);
    c.Arrow(k.cx(), k.cy() + 3, 4, 2, ink);
    c.Line(k.x + 2, k.cy(), k.x + k.w - 3, k.cy(), ink);
}

void Stars(Canvas& c, Cell k)
{
    c.Fill(k.x, k.y, k.w, k.h, kNavy);
    const int pts[][2] = {{3, 4}, {9, 2}, {15, 7}, {21, 3}, {6, 12}, {12, 16}, {19, 13}, {4, 21}, {14, 23}, {22, 20}};
    for (auto& p : pts)
        if (p[0] < k.w && p[1] < k.h)
            c.Set(k.x + p[0], k.y + p[1], kWhite);
    c.Disc(k.x + k.w * 0.6, k.y + k.h * 0.45, 1.2, kYellow);
}

void Lock(Canvas& c, Cell k)
{
    c.Ring(k.cx(), k.cy() - 3, 5, 5, kInk);
    c.Fill(k.cx() - 7, k.cy() - 1, 15, 10, kYellow);
    c.Fill(k.cx() - 1, k.cy() + 2, 3, 4, kInk);
}

void Horizon(Canvas& c, Cell k)
{
    c.Fill(k.x, k.y, k.w, k.h * 2 / 3, kCyan);
    c.Fill(k.x, k.y + k.h * 2 / 3, k.w, k.h - k.h * 2 / 3, kDarkGreen);
    c.Line(k.x, k.y + k.h * 2 / 3, k.x + k.w - 1, k.y + k.h * 2 / 3 - 4, kDarkGreen);
}

void Orbit(Canvas& c, Cell k)
{
    c.Fill(k.x, k.y, k.w, k.h, kNavy);
    c.Ring(k.cx(), k.cy(), k.w / 2.0 - 2, k.h / 3.0, kCyan);
    c.Disc(k.cx() - 3, k.cy(), 2.5, kBlue);
    c.Disc(k.cx() + k.w / 2.0 - 2, k.cy(), 1.5, kWhite);
}

void Sun(Canvas& c, Cell k)
{
    c.Fill(k.x, k.y, k.w, k.h, kNavy);
    c.Disc(k.cx(), k.cy(), 6, kYellow);
    for (int a = 0; a < 8; ++a) {
        const double t = a * kPiRounded / 4;
        c.Line(int(k.cx() + 8 * std::cos(t)), int(k.cy() + 8 * std::sin(t)), int(k.cx() + 11 * std::cos(t)),
               int(k.cy() + 11 * std::sin(t)), kOrange);
    }
}

void Planet(Canvas& c, Cell k, uint8_t colour)
{
    c.Disc(k.cx(), k.cy(), std::min(k.w, k.h) / 2.0 - 2, colour);
}

// The face of one of the four observer positions (surface, over a surface point, beside
// a body, heliocentric); grey pictures for the disabled looks.
void Position(Canvas& c, Cell k, int which, bool grey)
{
    const uint8_t sky = grey ? kLight : kNavy, body = grey ? kShadow : kBlue, mark = grey ? kGrey : kRed;
    c.Fill(k.x, k.y, k.w, k.h, sky);
    switch (which) {
    case 0:
        c.Fill(k.x, k.y + 18, k.w, 9, grey ? kShadow : kDarkGreen);
        c.Fill(k.cx() - 1, k.y + 12, 3, 6, mark);
        break;
    case 1:
        c.Disc(k.cx(), k.y + 30, 14, body);
        c.Line(k.cx(), k.y + 4, k.cx(), k.y + 15, mark);
        break;
    case 2:
        c.Disc(k.cx() + 3, k.cy() + 2, 8, body);
        c.Disc(k.x + 4, k.y + 5, 2, mark);
        break;
    default:
        c.Disc(k.cx(), k.cy(), 4, grey ? kGrey : kYellow);
        c.Ring(k.cx(), k.cy(), 10, 10, grey ? kGrey : kCyan);
        c.Disc(k.cx() + 10, k.cy(), 2, body);
        break;
    }
}

// The five quantities the Control panel steps: position, distance, direction, roll, zoom.
void Quantity(Canvas& c, Cell k, int which)
{
    c.Fill(k.x, k.y, k.w, k.h, kWhite);
    switch (which) {
    case 0: Globe(c, k, kInk); break;
    case 1:
        c.Line(k.x + 3, k.cy(), k.x + k.w - 4, k.cy(), kInk);
        c.Arrow(k.x + 5, k.cy(), 4, -1, kInk);
        c.Arrow(k.x + k.w - 6, k.cy(), 4, 1, kInk);
        break;
    case 2: Compass(c, k, kInk); break;
    case 3: c.Ring(k.cx(), k.cy(), 9, 9, kInk); c.Arrow(k.cx() + 9, k.cy() - 1, 5, 2, kRed); break;
    default:
        c.Ring(k.cx() - 2, k.cy() - 2, 7, 7, kInk);
        c.Line(k.cx() + 3, k.cy() + 3, k.x + k.w - 4, k.y + k.h - 4, kInk);
        break;
    }
}

// The six alignment pictures: small columns of panels beside a sky window.
void Alignment(Canvas& c, Cell k, int mode)
{
    c.Fill(k.x + 1, k.y + 1, k.w - 2, k.h - 2, kNavy);
    auto column = [&](int x, int w) { c.Fill(k.x + x, k.y + 2, w, k.h - 4, kFace); c.Line(k.x + x, k.y + 5, k.x + x + w - 1, k.y + 5, kShadow); };
    switch (mode) {
    case 0: column(4, 5); column(16, 5); break;
    case 1: column(8, 10); break;
    case 2: column(11, 5); break;
    case 3: column(1, 5); column(k.w - 6, 5); break;
    case 4: column(1, 5); column(7, 5); break;
    default: column(1, 5); break;
    }
}

Canvas DrawSheet()
{
    Canvas c(394, 106, kFace);
    // Show/hide buttons of the header panels (13 x 12): Time, Location, Aim, then Control
    // Time, Track Aim, Control.
    Clock(c, At(5, 33, 13, 12, 0), kNavy);
    Globe(c, At(5, 33, 13, 12, 1), kNavy);
    Crosshair(c, At(5, 33, 13, 12, 2), kNavy);
    Clock(c, At(47, 33, 13, 12, 0), kRed);
    Eye(c, At(47, 33, 13, 12, 1), kNavy);
    Compass(c, At(47, 33, 13, 12, 2), kNavy);
    // Small title-bar buttons (13 x 11): Control Time's and Track Aim's.
    Clock(c, At(89, 33, 13, 11, 0), kInk);
    Eye(c, At(104, 33, 13, 11, 0), kInk);
    // The nine step buttons (17 x 13): <<, <, stop, >, >>, up fast, down fast, up, down.
    for (int i = 0; i < 9; ++i) {
        const Cell k = At(118, 33, 17, 13, i);
        switch (i) {
        case 0: c.Arrow(k.cx() - 3, k.cy(), 5, -1, kInk); c.Arrow(k.cx() + 2, k.cy(), 5, -1, kInk); break;
        case 1: c.Arrow(k.cx(), k.cy(), 5, -1, kInk); break;
        case 2: c.Fill(k.cx() - 3, k.cy() - 3, 7, 7, kRed); break;
        case 3: c.Arrow(k.cx(), k.cy(), 5, 1, kInk); break;
        case 4: c.Arrow(k.cx() - 2, k.cy(), 5, 1, kInk); c.Arrow(k.cx() + 3, k.cy(), 5, 1, kInk); break;
        case 5: c.Arrow(k.cx(), k.cy() - 2, 4, -2, kInk); c.Arrow(k.cx(), k.cy() + 2, 4, -2, kInk); break;
        case 6: c.Arrow(k.cx(), k.cy() - 2, 4, 2, kInk); c.Arrow(k.cx(), k.cy() + 2, 4, 2, kInk); break;
        case 7: c.Arrow(k.cx(), k.cy(), 5, -2, kInk); break;
        default: c.Arrow(k.cx(), k.cy(), 5, 2, kInk); break;
        }
    }
    // The expand button (11 x 9): short (down) and tall (up).
    c.Arrow(At(307, 33, 11, 9, 0).cx(), 37, 4, 2, kInk);
    c.Arrow(At(307, 33, 11, 9, 1).cx(), 37, 4, -2, kInk);
    // Control panel's quantities (27 x 27).
    for (int i = 0; i < 5; ++i)
        Quantity(c, At(5, 47, 27, 27, i), i);
    // The Aim panel's object sprite (15 x 14) and its target button (15 x 11).
    Planet(c, {173, 47, 15, 14}, kBlue);
    Crosshair(c, {189, 47, 15, 11}, kRed);
    // The six alignment pictures (29 x 11).
    for (int i = 0; i < 6; ++i)
        Alignment(c, At(205, 47, 29, 11, i), i);
    // Home (29 x 12); Undo, Redo, help cursor (19 x 13).
    {
        const Cell k{243, 60, 29, 12};
        c.Arrow(k.cx(), k.y + 3, 6, -2, kBrown);
        c.Fill(k.cx() - 4, k.y + 6, 9, 6, kBrown);
        c.Fill(k.cx() - 1, k.y + 8, 3, 4, kYellow);
    }
    {
        const Cell u = At(310, 60, 19, 13, 0), r = At(310, 60, 19, 13, 1), h = At(310, 60, 19, 13, 2);
        c.Ring(u.cx() + 1, u.cy(), 5, 4, kInk);
        c.Arrow(u.cx() - 4, u.cy() - 3, 3, -1, kInk);
        c.Ring(r.cx() - 1, r.cy(), 5, 4, kInk);
        c.Arrow(r.cx() + 4, r.cy() - 3, 3, 1, kInk);
        c.Line(h.x + 3, h.y + 1, h.x + 3, h.y + 10, kInk);
        c.Line(h.x + 3, h.y + 1, h.x + 9, h.y + 7, kInk);
        c.Line(h.x + 12, h.y + 3, h.x + 15, h.y + 3, kNavy);
        c.Line(h.x + 15, h.y + 3, h.x + 15, h.y + 6, kNavy);
        c.Line(h.x + 14, h.y + 7, h.x + 14, h.y + 8, kNavy);
        c.Set(h.x + 14, h.y + 10, kNavy);
    }
    // Track Aim's three choice strips (27 x 27, three items each).
    Horizon(c, At(69, 5, 27, 27, 0));
    Stars(c, At(69, 5, 27, 27, 1));
    Lock(c, At(69, 5, 27, 27, 2));
    Orbit(c, At(153, 5, 27, 27, 0));
    Stars(c, At(153, 5, 27, 27, 1));
    Lock(c, At(153, 5, 27, 27, 2));
    Sun(c, At(237, 5, 27, 27, 0));
    Stars(c, At(237, 5, 27, 27, 1));
    Lock(c, At(237, 5, 27, 27, 2));
    // Position types (27 x 27) and their disabled looks.
    for (int i = 0; i < 4; ++i) {
        Position(c, At(5, 75, 27, 27, i), i, false);
        Position(c, At(159, 75, 27, 27, i), i, true);
    }
    // The Observer and motion-preview buttons (13 x 27).
    {
        const Cell o{117, 75, 13, 27}, p{131, 75, 13, 27};
        c.Disc(o.cx(), o.y + 6, 3, kInk);
        c.Fill(o.cx() - 2, o.y + 10, 5, 9, kNavy);
        c.Line(o.cx() - 2, o.y + 19, o.cx() - 3, o.y + 25, kNavy);
        c.Line(o.cx() + 2, o.y + 19, o.cx() + 3, o.y + 25, kNavy);
        c.Ring(p.cx(), p.cy(), 5, 11, kBlue);
        c.Disc(p.cx(), p.cy() - 11, 2, kRed);
    }
    return c;
}

void Put16(std::string& s, unsigned v) { s += char(v & 255); s += char(v >> 8 & 255); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

bool WriteBmp(const std::string& path, const Canvas& c, int bits)
{
    const int colours = 16;
    const uint32_t stride = ((uint32_t(c.w) * bits + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 4 * colours;
    std::string s;
    s += "BM";
    Put32(s, offset + stride * c.h);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, uint32_t(c.w));
    Put32(s, uint32_t(c.h));
    Put16(s, 1);
    Put16(s, unsigned(bits));
    Put32(s, 0);
    Put32(s, stride * c.h);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, colours);
    Put32(s, 0);
    for (const auto& p : kPalette) {
        s += char(p[2]);
        s += char(p[1]);
        s += char(p[0]);
        s += char(0);
    }
    for (int y = c.h - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int x = 0; x < c.w; ++x) {
            const uint8_t v = c.px[size_t(y) * c.w + x];
            if (bits == 8)
                row[x] = char(v);
            else
                row[x / 2] = char(row[x / 2] | (x % 2 ? v : v << 4));
        }
        s += row;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok;
}

// A 32 x 32 monochrome cursor file: an open hand, hot spot (15, 15).
bool WriteHandCursor(const std::string& path)
{
    Canvas hand(32, 32, 0);   // 0 transparent, 1 black, 2 white
    auto finger = [&](int x, int top) {
        hand.Fill(x, top, 4, 18 - top + 6, 2);
        hand.Line(x - 1, top, x - 1, 18, 1);
        hand.Line(x + 4, top, x + 4, 18, 1);
        hand.Line(x, top - 1, x + 3, top - 1, 1);
    };
    hand.Fill(8, 16, 16, 10, 2);
    finger(9, 6);
    finger(14, 4);
    finger(19, 6);
    hand.Fill(4, 14, 4, 4, 2);
    hand.Line(3, 13, 8, 18, 1);
    hand.Line(7, 16, 7, 26, 1);
    hand.Line(24, 8, 24, 26, 1);
    hand.Line(7, 26, 24, 26, 1);
    std::string s;
    Put16(s, 0);
    Put16(s, 2);   // cursor
    Put16(s, 1);
    s += char(32);
    s += char(32);
    s += char(2);
    s += char(0);
    Put16(s, 15);   // hot spot
    Put16(s, 15);
    const uint32_t size = 40 + 8 + 32 * 4 * 2;
    Put32(s, size);
    Put32(s, 22);
    Put32(s, 40);
    Put32(s, 32);
    Put32(s, 64);
    Put16(s, 1);
    Put16(s, 1);
    Put32(s, 0);
    Put32(s, 32 * 4 * 2);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 2);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0x00FFFFFF);
    std::string xorRows, andRows;
    for (int y = 31; y >= 0; --y) {
        uint32_t x1 = 0, a1 = 0;
        for (int x = 0; x < 32; ++x) {
            const uint8_t v = hand.px[size_t(y) * 32 + x];
            if (v == 2)
                x1 |= 0x80000000u >> x;
            if (v == 0)
                a1 |= 0x80000000u >> x;
        }
        for (int b = 3; b >= 0; --b) {
            xorRows += char(x1 >> (8 * b) & 255);
            andRows += char(a1 >> (8 * b) & 255);
        }
    }
    s += xorRows + andRows;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: nx_panelart <bitmaps folder> <cursors folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    Canvas pattern(8, 8, kFace);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 4 == 0)
                pattern.Set(x, y, kLight);
    Canvas clock(14, 14, kFace);
    Clock(clock, {0, 0, 14, 14}, kNavy);
    Canvas strip(188, 12, kInk);
    for (int x = 0; x < 188; ++x) {
        const int p = x % 94;
        // A travelling wave of dots: one period is 94 px, so the two halves join seamlessly.
        const int y = 6 + int(std::lround(4 * std::sin(p * 2 * kPiRounded / 47)));
        strip.Set(x, y, p % 47 < 24 ? kGreen : kYellow);
        if (p % 8 == 0)
            strip.Set(x, 11, kDarkGreen);
    }
    bool ok = WriteBmp(dir + "/768.bmp", DrawSheet(), 8) && WriteBmp(dir + "/330.bmp", pattern, 4) &&
              WriteBmp(dir + "/344.bmp", clock, 4) && WriteBmp(dir + "/368.bmp", strip, 4) &&
              WriteHandCursor(std::string(argv[2]) + "/230.cur");
    if (!ok) {
        std::fprintf(stderr, "nx_panelart: cannot write the pictures\n");
        return 1;
    }
    return 0;
}

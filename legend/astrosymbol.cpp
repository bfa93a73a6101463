/*
 * Draws the map symbols through a GDI device context. DrawAstroSymbol fills in the extents, turns
 * away what cannot be drawn and passes the code on: the star marks to Stars, Sun, Moon and planets
 * to Bodies, the deep-sky classes to DeepSky, with three codes handled in place. A Glyph on the
 * stack saves the DC, adds the symbol's centre to the offsets given to its helpers and restores
 * the DC when it goes out of scope. Apart from the star marks, shapes are laid out in a whole unit
 * u, an eighth or a ninth of the size. Later shapes cover earlier ones, so the drawing order
 * matters.
 */
#include "legend/astrosymbol.h"
#include "platform/afx.h"
#include <cmath>
#include <cstring>

int SymbolCoordHook(int value, double, double) { return value; }

// Keeps a layout unit from reaching zero: size 5 gives 5 / 8 = 0, which comes back as 1, so the
// offsets do not all fall on the centre.
int MinSizeOne(int a, int b)
{
    const int s = a + b;
    return s <= 0 ? 1 : s;
}

int RoundMinSizeOne(double x, double y)
{
    const double s = std::trunc(x + y);
    // Written as !(s > 0) so that NaN gives 1 too. The cap comes before the conversion because a
    // double outside the range of int has no defined result.
    return !(s > 0) ? 1 : s > 1e9 ? 1000000000 : int(s);
}

namespace {

// The drawing tools of one symbol: the thin pen and the solid brush in the colour,
// and whatever pens and fonts a glyph makes for itself. The DC's state is saved
// before and restored after, and the tools are freed after the restore.
class Glyph {
public:
    Glyph(CDC* dc, COLORREF colour, int cx, int cy)
        : m_dc(dc), m_colour(colour), m_thin(PS_SOLID, 1, colour), x(cx), y(cy)
    {
        m_solid.CreateSolidBrush(colour);
        // Must precede the first SelectObject, so that the restore brings back the caller's own
        // tools, text colour and background mode.
        m_saved = dc->SaveDC();
    }
    ~Glyph()
    {
        // GDI does not free a pen, brush or font that is still selected, hence the restore first.
        // m_thin and m_solid go after this body, when the members are destroyed.
        m_dc->RestoreDC(m_saved);
        delete m_pen;
        delete m_font;
    }
    // A copy would restore the DC and delete the pen and font a second time.
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;

    void Thin() { m_dc->SelectObject(&m_thin); }
    void Pen(int width, int style = PS_SOLID)
    {
        // Selecting the thin pen takes the old m_pen out of the DC, so it can be deleted before
        // its successor is made.
        m_dc->SelectObject(&m_thin);
        delete m_pen;
        m_pen = new CPen(style, width, m_colour);
        m_dc->SelectObject(m_pen);
    }
    void WhitePen()
    {
        m_dc->SelectObject(&m_thin);
        delete m_pen;
        m_pen = new CPen(PS_SOLID, 1, RGB(255, 255, 255));
        m_dc->SelectObject(m_pen);
    }
    void Solid() { m_dc->SelectObject(&m_solid); }
    void Hollow() { m_dc->SelectStockObject(NULL_BRUSH); }
    void WhiteBrush() { m_dc->SelectStockObject(WHITE_BRUSH); }

    // A disc or ring of radius r about (a, b) from the centre.
    void Circle(int a, int b, int r) { m_dc->Ellipse(x + a - r, y + b - r, x + a + r + 1, y + b + r + 1); }
    // Leaves the DC's current position at the second point; the arrow heads in Bodies continue
    // from there with a bare LineTo.
    void Line(int a0, int b0, int a1, int b1)
    {
        m_dc->MoveTo(x + a0, y + b0);
        m_dc->LineTo(x + a1, y + b1);
    }
    // l, t, r, b bound the whole ellipse. The other two points only give directions from its
    // centre and need not lie on it; GDI draws counterclockwise from the first to the second by
    // default.
    void Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye)
    {
        m_dc->Arc(x + l, y + t, x + r, y + b, x + xs, y + ys, x + xe, y + ye);
    }
    void Rect(int l, int t, int r, int b) { m_dc->Rectangle(x + l, y + t, x + r, y + b); }
    // One text a glyph: the font lives until the DC is restored.
    void Text(const char* text, int height, int weight, int l, int t, int r, int b)
    {
        if (m_font)
            return;
        m_font = new CFont;
        // A negative height asks for the character height without the internal leading, so the
        // letter itself gets the size.
        m_font->CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        m_dc->SelectObject(m_font);
        m_dc->SetTextColor(m_colour);
        m_dc->SetBkMode(TRANSPARENT);
        RECT rc{x + l, y + t, x + r, y + b};
        m_dc->DrawText(text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    }

    // Public, like x and y, for shapes the helpers do not cover; such calls must add the centre
    // themselves.
    CDC* m_dc;

private:
    COLORREF m_colour;
    CPen m_thin;
    CBrush m_solid;
    CPen* m_pen = nullptr;
    CFont* m_font = nullptr;
    int m_saved = 0;

public:
    const int x, y;
};

void Stars(Glyph& g, int code, int S)
{
    g.Thin();
    switch (code) {
    case 0:
        g.Solid();
        g.Circle(0, 0, S / 2);
        break;
    case 1:
        g.Solid();
        // The disc is smaller than S so that the bar sticks out on both sides: S = 20 gives radius
        // 7 and a bar from -11 to 10.
        g.Circle(0, 0, ((7 * S) / 10) / 2);
        g.Pen(2);
        g.Line(-(S / 2) - 1, 0, S / 2, 0);
        break;
    case 2:
        g.Hollow();
        g.Circle(0, 0, S / 2);
        break;
    case 3:
        // GDI draws the dotted style only with a pen of width 1.
        g.Pen(1, PS_DOT);
        g.Hollow();
        g.Circle(0, 0, S / 2);
        break;
    case 4:
        g.Hollow();
        g.Circle(0, 0, S / 2);
        g.Line(-S / 2, 0, S / 2, 0);
        g.Line(0, -S / 2, 0, S / 2);
        break;
    case 5:
        g.WhiteBrush();
        // The cross goes first: the white disc drawn afterwards hides its middle and leaves four
        // arms.
        g.Line(-S / 2, 0, S / 2, 0);
        g.Line(0, -S / 2, 0, S / 2);
        g.Circle(0, 0, ((6 * S) / 10) / 2);
        break;
    case 6:
        g.Solid();
        g.m_dc->Ellipse(g.x - S / 2, g.y - S / 4, g.x + S / 2 + 1, g.y + S / 4 + 1);
        break;
    default:
        break;
    }
}

void Bodies(Glyph& g, int code, int S)
{
    // These shapes are laid out on a finer unit than the rest: for S = 72, u is 8 here and 9 for
    // the others.
    const bool ninths = code == 14 || code == 15 || code == 17 || code == 18 || code == 19;
    const int u = MinSizeOne(ninths ? S / 9 : S / 8, 0);
    g.Pen(3);
    g.Hollow();
    switch (code) {
    case 10:  // Mercury
        // The lower quarter of a circle centred at -6u, touching the top of the ring below it at
        // -3u.
        g.Arc(-3 * u, -9 * u, 3 * u, -3 * u, -6 * u, 0, 6 * u, 0);
        g.Circle(0, -u, 2 * u);
        g.Line(0, u, 0, 4 * u);
        g.Line(-2 * u, 2 * u, 2 * u, 2 * u);
        break;
    case 11: {  // Venus
        // Centres a figure 7u tall: with u = 10, m is -15 and the symbol runs from -35 to 35. The
        // next case is the same figure upside down.
        const int m = -((3 * u) / 2);
        g.Circle(0, m, 2 * u);
        g.Line(0, m + 2 * u, 0, m + 5 * u);
        g.Line(-2 * u, m + 3 * u, 2 * u, m + 3 * u);
        break;
    }
    case 12: {  // Earth
        const int m = (3 * u) / 2;
        g.Circle(0, m, 2 * u);
        g.Line(0, m - 2 * u, 0, m - 5 * u);
        g.Line(-2 * u, m - 3 * u, 2 * u, m - 3 * u);
        break;
    }
    case 13: {  // Mars
        g.Circle(0, u, 2 * u);
        // Makes the diagonal shaft start on the ring. With u = 10, L is 16 and the shaft starts at
        // (14, -4), the 45-degree point of a ring of radius 20 about (0, 10).
        const int L = RoundMinSizeOne(3 * u - 2 * u * 0.7, 0.5);
        g.Line(3 * u - L, L - 2 * u, 3 * u, -2 * u);
        g.Line(u, -2 * u, 3 * u, -2 * u);
        // Continues from the corner (3u, -2u) where the line above ended, so the two strokes form
        // the arrow head.
        g.m_dc->LineTo(g.x + 3 * u, g.y);
        break;
    }
    case 14: {  // Jupiter
        const int b = u / 2;
        g.Line(2 * u, b - 4 * u, 2 * u, b + 3 * u);
        g.Line(-2 * u, b + 2 * u, 2 * u, b + 2 * u);
        g.Arc(-7 * u, b - 6 * u, u, b + 2 * u, -2 * u, b + 2 * u, u, b - 2 * u);
        g.Arc(-3 * u, b - 4 * u, u, b, u, b - 2 * u, -u, b - 4 * u);
        break;
    }
    case 15: {  // Saturn
        const int b = u / 2;
        g.Line(-u, b - 4 * u, -u, b + 3 * u);
        g.Line(-3 * u, b - 3 * u, u, b - 3 * u);
        // b shifts this arc both sideways and down; the short tail drawn next starts at the arc's
        // own starting point (b, b + 2u).
        g.Arc(b - 2 * u, b - 2 * u, b + 2 * u, b + 2 * u, b, b + 2 * u, b - (3 * u) / 2, b - 2 * u);
        g.Line(b, b + 2 * u, b + u / 2, b + 3 * u);
        break;
    }
    case 16:  // Uranus
        g.Circle(0, u, 2 * u);
        g.Solid();
        g.Circle(0, u, u / 2);
        g.Line(0, -u, 0, -3 * u);
        g.Line(-u, -2 * u, 0, -3 * u);
        // Second half of the arrow head, from the tip (0, -3u) reached by the line before.
        g.m_dc->LineTo(g.x + u, g.y - 2 * u);
        break;
    case 17: {  // Neptune
        const int b = u / 2;
        g.Line(0, 2 * b - 4 * u, 0, b + 3 * u);
        g.Line(-2 * u, b + 2 * u, 2 * u, b + 2 * u);
        // The lower half of the circle, from its left end to its right end; the two lines that
        // follow carry the ends upwards.
        g.Arc(-2 * u, -3 * u, 2 * u, u, -2 * u, -u, 2 * u, -u);
        g.Line(-2 * u, -u, -2 * u, -3 * u);
        // One unit further in than 2u, because the arc's bounding box leaves out its right edge.
        g.Line(2 * u - 1, -u, 2 * u - 1, -3 * u);
        break;
    }
    case 18: {  // Pluto
        g.Line(-u, -3 * u, -u, 3 * u);
        g.Line(-u, 3 * u, u, 3 * u);
        const int b = u / 2, t = (5 * u) / 2;
        // The right half of a circle about (-u, -b), the bowl on the upright. With u = 10 its top
        // is at -5 - 25 = -30, level with the upright's top at -3u.
        g.Arc(-u - t, -b - t, -u + t, -b + t, -u, -b + t, -u, -b - t);
        break;
    }
    case 19:  // Moon: a crescent
        // Both arcs are right halves centred on x = -2u and meet at (-2u, -3u) and (-2u, 3u); the
        // outer reaches x = u, the inner x = 0, so the crescent is u thick in the middle.
        g.Arc(-5 * u, -3 * u, u, 3 * u, -2 * u, 3 * u, -2 * u, -3 * u);
        g.Arc(-4 * u, -3 * u, 0, 3 * u, -2 * u, 3 * u, -2 * u, -3 * u);
        break;
    case 20:  // Sun
        g.Pen(8);
        g.Circle(0, 0, 3 * u);
        // Back to the thin pen, or the heavy ring pen would also outline the central disc and
        // swell it.
        g.Thin();
        g.Solid();
        g.Circle(0, 0, u);
        break;
    case 21:  // a moon of another planet
        g.Circle(0, 0, (5 * u) / 2);
        g.Arc(-(3 * u) / 2, -(5 * u) / 2, (3 * u) / 2, (5 * u) / 2, 0, 3 * u, 0, -3 * u);
        break;
    default:
        break;
    }
}

// The four arms of the spiral-galaxy mark about their centres p, first thick and
// short, then thin and longer.
void SpiralArms(Glyph& g, int u, int arms)
{
    const int W = (3 * u) / 2 + u / 4;
    // Opposite arms are neighbours in these tables, so two arms give the left and right pair and
    // four add the upper and lower one.
    const POINT p[4] = {{(7 * u) / 6, -u / 3}, {-(7 * u) / 6, u / 3}, {-u / 3, -(7 * u) / 6}, {u / 3, (7 * u) / 6}};
    const POINT shortEnd[4] = {{u, 0}, {-u, 0}, {0, -u}, {0, u}};
    const POINT longEnd[4] = {{u, -(2 * u) / 3}, {-u, (2 * u) / 3}, {-(2 * u) / 3, -u}, {(2 * u) / 3, u}};
    for (int pass = 0; pass < 2; ++pass) {
        g.Pen(pass == 0 ? 4 : 2);
        g.Hollow();
        for (int i = 0; i < arms; ++i) {
            const POINT& e = pass == 0 ? shortEnd[i] : longEnd[i];
            // Each arc starts in the direction of the symbol's centre (0, 0) and runs
            // counterclockwise to e. The long ends lie further round than the short ones, so the
            // thin pass goes on where the thick one stops.
            g.Arc(p[i].x - W, p[i].y - W, p[i].x + W, p[i].y + W, 0, 0, p[i].x + e.x, p[i].y + e.y);
        }
    }
}

void SmallDiscs(Glyph& g, int u, const POINT* at, int n)
{
    // Uses whatever pen and brush are selected, which lets one list of points serve for dark discs
    // and for white ones. With u = 1 the radius is 0 and a one-unit box remains.
    for (int i = 0; i < n; ++i)
        g.Circle(at[i].x, at[i].y, u / 2);
}

void DeepSky(Glyph& g, int code, int u, COLORREF colour, double scale)
{
    const POINT open[8] = {{0, -(4 * u) / 5}, {0, (4 * u) / 5}, {-(4 * u) / 5, 0}, {(4 * u) / 5, 0},
                           {u, -2 * u},       {-u, 2 * u},      {2 * u, u},        {-2 * u, -u}};
    g.Thin();
    g.Solid();
    switch (code) {
    case 50:
        SmallDiscs(g, u, open, 8);
        break;
    case 51: {
        const int a = (4 * u) / 5, b = (3 * u) / 2;
        const POINT globular[12] = {{0, -a},     {0, a},   {-a, 0},  {a, 0},   {0, -2 * u}, {0, 2 * u},
                                    {2 * u, 0},  {-2 * u, 0}, {b, b}, {-b, -b}, {-b, b},     {b, -b}};
        SmallDiscs(g, u, globular, 12);
        break;
    }
    case 52:
        g.Circle(0, 0, 3 * u);
        // Both tools turn white after the big disc is filled, so the same eight discs show up
        // light against it.
        g.WhitePen();
        g.WhiteBrush();
        SmallDiscs(g, u, open, 8);
        break;
    case 53:
        g.m_dc->Ellipse(g.x - 3 * u, g.y - (3 * u) / 2, g.x + 3 * u + 1, g.y + (3 * u) / 2 + 1);
        break;
    case 54:
        g.Circle(0, 0, u);
        SpiralArms(g, u, 4);
        break;
    case 55:
        // The two rectangles overlap around the centre and together form a stepped bar.
        g.Rect(-(2 * u) / 3, -u, u / 4, u / 4);
        g.Rect(-u / 4, -u / 4, (2 * u) / 3, u);
        SpiralArms(g, u, 2);
        break;
    case 56: {
        // DrawDiscTriplet moves the point it is given, so each group needs a point of its own.
        // With u = 12 the groups start at (-9, 6) and (21, 9) from the centre.
        POINT a{g.x - (3 * u) / 4, g.y + u / 2};
        DrawDiscTriplet(g.m_dc, &a, u, scale);
        POINT b{g.x + (7 * u) / 4, g.y + (3 * u) / 4};
        DrawDiscTriplet(g.m_dc, &b, u, scale);
        break;
    }
    case 57:
        g.Pen(4);
        g.Hollow();
        g.Circle(0, 0, (5 * u) / 2);
        break;
    case 58: {
        const int v = u / 3;
        // A chequerboard with trimmed corners: squares 2v wide stand 4v apart, and odd rows are
        // shifted by 2v. With u = 12, v is 4, so squares of 8 repeat every 16. Testing row % 2
        // against 0 also catches the negative odd rows, whose remainder is -1.
        for (int row = -4; row <= 4; ++row) {
            const int cy = 2 * row * v;
            auto square = [&](int cx) { g.Rect(cx - v, cy - v, cx + v, cy + v); };
            if (row == -4 || row == 4) {
                for (int cx : {-4, 0, 4})
                    square(cx * v);
            } else if (row % 2 != 0) {
                for (int cx : {-6, -2, 2, 6})
                    square(cx * v);
            } else {
                for (int cx : {-8, -4, 0, 4, 8})
                    square(cx * v);
            }
        }
        break;
    }
    case 59: {
        const int v = u / 3;
        for (int row : {-8, -4, 0, 4, 8}) {
            // The first and last bars are shorter, which rounds off the outline: with v = 4 they
            // are 48 wide and the middle three 72.
            const int k = (row == -8 || row == 8) ? 6 : 9;
            g.Rect(-k * v, row * v - v, k * v, row * v + v);
        }
        break;
    }
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
        // The string is indexed by the code, so its order must follow the codes: 63 gives B. The
        // callee builds a Glyph of its own, whose restore returns the DC to the state this one set
        // up.
        DrawLetterMark(g.m_dc, g.x, g.y, u, "RIQBX"[code - 60], colour, scale);
        break;
    default:
        break;
    }
}

bool KnownCode(int code)
{
    return (code >= 0 && code <= 6) || (code >= 10 && code <= 21) || code == 30 || code == 40 ||
           (code >= 50 && code <= 64) || code == 70;
}

// Writes only for codes with their own proportions; the caller must have put the 3S/4 default in e
// first. Code 12 at S = 40 gives 30 and 40.
void Extents(int code, int S, int* e)
{
    auto set = [&](int a, int b) { e[0] = a, e[1] = b; };
    switch (code) {
    case 10: case 11: case 14: set((S * 7) / 10, (S * 5) / 6); break;
    case 12: set((S * 3) / 4, S); break;
    case 13: set((S * 7) / 8, (S * 5) / 6); break;
    case 16: set((S * 3) / 4, (S * 8) / 10); break;
    case 20: set((S * 7) / 8, (S * 7) / 8); break;
    case 50: case 51: set((S * 5) / 8, (S * 5) / 8); break;
    case 55: set((S * 3) / 4, (S * 3) / 7); break;
    case 56: set((S * 7) / 10, (S * 3) / 7); break;
    case 70: set((S * 2) / 3, S); break;
    default: break;
    }
}

}  // namespace

void DrawDiscTriplet(CDC* dc, POINT* p, int r, double)
{
    if (!dc || !p)
        return;
    auto disc = [&](int radius) { dc->Ellipse(p->x - radius, p->y - radius, p->x + radius + 1, p->y + radius + 1); };
    disc(r);
    p->x -= r / 2, p->y -= r / 2;
    // With r = 10 the radii are 10, 12 and 10, and the centres step from (0, 0) to (-5, -5) and
    // (-10, -10).
    disc((5 * r) / 4);
    p->x -= r / 2, p->y -= r / 2;
    disc(r);
}

void DrawLetterMark(CDC* dc, int x, int y, int u, char letter, COLORREF colour, double)
{
    if (!dc)
        return;
    Glyph g(dc, colour, x, y);
    const char text[2] = {letter, 0};
    g.Text(text, 3 * u, 700, -2 * u, -2 * u, 2 * u, 2 * u);
    g.Pen(3);
    g.Hollow();
    const int t = (5 * u) / 2;
    // The right quarter, from lower right to upper right, then the left quarter, from upper left
    // to lower left.
    g.Arc(-t, -t, t, t, t, t, t, -t);
    g.Arc(-t, -t, t, t, -t, -t, -t, t);
}

int DrawAstroSymbol(CDC* dc, const POINT* centre, COLORREF colour, int size, int code, double scale, int* extents)
{
    const int S = size;
    if (extents) {
        // Done before the checks below, so a caller can measure a symbol without a DC; an unknown
        // code gets the default.
        extents[0] = extents[1] = (S * 3) / 4;
        if (KnownCode(code))
            Extents(code, S, extents);
    }
    // The upper limit on the size also keeps the products in the shape code, such as 7 * S, within
    // int.
    if (!dc || !centre || !KnownCode(code) || size <= 0 || size > 100000)
        return 1;
    const int cx = SymbolCoordHook(centre->x, scale, 0.5), cy = SymbolCoordHook(centre->y, scale, 0.5);
    // Below size 2 half the size is 0, so a star mark becomes a single pixel and no tools are
    // made.
    if (code <= 6 && S < 2) {
        dc->SetPixel(cx, cy, colour);
        return 1;
    }
    Glyph g(dc, colour, cx, cy);
    if (code <= 6) {
        Stars(g, code, S);
    } else if (code <= 21) {
        Bodies(g, code, S);
    } else {
        const int u = MinSizeOne(S / 8, 0);
        switch (code) {
        case 30:
        case 40:
            g.Text(code == 30 ? "A" : "C", (7 * u) / 2, code == 30 ? 700 : 400, -4 * u, -5 * u,
                   4 * u + (code == 40), 5 * u + (code == 40));
            g.Pen(3);
            // Without the null brush the ring would be filled over the letter just drawn.
            g.Hollow();
            g.Circle(0, 0, (5 * u) / 2);
            break;
        case 70: {
            const POINT v[17] = {{0, -5 * u},  {-u, -3 * u},    {-u, -2 * u}, {-u, -2 * u}, {-u, 0},
                                 {-2 * u, u},  {-2 * u, 3 * u}, {-u, 2 * u},  {-u, 3 * u},  {u, 3 * u},
                                 {u, 2 * u},   {2 * u, 3 * u},  {2 * u, u},   {u, 0},       {u, -2 * u},
                                 {u, -2 * u},  {u, -3 * u}};
            POINT at[17];
            // Polygon takes DC coordinates, so the centre is added here; it also joins the last
            // vertex to the first by itself.
            for (int i = 0; i < 17; ++i)
                at[i] = POINT{cx + v[i].x, cy + v[i].y};
            g.Thin();
            g.Solid();
            dc->Polygon(at, 17);
            break;
        }
        default:
            DeepSky(g, code, u, colour, scale);
            break;
        }
    }
    return 1;
}

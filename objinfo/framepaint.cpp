/*
 * Paints three one-pixel rings around a rectangle, reaching three pixels beyond its edges, with
 * stock pens made for each call.
 */
#include "objinfo/framepaint.h"

void DrawSunkenFrame(CDC* dc, const RECT& r)
{
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen dark(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&light);
    dc->MoveTo(L - 3, B + 2);
    dc->LineTo(R + 2, B + 2);
    dc->LineTo(R + 2, T - 3);
    dc->MoveTo(L - 2, B + 1);
    dc->LineTo(R + 1, B + 1);
    dc->LineTo(R + 1, T - 2);
    // Drawn after the light lines, because both pens cross the bottom-left corner pixel of each
    // ring and the later, dark one must win.
    dc->SelectObject(&dark);
    dc->MoveTo(L - 3, B + 2);
    dc->LineTo(L - 3, T - 3);
    dc->LineTo(R + 2, T - 3);
    dc->MoveTo(L - 2, B + 1);
    dc->LineTo(L - 2, T - 2);
    dc->LineTo(R + 1, T - 2);
    dc->SelectObject(&black);
    dc->MoveTo(L - 1, B);
    dc->LineTo(R, B);
    dc->LineTo(R, T - 1);
    dc->LineTo(L - 1, T - 1);
    dc->LineTo(L - 1, B);
    dc->SelectObject(old);
}

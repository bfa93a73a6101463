// Label texts are measured in the main window's device context unless the
// search space was given a measurer of its own.
#include "framework/searchspace.h"

#include <cstring>

#include "platform/afxwin.h"

void MeasureLabelInMainWindow(const char* text, CFont* font, int& width, int& height)
{
    width = height = 0;
    CWnd* wnd = AfxGetMainWnd();
    if (!wnd || !text) return;
    CDC* dc = wnd->GetDC();
    if (!dc) return;
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    CSize size = dc->GetTextExtent(text, int(std::strlen(text)));
    if (old) dc->SelectObject(old);
    wnd->ReleaseDC(dc);
    width = size.cx;
    height = size.cy;
}

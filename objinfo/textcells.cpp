#include "objinfo/textcells.h"
#include <string>

std::vector<CString> SplitTextCells(const CString& text)
{
    std::vector<CString> cells;
    std::string cell;
    for (const char* p = text;; ++p) {
        if (*p == '|' || *p == 0) {
            if (!cell.empty())
                cells.emplace_back(cell.c_str());
            cell.clear();
            if (*p == 0)
                break;
        } else {
            cell += *p;
        }
    }
    return cells;
}

int DrawTextCells(CDC* dc, const CString& text, int x, int top, int right, int bottom, CFont* font, CFont* altFont)
{
    CFont* old = nullptr;
    const std::vector<CString> cells = SplitTextCells(text);
    for (size_t k = 0; k < cells.size(); ++k) {
        CFont* f = k % 2 == 0 ? altFont : font;
        if (f) {
            CFont* was = dc->SelectObject(f);
            if (!old)
                old = was;
        }
        CRect cell(x, top, right, bottom);
        dc->DrawText(cells[k], &cell, DT_CALCRECT | DT_SINGLELINE | DT_BOTTOM);
        cell = CRect(x, top, x + cell.Width(), bottom);
        dc->DrawText(cells[k], &cell, DT_SINGLELINE | DT_BOTTOM);
        x = cell.right;
    }
    if (old)
        dc->SelectObject(old);
    return x;
}

// Result lists written under the headers above them (the Conjunctions and Eclipses
// lists): a line is a date and time, then a value (a separation, an eclipse's character).
// The blanks between the two are measured in the list's font, so that the value starts
// under its header whatever the font's widths.
#pragma once
#include "platform/afxwin.h"

#include <string>

namespace resultlist {

// The header to the right of `first` on the same row of `dialog` (the next column's).
inline CWnd* HeaderRightOf(CWnd* dialog, CWnd* first)
{
    if (!dialog || !first || !first->GetSafeHwnd())
        return nullptr;
    CRect f;
    first->GetWindowRect(&f);
    CWnd* best = nullptr;
    CRect bestRect;
    for (CWnd* w = dialog->GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
        CRect r;
        w->GetWindowRect(&r);
        if (w == first || r.top != f.top || r.left <= f.left)
            continue;
        if (!best || r.left < bestRect.left) {
            best = w;
            bestRect = r;
        }
    }
    return best;
}

// `line` with its value moved right, by blanks, to start as far right of the line's first
// field as `valueHeader` is of `dateHeader`. The value is what follows the time (the
// first "hh:mm"); a line without one, or without a value, stays as it is. At least two
// blanks stay between the time and the value.
inline std::string AlignUnderHeaders(CWnd* list, CWnd* dateHeader, CWnd* valueHeader, const std::string& line)
{
    if (!list || !list->GetSafeHwnd() || !dateHeader || !dateHeader->GetSafeHwnd() || !valueHeader ||
        !valueHeader->GetSafeHwnd())
        return line;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 3 > line.size())
        return line;
    const std::string head = line.substr(0, colon + 3);
    const size_t valueAt = line.find_first_not_of(' ', colon + 3);
    if (valueAt == std::string::npos)
        return line;
    const std::string value = line.substr(valueAt);
    CRect date, header;
    dateHeader->GetWindowRect(&date);
    valueHeader->GetWindowRect(&header);

    CClientDC dc(list);
    CFont* font = list->GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    auto width = [&](const std::string& s) { return int(dc.GetTextExtent(s.c_str(), int(s.size())).cx); };
    const size_t lead = head.find_first_not_of(' ');
    const int target = width(std::string(lead == std::string::npos ? 0 : lead, ' ')) + (header.left - date.left);
    std::string padded = head + "  ";
    // A value whose header stands far off is not followed past a line's width.
    while (width(padded) < target && padded.size() < head.size() + 200)
        padded += ' ';
    if (old)
        dc.SelectObject(old);
    return padded + value;
}

}  // namespace resultlist

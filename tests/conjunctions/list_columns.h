// Where a result list's columns stand on the screen against the headers above them, read
// from the pixels the list and the headers draw (the toolkit's own rendering of the
// windows, in the dialog's font).
#pragma once
#include "platform/afxwin.h"
#include "platform/gui_internal.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace listcolumns {

// Dark marks: black text on the list's white or the dialog's grey.
inline bool Ink(QRgb v)
{
    return qRed(v) + qGreen(v) + qBlue(v) < 3 * 0x60;
}

inline QImage Picture(CWnd* w)
{
    NXWindowHandle* h = w && w->GetSafeHwnd() ? NXWin(w->GetSafeHwnd()) : nullptr;
    return h && h->widget ? h->widget->grab().toImage() : QImage();
}

// The window's left edge in the dialog's client coordinates.
inline int LeftIn(CWnd& dialog, CWnd* w)
{
    CRect r;
    w->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r.left;
}

// The first column holding ink over rows [top, bottom) and columns [from, to), after
// `after` columns without ink when `gap` > 0 (the start of the next word apart by at least
// `gap` columns); -1 when there is none.
inline int InkStart(const QImage& p, int top, int bottom, int from, int to, int gap = 0)
{
    auto inked = [&](int x) {
        for (int y = std::max(0, top); y < std::min(bottom, p.height()); ++y)
            if (Ink(p.pixel(x, y)))
                return true;
        return false;
    };
    to = std::min(to, p.width());
    int blank = 0, start = -1;
    bool seenInk = false;
    for (int x = std::max(0, from); x < to; ++x) {
        if (!inked(x)) {
            ++blank;
            continue;
        }
        if (gap <= 0)
            return x;
        // Each word after a gap of `gap` or more columns: the last one's start is kept.
        if (!seenInk || blank >= gap)
            start = x;
        seenInk = true;
        blank = 0;
    }
    return gap <= 0 ? -1 : start;
}

struct Columns {
    int dateHeader = -1, valueHeader = -1;   // where the headers' text starts
    int date = -1, value = -1;               // where the first line's date and value start
};

// The columns of the list's first line in black (a selected line is drawn in white on the
// highlight) and the headers' text, in the dialog's client coordinates. The value is the
// line's last word after a gap of 5 columns or more (the blanks before it; its own
// characters lie closer).
inline Columns Measure(CWnd& dialog, CWnd* list, CWnd* dateHeader, CWnd* valueHeader)
{
    Columns c;
    const QImage date = Picture(dateHeader), value = Picture(valueHeader), lines = Picture(list);
    if (date.isNull() || value.isNull() || lines.isNull())
        return c;
    const int dx = InkStart(date, 0, date.height(), 0, date.width());
    const int vx = InkStart(value, 0, value.height(), 0, value.width());
    c.dateHeader = dx < 0 ? -1 : LeftIn(dialog, dateHeader) + dx;
    c.valueHeader = vx < 0 ? -1 : LeftIn(dialog, valueHeader) + vx;
    // Inside the list's frame and short of its scroll bar: the rows of the first line.
    const int right = lines.width() - GetSystemMetrics(SM_CXVSCROLL) - 2;
    int top = -1, bottom = -1;
    for (int y = 2; y < lines.height() - 2 && bottom < 0; ++y) {
        const bool inked = InkStart(lines, y, y + 1, 3, right) >= 0;
        if (inked && top < 0)
            top = y;
        if (!inked && top >= 0)
            bottom = y;
    }
    if (top < 0)
        return c;
    bottom = bottom < 0 ? lines.height() - 2 : bottom;
    const int first = InkStart(lines, top, bottom, 3, right);
    const int last = InkStart(lines, top, bottom, 3, right, 5);
    const int left = LeftIn(dialog, list);
    c.date = first < 0 ? -1 : left + first;
    c.value = last < 0 ? -1 : left + last;
    return c;
}

// The first line stands under the headers: its date near its header's text, its value
// (named `value` in the message) as far from its own header, to within a blank.
inline void ExpectUnderTheHeaders(const Columns& c, const char* value)
{
    ASSERT_GE(c.date, 0);
    ASSERT_GE(c.value, 0);
    EXPECT_GE(c.date - c.dateHeader, -4);
    EXPECT_LE(c.date - c.dateHeader, 10);
    EXPECT_NEAR(c.value - c.valueHeader, c.date - c.dateHeader, 4)
        << value << " at " << c.value << ", its header at " << c.valueHeader;
}

}  // namespace listcolumns

/*
 * Draws the boxes of the printed legend: rows of symbols that shrink step by step, lists of
 * symbols with their state, and the chart frame. Each box lets PrintItem::Draw do the common part
 * and then adds its own content inside the rectangle last given to SetRect. The scales share
 * PrintScale::Draw, which works out the symbol centres, picks a label font that fits and then
 * draws symbols and labels. Their m_labels string holds either one word for each symbol or, in the
 * double and variable star scales, a single note. The small number helpers at the top serve this
 * layout and its labels.
 */
#include "legend/legenditems.h"
#include "platform/afx.h"
#include "legend/astrosymbol.h"
#include "legend/legendlayout.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void AppendNumber(double v, std::string& s)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    // Ten significant digits with the decimal point always written, as the run
    // time's conversion does: 8 reads "8.", and a whole number of tenths gets its 0.
    if (!std::strpbrk(text, ".eEn"))
        std::strcat(text, ".");
    s += text;
    // For 8 the tenths are 80, a multiple of ten, so "8." becomes "8.0"; for 8.5 they are 85 and
    // the text stays.
    const double tenths = std::trunc(v * 10);
    if (std::isfinite(tenths) && std::fmod(tenths, 10.0) == 0)
        s += "0";
}

double FloorToHalf(double x)
{
    // Counts in tenths, five to a step: 2.7 gives 27 / 5, cut to 5, so 25 tenths or 2.5.
    // Truncation moves a negative value up, hence the extra step down: -1.3 gives -10, then -15,
    // so -1.5.
    double t = std::trunc(x * 10 / 5) * 5;
    if (x < 0)
        t -= 5;
    return t / 10;
}

int RoundHalfAway(double x, double half)
{
    // Works on the magnitude on both sides of zero: with half = 0.5, 2.5 gives 3 and -2.5 gives
    // -3. The clamp keeps the conversion to int defined.
    const double r = x > 0 ? std::trunc(x + half) : -std::trunc(half - x);
    return int(std::clamp(r, -1e9, 1e9));
}

// ---- Scales ---------------------------------------------------------------------------------

PrintScale::PrintScale(const PrintItemDescriptor& d, std::string caption, int count, int largest, int smallest,
                       std::string labels)
    : PrintItem(d, std::move(caption)),
      m_count(count),
      m_largest(largest),
      m_smallest(smallest),
      m_rowStartX(d.frameInset + d.captionHeight / 2),
      m_labels(std::move(labels))
{
}

void PrintScale::SetRect(int x, int y, int width, int height)
{
    PrintItem::SetRect(x, y, width, height);
    // Leaves the same space on the right as m_rowStartX does on the left: width 400, inset 5 and
    // caption 20 start the row at 15 and make it 370 wide, ending 15 short of the edge. Draw
    // depends on these values, so SetRect has to run first.
    m_rowWidth = width - 2 * m_d.frameInset - m_d.captionHeight;
    m_rowOffsetY = m_d.captionHeight + height / 3;
}

void PrintScale::DrawScaleSymbol(CDC* dc, POINT p, int, int size, double scale)
{
    DrawAstroSymbol(dc, &p, RGB(0, 0, 0), size, 0, scale);
}

// index counts from 1 and words are split at single spaces. The last symbol takes all the
// remaining text, spaces included: with three symbols "a b c d" gives "a", "b" and "c d". When the
// words run out the label stays empty.
void PrintScale::FormatScaleLabel(int index, std::string& out) const
{
    out.clear();
    size_t from = 0;
    for (int i = 1; i < index; ++i) {
        const size_t space = m_labels.find(' ', from);
        if (space == std::string::npos)
            return;
        from = space + 1;
    }
    if (index >= m_count) {
        out = m_labels.substr(std::min(from, m_labels.size()));
        return;
    }
    const size_t space = m_labels.find(' ', from);
    out = m_labels.substr(from, space == std::string::npos ? std::string::npos : space - from);
}

int PrintScale::FitLabelHeight(CDC* dc, const std::vector<int>& centres, const std::vector<std::string>& labels) const
{
    // A label centred under its symbol must end half its character height before its
    // neighbour's begins, so that the row reads as separate labels; a row of long labels
    // on close symbols takes a smaller font (down to half the text height, below which
    // the labels that still touch are left out).
    auto fits = [&](int height) {
        // Each trial restores the DC before its local font is destroyed, so the next height starts
        // from the same state.
        const int saved = dc->SaveDC();
        CFont font;
        SelectArialText(dc, font, height, 400, TA_CENTER | TA_TOP);
        const int air = height / 2;
        bool ok = true;
        // Index of the last label that has text; empty ones are skipped, so neighbours are
        // compared across them.
        int previous = -1;
        for (size_t j = 0; j < labels.size() && ok; ++j) {
            if (labels[j].empty())
                continue;
            const int half = dc->GetTextExtent(labels[j].c_str(), int(labels[j].size())).cx / 2;
            if (previous >= 0) {
                const int before = dc->GetTextExtent(labels[size_t(previous)].c_str(),
                                                     int(labels[size_t(previous)].size())).cx / 2;
                // Two labels 40 wide at height 12 need centres at least 20 + 6 + 20 = 46 apart.
                ok = centres[size_t(previous)] + before + air + half <= centres[j];
            }
            previous = int(j);
        }
        dc->RestoreDC(saved);
        return ok;
    };
    int height = m_d.textHeight;
    // Half the text height is the floor and is returned without a trial: from 12 the loop tries 12
    // down to 7 and then settles for 6.
    while (height > 1 && height > m_d.textHeight / 2 && !fits(height))
        --height;
    return height;
}

int PrintScale::Draw(CDC* dc, double scale)
{
    if (!dc)
        return 0;
    PrintItem::Draw(dc, scale);
    if (m_count < 2)  // the layout divides by count - 1
        return 1;
    // Size lost from one symbol to the next: 30 down to 10 over five symbols gives 5, so 30, 25,
    // 20, 15, 10.
    const double step = double(m_largest - m_smallest) / (m_count - 1);
    const int big = std::max(m_largest, m_smallest);
    int gap;
    // The gap means two things: with proportional spacing it is the free space between
    // neighbouring symbols, otherwise the distance between their centres. For the sizes above and
    // a row of 300 that is (300 - 100) / 4 = 50, or (300 - 30) / 4 = 67.
    if (m_proportional) {
        double total = 0;
        for (int i = 0; i < m_count; ++i)
            total += m_largest - i * step;
        gap = RoundHalfAway((m_rowWidth - total) / (m_count - 1), 0.5);
    } else {
        gap = (m_rowWidth - big) / (m_count - 1);
    }
    // The symbols' centres and their labels.
    std::vector<int> centres(static_cast<size_t>(m_count));
    std::vector<std::string> labels(static_cast<size_t>(m_count));
    {
        int x = m_rect.left + m_rowStartX;
        double size = m_largest;
        for (int j = 0; j < m_count; ++j) {
            // The first centre lies half a symbol in, so that its left edge is on the row start.
            if (j == 0)
                x += m_largest / 2;
            else if (m_proportional)
                x += RoundHalfAway((size + step) / 2 + gap + size / 2, 0.5);
            else
                x += gap;
            centres[size_t(j)] = x;
            FormatScaleLabel(j + 1, labels[size_t(j)]);
            size -= step;
        }
    }
    const int saved = dc->SaveDC();
    CFont font;
    // Must be the font the fitting chose, with centred alignment: the rectangles below assume the
    // text is centred on x.
    SelectArialText(dc, font, FitLabelHeight(dc, centres, labels), 400, TA_CENTER | TA_TOP);
    const int y = m_rect.top + m_rowOffsetY;
    const int labelLine = m_rect.top + m_d.frameInset + (3 * (m_rect.bottom - m_rect.top)) / 4;
    double size = m_largest;
    bool anyLabel = false;
    RECT last{0, 0, 0, 0};
    for (int j = 0; j < m_count; ++j) {
        const int x = centres[size_t(j)];
        const std::string& label = labels[size_t(j)];
        DrawScaleSymbol(dc, POINT{x, y}, j + 1, RoundMinSizeOne(size, 0.5), scale);
        if (!label.empty()) {
            const CSize e = dc->GetTextExtent(label.c_str(), int(label.size()));
            const RECT r{x - e.cx / 2, labelLine, x + e.cx / 2, labelLine + e.cy};
            RECT overlap;
            // Compared with the last label actually drawn, not the last one skipped, so leaving
            // one out can make room for the next.
            if (!anyLabel || !IntersectRect(&overlap, &r, &last)) {
                dc->TextOut(x, labelLine, label.c_str(), int(label.size()));
                last = r;
                anyLabel = true;
            }
        }
        size -= step;
    }
    dc->RestoreDC(saved);
    return 1;
}

PrintMagnitudeScale::PrintMagnitudeScale(const PrintItemDescriptor& d, std::string caption, int largest, int smallest,
                                         double brightest, double faintest)
    : PrintScale(d, std::move(caption), 0, largest, smallest, std::string())
{
    SetRange(brightest, faintest);
}

void PrintMagnitudeScale::SetRange(double a, double b)
{
    // A limit that is not finite leaves the present range and labels as they were.
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    double step = 1.0;
    int count = 2;
    for (int i = 0; i < 100; ++i) {
        // Whole steps between the limits plus the two open end classes. From 0 to 12, step 1 gives
        // 14, more than ten, and step 2 gives 8. The clamp comes before the conversion so that a
        // huge range cannot overflow int.
        count = int(std::clamp(std::trunc((b - a) / step), -1e6, 1e6)) + 2;
        if (count <= 10)
            break;
        step += 1;
    }
    // A faintest limit above the brightest would leave fewer than the three classes
    // the row needs; a scale always has at least its two end classes and one between.
    if (count < 3)
        count = 3;
    double r = FloorToHalf(a);
    std::string labels = ">";
    AppendNumber(r, labels);
    labels += " ";
    // Writes exactly as many words as there are symbols, since FormatScaleLabel splits at the
    // spaces. From 0 to 12 the result is ">0.0 0.1-2.0 2.1-4.0", and so on to "10.1-12.0 <12.0".
    // Each class starts a tenth above the end of the one before.
    for (int i = 0; i < count - 2; ++i) {
        AppendNumber(r + 0.1, labels);
        labels += "-";
        AppendNumber(r + step, labels);
        labels += " ";
        r += step;
    }
    labels += "<";
    AppendNumber(r, labels);
    m_labels = std::move(labels);
    m_lastLimit = r;
    m_count = count;
    m_step = step;
}

PrintDoubleStarScale::PrintDoubleStarScale(const PrintItemDescriptor& d, std::string caption, int count, int largest,
                                           int smallest, std::string note, double limit)
    : PrintScale(d, std::move(caption), count, largest, smallest, std::move(note))
{
    // Sizes differ along the row, so the free space between the symbols is kept equal rather than
    // the distance between centres.
    m_proportional = 1;
    SetNoteValue(limit);
}

void PrintDoubleStarScale::SetNoteValue(double v)
{
    // Everything after the first > is replaced, so repeated calls do not pile up numbers: a note
    // ending in ">" with 5 ends in ">5.0". A note without the mark stays as it is.
    const size_t mark = m_labels.find('>');
    if (mark == std::string::npos)
        return;
    m_labels.resize(mark + 1);
    AppendNumber(v, m_labels);
}

// Gives no label because m_labels holds one note for the whole row, which Draw writes as a single
// centred line.
void PrintDoubleStarScale::FormatScaleLabel(int, std::string& out) const { out.clear(); }

void PrintDoubleStarScale::DrawScaleSymbol(CDC* dc, POINT p, int, int size, double scale)
{
    DrawAstroSymbol(dc, &p, RGB(0, 0, 0), size, 1, scale);
}

int PrintDoubleStarScale::Draw(CDC* dc, double scale)
{
    const int result = PrintScale::Draw(dc, scale);
    if (!dc || m_labels.empty())
        return result;
    const int saved = dc->SaveDC();
    CFont font;
    SelectArialText(dc, font, m_d.textHeight, 400, TA_CENTER | TA_TOP);
    const int h = m_rect.bottom - m_rect.top;
    // The same height at which PrintScale::Draw puts its labels, left free here because the
    // symbols have none.
    dc->TextOut(m_rect.left + (m_rect.right - m_rect.left) / 2, m_rect.top + m_d.frameInset + 3 * h / 4,
                m_labels.c_str(), int(m_labels.size()));
    dc->RestoreDC(saved);
    return result;
}

PrintVariableStarScale::PrintVariableStarScale(const PrintItemDescriptor& d, std::string caption, int count, int size,
                                               std::string note, double limit)
    : PrintDoubleStarScale(d, std::move(caption), count, size * 7 / 10, 1, std::move(note), limit)
{
    // Set after the base constructor, which turns proportional spacing on; the rings are all
    // equally large, so equal distances between centres suit them.
    m_proportional = 0;
}

void PrintVariableStarScale::DrawScaleSymbol(CDC* dc, POINT p, int index, int size, double)
{
    const int saved = dc->SaveDC();
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    // Gets the ring's diameter back from the disc's: size 30 is stored as 21 and returns as 30.
    // Integer division can lose a unit, as 25 is stored as 17 and returns as 24.
    const int D = m_largest * 10 / 7;
    dc->Ellipse(p.x - D / 2, p.y - D / 2, p.x + D / 2 + 1, p.y + D / 2 + 1);
    // The fifth symbol is the bare ring; the others have a black disc inside that shrinks along
    // the row.
    if (index != 5) {
        dc->SelectObject(&black);
        dc->Ellipse(p.x - size / 2, p.y - size / 2, p.x + size / 2 + 1, p.y + size / 2 + 1);
    }
    dc->RestoreDC(saved);
}

// ---- Symbol lists ---------------------------------------------------------------------------

int PrintSymbolList::AddEntry(int code, int flag, const char* label, const char* state)
{
    // Null texts are stored as empty strings, which a std::string could not be built from
    // otherwise.
    m_entries.push_back(PrintSymbolEntry{code, flag, label ? label : "", state ? state : ""});
    return 1;
}

namespace {

// One row: the label, the state and, for the "icon" state, the symbol.
void DrawSymbolRow(CDC* dc, const PrintSymbolEntry& e, const std::string& iconText, int left, int width, int y,
                   int symbolDy, int symbolSize, double scale)
{
    // Only the drawing is skipped; the caller still moves on by a row, so an entry without a label
    // leaves a blank line.
    if (e.label.empty())
        return;
    dc->TextOut(left + width / 20, y, e.label.c_str(), int(e.label.size()));
    if (!e.state.empty())
        dc->TextOut(left + 3 * width / 5, y, e.state.c_str(), int(e.state.size()));
    if (e.state == iconText) {
        // The columns are fractions of the width: in a box 200 wide the label starts at 10, the
        // state at 120 and the symbol is centred at 180.
        const POINT p{left + 9 * width / 10, y + symbolDy};
        DrawAstroSymbol(dc, &p, RGB(0, 0, 0), symbolSize, e.code, scale);
    }
}


}  // namespace

int PrintSymbolList::Draw(CDC* dc, double scale)
{
    if (!PrintItem::Draw(dc, scale))
        return -1;
    RECT c;
    GetContentRect(&c);
    const int n = int(m_entries.size());
    // Has to come before the row height, which may divide by n.
    if (n == 0)
        return 1;
    const int H = c.bottom - c.top, W = c.right - c.left, t = m_d.textHeight;
    // Keeps the normal text height while the rows fit with a unit to spare, else shares the height
    // out: 5 rows of 12 in 100 stay at 12, while rows of 25 drop to 20.
    int L = (t + 1) * n < H ? t : H / n;
    if (Orientation() == 2)
        L = RoundMinSizeOne(L / 1.1, 0.5);
    // The spare height is split into one part above each row and one below the last: 5 rows of 12
    // in 100 leave 40 / 6 = 6. Symbols get the row height plus two gaps, 24 here.
    const int gap = (H - n * t) / (n + 1);
    const int saved = dc->SaveDC();
    CFont font;
    SelectArialText(dc, font, L, 400, TA_LEFT | TA_TOP);
    int y = c.top + gap;
    for (const PrintSymbolEntry& e : m_entries) {
        DrawSymbolRow(dc, e, m_iconText, c.left, W, y, L / 2 + 1, L + 2 * gap, scale);
        y += L + gap;
    }
    dc->RestoreDC(saved);
    return 1;
}

int PrintTwoColumnSymbolList::Draw(CDC* dc, double scale)
{
    // The two columns exist only for orientation 2; any other uses the plain list.
    if (Orientation() != 2)
        return PrintSymbolList::Draw(dc, scale);
    if (!PrintItem::Draw(dc, scale))
        return -1;
    const int saved = dc->SaveDC();
    CPen pen(PS_SOLID, 1, m_d.colour);
    dc->SelectObject(&pen);
    const int mid = m_rect.left + (m_rect.right - m_rect.left) / 2;
    dc->MoveTo(mid, m_rect.top + m_d.captionHeight);
    dc->LineTo(mid, m_rect.bottom);
    RECT c;
    GetContentRect(&c);
    const int n = int(m_entries.size());
    // An odd entry goes to the right column: 7 entries give 3 on the left and 4 on the right.
    const int k = n / 2;
    const int H = c.bottom - c.top, W = c.right - c.left, t = m_d.textHeight;
    if (k > 0) {
        int L = k * (t + 1) < H ? t : H / k;
        L = RoundMinSizeOne(L / 1.1, 0.5);
        // The gap is tightened by 1.3 and never falls below 1. With H = 100, k = 4 and t = 12 it
        // is 52 / 5 = 10, then 7.69, rounded to 8.
        const int gap = std::max(1, int(std::trunc(((H - k * t) / (k + 1)) / 1.3 + 0.5)));
        CFont font;
        SelectArialText(dc, font, L, 400, TA_LEFT | TA_TOP);
        // The right column takes W - W / 2, so an odd width loses nothing: 201 splits into 100 and
        // 101.
        const int halves[2][2] = {{c.left, W / 2}, {c.left + W / 2, W - W / 2}};
        for (int half = 0; half < 2; ++half) {
            int y = c.top + gap;
            const int from = half == 0 ? 0 : k, to = half == 0 ? k : n;
            for (int i = from; i < to; ++i) {
                DrawSymbolRow(dc, m_entries[size_t(i)], m_iconText, halves[half][0], halves[half][1], y, L / 2 + 5,
                              L + 2 * gap, scale);
                y += L + gap;
            }
        }
    }
    dc->RestoreDC(saved);
    return 1;
}

// ---- Chart frame and label spans -------------------------------------------------------------

PrintChartFrame::PrintChartFrame(const PrintItemDescriptor& d) : PrintItem(d, std::string()) {}

PrintItem* PrintChartFrame::SetOrientation(int orientation)
{
    // The frame's place comes from row 1 of the legend layout for this orientation, and SetRect
    // applies it at once. Returning the item lets the call be chained.
    const LegendRect& r = LegendLayoutRow(1, orientation);
    SetRect(r.x, r.y, r.width, r.height);
    return this;
}

void PrintChartFrame::GetContentRect(RECT* out) const
{
    if (!out)
        return;
    PrintItem::GetContentRect(out);
    // Narrows the common content area by the margin on all four sides; Draw outlines exactly this
    // rectangle.
    out->left += m_margin, out->top += m_margin, out->right -= m_margin, out->bottom -= m_margin;
}

int PrintChartFrame::Draw(CDC* dc, double scale)
{
    if (!PrintItem::Draw(dc, scale))
        return 0;
    RECT c;
    GetContentRect(&c);
    dc->Rectangle(&c);
    return 1;
}

// Records the span and returns 1, or returns 0 and stores nothing when either end lies strictly
// inside a stored span. The comparisons are strict so that spans may touch: with 10 to 20 taken,
// 20 to 30 is accepted and 15 to 25 refused.
int PrintLabelSpans::Reserve(int from, int to)
{
    for (const auto& [a, b] : m_spans)
        if ((a < from && from < b) || (a < to && to < b))
            return 0;
    m_spans.emplace_back(from, to);
    return 1;
}

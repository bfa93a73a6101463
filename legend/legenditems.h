// The items of the printed chart's legend: rows of star symbols falling in size with
// their labels (magnitudes, double and variable stars), lists of symbol names with
// their display states, the frame around the chart, the spans that keep the chart's
// border labels apart, and the legend's small number routines.
#pragma once
#include "legend/printitems.h"
#include <string>
#include <utility>
#include <vector>

// A row of `count` symbols from the largest size to the smallest, with labels.
class PrintScale : public PrintItem {
public:
    PrintScale(const PrintItemDescriptor& d, std::string caption, int count, int largest, int smallest,
               std::string labels);
    void SetRect(int x, int y, int width, int height) override;
    int Draw(CDC* dc, double scale) override;
    // The symbol of class `index` (1-based) at p.
    virtual void DrawScaleSymbol(CDC* dc, POINT p, int index, int size, double scale);
    // The label under class `index` (1-based): that space-separated word of the labels.
    virtual void FormatScaleLabel(int index, std::string& out) const;

    int Count() const { return m_count; }
    const std::string& Labels() const { return m_labels; }

protected:
    // The labels' character height: the text height, or less where the labels would
    // touch their neighbours.
    int FitLabelHeight(CDC* dc, const std::vector<int>& centres, const std::vector<std::string>& labels) const;

    int m_count;
    int m_largest, m_smallest;
    int m_rowWidth = 0, m_rowStartX, m_rowOffsetY = 0;
    std::string m_labels;  // the labels, or the note of the double and variable scales
    int m_proportional = 0;
};

// Stellar magnitude classes.
class PrintMagnitudeScale : public PrintScale {
public:
    PrintMagnitudeScale(const PrintItemDescriptor& d, std::string caption, int largest, int smallest, double brightest,
                        double faintest);
    // Classes of a whole number of magnitudes from FloorToHalf(brightest) to past
    // faintest, at most 10 (the step grows until they fit).
    void SetRange(double brightest, double faintest);
    double LastLimit() const { return m_lastLimit; }
    double Step() const { return m_step; }

private:
    double m_lastLimit = 0, m_step = 1;
};

// Double-star marks with a note instead of labels.
class PrintDoubleStarScale : public PrintScale {
public:
    PrintDoubleStarScale(const PrintItemDescriptor& d, std::string caption, int count, int largest, int smallest,
                         std::string note, double limit);
    int Draw(CDC* dc, double scale) override;
    void DrawScaleSymbol(CDC* dc, POINT p, int index, int size, double scale) override;
    void FormatScaleLabel(int index, std::string& out) const override;
    // The note cut after its first ">" with the value appended.
    void SetNoteValue(double v);
};

// Variable-star marks: a ring at the faint limit around a disc that shrinks.
class PrintVariableStarScale : public PrintDoubleStarScale {
public:
    PrintVariableStarScale(const PrintItemDescriptor& d, std::string caption, int count, int size, std::string note,
                           double limit);
    void DrawScaleSymbol(CDC* dc, POINT p, int index, int size, double scale) override;
};

// One row of a symbol list; code 0 with empty texts is a blank separator row.
struct PrintSymbolEntry {
    int code = 0;
    int reserved = 0;
    std::string label;
    std::string state;
};

// Rows of label, display state and, when the state is the "icon" text, the symbol.
class PrintSymbolList : public PrintPanel {
public:
    using PrintPanel::PrintPanel;
    int AddEntry(int code, int flag, const char* label, const char* state);
    void ClearEntries() { m_entries.clear(); }
    const std::vector<PrintSymbolEntry>& Entries() const { return m_entries; }
    // The state text that shows the symbol.
    void SetIconText(std::string text) { m_iconText = std::move(text); }
    int Draw(CDC* dc, double scale) override;

protected:
    std::vector<PrintSymbolEntry> m_entries;
    std::string m_iconText = "icon";
};

// A symbol list set in two columns on a landscape page.
class PrintTwoColumnSymbolList : public PrintSymbolList {
public:
    using PrintSymbolList::PrintSymbolList;
    int Draw(CDC* dc, double scale) override;
};

// The frame around the printed chart; its content is the chart less a margin.
class PrintChartFrame : public PrintItem {
public:
    explicit PrintChartFrame(const PrintItemDescriptor& d);
    PrintItem* SetOrientation(int orientation) override;
    int Draw(CDC* dc, double scale) override;
    void GetContentRect(RECT* out) const override;

private:
    int m_margin = 108;
};

// Occupied spans (from, to) along one side of the chart.
class PrintLabelSpans {
public:
    // 0 when either end lies strictly inside a stored span; else stores it, 1.
    int Reserve(int from, int to);
    void Clear() { m_spans.clear(); }
    size_t Size() const { return m_spans.size(); }

private:
    std::vector<std::pair<int, int>> m_spans;
};

// v with 10 significant digits, ".0" added to whole numbers: 8.0 "8.0", -0.4 "-0.4".
void AppendNumber(double v, std::string& s);
// Down to a multiple of 0.5 (a negative value one half further): 1.3 -> 1.0,
// -0.4 -> -0.5, -0.5 -> -1.0.
double FloorToHalf(double x);
// trunc(x + half) above 0, else -trunc(half - x).
int RoundHalfAway(double x, double half);

// The frame of a report's chart page: fonts borrowed from the report dialog, a chart
// drawn into the rectangle of the page's hidden static 1967 with a sunken border, a
// date axis by the report's period, and a cross-hair drawn in XOR that follows the
// mouse over the chart with a read-out of the date and what the page adds. While the
// mouse is over the chart the system cursor is hidden (display count held at -1) and
// the mouse captured, so that the page sees the move that leaves the chart.
#pragma once
#include "platform/afx.h"
#include "platform/doc_dialog.h"
#include "reports/visibility/reportfields.h"
#include <cstdint>

class CReportChartPage : public CPropertyPage {
public:
    explicit CReportChartPage(UINT templateId);
    ~CReportChartPage() override = default;
    BOOL OnInitDialog() override;

    // The chart rectangle (static 1967) in client coordinates.
    CRect ChartRect() const;
    // Whether (x, y) lies inside the chart, where the cross-hair is drawn.
    static bool InsideChart(const CRect& r, int x, int y);
    // The day offset of the read-out at x for a period.
    static int ReadoutDayOffset(const CRect& r, int x, int period);
    // The date `days` after the start, normalised.
    static void DateAfter(int32_t startJD, double startFraction, int days, int16_t& y, int16_t& m, int16_t& d);

    CPoint m_lastPoint{-1000, -1000};
    ReportChartSource* m_source = nullptr;
    CWnd* m_dialog = nullptr;
    CFont* m_fonts[3] = {};   // bold, text, small: the dialog's

protected:
    // The page's part of the paint, with the small font, a white brush and a black pen
    // selected: axes outside the rectangle, the chart area and the data.
    virtual void DrawChart(CDC* dc, const CRect& r) = 0;
    // The read-out of a point inside the chart; emptied when the point leaves it.
    virtual void ShowReadout(const CRect& r, int x, int y) = 0;
    virtual void ClearReadout() = 0;
    // False when the page shows no chart for the object: no cursor then.
    virtual bool CursorActive() const { return true; }
    // The read-out statics and the dialog fonts they take (0 bold, 1 text, 2 small).
    virtual void ReadoutFonts() = 0;

    // The date axis below the chart, as every chart page draws it.
    void DrawDateAxis(CDC* dc, const CRect& r);
    // Writes the date `days` after the start into static 1969.
    void ShowReadoutDate(int days);
    void DrawCrossHair(CDC* dc, const CRect& r, CPoint p);

    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg LRESULT OnCursorReadout(WPARAM state, LPARAM);
    DECLARE_MESSAGE_MAP()

    CPen m_cursorPen;
};

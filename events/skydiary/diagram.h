// The night diagram of the Sky Diary's overview page: the sky from +50 to -50 degrees
// over 24 hours of right ascension for the shown month, with 22 constellation figures,
// the Sun's path over a year, the Moon's path and phases over the month and the paths
// of Mercury, Venus, Mars, Jupiter and Saturn, labelled, drawn into an off-screen
// bitmap and copied to the window; the same drawing prints.
#pragma once
#include "events/skydiary/diaryevents.h"
#include "platform/afx.h"
#include <memory>
#include <vector>

class OrbitIconStrip;

class CSkyDiaryDiagramWnd : public CWnd {
public:
    CSkyDiaryDiagramWnd();
    ~CSkyDiaryDiagramWnd() override;

    // Creates the window as a child over the rectangle (parent client coordinates).
    BOOL CreateIn(CWnd* parent, const RECT& rect);
    // Redraws the chart of the month into the bitmap and repaints.
    void Redraw();
    // Prints the chart at the top of a printed page at the full width.
    void PrintDiagram(CDC* dc, const SIZE* body);
    // Everything the chart shows, into a device context of bw x bh units.
    void DrawChart(CDC* dc, int bw, int bh, bool printing);

    int32_t m_monthStartJd = 0;
    double m_monthStartFraction = 0;
    // The month's phases of the Moon (the dialog's table), or null.
    const MoonPhaseEntry* m_moonPhases = nullptr;

    // The chart point of a J2000 direction.
    static CPoint MapDirection(const double v[3], const double R[9], int bw, int bh);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    void DrawConstellationFigures(CDC* dc, const double R[9], int bw, int bh, bool printing);
    void DrawPathsAndLabels(CDC* dc, const double R[9], int bw, int bh, bool printing);
    void DrawAxisLabels(CDC* dc, int bw, int bh);

    CDC m_memDC;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CFont* m_pFont = nullptr;
    CFont* m_pOldFont = nullptr;
    std::unique_ptr<OrbitIconStrip> m_pPlanetIcons;
    CRect m_clientRect;
    COLORREF m_background;
};

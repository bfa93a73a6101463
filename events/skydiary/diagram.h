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
    // 1: the bitmap is the window's size; 2: twice as wide and high, dragged with the
    // mouse, its middle shown first. The caller redraws.
    void SetZoom(int zoom);
    int GetZoom() const { return m_zoom; }
    // The part of the bitmap the window shows (the whole bitmap at zoom 1).
    const CRect& GetViewRect() const { return m_viewRect; }
    const CRect& GetBitmapRect() const { return m_bitmapRect; }
    // Prints the chart at the top of a printed page at the full width.
    void PrintDiagram(CDC* dc, const SIZE* body);
    // Everything the chart shows, into a device context of bw x bh units.
    void DrawChart(CDC* dc, int bw, int bh, bool printing);

    int32_t m_monthStartJd = 0;
    double m_monthStartFraction = 0;
    // The month's phases of the Moon (the dialog's table), or null.
    const MoonPhaseEntry* m_moonPhases = nullptr;
    // The observer's place (radians, east positive), for the sky hidden at night.
    double m_latitude = 0, m_longitude = 0;

    // The chart point of a J2000 direction.
    static CPoint MapDirection(const double v[3], const double R[9], int bw, int bh);
    // The chart point of a right ascension and declination (radians).
    static CPoint MapAngles(double ra, double dec, int bw, int bh);
    // Shades the sky the observer cannot see during the night of the 15th.
    void DrawNightShading(CDC* dc, int bw, int bh);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void DrawConstellationFigures(CDC* dc, const double R[9], int bw, int bh, bool printing);
    void DrawPathsAndLabels(CDC* dc, const double R[9], int bw, int bh, bool printing);
    void DrawAxisLabels(CDC* dc, int bw, int bh);
    // Fills a four-point polygon with the selected brush.
    static void FillQuad(CDC* dc, CBrush* brush, CPoint a, CPoint b, CPoint c, CPoint d);

    CDC m_memDC;
    CBitmap m_bitmap;
    // What the memory context held before: kept by handle, as the objects that stand for
    // them are temporary and go at the next idle pass.
    HBITMAP m_hOldBitmap = nullptr;
    CFont* m_pFont = nullptr;
    HFONT m_hOldFont = nullptr;
    std::unique_ptr<OrbitIconStrip> m_pPlanetIcons;
    CRect m_clientRect;
    COLORREF m_background;
    int m_zoom = 1;
    int m_dragging = 0;
    CPoint m_lastMouse;
    CRect m_bitmapRect;
    CRect m_viewRect;
};

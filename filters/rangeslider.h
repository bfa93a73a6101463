// The range slider of the filter box and its pages: a sub-range [low, high] of an integer
// range [min, max] chosen with two triangular thumbs, or one value with a single thumb.
// It paints into an off-screen bitmap of its own size and tells its parent about every
// move (UM_SLIDER_MOVED) and the end of a move (UM_SLIDER_RELEASED), each posted with the
// control id in wParam and low | high << 16 in lParam.
#pragma once
#include "platform/afx.h"
#include <cstdint>

constexpr UINT UM_SLIDER_MOVED = WM_USER + 201;      // 0x4C9
constexpr UINT UM_SLIDER_SETFOCUS = WM_USER + 202;   // 0x4CA
constexpr UINT UM_SLIDER_KILLFOCUS = WM_USER + 203;  // 0x4CB
constexpr UINT UM_SLIDER_RELEASED = WM_USER + 204;   // 0x4CC

// Style bits.
constexpr int SLS_FLIPPED = 0x01;      // ticks and groove along the bottom (vertical: right) edge
constexpr int SLS_THINTRACK = 0x02;    // a groove 1 pixel thick
constexpr int SLS_TICKS = 0x04;        // a tick band of a third of the thickness
constexpr int SLS_NOHIGHTHUMB = 0x08;  // no high thumb
constexpr int SLS_NOLOWTHUMB = 0x10;   // no low thumb: a single value on the high end
constexpr int SLS_ENDMARGINS = 0x20;   // the given rectangle spans exactly min to max
constexpr int SLS_VERTICAL = 0x40;     // values grow upwards

class CRangeSlider : public CWnd {
public:
    CRangeSlider();
    ~CRangeSlider() override;

    BOOL Create(int style, const RECT& rect, CWnd* parent, int id);

    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    void GetRange(int& min, int& max) const { min = m_min; max = m_max; }
    void SetMin(int value, BOOL redraw);
    void SetMax(int value, BOOL redraw);
    void SetRange(int min, int max, BOOL redraw);
    void GetValues(int& low, int& high) const { low = m_low; high = m_high; }
    void SetValues(int low, int high, BOOL redraw);
    void SetStep(unsigned step) { m_step = step ? step : 1; }
    unsigned GetTickCount() const { return m_tickCount; }
    int GetTickValue(unsigned i) const;
    void SetTickStart(int value, BOOL redraw);
    void SetTickSpacing(unsigned spacing, BOOL redraw);
    void SetColors(COLORREF range, COLORREF track, COLORREF thumb, COLORREF back, COLORREF line, BOOL redraw);
    void SetBands(int tickBand, int trackThickness, BOOL redraw);

    // Layout and state the owner's tests look at.
    int GetDragThumb() const { return m_dragThumb; }
    const RECT& GetLowThumbRect() const { return m_lowThumbRect; }
    const RECT& GetHighThumbRect() const { return m_highThumbRect; }
    // The pixel of a value along the track (x; vertical: y).
    int ValueToPixel(int v) const;

    // Input, public so that tests and owners can drive it.
    void ButtonDown(CPoint p);
    void MouseMoved(CPoint p);
    void ButtonUp();
    // A key with or without Shift held.
    void KeyDown(UINT key, bool shift);

    void Render();
    // The maximum at least the minimum, then the thumbs within them, low not above high.
    void KeepValuesInRange(BOOL redraw);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int along, int cross);
    void Notify(UINT message, bool withValues);
    void ClientSize(int& w, int& h) const;
    bool Vertical() const { return (m_style & SLS_VERTICAL) != 0; }

    int m_id = 0;
    int m_style = 0;
    int m_tickBand = 0;
    int m_trackThickness = 0;
    int m_thumbSize = 0;
    int m_trackLength = 1;
    int m_tickOffset = 0;
    unsigned m_tickSpacing = 100;
    unsigned m_tickCount = 2;
    COLORREF m_rangeColor, m_trackColor, m_thumbColor, m_activeThumbColor, m_backColor, m_lineColor;
    int m_min = 0, m_max = 100;
    int m_low = 0, m_high = 100;
    unsigned m_step = 1;
    int m_pageSteps = 10;
    int m_dragThumb = 0;
    RECT m_lowThumbRect{0, 0, -1, -1}, m_highThumbRect{0, 0, -1, -1};
    int m_hasFocus = 0;
    CDC m_memDC;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
    int m_width = 0, m_height = 0;
};

// A single-thumb slider of a limit (the magnitude or size down to which objects are
// labelled) kept inside a range slider: after the range slider moved to (low, high), the
// limit slider's hidden low end follows low and its value stays within low .. high; after
// the limit slider itself moved to (low, high), a value beyond the range's high end is
// pulled back to it. Both redraw.
void CoupleLimitSlider(CRangeSlider& range, CRangeSlider& limit, bool rangeMoved, int low, int high);

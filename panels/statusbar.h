// The main window's status bar: five panes, of which it draws two itself. Pane 1 shows
// whether a precise orbit integration runs (the greyed caption "INTEGRATOR", or a strip
// scrolling one pixel per step); pane 2 shows the clock picture while the time follows the
// clock.
#pragma once
#include "platform/afx.h"
#include "platform/doc_statusbar.h"
#include <vector>

class CMainStatusBar : public CStatusBar {
public:
    CMainStatusBar() = default;
    ~CMainStatusBar() override;
    // Makes the pane states (all 0), reads the strip's period and height from string 368 and
    // loads the strip (bitmap 368) and the clock picture (bitmap 344).
    int InitPanes(int count);
    // Reads seven numbers from string id; 0 unless all seven were read.
    int LoadPaneLayout(UINT stringId, int out[7]);
    // As the bar's own, except that the owner-drawn clock pane (pane 2) is made wide enough
    // for its picture inside its border: the layout strings count for a smaller font and
    // give it less than the picture's width.
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    // The narrowest pane 2 that shows the clock picture whole inside its border, with a
    // pixel of the pane's face either side; 0 without a picture.
    int ClockPaneWidth() const;
    // Stores a pane's state and redraws the pane when it changed; panes outside the bar are
    // refused. Returns the previous state.
    int SetPaneState(int pane, int value, BOOL redraw);
    int GetPaneState(int pane) const { return pane >= 0 && pane < int(m_states.size()) ? m_states[size_t(pane)] : 0; }
    int GetStripPeriod() const { return m_stripPeriod; }
    // The frame wraps pane 1 back to 1 after this state.
    int GetAnimationFrames() const { return m_stripPeriod; }
    // Where in the strip the animation window's picture starts for a pane-1 state.
    int StripSourceX(int state) const { return m_stripPeriod - state; }
    CWnd* GetAnimationWnd() { return m_animation.GetSafeHwnd() ? &m_animation : nullptr; }
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Draws the strip for the current pane-1 state into dc over w x h.
    void DrawStrip(CDC* dc, int w, int h);

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // The black window laid over pane 1 that shows the strip.
    class AnimationWnd : public CWnd {
    public:
        CMainStatusBar* m_pBar = nullptr;

    protected:
        afx_msg void OnPaint();
        DECLARE_MESSAGE_MAP()
    };
    void PlaceAnimationWindow();

    std::vector<int> m_states;
    CBitmap m_strip, m_clock;
    int m_stripHeight = 12;
    int m_stripPeriod = 94;
    AnimationWnd m_animation;
};

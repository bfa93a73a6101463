// Help > About: a slide show of eight full-window pictures stepped with ">>". On the
// last slide, resting the mouse on one of its areas for a moment opens a small yellow
// tip with the area's title and text. The areas come from a hot-spot map, an 8-bit BMP
// whose pixel values are area numbers (255: no area).
#pragma once
#include "document/dialogbases.h"
#include "platform/afx.h"
#include "res/resids.h"

#include <cstdint>
#include <string>
#include <vector>

class CachedBitmap;
class FrameLink;
class WaveSound;
class CAboutDialog;

enum : UINT {
    IDC_ABOUT_NEXT = 1000,
};

// The largest hot-spot map and area-text file read; a larger one counts as missing.
constexpr size_t kMaxAreaMapBytes = 4u << 20;
constexpr size_t kMaxAreaTextBytes = 64u << 10;

// The hot-spot map: the pixels of an 8-bit bitmap, top row first.
struct AreaMap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // Reads the map file; false (and an empty map) when it holds no 8-bit bitmap or is
    // larger than kMaxAreaMapBytes.
    bool Read(const char* path);
    // The area at (x, y); 255 outside the map.
    int At(int x, int y) const;
};

// The title and text of an area from the area texts (three lines an area; the third is
// not shown). Empty when the file or the lines are missing, or the file is larger than
// kMaxAreaTextBytes.
void ReadAreaText(const char* path, int area, std::string* title, std::string* text);

class CAboutTipWnd : public CWnd {
public:
    CAboutTipWnd(int area, CAboutDialog* dialog);
    ~CAboutTipWnd() override;
    // A visible child of the parent at (x, y), moved to stay inside its client area.
    BOOL Create(int x, int y, CWnd* parent);
    int GetArea() const { return m_area; }
    const std::string& GetTitle() const { return m_title; }

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CFont m_normalFont, m_boldFont;
    int m_area;
    std::string m_title, m_text;
    CAboutDialog* m_dialog;
};

class CAboutDialog : public CPalDialog {
public:
    explicit CAboutDialog(CWnd* parent);
    ~CAboutDialog() override;

    int GetSlideIndex() const { return m_slideIndex; }
    int GetCurrentArea() const { return m_currentArea; }
    CAboutTipWnd* GetTip() const { return m_tipWnd; }
    // The mouse at a client point (moves over the dialog and over its tip).
    void TrackPoint(CPoint client);
    void DestroyTip();

    static constexpr UINT kTimerId = 100;
    static constexpr int kSlides = 8;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    afx_msg void OnPaint();
    afx_msg void OnNext();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnTimer(UINT id);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void LoadSlide();

    CachedBitmap* m_slide = nullptr;
    AreaMap m_areaMap;
    UINT m_timer = 0;
    int m_slideIndex = 0;
    int m_currentArea = -1;
    int m_ticks = 0;
    CAboutTipWnd* m_tipWnd = nullptr;
    int m_areaChanged = 0;
    CButton m_nextButton;
    CPoint m_mouse;
    WaveSound* m_sound = nullptr;
};

// The frame's About command.
int RunAboutDialog(FrameLink* frame);

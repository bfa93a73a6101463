// The Home window: a small floating frame whose pages are stacked like index cards. The
// page titles are a column of card tabs above the page area; the page whose tab is
// lowest is shown, and clicking a tab brings its page forward by rotating the stack.
// The window can be made taller by dragging its bottom margin. CPictureButton is the
// owner-drawn button the pages build their menus of.
#pragma once
#include "platform/afx.h"

class CachedBitmap;
class FrameLink;

// The page at the front, counted in the order the pages were added; kept between
// openings and stored by the main frame (its m_homePage when there is one).
int& HomeSelectedPage();

class CHomeFrame : public CFrameWnd {
public:
    static constexpr int kMaxPages = 20;
    static constexpr int kPageWidth = 164;
    static constexpr int kPageHeight = 294;

    CHomeFrame(int tabHeight, int leftMargin, int rightMargin, int bottomMargin);
    ~CHomeFrame() override;

    // Appends a page (owned) and a copy of its title; before Create, top tab first.
    // False when 20 pages are there already.
    bool AddPage(CWnd* page, const char* title);
    // Both fonts are owned from here on.
    void SetFonts(CFont* normal, CFont* selected, BOOL repaint);
    // Creates the frame hidden at the rectangle's top-left corner, then its pages, sizes
    // itself to them (taller when the rectangle's bottom lies lower) and shows the page
    // HomeSelectedPage() names.
    BOOL CreateHome(const char* title, DWORD style, const RECT& rect, CWnd* parent);
    // Brings the page at array position k to the front.
    void SelectPage(int k, BOOL repaint);
    int GetFrontIndex() const { return m_frontIndex; }
    int GetPageCount() const { return m_pageCount; }
    CWnd* GetPageAt(int position) const { return m_pages[position]; }
    const char* GetTitleAt(int position) const { return m_titles[position]; }
    // The window's natural height: the lower limit of its bottom edge.
    int GetMinHeight() const;
    // Stretches every page to the client bottom minus the bottom margin.
    void StretchPages();
    // The window's bottom edge to y (screen), not above its natural height.
    void ResizeBottomTo(int y);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void Paint(CDC* dc);
    void OnLeftDown(CPoint point);
    void OnKey(UINT key);
    void OnCloseHome();
    void PageArea(int& left, int& right, int& bottom) const;
    void SizeWindow(int width, int height);   // the outer size
    // Grows the window back to its pages when its client area came out smaller (a
    // window manager's frame taken from an outer size given before the frame was known).
    void KeepPagesInside();

    int m_tabHeight;
    int m_leftMargin;
    int m_rightMargin;
    int m_bottomMargin;
    int m_pageCount = 0;
    CWnd* m_pages[kMaxPages] = {};
    char* m_titles[kMaxPages] = {};
    CFont* m_pNormalFont = nullptr;
    CFont* m_pSelectedFont = nullptr;
    int m_frontIndex = 0;
    int m_hasFocus = 0;
    int m_overBottomEdge = 0;
    int m_resizing = 0;
    int m_minHeight = 0;          // client height reached by CreateHome
    int m_minWidth = 0;           // and its client width
    POINT m_dragStart{0, 0};
};

class CPictureButton : public CButton {
public:
    CPictureButton(CWnd* linked, int raise) : m_raiseLinked(raise), m_pLinkedWnd(linked) {}
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    void SetImages(CachedBitmap* picture, const RECT& normal, const RECT& pressed, const RECT& focus,
                   const RECT& disabled);
    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CachedBitmap* m_pPicture = nullptr;
    RECT m_normalRect{};
    RECT m_pressedRect{};
    RECT m_focusRect{};
    RECT m_disabledRect{};
    int m_raiseLinked = 0;
    CWnd* m_pLinkedWnd = nullptr;
};

// Builds the Home window with its five pages as the main frame opens it.
CWnd* CreateHomeWindow(FrameLink* frame);

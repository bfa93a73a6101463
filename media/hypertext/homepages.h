// The five pages of the Home window, each a column of picture buttons that start the
// program's content: News, Dossier, the lectures (with a scroll bar), Using Nimbolux
// and Astronomy Tours. Every button's looks come from one picture per page: button i
// has its normal image at (1, 62i+1)-(143, 62i+31) and its pressed one 31 rows below.
#pragma once
#include "platform/afx.h"
#include <vector>

class CachedBitmap;
class CPictureButton;

constexpr COLORREF kHomeStripColor = PALETTERGB(208, 159, 156);

class CHomePage : public CWnd {
public:
    ~CHomePage() override;
    int GetButtonCount() const { return int(m_buttons.size()); }
    CPictureButton* GetButton(int i) const { return m_buttons[size_t(i)]; }
    CachedBitmap* GetPicture() const { return m_picture; }

protected:
    CHomePage(const char* picture, int buttons, int commandRange, bool fillsRest);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Button a's rectangle in the page.
    virtual RECT ButtonRect(int a) const = 0;
    virtual void OnPageButton(UINT id) = 0;
    virtual std::vector<std::vector<POINT>> Brackets() const { return {}; }
    virtual void OnCreated() {}
    void Paint(CDC* dc);

    CachedBitmap* m_picture = nullptr;
    std::vector<CPictureButton*> m_buttons;
    int m_buttonCount;
    int m_commandRange;
    bool m_fillsRest;
};

class CHomeNewsPage : public CHomePage {
public:
    CHomeNewsPage();

protected:
    RECT ButtonRect(int a) const override;
    void OnPageButton(UINT id) override;
    std::vector<std::vector<POINT>> Brackets() const override;
};

class CHomeDossierPage : public CHomePage {
public:
    CHomeDossierPage();

protected:
    RECT ButtonRect(int a) const override;
    void OnPageButton(UINT id) override;
    std::vector<std::vector<POINT>> Brackets() const override;
};

class CHomeStoryPage : public CHomePage {
public:
    CHomeStoryPage();
    ~CHomeStoryPage() override;
    int GetScrollPosition() const { return m_scrollPos; }
    CScrollBar* GetScrollBar() const { return m_pScrollBar; }
    static constexpr int kContentHeight = 326;

protected:
    RECT ButtonRect(int a) const override;
    void OnPageButton(UINT id) override;
    void OnCreated() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ScrollTo(int position);
    CScrollBar* m_pScrollBar = nullptr;
    int m_scrollPos = 0;
    int m_contentHeight = kContentHeight;
    int m_lastScrollPos = 0;
};

class CHomeUsingPage : public CHomePage {
public:
    CHomeUsingPage();

protected:
    RECT ButtonRect(int a) const override;
    void OnPageButton(UINT id) override;
    std::vector<std::vector<POINT>> Brackets() const override;
};

class CHomeToursPage : public CHomePage {
public:
    CHomeToursPage();

protected:
    RECT ButtonRect(int a) const override;
    void OnPageButton(UINT id) override;
    std::vector<std::vector<POINT>> Brackets() const override;
};

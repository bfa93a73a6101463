// The filter box's "Moons" page: the per-body options of the Sun & Planets page (display
// mode, magnification, label, orbit, trail) moon by moon, for the moons of one planet at a
// time in a scrolling list eight rows high, and phases and surface guides for all moons.
#pragma once
#include "filters/filterbox.h"
#include "filters/planetspage.h"
#include "framework/dibfile.h"
#include <string>

class CMenuChoiceField;
class CPictureWnd;
class CRangeSlider;
class CMoonsFilterPage;

// Posted by the selector to the page: a magnified moon's magnification changed by hand.
constexpr UINT UM_MOONS_MAGNIFICATION_EDITED = WM_USER + 302;
// Sent by the page to the selector: wParam a column header 0 .. 7, lParam its check.
constexpr UINT UM_MOONS_SET_COLUMN = WM_USER + 303;
// Sent by the page to the selector with the slider's wParam and lParam.
constexpr UINT UM_MOONS_SLIDER_MOVED = WM_USER + 304;

// Kept across openings: the planet whose moons the page shows (0 the Earth .. 6 Pluto).
extern int g_MoonsPlanet;

// The moons of one planet: rows of option buttons, magnification edits and magnified
// checks, scrolled when the planet has more than eight. It holds the states of every moon
// of every planet between the page's data exchanges.
class CMoonsSelectorWnd : public CWnd {
public:
    static constexpr int kGroups = 7, kSlots = 16, kRows = 8, kColumns = 7;

    BOOL Create(const RECT& rect, CMoonsFilterPage* page, UINT id, CFont* bold, CFont* small, int planet);
    void SetPlanet(int planet);
    int GetTop() const { return m_top; }
    CPictureWnd* GetButton(int column, int row) const { return m_buttons[column][row]; }
    CButton* GetCheck(int row) const { return m_checks[row]; }

    // Every moon of every planet.
    BodyRow m_rows[kGroups][kSlots] = {};

    // Input, public for the page and the tests.
    void OnButton(int column, int row);
    void OnCheck(int row);
    void SetColumn(int header, int value);
    void SliderMoved(LPARAM values);
    void CommitEdit(int row);
    void Scroll(int code, int position);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}

private:
    int Count() const;
    void ShowRows();
    void SetMode(int column, int moon);
    void UpdateHeaders();
    void EnableRow(int row, int mode);
    void Paint(CDC& dc);

    CMoonsFilterPage* m_pPage = nullptr;
    CPictureWnd* m_buttons[kColumns][kRows] = {};
    DibFile m_pictures;
    CDigitsEdit m_edits[kRows];
    CButton* m_checks[kRows] = {};
    int m_planet = 0, m_top = 0;
    CFont* m_pBoldFont = nullptr;
    CFont* m_pSmallFont = nullptr;
    int m_updating = 0;
    int m_editChanged = 0;
    int m_height = 0;

    friend class CMoonsFilterPage;
};

class CMoonsFilterPage : public CFilterPage {
public:
    static constexpr int kFirstHeader = 10500, kSliderId = 1658, kSelectorId = 1765;
    static constexpr UINT kFirstPlanetItem = 34000;

    explicit CMoonsFilterPage(CNX3Doc* doc);
    ~CMoonsFilterPage() override;

    // The BodyIndex of moon m of planet group g (-1 when there is none).
    static int MoonBody(int group, int moon);
    int GetMoonCount(int group) const { return group >= 0 && group < 7 ? m_counts[group] : 0; }
    const std::string& GetMoonName(int group, int moon) const { return m_names[group][moon]; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CMoonsSelectorWnd* GetSelector() const { return m_pSelector; }
    CPictureWnd* GetHeader(int q) const { return m_headers[q]; }
    CRangeSlider* GetSlider() const { return m_pMagnificationSlider; }
    COLORREF GetScaleColor() const { return m_scaleColor; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetScaleColor(COLORREF colour);

    CMoonsSelectorWnd* m_pSelector;
    CMenuChoiceField* m_pPlanetField = nullptr;
    CPictureWnd* m_headers[8] = {};
    DibFile m_symbols;
    CButton* m_pMagnificationBox;
    COLORREF m_scaleColor = CPlanetsFilterPage::kGreyScale;
    CRangeSlider* m_pMagnificationSlider;
    int m_counts[7] = {};
    std::string m_names[7][16];
    int m_checks[8] = {};   // Phases, Guides, Poles, Equator, Zero meridian, Grid, Numbering, Features
    int m_showTop = 0;      // top of the "Show:" group (page pixels)
    int m_selectorLeft = 0; // left of the selector's place (page pixels)

    friend class CMoonsSelectorWnd;
};

// The pages of the star window's sheet: POSITION IN SPACE (with the neighbourhood
// window), COLOR & LUMINOSITY (scales, HR diagram, UBV rows, variability) and, for a
// member of a multiple star, STRUCTURE.
#pragma once
#include "document/dialogbases.h"
#include "objinfo/hotlink.h"
#include "objinfo/markpictures.h"
#include "objinfo/stars/starpagesmodel.h"
#include "objinfo/stars/starspace.h"
#include "objinfo/staticcolours.h"

class CDropDownField;

// The dialog's four fonts, copied by each page from the window that owns the sheet.
void CopyInfoFonts(CWnd* page, CFont* fonts[4]);

class CStarPositionPage : public CScaledPropertyPage {
public:
    explicit CStarPositionPage(const StarInfoRecord* record);
    ~CStarPositionPage() override;
    BOOL OnInitDialog() override;
    void UpdateFields();
    // Menu position 0-2 (10, 100, 1000 pc).
    void ChooseDistance(int position);

    CStarNeighbourhoodWnd* m_pWnd = nullptr;
    CDropDownField* m_pDistanceField = nullptr;
    int32_t m_distance = 0;
    CHotLinkLabel m_raLink, m_decLink, m_parallaxLink, m_axesLink;
    CFont* m_fonts[4] = {};
    const StarInfoRecord* m_pInfo;

protected:
    afx_msg void OnDistance(UINT id);
    afx_msg LRESULT OnPopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAxes();
    afx_msg void OnLabels();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CStarColorPage : public CColouredStaticsPage {
public:
    explicit CStarColorPage(const StarInfoRecord* record);
    ~CStarColorPage() override;
    BOOL OnInitDialog() override;

    CMagnitudeMarkPicture* m_pApparentPicture = nullptr;
    COptionalMagnitudeMarkPicture* m_pAbsolutePicture = nullptr;
    CHRMarkPicture* m_pHRPicture = nullptr;
    CHotLinkLabel m_links[6];
    const StarInfoRecord* m_pInfo;
    CFont* m_fonts[4] = {};
    CFont m_verticalFont;
    CBrush m_brushes[3];
    RECT m_colorBox{0, 0, 0, 0};
    // m_colours: the scale labels in blue, the UBV rows on their grounds.

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CStarStructurePage : public CColouredStaticsPage {
public:
    // components: the star's multiple-star block as read (at least the primary).
    CStarStructurePage(const StarInfoRecord* record, std::vector<StarComponent> components);
    BOOL OnInitDialog() override;
    void UpdateFields();

    const StarInfoRecord* m_pInfo;
    std::vector<StarComponent> m_components;
    CFont* m_fonts[4] = {};
    float m_scale = 0.3f;
    float m_maxSeparation = 0;
    int16_t m_year = 2000;
    int32_t m_current = -1;
    CHotLinkLabel m_angleLink, m_separationLink;
    // The two diagrams (1991.25 on the left, the current year on the right).
    void PaintTo(CDC* dc);
    // m_colours: the values of the current year in red.

protected:
    void DrawDiagram(CDC* dc, int frameId, bool current);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

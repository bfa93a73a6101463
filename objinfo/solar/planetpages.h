// The pages of the planet, Sun and moon windows.
#pragma once
#include "objinfo/solar/infopages.h"
#include "objinfo/solar/solarpages.h"
#include <string>
#include <vector>

class CMenuChoiceField;
class CDropDownField;
class CStarNeighbourhoodWnd;

// MOTION of a planet: elements of the J2000 ecliptic, periods, the planets' diagram.
class CPlanetMotionPage : public COrbitMotionPage {
public:
    explicit CPlanetMotionPage(int body);
    void UpdateOrbitFields() override;
    void AddLinks() override;
    int m_objectId;
};

// PHYSICAL DATA of a planet, relative to the Earth or absolute, beside its picture.
class CPlanetPhysicalPage : public CInfoPage {
public:
    explicit CPlanetPhysicalPage(int body);
    ~CPlanetPhysicalPage() override;
    BOOL OnInitDialog() override;
    void UpdateFields();

    int m_objectId;
    int m_valueMode = kRelativeValues;
    CMenuChoiceField* m_pModeField = nullptr;
    CachedBitmap* m_pPicture = nullptr;

protected:
    afx_msg void OnPaint();
    afx_msg void OnValueMode(UINT id);
    DECLARE_MESSAGE_MAP()
};

// RINGS & MOONS: a picture of the planet's rings and moons, with the moons' names and the
// scale's figures written over it.
class CPlanetRingsMoonsPage : public CInfoPage {
public:
    explicit CPlanetRingsMoonsPage(int body);
    ~CPlanetRingsMoonsPage() override;
    int m_objectId;
    CachedBitmap* m_pPicture = nullptr;

    // A text written over the picture and its box in the picture's pixels.
    struct Label {
        std::string text;
        CRect box;
        bool moon;   // a moon's name, under its leader line
        int anchor;  // the x of its moon or tick (the unit's: the scale's right end)
    };
    // The names and scale figures of the picture of planet `body` in the font selected
    // into dc: each moon's name centred under it, in the first row below the leader lines
    // where it keeps clear of the names before it; the figures 1, 10 and 100 under their
    // ticks and the unit at the scale's right end.
    static std::vector<Label> Labels(int body, CDC* dc);
    // The picture's place on the page.
    static constexpr int kPictureX = 12, kPictureY = 15;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// The Sun's POSITION IN SPACE: the Sun among the named stars of the neighbourhood at
// 10, 100 or 1000 pc, and its motion and rotation as fixed texts.
class CSunPositionPage : public CInfoPage {
public:
    CSunPositionPage();
    ~CSunPositionPage() override;
    BOOL OnInitDialog() override;
    // Menu position 0-2 (10, 100, 1000 pc).
    void ChooseDistance(int position);

    CStarNeighbourhoodWnd* m_pSpaceWnd = nullptr;
    CDropDownField* m_pDistanceField = nullptr;
    int m_distanceItem = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnDistanceChoice(UINT id);
    afx_msg LRESULT OnPopupMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShowAxes();
    afx_msg void OnShowLabels();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()
};

// The Sun's COLOR & LUMINOSITY: two magnitude scales and the colour-luminosity diagram
// with their ticks.
class CSunColorPage : public CInfoPage {
public:
    CSunColorPage();
    ~CSunColorPage() override;
    BOOL OnInitDialog() override;
    CFont m_verticalFont;
    CachedBitmap* m_pMagPicture1 = nullptr;
    CachedBitmap* m_pMagPicture2 = nullptr;
    CachedBitmap* m_pDiagramPicture = nullptr;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// The Sun's PHYSICAL DATA.
class CSunPhysicalPage : public CInfoPage {
public:
    CSunPhysicalPage();
    ~CSunPhysicalPage() override;
    BOOL OnInitDialog() override;
    void UpdateFields();
    int m_valueMode = kRelativeValues;
    CMenuChoiceField* m_pModeField = nullptr;
    CachedBitmap* m_pPicture = nullptr;

protected:
    afx_msg void OnPaint();
    afx_msg void OnValueMode(UINT id);
    DECLARE_MESSAGE_MAP()
};

// MOTION of a moon: its elements about the planet and the moons' diagram.
class CMoonMotionPage : public CInfoPage {
public:
    CMoonMotionPage(int moon, int planet);
    ~CMoonMotionPage() override;
    BOOL OnInitDialog() override;
    void UpdateOrbitFields();
    void Refresh();

    CMoonOrbitWnd* m_pOrbitWnd = nullptr;
    CMenuChoiceField* m_pDistanceField = nullptr;
    int m_distanceItem = 0;
    int m_moonIndex, m_planetIndex;

protected:
    afx_msg void OnPaint();
    afx_msg void OnShowLabels();
    afx_msg void OnDistanceChoice(UINT id);
    DECLARE_MESSAGE_MAP()
};

// PHYSICAL DATA of a moon, relative to the Moon or absolute, beside its picture or a
// size comparison.
class CMoonPhysicalPage : public CInfoPage {
public:
    CMoonPhysicalPage(int moon, int planet);
    ~CMoonPhysicalPage() override;
    BOOL OnInitDialog() override;
    void UpdateFields();

    CFont m_nameFont;
    CMenuChoiceField* m_pModeField = nullptr;
    int m_valueMode = kRelativeValues;
    int m_moonIndex, m_planetIndex;
    CachedBitmap* m_pPicture = nullptr;
    int m_pictureKind = 0;
    // The mass value's place from the template: narrow, for a value with its power of ten.
    CRect m_massPlace;

protected:
    afx_msg void OnPaint();
    afx_msg void OnValueMode(UINT id);
    DECLARE_MESSAGE_MAP()
};

// The size disc and the name a comparison picture shows about (cx, cy).
void DrawSizeDisc(CDC* dc, CFont* font, int cx, int cy, int radius, const char* name);

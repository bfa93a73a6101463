// The asteroid and comet information windows and their pages.
#pragma once
#include "objinfo/hotlink.h"
#include "objinfo/objectinfo.h"
#include "objinfo/small/smallinfo.h"
#include "objinfo/solar/infopages.h"
#include "sky/smallbody_file.h"
#include <memory>
#include <vector>

class T_Asteroids;
class T_Comets;
class CMenuChoiceField;

// The layers of the active document's scene (null without one).
T_Asteroids* AsteroidsLayer();
T_Comets* CometsLayer();
// The element set of a catalogue comet that suits the document's time; a user comet's
// id unchanged.
int32_t ChosenCometSet(int32_t id);
// The state the strips and pages are computed from (false when the layer has none).
bool AsteroidStateOf(int32_t id, AsteroidDescription& desc, SmallBodyState& s);
bool CometStateOf(int32_t id, CometDescription& desc, SmallBodyState& s);

class CSmallBodyInfoDialog : public CObjectInfoDialog {
public:
    CSmallBodyInfoDialog(UINT templateId, CWnd* parent, int type, const char* linkKey);
    ~CSmallBodyInfoDialog() override;
    BOOL OnInitDialog() override;
    int16_t GetRaDec(double& a, double& b) override;
    void OnDocumentRefresh() override;
    bool MovesEphemeridesButton() const override { return true; }
    void PagesDeleted() override;

    // The MOTION page while it is refreshed; a dialog whose body can no longer be
    // computed gives it up (the page itself lives on with the sheet).
    COrbitMotionPage* m_pMotionPage = nullptr;
    std::vector<std::unique_ptr<CPropertyPage>> m_pages;

protected:
    const char* m_linkKey;
    CHotLinkLabel m_links[3];  // RA, Dec, Mag
};

class CAsteroidInfoDialog : public CSmallBodyInfoDialog {
public:
    explicit CAsteroidInfoDialog(CWnd* parent = nullptr);
    void UpdateFields() override;
    void AddPages(CScaledPropertySheet& sheet) override;
};

class CCometInfoDialog : public CSmallBodyInfoDialog {
public:
    explicit CCometInfoDialog(CWnd* parent = nullptr);
    void UpdateFields() override;
    void AddPages(CScaledPropertySheet& sheet) override;
};

class CAsteroidMotionPage : public COrbitMotionPage {
public:
    explicit CAsteroidMotionPage(int32_t id);
    void UpdateOrbitFields() override;
    int FirstRangeItem() override;
    void AddLinks() override;
    int32_t m_objectId;
};

class CCometMotionPage : public COrbitMotionPage {
public:
    explicit CCometMotionPage(int32_t id);
    void UpdateOrbitFields() override;
    int FirstRangeItem() override;
    void AddLinks() override;
    int32_t m_objectId;
};

class CAsteroidPhysicalPage : public CInfoPage {
public:
    explicit CAsteroidPhysicalPage(int32_t id);
    ~CAsteroidPhysicalPage() override;
    BOOL OnInitDialog() override;
    BOOL UpdateFields();

    CFont m_nameFont;
    int32_t m_objectId;
    CMenuChoiceField* m_pModeField = nullptr;
    int m_diameterMode = 0;
    CachedBitmap* m_pPicture = nullptr;
    float m_radiusKm = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnDiameterMode(UINT id);
    DECLARE_MESSAGE_MAP()
};

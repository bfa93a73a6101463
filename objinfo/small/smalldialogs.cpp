/*
 * Implements the information windows of asteroids and comets: the strip dialogs and their sheet
 * pages. The state functions take the document's time and observer, have the sky layer integrate
 * the body's position and fetch its description, and the field builders turn the result into
 * texts. Strip and motion page each repeat this from the object id, so neither depends on values
 * computed by the other. The dialog keeps its pages in m_pages and a second pointer to the motion
 * page for refreshes, and both must be cleared together.
 */
#include "objinfo/small/smalldialogs.h"
#include "framework/codes.h"
#include "document/nx3doc.h"
#include "framework/displaysettings.h"
#include "framework/objectnames.h"
#include "objinfo/framepaint.h"
#include "objinfo/small/smallorbitwnd.h"
#include "objinfo/solar/planetpages.h"
#include "objinfo/solar/solarinfo.h"
#include "objinfo/solar/solarpages.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include <cmath>
#include <cstring>

namespace {
constexpr UINT kLeftVCentre = DT_SINGLELINE | DT_VCENTER;

void Fill(SmallBodyState& s, CNX3Doc* doc)
{
    doc->GetTimeValue(s.jd, s.fraction);
    std::memcpy(s.observer, doc->m_view.m_observerState, sizeof s.observer);
    // The lambda captures nothing and looks up the active document when it is called. A negative
    // index gives an empty text, otherwise the abbreviation is put in parentheses.
    s.constellation = [](double ra, double dec) {
        const int k = CObjectInfoDialog::ConstellationIndexAt(ra, dec);
        return k < 0 ? std::string() : "(" + CObjectInfoDialog::ConstellationAbbreviation(k) + ")";
    };
}
}  // namespace

T_Asteroids* AsteroidsLayer()
{
    CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetAsteroidsLayer() : nullptr;
}

T_Comets* CometsLayer()
{
    CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetCometsLayer() : nullptr;
}

// Ids carrying USER_OBJECT_FLAG pass through whole. Others are narrowed to 16 bits and
// ChooseElementSet can replace the set through its pointer; with no comet layer the narrowed id is
// the answer.
int32_t ChosenCometSet(int32_t id)
{
    if (uint32_t(id) & USER_OBJECT_FLAG)
        return id;
    T_Comets* comets = CometsLayer();
    int16_t set = int16_t(id), last = 0;
    if (comets)
        comets->ChooseElementSet(&set, &last);
    return set;
}

// Use desc and s only when this returns true: s can already be partly filled on failure, and desc
// is not fetched when the integration fails.
bool AsteroidStateOf(int32_t id, AsteroidDescription& desc, SmallBodyState& s)
{
    CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    T_Asteroids* layer = AsteroidsLayer();
    if (!doc || !layer)
        return false;
    Fill(s, doc);
    return layer->IntegratePosition(id, s.jd, s.fraction, s.r, s.v) && layer->GetDescription(id, &desc);
}

bool CometStateOf(int32_t id, CometDescription& desc, SmallBodyState& s)
{
    CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    T_Comets* layer = CometsLayer();
    if (!doc || !layer)
        return false;
    Fill(s, doc);
    // Position and description must come from the same element set, so it is chosen once for both
    // calls.
    const int32_t set = ChosenCometSet(id);
    return layer->IntegratePosition(set, s.jd, s.fraction, s.r, s.v) && layer->GetDescription(set, &desc);
}

// ------------------------------------------------------------------ dialogs --

CSmallBodyInfoDialog::CSmallBodyInfoDialog(UINT templateId, CWnd* parent, int type, const char* linkKey)
    : CObjectInfoDialog(templateId, parent), m_linkKey(linkKey)
{
    m_objectType = type;
}

CSmallBodyInfoDialog::~CSmallBodyInfoDialog()
{
    // The sheet's windows have to go while m_pages still exists: members are destroyed right after
    // this body, before the base destructor runs.
    if (m_pSheet && m_pSheet->GetSafeHwnd())
        m_pSheet->DestroyWindow();
}

void CSmallBodyInfoDialog::PagesDeleted()
{
    m_pMotionPage = nullptr;
    m_pages.clear();
}

BOOL CSmallBodyInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    AddStripLinks(*this, m_links, m_linkKey, 2010, {1589, 1527, 5, 4, 3, 6, 1, 7, 1019, 1020, 2011, 2007, 2009, 2005, 2075, 2013});
    if (g_infoDialogExpanded)
        ToggleMore();
    // FALSE keeps Windows from giving the focus to the dialog's default control.
    return FALSE;
}

int16_t CSmallBodyInfoDialog::GetRaDec(double& a, double& b) { return DrawnPlace(m_objectType, m_objectId, a, b); }

void CSmallBodyInfoDialog::OnDocumentRefresh()
{
    // The strip goes first because UpdateFields clears m_pMotionPage when the object's state is
    // unavailable, and the test below then skips the page. The physical page needs no call here,
    // as its fields use no time or position.
    UpdateFields();
    if (m_pMotionPage && m_pMotionPage->GetSafeHwnd())
        m_pMotionPage->Refresh();
}

CAsteroidInfoDialog::CAsteroidInfoDialog(CWnd* parent) : CSmallBodyInfoDialog(IDD_ASTEROID_INFO, parent, OBJ_ASTEROID, "ASTEROIDS:") {}

void CAsteroidInfoDialog::UpdateFields()
{
    if (!GetSafeHwnd())
        return;
    AsteroidDescription desc{};
    SmallBodyState s;
    if (!AsteroidStateOf(m_objectId, desc, s)) {
        // Nothing to show: the strip keeps its texts and refreshes stop reaching the page.
        m_pMotionPage = nullptr;
        return;
    }
    ShowFields(AsteroidStripFields(desc, s));
}

void CAsteroidInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    auto* motion = new CAsteroidMotionPage(m_objectId);
    m_pages.emplace_back(motion);
    sheet.AddPage(motion);
    m_pMotionPage = motion;
    AsteroidDescription desc{};
    T_Asteroids* layer = AsteroidsLayer();
    // The motion page is added in any case, the physical page only when a description exists and
    // has something for it.
    if (layer && layer->GetDescription(m_objectId, &desc) && AsteroidHasPhysicalPage(desc)) {
        auto* physical = new CAsteroidPhysicalPage(m_objectId);
        m_pages.emplace_back(physical);
        sheet.AddPage(physical);
    }
}

CCometInfoDialog::CCometInfoDialog(CWnd* parent) : CSmallBodyInfoDialog(IDD_COMET_INFO, parent, OBJ_COMET, "COMETS:") {}

void CCometInfoDialog::UpdateFields()
{
    if (!GetSafeHwnd())
        return;
    CometDescription desc{};
    SmallBodyState s;
    if (!CometStateOf(m_objectId, desc, s)) {
        // Later refreshes then skip the page until AddPages sets the pointer again.
        m_pMotionPage = nullptr;
        return;
    }
    ShowFields(CometStripFields(desc, s));
}

void CCometInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    auto* motion = new CCometMotionPage(m_objectId);
    m_pages.emplace_back(motion);
    sheet.AddPage(motion);
    m_pMotionPage = motion;
}

// -------------------------------------------------------------------- pages --

namespace {
// One linked label of a motion page: its control id, the link number within the section key, the
// font slot and the text drawing flags.
struct LinkRow {
    int label, index, font;
    UINT format;
};
// Shared by both motion pages, because the ASTEROIDS: and COMETS: sections use the same numbers
// for these labels. Link 4 is added separately, since its label is 2099 on one page and 2110 on
// the other.
constexpr LinkRow kMotionLinks[] = {{2100, 5, 0, DT_SINGLELINE}, {1869, 6, 0, DT_SINGLELINE},
                                    {2101, 7, 0, kLeftVCentre},  {2102, 8, 0, kLeftVCentre},
                                    {2103, 9, 0, kLeftVCentre},  {2104, 10, 0, kLeftVCentre},
                                    {2106, 12, 2, DT_SINGLELINE}, {1866, 11, 1, kLeftVCentre}};

// Picks the starting range from the orbit window's largest distance, or item 0 when the window is
// of another class.
int RangeItemOf(CPlanetOrbitWnd* wnd)
{
    auto* small = dynamic_cast<CSmallBodyOrbitWnd*>(wnd);
    return small ? RangeItemForDistance(small->m_maxDistance) : 0;
}
}  // namespace

CAsteroidMotionPage::CAsteroidMotionPage(int32_t id)
    : COrbitMotionPage(IDD_ASTEROID_MOTION_PAGE, new CAsteroidOrbitWnd(id), 0), m_objectId(id)
{
}

int CAsteroidMotionPage::FirstRangeItem() { return RangeItemOf(m_pOrbitWnd); }

void CAsteroidMotionPage::AddLinks()
{
    for (const LinkRow& l : kMotionLinks)
        AddLink(l.label, "ASTEROIDS:", l.index, l.font, l.format);
    AddLink(2099, "ASTEROIDS:", 4, 0, kLeftVCentre);
    SetFonts(1, {1866, 1867});
}

void CAsteroidMotionPage::UpdateOrbitFields()
{
    AsteroidDescription desc{};
    SmallBodyState s;
    // On failure the fields keep their previous texts.
    if (AsteroidStateOf(m_objectId, desc, s))
        ApplyFields(AsteroidMotionFields(desc, s));
}

CCometMotionPage::CCometMotionPage(int32_t id) : COrbitMotionPage(IDD_COMET_MOTION_PAGE, new CCometOrbitWnd(id), 0), m_objectId(id) {}

int CCometMotionPage::FirstRangeItem() { return RangeItemOf(m_pOrbitWnd); }

void CCometMotionPage::AddLinks()
{
    for (const LinkRow& l : kMotionLinks)
        AddLink(l.label, "COMETS:", l.index, l.font, l.format);
    AddLink(2110, "COMETS:", 4, 0, kLeftVCentre);
    SetFonts(1, {1866});
}

void CCometMotionPage::UpdateOrbitFields()
{
    CometDescription desc{};
    SmallBodyState s;
    if (CometStateOf(m_objectId, desc, s))
        ApplyFields(CometMotionFields(desc, s));
}

BEGIN_MESSAGE_MAP(CAsteroidPhysicalPage, CInfoPage)
    ON_WM_PAINT()
    ON_COMMAND_RANGE(33175, 33176, OnDiameterMode)
END_MESSAGE_MAP()

CAsteroidPhysicalPage::CAsteroidPhysicalPage(int32_t id) : CInfoPage(IDD_ASTEROID_PHYSICAL_PAGE), m_objectId(id)
{
    // The negative height asks for a character height of 13 units rather than a cell height; the
    // TRUE after the weight makes the font italic.
    m_nameFont.CreateFont(-13, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                          CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
    m_pPicture = LoadPicture("Media:ObjInfo:Asteroid:Astr_2_1.pic");
}

CAsteroidPhysicalPage::~CAsteroidPhysicalPage()
{
    m_pPicture->Unload();
    m_pPicture->Release();
}

BOOL CAsteroidPhysicalPage::OnInitDialog()
{
    CInfoPage::OnInitDialog();
    m_pModeField = MakeChoiceField(300, 2024, m_diameterMode);
    // Without a description the page gets neither the link nor the fonts set below.
    if (!UpdateFields())
        return FALSE;
    AsteroidDescription desc{};
    T_Asteroids* layer = AsteroidsLayer();
    // A negative albedo gets no link, while zero still does.
    if (layer && layer->GetDescription(m_objectId, &desc) && desc.albedo >= 0)
        AddLink(2111, "ASTEROIDS:", 13, 0, kLeftVCentre);
    SetFonts(2, {2032, 2027, 2041});
    return TRUE;
}

BOOL CAsteroidPhysicalPage::UpdateFields()
{
    AsteroidDescription desc{};
    T_Asteroids* layer = AsteroidsLayer();
    if (!layer || !layer->GetDescription(m_objectId, &desc))
        return FALSE;
    // When the diameter is not positive, m_radiusKm keeps its earlier value, which OnPaint goes on
    // using.
    if (desc.diameter > 0)
        m_radiusKm = desc.diameter / 2;
    ApplyFields(AsteroidPhysicalFields(desc, m_diameterMode));
    return TRUE;
}

void CAsteroidPhysicalPage::OnDiameterMode(UINT id)
{
    m_diameterMode = int(id) - 33175;
    if (m_pModeField)
        m_pModeField->SetCurrentItem(m_diameterMode);
    // The fields are rebuilt because their texts depend on the mode.
    UpdateFields();
}

void CAsteroidPhysicalPage::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    // Fills r, which positions the disc below, so the picture has to be drawn first.
    DrawPictureBeside(&dc, m_pPicture, 2024, &r);
    char name[128] = "";
    GetObjectName(OBJ_ASTEROID, m_objectId, name, sizeof name);
    // The scale is 20 pixels per 100 km, and the added 1 keeps tiny bodies visible: 250 km gives
    // 51, 2 km gives 1.
    DrawSizeDisc(&dc, &m_nameFont, r.left + 141, r.top + 130, int(std::trunc(m_radiusKm * 20 / 100 + 1)), name);
}

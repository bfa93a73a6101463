#include "objinfo/deepsky/deepskyinfo.h"
#include "app/nx3doc.h"
#include "panels/controls.h"
#include "platform/doc_menu.h"
#include "sky/nonstellars.h"
#include "sky/sky.h"
#include <cstring>

namespace {
// Values of the strips in the bold font.
constexpr int kBoldStripControls[] = {1589, 1527, 5, 4, 3, 6, 1, 1019, 1020, 2005, 2011, 2007, 2075, 2008, 2146, 2170};

T_NonStellars* DeepSkyLayer()
{
    const CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetNonStellarsLayer() : nullptr;
}

void SetChildFonts(CWnd* parent, CFont* font)
{
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        child->SetFont(font, FALSE);
}
}  // namespace

void ShowDeepSkyFields(CWnd* window, const StripFields& fields, CFont* const* fonts)
{
    for (const StripField& f : fields) {
        CWnd* c = window->GetDlgItem(f.id);
        if (!c)
            continue;
        if (f.text != kKeepText)
            c->SetWindowText(f.text.c_str());
        c->ShowWindow(f.shown ? SW_SHOW : SW_HIDE);
        if (fonts && f.font >= 0 && f.font < 4 && fonts[f.font])
            c->SetFont(fonts[f.font], TRUE);
    }
}

// ---------------------------------------------------------------- pages
BEGIN_MESSAGE_MAP(CDeepSkyPage, CScaledPropertyPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDeepSkyPage::CDeepSkyPage(UINT templateId, StripFields fields, std::vector<int> bold, std::vector<int> medium)
    : CScaledPropertyPage(templateId), m_fields(std::move(fields)), m_bold(std::move(bold)), m_medium(std::move(medium))
{
}

BOOL CDeepSkyPage::OnInitDialog()
{
    CScaledPropertyPage::OnInitDialog();
    // The page's parent is the sheet, whose parent is the information window.
    CWnd* sheet = GetParent();
    if (auto* dialog = dynamic_cast<CObjectInfoDialog*>(sheet ? sheet->GetParent() : nullptr))
        std::memcpy(m_fonts, dialog->m_fonts, sizeof m_fonts);
    if (m_fonts[0])
        SetChildFonts(this, m_fonts[0]);
    for (int id : m_medium)
        if (CWnd* c = GetDlgItem(id); c && m_fonts[1])
            c->SetFont(m_fonts[1], FALSE);
    for (int id : m_bold)
        if (CWnd* c = GetDlgItem(id); c && m_fonts[2])
            c->SetFont(m_fonts[2], FALSE);
    ShowDeepSkyFields(this, m_fields, m_fonts);
    return TRUE;
}

CRect CDeepSkyPage::ControlRect(int id) const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CDeepSkyPage::OnPaint()
{
    CPaintDC dc(this);
    if (m_paint)
        m_paint(*this, dc);
}

BEGIN_MESSAGE_MAP(CDeepSkyPositionPage, CDeepSkyPage)
    ON_COMMAND_RANGE(33197, 33198, OnDistance)
    ON_BN_CLICKED(1541, OnAxes)
    ON_BN_CLICKED(1542, OnLabels)
    ON_WM_HSCROLL()
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

CDeepSkyPositionPage::CDeepSkyPositionPage(UINT templateId, DeepSkyPositionModel model)
    : CDeepSkyPage(templateId, model.fields, {1591, 1588, 1593, 1541, 1542, 1575, 2112, 1589}, {2078}),
      m_model(std::move(model))
{
}

BOOL CDeepSkyPositionPage::OnInitDialog()
{
    CDeepSkyPage::OnInitDialog();
    SetScale(1000.0);
    const CRect place = ControlRect(1011);
    m_pDistanceField = new CDropDownField;
    m_pDistanceField->CreateStyled(10000, this, place.left, place.top, place.Width(), place.Height(), TRUE);
    m_pDistanceField->SetMenuId(335);
    m_pDistanceField->SetFieldFont(m_fonts[0]);
    ChooseDistance(0);
    CheckDlgButton(1541, BST_CHECKED);
    CheckDlgButton(1542, BST_CHECKED);
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(1543))) {
        slider->SetRange(5, 30, FALSE);
        slider->SetPos(5);
    }
    ChooseDistance(m_model.distanceIndex);
    return TRUE;
}

void CDeepSkyPositionPage::SetScale(double size)
{
    m_size = size;
    if (size <= 1000)
        m_range = 0;
    else if (size <= 10000)
        m_range = 1;
}

void CDeepSkyPositionPage::ChooseDistance(int index)
{
    m_distanceIndex = index == 1 ? 1 : 0;
    CMenu menu;
    if (m_pDistanceField && menu.Attach(NXLoadMenu(335)))
        if (CMenu* sub = menu.GetSubMenu(0)) {
            CString text;
            sub->GetMenuString(UINT(m_distanceIndex), text, MF_BYPOSITION);
            m_pDistanceField->SetWindowText(CString(text).Left(9));
        }
    SetScale(m_distanceIndex == 0 ? 1000.0 : 10000.0);
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(1543)))
        m_labelDensity = slider->GetPos();
}

void CDeepSkyPositionPage::OnDistance(UINT id) { ChooseDistance(int(id) - 33197); }
void CDeepSkyPositionPage::OnAxes() { m_showAxes = IsDlgButtonChecked(1541) != 0; }
void CDeepSkyPositionPage::OnLabels() { m_showLabels = IsDlgButtonChecked(1542) != 0; }

void CDeepSkyPositionPage::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(1543)))
        m_labelDensity = slider->GetPos();
}

LRESULT CDeepSkyPositionPage::OnPopupMenu(WPARAM menuId, LPARAM where)
{
    CMenu menu;
    if (menuId == 0 || !menu.Attach(NXLoadMenu(UINT(menuId))))
        return 0;
    if (CMenu* sub = menu.GetSubMenu(0)) {
        sub->CheckMenuItem(UINT(m_distanceIndex), MF_BYPOSITION | MF_CHECKED);
        sub->TrackPopupMenu(TPM_RIGHTBUTTON, short(LOWORD(where)), short(HIWORD(where)), this);
    }
    return 0;
}

// ---------------------------------------------------------------- the strip
CDeepSkyInfoDialog::CDeepSkyInfoDialog(UINT templateId, CWnd* parent) : CObjectInfoDialog(templateId, parent)
{
    m_objectType = 1;
}

CDeepSkyInfoDialog::~CDeepSkyInfoDialog()
{
    // The sheet goes first (the base's destructor), while the pages still exist.
    if (m_pSheet) {
        if (m_pSheet->GetSafeHwnd())
            m_pSheet->DestroyWindow();
        delete m_pSheet;
        m_pSheet = nullptr;
    }
    m_pages.clear();
}

BOOL CDeepSkyInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    for (int id : kBoldStripControls)
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_fonts[2], FALSE);
    if (g_infoDialogExpanded)
        ToggleMore();
    return FALSE;
}

void CDeepSkyInfoDialog::SetObject(int16_t listIndex, int32_t objectId, BOOL refresh)
{
    // A record that cannot be read shows as missing, never as the previous object.
    FillDeepSkyMissingMarks(DescClass(), m_buffer, sizeof m_buffer);
    T_NonStellars* layer = DeepSkyLayer();
    m_hasRecord = layer && layer->GetDescription(objectId, m_buffer);
    if (!m_hasRecord)
        FillDeepSkyMissingMarks(DescClass(), m_buffer, sizeof m_buffer);
    CObjectInfoDialog::SetObject(listIndex, objectId, refresh);
}

int16_t CDeepSkyInfoDialog::GetRaDec(double& a, double& b)
{
    const CNX3Doc* doc = ActiveDoc();
    T_NonStellars* layer = DeepSkyLayer();
    a = b = 0;
    if (!doc || !layer)
        return 0;
    layer->GetApparentPosition(m_objectId, doc->m_view.m_jd, doc->m_view.m_dayFraction, a, b, 0);
    return 1;
}

void CDeepSkyInfoDialog::UpdateFields()
{
    if (!GetSafeHwnd())
        return;
    DeepSkyStripInput in;
    in.id = m_objectId;
    const CNX3Doc* doc = ActiveDoc();
    T_NonStellars* layer = DeepSkyLayer();
    if (doc && layer)
        layer->GetApparentPosition(m_objectId, doc->m_view.m_jd, doc->m_view.m_dayFraction, in.ra, in.dec, 1);
    in.constellationAt = ConstellationIndexAt;
    in.abbreviation = ConstellationAbbreviation;
    in.cataloguePrefix = [layer](const char* section, int code) {
        return layer ? layer->GetCatalogueName(section, code) : std::string();
    };
    ShowDeepSkyFields(this, StripFor(in), m_fonts);
}

void CDeepSkyInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    m_pages.clear();
    MakePages(m_pages);
    for (auto& page : m_pages)
        sheet.AddPage(page.get());
}

void CDeepSkyInfoDialog::PagesDeleted() { m_pages.clear(); }

// ---------------------------------------------------------------- the nine windows
namespace {
using Pages = std::vector<std::unique_ptr<CPropertyPage>>;
std::unique_ptr<CPropertyPage> Page(UINT id, StripFields fields, std::vector<int> bold = {},
                                    std::vector<int> medium = {})
{
    return std::make_unique<CDeepSkyPage>(id, std::move(fields), std::move(bold), std::move(medium));
}
std::unique_ptr<CPropertyPage> PositionPage(UINT id, DeepSkyPositionModel m)
{
    return std::make_unique<CDeepSkyPositionPage>(id, std::move(m));
}
}  // namespace

COpenClusterInfoDialog::COpenClusterInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(329, parent) {}
StripFields COpenClusterInfoDialog::StripFor(const DeepSkyStripInput& in) const { return OpenClusterStrip(m_record, in); }
void COpenClusterInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(330, OpenClusterPosition(m_record)));
    if (OpenClusterHasColourPage(m_record))
        pages.push_back(Page(331, OpenClusterColour(m_record).fields, {1563, 1564, 1570}, {1594, 1595, 1596, 1597}));
    if (OpenClusterHasStructurePage(m_record))
        pages.push_back(
            Page(332, OpenClusterStructure(m_record).fields, {1942, 1943, 2115, 2117}, {2114, 2116, 1944, 1949, 1953}));
}

CGlobularClusterInfoDialog::CGlobularClusterInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(336, parent) {}
StripFields CGlobularClusterInfoDialog::StripFor(const DeepSkyStripInput& in) const
{
    return GlobularClusterStrip(m_record, in);
}
void CGlobularClusterInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(334, GlobularClusterPosition(m_record)));
    if (GlobularClusterHasColourPage(m_record))
        pages.push_back(Page(335, GlobularClusterColour(m_record).fields, {1563, 1564, 1570, 1565, 1566, 1568, 1569},
                             {1594, 1595, 1596, 1597}));
    if (GlobularClusterHasStructurePage(m_record))
        pages.push_back(Page(333, GlobularClusterStructure(m_record).fields, {1944, 1946, 1945, 1947}, {1948, 1949}));
}

CGalaxyInfoDialog::CGalaxyInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(353, parent) {}
StripFields CGalaxyInfoDialog::StripFor(const DeepSkyStripInput& in) const { return GalaxyStrip(m_record, in); }
void CGalaxyInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(351, GalaxyPosition(m_record)));
    if (GalaxyHasTypePage(m_record))
        pages.push_back(Page(352, GalaxyType(m_record).fields, {1563, 1565, 1566, 1568, 1943, 1944, 1945, 1949},
                             {1594, 1595, 1946, 1712, 1952, 1950}));
}

CPlanetaryNebulaInfoDialog::CPlanetaryNebulaInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(340, parent) {}
StripFields CPlanetaryNebulaInfoDialog::StripFor(const DeepSkyStripInput& in) const
{
    return PlanetaryNebulaStrip(m_record, in);
}
void CPlanetaryNebulaInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(338, PlanetaryNebulaPosition(m_record)));
    if (PlanetaryHasVisibilityPage(m_record))
        pages.push_back(Page(339, PlanetaryVisibility(m_record).fields, {1563, 1564, 1570, 1565, 2077, 2078},
                             {1594, 1595, 1596, 1597}));
    if (PlanetaryHasTypePage(m_record))
        pages.push_back(Page(337, PlanetaryType(m_record).fields, {2112, 1872, 1873}, {1870}));
}

CBrightNebulaInfoDialog::CBrightNebulaInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(344, parent) {}
StripFields CBrightNebulaInfoDialog::StripFor(const DeepSkyStripInput& in) const
{
    return BrightNebulaStrip(m_record, in);
}
void CBrightNebulaInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(342, BrightNebulaPosition(m_record)));
    if (BrightNebulaHasTypePage(m_record))
        pages.push_back(
            Page(341, BrightNebulaType(m_record).fields, {1943, 1944, 1945}, {1942, 1534, 1712, 1536, 1537, 1538}));
    if (BrightNebulaHasStarPage(m_record))
        pages.push_back(
            Page(343, IlluminatingStar(m_record).fields, {1563, 1570, 1565, 2077, 2078}, {1595, 1597}));
}

CDarkNebulaInfoDialog::CDarkNebulaInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(347, parent) {}
StripFields CDarkNebulaInfoDialog::StripFor(const DeepSkyStripInput& in) const { return DarkNebulaStrip(m_record, in); }
void CDarkNebulaInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(346, DarkNebulaPosition(m_record)));
    if (DarkNebulaHasTypePage(m_record))
        pages.push_back(Page(345, DarkNebulaType(m_record).fields, {1944, 1945}, {2120, 1537, 1538}));
}

CRadioSourceInfoDialog::CRadioSourceInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(359, parent) {}
StripFields CRadioSourceInfoDialog::StripFor(const DeepSkyStripInput& in) const { return RadioSourceStrip(m_record, in); }
void CRadioSourceInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(357, RadioSourcePosition(m_record)));
    pages.push_back(Page(358, RadioSourceType(m_record).fields, {1563, 2148, 2132}));
}

CQSOInfoDialog::CQSOInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(350, parent) {}
StripFields CQSOInfoDialog::StripFor(const DeepSkyStripInput& in) const { return QSOStrip(m_record, in); }
void CQSOInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(348, QSOPosition(m_record)));
    if (QSOHasEmissionPage(m_record))
        pages.push_back(Page(349, QSOEmission(m_record).fields, {1563, 1565, 1566, 1568, 1569, 1976, 2132}, {1594}));
}

CXRaySourceInfoDialog::CXRaySourceInfoDialog(CWnd* parent) : CDeepSkyRecordDialog(356, parent) {}
StripFields CXRaySourceInfoDialog::StripFor(const DeepSkyStripInput& in) const { return XRaySourceStrip(m_record, in); }
void CXRaySourceInfoDialog::MakePages(Pages& pages)
{
    pages.push_back(PositionPage(354, XRaySourcePosition(m_record)));
    pages.push_back(Page(355, XRaySourceType(m_record).fields,
                         {1563, 2151, 2152, 2154, 2159, 2160, 2161, 2162, 2171, 2172, 2164, 2165, 2173, 2174, 2167,
                          2147, 2148},
                         {1594}));
}

CDeepSkyInfoDialog* NewDeepSkyInfoDialog(int32_t id, CWnd* parent)
{
    switch (DeepSkyDescClassOf((uint32_t(id) >> 16) & 0xFF)) {
    case kDdOpenCluster: return new COpenClusterInfoDialog(parent);
    case kDdGlobularCluster: return new CGlobularClusterInfoDialog(parent);
    case kDdGalaxy: return new CGalaxyInfoDialog(parent);
    case kDdPlanetary: return new CPlanetaryNebulaInfoDialog(parent);
    case kDdBrightNebula: return new CBrightNebulaInfoDialog(parent);
    case kDdDarkNebula: return new CDarkNebulaInfoDialog(parent);
    case kDdRadioSource: return new CRadioSourceInfoDialog(parent);
    case kDdQuasar: return new CQSOInfoDialog(parent);
    case kDdXRaySource: return new CXRaySourceInfoDialog(parent);
    default: return nullptr;
    }
}

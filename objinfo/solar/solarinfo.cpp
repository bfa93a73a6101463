#include "objinfo/solar/solarinfo.h"
#include "framework/codes.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "objinfo/solar/planetpages.h"
#include "objinfo/solar/solarpages.h"
#include "res/resids.h"
#include "sky/sky.h"
#include <cstring>

CSolarInfoDialog::CSolarInfoDialog(UINT templateId, CWnd* parent, const char* linkKey)
    : CObjectInfoDialog(templateId, parent), m_linkKey(linkKey)
{
    m_objectType = OBJ_BODY;
}

CSolarInfoDialog::~CSolarInfoDialog()
{
    // The sheet (the base's) goes first: its pages' windows die with it.
    if (m_pSheet && m_pSheet->GetSafeHwnd())
        m_pSheet->DestroyWindow();
}

void CSolarInfoDialog::PagesDeleted() { m_pages.clear(); }

SolarStripInput CSolarInfoDialog::InputOf(const CNX3Doc* doc)
{
    SolarStripInput in;
    if (!doc)
        return in;
    doc->GetTimeValue(in.jd, in.fraction);
    std::memcpy(in.observer, doc->m_view.m_observerState, sizeof in.observer);
    if (doc->m_view.m_ownerRef[0] == OBJ_BODY)
        in.ownerBody = doc->m_view.m_ownerRef[1];
    in.constellation = [](double ra, double dec) {
        const int k = ConstellationIndexAt(ra, dec);
        return k < 0 ? std::string() : "(" + ConstellationAbbreviation(k) + ")";
    };
    return in;
}

BOOL CSolarInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    AddStripLinks(*this, m_links, m_linkKey, IDC_SOLAR_MAG_LABEL,
                  {1589, 1527, 5, 4, 3, 7, 6, 1, 1019, 1020, 2005, 2011, 2007, 2009, 2075});
    if (g_infoDialogExpanded)
        ToggleMore();
    return FALSE;
}

void CSolarInfoDialog::UpdateFields()
{
    if (!GetSafeHwnd())
        return;
    ShowFields(Fields(InputOf(ActiveDoc())));
}

int16_t CSolarInfoDialog::GetRaDec(double& a, double& b) { return DrawnPlace(6, m_objectId, a, b); }

void AddStripLinks(CObjectInfoDialog& dialog, CHotLinkLabel links[3], const char* key, int magLabel,
                   std::initializer_list<int> boldIds)
{
    const UINT right = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    const struct {
        int label;
        UINT format;
        const char* text;
    } rows[3] = {{IDC_INFO_RA_LABEL, right, "RA:"},
                 {IDC_INFO_DEC_LABEL, right, "Dec:"},
                 {magLabel, DT_SINGLELINE | DT_VCENTER, "Mag:"}};
    for (int k = 0; k < 3; ++k)
        if (!CreateHotLinkOver(links[k], &dialog, rows[k].label, key, k + 1, dialog.m_fonts[0], rows[k].format))
            dialog.ShowFields({{rows[k].label, rows[k].text}});
    for (int id : boldIds)
        if (CWnd* c = dialog.GetDlgItem(id))
            c->SetFont(dialog.m_fonts[2], FALSE);
}

int16_t DrawnPlace(int type, int32_t id, double& a, double& b)
{
    auto* frame = MainFrameLink();
    auto* view = frame ? SkyViewOf(frame->FrameWindow()->GetActiveView()) : nullptr;
    if (!view)
        return 0;
    for (const SkyItem& item : view->GetHitList())
        if (item.m_type == type && item.m_index == id) {
            a = item.m_x;
            b = item.m_y;
            return 2;
        }
    return 0;
}

// ------------------------------------------------------------------ planet --

CPlanetInfoDialog::CPlanetInfoDialog(CWnd* parent) : CSolarInfoDialog(IDD_PLANET_INFO, parent, "PLANETS:") {}

BOOL CPlanetInfoDialog::OnInitDialog()
{
    CSolarInfoDialog::OnInitDialog();
    // The Earth has no visibility report or ephemerides from itself.
    if (m_objectId == 2)
        for (int id : {int(IDC_INFO_REPORT), int(IDC_INFO_EPHEMERIDES)})
            if (CWnd* c = GetDlgItem(id))
                c->EnableWindow(FALSE);
    return FALSE;
}

void CPlanetInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    m_pMotionPage = Own(sheet, new CPlanetMotionPage(m_objectId));
    Own(sheet, new CPlanetPhysicalPage(m_objectId));
    if (m_objectId > 1)
        Own(sheet, new CPlanetRingsMoonsPage(m_objectId));
}

void CPlanetInfoDialog::PagesDeleted()
{
    m_pMotionPage = nullptr;
    CSolarInfoDialog::PagesDeleted();
}

void CPlanetInfoDialog::OnDocumentRefresh()
{
    UpdateFields();
    if (m_pMotionPage && m_pMotionPage->GetSafeHwnd())
        m_pMotionPage->Refresh();
}

// --------------------------------------------------------------------- Sun --

CSunInfoDialog::CSunInfoDialog(CWnd* parent) : CSolarInfoDialog(IDD_SUN_INFO, parent, "SUN:") {}

void CSunInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    Own(sheet, new CSunPositionPage);
    Own(sheet, new CSunColorPage);
    Own(sheet, new CSunPhysicalPage);
}

// ------------------------------------------------------------------- moons --

CMoonInfoDialog::CMoonInfoDialog(CWnd* parent) : CSolarInfoDialog(IDD_MOON_INFO, parent, "MOONS:") {}

StripFields CMoonInfoDialog::Fields(const SolarStripInput& in)
{
    m_planetIndex = PlanetOfMoon(m_objectId);
    return MoonStripFields(m_objectId, m_planetIndex, in);
}

void CMoonInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    m_planetIndex = PlanetOfMoon(m_objectId);
    m_pMotionPage = Own(sheet, new CMoonMotionPage(m_objectId, m_planetIndex));
    Own(sheet, new CMoonPhysicalPage(m_objectId, m_planetIndex));
}

void CMoonInfoDialog::PagesDeleted()
{
    m_pMotionPage = nullptr;
    CSolarInfoDialog::PagesDeleted();
}

void CMoonInfoDialog::OnDocumentRefresh()
{
    UpdateFields();
    if (m_pMotionPage && m_pMotionPage->GetSafeHwnd())
        m_pMotionPage->Refresh();
}

#include "objinfo/stars/starinfo.h"
#include "document/nx3doc.h"
#include "framework/codes.h"
#include "objinfo/stars/starpages.h"
#include "panels/controls.h"
#include "res/resids.h"
#include "sky/sky.h"
#include "sky/stardesc.h"
#include "sky/stars.h"
#include <cmath>
#include <cstdio>

namespace {
constexpr int kBoldControls[] = {1589, 1527, 5, 4, 3, 6, 1, 1555, 1556, 2075, 2074, 1563, 1557, 1554, 1559};
constexpr UINT kCatalogueMenu = IDR_STAR_CATALOGUE;

T_Stars* StarsLayer()
{
    const CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetStarsLayer() : nullptr;
}

// The catalogue flag of each menu position (Hipparcos, Tycho, HD, FK5, BSC).
constexpr uint8_t kCatalogueFlag[5] = {kStarInHipparcos, kStarInTycho, kStarInHd, kStarInFk5, kStarInBsc};

bool Greyed(UINT command, const void* dialog)
{
    return !static_cast<const CStarInfoDialog*>(dialog)->HasCatalogue(command);
}
}  // namespace

BEGIN_MESSAGE_MAP(CStarInfoDialog, CObjectInfoDialog)
    ON_COMMAND_RANGE(ID_STAR_CATALOGUE_FIRST, ID_STAR_CATALOGUE_LAST, OnCatalog)
    ON_MESSAGE(UM_POPUP_MENU, OnPopupMenu)
END_MESSAGE_MAP()

CStarInfoDialog::CStarInfoDialog(CWnd* parent) : CObjectInfoDialog(IDD_STAR_INFO, parent) { m_objectType = OBJ_STAR; }

CStarInfoDialog::~CStarInfoDialog()
{
    // The sheet goes first (the base deletes it); then the pages it showed.
    if (m_pSheet) {
        if (m_pSheet->GetSafeHwnd())
            m_pSheet->DestroyWindow();
        delete m_pSheet;
        m_pSheet = nullptr;
    }
    PagesDeleted();
}

void CStarInfoDialog::SetObject(int16_t listIndex, int32_t objectId, BOOL refresh)
{
    const uint8_t* record = nullptr;
    T_Stars* stars = StarsLayer();
    m_hasRecord = stars && stars->GetInfoRecord(objectId, 1, &record) && record;
    m_info = m_hasRecord ? ReadStarInfoRecord(record) : StarInfoRecord{};
    m_info.parallax = std::fabs(m_info.parallax);
    m_components.clear();
    if (m_info.multipleStar > 0 && stars && stars->DescReader())
        m_components = ReadStarComponents(stars->DescReader()->ReadMultipleStarBlock(m_info.multipleStar));
    CObjectInfoDialog::SetObject(listIndex, objectId, refresh);
}

int16_t CStarInfoDialog::GetRaDec(double& a, double& b)
{
    const CNX3Doc* doc = ActiveDoc();
    T_Stars* stars = StarsLayer();
    if (!doc || !stars || !stars->GetApparentPosition(m_objectId, doc->m_view.m_jd, doc->m_view.m_dayFraction, a, b, 0))
        return 0;
    return 1;
}

void CStarInfoDialog::UpdateFields()
{
    if (!GetSafeHwnd())
        return;
    StarStripInput in;
    const CNX3Doc* doc = ActiveDoc();
    if (T_Stars* stars = StarsLayer(); doc && stars)
        stars->GetApparentPosition(m_objectId, doc->m_view.m_jd, doc->m_view.m_dayFraction, in.ra, in.dec, 1);
    in.constellationAt = ConstellationIndexAt;
    in.abbreviation = ConstellationAbbreviation;
    ShowFields(StarStripFields(m_info, in));
}

bool CStarInfoDialog::HasCatalogue(UINT command) const
{
    const int position = int(command) - int(ID_STAR_CATALOGUE_FIRST);
    return position >= 0 && position < 5 && (m_info.catalogues & kCatalogueFlag[position]);
}

BOOL CStarInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    if (m_info.catalogues != 0) {
        CRect r;
        if (CWnd* place = GetDlgItem(IDC_STAR_CATALOGUE)) {
            place->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        m_pCatalogField = new CDropDownField;
        m_pCatalogField->SetMenuId(int(kCatalogueMenu));
        m_pCatalogField->CreateStyled(10000, this, r.left, r.top, r.Width(), r.Height(), TRUE);
        m_pCatalogField->SetFieldFont(m_fonts[2]);
        ChooseCatalogue(FirstStarCatalogue(m_info));
        m_pCatalogField->ShowWindow(SW_SHOW);
        m_pCatalogField->EnableWindow(TRUE);
    }
    CreateHotLinkOver(m_raLink, this, IDC_INFO_RA_LABEL, "STARS:", 1, m_fonts[0], 38);
    CreateHotLinkOver(m_decLink, this, IDC_INFO_DEC_LABEL, "STARS:", 2, m_fonts[0], 38);
    CreateHotLinkOver(m_magLink, this, 2010, "STARS:", 3, m_fonts[0], 36);
    if (!m_components.empty()) {
        CString comp;
        comp.LoadString(IDS_COMPONENT_ABBR);
        char text[32];
        std::snprintf(text, sizeof text, "%d %s", int(m_components.size()), (LPCSTR)comp);
        CreateHotLinkOver(m_componentsLink, this, 1591, "STARS:", m_components.size() == 2 ? 13 : 14, m_fonts[2], 36,
                          nullptr, text);
    }
    if (m_info.variability != 255)
        CreateHotLinkOver(m_variableLink, this, 2076, "STARS:", 15, m_fonts[2], 37);
    for (int id : kBoldControls)
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_fonts[2], FALSE);
    if (CWnd* bayer = GetDlgItem(IDC_STAR_BAYER))
        bayer->SetFont(m_fonts[m_info.bayer > 99 ? 2 : 3], FALSE);
    if (g_infoDialogExpanded)
        ToggleMore();
    return FALSE;
}

void CStarInfoDialog::ChooseCatalogue(int position)
{
    if (position < 0 || position > 4)
        return;
    m_catalog = position;
    if (m_pCatalogField)
        m_pCatalogField->SetWindowText(InfoMenuItemText(kCatalogueMenu, position));
    bool word = false;
    SetDlgItemText(IDC_STAR_NUMBER, StarCatalogueNumber(m_info, position, &word).c_str());
    if (CWnd* w = GetDlgItem(IDC_STAR_NUMBER_WORD)) {
        w->ShowWindow(word ? SW_SHOW : SW_HIDE);
        if (word)
            w->Invalidate(TRUE);
    }
}

void CStarInfoDialog::OnCatalog(UINT id)
{
    if (HasCatalogue(id))
        ChooseCatalogue(int(id - ID_STAR_CATALOGUE_FIRST));
}

LRESULT CStarInfoDialog::OnPopupMenu(WPARAM wParam, LPARAM lParam)
{
    TrackInfoMenu(this, UINT(wParam), lParam, m_catalog, Greyed, this);
    return 0;
}

void CStarInfoDialog::AddPages(CScaledPropertySheet& sheet)
{
    m_pPositionPage = new CStarPositionPage(&m_info);
    m_pColorPage = new CStarColorPage(&m_info);
    sheet.AddPage(m_pPositionPage);
    sheet.AddPage(m_pColorPage);
    if (!m_components.empty()) {
        m_pStructurePage = new CStarStructurePage(&m_info, m_components);
        sheet.AddPage(m_pStructurePage);
    }
}

void CStarInfoDialog::PagesDeleted()
{
    delete m_pPositionPage;
    delete m_pColorPage;
    delete m_pStructurePage;
    m_pPositionPage = nullptr;
    m_pColorPage = nullptr;
    m_pStructurePage = nullptr;
}

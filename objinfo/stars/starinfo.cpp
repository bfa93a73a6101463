#include "objinfo/stars/starinfo.h"
#include "app/nx3doc.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include <cmath>

namespace {
constexpr int kBoldControls[] = {1589, 1527, 5, 4, 3, 6, 1, 1555, 1556, 2075, 2074, 1563, 1557, 1554, 1559, 1547};

T_Stars* StarsLayer()
{
    const CNX3Doc* doc = CObjectInfoDialog::ActiveDoc();
    return doc && doc->m_pSky ? doc->m_pSky->GetStarsLayer() : nullptr;
}
}  // namespace

CStarInfoDialog::CStarInfoDialog(CWnd* parent) : CObjectInfoDialog(188, parent) { m_objectType = 2; }

void CStarInfoDialog::SetObject(int16_t listIndex, int32_t objectId, BOOL refresh)
{
    const uint8_t* record = nullptr;
    T_Stars* stars = StarsLayer();
    m_hasRecord = stars && stars->GetInfoRecord(objectId, 1, &record) && record;
    m_info = m_hasRecord ? ReadStarInfoRecord(record) : StarInfoRecord{};
    m_info.parallax = std::fabs(m_info.parallax);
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

BOOL CStarInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    // The RA, Dec and Mag labels stand as plain labels until they lead somewhere.
    for (int id : {int(IDC_INFO_RA_LABEL), int(IDC_INFO_DEC_LABEL), 2010})
        if (CWnd* label = GetDlgItem(id))
            label->ShowWindow(SW_SHOW);
    for (int id : kBoldControls)
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_fonts[2], FALSE);
    if (CWnd* bayer = GetDlgItem(IDC_STAR_BAYER))
        bayer->SetFont(m_fonts[m_info.bayer > 99 ? 2 : 3], FALSE);
    if (g_infoDialogExpanded)
        ToggleMore();
    return FALSE;
}

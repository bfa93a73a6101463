#include "objinfo/solar/solarinfo.h"
#include "app/mainfrm.h"
#include "app/nx3doc.h"
#include "app/nx3view.h"
#include "sky/sky.h"
#include <cstring>

namespace {
// Values of the strip in the bold font.
constexpr int kBoldControls[] = {1589, 1527, 5, 4, 3, 7, 6, 1, 1019, 1020, 2005, 2011, 2007, 2009, 2075};
}  // namespace

CSolarInfoDialog::CSolarInfoDialog(UINT templateId, CWnd* parent) : CObjectInfoDialog(templateId, parent)
{
    m_objectType = 6;
}

SolarStripInput CSolarInfoDialog::InputOf(const CNX3Doc* doc)
{
    SolarStripInput in;
    if (!doc)
        return in;
    doc->GetTimeValue(in.jd, in.fraction);
    std::memcpy(in.observer, doc->m_view.m_observerState, sizeof in.observer);
    in.constellation = [](double ra, double dec) {
        const int k = ConstellationIndexAt(ra, dec);
        return k < 0 ? std::string() : "(" + ConstellationAbbreviation(k) + ")";
    };
    return in;
}

BOOL CSolarInfoDialog::OnInitDialog()
{
    CObjectInfoDialog::OnInitDialog();
    // The RA, Dec and Mag labels stand as plain labels until they lead somewhere.
    for (int id : {int(IDC_INFO_RA_LABEL), int(IDC_INFO_DEC_LABEL), int(IDC_SOLAR_MAG_LABEL)})
        if (CWnd* label = GetDlgItem(id))
            label->ShowWindow(SW_SHOW);
    for (int id : kBoldControls)
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(m_fonts[2], FALSE);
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

int16_t CSolarInfoDialog::GetRaDec(double& a, double& b)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CNX3View*>(frame->GetActiveView()) : nullptr;
    if (!view)
        return 0;
    for (const SkyItem& item : view->GetHitList())
        if (item.m_type == 6 && item.m_index == m_objectId) {
            a = item.m_x;
            b = item.m_y;
            return 2;
        }
    return 0;
}

CPlanetInfoDialog::CPlanetInfoDialog(CWnd* parent) : CSolarInfoDialog(302, parent) {}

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

CSunInfoDialog::CSunInfoDialog(CWnd* parent) : CSolarInfoDialog(363, parent) {}

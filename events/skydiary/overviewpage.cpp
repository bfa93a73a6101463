#include "events/skydiary/skydiary.h"

// The overview page. Stand-in: it keeps the month start and disables Apply when shown;
// the planet table and the night diagram are still to come, so it draws and prints
// nothing of its own.

BEGIN_MESSAGE_MAP(CSkyDiaryOverviewPage, CPropertyPage)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CSkyDiaryOverviewPage::CSkyDiaryOverviewPage() : CPropertyPage(306) {}

void CSkyDiaryOverviewPage::ComputePlanetTable(int32_t monthStartJd, double monthStartFraction)
{
    m_monthStartJd = monthStartJd;
    m_monthStartFraction = monthStartFraction;
}

void CSkyDiaryOverviewPage::DrawTable(CDC*, const SIZE*) {}

void CSkyDiaryOverviewPage::OnShowWindow(BOOL show, UINT status)
{
    CPropertyPage::OnShowWindow(show, status);
    if (!show)
        return;
    // The overview has no event to apply.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* diary = dynamic_cast<CSkyDiaryDialog*>(w)) {
            if (CWnd* apply = diary->GetDlgItem(3))
                apply->EnableWindow(FALSE);
            return;
        }
}

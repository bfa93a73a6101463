// The VISIBILITY page of the visibility report: one narrow column per night, the time of
// day running upward from noon at the bottom through midnight in the middle to the next
// noon at the top; daylight white, twilight grey, the dark night black, the hours when
// the object is below the horizon green and its transit a short red line.
#pragma once
#include "reports/visibility/chartpage.h"
#include "reports/visibility/visibilitycompute.h"
#include <vector>

// The events of one night column, between the evening row E and the morning row M.
enum class NightEvent { Sunset, Sunrise, Dusk, Dawn, ObjectSet, ObjectRise, Transit };

struct NightEventPlace {
    bool present = false;
    int y = 0;
};

// Where an event lies in a column of the chart rectangle r. midnightRule: an event whose
// evening and morning times both exist and lie more than 22 hours apart is at midnight
// (the chart); readout: the read-out's variant (no midnight rule, dusk's morning place
// also refuses the rises-only status).
NightEventPlace FindNightEvent(NightEvent event, const VisibilityRow& evening, const VisibilityRow& morning,
                               const CRect& r, bool readout);

// The sky at height y of the column (E, M): string 3176 daylight, 3177 dark, 3178
// twilight; 0 when none of the rules applies.
UINT SkyStateAt(const VisibilityRow& evening, const VisibilityRow& morning, const CRect& r, int y);

// The local time at height y, in minutes from midnight.
int LocalMinutesAt(const CRect& r, int y);

class CVisibilityReportDialog;

class CVisibilityPage : public CReportChartPage {
public:
    CVisibilityPage();

protected:
    void DrawChart(CDC* dc, const CRect& r) override;
    void ShowReadout(const CRect& r, int x, int y) override;
    void ClearReadout() override;
    void ReadoutFonts() override;
    const std::vector<VisibilityRow>* Rows() const;

    CBrush m_green, m_white, m_grey, m_black;
    CPen m_whitePen, m_blackPen, m_greyPen, m_greenPen, m_redPen;
};

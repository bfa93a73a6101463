// The four graph pages of the visibility report: the object's elongation, distance,
// magnitude and apparent diameter against the date over the report's period, with a
// value axis scaled to the data at every paint and a read-out of date and value.
#pragma once
#include "reports/visibility/chartpage.h"
#include "reports/visibility/visibilitycompute.h"
#include "res/resids.h"
#include <string>
#include <vector>

enum class GraphKind { Elongation, Distance, Magnitude, Diameter };

// The value axis: the value per major interval and the value at the origin; the axis
// runs over four intervals. Elongation in arcminutes and diameter in arcseconds (whole
// numbers), distance in AU, magnitude in magnitudes (single precision).
struct GraphAxis {
    double step = 0;
    double start = 0;
};

// The axis of the data's least and greatest range values.
GraphAxis ScaleGraphAxis(GraphKind kind, double minimum, double maximum);
// Label of a value of the axis (the step chooses the format).
std::string GraphAxisLabel(GraphKind kind, double value, double step);
// The value the range of a row is scanned with, and the one the curve is drawn with.
double GraphRangeValue(GraphKind kind, const RisingRecord& object);
double GraphCurveValue(GraphKind kind, const RisingRecord& object);
// Object types for which the page shows "not available".
bool GraphHasNoData(GraphKind kind, int objectType);
// The curve's values by row: a row without a transit takes the mean of its neighbours,
// except the first and the last row.
std::vector<double> GraphCurveValues(GraphKind kind, const std::vector<VisibilityRow>& rows);

class CReportGraphPage : public CReportChartPage {
public:
    CReportGraphPage(GraphKind kind, UINT templateId);
    BOOL OnInitDialog() override;
    GraphKind Kind() const { return m_kind; }
    GraphAxis m_axis;

protected:
    void DrawChart(CDC* dc, const CRect& r) override;
    void ShowReadout(const CRect& r, int x, int y) override;
    void ClearReadout() override;
    void ReadoutFonts() override;
    bool CursorActive() const override;
    int ObjectType() const;
    const std::vector<VisibilityRow>* Rows() const;
    int ValueControl() const;

    GraphKind m_kind;
    CPen m_framePen, m_curvePen;
    CBrush m_background;
};

class CElongationPage : public CReportGraphPage {
public:
    CElongationPage() : CReportGraphPage(GraphKind::Elongation, IDD_ELONGATION_PAGE) {}
};
class CDistancePage : public CReportGraphPage {
public:
    CDistancePage() : CReportGraphPage(GraphKind::Distance, IDD_DISTANCE_PAGE) {}
};
class CMagnitudePage : public CReportGraphPage {
public:
    CMagnitudePage() : CReportGraphPage(GraphKind::Magnitude, IDD_MAGNITUDE_PAGE) {}
};
class CDiameterPage : public CReportGraphPage {
public:
    CDiameterPage() : CReportGraphPage(GraphKind::Diameter, IDD_DIAMETER_PAGE) {}
};

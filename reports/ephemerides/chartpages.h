// The two pages of the Ephemerides dialog's sheet: the MOTION DIAGRAM (the object's
// path across the sky over the period, with a cross-hair read-out of right ascension,
// declination and the date of the row under the cursor) and the ORBIT POINTS (three
// lists of the orbit events found in the period).
#pragma once
#include "platform/afx.h"
#include "platform/afxctrl.h"
#include "platform/doc_dialog.h"
#include "res/resids.h"
#include <string>

class CEphemeridesDialog;

// The scales of the diagram, chosen from the rows (minutes of time, arcminutes).
struct MotionDiagramScales {
    int decStep = 5, decBottom = 0;
    int raStep = 5, raLeft = 0, raIntervals = 6, raShift = 0;
};

// Declination step and bottom of the chart for the rows' smallest and largest
// declination (arcminutes).
void ChooseDeclinationScale(int mn, int mx, int* step, int* bottom);
// Right-ascension step, intervals and left value for the shifted smallest and largest
// right ascension (minutes of time).
void ChooseRightAscensionScale(int mn, int mx, int* step, int* intervals, int* left);
// The shift that brings a path across 0h into the middle of the chart, from the
// rows' right ascensions in minutes of time, followed across the wrap.
int RightAscensionShift(const int* ra, int count);
// "%+d°" (whole degrees) or "%+d° %02d'" for a declination label; a value above -60
// and below 0 shows a minus sign.
std::string DeclinationLabel(int arcminutes, int step);
// The read-out "%d° %02d'", with a minus sign before 0 for -59 to -1.
std::string DeclinationReadout(int arcminutes);

class CMotionDiagramPage : public CPropertyPage {
public:
    static constexpr UINT kTemplate = IDD_MOTION_DIAGRAM_PAGE;
    explicit CMotionDiagramPage(CEphemeridesDialog* dialog);
    ~CMotionDiagramPage() override;
    BOOL OnInitDialog() override;

    const MotionDiagramScales& Scales() const { return m_scales; }
    CRect Frame() const;
    // The point of row i's place on the chart (as the path draws it).
    CPoint PointOfRow(int i) const;

    afx_msg void OnMouseMove(UINT flags, CPoint point);

protected:
    afx_msg void OnPaint();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg LRESULT OnCursorReadout(WPARAM state, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ComputeScales();
    double ShiftedRA(double ra) const;

    CEphemeridesDialog* m_pDialog;
    CBrush m_whiteBrush;
    CPen m_blackPen, m_redPen, m_greenPen;
    CPoint m_last{-1000, -1000};
    MotionDiagramScales m_scales;
};

// One group's event list: item i draws entry i of the group's events.
class COrbitEventListBox : public CListBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    CEphemeridesDialog* m_pDialog = nullptr;
    int m_group = 1;
};

// The date and value texts of entry i of a group, as the list shows them.
std::string OrbitEventDateText(const CEphemeridesDialog& dialog, int group, int index);
std::string OrbitEventValueText(const CEphemeridesDialog& dialog, int group, int index);

class COrbitPointsPage : public CPropertyPage {
public:
    static constexpr UINT kTemplate = IDD_ORBIT_POINTS_PAGE;
    explicit COrbitPointsPage(CEphemeridesDialog* dialog);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    COrbitEventListBox& List(int group) { return m_lists[group - 1]; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CEphemeridesDialog* m_pDialog;
    COrbitEventListBox m_lists[3];
};

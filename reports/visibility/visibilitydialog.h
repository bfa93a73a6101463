// The visibility report of one object: its name and the observer's place at the top,
// the period and the starting date at the top right, five chart pages in the middle,
// the day-by-day table below them, and progress, Info, Print and Close at the bottom.
#pragma once
#include "reports/print/printable.h"
#include "reports/print/reportframe.h"
#include "reports/visibility/reportfields.h"
#include "reports/visibility/visibilitycompute.h"
#include <memory>
#include <string>
#include <vector>

class CMenuChoiceField;
struct IntegrationRecord;
struct ReportObjectRecord;
class FrameLink;

// The table of the report: an owner-drawn list whose items carry the row index.
class CVisibilityListBox : public CListBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    float m_scale = 1.0f;
    int m_firstPrintRow = 0;
};

using CVisibilityReportSheet = CReportSheet;

class CVisibilityReportDialog : public CReportFieldDialog, public ReportChartSource {
public:
    // The caller owns the request and the name and keeps them until DoModal returns.
    // fromObjectInfo: 1 when an object-information dialog opened the report.
    CVisibilityReportDialog(CWnd* parent, ReportObjectDescriptor* request, const char* objectName,
                            int fromObjectInfo);
    ~CVisibilityReportDialog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    int PrintPage(CDC* dc, CPrintInfo* info, int* body) override;
    int GetPageCount(int* body) override;

    // Recomputes the rows when something changed since the last computation.
    void Compute() override;
    // The table's two-line header above the list (scale 1 on the screen).
    void DrawTable(CDC* dc, float scale);
    // The table font of a scale.
    void CreateTableFont(CFont& font, float scale) const;
    void ShowTypedDate();
    void ValidateTypedDate();
    CPropertyPage* ActivePage() const;
    CPropertySheet* Sheet() const { return m_pSheet; }

    // ReportChartSource
    CFont* ChartFont(int which) override { return which == 0 ? &m_boldFont : which == 1 ? &m_textFont : &m_smallFont; }
    bool IsComputing() const override { return m_computing != 0; }
    void StartDate(int32_t& jd, double& fraction) const override
    {
        jd = m_startJD;
        fraction = m_startFraction;
    }
    int Period() const override { return m_period; }

    CVisibilityListBox m_list;
    CProgressCtrl m_progress;
    CString m_progressText;
    int m_dirty = 1;
    int m_updatingFields = 0;
    int m_era = 0;
    int16_t m_day = 0, m_month = 0, m_year = 0;
    int32_t m_typedJD = 0;
    double m_typedFraction = 0;
    ReportObjectDescriptor* m_request = nullptr;
    std::string m_objectName;
    int m_fromObjectInfo = 0;
    std::vector<VisibilityRow> m_rows;
    int32_t m_startJD = 0;
    double m_startFraction = 0;
    int m_period = 3;
    int m_columnWidths[16] = {8, 5, 7, 5, 7, 5, 7, 5, 6, 6, 5, 5, 5, 5, 4, 4};
    int m_objectType = 0;
    int m_computing = 1;
    std::string m_placeName, m_longitudeText, m_latitudeText;

protected:
    // The "/" statics get the window colour, as the number fields beside them.
    afx_msg LRESULT OnCtlColorMessage(WPARAM hdc, LPARAM control);
    afx_msg LRESULT OnSysColorChangeMessage(WPARAM, LPARAM);
    afx_msg void OnPaint();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnInfo();
    afx_msg void OnPeriodCommand(UINT id);
    void OnEraCommand(UINT id) override;
    afx_msg void OnDateFieldChange(UINT id);
    afx_msg void OnDateFieldKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CVisibilityReportSheet* m_pSheet = nullptr;
    std::vector<std::unique_ptr<CPropertyPage>> m_pages;
    CMenuChoiceField* m_pPeriodField = nullptr;
    CReportDateFields m_fields;
    CBrush m_windowBrush;
    CFont m_boldFont, m_textFont, m_smallFont;
    // The report's own copy of an integrated orbit, kept until the dialog ends.
    std::unique_ptr<IntegrationRecord> m_integration;
};

// The record the main frame and the object-information dialogs fill, as the report's
// request; orbit points at the record's description bytes or at the integration data.
ReportObjectDescriptor DescriptorFromRecord(const ReportObjectRecord& record, const void* orbit);

// Connects in place of the frame's "not connected" default: the object-information dialogs' Report button and
// Events > Reports open the visibility report.
void InstallVisibilityDialogs();

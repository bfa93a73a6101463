// The Ephemerides dialog: the day-by-day table of one solar-system object (comet,
// asteroid, planet, moon, the Sun or a spacecraft) over 10, 30 or 90 days or a year
// from a starting date, the MOTION DIAGRAM and ORBIT POINTS pages above it, a
// progress bar, the object's information dialog and printing of the table.
#pragma once
#include "reports/ephemerides/ephemtable.h"
#include "reports/print/printable.h"
#include "reports/print/reportframe.h"
#include "res/resids.h"
#include <string>

class CEphemeridesDialog;
class CMotionDiagramPage;
class COrbitPointsPage;
class CMenuChoiceField;
class CNX3Doc;
class T_Sky;

// Sent to the active chart page on every activation change of a report dialog (wParam
// 0 deactivated, 1 activated, 2 activated by a click).
#define UM_CURSOR_READOUT 0x7E8

// The table: item i draws row i of the dialog's rows.
class CEphemerisListBox : public CListBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    CEphemeridesDialog* m_pDialog = nullptr;
    float m_scale = 1.0f;
    int m_nextRow = 0;   // the next row to print
};

using CEphemeridesSheet = CReportSheet;

class CEphemeridesDialog : public CReportFieldDialog, private EphemerisTableListener {
public:
    static constexpr UINT kTemplate = IDD_EPHEMERIDES;
    // The column widths of the table in average characters.
    static constexpr int kColumnChars[15] = {8, 9, 6, 7, 7, 6, 4, 6, 4, 5, 6, 5, 6, 4, 4};

    // fromInformationDialog: 1 when an object-information dialog opens it.
    CEphemeridesDialog(CWnd* parent, int objectType, int objectIndex, const char* objectName,
                       int fromInformationDialog);
    ~CEphemeridesDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    int PrintPage(CDC* dc, CPrintInfo* info, int* body) override;
    int GetPageCount(int* body) override;

    // Recomputes the table and the events when something changed since the last
    // computation; otherwise only repaints the active chart page.
    void Compute() override;
    // The two-row table header: above the list on the screen (scale 1), at the top
    // of the body on paper.
    void DrawTable(CDC* dc, float scale);
    // Row `item` of the table in the rectangle, with the font of that scale.
    void DrawRow(CDC* dc, const RECT& rect, int item, float scale);
    // The text of column `column` of row `item` (a "-" where the object has none).
    std::string CellText(int item, int column) const;

    const EphemerisTable& Table() const { return m_table; }
    bool IsComputing() const { return m_computing != 0; }
    bool IsDirty() const { return m_dirty != 0; }
    int Period() const { return m_period; }
    int ObjectType() const { return m_objectType; }
    int ObjectIndex() const { return m_objectIndex; }
    CPropertySheet* Sheet() const { return m_pSheet; }
    CMotionDiagramPage* MotionPage() const { return m_pMotionPage; }
    COrbitPointsPage* OrbitPage() const { return m_pOrbitPage; }
    CEphemerisListBox& List() { return m_list; }

    CFont m_boldFont, m_textFont, m_smallFont;

protected:
    afx_msg LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnInfo();
    afx_msg void OnPeriodCommand(UINT id);
    void OnEraCommand(UINT id) override;
    afx_msg void OnDateFieldChange(UINT id);
    afx_msg void OnDateFieldKillFocus(UINT id);
    afx_msg LRESULT OnSysColorChangeMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void RowAdded(int index) override;
    void EventAdded(int group) override;
    void Progress(int j, int percent) override;

    void ValidateTypedDate();
    void ShowTypedDate();
    // Chooses how the rows are obtained; false when the integration copy cannot be made
    // or a comet's or asteroid's description cannot be read (the table stays empty).
    bool PrepareSubject(EphemerisSubject& subject);
    void ReleaseIntegrationCopy();
    std::string PeriodText() const;
    void SelectTableFont(CFont& font, CDC* dc, float scale, TEXTMETRIC* tm);

    int m_objectType;
    int m_objectIndex;
    std::string m_objectName;
    int m_fromObjectInfo;

    CNX3Doc* m_pDoc = nullptr;
    T_Sky* m_pSky = nullptr;
    CEphemeridesSheet* m_pSheet = nullptr;
    CMotionDiagramPage* m_pMotionPage = nullptr;
    COrbitPointsPage* m_pOrbitPage = nullptr;
    CMenuChoiceField* m_pPeriodField = nullptr;
    CReportDateFields m_dateFields;
    CEphemerisListBox m_list;
    CProgressCtrl m_progress;
    CString m_progressText;
    CBrush m_windowBrush;

    int16_t m_day = 1, m_month = 1, m_year = 2000;
    int m_era = 0;
    int m_updatingFields = 0;
    int m_period = 3;
    int m_dirty = 1;
    int m_computing = 1;
    int32_t m_typedJD = 0;
    double m_typedFraction = 0;

    EphemerisTable m_table;
    // The description record read for a comet or asteroid (kept for the computation).
    std::vector<uint8_t> m_description;
    IntegrationRecord* m_pIntegrationCopy = nullptr;
};

// Degrees and minutes with the minutes' sign dropped; a minus sign before 0 degrees
// when the minutes are negative ("%02d°%02d'").
std::string FormatSignedDegrees(int degrees, int minutes);

// Connects this dialog in place of the main window's "not connected" Ephemerides default.
void InstallEphemeridesDialogs();

// What the Ephemerides dialog asks outside itself; tests put their own here.
struct EphemeridesServices {
    // The document the dialog computes for: the main window's active document.
    CNX3Doc* (*activeDocument)();
    // The information dialog Info opens: runs the dialog of the object modally with the
    // Ephemerides dialog as parent; 0 when the object has none.
    int (*runInformationDialog)(CEphemeridesDialog* dialog, int objectType, int objectIndex);
};
extern EphemeridesServices g_EphemeridesServices;

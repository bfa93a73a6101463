// The Sky Diary: a modeless window that lists the sky events of one month for the
// observer's place, describes the selected one, moves the sky to it (Apply) and prints
// the active page. Information > Sky Diary opens it; the main frame keeps its pointer.
#pragma once
#include "events/skydiary/diagram.h"
#include "events/skydiary/diarydetails.h"
#include "events/skydiary/monthbuilder.h"
#include "events/skydiary/overviewtable.h"
#include "reports/print/printable.h"
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CNX3Doc;
class FrameLink;
class CDropDownField;
class CachedBitmap;
class CSkyDiaryDialog;
class CPictureWnd;
class DibFile;

// The first page: the month's events, the selected one's details, picture and
// description, and the constellations of the month.
class CSkyDiaryEventsPage : public CPropertyPage {
public:
    CSkyDiaryEventsPage();
    ~CSkyDiaryEventsPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Loads a picture under "Media:SkyDiary:" and, unless printing, draws it at once.
    void ShowPicture(const char* name, BOOL printing);
    // Composes everything shown for the entry at m_selected (a list position; it
    // becomes the index of the event in m_events). With printing set no control is
    // touched.
    void ShowEventDetails(BOOL printing);
    // Lists the constellations of the month of the constellations entry; with printing
    // set the progress controls are left alone.
    void FillConstellationsOfMonth(const SkyDiaryEvent& event, BOOL printing);
    // One printed page of five events.
    void PrintEvents(CDC* dc, CPrintInfo* info, int* body);

    afx_msg void OnEventSelChange();
    afx_msg void OnEventDblClk();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnPaint();

    CListBox m_eventList;
    CListBox m_constellationList;
    CString m_texts[10];
    CString m_caption;
    std::vector<SkyDiaryEvent> m_events;
    int m_selected = 0;
    DiaryApplyTarget m_target;
    DiaryMoonPhase m_moon;        // the Moon drawn into the picture, at the event's phase
    int m_planet = -1;            // the planet drawn into the picture (BodyIndex), -1 none
    double m_utcOffset = 0;       // days
    int m_constellationsDone = 0;
    int m_printPosition = 0;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CSkyDiaryDialog* Diary() const;
    CRect PictureRect();
    void DrawPicture(CDC* dc);

    CFont* m_pFontText = nullptr;     // the description
    CFont* m_pFontHeading = nullptr;  // the caption and date line
    CFont* m_pFontLine = nullptr;     // the detail lines
    CFont* m_pFontFixed = nullptr;    // the constellation table
    CachedBitmap* m_pPicture = nullptr;
};

// The second page: the overview of the month, the table of the Sun and the planets on
// the 15th.
class CSkyDiaryOverviewPage : public CPropertyPage {
public:
    CSkyDiaryOverviewPage();
    ~CSkyDiaryOverviewPage() override;
    BOOL OnInitDialog() override;
    void ComputePlanetTable(int32_t monthStartJd, double monthStartFraction);
    // The table on the screen (body null) or on a printed page below the chart.
    void DrawTable(CDC* dc, const SIZE* body);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnPaint();
    // The zoom button (11000): the diagram at twice its size while it is down.
    afx_msg void OnZoom();
    CPictureWnd* GetZoomButton() const { return m_pZoomButton; }

    int32_t m_monthStartJd = 0;
    double m_monthStartFraction = 0;
    OverviewRow m_rows[kOverviewRows];
    CSkyDiaryDiagramWnd m_diagram;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The diagram's scale marks on the page, beside its window.
    void DrawScaleMarks(CDC* dc);

    CFont* m_pFontSmall = nullptr;
    DibFile* m_pZoomBitmap = nullptr;
    CPictureWnd* m_pZoomButton = nullptr;
};

class CSkyDiaryDialog : public CPrintableDialog {
public:
    explicit CSkyDiaryDialog(CWnd* parent);
    ~CSkyDiaryDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    void OnCancel() override;
    int PrintPage(CDC* dc, CPrintInfo* info, int* body) override;
    int GetPageCount(int* body) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the month of a month command (33112 January to 33123 December).
    afx_msg void OnMonth(UINT id);
    afx_msg LRESULT OnPopupMenu(WPARAM menuId, LPARAM point);
    afx_msg void OnApply();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void SetProgress(int percent);
    // Rebuilds the events of the month that starts at m_monthStartJd. False when the
    // dialog was closed meanwhile and is gone: the caller touches nothing more.
    bool BuildMonthEvents();

    // The place the diary is computed for, and the month shown.
    CString m_placeText;
    CString m_longitudeText, m_latitudeText;
    double m_longitude = 0, m_latitude = 0, m_altitude = 0;
    double m_observerVector[3] = {};
    double m_latitudeCopy = 0, m_longitudeCopy = 0;
    int16_t m_currentMonth = 1, m_currentYear = 2000;
    int16_t m_year = 2000;
    int32_t m_monthCommand = 0;
    int32_t m_monthStartJd = 0;
    double m_monthStartFraction = 0;
    MoonPhaseEntry m_moonPhases[kMoonPhaseRows];
    CString m_progressText;

    CPropertySheet* m_pSheet = nullptr;
    CSkyDiaryEventsPage* m_pEventsPage = nullptr;
    CSkyDiaryOverviewPage* m_pOverviewPage = nullptr;
    CDropDownField* m_pMonthField = nullptr;
    CProgressCtrl m_progress;
    CFont* m_pFontBold = nullptr;
    CFont* m_pFontArial = nullptr;
    CFont* m_pFontSmall = nullptr;

    // The document the diary works on (the main frame's active one).
    static CNX3Doc* Document();
    // Hours to add to UT for local time at an instant, by the document's zone.
    static double UtcOffsetHours(int32_t jd, double fraction);
    // The diary's place and files, as the details need them.
    DiaryDetailContext DetailContext() const;
    // Sets the document's zone to the home zone when the observer is away from the Earth.
    static void UseHomeZoneAwayFromEarth();

protected:
    DECLARE_MESSAGE_MAP()

private:
    int m_building = 0;       // a month is being built
    int m_closePending = 0;   // Close came while building
    int m_deletePending = 0;  // the window was destroyed while building
};

// A font of a point size (in tenths) made with new.
CFont* NewPointFont(int tenthsOfPoint, const char* face);
// Deletes fonts the diary made with new (their GDI objects first).
void DeleteFonts(std::initializer_list<CFont*> fonts);

// The Latin name of constellation 0-87; empty for any other number.
std::string DiaryConstellationName(int index);

// Puts the Sky Diary behind the main frame's "SkyDiary" window.
void InstallSkyDiaryDialogs();

// The Eclipses finder (Events > Eclipses): the kind of eclipse, the span of years and the
// place are chosen, Search lists the eclipses with the circumstances of the selected one,
// Apply moves the sky and the observer to an eclipse, Cancel puts the document back as it
// was when the dialog opened, Print prints the circumstances of the eclipses found.
#pragma once
#include "events/eclipses/eclipsesearch.h"
#include "events/finderyears.h"
#include "reports/print/printable.h"
#include "res/resids.h"

#include <string>

class CNX3Doc;

// The finder's settings, kept for the whole run of the program.
struct EclipseFinderSettings {
    int32_t type = 0;              // EclipseSearchType: 0 solar, 1 lunar
    int32_t location = 0;          // 0 Earth surface, 1 Space: track Earth surface, 2 Space: track Earth, 3 Moon surface
    int32_t currentLocation = 1;   // "Search for current location"
    int32_t changeLocation = 1;    // "Change location to:"
    int32_t startYear = FinderFirstYear(), endYear = startYear + kFinderFollowingYears;
    int32_t startEra = 0, endEra = 0;   // 0 AD, 1 BC
    int32_t selected = -1;         // the list line selected when the dialog closed
};
EclipseFinderSettings& EclipseFinderState();

class CEclipseFinderDialog : public CPrintableDialog {
public:
    enum : int {
        kTemplate = IDD_ECLIPSE_FINDER,
        kList = 1020, kSearch = 1042, kApply = 1045, kProgressBar = 1049, kProgress = 1051, kFound = 1054,
        kCurrentLocation = 1885, kChangeLocation = 1886,
        kStartYear = 10001, kStartEra = 10002, kEndYear = 10003, kEndEra = 10004, kFieldArrow = 10000,
    };
    enum : UINT {
        kTypeMenu = IDR_ECLIPSE_SEARCH_TYPE, kLocationMenu = IDR_ECLIPSE_LOCATION, kFromMenu = IDR_SEARCH_FROM_ERA, kToMenu = IDR_SEARCH_TO_ERA,
        kSolarCommand = 33049, kLunarCommand = 33050, kEarthSurfaceCommand = 33051, kMoonSurfaceCommand = 33054,
        kFromAD = 33055, kFromBC = 33056, kToAD = 33057, kToBC = 33058,
    };
    // The statics of the eleven circumstance lines, top to bottom.
    static const int kCircumstanceIds[11];

    CEclipseFinderDialog(CWnd* parent, CNX3Doc* doc);
    ~CEclipseFinderDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    int PrintPage(CDC* dc, CPrintInfo* info, int* body) override;
    int GetPageCount(int* body) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;


    bool IsRunning() const { return m_running != 0; }
    // The "Type:" box of the printed header.
    std::string LocationText() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void BuildDateField(int place, UINT menu, int yearId, int eraId, int era);
    CWnd* BuildMenuField(int place, UINT menu, int item);
    void ShowFieldValues();
    void SetMenuFieldText(CWnd* field, UINT menu, int item);
    void SetEra(bool from, int era);
    void OnSearch();
    void RunSearch();
    void ClearResults();
    void FormatCircumstances(double instant);
    void ShowEclipse();
    void RestoreDocumentView();
    void ResetRollReference();
    void OnSearchType(int type);
    void OnLocation(int choice);
    void OnCurrentLocation();
    void OnChangeLocation();
    void OnYearChange(int id);
    void OnFieldKillFocus();
    void OnListSelChange();
    void OnPopupMenu(UINT menu, LPARAM point);
    void ReplaceIntervalBox();
    std::string IntervalText() const;
    bool ObserverOnEarthSurface() const;
    void Enable(int id, BOOL on);

    CNX3Doc* m_pDoc;
    CFont m_bold, m_small;
    CToolTipCtrl m_tips;
    CEdit* m_pEdits[4] = {};         // start year, start era, end year, end era
    CWnd* m_pTypeField = nullptr;    // the windows delete themselves
    CWnd* m_pLocationField = nullptr;
    CString m_foundText = "0", m_progressText = "0";
    CString m_circumstances[11];
    int16_t m_stopRequested = 0, m_running = 0, m_edited = 0, m_settingText = 0;
    int32_t m_printed = 0;
    int16_t m_found = 0;

    // The records of the eclipse whose circumstances were formatted last.
    bool m_haveRecords = false;
    SolarEclipseRecord m_solar{};
    LocalEclipseRecord m_local{};
    LunarEclipseRecord m_lunar{};

    // The document as it was when the dialog opened.
    int32_t m_savedDay = 0;
    double m_savedFraction = 0;
    int32_t m_savedType = 0, m_savedOwnerType = 0, m_savedOwnerIndex = 0;
    int32_t m_savedCenterType = 0, m_savedCenterIndex = 0;
    double m_savedLon = 0, m_savedLat = 0, m_savedDistance = 0;
};

// Makes Events > Eclipses open the finder.
void InstallEclipseDialogs();

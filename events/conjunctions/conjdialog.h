// The Conjunctions dialog of the Events menu: the bodies, the span of years and the
// largest separation; Search fills the list step by step while the dialog stays live
// (the button reads "Stop" meanwhile, Enter anywhere stops too); a line moves the sky's
// time to that conjunction and centres the view on the reference body; Print prints the
// list. Settings and results are kept for the program run.
#pragma once
#include "events/conjunctions/conjsearch.h"
#include "events/finderyears.h"
#include "reports/print/printable.h"
#include "res/resids.h"
#include <functional>
#include <string>

class CNX3Doc;
class CNumberEdit;
class CToggleEdit;

// The settings the dialog keeps for the program run.
struct ConjunctionSettings {
    int m_bodies[11] = {};      // check flags by BodyIndex
    int m_startYear = FinderFirstYear();
    int m_endYear = m_startYear + kFinderFollowingYears;
    int m_startEra = 0;         // item of the era menu: 0 AD, 1 BC
    int m_endEra = 0;
    float m_separation = 2.0f;  // degrees
    int m_selectedLine = -1;
    int m_referenceBody = -1;   // of the last search
};
extern ConjunctionSettings g_ConjunctionSettings;

// What the search loop tells its caller while it runs.
struct ConjunctionRunHooks {
    std::function<void(int32_t day, double fraction, double separation)> found;  // UT
    std::function<bool()> pump;             // after every step; true: stop
    std::function<void(int percent)> progress;
};

class CConjunctionsDialog : public CPrintableDialog {
public:
    explicit CConjunctionsDialog(CWnd* parent = nullptr);
    ~CConjunctionsDialog() override;

    enum : UINT { kTemplate = IDD_CONJUNCTIONS };

    // ---- The search engine, on g_ConjunctionSearch ----
    // One step from the current time: 0 with a conjunction (time, separation in
    // degrees), 1 or 2 without (time -1000).
    static int16_t SearchStep(double* time, double* separation);
    // 1 moving, 2 some bodies stationary, 3 all stationary; rates[0..10] at times[0]
    // (only on a restart), rates[11..21] at times[1].
    static int16_t ClassifyStep(const double times[2], int32_t rates[22]);
    // A local minimum of the rates' magnitude at times[0] without a change of sign.
    static int16_t DetectRateDip(const int32_t rates[22], const int32_t previous[22]);
    static int16_t SignsDiffer(int32_t a, int32_t b) { return int16_t((a > 0) != (b > 0)); }
    // The minimum inside the step and its separation: 1 accepted, 0 rejected.
    static int16_t RefineConjunction(const double times[2], double* time, double* separation);
    // Moves the search time over a stretch where no approach is possible.
    static void JumpToNextApproach();
    static void StoreSearchState(const ConjunctionSearchCopy& copy);
    static void LoadSearchState(ConjunctionSearchCopy& copy);

    // ---- The search run ----
    // Observer fields of the search from a document (owner code and number, frame flag
    // and vector). The observer's own body, when it is a planet, the Moon or the Sun,
    // goes to *ownBody (BodyIndex), else -1.
    static void DeriveObserver(const CNX3Doc& doc, ConjunctionSearchCopy& copy, int* ownBody);
    // Prepares g_ConjunctionSearch for a search over the signed years (BC negative) with
    // the observer fields of copy; 0 (nothing done) with fewer than two bodies.
    static int16_t BeginSearch(ConjunctionSearchCopy& copy, int startYear, int endYear, double limit,
                               const int16_t selected[11]);
    // The loop: steps from the current search time to the end of the interval [S, E].
    static void RunSearchLoop(ConjunctionSearchCopy& copy, double S, double E, const ConjunctionRunHooks& hooks);
    // The interval of signed years: 1 January 0h of the first, 31 December 0h of the last.
    static void SearchInterval(int startYear, int endYear, double* S, double* E);
    // " Mon  DD,  YYYYAD   HH:MM  S.SSS"
    static std::string FormatLine(const ConjunctionResult& r);

    // ---- The dialog ----
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    int PrintPage(CDC* dc, CPrintInfo* info, int* body) override;
    int GetPageCount(int* body) override;

    void OnSearch();
    void OnApply();
    void OnOK() override;
    void OnCancel() override;
    void OnBodyCheck();
    void OnFromEra(UINT id);
    void OnToEra(UINT id);
    void OnSeparationPreset(UINT id);
    void ClearResults();
    void RunSearch();
    void ShowConjunction();
    void ShowFieldValues();
    void SaveDocumentView();
    void RestoreDocumentView();

    bool IsRunning() const { return m_running != 0; }
    int Progress() const { return m_progress; }


    enum : int {
        kList = 1020, kSearch = 1042, kApply = 1045, kProgressBar = 1049, kProgressText = 1051,
        kFoundText = 1054, kStartYear = 10001, kStartEra = 10002, kEndYear = 10003, kEndEra = 10004,
        kSeparation = 10005, kStartPlace = 1888, kEndPlace = 1889, kSeparationPlace = 1890,
    };
    static const int kBodyBoxes[11];

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildField(int place, UINT menu, int numberId, int eraId, int era, bool separation);
    void FilterText(int id, bool separation);
    void LeaveField();
    void ShowEra(int eraId, UINT menu, int era);
    void BuildHeaderTexts(std::string& names, std::string& interval, std::string& separation) const;
    void SetButtons(bool results);
    int CheckedBodies() const;
    void ClearUnlessRunning();
    // OK (the chosen conjunction kept) or Cancel (the sky of the opening put back).
    void Close(bool keep);

    CNumberEdit* m_pStartYear = nullptr;
    CNumberEdit* m_pEndYear = nullptr;
    CNumberEdit* m_pSeparation = nullptr;
    CToggleEdit* m_pStartEra = nullptr;
    CToggleEdit* m_pEndEra = nullptr;
    CFont m_bold;
    CFont m_small;
    CString m_monthLetters;
    CNX3Doc* m_pDoc = nullptr;
    int32_t m_savedDay = 0;
    double m_savedFraction = 0;
    int32_t m_savedCenter[2] = {0, -1};
    ConjunctionSearchCopy m_search;
    int m_ownBody = -1;
    int16_t m_searching = 0;
    int16_t m_running = 0;
    int16_t m_stopRequested = 0;
    int16_t m_edited = 0;
    int16_t m_settingText = 0;
    int16_t m_initialised = 0;
    int16_t m_foundCount = 0;
    int32_t m_progress = 0;
    int32_t m_printedLines = 0;
};

// Events > Conjunctions: the dialog on the active document; IDOK or IDCANCEL.
int RunConjunctionsDialog(CWnd* parent);
// Hooks the dialog into the main frame's Events menu.
void InstallConjunctionDialogs();

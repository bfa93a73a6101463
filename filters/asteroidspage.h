// The filter box's "Asteroids" page, and the part it shares with the Comets and Spacecraft
// pages: the selected small body's catalogue, its display levels on picture buttons, its
// search field and its precise (integrated) orbit, of which only one of the asteroid,
// comet and spacecraft may be on at a time.
#pragma once
#include "filters/asteroidlist.h"
#include "filters/filterbox.h"
#include "framework/dibfile.h"
#include "panels/fieldedits.h"
#include <memory>

class CMenuChoiceField;
class CPictureWnd;
class CRangeSlider;

class CSmallBodyFilterPage : public CFilterPage {
public:
    enum Kind { Asteroid = 0, Comet = 1, Spacecraft = 2 };
    enum : int { kPreciseOrbit = 1654, kSearch = 1001, kFirstLevel = 10500, kLabels = 1648 };
    static constexpr UINT kFirstCatalogueItem = 33018, kFirstTimeStepItem = 33218;
    static constexpr UINT kFirstShowItem = 33012, kFirstLabelItem = 33015;

    CSmallBodyFilterPage(UINT templateId, CNX3Doc* doc, Kind kind);
    ~CSmallBodyFilterPage() override;

    // Another page took the precise orbit over: the check is cleared here, or, before the
    // page's window exists, the value is marked so that the page starts cleared.
    void ClearPreciseOrbit();
    int GetPreciseOrbitValue() const { return m_preciseOrbit; }
    int GetCatalogue() const { return m_catalogue; }
    CMenuChoiceField* GetTimeStepField() const { return m_pTimeStepField; }
    CMenuChoiceField* GetCatalogueField() const { return m_pCatalogueField; }
    CMenuChoiceField* GetShowField() const { return m_pShowField; }
    CMenuChoiceField* GetLabelField() const { return m_pLabelField; }
    CPictureWnd* GetLevelButton(int i) const { return i >= 0 && i < m_levelCount ? m_levels[i] : nullptr; }
    // The page's sliders by id (null for another id or a page without sliders).
    CRangeSlider* GetSlider(int id) const;

    // The precise-orbit flag of a kind in the display settings, and the index of its page.
    static int16_t DisplaySettings::*PreciseFlag(Kind kind);
    static int PageIndex(Kind kind) { return 2 + int(kind); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The precise-orbit check turned on: asks, for each other kind whose precise orbit is
    // on in the working copy (in the page's order), whether to switch it off; Cancel
    // clears this page's check.
    void TakeOverPreciseOrbit();
    // The rest of the precise-orbit command once the check is settled: the layer forgets
    // its body when the check differs from the working copy, the time step becomes manual
    // when it is off, the layer's integration context and the time-step field follow it.
    void SettlePreciseOrbit();
    // The precise-orbit command: when not allowed (no body chosen) the check clears itself
    // and false comes back; else the check takes the orbit over and settles.
    bool PreciseOrbitCommand(bool allowed);
    // The page's precise-orbit check and time step into the working copy's settings; the
    // layer forgets its body when the check changes.
    void StorePreciseOrbit(DisplaySettings& d, int16_t& timeStep);
    // A time-step menu item or a display-mode button; true when the command was one.
    bool OnSelectionCommand(int id);

    // The asteroid and comet pages' drawing: the Show field (menu 251) and the Labels field
    // (labelMenu, m_labelKinds kinds) over their places; the stored show mode (1 .. 3) and
    // labels word (kind + 10 when on) read and written; their menu items and the Labels
    // check handled (true when the command was one of them). The Labels field widens to
    // the left, taking width the Show field does not need, so that its longest label
    // stands clear of its arrow.
    void MakeDrawingFields(int showPlace, int labelMenu, int labelPlace);
    void LoadDrawing(int showMode, int labels);
    void StoreDrawing(int16_t& showMode, int16_t& labels) const;
    bool OnDrawingCommand(int id);
    // The six display-level buttons of the asteroid and comet pages.
    void MakeSixLevelButtons(const char* picture, int firstPlace);
    // The display-level buttons over their places: picture part i at (x[i], y[i]).
    void MakeLevelButtons(const char* picture, int firstPlace, int count, const int* x, const int* y, int keyColor);
    // The selected body's display mode from its buttons: Image 3, Area 2, Icon 1.
    void SetModeButtons(int mode);
    int ModeFromButtons() const;
    // The mode buttons and the Label, Orbit and Path toggles from the settings, and back.
    void LoadLevels(int mode, int16_t label, int16_t orbit, int16_t path);
    void StoreLevels(int16_t& mode, int16_t& label, int16_t& orbit, int16_t& path) const;
    // A character the list reports: a letter or digit starts a new search text in the
    // search field (true); other characters are left to the list.
    bool TypeIntoSearch(UINT ch);
    // The id (int32 at idOffset) of the first record of a user file, after its 4-byte header,
    // whose name (at most nameLength bytes at 0) equals name without regard to case; false
    // when the file cannot be read or no record has that name.
    static bool FindUserRecordId(const char* path, size_t recordSize, size_t nameLength, size_t idOffset,
                                 const char* name, int32_t& id);

    // The range slider (ids[0], flipped), its labelled limit (ids[1], one thumb, low end
    // following the range) and a third slider (ids[2], ticks every 10), with their ranges.
    void InitSliders(const int ids[3], const int high[3]);
    // Creates them over their places (the first two moved 1 pixel right).
    void MakeSliders(int rangePlace, int labelPlace, int thirdPlace);
    void PlaceSliders(int rangeLow, int rangeHigh, int label, int thirdLow, int thirdHigh, BOOL redraw);
    void ReadSliders(int& rangeLow, int& rangeHigh, int& label, int& thirdLow, int& thirdHigh) const;
    // The search field over the template's edit 1001, at most limit characters.
    void MakeSearchField(int limit);
    // The text of the search field set by the page (the search does not run on it).
    void SetSearchText(const char* text);
    // The kinds to ask about, in order, with the messages' string ids.
    struct Other {
        Kind kind;
        UINT question;
    };
    virtual const Other* Others() const = 0;
    // Layers of the shared scene.
    static void ForgetLayer(Kind kind);
    static void SetIntegrationReady(Kind kind, bool ready);

    Kind m_kind;
    CMenuChoiceField* m_pCatalogueField = nullptr;
    CMenuChoiceField* m_pTimeStepField = nullptr;
    CListSearchEdit m_search;
    DibFile m_levelPicture;
    CPictureWnd* m_levels[6] = {};   // the buttons delete themselves with their windows
    int m_levelCount = 0;
    int m_modeButtons = 3;   // Image, Area, Icon (the spacecraft: Area, Icon)
    CBrush m_searchBrush;
    CRangeSlider* m_sliders[3] = {};
    CMenuChoiceField* m_pShowField = nullptr;
    CMenuChoiceField* m_pLabelField = nullptr;
    int m_show = 0, m_labelKind = 0, m_labelsOn = 0, m_labelKinds = 3;
    int m_sliderIds[3] = {};
    int m_ownText = 0;
    int m_catalogue = 0;
    int m_preciseOrbit = 0;   // -1: cleared by another page before this one was opened
    int m_timeStep = 0;
    int m_showSelected = 0;
};

class CAsteroidsFilterPage : public CSmallBodyFilterPage {
public:
    enum : int {
        kFirstGroup = 1852, kNone = 1002, kAll = 1003, kShowSelected = 1851, kList = 13001,
        kDiameterSlider = 2866, kLabelSlider = 2867, kEccentricitySlider = 2869,
    };
    explicit CAsteroidsFilterPage(CNX3Doc* doc);

    BOOL OnInitDialog() override;
    void OnFirstActivate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CAsteroidListWnd& GetList() { return m_list; }
    // Fills the list from the chosen catalogue and selects the document's asteroid.
    void LoadList();

    // A diameter in km and its slider position (0 = 1000 km .. 30 = 1 km).
    static int DiameterPosition(double km);
    static double PositionDiameter(int position);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const Other* Others() const override;

private:
    void EnableSelection();

    CAsteroidListWnd m_list;
    int m_groups[13] = {};
    int m_diameterLow = 0, m_diameterHigh = 30, m_labelPosition = 0, m_eccentricityLow = 0, m_eccentricityHigh = 100;
};

// The Choose location dialog: the observer's place on the Earth typed in degree and minute
// fields, picked on the globe of the map panel, or found by name with its height. OK puts
// the active document's observer there. The longitude and latitude group is shared with
// the Preferences dialog.
#pragma once
#include "document/dialogbases.h"
#include "filters/mappanel.h"
#include <cstdint>
#include <memory>
#include <vector>

class CNX3Doc;
class CDataExchange;

// Control ids of the longitude and latitude group.
enum : int {
    kLonDegreesField = 11000,
    kLatDegreesField = 11001,
    kLonMinutesField = 11002,
    kLatMinutesField = 11003,
    kLonSideField = 11200,   // W / E
    kLatSideField = 11201,   // N / S
    kLonDegreeSign = 11300,
    kLonMinuteSign = 11301,
    kLatDegreeSign = 11302,
    kLatMinuteSign = 11303,
};

// The place the group shows, the place last sent to the globe and the height of a place
// found by name.
struct LocationFields {
    int16_t lonDegrees = 0, lonMinutes = 0, latDegrees = 0, latMinutes = 0;
    int east = 1, south = 0;
    double longitude = 0, latitude = 0;                  // current, radians
    double appliedLongitude = 0, appliedLatitude = 0;    // last sent to the globe
    double height = 0;                                   // au; 0 when typed or picked
    int changed = 0;                                     // typed place differs from the applied

    // Current and applied place; a longitude of pi or more counts west.
    void SetPlace(double lon, double lat);
    // The degree, minute and side fields from the current place.
    void SplitPlace();
    // The checks in their order: longitude minutes, longitude, latitude minutes, latitude.
    // On failure the field to focus and the upper limit of the range message; on success
    // the typed place becomes current and applied, and `changed` tells whether it moved.
    bool Validate(int* field, int* limit);
};

// The two field groups on their wells: degrees, degree sign, minutes, minute sign and the
// side toggle, for the longitude and then the latitude.
class CLocationGroup {
public:
    CLocationGroup();
    ~CLocationGroup();
    void Create(CWnd* parent, const CRect& lonWell, const CRect& latWell, CFont* font);
    // Writes the current place into the fields (the dialog's ShowLocation).
    void Show(CWnd* parent, LocationFields& f);
    // Reads the four number fields.
    void Read(CWnd* parent, LocationFields& f) const;
    // Validates as the data exchange does: the range message, the focus on the field (its
    // id into failedField) and the exchange's failure.
    static void Exchange(CDataExchange* pDX, LocationFields& f, int* failedField = nullptr);
    // Shows the place without the change notifications clearing the found height.
    void ShowKeepingHeight(CWnd* parent, LocationFields& f, int& busy);
    // A change typed into a degree or minute field: the found height is gone (not while
    // the dialog itself writes them). True when `id` and `code` were such a change.
    static bool OnTyping(UINT id, UINT code, LocationFields& f, int busy);
    // The window-colour background of the degree and minute signs: the brush for
    // WM_CTLCOLORSTATIC of a sign, else 0.
    static LRESULT SignBackground(WPARAM dc, LPARAM control, CBrush& window);
    // The group's field messages (side words, Tab and Shift+Tab); true when handled.
    // A side that changes while the dialog is not busy clears the found height.
    bool OnFieldMessage(CWnd* parent, UINT message, WPARAM wParam, LocationFields& f, int busy);
    static bool IsNumberField(int id) { return id >= kLonDegreesField && id <= kLatMinutesField; }
    static bool IsField(int id) { return IsNumberField(id) || id == kLonSideField || id == kLatSideField; }
    static bool IsSign(int id) { return id >= kLonDegreeSign && id <= kLatMinuteSign; }

private:
    std::vector<std::unique_ptr<CWnd>> m_owned;
};

// Runs focus-in exchanges once: never while an exchange (and its message box) runs, only
// for a control that still has the focus when its notification arrives, and not for the
// focus a failed check puts on its field, so a range message does not come back when its
// box hands the focus back.
class ExchangeGuard {
public:
    bool ShouldExchange(CWnd* dialog, int id);
    // Marks an exchange as running for its scope (its message box included).
    struct Running {
        explicit Running(ExchangeGuard& g) : guard(g) { ++guard.m_running; }
        ~Running() { --guard.m_running; }
        ExchangeGuard& guard;
    };
    int m_running = 0;
    int m_failedField = 0;
};

class CChooseLocationDialog : public CPalDialog, public LocationPickerHost {
public:
    CChooseLocationDialog(CWnd* parent, CNX3Doc* doc);
    ~CChooseLocationDialog() override;

    LocationFields& GetLocation() { return m_location; }
    CMapPanel* GetMapPanel() { return m_pPanel.get(); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // LocationPickerHost
    LocationFields& PickerLocation() override { return m_location; }
    void ShowPickedLocation() override;
    void ApplyTypedLocation() override;
    int& PickerBusy() override { return m_busy; }

private:
    CNX3Doc* m_pDoc;
    LocationFields m_location;
    CLocationGroup m_group;
    std::unique_ptr<CMapPanel> m_pPanel;
    std::vector<std::unique_ptr<CWnd>> m_owned;
    int m_options[3] = {1, 1, 1};   // grid, cities, observatories
    int m_initialising = 0, m_busy = 1;
    ExchangeGuard m_guard;
    CFont m_bold, m_normal;
    CBrush m_window;
};

// The frame's Control > Choose Location: the dialog on the active document.
int RunChooseLocationDialog(CWnd* parent, CNX3Doc* doc);

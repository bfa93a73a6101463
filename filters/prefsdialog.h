// The Preferences dialog: the home location (typed, picked on the map panel after "Set on
// map" or found with "Find cities" with its height), the home time zone with its
// daylight-saving dates or "Follow system status", and the date and time formats. OK
// writes the preferences record and saves it; the active document keeps its place and
// zone (it takes the home values when it returns home).
#pragma once
#include "filters/chooseloc.h"
#include "filters/localzone.h"
#include "filters/mappanel.h"
#include "document/preferences.h"
#include <memory>
#include <string>

class CMenuChoiceField;

class CPreferencesDialog : public CSetLocalZoneDialog, public LocationPickerHost {
public:
    CPreferencesDialog(CWnd* parent, CNX3Doc* active);
    ~CPreferencesDialog() override;

    LocationFields& GetLocation() { return m_location; }
    CMapPanel* GetMapPanel() { return m_pPanel.get(); }
    // Where OK saves the record (tests point it elsewhere); null: the settings file.
    static const char* s_pszSettingsFile;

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

    // "Set on map": widens the dialog to the left and opens the map panel (once).
    void OnSetOnMap();
    // "Follow system status" after the box changed.
    void OnFollowSystem();
    // The record takes the system's zone and rules; the fields show them.
    void TakeSystemZone();

private:
    void LoadZoneFromPreferences();
    void ApplyFollowState();
    void ShowAll();
    // After the record was saved: the home place and the zone key are left in the file
    // as they were read when the dialog changed none of their values.
    bool WriteUnchangedAsRead(const char* file) const;

    CNX3Doc* m_pActive;
    LocationFields m_location;
    CLocationGroup m_group;
    std::unique_ptr<CMapPanel> m_pPanel;
    CMenuChoiceField* m_pDateField = nullptr;   // goes with its window
    CMenuChoiceField* m_pTimeField = nullptr;
    int m_follow = 1, m_dateFormat = 0, m_timeFormat = 0;
    int m_options[3] = {1, 1, 1};
    int m_busy = 1;
    int m_ready = 0;   // set at the end of OnInitDialog: no exchange while fields are built
    ExchangeGuard m_guard;
    CBrush m_window;
    // The record and the texts of its place and zone keys in the settings file as the
    // dialog opened (empty: no such key, or the file was not read).
    PreferencesRecord m_atOpen{};
    std::string m_readLocation, m_readDateTime;
    std::string m_refusedHome;   // the file's home text that is no place (said at the start)
};

// Registers the frame's "Preferences" (File > Preferences) and "ChooseLocation" (Control >
// Choose Location) dialogs.
void InstallPreferencesDialogs();

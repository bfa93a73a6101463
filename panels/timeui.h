// The "TIME" panel: the document's date and time as a civil date and time (local or
// universal) or as a Julian date, typed with corrections, with menus that jump the date,
// set a time of day, take the computer's clock or open the time-zone settings.
#pragma once
#include "panels/panelui.h"
#include <string>

class NXTimeUI : public PanelUI {
public:
    explicit NXTimeUI(PanelManager* manager) : PanelUI(manager) {}

    void BuildControls() override;
    void PrepareMenu(UINT menuId, CMenu* menu) override;
    void UpdateFromDocument() override;
    void CommitEdits() override { ApplyFields(1); }
    int GetLayoutId() override { return 2; }

    // Time and date texts of the document time for the movie recorder's lines and the sky
    // diary; mode 1 universal, 2 local. Nothing is written without a window or for another
    // mode.
    void FormatTime(CString& time, CString& date, int mode);

    int32_t m_displayMode = -1;
    float m_shownUtcOffset = -1000.0f;
    int16_t m_dateOrder = 0;
    int32_t m_twelveHour = 0;
    int32_t m_onEarth = 1;
    // The local mode given up when the observer left the Earth's surface (0: none), given
    // back when the observer stands on it again, unless a mode was chosen meanwhile.
    int16_t m_localModeAway = 0;
    int32_t m_edited = 0;
    int16_t m_shownMinute = 0, m_shownHour = 0, m_shownDay = 1, m_shownMonth = 1, m_shownYear = 2000;
    int32_t m_shownJd = 0;
    double m_shownFraction = 0;
    int32_t m_shownUtJd = 0;
    double m_shownUtFraction = 0;

protected:
    afx_msg void OnDisplayMode(UINT id);
    afx_msg void OnAdBc(UINT id);
    afx_msg void OnDayJump(UINT id);
    afx_msg void OnTimeOfDay(UINT id);
    afx_msg void OnAmPm(UINT id);
    afx_msg void OnSystemTime();
    afx_msg void OnTimeZone();
    afx_msg void OnFieldChange(UINT id);
    afx_msg void OnFieldKillFocus(UINT id);
    afx_msg void OnCancel();
    afx_msg void OnUpdateTimeCommands(CCmdUI* ui);
    afx_msg void OnUpdateTimeOfDay(CCmdUI* ui);
    afx_msg void OnUpdateDisplayMode(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    bool OnEarthSurface() const;
    void LayoutDateFields();
    void ApplyDisplayMode(int mode);
    void ShowTime(int mode);
    void ShowUtcOffset(int mode);
    void ApplyFields(int report);
    void ReadJulianFields(int32_t& day, double& fraction);
    // Reads the calendar fields (validated) as year, month, day, hour and minute of the
    // display mode's time.
    void ReadCalendarFields(int report, long& year, long& month, long& day, double& hour, long& minute);
    // Turns a local time, given as the Julian date of its calendar figures, into universal
    // time with the offset in force at that instant. The hour a change of offset repeats
    // is taken in the pass shown, else in the first; the hour it skips counts from the
    // offset before it, so that 02:30 on the morning the clocks go from 02:00 to 03:00
    // becomes 03:30.
    void LocalToUniversal(int32_t& d, double& f);
    // Validates one field: false with the entered and the corrected text when it was wrong.
    bool ValidateField(int id, std::string& entered, std::string& corrected);
    long FieldNumber(int id) const;
    // Stores a universal time (Julian day and fraction) as the document time and refreshes.
    void StoreUniversal(int32_t day, double fraction);
};

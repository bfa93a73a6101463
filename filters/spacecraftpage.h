// The filter box's "Spacecraft" page: the one spacecraft the sky shows, from the built-in
// catalogue (CATALOGS:UO_Desc.dat with its phases in UOO_Desc.dat) or the user's
// spacecraft (user_Spacecraft.ctl), how it is drawn, the phases of its mission, whose
// start the working time may move to ("Change time to:"), and its precise orbit.
#pragma once
#include "filters/asteroidspage.h"
#include <string>
#include <vector>

class CHotLinkLabel;

class CSpacecraftFilterPage : public CSmallBodyFilterPage {
public:
    enum : int { kList = 1839, kPhases = 1875, kChangeTime = 1871, kHelpPlace = 2134 };
    static constexpr size_t kDescRecord = 84, kPhaseRecord = 290, kUserRecord = 314, kUserHeader = 4;
    static constexpr int kMissionEntries = 15;

    explicit CSpacecraftFilterPage(CNX3Doc* doc);
    ~CSpacecraftFilterPage() override;

    BOOL OnInitDialog() override;
    void OnFirstActivate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CListBox& GetList() { return *m_pList; }
    CListBox& GetPhaseList() { return *m_pPhases; }
    // The id of a spacecraft row: its record index in the main catalogue, its id in the
    // user file; -1 when no record has that name.
    int GetSpacecraftId(int row);
    // Lists the phases of a spacecraft row with their start dates.
    void FillMissionList(int row);
    struct MissionTime {
        int32_t startDay = 0;
        double startFraction = 0;
        int32_t endDay = 0;
        double endFraction = 0;
    };
    const MissionTime& GetMissionTime(int i) const { return m_mission[i]; }
    static CString UserFilePath();
    // A phase list entry: the name and the start date in the user's date format.
    static std::string PhaseText(const char* name, int32_t day, double fraction, int dateFormat);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const Other* Others() const override;

private:
    // The names of the chosen catalogue into the spacecraft list (which sorts them).
    void FillNames();
    void ResetSelection();
    void ChangeTimeCommand();
    void AddPhase(const std::string& name, int32_t startDay, double startFraction, int32_t endDay, double endFraction);

    CListBox m_noList;
    CListBox* m_pList = &m_noList;
    CListBox* m_pPhases = &m_noList;
    std::unique_ptr<CHotLinkLabel> m_pHelp;
    MissionTime m_mission[kMissionEntries];
    int m_missionRow = -1;
    int m_phaseCount = 0;
    int m_changeTime = 0;
};

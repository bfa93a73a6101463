// The filter box's "Comets" page: the orbit kinds shown, the perihelion-distance and
// period ranges, how comets are drawn and labelled, and the selected comet from the main
// comet index or the user's comets, with its display levels and precise orbit.
#pragma once
#include "filters/asteroidspage.h"

class CCometsFilterPage : public CSmallBodyFilterPage {
public:
    enum : int {
        kFirstKind = 1650, kShowSelected = 1653, kList = 1838,
        kPerihelionSlider = 2844, kLabelSlider = 2841, kPeriodSlider = 2839,
    };
    static constexpr size_t kIndexRecord = 52, kUserRecord = 144, kUserHeader = 4;

    explicit CCometsFilterPage(CNX3Doc* doc);

    BOOL OnInitDialog() override;
    void OnFirstActivate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CListBox& GetList() { return m_list; }
    // The user comet file (INI "WorkDir" + "USER" + "\user_Comets.ctl").
    static CString UserFilePath();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const Other* Others() const override;

private:
    // Makes the list box again (sorted for the user catalogue) and fills it.
    void FillList(bool rebuild);
    void EnableSelection();

    CListBox m_list;
    int m_kinds[3] = {};
    int m_perihelionLow = 0, m_perihelionHigh = 100, m_labelPosition = 100, m_periodLow = 0, m_periodHigh = 30;
};

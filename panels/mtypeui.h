// The "TRACK AIM" panel: how the view direction follows the observer (relative to the
// horizon, orbit or Sun, relative to the sky, or locked), the motion preview button and the
// roll lock.
#pragma once
#include "panels/panelui.h"

class NXMTypeUI : public PanelUI {
public:
    explicit NXMTypeUI(PanelManager* manager) : PanelUI(manager) {}
    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override;
    int GetLayoutId() override { return 9; }
    void SetDirectionType(int n);
    // The choice button shown for a position type (38017, 38021 or 38028).
    static int ChoiceButtonOf(int positionType);

    int32_t m_directionChoice = -1;
    int32_t m_lastDirectionType = -1;
    int32_t m_lastPositionType = -1;

protected:
    afx_msg void OnCancel() { UpdateFromDocument(); }
    afx_msg void OnDirectionType(UINT id);
    afx_msg void OnRollLockToggle();
    DECLARE_MESSAGE_MAP()

private:
    void ShowDirectionChoice();
};

// The "CONTROL" panel: a cross of nine buttons that steps or runs one quantity of the view
// (position, distance, direction, roll or zoom), with the quantity's step below it, typed
// or taken from a menu, and the arrow and numeric-pad keys of the main window.
#pragma once
#include "panels/panelui.h"

class NXActivityUI : public PanelUI {
public:
    explicit NXActivityUI(PanelManager* manager);
    ~NXActivityUI() override;

    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    CMenu* GetPopupMenu(UINT menuId) override;
    void UpdateFromDocument() override;
    void CommitEdits() override;
    int GetLayoutId() override { return 10; }
    // The main window's arrow and numeric-pad keys (34200-34203, 32840-32841).
    void OnKeyCommand(UINT id);

    int32_t m_quantity = -1;
    int32_t m_edited = 0;
    int32_t* m_pExpanded = nullptr;
    CMenu m_stepMenus[5];
    int16_t m_positionType = -1;
    int16_t m_activity = 0;
    int32_t m_shownDegrees = 0, m_shownMinutes = 0;
    double m_shownValue = 0;
    double m_step = 0;

protected:
    afx_msg void OnExpand();
    afx_msg void OnChooseControl(UINT id);
    afx_msg void OnDirectionCoordSys(UINT id);
    afx_msg void OnControlButton(UINT id);
    afx_msg void OnPositionStepPreset(UINT id);
    afx_msg void OnPositionStepMultiply(UINT id);
    afx_msg void OnPositionStepDivide(UINT id);
    afx_msg void OnDistanceUnit(UINT id);
    afx_msg void OnOwnerRadius();
    afx_msg void OnDistanceStepMultiply(UINT id);
    afx_msg void OnDistanceStepDivide(UINT id);
    afx_msg void OnDirectionStepPreset(UINT id);
    afx_msg void OnDirectionStepMultiply(UINT id);
    afx_msg void OnDirectionStepDivide(UINT id);
    afx_msg void OnRollStepPreset(UINT id);
    afx_msg void OnRollStepMultiply(UINT id);
    afx_msg void OnRollStepDivide(UINT id);
    afx_msg void OnZoomStepPreset(UINT id);
    afx_msg void OnFieldChange(UINT id);
    afx_msg void OnFieldKillFocus(UINT id);
    afx_msg void OnCancel() { ShowStep(); }
    afx_msg void OnUpdateStepMenu(CCmdUI* ui) { ui->Enable(TRUE); }
    afx_msg void OnUpdateOwnerRadius(CCmdUI* ui);
    afx_msg void OnUpdateHorizonCoordSys(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void ShowQuantity();
    void ResetControls();
    void ArrangeButtons();
    void UpdateLabels();
    void ShowCoordSysChoice();
    void UpdateCoordSysChoice();
    int GetCurrentActivity() const;
    void ShowActivity(int activity);
    void CheckRunButton(int activity);
    double CurrentStep() const;
    void ShowStep();
    void ApplyStep(int report);
    // Checks the degree or minute field; false with the texts when it was corrected.
    bool ValidateAngleField(int id, std::string& entered, std::string& corrected);
    int MaxDegrees() const { return m_quantity == 3 ? 180 : 90; }
    void SetAngleStep(int quantity, double step);
    void MultiplyAngleStep(int quantity, double factor);
};

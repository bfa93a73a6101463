// The "CONTROL TIME" panel: run time backward or forward, step it once, stop, go back to
// where a run began; the time step with its unit, typed or taken from a menu of units,
// orbital periods, rotation times, multipliers and the three previous steps.
#pragma once
#include "panels/panelui.h"
#include <memory>

class CRecentCommands;

class NXVarCTimeUI : public PanelUI {
public:
    explicit NXVarCTimeUI(PanelManager* manager);
    ~NXVarCTimeUI() override;

    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    CMenu* GetPopupMenu(UINT menuId) override;
    void UpdateFromDocument() override;
    void CommitEdits() override;
    void OnSolarSystemMenu(UINT id) override;
    int GetLayoutId() override { return 8; }

    CRecentCommands* GetRecentSteps() const { return m_pRecentSteps.get(); }
    // The step shown (3 significant digits, read back) and its unit; a step no unit can
    // show is stored as the nearest one that can.
    void GetShownStep(double& value, int& unit);

    int16_t m_edited = 0;
    CMenu m_unitMenu;
    double m_recordedStep = 0;     // as shown, in its unit
    int32_t m_recordedUnit = 2;
    double m_recordedDays = 0;     // the same step in days, at full precision
    int32_t m_startJd = 0;
    double m_startFraction = 0;

protected:
    afx_msg void OnTimerButton(UINT id);
    afx_msg void OnStepUnit(UINT id);
    afx_msg void OnSunRotation();
    afx_msg void OnMultiplyStep(UINT id);
    afx_msg void OnDivideStep(UINT id);
    afx_msg void OnBodyPeriod(UINT id);
    afx_msg void OnRecentStep(UINT id);
    afx_msg void OnFieldChange(UINT id);
    afx_msg void OnFieldKillFocus(UINT id);
    afx_msg void OnCancel() { UpdateFromDocument(); }
    afx_msg void OnUpdateStepUnit(CCmdUI* ui) { ui->Enable(TRUE); }
    afx_msg void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
    afx_msg void OnUpdateRecentStep(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    bool Hidden() const;
    void BuildStepMenu();
    void FillPreviousMenu();
    void ShowTimeStep();
    void RecordStep();
    void UpdateStepFieldState();
    void ApplyTimeStep();
    void ScaleStep(double factor);
    void SetBodyStep(double days);

    std::unique_ptr<CRecentCommands> m_pRecentSteps;
    int m_fieldsEnabled = -1;
};

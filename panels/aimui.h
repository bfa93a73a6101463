// The AIM panel: where the view looks and how. The object the view is centred on (with a
// lock keeping the view on it), the direction as right ascension and declination or as
// azimuth and altitude, the roll against a chosen base plane, and the zoom, each with its
// presets and its recent values. It also receives the object menus by default: choosing an
// object there centres the view on it.
#pragma once
#include "panels/panelui.h"
#include <memory>
#include <string>

class CRecentCommands;

class NXViewUI : public PanelUI {
public:
    explicit NXViewUI(PanelManager* manager);
    ~NXViewUI() override;

    void BuildControls() override;
    void PrepareMenu(UINT menuId, CMenu* menu) override;
    void UpdateFromDocument() override;
    void CommitEdits() override;
    int GetLayoutId() override { return 5; }
    CMenu* GetPopupMenu(UINT menuId) override;

    void OnSolarSystemMenu(UINT id) override;
    void OnAsteroidMenu(UINT id) override;
    void OnCometMenu(UINT id) override;
    void OnStarMenu(UINT id) override;
    void OnDeepSkyMenu(UINT id) override;
    void OnConstellationMenu(UINT id) override;
    void OnSelectedAsteroid(int index) override { CentreOn(4, index, index != -1); }
    void OnSelectedComet(int index) override { CentreOn(3, index, index != -1); }
    void OnSpacecraft(int index) override { CentreOn(7, index, index != -1); }

    void GetTargetText(CString& out);
    const CRecentCommands* GetRecentTargets() const { return m_pRecentTargets.get(); }

    // The commands, public for the tests.
    afx_msg void OnTargetLock();
    afx_msg void OnBasePlane(UINT id);
    afx_msg void OnZoomPreset(UINT id);
    afx_msg void OnCentreOnOwner();
    afx_msg void OnCentreOnSun();
    afx_msg void OnDirectionDisplay(UINT id);
    afx_msg void OnDirectionPreset(UINT id);
    afx_msg void OnRecentZoom(UINT id);
    afx_msg void OnRecentTarget(UINT id);

protected:
    afx_msg void OnExpand();
    afx_msg void OnCancel() { UpdateFromDocument(); }
    afx_msg void OnUpdateBasePlane(CCmdUI* ui);
    afx_msg void OnUpdateHorizonDisplay(CCmdUI* ui);
    afx_msg void OnUpdateDirectionPreset(CCmdUI* ui);
    afx_msg void OnUpdateRecentZoom(CCmdUI* ui);
    afx_msg void OnUpdateRecentTarget(CCmdUI* ui);
    afx_msg void OnFieldChange();
    afx_msg void OnDirectionFieldChange(UINT id);
    afx_msg void OnZoomKillFocus();
    afx_msg void OnFieldKillFocus(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void CentreOn(int32_t type, int32_t index, bool valid);
    void ShowFields();
    void ShowAll();
    void ShowCoordinateMode();
    void EnableDirectionFields();
    void ShowLockState();
    void ShowLockSprite();
    void ShowTarget();
    void RecordTarget();
    void ShowRoll();
    void ShowZoom();
    void RecordZoom();
    void ShowBasePlane();
    void ShowDirection();
    void BuildTargetMenu();
    void UpdateSpacecraftEntry();
    void ApplyZoomField(int report);
    void ApplyDirectionFields();
    void ApplyRollField();
    void ValidateDirectionField(int id);
    void FillPrevious(CMenu* popup, const CRecentCommands* list, UINT firstId);
    void GetAstronomicalPole(double z, double& ra, double& dec);

    int32_t m_azmAltMode = 0;
    int32_t m_directionLocked = 0;
    int32_t m_edited = 0;
    // Which kinds of field were typed in since the last commit.
    enum : int32_t { kZoomEdited = 1, kDirectionEdited = 2, kRollEdited = 4 };
    int32_t m_editedFields = 0;
    int32_t* m_pExpanded = nullptr;
    CMenu m_targetMenu, m_directionMenu, m_zoomMenu;
    bool m_targetPopupsBorrowed = false;
    std::string m_planeName;
    int32_t m_shownRoll = 0;
    double m_shownZoom = 0;
    int32_t m_shownFirst = 0, m_shownFirstMinutes = 0, m_shownSecond = 0, m_shownSecondMinutes = 0;
    double m_shownLon = -1, m_shownLat = -1;
    int32_t m_recordedTargetType = 0, m_recordedTargetIndex = -1;
    std::unique_ptr<CRecentCommands> m_pRecentZooms, m_pRecentTargets;
};

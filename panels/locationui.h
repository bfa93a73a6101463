// The LOCATION panel: where the observer is. It shows the body carrying the observer, the
// position type, longitude and latitude (in the body's longitude convention) and the
// distance, and offers menus of owners, sites, relative positions and heights. It remembers
// for each owner the last position used there, so returning to a body puts the observer
// back where it was.
#pragma once
#include "panels/panelui.h"
#include <map>
#include <memory>

class CRecentCommands;

class NXLocationUI : public PanelUI {
public:
    struct SavedPosition {
        double lon, lat, dist;
        int32_t type;
    };

    explicit NXLocationUI(PanelManager* manager);
    ~NXLocationUI() override;

    void BuildControls() override;
    // The relative positions menu: "Surface" only in the surface form, "Sunlight" reads
    // "Orbit" and serves only in track-body position.
    void PrepareMenu(UINT menuId, CMenu* popup) override;
    void UpdateFromDocument() override;
    void CommitEdits() override { ReadCoordinates(1); }
    int GetLayoutId() override { return 3; }
    CMenu* GetPopupMenu(UINT menuId) override;

    void OnSolarSystemMenu(UINT id) override;
    void OnAsteroidMenu(UINT id) override;
    void OnCometMenu(UINT id) override;
    void OnSelectedAsteroid(int index) override { SetOwner(OBJ_ASTEROID_TYPE, index); }
    void OnSelectedComet(int index) override { SetOwner(OBJ_COMET_TYPE, index); }
    void OnSpacecraft(int index) override { SetOwner(OBJ_SPACECRAFT_TYPE, index); }

    void GetOwnerText(CString& out);
    void GetDistanceText(CString& out);
    void GetCoordinatesText(CString& out);
    // After the Find location dialog: the place's name stays until the position changes.
    void SetFoundLocation(double lon, double lat, LPCSTR name);
    // Roll reference plane for the position type, roll 0.
    void ResetRollReference();

    void SetOwner(int32_t type, int32_t index);
    int IsSurfaceMode();
    const CRecentCommands* GetRecentOwners() const { return m_pRecentOwners.get(); }
    const SavedPosition* FindSaved(int32_t type, int32_t index) const;

    // The commands, public for the tests.
    afx_msg void OnPositionType(UINT id);
    afx_msg void OnDistanceUnit(UINT id);
    afx_msg void OnSiteCommand(UINT id);
    afx_msg void OnRecentOwner(UINT id);
    afx_msg void OnUserHome();
    afx_msg void OnInverse();
    afx_msg void OnRelativePosition(UINT id);
    afx_msg void OnSunlightPosition(UINT id);
    afx_msg void OnDistanceCommand(UINT id);

    static constexpr int32_t OBJ_COMET_TYPE = 3, OBJ_ASTEROID_TYPE = 4, OBJ_SPACECRAFT_TYPE = 7;

protected:
    afx_msg void OnCancel() { UpdateFromDocument(); }
    afx_msg void OnExpand();
    afx_msg void OnHeliocentric() { OnPositionType(37739); }
    afx_msg void OnFieldChange(UINT id);
    afx_msg void OnFieldKillFocus(UINT id);
    afx_msg void OnUpdatePositionType(CCmdUI* ui);
    afx_msg void OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
    afx_msg void OnUpdateRecentOwner(CCmdUI* ui);
    afx_msg void OnUpdateBodyHeight(CCmdUI* ui);
    afx_msg void OnUpdateMappedHeight(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    int OwnerKey(int32_t type, int32_t index) const;
    int RestorePosition();
    void RememberPosition();
    void ResetDistanceForType();
    void ShowOwnerText();
    void ShowFeatureText();
    void UpdateControlStates();
    void ShowCoordinates(int surface);
    void ShowUnit(int16_t unit);
    void ReadCoordinates(int warn);
    void RecordOwner();
    int16_t GetUnitFromField();
    void ValidateField(int id);
    void BuildOwnerMenu();
    void BuildDistanceMenu();
    void PrepareSiteMenu();
    void ApplyPosition(double lon, double lat, double dist);
    double OwnerRadius() const;

    CMenu m_ownerMenu, m_distanceMenu, m_siteMenu;
    int32_t m_edited = 0;
    int32_t* m_pExpanded = nullptr;
    std::map<int, SavedPosition> m_savedPositions;
    double m_lastLon = 0, m_lastLat = 0;
    int16_t m_shownAngles[6] = {};
    int32_t m_lastPositionType = -2;
    int32_t m_lastOwnerType = 0;
    int32_t m_lastOwnerIndex = -1;
    int32_t m_recordedOwner[2] = {0, -1};   // the owner the recent list last saw
    std::unique_ptr<CRecentCommands> m_pRecentOwners;
    bool m_siteMenuFixed = false;
};

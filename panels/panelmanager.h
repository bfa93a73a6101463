// The panel manager: owns the layout resources, the eleven panel controllers, the panel
// columns beside or over the sky view and the two panel frames; decides where the panels
// stand (seven alignment modes), which are shown and which are tall; remembers all this in
// TOLVAR.INI; carries document changes to the panels and offers them every command.
#pragma once
#include "document/panellink.h"
#include "panels/layout_resource.h"
#include "panels/objectmenus.h"
#include "platform/afx.h"
#include <cstdint>

class FrameLink;
class CNX3Doc;
class PanelUI;
class PanelWnd;
class PanelManager;

// Panel indexes.
enum PanelIndex {
    kPanelCombinedHeader = 0,
    kPanelSettingsHeader = 1,
    kPanelTime = 2,
    kPanelLocation = 3,
    kPanelAim = 4,
    kPanelActivitiesHeader = 5,
    kPanelControlTime = 6,
    kPanelTrackAim = 7,
    kPanelControl = 8,
    kPanelObserver = 9,
    kPanelPreview = 10,
    kPanelCount = 11,
};
constexpr int kObserverPanelId = 12, kPreviewPanelId = 13;
constexpr int kHiddenPanelsMode = 6;

extern const int kPanelList8[8];
extern const int kPanelList7[7];
extern const int kEntryPanels[5];

// A stack of panel windows: floating over the main window (dragged by any free spot of its
// panels) or docked as a child of the sky view.
class PanelColumnWnd : public CWnd {
public:
    explicit PanelColumnWnd(PanelManager* manager = nullptr) : m_pManager(manager) {}
    void AddPanel(PanelWnd* panel) { m_panels.push_back(panel); }
    void ShowPanel(int windowId, BOOL show);
    void Relayout();
    void SetDockState(int state) { m_dockState = state; }
    BOOL IsFloating() const { return m_dockState == 3; }
    void SetDocked(int docked) { m_docked = docked; }
    BOOL IsDocked() const { return m_docked != 0; }
    int GetColumnWidth() const { return m_width; }
    // Sets the width the sky view keeps for the column (the next re-stack computes it anew).
    void SetColumnWidth(int width) { m_width = width; }
    int GetColumnHeight() const { return m_height; }
    const std::vector<PanelWnd*>& GetPanels() const { return m_panels; }
    PanelWnd* FindPanel(int windowId) const;
    // A press on a free spot of a floating column's panel: the column follows the pointer
    // until the button is released.
    void BeginDrag(CPoint screenPoint);

protected:
    void PostNcDestroy() override { delete this; }
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT, CPoint) {}
    afx_msg void OnMove(int x, int y);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // A floating column's system commands: the window keys act on the main window.
    bool OnColumnSysCommand(UINT id, LPARAM lParam);
    // 8-bit displays: realizes the main window's palette; 1 when it had one.
    LRESULT OnQueryNewPalette();
    // The height a run of panels may take in the column (0: no limit known); `sky` gets
    // the sky view's screen rectangle for a floating column.
    int RoomForPanels(CRect* sky) const;
    DECLARE_MESSAGE_MAP()

private:
    PanelManager* m_pManager;
    std::vector<PanelWnd*> m_panels;
    int m_width = 0, m_height = 0;
    int m_dockState = 3;
    int m_docked = 0;
    bool m_dragging = false;
    CPoint m_dragOffset;
};

// The small captioned frame of the Observer or the Illustration panel.
class PanelFrameWnd : public CMiniFrameWnd {
public:
    PanelFrameWnd(PanelManager* manager, int panelId) : m_pManager(manager), m_panelId(panelId) {}
    int GetPanelId() const { return m_panelId; }
    CPoint GetLastPosition() const { return m_lastPosition; }
    BOOL DestroyWindow() override;

protected:
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()

private:
    PanelManager* m_pManager;
    int m_panelId;
    CPoint m_lastPosition{0, 0};
};

class PanelManager : public CCmdTarget, public PanelLink {
public:
    explicit PanelManager(FrameLink* frame);
    ~PanelManager() override;

    // Start-up (the main window): LoadLayout, Initialize, SetDocument, BuildLayout.
    void LoadLayout();
    int Initialize();
    void SetDocument(CNX3Doc* doc) override;
    int BuildLayout();
    void ShowColumns(int show);
    void SaveColumnPositions();

    void UpdatePanels() override;
    void UpdateObserverPanel() override;
    void CommitEdits();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    int GetAlignment() const { return m_alignment; }
    int GetSavedAlignment() const { return m_savedAlignment; }
    void PushAlignment(int mode);
    void PopAlignment() { m_alignment = m_savedAlignment; }
    int IsSectionShown(int index) const { return index >= 0 && index < 32 && (m_sectionMask >> index & 1) ? 1 : 0; }
    void SetSectionShown(int index, BOOL show);
    void ToggleSection(int index);
    void ShowSections(const int* list, int count);
    void RelayoutColumns();
    void GetLayoutState(PanelLayoutState& s) const override;
    void SetLayoutState(const PanelLayoutState& s) override;
    int IsObserverOpen() const { return m_pObserverFrame != nullptr; }
    int IsPreviewOpen() const { return m_pPreviewFrame != nullptr; }
    void RegisterFrame(PanelFrameWnd* frame);
    void OnFrameClosed(int panelId);
    // Puts a controller in place of the one at index (the manager owns it from now on).
    void ReplacePanelUI(int index, PanelUI* ui);
    PanelUI* GetPanelUI(int index) const { return index >= 0 && index < kPanelCount ? m_controllers[index] : nullptr; }
    void ActivateColumns();
    void RedrawPanels();
    void ReloadBitmap();
    void RealizePalette() { RedrawPanels(); }
    void UpdateHomeButton();
    CMenu* GetAimTargetMenu();

    // Expanded flags: 1 tall, 0 short.
    int32_t* LocationExpanded() { return &m_locationExpanded; }
    int32_t* AimExpanded() { return &m_aimExpanded; }
    int32_t* ControlExpanded() { return &m_controlExpanded; }

    PanelColumnWnd* GetColumnA() const { return m_pColumnA; }
    PanelColumnWnd* GetColumnB() const { return m_pColumnB; }
    PanelColumnWnd* GetSingleColumn() const { return m_pSingleColumn; }
    PanelFrameWnd* GetObserverFrame() const { return m_pObserverFrame; }
    PanelResourceSet* GetResources() { return &m_resources; }
    FrameLink* GetMainFrame() const { return m_pFrame; }
    // The screen x just right of the first floating column, when a floating column is there.
    bool GetFloatingColumnRight(int& right) const;
    CPoint GetPosition(int which) const
    {
        return which >= 0 && which < 5 ? CPoint(m_positions[which][0], m_positions[which][1]) : CPoint(0, 0);
    }

    // Object menus, site lists and surface features.
    ObjectMenus& GetObjectMenus() { return m_menus; }
    int GetSelectedObject(UINT commandId) const { return m_menus.GetSelectedObject(commandId); }

    // Column creation (the manager's own and the tests').
    PanelColumnWnd* CreateFloatingColumn(const int* list, int first, int count, CPoint position);
    PanelColumnWnd* CreateDockedColumn(const int* list, int first, int count);
    int FillColumn(const int* list, int first, int count, PanelColumnWnd* column);

    // The three settings keys, as they are written.
    void FormatSettings(CString& alignment, CString& position, CString& sections) const;

    // ---- Services for the panels and other subsystems.
    // A value with n significant digits (see fieldrules::FormatSignificant).
    static void FormatSignificant(const double* value, int16_t digits, char* buffer, size_t size);
    // Name of a distance unit: m, km, thousand km, million km, au; another unit leaves out.
    // The distance units offered for the document's position type (first to last).
    void GetDistanceUnitRange(int16_t& first, int16_t& last) const;
    // The unit in which a distance (au) reads 1 to 99999, kept in the document when found.
    void ChooseDistanceUnit(double distance, int16_t& unit);
    // 1 when the observer stands on the surface of the Sun, a planet or a moon.
    int IsOnBodySurface() const;
    // The calendar year of Julian day 0 (4713 BC as -4713).
    static int GetEarliestYear();
    // The Time panel's texts of the document time (movie recorder lines, sky diary).
    void GetLocalTimeText(CString& time, CString& date);
    void GetUniversalTimeText(CString& time, CString& date);
    // The text of the Location panel's feature field.
    void GetLocationFeatureText(CString& text);
    // The Aim panel's target, and the Location panel's owner, distance with its unit,
    // and longitude and latitude lines (movie recorder lines); empty when the panel is
    // not there.
    void GetAimTargetText(CString& out);
    void GetLocationOwnerText(CString& out);
    void GetLocationDistanceText(CString& out);
    void GetLocationCoordinatesText(CString& out);

    afx_msg void OnObserver();
    afx_msg void OnMotionPreview();
    afx_msg void OnAlignment(UINT id);
    afx_msg void OnUpdateAlignment(CCmdUI* ui);
    afx_msg void OnKeyCommand(UINT id);

    FrameLink* m_pFrame;
    CNX3Doc* m_pDocument = nullptr;
    int m_updates = 0;             // how many times the panels were brought up to date
    static int s_failInitialize;  // tests: make Initialize fail

protected:
    DECLARE_MESSAGE_MAP()

private:
    void DestroyColumns();
    void LinkCombinedHeader();
    void TellViewColumns(PanelColumnWnd* left, PanelColumnWnd* right);
    void ClampPosition(int which);
    PanelColumnWnd* ColumnOf(int index) const;
    void OpenFrame(int panelId);
    void ReLayoutView();

    int32_t m_locationExpanded = 0;
    int32_t m_aimExpanded = 0;
    int32_t m_controlExpanded = 0;
    ObjectMenus m_menus;
    int32_t m_alignment = 2;
    int32_t m_savedAlignment = 4;
    PanelColumnWnd* m_pColumnA = nullptr;
    PanelColumnWnd* m_pColumnB = nullptr;
    PanelColumnWnd* m_pSingleColumn = nullptr;
    PanelFrameWnd* m_pObserverFrame = nullptr;
    PanelFrameWnd* m_pPreviewFrame = nullptr;
    int32_t m_dockStates[3] = {3, 3, 3};
    int32_t m_positions[5][2] = {};
    int32_t m_sectionMask = 127;
    PanelUI* m_controllers[kPanelCount] = {};
    PanelResourceSet m_resources;
};

// Reads the numbers of a settings value: each missing, unreadable or out-of-range number
// takes its default. Returns how many numbers were read from the text.
int ParseSettingNumbers(const char* text, long* values, int count, const long* defaults, const long* lo,
                        const long* hi);

// The controller of a panel index (a plain one where the panel has no controller of its own).
PanelUI* CreatePanelController(PanelManager* manager, int index);

// The controller of one control panel: it builds the panel from the layout, shows the
// document's state in it and turns the user's clicks into document changes. PanelUI is the
// common base; the manager owns one controller per panel index.
#pragma once
#include "platform/afx.h"
#include "platform/afxctrl.h"
#include <cstdint>
#include <string>

class CNX3Doc;
class PanelManager;
class PanelWnd;

// Object-menu command ranges (first and last id of each).
constexpr UINT kSolarSystemMenuFirst = 38401, kSolarSystemMenuLast = 38464;
constexpr UINT kAsteroidMenuFirst = 38465, kAsteroidMenuLast = 38496;
constexpr UINT kCometMenuFirst = 38497, kCometMenuLast = 38528;
constexpr UINT kStarMenuFirst = 38721, kStarMenuLast = 38752;
constexpr UINT kDeepSkyMenuFirst = 38753, kDeepSkyMenuLast = 38784;
constexpr UINT kConstellationMenuFirst = 38785, kConstellationMenuLast = 38816;
constexpr UINT kSelectedAsteroidCommand = 38608, kSelectedCometCommand = 38609, kSpacecraftCommand = 38529;

class PanelUI : public CCmdTarget {
public:
    explicit PanelUI(PanelManager* manager);
    ~PanelUI() override;
    // Called by a panel window as it is destroyed: no controller keeps pointing at it.
    static void ForgetWindow(PanelWnd* wnd);

    virtual void BuildControls() = 0;
    virtual void AttachWindow(PanelWnd* wnd);
    virtual void DetachWindow(PanelWnd* wnd);
    virtual void OnHScroll(UINT, UINT, CScrollBar*) {}
    virtual void PrepareMenu(UINT menuId, CMenu* submenu) = 0;
    virtual void UpdateFromDocument() = 0;
    virtual CMenu* GetPopupMenu(UINT) { return nullptr; }
    virtual void OnSolarSystemMenu(UINT) {}
    virtual void OnAsteroidMenu(UINT) {}
    virtual void OnCometMenu(UINT) {}
    virtual void OnStarMenu(UINT) {}
    virtual void OnDeepSkyMenu(UINT) {}
    virtual void OnConstellationMenu(UINT) {}
    virtual void OnSelectedAsteroid(int) {}
    virtual void OnSelectedComet(int) {}
    virtual void OnSpacecraft(int) {}
    virtual void CommitEdits() {}
    virtual int GetLayoutId() { return 0; }

    void SetDocument(CNX3Doc* doc) { m_pDocument = doc; }
    CNX3Doc* GetDocument() const { return m_pDocument; }
    int IsReady() const { return m_pWnd && m_pDocument && m_pManager ? 1 : 0; }
    PanelWnd* GetPanelWnd() const { return m_pWnd; }
    // The shown line of a list-mode field.
    void GetListFieldText(int id, CString& out);
    // The text of a field (at most 63 characters); empty without a window.
    std::string GetFieldText(int id) const;
    // Tells the user that an entry was wrong and puts the corrected text in the field.
    void ReportBadValue(LPCSTR entered, LPCSTR corrected, int id);
    // Answers the panels' tooltip; 1 when a text was given.
    int OnToolTipNeedText(NMHDR* hdr, LRESULT* result);

protected:
    // The controller the next object-menu choice goes to (the Aim panel's when none set
    // itself); the choice then finds no target.
    PanelUI* TakeObjectMenuTarget();
    afx_msg void OnOK();
    afx_msg void OnObjectMenu(UINT id);
    afx_msg void OnSelectedObject(UINT id);
    afx_msg void OnSpacecraftCommand();
    afx_msg void OnUpdateObjectMenu(CCmdUI* ui);
    afx_msg void OnUpdateSelectedObject(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

    PanelWnd* m_pWnd = nullptr;
    CNX3Doc* m_pDocument = nullptr;
    PanelManager* m_pManager;
};

// A controller that builds its panel's controls from the layout and does nothing more yet:
// it stands in for the panels' own controllers (Time, Location, Aim ...), which bring the
// panels' behaviour.
class PlainPanelUI : public PanelUI {
public:
    PlainPanelUI(PanelManager* manager, int index) : PanelUI(manager), m_index(index) {}
    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override {}
    int GetLayoutId() override;
    int GetIndex() const { return m_index; }
    // The layout and control set the panel uses now (tall or short where it has both).
    int CurrentLayoutId() const;
    int CurrentControlSet() const;

private:
    int m_index;
};

// Globals shared by the panels.
extern PanelUI* g_ObjectMenuTarget;     // controller receiving the next object-menu choice (null: Aim)
extern int32_t g_PanelEditTracking;     // while nonzero, typing in a panel field counts as an edit
extern int32_t g_PanelEditsCommitted;   // 0 once the user edited a field, until the edits are committed
extern CToolTipCtrl* g_PanelToolTip;    // the one tooltip of all panels

// The header panels at the top of the panel columns: " Settings" (shows or hides Time,
// Location and Aim, arranges the panels, opens Home and the Filters box), " Activities"
// (shows or hides Control Time, Track Aim and Control; Undo, Redo, the help cursor) and
// the combined header of the one-column arrangements, which hands its work to the two.
#pragma once
#include "panels/panelui.h"

class NXCondHdrUI : public PanelUI {
public:
    explicit NXCondHdrUI(PanelManager* manager) : PanelUI(manager) {}
    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override;
    int GetLayoutId() override { return 1; }
    // The Home button follows the Home window.
    void UpdateHomeButton();

protected:
    afx_msg void OnToggleSection(UINT id);
    afx_msg void OnHomeWindow();
    afx_msg void OnFilterPage(UINT id);
    afx_msg void OnUpdateFilterPage(CCmdUI* ui) { ui->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()
};

class NXVarHdrUI : public PanelUI {
public:
    explicit NXVarHdrUI(PanelManager* manager) : PanelUI(manager) {}
    void BuildControls() override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override;
    int GetLayoutId() override { return 7; }
    // Undo and Redo follow the document's history.
    void UpdateUndoButtons();

protected:
    afx_msg void OnToggleSection(UINT id);
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnHelpCursor();
    DECLARE_MESSAGE_MAP()
};

class NXDblHdrUI : public PanelUI {
public:
    explicit NXDblHdrUI(PanelManager* manager) : PanelUI(manager) {}
    void SetCondHdr(NXCondHdrUI* h) { m_pCondHdr = h; }
    void SetVarHdr(NXVarHdrUI* h) { m_pVarHdr = h; }
    void BuildControls() override;
    void AttachWindow(PanelWnd* wnd) override;
    void DetachWindow(PanelWnd* wnd) override;
    void PrepareMenu(UINT, CMenu*) override {}
    void UpdateFromDocument() override;
    int GetLayoutId() override { return 14; }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    NXCondHdrUI* m_pCondHdr = nullptr;
    NXVarHdrUI* m_pVarHdr = nullptr;
};

// The window of one control panel: sized from the layout's panel size, filled with the
// controls of a control set, and passing what the user does to its controller.
#pragma once
#include "panels/layout_resource.h"
#include "platform/afx.h"

class PanelUI;

class PanelWnd : public CWnd {
public:
    PanelWnd() = default;
    ~PanelWnd() override;

    BOOL Create(CWnd* parent, int windowId, PanelResourceSet* resources);
    void SetPanelUI(PanelUI* ui) { m_pController = ui; }
    PanelUI* GetPanelUI() const { return m_pController; }
    int GetWindowId() const { return m_windowId; }
    int GetControlSet() const { return m_controlSet; }
    PanelResourceSet* GetResources() const { return m_pResources; }

    int SizeToLayout(int layoutId);
    int BuildControls(int setId);
    void DestroyControls();
    // Creates one control from its record; 0 when it could not be made.
    int CreateControl(const ControlRecord& record);

    CWnd* GetControl(int id) const;
    void ShowControl(int id, BOOL show);
    void EnableControl(int id, BOOL enable);
    void SetControlText(int id, LPCSTR text);
    void GetControlText(int id, char* buffer, int size) const;
    void GetControlString(int id, CString& text) const;
    void ScrollListField(int id, int line);
    int GetListFieldLine(int id) const;
    void FocusControl(int id);
    void SetControlValue(int id, int value);
    void SetControlCheck(int id, BOOL checked);
    void DestroyControl(int id);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PostNcDestroy() override { delete this; }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg LRESULT OnPopupMenu(WPARAM menuId, LPARAM point);
    DECLARE_MESSAGE_MAP()

private:
    int m_windowId = 0;
    int m_controlSet = 0;
    PanelUI* m_pController = nullptr;
    PanelResourceSet* m_pResources = nullptr;
};

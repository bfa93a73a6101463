// What the record editors share: the borrowed drawing objects and the dialog base.
#pragma once
#include "platform/afx.h"
#include "platform/doc_dialog.h"

struct UserEditorTools;

class CUserEditorDialog : public CDialog {
public:
    CUserEditorDialog(UINT templateId, const UserEditorTools& tools, CWnd* parent);
    ~CUserEditorDialog() override;

protected:
    CFont* m_boldFont;
    CFont* m_normalFont;
    CFont* m_sansFont;
    CFont* m_symbolFont;
    CBrush* m_nameBrush;
    CRect m_dialogScreenRect;
};

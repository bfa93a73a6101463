// A modal reminder with a "Don't show me this reminder again" check box bound to the
// caller's flag: the box starts from the flag and is written back when the dialog goes.
#pragma once
#include "platform/afx.h"
#include "platform/doc_dialog.h"

class CReminderDialog : public CDialog {
public:
    CReminderDialog(CWnd* parent, const char* text, int* flag);
    ~CReminderDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_text;
    BOOL m_dontShow = FALSE;

private:
    int* m_flag;
};

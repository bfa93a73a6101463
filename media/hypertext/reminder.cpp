/*
 * Carries a check box state from the caller's flag into a dialog and back; the flag must outlive
 * the dialog, because the destructor writes it.
 */
#include "media/hypertext/reminder.h"
#include "res/resids.h"

CReminderDialog::CReminderDialog(CWnd* parent, const char* text, int* flag)
    : CDialog(IDD_REMINDER, parent), m_text(text ? text : ""), m_flag(flag)
{
    m_dontShow = flag && *flag ? TRUE : FALSE;
}

CReminderDialog::~CReminderDialog()
{
    // A null flag is allowed; the box's state is then dropped.
    if (m_flag)
        *m_flag = m_dontShow ? 1 : 0;
}

BOOL CReminderDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(1881, m_text);
    return TRUE;
}

void CReminderDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 1686, m_dontShow);
}

#include "usercat/editors/rangemessages.h"
#include "platform/afx.h"

void ShowHyperbolicOrbitHint()
{
    CString text;
    text.LoadString(3007);
    AfxMessageBox((LPCSTR)text, MB_OK);
}

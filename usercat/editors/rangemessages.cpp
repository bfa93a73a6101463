#include "usercat/editors/rangemessages.h"
#include "platform/afx.h"

#include <cstdio>

void ShowHyperbolicOrbitHint()
{
    CString text;
    text.LoadString(3007);
    AfxMessageBox((LPCSTR)text, MB_OK);
}

#ifdef NX_USEREDITORS_RANGE_STANDIN
// Stand-in until the shared range messages are merged: the same texts.
CString RealRangeMessageText(double low, double high)
{
    char text[160];
    std::snprintf(text, sizeof text, "Enter a value from %f to %f", low, high);
    return CString(text);
}

CString IntRangeMessageText(int low, int high)
{
    char text[96];
    std::snprintf(text, sizeof text, "Enter a value from %d to %d", low, high);
    return CString(text);
}

void ShowRealRangeMessage(double low, double high)
{
    AfxMessageBox((LPCSTR)RealRangeMessageText(low, high), MB_OK);
}

void ShowIntRangeMessage(int low, int high)
{
    AfxMessageBox((LPCSTR)IntRangeMessageText(low, high), MB_OK);
}
#endif

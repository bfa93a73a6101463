// The range messages the editors show. They are shared with the location and preferences
// dialogs; until those bring theirs (filters/rangemessages.h), a stand-in with the same
// declarations and texts is built here.
#pragma once
#if __has_include("filters/rangemessages.h")
#include "filters/rangemessages.h"
#else
#define NX_USEREDITORS_RANGE_STANDIN 1
#include "platform/afxstr.h"
CString RealRangeMessageText(double low, double high);
CString IntRangeMessageText(int low, int high);
void ShowRealRangeMessage(double low, double high);
void ShowIntRangeMessage(int low, int high);
#endif

// "For hyperbolical orbit you have to use parameter "Perihelion distance" ...", OK only.
void ShowHyperbolicOrbitHint();

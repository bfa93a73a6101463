// The two "value out of range" message boxes shared by the location, preferences and
// user-object editors: "Enter a value from <low> to <high>", OK button only.
#pragma once
#include "platform/afxstr.h"

// The texts the boxes show (for the tests and for callers that log them).
CString RealRangeMessageText(double low, double high);
CString IntRangeMessageText(int low, int high);

// Show the box; returns when the user closes it.
void ShowRealRangeMessage(double low, double high);
void ShowIntRangeMessage(int low, int high);

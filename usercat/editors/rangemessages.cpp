/*
 * Loads the open-orbit hint from the resources and shows it modally.
 */
#include "usercat/editors/rangemessages.h"
#include "platform/afx.h"
#include "res/resids.h"

void ShowHyperbolicOrbitHint()
{
    CString text;
    text.LoadString(IDS_HYPERBOLIC_NEEDS_PERIHELION);
    AfxMessageBox((LPCSTR)text, MB_OK);
}

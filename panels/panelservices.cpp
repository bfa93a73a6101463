/*
 * Fills the shared service table with the real message boxes and menu tracking; the two dialog
 * hooks start null, so callers must test them before calling.
 */
#include "panels/panelservices.h"
#include "platform/afxwin.h"
#include "platform/doc_menu.h"

namespace {

int ShowMessageBox(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // Without an owner the framework's own box appears, which takes no caption, so the caption is
    // dropped.
    return owner ? owner->MessageBox(text, caption, type) : AfxMessageBox(text, type);
}
int ShowBox(LPCSTR text) { return AfxMessageBox(text, MB_OK); }
void WarnUser(const char* text) { AfxMessageBox(text, MB_OK | MB_ICONWARNING); }
UINT TrackChoicePopup(CMenu* menu, CPoint at, CWnd* owner, const CChoicePopupButton*)
{
    return UINT(menu->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RETURNCMD, at.x, at.y, owner));
}

}  // namespace

PanelServices g_PanelServices = {
    .findLocation = nullptr,
    .timeZoneDialog = nullptr,
    .messageBox = ShowMessageBox,
    .aimMessageBox = ShowBox,
    .previewReport = ShowBox,
    .objectMenusWarning = WarnUser,
    .trackChoicePopup = TrackChoicePopup,
};

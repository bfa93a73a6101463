// What the control panels ask of other subsystems and of the user, in one place. The
// dialogs other subsystems own are set by those subsystems once at start (null until
// then: the command stays off or does nothing); the boxes and popups that wait for the
// user start at the real ones, and tests answer them instead.
#pragma once
#include "platform/afx.h"

class CChoicePopupButton;

struct PanelServices {
    // ---- dialogs of other subsystems, registered at start
    // The Find location dialog on a feature set (0 Venus, 1 the Earth, 2 the Moon, 3 Mars;
    // other owner indexes as they are): IDOK with the place in radians, its height in au
    // and its name. Null: the Location panel's Find stays off.
    int (*findLocation)(CWnd* parent, int set, double& lon, double& lat, double& height, CString& name);
    // Opens the time-zone settings (the Time panel's 38824). Null: nothing opens.
    void (*timeZoneDialog)(CWnd* owner);

    // ---- waits for the user (the defaults show the box or track the menu)
    // The message box of a refused field value (PanelUI::ReportBadValue and the
    // activity panel's notices).
    int (*messageBox)(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type);
    // The Aim panel's box for a lock without an object.
    int (*aimMessageBox)(LPCSTR text);
    // The Preview panel's report that its background picture cannot be loaded.
    int (*previewReport)(LPCSTR text);
    // The warning that the object menus' file cannot be read; null: no warning.
    void (*objectMenusWarning)(const char* text);
    // The popup menu of a choice button: the chosen command, 0 for none.
    UINT (*trackChoicePopup)(CMenu* menu, CPoint at, CWnd* owner, const CChoicePopupButton* button);
};
extern PanelServices g_PanelServices;

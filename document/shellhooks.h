// What the document and the windows ask of the shell's own objects (app/, above them): the
// object-information window the main frame keeps open, and the application's tooltip
// setting. The shell sets these when the application object is made (InstallShellHooks);
// while one is null there is nothing to reach: no open window, no tooltips.
#pragma once

struct ShellHooks {
    // After every refresh of the document: the open information window follows it.
    void (*refreshInfoWindow)();
    // The open information window closes (WM_CLOSE posted to it).
    void (*closeInfoWindow)();
    // Whether the control panels show their tooltips (Help, Show Tooltips).
    bool (*panelTooltips)();
};
extern ShellHooks g_ShellHooks;

// The program's start-up wiring: connects the windows (finders, dialogs, players, browsers,
// recorder, user objects) to the hooks the frame and the document call them through. The
// application calls it once while it starts, after the scene is made; it is the one place
// of the program that knows every window folder.
#pragma once

void WireWindows();
// Connects the document and the windows to the shell's own objects (document/shellhooks.h):
// the frame's open information window and the application's tooltip setting. The
// application calls it when it is made.
void InstallShellHooks();

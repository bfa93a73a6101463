// One running copy of the program per user. The first copy listens on a local socket
// named after its main window class; a later copy tells it to come to the front.
#pragma once
#include "platform/wintypes.h"

// TRUE when a running copy answered; it then brings its window to the front.
BOOL NXSignalRunningInstance(LPCSTR windowClass);
// Starts listening; onActivate runs on the user-interface thread whenever a later
// copy signals. FALSE when the socket cannot be set up (the program runs anyway).
BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)());
void NXStopListening();

#pragma once
#include "platform/wintypes.h"

// Runs the application: creates the toolkit, calls the application object's
// InitInstance, then the message loop; returns the exit code.
int AfxWinMain(int argc, char** argv);

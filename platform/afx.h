// Umbrella header of the application-framework layer.
#pragma once
#include "platform/windows.h"

// Runs the application: creates the toolkit, calls the application object's
// InitInstance, then the message loop; returns the exit code.
int AfxWinMain(int argc, char** argv);

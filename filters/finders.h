// Connects the dialogs of this folder to the places of the program that open them: the
// Time panel's "Time zone" and the observer's Find (the Observer panel's button and the
// Location panel's "Find location").
#pragma once

void InstallFinderDialogs();

// Connects the dialogs of this folder to the places of the program that open them: the
// Time panel's "Time zone" and the observer's Find (the Observer panel's button and the
// Location panel's "Find location") and the main frame's Display > Filter box, chained
// in front of whatever opened the frame's dialogs before.
#pragma once

void InstallFinderDialogs();

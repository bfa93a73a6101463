// Services of other subsystems that the hypertext windows and the Home pages call: the
// keyword link popup and the Find dialog's catalogue (the finders), and the start
// screen (the presentation players). Until those subsystems connect themselves here
// (InstallHypertext), each member is a "not connected" default that does nothing (the popup command: none).
// The boxes that wait for the user are here too: they start at the real ones and tests
// answer them instead.
#pragma once
#include "platform/afx.h"
#include <string>

class CReminderDialog;

struct HypertextJoins {
    // A popup menu of a keyword link's topics over `owner` at `point` (client
    // coordinates); classFilter -1 none, 0 dictionary, 1 photo gallery; currentPage the URL
    // of the page shown (its topic is left out). Replaces the previous popup. The menu's
    // commands reach the owner.
    void (*trackLinkPopup)(CWnd* owner, int classFilter, const char* currentPage, const char* link,
                           POINT point) = [](CWnd*, int, const char*, const char*, POINT) {};
    // The command text of the topic a popup menu id stands for; empty when none.
    std::string (*linkPopupCommand)(UINT id) = [](UINT) { return std::string(); };
    // Forgets the popup made last.
    void (*deleteLinkPopup)() = [] {};
    // Preselects a catalogue of the Find dialog (8 the dictionary, 9 the photo gallery).
    void (*setFindCatalogue)(int catalogue) = [](int) {};
    // Plays the start screen modally over `parent`.
    void (*runStartScreen)(CWnd* parent) = [](CWnd*) {};

    // ---- waits for the user
    // The hypertext windows' message box (a page or file that cannot be opened).
    int (*messageBox)(const char* text) = nullptr;
    // Runs a reminder modally; its result.
    INT_PTR (*runReminder)(CReminderDialog& dialog) = nullptr;
};
extern HypertextJoins g_HypertextJoins;

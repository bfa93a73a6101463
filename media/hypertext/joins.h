// Services of other subsystems that the hypertext windows and the Home pages call: the
// keyword link popup and the Find dialog's catalogue (the finders), and the start
// screen (the presentation players). Until those subsystems connect themselves here,
// each pointer holds a "not connected" default that records the call in
// g_HypertextJoinLog and does nothing else.
#pragma once
#include "platform/afx.h"
#include <string>
#include <vector>

// A popup menu of a keyword link's topics over `owner` at `point` (client
// coordinates); classFilter -1 none, 0 dictionary, 1 photo gallery; currentPage the URL
// of the page shown (its topic is left out). Replaces the previous popup. The menu's
// commands reach the owner.
extern void (*g_pfnTrackLinkPopup)(CWnd* owner, int classFilter, const char* currentPage, const char* link,
                                   POINT point);
// The command text of the topic a popup menu id stands for; empty when none.
extern std::string (*g_pfnLinkPopupCommand)(UINT id);
// Forgets the popup made last.
extern void (*g_pfnDeleteLinkPopup)();
// Preselects a catalogue of the Find dialog (8 the dictionary, 9 the photo gallery).
extern void (*g_pfnSetFindCatalogue)(int catalogue);
// Plays the start screen modally over `parent`.
extern void (*g_pfnRunStartScreen)(CWnd* parent);

extern std::vector<std::string> g_HypertextJoinLog;

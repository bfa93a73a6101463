// A frame's menu bar, built from a menu resource in text form:
//   POPUP <text> ... END   a menu of the bar
//   ITEM <command id> <text>[<tab><shortcut>]
//   SEPARATOR
// Lines starting with '#' are comments. Choosing an item posts WM_COMMAND with its id
// to the frame.
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <vector>

struct NXMenuItem {
    UINT id = 0;            // 0: separator
    std::string text;
    std::string shortcut;
};
struct NXMenuPopup {
    std::string text;
    std::vector<NXMenuItem> items;
};

// Parses the text form; malformed lines are skipped.
std::vector<NXMenuPopup> NXParseMenuText(const std::string& text);

// Puts the menu resource's bar on top of the frame; returns its height (0 without one).
int NXAttachMenuBar(HWND frame, UINT menuId);
// Lays the bar out across the given width; returns its height (0 without one).
int NXLayoutMenuBar(HWND frame, int width);

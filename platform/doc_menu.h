// A frame's menu bar and keys, built from resources in text form.
// Menu:
//   POPUP <text> ... END   a menu of the bar; inside a POPUP, a submenu
//   ITEM <command id> <text>[<tab><shortcut>]
//   SEPARATOR
// Accelerators: one "<command id> <key>" a line ("57643 Ctrl+Z", "32285 Esc").
// Lines starting with '#' are comments. Choosing an item or pressing a key posts
// WM_COMMAND with its id to the frame. Before a menu of the bar opens the frame gets
// WM_INITMENU and every item's update handler runs (CN_UPDATE_COMMAND_UI through the
// frame's OnCmdMsg; an item nobody handles is greyed); a key runs its command's update
// handler first and does nothing when that greys it.
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <vector>

class CWnd;

struct NXMenuItem {
    UINT id = 0;            // 0: separator
    std::string text;
    std::string shortcut;
};
struct NXMenuPopup {
    std::string text;
    std::vector<NXMenuItem> items;
};

// Parses the text form (top-level items only; submenus are skipped); malformed lines
// are skipped.
std::vector<NXMenuPopup> NXParseMenuText(const std::string& text);

// Builds a menu handle from the text form: a bar (CreateMenu) with one popup per
// top-level POPUP, nested POPUPs as submenus; the shortcut follows a tab in the item's
// text. Null when the text holds no popup.
HMENU NXMenuFromText(const std::string& text);
// Loads a menu resource (the resource handle first, then the program's own); null
// when there is none.
HMENU NXLoadMenu(UINT menuId);

// Loads the menu resource and puts it on top of the frame; returns its height (0
// without one). The frame's menu is then NXGetFrameMenu.
// Puts a menu on top of the frame as its bar, replacing any; null removes the bar.
// The caller keeps ownership of the menu. Returns the bar's height.
int NXSetFrameMenu(HWND frame, HMENU menu);
HMENU NXGetFrameMenu(HWND frame);
// Shows the titles of the bar again after the menu changed.
void NXDrawMenuBar(HWND frame);
// What opening popup `position` of the bar runs (WM_INITMENU, then the update handlers
// of its items, submenus included); -1 runs it for every popup.
void NXUpdateFrameMenu(HWND frame, int position);
// Runs the update handlers of a popup's items (submenus too) through a command target.
void NXUpdateMenuItems(CWnd* target, HMENU menu);
// Runs the update handler of one command through the frame; FALSE when it greys it
// (or nobody handles it).
BOOL NXIsCommandEnabled(HWND frame, UINT id);
// Lays the bar out across the given width; returns its height (0 without one).
int NXLayoutMenuBar(HWND frame, int width);

// Parses an accelerator table in text form into (command, key text) pairs.
std::vector<std::pair<UINT, std::string>> NXParseAcceleratorText(const std::string& text);
// Loads accelerator resource id and gives the frame its keys; the count of keys.
int NXAttachAccelerators(HWND frame, UINT tableId);
// Presses the key of an attached accelerator as the user would (tests); FALSE when
// the frame has no such key.
BOOL NXPressAccelerator(HWND frame, const char* key);

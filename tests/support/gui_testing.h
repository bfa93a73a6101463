// What the tests ask of the platform's windows beyond the program's own calls: pictures of
// windows and their comparison with goldens, the user's input fed through the toolkit,
// and popup menus answered without being shown. The definitions live in the platform
// library (gui_window.cpp, gui_golden.cpp, gui_menu.cpp, gui_controls.cpp) because they
// reach its widgets; only these declarations are the tests'.
#pragma once
#include "platform/winuser.h"
#include <string>
#include <vector>

// ---- pictures ---------------------------------------------------------------------------------
// The window's client image as 0x00RRGGBB pixels, top row first, after running any paint
// that is due; empty for a bad window.
std::vector<DWORD> NXGrabWindow(HWND hWnd, int* width = nullptr, int* height = nullptr);
// The window with its child windows drawn over it, as the screen shows them, as
// 0x00RRGGBB pixels, top row first; empty for a bad window.
std::vector<DWORD> NXGrabWindowAsShown(HWND hWnd, int* width = nullptr, int* height = nullptr);

// Compares a picture (0x00RRGGBB, top row first) with a golden PNG. A pixel differs when
// any channel is off by more than `channelTolerance`. The golden's lit pixels are those
// that differ so from its most common colour (the background); the pictures match when
// they have the same size and the differing pixels number at most `maxDifferentFraction`
// times the lit ones. A nearly uniform golden (fewer than 0.1% of its pixels lit) is
// refused. With NX_UPDATE_GOLDEN=1 in the environment the golden file is (re)written from
// the picture instead, unless the picture is nearly uniform. When they do not match, the
// picture is written to `actualPath` (when given) and `why` (when given) says what
// differed.
BOOL NXCompareWithGolden(const std::vector<DWORD>& pixels, int width, int height, LPCSTR goldenPath,
                         int channelTolerance, double maxDifferentFraction, LPCSTR actualPath = nullptr,
                         std::string* why = nullptr);

// ---- input --------------------------------------------------------------------------------------
// Feed toolkit input to a window as the user would. Mouse messages (WM_LBUTTONDOWN,
// WM_MOUSEMOVE ...) at client coordinates with MK_ flags; keys by virtual-key code with
// the text the key types (may be NULL), Shift held when `shift`.
BOOL NXTestMouseInput(HWND hWnd, UINT wmMessage, int x, int y, UINT mkFlags);
BOOL NXTestKeyInput(HWND hWnd, UINT vk, BOOL down, LPCSTR text, BOOL shift = FALSE);
// The user presses and releases a key ("Ctrl+F", "F4", "Up") while window hWnd has the
// focus in its active top-level window: the menus' keys are asked first, as the toolkit
// asks them for a real key.
BOOL NXTestPressKey(HWND hWnd, LPCSTR key);
// Clicks the window's scroll bar (SB_HORZ/SB_VERT) as the user would: SB_LINEDOWN,
// SB_LINEUP, SB_PAGEDOWN, SB_PAGEUP.
BOOL NXTestScrollBar(HWND hWnd, int bar, UINT sbCode);
// Drops files (paths, NULL-terminated list) on the window at client (x, y).
BOOL NXTestDropFiles(HWND hWnd, const char* const* paths, int x, int y);

// Acts on a control as the user would, through its widget, so that the same notifications
// follow: NX_INPUT_CLICK presses a button (value: the row for drawn controls);
// NX_INPUT_SELECT / NX_INPUT_DBLCLK choose row `value` of a list or combo box;
// NX_INPUT_DRAG holds a track or scroll bar's thumb at `value`, NX_INPUT_RELEASE lets it go;
// NX_INPUT_STEP moves it a line up (value < 0) or down. The values are the ones
// gui_controls.cpp answers.
#define NX_INPUT_CLICK 1
#define NX_INPUT_SELECT 2
#define NX_INPUT_DBLCLK 3
#define NX_INPUT_DRAG 4
#define NX_INPUT_RELEASE 5
#define NX_INPUT_STEP 6
BOOL NXTestControlInput(HWND hCtl, int action, int value);
// Types text into an edit as the keyboard would.
BOOL NXTestTypeText(HWND hEdit, LPCSTR text);

// ---- popup menus --------------------------------------------------------------------------------
// When set, popup menus are not shown; the hook gets the menu and the screen point and
// returns the chosen command (0: none). Returns the previous hook.
typedef UINT (*NXPopupMenuTestHook)(HMENU hMenu, int x, int y);
NXPopupMenuTestHook NXSetPopupMenuTestHook(NXPopupMenuTestHook hook);

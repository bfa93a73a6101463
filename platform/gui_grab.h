// Test helper beside NXGrabWindow: a window with its child windows drawn over it, as
// the screen shows them, as 0x00RRGGBB pixels, top row first; empty for a bad window.
#pragma once
#include "platform/winuser.h"
#include <vector>

std::vector<DWORD> NXGrabWindowAsShown(HWND hWnd, int* width = nullptr, int* height = nullptr);

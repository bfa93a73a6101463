// Button bitmaps in the current system colours: six fixed colours of a bitmap resource's
// colour table are replaced by the colours of the system's buttons and windows.
#pragma once
#include "platform/afx.h"

// Replaces the fixed colours in a colour table (the first matching colour wins).
void ReplaceWithSysColors(RGBQUAD* table, int count);

// Loads RT_BITMAP `name` of the current resource module into the bitmap object;
// 1 on success, 0 on failure (the object then holds no bitmap).
int LoadBitmapWithSysColors(CBitmap* bitmap, LPCSTR name);
int LoadBitmapWithSysColorsId(CBitmap* bitmap, UINT id);

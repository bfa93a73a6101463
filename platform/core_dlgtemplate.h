// Dialog templates as the resource compiler stores them (RT_DIALOG resources).
//
// Layout, little-endian:
//   "NXDT" magic, WORD version (1), DWORD style, DWORD extended style,
//   SHORT x, y, cx, cy (dialog units), WORD point size, text font face, text caption,
//   WORD control count, then per control:
//   DWORD style, DWORD extended style, SHORT x, y, cx, cy, WORD id, text class, text caption.
// A text is a WORD length and that many Windows-1252 bytes (no terminating zero).
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <vector>

struct NXDlgItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string cls;
    std::string text;
};

struct NXDlgTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD pointSize = 0;
    std::string face;
    std::string caption;
    std::vector<NXDlgItem> items;
};

// The bytes of a template; the reader refuses anything that does not follow the layout.
std::string NXWriteDlgTemplate(const NXDlgTemplate& t);
bool NXReadDlgTemplate(const void* data, size_t size, NXDlgTemplate& out, std::string* error = nullptr);

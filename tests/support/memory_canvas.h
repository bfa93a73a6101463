// A memory DC over a top-down DIB section of w x h (32 bits a pixel unless asked
// otherwise), filled white: what the drawing tests draw into and read back.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <vector>

struct MemoryCanvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int w, h;
    MemoryCanvas(int w_, int h_, int bpp = 32) : w(w_), h(h_)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = (WORD)bpp;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    ~MemoryCanvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    COLORREF px(int x, int y) const { return GetPixel(dc, x, y); }
    std::vector<uint32_t> snapshot() const { return std::vector<uint32_t>(bits, bits + (size_t)w * h); }
};

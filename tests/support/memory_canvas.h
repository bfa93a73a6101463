// A memory DC over a top-down DIB section of w x h (32 bits a pixel unless asked
// otherwise; 16 bits are 5-5-5, or 5-6-5 when asked), filled white: what the drawing
// tests and benchmarks draw into and read back.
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
    MemoryCanvas(int w_, int h_, int bpp = 32, bool rgb565 = false) : w(w_), h(h_)
    {
        struct {
            BITMAPINFOHEADER h;
            DWORD masks[3];
        } bmi{};
        bmi.h.biSize = sizeof(BITMAPINFOHEADER);
        bmi.h.biWidth = w;
        bmi.h.biHeight = -h;
        bmi.h.biPlanes = 1;
        bmi.h.biBitCount = (WORD)bpp;
        bmi.h.biCompression = bpp == 16 && rgb565 ? BI_BITFIELDS : BI_RGB;
        bmi.masks[0] = 0xF800;
        bmi.masks[1] = 0x07E0;
        bmi.masks[2] = 0x001F;
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &p, nullptr, 0);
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

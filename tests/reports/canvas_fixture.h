// A sheet of paper for the printing tests: a memory DC over a white 32-bit DIB
// section, read back pixel by pixel.
#pragma once
#include "platform/afx.h"
#include <cstdint>
#include <cstring>

class PaperCanvas {
public:
    PaperCanvas(int width, int height) : w(width), h(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        m_bits = static_cast<uint32_t*>(p);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all{0, 0, width, height};
        FillRect(m_dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        dc = CDC::FromHandle(m_dc);
    }
    ~PaperCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    PaperCanvas(const PaperCanvas&) = delete;
    PaperCanvas& operator=(const PaperCanvas&) = delete;

    bool Black(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && (m_bits[y * w + x] & 0xFFFFFF) == 0; }
    bool White(int x, int y) const { return (m_bits[y * w + x] & 0xFFFFFF) == 0xFFFFFF; }
    int InkCount() const
    {
        int n = 0;
        for (int i = 0; i < w * h; ++i)
            n += (m_bits[i] & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    // Ink pixels along row y from x towards the right while they stay black.
    int BlackRunRight(int x, int y) const
    {
        int n = 0;
        while (Black(x + n, y))
            ++n;
        return n;
    }
    bool SameAs(const PaperCanvas& other) const
    {
        return w == other.w && h == other.h && std::memcmp(m_bits, other.m_bits, size_t(w) * h * 4) == 0;
    }

    const int w, h;
    CDC* dc = nullptr;

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
};

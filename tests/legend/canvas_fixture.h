// A sheet of paper for the printing tests: a memory DC over a white 32-bit DIB
// section, read back pixel by pixel.
#pragma once
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include <cstdint>
#include <cstring>

class PaperCanvas {
public:
    PaperCanvas(int width, int height) : w(width), h(height), m_canvas(width, height), m_bits(m_canvas.bits)
    {
        dc = CDC::FromHandle(m_canvas.dc);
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
    MemoryCanvas m_canvas;
    const uint32_t* m_bits;
};

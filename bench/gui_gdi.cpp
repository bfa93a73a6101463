// Drawing speed: label text, filled polygons, thin lines and the frame blit of a
// 5-6-5 sky surface onto a window.
#include "platform/afx.h"
#include "tests/support/memory_canvas.h"
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

// A 5-6-5 memory bitmap, as the sky surfaces are.
struct Surface565 : MemoryCanvas {
    Surface565(int w, int h) : MemoryCanvas(w, h, 16, true) {}
};
} // namespace

static void BM_LabelTextOut(benchmark::State& state)
{
    Surface565 s(1024, 768);
    HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ of = SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, RGB(200, 200, 255));
    int i = 0;
    for (auto _ : state) {
        TextOut(s.dc, (i * 37) % 900, (i * 53) % 700, "Betelgeuse", 10);
        ++i;
    }
    SelectObject(s.dc, of);
    DeleteObject(f);
}
BENCHMARK(BM_LabelTextOut);

static void BM_FilledPolygon(benchmark::State& state)
{
    Surface565 s(1024, 768);
    HBRUSH b = CreateSolidBrush(RGB(40, 40, 90));
    HGDIOBJ ob = SelectObject(s.dc, b);
    POINT pts[6] = {{100, 100}, {400, 80}, {600, 300}, {450, 500}, {150, 450}, {60, 250}};
    for (auto _ : state)
        Polygon(s.dc, pts, 6);
    SelectObject(s.dc, ob);
    DeleteObject(b);
}
BENCHMARK(BM_FilledPolygon);

static void BM_ThinLines(benchmark::State& state)
{
    Surface565 s(1024, 768);
    HPEN p = CreatePen(PS_SOLID, 1, RGB(0, 200, 0));
    HGDIOBJ op = SelectObject(s.dc, p);
    for (auto _ : state) {
        MoveToEx(s.dc, 0, 0, nullptr);
        LineTo(s.dc, 1000, 700);
    }
    SelectObject(s.dc, op);
    DeleteObject(p);
}
BENCHMARK(BM_ThinLines);

static void BM_FrameBlitToWindow(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Surface565 s(w, h);
    CWnd wnd;
    wnd.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr);
    HDC wdc = GetDC(wnd.m_hWnd);
    for (auto _ : state)
        BitBlt(wdc, 0, 0, w, h, s.dc, 0, 0, SRCCOPY);
    ReleaseDC(wnd.m_hWnd, wdc);
    wnd.DestroyWindow();
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_FrameBlitToWindow)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The same copy onto a 32-bit memory bitmap, whose top bytes are kept.
static void BM_FrameBlitToMemory(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    Surface565 s(w, h);
    MemoryCanvas dst(w, h);
    for (auto _ : state)
        BitBlt(dst.dc, 0, 0, w, h, s.dc, 0, 0, SRCCOPY);
}
BENCHMARK(BM_FrameBlitToMemory)->Unit(benchmark::kMicrosecond);

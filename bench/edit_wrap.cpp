// Word wrapping of a multi-line edit the size of the tour caption box: a caption of one
// word longer than the box (broken where it reaches the edge, line after line) and a
// caption of ordinary words, from 64 kB to 1 MB. The time must grow linearly with the
// text (target: a 1 MB word laid out in well under a second).
#include "platform/afx.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

std::string OneWord(size_t n) { return std::string(n, 'x'); }

std::string Words(size_t n)
{
    static const char kWords[] = "the planets move along the ecliptic through the zodiac ";
    std::string s;
    while (s.size() < n)
        s += kWords;
    s.resize(n);
    return s;
}

// Sets the caption and asks for its line count, which lays all of it out.
void Wrap(benchmark::State& state, std::string (*make)(size_t))
{
    const std::string text = make(size_t(state.range(0)));
    CWnd parent;
    LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH));
    if (!parent.CreateEx(0, cls, "caption", WS_POPUP | WS_VISIBLE, 0, 0, 400, 80, nullptr, nullptr)) {
        state.SkipWithError("no parent window");
        return;
    }
    // The caption box of the tour player.
    HWND edit = ::CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_BORDER |
                                 WS_VSCROLL, 3, 2, 383, 56, parent.m_hWnd, (HMENU)12, nullptr, nullptr);
    NXPumpMessages(0);
    LRESULT lines = 0;
    for (auto _ : state) {
        ::SetWindowText(edit, text.c_str());
        lines = ::SendMessage(edit, EM_GETLINECOUNT, 0, 0);
        benchmark::DoNotOptimize(lines);
        state.PauseTiming();
        ::SetWindowText(edit, "");
        NXPumpMessages(0);
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
    state.SetComplexityN(state.range(0));
    parent.DestroyWindow();
    NXPumpMessages(0);
}
} // namespace

static void BM_WrapOneLongWord(benchmark::State& state) { Wrap(state, OneWord); }
static void BM_WrapWords(benchmark::State& state) { Wrap(state, Words); }
BENCHMARK(BM_WrapOneLongWord)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_WrapWords)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

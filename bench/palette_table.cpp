// Building the 64K table from 5-6-5 colours to palette indices.
#include "framework/skyutil.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_FillPaletteIndexTable(benchmark::State& state)
{
    // An identity-palette-like set: system colours at both ends, a colour cube between.
    std::vector<COLORREF> pal(256);
    for (int i = 0; i < 256; ++i)
        pal[i] = RGB((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF);
    std::vector<BYTE> table(65536);
    for (auto _ : state) {
        FillPaletteIndexTable(table.data(), pal.data(), 256);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillPaletteIndexTable)->Unit(benchmark::kMillisecond);

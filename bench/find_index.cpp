// The Find dialog's result list asks the keyword index for each row it paints, and the
// search field for the row of each typed prefix: both walk the paged tree through the
// 10-page cache. A painted screen of rows and a keystroke's search must stay well under a
// frame (a few microseconds a row).
#include "filters/kwindex.h"
#include "filters/kwindexwriter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// 30000 names ("Star 1" ...), written once into the temporary folder.
const std::string& IndexPath()
{
    static const std::string path = [] {
        std::vector<KeywordEntry> entries;
        for (int k = 1; k <= 30000; ++k)
            entries.push_back({"Star " + std::to_string(k), {uint32_t(k)}});
        const auto bytes = WriteKeywordIndex(std::move(entries), true, nullptr);
        const std::string p = "/tmp/nx_bench_find_" + std::to_string(getpid()) + ".kwd";
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }();
    static const struct Remove {
        ~Remove() { std::remove(path.c_str()); }
    } remove;
    return path;
}

// Rows painted one screen at a time, jumping through the whole list (pages come and go).
void BM_PaintRows(benchmark::State& state)
{
    KeywordIndex index;
    if (!index.Open(IndexPath().c_str(), true)) {
        state.SkipWithError("no index");
        return;
    }
    int32_t top = 0;
    char name[256];
    for (auto _ : state) {
        for (int32_t row = top; row < top + 30; ++row)
            benchmark::DoNotOptimize(index.GetText(name, sizeof name, row));
        top = (top + 7919) % 29970;
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_PaintRows);

// The row of a typed key.
void BM_FindPrefix(benchmark::State& state)
{
    KeywordIndex index;
    if (!index.Open(IndexPath().c_str(), true)) {
        state.SkipWithError("no index");
        return;
    }
    int k = 1;
    for (auto _ : state) {
        const std::string key = "star " + std::to_string(k);
        benchmark::DoNotOptimize(index.FindPrefix(key.c_str()));
        k = k % 30000 + 7;
    }
}
BENCHMARK(BM_FindPrefix);

}  // namespace

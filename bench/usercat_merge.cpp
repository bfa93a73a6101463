// Tools > Add Object From File on a large user catalogue: a file of N stars, every name
// already in the user's catalogue of N stars, merged with "Yes to all" (each record
// replaces its namesake). The time must grow in proportion to N; the fitted complexity is
// printed after the runs (target: O(N), 100,000 records well under a second).
#include "platform/afx.h"
#include "platform/msgbox_toall.h"
#include "usercat/addfromfile.h"
#include "tests/support/user_stars.h"
#include "usercat/usercatfiles.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

// "Yes to all" to the first duplicate, OK to the rest.
int AnswerYesToAll(LPCSTR, LPCSTR, UINT type) { return (type & 0xF) == MB_YESNOTOALL ? IDYESTOALL : IDOK; }

}  // namespace

static void BM_AddStarsFromFileReplacingEachOfN(benchmark::State& state)
{
    static CWinApp* app = new CWinApp("bench");
    (void)app;
    NXSetMessageBoxTestHook(AnswerYesToAll);
    userstars::CatalogueFolder folder("/tmp/nx_bench_usermerge_");
    if (!folder.Ok()) {
        state.SkipWithError("no folder of its own");
        return;
    }
    const std::filesystem::path& root = folder.Root();
    const std::filesystem::path cwd = std::filesystem::current_path();
    const int n = int(state.range(0));
    const std::filesystem::path target = folder.KindFile(3);
    const std::filesystem::path source = root / "more_stars.ctl";
    userstars::WriteFile(source, userstars::StarsFile(n, 54321));
    for (auto _ : state) {
        state.PauseTiming();
        userstars::WriteFile(target, userstars::StarsFile(n, 12345));
        state.ResumeTiming();
        AddUserObjectsFromPath(source.string());
    }
    if (std::filesystem::file_size(target) != 4 + size_t(n) * UserKindAt(3).recordSize)
        state.SkipWithError("the merge added records instead of replacing them");
    state.SetComplexityN(n);
    std::filesystem::current_path(cwd);
}
BENCHMARK(BM_AddStarsFromFileReplacingEachOfN)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

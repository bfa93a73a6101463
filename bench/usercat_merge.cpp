// Tools > Add Object From File on a large user catalogue: a file of N stars, every name
// already in the user's catalogue of N stars, merged with "Yes to all" (each record
// replaces its namesake). The time must grow in proportion to N; the fitted complexity is
// printed after the runs (target: O(N), 100,000 records well under a second).
#include "platform/afx.h"
#include "platform/msgbox_toall.h"
#include "usercat/addfromfile.h"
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

// n star records named "Star 000001" ... in an order of the seed's own.
std::vector<char> Stars(int n, unsigned seed)
{
    const UserKindInfo& stars = UserKindAt(3);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    std::vector<char> bytes(4 + size_t(n) * stars.recordSize, 0);
    const int32_t kind = int32_t(stars.kind);
    std::memcpy(bytes.data(), &kind, 4);
    for (int i = 0; i < n; ++i) {
        char* r = bytes.data() + 4 + size_t(i) * stars.recordSize;
        std::snprintf(r, stars.nameSize, "Star %06d", order[size_t(i)]);
        const int32_t id = i + 1;
        std::memcpy(r + stars.idOffset, &id, 4);
    }
    return bytes;
}

void Write(const std::filesystem::path& p, const std::vector<char>& bytes)
{
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

static void BM_AddStarsFromFileReplacingEachOfN(benchmark::State& state)
{
    static CWinApp* app = new CWinApp("bench");
    (void)app;
    NXSetMessageBoxTestHook(AnswerYesToAll);
    char name[] = "/tmp/nx_bench_usermerge_XXXXXX";
    if (!::mkdtemp(name)) {
        state.SkipWithError("no folder of its own");
        return;
    }
    const std::filesystem::path root = name;
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "Works" / "User_Catalog");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    WritePrivateProfileString("Nimbolux 3", "WorkDir", (root / "Works").c_str(), "TOLVAR.INI");
    WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
    const int n = int(state.range(0));
    const std::filesystem::path target = root / "Works" / "User_Catalog" / UserKindAt(3).fileName;
    const std::filesystem::path source = root / "more_stars.ctl";
    Write(source, Stars(n, 54321));
    for (auto _ : state) {
        state.PauseTiming();
        Write(target, Stars(n, 12345));
        state.ResumeTiming();
        AddUserObjectsFromPath(source.string());
    }
    if (std::filesystem::file_size(target) != 4 + size_t(n) * UserKindAt(3).recordSize)
        state.SkipWithError("the merge added records instead of replacing them");
    state.SetComplexityN(n);
    std::filesystem::current_path(cwd);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_AddStarsFromFileReplacingEachOfN)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

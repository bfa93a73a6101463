// Tools > Add Object From File where every record shares one name: a file of N stars all
// named alike merged with "Yes to all" into a user catalogue of N stars of that name, so
// that each record of the file replaces every record of the catalogue. Each replacement
// overwrites the same N records, so only the file's last record needs to go in: the time
// must grow in proportion to N, not to N squared; the fitted complexity is printed after
// the runs (target: O(N), 100,000 records well under a second).
#include "platform/afx.h"
#include "platform/msgbox_toall.h"
#include "tests/support/user_stars.h"
#include "usercat/addfromfile.h"
#include "usercat/usercatfiles.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

// "Yes to all" to the first duplicate, OK to the rest.
int AnswerYesToAll(LPCSTR, LPCSTR, UINT type) { return (type & 0xF) == MB_YESNOTOALL ? IDYESTOALL : IDOK; }

// A user star file of n records all named "Nova", each marked with its place in `mark`.
std::vector<char> OneNameFile(int n, uint8_t mark)
{
    const UserKindInfo& stars = UserKindAt(3);
    std::vector<char> bytes(4 + size_t(n) * stars.recordSize, 0);
    const int32_t kind = int32_t(stars.kind);
    std::memcpy(bytes.data(), &kind, 4);
    for (int i = 0; i < n; ++i) {
        char* r = bytes.data() + 4 + size_t(i) * stars.recordSize;
        std::memcpy(r, "Nova", 4);
        const int32_t id = i + 1;
        std::memcpy(r + stars.idOffset, &id, 4);
        r[stars.recordSize - 1] = char(mark);
    }
    return bytes;
}

}  // namespace

static void BM_AddStarsOfOneNameReplacingAllOfN(benchmark::State& state)
{
    static CWinApp* app = new CWinApp("bench");
    (void)app;
    NXSetMessageBoxTestHook(AnswerYesToAll);
    userstars::CatalogueFolder folder("/tmp/nx_bench_onename_");
    if (!folder.Ok()) {
        state.SkipWithError("no folder of its own");
        return;
    }
    const std::filesystem::path cwd = std::filesystem::current_path();
    const int n = int(state.range(0));
    const std::filesystem::path target = folder.KindFile(3);
    const std::filesystem::path source = folder.Root() / "novae.ctl";
    userstars::WriteFile(source, OneNameFile(n, 2));
    for (auto _ : state) {
        state.PauseTiming();
        userstars::WriteFile(target, OneNameFile(n, 1));
        state.ResumeTiming();
        AddUserObjectsFromPath(source.string());
    }
    // Every record of the catalogue now holds the file's (its mark), none was added.
    UserCatalogFile after;
    if (ReadUserCatalogFile(target.string(), UserKindAt(3), after) != UserFileStatus::Ok || after.count != size_t(n) ||
        after.Record(after.count - 1)[UserKindAt(3).recordSize - 1] != 2)
        state.SkipWithError("the merge did not replace every record of the name");
    state.SetComplexityN(n);
    std::filesystem::current_path(cwd);
}
BENCHMARK(BM_AddStarsOfOneNameReplacingAllOfN)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

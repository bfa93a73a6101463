// Tools > Add User Object on a large user catalogue: the time from opening the dialog to
// its Stars page showing every name of a file of N records with distinct names in no
// order (the slowest kind of file to list). The time must grow in proportion to N; the
// fitted complexity is printed after the runs (target: O(N), 100,000 records well under
// a second).
#include "platform/afx.h"
#include "res/resids.h"
#include "usercat/userobjects.h"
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

int AnswerOk(LPCSTR, LPCSTR, UINT) { return IDOK; }

}  // namespace

static void BM_UserObjectsStarsPageOfNRecords(benchmark::State& state)
{
    static CWinApp* app = new CWinApp("bench");
    (void)app;
    NXSetMessageBoxTestHook(AnswerOk);
    userstars::CatalogueFolder folder("/tmp/nx_bench_usercat_");
    const int n = int(state.range(0));
    userstars::WriteFile(folder.KindFile(3), userstars::StarsFile(n, 12345));
    int32_t page = 3;   // the dialog opens on the Stars page
    CUserObjectsDialog::s_pRememberedPage = &page;
    for (auto _ : state) {
        auto* dialog = new CUserObjectsDialog(nullptr);
        if (!dialog->Create(IDD_EMPTY_BOX, nullptr)) {
            state.SkipWithError("the dialog could not be created");
            delete dialog;
            break;
        }
        auto* shown = dynamic_cast<CUserCatalogPage*>(dialog->m_pSheet->GetActivePage());
        if (!shown || shown->m_objectList.GetCount() != n) {
            state.SkipWithError("the Stars page does not list the file");
            dialog->DestroyWindow();
            delete dialog;
            break;
        }
        dialog->ShowWindow(SW_SHOW);
        dialog->UpdateWindow();
        state.PauseTiming();
        dialog->DestroyWindow();
        delete dialog;
        NXPumpMessages(0);   // lets the toolkit free the widgets
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_UserObjectsStarsPageOfNRecords)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

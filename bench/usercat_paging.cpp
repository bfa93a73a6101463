// Tools > Add User Object on a large user catalogue: the time from opening the dialog to
// its Stars page showing every name of a file of N records with distinct names in no
// order (the slowest kind of file to list). The time must grow in proportion to N; the
// fitted complexity is printed after the runs (target: O(N), 100,000 records well under
// a second).
#include "platform/afx.h"
#include "res/resids.h"
#include "usercat/userobjects.h"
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

// A work folder of the benchmark's own, named in a settings file of its own, removed at exit.
class Catalogue {
public:
    Catalogue()
    {
        char name[] = "/tmp/nx_bench_usercat_XXXXXX";
        if (::mkdtemp(name))
            m_root = name;
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::create_directories(m_root / "Works" / "User_Catalog");
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        WritePrivateProfileString("Nimbolux 3", "WorkDir", (m_root / "Works").c_str(), "TOLVAR.INI");
        WritePrivateProfileString("Nimbolux 3", "USER", "\\User_Catalog", "TOLVAR.INI");
    }
    ~Catalogue()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // The stars file with n records named "Star 000001" ... in a shuffled order.
    void WriteStars(int n)
    {
        const UserKindInfo& stars = UserKindAt(3);
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i + 1;
        std::shuffle(order.begin(), order.end(), std::mt19937(12345));
        std::vector<char> bytes(4 + size_t(n) * stars.recordSize, 0);
        const int32_t kind = int32_t(stars.kind);
        std::memcpy(bytes.data(), &kind, 4);
        for (int i = 0; i < n; ++i) {
            char* r = bytes.data() + 4 + size_t(i) * stars.recordSize;
            std::snprintf(r, stars.nameSize, "Star %06d", order[size_t(i)]);
            const int32_t id = i + 1;
            std::memcpy(r + stars.idOffset, &id, 4);
        }
        std::ofstream(m_root / "Works" / "User_Catalog" / stars.fileName, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path m_root;
};

}  // namespace

static void BM_UserObjectsStarsPageOfNRecords(benchmark::State& state)
{
    static CWinApp* app = new CWinApp("bench");
    (void)app;
    NXSetMessageBoxTestHook(AnswerOk);
    Catalogue catalogue;
    const int n = int(state.range(0));
    catalogue.WriteStars(n);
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

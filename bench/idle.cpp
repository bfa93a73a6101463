// The program at rest: how much of a core it uses once the first frame is drawn and
// nothing moves. Idle passes then stop and the loop waits for the next event; with
// the passes running regardless (no idle predicate), the same program wakes every 4 ms.
// Counters: cpu_percent (user and system time over wall time) and idle_passes_per_s.
#include <benchmark/benchmark.h>

#include "app/mainfrm.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "platform/winuser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The program as built: its folder is the build folder with the data tree beside it.
struct BenchApp : CNX3App {
    int ScreenBitsPerPixel() override { return 32; }
    DWORD ProgramFileName(char* buffer, DWORD size) override
    {
        std::snprintf(buffer, size, "%s/nimbolux", NX_BUILD_DIR);
        return DWORD(std::strlen(buffer));
    }
};

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

int NoBox(LPCSTR, LPCSTR, UINT) { return IDOK; }

// state.range(0): 1 with the program's idle predicate, 0 with passes that never stop.
void BM_IdleCpuAtRest(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings and the running-copy socket in a folder of this run's own.
    const fs::path base = fs::temp_directory_path() / ("nx_bench_idle_" + std::to_string(::getpid()));
    fs::create_directories(base / "config");
    fs::create_directories(base / "run");
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base / "run").c_str(), 1);
    NXSetMessageBoxTestHook(NoBox);
    for (auto _ : state) {
        BenchApp app;
        if (!app.InitInstance()) {
            state.SkipWithError("the program did not start");
            break;
        }
        if (!state.range(0))
            NXSetIdleWanted(nullptr);
        NXPumpMessages(2000);  // the first frames and the start screens settle
        const unsigned long passes0 = NXIdlePassCount();
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        NXPumpMessages(5000);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["idle_passes_per_s"] = double(NXIdlePassCount() - passes0) / wall;
        if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd())
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        NXPumpMessages(0);
    }
    NXSetMessageBoxTestHook(nullptr);
    fs::remove_all(base);
}
BENCHMARK(BM_IdleCpuAtRest)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The control panels: building the first start's layout (mode 2: one floating column of
// seven panels and their controls; target under 30 ms) and bringing the panels up to date
// when nothing changed (target under 0.1 ms).
#include "panels/objectmenus.h"
#include "panels/panelmanager.h"
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

// A manager with no main window, its layout resources loaded, in mode 2.
PanelManager& Manager()
{
    static PanelManager* pm = [] {
        ObjectMenus::s_pfnWarn = nullptr;   // no menu file beside the benchmark
        auto* m = new PanelManager(nullptr);
        PanelLayoutState s{{{0, 0}, {0, 0}, {0, 0}}, 127, 2, {0, 0, 0}};
        m->GetResources()->SetResourceId(768);
        if (!m->Initialize())
            std::abort();
        m->SetLayoutState(s);
        return m;
    }();
    return *pm;
}

void BM_BuildFirstStartLayout(benchmark::State& state)
{
    PanelManager& pm = Manager();
    for (auto _ : state)
        benchmark::DoNotOptimize(pm.BuildLayout());
}
BENCHMARK(BM_BuildFirstStartLayout)->Unit(benchmark::kMillisecond);

void BM_UpdatePanelsWithNothingChanged(benchmark::State& state)
{
    PanelManager& pm = Manager();
    pm.BuildLayout();
    for (auto _ : state)
        pm.UpdatePanels();
}
BENCHMARK(BM_UpdatePanelsWithNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

// The control panels: building the first start's layout (mode 2: one floating column of
// seven panels and their controls; target under 30 ms), bringing the panels up to date
// when nothing changed (target under 0.1 ms) and the open Observer panel's share of a main
// refresh (target under 5 ms).
#include "app/nx3doc.h"
#include "panels/navview.h"
#include "panels/objectmenus.h"
#include "panels/observerui.h"
#include "panels/panelwnd.h"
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


// What an open Observer panel adds to every refresh of the main document: the private
// document takes the main time and recomputes, the 200 x 200 navigation view draws the
// owner's globe through the sky scene and paints its mark and labels, the height scale
// follows. Target: under 5 ms.
void BM_ObserverPanelOnMainRefresh(benchmark::State& state)
{
    static CWnd* host = [] {
        auto* w = new CWnd;
        w->CreateEx(0, AfxRegisterWndClass(0), "observer", WS_POPUP, 0, 0, 240, 360, nullptr, nullptr);
        return w;
    }();
    static CNX3Doc doc;
    static NXObserverUI* ui = [] {
        NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
        auto* panel = new PanelWnd;
        if (!panel->Create(host, kObserverPanelId, Manager().GetResources()))
            std::abort();
        doc.SetPositionOwner(6, 2, 1);
        doc.SetPositionType(1, 1);
        doc.SetPositionValue(0.3, 0.7, 0.00004, 0);
        doc.RecomputeState();
        auto* o = new NXObserverUI(&Manager());
        o->SetDocument(&doc);
        o->AttachWindow(panel);
        o->BuildControls();
        return o;
    }();
    NX3NavView* nav = ui->GetNavView();
    if (!nav) {
        state.SkipWithError("no navigation view");
        return;
    }
    int32_t jd = 0;
    double fraction = 0;
    doc.GetTimeValue(jd, fraction);
    for (auto _ : state) {
        fraction += 1.0 / 1440;   // a minute on, as a running clock moves
        doc.SetTimeValue(jd, fraction, 0);
        ui->UpdateFromDocument();
    }
    state.counters["renders"] = nav->GetRenders();
    state.counters["globe_px"] = nav->CountLitPixels();
}
BENCHMARK(BM_ObserverPanelOnMainRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

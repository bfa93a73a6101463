// The control panels: building the first start's layout (mode 2: one floating column of
// seven panels and their controls; target under 30 ms), bringing the panels up to date
// when nothing changed (target under 0.1 ms), in the running program with every panel
// shown, bringing them up to date after a one-minute time step (target under 1 ms), and
// the open Observer panel's share of a main refresh (target under 5 ms).
#include "app/mainfrm.h"
#include "framework/codes.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "ephemeris/kosmil32.h"
#include "panels/navview.h"
#include "panels/objectmenus.h"
#include "panels/observerui.h"
#include "panels/panelservices.h"
#include "panels/panelwnd.h"
#include "panels/panelmanager.h"
#include "platform/winuser.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

// A manager with no main window, its layout resources loaded, in mode 2.
PanelManager& Manager()
{
    static PanelManager* pm = [] {
        g_PanelServices.objectMenusWarning = nullptr;   // no menu file beside the benchmark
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

// The program as built: its folder is the build folder with the data tree beside it.
struct BenchApp : CNX3App {
    int ScreenBitsPerPixel() override { return 32; }
    DWORD ProgramFileName(char* buffer, DWORD size) override
    {
        std::snprintf(buffer, size, "%s/nimbolux", NX_BUILD_DIR);
        return DWORD(std::strlen(buffer));
    }
};

int NoBox(LPCSTR, LPCSTR, UINT) { return IDOK; }

// Every panel of the two-column arrangement shown (both headers, Time, Location, Aim,
// Control Time, Track Aim, Control); each pass moves the document time on by one minute
// (a stored setter, as a running clock does) and brings the panels up to date.
void BM_UpdatePanelsAfterAOneMinuteTimeStep(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("nx_bench_panels_" + std::to_string(::getpid()));
    fs::create_directories(base / "config");
    fs::create_directories(base / "run");
    setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base / "run").c_str(), 1);
    NXSetMessageBoxTestHook(NoBox);
    {
        BenchApp app;
        if (!app.InitInstance()) {
            state.SkipWithError("the program did not start");
            return;
        }
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        PanelManager* pm = frame ? frame->GetPanelManager() : nullptr;
        auto* view = frame ? dynamic_cast<CNX3View*>(frame->GetActiveView()) : nullptr;
        CNX3Doc* doc = view ? view->GetDocument() : nullptr;
        if (!pm || !doc) {
            state.SkipWithError("no panels or document");
        } else {
            frame->SendMessage(WM_COMMAND, 37828 + 1);   // one column of all eight panels
            for (int i = 1; i <= 8; ++i)
                pm->SetSectionShown(i, TRUE);
            pm->RelayoutColumns();
            pm->UpdatePanels();
            for (auto _ : state) {
                int32_t day;
                double fraction;
                doc->GetTimeValue(day, fraction);
                doc->SetTimeValue(day, fraction + 1.0 / 1440, 0);
                pm->UpdatePanels();
            }
        }
        if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd())
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
    }
    NXSetMessageBoxTestHook(nullptr);
    fs::remove_all(base);
}
BENCHMARK(BM_UpdatePanelsAfterAOneMinuteTimeStep)->Unit(benchmark::kMicrosecond)->Iterations(2000);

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
        doc.SetPositionOwner(OBJ_BODY, 2, 1);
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

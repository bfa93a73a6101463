// The orbit diagrams of the solar-system windows, offscreen at a fixed time:
// - a planet window's MOTION page on a document refresh (its fields and the diagram's
//   new places, drawn and copied), target under 2 ms;
// - a Ctrl-drag step of the planets' diagram at 333 x 270 (turn, draw, copy), target
//   60 redraws a second or more (under 16.7 ms each);
// - sampling the orbit of a comet with q = 0.1 AU, e = 0.9999: the points stay under
//   the cap (counter "points").
#include "objinfo/solar/orbitsampling.h"
#include "framework/constants.h"
#include "objinfo/solar/orbitwnd.h"
#include "objinfo/solar/solarpages.h"
#include "platform/afx.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace {
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

struct Host {
    CWnd wnd;
    Host() { wnd.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr); }
    ~Host() { wnd.DestroyWindow(); }
};

bool MakeDiagram(CPlanetOrbitWnd& w, Host& host, int width, int height)
{
    w.m_clock.fixed = true;
    w.m_clock.jd = 2459204;
    w.m_clock.fraction = 0.5;
    return w.Create(OrbitWindowClass(), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host.wnd, 0) != FALSE;
}

void BM_PlanetMotionRefresh(benchmark::State& state)
{
    Host host;
    CPlanetOrbitWnd jupiter(4);
    if (!MakeDiagram(jupiter, host, 444, 330)) {
        state.SkipWithError("no window");
        return;
    }
    jupiter.SetRange(30, TRUE);
    PlanetInfoRecord record{};
    record.siderealPeriod = 4332.59f;
    record.synodicPeriod = 398.88f;
    record.rotationPeriod = 0.41354f;
    double fraction = 0.5;
    for (auto _ : state) {
        fraction += 0.01;
        benchmark::DoNotOptimize(PlanetMotionFields(4, 2459204, fraction, &record));
        jupiter.m_clock.fraction = fraction;
        jupiter.UpdatePositions();
    }
}
BENCHMARK(BM_PlanetMotionRefresh)->Unit(benchmark::kMillisecond);

void BM_OrbitControlDrag(benchmark::State& state)
{
    Host host;
    CPlanetOrbitWnd jupiter(4);
    if (!MakeDiagram(jupiter, host, 333, 270)) {
        state.SkipWithError("no window");
        return;
    }
    jupiter.SetRange(30, TRUE);
    for (auto _ : state) {
        jupiter.Rotate(3 * kPiElevenDigits / 200, 1 * kPiElevenDigits / 200);
        jupiter.DrawScene();
    }
    state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrbitControlDrag)->Unit(benchmark::kMillisecond);

void BM_SampleNearParabolicComet(benchmark::State& state)
{
    const double gm = GetPlanetGravity(10);
    OrbitalElements comet{};
    comet.e = 0.9999;
    comet.q = 0.1 / (1 - 0.9999);
    comet.n = std::sqrt(gm / std::pow(comet.q, 3));
    double t0 = 0, h = 0;
    OrbitSpan(comet, false, 2459205, 0, 0, 0, t0, h);
    std::vector<OrbitPoint> points;
    int n = 0;
    for (auto _ : state) {
        points.clear();
        double maxDistance = 0;
        n = SampleOrbit(gm, 2459205, comet, t0, h, points, maxDistance);
        benchmark::DoNotOptimize(maxDistance);
    }
    state.counters["points"] = n;
    if (n > kMaxOrbitPoints)
        state.SkipWithError("over the cap");
}
BENCHMARK(BM_SampleNearParabolicComet)->Unit(benchmark::kMillisecond);

}  // namespace

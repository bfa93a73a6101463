// Speed of the orbits in the sky's label pass: 200 orbits drawn from the orbit map
// (depth cued, each kept as the frame's trace), then painted again in front of each of
// 200 drawn bodies, into a full-HD 5-6-5 surface under a wide view.
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "framework/skyviewstate.h"
#include "globe/globe.h"
#include "globe/globe_records.h"
#include "sky/solarsystem.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr int kW = 1920, kH = 1080;

SkyViewState WideView()
{
    SkyViewState v{};
    for (int i = 0; i < 3; ++i)
        v.m_directionMatrix[i][i] = v.m_viewMatrix[i][i] = v.m_reductionMatrix[i][i] = 1.0;
    v.m_screenSize[0] = kW;
    v.m_screenSize[1] = kH;
    v.m_fixedUnit = 32767;
    v.m_fieldOfView = 0.9;
    v.m_halfScreenDiagonal = 0.5 * std::hypot(kW, kH);
    v.m_projectionScale = v.m_halfScreenDiagonal / std::tan(0.45);
    v.m_visibilityLimit = (std::cos(0.9) + 1.0) * 32767.0;
    v.m_cosFieldOfView = std::cos(0.9);
    return v;
}

// Asteroid-like ellipses about a Sun 2 AU ahead, turned every way.
OrbitMap Orbits(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    OrbitMap map;
    const double sun[3] = {0.2 * kAuKm, -0.1 * kAuKm, 2.0 * kAuKm};  // eye frame
    for (int k = 0; k < 200; ++k) {
        OrbitEntry e{};
        OrbitRecord& r = e.m_record;
        r.observerFromCentre[0] = sun[0];
        r.observerFromCentre[1] = sun[1];
        r.observerFromCentre[2] = -sun[2];
        r.semiLatusRectum = (0.6 + 2.4 * u(rng)) * kAuKm * 0.4;
        r.eccentricity = 0.3 * u(rng);
        r.trueAnomaly = -kPi + 2 * kPi * u(rng);
        r.orbitRadius = r.semiLatusRectum / (1 + r.eccentricity * std::cos(r.trueAnomaly));
        // A random rotation from three angles.
        const double a = 2 * kPi * u(rng), b = std::acos(2 * u(rng) - 1), c = 2 * kPi * u(rng);
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                     sc = std::sin(c);
        const double m[9] = {ca * cc - sa * cb * sc, sa * cc + ca * cb * sc, sb * sc,
                             -ca * sc - sa * cb * cc, -sa * sc + ca * cb * cc, sb * cc,
                             sa * sb, -ca * sb, cb};
        std::memcpy(r.orbitMatrix, m, sizeof m);
        for (int i = 0; i < 3; ++i)
            r.observerFromBody[i] = sun[i] + r.orbitRadius * (std::cos(r.trueAnomaly) * m[i] +
                                                              std::sin(r.trueAnomaly) * m[3 + i]);
        r.bodyRadius = 500.0;
        r.magnification = 1;
        map[uint32_t(40000 + k)] = e;
    }
    return map;
}

void BM_OrbitLabelPass200x200(benchmark::State& state)
{
    SkyViewState view = WideView();
    SkyViewState* saved = g_pSkyViewState;
    g_pSkyViewState = &view;
    T_GlobeRenderer* savedRenderer = g_GlobeRenderer;
    T_GlobeRenderer renderer;
    g_GlobeRenderer = &renderer;
    std::mt19937 rng(7);
    OrbitMap orbits = Orbits(rng);
    DisplaySettings settings;
    std::memset(&settings, 0, sizeof settings);
    // 200 bodies of 12 to 40 px across the screen, 1 to 3 AU away.
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<SkyItem> items(200);
    for (SkyItem& it : items) {
        it.m_type = OBJ_BODY;
        it.m_index = 20;
        it.m_x = float(kW * u(rng));
        it.m_y = float(kH * u(rng));
        it.m_radius = float(12 + 28 * u(rng));
        it.m_distance = float(1 + 2 * u(rng));
        it.m_visible = 1;
        // Its direction from the screen point.
        const double dx = it.m_x - kW / 2, dy = it.m_y - kH / 2;
        it.m_lon = float(std::atan2(dx, view.m_projectionScale));
        it.m_lat = float(std::atan2(dy, view.m_projectionScale));
        it.m_diameter = float(2.0 * 3000.0);
    }
    RasterBuffer buf(kW, kH, PixelFormat::Rgb565, false);
    const RasterInfo info = buf.Info();
    int drawn = 0;
    for (auto _ : state) {
        OrbitTraces traces;
        drawn = DrawOrbitMap(nullptr, info, orbits, &traces);
        for (const SkyItem& it : items)
            drawn += RedrawOrbitsInFront(nullptr, info, it, settings, orbits, view, it.m_diameter / 2.0,
                                         it.m_radius, &traces);
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["curves"] = drawn;
    g_GlobeRenderer = savedRenderer;
    g_pSkyViewState = saved;
}
BENCHMARK(BM_OrbitLabelPass200x200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The 200 orbits alone, drawn from the map.
void BM_OrbitMap200(benchmark::State& state)
{
    SkyViewState view = WideView();
    SkyViewState* saved = g_pSkyViewState;
    g_pSkyViewState = &view;
    T_GlobeRenderer renderer;
    T_GlobeRenderer* savedRenderer = g_GlobeRenderer;
    g_GlobeRenderer = &renderer;
    std::mt19937 rng(7);
    OrbitMap orbits = Orbits(rng);
    RasterBuffer buf(kW, kH, PixelFormat::Rgb565, false);
    const RasterInfo info = buf.Info();
    for (auto _ : state) {
        OrbitTraces traces;
        benchmark::DoNotOptimize(DrawOrbitMap(nullptr, info, orbits, &traces));
    }
    g_GlobeRenderer = savedRenderer;
    g_pSkyViewState = saved;
}
BENCHMARK(BM_OrbitMap200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

// Speed of the planets layer's frame step while time runs: 46 bodies with light time,
// magnitudes, projection, labels and an orbit, one minute later each frame (so the
// view-time positions are computed every frame too).
#include "ephemeris/kosmil32.h"
#include "framework/raster.h"
#include "globe/globe.h"
#include "sky/planets.h"
#include "sky/solarsystem.h"
#include "sky/sky.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace {

void SetView(SkyViewState& v, int32_t jd, double fraction)
{
    v.m_jd = jd;
    v.m_dayFraction = fraction;
    double sun[3], sv[3];
    PlanetEphemeris(jd, fraction, 11, 2, sun, sv);
    for (int k = 0; k < 3; ++k)
        v.m_observerState[k] = -sun[k];
}

// An observer on the Earth looking along the equinox with a 92-degree field.
SkyViewState EarthView(int W, int H)
{
    SkyViewState view{};
    const Matrix3 m = Matrix3Identity();
    std::memcpy(view.m_viewMatrix, &m, sizeof m);
    std::memcpy(view.m_directionMatrix, &m, sizeof m);
    std::memcpy(view.m_reductionMatrix, &m, sizeof m);
    view.m_ownerRef[0] = 6;
    view.m_ownerRef[1] = 2;
    view.m_fieldOfView = view.m_windowFieldOfView = 1.6;
    view.m_cosFieldOfView = std::cos(1.6);
    view.m_fixedUnit = 32767;
    view.m_screenSize[0] = W;
    view.m_screenSize[1] = H;
    view.m_halfDiagonal = view.m_halfScreenDiagonal = std::hypot(W, H) / 2.0;
    view.m_projectionScale = view.m_halfDiagonal / std::tan(0.8);
    return view;
}

// The planets' settings block: planets and moons on, every body shown in mode 3.
void PlanetsBlock(uint8_t (&block)[412])
{
    std::memset(block, 0, sizeof block);
    const int16_t on = 1;
    std::memcpy(block, &on, 2);
    std::memcpy(block + 2, &on, 2);
    for (int b = 0; b < 46; ++b) {
        std::memcpy(block + 4 + 2 * b, &on, 2);
        block[96 + b] = 3;
    }
}

void BM_PlanetsFrameWhileTimeRuns(benchmark::State& state)
{
    const int W = 1920, H = 1080;
    SkyViewState view = EarthView(W, H);
    g_pSkyViewState = &view;

    uint8_t block[412];
    PlanetsBlock(block);
    for (int b = 0; b < 46; ++b)
        block[234 + b] = 10;
    block[188 + 4] = 1;  // one orbit
    SearchSpace space;
    LabelMap labels;
    space.labels = &labels;
    OrbitMap orbits;
    T_Planets layer;
    layer.m_searchSpace = &space;
    layer.m_orbitMap = &orbits;
    RasterInfo info;
    info.width = W;
    info.height = H;
    SkyItemArray items;
    items.reserve(64);
    int32_t jd = 2459205;
    double fraction = 0.0;
    for (auto _ : state) {
        fraction += 1.0 / 1440.0;
        if (fraction >= 0.5) {
            fraction -= 1.0;
            ++jd;
        }
        SetView(view, jd, fraction);
        SearchSpaceSetup(space, W, H);
        labels.clear();
        items.clear();
        layer.ComputePositions(&info, block, &items);
        benchmark::DoNotOptimize(items.data());
    }
    g_pSkyViewState = nullptr;
}
BENCHMARK(BM_PlanetsFrameWhileTimeRuns)->Unit(benchmark::kMicrosecond);

// The orbits of the eight planets and Pluto drawn into a full-screen 5-6-5 raster, as
// the frame does when every planet's orbit is asked for.
void BM_PlanetOrbitsDrawn(benchmark::State& state)
{
    const int W = 1920, H = 1080;
    SkyViewState view = EarthView(W, H);
    g_pSkyViewState = &view;
    SetView(view, 2459205, 0.25);

    uint8_t block[412];
    PlanetsBlock(block);
    for (int b = 0; b <= 8; ++b)
        block[188 + b] = 1;
    OrbitMap orbits;
    T_Planets layer;
    layer.m_orbitMap = &orbits;
    RasterBuffer raster(W, H, PixelFormat::Rgb565);
    SkyItemArray items;
    const RasterInfo info = raster.Info();
    layer.ComputePositions(&info, block, &items);
    T_GlobeRenderer renderer;
    T_GlobeRenderer* saved = g_GlobeRenderer;
    g_GlobeRenderer = &renderer;
    for (auto _ : state) {
        DrawOrbitMap(nullptr, info, orbits);
        benchmark::DoNotOptimize(raster.Row(0));
    }
    g_GlobeRenderer = saved;
    g_pSkyViewState = nullptr;
}
BENCHMARK(BM_PlanetOrbitsDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

// Speed of the lit globe: the Earth at a radius of 300 px and Saturn with its rings and
// two moons' shadows, each into a full-HD 5-6-5 surface.
#include "globe/globe_body.h"
#include "tests/support/globe_scene.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void Run(benchmark::State& state, const GlobeScene& scene)
{
    RasterBuffer buf(1920, 1080, PixelFormat::Rgb565, false);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    int pixels = 0;
    for (auto _ : state) {
        pixels = DrawGlobeScene(buf.Info(), scene);
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["pixels"] = pixels;
}

void BM_EarthRadius300(benchmark::State& state)
{
    GlobeScene s = BodyScene(2, 960, 540, 300, 0.4);
    ToBody(s.orientation, 0.7, -0.2, -0.6, s.sun);
    Run(state, s);
}
BENCHMARK(BM_EarthRadius300)->Unit(benchmark::kMillisecond);

void BM_SaturnRingsTwoShadows(benchmark::State& state)
{
    GlobeScene s = SaturnScene(960, 540, 200, 0.45);
    ToBody(s.orientation, -0.5, -0.2, -0.85, s.sun);
    s.casterCount = 2;
    for (int i = 0; i < 2; ++i) {
        s.casters[i].kind = 1;
        s.casters[i].radius[0] = 0.03;
        s.casters[i].radius[1] = 0.06;
        ToBody(s.orientation, 0.5, 0.2, 0.85, s.casters[i].axis);
        ToBody(s.orientation, -0.3 + 0.4 * i, 0.1, 0.0, s.casters[i].position);
    }
    Run(state, s);
}
BENCHMARK(BM_SaturnRingsTwoShadows)->Unit(benchmark::kMillisecond);

}  // namespace

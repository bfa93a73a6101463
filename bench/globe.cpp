// Speed of the lit globe: the Earth at a radius of 300 px and Saturn with its rings and
// two moons' shadows, each into a full-HD 5-6-5 surface.
#include "globe/globe_body.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void PoleUp(double tilt, double o[9])
{
    const double c = std::cos(tilt), s = std::sin(tilt);
    const double m[9] = {1, 0, 0, 0, -s, c, 0, -c, -s};
    for (int i = 0; i < 9; ++i)
        o[i] = m[i];
}

void ToBody(const double o[9], double x, double y, double z, double out[3])
{
    const double l = std::sqrt(x * x + y * y + z * z);
    for (int i = 0; i < 3; ++i)
        out[i] = (x * o[3 * i] + y * o[3 * i + 1] + z * o[3 * i + 2]) / l;
}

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
    GlobeScene s;
    s.x = 960;
    s.y = 540;
    s.radius = 300;
    s.body = 2;
    s.colour = GlobeFallbackColour(2);
    PoleUp(0.4, s.orientation);
    s.phases = true;
    ToBody(s.orientation, 0.7, -0.2, -0.6, s.sun);
    Run(state, s);
}
BENCHMARK(BM_EarthRadius300)->Unit(benchmark::kMillisecond);

void BM_SaturnRingsTwoShadows(benchmark::State& state)
{
    GlobeScene s;
    s.x = 960;
    s.y = 540;
    s.radius = 200;
    s.body = 5;
    s.colour = GlobeFallbackColour(5);
    s.flattening = GlobeFlattening(5);
    PoleUp(0.45, s.orientation);
    s.phases = true;
    ToBody(s.orientation, -0.5, -0.2, -0.85, s.sun);
    double inner[kMaxGlobeRings], outer[kMaxGlobeRings];
    s.ringCount = GlobeBandRings(5, inner, outer);
    for (int k = 0; k < s.ringCount; ++k) {
        s.ringInner[k] = inner[k] / 60268.0;
        s.ringOuter[k] = outer[k] / 60268.0;
    }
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

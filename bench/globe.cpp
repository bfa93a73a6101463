// Speed of DrawBody: the Earth at a radius of 300 px (level 2), Saturn with its rings
// and two moons' shadows, the Moon close up (radius 700 px) with its grid and every class
// of surface feature (and its feature markers alone), and the Earth at 700 px through its
// 3-D model, each into a full-HD 5-6-5 surface. The pictures are loaded and the meshes built before the timing, as they
// are after the first frame.
#include "bench/build_folder.h"
#include "ephemeris/kosmil32.h"
#include "globe/globe.h"
#include "globe/globe_draw.h"
#include "globe/globe_records.h"
#include "platform/afx.h"
#include "tests/support/globe_scene.h"
#include "tests/support/memory_canvas.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

// A memory DC over a full-HD 5-6-5 DIB section, cleared to black, and the raster of its
// pixels: where the names are drawn through the device context.
struct FullHdDib {
    MemoryCanvas canvas{1920, 1080, 16, true};
    HDC dc = canvas.dc;
    RasterInfo info;
    FullHdDib()
    {
        info.width = 1920, info.height = 1080, info.pitch = 3840, info.format = PixelFormat::Rgb565;
        info.pixels = reinterpret_cast<uint8_t*>(canvas.bits);
        FillRaster(info, RGB(0, 0, 0));
    }
};

void Run(benchmark::State& state, T_GlobeRenderer& g, int body, const double o[9], const void* shadows, double radius,
         CDC* dc = nullptr, const RasterInfo* surface = nullptr)
{
    RasterBuffer buf(1920, 1080, PixelFormat::Rgb565, false);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    const RasterInfo info = surface ? *surface : buf.Info();
    int16_t result = g.DrawBody(dc, &info, 960, 540, 1e9, body, o, 1.0, 1, shadows, radius);
    for (auto _ : state) {
        result = g.DrawBody(dc, &info, 960, 540, 1e9, body, o, 1.0, 1, shadows, radius);
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
}

void SunFrom(T_GlobeRenderer& g, int body, const double o[9], double x, double y, double z)
{
    double b[3];
    ToBody(o, x, y, z, b);
    g.SetSunDirection(body, b[0], b[1], b[2]);
    g.SetPhasesOn(body);
}

void BM_EarthRadius300(benchmark::State& state)
{
    T_GlobeRenderer g;
    double o[9];
    TiltedPoleUp(0.4, o);
    SunFrom(g, 2, o, 0.7, -0.2, -0.6);
    Run(state, g, 2, o, nullptr, 300);
}
BENCHMARK(BM_EarthRadius300)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SaturnRingsTwoShadows(benchmark::State& state)
{
    T_GlobeRenderer g;
    double o[9];
    TiltedPoleUp(0.45, o);
    SunFrom(g, 5, o, -0.5, -0.2, -0.85);
    g.SetRingsOn(5);
    BodyShadowEntry table[kSolarBodies] = {};
    ShadowMap map;
    for (int i = 0; i < 2; ++i) {
        ShadowRecord r;
        r.state = 1;
        r.umbraRatio = 0.03;
        r.penumbraRatio = 0.06;
        ToBody(o, 0.5, 0.2, 0.85, r.axis);
        ToBody(o, -0.3 + 0.4 * i, 0.1, 0.0, r.offset);
        map[uint32_t(50 + i)] = r;
    }
    table[5] = {1, 2, 2, 50};
    const void* store[2] = {table, &map};
    Run(state, g, 5, o, store, 200);
}
BENCHMARK(BM_SaturnRingsTwoShadows)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The Moon close up (radius 700 px: level 3, its model Moon_4) with the real feature file
// and icon strip from the data tree (skipped without them), its grid with numbers, names
// drawn through a memory DC over a DIB section.
void BM_MoonCloseUpEveryFeatureClass(benchmark::State& state)
{
    T_GlobeRenderer g;
    GlobeDrawState& st = g.DrawState();
    const std::string folder = BuildFolder() + "/MEDIA/TEXTURE/";
    if (st.features.LoadIconStripFrom(folder + "emmv_g") != 0 ||
        st.features.LoadBodyDataFrom(9, folder + "Moon_g1", st.slots) != 0) {
        state.SkipWithError("the data tree's feature files have not been built");
        return;
    }
    st.iconStripTried = true;
    st.models.path = [folder](const std::string& name) { return folder + name; };
    g.SetGridOn(9);
    g.SetGridNumbersOn(9);
    g.SetEquatorOn(9);
    g.SetZeroMeridianOn(9);
    g.SetPolesOn(9);
    g.SetFeatureClass1On(9);
    g.SetFeatureClass2On(9);
    g.SetFeatureClass3On(9);
    g.SetFeatureClass4On(9);
    FullHdDib dib;
    const RasterInfo& info = dib.info;
    const double o[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};  // the near side's middle towards the viewer
    SunFrom(g, 9, o, 0.5, -0.3, -0.8);
    Run(state, g, 9, o, nullptr, 700, CDC::FromHandle(dib.dc), &info);
}
BENCHMARK(BM_MoonCloseUpEveryFeatureClass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The Moon's feature markers alone, as the close-up above places them (radius 700 px,
// seen from afar): every class's icons, the names through the renderer's line cache into
// the DIB section the device context draws in, the label mask cleared each frame.
void BM_MoonFeatureMarkers(benchmark::State& state)
{
    const std::string folder = BuildFolder() + "/MEDIA/TEXTURE/";
    FeatureStore store;
    TextureSlotCache slots;
    if (store.LoadIconStripFrom(folder + "emmv_g") != 0 || store.LoadBodyDataFrom(9, folder + "Moon_g1", slots) != 0) {
        state.SkipWithError("the data tree's feature files have not been built");
        return;
    }
    FullHdDib dib;
    const RasterInfo& info = dib.info;
    FillRaster(info, RGB(60, 60, 60));
    const double o[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};
    ModelFeatureProjector view;
    view.D = 1e6, view.f = 700e6, view.W = 1920, view.H = 1080;
    for (int k = 0; k < 3; ++k) {
        view.T[0][k] = o[3 * k];
        view.T[1][k] = -o[3 * k + 1];
        view.T[2][k] = -o[3 * k + 2];
    }
    view.T[2][3] = -view.D;
    LabelMask mask;
    LabelTextCache text;
    FeatureDrawCounts n;
    auto frame = [&] {
        mask.Prepare(1920, 1080);
        n = FeatureDrawCounts{};
        return DrawFeatureMarkers(CDC::FromHandle(dib.dc), info, *store.File(9), store.icons, 0xF, view, mask, nullptr, &n,
                                  &text);
    };
    frame();  // names measured and their lines kept, as after the first frame
    for (auto _ : state)
        benchmark::DoNotOptimize(frame());
    state.counters["icons"] = n.icons;
    state.counters["names"] = n.names;
}
BENCHMARK(BM_MoonFeatureMarkers)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same Moon without grid or features: what the overlays add is the difference.
void BM_MoonCloseUpPlain(benchmark::State& state)
{
    const std::string folder = BuildFolder() + "/MEDIA/TEXTURE/";
    if (!std::filesystem::exists(folder + "Moon_4")) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    T_GlobeRenderer g;
    g.DrawState().models.path = [folder](const std::string& name) { return folder + name; };
    const double o[9] = {0, 0, -1, 1, 0, 0, 0, -1, 0};
    SunFrom(g, 9, o, 0.5, -0.3, -0.8);
    Run(state, g, 9, o, nullptr, 700);
}
BENCHMARK(BM_MoonCloseUpPlain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

namespace {

// The Earth at a radius of 700 px through its 3-D model (the data tree's Earth_4), unlit
// (argument 0) and lit by the Sun from the side (1), into the full-HD 5-6-5 surface; the model is loaded before the timing.
void BM_EarthModelRadius700(benchmark::State& state)
{
    const std::string folder = BuildFolder() + "/MEDIA/TEXTURE/";
    if (!std::filesystem::exists(folder + "Earth_4")) {
        state.SkipWithError("the data tree has not been built");
        return;
    }
    T_GlobeRenderer g;
    g.DrawState().models.path = [&](const std::string& name) { return folder + name; };
    double o[9];
    TiltedPoleUp(0.4, o);
    if (state.range(0))
        SunFrom(g, 2, o, 0.7, -0.2, -0.6);
    RasterBuffer buf(1920, 1080, PixelFormat::Rgb565, false);
    FillRaster(buf.Info(), RGB(0, 0, 0));
    const RasterInfo info = buf.Info();
    const double d = GetPlanetRadius(2) * 12;
    int16_t result = g.DrawBody(nullptr, &info, 960, 540, d, 2, o, 1.0, 1, nullptr, 700);
    for (auto _ : state) {
        result = g.DrawBody(nullptr, &info, 960, 540, d, 2, o, 1.0, 1, nullptr, 700);
        benchmark::DoNotOptimize(result);
    }
    state.counters["result"] = result;
}
BENCHMARK(BM_EarthModelRadius700)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

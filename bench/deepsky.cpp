// The deep-sky layer drawing one frame from the built catalogue (CATALOGS beside the
// program): the whole sky at 1920 x 1080 with every zone visible and every class shown
// as symbols (the target: under 1.5 ms on one core).
#include "framework/raster.h"
#include "framework/settingsblocks.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "sky/nonstellars.h"
#include "sky/skyframe.h"
#include "tests/support/sky_view.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::string BuildFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p = n > 0 ? std::string(path, size_t(n)) : std::string("./bench/x");
    p = p.substr(0, p.rfind('/'));
    return p.substr(0, p.rfind('/'));
}

SkyViewState ViewTowards(double ra, double dec, double fieldDeg, int w, int h, double cosLimit)
{
    SkyViewState v = skyview::ViewTowards(ra, dec, fieldDeg * kDeg, w, h);
    v.m_jd = 2460000;
    v.m_dayFraction = 0.5;
    v.m_observerState[3] = -0.0073;  // the Earth's velocity, AU per day: aberration on
    v.m_observerState[4] = -0.0145;
    v.m_observerState[5] = -0.0063;
    v.m_cosFieldOfView = cosLimit;
    return v;
}

void DrawDeepSky(benchmark::State& state, double fieldDeg, double cosLimit, int16_t galaxyStyle)
{
    const std::string build = BuildFolder();
    auto symbols = skyview::LoadIcons(build, "NSSPRITE.DAT");
    auto stars = skyview::LoadIcons(build, "STSPRITE.DAT");
    if (!symbols || !stars) {
        state.SkipWithError("sprite files not built");
        return;
    }
    const int w = 1920, h = 1080;
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &info);
    SelectColourRamps();
    SkyViewState view = ViewTowards(10.68 * kDeg, 41.27 * kDeg, fieldDeg, w, h, cosLimit);
    g_pSkyViewState = &view;
    SetSpriteRaster(info);
    g_LimitingMagnitudeCode = 254;
    T_NonStellars layer;
    layer.Init(nullptr, nullptr);  // no zone table: every zone
    layer.Catalogue().SetFolder(build + "/CATALOGS");
    layer.Catalogue().SetUserFile(build + "/CATALOGS/none.ctl");
    layer.SetSprites(symbols.get(), stars.get());
    DeepSkyBlock s{};
    s.m_deepSkyOn = 1;
    for (int16_t& g : s.m_deepSkyGroupStyle)
        g = kDsGroupShown | kDsGroupSymbol;
    s.m_deepSkyGroupStyle[1] = galaxyStyle;
    s.m_activeSourcesOn = 1;
    for (int16_t& c : s.m_deepSkyClassOn)
        c = 1;
    s.m_deepSkyMagnitudeRange[1] = 254;
    s.m_deepSkyLabelLimit = 254;
    s.m_deepSkyUndefinedMagnitude = 1;
    if (!layer.LoadCatalogue()) {
        state.SkipWithError("deep-sky catalogue not built");
        return;
    }
    for (auto _ : state) {
        layer.Draw(nullptr, &info, &s);
        benchmark::ClobberMemory();
    }
    ReleaseColourRamps();
    g_pSkyViewState = nullptr;
}

// Every zone visible, the whole hemisphere in front of the viewer, every class shown.
void BM_DeepSkyFullSky(benchmark::State& state)
{
    DrawDeepSky(state, 180.0, -1.0, kDsGroupShown | kDsGroupSymbol);
}
// With repetitions the least time is reported too: on a shared machine it is the one
// least disturbed by other work.
BENCHMARK(BM_DeepSkyFullSky)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace

// The small bodies: every asteroid of the catalogue placed and drawn in a full-sky frame
// of 1920 x 1080 (target: under 2 ms on one core), and a selected comet integrated a
// year forward with the planets perturbing (target: under 50 ms). Both read the data
// tree of the build.
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "framework/sprite.h"
#include "sky/asteroids.h"
#include "sky/colourramps.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/smallbody_integration.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr double kDeg = kPi / 180.0;

std::string& BuildFolder()
{
    static std::string folder = [] {
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        std::string p = n > 0 ? std::string(path, size_t(n)) : std::string("./bench/x");
        p = p.substr(0, p.rfind('/'));
        return p.substr(0, p.rfind('/'));
    }();
    return folder;
}

const char* Resolve(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    for (char& c : v)
        if (c == ':')
            c = '/';
    path = BuildFolder() + "/" + v;
    return path.c_str();
}

// The whole sphere in front of an observer at the Earth's place of 2022 September 26,
// looking at the opposition point.
SkyViewState FullSky(int w, int h)
{
    SkyViewState v{};
    v.m_jd = 2459848;
    v.m_dayFraction = 0.5;
    double earth[3], ev[3];
    PlanetEphemeris(v.m_jd, v.m_dayFraction, 3, 2, earth, ev);
    for (int k = 0; k < 3; ++k) {
        v.m_observerState[k] = earth[k];
        v.m_observerState[3 + k] = ev[k];
    }
    const Vector3 z = Vector3Normalize({earth[0], earth[1], earth[2]});
    const Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    const Vector3 y = Vector3Cross(z, x);
    const double m[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
    std::memcpy(v.m_viewMatrix, m, sizeof m);
    std::memcpy(v.m_directionMatrix, m, sizeof m);
    v.m_fieldOfView = v.m_windowFieldOfView = 180.0 * kDeg;
    v.m_cosFieldOfView = -1.0;
    v.m_fixedUnit = 32767;
    v.m_projectionScale = (w / 2.0) / std::tan(45.0 * kDeg);
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    v.m_halfDiagonal = v.m_halfScreenDiagonal = std::hypot(w, h) / 2.0;
    return v;
}

void BM_AsteroidsFullSkyFrame(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    FW_SetMediaResolver(&Resolve);
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &info);
    SelectColourRamps();
    SetSpriteRaster(info);
    LoadSpriteFile(&g_ASSprite, "MEDIA:SKYOBJCT:ICONS:ASSPRITE.DAT", &Resolve);
    SkyViewState view = FullSky(w, h);
    g_pSkyViewState = &view;
    // The program reads the start table of the Kepler solution at start-up.
    if (!LoadKeplerTable()) {
        state.SkipWithError("Kepler table not built");
        return;
    }
    T_Asteroids layer;
    if (!layer.LoadCatalogue()) {
        state.SkipWithError("asteroid catalogue not built");
        return;
    }
    DisplaySettings s{};
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_asteroidDiameterRange[1] = 10000.0f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
    s.m_selectedAsteroid.SetInt32(-1);
    const AsteroidsBlock& block = *SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn);
    SkyItemArray items;
    items.reserve(layer.Count());
    size_t drawn = 0;
    for (auto _ : state) {
        items.clear();
        layer.Draw(&info, block, &items);
        for (SkyItem& it : items)
            layer.DrawItem(nullptr, &it, &info, block);
        drawn = items.size();
        benchmark::ClobberMemory();
    }
    state.counters["asteroids"] = double(layer.Count());
    state.counters["drawn"] = double(drawn);
    ReleaseColourRamps();
    g_pSkyViewState = nullptr;
    FW_SetMediaResolver(nullptr);
}
BENCHMARK(BM_AsteroidsFullSkyFrame)->Unit(benchmark::kMillisecond);

// Halley's comet from the main list's element set (epoch 1994) integrated a year on with
// Mercury to Pluto perturbing, from the start each time.
void BM_CometIntegrationYear(benchmark::State& state)
{
    FW_SetMediaResolver(&Resolve);
    T_Comets comets;
    if (!comets.LoadCatalogue()) {
        state.SkipWithError("comet catalogue not built");
        return;
    }
    int set = -1;
    for (const CometNameEntry& e : comets.NameEntries())
        if (std::strcmp(e.name, "1P/Halley") == 0)
            set = e.last;
    CometDescription d;
    if (set < 0 || !comets.GetDescription(set, &d)) {
        state.SkipWithError("no Halley in the comet catalogue");
        return;
    }
    const double mu = GetPlanetGravity(10);
    const double n = std::sqrt(mu / (double(d.size) * d.size * d.size));
    const OrbitElements el =
        OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, float(n), d.m0, d.epochDay, d.epochFraction);
    IntegrationRecord* rec = InitIntegration();
    for (auto _ : state) {
        StartSmallBodyIntegration(rec, kIntegrationComet, el, comets.m_eclToEqu);
        double p[3], v[3];
        IntegrateSmallBodyTo(rec, d.epochDay + 365, d.epochFraction, p, v);
        benchmark::DoNotOptimize(p);
    }
    state.counters["steps"] = double(rec->m_stepCount);
    IntegrationShuts(rec);
    FW_SetMediaResolver(nullptr);
}
BENCHMARK(BM_CometIntegrationYear)->Unit(benchmark::kMillisecond);

}  // namespace

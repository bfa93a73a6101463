// The stars layer drawing one frame from the built star catalogue (CATALOGS beside the
// program): the whole sky at 1920 x 1080 with every zone visible and a 37-degree field
// with the limit at magnitude 6, and narrow fields where stars are placed in full.
#include "build_folder.h"
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "framework/raster.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"
#include "sky/skyzone.h"
#include "sky/stars.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr double kDeg = kPi / 180.0;

std::unique_ptr<SpriteSet> LoadSprites(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto set = std::make_unique<SpriteSet>();
    if (bytes.empty() || !set->Parse(bytes.data(), bytes.size()))
        return nullptr;
    return set;
}

SkyViewState ViewTowards(double ra, double dec, double fieldDeg, int w, int h, double cosLimit)
{
    SkyViewState v{};
    const Vector3 z = VectorFromAngles(ra, dec);
    const Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    const Vector3 y = Vector3Cross(z, x);
    const double m[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
    std::memcpy(v.m_viewMatrix, m, sizeof m);
    std::memcpy(v.m_directionMatrix, m, sizeof m);
    v.m_jd = 2460000;
    v.m_dayFraction = 0.5;
    v.m_observerState[0] = -0.9;
    v.m_observerState[1] = 0.37;
    v.m_observerState[2] = 0.16;
    v.m_observerState[3] = -0.0073;
    v.m_observerState[4] = -0.0145;
    v.m_observerState[5] = -0.0063;
    v.m_fieldOfView = v.m_windowFieldOfView = fieldDeg * kDeg;
    v.m_cosFieldOfView = cosLimit;
    v.m_fixedUnit = 32767;
    v.m_projectionScale = (w / 2.0) / std::tan(std::min(fieldDeg, 170.0) * kDeg / 4.0);
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    return v;
}

void DrawStars(benchmark::State& state, double fieldDeg, double cosLimit, uint8_t faintLimit, uint8_t limitCode)
{
    const std::string build = BuildFolder();
    auto sprites = LoadSprites(build + "/MEDIA/SKYOBJCT/ICONS/STSPRITE.DAT");
    auto symbols = LoadSprites(build + "/MEDIA/SKYOBJCT/ICONS/ASSPRITE.DAT");
    if (!sprites || !symbols) {
        state.SkipWithError("sprite files not built");
        return;
    }
    const int w = 1920, h = 1080;
    RasterBuffer buffer(w, h, PixelFormat::Rgb565);
    const RasterInfo info = buffer.Info();
    BuildColourRamps(NightRampSaturation(0), kNightRampStartValue, &info);
    SelectColourRamps();
    SkyViewState view = ViewTowards(83.8 * kDeg, 0.0, fieldDeg, w, h, cosLimit);
    g_pSkyViewState = &view;
    SetSpriteRaster(info);
    g_LimitingMagnitudeCode = limitCode;
    T_Stars layer;
    // The zones the view can show: those of directions sampled over the field.
    static int16_t zones[kSkyZoneCount];
    std::fill(zones, zones + kSkyZoneCount, int16_t(0));
    for (double r = 0.0; r <= fieldDeg; r += 1.0)
        for (double a = 0.0; a < 360.0; a += 1.0) {
            const Vector3 axis = Matrix3Row(Matrix3FromArray(&view.m_viewMatrix[0][0]), 2);
            const Vector3 side = Matrix3Row(Matrix3FromArray(&view.m_viewMatrix[0][0]), 0);
            const Vector3 up = Matrix3Row(Matrix3FromArray(&view.m_viewMatrix[0][0]), 1);
            const double t = r * kDeg, u = a * kDeg;
            const Vector3 d = Vector3Add(Vector3Scale(std::cos(t), axis),
                                         Vector3Add(Vector3Scale(std::sin(t) * std::cos(u), side),
                                                    Vector3Scale(std::sin(t) * std::sin(u), up)));
            double ra, dec;
            AnglesFromVector(d.x, d.y, d.z, ra, dec);
            zones[SkyZoneOf(ra, dec)] = 1;
        }
    layer.Init(zones, nullptr);
    layer.SetCatalogueFolder(build + "/CATALOGS");
    layer.SetUserStarFile(build + "/CATALOGS/none.ctl");
    layer.SetSprites(sprites.get(), symbols.get());
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    s.m_starsOn = 1;
    s.m_starCatalogue = 14;
    s.m_starDrawMode = 3;
    s.m_starFaintLimit = faintLimit;
    s.m_starSpectralRange[0] = 0;
    s.m_starSpectralRange[1] = 127;
    s.m_starLuminosityRange[1] = 7;
    s.m_starUndefinedFlags = 3;
    if (!layer.LoadCatalogue()) {
        state.SkipWithError("star catalogue not built");
        return;
    }
    for (auto _ : state) {
        layer.Draw(&info, &s.m_starsOn);
        benchmark::ClobberMemory();
    }
    ReleaseColourRamps();
    g_pSkyViewState = nullptr;
}

// Every zone visible (no zone table: the layer walks all 242), the whole sphere in
// front of the viewer accepted, every star of the bright file drawn (limit 7.0).
void BM_StarsFullSky(benchmark::State& state)
{
    DrawStars(state, 180.0, -1.0, 90, 90);
}
BENCHMARK(BM_StarsFullSky)->Unit(benchmark::kMillisecond);

// A 37-degree field at magnitude 6.
void BM_StarsField37(benchmark::State& state)
{
    DrawStars(state, 37.0, std::cos(37.0 * kDeg), 254, 80);
}
BENCHMARK(BM_StarsField37)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The whole sky with every star of every file (the deep files read zone by zone) and
// the limiting magnitude at the end of its scale, so every star is drawn large.
void BM_StarsFullSkyAllStars(benchmark::State& state)
{
    DrawStars(state, 180.0, -1.0, 254, 254);
}
BENCHMARK(BM_StarsFullSkyAllStars)->Unit(benchmark::kMillisecond);

// The whole sky with the limiting magnitude at the faint file's limit (V 10.5, class
// 125): every star of every file drawn, each sized against that limit.
void BM_StarsFullSkyToFaintestLimit(benchmark::State& state)
{
    DrawStars(state, 180.0, -1.0, 125, 125);
}
BENCHMARK(BM_StarsFullSkyToFaintestLimit)->Unit(benchmark::kMillisecond);

// A 37-degree field with the limit at the faint file's limit: the deep files' zones
// under the field walked whole.
void BM_StarsField37ToFaintestLimit(benchmark::State& state)
{
    DrawStars(state, 37.0, std::cos(37.0 * kDeg), 125, 125);
}
BENCHMARK(BM_StarsField37ToFaintestLimit)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// Narrow fields with the limit at the faint file's limit, where each star is placed in
// full (its description read) once its record's place puts it near the screen: a
// 2-degree field (zoom 18 or so) and a 0.12-degree one (zoom 300).
void BM_StarsField2ToFaintestLimit(benchmark::State& state)
{
    DrawStars(state, 2.0, std::cos(2.0 * kDeg), 125, 125);
}
BENCHMARK(BM_StarsField2ToFaintestLimit)->Unit(benchmark::kMillisecond);

void BM_StarsFieldZoom300ToFaintestLimit(benchmark::State& state)
{
    DrawStars(state, 37.0 / 300, std::cos(37.0 / 300 * kDeg), 125, 125);
}
BENCHMARK(BM_StarsFieldZoom300ToFaintestLimit)->Unit(benchmark::kMillisecond);
}  // namespace

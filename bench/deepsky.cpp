// The deep-sky layer drawing one frame from the built catalogue (CATALOGS beside the
// program) at 1920 x 1080:
// - the whole sky with every zone visible and every class shown as symbols (the target:
//   under 1.5 ms on one core);
// - picture style with the built pictures (the photographs) and with the synthetic
//   pictures every object had before (made here into a scratch folder as the builder makes
//   them: an own picture for each Messier object, the family pictures for the rest), in
//   three scenes: M 42 at a 5-degree field; Markarian's chain in the Virgo cluster (M 84,
//   M 86 and their neighbours) at 2.5 degrees; the Sagittarius clouds (M 8, M 20, M 21,
//   M 23, M 24, M 25, M 28 and more) at 15 degrees. The target: the photographs within
//   10 % of the synthetic pictures in each scene.
#include "build_folder.h"
#include "framework/constants.h"
#include "framework/raster.h"
#include "framework/settingsblocks.h"
#include "framework/sprite.h"
#include "sky/colourramps.h"
#include "sky/deepsky_catalogue.h"
#include "sky/nonstellars.h"
#include "sky/skyframe.h"
#include "tests/support/sky_view.h"
#include "tools/lib/deepsky_pictures.h"
#include "tools/lib/jpegwriter.h"
#include "tools/lib/spritefile.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kDeg = kPi / 180.0;
namespace fs = std::filesystem;

std::string Pictures() { return BuildFolder() + "/MEDIA/SKYOBJCT/IMAGES/NONSTELL/"; }

// The synthetic pictures of the catalogue's Messier objects and the family pictures, in a
// scratch folder made once and removed at exit.
const std::string& SyntheticPictures()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    char pattern[] = "/tmp/nx-bench-pictures-XXXXXX";
    if (!mkdtemp(pattern))
        return folder;
    folder = std::string(pattern) + "/";
    std::atexit([] { fs::remove_all(folder); });
    DeepSkyCatalogue cat;
    cat.SetFolder(BuildFolder() + "/CATALOGS");
    cat.SetUserFile(BuildFolder() + "/CATALOGS/none.ctl");
    if (!cat.Load())
        return folder;
    for (int i = 0; i < cat.RecordCount(); ++i) {
        const DeepSkyRecord& r = cat.Record(i);
        const std::string name = DeepSkyOwnPictureName(r);
        if (r.messier == kDeepSkyNoMessier || name.empty() || !(r.major > 0) || r.subtype >= kDsDarkNebula)
            continue;
        const double q = r.minor > 0 ? double(r.minor) / double(r.major) : 1.0;
        std::vector<uint8_t> jpeg;
        if (EncodeGreyJpeg(RenderDeepSkyPicture(r.subtype, q, r.positionAngle, true, r.messier), kDeepSkyPictureSize,
                           kDeepSkyPictureSize, 85, jpeg, nullptr))
            WriteFileBytes(folder + name, jpeg);
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Pictures(), ec))
        if (e.path().filename().string().rfind("FAM", 0) == 0)
            fs::copy_file(e.path(), folder + e.path().filename().string(), ec);
    return folder;
}

struct Scene {
    double raDeg, decDeg, fieldDeg;
    double cosLimit;       // of the cone the layer culls to (the field itself, or -1: all)
    int16_t style;         // of every group
    std::string pictures;  // the picture folder, empty: the data tree's
};

void DrawDeepSky(benchmark::State& state, const Scene& scene)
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
    BuildSkyRamp(0, 0, 0, &info);
    SkyViewState view = skyview::ViewTowards(scene.raDeg * kDeg, scene.decDeg * kDeg, scene.fieldDeg * kDeg, w, h);
    view.m_jd = 2460000;
    view.m_dayFraction = 0.5;
    view.m_observerState[3] = -0.0073;  // the Earth's velocity, AU per day: aberration on
    view.m_observerState[4] = -0.0145;
    view.m_observerState[5] = -0.0063;
    view.m_cosFieldOfView = scene.cosLimit;
    g_pSkyViewState = &view;
    SetSpriteRaster(info);
    g_LimitingMagnitudeCode = 254;
    {
        T_NonStellars layer;
        layer.Init(nullptr, nullptr);  // no zone table: every zone
        layer.Catalogue().SetFolder(build + "/CATALOGS");
        layer.Catalogue().SetUserFile(build + "/CATALOGS/none.ctl");
        if (!scene.pictures.empty())
            layer.SetPictureFolder(scene.pictures);
        layer.SetSprites(symbols.get(), stars.get());
        DeepSkyBlock s{};
        s.m_deepSkyOn = 1;
        for (int16_t& g : s.m_deepSkyGroupStyle)
            g = scene.style;
        s.m_activeSourcesOn = 1;
        for (int16_t& c : s.m_deepSkyClassOn)
            c = 1;
        s.m_deepSkyMagnitudeRange[1] = 254;
        s.m_deepSkyLabelLimit = 254;
        s.m_deepSkyUndefinedMagnitude = 1;
        if (!layer.LoadCatalogue()) {
            state.SkipWithError("deep-sky catalogue not built");
        } else {
            layer.Draw(nullptr, &info, &s);  // the pictures decoded
            for (auto _ : state) {
                layer.Draw(nullptr, &info, &s);
                benchmark::ClobberMemory();
            }
            state.counters["picture loads"] = layer.PictureLoads();
        }
    }
    ReleaseColourRamps();
    g_pSkyViewState = nullptr;
}

// With repetitions the least time is reported too: on a shared machine it is the one
// least disturbed by other work.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Every zone visible, the whole hemisphere in front of the viewer, every class shown.
void BM_DeepSkyFullSky(benchmark::State& state)
{
    DrawDeepSky(state, {10.68, 41.27, 180.0, -1.0, kDsGroupShown | kDsGroupSymbol, ""});
}
BENCHMARK(BM_DeepSkyFullSky)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

constexpr int16_t kPictures = kDsGroupShown | kDsGroupPicture;
void BM_PicturesM42Photographs(benchmark::State& state)
{
    DrawDeepSky(state, {83.82, -5.39, 5, 0.9962, kPictures, Pictures()});
}
void BM_PicturesM42Synthetic(benchmark::State& state)
{
    DrawDeepSky(state, {83.82, -5.39, 5, 0.9962, kPictures, SyntheticPictures()});
}
void BM_PicturesVirgoPhotographs(benchmark::State& state)
{
    DrawDeepSky(state, {186.6, 13.0, 2.5, 0.9990, kPictures, Pictures()});
}
void BM_PicturesVirgoSynthetic(benchmark::State& state)
{
    DrawDeepSky(state, {186.6, 13.0, 2.5, 0.9990, kPictures, SyntheticPictures()});
}
void BM_PicturesSagittariusPhotographs(benchmark::State& state)
{
    DrawDeepSky(state, {272.0, -21.0, 15, 0.9659, kPictures, Pictures()});
}
void BM_PicturesSagittariusSynthetic(benchmark::State& state)
{
    DrawDeepSky(state, {272.0, -21.0, 15, 0.9659, kPictures, SyntheticPictures()});
}
BENCHMARK(BM_PicturesM42Photographs)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);
BENCHMARK(BM_PicturesM42Synthetic)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);
BENCHMARK(BM_PicturesVirgoPhotographs)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);
BENCHMARK(BM_PicturesVirgoSynthetic)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);
BENCHMARK(BM_PicturesSagittariusPhotographs)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);
BENCHMARK(BM_PicturesSagittariusSynthetic)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least);

}  // namespace

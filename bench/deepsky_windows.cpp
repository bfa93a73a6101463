// The deep-sky information windows: the marker's place that an open window gives the
// sky view every frame (target: under 50 us), and unfolding a window with all its pages
// (target: under 150 ms).
#include "objinfo/deepsky/deepskyinfo.h"
#include "framework/constants.h"
#include "sky/nonstellars.h"
#include "document/mediapaths.h"
#include "bench/build_folder.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

namespace {
struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} g_offscreen;

constexpr double kDeg = kPi / 180;

// What GetRaDec does each frame for an open window: the layer's apparent place of the
// window's object, its description record cached after the first read.
void BM_DeepSkyMarkerPosition(benchmark::State& state)
{
    T_NonStellars layer;
    layer.Catalogue().SetFolder(BuildFolder() + "/CATALOGS/");
    if (!layer.LoadCatalogue() || layer.Catalogue().RecordCount() == 0) {
        state.SkipWithError("deep-sky catalogue not built");
        return;
    }
    const DeepSkyRecord& r = layer.Catalogue().Record(0);
    const int32_t id = int32_t((uint32_t(r.subtype) << 16) | uint16_t(r.number));
    double ra = 0, dec = 0;
    for (auto _ : state) {
        layer.GetApparentPosition(id, 2459205, 0.5, ra, dec, 0);
        benchmark::DoNotOptimize(ra + dec);
    }
}
BENCHMARK(BM_DeepSkyMarkerPosition)->Unit(benchmark::kMicrosecond);

// Unfolding and folding the open cluster window: the sheet of its three pages, the first
// shown (the space window with its landmarks; a page is made when first shown), data
// from the build.
void BM_DeepSkyUnfold(benchmark::State& state)
{
    const std::string data = BuildFolder() + "/";
    SetProgramFolder(data.c_str(), data.size());
    SetCDFolder(data.c_str(), data.size());
    auto* dialog = new COpenClusterInfoDialog(nullptr);
    dialog->SetObject(-2000, 0, FALSE);
    auto& r = dialog->m_record;
    r.m_catalog = 0;
    r.m_number = 2632;
    r.m_messier = 44;
    r.m_ra = float(130.1 * kDeg);
    r.m_dec = float(19.67 * kDeg);
    r.m_distance = 187;
    r.m_totalMagnitude = 3.7f;
    r.m_brightestStar = 6.3f;
    std::memcpy(r.m_spectralType, "A1", 3);
    r.m_concentration = 1;
    r.m_range = 2;
    r.m_richness = 1;
    if (!dialog->Create(329, nullptr)) {
        state.SkipWithError("the strip did not open");
        delete dialog;
        return;
    }
    for (auto _ : state) {
        dialog->ToggleMore();
        dialog->ToggleMore();
    }
    dialog->DestroyWindow();
}
BENCHMARK(BM_DeepSkyUnfold)->Unit(benchmark::kMillisecond);
}  // namespace

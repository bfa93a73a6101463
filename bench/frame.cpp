// Whole sky frames at 1920 x 1080 from the built data tree, as the view draws them:
// Berlin, 2024-03-20 20:00 UT, looking south 30 degrees up, with the default settings
// (Default.NX3 beside the program), with every sky layer switched on, and with one
// costly layer alone (the rest off).
// Budgets (one core): default frame 3 ms, every layer 12 ms, constellation pictures 2 ms,
// opaque ground 0.5 ms, grids of the four systems 1 ms, comets with their labels 3 ms, also
// while the clock runs (each frame at the next time step).
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "document/viewdoc.h"
#include "build_folder.h"
#include "tests/app/frame_layers.h"
#include "tests/fuzz/fuzz_frame.h"
#include "framework/codes.h"
#include "framework/constants.h"
#include "framework/dibsurface.h"
#include "framework/fw.h"
#include "platform/afx.h"
#include "sky/sky.h"
#include "sky/markers.h"
#include "sky/skyframe.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;
// 2024-03-20 20:00 UT.
constexpr int32_t kStartJd = 2460390;
constexpr double kStartFraction = 0.5 + 20.0 / 24.0 - 1.0;
constexpr double kStartDay = double(kStartJd) + kStartFraction;

// Every layer, guide, grid and label of the sky switched on: every comet and asteroid of the
// catalogues with its name. (The spacecraft layer shows only a selected craft: none here.)
void EveryLayerOn(DisplaySettings& s)
{
    s.m_milkyWayOn = 1;
    s.m_constellationsOn = 1;
    for (int16_t& c : s.m_constellationOn)
        c = 1;
    s.m_constellationBoundaries = 1;
    s.m_constellationPatterns = 1;
    s.m_constellationImages = 10;
    s.m_constellationNames = 1;
    s.m_deepSkyOn = 1;
    // Label kinds from 10 on name the objects; below 10 there are none.
    s.m_deepSkyLabels = std::max<int16_t>(s.m_deepSkyLabels, 10);
    s.m_activeSourcesOn = 1;
    for (int16_t& c : s.m_deepSkyClassOn)
        c = 1;
    s.m_starsOn = 1;
    s.m_starLabels = std::max<int8_t>(s.m_starLabels, 10);
    framelayers::GuidesOfEverySystem(s);
    framelayers::EveryCometNamed(s);
    framelayers::EveryAsteroidNamed(s);
    s.m_spacecraftOn = 1;
    s.m_planetsOn = 1;
    s.m_moonsOn = 1;
    s.m_atmosphereOn = 1;
}

enum class Layers { Default, Every, Pictures, Ground, Grids, Comets };

void ChooseLayers(DisplaySettings& s, Layers layers)
{
    if (layers == Layers::Default)
        return;
    EveryLayerOn(s);
    if (layers == Layers::Every)
        return;
    framelayers::EveryLayerOff(s);
    switch (layers) {
    case Layers::Pictures:
        s.m_constellationsOn = 1;
        s.m_constellationBoundaries = s.m_constellationPatterns = s.m_constellationNames = 0;
        break;
    case Layers::Ground:
        s.m_horizonSetting = HorizonSetting::Shown + HorizonSetting::Opaque;
        s.m_guidesOn = s.m_localGuidesOn = 1;
        s.m_localZenithNadir = s.m_localMeridian = s.m_localCompass = s.m_localGrid = s.m_localNumbering = 0;
        s.m_eclipticGuidesOn = s.m_celestialGuidesOn = s.m_galacticGuidesOn = 0;
        break;
    case Layers::Grids:
        s.m_guidesOn = 1;
        break;
    case Layers::Comets:
        framelayers::EveryCometNamed(s);
        break;
    default:
        break;
    }
}

struct Frame {
    CNX3Doc doc;
    DibSurface surface{7};
    T_Sky* sky = nullptr;
    SkyItemArray items;
    bool ok = false;

    explicit Frame(Layers layers)
    {
        // The media paths resolve into the build folder's data tree; boxes are answered.
        nxfuzz::UseMediaRoot(BuildFolder());
        sky = GetSkyScene();
        doc.InitNewDocument();
        std::ifstream in(BuildFolder() + "/Default.NX3", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty() || !doc.LoadSettingsBytes(bytes.data(), bytes.size(), "Default.NX3", 1024).Ok())
            return;
        ChooseLayers(doc.GetDisplaySettings(), layers);
        doc.m_pSky = sky;
        // Berlin (east longitudes positive), 2024-03-20 20:00 UT, south, 30 degrees up.
        doc.m_positionValue[0] = 13.40 * kDegToRad;
        doc.m_positionValue[1] = 52.52 * kDegToRad;
        std::memcpy(doc.m_view.m_surfacePosition, doc.m_positionValue, sizeof doc.m_positionValue);
        doc.m_positionTypeChanged = doc.m_ownerChanged = 1;
        doc.SetTimeValue(kStartJd, kStartFraction, 0);
        doc.RecomputeState();  // the horizon of that time and place, not of the clock's
        doc.SetDirectionAzmAlt(180.0 * kDegToRad, 30.0 * kDegToRad);
        doc.RecomputeState();
        if (!surface.Create(kW, kH))
            return;
        sky->SetSurfaceBody(ViewDocSetupProjection(doc, doc.m_view, kW, kH));
        sky->BindSettings(&doc.GetDisplaySettings());
        sky->SetHitList(&items);
        // The ground is the body the observer stands on, as the view names it.
        if (T_Markers* markers = sky->GetMarkersLayer(); markers && layers == Layers::Ground)
            markers->SetHorizonBody(doc.m_positionOwner[1]);
        sky->InitScreenParam(1, &sky->GetSearchSpace(), kW, kH);
        ok = true;
    }
    // One step of the running clock, as the view's animation timer takes it: the time moves
    // on by the document's step, and the frame's projection and state follow. A step that
    // would complete a day goes back to the start instead, so that the frames go round the
    // same day's skies.
    void StepTime()
    {
        if (double(doc.m_view.m_jd) + doc.m_view.m_dayFraction + doc.GetTimeStep() - kStartDay >= 1.0 - 1e-9)
            doc.SetTimeValue(kStartJd, kStartFraction, 1);
        else
            doc.MoveTimeForward();
        sky->SetSurfaceBody(ViewDocSetupProjection(doc, doc.m_view, kW, kH));
        doc.RecomputeState();
    }
    void Draw()
    {
        SkyFrameScope frameScope;
        items.clear();
        sky->DrawFrame(&surface, &doc.m_view, &doc.GetDisplaySettings());
        sky->TakeFrameMessages();
    }
};

// timeRuns: each frame at the next time step, as while the clock runs.
void DrawFrames(benchmark::State& state, Layers layers, bool timeRuns = false)
{
    std::unique_ptr<Frame> f(new Frame(layers));
    if (!f->ok) {
        state.SkipWithError("the data tree or Default.NX3 is not built");
        return;
    }
    f->Draw();  // the catalogues read and the pictures cached
    for (auto _ : state) {
        if (timeRuns)
            f->StepTime();
        f->Draw();
    }
    if (timeRuns) {
        state.counters["step_h"] = f->doc.GetTimeStep() * 24.0;
        state.counters["last_h"] = (double(f->doc.m_view.m_jd) + f->doc.m_view.m_dayFraction - kStartDay) * 24.0;
    }
    // What the last frame put on the screen: its objects and their placed labels, and of
    // these the objects of each kind shown.
    state.counters["items"] = double(f->items.size());
    state.counters["labels"] = double(f->sky->GetScreenLabels().size());
    static const std::pair<int, const char*> kinds[] = {{OBJ_DEEPSKY, "deepsky"}, {OBJ_STAR, "stars"},
                                                         {OBJ_COMET, "comets"},   {OBJ_ASTEROID, "asteroids"},
                                                         {OBJ_BODY, "bodies"},    {OBJ_SPACECRAFT, "craft"}};
    // Stars and deep-sky objects are not hit-list items: their labels tell that they are shown.
    const LabelMap& labels = f->sky->GetScreenLabels();
    for (const auto& [type, name] : kinds) {
        const auto n = std::count_if(f->items.begin(), f->items.end(),
                                     [type = type](const SkyItem& i) { return i.m_type == type && i.m_visible; });
        const auto named = std::count_if(labels.begin(), labels.end(),
                                         [type = type](const auto& l) { return l.second.family == type; });
        if (n > 0)
            state.counters[name] = double(n);
        if (named > 0)
            state.counters[std::string(name) + "_labels"] = double(named);
    }
    const auto constellationLabels = std::count_if(labels.begin(), labels.end(),
                                                   [](const auto& l) { return l.second.family == OBJ_CONSTELLATION; });
    if (constellationLabels > 0)
        state.counters["constellation_labels"] = double(constellationLabels);
    f->sky->SetHitList(nullptr);
}

void BM_FrameDefaultSettings(benchmark::State& state) { DrawFrames(state, Layers::Default); }
BENCHMARK(BM_FrameDefaultSettings)->Unit(benchmark::kMillisecond);

void DrawFramesInMainWindow(benchmark::State& state, Layers layers, bool timeRuns = false);

// Every layer with its labels as the program places them (measured in the main window).
void BM_FrameEveryLayer(benchmark::State& state) { DrawFramesInMainWindow(state, Layers::Every); }
BENCHMARK(BM_FrameEveryLayer)->Unit(benchmark::kMillisecond);

void BM_FrameConstellationPictures(benchmark::State& state) { DrawFrames(state, Layers::Pictures); }
BENCHMARK(BM_FrameConstellationPictures)->Unit(benchmark::kMillisecond);

void BM_FrameGround(benchmark::State& state) { DrawFrames(state, Layers::Ground); }
BENCHMARK(BM_FrameGround)->Unit(benchmark::kMillisecond);

void BM_FrameGrids(benchmark::State& state) { DrawFrames(state, Layers::Grids); }
BENCHMARK(BM_FrameGrids)->Unit(benchmark::kMillisecond);

// Labels are measured in the main window, as in the program: their sizes decide which of
// them find room.
void DrawFramesInMainWindow(benchmark::State& state, Layers layers, bool timeRuns)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWinApp app("bench");
    CFrameWnd* main = new CFrameWnd;
    if (!main->Create(nullptr, "Main")) {
        state.SkipWithError("no main window");
        return;
    }
    app.m_pMainWnd = main;
    DrawFrames(state, layers, timeRuns);
    main->DestroyWindow();
    app.m_pMainWnd = nullptr;
}

void DrawCometFrames(benchmark::State& state, bool timeRuns) { DrawFramesInMainWindow(state, Layers::Comets, timeRuns); }

void BM_FrameCometsWithLabels(benchmark::State& state) { DrawCometFrames(state, false); }
BENCHMARK(BM_FrameCometsWithLabels)->Unit(benchmark::kMillisecond);

// The same while the clock runs: every frame at a later time, so that no place of a comet
// kept for the time before serves. Whole days of hourly frames, so that every run draws the
// same mix of skies (from a few hundred comets in view to over a thousand).
void BM_FrameCometsWhileTimeRuns(benchmark::State& state) { DrawCometFrames(state, true); }
BENCHMARK(BM_FrameCometsWhileTimeRuns)->Unit(benchmark::kMillisecond)->Iterations(24 * 20);

}  // namespace

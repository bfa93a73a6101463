// The sky figures of one full-sky frame at 1920 x 1080 from the built catalogue
// (CATALOGS beside the program): every constellation's figure lines and boundaries,
// and the Milky Way's regions in both passes; each alone and all together.
#include "build_folder.h"
#include "framework/dibsurface.h"
#include "framework/constants.h"
#include "framework/line.h"
#include "platform/afx.h"
#include "sky/constellation_catalogue.h"
#include "sky/milkyway_regions.h"
#include "sky/skyframe.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Measures drawing one frame of sky figures into an off-screen surface, without showing it. A
// static Scene parses the catalogue files once, and all three benchmarks share it, so file reading
// stays outside the timed loop. DrawFigures sets up the surface, view and switches, then its two
// flags choose which layers each pass draws.
constexpr double kDeg = kDegToRad;

// A file that can't be opened gives an empty vector rather than an error; the parsers then receive
// size 0.
std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Towards Orion with a 180-degree field: half the sphere in front of the viewer.
SkyViewState FullSkyView(int w, int h)
{
    SkyViewState v{};
    const double ra = 83.8 * kDeg;
    // The rows are unit vectors: towards increasing right ascension, towards the north pole, and
    // the viewing direction, which lies on the equator at 83.8 degrees.
    const double m[9] = {-std::sin(ra), std::cos(ra), 0, 0, 0, 1, std::cos(ra), std::sin(ra), 0};
    std::memcpy(v.m_viewMatrix, m, sizeof m);
    std::memcpy(v.m_directionMatrix, m, sizeof m);
    v.m_fieldOfView = v.m_windowFieldOfView = 180 * kDeg;
    // No cosine is below -1, so this limit excludes no direction.
    v.m_cosFieldOfView = -1;
    v.m_visibilityLimit = 0;
    v.m_fixedUnit = 32767;
    // 960 / tan(42.5 degrees) is about 1048 pixels; scale * tan(angle / 2) then puts a point 85
    // degrees from the centre at the side edge.
    v.m_projectionScale = (w / 2.0) / std::tan(170.0 * kDeg / 4.0);
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    return v;
}

struct Scene {
    ConstellationCatalogue constellations;
    MilkyWayRegions milkyWay;
    bool ok = false;
    Scene()
    {
        const std::string c = BuildFolder() + "/CATALOGS/";
        const auto b = Bytes(c + "CS_BOUN.DAT"), p = Bytes(c + "CS_PAT.DAT"), m = Bytes(c + "MILKYWAY.DAT");
        // The && chain stops at the first file that fails, leaving later catalogues unparsed, so
        // nothing may be drawn unless ok is true.
        ok = ParseBoundaryFile(b.data(), b.size(), constellations.boundaryIndex, constellations.boundaries, nullptr) &&
             ParsePatternFile(p.data(), p.size(), constellations.patternIndex, constellations.patterns, nullptr) &&
             ReadMilkyWayFile(m.data(), m.size(), milkyWay.regions, nullptr);
    }
};

void DrawFigures(benchmark::State& state, bool constellations, bool milkyWay)
{
    static Scene scene;
    if (!scene.ok) {
        state.SkipWithError("constellation or Milky Way files not built");
        return;
    }
    const int w = 1920, h = 1080;
    DibSurface surface(4);
    surface.Create(w, h);
    SkyViewState view = FullSkyView(w, h);
    int16_t switches[kConstellationTotal];
    for (int16_t& s : switches)
        s = 1;
    const int16_t options[4] = {1, 1, 11, 0};
    int lines = 0;
    RasterInfo info;
    // Locked once just to fill info, which every frame reuses; the surface must therefore not be
    // created again inside the loop.
    surface.Lock(0, info);
    surface.Unlock();
    for (auto _ : state) {
        // Getting and releasing the device context is part of each timed frame. The surface isn't
        // cleared in between, so frames draw over each other.
        HDC hdc = surface.GetDC();
        CDC* dc = CDC::FromHandle(hdc);
        // The Milky Way goes first so that the constellation lines lie on top of it.
        if (milkyWay)
            DrawMilkyWayRegions(scene.milkyWay, view, hdc, false);
        if (constellations) {
            ConstellationDrawRequest r;
            r.view = &view;
            r.dc = dc;
            r.raster = &info;
            r.switches = switches;
            r.options = options;
            r.yearsSinceJ2000 = 26;
            lines = DrawConstellationCatalogue(scene.constellations, r).lines;
        }
        surface.ReleaseDC(hdc);
        benchmark::ClobberMemory();
    }
    // Holds the last frame's count, and stays 0 when constellations are off.
    state.counters["lines"] = lines;
}

void BM_FiguresFullSkyConstellations(benchmark::State& state) { DrawFigures(state, true, false); }
BENCHMARK(BM_FiguresFullSkyConstellations)->Unit(benchmark::kMillisecond);

void BM_FiguresFullSkyMilkyWay(benchmark::State& state) { DrawFigures(state, false, true); }
BENCHMARK(BM_FiguresFullSkyMilkyWay)->Unit(benchmark::kMillisecond);

void BM_FiguresFullSkyAll(benchmark::State& state) { DrawFigures(state, true, true); }
BENCHMARK(BM_FiguresFullSkyAll)->Unit(benchmark::kMillisecond);

}  // namespace

// Speed of an empty sky frame at full HD: the sky clear, the visible zones, the
// label grid reset and the blit of the 5-6-5 surface to its window.
#include "framework/dibsurface.h"
#include "platform/afx.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int kW = 1920, kH = 1080;

class BenchWindow : public CWnd {};

struct Fixture {
    BenchWindow window;
    DibSurface surface{7};
    T_Sky sky;
    SkyItemArray items;
    DisplaySettings settings{};
    SkyViewState view{};
    bool ok = false;

    Fixture()
    {
        // The empty frame needs no catalogue: a missing data file must not stop the run
        // with a message box.
        NXSetMessageBoxTestHook([](LPCSTR, LPCSTR, UINT) { return IDOK; });
        LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH));
        if (!window.CreateEx(0, cls, "sky", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr))
            return;
        if (!surface.Create(kW, kH))
            return;
        sky.Init();
        sky.SetHitList(&items);
        std::memset(&settings, 0, sizeof settings);
        settings.m_limitingMagnitude = 6.0f;
        const Matrix3 id = Matrix3Identity();
        std::memcpy(view.m_viewMatrix, &id, sizeof id);
        view.m_fieldOfView = view.m_windowFieldOfView = kDefaultFieldOfView;
        view.m_screenSize[0] = kW;
        view.m_screenSize[1] = kH;
        ok = true;
    }
};

void BM_EmptyFrame(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static Fixture f;
    if (!f.ok) {
        state.SkipWithError("no window or surface");
        return;
    }
    for (auto _ : state) {
        f.sky.DrawFrame(&f.surface, &f.view, &f.settings);
        f.surface.Blit(f.window.m_hWnd);
    }
    state.counters["format"] = f.surface.GetPixelFormat();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_FrameWithoutBlit(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static Fixture f;
    if (!f.ok) {
        state.SkipWithError("no window or surface");
        return;
    }
    for (auto _ : state)
        f.sky.DrawFrame(&f.surface, &f.view, &f.settings);
}
BENCHMARK(BM_FrameWithoutBlit)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// What the conversion of the blit costs when done a row at a time: 5-6-5 pixels to
// 32-bit window pixels.
void BM_Convert565To32(benchmark::State& state)
{
    std::vector<uint16_t> src(size_t(kW) * kH, 0x1234);
    std::vector<uint32_t> dst(size_t(kW) * kH);
    for (auto _ : state) {
        const uint16_t* s = src.data();
        uint32_t* d = dst.data();
        for (size_t i = 0, n = src.size(); i < n; ++i) {
            const uint32_t p = s[i];
            const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
            d[i] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Convert565To32)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// The same through a table of the 65,536 colours.
void BM_Convert565To32Table(benchmark::State& state)
{
    std::vector<uint32_t> table(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        table[p] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    std::vector<uint16_t> src(size_t(kW) * kH, 0x1234);
    std::vector<uint32_t> dst(size_t(kW) * kH);
    for (auto _ : state) {
        const uint16_t* s = src.data();
        uint32_t* d = dst.data();
        for (size_t i = 0, n = src.size(); i < n; ++i)
            d[i] = table[s[i]];
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Convert565To32Table)->Unit(benchmark::kMillisecond);
}  // namespace

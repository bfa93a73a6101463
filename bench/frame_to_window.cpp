// The frame's way to the screen: a drawn 1920 x 1080 sky surface (5-6-5) copied into
// the view's window and the window painted and flushed to the display, as after every
// frame. Runs on the display in DISPLAY (offscreen without one).
// Budget (one core): 1.3 ms a frame (the pixels alone need 0.4-1.3 ms).
#include "framework/dibsurface.h"
#include "platform/afxwin.h"
#include "platform/winuser.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kW = 1920, kH = 1080;

void BM_FrameToWindow(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWinApp app("bench");
    CWnd* main = new CFrameWnd;
    if (!static_cast<CFrameWnd*>(main)->Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, kW, kH))) {
        state.SkipWithError("no window");
        return;
    }
    app.m_pMainWnd = main;
    main->ShowWindow(SW_SHOW);
    NXPumpMessages(200);
    DibSurface surface(7);
    RasterInfo raster;
    if (!surface.Create(kW, kH) || !surface.Lock(0, raster)) {
        state.SkipWithError("no surface");
        return;
    }
    // A sky-like frame: dark with scattered light pixels.
    for (int y = 0; y < raster.height; ++y) {
        uint8_t* row = raster.pixels + ptrdiff_t(y) * raster.pitch;
        for (int x = 0; x < raster.width; ++x) {
            const uint16_t v = ((x * 7 + y * 13) % 97) == 0 ? 0xFFFF : uint16_t(0x0841 * ((x + y) & 3));
            std::memcpy(row + 2 * x, &v, 2);
        }
    }
    surface.Unlock();
    for (auto _ : state) {
        surface.Blit(main->GetSafeHwnd());
        NXPumpMessages(0);  // the paint and the flush
    }
    main->DestroyWindow();
    app.m_pMainWnd = nullptr;
}
// The conversion runs on helper threads: CPU time is the whole process's.
BENCHMARK(BM_FrameToWindow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

// Speed of the sky's raster primitives on a full-HD 5-6-5 surface.
#include "framework/line.h"
#include "framework/constants.h"
#include "framework/sprite.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kW = 1920, kH = 1080;

// A star set like the program's: 19 Gaussian discs in a 15 x 15 box, frame 0
// the largest.
std::vector<uint8_t> StarFile()
{
    std::vector<uint8_t> f = {19, 0xFF, 0xF9, 0xFF, 0xF9, 0x00, 0x08, 0x00, 0x08};
    f.resize(9 + 8 * 19, 0);
    auto word = [&](uint32_t op, uint32_t n) {
        uint32_t w = (op << 24) | n;
        for (int s = 24; s >= 0; s -= 8)
            f.push_back(uint8_t(w >> s));
    };
    for (int k = 0; k < 19; ++k) {
        uint32_t off = uint32_t(f.size());
        for (int i = 0; i < 4; ++i)
            f[9 + 8 * k + i] = uint8_t(off >> (24 - 8 * i));
        double s = (18 - k) / 18.0, sigma = 0.45 + 2.35 * std::pow(s, 1.2);
        double peak = 96 + 159 * std::min(1.0, s * 2.5);
        for (int y = -7; y <= 7; ++y) {
            size_t rowWord = f.size();
            word(1, 0);
            std::vector<uint8_t> row;
            for (int x = -7; x <= 7; ++x) {
                int v = int(peak * std::exp(-(x * x + y * y) / (2 * sigma * sigma)) + 0.5);
                row.push_back(uint8_t(v >= 24 ? std::min(v, 255) : 0));
            }
            int a = 0, b = 15;
            while (a < 15 && !row[a])
                ++a;
            while (b > a && !row[b - 1])
                --b;
            if (a < b) {
                if (a)
                    word(3, uint32_t(a));
                word(2, uint32_t(b - a));
                f.insert(f.end(), row.begin() + a, row.begin() + b);
                while ((f.size() - rowWord) % 4)
                    f.push_back(0);
            }
            uint32_t n = uint32_t(f.size() - rowWord - 4);
            for (int i = 0; i < 4; ++i)
                f[rowWord + i] = uint8_t(((1u << 24) | n) >> (24 - 8 * i));
        }
        word(0, 0);
    }
    return f;
}

void BM_StarSprites(benchmark::State& state)
{
    RasterBuffer r(kW, kH, PixelFormat::Rgb565);
    auto file = StarFile();
    SpriteSet set;
    set.Parse(file.data(), file.size());
    std::vector<uint16_t> ramp(256);
    for (int v = 0; v < 256; ++v)
        ramp[v] = uint16_t(((v & 0xF8) << 8) | ((v & 0xFC) << 3) | (v >> 3));
    // 10,000 stars at random places (some across the edges), frames spread
    // evenly over the magnitude steps 0-17.
    std::srand(1);
    std::vector<int> xs(10000), ys(10000), fs(10000);
    for (int i = 0; i < 10000; ++i) {
        xs[i] = std::rand() % (kW + 10) - 5;
        ys[i] = std::rand() % (kH + 10) - 5;
        fs[i] = i % 18;
    }
    SetSpriteRaster(r.Info());
    SpriteDescriptor d;
    d.ramps = ramp.data();
    d.sizeMode = 2;
    for (auto _ : state) {
        // Each frame starts from a cleared sky (not timed here: BM_Clear).
        state.PauseTiming();
        FillRaster(r.Info(), 0);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            d.frame = int16_t(fs[i]);
            set.Draw(xs[i], ys[i], d);
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel("10,000 sprites");
}
BENCHMARK(BM_StarSprites)->Unit(benchmark::kMillisecond);

void BM_Clear(benchmark::State& state)
{
    RasterBuffer r(kW, kH, PixelFormat::Rgb565);
    COLORREF c = RGB(10, 20, 60);
    for (auto _ : state) {
        FillRaster(r.Info(), c);
        c ^= 0x00010000;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Clear)->Unit(benchmark::kMillisecond);

void BM_Lines(benchmark::State& state)
{
    RasterBuffer r(kW, kH, PixelFormat::Rgb565);
    SetLineRaster(r.Info());
    SetLineColour(120, 160, 255);
    // 10,000 lines of 50 pixels in every direction.
    std::srand(2);
    std::vector<int> c(40000);
    for (int i = 0; i < 10000; ++i) {
        double a = (std::rand() % 3600) * kPi / 1800;
        int x = 60 + std::rand() % (kW - 120), y = 60 + std::rand() % (kH - 120);
        int dx = int(std::lround(49 * std::cos(a))), dy = int(std::lround(49 * std::sin(a)));
        if (std::abs(dx) < 49 && std::abs(dy) < 49)
            (std::abs(dx) > std::abs(dy) ? dx : dy) = (std::abs(dx) > std::abs(dy) ? dx : dy) < 0 ? -49 : 49;
        c[4 * i] = x;
        c[4 * i + 1] = y;
        c[4 * i + 2] = x + dx;
        c[4 * i + 3] = y + dy;
    }
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            DrawRasterLine(c[4 * i], c[4 * i + 1], c[4 * i + 2], c[4 * i + 3]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
}  // namespace

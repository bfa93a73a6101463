// Speed of the ephemeris library: positions of all eleven bodies at
// successive times an hour apart, the way the sky view asks for them while
// the clock runs. Time per item is the time of one PlanetEphemeris call.
#include "ephemeris/kosmil32.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PlanetEphemerisHourly(benchmark::State& state)
{
    int32_t day = static_cast<int32_t>(state.range(0));
    double fraction = 0.0;
    double p[3], v[3];
    for (auto _ : state) {
        for (int code = 1; code <= 11; ++code) {
            PlanetEphemeris(day, fraction, code, 2, p, v);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(v);
        }
        fraction += 1.0 / 24.0;
        adjust_JD(&day, &fraction);
    }
    state.SetItemsProcessed(state.iterations() * 11);
    state.counters["us_per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations() * 11), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Starting dates: 2000, 1500 BC, AD 9000.
BENCHMARK(BM_PlanetEphemerisHourly)->Arg(2451545)->Arg(1173000)->Arg(5008000)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

// Pluto alone, an hour apart: its integrated orbit is read from the built-in
// table (and beyond the table, JD 8,000,000, from its Keplerian continuation).
void BM_PlanetEphemerisPluto(benchmark::State& state)
{
    int32_t day = static_cast<int32_t>(state.range(0));
    double fraction = 0.0;
    double p[3], v[3];
    for (auto _ : state) {
        PlanetEphemeris(day, fraction, 9, 2, p, v);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(v);
        fraction += 1.0 / 24.0;
        adjust_JD(&day, &fraction);
    }
    state.counters["us_per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanetEphemerisPluto)->Arg(2451545)->Arg(1173000)->Arg(5008000)->Arg(8000000)->Unit(benchmark::kMicrosecond);

void BM_ReductionMatrix(benchmark::State& state)
{
    int32_t day = 2451545;
    double fraction = 0.0, m[9], eps;
    for (auto _ : state) {
        reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, m, nullptr, &eps, nullptr, nullptr);
        benchmark::DoNotOptimize(m);
        fraction += 1.0 / 24.0;
        adjust_JD(&day, &fraction);
    }
}
BENCHMARK(BM_ReductionMatrix)->Unit(benchmark::kMicrosecond);

}  // namespace

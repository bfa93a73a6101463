// Speed of the Ephemerides dialog's computation: a year of table rows with the event
// search for a planet, the Moon and an asteroid from its elements. The dialog shows
// the first rows while the rest is computed; a year should take well under a second.
#include "reports/ephemerides/ephemtable.h"
#include "framework/codes.h"
#include "sky/smallbody_file.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void BM_EphemerisYear(benchmark::State& state)
{
    int32_t start;
    double fraction;
    dj(&start, &fraction, 2024, 1, 1, 0, 0, 0.0);
    EphemerisSubject s;
    AsteroidDescription d{};
    if (state.range(0) == 2) {
        d.m0 = 1.05f;
        d.size = 2.767f;
        d.i = 0.1849f;
        d.e = 0.0785f;
        d.peri = 1.283f;
        d.node = 1.4011f;
        d.n = float(std::sqrt(GetPlanetGravity(10) / std::pow(2.767, 3)));
        d.epochDay = start;
        d.epochFraction = fraction;
        d.H = 3.34f;
        d.G = 0.12f;
        s.objectType = OBJ_ASTEROID;
        s.source = EphemerisSource::Asteroid;
        s.description = &d;
    } else {
        s.objectType = OBJ_BODY;
        s.objectIndex = state.range(0) == 0 ? 3 : 9;   // Mars, the Moon
        s.source = EphemerisSource::Body;
    }
    EphemerisTable table;
    for (auto _ : state) {
        table.Compute(s, start, fraction, 366);
        benchmark::DoNotOptimize(table.Rows().data());
    }
}
BENCHMARK(BM_EphemerisYear)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

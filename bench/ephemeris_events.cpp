// Speed of the event routines of the ephemeris library: one day of rise and
// set for the Sun, a year of the visibility summary for a planet, the
// eclipse finder's walk over a millennium in steps of 15 days, the
// conjunction search's coordinates and a year of ephemeris table rows.
#include "ephemeris/kosmil32.h"

#include <benchmark/benchmark.h>

namespace {

constexpr double kDeg = 0.017453292519943295;

// One call per day at 48 N. Arg 0: the days 1-28 of January 2025 over and
// over, so that the positions' fits (a month of the Moon's costs about 5 ms
// to build) are built once: the cost of rising itself. Arg 1: successive
// days from 2025 on, each new month building its fits again.
void BM_RisingSun(benchmark::State& state)
{
    const bool walk = state.range(0) == 1;
    RisingInput in{};
    in.observerBody = 3;
    in.objectBody = 11;
    in.year = 2025;
    in.month = 1;
    in.day = 1;
    in.zoneHours = 1.0;
    in.latitude = 48.0 * kDeg;
    in.longitude = 11.0 * kDeg;
    RisingRecord rec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rising(in, nullptr, &rec));
        if (++in.day > 28) {
            in.day = 1;
            if (walk && ++in.month > 12) {
                in.month = 1;
                ++in.year;
            }
        }
    }
}
BENCHMARK(BM_RisingSun)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A year of daily visibility summaries of Jupiter: the time is per year.
void BM_VisibilityYearOfJupiter(benchmark::State& state)
{
    VisibilityRequest rq{};
    rq.observerBody = 3;
    rq.objectNumber = 5;
    rq.latitude = 48.0 * kDeg;
    rq.longitude = 11.0 * kDeg;
    rq.zoneHours = 1.0;
    VisibilityResult res;
    int16_t year = 2025;
    for (auto _ : state) {
        rq.year = year;
        for (int day = 1; day <= 365; ++day) {
            rq.month = 1;
            rq.day = static_cast<int16_t>(day);  // dates past the month's end carry over
            benchmark::DoNotOptimize(visibility(rq, 0, &res));
        }
        ++year;
    }
}
BENCHMARK(BM_VisibilityYearOfJupiter)->Unit(benchmark::kMillisecond);

// The eclipse finder's walk: every 15/365.25 of a year over AD 1000-2000.
void BM_EclipseProbeMillennium(benchmark::State& state)
{
    const int16_t type = static_cast<int16_t>(state.range(0));
    SolarEclipseRecord s;
    LunarEclipseRecord l;
    for (auto _ : state) {
        int found = 0;
        for (double y = 1000.0; y < 2000.0; y += 15.0 / 365.25) found += EclipseCircumstances(type, y, &s, &l);
        benchmark::DoNotOptimize(found);
        state.counters["eclipses"] = found;
    }
}
BENCHMARK(BM_EclipseProbeMillennium)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

namespace {

// Coordinates of all eleven bodies for the conjunction search, an hour
// apart. Arg 0: ecliptic observer vector, 1: in the Earth's frame. Second
// arg 0: the same day over and over (the cost of the routine, the fits
// built), 1: walking on, so that the fits (the Moon's month about 5 ms) are
// built again as the search moves.
void BM_ConjunctionCoords(benchmark::State& state)
{
    const int16_t sel[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    double place[3];
    equator(3, 0.8, 0.2, 0.0, place);
    const double zero[3] = {0, 0, 0};
    const bool earthFrame = state.range(0) == 1, walk = state.range(1) == 1;
    ConjunctionObserver obs;
    ConjunctionCoords coords[11];
    int hour = 0;
    for (auto _ : state) {
        double jd = 2451545.0 + hour / 24.0;
        benchmark::DoNotOptimize(
            GetConjunctionPlanetCoords(3, 0, earthFrame ? 1 : 0, sel, earthFrame ? place : zero, jd, &obs, coords));
        hour = walk ? hour + 1 : (hour + 1) % 24;
    }
}
BENCHMARK(BM_ConjunctionCoords)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One row of the daily ephemeris table of a planet, as the table asks for
// it (the planet and the Earth flagged; the Moon's row comes too): a year of
// successive days, 368 calls.
void BM_PlanetsServerYear(benchmark::State& state)
{
    EphemerisRequest rq{};
    rq.day = 2460676;
    rq.observerBody = 3;
    rq.compute[4] = rq.compute[2] = 1;
    static EphemerisBodyRecord rows[46];
    for (auto _ : state) {
        for (int j = -2; j < 366; ++j) {
            rq.fraction = 0.5 + j;
            benchmark::DoNotOptimize(planets_server(rq, rows));
        }
    }
}
BENCHMARK(BM_PlanetsServerYear)->Unit(benchmark::kMillisecond);

}  // namespace

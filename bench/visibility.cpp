// The visibility report's computation: a year and ten days of rows for a planet and a
// star (three rising calls a day), as the report computes them inside its command.
#include "reports/visibility/visibilitycompute.h"
#include <benchmark/benchmark.h>

namespace {

ReportObjectDescriptor Request(bool star)
{
    ReportObjectDescriptor r;
    r.kind = star ? 1 : 0;
    r.objectType = star ? 2 : 6;
    r.index = star ? 77 : 4;
    r.latitude = 0.87;
    r.longitude = 0.25;
    r.rightAscension = 1.77;
    r.declination = -0.29;
    dj(&r.timeJD, &r.timeFraction, 2025, 1, 1);
    return r;
}

void BM_VisibilityRows(benchmark::State& state)
{
    const ReportObjectDescriptor r = Request(state.range(1) != 0);
    const int n = VisibilityRowCount(int(state.range(0)));
    VisibilityHooks hooks;
    hooks.utcOffsetAt = [](int32_t, double) { return 1.0; };
    std::vector<VisibilityRow> rows;
    for (auto _ : state) {
        ComputeVisibilityRows(r, n, hooks, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Period 0 (368 rows) and 3 (12 rows); a planet and a fixed star.
BENCHMARK(BM_VisibilityRows)->Args({0, 0})->Args({0, 1})->Args({3, 0})->Unit(benchmark::kMillisecond);

}  // namespace

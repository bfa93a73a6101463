// The information windows' lookups: the constellation that holds a direction, over
// 10^5 directions spread evenly on the sphere, from the built boundary file (CATALOGS
// beside the program). Target: under 20 microseconds a point.
#include "framework/constellationfiles.h"
#include "framework/constants.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void BM_ConstellationAt(benchmark::State& state)
{
    std::ifstream in(std::string(NX_BUILD_DIR) + "/CATALOGS/CS_BOUN.DAT", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ConstellationIndex88 index{};
    std::vector<BoundaryRecord> records;
    if (!ParseBoundaryFile(bytes.data(), bytes.size(), index, records, nullptr)) {
        state.SkipWithError("build the data first (nx_data)");
        return;
    }
    // A Fibonacci lattice: 10^5 points of equal area.
    constexpr int kPoints = 100000;
    std::vector<std::pair<double, double>> points(kPoints);
    const double golden = kPiRounded * (3 - std::sqrt(5.0));
    for (int i = 0; i < kPoints; ++i) {
        const double z = 1 - 2 * (i + 0.5) / kPoints;
        points[size_t(i)] = {std::fmod(i * golden, 2 * kPiRounded), std::asin(z)};
    }
    // The plain lookup builds each polygon at every call; the windows use the one
    // built once.
    const bool plain = state.range(0) == 0;
    const ConstellationLookup lookup(index, records);
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [ra, dec] : points)
            found += (plain ? ConstellationAt(index, records, ra, dec) : lookup.At(ra, dec)) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["us_per_point"] = benchmark::Counter(double(state.iterations()) * kPoints / 1e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConstellationAt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

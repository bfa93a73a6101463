// One frame's worth of catalogue directions: rotate a million Q15 unit
// vectors by the packed view matrix and project those in front of the viewer.
#include <benchmark/benchmark.h>
#include "framework/constants.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/fixedproj.h"

namespace {
std::vector<FixedVector3> MakeDirections(size_t n)
{
    // The fixed seed gives both benchmarks the same directions, so their times can be compared.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-1.0, 1.0), lon(0.0, kTwoPi);
    std::vector<FixedVector3> v(n);
    // The uniform number is taken as the sine of the latitude, which spreads the points evenly by
    // area; a uniform latitude would crowd them at the poles. For example, 0.5 gives 30 degrees,
    // and a quarter of the points lie north of that.
    for (auto& d : v) d = FixedFromAngles(lon(rng), std::asin(u(rng)));
    return v;
}

void BM_ProjectMillionFixed(benchmark::State& state)
{
    const auto dirs = MakeDirections(1000000);
    const Matrix3 view = Matrix3FromAngles(1.1, 0.4, 0.2);
    const double fov = 0.6457718232379;
    // The cosine of the cone's half-angle in Q15 units: 0.6458 radians is 37 degrees, giving
    // 26168. Comparing z with it needs no angle for each vector.
    const int32_t limit = int32_t(std::cos(fov) * 32767.0);
    for (auto _ : state) {
        const FixedMatrix3 m = PackFixedMatrix(view);  // once per frame
        int64_t sum = 0;
        int visible = 0;
        for (const FixedVector3& d : dirs) {
            FixedVector3 v = FixedMatrixMulVector(m, d);
            // The cone covers about a tenth of the sphere, so some 100000 of the million go on to
            // be projected.
            if (v.z < limit) continue;
            ProjPoint p = ProjectFixedVector(v, 1200.0, 640, 400, 32767);
            sum += p.x + p.y;
            ++visible;
        }
        // Using the results keeps the compiler from dropping the loop as dead work.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(visible);
    }
    // Counts the directions rejected by the cone test too, so the rate is per direction tested,
    // not per point projected.
    state.SetItemsProcessed(state.iterations() * int64_t(dirs.size()));
}
BENCHMARK(BM_ProjectMillionFixed)->Unit(benchmark::kMillisecond);

// The same million rotated and projected without the view-cone test.
void BM_ProjectMillionFixedAll(benchmark::State& state)
{
    const auto dirs = MakeDirections(1000000);
    const Matrix3 view = Matrix3FromAngles(1.1, 0.4, 0.2);
    for (auto _ : state) {
        const FixedMatrix3 m = PackFixedMatrix(view);
        int64_t sum = 0;
        for (const FixedVector3& d : dirs) {
            FixedVector3 v = FixedMatrixMulVector(m, d);
            // A z of -32767 points straight behind the viewer. With no cone test such a vector
            // would reach the projection, so its z is replaced first.
            if (v.z == -32767) v.z = 1;
            ProjPoint p = ProjectFixedVector(v, 1200.0, 640, 400, 32767);
            sum += p.x + p.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(dirs.size()));
}
BENCHMARK(BM_ProjectMillionFixedAll)->Unit(benchmark::kMillisecond);
}  // namespace

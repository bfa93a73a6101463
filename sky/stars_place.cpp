#include "sky/stars_place.h"
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace star_place {

#if defined(__SSE2__)
namespace {
// Doubles, one star in each lane; every operation works lane by lane and rounds as
// the scalar one does (no fused multiply-add is asked for).
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));

#define V V2
#define M M2
#define N 2
#define NX_LANES_NAME PlaceLanes2
#define NX_LANES_TARGET
#define NX_LANES_SQRT(v) V2(_mm_sqrt_pd(__m128d(v)))
#include "sky/stars_place_lanes.h"
#undef V
#undef M
#undef N
#undef NX_LANES_NAME
#undef NX_LANES_TARGET
#undef NX_LANES_SQRT

#define V V4
#define M M4
#define N 4
#define NX_LANES_NAME PlaceQuadAvx
#define NX_LANES_TARGET __attribute__((target("avx")))
#define NX_LANES_SQRT(v) V4(_mm256_sqrt_pd(__m256d(v)))
#include "sky/stars_place_lanes.h"
#undef V
#undef M
#undef N
#undef NX_LANES_NAME
#undef NX_LANES_TARGET
#undef NX_LANES_SQRT

bool HaveAvx()
{
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}
}  // namespace

void PlacePair(const StarRecord& a, const StarRecord& b, const Frame& f, int x[2], int y[2], bool ok[2],
               Vector3* unit)
{
    const StarRecord* r[2] = {&a, &b};
    PlaceLanes2(r, f, x, y, ok, unit);
}

void PlaceQuad(const StarRecord* const r[4], const Frame& f, int x[4], int y[4], bool ok[4], Vector3* unit)
{
    if (HaveAvx()) {
        PlaceQuadAvx(r, f, x, y, ok, unit);
        return;
    }
    PlacePair(*r[0], *r[1], f, x, y, ok, unit);
    PlacePair(*r[2], *r[3], f, x + 2, y + 2, ok + 2, unit ? unit + 2 : nullptr);
}
#else
void PlacePair(const StarRecord& a, const StarRecord& b, const Frame& f, int x[2], int y[2], bool ok[2],
               Vector3* unit)
{
    ok[0] = PlaceOne(a, f, x[0], y[0]);
    ok[1] = PlaceOne(b, f, x[1], y[1]);
    if (unit) {
        const StarRecord* both[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            unit[i] = PlaceStar(*both[i], f.motionT, f.observer, f.aberration);
            NormalizeStar(unit[i]);
        }
    }
}

void PlaceQuad(const StarRecord* const r[4], const Frame& f, int x[4], int y[4], bool ok[4], Vector3* unit)
{
    PlacePair(*r[0], *r[1], f, x, y, ok, unit);
    PlacePair(*r[2], *r[3], f, x + 2, y + 2, ok + 2, unit ? unit + 2 : nullptr);
}
#endif

}  // namespace star_place

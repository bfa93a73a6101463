#include "sky/stars_place.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace star_place {

void StarColumns::Build(const StarRecord* records, size_t n)
{
    for (std::vector<float>* v : {&x, &y, &z, &mx, &my, &mz, &parallax})
        v->resize(n);
    for (size_t i = 0; i < n; ++i) {
        const StarRecord& r = records[i];
        x[i] = float(r.dir[0] / 32767.0);
        y[i] = float(r.dir[1] / 32767.0);
        z[i] = float(r.dir[2] / 32767.0);
        mx[i] = r.motion[0];
        my[i] = r.motion[1];
        mz[i] = r.motion[2];
        const bool moves = r.motion[0] || r.motion[1] || r.motion[2];
        parallax[i] = moves ? float(r.parallax * kParallaxUnit) : 0.0f;
    }
}

namespace {
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

// Lane-wise square root, in two halves (each processor with vector registers has
// four-lane ones).
inline __attribute__((always_inline)) void Sqrt8(F8& v)
{
    float b[8];
    std::memcpy(b, &v, sizeof b);
#if defined(__SSE2__)
    _mm_storeu_ps(b, _mm_sqrt_ps(_mm_loadu_ps(b)));
    _mm_storeu_ps(b + 4, _mm_sqrt_ps(_mm_loadu_ps(b + 4)));
#else
    for (float& e : b)
        e = std::sqrt(e);
#endif
    std::memcpy(&v, b, sizeof b);
}


inline __attribute__((always_inline)) void PlaceColumns8(const StarColumns& c, const int* index, int n,
                                                        const Frame& f, int* x, int* y, bool* ok, float* offsets)
{
    F8 dx, dy, dz, mx, my, mz, p;
    const int first = index[0];
    if (n == 8 && index[7] == first + 7) {
        std::memcpy(&dx, c.x.data() + first, sizeof dx);
        std::memcpy(&dy, c.y.data() + first, sizeof dy);
        std::memcpy(&dz, c.z.data() + first, sizeof dz);
        std::memcpy(&mx, c.mx.data() + first, sizeof mx);
        std::memcpy(&my, c.my.data() + first, sizeof my);
        std::memcpy(&mz, c.mz.data() + first, sizeof mz);
        std::memcpy(&p, c.parallax.data() + first, sizeof p);
    } else {
        // The lanes past n repeat the last star.
        for (int i = 0; i < 8; ++i) {
            const size_t k = size_t(index[i < n ? i : n - 1]);
            dx[i] = c.x[k];
            dy[i] = c.y[k];
            dz[i] = c.z[k];
            mx[i] = c.mx[k];
            my[i] = c.my[k];
            mz[i] = c.mz[k];
            p[i] = c.parallax[k];
        }
    }
#define all(v) (F8{} + float(v))
    const F8 t = all(f.motionT);
    dx += t * mx;
    dy += t * my;
    dz += t * mz;
    if (const double* P = f.observer) {
        dx -= p * all(P[0]);
        dy -= p * all(P[1]);
        dz -= p * all(P[2]);
    }
    const T_Stars::Aberration& ab = f.aberration;
    if (ab.valid) {
        const F8 vx = all(ab.v.x), vy = all(ab.v.y), vz = all(ab.v.z), g = all(ab.g), one = all(1.0);
        const F8 s = dx * vx + dy * vy + dz * vz;
        const F8 k = s * all(1.0 / (1.0 + ab.g));
        const F8 q = one / (one + s);
        dx = q * (vx + g * dx + vx * k);
        dy = q * (vy + g * dy + vy * k);
        dz = q * (vz + g * dz + vz * k);
    }
    // Unit length; a vector too short to have a direction points along z.
    const F8 len2 = dx * dx + dy * dy + dz * dz;
    const I8 sound = len2 > all(1e-18);
    F8 l = len2;
    Sqrt8(l);
    const F8 inv = all(1.0) / l;
    dx = sound ? dx * inv : all(0.0);
    dy = sound ? dy * inv : all(0.0);
    dz = sound ? dz * inv : all(1.0);
    const Matrix3& m = f.view;
    const SkyViewState& vs = *f.state;
    const F8 rx = all(m.m00) * dx + all(m.m01) * dy + all(m.m02) * dz;
    const F8 ry = all(m.m10) * dx + all(m.m11) * dy + all(m.m12) * dz;
    const F8 rz = all(m.m20) * dx + all(m.m21) * dy + all(m.m22) * dz;
    const I8 inside = rz > all(vs.m_cosFieldOfView);
    const F8 d = all(vs.m_projectionScale * 32767.0) / (all(vs.m_fixedUnit) + all(32767.0) * rz);
    // Far outside the screen (or no number at all, as behind the viewer) stays far
    // outside it, as the whole-number conversion saturates.
    F8 px = d * rx, py = d * ry;
    px = px > all(-1e9) ? px : all(-1e9);
    px = px < all(1e9) ? px : all(1e9);
    py = py > all(-1e9) ? py : all(-1e9);
    py = py < all(1e9) ? py : all(1e9);
    const I8 tx = __builtin_convertvector(px, I8), ty = __builtin_convertvector(py, I8);
    const int32_t cx = vs.m_screenSize[0] / 2, cy = vs.m_screenSize[1] / 2;
    for (int i = 0; i < n; ++i) {
        ok[i] = inside[i] != 0;
        x[i] = FixedClampSat(int64_t(cx) - tx[i]);
        y[i] = FixedClampSat(int64_t(cy) - ty[i]);
    }
    if (offsets)
        for (int i = 0; i < n; ++i) {
            offsets[2 * i] = px[i];
            offsets[2 * i + 1] = py[i];
        }
#undef all
}

// Built for processors with eight-lane registers and for every other.
#if defined(__x86_64__)
__attribute__((target("avx"))) void PlaceColumnsAvx(const StarColumns& c, const int* index, int n, const Frame& f,
                                                    int* x, int* y, bool* ok, float* offsets)
{
    for (int done = 0; done < n; done += 8)
        PlaceColumns8(c, index + done, std::min(n - done, 8), f, x + done, y + done, ok + done,
                      offsets ? offsets + 2 * done : nullptr);
}
#endif
void PlaceColumnsPlain(const StarColumns& c, const int* index, int n, const Frame& f, int* x, int* y, bool* ok, float* offsets)
{
    for (int done = 0; done < n; done += 8)
        PlaceColumns8(c, index + done, std::min(n - done, 8), f, x + done, y + done, ok + done,
                      offsets ? offsets + 2 * done : nullptr);
}
}  // namespace

void PlaceColumns(const StarColumns& c, const int* index, int n, const Frame& f, int* x, int* y, bool* ok,
                  float* offsets)
{
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        PlaceColumnsAvx(c, index, n, f, x, y, ok, offsets);
        return;
    }
#endif
    PlaceColumnsPlain(c, index, n, f, x, y, ok, offsets);
}

}  // namespace star_place

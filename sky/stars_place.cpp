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

}  // namespace
#endif

NXKernel g_placeLanesKernel = NXKernel::Best;

namespace {
NXKernel LanesForm()
{
    static constexpr NXKernel forms[] = {NXKernel::Avx, NXKernel::Sse2};
    return NXPickKernel(g_placeLanesKernel, forms, 2);
}

void PlacePairPlain(const StarRecord& a, const StarRecord& b, const Frame& f, int x[2], int y[2], bool ok[2],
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
}  // namespace

void PlacePair(const StarRecord& a, const StarRecord& b, const Frame& f, int x[2], int y[2], bool ok[2],
               Vector3* unit)
{
#if defined(__SSE2__)
    if (LanesForm() != NXKernel::Plain) {
        const StarRecord* r[2] = {&a, &b};
        PlaceLanes2(r, f, x, y, ok, unit);
        return;
    }
#endif
    PlacePairPlain(a, b, f, x, y, ok, unit);
}

void PlaceQuad(const StarRecord* const r[4], const Frame& f, int x[4], int y[4], bool ok[4], Vector3* unit)
{
#if defined(__SSE2__)
    if (LanesForm() == NXKernel::Avx) {
        PlaceQuadAvx(r, f, x, y, ok, unit);
        return;
    }
#endif
    PlacePair(*r[0], *r[1], f, x, y, ok, unit);
    PlacePair(*r[2], *r[3], f, x + 2, y + 2, ok + 2, unit ? unit + 2 : nullptr);
}

}  // namespace star_place

namespace star_place {

void StarColumns::Build(const StarRecord* records, size_t n)
{
    for (std::vector<int16_t>* v : {&x, &y, &z, &mx, &my, &mz, &parallax})
        v->resize(n);
    for (std::vector<uint8_t>* v : {&flags, &luminosity, &spectral, &magClass})
        v->resize(n);
    for (size_t i = 0; i < n; ++i) {
        const StarRecord& r = records[i];
        x[i] = r.dir[0];
        y[i] = r.dir[1];
        z[i] = r.dir[2];
        mx[i] = r.motion[0];
        my[i] = r.motion[1];
        mz[i] = r.motion[2];
        parallax[i] = r.parallax;
        flags[i] = r.flags;
        luminosity[i] = r.luminosity;
        spectral[i] = r.spectral;
        magClass[i] = r.magClass;
    }
}

namespace {
typedef float F8 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef int16_t S8 __attribute__((vector_size(16)));

// What a frame's placing asks of every star, in every lane, made once a call.
struct Lanes {
    F8 t, P[3];
    bool observer, aberration;
    F8 vx, vy, vz, g, gk;
    F8 m[9];
    F8 cosField, scale, fixedUnit;
    I8 cx, cy, low[2], high[2];
};

#define all(v) (F8{} + float(v))
inline __attribute__((always_inline)) void MakeLanes(const Frame& f, Lanes& L)
{
    L.t = all(f.motionT);
    L.observer = f.observer != nullptr;
    for (int i = 0; i < 3; ++i)
        L.P[i] = all(f.observer ? f.observer[i] : 0.0);
    const T_Stars::Aberration& ab = f.aberration;
    L.aberration = ab.valid;
    L.vx = all(ab.v.x);
    L.vy = all(ab.v.y);
    L.vz = all(ab.v.z);
    L.g = all(ab.g);
    L.gk = all(1.0 / (1.0 + ab.g));
    const double m[9] = {f.view.m00, f.view.m01, f.view.m02, f.view.m10, f.view.m11,
                         f.view.m12, f.view.m20, f.view.m21, f.view.m22};
    for (int i = 0; i < 9; ++i)
        L.m[i] = all(m[i]);
    const SkyViewState& vs = *f.state;
    L.cosField = all(vs.m_cosFieldOfView);
    L.scale = all(vs.m_projectionScale * 32767.0);
    L.fixedUnit = all(vs.m_fixedUnit);
    L.cx = I8{} + int32_t(vs.m_screenSize[0] / 2);
    L.cy = I8{} + int32_t(vs.m_screenSize[1] / 2);
    for (int i = 0; i < 2; ++i) {
        L.low[i] = I8{} + f.screenLow[i];
        L.high[i] = I8{} + f.screenHigh[i];
    }
}

// Eight stars (n of them real; the lanes past n repeat the last).
inline __attribute__((always_inline)) void PlaceColumns8(const StarColumns& c, const int* index, int n,
                                                        const Lanes& L, int* x, int* y, bool* ok, float* offsets)
{
    S8 ix, iy, iz, imx, imy, imz, ip;
    const int first = index[0];
    if (n == 8 && index[7] == first + 7) {
        std::memcpy(&ix, c.x.data() + first, sizeof ix);
        std::memcpy(&iy, c.y.data() + first, sizeof iy);
        std::memcpy(&iz, c.z.data() + first, sizeof iz);
        std::memcpy(&imx, c.mx.data() + first, sizeof imx);
        std::memcpy(&imy, c.my.data() + first, sizeof imy);
        std::memcpy(&imz, c.mz.data() + first, sizeof imz);
        std::memcpy(&ip, c.parallax.data() + first, sizeof ip);
    } else {
        for (int i = 0; i < 8; ++i) {
            const size_t k = size_t(index[i < n ? i : n - 1]);
            ix[i] = c.x[k];
            iy[i] = c.y[k];
            iz[i] = c.z[k];
            imx[i] = c.mx[k];
            imy[i] = c.my[k];
            imz[i] = c.mz[k];
            ip[i] = c.parallax[k];
        }
    }
    // The direction made a unit vector as float(d / 32767.0) would make it: the
    // quotient of two whole numbers below 2^24 rounds to the same float whether it
    // is divided in single precision or in double and then rounded.
    const F8 full = all(32767.0);
    F8 dx = __builtin_convertvector(ix, F8) / full, dy = __builtin_convertvector(iy, F8) / full,
       dz = __builtin_convertvector(iz, F8) / full;
    const I8 jx = __builtin_convertvector(imx, I8), jy = __builtin_convertvector(imy, I8),
             jz = __builtin_convertvector(imz, I8);
    dx += L.t * __builtin_convertvector(jx, F8);
    dy += L.t * __builtin_convertvector(jy, F8);
    dz += L.t * __builtin_convertvector(jz, F8);
    if (L.observer) {
        // Radians (rounded from double as PlaceStar's); none for a star without motion.
        const I8 pi = __builtin_convertvector(ip, I8);
        const D4 lo = __builtin_convertvector(__builtin_shufflevector(pi, pi, 0, 1, 2, 3), D4) * kParallaxUnit;
        const D4 hi = __builtin_convertvector(__builtin_shufflevector(pi, pi, 4, 5, 6, 7), D4) * kParallaxUnit;
        const F4 plo = __builtin_convertvector(lo, F4), phi = __builtin_convertvector(hi, F4);
        F8 p = __builtin_shufflevector(plo, phi, 0, 1, 2, 3, 4, 5, 6, 7);
        p = ((jx | jy | jz) != 0) ? p : all(0.0);
        dx -= p * L.P[0];
        dy -= p * L.P[1];
        dz -= p * L.P[2];
    }
    if (L.aberration) {
        const F8 one = all(1.0);
        const F8 s = dx * L.vx + dy * L.vy + dz * L.vz;
        const F8 k = s * L.gk;
        const F8 q = one / (one + s);
        dx = q * (L.vx + L.g * dx + L.vx * k);
        dy = q * (L.vy + L.g * dy + L.vy * k);
        dz = q * (L.vz + L.g * dz + L.vz * k);
    }
    // Unit length; a vector too short to have a direction points along z.
    const F8 len2 = dx * dx + dy * dy + dz * dz;
    const I8 sound = len2 > all(1e-18);
    // The square root in two four-lane halves (each processor with vector registers
    // has those).
    F8 l;
    {
        F4 lo = __builtin_shufflevector(len2, len2, 0, 1, 2, 3), hi = __builtin_shufflevector(len2, len2, 4, 5, 6, 7);
#if defined(__SSE2__)
        lo = F4(_mm_sqrt_ps(__m128(lo)));
        hi = F4(_mm_sqrt_ps(__m128(hi)));
#else
        for (int i = 0; i < 4; ++i) {
            lo[i] = std::sqrt(lo[i]);
            hi[i] = std::sqrt(hi[i]);
        }
#endif
        l = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const F8 inv = all(1.0) / l;
    dx = sound ? dx * inv : all(0.0);
    dy = sound ? dy * inv : all(0.0);
    dz = sound ? dz * inv : all(1.0);
    const F8 rx = L.m[0] * dx + L.m[1] * dy + L.m[2] * dz;
    const F8 ry = L.m[3] * dx + L.m[4] * dy + L.m[5] * dz;
    const F8 rz = L.m[6] * dx + L.m[7] * dy + L.m[8] * dz;
    const I8 inside = rz > L.cosField;
    const F8 d = L.scale / (L.fixedUnit + full * rz);
    // Far outside the screen (or no number at all, as behind the viewer) stays far
    // outside it, as the whole-number conversion saturates; within a billion pixels
    // the centre less the place never leaves 32 bits.
    F8 px = d * rx, py = d * ry;
    px = px > all(-1e9) ? px : all(-1e9);
    px = px < all(1e9) ? px : all(1e9);
    py = py > all(-1e9) ? py : all(-1e9);
    py = py < all(1e9) ? py : all(1e9);
    const I8 sx = L.cx - __builtin_convertvector(px, I8), sy = L.cy - __builtin_convertvector(py, I8);
    if (n == 8) {
        std::memcpy(x, &sx, sizeof sx);
        std::memcpy(y, &sy, sizeof sy);
    } else {
        for (int i = 0; i < n; ++i) {
            x[i] = sx[i];
            y[i] = sy[i];
        }
    }
    const I8 shown = inside & (sx >= L.low[0]) & (sx <= L.high[0]) & (sy >= L.low[1]) & (sy <= L.high[1]);
    for (int i = 0; i < n; ++i)
        ok[i] = shown[i] != 0;
    if (offsets)
        for (int i = 0; i < n; ++i) {
            offsets[2 * i] = px[i];
            offsets[2 * i + 1] = py[i];
        }
}

inline __attribute__((always_inline)) void PlaceColumnsAll(const StarColumns& c, const int* index, int n,
                                                          const Frame& f, int* x, int* y, bool* ok, float* offsets)
{
    Lanes L;
    MakeLanes(f, L);
    for (int done = 0; done < n; done += 8)
        PlaceColumns8(c, index + done, std::min(n - done, 8), L, x + done, y + done, ok + done,
                            offsets ? offsets + 2 * done : nullptr);
}
#undef all

// Built for processors with eight-lane registers (with and without eight-lane whole
// numbers) and for every other.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void PlaceColumnsAvx2(const StarColumns& c, const int* index, int n,
                                                      const Frame& f, int* x, int* y, bool* ok, float* offsets)
{
    PlaceColumnsAll(c, index, n, f, x, y, ok, offsets);
}
__attribute__((target("avx"))) void PlaceColumnsAvx(const StarColumns& c, const int* index, int n, const Frame& f,
                                                    int* x, int* y, bool* ok, float* offsets)
{
    PlaceColumnsAll(c, index, n, f, x, y, ok, offsets);
}
#endif
void PlaceColumnsPlain(const StarColumns& c, const int* index, int n, const Frame& f, int* x, int* y, bool* ok,
                       float* offsets)
{
    PlaceColumnsAll(c, index, n, f, x, y, ok, offsets);
}
}  // namespace

NXKernel g_placeColumnsKernel = NXKernel::Best;

void PlaceColumns(const StarColumns& c, const int* index, int n, const Frame& f, int* x, int* y, bool* ok,
                  float* offsets)
{
#if defined(__x86_64__)
    static constexpr NXKernel forms[] = {NXKernel::Avx2, NXKernel::Avx};
    switch (NXPickKernel(g_placeColumnsKernel, forms, 2)) {
    case NXKernel::Avx2: PlaceColumnsAvx2(c, index, n, f, x, y, ok, offsets); return;
    case NXKernel::Avx: PlaceColumnsAvx(c, index, n, f, x, y, ok, offsets); return;
    default: break;
    }
#endif
    PlaceColumnsPlain(c, index, n, f, x, y, ok, offsets);
}

}  // namespace star_place

#include "sky/stars_place.h"
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace star_place {

#if defined(__SSE2__)
namespace {
// Two doubles, one star in each lane; every operation works lane by lane and rounds
// as the scalar one does.
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));

inline V2 Both(double v) { return V2{v, v}; }
inline V2 Sqrt(V2 v) { return V2(_mm_sqrt_pd(__m128d(v))); }
}  // namespace

void PlacePair(const StarRecord& a, const StarRecord& b, const Frame& f, int x[2], int y[2], bool ok[2],
               Vector3* unit)
{
    const V2 full = Both(32767.0);
    V2 dx = V2{double(a.dir[0]), double(b.dir[0])} / full;
    V2 dy = V2{double(a.dir[1]), double(b.dir[1])} / full;
    V2 dz = V2{double(a.dir[2]), double(b.dir[2])} / full;
    const bool movesA = a.motion[0] || a.motion[1] || a.motion[2];
    const bool movesB = b.motion[0] || b.motion[1] || b.motion[2];
    if (movesA || movesB) {
        const M2 moves = M2{movesA ? -1LL : 0LL, movesB ? -1LL : 0LL};
        const V2 t = Both(f.motionT);
        const V2 p = V2{double(a.parallax), double(b.parallax)} * Both(kParallaxUnit);
        const V2 mx = V2{double(a.motion[0]), double(b.motion[0])};
        const V2 my = V2{double(a.motion[1]), double(b.motion[1])};
        const V2 mz = V2{double(a.motion[2]), double(b.motion[2])};
        const double* P = f.observer;
        const V2 sx = P ? p * Both(P[0]) : Both(0.0);
        const V2 sy = P ? p * Both(P[1]) : Both(0.0);
        const V2 sz = P ? p * Both(P[2]) : Both(0.0);
        dx = moves ? dx + (t * mx - sx) : dx;
        dy = moves ? dy + (t * my - sy) : dy;
        dz = moves ? dz + (t * mz - sz) : dz;
    }
    const T_Stars::Aberration& ab = f.aberration;
    if (ab.valid) {
        const V2 vx = Both(ab.v.x), vy = Both(ab.v.y), vz = Both(ab.v.z), g = Both(ab.g), one = Both(1.0);
        const V2 t = dx * vx + dy * vy + dz * vz;
        const V2 k = t / (one + g);
        const V2 q = one / (one + t);
        dx = q * (vx + g * dx + vx * k);
        dy = q * (vy + g * dy + vy * k);
        dz = q * (vz + g * dz + vz * k);
    }
    // Unit length; a vector too short to have a direction points along z.
    const V2 len2 = dx * dx + dy * dy + dz * dz;
    const M2 sound = len2 > Both(1e-18);
    const V2 l = Sqrt(len2);
    dx = sound ? dx / l : Both(0.0);
    dy = sound ? dy / l : Both(0.0);
    dz = sound ? dz / l : Both(1.0);
    if (unit) {
        unit[0] = {dx[0], dy[0], dz[0]};
        unit[1] = {dx[1], dy[1], dz[1]};
    }
    const Matrix3& m = f.view;
    const SkyViewState& vs = *f.state;
    const M2 inside = dx * Both(m.m20) + dy * Both(m.m21) + dz * Both(m.m22) > Both(vs.m_cosFieldOfView);
    const V2 rx = Both(m.m00) * dx + Both(m.m01) * dy + Both(m.m02) * dz;
    const V2 ry = Both(m.m10) * dx + Both(m.m11) * dy + Both(m.m12) * dz;
    const V2 rz = Both(m.m20) * dx + Both(m.m21) * dy + Both(m.m22) * dz;
    const V2 d = Both(vs.m_projectionScale) / (Both(double(vs.m_fixedUnit)) + Both(32767.0) * rz);
    const V2 px = Both(32767.0) * d * rx, py = Both(32767.0) * d * ry;
    const int32_t cx = vs.m_screenSize[0] / 2, cy = vs.m_screenSize[1] / 2;
    for (int i = 0; i < 2; ++i) {
        ok[i] = inside[i] != 0;
        x[i] = FixedClampSat(int64_t(cx) - FixedTruncSat(px[i]));
        y[i] = FixedClampSat(int64_t(cy) - FixedTruncSat(py[i]));
    }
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
#endif

}  // namespace star_place

// Placing catalogue stars on the screen: the direction at the displayed time
// (proper motion, parallax, annual aberration), made a unit vector and projected.
// One star at a time, and two at a time in the lanes of a vector register with the
// very same arithmetic, so both give the same pixel.
#pragma once
#include "framework/fixedproj.h"
#include "framework/skyviewstate.h"
#include "platform/cpukernels.h"
#include "sky/stars.h"
#include <cmath>
#include <cstdint>
#include <vector>

namespace star_place {

constexpr double kMotionUnit = 1.0 / 536870912.0;  // 2^-29 per year
constexpr double kParallaxUnit = 4.848136811095e-10;

inline void Aberrate(Vector3& d, const T_Stars::Aberration& a)
{
    if (!a.valid)
        return;
    const Vector3& v = a.v;
    const double t = d.x * v.x + d.y * v.y + d.z * v.z;
    const double k = t / (1.0 + a.g);
    const double f = 1.0 / (1.0 + t);
    d = {f * (v.x + a.g * d.x + v.x * k), f * (v.y + a.g * d.y + v.y * k), f * (v.z + a.g * d.z + v.z * k)};
}

// The star's direction at the displayed time: its catalogue direction moved by its
// proper motion (t: years times the motion unit) and parallax (P: the observer's
// heliocentric position, or none), then aberrated.
inline Vector3 PlaceStar(const StarRecord& r, double t, const double* P, const T_Stars::Aberration& a)
{
    Vector3 d = {r.dir[0] / 32767.0, r.dir[1] / 32767.0, r.dir[2] / 32767.0};
    if (r.motion[0] || r.motion[1] || r.motion[2]) {
        const double p = r.parallax * kParallaxUnit;
        d.x += t * r.motion[0] - (P ? p * P[0] : 0.0);
        d.y += t * r.motion[1] - (P ? p * P[1] : 0.0);
        d.z += t * r.motion[2] - (P ? p * P[2] : 0.0);
    }
    Aberrate(d, a);
    return d;
}

// The screen pixel of a direction (J2000) in the current view; false outside the cone.
// (Written out here, the same arithmetic as the framework's vector functions: they run
// once for every star of a frame.)
inline void NormalizeStar(Vector3& a)
{
    const double q = a.x * a.x + a.y * a.y + a.z * a.z;
    if (!(q > 1e-18)) {
        a = {0.0, 0.0, 1.0};
        return;
    }
    const double l = std::sqrt(q);
    a = {a.x / l, a.y / l, a.z / l};
}

inline bool ProjectStar(Vector3 d, const Matrix3& view, const SkyViewState& vs, int& x, int& y)
{
    if (!(d.x * view.m20 + d.y * view.m21 + d.z * view.m22 > vs.m_cosFieldOfView))
        return false;
    const Vector3 r = {view.m00 * d.x + view.m01 * d.y + view.m02 * d.z, view.m10 * d.x + view.m11 * d.y + view.m12 * d.z,
                       view.m20 * d.x + view.m21 * d.y + view.m22 * d.z};
    const ProjPoint p = ProjectVector(r.x, r.y, r.z, vs.m_projectionScale, vs.m_screenSize[0] / 2,
                                      vs.m_screenSize[1] / 2, vs.m_fixedUnit);
    x = p.x;
    y = p.y;
    return true;
}

// What placing a star needs of the frame.
struct Frame {
    double motionT = 0.0;             // years since J2000 times the motion unit
    const double* observer = nullptr;  // heliocentric position in AU, or none
    T_Stars::Aberration aberration;
    Matrix3 view{};
    const SkyViewState* state = nullptr;
    // The pixels placing from columns takes (ok is false outside), each bound included.
    int32_t screenLow[2] = {INT32_MIN, INT32_MIN}, screenHigh[2] = {INT32_MAX, INT32_MAX};
};

// One star: its unit direction and pixel; false outside the view's cone.
inline bool PlaceOne(const StarRecord& r, const Frame& f, int& x, int& y)
{
    Vector3 d = PlaceStar(r, f.motionT, f.observer, f.aberration);
    NormalizeStar(d);
    return ProjectStar(d, f.view, *f.state, x, y);
}

// The form placing two and four stars at once takes: Avx (four stars in the lanes of one
// register), Sse2 (two), or Plain (one star after the other); Best (the default) is the
// fastest this processor runs. Every form gives the same pixels.
extern NXKernel g_placeLanesKernel;

// Two stars at once: ok[i] tells whether star i lies inside the cone, and then
// (x[i], y[i]) is the pixel PlaceOne gives; unit (when given) receives both unit
// directions.
void PlacePair(const StarRecord& a, const StarRecord& b, const Frame& f, int x[2], int y[2], bool ok[2],
               Vector3* unit = nullptr);
// Four stars at once the same way (in four lanes where the processor has them).
void PlaceQuad(const StarRecord* const r[4], const Frame& f, int x[4], int y[4], bool ok[4], Vector3* unit = nullptr);

// Placing in single precision, for the many faint stars of the deep files: what it
// needs of a run of records, field by field in arrays of their own (made once when the
// records are read and kept beside them), so that eight stars fill the lanes of a
// register from whole loads. The arithmetic is PlaceOne's in floats: a star lands
// within a tenth of a pixel of PlaceOne's place (so its pixel may differ by one where
// that place lies that close to a pixel's edge), at screen scales up to
// kFloatScaleLimit pixels a radian; the tests hold it to that.
// The columns keep the records' own fields (18 bytes a star against the record's 42,
// so that a frame over the faint stars reads little more than it uses): what placing
// needs and what the filter and the sprite ask.
struct StarColumns {
    std::vector<int16_t> x, y, z;     // catalogue direction x 32767
    std::vector<int16_t> mx, my, mz;  // motion per year in units of the motion unit
    std::vector<int16_t> parallax;    // in units of kParallaxUnit
    std::vector<uint8_t> flags, luminosity, spectral, magClass;
    void Build(const StarRecord* records, size_t n);
    size_t Size() const { return x.size(); }
};
constexpr double kFloatScaleLimit = 20000.0;
// Whether a frame may place in floats.
inline bool FloatPlacementFits(const Frame& f)
{
    return f.state && f.state->m_projectionScale <= kFloatScaleLimit;
}
// Stars from columns, entries index[0..n-1] (each below c.Size()): ok, x and y as
// PlaceOne's, within the bound above, and ok also false for a pixel outside the frame's
// screen bounds. offsets (when given, 2n values) receives each
// star's place right and up of the screen's centre before it is cut to whole pixels.
void PlaceColumns(const StarColumns& c, const int* index, int n, const Frame& f, int* x, int* y, bool* ok,
                  float* offsets = nullptr);
// The form placing from columns takes: Avx2 or Avx (eight stars in the lanes of one
// register, with and without eight-lane whole numbers) or Plain (the processor's base
// instructions); Best (the default) is the fastest this processor runs.
extern NXKernel g_placeColumnsKernel;

}  // namespace star_place

// The view of the planets tests: from the Earth's centre at a given time and direction.
#pragma once
#include "ephemeris/kosmil32.h"
#include "framework/fixedproj.h"
#include "sky/sky.h"

#include <cmath>
#include <cstring>

// A view from the Earth's centre looking along `dir` (equatorial J2000).
inline SkyViewState ViewAt(int32_t jd, double fraction, const double dir[3], double fov, int w, int h)
{
    SkyViewState v{};
    v.m_jd = jd;
    v.m_dayFraction = fraction;
    double sun[3], sv[3];
    PlanetEphemeris(jd, fraction, 11, 2, sun, sv);
    for (int k = 0; k < 3; ++k)
        v.m_observerState[k] = -sun[k];
    v.m_ownerRef[0] = 6;
    v.m_ownerRef[1] = 2;
    Vector3 z = Vector3Normalize({dir[0], dir[1], dir[2]});
    Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    Vector3 y = Vector3Cross(z, x);
    const Matrix3 m = Matrix3Make(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
    std::memcpy(v.m_viewMatrix, &m, sizeof m);
    std::memcpy(v.m_directionMatrix, &m, sizeof m);
    const Matrix3 id = Matrix3Identity();
    std::memcpy(v.m_reductionMatrix, &id, sizeof id);
    v.m_fieldOfView = v.m_windowFieldOfView = fov;
    v.m_cosFieldOfView = std::cos(fov);
    v.m_fixedUnit = 32767;
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    v.m_halfDiagonal = v.m_halfScreenDiagonal = std::hypot(w, h) / 2.0;
    v.m_projectionScale = v.m_halfDiagonal / std::tan(fov / 2.0);
    v.m_pickRadius = 8;
    return v;
}

// Pixels per arc second at the middle of the view, from the view's own projection of a
// direction 10" from its axis; not a number when that direction cannot be projected.
inline double PixelsPerArcsec(const SkyViewState& v)
{
    const Matrix3 V = Matrix3FromArray(&v.m_viewMatrix[0][0]);
    const Vector3 axis{V.m20, V.m21, V.m22}, side{V.m00, V.m01, V.m02};
    const double a = 10 / 206264.80624709636;   // 10" in radians
    Vector3 d{std::cos(a) * axis.x + std::sin(a) * side.x, std::cos(a) * axis.y + std::sin(a) * side.y,
              std::cos(a) * axis.z + std::sin(a) * side.z};
    ProjPointD p{0, 0};
    if (!ProjectDirection(d, V, v, p))
        return std::nan("");
    return std::hypot(p.x - v.m_screenSize[0] / 2.0, p.y - v.m_screenSize[1] / 2.0) / 10;
}

// A view of the sky for tests and benchmarks that draw a layer without the program: a
// view state of w x h pixels towards (ra, dec) with north up and the given field across
// the screen diagonal, and sprite sets read from the data tree.
#pragma once
#include "framework/skyviewstate.h"
#include "framework/sprite.h"
#include "framework/vecmath.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace skyview {

// Wider fields are projected as this one (170 degrees), so that the whole hemisphere in
// front of the viewer maps onto a finite screen.
constexpr double kWidestField = 2.9670597283903604;

inline SkyViewState ViewTowards(double ra, double dec, double fieldRadians, int w, int h)
{
    SkyViewState v{};
    const Vector3 z = VectorFromAngles(ra, dec);
    const Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    const Vector3 y = Vector3Cross(z, x);
    const double m[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
    std::memcpy(v.m_viewMatrix, m, sizeof m);
    std::memcpy(v.m_directionMatrix, m, sizeof m);
    v.m_jd = 2451545;
    v.m_fieldOfView = fieldRadians;
    v.m_cosFieldOfView = std::cos(fieldRadians);
    v.m_fixedUnit = 32767;
    v.m_halfScreenDiagonal = std::sqrt(double(w) * w + double(h) * h) / 2;
    v.m_projectionScale = v.m_halfScreenDiagonal / std::tan(std::min(fieldRadians, kWidestField) / 2);
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    return v;
}

// A sprite file of the data tree (MEDIA/SKYOBJCT/ICONS under buildFolder); null when
// missing or refused.
inline std::unique_ptr<SpriteSet> LoadIcons(const std::string& buildFolder, const char* file)
{
    std::ifstream in(buildFolder + "/MEDIA/SKYOBJCT/ICONS/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto set = std::make_unique<SpriteSet>();
    if (bytes.empty() || !set->Parse(bytes.data(), bytes.size()))
        return nullptr;
    return set;
}

}  // namespace skyview

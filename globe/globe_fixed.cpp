/*
 * Composes rotations in doubles, turns them into 4.12 integer transforms and applies these to
 * integer vectors for rotation, face normals and light. A work matrix is built up by products,
 * LoadTopFromWork floors it into the top entry of a stack, and RotateByTop applies such an entry
 * to a vector. NormaliseFixed brings edges and normals to a length of about 4096, the scale that
 * VertexIntensity divides out before it asks the light ramp.
 */
#include "globe/globe_fixed.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void LogOnce(bool& said, const char* text)
{
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "nimbolux: %s\n", text);
}

void Multiply(const double a[9], const double b[9], double out[9])
{
    // The product is built in r because callers pass w as both a factor and the result; writing
    // straight to out would spoil elements still to be read.
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(out, r, sizeof r);
}

}  // namespace

void NormaliseFixed(int32_t v[3])
{
    const int64_t sq = int64_t(v[0]) * v[0] + int64_t(v[1]) * v[1] + int64_t(v[2]) * v[2];
    const int64_t len = int64_t(std::sqrt(double(sq)));
    if (len <= 0)
        return;
    // The division truncates towards zero, so the result can be slightly short: (3, 4, 0) has
    // length 5 and becomes (2457, 3276, 0).
    for (int k = 0; k < 3; ++k)
        v[k] = int32_t(int64_t(v[k]) * kFixedOne / len);
}

void GlobeMatrixStack::Reset()
{
    m_depth = 0;
    m_slots[0] = kIdentityTransform;
}

bool GlobeMatrixStack::Push()
{
    static bool said = false;
    if (m_depth + 1 >= kEntries) {
        LogOnce(said, "Matrix stack overflow");
        return false;
    }
    m_slots[m_depth + 1] = m_slots[m_depth];
    ++m_depth;
    return true;
}

bool GlobeMatrixStack::Pop()
{
    static bool said = false;
    if (m_depth <= 0) {
        LogOnce(said, "Matrix stack underflow");
        return false;
    }
    --m_depth;
    return true;
}

void GlobeWorkMatrix::Reset()
{
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(w, id, sizeof w);
}

void GlobeWorkMatrix::Scale(double s)
{
    for (double& v : w)
        v *= s;
}

void GlobeWorkMatrix::Prepend(const double view[9]) { Multiply(view, w, w); }

void GlobeWorkMatrix::AppendRotationX(double a)
{
    if (a == 0.0)
        return;
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    Multiply(w, r, w);
}

void GlobeWorkMatrix::PrependRotationZ(double a)
{
    if (a == 0.0)
        return;
    const double c = std::cos(a), s = std::sin(a);
    const double r[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    Multiply(r, w, w);
}

void LoadTopFromWork(const GlobeWorkMatrix& work, GlobeTransform& top)
{
    // Floor, not a plain cast: an entry of -0.0001 becomes -1, where a cast would give 0.
    for (int i = 0; i < 9; ++i)
        top.m[i] = int32_t(std::floor(work.w[i] * 4096.0));
    top.tx = top.ty = top.tz = 0;
}

void SunDirectionToFixed(const double unit[3], int32_t out[3])
{
    int32_t v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = int32_t(unit[k] * 8192.0);
    const int64_t sq = int64_t(v[0]) * v[0] + int64_t(v[1]) * v[1] + int64_t(v[2]) * v[2];
    const int64_t m = int64_t(std::sqrt(double(sq)));
    for (int k = 0; k < 3; ++k)
        out[k] = m >= 1 ? int32_t(int64_t(v[k]) * kFixedOne / m) : v[k];
}

int16_t LightIntensity(double g)
{
    double v;
    // The pieces join without a step: at g = -0.125 the first gives 0.875 x 1152 + 64 = 1072,
    // where the next begins. The slope between -0.125 and 0.125 is seven times the slope outside.
    if (g <= -0.125)
        v = (g + 1.0) * 1152.0 + 64.0;
    else if (g <= -0.025)
        v = (g + 0.125) * 8064.0 + 1072.0;
    else if (g <= 0.0)
        v = (g + 0.025) * 8064.0 + 1878.4;
    else if (g <= 0.025)
        v = g * 8064.0 + 2080.0;
    else if (g <= 0.125)
        v = (g - 0.025) * 8064.0 + 2281.6;
    else
        v = (g - 0.125) * 1152.0 + 3088.0;
    // Cosines a little outside [-1, 1] from rounding stay within 64..4096.
    if (v < 64.0)
        v = 64.0;
    if (v > 4096.0)
        v = 4096.0;
    return int16_t(v + 0.5);
}

int16_t VertexIntensity(const int32_t n[3], const int32_t sun[3])
{
    // Both vectors carry a factor of 4096, hence the division by 4096 x 4096. Each product is
    // formed in 32 bits before the cast, so components must stay near the 4.12 unit range.
    const double g = (double(n[0] * sun[0]) + double(n[1] * sun[1]) + double(n[2] * sun[2])) / 16777216.0;
    return LightIntensity(g);
}

int FaceNormal(const int32_t a[3], const int32_t b[3], const int32_t c[3], int32_t out[3])
{
    int32_t e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = c[k] - a[k];
        e2[k] = b[k] - a[k];
    }
    NormaliseFixed(e1);
    NormaliseFixed(e2);
    // The cross product's length follows the sine of the angle between the edges, so it is
    // normalised again below.
    out[0] = int32_t((int64_t(e1[1]) * e2[2] - int64_t(e1[2]) * e2[1]) >> 12);
    out[1] = int32_t((int64_t(e1[2]) * e2[0] - int64_t(e1[0]) * e2[2]) >> 12);
    out[2] = int32_t((int64_t(e1[0]) * e2[1] - int64_t(e1[1]) * e2[0]) >> 12);
    if (out[0] == 0 && out[1] == 0 && out[2] == 0)
        return 0;
    NormaliseFixed(out);
    return 1;
}

void RotateByTop(const GlobeTransform& t, const int32_t v[3], int32_t out[3])
{
    // Copied first, so out may be the same array as v.
    const int32_t x = v[0], y = v[1], z = v[2];
    out[0] = int32_t((int64_t(x) * t.m[0] + int64_t(y) * t.m[3] + int64_t(z) * t.m[6]) >> 12);
    out[1] = int32_t((int64_t(x) * t.m[1] + int64_t(y) * t.m[4] + int64_t(z) * t.m[7]) >> 12);
    out[2] = int32_t((int64_t(x) * t.m[2] + int64_t(y) * t.m[5] + int64_t(z) * t.m[8]) >> 12);
}

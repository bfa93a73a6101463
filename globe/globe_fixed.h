// Fixed-point arithmetic of the globe renderer: transforms with 12 fractional bits
// (4096 = 1.0) on a stack of ten entries, the work matrix they are built from, the
// integer Sun direction, the light ramp of a surface normal and face normals.
#pragma once
#include <cstdint>

constexpr int32_t kFixedOne = 4096;  // 1.0 in 4.12 fixed point

// One transform: a row-major 3 x 3 matrix in 4.12 (scale included, so entries may
// exceed 4096) and a translation in model units x 4096.
struct GlobeTransform {
    int32_t m[9];
    int32_t tx, ty, tz;
};

constexpr GlobeTransform kIdentityTransform = {{kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFixedOne}, 0, 0, 0};

// The transform stack: ten entries over the identity. Misuse (a push past the tenth
// entry, a pop at depth 0) is logged once per kind and refused: the stack never reads
// or writes outside its entries and stays usable.
class GlobeMatrixStack {
public:
    static constexpr int kEntries = 10;
    GlobeMatrixStack() { Reset(); }
    // Depth 0, the top entry the identity.
    void Reset();
    // A copy of the top goes on top; false (logged "Matrix stack overflow") when all ten
    // entries are in use.
    bool Push();
    // Back to the entry below; false (logged "Matrix stack underflow") at depth 0.
    bool Pop();
    GlobeTransform& Top() { return m_slots[m_depth]; }
    const GlobeTransform& Top() const { return m_slots[m_depth]; }
    int Depth() const { return m_depth; }

private:
    GlobeTransform m_slots[kEntries];
    int m_depth = 0;
};

// Work matrices (row-major doubles); a row vector p is transformed as p x W.
struct GlobeWorkMatrix {
    double w[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    void Reset();
    void Scale(double s);
    // W := view x W.
    void Prepend(const double view[9]);
    // W := W x Rx(a); nothing for a of exactly 0.
    void AppendRotationX(double a);
    // W := Rz(a) x W; nothing for a of exactly 0.
    void PrependRotationZ(double a);
};

// top.m[i] := floor(W[i] x 4096); translation 0.
void LoadTopFromWork(const GlobeWorkMatrix& work, GlobeTransform& top);

// The integer copy of a Sun direction: each component x 8192 truncated, then scaled to
// a length of about 4096 by the truncated integer length (kept as it is when that
// length is below 1).
void SunDirectionToFixed(const double unit[3], int32_t out[3]);

// Light intensity of a surface whose normal makes cosine g with the Sun direction:
// 64 facing away, 2080 at right angles, 4096 facing the Sun, steep across the
// terminator (1072 at g = -0.125, 3088 at g = 0.125).
int16_t LightIntensity(double g);
// The same from a 4.12 normal and a 4.12 Sun direction.
int16_t VertexIntensity(const int32_t normal[3], const int32_t sun[3]);

// Normalises a vector to 4.12 by its truncated integer length; unchanged when that is 0.
void NormaliseFixed(int32_t v[3]);

// Unit normal (4.12) of the triangle a, b, c from the edges c - a and b - a; 0 and a
// zero normal when the triangle is degenerate.
int FaceNormal(const int32_t a[3], const int32_t b[3], const int32_t c[3], int32_t out[3]);

// out = (v x top.m) >> 12 per component, translation not applied.
void RotateByTop(const GlobeTransform& top, const int32_t v[3], int32_t out[3]);

#include "model3d/model_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NX_MODEL_AVX2 1
#endif

namespace {

// The smallest whole number not below v (|v| well inside the int range).
inline int Ceil(double v)
{
    const int c = int(v);
    return c + (v > c ? 1 : 0);
}

// One row of a triangle: `n` pixels from column `first`, the texel coordinates (16.16) of
// the first and their steps, the brightness (16.16) and its step.
struct Span {
    int row = 0, first = 0, n = 0;
    int32_t u = 0, v = 0, du = 0, dv = 0;
    int32_t a = 0, da = 0;
};

// A quantity that follows a plane across the triangle, in 16.16 at the span's first
// pixel and per pixel, kept within 0..max at both ends of the span, so that every pixel
// between stays within it (the step is truncated towards zero).
inline void Follow(double start, double step, int n, double max, int32_t fullStep, int32_t& value, int32_t& perPixel)
{
    const double end = start + step * (n - 1);
    perPixel = fullStep;
    if (start >= 0.0 && start <= max && end >= 0.0 && end <= max) {
        value = int32_t(start);
    } else {
        const double a = std::clamp(start, 0.0, max), b = std::clamp(end, 0.0, max);
        value = int32_t(a);
        perPixel = n > 1 ? int32_t((b - a) / (n - 1)) : 0;
    }
    // Truncated steps never carry the last pixel past the clamped end.
    if (perPixel > 0 && int64_t(value) + int64_t(perPixel) * (n - 1) > int64_t(max))
        perPixel = n > 1 ? int32_t((max - value) / (n - 1)) : 0;
    if (perPixel < 0 && int64_t(value) + int64_t(perPixel) * (n - 1) < 0)
        perPixel = n > 1 ? -int32_t(value / (n - 1)) : 0;
}

// Walks the triangle's rows and hands each non-empty span to `fill`. Texel coordinates
// (and the brightness when lit) follow planes in screen space through the corners.
template <typename Fill>
void WalkTriangle(const Model3DTarget& t, int tw, int th, const double x[3], const double y[3], const double u[3],
                  const double v[3], const double* light, Fill&& fill)
{
    const double ax = x[1] - x[0], ay = y[1] - y[0], bx = x[2] - x[0], by = y[2] - y[0];
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-12)
        return;
    auto plane = [&](const double* f, double& dfdx, double& dfdy) {
        dfdx = ((f[1] - f[0]) * by - (f[2] - f[0]) * ay) / det;
        dfdy = ((f[2] - f[0]) * ax - (f[1] - f[0]) * bx) / det;
    };
    double dudx, dudy, dvdx, dvdy, dldx = 0, dldy = 0;
    plane(u, dudx, dudy);
    plane(v, dvdx, dvdy);
    if (light)
        plane(light, dldx, dldy);
    int order[3] = {0, 1, 2};
    if (y[order[1]] < y[order[0]])
        std::swap(order[0], order[1]);
    if (y[order[2]] < y[order[1]])
        std::swap(order[1], order[2]);
    if (y[order[1]] < y[order[0]])
        std::swap(order[0], order[1]);
    const double x0 = x[order[0]], y0 = y[order[0]], x1 = x[order[1]], y1 = y[order[1]], x2 = x[order[2]],
                 y2 = y[order[2]];
    if (!(y2 > y0))
        return;
    // Every edge is followed from its upper end with its own slope, computed alike in
    // both triangles that share it: they find the same crossing on every row and leave
    // no gap between them.
    const double s02 = (x2 - x0) / (y2 - y0), s01 = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0,
                 s12 = y2 > y1 ? (x2 - x1) / (y2 - y1) : 0.0;
    const int rowFirst = std::max(0, Ceil(y0 - 0.5)), rowEnd = std::min(t.height, Ceil(y2 - 0.5));
    const double maxU = (tw - 1) * 65536.0, maxV = (th - 1) * 65536.0, maxL = 4096.0 * 65536.0;
    // The planes in 16.16 at the screen origin.
    const double U0 = (u[0] - dudx * x[0] - dudy * y[0]) * 65536.0, Ux = dudx * 65536.0, Uy = dudy * 65536.0;
    const double V0 = (v[0] - dvdx * x[0] - dvdy * y[0]) * 65536.0, Vx = dvdx * 65536.0, Vy = dvdy * 65536.0;
    const double L0 = light ? (light[0] - dldx * x[0] - dldy * y[0]) * 65536.0 : 0.0, Lx = dldx * 65536.0,
                 Ly = dldy * 65536.0;
    // The steps of a sliver triangle can be out of all proportion: kept within int32.
    const int32_t duStep = int32_t(std::clamp(Ux, -1.0e9, 1.0e9)), dvStep = int32_t(std::clamp(Vx, -1.0e9, 1.0e9)),
                  dlStep = int32_t(std::clamp(Lx, -1.0e9, 1.0e9));
    // Corners a texel (and a brightness step) inside the picture, and planes of sane
    // slopes: every pixel centre inside the triangle then reads within the picture, the
    // truncated steps drifting less than half a texel over a row; the clamps below would
    // change nothing.
    auto within = [](const double* f, double hi) {
        return std::min({f[0], f[1], f[2]}) >= 1.0 && std::max({f[0], f[1], f[2]}) <= hi - 1.0;
    };
    const bool tame = std::max({std::fabs(dudx), std::fabs(dudy), std::fabs(dvdx), std::fabs(dvdy), std::fabs(dldx),
                                std::fabs(dldy)}) < 1.0e4;
    const bool safe = tame && within(u, tw - 1.0) && within(v, th - 1.0) && (!light || within(light, 4096.0));
    Span s;
    for (int row = rowFirst; row < rowEnd; ++row) {
        const double yc = row + 0.5;
        const double xl0 = x0 + (yc - y0) * s02;
        const double xs = yc < y1 ? (y1 > y0 ? x0 + (yc - y0) * s01 : x1) : (y2 > y1 ? x1 + (yc - y1) * s12 : x1);
        const double xl = std::min(xl0, xs), xr = std::max(xl0, xs);
        const int first = std::max(0, Ceil(xl - 0.5)), end = std::min(t.width, Ceil(xr - 0.5));
        if (first >= end)
            continue;
        s.row = row, s.first = first, s.n = end - first;
        const double cx0 = first + 0.5;
        if (safe) {
            s.u = int32_t(U0 + Uy * yc + Ux * cx0), s.du = duStep;
            s.v = int32_t(V0 + Vy * yc + Vx * cx0), s.dv = dvStep;
            if (light)
                s.a = int32_t(L0 + Ly * yc + Lx * cx0), s.da = dlStep;
        } else {
            Follow(U0 + Uy * yc + Ux * cx0, Ux, s.n, maxU, duStep, s.u, s.du);
            Follow(V0 + Vy * yc + Vx * cx0, Vx, s.n, maxV, dvStep, s.v, s.dv);
            if (light)
                Follow(L0 + Ly * yc + Lx * cx0, Lx, s.n, maxL, dlStep, s.a, s.da);
        }
        fill(s);
    }
}

template <typename Pixel>
Pixel* RowStart(const Model3DTarget& t, const Span& s)
{
    return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(t.bits) + int64_t(s.row) * t.stride) + s.first;
}

// The channels of a 5-6-5 (or 5-5-5) pixel spread over a 32-bit word with room above
// each, scaled together by a level of 0..32.
inline uint16_t Scale(uint16_t c, uint32_t level, uint32_t mask)
{
    uint32_t w = (uint32_t(c) | uint32_t(c) << 16) & mask;
    w = ((w * level) >> 5) & mask;
    return uint16_t(w | w >> 16);
}

constexpr uint32_t kMask565 = 0x07E0F81Fu, kMask555 = 0x03E07C1Fu;

// The plain span: one pixel after another.
void PlainSpan(uint16_t* out, int from, int n, const TrianglePicture<uint16_t>& p, const Span& s,
               const TriangleLight* light, const int32_t* ditherRow)
{
    int32_t uu = s.u + s.du * from, vv = s.v + s.dv * from, a = s.a + s.da * from;
    const uint32_t mask = light && light->rgb565 ? kMask565 : kMask555;
    for (int i = from; i < n; ++i) {
        uint16_t c = p.texels[size_t(vv >> 16) * size_t(p.width) + size_t(uu >> 16)];
        if (light) {
            const int I = (a + 32768) >> 16;
            const int level = std::min(32, (I * 32 + ditherRow[(s.first + i) & 7]) >> 12);
            c = Scale(c, uint32_t(level), mask);
            a += s.da;
        }
        out[i] = c;
        uu += s.du;
        vv += s.dv;
    }
}

// The same one pixel after another, the light decided once for the span.
template <bool Lit>
inline void ScalarSpan(uint16_t* out, const TrianglePicture<uint16_t>& p, const Span& s, uint32_t mask,
                       const int32_t* ditherRow)
{
    int32_t uu = s.u, vv = s.v, a = s.a;
    const uint16_t* tex = p.texels;
    const size_t w = size_t(p.width);
    const int du = s.du, dv = s.dv, da = s.da, n = s.n, first = s.first;
    for (int i = 0; i < n; ++i) {
        uint16_t c = tex[size_t(vv >> 16) * w + size_t(uu >> 16)];
        if constexpr (Lit) {
            const int I = (a + 32768) >> 16;
            const int level = std::min(32, (I * 32 + ditherRow[(first + i) & 7]) >> 12);
            c = Scale(c, uint32_t(level), mask);
            a += da;
        }
        out[i] = c;
        uu += du;
        vv += dv;
    }
}

#ifdef NX_MODEL_AVX2
// The light over a triangle's spans whose texels are already in the rows, eight pixels
// at a time: widened to 32 bits, scaled in the lanes, packed back. A span's last pixels
// are taken as a block of eight and blended into the row when eight pixels from there
// lie within the row; else one by one.
__attribute__((target("avx2"))) void LightSpans(const Model3DTarget& t, const Span* spans, size_t count,
                                                uint32_t channels, const ModelDither& dither)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mask = _mm256_set1_epi32(int32_t(channels)), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i half = _mm256_set1_epi32(32768), top = _mm256_set1_epi32(32);
    for (size_t k = 0; k < count; ++k) {
        const Span& s = spans[k];
        uint16_t* out = RowStart<uint16_t>(t, s);
        const int32_t* ditherRow = dither.row[(t.height - 1 - s.row) & 7];
        // Lane j starts j steps on; a block is eight steps.
        __m256i A = _mm256_add_epi32(_mm256_set1_epi32(s.a), _mm256_mullo_epi32(lane, _mm256_set1_epi32(s.da)));
        const __m256i A8 = _mm256_set1_epi32(int32_t(uint32_t(s.da) * 8u));
        const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ditherRow + (s.first & 7)));
        const int blocks = s.n / 8, rest = s.n - blocks * 8;
        const bool lastAsBlock = rest > 0 && s.first + blocks * 8 + 8 <= t.width;
        for (int b = 0; b < blocks + (lastAsBlock ? 1 : 0); ++b) {
            __m128i* at = reinterpret_cast<__m128i*>(out + 8 * b);
            const __m128i src = _mm_loadu_si128(at);
            const __m256i c = _mm256_cvtepu16_epi32(src);
            const __m256i I = _mm256_srai_epi32(_mm256_add_epi32(A, half), 16);
            const __m256i level =
                _mm256_min_epi32(top, _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(I, 5), D), 12));
            __m256i w = _mm256_and_si256(_mm256_or_si256(c, _mm256_slli_epi32(c, 16)), mask);
            w = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(w, level), 5), mask);
            w = _mm256_and_si256(_mm256_or_si256(w, _mm256_srli_epi32(w, 16)), low16);
            __m128i lit = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(w, w), 0x08));
            if (b == blocks) {
                // The lanes past the span keep the row's pixels.
                const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane);
                const __m128i keep =
                    _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packs_epi32(live, live), 0x08));
                lit = _mm_blendv_epi8(src, lit, keep);
            }
            _mm_storeu_si128(at, lit);
            A = _mm256_add_epi32(A, A8);
        }
        if (rest > 0 && !lastAsBlock) {
            int32_t a = int32_t(uint32_t(s.a) + uint32_t(s.da) * uint32_t(blocks * 8));
            for (int i = blocks * 8; i < s.n; ++i, a += s.da) {
                const int I = (a + 32768) >> 16;
                const int level = std::min(32, (I * 32 + ditherRow[(s.first + i) & 7]) >> 12);
                out[i] = Scale(out[i], uint32_t(level), channels);
            }
        }
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

const int32_t* DitherRow(const Model3DTarget& t, const TriangleLight* light, int row)
{
    return light ? light->dither->row[(t.height - 1 - row) & 7] : nullptr;
}

}  // namespace

void PrepareModelDither(const int16_t dither[8][8], ModelDither& out)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
            out.row[r][c] = dither[r][c & 7] * 64;
}

void FillModelTrianglePlain(const Model3DTarget& t, const TrianglePicture<uint16_t>& p, const double x[3],
                            const double y[3], const double u[3], const double v[3], const TriangleLight* light)
{
    WalkTriangle(t, p.width, p.height, x, y, u, v, light ? light->corner : nullptr, [&](const Span& s) {
        PlainSpan(RowStart<uint16_t>(t, s), 0, s.n, p, s, light, DitherRow(t, light, s.row));
    });
}

void FillModelTrianglePlain(const Model3DTarget& t, const TrianglePicture<uint8_t>& p, const double x[3],
                            const double y[3], const double u[3], const double v[3])
{
    WalkTriangle(t, p.width, p.height, x, y, u, v, nullptr, [&](const Span& s) {
        uint8_t* out = RowStart<uint8_t>(t, s);
        int32_t uu = s.u, vv = s.v;
        for (int i = 0; i < s.n; ++i) {
            out[i] = p.texels[size_t(vv >> 16) * size_t(p.width) + size_t(uu >> 16)];
            uu += s.du;
            vv += s.dv;
        }
    });
}

void FillModelTriangleFast(const Model3DTarget& t, const TrianglePicture<uint16_t>& p, const double x[3],
                           const double y[3], const double u[3], const double v[3], const TriangleLight* light)
{
    const uint32_t channels = light && light->rgb565 ? kMask565 : kMask555;
#ifdef NX_MODEL_AVX2
    if (light && HasAvx2()) {
        // The texels first, then the light over them while the row is at hand.
        // The texels of the whole triangle first, then the light over its rows: the
        // pixels are read back once their stores have gone, while they are still at hand.
        thread_local std::vector<Span> spans;
        spans.clear();
        WalkTriangle(t, p.width, p.height, x, y, u, v, light->corner, [&](const Span& s) {
            ScalarSpan<false>(RowStart<uint16_t>(t, s), p, s, channels, nullptr);
            spans.push_back(s);
        });
        LightSpans(t, spans.data(), spans.size(), channels, *light->dither);
        return;
    }
#endif
    WalkTriangle(t, p.width, p.height, x, y, u, v, light ? light->corner : nullptr, [&](const Span& s) {
        if (light)
            ScalarSpan<true>(RowStart<uint16_t>(t, s), p, s, channels, DitherRow(t, light, s.row));
        else
            ScalarSpan<false>(RowStart<uint16_t>(t, s), p, s, channels, nullptr);
    });
}


bool ModelFillIsVectorised()
{
#ifdef NX_MODEL_AVX2
    return HasAvx2();
#else
    return false;
#endif
}

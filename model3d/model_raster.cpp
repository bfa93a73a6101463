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

// Corners are kept within this many pixels of the origin and lie on a grid of 1/256 px.
constexpr double kMaxCorner = 1.0e7;
constexpr int kSub = 256;
// Within this many grid steps of the origin every edge product fits 64 bits; beyond it
// the edges are followed in 128 bits.
constexpr int64_t kNarrow = int64_t(1) << 29;

using Wide = __int128;

// Nearest whole number, halves away from zero (|v| well inside 2^62).
inline int64_t RoundToInt(double v) { return v >= 0.0 ? int64_t(v + 0.5) : -int64_t(-v + 0.5); }

// Floor division with its remainder (0 <= r < d, d > 0). 64 bits: the quotient is
// estimated in double precision and corrected.
inline void FloorDivMod(int64_t n, int64_t d, int64_t& q, int64_t& r)
{
    q = int64_t(double(n) / double(d));
    r = n - q * d;
    while (r < 0)
        --q, r += d;
    while (r >= d)
        ++q, r -= d;
}
inline void FloorDivMod(Wide n, Wide d, Wide& q, Wide& r)
{
    q = n / d;
    r = n % d;
    if (r < 0)
        --q, r += d;
}

// Quantities that follow a plane across the triangle: texel column, texel row and the
// brightness when lit.
constexpr int kU = 0, kV = 1, kL = 2;

// A triangle ready for filling. Its corners (in 1/256 px, sorted downwards) decide which
// pixels it covers: those whose centres lie inside it, or on its top or left edges (a
// pixel on the edge two triangles share belongs to one of them).
struct Triangle {
    int64_t X[3], Y[3];
    bool longIsLeft = false;  // the edge from the top corner to the bottom one is on the left
    bool wide = false;        // a corner beyond kNarrow
    int rowFirst = 0, rowMid = 0, rowEnd = 0;
    int quantities = 2;
    // Safe triangles (their values stay inside the picture and the brightness range with
    // room to spare): each plane in 32.32 at pixel (0, 0)'s centre and its steps per
    // column and row. Otherwise the planes in 16.16 doubles at the screen's origin, the
    // span's ends kept within range.
    bool fixed = false;
    int64_t P[3] = {}, PX[3] = {}, PY[3] = {};
    double D0[3] = {}, DX[3] = {}, DY[3] = {}, max[3] = {};
    int32_t step[3] = {};
};

// The first row whose centre (256 row + 128) is not above y.
inline int64_t RowAtOrBelow(int64_t y) { return -((128 - y) >> 8); }

bool Prepare(const Model3DTarget& t, int tw, int th, const double x[3], const double y[3], const double u[3],
             const double v[3], const double* light, Triangle& T)
{
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            return false;
        X[k] = RoundToInt(std::clamp(x[k], -kMaxCorner, kMaxCorner) * kSub);
        Y[k] = RoundToInt(std::clamp(y[k], -kMaxCorner, kMaxCorner) * kSub);
    }
    const Wide det = Wide(X[1] - X[0]) * (Y[2] - Y[0]) - Wide(Y[1] - Y[0]) * (X[2] - X[0]);
    if (det == 0)
        return false;
    int order[3] = {0, 1, 2};
    if (Y[order[1]] < Y[order[0]])
        std::swap(order[0], order[1]);
    if (Y[order[2]] < Y[order[1]])
        std::swap(order[1], order[2]);
    if (Y[order[1]] < Y[order[0]])
        std::swap(order[0], order[1]);
    for (int k = 0; k < 3; ++k) {
        T.X[k] = X[order[k]], T.Y[k] = Y[order[k]];
        T.wide |= std::max(std::abs(T.X[k]), std::abs(T.Y[k])) > kNarrow;
    }
    T.longIsLeft = Wide(T.X[1] - T.X[0]) * (T.Y[2] - T.Y[0]) - Wide(T.Y[1] - T.Y[0]) * (T.X[2] - T.X[0]) > 0;
    const int64_t h = t.height;
    T.rowFirst = int(std::clamp<int64_t>(RowAtOrBelow(T.Y[0]), 0, h));
    T.rowEnd = int(std::clamp<int64_t>(RowAtOrBelow(T.Y[2]), T.rowFirst, h));
    T.rowMid = int(std::clamp<int64_t>(RowAtOrBelow(T.Y[1]), T.rowFirst, T.rowEnd));
    if (T.rowFirst >= T.rowEnd)
        return false;

    // The planes through the corners, in texels (and brightness) per pixel.
    double sx[3], sy[3];
    for (int k = 0; k < 3; ++k)
        sx[k] = double(X[k]) / kSub, sy[k] = double(Y[k]) / kSub;
    const double ax = sx[1] - sx[0], ay = sy[1] - sy[0], bx = sx[2] - sx[0], by = sy[2] - sy[0];
    const double d = ax * by - ay * bx;
    const double* f[3] = {u, v, light};
    T.quantities = light ? 3 : 2;
    const double hi[3] = {tw - 1.0, th - 1.0, 4096.0};
    // Corners a texel (and a brightness step) inside the range, and planes of sane slopes:
    // every pixel centre inside the triangle then reads within range, the truncated steps
    // drifting less than half a texel over a row.
    bool safe = true;
    double dfdx[3], dfdy[3];
    for (int q = 0; q < T.quantities; ++q) {
        dfdx[q] = ((f[q][1] - f[q][0]) * by - (f[q][2] - f[q][0]) * ay) / d;
        dfdy[q] = ((f[q][2] - f[q][0]) * ax - (f[q][1] - f[q][0]) * bx) / d;
        safe = safe && std::fabs(dfdx[q]) < 1.0e4 && std::fabs(dfdy[q]) < 1.0e4 &&
               std::min({f[q][0], f[q][1], f[q][2]}) >= 1.0 && std::max({f[q][0], f[q][1], f[q][2]}) <= hi[q] - 1.0;
    }
    for (int q = 0; q < T.quantities; ++q) {
        const double at0 = f[q][0] - dfdx[q] * sx[0] - dfdy[q] * sy[0];
        T.D0[q] = at0 * 65536.0, T.DX[q] = dfdx[q] * 65536.0, T.DY[q] = dfdy[q] * 65536.0;
        T.max[q] = hi[q] * 65536.0;
        // The steps of a sliver triangle can be out of all proportion: kept within int32.
        T.step[q] = int32_t(std::clamp(T.DX[q], -1.0e9, 1.0e9));
        // 32.32 at pixel (0, 0)'s centre: within 2^30, so that any pixel of the target
        // adds at most 2^61.3 to it.
        const double atPixel = at0 + (dfdx[q] + dfdy[q]) * 0.5;
        safe = safe && std::fabs(atPixel) < 1073741824.0;
    }
    T.fixed = safe;
    if (safe)
        for (int q = 0; q < T.quantities; ++q) {
            T.P[q] = RoundToInt((T.D0[q] + (T.DX[q] + T.DY[q]) * 0.5) * 65536.0);
            T.PX[q] = RoundToInt(T.DX[q] * 65536.0);
            T.PY[q] = RoundToInt(T.DY[q] * 65536.0);
        }
    return true;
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

// The values at a span's first pixel and their steps.
inline void SpanValues(const Triangle& T, int row, int first, int n, Span& s)
{
    s.row = row, s.first = first, s.n = n;
    int32_t value[3] = {}, step[3] = {};
    if (T.fixed) {
        // All three, lit or not (an unlit triangle's third plane is zero): a count known
        // here keeps the values in registers.
        for (int q = 0; q < 3; ++q) {
            value[q] = int32_t((T.P[q] + T.PX[q] * first + T.PY[q] * row) >> 16);
            step[q] = T.step[q];
        }
    } else {
        const double yc = row + 0.5, xc = first + 0.5;
        for (int q = 0; q < T.quantities; ++q)
            Follow(T.D0[q] + T.DY[q] * yc + T.DX[q] * xc, T.DX[q], n, T.max[q], T.step[q], value[q], step[q]);
    }
    s.u = value[kU], s.du = step[kU];
    s.v = value[kV], s.dv = step[kV];
    s.a = value[kL], s.da = step[kL];
}

// An edge followed down the rows: the first column whose centre is not left of it, as
// the quotient and remainder of an exact division, stepped by whole rows.
template <typename I>
struct EdgeWalk {
    I q = 0, r = 0, den = 1, sq = 0, sr = 0;
    void Start(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int row)
    {
        const I dx = I(xb) - I(xa), dy = I(yb) - I(ya);
        den = dy * kSub;
        // The centre 256 c + 128 is not left of the edge when (256 c + 128 - xa) dy >=
        // (yc - ya) dx: c >= ceil(((xa - 128) dy + (yc - ya) dx) / (256 dy)).
        const I n = (I(xa) - 128) * dy + (I(row) * kSub + 128 - I(ya)) * dx + den - 1;
        FloorDivMod(n, den, q, r);
        FloorDivMod(dx * kSub, den, sq, sr);
    }
};

// The next row of an edge (without a branch: the carry is as likely as not).
template <typename I>
inline void Step(I& q, I& r, I den, I sq, I sr)
{
    q += sq, r += sr;
    const I carry = I(r >= den);
    q += carry;
    r -= den & -carry;
}

template <typename I>
inline int Clamped(I q, int width) { return q < 0 ? 0 : q > I(width) ? width : int(q); }

// Hands each non-empty row of the triangle within the target to `emit(row, first, n)`:
// between the long edge (top corner to bottom corner) and the edge from the top corner
// to the middle one, then the edge from the middle corner to the bottom one.
template <typename I, typename Emit>
void WalkRows(const Triangle& T, int width, Emit&& emit)
{
    EdgeWalk<I> along, side;
    along.Start(T.X[0], T.Y[0], T.X[2], T.Y[2], T.rowFirst);
    I aq = along.q, ar = along.r;
    const I aden = along.den, asq = along.sq, asr = along.sr;
    const bool longIsLeft = T.longIsLeft;
    for (int part = 0; part < 2; ++part) {
        const int from = part ? T.rowMid : T.rowFirst, to = part ? T.rowEnd : T.rowMid;
        if (from >= to)
            continue;
        side.Start(T.X[part], T.Y[part], T.X[part + 1], T.Y[part + 1], from);
        I sq = side.q, sr = side.r;
        const I sden = side.den, ssq = side.sq, ssr = side.sr;
        for (int row = from; row < to; ++row) {
            const int a = Clamped(aq, width), b = Clamped(sq, width);
            const int first = longIsLeft ? a : b, end = longIsLeft ? b : a;
            if (first < end)
                emit(row, first, end - first);
            Step(aq, ar, aden, asq, asr);
            Step(sq, sr, sden, ssq, ssr);
        }
    }
}

template <typename Emit>
void Walk(const Triangle& T, int width, Emit&& emit)
{
    if (T.wide)
        WalkRows<Wide>(T, width, emit);
    else
        WalkRows<int64_t>(T, width, emit);
}

// Whether the triangle covers the pixel: its centre inside, or on a left or top edge.
bool Covers(const Triangle& T, int col, int row)
{
    const Wide xc = Wide(col) * kSub + 128, yc = Wide(row) * kSub + 128;
    if (yc < T.Y[0] || yc >= T.Y[2])
        return false;
    // Positive right of the edge from corner a down to corner b, zero on it.
    auto side = [&](int a, int b) {
        return (xc - T.X[a]) * (T.Y[b] - T.Y[a]) - (yc - T.Y[a]) * (T.X[b] - T.X[a]);
    };
    const Wide along = side(0, 2), other = yc < T.Y[1] ? side(0, 1) : side(1, 2);
    const Wide left = T.longIsLeft ? along : other, right = T.longIsLeft ? other : along;
    return left >= 0 && right < 0;
}

// The plain walk: every pixel of the triangle's box within the target asked whether it
// is covered; each row's covered pixels (one run) handed on.
template <typename Emit>
void WalkPlain(const Model3DTarget& t, const Triangle& T, Emit&& emit)
{
    const int64_t minX = std::min({T.X[0], T.X[1], T.X[2]}), maxX = std::max({T.X[0], T.X[1], T.X[2]});
    const int colFirst = int(std::clamp<int64_t>((minX >> 8) - 1, 0, t.width));
    const int colEnd = int(std::clamp<int64_t>((maxX >> 8) + 2, 0, t.width));
    for (int row = T.rowFirst; row < T.rowEnd; ++row) {
        int first = -1, end = -1;
        for (int col = colFirst; col < colEnd; ++col)
            if (Covers(T, col, row)) {
                if (first < 0)
                    first = col;
                end = col + 1;
            }
        if (first >= 0)
            emit(row, first, end - first);
    }
}

template <typename Pixel>
Pixel* RowStart(const Model3DTarget& t, int row, int first)
{
    return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(t.bits) + int64_t(row) * t.stride) + first;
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

// The light level of a pixel: its brightness I rounded from 16.16, the dither value d
// (times 64): min(32, (32 I + d) / 4096).
inline uint32_t Level(int32_t a, int32_t d) { return uint32_t(std::min(32, (((a + 32768) >> 16) * 32 + d) >> 12)); }

const int32_t* DitherRow(const Model3DTarget& t, const ModelDither& dither, int row)
{
    return dither.row[(t.height - 1 - row) & 7];
}

// One pixel after another, the light decided once for the span.
template <typename Pixel, bool Lit>
inline void ScalarSpan(Pixel* out, const Pixel* tex, size_t w, const Span& s, uint32_t mask, const int32_t* ditherRow)
{
    int32_t uu = s.u, vv = s.v, a = s.a;
    const int du = s.du, dv = s.dv, da = s.da, n = s.n, first = s.first;
    for (int i = 0; i < n; ++i) {
        Pixel c = tex[size_t(vv >> 16) * w + size_t(uu >> 16)];
        if constexpr (Lit) {
            c = Scale(c, Level(a, ditherRow[(first + i) & 7]), mask);
            a += da;
        }
        out[i] = c;
        uu += du;
        vv += dv;
    }
}

#ifdef NX_MODEL_AVX2
// Eight pixels of a span from pixel j on: their texel coordinates side by side, their
// texels gathered as 32-bit words (the picture's extra pixel keeps the read of its last
// texel inside it) in the lanes `live`, lit in the lanes when Lit (the widened channels
// scaled by the level), packed back to 16 bits.
template <bool Lit>
__attribute__((target("avx2"))) inline __m128i EightPixels(const int* texels, __m256i texWidth, __m256i U0, __m256i V0,
                                                           __m256i A0, const Span& s, int j, const int32_t* ditherRow,
                                                           uint32_t channels, __m256i live, bool all)
{
    const __m256i U = _mm256_add_epi32(U0, _mm256_set1_epi32(int32_t(uint32_t(s.du) * uint32_t(j))));
    const __m256i V = _mm256_add_epi32(V0, _mm256_set1_epi32(int32_t(uint32_t(s.dv) * uint32_t(j))));
    const __m256i at =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(V, 16), texWidth), _mm256_srai_epi32(U, 16));
    __m256i c = all ? _mm256_i32gather_epi32(texels, at, 2)
                    : _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, at, live, 2);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    c = _mm256_and_si256(c, low16);
    if constexpr (Lit) {
        const __m256i A = _mm256_add_epi32(A0, _mm256_set1_epi32(int32_t(uint32_t(s.da) * uint32_t(j))));
        const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ditherRow + ((s.first + j) & 7)));
        const __m256i I = _mm256_srai_epi32(_mm256_add_epi32(A, _mm256_set1_epi32(32768)), 16);
        const __m256i level = _mm256_min_epi32(_mm256_set1_epi32(32),
                                               _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(I, 5), D), 12));
        const __m256i mask = _mm256_set1_epi32(int32_t(channels));
        __m256i x = _mm256_and_si256(_mm256_or_si256(c, _mm256_slli_epi32(c, 16)), mask);
        x = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(x, level), 5), mask);
        c = _mm256_and_si256(_mm256_or_si256(x, _mm256_srli_epi32(x, 16)), low16);
    }
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(c, c), 0x08));
}

// A triangle's spans eight pixels at a time. A span's last block ends on its last pixel
// (overlapping the block before, whose pixels it computes alike); a span shorter than
// eight pixels gathers only its own lanes and stores only its own pixels. No pixel
// outside the spans is read or written.
template <bool Lit>
__attribute__((target("avx2"))) void FillSpans(const Model3DTarget& t, const TrianglePicture<uint16_t>& p,
                                               const Span* spans, size_t count, uint32_t channels,
                                               const ModelDither* dither)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i texWidth = _mm256_set1_epi32(p.width), all = _mm256_set1_epi32(-1);
    const int* texels = reinterpret_cast<const int*>(p.texels);
    const size_t w = size_t(p.width);
    for (size_t k = 0; k < count; ++k) {
        const Span& s = spans[k];
        uint16_t* out = RowStart<uint16_t>(t, s.row, s.first);
        if (k + 2 < count) {
            // Two rows on: their pixels and first texel on their way while this row is drawn.
            const Span& f = spans[k + 2];
            const uint16_t* o = RowStart<uint16_t>(t, f.row, f.first);
            _mm_prefetch(reinterpret_cast<const char*>(o), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(o + f.n - 1), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(p.texels + size_t(f.v >> 16) * w + size_t(f.u >> 16)),
                         _MM_HINT_T0);
        }
        // Lane j starts j steps on.
        const __m256i U0 = _mm256_add_epi32(_mm256_set1_epi32(s.u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(s.du)));
        const __m256i V0 = _mm256_add_epi32(_mm256_set1_epi32(s.v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(s.dv)));
        __m256i A0 = _mm256_setzero_si256();
        const int32_t* ditherRow = nullptr;
        if constexpr (Lit) {
            ditherRow = DitherRow(t, *dither, s.row);
            A0 = _mm256_add_epi32(_mm256_set1_epi32(s.a), _mm256_mullo_epi32(lane, _mm256_set1_epi32(s.da)));
        }
        if (s.n < 8) {
            const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(s.n), lane);
            __m128i px = EightPixels<Lit>(texels, texWidth, U0, V0, A0, s, 0, ditherRow, channels, live, false);
            uint16_t* to = out;
            if (s.n & 4) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(to), px);
                px = _mm_srli_si128(px, 8), to += 4;
            }
            if (s.n & 2) {
                const int32_t two = _mm_cvtsi128_si32(px);
                std::memcpy(to, &two, 4);
                px = _mm_srli_si128(px, 4), to += 2;
            }
            if (s.n & 1)
                *to = uint16_t(_mm_cvtsi128_si32(px));
            continue;
        }
        for (int j = 0;; j += 8) {
            if (j + 8 > s.n)
                j = s.n - 8;
            const __m128i px = EightPixels<Lit>(texels, texWidth, U0, V0, A0, s, j, ditherRow, channels, all, true);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), px);
            if (j + 8 == s.n)
                break;
        }
    }
}

#endif

// The form the fast 16-bit fill takes.
NXKernel FillKernel()
{
    static constexpr NXKernel forms[] = {NXKernel::Avx2};
    return NXPickKernel(g_modelFillKernel, forms, 1);
}

}  // namespace

NXKernel g_modelFillKernel = NXKernel::Best;

void PrepareModelDither(const int16_t dither[8][8], ModelDither& out)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
            out.row[r][c] = dither[r][c & 7] * 64;
}

namespace {

// The texel at pixel i of a span: the first pixel's coordinates and i steps.
template <typename Pixel>
Pixel TexelAt(const TrianglePicture<Pixel>& p, const Span& s, int i)
{
    const int32_t uu = int32_t(uint32_t(s.u) + uint32_t(s.du) * uint32_t(i));
    const int32_t vv = int32_t(uint32_t(s.v) + uint32_t(s.dv) * uint32_t(i));
    return p.texels[size_t(vv >> 16) * size_t(p.width) + size_t(uu >> 16)];
}

}  // namespace

void FillModelTrianglePlain(const Model3DTarget& t, const TrianglePicture<uint16_t>& p, const double x[3],
                            const double y[3], const double u[3], const double v[3], const TriangleLight* light)
{
    Triangle T;
    if (!Prepare(t, p.width, p.height, x, y, u, v, light ? light->corner : nullptr, T))
        return;
    const uint32_t mask = light && light->rgb565 ? kMask565 : kMask555;
    WalkPlain(t, T, [&](int row, int first, int n) {
        Span s;
        SpanValues(T, row, first, n, s);
        uint16_t* out = RowStart<uint16_t>(t, row, first);
        for (int i = 0; i < n; ++i) {
            uint16_t c = TexelAt(p, s, i);
            if (light) {
                // The brightness at pixel i: the first pixel's and i steps.
                const int32_t a = int32_t(uint32_t(s.a) + uint32_t(s.da) * uint32_t(i));
                c = Scale(c, Level(a, DitherRow(t, *light->dither, row)[(first + i) & 7]), mask);
            }
            out[i] = c;
        }
    });
}

void FillModelTrianglePlain(const Model3DTarget& t, const TrianglePicture<uint8_t>& p, const double x[3],
                            const double y[3], const double u[3], const double v[3])
{
    Triangle T;
    if (!Prepare(t, p.width, p.height, x, y, u, v, nullptr, T))
        return;
    WalkPlain(t, T, [&](int row, int first, int n) {
        Span s;
        SpanValues(T, row, first, n, s);
        uint8_t* out = RowStart<uint8_t>(t, row, first);
        for (int i = 0; i < n; ++i)
            out[i] = TexelAt(p, s, i);
    });
}

void FillModelTriangleFast(const Model3DTarget& t, const TrianglePicture<uint16_t>& p, const double x[3],
                           const double y[3], const double u[3], const double v[3], const TriangleLight* light)
{
    Triangle T;
    if (!Prepare(t, p.width, p.height, x, y, u, v, light ? light->corner : nullptr, T))
        return;
    const uint32_t mask = light && light->rgb565 ? kMask565 : kMask555;
    const size_t w = size_t(p.width);
#ifdef NX_MODEL_AVX2
    if (FillKernel() == NXKernel::Avx2) {
        // The triangle's rows first, then their pixels eight at a time.
        thread_local std::vector<Span> rows;
        if (rows.size() < size_t(T.rowEnd - T.rowFirst))
            rows.resize(size_t(t.height));
        Span* spans = rows.data();
        size_t count = 0;
        Walk(T, t.width, [&](int row, int first, int n) { SpanValues(T, row, first, n, spans[count++]); });
        if (light)
            FillSpans<true>(t, p, spans, count, mask, light->dither);
        else
            FillSpans<false>(t, p, spans, count, mask, nullptr);
        return;
    }
#endif
    Walk(T, t.width, [&](int row, int first, int n) {
        Span s;
        SpanValues(T, row, first, n, s);
        uint16_t* out = RowStart<uint16_t>(t, row, first);
        if (light)
            ScalarSpan<uint16_t, true>(out, p.texels, w, s, mask, DitherRow(t, *light->dither, row));
        else
            ScalarSpan<uint16_t, false>(out, p.texels, w, s, mask, nullptr);
    });
}

void FillModelTriangleFast(const Model3DTarget& t, const TrianglePicture<uint8_t>& p, const double x[3],
                           const double y[3], const double u[3], const double v[3])
{
    Triangle T;
    if (!Prepare(t, p.width, p.height, x, y, u, v, nullptr, T))
        return;
    Walk(T, t.width, [&](int row, int first, int n) {
        Span s;
        SpanValues(T, row, first, n, s);
        ScalarSpan<uint8_t, false>(RowStart<uint8_t>(t, row, first), p.texels, size_t(p.width), s, 0, nullptr);
    });
}

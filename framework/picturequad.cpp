#include "framework/picturequad.h"

#include "framework/poly.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NX_PICTURE_AVX2 1
#endif

namespace {

struct Dither {
    uint8_t m[16][16];
    Dither()
    {
        // M(2n) = [[4 M, 4 M + 2], [4 M + 3, 4 M + 1]] from M(1) = [0].
        int size = 1;
        m[0][0] = 0;
        while (size < 16) {
            for (int r = 0; r < size; ++r)
                for (int c = 0; c < size; ++c) {
                    const int v = 4 * m[r][c];
                    m[r][c] = uint8_t(v);
                    m[r][c + size] = uint8_t(v + 2);
                    m[r + size][c] = uint8_t(v + 3);
                    m[r + size][c + size] = uint8_t(v + 1);
                }
            size *= 2;
        }
    }
};

const Dither& DitherTable()
{
    static const Dither d;
    return d;
}

struct RowSpan {
    int32_t left, right;
    int32_t ul, vl, ur, vr;
};

int Sample(const GreyPicture& p, int32_t u, int32_t v, bool bilinear)
{
    auto at = [&](int col, int row) {
        col = std::clamp(col, 0, p.width - 1);
        row = std::clamp(row, 0, p.height - 1);
        return int(p.pixels[size_t(row) * size_t(p.width) + size_t(col)]);
    };
    const int col = u >> 16, row = v >> 16;
    if (!bilinear)
        return at(col, row);
    const int32_t fu = u & 0xFFFF, fv = v & 0xFFFF;
    const int otherCol = fu > 0x7FFF ? col + 1 : col - 1, otherRow = fv > 0x7FFF ? row + 1 : row - 1;
    const int64_t wu = std::abs(fu - 0x8000), wv = std::abs(fv - 0x8000);
    const int64_t top = (at(col, row) * (0x10000 - wu) + at(otherCol, row) * wu) >> 16;
    const int64_t bottom = (at(col, otherRow) * (0x10000 - wu) + at(otherCol, otherRow) * wu) >> 16;
    return int(std::min<int64_t>(255, (top * (0x10000 - wv) + bottom * wv) >> 16));
}


// What one row of a quad draws into: its pixels, its row of the dither matrix and the ramp.
struct PictureRow {
    uint8_t* line;
    const uint8_t* dither;  // 16 values, by column
    const uint8_t* ramp8;
    const uint16_t* ramp16;
    int shift;
    const int32_t* ramp32 = nullptr;  // the 16-bit ramp widened, for the vector rows
};

// The faintest sample that draws anything.
constexpr int kFaintest = 7;

// The rule of one pixel: transparent below 7, brighten only, dithered, through the ramp.
inline void PutPixel(const PictureRow& row, int bpp, int px, int h)
{
    if (h < kFaintest)
        return;
    const int D = row.dither[px & 15];
    if (bpp == 1) {
        uint8_t& t = row.line[px];
        const int d = D >> (t ? 3 : 1);
        if (d > h && t)
            return;
        t = row.ramp8[std::min(h + d, 255)];
    } else {
        uint16_t t;
        std::memcpy(&t, row.line + 2 * px, 2);
        const int d = D >> ((7 - ((t & 0x1F) >> 2)) >> 1);
        if (d > h && t)
            return;
        const uint16_t out = row.ramp16[std::min((h + d) >> row.shift, 255)];
        std::memcpy(row.line + 2 * px, &out, 2);
    }
}

// The row pixel by pixel through the clamping sampler: the plain form the fast one is
// checked against, and the form for rows whose samples reach the picture's border.
void DrawRowPlain(const GreyPicture& picture, const PictureRow& row, int bpp, bool bilinear, int first, int last,
                  int32_t su, int32_t sv, int32_t du, int32_t dv)
{
    for (int px = first; px <= last; ++px, su += du, sv += dv)
        PutPixel(row, bpp, px, Sample(picture, su, sv, bilinear));
}

// The plain sampler's value at a point whose texel and bilinear neighbours lie inside the
// picture: no clamping, whole-number arithmetic.
template <bool Bilinear>
inline int SampleInside(const uint8_t* pixels, ptrdiff_t stride, int32_t su, int32_t sv)
{
    const uint8_t* p = pixels + ptrdiff_t(sv >> 16) * stride + (su >> 16);
    if (!Bilinear)
        return *p;
    const int32_t fu = su & 0xFFFF, fv = sv & 0xFFFF;
    const ptrdiff_t oc = fu > 0x7FFF ? 1 : -1, orw = fv > 0x7FFF ? stride : -stride;
    const int32_t wu = std::abs(fu - 0x8000), wv = std::abs(fv - 0x8000);
    const int32_t top = (p[0] * (0x10000 - wu) + p[oc] * wu) >> 16;
    const int32_t bottom = (p[orw] * (0x10000 - wu) + p[orw + oc] * wu) >> 16;
    return std::min(255, (top * (0x10000 - wv) + bottom * wv) >> 16);
}

#ifdef NX_PICTURE_AVX2
// The 32-bit words at eight byte offsets from a base, read one by one: where this was
// timed, eight plain loads took less than half the time of one gather instruction.
__attribute__((target("avx2"))) inline __m256i Words8(const uint8_t* base, __m256i offsets)
{
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
    auto word = [&](int k) {
        int32_t w;
        std::memcpy(&w, base + at[k], 4);
        return w;
    };
    return _mm256_setr_epi32(word(0), word(1), word(2), word(3), word(4), word(5), word(6), word(7));
}

// Eight samples of a row at once: the texels read as 32-bit words, blended with the
// weights of the plain sampler. Only blocks in which some sample is bright enough to show
// go on to the pixel rule; most of a sky picture is dark. The caller keeps every word read
// inside the picture.
template <int Bpp, bool Bilinear>
__attribute__((target("avx2"))) int DrawRowInsideAvx2(const GreyPicture& picture, const PictureRow& row, int first,
                                                      int last, int32_t su, int32_t sv, int32_t du, int32_t dv)
{
    const uint8_t* texels = picture.pixels;
    const uint8_t* pairs = picture.aids && !picture.aids->pairs.empty()
                               ? reinterpret_cast<const uint8_t*>(picture.aids->pairs.data())
                               : nullptr;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stride = _mm256_set1_epi32(picture.width), low8 = _mm256_set1_epi32(0xFF);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF), half = _mm256_set1_epi32(0x8000);
    const __m256i one = _mm256_set1_epi32(0x10000), dark = _mm256_set1_epi32(kFaintest - 1), max = _mm256_set1_epi32(255);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(su), _mm256_mullo_epi32(lane, _mm256_set1_epi32(du)));
    __m256i V = _mm256_add_epi32(_mm256_set1_epi32(sv), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dv)));
    const __m256i stepU = _mm256_set1_epi32(int32_t(uint32_t(du) * 8u)), stepV = _mm256_set1_epi32(int32_t(uint32_t(dv) * 8u));
    // The dither row twice over, so that eight columns from any start read on in it.
    uint8_t ditherTwice[32];
    std::memcpy(ditherTwice, row.dither, 16);
    std::memcpy(ditherTwice + 16, row.dither, 16);
    const __m256i blue = _mm256_set1_epi32(0x1F), all = _mm256_set1_epi32(-1);
    const __m128i shiftBy = _mm_cvtsi32_si128(row.shift);
    int px = first;
    for (; px + 7 <= last; px += 8) {
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(V, 16), stride), _mm256_srai_epi32(U, 16));
        __m256i h;
        if constexpr (Bilinear) {
          if (pairs) {
            // The four texels as one word from the picture's pairs, at the texel half a texel
            // up and left of the sample: its pair (bytes 0 and 1) and the next (bytes 2 and 3).
            // Blending them left to right and top to bottom by the fractions past that
            // texel's centre sums the plain sampler's products, only in another order.
            const __m256i Ub = _mm256_sub_epi32(U, half), Vb = _mm256_sub_epi32(V, half);
            const __m256i base =
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(Vb, 16), stride), _mm256_srai_epi32(Ub, 16));
            const __m256i quad = Words8(pairs, _mm256_add_epi32(base, base));
            const __m256i tu = _mm256_and_si256(Ub, low16), tv = _mm256_and_si256(Vb, low16);
            const __m256i ru = _mm256_sub_epi32(one, tu), rv = _mm256_sub_epi32(one, tv);
            const __m256i a = _mm256_and_si256(quad, low8), c = _mm256_and_si256(_mm256_srli_epi32(quad, 8), low8);
            const __m256i b = _mm256_and_si256(_mm256_srli_epi32(quad, 16), low8), d = _mm256_srli_epi32(quad, 24);
            const __m256i top =
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, ru), _mm256_mullo_epi32(b, tu)), 16);
            const __m256i bottom =
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, ru), _mm256_mullo_epi32(d, tu)), 16);
            h = _mm256_min_epi32(
                max, _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(top, rv), _mm256_mullo_epi32(bottom, tv)), 16));
          } else {
            const __m256i fu = _mm256_and_si256(U, low16), fv = _mm256_and_si256(V, low16);
            // The neighbour row: after the sample's when its fraction passes a half.
            const __m256i orw = _mm256_mullo_epi32(
                _mm256_sub_epi32(_mm256_slli_epi32(_mm256_srli_epi32(fv, 15), 1), _mm256_set1_epi32(1)), stride);
            const __m256i wu = _mm256_abs_epi32(_mm256_sub_epi32(fu, half));
            const __m256i wv = _mm256_abs_epi32(_mm256_sub_epi32(fv, half));
            // One word from the texel before the sample's holds the sample's texel (byte 1)
            // and both its neighbours across (bytes 0 and 2): two words for the four texels.
            const __m256i before = _mm256_sub_epi32(at, _mm256_set1_epi32(1));
            const __m256i above = Words8(texels, before);
            const __m256i below = Words8(texels, _mm256_add_epi32(before, orw));
            // The neighbour column: after the sample's (byte 2) when its fraction passes a half.
            const __m256i across = _mm256_slli_epi32(_mm256_srli_epi32(fu, 15), 4);
            h = _mm256_and_si256(_mm256_srli_epi32(above, 8), low8);
            const __m256i b = _mm256_and_si256(_mm256_srlv_epi32(above, across), low8);
            const __m256i c = _mm256_and_si256(_mm256_srli_epi32(below, 8), low8);
            const __m256i d = _mm256_and_si256(_mm256_srlv_epi32(below, across), low8);
            const __m256i ru = _mm256_sub_epi32(one, wu), rv = _mm256_sub_epi32(one, wv);
            const __m256i top =
                _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(h, ru), _mm256_mullo_epi32(b, wu)), 16);
            const __m256i bottom =
                _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, ru), _mm256_mullo_epi32(d, wu)), 16);
            h = _mm256_min_epi32(
                max, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(top, rv), _mm256_mullo_epi32(bottom, wv)), 16));
          }
        } else {
            h = _mm256_and_si256(Words8(texels, at), low8);
        }
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_add_epi32(V, stepV);
        const __m256i shows = _mm256_cmpgt_epi32(h, dark);
        unsigned bright = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(shows)));
        if (!bright)
            continue;
        if constexpr (Bpp == 2) {
            if (row.ramp32) {
                // The pixel rule on eight 5-6-5 pixels: the dither offset shifted by the
                // blue of what is there, kept where it outshines the texel over a lit pixel.
                uint8_t* at = row.line + 2 * px;
                const __m256i t = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
                const __m256i D = _mm256_cvtepu8_epi32(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ditherTwice + (px & 15))));
                const __m256i by = _mm256_srli_epi32(
                    _mm256_sub_epi32(_mm256_set1_epi32(7), _mm256_srli_epi32(_mm256_and_si256(t, blue), 2)), 1);
                const __m256i d = _mm256_srlv_epi32(D, by);
                const __m256i lit = _mm256_xor_si256(_mm256_cmpeq_epi32(t, _mm256_setzero_si256()), all);
                const __m256i keep = _mm256_and_si256(_mm256_cmpgt_epi32(d, h), lit);
                const __m256i write = _mm256_andnot_si256(keep, shows);
                const __m256i index = _mm256_min_epi32(max, _mm256_sra_epi32(_mm256_add_epi32(h, d), shiftBy));
                const __m256i out = Words8(reinterpret_cast<const uint8_t*>(row.ramp32), _mm256_slli_epi32(index, 2));
                const __m256i mixed = _mm256_blendv_epi8(t, out, write);
                const __m128i packed =
                    _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(mixed, mixed), 0x08));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), packed);
                continue;
            }
        }
        alignas(32) int32_t values[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(values), h);
        for (; bright; bright &= bright - 1) {
            const int k = __builtin_ctz(bright);
            PutPixel(row, Bpp, px + k, values[k]);
        }
    }
    return px;
}

// The same rows on processors with AVX-512 (byte permutes among them), 16-bit pixels only.
// (This compiler's headers fill the unused upper lanes of some AVX-512 intrinsics from a
// variable they leave unset, which it then warns of.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define NX_PICTURE_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define NX_PICTURE_AVX512_INLINE NX_PICTURE_AVX512_TARGET inline __attribute__((always_inline))

// A window of 128 texels that a run of samples reads from with byte permutes instead of
// one load a texel: `rows` rows of `cols` texels (cols 8, 16, 32 or 64), the picture's
// texels from (col, row) on, laid out row after row across two registers.
struct WindowShape {
    int cols = 0, rows = 0, colShift = 0;  // no columns: the samples are read one by one
};

NX_PICTURE_AVX512_INLINE __m512i FourRowsOf16(const uint8_t* p, ptrdiff_t stride)
{
    const __m512i r0 = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m512i r01 = _mm512_inserti32x4(r0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride)), 1);
    const __m512i r012 = _mm512_inserti32x4(r01, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * stride)), 2);
    return _mm512_inserti32x4(r012, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * stride)), 3);
}

NX_PICTURE_AVX512_INLINE __m128i TwoRowsOf8(const uint8_t* p, ptrdiff_t stride)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)));
}

NX_PICTURE_AVX512_INLINE __m512i EightRowsOf8(const uint8_t* p, ptrdiff_t stride)
{
    const __m512i r0 = _mm512_castsi128_si512(TwoRowsOf8(p, stride));
    const __m512i r01 = _mm512_inserti32x4(r0, TwoRowsOf8(p + 2 * stride, stride), 1);
    const __m512i r012 = _mm512_inserti32x4(r01, TwoRowsOf8(p + 4 * stride, stride), 2);
    return _mm512_inserti32x4(r012, TwoRowsOf8(p + 6 * stride, stride), 3);
}

// Reads the window whose first texel is at p; every byte of it lies inside the picture.
NX_PICTURE_AVX512_INLINE void LoadWindow(const uint8_t* p, ptrdiff_t stride, int cols, __m512i& lo, __m512i& hi)
{
    switch (cols) {
    case 64:
        lo = _mm512_loadu_si512(p);
        hi = _mm512_loadu_si512(p + stride);
        break;
    case 32:
        lo = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + stride)), 1);
        hi = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * stride))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3 * stride)), 1);
        break;
    case 16:
        lo = FourRowsOf16(p, stride);
        hi = FourRowsOf16(p + 4 * stride, stride);
        break;
    default:
        lo = EightRowsOf8(p, stride);
        hi = EightRowsOf8(p + 8 * stride, stride);
        break;
    }
}

// The window of fewest rows that holds the texels of any block of `length` samples of a
// row stepping (du, dv); none when no window does.
WindowShape ChooseWindow(const GreyPicture& picture, bool bilinear, int length, int32_t du, int32_t dv)
{
    const int64_t adu = std::abs(int64_t(du)), adv = std::abs(int64_t(dv));
    // The columns and rows the samples of one block (and their neighbours) may touch.
    const int spanC = int((int64_t(length - 1) * adu + 0xFFFF) >> 16) + 1 + (bilinear ? 1 : 0);
    const int spanR = int((int64_t(length - 1) * adv + 0xFFFF) >> 16) + 1 + (bilinear ? 1 : 0);
    for (int shift = 6; shift >= 3; --shift) {
        const int cols = 1 << shift, rows = 128 >> shift;
        if (cols <= picture.width && rows <= picture.height && spanC <= cols && spanR <= rows)
            return {cols, rows, shift};
    }
    return {};
}

// The samples that stay within `distance` (0 to 2^31) of the first, at steps of which `per`
// is 2^32 over the step rounded down: the first and one for every whole step, or one fewer.
inline int64_t Steps(int64_t distance, uint64_t per)
{
    return int64_t((uint64_t(distance) * per) >> 32) + 1;
}

// The blend of the plain sampler on 16 samples in 16-bit lanes: p holds the texels at the
// sample's base (the texel half a texel up and left of it) and below that ([a | c]), q those
// one column on ([b | d]); tu and tv the fractions past the base texel's centre. Each
// product of the plain sampler, a * (1 - t) + b * t over 2^16 rounded down, is taken as
// a + (b - a) * t / 2^16 rounded down: a signed high product with t read as signed,
// corrected by b - a where t has its top bit set.
NX_PICTURE_AVX512_INLINE __m256i BlendSamples(__m512i p, __m512i q, __m256i tu, __m256i tv)
{
    const __m512i t = _mm512_inserti64x4(_mm512_castsi256_si512(tu), tu, 1);
    const __m512i across = _mm512_sub_epi16(q, p);
    __m512i part = _mm512_mulhi_epi16(across, t);
    part = _mm512_mask_add_epi16(part, _mm512_movepi16_mask(t), part, across);
    const __m512i topBottom = _mm512_add_epi16(p, part);
    const __m256i top = _mm512_castsi512_si256(topBottom), bottom = _mm512_extracti64x4_epi64(topBottom, 1);
    const __m256i down = _mm256_sub_epi16(bottom, top);
    __m256i h = _mm256_add_epi16(top, _mm256_mulhi_epi16(down, tv));
    h = _mm256_mask_add_epi16(h, _mm256_movepi16_mask(tv), h, down);
    return h;
}

// What the texel reads of one row keep: the picture, the row's steps and its window shape.
struct RowFetch {
    const uint8_t* pixels;
    ptrdiff_t stride;
    int width, height;
    int32_t du, dv;
    WindowShape shape;
    int length;  // the samples one window serves: 16, or 8 where the samples step far
};

// The sample values of `m` (1..16) samples of a row from (u, v) on, in 16-bit lanes (those
// past the m-th mean nothing). With a window shape, each run of `length` samples reads its window (kept
// inside the picture) and takes its texels from it by byte permutes; without, the samples
// are taken one by one.
template <bool Bilinear>
NX_PICTURE_AVX512_INLINE __m256i Fetch16(const RowFetch& f, int32_t u, int32_t v, int m, __m512i laneU, __m512i laneV,
                                         __m512i corners, __m128i colShift)
{
    if (!f.shape.cols) {
        alignas(32) uint16_t samples[16] = {};
        for (int k = 0; k < m; ++k)
            samples[k] = uint16_t(SampleInside<Bilinear>(f.pixels, f.stride, int32_t(u + k * f.du), int32_t(v + k * f.dv)));
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(samples));
    }
    constexpr int32_t kBase = Bilinear ? 0x8000 : 0;
    const int32_t ub = u - kBase, vb = v - kBase;
    // The first window, from the first texels of the samples it serves on.
    const int m0 = std::min(m, f.length);
    const int32_t ue = ub + (m0 - 1) * f.du, ve = vb + (m0 - 1) * f.dv;
    const int winC = std::min(std::min(ub, ue) >> 16, f.width - f.shape.cols);
    const int winR = std::min(std::min(vb, ve) >> 16, f.height - f.shape.rows);
    __m512i lo, hi;
    LoadWindow(f.pixels + ptrdiff_t(winR) * f.stride + winC, f.stride, f.shape.cols, lo, hi);
    const __m512i U = _mm512_add_epi32(_mm512_set1_epi32(ub), laneU);
    const __m512i V = _mm512_add_epi32(_mm512_set1_epi32(vb), laneV);
    __m512i originC = _mm512_set1_epi32(winC), originR = _mm512_set1_epi32(winR);
    // Short windows: the second eight samples read a second one.
    const bool second = f.length == 8 && m > 8;
    __m512i lo2 = lo, hi2 = hi;
    if (second) {
        const int32_t ub2 = ub + 8 * f.du, vb2 = vb + 8 * f.dv;
        const int32_t ue2 = ub2 + (m - 9) * f.du, ve2 = vb2 + (m - 9) * f.dv;
        const int winC2 = std::min(std::min(ub2, ue2) >> 16, f.width - f.shape.cols);
        const int winR2 = std::min(std::min(vb2, ve2) >> 16, f.height - f.shape.rows);
        LoadWindow(f.pixels + ptrdiff_t(winR2) * f.stride + winC2, f.stride, f.shape.cols, lo2, hi2);
        originC = _mm512_mask_set1_epi32(originC, 0xFF00, winC2);
        originR = _mm512_mask_set1_epi32(originR, 0xFF00, winR2);
    }
    const __m512i at = _mm512_add_epi32(_mm512_sll_epi32(_mm512_sub_epi32(_mm512_srai_epi32(V, 16), originR), colShift),
                                        _mm512_sub_epi32(_mm512_srai_epi32(U, 16), originC));
    const __m128i at8 = _mm512_cvtepi32_epi8(at);
    if constexpr (Bilinear) {
        const __m512i four = _mm512_add_epi8(_mm512_broadcast_i32x4(at8), corners);
        __m512i texels = _mm512_permutex2var_epi8(lo, four, hi);
        if (second)
            texels = _mm512_mask_blend_epi8(0xFF00FF00FF00FF00ull, texels, _mm512_permutex2var_epi8(lo2, four, hi2));
        return BlendSamples(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(texels)),
                            _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(texels, 1)), _mm512_cvtepi32_epi16(U),
                            _mm512_cvtepi32_epi16(V));
    } else {
        const __m512i index = _mm512_zextsi128_si512(at8);
        __m512i texels = _mm512_permutex2var_epi8(lo, index, hi);
        if (second)
            texels = _mm512_mask_blend_epi8(0xFF00, texels, _mm512_permutex2var_epi8(lo2, index, hi2));
        return _mm256_cvtepu8_epi16(_mm512_castsi512_si128(texels));
    }
}

// A row of 16-bit pixels whose samples all lie inside the picture, 32 samples at a time.
// The texels come from windows of the picture by byte permutes (Fetch16), the ramp by word
// permutes. Where the picture has its reach, samples that fall where every block around
// lies dark are passed over, as many at once as stay among those blocks.
template <bool Bilinear>
NX_PICTURE_AVX512_TARGET void DrawRowInsideAvx512(const GreyPicture& picture, const PictureRow& row, int first,
                                                  int last, int32_t su, int32_t sv, int32_t du, int32_t dv)
{
    const uint8_t* reach = picture.aids && !picture.aids->reach.empty() ? picture.aids->reach.data() : nullptr;
    const ptrdiff_t across = (picture.width + kPictureBlockSize - 1) >> kPictureBlockShift;
    constexpr int kReachShift = 16 + kPictureBlockShift;

    RowFetch f{picture.pixels, picture.width, picture.width, picture.height, du, dv, {}, 16};
    f.shape = ChooseWindow(picture, Bilinear, 16, du, dv);
    if (!f.shape.cols) {
        const WindowShape shorter = ChooseWindow(picture, Bilinear, 8, du, dv);
        if (shorter.cols) {
            f.shape = shorter;
            f.length = 8;
        }
    }
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i laneU = _mm512_mullo_epi32(lane, _mm512_set1_epi32(du));
    const __m512i laneV = _mm512_mullo_epi32(lane, _mm512_set1_epi32(dv));
    const __m128i colShift = _mm_cvtsi32_si128(f.shape.colShift);
    // The window offsets of a sample's four texels, in the order [a | c | b | d].
    const __m512i corners = _mm512_inserti64x4(
        _mm512_castsi256_si512(_mm256_set_m128i(_mm_set1_epi8(char(f.shape.cols)), _mm_setzero_si128())),
        _mm256_set_m128i(_mm_set1_epi8(char(f.shape.cols + 1)), _mm_set1_epi8(1)), 1);
    const __m512i ramp0 = _mm512_loadu_si512(row.ramp16), ramp1 = _mm512_loadu_si512(row.ramp16 + 32);
    const __m512i ramp2 = _mm512_loadu_si512(row.ramp16 + 64), ramp3 = _mm512_loadu_si512(row.ramp16 + 96);
    const __m512i ramp4 = _mm512_loadu_si512(row.ramp16 + 128), ramp5 = _mm512_loadu_si512(row.ramp16 + 160);
    const __m512i ramp6 = _mm512_loadu_si512(row.ramp16 + 192), ramp7 = _mm512_loadu_si512(row.ramp16 + 224);
    // The dither row three times over, so that 32 columns from any start read on in it.
    uint8_t ditherThrice[48];
    std::memcpy(ditherThrice, row.dither, 16);
    std::memcpy(ditherThrice + 16, row.dither, 16);
    std::memcpy(ditherThrice + 32, row.dither, 16);
    const __m512i dark = _mm512_set1_epi16(kFaintest - 1), max = _mm512_set1_epi16(255);
    const __m512i blue = _mm512_set1_epi16(0x1F), seven = _mm512_set1_epi16(7);
    const __m512i bit6 = _mm512_set1_epi16(64), bit7 = _mm512_set1_epi16(128);
    const __m128i shiftBy = _mm_cvtsi32_si128(row.shift);

    // The reciprocals of the steps rounded down, so that the samples counted to a block
    // edge are never more than there are (and at most one fewer).
    const uint64_t perU = du ? (uint64_t(1) << 32) / uint64_t(std::abs(int64_t(du))) : 0;
    const uint64_t perV = dv ? (uint64_t(1) << 32) / uint64_t(std::abs(int64_t(dv))) : 0;

    int px = first;
    int32_t u = su, v = sv;
    while (px <= last) {
        if (reach) {
            const int bx = u >> kReachShift, by = v >> kReachShift;
            if (const int k = reach[by * across + bx]) {
                // Every block fewer than k blocks from this one is dark: go on while the
                // samples stay among them.
                int64_t n = last - px + 1;
                if (du > 0)
                    n = std::min(n, Steps(((int64_t(bx + k) << kReachShift) - 1 - u), perU));
                else if (du < 0)
                    n = std::min(n, Steps(u - (int64_t(bx - k + 1) << kReachShift), perU));
                if (dv > 0)
                    n = std::min(n, Steps(((int64_t(by + k) << kReachShift) - 1 - v), perV));
                else if (dv < 0)
                    n = std::min(n, Steps(v - (int64_t(by - k + 1) << kReachShift), perV));
                px += int(n);
                u = int32_t(int64_t(u) + n * du);
                v = int32_t(int64_t(v) + n * dv);
                continue;
            }
        }
        const int m = std::min(32, last - px + 1);
        const __mmask32 valid = m == 32 ? __mmask32(~0u) : __mmask32((1u << m) - 1);
        const __m256i low = Fetch16<Bilinear>(f, u, v, std::min(m, 16), laneU, laneV, corners, colShift);
        const __m256i high = m > 16 ? Fetch16<Bilinear>(f, int32_t(uint32_t(u) + uint32_t(du) * 16u),
                                                       int32_t(uint32_t(v) + uint32_t(dv) * 16u), m - 16, laneU,
                                                       laneV, corners, colShift)
                                    : _mm256_setzero_si256();
        const __m512i h = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        const int at = px;
        px += m;
        u = int32_t(uint32_t(u) + uint32_t(du) * uint32_t(m));
        v = int32_t(uint32_t(v) + uint32_t(dv) * uint32_t(m));
        const __mmask32 shows = _mm512_mask_cmpgt_epu16_mask(valid, h, dark);
        if (!shows)
            continue;
        // The pixel rule on 32 5-6-5 pixels: the dither offset shifted by the blue of what
        // is there, kept where it outshines the texel over a lit pixel.
        uint16_t* line = reinterpret_cast<uint16_t*>(row.line) + at;
        const __m512i t = m == 32 ? _mm512_loadu_si512(line) : _mm512_maskz_loadu_epi16(valid, line);
        const __m512i D =
            _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ditherThrice + (at & 15))));
        const __m512i by = _mm512_srli_epi16(_mm512_sub_epi16(seven, _mm512_srli_epi16(_mm512_and_si512(t, blue), 2)), 1);
        const __m512i d = _mm512_srlv_epi16(D, by);
        const __mmask32 keep = _mm512_mask_cmpgt_epu16_mask(_mm512_test_epi16_mask(t, t), d, h);
        const __mmask32 write = shows & __mmask32(~keep);
        const __m512i index = _mm512_min_epu16(_mm512_srl_epi16(_mm512_add_epi16(h, d), shiftBy), max);
        const __m512i r0 = _mm512_permutex2var_epi16(ramp0, index, ramp1);
        const __m512i r1 = _mm512_permutex2var_epi16(ramp2, index, ramp3);
        const __m512i r2 = _mm512_permutex2var_epi16(ramp4, index, ramp5);
        const __m512i r3 = _mm512_permutex2var_epi16(ramp6, index, ramp7);
        const __mmask32 high6 = _mm512_test_epi16_mask(index, bit6), high7 = _mm512_test_epi16_mask(index, bit7);
        const __m512i out = _mm512_mask_blend_epi16(high7, _mm512_mask_blend_epi16(high6, r0, r1),
                                                    _mm512_mask_blend_epi16(high6, r2, r3));
        if (m == 32)
            _mm512_storeu_si512(line, _mm512_mask_blend_epi16(write, t, out));
        else
            _mm512_mask_storeu_epi16(line, write, out);
    }
}
#pragma GCC diagnostic pop
#endif

// The same for a run of a row whose samples (and their bilinear neighbours) all lie inside
// the picture: no clamping, whole-number arithmetic, the pixel size fixed. The pixels from
// vectorFirst to vectorLast may take the vector kernel.
template <int Bpp, bool Bilinear>
void DrawRunInside(const GreyPicture& picture, const PictureRow& row, int first, int last, int32_t su, int32_t sv,
                   int32_t du, int32_t dv, int vectorFirst, int vectorLast)
{
    const uint8_t* pixels = picture.pixels;
    const ptrdiff_t stride = picture.width;
    int px = first;
#ifdef NX_PICTURE_AVX2
    const int a = std::max(first, vectorFirst), b = std::min(last, vectorLast);
    if (b - a >= 7) {
        for (; px < a; ++px, su += du, sv += dv)
            PutPixel(row, Bpp, px, SampleInside<Bilinear>(pixels, stride, su, sv));
        const int end = DrawRowInsideAvx2<Bpp, Bilinear>(picture, row, px, b, su, sv, du, dv);
        su = int32_t(uint32_t(su) + uint32_t(du) * uint32_t(end - px));
        sv = int32_t(uint32_t(sv) + uint32_t(dv) * uint32_t(end - px));
        px = end;
    }
#else
    (void)vectorFirst;
    (void)vectorLast;
#endif
    for (; px <= last; ++px, su += du, sv += dv)
        PutPixel(row, Bpp, px, SampleInside<Bilinear>(pixels, stride, su, sv));
}

// The pixels of a row taken as one dark-block test.
constexpr int kChunk = 16;

// A row whose samples all lie inside the picture. Rows of 16-bit pixels on processors with
// AVX-512 go to their own kernel, which passes dark stretches by the picture's reach.
// Otherwise, where the picture has its dark blocks, the row goes in chunks of pixels: a
// chunk whose samples all fall in dark blocks draws nothing and is passed over unsampled;
// the runs of the others are drawn.
template <int Bpp, bool Bilinear>
void DrawRowInside(const GreyPicture& picture, const PictureRow& row, int first, int last, int32_t su, int32_t sv,
                   int32_t du, int32_t dv)
{
    int vectorFirst = first, vectorLast = first - 1;
#ifdef NX_PICTURE_AVX2
    static constexpr NXKernel forms[] = {NXKernel::Avx512, NXKernel::Avx2};
    const NXKernel form = NXPickKernel(g_PictureQuadKernel, forms, 2);
    if constexpr (Bpp == 2) {
        if (form == NXKernel::Avx512) {
            DrawRowInsideAvx512<Bilinear>(picture, row, first, last, su, sv, du, dv);
            return;
        }
    }
    // Rows of 8-bit pixels take the AVX2 kernel on processors with AVX-512.
    const bool avx2 = form == NXKernel::Avx2 || (form == NXKernel::Avx512 && NXKernelRuns(NXKernel::Avx2));
    // The words from the texels read four bytes from a texel on (or from the one before
    // it), which runs past the picture's end in its last row: the vector kernel takes the
    // pixels whose samples stay above it (one run of the row, as the samples step linearly).
    const bool paired = Bilinear && picture.aids && !picture.aids->pairs.empty();
    if (avx2 && paired) {
        // Words from the pairs end inside the picture: every pixel.
        vectorLast = last;
    } else if (avx2) {
        const int64_t limit = int64_t(picture.height - 2) << 16, v0 = sv;
        int64_t a = first, b = last;
        if (dv > 0)
            b = v0 < limit ? std::min<int64_t>(last, first + (limit - 1 - v0) / dv) : first - 1;
        else if (dv < 0)
            a = v0 < limit ? first : first + (v0 - limit) / -int64_t(dv) + 1;
        else if (v0 >= limit)
            b = first - 1;
        if (a <= b) {
            vectorFirst = int(a);
            vectorLast = int(b);
        }
    }
#endif
    const uint8_t* dark = picture.aids && !picture.aids->dark.empty() ? picture.aids->dark.data() : nullptr;
    if (!dark) {
        DrawRunInside<Bpp, Bilinear>(picture, row, first, last, su, sv, du, dv, vectorFirst, vectorLast);
        return;
    }
    const int across = (picture.width + kPictureBlockSize - 1) >> kPictureBlockShift;
    constexpr int kShift = 16 + kPictureBlockShift;
    int runFirst = -1;
    int32_t runU = 0, runV = 0;
    int32_t u = su, v = sv;
    for (int px = first; px <= last; px += kChunk) {
        // The chunk's samples lie on the segment between its first and last, so the blocks
        // of its bounding box hold them all; boxes over more than two blocks a side count as lit.
        const int m = std::min(kChunk - 1, last - px);
        const int32_t ue = int32_t(uint32_t(u) + uint32_t(du) * uint32_t(m));
        const int32_t ve = int32_t(uint32_t(v) + uint32_t(dv) * uint32_t(m));
        const int bx0 = std::min(u, ue) >> kShift, bx1 = std::max(u, ue) >> kShift;
        const int by0 = std::min(v, ve) >> kShift, by1 = std::max(v, ve) >> kShift;
        const uint8_t* top = dark + ptrdiff_t(by0) * across;
        const uint8_t* bottom = dark + ptrdiff_t(by1) * across;
        const bool unlit = bx1 - bx0 <= 1 && by1 - by0 <= 1 && (top[bx0] & top[bx1] & bottom[bx0] & bottom[bx1]);
        if (unlit) {
            if (runFirst >= 0) {
                DrawRunInside<Bpp, Bilinear>(picture, row, runFirst, px - 1, runU, runV, du, dv, vectorFirst,
                                             vectorLast);
                runFirst = -1;
            }
        } else if (runFirst < 0) {
            runFirst = px;
            runU = u;
            runV = v;
        }
        u = int32_t(uint32_t(u) + uint32_t(du) * uint32_t(kChunk));
        v = int32_t(uint32_t(v) + uint32_t(dv) * uint32_t(kChunk));
    }
    if (runFirst >= 0)
        DrawRunInside<Bpp, Bilinear>(picture, row, runFirst, last, runU, runV, du, dv, vectorFirst, vectorLast);
}

void DrawRow(const GreyPicture& picture, const PictureRow& row, int bpp, bool bilinear, int first, int last,
             int32_t su, int32_t sv, int32_t du, int32_t dv)
{
    // Sums that could leave 32 bits go the plain way.
    const int64_t n = last - first;
    const int64_t u1 = int64_t(su) + int64_t(du) * n, v1 = int64_t(sv) + int64_t(dv) * n;
    if (u1 > INT32_MAX || u1 < INT32_MIN || v1 > INT32_MAX || v1 < INT32_MIN) {
        DrawRowPlain(picture, row, bpp, bilinear, first, last, su, sv, du, dv);
        return;
    }
    // The samples step linearly, so those inside the picture (with their bilinear
    // neighbours) are one run of the row; the pixels before and after it go the plain way.
    const int margin = bilinear ? 1 : 0;
    const int32_t uLo = margin << 16, vLo = margin << 16;
    const int32_t uHi = ((picture.width - margin) << 16) - 1, vHi = ((picture.height - margin) << 16) - 1;
    auto inside = [&](int32_t u, int32_t v) { return u >= uLo && u <= uHi && v >= vLo && v <= vHi; };
    int a = first;
    int32_t ua = su, va = sv;
    while (a <= last && !inside(ua, va)) {
        ++a;
        ua += du;
        va += dv;
    }
    if (a > last) {
        DrawRowPlain(picture, row, bpp, bilinear, first, last, su, sv, du, dv);
        return;
    }
    int b = last;
    int32_t ub = int32_t(u1), vb = int32_t(v1);
    while (b > a && !inside(ub, vb)) {
        --b;
        ub -= du;
        vb -= dv;
    }
    if (a > first)
        DrawRowPlain(picture, row, bpp, bilinear, first, a - 1, su, sv, du, dv);
    if (bpp == 1)
        bilinear ? DrawRowInside<1, true>(picture, row, a, b, ua, va, du, dv)
                 : DrawRowInside<1, false>(picture, row, a, b, ua, va, du, dv);
    else
        bilinear ? DrawRowInside<2, true>(picture, row, a, b, ua, va, du, dv)
                 : DrawRowInside<2, false>(picture, row, a, b, ua, va, du, dv);
    if (b < last)
        DrawRowPlain(picture, row, bpp, bilinear, b + 1, last, ub + du, vb + dv, du, dv);
}

}  // namespace

bool g_PictureQuadPlainRows = false;
NXKernel g_PictureQuadKernel = NXKernel::Best;

PictureAids MakePictureAids(const uint8_t* pixels, int width, int height)
{
    PictureAids aids;
    if (!pixels || width <= 0 || height <= 0)
        return aids;
    const int across = (width + kPictureBlockSize - 1) >> kPictureBlockShift;
    const int down = (height + kPictureBlockSize - 1) >> kPictureBlockShift;
    aids.dark.assign(size_t(across) * size_t(down), 1);
    // A texel that can show lights its own block and those its neighbours lie in.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[size_t(y) * size_t(width) + size_t(x)] >= kFaintest) {
                const int bx0 = std::max(x - 1, 0) >> kPictureBlockShift;
                const int bx1 = std::min(x + 1, width - 1) >> kPictureBlockShift;
                const int by0 = std::max(y - 1, 0) >> kPictureBlockShift;
                const int by1 = std::min(y + 1, height - 1) >> kPictureBlockShift;
                for (int by = by0; by <= by1; ++by)
                    for (int bx = bx0; bx <= bx1; ++bx)
                        aids.dark[size_t(by) * size_t(across) + size_t(bx)] = 0;
            }
    // The distance to the nearest block that is not dark, along rows and columns or
    // diagonally alike: one pass down and one up, each block taking one more than the
    // nearest of its eight neighbours seen so far.
    aids.reach.resize(aids.dark.size());
    for (size_t k = 0; k < aids.dark.size(); ++k)
        aids.reach[k] = aids.dark[k] ? 255 : 0;
    auto relax = [&](int bx, int by, int nx, int ny) {
        if (nx < 0 || nx >= across || ny < 0 || ny >= down)
            return;
        uint8_t& r = aids.reach[size_t(by) * size_t(across) + size_t(bx)];
        r = uint8_t(std::min<int>(r, aids.reach[size_t(ny) * size_t(across) + size_t(nx)] + 1));
    };
    for (int by = 0; by < down; ++by)
        for (int bx = 0; bx < across; ++bx) {
            relax(bx, by, bx - 1, by);
            relax(bx, by, bx - 1, by - 1);
            relax(bx, by, bx, by - 1);
            relax(bx, by, bx + 1, by - 1);
        }
    for (int by = down - 1; by >= 0; --by)
        for (int bx = across - 1; bx >= 0; --bx) {
            relax(bx, by, bx + 1, by);
            relax(bx, by, bx + 1, by + 1);
            relax(bx, by, bx, by + 1);
            relax(bx, by, bx - 1, by + 1);
        }
    aids.pairs.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            const int below = y + 1 < height ? pixels[at + size_t(width)] : 0;
            aids.pairs[at] = uint16_t(pixels[at] | below << 8);
        }
    return aids;
}

uint8_t DitherValue(int row, int column)
{
    return DitherTable().m[row & 15][column & 15];
}

void DrawPictureQuad(const GreyPicture& picture, const RasterInfo& raster, const POINT corners[4], const void* ramp,
                     int shift)
{
    if (!picture.pixels || picture.width < 3 || picture.height < 3 || !raster.pixels || !ramp)
        return;
    if (shift < 0 || shift > 8)
        shift = 0;
    const int bpp = BytesPerPixel(raster.format);
    if (bpp != 1 && bpp != 2)
        return;
    const int W = raster.width, H = raster.height;
    int x[3 * kMaxIntClipPoints], y[3 * kMaxIntClipPoints], u[3 * kMaxIntClipPoints], v[3 * kMaxIntClipPoints];
    const int32_t wu = (picture.width - 2) << 16, hv = (picture.height - 2) << 16;
    const int32_t tu[4] = {0xFFFF, wu, wu, 0xFFFF}, tv[4] = {0xFFFF, 0xFFFF, hv, hv};
    int n = 4;
    for (int k = 0; k < 3 * n; ++k) {
        x[k] = corners[k % 4].x;
        y[k] = corners[k % 4].y;
        u[k] = tu[k % 4];
        v[k] = tv[k % 4];
    }
    auto extent = [&](int& minX, int& maxX, int& minY, int& maxY) {
        minX = maxX = x[0];
        minY = maxY = y[0];
        for (int k = 1; k < n; ++k) {
            minX = std::min(minX, x[k]);
            maxX = std::max(maxX, x[k]);
            minY = std::min(minY, y[k]);
            maxY = std::max(maxY, y[k]);
        }
    };
    int minX, maxX, minY, maxY;
    extent(minX, maxX, minY, maxY);
    if (maxX < 1 || minX >= W - 1 || maxY <= 0 || minY >= H - 1)
        return;
    if (maxX > W - 1)
        n = ClipQuadRight(x, y, u, v, W - 1, n);
    if (n > 0 && minX < 0)
        n = ClipQuadLeft(x, y, u, v, 1, n);
    if (n < 3)
        return;
    extent(minX, maxX, minY, maxY);
    if (maxY < 1 || minY >= H - 1)
        return;
    if (minY < 0)
        n = ClipQuadTop(x, y, u, v, 1, n);
    if (n > 0 && maxY > H - 1)
        n = ClipQuadBottom(x, y, u, v, H - 1, n);
    if (n < 3)
        return;
    extent(minX, maxX, minY, maxY);
    int top = 0;
    for (int k = 1; k < n; ++k)
        if (y[k] < y[top])
            top = k;
    const int rows = maxY - minY;
    if (rows < 1)
        return;
    // Row tables as tall as the raster.
    static std::vector<RowSpan> table;
    table.assign(size_t(std::max(rows, 1)), RowSpan{0, -1, 0, 0, 0, 0});
    for (int side = 0; side < 2; ++side) {
        const int dir = side == 0 ? -1 : 1;
        int i = top, row = y[top], guard = 0;
        while (row < maxY && guard++ <= n) {
            const int j = ((i + dir) % n + n) % n;
            const int dy = y[j] - y[i];
            if (dy < 0)
                break;
            if (dy > 0) {
                int64_t fx = int64_t(x[i]) * 65536 + (side == 0 ? -0x8000 : 0x8000);
                const int64_t sx = (int64_t(x[j] - x[i]) << 16) / dy;
                int32_t fu = u[i], fv = v[i];
                const int32_t su = (u[j] - u[i]) / dy, sv = (v[j] - v[i]) / dy;
                for (int r = 0; r < dy && row + r < maxY; ++r) {
                    RowSpan& span = table[size_t(row + r - minY)];
                    if (side == 0) {
                        span.left = int32_t(fx >> 16);
                        span.ul = fu;
                        span.vl = fv;
                    } else {
                        span.right = int32_t(fx >> 16);
                        span.ur = fu;
                        span.vr = fv;
                    }
                    fx += sx;
                    fu += su;
                    fv += sv;
                }
            }
            row += dy;
            i = j;
        }
    }
    const auto* ramp8 = static_cast<const uint8_t*>(ramp);
    const auto* ramp16 = static_cast<const uint16_t*>(ramp);
    const Dither& dither = DitherTable();
    alignas(32) int32_t ramp32[256];
    if (bpp == 2)
        for (int i = 0; i < 256; ++i)
            ramp32[i] = ramp16[i];
    for (int r = 0; r < rows; ++r) {
        const RowSpan& span = table[size_t(r)];
        const int width = span.right - span.left;
        if (width == 0)
            continue;
        if (width < 0)
            break;
        const int py = minY + r;
        if (py < 0 || py >= H)
            continue;
        const int32_t du = (span.ur - span.ul) / width, dv = (span.vr - span.vl) / width;
        const bool bilinear = std::abs(du) < 20000 || std::abs(dv) < 20000;
        // The pixels of the row that lie on the raster, and the source point of the first.
        const int first = std::max(span.left + 1, 0), last = std::min(span.right, W - 1);
        if (first > last)
            continue;
        const int32_t su = int32_t(uint32_t(span.ul) + uint32_t(du) * uint32_t(first - span.left - 1));
        const int32_t sv = int32_t(uint32_t(span.vl) + uint32_t(dv) * uint32_t(first - span.left - 1));
        uint8_t* line = raster.pixels + ptrdiff_t(py) * raster.pitch;
        const PictureRow row{line, dither.m[py & 15], ramp8, ramp16, shift, bpp == 2 ? ramp32 : nullptr};
        if (g_PictureQuadPlainRows)
            DrawRowPlain(picture, row, bpp, bilinear, first, last, su, sv, du, dv);
        else
            DrawRow(picture, row, bpp, bilinear, first, last, su, sv, du, dv);
    }
}

void DrawPictureCentred(const GreyPicture& picture, const RasterInfo& raster, int x, int y, double xScale,
                        double yScale, double angle, const void* ramp, int shift)
{
    auto half = [](double v) {
        const double f = std::floor(v);
        return int(v - f > 0.5 ? f + 1 : f);  // a fraction of exactly 0.5 rounds down
    };
    const int hx = half(picture.width / 2.0 * xScale), hy = half(picture.height / 2.0 * yScale);
    const int px[4] = {x - hx, x + hx, x + hx, x - hx}, py[4] = {y - hy, y - hy, y + hy, y + hy};
    const double s = std::sin(angle), c = std::cos(angle);
    POINT corners[4];
    for (int k = 0; k < 4; ++k) {
        corners[k].x = LONG(x + std::trunc(s * (py[k] - y) + c * (px[k] - x)));
        corners[k].y = LONG(y + std::trunc(c * (py[k] - y) + s * (x - px[k])));
    }
    DrawPictureQuad(picture, raster, corners, ramp, shift);
}

// Drawing layer: blits between surfaces, stretching and DIB transfers.
#include "platform/gui_gdi_internal.h"
#include "platform/winkernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NX_WIDEN_AVX2 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#if defined(__linux__)
#include <sched.h>
#endif
#include <thread>
#include <unordered_map>

using namespace nxgdi;

// ============================================================================
// Blits
// ============================================================================
namespace {
// Source pixel -> destination pixel value, with the colour rules of mono bitmaps.
struct Converter {
    NXSurface* src;
    NXSurface* dst;
    NXDCHandle* dstDC;
    NXDCHandle* srcDC;
    bool same;
    std::unordered_map<uint32_t, uint32_t> cache;
    uint32_t monoFg = 0, monoBg = 0;
    uint32_t srcBkValue = 0;

    Converter(NXSurface* s, NXSurface* d, NXDCHandle* dd, NXDCHandle* sd) : src(s), dst(d), dstDC(dd), srcDC(sd)
    {
        same = s->fmt == d->fmt && s->fmt != NXFmt::Idx8 && s->fmt != NXFmt::Mono;
        if (s->fmt == NXFmt::Idx8 && d->fmt == NXFmt::Idx8 && s->colours.size() == d->colours.size())
            same = std::memcmp(s->colours.data(), d->colours.data(), s->colours.size() * sizeof(RGBQUAD)) == 0;
        if (s->fmt == NXFmt::Mono && d->fmt != NXFmt::Mono && dd) {
            // Mono source: 0 bits take the text colour, 1 bits the background colour.
            monoFg = d->fromColour(resolveColourPublic(dd, dd->st.textColour));
            monoBg = d->fromColour(resolveColourPublic(dd, dd->st.bkColour));
        }
        if (d->fmt == NXFmt::Mono && s->fmt != NXFmt::Mono && sd)
            srcBkValue = s->fromColour(resolveColourPublic(sd, sd->st.bkColour));
        bool palDst = d->fmt == NXFmt::Idx8 || d->fmt == NXFmt::Mono;
        if (!same && !palDst) {
            if (s->fmt == NXFmt::Idx8) {
                ownLut.resize(256);
                for (uint32_t v = 0; v < 256; ++v)
                    ownLut[v] = d->fromColour(s->toColour(v));
                lut = ownLut.data();
                lutMask = 255;
            } else if (s->fmt == NXFmt::Rgb565 || s->fmt == NXFmt::Rgb555) {
                // The table of a 16-bit source depends only on the two formats: kept.
                static std::vector<uint32_t> tables[2][6];
                std::vector<uint32_t>& t = tables[s->fmt == NXFmt::Rgb565][(int)d->fmt];
                if (t.empty()) {
                    t.resize(65536);
                    for (uint32_t v = 0; v < 65536; ++v)
                        t[v] = d->fromColour(s->toColour(v));
                }
                lut = t.data();   // shared, not copied
                lutMask = 0xFFFF;
            }
        }
        direct = !same && !palDst && (s->fmt == NXFmt::Bgr24 || s->fmt == NXFmt::Bgrx32);
    }
    std::vector<uint32_t> ownLut;
    const uint32_t* lut = nullptr;   // source value -> destination value
    uint32_t lutMask = 0;
    bool direct = false;         // plain arithmetic conversion
    static COLORREF resolveColourPublic(NXDCHandle* d, COLORREF c);
    uint32_t operator()(uint32_t v)
    {
        if (same)
            return v;
        if (src->fmt == NXFmt::Mono && dst->fmt != NXFmt::Mono)
            return v ? monoBg : monoFg;
        if (dst->fmt == NXFmt::Mono && src->fmt != NXFmt::Mono)
            return v == srcBkValue ? 1u : 0u;
        if (lut)
            return lut[v & lutMask];
        if (direct)
            return dst->fromColour(src->toColour(v));
        auto it = cache.find(v);
        if (it != cache.end())
            return it->second;
        uint32_t r = dst->fromColour(src->toColour(v));
        if (cache.size() < 65536)
            cache.emplace(v, r);
        return r;
    }
};

COLORREF Converter::resolveColourPublic(NXDCHandle* d, COLORREF c)
{
    return resolveColour(d, c);
}

// 16-bit pixels to 32-bit pixels: each channel's bits move to the top of its byte and
// the low bits stay zero, as in every other conversion of this layer (5-6-5 0xF800 is
// 0xF80000). Window pixels are opaque; other 32-bit surfaces keep their top byte.
template <bool k565> inline uint32_t widen16(uint32_t v)
{
    if constexpr (k565)
        return ((v & 0xF800u) << 8) | ((v & 0x07E0u) << 5) | ((v & 0x001Fu) << 3);
    else
        return ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
}

template <bool k565, bool kOpaque> void widen16RowPlain(const uint8_t* src, uint32_t* dst, int n)
{
    for (int i = 0; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, src + 2 * (size_t)i, 2);
        dst[i] = (kOpaque ? 0xFF000000u : (dst[i] & 0xFF000000u)) | widen16<k565>(v);
    }
}

// The vector forms build each pixel from two 16-bit halves, blue-green and red-top,
// interleaved: blue (v << 3) & 0xF8, green shifted to the high byte of the low half,
// red (v >> 8 or v >> 7) & 0xF8 in the high half under the top byte.
#if defined(__SSE2__)
template <bool k565, bool kOpaque> void widen16RowSse2(const uint8_t* src, uint32_t* dst, int n)
{
    const __m128i mb = _mm_set1_epi16(0x00F8);
    const __m128i mg = _mm_set1_epi16(k565 ? int16_t(0xFC00) : int16_t(0xF800));
    const __m128i top16 = _mm_set1_epi16(kOpaque ? int16_t(0xFF00) : 0);
    const __m128i top = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * (size_t)i));
        const __m128i bg = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 3), mb),
                                        _mm_and_si128(_mm_slli_epi16(v, k565 ? 5 : 6), mg));
        const __m128i ra = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, k565 ? 8 : 7), mb), top16);
        __m128i lo = _mm_unpacklo_epi16(bg, ra);
        __m128i hi = _mm_unpackhi_epi16(bg, ra);
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        if constexpr (!kOpaque) {
            lo = _mm_or_si128(lo, _mm_and_si128(_mm_loadu_si128(d), top));
            hi = _mm_or_si128(hi, _mm_and_si128(_mm_loadu_si128(d + 1), top));
        }
        _mm_storeu_si128(d, lo);
        _mm_storeu_si128(d + 1, hi);
    }
    widen16RowPlain<k565, kOpaque>(src + 2 * (size_t)i, dst + i, n - i);
}
#endif

#if defined(NX_WIDEN_AVX2)
template <bool k565, bool kOpaque> __attribute__((target("avx2"))) void widen16RowAvx2(const uint8_t* src, uint32_t* dst, int n)
{
    const __m256i mb = _mm256_set1_epi16(0x00F8);
    const __m256i mg = _mm256_set1_epi16(k565 ? int16_t(0xFC00) : int16_t(0xF800));
    const __m256i top16 = _mm256_set1_epi16(kOpaque ? int16_t(0xFF00) : 0);
    const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * (size_t)i));
        const __m256i bg = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 3), mb),
                                           _mm256_and_si256(_mm256_slli_epi16(v, k565 ? 5 : 6), mg));
        const __m256i ra = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, k565 ? 8 : 7), mb), top16);
        // The interleave works within each 128-bit lane: pixels 0-3 and 8-11, 4-7 and 12-15.
        const __m256i a = _mm256_unpacklo_epi16(bg, ra);
        const __m256i b = _mm256_unpackhi_epi16(bg, ra);
        __m256i lo = _mm256_permute2x128_si256(a, b, 0x20);
        __m256i hi = _mm256_permute2x128_si256(a, b, 0x31);
        __m256i* d = reinterpret_cast<__m256i*>(dst + i);
        if constexpr (!kOpaque) {
            lo = _mm256_or_si256(lo, _mm256_and_si256(_mm256_loadu_si256(d), top));
            hi = _mm256_or_si256(hi, _mm256_and_si256(_mm256_loadu_si256(d + 1), top));
        }
        _mm256_storeu_si256(d, lo);
        _mm256_storeu_si256(d + 1, hi);
    }
    widen16RowPlain<k565, kOpaque>(src + 2 * (size_t)i, dst + i, n - i);
}
#endif

using WidenRow = void (*)(const uint8_t*, uint32_t*, int);

template <bool k565, bool kOpaque> WidenRow widenKernel(NXWidenKernel k)
{
    switch (k) {
#if defined(__SSE2__)
    case NXWidenKernel::Sse2: return widen16RowSse2<k565, kOpaque>;
#endif
#if defined(NX_WIDEN_AVX2)
    case NXWidenKernel::Avx2: return widen16RowAvx2<k565, kOpaque>;
#endif
    default: return widen16RowPlain<k565, kOpaque>;
    }
}

WidenRow widenKernel(NXWidenKernel k, bool is565, bool opaque)
{
    if (is565)
        return opaque ? widenKernel<true, true>(k) : widenKernel<true, false>(k);
    return opaque ? widenKernel<false, true>(k) : widenKernel<false, false>(k);
}

NXWidenKernel bestWidenKernel()
{
    static const NXWidenKernel best = [] {
        for (NXWidenKernel k : {NXWidenKernel::Avx2, NXWidenKernel::Sse2})
            if (NXWidenKernelAvailable(k))
                return k;
        return NXWidenKernel::Plain;
    }();
    return best;
}

// A few helper threads, made on first use, that convert bands of rows of a large copy
// together with the caller. Each band is a fixed range of rows and is taken by whichever
// thread comes first, so the result never depends on the scheduling, and a copy never
// waits for a helper that has not woken up: the caller then converts the bands itself.
class RowBands {
public:
    static RowBands& instance()
    {
        static RowBands* const pool = new RowBands;   // lives until the process ends
        return *pool;
    }

    // Runs job(band) for band 0..bands-1.
    void run(int bands, const std::function<void(int)>& job)
    {
        std::unique_lock<std::mutex> busy(m_runLock, std::try_to_lock);
        if (!busy.owns_lock() || m_threads.empty()) {
            for (int b = 0; b < bands; ++b)
                job(b);
            return;
        }
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_job = &job;
            m_bands = bands;
            m_next = 0;
            ++m_generation;
        }
        m_start.notify_all();
        work(job, bands);
        std::unique_lock<std::mutex> g(m_lock);
        m_job = nullptr;   // helpers that wake from now on find nothing to do
        m_done.wait(g, [&] { return m_active == 0; });
    }

private:
    RowBands()
    {
        // Only the cores the process may run on count: helpers sharing the caller's one
        // core would cost switches and gain nothing.
        unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            cores = unsigned(CPU_COUNT(&allowed));
#endif
        const int n = cores >= 8 ? 3 : cores >= 4 ? 1 : 0;
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this] { loop(); });
        for (std::thread& t : m_threads)
            t.detach();
    }
    void work(const std::function<void(int)>& job, int bands)
    {
        for (int b; (b = m_next.fetch_add(1)) < bands;)
            job(b);
    }
    void loop()
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* job;
            int bands;
            {
                std::unique_lock<std::mutex> g(m_lock);
                m_start.wait(g, [&] { return m_generation != seen; });
                seen = m_generation;
                job = m_job;
                bands = m_bands;
                if (!job)
                    continue;
                ++m_active;
            }
            work(*job, bands);
            std::lock_guard<std::mutex> g(m_lock);
            if (--m_active == 0)
                m_done.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_runLock, m_lock;
    std::condition_variable m_start, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_bands = 0;
    std::atomic<int> m_next{0};
    uint64_t m_generation = 0;
    int m_active = 0;
};

// Copies the visible part of a 16-bit surface placed at (ox, oy) of a 32-bit surface.
void widen16Region(const QRegion& vis, const NXSurface& src, const NXSurface& dst, int ox, int oy, bool opaque)
{
    const WidenRow widen = widenKernel(bestWidenKernel(), src.fmt == NXFmt::Rgb565, opaque);
    auto rows = [&](const QRect& r, int first, int last) {
        for (int yy = first; yy < last; ++yy) {
            const uint8_t* sp = src.row(yy - oy) + 2 * (size_t)(r.left() - ox);
            uint32_t* dp = reinterpret_cast<uint32_t*>(dst.row(yy)) + r.left();
            widen(sp, dp, r.width());
        }
    };
    for (const QRect& r0 : vis) {
        const QRect r = r0 & QRect(ox, oy, src.w, src.h);
        if (r.isEmpty())
            continue;
        // Small copies are not worth waking the helpers for.
        if ((long long)r.width() * r.height() < 256 * 1024) {
            rows(r, r.top(), r.bottom() + 1);
            continue;
        }
        constexpr int kBands = 16;
        RowBands::instance().run(kBands, [&](int band) {
            const int h = r.height();
            rows(r, r.top() + (int)((long long)h * band / kBands), r.top() + (int)((long long)h * (band + 1) / kBands));
        });
    }
}

// Applies a ternary raster operation to destination pixels (D), source (S) and pattern (P).
uint32_t rop3(DWORD rop, uint32_t d, uint32_t s, uint32_t p, uint32_t mask)
{
    switch (rop) {
    case SRCCOPY: return s & mask;
    case SRCPAINT: return (d | s) & mask;
    case SRCAND: return (d & s) & mask;
    case SRCINVERT: return (d ^ s) & mask;
    case SRCERASE: return (s & ~d) & mask;
    case NOTSRCCOPY: return ~s & mask;
    case NOTSRCERASE: return ~(d | s) & mask;
    case MERGECOPY: return (p & s) & mask;
    case MERGEPAINT: return (~s | d) & mask;
    case PATCOPY: return p & mask;
    case PATPAINT: return (p | ~s | d) & mask;
    case PATINVERT: return (p ^ d) & mask;
    case DSTINVERT: return ~d & mask;
    case BLACKNESS: return 0;
    case WHITENESS: return mask;
    default: {
        // General form: bit i of the rop code's third byte gives the result for (P,S,D) = i.
        uint32_t code = (rop >> 16) & 0xFF, r = 0;
        for (int b = 0; b < 32; ++b) {
            uint32_t bit = 1u << b;
            if (!(mask & bit))
                continue;
            int idx = ((p & bit) ? 4 : 0) | ((s & bit) ? 2 : 0) | ((d & bit) ? 1 : 0);
            if (code & (1u << idx))
                r |= bit;
        }
        return r;
    }
    }
}

bool ropUsesSource(DWORD rop)
{
    uint32_t c = (rop >> 16) & 0xFF;
    return ((c >> 2) & 0x33) != (c & 0x33);
}

// Source-to-destination copy with scaling (nearest pixel) and mirroring.
BOOL blit(NXDCHandle* d, int x, int y, int w, int h, NXSurface* src, NXDCHandle* sd, int sx, int sy, int sw, int sh,
          DWORD rop)
{
    NXSurface* dst = d->surface();
    if (!dst)
        return FALSE;
    if (w == 0 || h == 0)
        return TRUE;
    // Normalise mirrored extents.
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (w < 0) {
        x += w + 1;
        w = -w;
    }
    if (h < 0) {
        y += h + 1;
        h = -h;
    }
    if (sw < 0) {
        sx += sw + 1;
        sw = -sw;
    }
    if (sh < 0) {
        sy += sh + 1;
        sh = -sh;
    }
    QRegion vis = d->visible() & QRect(x, y, w, h);
    if (vis.isEmpty())
        return TRUE;
    uint32_t mask = formatMask(dst->fmt);
    uint32_t pat = 0;
    NXBrushHandle* patBrush = nullptr;   // a pattern: one brush pixel for each destination pixel
    if (d->st.brush && d->st.brush->style == BS_PATTERN && !d->st.brush->pattern.empty())
        patBrush = d->st.brush;
    else if (d->st.brush && d->st.brush->style != BS_NULL)
        pat = devicePixel(d, dst, d->st.brush->colour);
    bool useSrc = src && ropUsesSource(rop);
    if (useSrc && rop == SRCCOPY && w == sw && h == sh && !flipX && !flipY && dst->fmt == NXFmt::Bgrx32 &&
        (src->fmt == NXFmt::Rgb565 || src->fmt == NXFmt::Rgb555)) {
        // The frame copy of a 16-bit surface to a window: converted by arithmetic,
        // straight into the destination rows.
        widen16Region(vis, *src, *dst, x - sx, y - sy, d->kind == NXDCHandle::Window);
        d->touched(vis.boundingRect());
        return TRUE;
    }
    Converter conv(src ? src : dst, dst, d, sd);
    for (const QRect& r : vis) {
        for (int yy = r.top(); yy <= r.bottom(); ++yy) {
            int ry = yy - y;
            int syy = 0;
            if (useSrc) {
                ry = flipY ? h - 1 - ry : ry;
                syy = sy + (int)((long long)ry * sh / h);
                if (syy < 0 || syy >= src->h)
                    continue;
            }
            for (int xx = r.left(); xx <= r.right(); ++xx) {
                uint32_t sv = 0;
                if (useSrc) {
                    int rx = xx - x;
                    rx = flipX ? w - 1 - rx : rx;
                    int sxx = sx + (int)((long long)rx * sw / w);
                    if (sxx < 0 || sxx >= src->w)
                        continue;
                    sv = conv(src->read(sxx, syy));
                }
                if (patBrush)
                    pat = devicePixel(d, dst, patBrush->patternAt(d->st, xx, yy));
                if (rop == SRCCOPY)
                    dst->write(xx, yy, sv);
                else
                    dst->write(xx, yy, rop3(rop, dst->read(xx, yy), sv, pat, mask));
            }
        }
    }
    d->touched(vis.boundingRect());
    return TRUE;
}

// Copies for whole rows of one format (the common SRCCOPY case without scaling).
bool fastCopy(NXDCHandle* d, int x, int y, int w, int h, NXSurface* src, int sx, int sy)
{
    NXSurface* dst = d->surface();
    if (!dst || src->fmt != dst->fmt || src->fmt == NXFmt::Idx8 || src->fmt == NXFmt::Mono || w <= 0 || h <= 0)
        return false;
    QRegion vis = d->visible() & QRect(x, y, w, h) & QRect(x - sx, y - sy, src->w, src->h);
    int bpp = src->bitsPerPixel() / 8;
    bool overlap = src->top == dst->top;
    for (const QRect& r : vis) {
        if (overlap) {
            // Same surface: go in the direction that does not overwrite unread pixels.
            bool down = (y - sy) <= 0;
            for (int i = 0; i < r.height(); ++i) {
                int yy = down ? r.top() + i : r.bottom() - i;
                std::memmove(dst->row(yy) + (size_t)r.left() * bpp, src->row(yy - y + sy) + (size_t)(r.left() - x + sx) * bpp,
                             (size_t)r.width() * bpp);
            }
        } else {
            for (int yy = r.top(); yy <= r.bottom(); ++yy)
                std::memcpy(dst->row(yy) + (size_t)r.left() * bpp, src->row(yy - y + sy) + (size_t)(r.left() - x + sx) * bpp,
                            (size_t)r.width() * bpp);
        }
        if (dst->fmt == NXFmt::Bgrx32 && d->kind == NXDCHandle::Window) {
            for (int yy = r.top(); yy <= r.bottom(); ++yy) {
                uint8_t* row = dst->row(yy);
                for (int xx = r.left(); xx <= r.right(); ++xx)
                    row[4 * xx + 3] = 0xFF;
            }
        }
    }
    d->touched(vis.boundingRect());
    return true;
}

// Surfaces used as a blit source from a DC; window backings are snapshotted when
// they are both source and destination of a scaling copy.
NXSurface* sourceSurface(NXDCHandle* s)
{
    return s ? s->surface() : nullptr;
}
} // namespace

bool NXWidenKernelAvailable(NXWidenKernel k)
{
    switch (k) {
    case NXWidenKernel::Plain: return true;
#if defined(__SSE2__)
    case NXWidenKernel::Sse2: return true;
#endif
#if defined(NX_WIDEN_AVX2)
    case NXWidenKernel::Avx2: return NXKernelRuns(NXKernel::Avx2);
#endif
    default: return false;
    }
}

void NXWiden16Row(NXWidenKernel k, const uint8_t* src, uint32_t* dst, int n, bool is565, bool opaque)
{
    widenKernel(NXWidenKernelAvailable(k) ? k : NXWidenKernel::Plain, is565, opaque)(src, dst, n);
}

namespace {
// A logical box given by a corner and signed extents, moved to device coordinates (the
// signs, which mirror a stretch, are kept).
void toDeviceExtent(const NXDCState& st, int& x, int& y, int& w, int& h)
{
    QPoint a = NXToDevice(st, x, y), b = NXToDevice(st, x + w, y + h);
    x = a.x();
    y = a.y();
    w = b.x() - a.x();
    h = b.y() - a.y();
}

// Copies a device box of the source DC to a device box of the destination, scaling when
// their sizes differ; a copy within one surface works from a snapshot.
BOOL blitDevice(NXDCHandle* d, int x, int y, int w, int h, NXDCHandle* s, int sx, int sy, int sw, int sh, DWORD rop)
{
    NXSurface* src = sourceSurface(s);
    if (rop == SRCCOPY && src && w == sw && h == sh) {
        NXSurface copy = *src;
        if (fastCopy(d, x, y, w, h, &copy, sx, sy))
            return TRUE;
    }
    if (src && s == d) {
        NXSurface snap = *src;
        std::vector<uint8_t> buf((size_t)std::abs(src->pitch) * (size_t)src->h);
        for (int yy = 0; yy < src->h; ++yy)
            std::memcpy(buf.data() + (size_t)yy * std::abs(src->pitch), src->row(yy), (size_t)std::abs(src->pitch));
        snap.top = buf.data();
        snap.pitch = std::abs(src->pitch);
        return blit(d, x, y, w, h, &snap, s, sx, sy, sw, sh, rop);
    }
    return blit(d, x, y, w, h, src, s, sx, sy, sw, sh, rop);
}
} // namespace

BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, DWORD rop)
{
    NXDCHandle* d = NXDc(hdst);
    if (!d)
        return FALSE;
    NXDCHandle* s = NXDc(hsrc);
    if (ropUsesSource(rop) && !s)
        return FALSE;
    int sw = w, sh = h;
    toDeviceExtent(d->st, x, y, w, h);
    if (s)
        toDeviceExtent(s->st, sx, sy, sw, sh);
    return blitDevice(d, x, y, w, h, s, sx, sy, sw, sh, rop);
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop)
{
    NXDCHandle* d = NXDc(hdst);
    if (!d)
        return FALSE;
    NXDCHandle* s = NXDc(hsrc);
    if (ropUsesSource(rop) && (!s || sw == 0 || sh == 0))
        return FALSE;
    toDeviceExtent(d->st, x, y, w, h);
    if (s)
        toDeviceExtent(s->st, sx, sy, sw, sh);
    return blitDevice(d, x, y, w, h, s, sx, sy, sw, sh, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d)
        return FALSE;
    if (ropUsesSource(rop))
        return FALSE;
    toDeviceExtent(d->st, x, y, w, h);
    return blit(d, x, y, w, h, nullptr, nullptr, 0, 0, w, h, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop)
{
    NXDCHandle* d = NXDc(hdc);
    NXSurface src;
    if (!d || !wrapDib(bmi, usage, bits, src, hdc))
        return 0;
    // Source rectangles of bottom-up DIBs are measured from the bottom row.
    int top = bmi->bmiHeader.biHeight > 0 ? src.h - (sy + sh) : sy;
    if (sh < 0 && bmi->bmiHeader.biHeight > 0)
        top = src.h - sy;
    int lines = std::abs(h);
    toDeviceExtent(d->st, x, y, w, h);
    if (!blit(d, x, y, w, h, &src, nullptr, sx, top, sw, sh, rop))
        return 0;
    return lines;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT scanLines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    NXDCHandle* d = NXDc(hdc);
    if (!d || !bmi || !bits)
        return 0;
    const BITMAPINFOHEADER& bh = bmi->bmiHeader;
    long fullH = bh.biHeight < 0 ? -(long)bh.biHeight : bh.biHeight;
    if (startScan != 0 || scanLines < (UINT)std::min<long>(fullH, 0x7FFFFFFF)) {
        // Banded calls: only whole-image calls are used by the program.
        if (startScan >= (UINT)fullH)
            return 0;
    }
    NXSurface src;
    if (!wrapDib(bmi, usage, bits, src, hdc))
        return 0;
    int top = bh.biHeight > 0 ? src.h - (sy + (int)h) : sy;
    // The destination corner is logical; the extents are device pixels.
    QPoint o = dev(d, x, y);
    if (!blit(d, o.x(), o.y(), (int)w, (int)h, &src, nullptr, sx, top, (int)w, (int)h, SRCCOPY))
        return 0;
    return (int)scanLines;
}

int GetDIBits(HDC hdc, HBITMAP hb, UINT start, UINT lines, LPVOID bits, BITMAPINFO* bmi, UINT usage)
{
    auto* b = NXGdiAs<NXBitmapHandle>(hb, OBJ_BITMAP);
    if (!b || !bmi)
        return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biBitCount == 0) {
        // Fill in the bitmap's own layout.
        h.biWidth = b->surf.w;
        h.biHeight = b->surf.h;
        h.biPlanes = 1;
        h.biBitCount = (WORD)b->surf.bitsPerPixel();
        h.biCompression = BI_RGB;
        h.biSizeImage = (DWORD)((((size_t)b->surf.w * h.biBitCount + 31) / 32) * 4 * (size_t)b->surf.h);
        return b->surf.h;
    }
    if (!bits)
        return b->surf.h;
    // A 4-bit picture is wrapped as a widened copy, which rows written here would not reach.
    if (h.biBitCount < 8)
        return 0;
    NXSurface dst;
    h.biWidth = b->surf.w;
    if (!wrapDib(bmi, usage, bits, dst, hdc) || dst.w != b->surf.w)
        return 0;
    HDC mem = CreateCompatibleDC(nullptr);
    NXDCHandle* md = NXDc(mem);
    // Copy rows [start, start+lines) counted from the bottom of a bottom-up DIB.
    NXBitmapHandle tmp;
    tmp.surf = dst;
    releaseState(md->st);
    md->st.bitmap = &tmp;
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        int dibRow = (int)(start + i);
        if (dibRow >= dst.h)
            break;
        int imgRow = h.biHeight > 0 ? dst.h - 1 - dibRow : dibRow;
        if (imgRow < 0 || imgRow >= b->surf.h)
            continue;
        Converter conv(&b->surf, &dst, md, nullptr);
        for (int x = 0; x < dst.w; ++x)
            dst.write(x, imgRow, conv(b->surf.read(x, imgRow)));
        ++copied;
    }
    md->st.bitmap = nullptr;
    DeleteDC(mem);
    return copied;
}

int SetDIBits(HDC hdc, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage)
{
    auto* b = NXGdiAs<NXBitmapHandle>(hb, OBJ_BITMAP);
    NXSurface src;
    if (!b || !wrapDib(bmi, usage, bits, src, hdc) || src.w != b->surf.w)
        return 0;
    HDC mem = CreateCompatibleDC(nullptr);
    NXDCHandle* md = NXDc(mem);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        int dibRow = (int)(start + i);
        if (dibRow >= src.h)
            break;
        int imgRow = bmi->bmiHeader.biHeight > 0 ? src.h - 1 - dibRow : dibRow;
        if (imgRow < 0 || imgRow >= b->surf.h)
            continue;
        Converter conv(&src, &b->surf, md, nullptr);
        for (int x = 0; x < src.w; ++x)
            b->surf.write(x, imgRow, conv(src.read(x, imgRow)));
        ++copied;
    }
    DeleteDC(mem);
    return copied;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    NXDCHandle* d = NXDc(hdc);
    if (!validDimensions(width, height))
        return nullptr;
    NXFmt fmt;
    std::vector<RGBQUAD> colours;
    if (d && d->kind == NXDCHandle::Memory && d->st.bitmap) {
        fmt = d->st.bitmap->surf.fmt;
        colours = d->st.bitmap->surf.colours;
    } else {
        switch (g_screenBits) {
        case 8: fmt = NXFmt::Idx8; break;
        case 15: fmt = NXFmt::Rgb555; break;
        case 16: fmt = NXFmt::Rgb565; break;
        case 24: fmt = NXFmt::Bgr24; break;
        default: fmt = NXFmt::Bgrx32; break;
        }
        if (fmt == NXFmt::Idx8) {
            colours = screenPalette();
            if (d && d->st.palette) {
                for (size_t i = 0; i < d->st.palette->entries.size() && i < 256; ++i) {
                    const PALETTEENTRY& e = d->st.palette->entries[i];
                    colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                }
            }
        }
    }
    NXBitmapHandle* b = newBitmap(width, height, fmt);
    if (fmt == NXFmt::Idx8)
        b->surf.colours = colours;
    return b;
}

BOOL GdiFlush()
{
    return TRUE;
}

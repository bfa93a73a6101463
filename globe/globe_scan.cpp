#include "globe/globe_scan.h"

#include <algorithm>
#include <cstring>

const int16_t kSpanBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};
const int16_t kPaletteDither4[4][4] = {{0, 3, 1, 3}, {4, 1, 5, 2}, {1, 4, 0, 3}, {5, 2, 4, 2}};

namespace {

void Levels555(uint16_t c, int& r, int& g, int& b)
{
    r = (c >> 10) & 31;
    g = (c >> 5) & 31;
    b = c & 31;
}

}  // namespace

void BuildPaletteTables(const uint8_t* q, PaletteTables& t)
{
    int R[256], G[256], B[256];
    for (int n = 0; n < 256; ++n) {
        const int b = q[4 * n], g = q[4 * n + 1], r = q[4 * n + 2];
        t.colour555[n] = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        t.colour565[n] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        Levels555(t.colour555[n], R[n], G[n], B[n]);
    }
    // The first entry stepped by i = 1..8 levels in the channels of mask k (bit 2 red,
    // 1 green, 0 blue) and equal in the others; -1 when none.
    auto search = [&](int n, int k) {
        for (int i = 1; i <= 8; ++i)
            for (int j = 0; j < 256; ++j)
                if (R[j] == R[n] + ((k & 4) ? i : 0) && G[j] == G[n] + ((k & 2) ? i : 0) &&
                    B[j] == B[n] + ((k & 1) ? i : 0))
                    return j;
        return -1;
    };
    for (int n = 0; n < 256; ++n) {
        uint8_t* e = t.neighbours + n * 8;
        e[0] = uint8_t(n);
        auto single = [&](int k, int level) {
            const int j = level < 31 ? search(n, k) : -1;
            e[k] = uint8_t(j < 0 ? n : j);
        };
        single(1, B[n]);
        single(2, G[n]);
        single(4, R[n]);
        auto pair = [&](int k, int first, int second, bool capped) {
            e[k] = e[first] != n ? e[first] : e[second];
            if (!capped) {
                const int j = search(n, k);
                if (j >= 0)
                    e[k] = uint8_t(j);
            }
        };
        pair(3, 1, 2, G[n] >= 31 || B[n] >= 31);
        pair(5, 4, 1, R[n] >= 31 || B[n] >= 31);
        pair(6, 2, 4, R[n] >= 31 || G[n] >= 31);
        e[7] = e[6];
        if (R[n] < 31 && G[n] < 31 && B[n] < 31) {
            const int j = search(n, 7);
            if (j >= 0)
                e[7] = uint8_t(j);
        }
        if (q[4 * n] == q[4 * n + 1] && q[4 * n + 1] == q[4 * n + 2]) {
            // A grey steps only to a brighter grey.
            e[1] = e[2] = e[4] = uint8_t(n);
            e[3] = e[5] = e[6] = e[7];
        }
    }
}

bool GlobeScan::Bind(const RasterInfo& raster, const PaletteTables* palette, const uint8_t* paletteIndex)
{
    m_pixels = nullptr;
    m_width = m_height = m_format = 0;
    clip[0] = 0, clip[1] = -1, clip[2] = 0, clip[3] = -1;
    if (!raster.pixels || raster.width <= 0 || raster.height <= 0)
        return false;
    if (raster.format != PixelFormat::Rgb565 && raster.format != PixelFormat::Rgb555 &&
        !(raster.format == PixelFormat::Indexed8 && palette && paletteIndex))
        return false;
    m_pixels = raster.pixels;
    m_width = raster.width;
    m_height = raster.height;
    m_format = raster.format;
    m_palette = palette;
    m_paletteIndex = paletteIndex;
    // Rows of any height: the tables follow the raster (a fixed 1,600-row table would
    // overflow on a taller one).
    const size_t rows = size_t(m_height);
    m_rows.resize(rows);
    for (int y = 0; y < m_height; ++y)
        m_rows[size_t(y)] = raster.pixels + ptrdiff_t(m_height - 1 - y) * raster.pitch;
    for (auto* t : {&m_lx, &m_rx, &m_lu, &m_ru, &m_lv, &m_rv})
        t->resize(rows);
    m_li.resize(rows);
    m_ri.resize(rows);
    m_lp.resize(rows);
    m_rp.resize(rows);
    clip[0] = 0, clip[1] = m_width - 1, clip[2] = 0, clip[3] = m_height - 1;
    return true;
}

void GlobeScan::WalkEdge(const ScanVertex& a, const ScanVertex& b, bool left)
{
    const int dy = b.y - a.y;
    if (dy < 0)
        return;
    int64_t sx = 0, su = 0, sv = 0, si = 0;
    double sp[3] = {0, 0, 0};
    if (dy > 0) {
        sx = (int64_t(b.x - a.x) << 16) / dy;
        su = (int64_t(b.u - a.u) << 16) / dy;
        sv = (int64_t(b.v - a.v) << 16) / dy;
        si = (int64_t(b.intensity - a.intensity) << 16) / dy;
        for (int k = 0; k < 3; ++k)
            sp[k] = (b.p[k] - a.p[k]) / dy;
        if (sx >= 0)
            ++sx;
        if (su >= 0)
            ++su;
        if (sv >= 0)
            ++sv;
    }
    int64_t x = int64_t(a.x) << 16, u = int64_t(a.u) << 16, v = int64_t(a.v) << 16, in = int64_t(a.intensity) << 16;
    if (!left) {
        x += 32768;
        in += 32768;
    }
    double p[3] = {a.p[0], a.p[1], a.p[2]};
    auto& X = left ? m_lx : m_rx;
    auto& Uu = left ? m_lu : m_ru;
    auto& Vv = left ? m_lv : m_rv;
    auto& In = left ? m_li : m_ri;
    auto& P = left ? m_lp : m_rp;
    for (int y = a.y; y <= b.y; ++y) {
        if (y >= 0 && y < m_height) {
            const size_t r = size_t(y);
            X[r] = int32_t(x >> 16);
            Uu[r] = int32_t(u);
            Vv[r] = int32_t(v);
            In[r] = int16_t(in >> 16);
            P[r] = {p[0], p[1], p[2]};
        }
        x += sx, u += su, v += sv, in += si;
        for (int k = 0; k < 3; ++k)
            p[k] += sp[k];
    }
}

void GlobeScan::FillPolygon(int n, const ScanVertex* poly)
{
    if (n < 3 || !m_pixels)
        return;
    int ymin = poly[0].y, ymax = poly[0].y;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, poly[i].y);
        ymax = std::max(ymax, poly[i].y);
    }
    if (ymin < 0 || ymax >= m_height)
        return;
    auto rowSpan = [&](int y) {
        const size_t r = size_t(y);
        FillSpan(m_lx[r], m_rx[r], y, m_lu[r], m_ru[r], m_lv[r], m_rv[r], m_li[r], m_ri[r], m_lp[r].data(),
                 m_rp[r].data());
    };
    if (ymin == ymax) {
        int lo = 0, hi = 0;
        for (int i = 1; i < n; ++i) {
            if (poly[i].x <= poly[lo].x)
                lo = i;
            if (poly[i].x >= poly[hi].x)
                hi = i;
        }
        WalkEdge(poly[lo], poly[lo], true);
        WalkEdge(poly[hi], poly[hi], false);
        rowSpan(ymin);
        return;
    }
    // A clockwise polygon (facing away) is not drawn: its walks would cross and still
    // leave the pixel where they meet.
    int64_t area = 0;
    for (int i = 0; i < n; ++i) {
        const ScanVertex &a = poly[i], &b = poly[(i + 1) % n];
        area += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    if (area < 0)
        return;
    // The start: the first vertex on a higher row whose predecessor lies on the lowest.
    int start = -1;
    for (int j = 0; j < n; ++j) {
        const int p = (j + n - 1) % n;
        if (poly[p].y == ymin && poly[j].y > ymin) {
            start = p;
            break;
        }
    }
    if (start < 0)
        return;
    // Forward from the start: the right side.
    int a = start;
    for (int guard = 0; guard < n; ++guard) {
        const int b = (a + 1) % n;
        WalkEdge(poly[a], poly[b], false);
        if (poly[b].y == ymax)
            break;
        a = b;
    }
    // Backward over the vertices on the lowest row, then the left side.
    a = start;
    for (int guard = 0; guard < n && poly[(a + n - 1) % n].y == ymin; ++guard)
        a = (a + n - 1) % n;
    for (int guard = 0; guard < n; ++guard) {
        const int b = (a + n - 1) % n;
        WalkEdge(poly[a], poly[b], true);
        if (poly[b].y == ymax)
            break;
        a = b;
    }
    for (int y = ymin; y <= ymax; ++y)
        rowSpan(y);
}

namespace {

// The point where the edge from `out` (beyond the line) to `in` meets it: every
// attribute moves from out towards in by t / f of the way (t the distance of out from
// the line, f the edge's extent, both along the clipped axis).
ScanVertex Intersect(const ScanVertex& out, const ScanVertex& in, int64_t t, int64_t f, bool alongX, int line)
{
    ScanVertex r = out;
    auto lerp = [&](int32_t o, int32_t i) { return int32_t(o + (int64_t(i - o) * t) / f); };
    if (alongX) {
        r.x = line;
        r.y = lerp(out.y, in.y);
    } else {
        r.y = line;
        r.x = lerp(out.x, in.x);
    }
    r.u = lerp(out.u, in.u);
    r.v = lerp(out.v, in.v);
    r.intensity = int16_t(out.intensity + (int64_t(in.intensity - out.intensity) * t) / f);
    const double w = double(t) / double(f);
    for (int k = 0; k < 3; ++k)
        r.p[k] = out.p[k] + (in.p[k] - out.p[k]) * w;
    return r;
}

int ClipEdge(const ScanVertex& a, const ScanVertex& b, ScanVertex* out, bool alongX, int lo, int hi)
{
    const int av = alongX ? a.x : a.y, bv = alongX ? b.x : b.y;
    int n = 0;
    if (bv >= av) {
        if (av < lo) {
            if (bv <= lo)
                return 0;
            out[n++] = Intersect(a, b, lo - av, bv - av, alongX, lo);
        } else {
            out[n++] = a;
        }
        if (bv > hi) {
            if (av > hi)
                return 0;
            if (av == hi)
                return n;
            out[n++] = Intersect(b, a, bv - hi, bv - av, alongX, hi);
        }
        return n;
    }
    if (av > hi) {
        if (bv >= hi)
            return 0;
        out[n++] = Intersect(a, b, av - hi, av - bv, alongX, hi);
    } else {
        out[n++] = a;
    }
    if (bv < lo) {
        if (av < lo)
            return 0;
        if (av == lo)
            return n;
        out[n++] = Intersect(b, a, lo - bv, av - bv, alongX, lo);
    }
    return n;
}

}  // namespace

int GlobeScan::ClipEdgeX(const ScanVertex& a, const ScanVertex& b, ScanVertex* out) const
{
    return ClipEdge(a, b, out, true, clip[0], clip[1]);
}

int GlobeScan::ClipEdgeY(const ScanVertex& a, const ScanVertex& b, ScanVertex* out) const
{
    return ClipEdge(a, b, out, false, clip[2], clip[3]);
}

void GlobeScan::FillClippedPolygon(int n, const ScanVertex* poly)
{
    if (n < 3 || n > 8)
        return;
    // Each stage adds at most one point per clip line crossed: 8 in, 16 out.
    ScanVertex first[32], second[48];
    int m = 0;
    for (int i = 0; i < n; ++i)
        m += ClipEdgeX(poly[i], poly[(i + 1) % n], first + m);
    int k = 0;
    for (int i = 0; i < m; ++i)
        k += ClipEdgeY(first[i], first[(i + 1) % m], second + k);
    if (k > 2)
        FillPolygon(k, second);
}

void GlobeScan::BeginShadeOver()
{
    m_shadedWords = (size_t(std::max(m_width, 0)) + 63) / 64;
    m_shaded.assign(m_shadedWords * size_t(std::max(m_height, 0)), 0);
}

void GlobeScan::FillSpan(int xl, int xr, int y, int32_t uL, int32_t uR, int32_t vL, int32_t vR, int iL, int iR,
                         const double* pL, const double* pR)
{
    if (!m_pixels || xl > xr || y < 0 || y >= m_height || xl < 0 || xr >= m_width || (!texels && !shadeOver))
        return;
    if (!shadeOver || m_shaded.size() < m_shadedWords * size_t(m_height) || m_shadedWords == 0) {
        FillSpanOnce(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
        return;
    }
    // Shading changes the pixels it reads: the pixels a face's neighbour has shaded
    // already are left out, the runs between them shaded with their attributes.
    uint64_t* bits = &m_shaded[size_t(y) * m_shadedWords];
    auto done = [bits](int x) { return (bits[x >> 6] >> (x & 63)) & 1; };
    const int count = xr - xl;
    for (int x = xl; x <= xr;) {
        while (x <= xr && done(x))
            ++x;
        if (x > xr)
            break;
        const int a = x;
        while (x <= xr && !done(x)) {
            bits[x >> 6] |= uint64_t(1) << (x & 63);
            ++x;
        }
        const int b = x - 1;
        if (a == xl && b == xr) {
            FillSpanOnce(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
            return;
        }
        auto at = [&](int32_t l, int32_t r, int px) {
            return count > 0 ? int32_t(l + (int64_t(r) - l) * (px - xl) / count) : l;
        };
        double pa[3], pb[3];
        for (int k = 0; k < 3; ++k) {
            pa[k] = count > 0 ? pL[k] + (pR[k] - pL[k]) * (a - xl) / count : pL[k];
            pb[k] = count > 0 ? pL[k] + (pR[k] - pL[k]) * (b - xl) / count : pL[k];
        }
        FillSpanOnce(a, b, y, at(uL, uR, a), at(uL, uR, b), at(vL, vR, a), at(vL, vR, b), at(iL, iR, a), at(iL, iR, b),
                     pa, pb);
    }
}

void GlobeScan::FillSpanOnce(int xl, int xr, int y, int32_t uL, int32_t uR, int32_t vL, int32_t vR, int iL, int iR,
                             const double* pL, const double* pR)
{
    // Separate loops per format and for spans with and without shadow tests, so the
    // common lit span carries no per-pixel tests it does not need.
    const bool shadows = phases && (casterCount > 0 || (ringPass == 0 && ringShadowOn));
    // Shading over the raster: a span in full light and out of every shadow keeps its pixels.
    if (shadeOver && !shadows && (!phases || (iL >= 4096 && iR >= 4096)))
        return;
    // Light alone over a picture already drawn, without the dark side's blend: the
    // quick loop.
    if (shadeOver && !shadows && !ambientBlend && m_format != PixelFormat::Indexed8) {
        if (m_format == PixelFormat::Rgb565)
            ShadeOverLoop<PixelFormat::Rgb565>(xl, xr, y, iL, iR);
        else
            ShadeOverLoop<PixelFormat::Rgb555>(xl, xr, y, iL, iR);
        return;
    }
    switch (m_format) {
    case PixelFormat::Rgb565:
        if (shadows)
            SpanLoop<PixelFormat::Rgb565, true>(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
        else
            SpanLoop<PixelFormat::Rgb565, false>(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
        break;
    case PixelFormat::Rgb555:
        if (shadows)
            SpanLoop<PixelFormat::Rgb555, true>(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
        else
            SpanLoop<PixelFormat::Rgb555, false>(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
        break;
    case PixelFormat::Indexed8:
        SpanLoop<PixelFormat::Indexed8, true>(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
        break;
    default: break;
    }
}

template <int Format>
void GlobeScan::ShadeOverLoop(int xl, int xr, int y, int iL, int iR)
{
    // The three channels spread over a 32-bit word with room above each, scaled together
    // by a light level of 0..32 that the 8 x 8 ordered dither rounds up or down.
    constexpr uint32_t mask = Format == PixelFormat::Rgb565 ? 0x07E0F81Fu : 0x03E07C1Fu;
    const int count = xr - xl;
    // Intensities reach 4096: in 16.16 they stay within 32 bits.
    int32_t A = std::clamp(iL, 0, 4096) << 16;
    const int32_t dA = count > 0 ? ((std::clamp(iR, 0, 4096) << 16) - A) / count : 0;
    const int16_t* bayer = kSpanBayer[y & 7];
    uint8_t* row = m_rows[size_t(y)];
    for (int x = xl; x <= xr; ++x) {
        const int I = (A + 32768) >> 16;
        const uint32_t level = uint32_t(std::min(32, (I * 32 + bayer[x & 7] * 64) >> 12));
        uint16_t src;
        std::memcpy(&src, row + 2 * x, 2);
        uint32_t w = (uint32_t(src) | uint32_t(src) << 16) & mask;
        w = ((w * level) >> 5) & mask;
        const uint16_t c = uint16_t(w | w >> 16);
        std::memcpy(row + 2 * x, &c, 2);
        A += dA;
    }
}

// Each caster's quadric at the span's first point and its differences along the span, in
// V, D and Gv; the casters whose shadow may reach the span are listed in active and
// counted.
int GlobeScan::SpanCasters(const double p[3], const double dp[3], int count, double V[], double D[], double Gv[][3],
                           int active[]) const
{
    int casters = 0;
    for (int k = 0; k < casterCount; ++k) {
        const double* q = quadric[k];
        const double Am[3][3] = {{q[0], q[1], q[2]}, {q[1], q[4], q[5]}, {q[2], q[5], q[7]}};
        const double b[3] = {q[3], q[6], q[8]};
        double Ad[3], Ap[3];
        for (int i = 0; i < 3; ++i) {
            Ad[i] = Am[i][0] * dp[0] + Am[i][1] * dp[1] + Am[i][2] * dp[2];
            Ap[i] = Am[i][0] * p[0] + Am[i][1] * p[1] + Am[i][2] * p[2];
        }
        V[k] = p[0] * Ap[0] + p[1] * Ap[1] + p[2] * Ap[2] + 2 * (b[0] * p[0] + b[1] * p[1] + b[2] * p[2]) + q[9];
        D[k] = dp[0] * Ad[0] + dp[1] * Ad[1] + dp[2] * Ad[2] + 2 * (b[0] * dp[0] + b[1] * dp[1] + b[2] * dp[2]);
        for (int i = 0; i < 3; ++i)
            Gv[k][i] = 2 * Ad[i];
        // Along the span Q is V + b t + a t^2 (t pixels on): a caster whose shadow
        // misses the whole span is left out of the pixel loop.
        const double a = dp[0] * Ad[0] + dp[1] * Ad[1] + dp[2] * Ad[2];
        const double bq = D[k] + Gv[k][0] * p[0] + Gv[k][1] * p[1] + Gv[k][2] * p[2] - a;
        double tmin = 0.0;
        if (a > 0.0)
            tmin = std::clamp(-bq / (2 * a), 0.0, double(count));
        const double qmin = std::min({V[k], V[k] + bq * count + a * count * double(count), V[k] + bq * tmin + a * tmin * tmin});
        double widest = 0.0;
        for (int j = 0; j < thresholdCount[k]; ++j)
            widest = std::max(widest, threshold[k][j]);
        if (qmin <= widest * (1 + 1e-9) + 1.0) {
            V[casters] = V[k], D[casters] = D[k];
            Gv[casters][0] = Gv[k][0], Gv[casters][1] = Gv[k][1], Gv[casters][2] = Gv[k][2];
            active[casters++] = k;
        }
    }
    return casters;
}

// Whether the rings' shadow may fall on a span of the globe: the rings shade only points
// on the other side of their plane from the Sun.
bool GlobeScan::SpanMayMeetRingShadow(const double p[3], const double dp[3], int count) const
{
    const double zEnd = p[2] + dp[2] * count;
    bool ringTest = phases && ringPass == 0 && ringShadowOn && ringBandCount >= 1 &&
                    ((sunDir[2] > 0 && (p[2] < 0 || zEnd < 0)) || (sunDir[2] < 0 && (p[2] > 0 || zEnd > 0)) ||
                     sunDir[2] == 0);
    if (ringTest) {
        // Where the rays towards the Sun meet the ring plane along the span: a convex
        // quadratic in t; a span whose rays all pass inside or outside the rings is spared.
        const double ax = p[0] - p[2] * sunRatioX, ay = p[1] - p[2] * sunRatioY;
        const double bx = dp[0] - dp[2] * sunRatioX, by = dp[1] - dp[2] * sunRatioY;
        auto r2 = [&](double t) { return (ax + bx * t) * (ax + bx * t) + (ay + by * t) * (ay + by * t); };
        const double bb = bx * bx + by * by;
        const double tv = bb > 0 ? std::clamp(-(ax * bx + ay * by) / bb, 0.0, double(count)) : 0.0;
        const double hi = std::max(r2(0), r2(count)), lo = std::min({r2(0), r2(count), r2(tv)});
        const int last = std::min(ringBandCount, kMaxRingBands - 1);
        if (hi < ringInnerSq[1] * (1 - 1e-9) || lo > ringOuterSq[last] * (1 + 1e-9))
            ringTest = false;
    }
    return ringTest;
}

// A ring span wholly on the Sun's side of the planet lies outside its shadow.
bool GlobeScan::SpanSunward(const double p[3], const double dp[3], int count) const
{
    const double sunDot0 = sunDir[0] * p[0] + sunDir[1] * p[1] + sunDir[2] * p[2];
    const double sunDotEnd = sunDot0 + (sunDir[0] * dp[0] + sunDir[1] * dp[1] + sunDir[2] * dp[2]) * count;
    return sunDot0 > 0 && sunDotEnd > 0;
}

template <int Format, bool Shadows>
void GlobeScan::SpanLoop(int xl, int xr, int y, int32_t uL, int32_t uR, int32_t vL, int32_t vR, int iL, int iR,
                         const double* pL, const double* pR)
{
    constexpr bool k565 = Format == PixelFormat::Rgb565;
    constexpr int redShift = k565 ? 11 : 10, greenMax = k565 ? 63 : 31;
    constexpr uint16_t half = k565 ? 0x7bef : 0x3def, quarter = k565 ? 0x39e7 : 0x1ce7;
    const int count = xr - xl;
    int64_t A = int64_t(iL) << 16, dA = 0;
    int I = iL;
    double p[3] = {pL[0], pL[1], pL[2]}, dp[3] = {0, 0, 0};
    int32_t u = uL, v = vL, du = 0, dv = 0;
    if (count > 0) {
        du = (uR - uL) / count;
        dv = (vR - vL) / count;
        u = uL + 32768;
        v = vL + 32768;
        dA = (int64_t(iR - iL) << 16) / count;
        // The surface point is followed only for the shadow tests.
        if constexpr (Shadows)
            for (int k = 0; k < 3; ++k)
                dp[k] = (pR[k] - pL[k]) / count;
    }
    const int16_t* bayer = kSpanBayer[y & 7];
    int c8 = xl & 7, c4 = (xl + 1) & 3;
    const int16_t* dither4 = kPaletteDither4[y & 3];
    // Each caster's quadric at the current point, kept by differences.
    double V[kMaxSpanCasters], D[kMaxSpanCasters], Gv[kMaxSpanCasters][3];
    int active[kMaxSpanCasters];
    const int casters = Shadows ? SpanCasters(p, dp, count, V, D, Gv, active) : 0;
    const bool ringTest = Shadows && SpanMayMeetRingShadow(p, dp, count);
    const bool sunward = Shadows && ringPass != 0 && SpanSunward(p, dp, count);
    const bool shadowTest = Shadows && !sunward && (casters > 0 || ringTest);
    if constexpr (Shadows && Format != PixelFormat::Indexed8) {
        if (!shadowTest) {
            // No shadow reaches this span: the plain loop.
            SpanLoop<Format, false>(xl, xr, y, uL, uR, vL, vR, iL, iR, pL, pR);
            return;
        }
    }
    const int sunSign = sunDir[2] > 0 ? 1 : sunDir[2] < 0 ? -1 : 0;
    int ambR = 0, ambG = 0, ambB = 0;
    if (ambientBlend) {
        ambR = (ambientColour >> redShift) & 31;
        ambG = (ambientColour >> 5) & greenMax;
        ambB = ambientColour & 31;
    }
    uint8_t* row = m_rows[size_t(y)];
    const uint16_t* tex16 = static_cast<const uint16_t*>(texels);
    const uint8_t* tex8 = reinterpret_cast<const uint8_t*>(texels);
    // Everything the pixel loop reads, in locals: its stores go through a byte pointer,
    // which would otherwise make the compiler read the members again at every pixel.
    const int shift = texShift, pass = ringPass;
    const bool blend = ambientBlend, paletteTexels = texelsArePaletteIndices, lit = phases, over = shadeOver;
    const double sd0 = sunDir[0], sd1 = sunDir[1], sd2 = sunDir[2], rx = sunRatioX, ry = sunRatioY;
    double thr[kMaxSpanCasters][2] = {};
    int thrCount[kMaxSpanCasters] = {};
    for (int i = 0; i < casters; ++i) {
        thrCount[i] = thresholdCount[active[i]];
        thr[i][0] = threshold[active[i]][0];
        thr[i][1] = threshold[active[i]][1];
    }
    const int bands = std::min(ringBandCount, kMaxRingBands - 1);
    double bandIn[kMaxRingBands], bandOut[kMaxRingBands];
    for (int k = 0; k <= bands; ++k)
        bandIn[k] = ringInnerSq[k], bandOut[k] = ringOuterSq[k];
    const PaletteTables* pal = m_palette;
    const uint8_t* palIndex = m_paletteIndex;
    for (int x = xl; x <= xr; ++x) {
        const int t4 = Format == PixelFormat::Indexed8 ? dither4[c4] : 0;
        c4 = (c4 + 1) & 3;
        int s = 0;
        if (shadowTest) {
            for (int i = 0; i < casters; ++i) {
                for (int j = 0; j < thrCount[i]; ++j)
                    if (V[i] < thr[i][j])
                        s = std::max(s, j + 1);
                V[i] += D[i] + Gv[i][0] * p[0] + Gv[i][1] * p[1] + Gv[i][2] * p[2];
            }
            if (pass != 0) {
                if (sd0 * p[0] + sd1 * p[1] + sd2 * p[2] > 0)
                    s = 0;  // the sunlit side of a ring lies outside the planet's shadow
            } else if (ringTest && s < 2) {
                const double ax = p[0] - p[2] * rx, ay = p[1] - p[2] * ry;
                const double r2 = ax * ax + ay * ay;
                const int pSign = p[2] > 0 ? 1 : p[2] < 0 ? -1 : 0;
                if (pSign == -sunSign)
                    for (int k = 1; k <= bands; ++k)
                        if (bandIn[k] <= r2 && r2 <= bandOut[k]) {
                            s = 2;
                            break;
                        }
            }
        }
        uint16_t src;
        if (over) {
            if (Format == PixelFormat::Indexed8)
                src = pal->colour555[row[x]];
            else
                std::memcpy(&src, row + 2 * x, 2);
        } else if (Format == PixelFormat::Indexed8)
            src = paletteTexels ? pal->colour555[tex8[((v & 0xffff0000) >> shift) + (u >> 16)]]
                                : tex16[((v & 0xffff0000) >> shift) + (u >> 16)];
        else
            src = tex16[(uint32_t(v & 0xffff0000) >> shift) + uint32_t(u >> 16)];
        uint16_t c = src;
        const int level = int(A >> 16);
        if (s > 0 && (level <= 0 || 4096 / level < (1 << s))) {
            c = uint16_t((src >> s) & (s == 1 ? half : quarter));
            int r = (c >> redShift) & 31, g = (c >> 5) & greenMax, b = c & 31;
            if (s == 2) {
                const int t = bayer[c8] >> 4;
                c8 = (c8 + 1) & 7;
                const int lostB = src & 3, lostG = (src >> 5) & 3, lostR = (src >> redShift) & 3;
                r += lostR > t;
                g += lostG > t;
                b += lostB > t;
            }
            if (blend) {
                if (s == 1)
                    r += ambR >> 1, g += ambG >> 1, b += ambB >> 1;
                else
                    r += (ambR * 3) >> 2, g += (ambG * 3) >> 2, b += (ambB * 3) >> 2;
            }
            c = uint16_t(std::min(r, 31) << redShift | std::min(g, greenMax) << 5 | std::min(b, 31));
        } else if (lit) {
            const int t = bayer[c8];
            c8 = (c8 + 1) & 7;
            auto light = [&](int ch, int max) {
                const int prod = ch * I;
                const int out = (prod >> 12) + (((prod >> 6) & 63) > t ? 1 : 0);
                return std::min(out, max);
            };
            int r = light((src >> redShift) & 31, 31), g = light((src >> 5) & greenMax, greenMax),
                b = light(src & 31, 31);
            if (blend && I < 4096) {
                r = std::min(31, r + ((ambR * (4096 - I)) >> 12));
                g = std::min(greenMax, g + ((ambG * (4096 - I)) >> 12));
                b = std::min(31, b + ((ambB * (4096 - I)) >> 12));
            }
            c = uint16_t(r << redShift | g << 5 | b);
        }
        if (Format == PixelFormat::Indexed8) {
            const int index = palIndex[(((c & 0xffe0) << 1) | (c & 31)) & 0xffff];
            int pr, pg, pb, cr, cg, cb;
            Levels555(pal->colour555[index], pr, pg, pb);
            Levels555(c, cr, cg, cb);
            const int k = (pr < 31 && cr - pr > t4 ? 4 : 0) | (pg < 31 && cg - pg > t4 ? 2 : 0) |
                          (pb < 31 && cb - pb > t4 ? 1 : 0);
            row[x] = pal->neighbours[index * 8 + k];
        } else {
            std::memcpy(row + 2 * x, &c, 2);
        }
        if (shadowTest)
            for (int k = 0; k < 3; ++k)
                p[k] += dp[k];
        if (lit) {
            A += dA;
            I = int((A + 32768) >> 16);
        }
        u += du;
        v += dv;
    }
}

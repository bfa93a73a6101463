// Scan conversion of the globe renderer: a raster bound with its rows counted upwards
// from the bottom, convex polygons clipped to the clip rectangle with their attributes
// (texel, light intensity, body-space point), walked into per-row edge tables and
// filled span by span: texture sampled, lit with the interpolated intensity and an
// ordered dither, darkened where shadows fall, written as 5-6-5, 5-5-5 or 8-bit pixels.
#pragma once
#include "framework/raster.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int kMaxSpanCasters = 48;
constexpr int kMaxRingBands = 10;

// One polygon corner: screen point (x right, row y up), texel (u, v) in whole texels,
// intensity (4096 = full light) and body-space point.
struct ScanVertex {
    int32_t x = 0, y = 0;
    int32_t u = 0, v = 0;
    int16_t intensity = 4096;
    double p[3] = {};
};

// The palette tables of an 8-bit raster: each entry's 5-5-5 colour and its neighbours
// one level brighter in the channels of k (bit 2 red, 1 green, 0 blue), and the map of
// a 5-6-5 colour to its nearest palette index.
struct PaletteTables {
    uint16_t colour555[256] = {};
    uint16_t colour565[256] = {};
    uint8_t neighbours[256 * 8] = {};
};
// Builds the tables from 256 RGBQUAD entries (blue, green, red, 0): each step entry is
// the first entry one to eight levels brighter in exactly the stepped channels (a grey
// only steps to a grey), or the entry itself when there is none.
void BuildPaletteTables(const uint8_t* rgbquads, PaletteTables& out);

class GlobeScan {
public:
    // Binds the raster: formats 1 (with palette tables), 2 and 4; rows of any height.
    // The clip rectangle becomes the whole raster. False for another format or no
    // pixels.
    bool Bind(const RasterInfo& raster, const PaletteTables* palette = nullptr, const uint8_t* paletteIndex = nullptr);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Format() const { return m_format; }

    // Fills a convex polygon that lies inside the clip rectangle; its corners must run
    // counter-clockwise with rows growing upwards (a clockwise one draws nothing).
    void FillPolygon(int n, const ScanVertex* poly);
    // Clips a polygon to the clip rectangle (x, then rows) with its attributes and fills
    // what is left when more than two points remain.
    void FillClippedPolygon(int n, const ScanVertex* poly);
    // One edge a -> b clipped against the left and right clip lines (ClipEdgeX) or the
    // lowest and highest rows (ClipEdgeY): writes 0, 1 or 2 points into out, returns
    // their number.
    int ClipEdgeX(const ScanVertex& a, const ScanVertex& b, ScanVertex* out) const;
    int ClipEdgeY(const ScanVertex& a, const ScanVertex& b, ScanVertex* out) const;
    // One row from xl to xr (inclusive), texel ends in 16.16.
    void FillSpan(int xl, int xr, int y, int32_t uL, int32_t uR, int32_t vL, int32_t vR, int intensityL,
                  int intensityR, const double* pL, const double* pR);

    // Span state, set by the body drawer.
    int clip[4] = {0, -1, 0, -1};  // left, right, lowest row, highest row (inclusive)
    const void* texels = nullptr;      // in the raster's 16-bit form, or palette indices for 8-bit
    // Shading over a picture already in the raster (a 3-D model): the spans light and
    // shadow the raster's own pixels instead of texels, each pixel once (where faces
    // meet, the pixels their spans share keep the first face's shading).
    bool shadeOver = false;
    // Forgets which pixels the shading over the raster has done: called before each
    // shading pass.
    void BeginShadeOver();
    bool texelsArePaletteIndices = false;
    int texShift = 16;                 // 16 - log2(texture width)
    bool phases = false;
    double sunDir[3] = {0, 0, 1};
    double sunRatioX = 0, sunRatioY = 0;
    bool ambientBlend = false;
    uint16_t ambientColour = 0;        // the raster's clear colour in its 16-bit form
    int ringPass = 0;                  // 0 globe, < 0 far half of a ring, > 0 near half
    // Shadow casters: Q(p) = squared distance of p from the caster's axis; a point with
    // Q below threshold j is at shadow level j + 1 or darker.
    int casterCount = 0;
    double quadric[kMaxSpanCasters][10] = {};
    int thresholdCount[kMaxSpanCasters] = {};
    double threshold[kMaxSpanCasters][2] = {};
    // The rings' shadow on the globe: bands of squared radius in the ring plane.
    bool ringShadowOn = false;
    int ringBandCount = 0;
    double ringInnerSq[kMaxRingBands] = {}, ringOuterSq[kMaxRingBands] = {};

private:
    template <int Format, bool Shadows>
    void SpanLoop(int xl, int xr, int y, int32_t uL, int32_t uR, int32_t vL, int32_t vR, int iL, int iR,
                  const double* pL, const double* pR);
    template <int Format>
    void ShadeOverLoop(int xl, int xr, int y, int iL, int iR);
    int SpanCasters(const double p[3], const double dp[3], int count, double V[], double D[], double Gv[][3],
                    int active[]) const;
    bool SpanMayMeetRingShadow(const double p[3], const double dp[3], int count) const;
    bool SpanSunward(const double p[3], const double dp[3], int count) const;
    void FillSpanOnce(int xl, int xr, int y, int32_t uL, int32_t uR, int32_t vL, int32_t vR, int iL, int iR,
                      const double* pL, const double* pR);
    void WalkEdge(const ScanVertex& a, const ScanVertex& b, bool left);

    int m_width = 0, m_height = 0, m_format = 0;
    uint8_t* m_pixels = nullptr;
    std::vector<uint8_t*> m_rows;
    const PaletteTables* m_palette = nullptr;
    const uint8_t* m_paletteIndex = nullptr;
    // Edge tables, one entry per raster row.
    std::vector<int32_t> m_lx, m_rx, m_lu, m_ru, m_lv, m_rv;
    std::vector<int16_t> m_li, m_ri;
    std::vector<std::array<double, 3>> m_lp, m_rp;
    // The pixels the shading over the raster has done: one bit a pixel, row after row.
    std::vector<uint64_t> m_shaded;
    size_t m_shadedWords = 0;  // words a row
};

// The ordered-dither tables: 8 x 8 Bayer (0..63), the 4 x 4 palette thresholds.
extern const int16_t kSpanBayer[8][8];
extern const int16_t kPaletteDither4[4][4];

// The model library's triangle filler: a triangle in screen coordinates (pixel centres at
// n + 0.5, rows downwards) filled with the texels its corners' picture coordinates span,
// and in 15 and 16 bits optionally lit by a brightness that follows a plane across it.
// Corners are taken to the nearest 1/256 px (within 10^7 px of the origin); a triangle
// covers the pixels whose centres lie inside it or on its left or top edges, so that two
// triangles sharing an edge neither overlap nor leave a gap. On each covered row the
// texel coordinates (and brightness) start from their planes' values at the row's first
// pixel in 16.16 and step by the planes' slopes per pixel, truncated towards zero.
//
// Two implementations fill exactly the same pixels with exactly the same values: the
// plain one, which tells the story pixel by pixel (every pixel of the triangle's box asked
// whether the triangle covers it, every value computed from the row's first pixel), and a
// fast one beside it (the edges followed down the rows by exact integer steps, eight
// pixels at a time where the processor has the vector instructions); the plain one is the
// fast one's test oracle.
#pragma once
#include "model3d/du3zu.h"
#include "platform/cpukernels.h"

#include <cstdint>

// A picture in the target's form: 16-bit pixels (5-6-5 or 5-5-5) or palette indexes,
// row after row; 16-bit pictures hold one pixel more than width x height (the vector
// loads read whole 32-bit words).
template <typename Pixel>
struct TrianglePicture {
    const Pixel* texels = nullptr;
    int width = 0, height = 0;
};

// The ordered dither as the fillers read it: each row's eight values (0..63) times 64,
// twice over, so that eight columns from any column are one run.
struct ModelDither {
    int32_t row[8][16] = {};
};
void PrepareModelDither(const int16_t dither[8][8], ModelDither& out);

// The light over a triangle (16 and 15 bits): the brightness at its corners (0..4096,
// 4096 the picture as it is) and the ordered dither (dither row 0 at the target's last
// row). Each pixel's channels are scaled by the level min(32, (I 32 + d 64) / 4096), I
// the brightness at the pixel, d the dither value.
struct TriangleLight {
    double corner[3] = {4096, 4096, 4096};
    const ModelDither* dither = nullptr;
    bool rgb565 = true;
};

// Plain fill of one triangle (corners x, y in pixels, u, v in texels); light may be null.
void FillModelTrianglePlain(const Model3DTarget& target, const TrianglePicture<uint16_t>& picture, const double x[3],
                            const double y[3], const double u[3], const double v[3], const TriangleLight* light);
void FillModelTrianglePlain(const Model3DTarget& target, const TrianglePicture<uint8_t>& picture, const double x[3],
                            const double y[3], const double u[3], const double v[3]);
// The fast fills: the same pixels as the plain ones.
void FillModelTriangleFast(const Model3DTarget& target, const TrianglePicture<uint16_t>& picture, const double x[3],
                           const double y[3], const double u[3], const double v[3], const TriangleLight* light);
void FillModelTriangleFast(const Model3DTarget& target, const TrianglePicture<uint8_t>& picture, const double x[3],
                           const double y[3], const double u[3], const double v[3]);
// Tests: the model library draws every triangle with the plain fill.
extern bool g_modelFillPlain;
// The form the fast 16-bit fill takes: Avx2 (eight pixels at a time) or Plain (pixel by
// pixel); Best (the default) is the fastest this processor runs.
extern NXKernel g_modelFillKernel;
// Whether the fast fill uses the vector instructions on this processor.

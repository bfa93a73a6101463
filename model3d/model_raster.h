// The model library's triangle filler: a triangle in screen coordinates (pixel centres at
// n + 0.5, rows downwards) filled with the texels its corners' picture coordinates span,
// and in 15 and 16 bits optionally lit by a brightness that follows a plane across it.
//
// Two implementations fill exactly the same pixels with exactly the same values: the
// plain one, which tells the story pixel by pixel, and a fast one beside it (eight pixels
// at a time where the processor has the vector instructions, else the plain one); the
// plain one is the fast one's test oracle.
#pragma once
#include "model3d/du3zu.h"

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
// The fast fill of a 16-bit triangle: the same pixels as the plain one.
void FillModelTriangleFast(const Model3DTarget& target, const TrianglePicture<uint16_t>& picture, const double x[3],
                           const double y[3], const double u[3], const double v[3], const TriangleLight* light);
// Tests: the model library draws every 16-bit triangle with the plain fill.
extern bool g_modelFillPlain;
// Whether the fast fill uses the vector instructions on this processor.
bool ModelFillIsVectorised();

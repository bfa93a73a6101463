// Pictures that belong to the sky (constellation pictures, photographs) drawn into a
// locked raster as textured quadrilaterals: an 8-bit grey picture mapped onto four
// screen corners (clockwise on the screen, the first the picture's top left),
// filtered bilinearly where it is magnified, ordered-dithered, added only where it
// is brighter than what is drawn, and turned into pixels through a 256-entry ramp
// of the raster's pixel size.
#pragma once
#include "framework/raster.h"
#include "platform/cpukernels.h"
#include "platform/wintypes.h"
#include <cstdint>
#include <vector>

// The 16 x 16 ordered-dither matrix (values 0..255), by (row, column).
uint8_t DitherValue(int row, int column);

// What the drawing keeps of a picture between frames to go faster (MakePictureAids).
struct PictureAids;

struct GreyPicture {
    const uint8_t* pixels = nullptr;  // width x height bytes, row by row
    int width = 0, height = 0;
    // Optional; must have been made from these pixels. Drawing with or without it puts
    // the same pixels on the raster.
    const PictureAids* aids = nullptr;
};

// The side of a dark block in texels.
constexpr int kPictureBlockShift = 3;
constexpr int kPictureBlockSize = 1 << kPictureBlockShift;

struct PictureAids {
    // One byte per block of kPictureBlockSize x kPictureBlockSize texels (row by row, the
    // blocks across the width rounded up): nonzero where the block and the texels next to
    // it all lie below the threshold under which nothing is drawn, so that no sample taken
    // in the block can show.
    std::vector<uint8_t> dark;
    // One byte per block, laid out as `dark`: how many blocks away the nearest block that is
    // not dark lies, counted as the larger of the two distances across and down (0 for
    // such a block, at most 255; blocks beyond the picture count as dark). Every block less
    // than that many blocks away from a dark block is dark as well.
    std::vector<uint8_t> reach;
    // Per texel, the texel (low byte) and the one below it (high byte; 0 in the last row):
    // two neighbouring entries hold the four texels a magnified sample blends.
    std::vector<uint16_t> pairs;
};

PictureAids MakePictureAids(const uint8_t* pixels, int width, int height);

// Draws the picture onto the corners; nothing for a null picture, a quad outside the
// raster or of no height, or corners in counter-clockwise order. Shift: the
// brightness shift of 16-bit rasters (0..8; larger values count as 0).
void DrawPictureQuad(const GreyPicture& picture, const RasterInfo& raster, const POINT corners[4], const void* ramp,
                     int shift = 0);

// Set, every row is drawn pixel by pixel through the clamping sampler, the plain form
// that the row kernels are checked against; clear (the default), rows whose samples stay
// inside the picture take the kernels.
extern bool g_PictureQuadPlainRows;

// The form of the rows whose samples stay inside the picture: Avx512 (rows of 16-bit
// pixels; 8-bit rows take AVX2), Avx2, or Plain (sample by sample, without clamping). Best
// (the default) is the fastest this processor runs.
extern NXKernel g_PictureQuadKernel;

// The corners of a picture centred on (x, y), scaled and turned by angle (radians),
// and drawn as above.
void DrawPictureCentred(const GreyPicture& picture, const RasterInfo& raster, int x, int y, double xScale,
                        double yScale, double angle, const void* ramp, int shift);

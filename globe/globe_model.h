// The globe renderer's 3-D models (Venus, the Earth, Mars and the Moon close up): one
// model file per handle, opened and read at creation, drawn through the model library
// (model3d/du3zu.h) into a raster with a transform and scale. Every function takes the
// handle first, accepts a null handle, and leaves its outcome as a code in the handle.
#pragma once
#include "model3d/du3zu.h"

#include <cstdint>

struct Model3DBlock;
using Model3D = Model3DBlock*;

// Codes kept in the handle (besides the library's own results, kept unchanged).
constexpr int32_t kModel3DNullHandle = -1;   // also: "poly" missing before the next model, a chunk unreadable
constexpr int32_t kModel3DNoPoly = -2;       // the index ends without a "poly" for the model
constexpr int32_t kModel3DOpenFailed = -10;
constexpr int32_t kModel3DBadRiff = -11;     // "vr__", "entr", "mlst", "midx" or "cmnt" unreadable
constexpr int32_t kModel3DNoFileName = -12;
constexpr int32_t kModel3DNoMemory = -1000;
constexpr int32_t kModel3DNoModel = -7000;   // drawing without model data
constexpr int32_t kModel3DDepthMismatch = -8000;

// Flags: bit 31 depth 8 (a palette of 256 5-5-5 colours is then required), else bit 30
// depth 15, else 16; bits 16-29 the kind (0, 0x10000 or 0x20000), bits 0-15 the variant
// (0, 1, 4 or 5), other values stored as 0. Null only when no memory is left for the
// handle; read Model3DGetError and destroy the handle on any code but 0.
Model3D Model3DCreate(const char* fileName, uint32_t flags, const uint16_t* palette);
void Model3DDestroy(Model3D handle);
// -1 for a null handle, else the stored code.
int32_t Model3DGetError(Model3D handle);
void Model3DSetTransform(Model3D handle, const double transform[12]);
void Model3DSetScale(Model3D handle, double scale);
// With bottomUp nonzero the bits are those of the bottom row: the stored target starts
// at the last row with the stride negated.
void Model3DSetTarget(Model3D handle, void* bits, int32_t bottomUp, int32_t width, int32_t height, int32_t stride,
                      int32_t depth);
void Model3DSetPalette(Model3D handle, const uint16_t* palette);
void Model3DMarkAllDirty(Model3D handle);
// The light laid over the model as it is drawn (see tw3dSetLight); nullptr: unlit.
void Model3DSetLight(Model3D handle, const Tw3dLight* light);
// 1 when drawn; 0 with the code -7000 (no model data), -8000 (target depth differs from
// the model's) or the library's result.
int16_t Model3DDraw(Model3D handle, int32_t flags);

// What tests read of a handle.
struct Model3DInfo {
    int32_t depth = 0, kind = 0, variant = 0;
    bool hasEntries = false, hasComment = false, hasShots = false, hasModel = false;
    uint32_t indexEntries = 0;
    uint32_t imagePosition = 0;
    double scale = 0;
    double transform[12] = {};
    Model3DTarget target;
};
Model3DInfo Model3DDescribe(Model3D handle);

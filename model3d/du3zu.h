// The 3-D model library: draws a textured model of a body into a raster of 8, 15 or 16
// bits per pixel. A model is identified by its mesh block (the "poly" chunk of a model
// file, see model_file.h), which tw3dInitData takes together with the open model file and
// the position of the model's picture ("_img" chunk data) and which every later call
// names. The library keeps its own state per model until tw3dShutData.
//
// Projection: a model point p (model units) goes to (X, Y, Z) = T (p, 1), T the 3 x 4
// transform row by row; a visible point has Z < 0 and lands on the pixel column
// (W + 1) / 2 - s X / Z and row (downwards) (H + 1) / 2 + s Y / Z, s the scale. Faces
// turned away are not drawn: the models are convex (closed spheres).
#pragma once
#include "model3d/riff.h"

#include <cstdint>

// The target raster: the first row to draw and a signed stride (bytes from a row to the
// next one down the picture). Depth 8 uses the palette (256 5-5-5 colours).
struct Model3DTarget {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t depth = 0;
    int32_t bottomUp = 0;
    const uint16_t* palette = nullptr;
    void* bits = nullptr;
};

// Results of the library besides 0 (success).
constexpr int kTw3dBadData = -5000;     // the mesh or picture is malformed
constexpr int kTw3dNoMemory = -2000;    // no memory for the drawing's work buffers
constexpr int kTw3dTooClose = -3000;    // the model reaches the eye's plane
constexpr int kTw3dBadTarget = -6000;   // no pixels, a bad size or depth, 8 bits without palette
constexpr int kTw3dUnknown = -6500;     // no model of that mesh block is initialised

// Reads the model's picture from the file (the "_img" chunk whose data lies at
// imagePosition; 0 = no picture: the model is drawn grey) and prepares the model for
// drawing in the depth (8 with the palette, 15 or 16). kind and variant are accepted and
// not used. 0 on success.
int tw3dInitData(const void* modelData, uint32_t ticks, RiffFile* file, uint32_t imagePosition, int32_t kind,
                 int32_t variant, int32_t depth, const uint16_t* palette);
// Draws the model; flags, variant and kind are accepted and not used. 0 on success.
int tw3dDrawModel(const void* modelData, const Model3DTarget* target, const double transform[12], double scale,
                  int32_t flags, int32_t variant, int32_t kind);
// Light laid over the picture as the model is drawn in 15 or 16 bits (8 bits are drawn
// unlit): each corner's brightness (0..4096, 4096 the picture as it is) comes from the
// cosine between its direction from the model's origin and `direction` (model units,
// unit length), through `curve`, the brightness at the cosines -1, -39/40, ..., 1 with
// straight lines between. Across a triangle the brightness follows a plane in screen
// space, and a pixel's channels are scaled by the level min(32, (I 32 + d 64) / 4096),
// I its brightness and d the value of the 8 x 8 ordered `dither` (0..63) at its column
// and its row counted from the target's last row.
struct Tw3dLight {
    double direction[3] = {0, 0, 1};
    int16_t curve[81] = {};
    int16_t dither[8][8] = {};
};
// Sets the light of the model's later drawings; nullptr draws them unlit again.
void tw3dSetLight(const void* modelData, const Tw3dLight* light);
// Forgets what the library keeps from the previous drawing (nothing is cached between
// drawings yet, so this has no effect).
void tw3dMarkAllDirty(const void* modelData);
// Releases everything the library keeps for the model (also after a failed init).
void tw3dShutData(const void* modelData);

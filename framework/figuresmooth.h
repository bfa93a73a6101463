// Outline smoothing of projected figure shapes: a chain of patches (straight
// segments or cubic curves in screen pixels) becomes a polygon whose vertices lie
// about L pixels apart along each curve; runs of patches beyond one edge of the
// drawing rectangle are dropped before that.
#pragma once
#include "framework/fixedproj.h"
#include "framework/poly.h"
#include <cstdint>

// Smoothing parameters a, b, c (b takes no part): the step is L = c x a / 100 pixels.
struct FigureStyle {
    int16_t a = 15, b = 15, c = 30;
    int StepLength() const { return c * a / 100; }
};

// Most patches the curve clipper works on; longer chains are left unclipped.
constexpr int kMaxClipPatches = 100;

// A curve patch gives at most kMaxCurveSamples points, however long its projection;
// an outline that would pass kMaxOutlinePoints vertices is given up (false, the
// polygon closed) instead of growing without end.
constexpr int kMaxCurveSamples = 512;
constexpr int kMaxOutlinePoints = 8192;

// The polygon of the chain in `poly` (opened, filled with the chain, closed); false
// (poly untouched) when no patch is visible.
bool BuildSmoothOutline(NXPoly& poly, const ProjectedPatch* patches, int count, FigureStyle style);

// Drops runs of patches that lie beyond one edge: code 1 keeps x < limit (right
// edge), 2 x > limit, 4 y < limit, 8 y > limit. The output (a connector patch,
// not visible, replaces each run of more than one patch) replaces the input; the
// new count. Chains longer than kMaxClipPatches come back unchanged.
int ClipCurvePoints(ProjectedPatch* patches, int limit, int count, int code);

// The four edge clips in the order right, left, bottom, top, each only when the
// patches reach beyond it; 0 when the chain lies wholly outside.
int ClipPatchesToRect(ProjectedPatch* patches, int count, int left, int top, int right, int bottom);

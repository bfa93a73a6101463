// The constellation pictures: each picture of the western sky culture is placed on
// the sky by three anchor stars (pixel position and Hipparcos number), its four
// corners computed through the affine map from the picture to the tangent plane at
// the anchors' centre; the picture itself becomes a grey JPEG stream (CSL_nnn.pic)
// and its corners a constellation figure of CONSTELL.DAT.
#pragma once
#include "tools/lib/constellations_build.h"
#include "tools/lib/figure_writer.h"
#include <array>
#include <string>
#include <vector>

struct ArtAnchor {
    double x = 0, y = 0;  // pixel in the picture
    int hip = 0;
};

struct ConstellationArt {
    int constellation = -1;
    std::string file;
    ArtAnchor anchors[3];
};

// The lines of constellationsart.fab; throws std::runtime_error on a malformed line.
std::vector<ConstellationArt> ReadArtSource(const std::string& fabFile);

// The picture's corners (right ascension, declination in degrees) for a picture of
// width x height pixels: top left, top right, bottom right, bottom left. Throws when
// an anchor star is missing or the anchors lie on one line.
void ArtCorners(const ConstellationArt& art, int width, int height, const HipparcosPlaces& stars, double corners[4][2]);

// Reads a PNG as grey levels (alpha taken into account); throws on failure.
std::vector<uint8_t> ReadGreyPng(const std::string& path, int& width, int& height);
// Halves a grey picture (2 x 2 means) until it is at most `limit` pixels wide and high.
std::vector<uint8_t> ShrinkGrey(std::vector<uint8_t> grey, int& width, int& height, int limit);

// The outline of a picture's drawing: its strokes (grey above kOutlineThreshold) on a
// grid of at most kOutlineGrid cells a side, closed by kOutlineClosing cells, the
// enclosed gaps filled, and the outer edge of the largest piece followed and thinned
// to at most kOutlinePoints points. Points as fractions of the width and height from
// the top left; the first point repeats at the end. Empty when nothing is drawn.
constexpr int kOutlineThreshold = 48;
constexpr int kOutlineGrid = 96;
constexpr int kOutlineClosing = 2;
constexpr int kOutlinePoints = 160;
std::vector<std::array<double, 2>> TracePictureOutline(const std::vector<uint8_t>& grey, int width, int height);

// A point of the picture (fractions from its top left) on the sky, between its four
// corners (top left, top right, bottom right, bottom left; degrees).
SkyPointDeg PicturePointOnSky(const double corners[4][2], double u, double v);

struct ConstellationPictureFigure {
    int constellation = 0;
    std::array<double, 8> corners{};  // as ArtCorners gives them
    std::vector<std::array<double, 2>> outline;  // TracePictureOutline's points
};

// CONSTELL.DAT: one figure per picture, its id the constellation number, its corners
// the picture's, its one child the outline of the picture's drawing placed on the sky
// (an outlined shape of straight patches; an empty shape when there is no outline).
std::vector<uint8_t> WriteConstellationPictureFigures(const std::vector<ConstellationPictureFigure>& pictures);

// Surface maps of the planets and moons for the texture builder: which published
// equirectangular map (if any) a body's picture is made from, reading it (PNG or JPEG),
// shrinking it towards the picture's size and sampling it at a point of the surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An equirectangular RGB map: column 0 starts at longitude 180 W, longitude grows to
// the right (east), row 0 starts at the north pole.
struct SurfaceMap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// Where the maps come from: the folder of the planetarium data package's textures and
// the folder of the Earth picture package's images.
struct SurfaceMapFolders {
    std::string planetTextures;
    std::string earthImages;
};

// The map files of a picture: the surface map (empty path when the body keeps its
// procedural picture) and, for the Earth's cloud layer, the cloud map laid over it.
struct SurfaceMapSource {
    std::string surface;
    std::string clouds;
};
SurfaceMapSource SurfaceMapFor(const SurfaceMapFolders& folders, int body, int part, int layer);

// Reads a PNG or JPEG file (by its first bytes) into RGB; alpha is dropped. False with
// a reason when the file cannot be read or is not a map (width 2 x height, at least 8
// rows).
bool ReadSurfaceMap(const std::string& path, SurfaceMap& out, std::string& why);

// Halves the map (2 x 2 averages) while it stays at least `width` wide.
void ShrinkSurfaceMap(SurfaceMap& map, int width);

// Lays a cloud map over a surface map of the same size: each cloud texel's brightness
// is its cover, blending the surface towards white.
bool LayClouds(SurfaceMap& surface, const SurfaceMap& clouds);

// Bilinear sample at longitude (radians east of the zero meridian, any range) and
// colatitude (radians from the north pole): wraps round in longitude, stops at the poles.
void SampleSurfaceMap(const SurfaceMap& map, double longitude, double colatitude, uint8_t rgb[3]);

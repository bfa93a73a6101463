// Tile meshes of a globe or a ring part: the vertex grid of longitude tiles, its faces
// with their texture coordinates into the tile layout of a texture picture, face and
// vertex normals. A picture of the layout holds, side by side, one triangle per tile
// for the northern hemisphere (apex at the pole on row N, base on the equator on the
// last row) and, shifted by half a tile, one per tile for the southern hemisphere
// (base on the equator on row 0, apex at the pole on row H - N - 1).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The mesh dimensions and the picture words of a texture: picture width U (a power
// of two) and height H, the first north row N, the border f, the tile count S, the
// vertex columns C of a tile row (its right edge included) and the vertex rows R of a
// hemisphere (pole to equator), and the kind (0, 1 raw pictures, 2 picture, 3 picture
// with a shape).
struct TileLayout {
    int U = 0, H = 0, N = 0, f = 0;
    int S = 0, C = 0, R = 0;
    int kind = 2;
};

// A face: three or four corners (vertex indices), a texel (u, v) per corner and the
// face normal in 4.12.
struct MeshFace {
    int count = 4;
    uint16_t index[4] = {};
    int32_t uv[4][2] = {};
    int32_t normal[3] = {};
};

using MeshPoint = std::array<int32_t, 3>;

struct TileMesh {
    TileLayout layout;
    std::vector<MeshPoint> vertices;
    std::vector<MeshFace> faces;
    std::vector<MeshPoint> normals;  // per vertex, 4.12; empty until built
};

// Number of vertices of the layout: 2 (S + 1) R (C - 1).
int TileVertexCount(const TileLayout& l);
// Index of the vertex of hemisphere h, tile t (0..S), row r and column c (0..C - 2).
int TileVertexIndex(const TileLayout& l, int h, int t, int r, int c);

// Why a layout or a mesh is refused; an empty string when it is sound. The picture
// width must be a power of two from 2 to 65,536, S >= 1, C and R >= 2, N within the
// picture, the mesh at most 65,536 vertices (16-bit indices) and every texel that a
// face corner names inside the picture (checked for globe part 0 or ring parts).
const char* TileLayoutProblem(const TileLayout& l, int part);

// quotient a / b rounded half away from zero (b > 0).
int NearestDiv(int64_t a, int64_t b);

// Texel column segment [left, right] of row r of tile t in hemisphere h (globe,
// part 0) or side h (ring part), and the texel row of that row.
void TileRowSpan(const TileLayout& l, int part, int h, int t, int r, int& left, int& right, int& v);

// Builds the mesh of a globe (part 0) of the given radius, oblate for Jupiter (body 4)
// and Saturn (body 5), or a ring part (part 1..3) from radius to outerRadius in the
// plane z = 0, with the faces' texture coordinates and face normals. A shape (kind 3)
// gives the vertex positions instead, one per vertex, and its faces are triangle
// pairs. 0 when built, 2 when a layout is refused or the face normals are degenerate.
int BuildTileMesh(TileMesh& mesh, const TileLayout& layout, int body, int part, double radius, double outerRadius,
                  const std::vector<MeshPoint>* shape = nullptr);

// Face normals of every face from its first three corners; a degenerate face takes the
// previous face's first three corners. 1 when the first face or both are degenerate.
int ComputeFaceNormals(TileMesh& mesh);

// Per-vertex normals: every face's normal added in turn to its corners (renormalised
// after each addition) and to the copies of a corner at the longitude seam, and, while
// the rings are not drawn (ringSplit false), at the poles and across the equator, so
// the copies of a point of the sphere shade alike.
void BuildVertexNormals(TileMesh& mesh, bool ringSplit);

// The point of the surface that a texel shows, for the texture builder: longitude
// (radians, 0..2 pi, east from the x axis) and colatitude (0 at the north pole) of a
// globe texel, or for a ring texel the fraction of the way from the inner to the outer
// edge in `colatitude` and the longitude. Texels in the borders between the triangles
// take the nearest triangle's edge, so a sampled picture has no seams.
void TexelSurfacePoint(const TileLayout& l, int part, int u, int v, double& longitude, double& colatitude);

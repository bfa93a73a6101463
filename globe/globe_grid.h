// The latitude/longitude grid of a globe, its pole marks, equator and zero meridian,
// drawn over the faces of the tile mesh just filled: each grid line crosses a face
// along the face's own screen quadrilateral, so the lines follow the globe's shape
// without computing curves on the sphere. Where meridians and parallels cross on the
// screen the crossings are recorded for the grid numbers (globe_labels.h).
//
// Screen points here are the mesh drawer's: x from the left, rows counted upwards from
// the bottom of the raster.
#pragma once
#include "framework/raster.h"
#include "globe/globe_fixed.h"
#include "globe/globe_mesh.h"

#include <cstdint>
#include <vector>

constexpr int kMaxGridCrossings = 2000;
constexpr int kMaxFaceMeridians = 1999;

// Lines into a raster in a colour of the raster's 16-bit form (5-5-5 for 8-bit and 5-5-5
// rasters, 5-6-5 for 5-6-5 rasters; 8-bit rasters get the palette index of the 5-5-5
// colour). Every pixel is tested against the raster, so no line writes outside it.
class GlobeLines {
public:
    // Formats 1 (with a palette index table), 2 and 4; false for any other.
    bool Bind(const RasterInfo& raster, const uint8_t* paletteIndex);
    int Format() const { return m_format; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // A 5-6-5 colour in the raster's 16-bit form.
    uint16_t From565(uint16_t c) const;
    // Bresenham from the end with the smaller row (the first when the rows are equal),
    // both ends included. The clipped form first rejects a line whose ends lie both
    // beyond one side of the raster.
    void Line(int x0, int y0, int x1, int y1, uint16_t colour);
    void LineClipped(int x0, int y0, int x1, int y1, uint16_t colour);
    int pixelsWritten = 0;

private:
    void Plot(int x, int y, uint16_t colour);
    uint8_t* m_pixels = nullptr;
    int m_width = 0, m_height = 0, m_format = 0, m_pitch = 0;
    const uint8_t* m_paletteIndex = nullptr;
};

// The crossings of the grid as the screen shows them: east longitude and colatitude in
// whole degrees, the pixel (x, row counted upwards).
struct GridCrossings {
    int count = 0;
    int32_t lon[kMaxGridCrossings] = {};
    int32_t colat[kMaxGridCrossings] = {};
    int16_t x[kMaxGridCrossings] = {};
    int16_t y[kMaxGridCrossings] = {};
    // Adds one; a crossing beyond the last entry is dropped (false).
    bool Add(int32_t lonDeg, int32_t colatDeg, int px, int py);
};

// A mesh vertex as the mesh drawer projected it: camera position (4.12 units) and
// screen point.
struct ProjectedVertex {
    int32_t X = 0, Y = 0, Z = 0, sx = 0, sy = 0;
    bool outside = false;
};

// What the mesh drawer leaves for the lines drawn over the mesh: every vertex's
// projection, the faces it filled in order (with whether a face crossed the raster's
// border) and which faces faced the camera.
struct MeshProjection {
    std::vector<ProjectedVertex> vertices;
    std::vector<int> drawnFaces;
    std::vector<uint8_t> drawnClipped;
    std::vector<uint8_t> facing;
};

// The grid over the faces of one globe mesh (kinds 0..2: one quadrilateral per cell).
class GlobeGrid {
public:
    // The face extents and meridian count for the layout and the spacings (radians).
    void Prepare(const TileLayout& layout, double lonStep, double latStep, bool numbers);
    // West and east longitude, north and south colatitude of a face (radians).
    void FaceBounds(int face, double& west, double& east, double& north, double& south) const;
    // The meridians a face draws, first..last (last < first: none). A meridian on the
    // border between two faces belongs to the face east of it; meridian 0 is drawn as
    // the meridian at 2 pi when the spacing divides the circle.
    void FaceMeridians(int face, int& first, int& last) const;
    // The parallels a face draws; one on the face's south edge belongs to the next face.
    void FaceParallels(int face, int& first, int& last) const;
    // Draws the face's grid lines between its four screen corners (in the mesh's corner
    // order), records crossings when numbers are on.
    void DrawFaceGrid(int face, const int32_t corners[4][2], bool clipped, GlobeLines& lines, uint16_t colour);

    double faceLonStep = 0, faceLatStep = 0;
    int meridianCount = 0;
    bool gridEven = false;
    double lonStep = 0, latStep = 0;
    bool numbers = false;
    int facesPerHemisphere = 0;
    int clipWidth = 0, clipHeight = 0;  // the raster a clipped face's lines are tested against
    GridCrossings* crossings = nullptr;

private:
    TileLayout m_layout;
    struct Meridian {
        double x0, y0, x1, y1, lon;
    };
    Meridian m_meridians[kMaxFaceMeridians];
};

// The grid, the equator (red), the zero meridian (green) over the faces the mesh drawer
// filled, and the pole marks (north blue, south red). Kind-3 meshes (triangle pairs)
// get no grid and no marks: their faces are not one per cell.
struct GlobeGuideOptions {
    bool grid = false, numbers = false, equator = false, zeroMeridian = false, poles = false;
    double lonStep = 0, latStep = 0;
    uint16_t gridColour565 = 0xE71C;
    bool stereographic = true;  // the mesh drawer's projection
};

// The pole marks of a globe mesh: end points and whether each pole faces away.
struct PoleMarks {
    int32_t line[2][4] = {};  // north, south: x0, y0, x1, y1 (rows upwards)
    bool turnedAway[2] = {};
    uint16_t colour565[2] = {0x001F, 0xF800};
};
// Computes the marks from the projected mesh; false for a mesh without poles (kind 3 or
// too few rows).
bool ComputePoleMarks(const TileMesh& mesh, const MeshProjection& proj, const GlobeTransform& top,
                      bool stereographic, PoleMarks& out);

// Draws the marks of poles turned away (before = true) or facing the viewer.
void DrawPoleMarks(const PoleMarks& marks, bool before, GlobeLines& lines);

// Everything drawn after the faces: grid, equator, zero meridian, facing pole marks.
void DrawGlobeGuides(const TileMesh& mesh, const MeshProjection& proj, const GlobeTransform& top,
                     const GlobeGuideOptions& options, GlobeLines& lines, GridCrossings* crossings);

// The 16-bit colours of the equator (red) and zero meridian (green) for a raster format;
// false for a format that gets no guide lines.
bool GuideLineColours(int format, uint16_t& red, uint16_t& green);

// Pole stubs over a model (levels 3 and 4): the pole marks of the globe mesh, those of
// poles turned away drawn at once but only outside the body's disc (radius + 1 about the
// disc centre, rows counted upwards) and marked handled, the others left to be drawn
// over the model by DrawDeferredPoleStubs.
struct PoleStubs {
    int32_t line[2][4] = {};  // north, south: x0, y0, x1, y1
    uint16_t colour[2] = {};  // in the raster's 16-bit form
    bool handled[2] = {};
};
void DrawPoleStubs(const PoleMarks& marks, double discRadius, int cx, int cy, PoleStubs& stubs, GlobeLines& lines);
void DrawDeferredPoleStubs(const PoleStubs& stubs, GlobeLines& lines);

// Orbit curves of the globe renderer: a conic (focus at the origin, periapsis on +x)
// sampled in its own plane, turned into the eye frame (x right, y down, z away from the
// eye), hidden beyond an occluder's tangent distance, cut into runs inside the view
// cone, projected stereographically, cut on the conic itself where it leaves the raster,
// refined along the conic where a chord is longer than 8 pixels, and drawn in one colour
// or depth cued (nearer parts brighter).
//
// Units: the plane samples are kilometres; the eye frame is scaled by s = projection
// scale / |focus| ("scaled units"), in which the distance ranges are kept.
#pragma once
#include "framework/raster.h"

#include <cstdint>
#include <vector>

struct OrbitRecord;
struct PaletteTables;

constexpr int kOrbitSampleMax = 70;   // 65 samples and up to 5 around the body
constexpr int kOrbitVertexMax = 77;   // samples and the boundary vertices of the cuts
constexpr int kOrbitPiecePoints = 76; // points of one piece handed to the line drawer
constexpr int kOrbitCrossings = 20;   // border crossings of one run
constexpr int kOrbitMaxRuns = 5;      // view-cone runs of one polyline
// Where a point behind the eye is projected to (2^31 / 3), and the near value of a view
// with a fixed-point unit (no point counts as behind the eye).
constexpr double kOrbitFarPoint = 715827882.6666666;
constexpr double kOrbitNearValue = -2e300;

// The conic's samples in its plane, ordered by true anomaly; last = index of the last.
struct OrbitSamples {
    int last = -1;
    double x[kOrbitSampleMax] = {}, y[kOrbitSampleMax] = {}, a[kOrbitSampleMax] = {};
    double p = 0, e = 0;
    double maxAnomaly = 0;  // sample `last`'s anomaly (open conics)
    // The conic's extent (km): the major axis of an ellipse; for an open conic the
    // distance from its periapsis to the end of its first sample.
    double extent = 0;
};

// 65 samples of the conic p, e (ellipse from -pi through the periapsis at sample 32 to
// +pi; an open conic out to the radius H = max(8e9 km, 1.1 x bodyToFocus)), then v and,
// with step != 0, the anomalies a length step and 2 step along the orbit either side.
// False for p <= 0 or e < 0 (or values that are not numbers).
bool SampleConic(double p, double e, double v, double bodyToFocus, double step, OrbitSamples& out);
// Inserts the sample a length x along the orbit from anomaly v (x = 0: v itself); false
// when it falls outside the table's span, on an existing sample or the table is full.
bool InsertConicSample(OrbitSamples& s, double v, double x);

// One vertex of the pipeline: eye-frame point (scaled units), anomaly, distance.
struct OrbitVertex {
    double x = 0, y = 0, z = 0, anomaly = 0, distance = 0;
};

// What a from-map drawing put on the raster, kept so the same frame can paint the part
// of the orbit in front of each body drawn later without working the curve out again:
// the drawn chains (raster points with their distances), the shading and the scale.
struct OrbitTracePoint {
    int32_t x, y;
    double distance;
    uint8_t joined;  // 1 when a line runs from this point to the next
};
struct OrbitTrace {
    bool valid = false;
    std::vector<OrbitTracePoint> points;
    // Bounding boxes of the segments starting at points 16 k .. 16 k + 15.
    std::vector<int32_t> boxes;  // 4 per block: left, top, right, bottom
    int32_t box[4] = {0, 0, -1, -1};  // of every point
    double scale = 0;            // s of the drawing
    bool shaded = false;
    double width = 0, offset = 0, farthest = 0;  // W, B and the range's farthest distance
    COLORREF colour = 0;
};

// What a drawing call reports besides pixels (tests): each view-cone run's vertices
// before projection, and the number of pieces drawn.
struct OrbitDebugLog {
    std::vector<std::vector<OrbitVertex>> runs;
    int pieces = 0;
};

// The per-call pipeline. The renderer sets it up from the record and view (Part of
// T_GlobeRenderer's orbit entry points) and calls Draw.
class OrbitPipeline {
public:
    // Raster and drawing set-up.
    const RasterInfo* raster = nullptr;
    const PaletteTables* palette = nullptr;  // 8-bit rasters
    const uint8_t* paletteIndex = nullptr;   // 5-6-5 -> palette index
    int32_t* ditherCounter = nullptr;        // the renderer's running 8-bit line dither counter
    int clip[4] = {0, 0, -1, -1};            // left, top, right, bottom (inclusive, rows down)

    // Projection: screen centre, the view's projection scale with a fixed-point unit, or
    // the focal depth |T.z| without one.
    double cx = 0, cy = 0;
    bool fixedUnit = true;
    double projectionScale = 1;
    double nearValue = kOrbitNearValue;
    double fieldOfView = 1;  // half angle of the view cone, radians

    // The conic and its transform: eye = m^T-in-storage-order x plane + t.
    OrbitSamples samples;
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double t[3] = {0, 0, 0};

    // Distance range and shading.
    bool rangeTracking = true;
    bool fromMap = false;
    double nearest = 0.0, farthest = 1.0;
    double orbitSize = 0;
    COLORREF colour = 0;

    int drawnPieces = 0;             // chains drawn
    OrbitTrace* trace = nullptr;     // filled while set
    OrbitDebugLog* log = nullptr;    // filled while set

    // Draws the sample table: hidden beyond `limit` when hide is set; with gapRadius > 0
    // the part within gapRadius of the body at gapAnomaly is left out.
    void Draw(bool hide, double limit, double gapRadius, double gapAnomaly);

    OrbitVertex ConicVertexAt(double anomaly) const;
    // Raster point of an eye-frame point (y down).
    void Project(const OrbitVertex& v, double& x, double& y) const;

private:
    struct Piece;
    struct Chain;
    struct ChainPoint {
        int32_t x, y;
        double d, a;
    };
    struct Step {
        enum { None, Found, Off } kind = None;
        int32_t x = 0, y = 0;
        double d = 0, a = 0;
    };
    Step NextChainPoint(int32_t x, int32_t y, double from, double to, int32_t toX, int32_t toY, bool strict) const;
    void DrawPiece(const OrbitVertex* v, int n, bool hide, double limit);
    void DrawConeRuns(OrbitVertex* v, int n);
    void DrawRun(const OrbitVertex* v, int n);
    void DrawProjectedRun(int n, const double* px, const double* py, const double* a, const double* d);
    void DrawRunPiece(int n, const int32_t* x, const int32_t* y, const double* d, const double* a);
    void DrawChain(int n, const int32_t* x, const int32_t* y, const double* d);
    bool OnRaster(double x, double y) const;
    bool RasterPointAt(double anomaly, double& x, double& y, double& d) const;
    bool Crossing(double aIn, double aOut, double& x, double& y, double& a, double& d) const;
    void UpdateRange(const OrbitVertex* v, int n);
    bool m_accumulate = false;
    bool m_measureOnly = false;
    double m_width = 0, m_offset = 0;  // W and B of the run being drawn
};

// Depth-cued and flat lines of the orbit drawer over a bound raster (formats 1, 2, 4;
// others get nothing), each pixel inside the clip rectangle written.
struct OrbitLineStyle {
    const RasterInfo* raster = nullptr;
    const PaletteTables* palette = nullptr;
    const uint8_t* paletteIndex = nullptr;
    int32_t* ditherCounter = nullptr;
    int clip[4] = {0, 0, -1, -1};
    COLORREF colour = 0;
    bool shaded = false;
    double width = 1, offset = 0, farthest = 0;  // W, B, farthest distance
};
// The intensity of a point at a distance: 0.25 + 0.75 ((farthest - d) / W + B) in
// [0.25, 1].
double OrbitIntensity(const OrbitLineStyle& style, double distance);
void DrawOrbitSegment(const OrbitLineStyle& style, int x0, int y0, int x1, int y1, double d0, double d1);
void DrawOrbitPolyline(const OrbitLineStyle& style, int n, const int32_t* x, const int32_t* y, const double* d);

// Whether anything of a trace lies in the box (left, top, right, bottom, inclusive).
bool OrbitTraceMeets(const OrbitTrace& trace, const int box[4]);
// Paints the part of a traced orbit nearer than `limit` (scaled units) inside the
// clip rectangle of the style; the number of segments drawn.
int RedrawOrbitTrace(const OrbitTrace& trace, const OrbitLineStyle& style, double limit);

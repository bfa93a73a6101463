// Polygons of the sky in screen coordinates: building, clipping against the
// drawing rectangle, filling through GDI and outlining with the line drawer;
// the horizon polygon that closes along the rectangle's border; regions; and
// the single-edge clippers of star discs and picture quads.
#pragma once
#include "platform/wintypes.h"
#include <cstddef>
#include <cstdint>

class RasterSurface;
class CDC;

// A colour as three 16-bit components; drawing uses the low byte of each.
struct RgbColour16 {
    uint16_t red = 0, green = 0, blue = 0;
};

// One vertex: visible 0 marks a position that is not to be trusted.
struct PolyVertex {
    double x;
    double y;
    int16_t visible;
};

// Most points the polygon clipper puts out; larger polygons are not clipped.
constexpr int kMaxClipPoints = 4200;
// Most points the integer clippers (star discs, picture quads) put out.
constexpr int kMaxIntClipPoints = 360;
// Vertex capacity of a polygon's first Begin and its growth step.
constexpr int kPolyFirstCapacity = 360;
constexpr int kPolyGrowStep = 30;

// Clip codes and flags of ClipPolyEdge / NXPoly::ClipToRect.
enum PolyClipCode : int { ClipRight = 1, ClipLeft = 2, ClipBottom = 4, ClipTop = 8 };

class RegionHolder;

class NXPoly {
public:
    NXPoly() = default;
    ~NXPoly();
    NXPoly(const NXPoly&) = delete;
    NXPoly& operator=(const NXPoly&) = delete;

    void FreeBuffers();
    // Opens the polygon with no vertices (first call: capacity 360); 0 when no
    // vertex array can be had, and the polygon stays closed.
    int16_t Begin();
    // Starts the outline at a point: the polygon becomes that one vertex.
    void MoveTo(double x, double y, int16_t visible);
    // Adds a vertex, growing the array by 30 when it fills; a vertex that finds
    // no room is dropped.
    void LineTo(double x, double y, int16_t visible);
    void End() { m_open = 0; }
    int16_t IsOpen() const { return m_open; }

    void SetColour(int32_t redGreen, int32_t blue);
    void SetFillMode(int16_t mode) { m_mode = mode; }

    // Clips to the rectangle; 1 when something remains (the vertices become the
    // clipped polygon), 0 when nothing does.
    int16_t ClipToRect(int left, int top, int right, int bottom);
    // Clips and paints (GDI through `dc`, or the target's DC when dc is null).
    void Fill(RasterSurface* target, HDC dc, int left, int top, int right, int bottom);
    // The open polyline of the vertices, clipped to the rectangle.
    void DrawOutline(RasterSurface* target, HDC dc, int left, int top, int right, int bottom);
    // Paints the points to paint with the fill colour (each component raised by
    // 8, at most 255) under a null pen.
    void PaintPolygon(HDC dc, RasterSurface* target);
    // A WINDING polygon region of every vertex, attached to the holder, which owns it.
    void MakeRegion(RegionHolder& holder);

    // Makes the temporary point buffer hold `count` points; 0 (reported once)
    // when it cannot, leaving no buffer and a capacity of 0.
    int ReserveTemp(int count);
    // The visible vertices as integer points, in ring order from the start
    // vertex, into the temporary buffer (which gets room for 5 more points).
    int CollectPoints();
    // 1 when a visible vertex lies strictly inside the rectangle.
    int HasVisibleInside(int left, int top, int right, int bottom) const;

    int VertexCount() const { return m_count; }
    int VertexCapacity() const { return m_capacity; }
    int TempCapacity() const { return m_tempCapacity; }
    const PolyVertex& Vertex(int i) const { return m_vertices[i]; }
    int16_t ClipFlags() const { return m_clipFlags; }
    const POINT* PointsToPaint() const { return m_paintPoints; }
    int PaintCount() const { return m_paintCount; }
    const RgbColour16& Colour() const { return m_colour; }
    void SetStartRect(int left, int top, int right, int bottom);

protected:
    bool GrowVertices(int atLeast);

    int16_t m_mode = 0;
    int16_t m_open = 0;
    PolyVertex* m_vertices = nullptr;
    int32_t m_count = 0;
    int32_t m_tempCapacity = 0;
    int32_t m_capacity = 0;
    RgbColour16 m_colour;
    RgbColour16 m_secondColour;
    int32_t m_paintCount = 0;
    POINT* m_temp = nullptr;
    const POINT* m_paintPoints = nullptr;
    int16_t m_clipFlags = 0;
    HDC m_outlineDC = nullptr;
    RECT m_startRect = {0, 0, 0, 0};
};

class HorizonPolygon : public NXPoly {
public:
    // Fill-outside flags: bit 0 fills the rectangle minus the polygon; bit 15
    // works with regions.
    enum { OutsideMode = 0x0001, RegionMode = 0x8000 };
    // Fills the part of the rectangle on the polygon's side (or outside it).
    void FillOutside(CDC* cdc, RasterSurface* target, int left, int top, int right, int bottom, int flags);
    // The same with a bare device context.
    void FillOutside(HDC dc, RasterSurface* target, int left, int top, int right, int bottom, int flags);
};

// The four sides of a rectangle as a ring of edges; used to close an open
// horizon line along the border.
struct EdgeRecord {
    EdgeRecord* next;
    EdgeRecord* prev;
    int32_t endX, endY, startX, startY;
    int32_t flags;  // bit 1: edge of the first crossing; bit 2: of the last
};

class EdgeRing {
public:
    EdgeRing() = default;
    virtual ~EdgeRing() = default;
    // Edge i runs from corner i to corner i + 1 (at most 8 corners).
    void Build(const double* xs, const double* ys, int count);
    // Crossings of the open polyline with the ring (a crossing through a
    // shared corner counts once).
    int CountCrossings(const PolyVertex* vertices, int count);
    // Cuts the polyline to its part between the first and the last crossing
    // and closes it along the border; `points` needs room for count + 4.
    void CloseAlongBorder(POINT* points, int* count, int direction);
    // The crossing of an edge with a segment, and its parameter on the segment.
    int16_t IntersectEdge(const EdgeRecord& edge, const POINT segment[2], POINT* out, double* t) const;

    EdgeRecord& Edge(int i) { return m_edges[i]; }

private:
    EdgeRecord m_edges[8] = {};
    int m_count = 0;
    RECT m_rect = {0, 0, 0, 0};
};

// Holds a region, owned or not.
class RegionHolder {
public:
    RegionHolder() = default;
    ~RegionHolder() { Delete(); }
    RegionHolder(const RegionHolder&) = delete;
    RegionHolder& operator=(const RegionHolder&) = delete;
    // Attach and Detach leave the holder not owning the region.
    void Attach(HRGN region);
    HRGN Detach();
    void SetOwned(int owned) { m_owned = owned; }
    int Owned() const { return m_owned; }
    HRGN Region() const { return m_region; }
    void Delete();
    // Mode 0 ORs, 1 subtracts the other holder's region (taken from it).
    void Combine(RegionHolder& other, int mode);
    // Paints the region in RGB(red, green, blue) under a null pen, then deletes it.
    void FillAndDelete(int32_t redGreen, int32_t blue, HDC dc, RasterSurface* target);

private:
    int32_t m_owned = 1;
    HRGN m_region = nullptr;
};

// One polygon edge clip of NXPoly's vertices: code 1 keeps x <= limit, 2 x >=
// limit, 4 y <= limit, 8 y >= limit. The clipped polygon (at most 4200 points)
// replaces the vertices (`vertices` needs room for it: see NXPoly); its integer
// points stay in ClipOutputPoints until the next clip.
const POINT* ClipOutputPoints();

// Integer clippers over arrays that hold the polygon three times in a row
// (entries 0 .. 3n-1), with optional attribute arrays u and v. Each array
// needs room for 3 x 360 entries; the result (the new count, at most 360) is
// written three times again.
int ClipPolygonEdge(int* x, int* y, int* u, int* v, int limit, int count, int code);
int ClipQuadRight(int* x, int* y, int* u, int* v, int limit, int count);
int ClipQuadLeft(int* x, int* y, int* u, int* v, int limit, int count);
int ClipQuadBottom(int* x, int* y, int* u, int* v, int limit, int count);
int ClipQuadTop(int* x, int* y, int* u, int* v, int limit, int count);

// The clipper module's current object.
class CurrentObjectBase {
public:
    virtual ~CurrentObjectBase();
    virtual void Activate();
    virtual CurrentObjectBase* Deactivate();
    virtual void Run() = 0;
    static CurrentObjectBase* Current();
};

// Reports a drawing problem the first time it happens in a run (a message box
// inside frame drawing would otherwise come back on every frame). The handler
// can be replaced (tests); the default shows a message box.
using PolyReportFn = void (*)(const char* text);
void SetPolyReportHandler(PolyReportFn fn);
void ReportPolyProblemOnce(const char* text);
void ResetPolyReports();

// Allocation used for the polygon buffers (replaceable to test failures).
using PolyAllocFn = void* (*)(size_t bytes);
void SetPolyAllocator(PolyAllocFn fn);

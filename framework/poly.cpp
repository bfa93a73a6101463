// Polygon building, clipping and the edge ring of the horizon polygon.
#include "framework/poly.h"
#include "framework/fixedproj.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// Shows a report to the user (the platform's message box).
void PolyShowMessage(const char* text);

namespace {
// Null stands for std::malloc. Buffers are released with std::free, whichever function supplied
// them, so a replacement must return memory that std::free accepts, or null to signal failure.
PolyAllocFn s_alloc = nullptr;

void* PolyAlloc(size_t bytes) { return s_alloc ? s_alloc(bytes) : std::malloc(bytes); }

// Output of the polygon clipper: integer points and their visible flags.
POINT s_clipPoints[kMaxClipPoints];
int16_t s_clipVisible[kMaxClipPoints];
// Shared by the polygons of the module: ClipToOutput starts it at 0 again, so the points of one
// clip last only until the next one.
int s_clipCount = 0;

inline bool Inside(double x, double y, int limit, int code)
{
    // The limit itself counts as inside, so a vertex lying exactly on the edge is kept and causes
    // no crossing.
    switch (code) {
    case ClipRight: return x <= limit;
    case ClipLeft: return x >= limit;
    case ClipBottom: return y <= limit;
    default: return y >= limit;
    }
}

// How deep inside a point lies: larger is deeper.
inline double Depth(double x, double y, int code)
{
    // The value has meaning only against another depth for the same code. For ClipRight, x = 10
    // gives -10 and x = 50 gives -50, so the leftmost point is the deepest.
    switch (code) {
    case ClipRight: return -x;
    case ClipLeft: return x;
    case ClipBottom: return -y;
    default: return y;
    }
}

inline void Emit(double x, double y, int16_t visible)
{
    if (s_clipCount >= kMaxClipPoints)
        return;  // the output is full: further points are dropped
    // The conversion cuts towards zero: 12.9 becomes 12 and -3.7 becomes -3.
    s_clipPoints[s_clipCount] = {LONG(x), LONG(y)};
    s_clipVisible[s_clipCount] = visible;
    ++s_clipCount;
}

// The crossing of the limit on the edge from a (before) to b (after).
void EmitCrossing(const PolyVertex& a, const PolyVertex& b, int limit, int code)
{
    const bool onX = code == ClipRight || code == ClipLeft;
    // The position of an invisible vertex must not enter the interpolation, so the crossing is put
    // on the limit at the other coordinate of b.
    if (!a.visible) {
        if (onX)
            Emit(limit, b.y, 1);
        else
            Emit(b.x, limit, 1);
        return;
    }
    // With limit 100, a = (80, 10) and b = (120, 50), y is 10 + 20 * 40 / 40 = 30. Ends on
    // opposite sides of the limit differ in this coordinate, which keeps the divisor from being
    // zero.
    if (onX)
        Emit(limit, a.y + (limit - a.x) * (b.y - a.y) / (b.x - a.x), 1);
    else
        Emit(a.x + (limit - a.y) * (b.x - a.x) / (b.y - a.y), limit, 1);
}

// Clips the ring against one edge into the module's output array.
void ClipToOutput(const PolyVertex* v, int n, int limit, int code)
{
    s_clipCount = 0;
    // The walk sets out from the deepest visible vertex, which is inside if any visible vertex is.
    // The first of equally deep vertices wins, and with no visible vertex the output stays empty.
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (v[i].visible && (start < 0 || Depth(v[i].x, v[i].y, code) > Depth(v[start].x, v[start].y, code)))
            start = i;
    if (start < 0)
        return;
    auto out = [&](int k) { return !Inside(v[k].x, v[k].y, limit, code); };
    Emit(v[start].x, v[start].y, v[start].visible);
    int i = start;
    // Goes once round the ring. The square (0,0), (100,0), (100,100), (0,100) cut by ClipRight at
    // 60 starts at (0,0), leaves at (60,0), passes over both right corners, returns at (60,100)
    // and ends with (0,100).
    for (;;) {
        int j = (i + 1) % n;
        if (j == start)
            break;
        if (out(j)) {
            EmitCrossing(v[i], v[j], limit, code);
            int k = j;
            int m = (k + 1) % n;
            // Once outside, invisible vertices are passed over too, even those inside the limit,
            // so that the outline comes back at a visible vertex or at the start.
            while (m != start && (out(m) || !v[m].visible)) {
                k = m;
                m = (k + 1) % n;
            }
            EmitCrossing(v[k], v[m], limit, code);
            // The start was put out first, so coming back to it needs just the crossing; emitting
            // it again would double the vertex.
            if (m == start)
                break;
            Emit(v[m].x, v[m].y, v[m].visible);
            i = m;
        } else {
            Emit(v[j].x, v[j].y, v[j].visible);
            i = j;
        }
    }
}

// Single-shot reports.
PolyReportFn s_report = nullptr;
// Holds copies of the texts, compared by content, so a report built in a temporary buffer is still
// recognised the next time.
std::set<std::string>& Reported()
{
    static std::set<std::string> done;
    return done;
}

// The current object of the clipper module.
CurrentObjectBase* s_current = nullptr;

// Parameter of (px, py) on the segment a-b: by x unless the segment is vertical.
double ParamOn(double ax, double ay, double bx, double by, double px, double py)
{
    if (std::fabs(bx - ax) >= 0.0001)
        return (px - ax) / (bx - ax);
    if (std::fabs(by - ay) >= 0.0001)
        return (py - ay) / (by - ay);
    // Both ends practically coincide: 0 stands for the start and avoids a division by almost
    // nothing.
    return 0.0;
}
}  // namespace

// ---------------------------------------------------------------- NXPoly

NXPoly::~NXPoly() { FreeBuffers(); }

void NXPoly::FreeBuffers()
{
    std::free(m_vertices);
    std::free(m_temp);
    m_vertices = nullptr;
    m_temp = nullptr;
    m_tempCapacity = 0;
    m_capacity = 0;
    m_count = 0;
    // These may point into the temporary buffer just freed, so they have to be cleared along with
    // it.
    m_paintPoints = nullptr;
    m_paintCount = 0;
    m_open = 0;
}

int16_t NXPoly::Begin()
{
    // An array that grew for an earlier polygon is kept with its capacity, so reusing the object
    // normally allocates nothing.
    if (m_capacity == 0)
        m_capacity = kPolyFirstCapacity;
    if (!m_vertices) {
        m_vertices = static_cast<PolyVertex*>(PolyAlloc(sizeof(PolyVertex) * size_t(m_capacity)));
        if (!m_vertices) {
            m_capacity = 0;
            m_open = 0;
            return 0;
        }
    }
    m_count = 0;
    m_open = 1;
    return 1;
}

bool NXPoly::GrowVertices(int atLeast)
{
    if (atLeast <= m_capacity)
        return true;
    // The new array is obtained before the old one is released, so a failure leaves the vertices
    // and the capacity as they were.
    PolyVertex* grown = static_cast<PolyVertex*>(PolyAlloc(sizeof(PolyVertex) * size_t(atLeast)));
    if (!grown)
        return false;
    // LineTo counts its new vertex before calling, so m_count can be one more than the old array
    // holds; the smaller number keeps the copy within it.
    if (m_vertices)
        std::memcpy(grown, m_vertices, sizeof(PolyVertex) * size_t(std::min(m_count, m_capacity)));
    std::free(m_vertices);
    m_vertices = grown;
    m_capacity = atLeast;
    return true;
}

void NXPoly::MoveTo(double x, double y, int16_t visible)
{
    if (!m_open || m_capacity < 1 || !m_vertices)
        return;
    m_count = 1;
    m_vertices[0] = {x, y, visible};
}

void NXPoly::LineTo(double x, double y, int16_t visible)
{
    if (!m_open || !m_vertices)
        return;
    ++m_count;
    // Growth is tried one vertex early. If it fails at capacity 360, vertex 360 still fits in slot
    // 359; vertex 361 makes the count exceed the capacity and is taken back.
    if (m_count >= m_capacity && !GrowVertices(m_capacity + kPolyGrowStep) && m_count > m_capacity) {
        --m_count;  // no room: the vertex is dropped
        return;
    }
    m_vertices[m_count - 1] = {x, y, visible};
}

void NXPoly::SetColour(int32_t redGreen, int32_t blue)
{
    // Red is in the low 16 bits and green in the high 16: 0x00800040 gives red 0x40 and green
    // 0x80.
    m_colour = {uint16_t(redGreen & 0xFFFF), uint16_t((uint32_t(redGreen) >> 16) & 0xFFFF), uint16_t(blue)};
}

void NXPoly::SetStartRect(int left, int top, int right, int bottom) { m_startRect = {left, top, right, bottom}; }

// Cuts right, left, bottom, then top, replacing the vertices after each cut. A 0 can therefore
// come back after the vertices have already been changed, while a polygon that needs no cut keeps
// its fractional coordinates and has clip flags 0.
int16_t NXPoly::ClipToRect(int left, int top, int right, int bottom)
{
    if (m_count > kMaxClipPoints || m_count <= 0 || !m_vertices)
        return 0;
    int first = -1;
    for (int i = 0; i < m_count; ++i)
        if (m_vertices[i].visible) {
            first = i;
            break;
        }
    if (first < 0)
        return 0;
    m_clipFlags = 0;
    // Bounds of the visible vertices; the positions of invisible ones would stretch them wrongly.
    // `first` must index a visible vertex, since it supplies the starting values.
    auto extent = [&](double* minX, double* maxX, double* minY, double* maxY) {
        *minX = *maxX = m_vertices[first].x;
        *minY = *maxY = m_vertices[first].y;
        for (int i = first; i < m_count; ++i) {
            const PolyVertex& v = m_vertices[i];
            if (!v.visible)
                continue;
            *minX = std::min(*minX, v.x);
            *maxX = std::max(*maxX, v.x);
            *minY = std::min(*minY, v.y);
            *maxY = std::max(*maxY, v.y);
        }
    };
    double minX, maxX, minY, maxY;
    extent(&minX, &maxX, &minY, &maxY);
    if (left > maxX || right < minX || top > maxY || bottom < minY)
        return 0;
    auto clip = [&](int limit, int code) {
        ClipToOutput(m_vertices, m_count, limit, code);
        // If the array cannot grow, the result is shortened to what fits, so the copy below stays
        // within it.
        if (!GrowVertices(s_clipCount))
            s_clipCount = m_capacity;
        for (int i = 0; i < s_clipCount; ++i)
            m_vertices[i] = {double(s_clipPoints[i].x), double(s_clipPoints[i].y), s_clipVisible[i]};
        m_count = s_clipCount;
        m_clipFlags = int16_t(m_clipFlags | code);
        // The old index belonged to the vertices just replaced. An empty result leaves it equal to
        // m_count, which the caller tests before measuring again.
        first = 0;
        while (first < m_count && !m_vertices[first].visible)
            ++first;
    };
    if (right < maxX)
        clip(right, ClipRight);
    if (left > minX)
        clip(left, ClipLeft);
    if (m_clipFlags) {
        if (first >= m_count)
            return 0;
        // Cutting the sides can remove the vertices that were highest or lowest, so the earlier
        // vertical bounds may be too wide. From here a polygon that merely touches the top or
        // bottom is rejected as well.
        extent(&minX, &maxX, &minY, &maxY);
        if (top >= maxY || bottom <= minY)
            return 0;
    }
    if (bottom < maxY)
        clip(bottom, ClipBottom);
    if (top > minY)
        clip(top, ClipTop);
    if (m_clipFlags) {
        // Borrowed from the module's shared output, so it has to be painted before another clip
        // runs.
        m_paintPoints = s_clipPoints;
        m_paintCount = m_count;
    }
    return m_count > 0 ? 1 : 0;
}

int NXPoly::ReserveTemp(int count)
{
    if (count < 0)
        count = 0;
    if (m_temp && m_tempCapacity >= count)
        return 1;
    // The old points are not carried over: callers fill the buffer after this call.
    std::free(m_temp);
    // A request for 0 still asks for one point, because malloc(0) may return null, which would
    // look like a failure.
    m_temp = static_cast<POINT*>(PolyAlloc(sizeof(POINT) * size_t(std::max(count, 1))));
    if (!m_temp) {
        // No buffer, and no capacity that would let the next call "succeed".
        m_tempCapacity = 0;
        ReportPolyProblemOnce("Can't allocate NXPoly\n temporary space !!");
        return 0;
    }
    m_tempCapacity = count;
    return 1;
}

int NXPoly::CollectPoints()
{
    m_paintCount = 0;
    // CloseAlongBorder works in this buffer and adds up to one corner per ring edge, four for a
    // rectangle.
    if (!ReserveTemp(m_count + 5))
        return 0;
    m_paintPoints = m_temp;
    if (m_count <= 0)
        return 1;
    // Starting at an invisible vertex puts that gap at the ends of the polyline. With visibility 1
    // 1 0 1 1 the start is 2, and the points come out in the order 3, 4, 0, 1.
    int start = -1;
    for (int i = 0; i < m_count; ++i)
        if (!m_vertices[i].visible) {
            start = i;
            break;
        }
    if (start < 0) {
        // Without a gap, the start is the vertex just before the outline first enters the start
        // rectangle, so the entering segment is not split between the two ends of the list. If
        // none enters, vertex 0 is used.
        auto inside = [&](int i) {
            int x = int16_t(int(m_vertices[i].x)), y = int16_t(int(m_vertices[i].y));
            return m_startRect.left <= x && x <= m_startRect.right && m_startRect.top <= y && y <= m_startRect.bottom;
        };
        start = 0;
        for (int i = 1; i < m_count; ++i)
            if (inside(i) && !inside(i - 1)) {
                start = i - 1;
                break;
            }
    }
    for (int k = 0; k < m_count; ++k) {
        const PolyVertex& v = m_vertices[(start + k) % m_count];
        if (v.visible)
            m_temp[m_paintCount++] = {LONG(v.x), LONG(v.y)};
    }
    return 1;
}

int NXPoly::HasVisibleInside(int left, int top, int right, int bottom) const
{
    for (int i = 0; i < m_count; ++i) {
        const PolyVertex& v = m_vertices[i];
        if (v.visible && left < v.x && v.x < right && top < v.y && v.y < bottom)
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- clippers

const POINT* ClipOutputPoints() { return s_clipPoints; }

int ClipPolygonEdge(int* x, int* y, int* u, int* v, int limit, int count, int code)
{
    // A count out of range comes back unchanged, with the arrays untouched.
    if (count <= 0 || count > kMaxIntClipPoints)
        return count;
    const bool onX = code == ClipRight || code == ClipLeft;
    auto inside = [&](int i) { return Inside(x[i], y[i], limit, code); };
    // The search runs over the middle copy, so a full turn from the start needs no wrapping: with
    // 4 vertices the start is 4 to 7 and the turn ends at 11 at most, the last entry.
    int start = count;
    for (int i = count; i < 2 * count; ++i)
        if (Depth(x[i], y[i], code) > Depth(x[start], y[start], code))
            start = i;
    // The result is collected apart because the input is still being read while the walk goes on.
    int ox[kMaxIntClipPoints], oy[kMaxIntClipPoints], ou[kMaxIntClipPoints], ov[kMaxIntClipPoints];
    int n = 0;
    auto emit = [&](int px, int py, int pu, int pv) {
        if (n < kMaxIntClipPoints) {
            ox[n] = px;
            oy[n] = py;
            ou[n] = pu;
            ov[n] = pv;
            ++n;
        }
    };
    auto emitVertex = [&](int i) { emit(x[i], y[i], u ? u[i] : 0, v ? v[i] : 0); };
    // Crossing on the edge from a to b: position multiplied first, attributes
    // divided first, in integers.
    auto crossing = [&](int a, int b) {
        if (onX) {
            int dx = x[b] - x[a];
            // The product is taken in 64 bits so that far-off points do not overflow. For x from 0
            // to 100, y from 0 to 255 and limit 50 this gives 127, whereas an attribute with the
            // same run steps by 255 / 100 = 2 and gets 100.
            int cy = int((int64_t(limit) - x[a]) * (y[b] - y[a]) / dx + y[a]);
            int cu = u ? (u[b] - u[a]) / dx * (limit - x[a]) + u[a] : 0;
            int cv = v ? (v[b] - v[a]) / dx * (limit - x[a]) + v[a] : 0;
            emit(limit, cy, cu, cv);
        } else {
            int dy = y[b] - y[a];
            int cx = int((int64_t(limit) - y[a]) * (x[b] - x[a]) / dy + x[a]);
            int cu = u ? (u[b] - u[a]) / dy * (limit - y[a]) + u[a] : 0;
            int cv = v ? (v[b] - v[a]) / dy * (limit - y[a]) + v[a] : 0;
            emit(cx, limit, cu, cv);
        }
    };
    // The start is the deepest vertex, so if it is outside, the others are too.
    if (!inside(start))
        return 0;  // nothing lies inside
    emitVertex(start);
    const int end = start + count;  // start + count - 1 is the last vertex before coming back
    int i = start;
    while (i + 1 < end) {
        int j = i + 1;
        if (!inside(j)) {
            crossing(i, j);
            int k = j;
            while (k + 1 < end && !inside(k + 1))
                ++k;
            crossing(k, k + 1);  // k + 1 is inside, or the start again
            if (k + 1 >= end)
                break;
            emitVertex(k + 1);
            i = k + 1;
        } else {
            emitVertex(j);
            i = j;
        }
    }
    // The three copies now lie n entries apart, not count, so the next edge can be clipped
    // directly with the returned count.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < n; ++k) {
            x[c * n + k] = ox[k];
            y[c * n + k] = oy[k];
            if (u)
                u[c * n + k] = ou[k];
            if (v)
                v[c * n + k] = ov[k];
        }
    return n;
}

int ClipQuadRight(int* x, int* y, int* u, int* v, int limit, int count)
{
    return ClipPolygonEdge(x, y, u, v, limit, count, ClipRight);
}
int ClipQuadLeft(int* x, int* y, int* u, int* v, int limit, int count)
{
    return ClipPolygonEdge(x, y, u, v, limit, count, ClipLeft);
}
int ClipQuadBottom(int* x, int* y, int* u, int* v, int limit, int count)
{
    return ClipPolygonEdge(x, y, u, v, limit, count, ClipBottom);
}
int ClipQuadTop(int* x, int* y, int* u, int* v, int limit, int count)
{
    return ClipPolygonEdge(x, y, u, v, limit, count, ClipTop);
}

// ---------------------------------------------------------------- EdgeRing

void EdgeRing::Build(const double* xs, const double* ys, int count)
{
    m_count = std::clamp(count, 0, 8);
    for (int i = 0; i < m_count; ++i) {
        int j = (i + 1) % m_count;
        EdgeRecord& e = m_edges[i];
        // The links point into this object's own array, so a copied ring would still refer to the
        // edges of the one it was copied from.
        e.next = &m_edges[j];
        e.prev = &m_edges[(i + m_count - 1) % m_count];
        e.startX = int32_t(xs[i]);
        e.startY = int32_t(ys[i]);
        e.endX = int32_t(xs[j]);
        e.endY = int32_t(ys[j]);
        e.flags = 0;
    }
    if (m_count == 4)
        m_rect = {LONG(xs[0]), LONG(ys[0]), LONG(xs[2]), LONG(ys[2])};
}

int16_t EdgeRing::IntersectEdge(const EdgeRecord& edge, const POINT segment[2], POINT* out, double* t) const
{
    const double xs[4] = {double(edge.startX), double(edge.endX), double(segment[0].x), double(segment[1].x)};
    const double ys[4] = {double(edge.startY), double(edge.endY), double(segment[0].y), double(segment[1].y)};
    double px, py;
    if (!IntersectLines(xs, ys, px, py))
        return 0;
    // The crossing must lie on both pieces, not just on their extended lines. The slack of 0.0001
    // keeps crossings at an end or corner that rounding pushes slightly past it.
    double te = ParamOn(xs[0], ys[0], xs[1], ys[1], px, py);
    double ts = ParamOn(xs[2], ys[2], xs[3], ys[3], px, py);
    if (te < -0.0001 || te > 1.0001 || ts < -0.0001 || ts > 1.0001)
        return 0;
    *out = {LONG(px), LONG(py)};
    *t = ts;
    return 1;
}

int EdgeRing::CountCrossings(const PolyVertex* vertices, int count)
{
    // -2 cannot equal k - 1 for the first segment, where that is -1.
    int n = 0, lastEdge = -1, lastSegment = -2;
    for (int k = 0; k + 1 < count; ++k) {
        if (!vertices[k].visible && !vertices[k + 1].visible)
            continue;
        const POINT seg[2] = {{LONG(vertices[k].x), LONG(vertices[k].y)},
                              {LONG(vertices[k + 1].x), LONG(vertices[k + 1].y)}};
        for (int e = 0; e < m_count; ++e) {
            POINT p;
            double t;
            if (!IntersectEdge(m_edges[e], seg, &p, &t))
                continue;
            // A polyline vertex lying on an edge is hit by the segment ending there and by the one
            // starting there. The second hit on the same edge, straight after the first, is not
            // counted again.
            if (!(e == lastEdge && lastSegment == k - 1))
                ++n;
            lastEdge = e;
            lastSegment = k;
        }
    }
    return n;
}

void EdgeRing::CloseAlongBorder(POINT* points, int* count, int direction)
{
    const int n = *count;
    if (n < 2 || m_count == 0)
        return;
    // First crossing: the first segment crossing an edge below t = 1.
    int firstSeg = -1, firstEdge = -1;
    POINT firstPoint{};
    // A hit at t = 1 is left to the following segment, which meets it at t = 0. Within one segment
    // the smallest t wins, being the first reached.
    for (int k = 0; k + 1 < n && firstSeg < 0; ++k) {
        double best = 2.0;
        for (int e = 0; e < m_count; ++e) {
            POINT p;
            double t;
            if (IntersectEdge(m_edges[e], points + k, &p, &t) && t < 1.0 && t < best) {
                best = t;
                firstSeg = k;
                firstEdge = e;
                firstPoint = p;
            }
        }
    }
    // Last crossing: the last segment crossing an edge above t = 0.
    int lastSeg = -1, lastEdge = -1;
    POINT lastPoint{};
    // The mirror image of the search above: it runs backwards and takes the largest t, leaving a
    // hit at t = 0 to the segment before.
    for (int k = n - 2; k >= 0 && lastSeg < 0; --k) {
        double best = -1.0;
        for (int e = 0; e < m_count; ++e) {
            POINT p;
            double t;
            if (IntersectEdge(m_edges[e], points + k, &p, &t) && t > 0.0 && t > best) {
                best = t;
                lastSeg = k;
                lastEdge = e;
                lastPoint = p;
            }
        }
    }
    if (firstSeg < 0 || lastSeg < 0 || lastSeg < firstSeg)
        return;
    m_edges[firstEdge].flags |= 1;
    m_edges[lastEdge].flags |= 2;
    points[firstSeg] = firstPoint;
    points[lastSeg + 1] = lastPoint;
    // With firstSeg 2 and lastSeg 5, points 2 to 6 remain, so m is 5. The end points are written
    // before the move because their indices refer to the old positions.
    int m = lastSeg - firstSeg + 2;
    std::memmove(points, points + firstSeg, sizeof(POINT) * size_t(m));

    double dx = points[1].x - points[0].x, dy = points[1].y - points[0].y;
    // Whole-pixel points this close give a poor direction, so the third point is used if there is
    // one.
    if (std::fabs(dx) < 5 && std::fabs(dy) < 5 && m > 2) {
        dx = points[2].x - points[0].x;
        dy = points[2].y - points[0].y;
    }
    const double nx = direction == 1 ? dy : -dy, ny = direction == 1 ? -dx : dx;
    const EdgeRecord& fe = m_edges[firstEdge];
    // The normal decides which way round to close. In a ring (0,0), (0,100), (100,100), (100,0), a
    // line from (0,50) to (100,50) with direction 0 has normal (0,100), along the left edge, so it
    // goes forwards, adds (100,0) and (0,0), and encloses the part above the line.
    const bool backwards = (fe.endX - fe.startX) * nx + (fe.endY - fe.startY) * ny < 0;
    // With both crossings on one edge, the closing either runs straight back along it and adds no
    // corner, or goes round the whole ring; the flag forces the first step of the long way.
    bool ringOwed = lastEdge == firstEdge &&
                    (points[m - 1].x - points[0].x) * nx + (points[m - 1].y - points[0].y) * ny > 0;
    const EdgeRecord* e = &m_edges[lastEdge];
    int added = 0;
    while ((e != &m_edges[firstEdge] || ringOwed) && added < m_count) {
        ringOwed = false;
        if (backwards) {
            points[m++] = {e->startX, e->startY};
            e = e->prev;
        } else {
            points[m++] = {e->endX, e->endY};
            e = e->next;
        }
        ++added;
    }
    *count = m;
}

// ---------------------------------------------------------------- reports, current object

void SetPolyReportHandler(PolyReportFn fn) { s_report = fn; }
void SetPolyAllocator(PolyAllocFn fn) { s_alloc = fn; }
void ResetPolyReports() { Reported().clear(); }

CurrentObjectBase::~CurrentObjectBase()
{
    // Keeps Current from returning a destroyed object.
    if (s_current == this)
        s_current = nullptr;
}
void CurrentObjectBase::Activate() { s_current = this; }
CurrentObjectBase* CurrentObjectBase::Deactivate()
{
    // Returns whichever object was current, even another one, which then stays current.
    CurrentObjectBase* previous = s_current;
    if (s_current == this)
        s_current = nullptr;
    return previous;
}
CurrentObjectBase* CurrentObjectBase::Current() { return s_current; }

void ReportPolyProblemOnce(const char* text)
{
    // The text is recorded before it is shown, so a handler that reports the same problem again
    // does not recurse.
    if (!Reported().insert(text).second)
        return;
    if (s_report)
        s_report(text);
    else
        PolyShowMessage(text);
}

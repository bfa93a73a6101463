// Polygon fills as rows of pixels: edges sorted by their top row, the active edges of
// each row crossed at the pixel centres in 16.16 fixed point, exactly as the raster
// engine's aliased filler rounds them (so a fill by spans and a fill through a painted
// mask cover the same pixels).
#include "platform/gui_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using Fixed = int64_t;  // 16.16
constexpr Fixed kOne = 65536;

Fixed FromInt(int i) { return Fixed(i) * kOne; }
Fixed FromPos(int64_t p) { return Fixed(p) * (1 << 10); }  // 26.6 to 16.16
int ToInt(Fixed f) { return int(f >> 16); }
Fixed Multiply(Fixed x, Fixed y) { return Fixed((x * y) >> 16); }

struct Edge {
    Fixed x, delta;
    int top, bottom;
    int winding;
};

// Points in 26.6.
struct Pos {
    int64_t x, y;
};

class ScanConverter {
public:
    ScanConverter(int top, int bottom, int left, int right, bool winding)
        : m_top(top), m_bottom(bottom), m_leftFP(FromInt(left)), m_rightFP(FromInt(right + 1)),
          m_mask(winding ? ~0 : 1)
    {
    }

    void MergeLine(Pos a, Pos b)
    {
        int winding = 1;
        if (a.y > b.y) {
            std::swap(a, b);
            winding = -1;
        }
        int iTop = std::max(m_top, int((a.y + 32) >> 6));
        int iBottom = std::min(m_bottom, int((b.y - 32) >> 6));
        if (iTop > iBottom)
            return;
        const Fixed aFP = kOne / 2 + FromPos(a.x);
        if (b.x == a.x) {
            m_edges.push_back({std::clamp(aFP, m_leftFP, m_rightFP), 0, iTop, iBottom, winding});
            return;
        }
        const double slope = double(b.x - a.x) / double(b.y - a.y);
        const Fixed slopeFP = Fixed(slope * 65536.);
        Fixed xFP = aFP + Multiply(slopeFP, FromInt(iTop) + kOne / 2 - FromPos(a.y));
        if (Clip(xFP, iTop, iBottom, slopeFP, m_leftFP, winding))
            return;
        if (Clip(xFP, iTop, iBottom, slopeFP, m_rightFP, winding))
            return;
        m_edges.push_back({xFP, slopeFP, iTop, iBottom, winding});
    }

    // The spans of every row from the first edge's top to the bottom.
    void Spans(std::vector<NXSpan>& out)
    {
        if (m_edges.empty())
            return;
        std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
        std::vector<Edge*> active;
        size_t next = 0;
        for (int y = m_edges.front().top; y <= m_bottom; ++y) {
            for (; next < m_edges.size() && m_edges[next].top == y; ++next)
                active.push_back(&m_edges[next]);
            // Insertion sort: the order hardly changes from one row to the next.
            for (size_t i = 1; i < active.size(); ++i) {
                Edge* e = active[i];
                size_t j = i;
                for (; j > 0 && e->x < active[j - 1]->x; --j)
                    active[j] = active[j - 1];
                active[j] = e;
            }
            int x = 0, winding = 0;
            size_t kept = 0;
            for (Edge* e : active) {
                const int current = ToInt(e->x);
                if ((winding & m_mask) && current > x)
                    out.push_back({x, y, current - x});
                x = current;
                winding += e->winding;
                if (e->bottom != y) {
                    e->x += e->delta;
                    active[kept++] = e;
                }
            }
            active.resize(kept);
            if (active.empty() && next == m_edges.size())
                break;
        }
    }

private:
    // An edge's part beyond a side of the clip becomes an upright edge on that side.
    bool Clip(Fixed& xFP, int& iTop, int& iBottom, Fixed slopeFP, Fixed edgeFP, int winding)
    {
        const bool right = edgeFP == m_rightFP;
        if (xFP == edgeFP) {
            if ((slopeFP > 0) ^ right)
                return false;
            m_edges.push_back({edgeFP, 0, iTop, iBottom, winding});
            return true;
        }
        const Fixed lastFP = xFP + slopeFP * (iBottom - iTop);
        if (lastFP == edgeFP) {
            if ((slopeFP < 0) ^ right)
                return false;
            m_edges.push_back({edgeFP, 0, iTop, iBottom, winding});
            return true;
        }
        if ((lastFP < edgeFP) ^ (xFP < edgeFP)) {
            const Fixed deltaY = Fixed(double(edgeFP - xFP) / (double(slopeFP) * (1. / 65536.)));
            if ((xFP < edgeFP) ^ right) {
                // The top part is beyond the side.
                const int iHeight = ToInt(deltaY + 1);
                const int iMiddle = iTop + iHeight;
                m_edges.push_back({edgeFP, 0, iTop, iMiddle, winding});
                if (iMiddle == iBottom)
                    return true;
                xFP += slopeFP * (iHeight + 1);
                iTop = iMiddle + 1;
            } else {
                // The bottom part is beyond the side.
                const int iHeight = ToInt(deltaY);
                const int iMiddle = iTop + iHeight;
                if (iMiddle != iBottom) {
                    m_edges.push_back({edgeFP, 0, iMiddle + 1, iBottom, winding});
                    iBottom = iMiddle;
                }
            }
            return false;
        }
        if ((xFP < edgeFP) ^ right) {
            m_edges.push_back({edgeFP, 0, iTop, iBottom, winding});
            return true;
        }
        return false;
    }

    int m_top, m_bottom;
    Fixed m_leftFP, m_rightFP;
    int m_mask;
    std::vector<Edge> m_edges;
};

bool g_plainDrawing = false;

}  // namespace

bool NXPolygonSpans(const std::vector<QPolygon>& polys, bool winding, const QRect& clip, std::vector<NXSpan>& out)
{
    out.clear();
    // Far-out points take the raster engine's own clipping: those fills go the plain way.
    constexpr int kFar = 1 << 20;
    size_t points = 0;
    int64_t minY = 0, maxY = 0;
    bool first = true;
    for (const QPolygon& p : polys) {
        for (const QPoint& q : p) {
            if (std::abs(q.x() - clip.left()) > kFar || std::abs(q.y() - clip.top()) > kFar)
                return false;
            const int64_t y = int64_t(q.y() - clip.top()) * 64;
            minY = first ? y : std::min(minY, y);
            maxY = first ? y : std::max(maxY, y);
            first = false;
        }
        // Each outline is closed by a line back to its start.
        points += size_t(p.size()) + (p.size() > 0 && p.front() != p.back() ? 1 : 0);
    }
    if (points < 3 || clip.isEmpty())
        return true;
    // Worked in the clip's own coordinates, as the engine paints into a mask of it.
    const int top = std::max(0, int((minY + 32) >> 6));
    const int bottom = std::min(clip.height() - 1, int((maxY - 32) >> 6));
    if (top > bottom)
        return true;
    ScanConverter sc(top, bottom, 0, clip.width() - 1, winding);
    for (const QPolygon& p : polys) {
        if (p.isEmpty())
            continue;
        auto pos = [&](const QPoint& q) {
            return Pos{int64_t(q.x() - clip.left()) * 64, int64_t(q.y() - clip.top()) * 64};
        };
        for (int i = 0; i + 1 < p.size(); ++i)
            sc.MergeLine(pos(p[i]), pos(p[i + 1]));
        if (p.front() != p.back())
            sc.MergeLine(pos(p.back()), pos(p.front()));
    }
    sc.Spans(out);
    for (NXSpan& s : out) {
        s.x += clip.left();
        s.y += clip.top();
    }
    return true;
}

void NXUsePlainDrawing(bool plain) { g_plainDrawing = plain; }
bool NXPlainDrawing() { return g_plainDrawing; }

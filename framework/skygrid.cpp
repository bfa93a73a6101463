#include "framework/skygrid.h"
#include "framework/constants.h"

#include "framework/line.h"
#include "platform/windows.h"
#include <cmath>

namespace {
constexpr double kDeg = kDegToRad;
}

void SetGridView(GridState& g, const SkyViewState& view, HDC dc)
{
    g.fieldOfView = view.m_fieldOfView;
    g.fieldOfViewDegrees = view.m_fieldOfView / kDeg;
    g.dc = dc;
    g.scale = view.m_projectionScale;
    g.fixedUnit = view.m_fixedUnit;
    g.frontLimit = 0.9 * view.m_visibilityLimit;
    g.left = view.m_viewCenter[0];
    g.top = view.m_viewCenter[1];
    g.right = view.m_screenSize[0];
    g.bottom = view.m_screenSize[1];
    g.cx = (g.right - g.left) / 2;
    g.cy = (g.bottom - g.top) / 2;
}

void SetGridLabels(GridState& g, std::vector<GridInlineLabel>* buffer)
{
    g.inlineLabels = buffer;
    if (buffer)
        buffer->clear();
}

double ChooseSpacing(double s)
{
    if (s > 30) return 60;
    if (s > 15) return 30;
    if (s > 7.5) return 15;
    if (s > 3.75) return 7.5;
    if (s > 1.875) return 3.75;
    if (s > 1.4) return 1.875;
    double v = 1.875;
    while (s * 1.5 < v)
        v /= 2;
    return v;
}

int SkyGrid::LineSegment(const Vector3& d, int status, ProjPoint& previous, double value, bool meridian) const
{
    GridState& g = *m_state;
    const double z = 32767.0 * d.z + g.fixedUnit;
    if (status) {
        if (z < g.frontLimit)
            return 0;
        const ProjPoint p = ProjectVector(d.x, d.y, d.z, g.scale, g.cx, g.cy, g.fixedUnit);
        ProjPoint a = previous, b = p;
        if (ClipSegmentToRect(a, b, g.left, g.top, g.right, g.bottom, g.fieldOfView)) {
            if (g.drawWithDC && g.dc) {
                MoveToEx(g.dc, a.x, a.y, nullptr);
                LineTo(g.dc, b.x, b.y);
                if (g.drawnLines)
                    g.drawnLines->push_back({a.x, a.y, b.x, b.y});
            } else {
                DrawClippedRasterLine(a.x, a.y, b.x, b.y);
            }
            ++g.segments;
            AddEdgeLabel(b, &a, value, meridian);
        }
        previous = b;
        return 1;
    }
    if (z < g.frontLimit)
        return 0;
    previous = ProjectVector(d.x, d.y, d.z, g.scale, g.cx, g.cy, g.fixedUnit);
    AddEdgeLabel(previous, nullptr, value, meridian);
    return 1;
}

void SkyGrid::AddEdgeLabel(ProjPoint a, const ProjPoint* b, double value, bool meridian) const
{
    GridState& g = *m_state;
    AddInlineLabel(a, value, meridian);
    if (!g.drawWithDC || !g.edgeLabels || g.system == 2)
        return;
    auto add = [&](ProjPoint p, GridEdge side, double v) {
        g.edgeLabels->push_back({int16_t(p.x), int16_t(p.y), uint8_t(meridian && g.system == int16_t(GuideSystem::Equatorial) ? 0 : 1),
                                 side, v, uint8_t(g.system)});
    };
    if (a.x + 1 == g.right)
        add(a, GridEdge::Right, value);
    else if (a.y == g.top)
        add(a, GridEdge::Top, value);
    else if (a.y + 1 == g.bottom)
        add(a, GridEdge::Bottom, value);
    else if (a.x == g.left)
        add(a, GridEdge::Left, value);
    if (b) {
        if (b->x == g.left)
            add(*b, GridEdge::Left, value);
        else if (b->y == g.top)
            add(*b, GridEdge::Top, value);
        else if (b->y + 1 == g.bottom)
            add(*b, GridEdge::Bottom, value);
        else if (b->x + 1 == g.right)
            add(*b, GridEdge::Right, value);
    }
}

void SkyGrid::AddInlineLabel(ProjPoint p, double value, bool meridian) const
{
    GridState& g = *m_state;
    if (!g.inlineLabels || !g.inlineOn || !meridian || !g.endSample)
        return;
    // Not within 50 pixels of the sides nor 20 of the top and bottom.
    if (p.x >= g.right - 50 || p.x <= g.left + 50 || p.y >= g.bottom - 20 || p.y <= g.top + 20)
        return;
    g.inlineLabels->push_back({value / kDeg, p.x + 2, p.y - 17, 1});
    g.inlineLabels->push_back({g.sampleLatitude, p.x + 2, p.y + 2, 0});
}

int SkyGrid::Draw(FigureDrawContext& ctx) const
{
    GridState& g = *m_state;
    const double lon0 = m_cell[0], lat0 = m_cell[1], lat1 = m_cell[3], lon1 = m_cell[4];
    if (g.fieldOfViewDegrees * 8 < g_LastQuadRadius) {
        DrawCells(ctx);
        return 1;
    }
    double spacing = g.spacing, step = g.step;
    if (g.fine) {
        spacing = g.fieldOfViewDegrees / 1.7;
        step = spacing / 3;
    }
    if (!(spacing > 0) || !(step > 0))
        return 1;
    int flags = g.fine ? 3 : 2;
    const int bands = std::max(1, int((lat1 - lat0) / spacing));
    spacing = (lat1 - lat0) / bands;
    if (spacing != std::floor(spacing))
        flags = 3;
    const bool reversed = g.system == int16_t(GuideSystem::Horizon);  // azimuths run the other way
    // Meridians, band by band.
    for (int b = 0; b < bands; ++b) {
        const double lo = lat0 + b * spacing, hi = std::min(lat0 + (b + 1) * spacing, lat1);
        const double nearEquator = lo >= 0 ? lo : hi;
        const double lonStep = ChooseSpacing(spacing / std::max(std::cos(nearEquator * kDeg), 1e-6));
        const int k = int(lon0 / lonStep);
        double lon = lon0 - k * lonStep == 0 ? lon0 : (k + 1) * lonStep;
        int pieces = std::max(1, int((hi - lo) / step));
        const double latStep = (hi - lo) / pieces;
        for (; lon < lon1; lon += lonStep) {
            ProjPoint previous{0, 0};
            int status = 0;
            double value = lon * kDeg;
            if (reversed && value != 0)
                value = kTwoPiRounded - value;
            for (int i = 0; i <= pieces; ++i) {
                Vector3 d;
                g.sampleLatitude = i == pieces ? hi : lo + i * latStep;
                g.endSample = i == 0 || i == pieces;
                InterpolateGrid(lon, g.sampleLatitude, d, flags);
                status = LineSegment(Matrix3MulVector(g.rotation, d), status, previous, value, true);
            }
        }
    }
    g.endSample = false;
    // Parallels: no values beside them.
    const bool inlineOn = g.inlineOn;
    g.inlineOn = false;
    for (double lat = lat0; lat < lat1; lat += spacing) {
        const double c = std::cos((lat < 0 ? lat + spacing / 2 : lat) * kDeg);
        const double lonStep = std::min(5.0, ChooseSpacing(step / std::max(c, 1e-6)));
        const int pieces = int((lon1 - lon0) / lonStep);
        ProjPoint previous{0, 0};
        int status = 0;
        for (int i = 0; i <= pieces + 1; ++i) {
            const double lon = i > pieces ? lon1 : lon0 + i * lonStep;
            Vector3 d;
            InterpolateGrid(lon, lat, d, flags);
            status = LineSegment(Matrix3MulVector(g.rotation, d), status, previous, lat * kDeg, false);
        }
    }
    g.inlineOn = inlineOn;
    return 1;
}

void SkyGrid::DrawCells(FigureDrawContext& ctx) const
{
    const double lon0 = m_cell[0], lat0 = m_cell[1], lat1 = m_cell[3], lon1 = m_cell[4];
    const double h = (lat1 - lat0) / 2, width = lon1 - lon0;
    for (double lo : {lat0, lat0 + h}) {
        const double nearEquator = lo >= 0 ? lo : lo + h;
        const double step = ChooseSpacing(h / std::max(std::cos(nearEquator * kDeg), 1e-6));
        const int n = step > width ? 1 : std::max(1, int(width / step));
        const double w = width / n;
        for (int i = 0; i < n; ++i) {
            const double a = lon0 + i * w, b = lon0 + (i + 1) * w;
            const double cell[8] = {a, lo, a, lo + h, b, lo + h, b, lo};
            const double quad[4][2] = {{a, lo}, {a, lo + h}, {b, lo + h}, {b, lo}};
            // The cell's quad in the system's frame: the view's test needs the
            // rotation applied, which the state's matrix carries.
            ProjectionParams p;
            p.fieldOfView = m_state->fieldOfView;
            p.viewMatrix = m_state->rotation;
            p.projectionScale = m_state->scale;
            if (IsQuadVisible(p, quad)) {
                SkyGrid sub(m_state, cell);
                sub.Draw(ctx);
            }
        }
    }
}

void BuildGridCells(GridCells& cells, GridState* state)
{
    cells.cells.clear();
    cells.sets.clear();
    for (int band = 0; band < 6; ++band) {
        const double lat0 = -90 + 30 * band, lat1 = lat0 + 30;
        const double width = band == 0 || band == 5 ? 90 : 45;
        for (double lon = 0; lon < 360; lon += width)
            cells.cells.push_back({lon, lat0, lon, lat1, lon + width, lat1, lon + width, lat0});
    }
    for (const auto& c : cells.cells) {
        auto set = std::make_unique<FigureSet>();
        for (int k = 0; k < 4; ++k) {
            set->m_quad[k][0] = c[size_t(2 * k)];
            set->m_quad[k][1] = c[size_t(2 * k + 1)];
        }
        set->m_setId = uint32_t(FigureTag::GridCell);
        set->m_children.push_back(std::make_unique<SkyGrid>(state, c.data()));
        cells.sets.push_back(std::move(set));
    }
}

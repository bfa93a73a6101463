/*
 * Draws the guide lines of four sky coordinate systems (grids, circles, poles, axes and their
 * texts) and the ground below the horizon. For each system switched on, Draw sets m_systemMatrix,
 * which takes the system's directions into the view's frame, and the line and text helpers project
 * through it. Texts pass through ReserveLabelSpace, so earlier ones keep their cells and later
 * ones that would overlap are dropped. The helpers read m_view, m_steps and m_systemMatrix, so
 * these must be set before they run. DrawHorizon sets what it needs itself and can run without
 * Draw.
 */
#include "sky/guides_draw.h"
#include "framework/constants.h"

#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/namestrings.h"
#include "framework/line.h"
#include "framework/poly.h"
#include "framework/skyutil.h"
#include "platform/afx.h"
#include "sky/colourramps.h"
#include "sky/planets.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kDeg = kDegToRad;
// Marks a label cell taken by a guide text. It is positive like the object label keys in the same
// cells, so those keys must stay clear of this value.
constexpr int32_t kReservedByGuide = 5000000;

struct SystemStyle {
    GuideSystem system;
    COLORREF colour;
};

COLORREF SystemColour(GuideSystem s)
{
    switch (s) {
    case GuideSystem::Horizon: return RGB(0, 204, 0);
    case GuideSystem::Equatorial: return RGB(192, 192, 192);
    case GuideSystem::Ecliptic: return RGB(204, 0, 0);
    default: return RGB(206, 49, 206);
    }
}

Vector3 UnitAt(int lon, int lat)
{
    Vector3 v{1, 0, 0};
    UnitVectorFromLonLat(int16_t(lon), int16_t(lat), &v);
    return v;
}

std::string Text(unsigned id)
{
    char buffer[64];
    LoadNameString(id, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

// A field of 45 degrees gives lineStep = int(1 + 1.5) = 2 and gridStep = 15; one of 120 degrees
// gives 5 and 45. The field comes in as radians, both steps are whole degrees, and lineStep is at
// least 1 for any field that isn't negative.
GuideSteps GuideStepsFor(double fieldOfView)
{
    GuideSteps s;
    const int f = int(fieldOfView * kRadToDegRounded);
    s.lineStep = int(1 + fieldOfView * 1.909859317102746);  // 1 + degrees / 30
    // f is truncated, so this holds for fields up to just under 2 degrees.
    s.fine = f <= 1;
    if (f <= 2) s.gridStep = 1;
    else if (f <= 6) s.gridStep = 2;
    else if (f <= 9) s.gridStep = 3;
    else if (f <= 15) s.gridStep = 5;
    else if (f <= 30) s.gridStep = 10;
    else if (f <= 60) s.gridStep = 15;
    else s.gridStep = f > 90 ? 45 : 30;
    return s;
}

// Takes degrees and writes them as hours, minutes and seconds (15 degrees to the hour) or as
// signed degrees, minutes and seconds. Parts that come out as zero seconds are cut from the end of
// the text.
std::string FormatGuideCoordinate(double x, bool hours)
{
    char text[64];
    x = std::round(x * 1e7) / 1e7;  // 15 degrees computed as 14.9999999... prints as 15
    if (hours) {
        const double h = x / 15;
        int whole = int(h);
        const double frac = h - whole;
        // The 0.001 keeps a minute count such as 29.9999999 from being truncated to 29. The small
        // amount added to the seconds below does the same there.
        int m = int(0.001 + 60 * frac);
        double s = 0.009 + 3600 * (frac - m / 60.0);
        if (s >= 60) {
            s = 0;
            ++m;
        }
        if (m >= 60)
            m = 0;
        std::snprintf(text, sizeof text, "%2d%s%2d%s%2.2f%s", whole, Text(IDS_UNIT_H).c_str(), m, Text(IDS_UNIT_M).c_str(), s,
                      Text(IDS_UNIT_S).c_str());
        // For x = 52.5, h = 3.5 gives 3 hours, 30 minutes and s = 0.009, and the cut leaves "
        // 3h30m" when the signs are h and m. Index 6 counts on hour and minute signs of one byte
        // each.
        if (s <= 0.01)
            text[6] = 0;
        return text;
    }
    // Values within 0.00001 below zero are written without a minus, so rounding noise doesn't give
    // a negative zero.
    const char sign = x < -0.00001 ? '-' : ' ';
    const double a = std::fabs(x);
    const int d = int(a);
    const double frac = a - d;
    int m = int(0.001 + 60 * frac);
    int s = int(std::fabs(0.01 + 3600 * (frac - m / 60.0)));
    if (s >= 60) {
        s = 0;
        ++m;
    }
    if (m >= 60)
        m = 0;
    std::snprintf(text, sizeof text, "%c%3d%c%2d%c%2d%c", sign, d, char(176), m, '\'', s, '"');
    // Index 7 is the minute mark: one sign, three digits, the degree sign and two digits come
    // before it. For -12.5 the text ends after the digits 30, with neither minute mark nor
    // seconds.
    if (s == 0)
        text[7] = 0;
    return text;
}

// Gives the horizon's altitude in degrees, zero or negative. At height 0 the ratio is 1 and the
// result 0; at a height equal to the radius asin(0.5) = 30 gives -60. The limit of 1 keeps asin
// defined for a height below the surface, which then also gives 0.
double HorizonDipDegrees(double radiusKm, double heightKm)
{
    if (!(radiusKm > 0) || !(radiusKm + heightKm > 0))
        return 0;
    return std::asin(std::min(1.0, radiusKm / (radiusKm + heightKm))) * kRadToDegRounded - 90;
}

std::string FormatGridValue(GuideSystem system, bool longitude, double x)
{
    return FormatGuideCoordinate(x, system == GuideSystem::Equatorial && longitude);
}

// Picks a round spacing for the axis marks, a whole multiple of a power of ten, from the width w
// that the field spans at distance d. Six steps cover roughly w, or twice that for fields above
// about 37 degrees.
double AxisStep(double fieldOfView, double d)
{
    const double w = std::tan(fieldOfView) * d;
    const double k = fieldOfView > 0.6457718232379 ? 2 : 1;
    const double e = k * w / 6;
    // Beyond a right angle the tangent turns negative: such a field gives no step.
    if (!(e > 0) || !std::isfinite(e))
        return 0;
    // Truncation goes towards zero, so for e below 1 the power can be larger than e; the test
    // below brings it down when it is too coarse. With w = 0.15, e = 0.025 gives g = 0.1, which
    // exceeds 0.09 and becomes 0.01, so n = 2 and the step is 0.02.
    double g = std::pow(10.0, std::trunc(std::log10(e)));
    if (g > 0.6 * w)
        g /= 10;
    // When g stays above e the quotient truncates to 0. With w = 0.577, e = 0.096 and g = 0.1, the
    // lower limit of 1 gives a step of 0.1 instead of none.
    const int n = std::max(1, int(e / g));
    return g * n;
}

// The notation follows the step and not the value, so the marks along one axis share one form. The
// clamp keeps the conversion to int within range.
std::string FormatTickValue(double value, double step)
{
    char text[64];
    if (step <= 0.1)
        std::snprintf(text, sizeof text, "%.1e", value);
    else if (step < 1)
        std::snprintf(text, sizeof text, "%.1f", value);
    else
        std::snprintf(text, sizeof text, "%d", int(std::clamp(value, -2.0e9, 2.0e9)));
    return text;
}

GuidesPainter::GuidesPainter()
{
    // m_grid holds the address of this object's own m_edgeLabels, so a memberwise copy of a
    // painter would still write its labels into the first one.
    m_grid.edgeLabels = &m_edgeLabels;
    BuildGridCells(m_cells, &m_grid);
}

GuidesPainter::~GuidesPainter() = default;

// Builds the matrix from the system's axes to the view's. The frame matrices lead from the
// equatorial base into each system, and the transpose of a rotation is its inverse, so each
// product first goes back to the base and then applies the view direction. The horizon needs two
// frames, body then horizon, inverted together; the equatorial system is the base itself.
Matrix3 GuidesPainter::SystemMatrix(const SkyViewState& v, GuideSystem system) const
{
    const Matrix3 direction = Matrix3FromArray(&v.m_directionMatrix[0][0]);
    auto frame = [&](int k) { return Matrix3FromArray(&v.m_frameMatrices[k][0][0]); };
    switch (system) {
    case GuideSystem::Horizon:
        return Matrix3Mul(direction, Matrix3Transpose(Matrix3Mul(frame(kHorizonMatrix), frame(kBodyFrameMatrix))));
    case GuideSystem::Ecliptic: return Matrix3Mul(direction, Matrix3Transpose(frame(kEclipticMatrix)));
    case GuideSystem::Galactic: return Matrix3Mul(direction, Matrix3Transpose(frame(kGalacticMatrix)));
    default: return direction;
    }
}

void GuidesPainter::LineTo3D(CDC* dc, const Vector3& unit, bool& havePrevious, ProjPoint& previous) const
{
    LineToView(dc, Matrix3MulVector(m_systemMatrix, unit), havePrevious, previous);
}

// Adds one point to a polyline whose state the caller keeps. Start a new line with havePrevious
// false: the first visible point only sets previous, and drawing starts with the second.
void GuidesPainter::LineToView(CDC* dc, const Vector3& d, bool& havePrevious, ProjPoint& previous) const
{
    const SkyViewState& v = *m_view;
    // A point behind the visibility limit lifts the pen, so the next visible point starts a new
    // piece instead of being joined across the gap.
    if (!(int(v.m_fixedUnit + 32767 * d.z) >= 0.9 * v.m_visibilityLimit)) {
        havePrevious = false;
        return;
    }
    const int32_t cx = (v.m_screenSize[0] - v.m_viewCenter[0]) / 2, cy = (v.m_screenSize[1] - v.m_viewCenter[1]) / 2;
    const ProjPoint p = ProjectVector(d.x, d.y, d.z, v.m_projectionScale, cx, cy, v.m_fixedUnit);
    if (havePrevious) {
        // The clip works on copies. previous keeps the unclipped point, so the next segment starts
        // from its true place and not from the screen edge.
        ProjPoint a = previous, b = p;
        if (ClipSegmentToRect(a, b, v.m_viewCenter[0], v.m_viewCenter[1], v.m_screenSize[0], v.m_screenSize[1],
                              v.m_fieldOfView)) {
            dc->MoveTo(a.x, a.y);
            dc->LineTo(b.x, b.y);
        }
    }
    previous = p;
    havePrevious = true;
}

// Draws the half circle of longitude 0 from pole to pole, or the full circle of latitude 0, in
// chords of lineStep degrees.
void GuidesPainter::DrawCircle(CDC* dc, bool meridian) const
{
    const int s = std::max(1, m_steps.lineStep);
    bool have = false;
    ProjPoint previous{0, 0};
    if (meridian) {
        for (int lat = -90; lat <= 90; lat += s)
            LineTo3D(dc, UnitAt(0, lat), have, previous);
        // Closes the line when the step doesn't divide the range: with a step of 7 the loop stops
        // at latitude 85 and this adds the last 5 degrees. Otherwise the point is a repeat and the
        // segment has no length. The equator below is closed in the same way.
        LineTo3D(dc, UnitAt(0, 90), have, previous);
    } else {
        for (int lon = 0; lon <= 360; lon += s)
            LineTo3D(dc, UnitAt(lon >= 360 ? lon - 360 : lon, 0), have, previous);
        LineTo3D(dc, UnitAt(0, 0), have, previous);
    }
}

// Claims the label cells a text would cover and answers whether it may be drawn. Without a label
// grid every text is accepted.
bool GuidesPainter::ReserveLabelSpace(CDC* dc, int x, int y, const char* text)
{
    if (!m_labels || m_labels->columns <= 0 || m_labels->rows <= 0)
        return true;
    SearchSpace& L = *m_labels;
    const int column = x / std::max<int>(1, L.cellWidth), row = y / std::max<int>(1, L.cellHeight);
    // The last column and row are refused as starting cells. Negative positions are tested on x
    // and y themselves, because the division would turn a small negative value into cell 0.
    if (x < 0 || y < 0 || column >= L.columns - 1 || row >= L.rows - 1)
        return false;
    const CSize extent = dc->GetTextExtent(text, int(std::strlen(text)));
    // With cells 8 wide, a text 40 wide at x = 20 starts in column 2 and has w = 5, so it claims
    // columns 2 to 7. A text running off the grid is cut to it.
    const int w = extent.cx / std::max<int>(1, L.cellWidth), h = extent.cy / std::max<int>(1, L.cellHeight);
    // Every cell is checked before one is written, so a refused text leaves no cells claimed and
    // evicts no object labels.
    for (int r = row; r <= std::min(row + h, L.rows - 1); ++r)
        for (int c = column; c <= std::min(column + w, L.columns - 1); ++c)
            if (L.cells[size_t(r * L.columns + c)] == kReservedByGuide)
                return false;
    for (int r = row; r <= std::min(row + h, L.rows - 1); ++r)
        for (int c = column; c <= std::min(column + w, L.columns - 1); ++c) {
            int32_t& cell = L.cells[size_t(r * L.columns + c)];
            if (cell > 0 && L.labels)
                L.labels->erase(uint32_t(cell));  // a guide text evicts the object label under it
            cell = kReservedByGuide;
        }
    return true;
}

bool GuidesPainter::DrawText(CDC* dc, const Vector3& unit, const char* text, COLORREF colour, int dx, int dy)
{
    return DrawTextAtView(dc, Matrix3MulVector(m_systemMatrix, unit), text, colour, dx, dy);
}

// The common end of the text paths. A refused text changes neither the device's text colour nor
// the count, and the caller gets false.
bool GuidesPainter::DrawGuideText(CDC* dc, int x, int y, const std::string& text, COLORREF colour)
{
    if (!ReserveLabelSpace(dc, x, y, text.c_str()))
        return false;
    dc->SetTextColor(TextColour(colour));
    dc->TextOut(x, y, text.c_str());
    ++m_textsDrawn;
    return true;
}

// Places a text by a direction already in the view's frame. dx and dy shift it left and up from
// the projected point, and it is the shifted corner that must lie on the screen.
bool GuidesPainter::DrawTextAtView(CDC* dc, const Vector3& d, const char* text, COLORREF colour, int dx, int dy)
{
    const SkyViewState& v = *m_view;
    if (!(int(v.m_fixedUnit + 32767 * d.z) >= 0.9 * v.m_visibilityLimit))
        return false;
    const int32_t cx = (v.m_screenSize[0] - v.m_viewCenter[0]) / 2, cy = (v.m_screenSize[1] - v.m_viewCenter[1]) / 2;
    const ProjPoint p = ProjectVector(d.x, d.y, d.z, v.m_projectionScale, cx, cy, v.m_fixedUnit);
    const int x = p.x - dx, y = p.y - dy;
    // m_viewCenter serves as the left and top bounds and m_screenSize as the right and bottom
    // ones, as in the segment clip.
    if (x < v.m_viewCenter[0] || y < v.m_viewCenter[1] || x >= v.m_screenSize[0] || y >= v.m_screenSize[1])
        return false;
    return DrawGuideText(dc, x, y, text, colour);
}

void GuidesPainter::DrawAxesAndPlane(CDC* dc, GuideSystem system, bool axes, bool plane, COLORREF colour)
{
    const SkyViewState& v = *m_view;
    // The Sun from the observer, in the view's frame.
    const Vector3 sun = Matrix3MulVector(Matrix3FromArray(&v.m_viewMatrix[0][0]),
                                         Vector3Make(-v.m_observerState[0], -v.m_observerState[1], -v.m_observerState[2]));
    const double distance = std::sqrt(Vector3Dot(sun, sun));
    // Too close to the Sun there is no usable scale, so nothing is drawn. Written as a negation,
    // the test also stops on a NaN distance.
    if (!(distance >= 0.004))
        return;
    const double step = AxisStep(v.m_fieldOfView, distance);
    if (!(step > 0))
        return;
    // The columns of the matrix are the system's unit axes as seen in the view's frame.
    const Vector3 axis[3] = {{m_systemMatrix.m00, m_systemMatrix.m10, m_systemMatrix.m20},
                             {m_systemMatrix.m01, m_systemMatrix.m11, m_systemMatrix.m21},
                             {m_systemMatrix.m02, m_systemMatrix.m12, m_systemMatrix.m22}};
    // A chain of points from the Sun; each point takes the colour a little darker
    // when it lies farther than the Sun, a little brighter when nearer.
    auto chain = [&](const Vector3* points, int count) {
        int rgb[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        bool have = false;
        ProjPoint previous{0, 0};
        for (int i = 0; i < count; ++i) {
            const double length = std::sqrt(Vector3Dot(points[i], points[i]));
            // The shift builds up from point to point: on an axis leading away from the observer,
            // a red of 204 falls by 12 a step to 132 at the sixth.
            if (i > 0)
                for (int& c : rgb)
                    c = length > distance ? std::max(0, c - 12) : std::min(255, c + 12);
            if (!(length > 1e-12)) {
                have = false;  // the observer's own place has no direction
                continue;
            }
            CPen pen(PS_SOLID, 0, m_printing ? RGB(0, 0, 0) : RGB(rgb[0], rgb[1], rgb[2]));
            // The old pen has to be selected back before the new one goes out of scope at the end
            // of the pass, since GDI can't delete a pen still in use.
            CPen* old = dc->SelectObject(&pen);
            const bool had = have;
            LineToView(dc, Vector3Scale(1 / length, points[i]), have, previous);
            // Counts a segment when both its ends are in front of the limit, even if the clip then
            // leaves nothing of it on screen.
            if (had && have)
                ++m_axisSegments;
            dc->SelectObject(old);
        }
    };
    auto at = [&](double a, double b, int ka, int kb) {
        return Vector3Add(sun, Vector3Add(Vector3Scale(a * step, axis[ka]), Vector3Scale(b * step, axis[kb])));
    };
    if (plane) {
        Vector3 line[13];
        // Two sets of 13 parallel lines form the net: k = 0 runs along the first axis, k = 1 along
        // the second, each from -6 to 6 steps. With a step of 0.1 it reaches 0.6 to either side of
        // the Sun.
        for (int k = 0; k < 2; ++k)
            for (int j = -6; j <= 6; ++j) {
                for (int i = -6; i <= 6; ++i)
                    line[i + 6] = k == 0 ? at(i, j, 0, 1) : at(j, i, 0, 1);
                chain(line, 13);
            }
    }
    if (!axes)
        return;
    const std::string au = Text(IDS_UNIT_AU);
    const char* names[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        for (int direction : {1, -1}) {
            Vector3 line[7];
            for (int i = 0; i <= 6; ++i)
                line[i] = Vector3Add(sun, Vector3Scale(direction * i * step, axis[k]));
            chain(line, 7);
            // Both halves of an axis are drawn, but only the positive one gets values.
            if (direction < 0)
                continue;
            CFont* oldFont = m_printing && m_printTickFont ? dc->SelectObject(m_printTickFont.get()) : nullptr;
            for (int i = 0; i <= 6; ++i) {
                const double length = std::sqrt(Vector3Dot(line[i], line[i]));
                if (!(length > 1e-12))
                    continue;
                // The first five steps and the Sun's own place get values, the end point gets the
                // axis name and unit. With a step of 0.1 the third mark reads 3.0e-01.
                const std::string t = i < 6 ? FormatTickValue(i * step, step) : std::string(names[k]) + "(" + au + ")";
                DrawTextAtView(dc, Vector3Scale(1 / length, line[i]), t.c_str(), colour, 0, 0);
            }
            if (oldFont)
                dc->SelectObject(oldFont);
        }
    }
    (void)system;
}

// Tells whether a kept grid can stand in for a new one. Apart from the rotation, the compared
// fields must match exactly, and a NaN in a rotation counts as a difference. The label pointers
// and the segment count are left out; DrawGridCells compares separately whether the grid is
// numbered.
bool GuidesPainter::SameGrid(const GridState& a, const GridState& b)
{
    const double ma[9] = {a.rotation.m00, a.rotation.m01, a.rotation.m02, a.rotation.m10, a.rotation.m11,
                          a.rotation.m12, a.rotation.m20, a.rotation.m21, a.rotation.m22};
    const double mb[9] = {b.rotation.m00, b.rotation.m01, b.rotation.m02, b.rotation.m10, b.rotation.m11,
                          b.rotation.m12, b.rotation.m20, b.rotation.m21, b.rotation.m22};
    // The view's direction is worked out anew from its azimuth and altitude each frame: while
    // only time runs the rotation changes in its last bits alone. Rotations that far apart
    // move no point by a billionth of a pixel; anything else is a change of direction.
    const double apart = 1e-9 / std::max(1.0, std::fabs(a.scale));
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(ma[i] - mb[i]) <= apart))
            return false;
    return a.system == b.system && a.spacing == b.spacing &&
           a.step == b.step && a.fine == b.fine && a.drawWithDC == b.drawWithDC &&
           a.fieldOfView == b.fieldOfView && a.fieldOfViewDegrees == b.fieldOfViewDegrees && a.scale == b.scale &&
           a.fixedUnit == b.fixedUnit && a.frontLimit == b.frontLimit && a.left == b.left && a.top == b.top &&
           a.right == b.right && a.bottom == b.bottom && a.cx == b.cx && a.cy == b.cy;
}

// Draws the grid set up in m_grid, or with keep replays the last kept one when nothing it depends
// on has changed. Kept lines hold positions only, so a replay uses whatever pen the caller has
// selected.
void GuidesPainter::DrawGridCells(const SkyViewState& view, CDC* dc, bool keep)
{
    const bool numbered = m_grid.inlineLabels != nullptr;
    KeptGrid& kept = m_horizonGrid;
    const bool samePlace = kept.owner[0] == view.m_ownerRef[0] && kept.owner[1] == view.m_ownerRef[1] &&
                           std::memcmp(kept.place, view.m_surfacePosition, sizeof kept.place) == 0;
    if (keep && kept.valid && kept.numbered == numbered && samePlace && SameGrid(kept.from, m_grid)) {
        for (const auto& l : kept.lines) {
            dc->MoveTo(l[0], l[1]);
            dc->LineTo(l[2], l[3]);
        }
        // A replay appends the labels and adds the segments just as drawing would, so the caller
        // can't tell the two apart.
        m_edgeLabels.insert(m_edgeLabels.end(), kept.edgeLabels.begin(), kept.edgeLabels.end());
        if (m_grid.inlineLabels)
            m_grid.inlineLabels->insert(m_grid.inlineLabels->end(), kept.inlineLabels.begin(),
                                        kept.inlineLabels.end());
        m_grid.segments += kept.segments;
        ++m_horizonGridsReplayed;
        return;
    }
    if (keep) {
        // The store stays invalid until all its parts are copied at the end of the function.
        kept.valid = false;
        kept.lines.clear();
        m_grid.drawnLines = &kept.lines;
    }
    // The lists may already hold labels of other systems. These sizes mark where this grid's own
    // begin, and only those are kept.
    const size_t firstEdge = m_edgeLabels.size();
    const size_t firstInline = m_grid.inlineLabels ? m_grid.inlineLabels->size() : 0;
    const int segmentsBefore = m_grid.segments;
    SkyViewState systemView = view;
    // The cells draw from this copy of the view, whose view matrix is replaced by the system's,
    // while the caller's view stays untouched.
    Matrix3ToArray(m_systemMatrix, &systemView.m_viewMatrix[0][0]);
    FigureDrawContext ctx;
    ctx.view = &systemView;
    ctx.dc = *dc;
    for (const auto& cell : m_cells.sets)
        cell->Draw(ctx);
    // Recording must end before m_grid is copied below, or the kept state would hold a pointer to
    // its own line list.
    m_grid.drawnLines = nullptr;
    if (!keep)
        return;
    kept.from = m_grid;
    kept.from.edgeLabels = nullptr;
    kept.from.inlineLabels = nullptr;
    kept.numbered = numbered;
    kept.owner[0] = view.m_ownerRef[0];
    kept.owner[1] = view.m_ownerRef[1];
    std::memcpy(kept.place, view.m_surfacePosition, sizeof kept.place);
    kept.edgeLabels.assign(m_edgeLabels.begin() + std::ptrdiff_t(firstEdge), m_edgeLabels.end());
    kept.inlineLabels.clear();
    if (m_grid.inlineLabels)
        kept.inlineLabels.assign(m_grid.inlineLabels->begin() + std::ptrdiff_t(firstInline),
                                 m_grid.inlineLabels->end());
    kept.segments = m_grid.segments - segmentsBefore;
    kept.valid = true;
}

// Caches the formatted values in two tables, hours and degrees, since one number reads differently
// in each. The returned reference lasts only until a later call clears the table, so use it before
// asking for the next value.
const std::string& GuidesPainter::GridValueText(GuideSystem system, bool longitude, double x)
{
    const bool hours = system == GuideSystem::Equatorial && longitude;
    auto& texts = m_valueTexts[hours ? 1 : 0];
    uint64_t key;
    // The key is the bit pattern, so only exactly equal doubles share an entry. A value that
    // differs in its last bit is just formatted again.
    std::memcpy(&key, &x, sizeof key);
    auto it = texts.find(key);
    if (it == texts.end()) {
        if (texts.size() >= 4096)
            texts.clear();
        it = texts.emplace(key, FormatGridValue(system, longitude, x)).first;
    }
    return it->second;
}

void GuidesPainter::Draw(const SkyViewState& view, const GuidesBlock& s, CDC* dc, SearchSpace* labels,
                         bool printing)
{
    m_horizonGridsReplayed = 0;
    {
        // The hour, minute and second signs the values are written with.
        const std::string signs = Text(IDS_UNIT_H) + '\n' + Text(IDS_UNIT_M) + '\n' + Text(IDS_UNIT_S);
        if (signs != m_valueSigns) {
            m_valueSigns = signs;
            m_valueTexts[0].clear();
            m_valueTexts[1].clear();
        }
    }
    // The counts and edge labels are reset before the test of dc, so a call without a device
    // reports nothing drawn instead of the last call's figures.
    m_textsDrawn = 0;
    m_gridSegments = 0;
    m_inlineTexts = 0;
    m_axisSegments = 0;
    m_edgeLabels.clear();
    if (!dc)
        return;
    m_view = &view;
    m_labels = labels;
    m_printing = printing;
    m_steps = GuideStepsFor(view.m_fieldOfView);
    if (labels) {
        // Text offsets scale with the label area: 940 by 700 gives 20 each way. Without labels the
        // values of an earlier call stay in use.
        m_textDx = labels->width / 47;
        m_textDy = labels->height / 35;
    }
    if (!m_labelFont) {
        m_labelFont = std::make_unique<CFont>();
        CreateScaledFont(m_labelFont.get(), 65, 0, 400, 1, 34, "Arial");
    }
    if (printing && !m_printTickFont) {
        m_printTickFont = std::make_unique<CFont>();
        m_printTickFont->CreateFont(40, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    }
    // The page's units are about a twentieth of a millimetre: the compass points, the
    // poles' and the vernal point's letters on paper are at least as large as the screen's
    // 11-pixel letters on a screen of 96 pixels an inch (2.9 mm): 3.4 mm.
    CFont paperFont;
    if (printing)
        paperFont.CreateFont(ScaledFontHeight(400), 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, PROOF_QUALITY, 34, "Arial");
    // If a font couldn't be created, the device keeps the one it has. paperFont is local, so the
    // old font must be back in the device before this function returns.
    CFont* font = paperFont.GetSafeHandle() ? &paperFont : m_labelFont.get();
    CFont* oldFont = font->GetSafeHandle() ? dc->SelectObject(font) : nullptr;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // One row of switches for each system, so that one loop serves all four. extra means the
    // compass points, the vernal point or the axes, depending on the system; extra2 is the
    // reference plane. The horizon has no circle switch here because its circle follows
    // m_horizonSetting.
    struct System {
        GuideSystem system;
        int16_t shown, poles, circle, meridian, extra, extra2, grid, numbering;
    };
    const System systems[] = {
        {GuideSystem::Horizon, s.m_localGuidesOn, s.m_localZenithNadir, 0, s.m_localMeridian, s.m_localCompass, 0,
         s.m_localGrid, s.m_localNumbering},
        {GuideSystem::Equatorial, s.m_celestialGuidesOn, s.m_celestialPoles, s.m_celestialEquator, s.m_celestialMeridian,
         s.m_celestialVernalEquinox, 0, s.m_celestialGrid, s.m_celestialNumbering},
        {GuideSystem::Ecliptic, s.m_eclipticGuidesOn, s.m_eclipticPoles, s.m_eclipticEquator, s.m_eclipticMeridian,
         s.m_eclipticAxes, s.m_eclipticPlane, s.m_eclipticGrid, s.m_eclipticNumbering},
        {GuideSystem::Galactic, s.m_galacticGuidesOn, s.m_galacticPoles, s.m_galacticEquator, s.m_galacticMeridian,
         s.m_galacticAxes, s.m_galacticPlane, s.m_galacticGrid, s.m_galacticNumbering},
    };
    for (const System& sys : systems) {
        if (!sys.shown || (sys.system == GuideSystem::Horizon && !view.m_onBodySurface))
            continue;
        m_systemMatrix = SystemMatrix(view, sys.system);
        const COLORREF colour = SystemColour(sys.system);
        CPen pen(PS_SOLID, 0, colour);
        CPen* old = dc->SelectObject(&pen);
        // Edge labels of all systems collect in one list. From this index on they belong to the
        // present system and are written in its colour.
        const size_t firstEdgeLabel = m_edgeLabels.size();
        // The values beside the meridians are written with the numbers, not on paper.
        SetGridLabels(m_grid, sys.numbering && !printing ? &m_inlineLabels : nullptr);
        if (sys.grid) {
            m_grid.system = int16_t(sys.system);
            m_grid.rotation = m_systemMatrix;
            m_grid.spacing = m_steps.gridStep;
            m_grid.step = std::max(1, m_steps.lineStep);
            m_grid.fine = m_steps.fine;
            m_grid.drawWithDC = true;
            m_grid.segments = 0;
            SetGridView(m_grid, view, *dc);
            // There is one store for a kept grid, and only the horizon system uses it. Paper
            // output bypasses it.
            DrawGridCells(view, dc, sys.system == GuideSystem::Horizon && m_keepHorizonGrid && !printing);
            m_gridSegments += m_grid.segments;
        }
        if (sys.system == GuideSystem::Horizon && s.m_horizonSetting == HorizonSetting::Shown)
            DrawCircle(dc, false);
        if (sys.system != GuideSystem::Horizon && sys.circle)
            DrawCircle(dc, false);
        if (sys.meridian)
            DrawCircle(dc, true);
        // The system's pen is local to this pass, so it leaves the device before the pass ends.
        dc->SelectObject(old);
        if (sys.system == GuideSystem::Horizon && sys.extra) {
            const unsigned ids[8] = {69, 3337, 72, 3338, 70, 3339, 71, 3340};  // N, NW, W ... at 0, 45, 90 ...
            for (int k = 0; k < 8; ++k) {
                const std::string t = Text(ids[k]);
                // The offset grows with the text: with m_textDx = 20, a one-letter point moves 20
                // left and a two-letter one 40.
                DrawText(dc, UnitAt(45 * k, 0), t.c_str(), RGB(50, 200, 50), int(t.size()) * m_textDx, m_textDy);
            }
        }
        if (sys.poles) {
            unsigned south = 3330, north = 3332;
            COLORREF sc = RGB(255, 85, 0), nc = RGB(0, 0, 255);
            int dx = m_textDx, dy = m_textDy;
            if (sys.system == GuideSystem::Horizon) {
                south = 69;  // nadir shown as "N", the zenith as "Z"
                north = 3334;
                sc = nc = RGB(0, 255, 0);
                dx /= 2;
                dy /= 2;
            } else if (sys.system == GuideSystem::Ecliptic) {
                south = 3331;
                north = 3333;
            } else if (sys.system == GuideSystem::Galactic) {
                south = 3335;
                north = 3336;
            }
            DrawText(dc, UnitAt(0, -90), Text(south).c_str(), sc, dx, dy);
            DrawText(dc, UnitAt(0, 90), Text(north).c_str(), nc, dx, dy);
        }
        if (sys.numbering && !printing) {
            for (size_t i = firstEdgeLabel; i < m_edgeLabels.size(); ++i) {
                const GridEdgeLabel& l = m_edgeLabels[i];
                const bool longitude = l.system == uint8_t(GuideSystem::Equatorial) ? l.flag == 0 : true;
                // Edge values are divided by kDeg, which turns radians into degrees. The inline
                // values further down are passed on as they are. The longitude flag matters only
                // in the equatorial system, where it selects hours.
                const std::string& t = GridValueText(sys.system, longitude, l.value / kDeg);
                // Values on the right and bottom edges are moved inside by their size.
                const CSize size = dc->GetTextExtent(t.c_str(), int(t.size()));
                const int tx = l.side == GridEdge::Right ? l.x - size.cx - 1 : l.x;
                const int ty = l.side == GridEdge::Bottom ? l.y - size.cy - 1 : l.y;
                DrawGuideText(dc, tx, ty, t, colour);
            }
            for (const GridInlineLabel& l : m_inlineLabels)
                if (DrawGuideText(dc, l.x, l.y, GridValueText(sys.system, l.flag == 1, l.value), colour))
                    ++m_inlineTexts;
        }
        SetGridLabels(m_grid, nullptr);
        if (sys.system == GuideSystem::Equatorial && sys.extra)
            DrawText(dc, UnitAt(0, 0), Text(IDS_VERNAL_EQUINOX_MARK).c_str(), RGB(200, 200, 200), m_textDx, m_textDy);
        if ((sys.system == GuideSystem::Ecliptic || sys.system == GuideSystem::Galactic) && (sys.extra || sys.extra2))
            DrawAxesAndPlane(dc, sys.system, sys.extra != 0, sys.extra2 != 0, colour);
    }
    dc->SetBkMode(oldMode);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// Fills the ground: traces the horizon line around the full circle of azimuth, lowered by the dip
// for the observer's height, and has the polygon filled in the body's colour. It does nothing
// unless the observer stands on a body.
void GuidesPainter::DrawHorizon(const SkyViewState& view, CDC* dc, int horizonBody)
{
    if (!dc || !view.m_onBodySurface)
        return;
    m_view = &view;
    m_steps = GuideStepsFor(view.m_fieldOfView);
    const Matrix3 m = SystemMatrix(view, GuideSystem::Horizon);
    const double radius = GetPlanetRadius(horizonBody);
    const double dip = HorizonDipDegrees(radius, view.m_surfacePosition[2] * kAuKm);
    // UnitAt takes whole degrees only, so the dip is split and the point found between two
    // neighbours. Rounding down keeps f in 0 to 1 for negative dips: -2.3 gives whole = -3 and f =
    // 0.7.
    const int whole = int(std::floor(dip));
    const double f = dip - whole;
    HorizonPolygon poly;
    if (!poly.Begin())
        return;
    const int32_t cx = (view.m_screenSize[0] - view.m_viewCenter[0]) / 2,
                  cy = (view.m_screenSize[1] - view.m_viewCenter[1]) / 2;
    const int s = std::max(1, m_steps.lineStep);
    bool first = true;
    for (int a = 0; a <= 360; a += s) {
        const int az = a >= 360 ? a - 360 : a;
        const Vector3 p = UnitAt(az, whole), q = UnitAt(az, whole + 1);
        // The point lies on the chord between directions one degree apart, so its length is short
        // of 1 by less than 0.00004 and isn't scaled back.
        Vector3 d = Matrix3MulVector(m, Vector3Make(p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f));
        // A first point a rounding step behind the viewer counts as in front (a z of
        // less than one fixed-point unit, not any negative z).
        if (first && d.z < 0 && d.z > -1.0 / 32767.0)
            d.z = -d.z;
        const ProjPointD pt = ProjectVectorGuarded(d.x, d.y, d.z, view.m_projectionScale, cx, cy, view.m_fixedUnit);
        // Unlike the guide lines, a point behind the limit isn't dropped: it goes to the polygon
        // marked as not visible, so the outline stays in one piece.
        const int16_t visible = int(view.m_fixedUnit + 32767 * d.z) >= 0.9 * view.m_visibilityLimit ? 1 : 0;
        if (first)
            poly.MoveTo(pt.x, pt.y, visible);
        else
            poly.LineTo(pt.x, pt.y, visible);
        first = false;
    }
    poly.End();
    const BodyRgb c = BodyDiscColour(horizonBody);
    // Green goes in the upper 16 bits and red in the lower 16, with blue passed by itself: red 80
    // and green 120 give 120 * 65536 + 80 = 7864400.
    poly.SetColour((int32_t(c.g) << 16) | (c.r & 0xFFFF), c.b);
    // m22 is the depth of the zenith direction in the view's frame; positive means the zenith is
    // on the viewer's front side.
    int flags = m.m22 > 0 ? HorizonPolygon::OutsideMode : 0;
    if (view.m_fieldOfView > kHalfPiRounded)
        flags |= -32768;
    poly.FillOutside(dc, nullptr, view.m_viewCenter[0], view.m_viewCenter[1], view.m_screenSize[0],
                     view.m_screenSize[1], flags);
}

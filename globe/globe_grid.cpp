/*
 * Draws a globe's grid, guide lines and pole marks as straight screen lines between projected mesh
 * corners. DrawGlobeGuides is the main path: for each filled face the grid works out from the face
 * number which meridians and parallels belong to it, interpolates them along the face's edges and
 * records where they cross. Lines go through GlobeLines, which must be bound to a raster first and
 * tests every pixel against it. Pole marks are computed once from the mesh and drawn either over
 * it or, as stubs, in two passes around a model.
 */
#include "globe/globe_grid.h"
#include "framework/constants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308239;

// Corner numbers of a face's NW, SW, SE and NE corners: north faces list them in that
// order, south faces as SE, NE, NW, SW.
struct FaceCorners {
    int nw, sw, se, ne;
};
FaceCorners CornersOf(bool south)
{
    // Both hemispheres can then share the drawing code: nw, for example, is corner 0 of a north
    // face and corner 2 of a south face.
    return south ? FaceCorners{2, 3, 0, 1} : FaceCorners{0, 1, 2, 3};
}

}  // namespace

bool GlobeLines::Bind(const RasterInfo& raster, const uint8_t* paletteIndex)
{
    // Cleared before the checks, so after a failed bind Line returns at once and DrawGlobeGuides
    // sees format 0 and draws nothing.
    m_pixels = nullptr;
    m_format = 0;
    if (!raster.pixels || raster.width <= 0 || raster.height <= 0)
        return false;
    if (raster.format != PixelFormat::Rgb565 && raster.format != PixelFormat::Rgb555 &&
        !(raster.format == PixelFormat::Indexed8 && paletteIndex))
        return false;
    m_pixels = raster.pixels;
    m_width = raster.width;
    m_height = raster.height;
    m_pitch = raster.pitch;
    m_format = raster.format;
    m_paletteIndex = paletteIndex;
    return true;
}

uint16_t GlobeLines::From565(uint16_t c) const
{
    // Blue stays in place while red and green move down one bit and green loses its lowest: 0xF800
    // becomes 0x7C00 and 0x07E0 becomes 0x03E0.
    return m_format == PixelFormat::Rgb565 ? c : uint16_t((c & 0x1F) | ((c >> 1) & 0x7FE0));
}

void GlobeLines::Plot(int x, int y, uint16_t colour)
{
    // Line walks its whole length, even outside the raster, and depends on this test to keep its
    // writes inside.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return;
    // Rows count upwards: row y is the raster's row height - 1 - y from the top.
    uint8_t* row = m_pixels + ptrdiff_t(m_height - 1 - y) * m_pitch;
    if (m_format == PixelFormat::Indexed8) {
        // The 5-5-5 colour looked up as a 5-6-5 key.
        const uint16_t key = uint16_t(((colour & 0x7FE0) << 1) | (colour & 0x1F));
        // The table needs entries up to key 0xFFDF, the largest that a 5-5-5 colour can form here.
        row[x] = m_paletteIndex[key];
    } else {
        reinterpret_cast<uint16_t*>(row)[x] = colour;
    }
    ++pixelsWritten;
}

void GlobeLines::Line(int x0, int y0, int x1, int y1, uint16_t colour)
{
    if (!m_pixels)
        return;
    // With the rows in ascending order y only ever steps upwards, and a line gives the same pixels
    // from whichever end it is named.
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Taken in 64 bits, since the difference of two int coordinates may not fit in an int.
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = int64_t(y1) - y0;
    const int sx = x1 >= x0 ? 1 : -1;
    int x = x0, y = y0;
    if (dx >= dy) {
        // The error starts half a step back, scaled by 2 dx to stay in integers. From (0, 0) to
        // (4, 1) it runs -4, -2, 0, so the row rises after the second pixel: (0, 0), (1, 0), (2,
        // 1), (3, 1), (4, 1). A line of length 0 plots its one point.
        int64_t err = -dx;
        for (int64_t i = 0; i <= dx; ++i) {
            Plot(x, y, colour);
            x += sx;
            err += 2 * dy;
            if (err >= 0) {
                ++y;
                err -= 2 * dx;
            }
        }
    } else {
        int64_t err = -dy;
        for (int64_t i = 0; i <= dy; ++i) {
            Plot(x, y, colour);
            ++y;
            err += 2 * dx;
            if (err >= 0) {
                x += sx;
                err -= 2 * dy;
            }
        }
    }
}

void GlobeLines::LineClipped(int x0, int y0, int x1, int y1, uint16_t colour)
{
    if (!m_pixels)
        return;
    // A quick rejection only: a line whose ends lie beyond different sides can still miss the
    // raster, and is then walked with its pixels dropped by Plot.
    if ((x0 < 0 && x1 < 0) || (x0 >= m_width && x1 >= m_width) || (y0 < 0 && y1 < 0) ||
        (y0 >= m_height && y1 >= m_height))
        return;
    Line(x0, y0, x1, y1, colour);
}

bool GridCrossings::Add(int32_t lonDeg, int32_t colatDeg, int px, int py)
{
    // The arrays hold 2,000 crossings; the rest of a crowded grid goes unlabelled.
    if (count >= kMaxGridCrossings)
        return false;
    lon[count] = lonDeg;
    colat[count] = colatDeg;
    // The narrowing relies on the caller: DrawFaceGrid discards crossings beyond 32767 in either
    // direction before it gets here.
    x[count] = int16_t(px);
    y[count] = int16_t(py);
    ++count;
    return true;
}

void GlobeGrid::Prepare(const TileLayout& layout, double lonSpacing, double latSpacing, bool withNumbers)
{
    // Must run before the face methods, which use the steps and counts set here. Both spacings
    // must be above 0, and the layout needs at least two rows and two columns or the divisions
    // below fail.
    m_layout = layout;
    lonStep = lonSpacing;
    latStep = latSpacing;
    numbers = withNumbers;
    const int cells = layout.S * (layout.C - 1);
    faceLonStep = kTwoPiRounded / cells;
    faceLatStep = (kTwoPiRounded / 4) / (layout.R - 1);
    // The small slack keeps a quotient such as 35.9999999 from being floored to 35. A spacing of
    // 10 degrees gives 36 meridians and an even grid; 7 degrees gives 51, ending at 357 degrees,
    // so the grid is not even.
    meridianCount = int(std::floor((cells + 0.0001) * faceLonStep / lonStep));
    gridEven = std::fabs(meridianCount * lonStep - kTwoPiRounded) <= 0.0002;
    facesPerHemisphere = layout.S * (layout.C - 1) * (layout.R - 1);
}

void GlobeGrid::FaceBounds(int face, double& west, double& east, double& north, double& south) const
{
    // Faces are numbered along a row of K cells, then row by row through a sector of P faces, then
    // sector by sector; the southern hemisphere repeats this from F on. With S = 4, C = 3 and R =
    // 3, K is 2, P is 4 and F is 16: face 5 is longitude cell 3 in latitude row 0, and face 21 is
    // the same longitude cell in row 2, just south of the equator.
    const int K = m_layout.C - 1, P = K * (m_layout.R - 1), F = facesPerHemisphere;
    const int t = face / P;
    int lonCell, latCell = (face - t * P) / K;
    if (face < F) {
        lonCell = face % K + t * K;
    } else {
        lonCell = face % K + ((face - F) / P) * K;
        latCell += m_layout.R - 1;
    }
    west = lonCell * faceLonStep;
    east = (lonCell + 1) * faceLonStep;
    north = latCell * faceLatStep;
    south = (latCell + 1) * faceLatStep;
}

void GlobeGrid::FaceMeridians(int face, int& first, int& last) const
{
    double west, east, north, south;
    FaceBounds(face, west, east, north, south);
    // The east bound of one face and the west bound of the next come from the same expression, so
    // rounding cannot make both or neither draw a shared meridian. In exact numbers, a face from
    // 45 to 90 degrees with a spacing of 10 draws meridians 5 to 8 and leaves 9 to its neighbour.
    // The slack in the next step matters at 2 pi, where no neighbour would pick up a meridian lost
    // to rounding.
    first = int(std::ceil(west / lonStep));
    last = int(std::floor((east + 0.0001 * faceLonStep) / lonStep));
    // On the east edge: the neighbour draws it, except the meridian at 2 pi.
    if (last >= first && last == int(std::ceil(east / lonStep)) && last != meridianCount)
        --last;
    // Meridian 0 comes round again as the meridian at 2 pi when the spacing divides the circle.
    if (first <= last && first == 0 && gridEven)
        ++first;
}

void GlobeGrid::FaceParallels(int face, int& first, int& last) const
{
    double west, east, north, south;
    FaceBounds(face, west, east, north, south);
    // In exact numbers, rows of 45 degrees with a spacing of 10 give parallels 0 to 4 and then 5
    // to 8; parallel 9, the equator, goes to the first southern row. Parallel 0 shrinks to the
    // pole itself.
    first = int(std::ceil(north / latStep));
    last = int(std::floor(south / latStep));
    if (last >= first && last == int(std::ceil(south / latStep)))
        --last;
}

void GlobeGrid::DrawFaceGrid(int face, const int32_t c[4][2], bool clipped, GlobeLines& lines, uint16_t colour)
{
    double west, east, north, south;
    FaceBounds(face, west, east, north, south);
    const FaceCorners k = CornersOf(face >= facesPerHemisphere);
    // On a face crossing the raster's border, a line lying beyond one side is neither
    // drawn nor kept for the crossings.
    auto beyond = [&](int x0, int y0, int x1, int y1) {
        return clipped && ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= clipWidth && x1 >= clipWidth) ||
                           (y0 >= clipHeight && y1 >= clipHeight));
    };
    auto at = [&](int a, int b, double f, int axis) { return int32_t(c[a][axis] + f * (c[b][axis] - c[a][axis])); };

    // The line joining the points at fraction f along the edges a0 -> a1 and b0 -> b1;
    // false when it lies beyond the raster.
    int x0, y0, x1, y1;
    auto across = [&](int a0, int a1, int b0, int b1, double f) {
        // Leaves the end points in the variables declared outside, where the two loops below read
        // them after a successful call.
        x0 = at(a0, a1, f, 0), y0 = at(a0, a1, f, 1), x1 = at(b0, b1, f, 0), y1 = at(b0, b1, f, 1);
        if (beyond(x0, y0, x1, y1))
            return false;
        lines.Line(x0, y0, x1, y1, colour);
        return true;
    };
    // m_meridians is scratch space: only the first `stored` entries belong to this face, the rest
    // are left from earlier ones.
    int stored = 0;
    int m0, m1;
    FaceMeridians(face, m0, m1);
    for (int m = m0; m <= m1; ++m) {
        // At most 1,999 meridians of one face are kept for the crossings.
        if (across(k.nw, k.ne, k.sw, k.se, (m * lonStep - west) / faceLonStep) && numbers && stored < kMaxFaceMeridians)
            m_meridians[stored++] = {double(x0), double(y0), double(x1), double(y1), m * lonStep};
    }
    int p0, p1;
    FaceParallels(face, p0, p1);
    for (int j = p0; j <= p1; ++j) {
        // The parallel is already drawn when this skips; without numbers or a place to store
        // crossings only the search for them falls away.
        if (!across(k.nw, k.sw, k.ne, k.se, (j * latStep - north) / faceLatStep) || !numbers || !crossings)
            continue;
        for (int i = 0; i < stored; ++i) {
            const Meridian& s = m_meridians[i];
            // Solves for the point where the two lines meet, t being the fraction along the
            // meridian. A meridian from (10, 0) to (10, 20) and a parallel from (0, 5) to (20, 5)
            // give det = 400 and t = 100 / 400 = 0.25, so the point is (10, 5). A det of 0 means
            // parallel lines or one shrunk to a point.
            const double ax = s.x1 - s.x0, ay = s.y1 - s.y0, bx = double(x1 - x0), by = double(y1 - y0);
            const double det = ax * (-by) - (-bx) * ay;
            if (det == 0.0)
                continue;
            const double rx = x0 - s.x0, ry = y0 - s.y0;
            const double t = (rx * (-by) - (-bx) * ry) / det;
            const double px = s.x0 + t * ax, py = s.y0 + t * ay;
            // Written as a negation so that a NaN is rejected too. The limit also makes the
            // conversions to int and later to int16_t fit.
            if (!(std::fabs(px) <= 32767.0) || !(std::fabs(py) <= 32767.0))
                continue;
            const int ix = int(px + 0.5), iy = int(py + 0.5);
            // The equations treat both lines as endless, so a point off either segment must be
            // thrown out. One pixel of tolerance allows for the rounding of the end points.
            auto near = [&](double a0, double a1, double b0, double b1) {
                return ix >= std::min(a0, a1) - 1 && ix <= std::max(a0, a1) + 1 && iy >= std::min(b0, b1) - 1 &&
                       iy <= std::max(b0, b1) + 1;
            };
            if (!near(s.x0, s.x1, s.y0, s.y1) || !near(x0, x1, y0, y1))
                continue;
            // Adding 0.5 rounds to the nearest degree, as both angles are 0 or more. A full list
            // is not an error here: the lines go on being drawn.
            crossings->Add(int32_t(0.5 + s.lon * kDegreesPerRadian), int32_t(0.5 + j * latStep * kDegreesPerRadian),
                           ix, iy);
        }
    }
}

bool GuideLineColours(int format, uint16_t& red, uint16_t& green)
{
    if (format == PixelFormat::Indexed8 || format == PixelFormat::Rgb555) {
        // Indexed rasters share the 5-5-5 values because Plot expects that form and looks up the
        // palette itself.
        red = 0x7C00, green = 0x3E0;
        return true;
    }
    if (format == PixelFormat::Rgb565) {
        red = 0xF800, green = 0x7E0;
        return true;
    }
    return false;
}

namespace {

bool GridMesh(const TileMesh& mesh, const MeshProjection& proj)
{
    // The guide code indexes faces, facing flags and vertices by computed numbers, so the sizes
    // must match the layout exactly. The lower bounds on S, C and R also keep Prepare from
    // dividing by zero.
    const TileLayout& l = mesh.layout;
    return l.kind != 3 && l.S >= 1 && l.C >= 2 && l.R >= 2 &&
           mesh.faces.size() == size_t(2) * l.S * (l.C - 1) * (l.R - 1) && proj.vertices.size() == mesh.vertices.size() &&
           proj.facing.size() == mesh.faces.size();
}

}  // namespace

bool ComputePoleMarks(const TileMesh& mesh, const MeshProjection& proj, const GlobeTransform& top, bool stereographic,
                      PoleMarks& out)
{
    if (!GridMesh(mesh, proj))
        return false;
    const TileLayout& l = mesh.layout;
    // These two faces have a pole as corner 0: the first face of the north, and the first face in
    // the last row of the first southern sector. With S = 4, C = 3 and R = 3 the second is (2 x 4
    // + 1) x 2 = 18.
    const size_t faces[2] = {0, size_t((l.R - 1) * l.S + l.R - 2) * size_t(l.C - 1)};
    const ProjectedVertex* pole[2];
    for (int k = 0; k < 2; ++k) {
        const MeshFace& f = mesh.faces[faces[k]];
        pole[k] = &proj.vertices[f.index[0]];
        int32_t n[3];
        RotateByTop(top, f.normal, n);
        // The dot product of the pole's camera position and its rotated normal: 0 or more means
        // the surface is edge-on or looks away from the viewer. Positions drop 10 of their
        // fraction bits first, which keeps the sums small.
        const int64_t facing = int64_t(pole[k]->X >> 10) * n[0] + int64_t(pole[k]->Y >> 10) * n[1] +
                               int64_t(pole[k]->Z >> 10) * n[2];
        out.turnedAway[k] = facing >= 0;
    }
    const double dx = double(pole[0]->X) - pole[1]->X, dy = double(pole[0]->Y) - pole[1]->Y,
                 dz = double(pole[0]->Z) - pole[1]->Z;
    const double all = dx * dx + dy * dy + dz * dz;
    // The mark shortens as the axis tips towards the viewer: 20 pixels when the axis lies across
    // the view, 0 when it points along it. A difference of (3, 0, 4) gives 20 x 3 / 5 = 12.
    const double L = all > 0.0 ? 20.0 * std::sqrt((dx * dx + dy * dy) / all) : 0.0;
    double a = dx, b = dy;
    if (stereographic) {
        a = double(pole[0]->sx) - pole[1]->sx;
        // South minus north, the reverse of the line above, because sy counts upwards and the end
        // point below subtracts this term.
        b = double(pole[1]->sy) - pole[0]->sy;
    }
    const double norm = std::sqrt(a * a + b * b);
    for (int k = 0; k < 2; ++k) {
        const int sign = k == 0 ? 1 : -1;
        const int sx = pole[k]->sx, sy = pole[k]->sy;
        int ex = sx, ey = sy;
        // Rounds the offset half away from zero, and the south mark takes the opposite sign so
        // both point outwards. With L = 20, a = 3 and b = -4 the north mark ends 12 columns right
        // and 16 rows up.
        if (a != 0.0 && norm > 0.0)
            ex = sx + sign * int(std::trunc((a > 0 ? 1 : -1) * (L * std::fabs(a) / norm + 0.5)));
        if (b != 0.0 && norm > 0.0)
            ey = sy - sign * int(std::trunc((b > 0 ? 1 : -1) * (L * std::fabs(b) / norm + 0.5)));
        out.line[k][0] = sx, out.line[k][1] = sy, out.line[k][2] = ex, out.line[k][3] = ey;
    }
    return true;
}

void DrawPoleMarks(const PoleMarks& marks, bool before, GlobeLines& lines)
{
    for (int k = 0; k < 2; ++k)
        if (marks.turnedAway[k] == before)
            lines.LineClipped(marks.line[k][0], marks.line[k][1], marks.line[k][2], marks.line[k][3],
                              lines.From565(marks.colour565[k]));
}

void DrawGlobeGuides(const TileMesh& mesh, const MeshProjection& proj, const GlobeTransform& top,
                     const GlobeGuideOptions& o, GlobeLines& lines, GridCrossings* crossings)
{
    if (!GridMesh(mesh, proj) || !lines.Format())
        return;
    const TileLayout& l = mesh.layout;
    auto cornersOf = [&](const MeshFace& f, int32_t c[4][2]) {
        for (int k = 0; k < 4; ++k) {
            const ProjectedVertex& v = proj.vertices[f.index[k]];
            c[k][0] = v.sx;
            c[k][1] = v.sy;
        }
    };
    if (o.grid && o.lonStep > 0.0 && o.latStep > 0.0) {
        // The meridian array takes about 80 KB, so the object is kept per thread rather than on
        // the stack. Prepare and the three assignments after it renew what the last call left.
        thread_local GlobeGrid grid;
        grid.Prepare(l, o.lonStep, o.latStep, o.numbers);
        grid.crossings = crossings;
        grid.clipWidth = lines.Width();
        grid.clipHeight = lines.Height();
        const uint16_t colour = lines.From565(o.gridColour565);
        // Going through the filled faces keeps the grid off hidden ones. Crossings are appended;
        // the list is not emptied here.
        for (size_t i = 0; i < proj.drawnFaces.size(); ++i) {
            const int face = proj.drawnFaces[i];
            const MeshFace& f = mesh.faces[size_t(face)];
            if (f.count != 4)
                continue;
            int32_t c[4][2];
            cornersOf(f, c);
            grid.DrawFaceGrid(face, c, i < proj.drawnClipped.size() && proj.drawnClipped[i], lines, colour);
        }
    }
    uint16_t red, green;
    if (GuideLineColours(lines.Format(), red, green)) {
        const int K = l.C - 1, F = l.S * K * (l.R - 1);
        auto edge = [&](int face, int a, int b, uint16_t colour) {
            // Faces turned away are skipped, so the guide lines do not show through the globe.
            if (face < 0 || size_t(face) >= mesh.faces.size() || !proj.facing[size_t(face)])
                return;
            const MeshFace& f = mesh.faces[size_t(face)];
            const ProjectedVertex& p = proj.vertices[f.index[a]];
            const ProjectedVertex& q = proj.vertices[f.index[b]];
            lines.LineClipped(p.sx, p.sy, q.sx, q.sy, colour);
        };
        // Follows the east edges of the last longitude column, which lie at 2 pi. Corners 0 and 1
        // are SE and NE in the south, 2 and 3 are SE and NE in the north. With S = 4, C = 3 and R
        // = 3 the faces are 31 and 29, then 15 and 13.
        if (o.zeroMeridian) {
            for (int r = 0; r < l.R - 1; ++r)
                edge(2 * F - 1 - r * K, 0, 1, green);
            for (int r = 0; r < l.R - 1; ++r)
                edge(F - 1 - r * K, 2, 3, green);
        }
        // Uses the south edges (SW to SE) of the last northern row.
        if (o.equator)
            for (int t = 0; t < l.S; ++t)
                for (int c = 0; c < K; ++c)
                    edge(t * K * (l.R - 1) + (l.R - 2) * K + c, 1, 2, red);
    }
    if (o.poles) {
        PoleMarks marks;
        if (ComputePoleMarks(mesh, proj, top, o.stereographic, marks))
            DrawPoleMarks(marks, false, lines);
    }
}

void DrawPoleStubs(const PoleMarks& marks, double discRadius, int cx, int cy, PoleStubs& stubs, GlobeLines& lines)
{
    const double R = discRadius + 1;
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 4; ++i)
            stubs.line[k][i] = marks.line[k][i];
        stubs.colour[k] = lines.From565(marks.colour565[k]);
        stubs.handled[k] = false;
        if (!marks.turnedAway[k])
            continue;  // over the model, later
        // Set before the tests below, so a mark wholly behind the disc is not drawn later over the
        // model.
        stubs.handled[k] = true;
        int32_t* l = stubs.line[k];
        double d2[2];
        for (int e = 0; e < 2; ++e) {
            const double dx = l[2 * e] - cx, dy = l[2 * e + 1] - cy;
            d2[e] = dx * dx + dy * dy;
        }
        if (d2[0] <= R * R && d2[1] <= R * R)
            continue;  // wholly behind the disc
        for (int e = 0; e < 2; ++e)
            if (d2[e] <= R * R && d2[e] > 0.0) {
                // The end behind the disc moves out onto its rim.
                const double f = std::sqrt(R * R / d2[e]);
                // Moves the end along its ray from the centre: with R = 10 and an offset of (3, 4)
                // the factor is 2 and the new offset (6, 8). An end exactly on the centre has no
                // direction and stays put.
                l[2 * e] = cx + int32_t(std::floor((l[2 * e] - cx) * f + 0.5));
                l[2 * e + 1] = cy + int32_t(std::floor((l[2 * e + 1] - cy) * f + 0.5));
            }
        lines.LineClipped(l[0], l[1], l[2], l[3], stubs.colour[k]);
    }
}

void DrawDeferredPoleStubs(const PoleStubs& stubs, GlobeLines& lines)
{
    // Needs the stubs as DrawPoleStubs filled them, and lines bound to a raster of the same
    // format, because the colours are already converted.
    for (int k = 0; k < 2; ++k)
        if (!stubs.handled[k])
            lines.LineClipped(stubs.line[k][0], stubs.line[k][1], stubs.line[k][2], stubs.line[k][3], stubs.colour[k]);
}

/*
 * Places constellation pictures on the sky and turns their drawings into outline figures. The art
 * list yields one entry per picture; its three anchor stars and the picture's pixel size give
 * ArtCorners the sky positions of the four corners. The pixels go through ReadGreyPng, which also
 * supplies that size, optionally through ShrinkGrey, and into TracePictureOutline, whose points
 * are fractions of the picture and so do not depend on the size traced.
 * WriteConstellationPictureFigures joins both paths: PicturePointOnSky carries each outline point
 * onto the sky between the corners. Nothing is shared between calls; failures to read or place a
 * picture are thrown as std::runtime_error.
 */
#include "tools/lib/constellation_art.h"
#include "framework/constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <png.h>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double kDeg = kDegToRad;

struct V3 {
    double x, y, z;
};

// Unit vector of a star's stored direction. The components become doubles before they are
// multiplied, and dividing by the length removes whatever scale they were stored in. The stored
// vector must not be zero.
V3 Direction(const PatternEnd& e)
{
    const double l = std::sqrt(double(e.dir.x) * e.dir.x + double(e.dir.y) * e.dir.y + double(e.dir.z) * e.dir.z);
    return {e.dir.x / l, e.dir.y / l, e.dir.z / l};
}

}  // namespace

std::vector<ConstellationArt> ReadArtSource(const std::string& fabFile)
{
    std::ifstream in(fabFile);
    if (!in)
        throw std::runtime_error("cannot read " + fabFile);
    std::vector<ConstellationArt> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        // Words are split at white space, so a picture's file name cannot contain a space. The
        // order is abbreviation, file, then x, y and Hipparcos number three times; anything after
        // the third anchor is ignored.
        std::string abbreviation;
        // The failed read covers blank lines, and it must be tested first: abbreviation[0] is only
        // looked at once a word exists.
        if (!(words >> abbreviation) || abbreviation[0] == '#')
            continue;
        ConstellationArt art;
        art.constellation = ConstellationFromAbbreviation(abbreviation.c_str());
        if (art.constellation < 0)
            throw std::runtime_error("art: unknown constellation " + abbreviation);
        if (!(words >> art.file))
            throw std::runtime_error("art: no picture for " + abbreviation);
        for (ArtAnchor& a : art.anchors)
            if (!(words >> a.x >> a.y >> a.hip))
                throw std::runtime_error("art: fewer than three anchors for " + abbreviation);
        out.push_back(art);
    }
    return out;
}

void ArtCorners(const ConstellationArt& art, int width, int height, const HipparcosPlaces& stars, double corners[4][2])
{
    V3 d[3];
    V3 c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const auto it = stars.find(art.anchors[k].hip);
        if (it == stars.end())
            throw std::runtime_error("art: anchor HIP " + std::to_string(art.anchors[k].hip) + " of " + art.file +
                                     " is not in the star files");
        d[k] = Direction(it->second);
        // The sum of the three unit vectors, normalised below, is the tangent point. Averaging
        // vectors instead of right ascensions keeps anchors on both sides of 0h together.
        c = {c.x + d[k].x, c.y + d[k].y, c.z + d[k].z};
    }
    const double cl = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    c = {c.x / cl, c.y / cl, c.z / cl};
    // Tangent plane at c: east e and north n.
    V3 e{-c.y, c.x, 0};
    double el = std::sqrt(e.x * e.x + e.y * e.y);
    // At a pole every direction is south or north and east is undefined, so the x axis stands in.
    // Without this the division below would be by nearly zero.
    if (el < 1e-9)
        e = {1, 0, 0}, el = 1;
    e = {e.x / el, e.y / el, 0};
    // The cross product c x e. Both are unit vectors at right angles, so n has unit length without
    // normalising.
    const V3 n{c.y * e.z - c.z * e.y, c.z * e.x - c.x * e.z, c.x * e.y - c.y * e.x};
    double xi[3], eta[3];
    for (int k = 0; k < 3; ++k) {
        // Gnomonic projection: dividing by the component along c stretches the star's vector until
        // it meets the plane that touches the sphere at c.
        const double w = d[k].x * c.x + d[k].y * c.y + d[k].z * c.z;
        xi[k] = (d[k].x * e.x + d[k].y * e.y + d[k].z * e.z) / w;
        eta[k] = (d[k].x * n.x + d[k].y * n.y + d[k].z * n.z) / w;
    }
    // Affine map pixel -> plane: xi = a0 + a1 x + a2 y, eta = b0 + b1 x + b2 y.
    const double x1 = art.anchors[1].x - art.anchors[0].x, y1 = art.anchors[1].y - art.anchors[0].y;
    const double x2 = art.anchors[2].x - art.anchors[0].x, y2 = art.anchors[2].y - art.anchors[0].y;
    // Twice the signed area of the anchor triangle in square pixels. Near zero the two pixel
    // differences are parallel and the affine map has no unique solution.
    const double det = x1 * y2 - x2 * y1;
    if (std::fabs(det) < 1e-6)
        throw std::runtime_error("art: the anchors of " + art.file + " lie on one line");
    // Cramer's rule on the differences from anchor 0. With anchors at (0,0), (100,0) and (0,50),
    // det is 5000 and a1 becomes (xi[1] - xi[0]) * 50 / 5000, the change of xi per pixel to the
    // right.
    const double a1 = ((xi[1] - xi[0]) * y2 - (xi[2] - xi[0]) * y1) / det;
    const double a2 = ((xi[2] - xi[0]) * x1 - (xi[1] - xi[0]) * x2) / det;
    const double b1 = ((eta[1] - eta[0]) * y2 - (eta[2] - eta[0]) * y1) / det;
    const double b2 = ((eta[2] - eta[0]) * x1 - (eta[1] - eta[0]) * x2) / det;
    const double px[4] = {0, double(width), double(width), 0}, py[4] = {0, 0, double(height), double(height)};
    for (int k = 0; k < 4; ++k) {
        // The map is applied relative to anchor 0, so xi[0] and eta[0] serve as its constant terms
        // and anchor 0 lands exactly on its star.
        const double dx = px[k] - art.anchors[0].x, dy = py[k] - art.anchors[0].y;
        const double X = xi[0] + a1 * dx + a2 * dy, Y = eta[0] + b1 * dx + b2 * dy;
        // Back from the plane to space. The point lies off the unit sphere, so the declination
        // needs the division by l; atan2 uses only the ratio and does not.
        V3 p{c.x + X * e.x + Y * n.x, c.y + X * e.y + Y * n.y, c.z + X * e.z + Y * n.z};
        const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        double ra = std::atan2(p.y, p.x) / kDeg;
        if (ra < 0)
            ra += 360;
        corners[k][0] = ra;
        corners[k][1] = std::asin(p.z / l) / kDeg;
    }
}

std::vector<uint8_t> ReadGreyPng(const std::string& path, int& width, int& height)
{
    png_image image;
    // libpng's simplified reader requires a zeroed structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read the picture " + path);
    // Two bytes per pixel, grey then alpha, whatever the PNG itself holds. libpng converts, so the
    // loop below has a single layout to handle.
    image.format = PNG_FORMAT_GA;
    std::vector<uint8_t> ga(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, ga.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode the picture " + path);
    }
    width = int(image.width);
    height = int(image.height);
    std::vector<uint8_t> grey(size_t(width) * size_t(height));
    // Weighting by alpha puts the picture on black: grey 200 at alpha 128 gives 200 * 128 / 255 =
    // 100, and a fully transparent pixel becomes 0, which the outline tracer does not count as
    // drawn.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(ga[2 * i] * ga[2 * i + 1] / 255);
    return grey;
}

std::vector<uint8_t> ShrinkGrey(std::vector<uint8_t> grey, int& width, int& height, int limit)
{
    // Both sides are halved together to keep the proportions; 1000 x 701 with a limit of 512
    // becomes 500 x 350, the odd last row being dropped. It stops once a side is down to one
    // pixel, even if the other still exceeds the limit. The caller's width and height are updated
    // to match the returned pixels.
    while ((width > limit || height > limit) && width >= 2 && height >= 2) {
        const int w = width / 2, h = height / 2;
        std::vector<uint8_t> out(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(2 * y) * size_t(width) + size_t(2 * x);
                // Adding 2 before dividing by 4 rounds to nearest: a sum of 10 gives 3, not 2.
                out[size_t(y) * size_t(w) + size_t(x)] =
                    uint8_t((grey[i] + grey[i + 1] + grey[i + size_t(width)] + grey[i + size_t(width) + 1] + 2) / 4);
            }
        grey = std::move(out);
        width = w;
        height = h;
    }
    return grey;
}

namespace {

struct Cell {
    int x, y;
};

// Douglas-Peucker on an open chain, keeping its ends.
void Simplify(const std::vector<std::array<double, 2>>& in, size_t a, size_t b, double tolerance,
              std::vector<bool>& keep)
{
    // Neighbouring points have nothing between them, which ends the recursion.
    if (b <= a + 1)
        return;
    const double dx = in[b][0] - in[a][0], dy = in[b][1] - in[a][1];
    const double length = std::hypot(dx, dy);
    double worst = -1;
    size_t at = a;
    for (size_t i = a + 1; i < b; ++i) {
        const double ex = in[i][0] - in[a][0], ey = in[i][1] - in[a][1];
        // The cross product over the chord's length is the distance from the chord's line. If both
        // ends coincide there is no line, and the distance to that point is used.
        const double d = length > 0 ? std::fabs(ex * dy - ey * dx) / length : std::hypot(ex, ey);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst <= tolerance)
        return;
    // The farthest point stays and becomes the shared end of two shorter chains, each tested
    // against its own chord.
    keep[at] = true;
    Simplify(in, a, at, tolerance, keep);
    Simplify(in, at, b, tolerance, keep);
}

}  // namespace

std::vector<std::array<double, 2>> TracePictureOutline(const std::vector<uint8_t>& grey, int width, int height)
{
    if (width <= 0 || height <= 0 || grey.size() < size_t(width) * size_t(height))
        return {};
    // The strokes on a coarse grid: a cell is drawn when any of its pixels is.
    const int block = std::max(1, (std::max(width, height) + kOutlineGrid - 1) / kOutlineGrid);
    // One cell more than the closing distance, so that even after growing, the outermost ring of
    // cells stays empty. The flood fill and the unchecked neighbour reads below depend on that
    // ring.
    const int pad = kOutlineClosing + 1;
    const int gw = (width + block - 1) / block + 2 * pad, gh = (height + block - 1) / block + 2 * pad;
    std::vector<uint8_t> drawn(size_t(gw) * gh, 0);
    auto at = [&](std::vector<uint8_t>& m, int x, int y) -> uint8_t& { return m[size_t(y) * gw + x]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[size_t(y) * width + x] > kOutlineThreshold)
                at(drawn, x / block + pad, y / block + pad) = 1;
    // Close the gaps between strokes: grow by the closing distance, then shrink back.
    auto grow = [&](const std::vector<uint8_t>& in, uint8_t value) {
        std::vector<uint8_t> out = in;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x)
                for (int dy = -kOutlineClosing; dy <= kOutlineClosing && out[size_t(y) * gw + x] != value; ++dy)
                    for (int dx = -kOutlineClosing; dx <= kOutlineClosing; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < gw && ny < gh && in[size_t(ny) * gw + nx] == value) {
                            out[size_t(y) * gw + x] = value;
                            break;
                        }
                    }
        return out;
    };
    // Growing the zeros is the shrinking step. Gaps that the first pass filled completely stay
    // filled, while outer edges return to about where they were.
    std::vector<uint8_t> mask = grow(grow(drawn, 1), 0);
    // Fill what the outside cannot reach (the border is outside: the padding).
    std::vector<uint8_t> outside(mask.size(), 0);
    // Cell (0, 0) is padding and so certainly empty, and the padding ring connects all sides, so
    // one starting cell is enough.
    std::vector<Cell> stack{{0, 0}};
    outside[0] = 1;
    while (!stack.empty()) {
        const Cell c = stack.back();
        stack.pop_back();
        for (const Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
            const int nx = c.x + d.x, ny = c.y + d.y;
            if (nx < 0 || ny < 0 || nx >= gw || ny >= gh || at(outside, nx, ny) || at(mask, nx, ny))
                continue;
            at(outside, nx, ny) = 1;
            stack.push_back({nx, ny});
        }
    }
    // The largest 4-connected piece of what is not outside.
    std::vector<int> piece(mask.size(), 0);
    int best = 0, bestSize = 0, pieces = 0;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            // Everything not outside counts, strokes and enclosed gaps alike, which is what fills
            // the drawing.
            if (at(outside, x, y) || piece[size_t(y) * gw + x])
                continue;
            const int id = ++pieces;
            int size = 0;
            stack = {{x, y}};
            piece[size_t(y) * gw + x] = id;
            while (!stack.empty()) {
                const Cell c = stack.back();
                stack.pop_back();
                ++size;
                for (const Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
                    const int nx = c.x + d.x, ny = c.y + d.y;
                    // No range check is needed: the border ring is outside, so a cell of a piece
                    // always has four neighbours within the grid.
                    if (at(outside, nx, ny) || piece[size_t(ny) * gw + nx])
                        continue;
                    piece[size_t(ny) * gw + nx] = id;
                    stack.push_back({nx, ny});
                }
            }
            // On equal sizes the piece found first, in row order, wins.
            if (size > bestSize) {
                bestSize = size;
                best = id;
            }
        }
    if (!best)
        return {};
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < gw && y < gh && piece[size_t(y) * gw + x] == best; };
    // Follow its edge along the cell borders, the piece on the right: start at the top
    // edge of its first cell, going right. At each corner turn right when the cell
    // ahead-right is outside, left when both cells ahead are inside, else go straight.
    int sx = 0, sy = 0;
    // The first cell in row order has no cell of the piece above it or to its left, so its top
    // edge is certain to belong to the outer edge.
    for (int i = 0; i < gw * gh; ++i)
        if (piece[size_t(i)] == best) {
            sx = i % gw;
            sy = i / gw;
            break;
        }
    const int dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // right, down, left, up (y down)
    int x = sx, y = sy, dir = 0;
    std::vector<std::array<double, 2>> loop;
    // Each cell has four sides, so a closed walk cannot be longer than this; the limit ends the
    // loop even if the start is never met again.
    const size_t limit = size_t(4) * gw * gh + 4;
    do {
        loop.push_back({double(x), double(y)});
        x += dirs[dir][0];
        y += dirs[dir][1];
        // Cells around the corner (x, y) seen along dir: ahead-left and ahead-right.
        auto cellAhead = [&](int d, bool right) {
            // The cell whose top-left corner is (x, y) lies down-right of the corner.
            const int ax = dirs[d][0], ay = dirs[d][1];
            const int rx = -ay, ry = ax;  // right of d (y down)
            // The sums are 0 or -2, so the halving is exact. Heading right from corner (x, y), the
            // right cell is (x, y) and the left one (x, y - 1).
            const int cx = x + (ax + (right ? rx : -rx) - 1) / 2, cy = y + (ay + (right ? ry : -ry) - 1) / 2;
            return inside(cx, cy);
        };
        if (!cellAhead(dir, true))
            dir = (dir + 1) % 4;  // the piece ends ahead: round its corner
        else if (cellAhead(dir, false))
            dir = (dir + 3) % 4;  // the piece continues ahead on the left too
    } while ((x != sx || y != sy || dir != 0) && loop.size() < limit);
    if (loop.size() < 4 || loop.size() >= limit)
        return {};
    // Thin the loop: split it at its farthest point from the start and simplify both halves,
    // widening the tolerance until few enough points remain.
    size_t far = 0;
    double farDistance = -1;
    for (size_t i = 0; i < loop.size(); ++i) {
        const double d = std::hypot(loop[i][0] - loop[0][0], loop[i][1] - loop[0][1]);
        if (d > farDistance) {
            farDistance = d;
            far = i;
        }
    }
    // Repeating the start closes the loop. Its ends now coincide, so it needs the split at far to
    // give both simplifications a real chord.
    loop.push_back(loop[0]);
    std::vector<std::array<double, 2>> out;
    // Tolerances are in grid cells: 0.75, 1.125, 1.6875 and so on. The loop ends because a large
    // enough tolerance leaves just the start, the far point and the repeated start.
    for (double tolerance = 0.75;; tolerance *= 1.5) {
        std::vector<bool> keep(loop.size(), false);
        keep[0] = keep[far] = keep.back() = true;
        Simplify(loop, 0, far, tolerance, keep);
        Simplify(loop, far, loop.size() - 1, tolerance, keep);
        out.clear();
        for (size_t i = 0; i < loop.size(); ++i)
            if (keep[i])
                out.push_back({double(loop[i][0] - pad) * block / width, double(loop[i][1] - pad) * block / height});
        if (out.size() <= size_t(kOutlinePoints))
            break;
    }
    // The last cell may reach past the picture: 86 cells of 6 pixels end at 516 of 512, a fraction
    // of 1.008.
    for (auto& p : out) {
        p[0] = std::clamp(p[0], 0.0, 1.0);
        p[1] = std::clamp(p[1], 0.0, 1.0);
    }
    return out;
}

SkyPointDeg PicturePointOnSky(const double corners[4][2], double u, double v)
{
    const double k = kPi / 180;
    // Bilinear weights in the order of the corners; they add up to 1, and (0, 0) gives the first
    // corner alone.
    double w[4] = {(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v};
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < 4; ++i) {
        const double ra = corners[i][0] * k, dec = corners[i][1] * k;
        // Mixing unit vectors rather than angles avoids the jump at 0h: halfway between 359 and 1
        // degrees comes out at 0, not 180.
        x += w[i] * std::cos(dec) * std::cos(ra);
        y += w[i] * std::cos(dec) * std::sin(ra);
        z += w[i] * std::sin(dec);
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    // Corners that cancel out leave no direction, so the first corner is returned. The negated
    // test also catches a length that is not a number.
    if (!(length > 1e-12))
        return {corners[0][0], corners[0][1]};
    double ra = std::atan2(y, x) / k;
    if (ra < 0)
        ra += 360;
    return {ra, std::asin(std::clamp(z / length, -1.0, 1.0)) / k};
}

std::vector<uint8_t> WriteConstellationPictureFigures(const std::vector<ConstellationPictureFigure>& pictures)
{
    std::vector<ConstellationFigureSource> figures;
    for (const ConstellationPictureFigure& picture : pictures) {
        ConstellationFigureSource f;
        f.id = picture.constellation;
        for (int k = 0; k < 4; ++k) {
            f.corners[k][0] = picture.corners[size_t(2 * k)];
            f.corners[k][1] = picture.corners[size_t(2 * k + 1)];
        }
        FigureItemSource shape;
        shape.flags = 0;
        // A closed outline of three points runs to the far point and back and encloses nothing. A
        // drawing of one grid cell ends up so, as its other corners lie 0.71 cells from the
        // diagonal, within the first tolerance.
        if (picture.outline.size() >= 4) {
            shape.flags = kShapeOutlined;
            const SkyPointDeg centre = PicturePointOnSky(f.corners, 0.5, 0.5);
            shape.reference[0] = centre.ra;
            shape.reference[1] = centre.dec;
            SkyPointDeg last = PicturePointOnSky(f.corners, picture.outline[0][0], picture.outline[0][1]);
            // Each patch starts where the previous one ended, so n points give n - 1 patches, and
            // the repeated first point closes the shape. Only the end points 0 and 3 are set here.
            for (size_t i = 1; i < picture.outline.size(); ++i) {
                const SkyPointDeg next = PicturePointOnSky(f.corners, picture.outline[i][0], picture.outline[i][1]);
                FigurePatchSource p;
                p.point[0][0] = last.ra;
                p.point[0][1] = last.dec;
                p.point[3][0] = next.ra;
                p.point[3][1] = next.dec;
                shape.patches.push_back(p);
                last = next;
            }
        }
        // Added even without an outline, so each figure has exactly one child.
        f.children.push_back(shape);
        figures.push_back(f);
    }
    return WriteConstellationFigureFile(figures);
}

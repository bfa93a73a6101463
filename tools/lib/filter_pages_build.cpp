/*
 * Builds the data and pictures behind a filter box's pages: a sorted asteroid name index,
 * constellation pictures, button and symbol strips, and two colour scales. Each public function
 * works from its arguments and constant tables alone and keeps nothing between calls. The
 * constellation picture projects unit vectors through a plane fitted around their centre and draws
 * them in RGB. The strips are palette pictures painted cell by cell from glyph tables or simple
 * shapes, so their cell positions have to agree with the layouts given in the header. The two
 * scales compute each pixel's colour directly.
 */
#include "tools/lib/filter_pages_build.h"
#include "sky/smallbody_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace filterpages_build {

// Stops at the first NUL or after size bytes, so a fixed-width field without a terminator can be
// passed. The cast to unsigned char is needed because toupper is undefined for negative values,
// which bytes above 127 become where char is signed.
std::string SearchKey(const char* name, size_t size)
{
    std::string k;
    for (size_t i = 0; i < size && name[i]; ++i) {
        if (name[i] == '"')
            continue;
        k += char(std::toupper(static_cast<unsigned char>(name[i])));
    }
    return k;
}

// Reads every record, drops the nameless ones and writes the rest ordered by search key. On
// failure it returns false with index empty; why may be null.
bool AsteroidNameIndex(const std::vector<uint8_t>& names, std::vector<uint8_t>& index, std::string* why)
{
    index.clear();
    if (names.size() % kAsteroidNameRecordSize != 0) {
        if (why)
            *why = "AST_ND.DAT is not a whole number of records";
        return false;
    }
    const size_t count = names.size() / kAsteroidNameRecordSize;
    // The position is stored as int16_t further down, so the count is limited before any row is
    // made.
    if (count > kSmallBodyMaxRecords) {
        if (why)
            *why = "AST_ND.DAT holds more records than a 16-bit index reaches";
        return false;
    }
    // The key serves the sort only; the name and number are what reach the output.
    struct Row {
        std::string key;
        char name[18];
        int16_t number;
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < count; ++i) {
        AsteroidNameRecord r;
        std::memcpy(&r, names.data() + i * kAsteroidNameRecordSize, sizeof r);
        // Value initialisation zeroes the name, and the copy below takes at most 17 of its 18
        // bytes, so a terminator is left and no stray bytes reach the index.
        Row row{};
        const size_t n = strnlen(r.name, sizeof r.name);
        // An empty name gets no row, but i still counts the record, so the stored numbers remain
        // positions in the source file.
        if (n == 0)
            continue;
        std::memcpy(row.name, r.name, std::min(n, sizeof row.name - 1));
        row.key = SearchKey(row.name, sizeof row.name);
        row.number = int16_t(i);
        rows.push_back(row);
    }
    // A stable sort keeps names with equal keys in catalogue order, so the same input gives the
    // same index.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    index.reserve(rows.size() * kAsteroidIndexRecord);
    for (const Row& r : rows) {
        // High byte first, whatever the host's byte order: record 258 is written as 1, 2. With the
        // 18 name bytes this makes the 20 of kAsteroidIndexRecord.
        index.push_back(uint8_t(uint16_t(r.number) >> 8));
        index.push_back(uint8_t(r.number & 0xFF));
        index.insert(index.end(), r.name, r.name + sizeof r.name);
    }
    return true;
}

namespace {

struct V3 {
    double x, y, z;
};
// Scales signed 16-bit components so that 32767 becomes 1.0. Rounding leaves the length only close
// to 1.
V3 FromFixed(const FixedVector3& f) { return {f.x / 32767.0, f.y / 32767.0, f.z / 32767.0}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector has no direction and gives +z, which avoids a division by zero.
V3 Unit(const V3& a)
{
    const double n = std::sqrt(Dot(a, a));
    return n > 0 ? V3{a.x / n, a.y / n, a.z / n} : V3{0, 0, 1};
}

// Stereographic projection around a centre, east to the left.
struct Plane {
    // c points at the centre of the view, e to its east and n to its north; the three are
    // perpendicular unit vectors.
    V3 c, e, n;
    explicit Plane(const V3& centre) : c(Unit(centre))
    {
        V3 pole{0, 0, 1};
        // Within about 2.6 degrees of either pole the cross product with the z axis is too short
        // to give a steady east, so the x axis stands in for it.
        if (std::fabs(Dot(c, pole)) > 0.999)
            pole = {1, 0, 0};
        e = Unit(Cross(pole, c));
        // The cross product of two perpendicular unit vectors is itself of unit length, so n needs
        // no Unit call.
        n = Cross(c, e);
    }
    // At the centre k is 1; 90 degrees away it is 2, which puts the point 2 units out. x is
    // negated to bring east to the left, and y grows to the north, so the caller must flip it for
    // pixel rows.
    void Project(const V3& p, double& x, double& y) const
    {
        // The point opposite the centre would divide by zero; the lower limit keeps the result
        // finite.
        const double k = 2 / std::max(1 + Dot(p, c), 1e-6);
        x = -k * Dot(p, e);
        y = k * Dot(p, n);
    }
};

// Draws on a picture it only refers to, so the picture must outlive it. Line and Dot write through
// Put, which drops pixels outside the picture, so their coordinates may lie beyond the edges.
struct Canvas {
    solar_pictures::Rgb& pic;
    void Put(int x, int y, const uint8_t rgb[3])
    {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height)
            return;
        std::memcpy(&pic.pixels[(size_t(y) * pic.width + x) * 3], rgb, 3);
    }
    void Line(double x0, double y0, double x1, double y1, const uint8_t rgb[3])
    {
        // One step more than the longer axis needs, so neighbouring samples are less than a pixel
        // apart and leave no gaps. A line of no length still gets one step, which keeps the
        // division below valid.
        const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = double(s) / steps;
            Put(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), rgb);
        }
    }
    // Marks a plus of five pixels: the corners of the 3 x 3 block are skipped.
    void Dot(double x, double y, const uint8_t rgb[3])
    {
        const int cx = int(std::lround(x)), cy = int(std::lround(y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx == 0 || dy == 0)
                    Put(cx + dx, cy + dy, rgb);
    }
};

}  // namespace

// Paints the background, finds the centre and extent of the boundary points, then draws boundary
// and figure with that one fit. A number out of range or an empty boundary gives the background
// alone.
solar_pictures::Rgb ConstellationPicture(int c, const ConstellationIndex88& boundaryIndex,
                                         const std::vector<BoundaryRecord>& boundaries,
                                         const ConstellationIndex88& patternIndex,
                                         const std::vector<PatternRecord>& patterns, int width, int height)
{
    solar_pictures::Rgb pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pic.pixels[(size_t(y) * width + x) * 3];
            // The gradient brightens downwards: at height 100 the top row is (8, 12, 40) and the
            // bottom row (17, 25, 69).
            p[0] = uint8_t(8 + 10 * y / height);
            p[1] = uint8_t(12 + 14 * y / height);
            p[2] = uint8_t(40 + 30 * y / height);
        }
    if (c < 0 || c >= kConstellationTotal)
        return pic;
    const ConstellationIndexEntry b = boundaryIndex.entry[c], f = patternIndex.entry[c];
    // A negative count is taken as zero and the end is cut to the table's size, so the loops don't
    // run past the records.
    const size_t bFirst = b.first, bEnd = std::min(boundaries.size(), size_t(b.first) + size_t(std::max<int>(b.count, 0)));
    const size_t fFirst = f.first, fEnd = std::min(patterns.size(), size_t(f.first) + size_t(std::max<int>(f.count, 0)));
    // The sum of the boundary directions points to the middle of the constellation; its length
    // does not matter because Plane normalises it.
    V3 sum{0, 0, 0};
    for (size_t i = bFirst; i < bEnd; ++i) {
        const V3 v = FromFixed(boundaries[i].dir);
        sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z};
    }
    if (bFirst >= bEnd)
        return pic;
    // Octans surrounds the south pole: its boundary points sum to nearly nothing.
    const Plane plane(Dot(sum, sum) > 1e-6 ? sum : V3{0, 0, c == int(ConstellationIndex::Octans) ? -1.0 : 1.0});
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // Projected boundary points, kept for the drawing pass; record i is at bp[i - bFirst].
    std::vector<std::pair<double, double>> bp;
    for (size_t i = bFirst; i < bEnd; ++i) {
        double x, y;
        plane.Project(FromFixed(boundaries[i].dir), x, y);
        bp.emplace_back(x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double margin = 6;
    // The smaller of the two scales serves both axes, so the shape is not stretched. The lower
    // limit on each extent avoids a division by zero when the points share a coordinate.
    const double scale = std::min((width - 2 * margin) / std::max(maxX - minX, 1e-6),
                                  (height - 2 * margin) / std::max(maxY - minY, 1e-6));
    // Puts the middle of the extent at the middle of the picture. With width 100, x from -0.2 to
    // 0.6 and width as the tighter fit, scale is 88 / 0.8 = 110 and ox is 28, so the ends fall at
    // 6 and 94, just on the margins. The sign differs for oy because pixel rows count downwards.
    const double ox = width / 2.0 - scale * (minX + maxX) / 2, oy = height / 2.0 + scale * (minY + maxY) / 2;
    auto toPixel = [&](double x, double y, double& px, double& py) {
        px = ox + scale * x;
        py = oy - scale * y;
    };
    Canvas canvas{pic};
    static const uint8_t kBoundary[3] = {110, 70, 150}, kFigure[3] = {250, 220, 140}, kStar[3] = {255, 255, 255};
    for (size_t i = bFirst + 1; i < bEnd; ++i) {
        // Consecutive points are joined only within one line value; a change starts a new stroke,
        // and joining across it would draw a false edge.
        if (boundaries[i].line != boundaries[i - 1].line)
            continue;
        double x0, y0, x1, y1;
        toPixel(bp[i - 1 - bFirst].first, bp[i - 1 - bFirst].second, x0, y0);
        toPixel(bp[i - bFirst].first, bp[i - bFirst].second, x1, y1);
        canvas.Line(x0, y0, x1, y1, kBoundary);
    }
    // Figure lines come after the boundary and so cover it. They had no part in the fit, so
    // whatever falls outside the picture is clipped by Put.
    for (size_t i = fFirst; i < fEnd; ++i) {
        double p[2][2];
        for (int k = 0; k < 2; ++k) {
            double x, y;
            plane.Project(FromFixed(patterns[i].end[k].dir), x, y);
            toPixel(x, y, p[k][0], p[k][1]);
        }
        canvas.Line(p[0][0], p[0][1], p[1][0], p[1][1], kFigure);
        canvas.Dot(p[0][0], p[0][1], kStar);
        canvas.Dot(p[1][0], p[1][1], kStar);
    }
    return pic;
}

namespace {

// 9 x 9 glyph patterns, '#' set.
using Glyph = const char* [9];
const Glyph kAsteroid = {"...###...", "..#####..", ".######..", "#######..", "########.",
                         ".#######.", "..######.", "..####...", "...##...."};
const Glyph kComet = {".......##", "......###", ".....###.", "..#####..", ".#####...",
                      "######...", "#####....", ".###.....", "..#......"};
const Glyph kCraft = {"....#....", "...###...", "#..###..#", "#########", "#..###..#",
                      "...###...", "..#####..", ".##.#.##.", "........."};
const Glyph kLabel = {"##.......", "##.......", "##.......", "##.......", "##.......",
                      "##.......", "##.......", "########.", "########."};
const Glyph kOrbit = {"..#####..", ".#.....#.", "#.......#", "#...#...#", "#..###..#",
                      "#...#...#", "#.......#", ".#.....#.", "..#####.."};
const Glyph kPath = {"........#", ".......#.", "......#..", ".....#...", "....#....",
                     "...#.....", "..#......", ".#.......", "#........"};

}  // namespace

// Paints the six faces on a ground of key. Any kind other than 1 or 2 is drawn as an asteroid.
solar_pictures::Indexed DisplayLevelStrip(int kind, uint8_t key)
{
    solar_pictures::Indexed s;
    s.width = 40;
    s.height = 56;
    s.pixels.assign(size_t(s.width) * s.height, key);
    const uint8_t body = key == 1 ? 2 : 1, shade = key == 3 ? 4 : 3, line = key == 5 ? 6 : 5;
    s.palette[key] = 0xC0C0C0;
    s.palette[body] = kind == 1 ? 0x80E0FF : kind == 2 ? 0xE0E0E0 : 0xC8A070;
    s.palette[shade] = kind == 1 ? 0x3070C0 : kind == 2 ? 0x808080 : 0x6A5030;
    s.palette[line] = 0x000000;
    const Glyph& own = kind == 1 ? kComet : kind == 2 ? kCraft : kAsteroid;
    auto put = [&](int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < s.width && y < s.height)
            s.pixels[size_t(y) * s.width + x] = v;
    };
    auto glyph = [&](const Glyph& g, int x0, int y0, uint8_t v) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                if (g[y][x] == '#')
                    put(x0 + x, y0 + y, v);
    };
    // Column 0: image (the body with its shading), area (a filled disk), icon (the glyph).
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 18; ++x) {
            // Offsets from the middle of an 18 x 17 face in units of a 7.5 pixel radius, so q is
            // the squared distance and q <= 1 the whole disk.
            const double dx = (x - 8.5) / 7.5, dy = (y - 8) / 7.5, q = dx * dx + dy * dy;
            if (q <= 1)
                put(1 + x, 1 + y, dx + dy < 0.3 ? body : shade);
            // The area disk is drawn in the same pass, 18 rows lower; q <= 0.5 makes its radius
            // about 5.3 pixels.
            if (q <= 0.5)
                put(1 + x, 19 + y, shade);
        }
    // A 9 x 9 glyph is centred in its face by an inset of 4: the icon face begins at (1, 37),
    // hence (5, 41). The faces of column 1 begin at x 20, hence 24.
    glyph(own, 5, 41, body);
    // Column 1: label, orbit, path.
    glyph(kLabel, 24, 5, line);
    glyph(kOrbit, 24, 23, line);
    glyph(kPath, 24, 41, line);
    return s;
}


namespace {

// A small painter on an 8-bit picture.
struct Pen {
    solar_pictures::Indexed& s;
    // Clips at the edges of the picture only; the limits of a cell are not checked here.
    void Put(int x, int y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < s.width && y < s.height)
            s.pixels[size_t(y) * s.width + x] = v;
    }
    // A disk (filled) or ring of radius r around (cx, cy).
    void Circle(double cx, double cy, double r, uint8_t v, bool filled, double rx = 0)
    {
        const double ax = rx > 0 ? rx : r;
        for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
            for (int x = int(cx - ax - 1); x <= int(cx + ax + 1); ++x) {
                // Distance from the centre to the middle of the pixel, as a fraction of the
                // radius: 1 is the outline itself.
                const double q = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) / (ax * ax) + (y + 0.5 - cy) * (y + 0.5 - cy) / (r * r));
                // For a circle the tolerance amounts to half a pixel on either side of the
                // outline, so the ring is about one pixel thick at any radius.
                if (filled ? q <= 1 : std::fabs(q - 1) <= 0.5 / std::min(ax, r))
                    Put(x, y, v);
            }
    }
    // Both ends are included. With every at 2 only steps 0, 2, 4 and so on are set, giving a
    // dotted line; it is a divisor and must not be 0.
    void Line(int x0, int y0, int x1, int y1, uint8_t v, int every = 1)
    {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        // When both ends coincide n is 0, and the conditionals below avoid the division and set
        // the single point.
        for (int i = 0; i <= n; ++i)
            if (i % every == 0)
                Put(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), v);
    }
};

// Option symbol k (0 off, 1 icon, 2 disk, 3 image, 4 magnified, 5 label, 6 orbit, 7 trail)
// in a cell of w x h at (x, y); shade is the index of a second tone (images).
void Symbol(Pen& p, int k, int x, int y, int w, int h, uint8_t ink, uint8_t shade)
{
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 2.0 - 1.5;
    switch (k) {
    case 0:
        p.Circle(cx, cy, r, ink, false);
        p.Line(x + 2, y + h - 3, x + w - 3, y + 2, ink);
        break;
    case 1:
        p.Line(int(cx), y + 2, int(cx), y + h - 3, ink);
        p.Line(x + 2, int(cy), x + w - 3, int(cy), ink);
        p.Circle(cx, cy, 1.6, ink, true);
        break;
    case 2: p.Circle(cx, cy, r, ink, true); break;
    case 3:
        p.Circle(cx, cy, r, shade, true);
        p.Circle(cx - r / 3, cy - r / 3, r / 2, ink, true);
        break;
    case 4:
        // The ring is moved up and left to leave room for the handle, which is two lines side by
        // side for thickness.
        p.Circle(cx - 1.5, cy - 1.5, r - 2, ink, false);
        p.Line(int(cx + 1), int(cy + 1), x + w - 2, y + h - 2, ink);
        p.Line(int(cx + 2), int(cy + 1), x + w - 1, y + h - 2, ink);
        break;
    case 5:
        p.Line(x + 3, y + 2, x + 3, y + h - 3, ink);
        p.Line(x + 4, y + 2, x + 4, y + h - 3, ink);
        p.Line(x + 3, y + h - 3, x + w - 4, y + h - 3, ink);
        p.Line(x + 3, y + h - 4, x + w - 4, y + h - 4, ink);
        break;
    // The flat ellipse comes from a vertical radius of 0.6 r with the full r across.
    case 6: p.Circle(cx, cy, r * 0.6, ink, false, r); break;
    default: p.Line(x + 1, y + h - 2, x + w - 2, y + 1, ink, 2); break;
    }
}

}  // namespace

solar_pictures::Indexed ColumnSymbols()
{
    solar_pictures::Indexed s;
    // Eight cells at a pitch of 14, with a free column before each and one at the end.
    s.width = 14 * 8 + 1;
    s.height = 18;
    s.pixels.assign(size_t(s.width) * s.height, 255);
    s.palette[255] = 0xC0C0C0;
    s.palette[0] = 0x000000;
    s.palette[1] = 0x000000;
    Pen p{s};
    for (int q = 0; q < 8; ++q)
        Symbol(p, q, 14 * q + 1, 1, 13, 13, 0, 0);
    return s;
}

// All 16 rows are alike; planetGroup affects the palette only, and a value outside 0..6 takes the
// first tone.
solar_pictures::Indexed MoonOptionStrip(int planetGroup)
{
    solar_pictures::Indexed s;
    s.width = 19 * 6 + 2;
    s.height = 18 * 16 + 2;
    s.pixels.assign(size_t(s.width) * s.height, 255);
    s.palette[255] = 0xC0C0C0;
    s.palette[0] = 0x000000;
    // Each planet's moons in a tone of their own.
    static const uint32_t kTones[7] = {0xD8D8D0, 0xC89070, 0xE0C090, 0xE8D8A0, 0xA0D8E0, 0x7090E0, 0xC8B8A8};
    const uint32_t tone = kTones[planetGroup >= 0 && planetGroup < 7 ? planetGroup : 0];
    s.palette[1] = tone;
    // Halves all three channels at once. The mask clears the bit that each channel's shift pushes
    // into the one below: 0xC89070 becomes 0x644838.
    s.palette[2] = ((tone >> 1) & 0x7F7F7F);
    Pen p{s};
    // Symbol numbers for columns 1 to 6; off (0) and magnified (4) have no column here.
    static const int kSymbols[6] = {1, 2, 3, 5, 6, 7};
    for (int r = 0; r < 16; ++r)
        for (int d = 1; d <= 6; ++d) {
            const int k = kSymbols[d - 1];
            // Disk and image are painted in the planet's tone, index 1, the others in black; index
            // 2, the halved tone, shades the image.
            Symbol(p, k, 19 * d - 17, 18 * r + 2, 18, 17, k == 2 || k == 3 ? 1 : 0, 2);
        }
    return s;
}

// Stacks the glyphs in one column, class i starting at row 9 i, so the case numbers below fix the
// order in the picture.
solar_pictures::Indexed DeepSkyClassGlyphs()
{
    solar_pictures::Indexed s;
    s.width = 9;
    s.height = 9 * 14;
    s.pixels.assign(size_t(s.width) * s.height, 0);
    s.palette[0] = 0xC0C0C0;
    s.palette[1] = 0x000000;
    Pen p{s};
    for (int i = 0; i < 14; ++i) {
        const int y = 9 * i;
        const double cx = 4.5, cy = y + 4.5;
        switch (i) {
        case 0:   // open cluster: a dotted ring
            // Eight points at steps of 0.785, about an eighth of a turn.
            for (int a = 0; a < 8; ++a)
                p.Put(int(cx + 3.5 * std::cos(a * 0.785)), int(cy + 3.5 * std::sin(a * 0.785)), 1);
            break;
        case 1:   // globular cluster: a ring with a cross
            p.Circle(cx, cy, 3.8, 1, false);
            p.Line(1, y + 4, 7, y + 4, 1);
            p.Line(4, y + 1, 4, y + 7, 1);
            break;
        case 2:   // cluster with nebula: a ring in a square
            p.Circle(cx, cy, 2.5, 1, false);
            p.Line(0, y, 8, y, 1), p.Line(0, y + 8, 8, y + 8, 1), p.Line(0, y, 0, y + 8, 1), p.Line(8, y, 8, y + 8, 1);
            break;
        case 3: p.Circle(cx, cy, 2.5, 1, true, 4); break;   // elliptical galaxy
        case 4:   // spiral galaxy
            p.Circle(cx, cy, 1.5, 1, true);
            p.Line(4, y + 1, 8, y + 3, 1), p.Line(4, y + 7, 0, y + 5, 1);
            break;
        case 5:   // barred galaxy
            p.Line(1, y + 4, 7, y + 4, 1);
            p.Line(1, y + 1, 1, y + 4, 1), p.Line(7, y + 4, 7, y + 7, 1);
            break;
        case 6:   // irregular galaxy
            p.Put(2, y + 2, 1), p.Put(5, y + 3, 1), p.Put(3, y + 5, 1), p.Put(6, y + 6, 1), p.Put(4, y + 4, 1);
            p.Put(1, y + 6, 1), p.Put(7, y + 2, 1);
            break;
        case 7:   // planetary nebula: a ring with rays
            p.Circle(cx, cy, 2.2, 1, false);
            p.Line(4, y, 4, y + 1, 1), p.Line(4, y + 7, 4, y + 8, 1), p.Line(0, y + 4, 1, y + 4, 1), p.Line(7, y + 4, 8, y + 4, 1);
            break;
        case 8:   // bright nebula: a square
            p.Line(1, y + 1, 7, y + 1, 1), p.Line(1, y + 7, 7, y + 7, 1), p.Line(1, y + 1, 1, y + 7, 1), p.Line(7, y + 1, 7, y + 7, 1);
            break;
        case 9:   // dark nebula: a dotted square
            p.Line(1, y + 1, 7, y + 1, 1, 2), p.Line(1, y + 7, 7, y + 7, 1, 2), p.Line(1, y + 1, 1, y + 7, 1, 2);
            p.Line(7, y + 1, 7, y + 7, 1, 2);
            break;
        case 10:   // radio source: waves
            p.Circle(1, cy, 3, 1, false), p.Circle(1, cy, 6, 1, false);
            break;
        case 11:   // X-ray source: an X
            p.Line(1, y + 1, 7, y + 7, 1), p.Line(7, y + 1, 1, y + 7, 1);
            break;
        case 12:   // quasar: a star
            p.Line(1, y + 4, 7, y + 4, 1), p.Line(4, y + 1, 4, y + 7, 1), p.Line(2, y + 2, 6, y + 6, 1), p.Line(6, y + 2, 2, y + 6, 1);
            break;
        default:   // BL Lac object: a diamond
            p.Line(4, y + 1, 7, y + 4, 1), p.Line(7, y + 4, 4, y + 7, 1), p.Line(4, y + 7, 1, y + 4, 1), p.Line(1, y + 4, 4, y + 1, 1);
            break;
        }
    }
    return s;
}

// Lays the stars over a dark ground at even spacing, magnitude -2 centred on the left edge and 23
// on the right, so the end stars are cut by the border.
solar_pictures::Rgb MagnitudeScale(int width, int height)
{
    solar_pictures::Rgb pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(size_t(width) * height * 3, 0);
    for (size_t i = 0; i < pic.pixels.size(); i += 3)
        pic.pixels[i] = 8, pic.pixels[i + 1] = 12, pic.pixels[i + 2] = 36;
    // One star for each whole magnitude from -2 to 23, smaller and fainter to the right.
    for (int m = -2; m <= 23; ++m) {
        const double x = (m + 2) / 25.0 * (width - 1), y = height / 2.0;
        // The size follows the height: at height 32 magnitude -2 has a radius of 4.59, and from 13
        // on the lower limit of 0.6 keeps a visible point.
        const double r = std::max(0.6, 0.45 * (9 - m * 0.6) * height / 32.0);
        // Falls from 1.0 at -2 to 0.2 at 22; the clamp holds 23 at the same level.
        const double light = std::clamp(1.0 - (m + 2) / 30.0, 0.2, 1.0);
        for (int py = int(y - r - 1); py <= int(y + r + 1); ++py)
            for (int px = int(x - r - 1); px <= int(x + r + 1); ++px) {
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
                if (d > r + 0.5)
                    continue;
                uint8_t* p = &pic.pixels[(size_t(py) * width + px) * 3];
                // Brightest in the middle and dimmer towards the rim; the factor goes above 1, so
                // the clamp is needed before the cast to a byte.
                const uint8_t v = uint8_t(std::clamp(255 * light * (1.2 - 0.4 * d / std::max(r, 0.6)), 0.0, 255.0));
                // Taking the larger value lets neighbouring stars overlap without one darkening
                // the other, and keeps the background where it is brighter.
                p[0] = std::max(p[0], v), p[1] = std::max(p[1], v), p[2] = std::max(p[2], v);
            }
    }
    return pic;
}

// Blends linearly between seven colour stops across the width, each column having one colour apart
// from darker edges and ticks.
solar_pictures::Rgb SpectralScale(int width, int height)
{
    solar_pictures::Rgb pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.resize(size_t(width) * height * 3);
    // Star colours from O (blue-white) through A (white), G (yellow), K (orange) to M (red).
    static const double kStops[7][3] = {{155, 176, 255}, {170, 191, 255}, {202, 215, 255}, {248, 247, 255},
                                        {255, 244, 234}, {255, 210, 161}, {255, 180, 120}};
    for (int x = 0; x < width; ++x) {
        const double t = double(x) / std::max(width - 1, 1) * 6;
        // Limited to 5 so that k + 1 stays inside the table: the last column has t = 6, which
        // gives k = 5, f = 1 and so exactly the last stop. At width 601, column 250 has t = 2.5
        // and mixes stops 2 and 3 equally to (225, 231, 255).
        const int k = std::min(int(t), 5);
        const double f = t - k;
        for (int y = 0; y < height; ++y) {
            uint8_t* p = &pic.pixels[(size_t(y) * width + x) * 3];
            // The two top and two bottom rows are drawn at half brightness as a border.
            const double edge = (y < 2 || y >= height - 2) ? 0.5 : 1.0;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(edge * (kStops[k][c] * (1 - f) + kStops[k + 1][c] * f));
        }
        // A tick at each class boundary.
        if (std::fabs(t - std::round(t)) < 0.5 * 6.0 / width)
            for (int y = 0; y < height / 4; ++y)
                std::memset(&pic.pixels[(size_t(y) * width + x) * 3], 0, 3);
    }
    return pic;
}

}  // namespace filterpages_build

/*
 * Turns sky outlines given as text into figures made of filled shapes, and ties the nebula
 * outlines to catalogue objects. The two readers convert right ascension from hours to degrees and
 * refuse outlines with fewer than three points, which OutlineFigure relies on when it takes the
 * first point as its anchor. BuildDeepSkyFigures matches outlines to objects by designation, with
 * both sides passed through Key, and flags the objects it draws.
 */
#include "tools/lib/deepsky_figures.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace {

// Stores the message if the caller asked for one and returns false, so that a check can report and
// leave in one statement.
bool Fail(std::string* why, const std::string& w)
{
    if (why)
        *why = w;
    return false;
}

// Upper case with single blanks, for comparing designations.
std::string Key(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A blank is added only after some text and never after another blank, and the loop
            // below drops a trailing one: "  m  42 " becomes "M 42".
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += char(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Calls each(fields, line number) for every line that is neither blank nor a comment
// (starting with '#'); stops with false as soon as a call does.
template <class Each>
bool ForEachDataLine(const std::string& text, Each each)
{
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Key serves only to recognise blank and comment lines. The callback gets the line as
        // written, so keywords such as "start" are matched in lower case.
        const std::string key = Key(line);
        if (key.empty() || key[0] == '#')
            continue;
        std::istringstream fields(line);
        if (!each(fields, n))
            return false;
    }
    return true;
}

}  // namespace

bool ReadNebulaOutlines(const std::string& text, std::vector<SkyOutline>& out, std::string* why)
{
    out.clear();
    bool open = false;
    const bool read = ForEachDataLine(text, [&](std::istringstream& f, int n) {
        const std::string at = "outline line " + std::to_string(n);
        double ra, dec;
        std::string kind;
        if (!(f >> ra >> dec >> kind) || ra < 0 || ra > 24 || dec < -90 || dec > 90)
            return Fail(why, at + " does not read");
        if (kind == "start") {
            // An outline must be closed by its "end" line before the next one starts. Otherwise
            // the points of two objects would run together into one shape.
            if (open)
                return Fail(why, at + " starts before the last outline ended");
            std::string rest;
            std::getline(f, rest);
            out.push_back({Key(rest), {}});
            open = true;
        } else if (kind != "vertex" && kind != "end") {
            return Fail(why, at + ": unknown point kind " + kind);
        } else if (!open) {
            return Fail(why, at + " lies outside an outline");
        }
        // The "start" and "end" lines carry points too, so start, vertex, end is already a full
        // triangle. 5.5 hours becomes 82.5 degrees.
        out.back().points.push_back({ra * 15.0, dec});
        if (kind == "end") {
            if (out.back().points.size() < 3)
                return Fail(why, "the outline ending at " + at + " has fewer than 3 points");
            open = false;
        }
        return true;
    });
    if (read && open)
        return Fail(why, "the last outline does not end");
    return read;
}

bool ReadCloudOutline(const std::string& text, SkyOutline& out, std::string* why)
{
    out = {};
    const bool read = ForEachDataLine(text, [&](std::istringstream& f, int n) {
        std::string kind;
        double ra, dec;
        // "M" is accepted only while there are no points and "D" only once there are some, so a
        // second "M" is refused and the cloud stays one single outline.
        if (!(f >> kind >> ra >> dec) || (kind != "M" && kind != "D") || (kind == "M") != out.points.empty() ||
            ra < 0 || ra > 24 || dec < -90 || dec > 90)
            return Fail(why, "cloud outline line " + std::to_string(n) + " does not read");
        out.points.push_back({ra * 15.0, dec});
        return true;
    });
    if (read && out.points.size() < 3)
        return Fail(why, "a cloud outline has fewer than 3 points");
    return read;
}

// Needs at least one outline, and at least one point in the first, because that point anchors the
// right ascensions of all the parts.
GalaxyFigureSource OutlineFigure(uint16_t id, const std::vector<const SkyOutline*>& parts)
{
    GalaxyFigureSource f;
    f.id = int16_t(id);  // stored as 16 bits, read as unsigned
    // Right ascensions are kept within half a turn of the first point, so that an
    // outline across 0h stays in one piece.
    const double ra0 = parts.front()->points.front()[0];
    // The remainder lies between -180 and 180, so the result can leave the range 0 to 360: from a
    // first point at 359, a point at 2 becomes 362. The centre and corners below are in this same
    // unwrapped measure.
    auto unwrap = [&](double ra) { return ra0 + std::remainder(ra - ra0, 360.0); };
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9}, sum[2] = {0, 0};
    size_t count = 0;
    std::vector<FigureItemSource> shapes;
    for (const SkyOutline* o : parts) {
        FigureItemSource s;
        s.flags = kShapeFilled;
        s.grey = 0.25;
        double own[2] = {0, 0};
        const size_t n = o->points.size();
        for (size_t i = 0; i < n; ++i) {
            const double a[2] = {unwrap(o->points[i][0]), o->points[i][1]};
            // The index wraps round, so the last point is joined to the first and the outline
            // closes without the list repeating its first point.
            const double b[2] = {unwrap(o->points[(i + 1) % n][0]), o->points[(i + 1) % n][1]};
            FigurePatchSource p;
            // Two of the four points sit on the start of the edge and two on its end, which keeps
            // the segment straight.
            p.point[0][0] = p.point[1][0] = a[0];
            p.point[0][1] = p.point[1][1] = a[1];
            p.point[2][0] = p.point[3][0] = b[0];
            p.point[2][1] = p.point[3][1] = b[1];
            s.patches.push_back(p);
            // Only the start point of each edge is counted, so every point enters the sums and the
            // bounding box once.
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], a[k]);
                hi[k] = std::max(hi[k], a[k]);
                sum[k] += a[k];
                own[k] += a[k];
            }
        }
        count += n;
        s.reference[0] = own[0] / double(n);
        s.reference[1] = own[1] / double(n);
        shapes.push_back(std::move(s));
    }
    // The mean is taken over all points together, so a part with more points weighs more than in a
    // mean of the parts' own reference points.
    f.centre[0] = sum[0] / double(count);
    f.centre[1] = sum[1] / double(count);
    const double corners[4][2] = {{lo[0], hi[1]}, {hi[0], hi[1]}, {hi[0], lo[1]}, {lo[0], lo[1]}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &f.corners[0][0]);
    if (shapes.size() == 1) {
        f.child = std::move(shapes.front());
    } else {
        f.child.group = true;
        f.child.kind = 0;
        f.child.children = std::move(shapes);
    }
    return f;
}

bool BuildDeepSkyFigures(DeepSkyBuild& b, const std::vector<SkyOutline>& nebulae, const SkyOutline& lmc,
                         const SkyOutline& smc, std::vector<GalaxyFigureSource>& figures, std::string* why,
                         std::vector<std::string>* left)
{
    figures.clear();
    figures.push_back(OutlineFigure(kDeepSkyLmcFigure, {&lmc}));
    figures.push_back(OutlineFigure(kDeepSkySmcFigure, {&smc}));
    // The bright nebula each designation names (the first in file order).
    std::map<std::string, size_t> nebulaOf;
    // emplace keeps an entry that is already there, so a designation shared by two nebulae stays
    // with the earlier object.
    for (size_t i = 0; i < b.objects.size(); ++i)
        if (b.objects[i].record.subtype == kDsBrightNebula)
            for (const std::string& d : b.objects[i].designations)
                nebulaOf.emplace(Key(d), i);
    std::map<size_t, std::vector<const SkyOutline*>> parts;  // by object, in file order
    if (left)
        left->clear();
    // Several outlines can name the same object, even under different designations of it. They
    // collect under its index and become one figure with several shapes.
    for (const SkyOutline& o : nebulae) {
        const auto it = nebulaOf.find(o.designation);
        if (it != nebulaOf.end())
            parts[it->second].push_back(&o);
        else if (left)
            left->push_back(o.designation);
    }
    // The ids of the clouds are entered first, so a nebula whose id equals one of them is refused
    // like any other duplicate.
    std::set<uint16_t> ids = {kDeepSkyLmcFigure, kDeepSkySmcFigure};
    for (const auto& [index, outlines] : parts) {
        DeepSkyRecord& r = b.objects[index].record;
        const uint16_t id = DeepSkyNebulaFigureId(r);
        if (!ids.insert(id).second)
            return Fail(why, "two outline figures with the id " + std::to_string(id));
        // Set only once the id is known to be free, just before the figure it announces is added.
        r.flags |= kDsHasOutline;
        figures.push_back(OutlineFigure(id, outlines));
    }
    return true;
}

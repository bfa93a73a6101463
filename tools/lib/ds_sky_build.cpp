/*
 * Gathers deep-sky landmarks from an authored list and from the nebula catalogue, then writes them
 * as text in two distance ranges. Both readers give the same record, with positions in degrees,
 * distance in parsecs and a rank on one common scale, so their lists can be joined before writing.
 * The writer sorts by that rank and fills each range from the front, so the rank decides which
 * landmarks are cut.
 */
#include "tools/lib/ds_sky_build.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace {
constexpr double kRadToDeg = 57.29577951308232;

// The keys of the name list an object may be found under, best first.
std::vector<std::string> NameKeys(const NebulaSource& s)
{
    // A zero number gives no key. The order counts twice in CatalogueLandmarks: the first key with
    // a usable name wins, and without one the first key itself becomes the name, "M 31" before
    // "NGC 224".
    std::vector<std::string> out;
    for (const auto& [prefix, n] : {std::pair<const char*, uint32_t>{"M ", s.messier}, {"NGC ", s.ngc}, {"IC ", s.ic},
                                    {"Mel ", s.mel}, {"Cr ", s.cr}})
        if (n)
            out.push_back(prefix + std::to_string(n));
    return out;
}

bool TwoNumbers(const std::string& t, double& a, double& b)
{
    std::istringstream in(t);
    return bool(in >> a >> b);
}
}  // namespace

// Appends to out; when a line fails, the landmarks read before it stay there.
bool ReadAuthoredLandmarks(const std::string& text, std::vector<DeepSkyLandmarkSource>& out, std::string* why)
{
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so an error gives the line's place
        // in the text.
        ++n;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::istringstream cs(line);
        for (std::string c; std::getline(cs, c, '\t');)
            cells.push_back(c);
        double h = 0, m = 0, d = 0, dm = 0;
        DeepSkyLandmarkSource l;
        if (cells.size() != 4 || cells[0].empty() || !TwoNumbers(cells[1], h, m) || !TwoNumbers(cells[2], d, dm)) {
            if (why)
                *why = "landmarks line " + std::to_string(n) + " does not read";
            return false;
        }
        l.name = cells[0];
        l.ra = (h + m / 60) * 15;
        // The sign comes from the text, since a number of -0 does not compare below zero: "-0 30"
        // must give -0.5, not 0.5.
        l.dec = (cells[2][0] == '-' ? -1 : 1) * (std::fabs(d) + dm / 60);
        l.parsecs = std::atof(cells[3].c_str());
        l.rank = 40;  // after the bright Messier objects, before the named ones
        // atof gives 0 for text that is no number, so this also catches an unreadable distance.
        if (!(l.parsecs > 0)) {
            if (why)
                *why = "landmarks line " + std::to_string(n) + " has no distance";
            return false;
        }
        out.push_back(l);
    }
    return true;
}

std::vector<DeepSkyLandmarkSource> CatalogueLandmarks(const std::vector<NebulaSource>& sources,
                                               const std::map<std::string, std::vector<std::string>>& names)
{
    std::vector<DeepSkyLandmarkSource> out;
    for (const NebulaSource& s : sources) {
        // Written as a negation so that a NaN distance is dropped along with zero and negative
        // ones.
        if (!(s.distance > 0))
            continue;
        DeepSkyLandmarkSource l;
        l.ra = s.ra * kRadToDeg;
        l.dec = s.dec * kRadToDeg;
        l.parsecs = s.distance * 1000;
        const std::vector<std::string> keys = NameKeys(s);
        // The first name in plain letters: a name with a Greek letter ("ο Vel Cluster") has
        // no spelling in the program's character set, and the designation stands instead.
        const auto plain = [](const std::string& n) {
            // Bytes of a UTF-8 sequence fail whether char is signed (negative) or unsigned (above
            // 0x7E).
            return std::all_of(n.begin(), n.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        };
        for (const std::string& key : keys) {
            auto it = names.find(key);
            if (it == names.end())
                continue;
            auto name = std::find_if(it->second.begin(), it->second.end(), plain);
            if (name != it->second.end()) {
                l.name = *name;
                break;
            }
        }
        const bool named = !l.name.empty();
        if (!named && !keys.empty())
            l.name = keys.front();
        if (l.name.empty())
            continue;
        // Messier objects and named ones first, then by brightness.
        const double mag = s.vmag < 90 ? s.vmag : s.bmag < 90 ? s.bmag : 30;
        // A magnitude of 90 or more counts as unknown; with neither known, 30 puts the object last
        // in its band. The clamp keeps the bands apart: Messier -8 to 62, named 92 to 162, the
        // rest 192 to 262. A Messier object of magnitude 5.9 gets 0 + 2 + 12 = 14.
        l.rank = (s.messier ? 0 : named ? 100 : 200) + 2 + int(std::lround(std::clamp(mag, -5.0, 30.0) * 2));
        out.push_back(l);
    }
    return out;
}

std::string WriteLandmarkFile(std::vector<DeepSkyLandmarkSource> all, double nearLimit, double farLimit, size_t nearCount,
                              size_t farCount)
{
    std::stable_sort(all.begin(), all.end(), [](const DeepSkyLandmarkSource& a, const DeepSkyLandmarkSource& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.parsecs < b.parsecs;
    });
    std::string text;
    const double lower[2] = {0, nearLimit}, upper[2] = {nearLimit, farLimit};
    const size_t count[2] = {nearCount, farCount};
    for (int range = 0; range < 2; ++range) {
        std::vector<std::string> lines;
        std::set<std::string> seen;
        for (const DeepSkyLandmarkSource& l : all) {
            if (lines.size() >= count[range])
                break;
            // A landmark exactly at nearLimit belongs to the near range. The distance is tested
            // first, so a name is marked as seen only in the range it falls in, and the best
            // ranked of equal names is kept.
            if (!(l.parsecs > lower[range] && l.parsecs <= upper[range]) || !seen.insert(l.name).second)
                continue;
            // Hours and real minutes; whole degrees and arc minutes that carry the sign
            // themselves, since the reader adds the minutes as written.
            double ra = std::fmod(l.ra, 360.0);
            if (ra < 0)
                ra += 360;
            const int hours = int(ra / 15);
            const double minutes = (ra / 15 - hours) * 60;
            // Truncation towards zero leaves the sign on both parts: -5.39 gives -5 and -23, and
            // -0.5 gives 0 and -30.
            int degrees = int(std::trunc(l.dec));
            int arcmin = int(std::lround((l.dec - degrees) * 60));
            // Rounding can reach a full degree: 5.995 gives 5 and 60, carried to 6 and 0; -5.995
            // becomes -6 and 0.
            if (std::abs(arcmin) == 60) {
                degrees += arcmin / 60;
                arcmin = 0;
            }
            std::string name = l.name;
            std::replace(name.begin(), name.end(), '\t', ' ');
            char line[256];
            std::snprintf(line, sizeof line, "%d %.2f %d %d %.4f %s\n", hours, minutes, degrees, arcmin,
                          l.parsecs / 1000, name.c_str());
            lines.push_back(line);
        }
        // The count precedes its lines, which is why they are collected first; an empty range
        // still writes 0.
        text += std::to_string(lines.size()) + "\n";
        for (const std::string& l : lines)
            text += l;
    }
    return text;
}

/*
 * Reads up to three groups of landmarks from text lines, each group being a line with a count
 * followed by that many tab-separated rows. A row with too few fields, or without a finite number
 * at the start of each numeric field, is skipped.
 */
#include "objinfo/stars/landmarks.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Fields split at runs of tabs (a leading run gives no empty field).
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == '\t')
            ++i;
        if (i >= line.size())
            break;
        const size_t end = line.find('\t', i);
        out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return out;
}

bool Number(const std::string& s, double& v)
{
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && errno == 0 && std::isfinite(v);
}

}  // namespace

LandmarkGroups ParseLandmarkGroups(const std::vector<std::string>& lines)
{
    LandmarkGroups g;
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (at >= lines.size())
            break;
        char* end = nullptr;
        const long count = std::strtol(lines[at].c_str(), &end, 10);
        // Without a usable count the start of the next group is unknown, so this and the later
        // groups stay empty.
        if (end == lines[at].c_str() || count < 0)
            break;
        ++at;
        // Rejected rows and rows beyond the group's limit still use up the count; otherwise the
        // next count would be looked for in the wrong line.
        for (long k = 0; k < count && at < lines.size(); ++k, ++at) {
            const std::vector<std::string> f = Fields(lines[at]);
            double id, ra, dec, d, unused;
            if (f.size() < 6 || !Number(f[0], id) || !Number(f[1], ra) || !Number(f[2], dec) || !Number(f[3], d) ||
                !Number(f[4], unused))
                continue;
            if (g.group[i].size() < kMaxLandmarksPerGroup)
                g.group[i].push_back({f[5], ra, dec, d});
        }
    }
    return g;
}

/*
 * Parses the landmark text into two lists, one for each view range. ReadDeepSkyLandmarks takes a
 * count line, then hands that many lines to ParseDeepSkyLandmarkLine, which reads five numbers and
 * a name and derives the position in parsecs. The sections have no separator, so the counts alone
 * keep the reader in step.
 */
#include "objinfo/deepsky/ds_landmarks.h"
#include "framework/constants.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Walks the buffer by its size, so no terminating NUL is needed; it holds pointers into the text,
// which must outlive it.
class Lines {
public:
    Lines(const char* text, size_t size) : m_p(text), m_end(text + size) {}
    // A last line without a line feed is still delivered; an empty line counts as a line.
    bool Next(std::string& line)
    {
        if (m_p >= m_end)
            return false;
        const char* start = m_p;
        while (m_p < m_end && *m_p != '\n')
            ++m_p;
        line.assign(start, m_p);
        if (m_p < m_end)
            ++m_p;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

private:
    const char* m_p;
    const char* m_end;
};

bool Integer(const char*& p, long& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old value would reject a good
    // number.
    errno = 0;
    out = std::strtol(p, &end, 10);
    if (end == p || errno != 0)
        return false;
    p = end;
    return true;
}
bool Real(const char*& p, double& out)
{
    char* end = nullptr;
    out = std::strtod(p, &end);
    // strtod also accepts "inf" and "nan", which are refused here.
    if (end == p || !std::isfinite(out))
        return false;
    p = end;
    return true;
}
}  // namespace

bool ParseDeepSkyLandmarkLine(const std::string& line, DeepSkyLandmark& out)
{
    const char* p = line.c_str();
    long hours = 0, degrees = 0, minutes = 0;
    double raMinutes = 0, kpc = 0;
    if (!Integer(p, hours) || !Real(p, raMinutes) || !Integer(p, degrees) || !Integer(p, minutes) || !Real(p, kpc))
        return false;
    if (std::labs(hours) > 1000 || std::labs(degrees) > 1000 || std::labs(minutes) > 100000 ||
        std::fabs(raMinutes) > 1e6 || std::fabs(kpc) > 1e6)
        return false;
    // The name: everything after the fifth blank.
    size_t at = 0;
    // Single blanks are counted, not runs: a doubled blank between numbers would leave the last
    // number in the name.
    for (int i = 0; i < 5; ++i) {
        at = line.find(' ', at);
        if (at == std::string::npos)
            break;
        ++at;
    }
    std::string name = at == std::string::npos ? std::string() : line.substr(at);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    out.name = name;
    // 5 h 35.3 min gives (5 + 0.58833) * 15 = 83.825 degrees.
    out.ra = float((hours + raMinutes / 60) * 15);
    out.dec = float(degrees + minutes / 60.0);
    out.distance = float(1000 * kpc);
    // The angles are kept in degrees but cos and sin need radians; x points to right ascension 0,
    // z to the north pole.
    const double a = out.ra * kPiElevenDigits / 180, d = out.dec * kPiElevenDigits / 180;
    out.position[0] = out.distance * std::cos(d) * std::cos(a);
    out.position[1] = out.distance * std::cos(d) * std::sin(a);
    out.position[2] = out.distance * std::sin(d);
    return true;
}

DeepSkyLandmarkSet ReadDeepSkyLandmarks(const char* text, size_t size)
{
    DeepSkyLandmarkSet set;
    if (!text)
        return set;
    Lines lines(text, size);
    std::string line;
    for (int range = 0; range < kDeepSkyLandmarkRanges; ++range) {
        if (!lines.Next(line))
            break;
        const char* p = line.c_str();
        long count = 0;
        if (!Integer(p, count) || count < 0) {
            ++set.skipped;
            // Without a count the start of the next section is unknown, so reading stops
            // altogether.
            break;
        }
        for (long i = 0; i < count && lines.Next(line); ++i) {
            DeepSkyLandmark l;
            if (!ParseDeepSkyLandmarkLine(line, l)) {
                ++set.skipped;
                // A bad line still uses up one of the count, which keeps the next section's count
                // line in place.
                continue;
            }
            // Lines past the limit are still read, to reach the next section, and are added to
            // skipped.
            if (set.range[range].size() < size_t(kMaxDeepSkyLandmarks))
                set.range[range].push_back(std::move(l));
            else
                ++set.skipped;
        }
    }
    return set;
}

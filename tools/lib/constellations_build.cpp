/*
 * Builds the three constellation data files (boundaries, figure lines and names) from text sources
 * and star catalogues, and checks the result. EmptyConstellationSources must come first, because
 * the readers index its vector by constellation number and fill in their own part; their order
 * among themselves is free. ReadHipparcosPlaces separately maps Hipparcos numbers to star
 * directions. BuildConstellationFiles then needs all parts for every constellation: it subdivides
 * and checks the boundary rings, resolves the line stars and encodes the records. Problems in the
 * sources are thrown through Broken, whereas ValidateConstellationFiles parses the finished bytes
 * again and reports through its return value.
 */
#include "tools/lib/constellations_build.h"
#include "framework/constants.h"

#include "sky/stars_file.h"
#include "tools/lib/json_min.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

constexpr double kDeg = kDegToRad;

[[noreturn]] void Broken(const std::string& what)
{
    throw std::runtime_error(what);
}

int IndexOf(const std::string& abbreviation)
{
    const int i = ConstellationFromAbbreviation(abbreviation.c_str());
    if (i < 0)
        Broken("unknown constellation \"" + abbreviation + "\"");
    return i;
}

double Wrap360(double a)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become
    // 330.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// Right ascension step from a to b, within (-180, 180].
double RaStep(double a, double b)
{
    // The short way round: from 350 to 10 the difference of -340 becomes 20, and from 10 to 350 it
    // becomes -20. Exactly half a turn comes out as +180 in both directions.
    double d = std::fmod(b - a, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d <= -180.0)
        d += 360.0;
    return d;
}

double Separation(const SkyPointDeg& a, const SkyPointDeg& b)
{
    const double c = std::sin(a.dec * kDeg) * std::sin(b.dec * kDeg) +
                     std::cos(a.dec * kDeg) * std::cos(b.dec * kDeg) * std::cos((b.ra - a.ra) * kDeg);
    // Rounding can push the cosine of equal or opposite points just past 1, where acos has no
    // value; the clamp prevents that.
    return std::acos(std::clamp(c, -1.0, 1.0)) / kDeg;
}

// Scales -1..1 to a 16-bit integer, rounding to nearest: 0.5 gives 16384. The range is symmetric,
// so -32768 never occurs.
int16_t Q15(double v)
{
    return int16_t(std::clamp(std::lround(v * 32767.0), -32767L, 32767L));
}

// Unit vector with x towards right ascension 0 and z towards the north pole. Equal input gives
// equal integers, which the closing test in ValidateConstellationFiles depends on.
FixedVector3 FixedOf(const SkyPointDeg& p)
{
    const double r = p.ra * kDeg, d = p.dec * kDeg;
    return {Q15(std::cos(d) * std::cos(r)), Q15(std::cos(d) * std::sin(r)), Q15(std::sin(d))};
}

bool CrossesZeroHours(double a, double b)
{
    // Compares the raw values without wrapping: 359 and 1 differ by 358, so the edge between them
    // is taken to pass through 0h.
    return std::fabs(b - a) > 180.0;
}

// The ring with points added along its longest edges until every edge is at most
// kBoundaryEdgeDegrees long or the constellation's point budget is spent. Edges
// the lookup relies on as they are (Octans' last two, the polar rings' 0h edge)
// are left whole.
std::vector<SkyPointDeg> Subdivide(const std::vector<SkyPointDeg>& ring, int constellation, int budget)
{
    const size_t edges = ring.size() - 1;
    std::vector<int> pieces(edges, 1);
    std::vector<bool> fixed(edges, false);
    const bool polar = constellation == int(ConstellationIndex::Octans) ||
                       constellation == int(ConstellationIndex::UrsaMinor);
    for (size_t e = 0; e < edges; ++e) {
        if (polar && CrossesZeroHours(ring[e].ra, ring[e + 1].ra))
            fixed[e] = true;
        // Holds the last three edges whole; of ten edges, numbers 7, 8 and 9. CheckZeroHours finds
        // the crossing edge by its distance from the ring's end, so a point added there would
        // shift it.
        if (constellation == int(ConstellationIndex::Octans) && e + 3 >= edges)
            fixed[e] = true;
    }
    std::vector<double> length(edges);
    for (size_t e = 0; e < edges; ++e)
        length[e] = Separation(ring[e], ring[e + 1]);
    while (budget > 0) {
        size_t best = edges;
        double bestPiece = kBoundaryEdgeDegrees;
        // Each round cuts the edge whose pieces are longest at present. With edges of 10 and 6
        // degrees and a limit of, say, 4, the first cut goes to the 10 (pieces of 5), the second
        // to the 6 (pieces of 3), the third to the 10 again (3.33). Each cut costs one point, so a
        // small budget is spent where it shortens most.
        for (size_t e = 0; e < edges; ++e)
            if (!fixed[e] && length[e] / pieces[e] > bestPiece) {
                bestPiece = length[e] / pieces[e];
                best = e;
            }
        if (best == edges)
            break;
        ++pieces[best];
        --budget;
    }
    std::vector<SkyPointDeg> out;
    for (size_t e = 0; e < edges; ++e) {
        out.push_back(ring[e]);
        // Right ascension and declination are interpolated separately, so an edge along a parallel
        // gets points on that parallel rather than on a great circle. RaStep takes it the short
        // way: halfway from 350 to 10 is 350 + 10, wrapped to 0.
        const double dra = RaStep(ring[e].ra, ring[e + 1].ra), ddec = ring[e + 1].dec - ring[e].dec;
        for (int k = 1; k < pieces[e]; ++k) {
            const double t = double(k) / pieces[e];
            out.push_back({Wrap360(ring[e].ra + t * dra), ring[e].dec + t * ddec});
        }
    }
    // The loop emits just the start of each edge; the last point has to be added to keep the ring
    // closed.
    out.push_back(ring.back());
    return out;
}

// The lookup's view of a ring's right ascensions: polar rings may cross 0h once (the
// pole's closing edge), the straddling ones are unwrapped, the others must not cross.
void CheckZeroHours(int c, const std::vector<SkyPointDeg>& ring)
{
    int crossings = 0;
    size_t where = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        double a = ring[i].ra, b = ring[i + 1].ra;
        if (ConstellationStraddlesZeroHours(c)) {
            // Moves the part after 0h past 360, so an edge from 350 to 10 is compared as 350 to
            // 370 and does not count as a crossing.
            a += a < 180.0 ? 360.0 : 0.0;
            b += b < 180.0 ? 360.0 : 0.0;
        }
        if (CrossesZeroHours(a, b)) {
            ++crossings;
            where = i;
        }
    }
    const std::string name = kConstellationNames[c].abbreviation;
    if (c == int(ConstellationIndex::Octans)) {
        // Edge number where runs from point where to where + 1, so in a ring of 11 points it must
        // be edge 8. This is why the check has to see the ring after subdivision.
        if (crossings != 1 || where + 3 != ring.size())
            Broken(name + ": the ring must cross 0h once, on the edge before its last two points");
    } else if (c == int(ConstellationIndex::UrsaMinor)) {
        if (crossings > 1)
            Broken(name + ": the ring crosses 0h more than once");
    } else if (crossings != 0) {
        Broken(name + ": the ring crosses 0h where the lookup does not expect it");
    }
}

void CopyText(char* dst, size_t size, const std::string& text)
{
    // Clearing the whole field gives fixed bytes after the text, and copying at most size - 1
    // characters leaves a terminating zero.
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(size - 1, text.size()));
}

std::string Latin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = uint8_t(utf8[i]);
        if (c == 0xC3 && i + 1 < utf8.size())
            out += char(0x40 + uint8_t(utf8[++i]));  // U+00C0..U+00FF
        else if (c < 0x80)
            out += char(c);
    }
    return out;
}

// The source's English name with plain spaces (it separates words with U+2005). A few
// of its names are asterisms or repeat another constellation's name: those get the
// constellation's usual English name.
std::string EnglishName(const std::string& abbreviation, const std::string& utf8)
{
    static const std::map<std::string, std::string> kUsual = {
        {"UMa", "Great Bear"}, {"UMi", "Little Bear"}, {"Cir", "Compasses"}, {"Pyx", "Mariner's Compass"}};
    if (const auto it = kUsual.find(abbreviation); it != kUsual.end())
        return it->second;
    std::string text = utf8;
    // Must happen before Latin1, which would drop these three bytes and run the words together.
    for (size_t at; (at = text.find("\xE2\x80\x85")) != std::string::npos;)
        text.replace(at, 3, " ");
    return Latin1(text);
}

}  // namespace

std::vector<ConstellationSource> EmptyConstellationSources()
{
    // One blank entry per constellation, so that the number returned by IndexOf is a valid index
    // in the readers.
    return std::vector<ConstellationSource>(kConstellationTotal);
}

void ReadBoundarySource(const std::string& boundsJson, std::vector<ConstellationSource>& out)
{
    const JsonValue doc = ParseJsonFile(boundsJson);
    for (const JsonValue& f : doc["features"].AsArray()) {
        const int c = IndexOf(f["id"].AsString());
        const JsonValue& g = f["geometry"];
        // A feature must be a single ring without holes. A constellation in several parts can come
        // as several features with the same id, since each one appends a ring below.
        if (g["type"].AsString() != "Polygon" || g["coordinates"].AsArray().size() != 1)
            Broken(f["id"].AsString() + ": boundary is not one ring");
        std::vector<SkyPointDeg> ring;
        for (const JsonValue& p : g["coordinates"].AsArray()[0].AsArray()) {
            const auto& xy = p.AsArray();
            if (xy.size() != 2)
                Broken(f["id"].AsString() + ": point without two coordinates");
            ring.push_back({Wrap360(xy[0].AsNumber()), xy[1].AsNumber()});
        }
        // Four points are the least for a triangle with its first point repeated. Exact comparison
        // works because both ends were wrapped alike: -180 and 180 both become 180.
        if (ring.size() < 4 || ring.front().ra != ring.back().ra || ring.front().dec != ring.back().dec)
            Broken(f["id"].AsString() + ": boundary ring is not closed");
        out[size_t(c)].rings.push_back(std::move(ring));
    }
}

void ReadNameSource(const std::string& namesJson, std::vector<ConstellationSource>& out)
{
    const JsonValue doc = ParseJsonFile(namesJson);
    for (const JsonValue& f : doc["features"].AsArray()) {
        const int c = IndexOf(f["id"].AsString());
        out[size_t(c)].name = Latin1(f["properties"]["name"].AsString());
        out[size_t(c)].english = EnglishName(f["id"].AsString(), f["properties"]["en"].AsString());
    }
}

void ReadLineSource(const std::string& fabFile, std::vector<ConstellationSource>& out)
{
    std::ifstream in(fabFile);
    if (!in)
        Broken("cannot read " + fabFile);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string abbreviation;
        int count = 0;
        if (!(words >> abbreviation) || abbreviation[0] == '#')
            continue;
        const int c = IndexOf(abbreviation);
        // A zero count is rejected as well, so a line that names a constellation always adds at
        // least one star pair.
        if (!(words >> count) || count <= 0)
            Broken(abbreviation + ": no line count");
        for (int i = 0; i < count; ++i) {
            int a = 0, b = 0;
            // The stars come as independent pairs, not as a connected path: a count of 2 needs
            // four numbers and gives the lines first-second and third-fourth.
            if (!(words >> a >> b))
                Broken(abbreviation + ": fewer star pairs than the count says");
            out[size_t(c)].lines.push_back({a, b});
        }
    }
}

HipparcosPlaces ReadHipparcosPlaces(const std::string& catalogFolder)
{
    HipparcosPlaces places;
    const std::pair<const char*, int> files[] = {{"ST_RAM_3.DAT", kStarRecordSize}, {"ST_HIP.SPH", kStarHipRecordSize}};
    for (const auto& [name, recordSize] : files) {
        std::ifstream in(catalogFolder + "/" + name, std::ios::binary);
        if (!in)
            Broken(std::string("cannot read the star file ") + name);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int64_t records = 0;
        std::string why;
        // The file is checked before any record is decoded, and the record count used below comes
        // from this check.
        if (!ValidateStarFile(bytes.data(), bytes.size(), recordSize, 1 << 30, &records, &why))
            Broken(std::string(name) + ": " + why);
        for (int64_t i = 0; i < records; ++i) {
            StarRecord r;
            DecodeStarRecord(bytes.data() + kStarIndexSize + i * recordSize, recordSize, r);
            // Figure lines refer to stars by Hipparcos number, so a star without one could never
            // be looked up.
            if (!(r.flags & kStarHasHip))
                continue;
            PatternEnd e{};
            e.dir = {r.dir[0], r.dir[1], r.dir[2]};
            std::copy(r.motion, r.motion + 3, e.motion);
            const auto hip = r.hip;  // a copy: the packed record's field may be misaligned
            // emplace leaves an existing entry alone, so a star present in both files keeps its
            // values from ST_RAM_3.DAT, which is read first.
            places.emplace(hip, e);
        }
    }
    return places;
}

BuiltConstellationFiles BuildConstellationFiles(const std::vector<ConstellationSource>& sources,
                                                const HipparcosPlaces& stars)
{
    if (sources.size() != size_t(kConstellationTotal))
        Broken("not 88 constellations");
    ConstellationIndex88 boundaryIndex{}, patternIndex{};
    std::vector<BoundaryRecord> boundaries;
    std::vector<PatternRecord> patterns;
    std::vector<ConstellationInfoRecord> info(kConstellationTotal);
    for (int c = 0; c < kConstellationTotal; ++c) {
        const ConstellationSource& s = sources[size_t(c)];
        const std::string name = kConstellationNames[c].abbreviation;
        if (s.rings.empty())
            Broken(name + ": no boundary");
        if (s.name.empty() || s.english.empty())
            Broken(name + ": no name");
        // A name of exactly the field's size is refused too, because CopyText needs the last byte
        // for the zero and would silently cut the name.
        if (s.name.size() >= sizeof(ConstellationInfoRecord::name) || s.english.size() >= sizeof(ConstellationInfoRecord::english))
            Broken(name + ": a name longer than its field");
        if (s.lines.empty())
            Broken(name + ": no figure lines");
        const int limit =
            c == int(ConstellationIndex::Octans) ? kMaxOctansBoundaryPoints : kMaxBoundaryPoints;
        int points = 0;
        for (const auto& ring : s.rings)
            points += int(ring.size());
        if (points > limit)
            Broken(name + ": more boundary points than the lookup holds");
        // The points left under the limit are shared by all rings of the constellation. Each ring
        // takes what it needs in turn, and later ones get the rest.
        int budget = limit - points;
        boundaryIndex.entry[c].first = uint16_t(boundaries.size());
        double sum[3] = {0, 0, 0};
        size_t largest = 0;
        // The centre comes from the ring with the most source points, the first of them on a tie,
        // so a smaller second part does not pull it into the space between the two.
        for (size_t r = 0; r < s.rings.size(); ++r)
            if (s.rings[r].size() > s.rings[largest].size())
                largest = r;
        for (size_t r = 0; r < s.rings.size(); ++r) {
            const std::vector<SkyPointDeg> ring = Subdivide(s.rings[r], c, budget);
            budget -= int(ring.size() - s.rings[r].size());
            CheckZeroHours(c, ring);
            for (size_t k = 0; k < ring.size(); ++k) {
                // Records carry the ring's number, counted from 1 within the constellation. This
                // number is how ValidateConstellationFiles tells where one ring ends and the next
                // begins.
                boundaries.push_back({FixedOf(ring[k]), int16_t(r + 1)});
                // The repeated closing point is left out of the sum, otherwise the starting corner
                // would weigh double in the centre.
                if (r == largest && k + 1 < ring.size()) {
                    sum[0] += std::cos(ring[k].dec * kDeg) * std::cos(ring[k].ra * kDeg);
                    sum[1] += std::cos(ring[k].dec * kDeg) * std::sin(ring[k].ra * kDeg);
                    sum[2] += std::sin(ring[k].dec * kDeg);
                }
            }
        }
        boundaryIndex.entry[c].count = int16_t(boundaries.size() - boundaryIndex.entry[c].first);
        // Tested after each constellation, before the next one stores its start index, so that
        // index always fits its 16 bits. An overflow throws before anything is encoded.
        if (boundaries.size() > 65535)
            Broken("more than 65535 boundary records");

        patternIndex.entry[c].first = uint16_t(patterns.size());
        for (const auto& [a, b] : s.lines) {
            // The star's direction and motion are copied into the line's record, so the pattern
            // file can be used without looking up the catalogue. If both stars are absent, the
            // message names the first.
            auto ia = stars.find(a), ib = stars.find(b);
            if (ia == stars.end() || ib == stars.end())
                Broken(name + ": line star HIP " + std::to_string(ia == stars.end() ? a : b) +
                       " is not in the star files");
            patterns.push_back({{ia->second, ib->second}});
        }
        patternIndex.entry[c].count = int16_t(patterns.size() - patternIndex.entry[c].first);
        if (patterns.size() > 65535)
            Broken("more than 65535 figure lines");

        ConstellationInfoRecord& rec = info[size_t(c)];
        CopyText(rec.abbreviation, sizeof rec.abbreviation, name);
        CopyText(rec.name, sizeof rec.name, s.name);
        CopyText(rec.english, sizeof rec.english, s.english);
        const double len = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        // If the vectors cancel out there is no direction to normalise, and the division below
        // would be by zero.
        if (len <= 0)
            Broken(name + ": boundary without a centre");
        for (int k = 0; k < 3; ++k)
            rec.centre[k] = Q15(sum[k] / len);
        rec.unused = 0;
    }
    return {EncodeBoundaryFile(boundaryIndex, boundaries), EncodePatternFile(patternIndex, patterns),
            EncodeInfoFile(info)};
}

// Reads the encoded bytes back through the file parsers, so it tests what would be written rather
// than the data in memory. It stops at the first problem; why may be null when the text is not
// wanted.
bool ValidateConstellationFiles(const BuiltConstellationFiles& files, std::string* why)
{
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    ConstellationIndex88 bi{}, pi{};
    std::vector<BoundaryRecord> boundaries;
    std::vector<PatternRecord> patterns;
    std::vector<ConstellationInfoRecord> info;
    std::string w;
    if (!ParseBoundaryFile(files.boundaries.data(), files.boundaries.size(), bi, boundaries, &w))
        return fail("CS_BOUN.DAT: " + w);
    if (!ParsePatternFile(files.patterns.data(), files.patterns.size(), pi, patterns, &w))
        return fail("CS_PAT.DAT: " + w);
    if (!ParseInfoFile(files.info.data(), files.info.size(), info, &w))
        return fail("CS_INFO.DAT: " + w);
    for (int c = 0; c < kConstellationTotal; ++c) {
        const std::string name = kConstellationNames[c].abbreviation;
        const ConstellationIndexEntry& e = bi.entry[c];
        const int limit = c == int(ConstellationIndex::Octans) ? kMaxOctansBoundaryPoints : kMaxBoundaryPoints;
        if (e.count < 4 || e.count > limit)
            return fail(name + ": boundary point count outside 4.." + std::to_string(limit));
        // Every line of records is a closed ring.
        int start = e.first;
        for (int k = e.first + 1; k <= e.first + e.count; ++k) {
            if (k < e.first + e.count && boundaries[size_t(k)].line == boundaries[size_t(start)].line)
                continue;
            const FixedVector3 a = boundaries[size_t(start)].dir, b = boundaries[size_t(k - 1)].dir;
            if (k - start < 4 || a.x != b.x || a.y != b.y || a.z != b.z)
                return fail(name + ": boundary line " + std::to_string(boundaries[size_t(start)].line) +
                            " is not closed");
            start = k;
        }
        if (pi.entry[c].count <= 0)
            return fail(name + ": no figure lines");
        // Four characters cover the three letters and the terminating zero, so a longer text that
        // merely starts the same does not pass.
        if (std::strncmp(info[size_t(c)].abbreviation, name.c_str(), 4) != 0)
            return fail(name + ": information record holds \"" + std::string(info[size_t(c)].abbreviation, 3) + "\"");
        if (info[size_t(c)].name[0] == 0)
            return fail(name + ": information record without a name");
    }
    return true;
}

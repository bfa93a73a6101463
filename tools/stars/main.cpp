// Builds the star catalogue of the data tree from the unpacked public sources:
//   nx_build_stars <stars folder> <western sky culture folder> <star positions json>
//                  <planetarium star folder> <reference stars> <Tycho-2 lines> <output folder>
// The stars folder holds the star files of the planetarium data package (four binary
// zone files: the Hipparcos stars with parallaxes and spectral types and the other
// stars to V 10.5; proper motions, cross identifications, Bayer and Flamsteed
// designations, variable and double star lists);
// the positions file lists J2000 positions, V magnitudes and B-V by Hipparcos number;
// the planetarium star folder holds binary star files with HD numbers (to V 8), from
// which the HD stars outside Hipparcos are taken. The Tycho-2 lines are the lines of
// the Tycho-2 main catalogue and its first supplement, in one file or, named "-", on
// the standard input (they give every star its Tycho number; the build fails unless
// every entry of both is read).
// Writes ST_RAM_3.DAT, ST_HIP.SPH, ST_HD.SPH, ST_SPH_3.DAT, NAMES.BIN and st_desc.bas,
// st_desc.add, st_desc.dms, checks each star file with the reader's validation and
// the rules the reader relies on, and prints the counts. The stars of the binary zone
// files are placed by the computed zone grid (tools/lib/star_zones.h); the build fails
// when the grid does not hold: a star outside its zone, stars that do not fill their
// zones evenly, Hipparcos stars away from their places in the positions file, or a
// star of the reference list faint_stars_reference.tsv (placed without the grid) not
// found again.
#include "sky/stars_file.h"
#include "framework/constants.h"
#include "tools/lib/feature_build.h"
#include "tools/lib/star_zones.h"
#include "tools/lib/star_tables.h"
#include "tools/lib/stars_build.h"
#include "tools/lib/star_tycho.h"
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
constexpr double kDeg = kPi / 180.0;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nx_build_stars: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t t = line.find('\t', start);
        out.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos)
            break;
        start = t + 1;
    }
    return out;
}

// Greek letters of the designations, in the order of the letter codes.
const char* const kGreek[24] = {"α", "β", "γ", "δ", "ε", "ζ", "η", "θ", "ι", "κ", "λ", "μ",
                                "ν", "ξ", "ο", "π", "ρ", "σ", "τ", "υ", "φ", "χ", "ψ", "ω"};

struct Designation {
    int greek = -1, superscript = 0, flamsteed = 0, constellation = -1;
};

// "α_CMa", "γ1_And", "22_And": one line of the designation list.
void ParseDesignation(const std::string& text, Designation& d)
{
    const size_t bar = text.find('_');
    if (bar == std::string::npos)
        return;
    const std::string head = text.substr(0, bar), con = text.substr(bar + 1);
    const int c = ConstellationNumber(con);
    // A designation in another constellation than the one already known is not taken.
    if (c < 0 || head.empty() || (d.constellation >= 0 && c != d.constellation))
        return;
    if (!head.empty() && head[0] >= '0' && head[0] <= '9') {
        if (d.flamsteed == 0)
            d.flamsteed = std::atoi(head.c_str());
    } else if (d.greek < 0 && std::isalpha(static_cast<unsigned char>(head[0]))) {
        // Latin letters (Lacaille, Bayer's extension) are stored as their code + 100.
        d.greek = head[0] + 100;
        d.superscript = std::atoi(head.c_str() + 1);
    } else if (d.greek < 0) {
        for (int g = 0; g < 24; ++g) {
            const size_t n = std::strlen(kGreek[g]);
            if (head.compare(0, n, kGreek[g]) == 0) {
                d.greek = g;
                d.superscript = std::atoi(head.c_str() + n);
                break;
            }
        }
        if (d.greek < 0)
            return;
    }
    if (d.constellation < 0)
        d.constellation = c;
}

// The star files of the desktop planetarium package: a 124-byte description, the
// byte-order mark "SK" (little-endian), a version byte, the field descriptors (name,
// size, type, scale), an index of trixels (id, offset, count) and 32-byte records:
// right ascension (hours x 1e6), declination (degrees x 1e5), proper motions and
// parallax (mas x 10), HD number, V and B-V (x 100), two spectral characters.
void ReadPlanetariumStars(const std::string& path, std::vector<StarSource>& out)
{
    const std::string d = ReadText(path);
    auto le32 = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
                       uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24);
    };
    auto le16 = [&](size_t at) { return int16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); };
    if (d.size() < 129 || d.compare(124, 2, "SK") != 0) {
        std::fprintf(stderr, "nx_build_stars: %s is not a little-endian star file\n", path.c_str());
        std::exit(1);
    }
    const size_t fields = uint16_t(le16(127));
    size_t at = 129 + 16 * fields;
    if (fields != 11 || at + 4 > d.size()) {
        std::fprintf(stderr, "nx_build_stars: %s has unexpected fields\n", path.c_str());
        std::exit(1);
    }
    const size_t trixels = uint32_t(le32(at));
    at += 4;
    if (at + 12 * trixels > d.size()) {
        std::fprintf(stderr, "nx_build_stars: %s has a short index\n", path.c_str());
        std::exit(1);
    }
    for (size_t t = 0; t < trixels; ++t) {
        const size_t offset = uint32_t(le32(at + 12 * t + 4)), count = uint32_t(le32(at + 12 * t + 8));
        if (offset + 32 * count > d.size()) {
            std::fprintf(stderr, "nx_build_stars: %s has a record beyond its end\n", path.c_str());
            std::exit(1);
        }
        for (size_t k = 0; k < count; ++k) {
            const size_t r = offset + 32 * k;
            StarSource s;
            s.ra = le32(r) / 1e6 * 15.0 * kDeg;
            s.dec = le32(r + 4) / 1e5 * kDeg;
            s.pmRaCosDec = le32(r + 8) / 10.0;
            s.pmDec = le32(r + 12) / 10.0;
            s.parallax = le32(r + 16) / 10.0;
            s.hd = le32(r + 20);
            s.vmag = le16(r + 24) / 100.0;
            s.bv = le16(r + 26) / 100.0;
            s.spectrum = std::string(d, r + 28, 2);
            while (!s.spectrum.empty() && (s.spectrum.back() == ' ' || s.spectrum.back() == 0))
                s.spectrum.pop_back();
            out.push_back(s);
        }
    }
}

// The star names file beside the positions file.
std::string StarNamesPath(const std::string& positions)
{
    const size_t slash = positions.find_last_of('/');
    return (slash == std::string::npos ? std::string() : positions.substr(0, slash + 1)) + "starnames.json";
}

constexpr double kArcsec = kPi / (180.0 * 3600.0);

// The binary zone files of the stars folder, brightest first: three with Hipparcos
// numbers, parallaxes and spectral types, then the stars of V 9 to 10.5.
const char* const kZoneFiles[] = {"stars_0_0v0_8.cat", "stars_1_0v0_8.cat", "stars_2_0v0_8.cat", "stars_3_1v0_4.cat"};

// Limits of the checks that the zone grid holds. The stored coordinates round to far
// less than 0.01"; stars filling their zones evenly put 27.75 % of themselves in the
// band next to the sides (the largest zones, with 3,000 to 5,000 stars, hold 24.7 %);
// the Hipparcos stars lie a median 0.13" from the positions file; their motions agree
// with the proper motion list to 1 %, and the faint stars move a little less than the
// stars outside Hipparcos of the file before.
constexpr double kOutsideToleranceArcsec = 0.01;
constexpr double kEdgeBandSlack = 0.05;
constexpr double kHipparcosMedianArcsec = 0.2, kHipparcosP90Arcsec = 0.5;
constexpr double kMotionRatioSlack = 0.03, kClearMotion = 50.0;
constexpr double kFaintMotionLow = 0.5, kFaintMotionHigh = 2.0;
// A star outside Hipparcos is a star of another source listed again when it lies
// within 2" of it and its V is within 0.5; a fainter star as near is a companion.
constexpr double kDuplicateArcsec = 2.0, kDuplicateMagnitude = 0.5;
// The reference stars: at most this share one unit of the packed direction off.
constexpr double kReferenceOffShare = 0.05;

struct SourceZoneFile {
    std::string name;
    ZoneFile file;
    TriangleZoneGrid grid;
};

// The list of stars placed without the grid: lines "x y z class" (direction x 32767
// and magnitude class). Each one must be a star of `built` with the same class and
// every component within one unit; `exact` receives how many match exactly.
bool CheckReferenceStars(const std::string& path, const std::vector<StarRecord>& built, size_t* count, size_t* exact,
                         std::string* why)
{
    auto key = [](int x, int y, int z) {
        return (uint64_t(uint16_t(x)) << 32) | (uint64_t(uint16_t(y)) << 16) | uint64_t(uint16_t(z));
    };
    std::unordered_multimap<uint64_t, uint8_t> classes;
    for (const StarRecord& r : built)
        classes.insert({key(r.dir[0], r.dir[1], r.dir[2]), r.magClass});
    *count = *exact = 0;
    for (const std::string& line : Lines(ReadText(path))) {
        if (line.empty() || line[0] == '#')
            continue;
        int x, y, z, c;
        char extra;
        if (std::sscanf(line.c_str(), "%d %d %d %d %c", &x, &y, &z, &c, &extra) != 4 || std::abs(x) > 32767 ||
            std::abs(y) > 32767 || std::abs(z) > 32767 || c < 0 || c > 255) {
            *why = "bad line in " + path + ": " + line;
            return false;
        }
        ++*count;
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    const auto range = classes.equal_range(key(x + dx, y + dy, z + dz));
                    for (auto it = range.first; it != range.second && !found; ++it)
                        if (it->second == c) {
                            found = true;
                            *exact += dx == 0 && dy == 0 && dz == 0;
                        }
                }
        if (!found) {
            *why = "reference star " + line + " is not found among the stars outside Hipparcos";
            return false;
        }
    }
    if (*count == 0) {
        *why = path + " lists no stars";
        return false;
    }
    return true;
}

// A star of a zone file as a source star: placed by the grid, with its V, B-V, motion
// and parallax.
StarSource PlacedStar(const SourceZoneFile& z, const ZoneFileStar& r)
{
    const PlacedZoneStar p = PlaceZoneStar(z.grid, ZoneFileUnit(z.grid, z.file), r);
    StarSource s;
    s.ra = std::atan2(p.dir[1], p.dir[0]);
    if (s.ra < 0)
        s.ra += 2 * kPi;
    s.dec = std::asin(std::clamp(p.dir[2], -1.0, 1.0));
    s.pmRaCosDec = p.pmRaCosDec;
    s.pmDec = p.pmDec;
    s.parallax = r.parallax > 0 ? r.parallax : 0;
    s.vmag = r.vmag;
    s.bv = r.bv;
    return s;
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "nx_build_stars: %s\n", what.c_str());
    return 1;
}

// The number of entries of the Tycho-2 main catalogue and of its first supplement.
constexpr size_t kTychoMainEntries = 2539913, kTychoSupplementEntries = 17588;

// Reads the Tycho-2 lines; false with why on a bad line, a read error or a count of
// entries other than the catalogue's.
bool ReadTycho(const std::string& path, std::vector<TychoEntry>& out, std::string* why)
{
    FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = "cannot read " + path;
        return false;
    }
    char* buffer = nullptr;
    size_t capacity = 0;
    size_t main = 0, supplement = 0, lineNumber = 0;
    bool ok = true;
    ssize_t n;
    while ((n = getline(&buffer, &capacity, f)) > 0) {
        ++lineNumber;
        std::string line(buffer, size_t(n));
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        TychoEntry e;
        if (!ParseTychoLine(line, e, why)) {
            *why = "Tycho-2 line " + std::to_string(lineNumber) + ": " + *why;
            ok = false;
            break;
        }
        ++(line.size() == kTychoMainLineLength ? main : supplement);
        out.push_back(e);
    }
    if (ok && std::ferror(f)) {
        *why = "a read error in the Tycho-2 lines";
        ok = false;
    }
    std::free(buffer);
    if (f != stdin)
        std::fclose(f);
    if (ok && (main != kTychoMainEntries || supplement != kTychoSupplementEntries)) {
        *why = "the Tycho-2 lines hold " + std::to_string(main) + " entries of the main catalogue and " +
               std::to_string(supplement) + " of the supplement, not " + std::to_string(kTychoMainEntries) +
               " and " + std::to_string(kTychoSupplementEntries);
        ok = false;
    }
    return ok;
}

// A failed step: why receives what failed.
bool Failed(std::string* why, const std::string& what)
{
    *why = what;
    return false;
}

using HipMotions = std::unordered_map<int32_t, std::array<double, 2>>;

// Positions, magnitudes and colours by Hipparcos number; false when the positions file
// is not laid out as expected.
bool ReadPositions(const std::string& positions, std::map<int, StarSource>& stars)
{
    const std::string json = ReadText(positions);
    size_t at = 0;
    const std::string key = "\"id\":";
    while ((at = json.find(key, at)) != std::string::npos) {
        at += key.size();
        StarSource s;
        s.hip = std::atoi(json.c_str() + at);
        const size_t mag = json.find("\"mag\":", at), coords = json.find("\"coordinates\":[", at);
        const size_t next = json.find(key, at);
        if (mag == std::string::npos || coords == std::string::npos || (next != std::string::npos && coords > next))
            return false;
        s.vmag = std::atof(json.c_str() + mag + 6);
        const size_t bv = json.find("\"bv\":\"", at);
        if (bv != std::string::npos && bv < coords)
            s.bv = std::atof(json.c_str() + bv + 6);
        const char* c = json.c_str() + coords + 15;
        char* end = nullptr;
        double ra = std::strtod(c, &end);
        double dec = std::strtod(end + 1, nullptr);
        if (ra < 0)
            ra += 360.0;
        s.ra = ra * kDeg;
        s.dec = dec * kDeg;
        if (s.hip > 0)
            stars[s.hip] = s;
    }
    return true;
}

// Proper motions of the Hipparcos stars.
HipMotions ReadHipMotions(const std::string& starsDir)
{
    HipMotions hipMotions;
    for (const std::string& line : Lines(ReadText(starsDir + "/hip_pm.dat"))) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = SplitTabs(line);
        if (f.size() < 3)
            continue;
        hipMotions[std::atoi(f[0].c_str())] = {std::atof(f[1].c_str()), std::atof(f[2].c_str())};
    }
    return hipMotions;
}

// The binary zone files, each placed by the zone grid of its level and checked.
bool ReadZoneFiles(const std::string& starsDir, const std::map<int, StarSource>& stars, const HipMotions& hipMotions,
                   std::vector<SourceZoneFile>& zoneFiles, std::string* why)
{
    std::unordered_map<int32_t, ZoneVec> hipPlaces;
    for (const auto& [hip, s] : stars)
        hipPlaces[hip] = {std::cos(s.dec) * std::cos(s.ra), std::cos(s.dec) * std::sin(s.ra), std::sin(s.dec)};
    double outsideMotion = 0;
    for (const char* name : kZoneFiles) {
        const std::string text = ReadText(starsDir + "/" + name);
        ZoneFile file;
        std::string reason;
        if (!ParseZoneFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), file, &reason))
            return Failed(why, std::string(name) + ": " + reason);
        const int level = file.level;
        zoneFiles.push_back({name, std::move(file), TriangleZoneGrid(level)});
        const SourceZoneFile& z = zoneFiles.back();
        if (z.file.level != z.grid.Level())
            return Failed(why, std::string(name) + ": level " + std::to_string(z.file.level) + " is beyond the grid");
        const ZoneFileCheck check = CheckZoneFile(z.grid, z.file, kOutsideToleranceArcsec * kArcsec);
        size_t hipRecords = 0, largest = 0;
        for (const ZoneFileStar& s : z.file.stars)
            hipRecords += s.hip > 0;
        for (uint32_t c : z.file.counts)
            largest = std::max<size_t>(largest, c);
        std::printf("%s: level %d, %zu stars (%zu Hipparcos records, %zu others), largest zone %zu; unit %.4f mas; "
                    "%zu outside their zone (worst %.4f\"), %.1f %% next to the sides (even %.1f %%)\n",
                    name, z.file.level, z.file.stars.size(), hipRecords, z.file.stars.size() - hipRecords, largest,
                    ZoneFileUnit(z.grid, z.file) / kArcsec * 1000.0, check.outside, check.worstOutside / kArcsec,
                    100.0 * check.edgeBand, 100.0 * kEvenEdgeBand);
        if (check.outside > 0)
            return Failed(why, std::string(name) + ": " + std::to_string(check.outside) + " stars lie outside their zone");
        if (std::abs(check.edgeBand - kEvenEdgeBand) > kEdgeBandSlack)
            return Failed(why, std::string(name) + ": the stars do not fill their zones evenly");
        if (z.file.recordType == 0) {
            const PlaceComparison places = CompareHipparcosPlaces(z.grid, z.file, hipPlaces);
            size_t moving = 0;
            const double ratio = CompareHipparcosMotions(z.grid, z.file, hipMotions, kClearMotion, &moving);
            std::printf("  Hipparcos places against the positions file: %zu stars, median %.3f\", 90 %% within "
                        "%.3f\"; motions against the list: median ratio %.4f (%zu stars over %.0f mas a year)\n",
                        places.stars, places.median, places.p90, ratio, moving, kClearMotion);
            if (places.stars < 1000 || places.median > kHipparcosMedianArcsec || places.p90 > kHipparcosP90Arcsec)
                return Failed(why, std::string(name) + ": the Hipparcos stars are not at their places");
            if (moving < 1000 || std::abs(ratio - 1.0) > kMotionRatioSlack)
                return Failed(why, std::string(name) + ": the Hipparcos stars' motions do not agree with the list");
            outsideMotion = MedianMotionOutsideHipparcos(z.grid, z.file);
        } else {
            const double motion = MedianMotionOutsideHipparcos(z.grid, z.file);
            std::printf("  median motion %.2f mas a year (%.2f in the file before)\n", motion, outsideMotion);
            if (!(motion >= kFaintMotionLow * outsideMotion && motion <= kFaintMotionHigh * outsideMotion))
                return Failed(why, std::string(name) + ": the motions of the faint stars are out of scale");
        }
    }
    return true;
}

// Parallaxes and spectral types of the Hipparcos stars, from the first record of
// each number (a Hipparcos star the positions file lacks is placed by the grid), their
// proper motions and their HD and HR numbers.
void AddHipparcosDetails(const std::string& starsDir, const std::vector<SourceZoneFile>& zoneFiles,
                         const HipMotions& hipMotions, std::map<int, StarSource>& stars)
{
    const std::vector<std::string> spectra = Lines(ReadText(starsDir + "/stars_hip_sp_0v0_4.cat"));
    {
        std::set<int> seen;
        for (const SourceZoneFile& z : zoneFiles)
            for (const ZoneFileStar& r : z.file.stars) {
                if (r.hip <= 0 || !seen.insert(r.hip).second)
                    continue;
                auto it = stars.find(r.hip);
                if (it == stars.end()) {
                    StarSource s = PlacedStar(z, r);
                    s.hip = r.hip;
                    it = stars.emplace(r.hip, s).first;
                }
                it->second.parallax = r.parallax;
                if (r.spectral >= 0 && size_t(r.spectral) < spectra.size())
                    it->second.spectrum = spectra[size_t(r.spectral)];
            }
    }
    for (auto& [hip, s] : stars) {
        auto m = hipMotions.find(hip);
        if (m != hipMotions.end()) {
            s.pmRaCosDec = m->second[0];
            s.pmDec = m->second[1];
        }
    }
    // HD and HR numbers.
    for (const std::string& line : Lines(ReadText(starsDir + "/cross-id.dat"))) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = SplitTabs(line);
        if (f.size() < 4)
            continue;
        auto it = stars.find(std::atoi(f[0].c_str()));
        if (it == stars.end())
            continue;
        const int hd = f.size() > 3 ? std::atoi(f[3].c_str()) : 0;
        const int hr = f.size() > 4 ? std::atoi(f[4].c_str()) : 0;
        if (hd > 0 && it->second.hd < 0)
            it->second.hd = hd;
        if (hr > 0 && hr < 32768 && it->second.hr < 0)
            it->second.hr = int16_t(hr);
    }
}

// Bayer and Flamsteed designations.
void AddDesignations(const std::string& starsDir, const std::string& positions, std::map<int, StarSource>& stars)
{
    std::map<int, Designation> designations;
    for (const std::string& line : Lines(ReadText(starsDir + "/name.fab"))) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        ParseDesignation(line.substr(bar + 1), designations[std::atoi(line.c_str())]);
    }
    // The star names of the positions package fill the letters and numbers the list
    // above lacks: {"<hip>":{..."bayer":"γ1","flam":"57",..."c":"And",...},...}.
    {
        const std::string json = ReadText(StarNamesPath(positions));
        auto field = [&](size_t from, size_t to, const char* key) {
            const std::string k = std::string("\"") + key + "\":\"";
            const size_t at = json.find(k, from);
            if (at == std::string::npos || at >= to)
                return std::string();
            const size_t start = at + k.size(), end = json.find('"', start);
            return end == std::string::npos || end > to ? std::string() : json.substr(start, end - start);
        };
        size_t at = 0;
        while ((at = json.find("\":{", at)) != std::string::npos) {
            size_t open = json.rfind('"', at - 1);
            const size_t close = json.find('}', at);
            if (open == std::string::npos || close == std::string::npos)
                break;
            const int hip = std::atoi(json.c_str() + open + 1);
            at = close;
            const std::string con = field(open, close, "c");
            if (hip <= 0 || !stars.count(hip) || con.empty())
                continue;
            const std::string bayer = field(open, close, "bayer"), flam = field(open, close, "flam");
            if (!bayer.empty())
                ParseDesignation(bayer + "_" + con, designations[hip]);
            if (!flam.empty() && flam[0] >= '1' && flam[0] <= '9')
                ParseDesignation(flam + "_" + con, designations[hip]);
        }
    }
    for (const auto& [hip, d] : designations) {
        auto it = stars.find(hip);
        if (it != stars.end() && d.constellation >= 0)
            MakeBayerBytes(d.greek, d.superscript, d.flamsteed, d.constellation, it->second.bayer);
    }
}

// Proper names: the first name of each star.
void AddProperNames(const std::string& cultureDir, std::map<int, StarSource>& stars)
{
    for (const std::string& line : Lines(ReadText(cultureDir + "/star_names.fab"))) {
        const size_t bar = line.find('|');
        const size_t open = line.find("_(\""), close = line.find("\")");
        if (bar == std::string::npos || open == std::string::npos || close == std::string::npos || close < open)
            continue;
        auto it = stars.find(std::atoi(line.c_str()));
        if (it != stars.end() && it->second.name.empty())
            it->second.name = ToWindows1252(line.substr(open + 3, close - open - 3));  // UTF-8 in the list
    }
}

// Variable stars.
void AddVariableStars(const std::string& starsDir, std::map<int, StarSource>& stars)
{
    for (const std::string& line : Lines(ReadText(starsDir + "/gcvs_hip_part.dat"))) {
        if (line.empty() || line[0] == '#')
            continue;
        VariableEntry v;
        if (!ParseVariableLine(line, v))
            continue;
        auto it = stars.find(v.hip);
        if (it == stars.end())
            continue;
        it->second.kind = 2;
        it->second.variability = v.code;
        it->second.variabilityType = v.type;
        it->second.rangeBright = v.brightest;
        it->second.rangeFaint = v.faintest;
    }
}

// The double-star systems of the Hipparcos stars.
std::vector<DoubleStarEntry> ReadDoubleStars(const std::string& starsDir)
{
    std::vector<DoubleStarEntry> doubles;
    for (const std::string& line : Lines(ReadText(starsDir + "/wds_hip_part.dat"))) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = SplitTabs(line);
        if (f.size() < 5)
            continue;
        DoubleStarEntry e;
        e.hip = std::atoi(f[0].c_str());
        e.system = f[1];
        e.year = std::atoi(f[2].c_str());
        e.positionAngle = std::atof(f[3].c_str());
        e.separation = std::atof(f[4].c_str());
        doubles.push_back(e);
    }
    return doubles;
}

// HD stars that are not Hipparcos stars, from the planetarium package's files, added to all;
// returns how many.
size_t AddHdStars(const std::string& kstarsDir, const std::map<int, StarSource>& stars, const std::set<int>& hipparcosHd,
                  std::vector<StarSource>& all)
{
    std::vector<StarSource> hdStars;
    ReadPlanetariumStars(kstarsDir + "/namedstars.dat", hdStars);
    ReadPlanetariumStars(kstarsDir + "/unnamedstars.dat", hdStars);
    // A star within 10 arcseconds of a Hipparcos star is that star under another HD
    // number (a component listed apart): it is left out.
    StarPlaces hipparcosPlaces(10.0);
    for (const auto& [hip, s] : stars)
        hipparcosPlaces.Add(s.ra, s.dec, s.vmag);
    size_t hdOnly = 0;
    std::set<int> hdTaken;
    for (const StarSource& s : hdStars)
        if (s.hd > 0 && !hipparcosHd.count(s.hd) && !hipparcosPlaces.Near(s.ra, s.dec) && hdTaken.insert(s.hd).second) {
            all.push_back(s);
            ++hdOnly;
        }
    return hdOnly;
}

// Every star outside Hipparcos of the zone files, added to all; returns how many. They
// are checked against the stars of the other sources only: close pairs within the zone
// files are real.
size_t AddStarsOutsideHipparcos(const std::vector<SourceZoneFile>& zoneFiles, std::vector<StarSource>& all)
{
    StarPlaces taken(kDuplicateArcsec);
    for (const StarSource& s : all)
        taken.Add(s.ra, s.dec, s.vmag);
    size_t outsideHipparcos = 0;
    for (const SourceZoneFile& z : zoneFiles) {
        size_t kept = 0, same = 0;
        for (const ZoneFileStar& r : z.file.stars) {
            if (r.hip > 0)
                continue;
            const StarSource s = PlacedStar(z, r);
            if (taken.Near(s.ra, s.dec, s.vmag, kDuplicateMagnitude)) {
                ++same;
                continue;
            }
            all.push_back(s);
            ++kept;
        }
        std::printf("%s: %zu stars outside Hipparcos taken, %zu left out as stars of the other sources\n",
                    z.name.c_str(), kept, same);
        outsideHipparcos += kept;
    }
    return outsideHipparcos;
}

// The stars placed without the grid against the reference list.
bool CheckPlacedStars(const std::string& referencePath, const std::vector<StarSource>& all, std::string* why)
{
    std::vector<StarRecord> placed;
    for (const StarSource& s : all)
        if (s.hip <= 0 && s.hd <= 0)
            placed.push_back(MakeStarRecord(s, 0, -1));
    size_t count = 0, exact = 0;
    if (!CheckReferenceStars(referencePath, placed, &count, &exact, why))
        return false;
    std::printf("Reference stars placed without the grid: %zu found again, %zu with the same direction\n", count,
                exact);
    if (double(count - exact) > kReferenceOffShare * double(count))
        return Failed(why, "more than " + std::to_string(int(kReferenceOffShare * 100)) +
                               " % of the reference stars moved by one unit");
    return true;
}

// Tycho numbers.
bool AddTychoNumbers(const std::string& tychoPath, std::vector<StarSource>& all, std::string* why)
{
    std::vector<TychoEntry> tycho;
    if (!ReadTycho(tychoPath, tycho, why))
        return false;
    const TychoMatchCounts c = AssignTychoNumbers(all, tycho);
    std::printf("Tycho-2: %zu entries; Tycho numbers of %zu Hipparcos stars by their number (%zu not in "
                "Tycho-2), of %zu other stars by place and brightness (median %.2f\", 90 %% within %.2f\"; "
                "%zu without an entry within %.0f\" and %.1f magnitude)\n",
                tycho.size(), c.byHipparcos, c.hipparcosMissing, c.byPlace, c.medianPlaceArcsec,
                c.p90PlaceArcsec, c.placeMissing, kTychoMatchArcsec, kTychoMatchMagnitude);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: nx_build_stars <stars folder> <sky culture folder> <positions json> "
                             "<planetarium star folder> <reference stars> <Tycho-2 lines, - for the standard "
                             "input> <output folder>\n");
        return 2;
    }
    const std::string starsDir = argv[1], cultureDir = argv[2], positions = argv[3], kstarsDir = argv[4],
                      referencePath = argv[5], tychoPath = argv[6], outDir = argv[7];

    std::map<int, StarSource> stars;
    if (!ReadPositions(positions, stars))
        return Fail("unexpected layout of the positions file");
    const HipMotions hipMotions = ReadHipMotions(starsDir);
    std::vector<SourceZoneFile> zoneFiles;
    std::string why;
    if (!ReadZoneFiles(starsDir, stars, hipMotions, zoneFiles, &why))
        return Fail(why);
    AddHipparcosDetails(starsDir, zoneFiles, hipMotions, stars);
    AddDesignations(starsDir, positions, stars);
    AddProperNames(cultureDir, stars);
    // Variable stars, then the double-star systems (a variable keeps its symbol).
    AddVariableStars(starsDir, stars);
    const std::vector<DoubleStarEntry> doubles = ReadDoubleStars(starsDir);
    const std::vector<MultipleStar> multiples = MakeMultipleStars(doubles, stars);
    {
        std::vector<uint8_t> check;
        if (!BuildMultipleStarFile(multiples, check, &why))
            return Fail("st_desc.dms: " + why);
    }

    std::vector<StarSource> all;
    all.reserve(stars.size());
    std::set<int> hipparcosHd;
    for (auto& [hip, s] : stars) {
        all.push_back(s);
        if (s.hd > 0)
            hipparcosHd.insert(s.hd);
    }
    const size_t hdOnly = AddHdStars(kstarsDir, stars, hipparcosHd, all);
    const size_t outsideHipparcos = AddStarsOutsideHipparcos(zoneFiles, all);
    if (!CheckPlacedStars(referencePath, all, &why) || !AddTychoNumbers(tychoPath, all, &why))
        return Fail(why);
    const StarFiles files = PartitionStars(all);

    // Star numbers follow the file order; names are numbered in the same order.
    BuiltStarFiles built;
    if (!BuildStarFiles(files, built, &why))
        return Fail(why);
    const std::vector<std::string>& names = built.names;
    const std::vector<const StarSource*>& ordered = built.ordered;
    for (const BuiltStarFiles::File& f : built.files) {
        int64_t count = 0;
        if (!ValidateStarFile(f.bytes.data(), f.bytes.size(), f.recordSize, 32767, &count, &why))
            return Fail(std::string(f.name) + ": " + why);
        if (!WriteBytes(outDir + "/" + f.name, f.bytes))
            return Fail("cannot write " + outDir + "/" + f.name);
        StarZoneEntry zones[kStarZoneCount];
        int largest = 0;
        if (ParseStarZoneIndex(f.bytes.data(), f.bytes.size(), count, zones))
            for (const StarZoneEntry& e : zones)
                largest = std::max(largest, int(e.count));
        std::printf("%-13s %7lld stars, largest zone %d\n", f.name, static_cast<long long>(count), largest);
    }
    // The rules the reader relies on: the bright file holds every star to V 7.0 and
    // every BSC and FK5 star; no star is in two files.
    size_t hrStars = 0, hrDesignated = 0;
    for (const StarSource* s : files.hip)
        if (MagnitudeClass(s->vmag) <= 90 || s->hr > 0)
            return Fail("a star to V 7.0 or a BSC star is missing from the bright file");
    for (const StarSource* s : files.bright)
        if (s->hr > 0) {
            ++hrStars;
            if (s->bayer[3] != 255)
                ++hrDesignated;
        }
    std::set<int> seen;
    for (const StarSource* s : ordered)
        if (s->hip > 0 && !seen.insert(s->hip).second)
            return Fail("Hipparcos star " + std::to_string(s->hip) + " is in two files");
    if (!WriteBytes(outDir + "/NAMES.BIN", BuildNamesFile(names)))
        return Fail("cannot write NAMES.BIN");
    // The information windows' tables: the variability types and the landmark stars.
    {
        const std::string types = VariabilityTypesText(), landmarks = BuildLandmarkFile(all);
        if (!WriteBytes(outDir + "/VarTypes.doc", std::vector<uint8_t>(types.begin(), types.end())) ||
            !WriteBytes(outDir + "/stars.txt", std::vector<uint8_t>(landmarks.begin(), landmarks.end())))
            return Fail("cannot write VarTypes.doc and stars.txt");
    }
    const StarDescFiles desc = BuildStarDescriptions(ordered, multiples);
    if (!WriteBytes(outDir + "/st_desc.bas", desc.base) || !WriteBytes(outDir + "/st_desc.add", desc.add) ||
        !WriteBytes(outDir + "/st_desc.dms", desc.dms))
        return Fail("cannot write the star descriptions");
    std::printf("Hipparcos stars %zu, HD stars outside Hipparcos %zu, other stars %zu, BSC stars %zu (%zu with Bayer/Flamsteed), "
                "names %zu, descriptions %zu, multiple stars %zu\n",
                seen.size(), hdOnly, outsideHipparcos, hrStars, hrDesignated, names.size(), ordered.size(), multiples.size());
    return 0;
}

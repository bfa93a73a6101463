// Builds the star catalogue of the data tree from the unpacked public sources:
//   nx_build_stars <stars folder> <western sky culture folder> <star positions json>
//                  <planetarium star folder> <output folder>
// The stars folder holds the Hipparcos star files of the planetarium data package
// (binary zone files with parallaxes and spectral types, proper motions, cross
// identifications, Bayer and Flamsteed designations, variable and double star lists);
// the positions file lists J2000 positions, V magnitudes and B-V by Hipparcos number;
// the planetarium star folder holds binary star files with HD numbers (to V 8), from
// which the HD stars outside Hipparcos are taken.
// Writes ST_RAM_3.DAT, ST_HIP.SPH, ST_HD.SPH, ST_SPH_3.DAT, NAMES.BIN and st_desc.bas,
// st_desc.add, st_desc.dms, checks each star file with the reader's validation and
// the rules the reader relies on, and prints the counts.
#include "sky/stars_file.h"
#include "tools/lib/stars_build.h"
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
constexpr double kDeg = 3.14159265358979323846 / 180.0;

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

struct HipExtra {
    int spectral = -1;     // line of the spectral type list
    double parallax = 0;   // mas
    double vmag = 99;
};

// One record of the binary zone files: the zone it is stored in, its Hipparcos number
// (0 for a star outside Hipparcos), its place and yearly motion in the zone's own plane
// coordinates, V and parallax.
struct ZoneStar {
    int zone = 0;
    int hip = 0;
    double x0 = 0, x1 = 0, dx0 = 0, dx1 = 0;
    double vmag = 99, parallax = 0;
};

// The binary zone files: a 32-byte header (magic, type, version, level, magnitude
// scale), the star count of each of the 20 x 4^level zones, then 28-byte little-endian
// star records (Hipparcos number, two plane coordinates, B-V and magnitude bytes,
// spectral type index, two yearly motions, parallax in 0.01 mas). The Hipparcos stars
// give their spectral type and parallax; every record is kept for the stars outside
// Hipparcos, whose places are found from the zone's plane (see FitZonePlanes).
void ReadHipZoneFile(const std::string& path, std::unordered_map<int, HipExtra>& out, std::vector<ZoneStar>& records)
{
    const std::string d = ReadText(path);
    auto le32 = [&](size_t at) {
        return int32_t(uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
                       uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24);
    };
    if (d.size() < 32 || uint32_t(le32(0)) != 0x835f040au || le32(4) != 0) {
        std::fprintf(stderr, "nx_build_stars: %s is not a Hipparcos zone file\n", path.c_str());
        std::exit(1);
    }
    const int level = le32(16);
    const double magMin = le32(20), magRange = le32(24), magSteps = le32(28);
    if (level < 0 || level > 4 || magSteps <= 0) {
        std::fprintf(stderr, "nx_build_stars: %s has a bad header\n", path.c_str());
        std::exit(1);
    }
    const size_t zones = size_t(20) << (2 * level);
    if (d.size() < 32 + 4 * zones) {
        std::fprintf(stderr, "nx_build_stars: %s has a short header\n", path.c_str());
        std::exit(1);
    }
    size_t total = 0;
    for (size_t z = 0; z < zones; ++z)
        total += uint32_t(le32(32 + 4 * z));
    const size_t start = 32 + 4 * zones;
    if (total > d.size() / 28 || d.size() != start + 28 * total) {
        std::fprintf(stderr, "nx_build_stars: %s has a wrong size\n", path.c_str());
        std::exit(1);
    }
    size_t i = 0;
    for (size_t z = 0; z < zones; ++z)
        for (uint32_t k = 0, n = uint32_t(le32(32 + 4 * z)); k < n; ++k, ++i) {
            const size_t at = start + 28 * i;
            ZoneStar r;
            r.zone = int(z);
            r.hip = le32(at) & 0xFFFFFF;
            r.x0 = le32(at + 4);
            r.x1 = le32(at + 8);
            r.vmag = (magMin + uint8_t(d[at + 13]) * magRange / magSteps) / 1000.0;
            r.dx0 = le32(at + 16);
            r.dx1 = le32(at + 20);
            r.parallax = le32(at + 24) * 0.01;
            records.push_back(r);
            if (r.hip == 0 || out.count(r.hip))
                continue;
            HipExtra e;
            e.vmag = r.vmag;
            e.spectral = uint8_t(d[at + 14]) | uint8_t(d[at + 15]) << 8;
            e.parallax = r.parallax;
            out[r.hip] = e;
        }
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

constexpr double kPi = 3.14159265358979323846;
constexpr double kMasToRad = kPi / (180.0 * 3600.0 * 1000.0);
constexpr double kFaintestOutsideHipparcos = 9.0;

// Yearly change of a star's unit vector from its proper motion (radians).
std::array<double, 3> MotionVector(const StarSource& s)
{
    const double ca = std::cos(s.ra), sa = std::sin(s.ra), cd = std::cos(s.dec), sd = std::sin(s.dec);
    const double ma = s.pmRaCosDec * kMasToRad, md = s.pmDec * kMasToRad;
    return {-sa * ma - sd * ca * md, ca * ma - sd * sa * md, cd * md};
}

// Places on the sky, for finding whether a star lies within 10 arcseconds of one taken.
class PlaceGrid {
public:
    void Add(double ra, double dec) { m_cells[Key(Cell(ra, dec))].push_back({ra, dec}); }
    bool Near(double ra, double dec) const
    {
        const auto [i, j] = Cell(ra, dec);
        const double limit = std::cos(10.0 / 3600.0 * kDeg);
        for (long di = -1; di <= 1; ++di)
            for (long dj = -1; dj <= 1; ++dj) {
                auto it = m_cells.find(Key({i + di, j + dj}));
                if (it == m_cells.end())
                    continue;
                for (const auto& [r, d] : it->second)
                    if (std::sin(dec) * std::sin(d) + std::cos(dec) * std::cos(d) * std::cos(ra - r) > limit)
                        return true;
            }
        return false;
    }

private:
    static constexpr double kCell = 0.01 * kDeg;
    static std::pair<long, long> Cell(double ra, double dec)
    {
        return {std::lround(ra * std::cos(dec) / kCell), std::lround(dec / kCell)};
    }
    static long Key(std::pair<long, long> c) { return (c.first + 100000) * 1000000 + (c.second + 100000); }
    std::unordered_map<long, std::vector<std::pair<double, double>>> m_cells;
};

int Fail(const std::string& what)
{
    std::fprintf(stderr, "nx_build_stars: %s\n", what.c_str());
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: nx_build_stars <stars folder> <sky culture folder> <positions json> "
                             "<planetarium star folder> <output folder>\n");
        return 2;
    }
    const std::string starsDir = argv[1], cultureDir = argv[2], positions = argv[3], kstarsDir = argv[4],
                      outDir = argv[5];

    // Positions, magnitudes and colours by Hipparcos number.
    std::map<int, StarSource> stars;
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
                return Fail("unexpected layout of the positions file");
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
    }

    // Parallaxes and spectral types.
    std::unordered_map<int, HipExtra> extra;
    std::vector<std::vector<ZoneStar>> zoneFiles(3);
    for (int level = 0; level < 3; ++level)
        ReadHipZoneFile(starsDir + "/stars_" + std::to_string(level) + "_0v0_8.cat", extra, zoneFiles[size_t(level)]);
    const std::vector<std::string> spectra = Lines(ReadText(starsDir + "/stars_hip_sp_0v0_4.cat"));
    for (auto& [hip, s] : stars) {
        auto e = extra.find(hip);
        if (e == extra.end())
            continue;
        s.parallax = e->second.parallax;
        if (e->second.spectral >= 0 && size_t(e->second.spectral) < spectra.size())
            s.spectrum = spectra[size_t(e->second.spectral)];
    }
    // Proper motions.
    for (const std::string& line : Lines(ReadText(starsDir + "/hip_pm.dat"))) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = SplitTabs(line);
        if (f.size() < 3)
            continue;
        auto it = stars.find(std::atoi(f[0].c_str()));
        if (it != stars.end()) {
            it->second.pmRaCosDec = std::atof(f[1].c_str());
            it->second.pmDec = std::atof(f[2].c_str());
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
    // Bayer and Flamsteed designations.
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
    // Proper names: the first name of each star.
    for (const std::string& line : Lines(ReadText(cultureDir + "/star_names.fab"))) {
        const size_t bar = line.find('|');
        const size_t open = line.find("_(\""), close = line.find("\")");
        if (bar == std::string::npos || open == std::string::npos || close == std::string::npos || close < open)
            continue;
        auto it = stars.find(std::atoi(line.c_str()));
        if (it != stars.end() && it->second.name.empty())
            it->second.name = line.substr(open + 3, close - open - 3);
    }
    // Variable stars, then the double-star systems (a variable keeps its symbol).
    for (const std::string& line : Lines(ReadText(starsDir + "/gcvs_hip_part.dat"))) {
        if (line.empty() || line[0] == '#')
            continue;
        auto it = stars.find(std::atoi(line.c_str()));
        if (it != stars.end())
            it->second.kind = 2;
    }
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
    const std::vector<MultipleStar> multiples = MakeMultipleStars(doubles, stars);
    {
        std::vector<uint8_t> check;
        std::string why;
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
    // HD stars that are not Hipparcos stars, from the planetarium package's files.
    std::vector<StarSource> hdStars;
    ReadPlanetariumStars(kstarsDir + "/namedstars.dat", hdStars);
    ReadPlanetariumStars(kstarsDir + "/unnamedstars.dat", hdStars);
    // A star within 10 arcseconds of a Hipparcos star is that star under another HD
    // number (a component listed apart): it is left out.
    PlaceGrid taken;
    for (const auto& [hip, s] : stars)
        taken.Add(s.ra, s.dec);
    size_t hdOnly = 0;
    std::set<int> hdTaken;
    for (const StarSource& s : hdStars)
        if (s.hd > 0 && !hipparcosHd.count(s.hd) && !taken.Near(s.ra, s.dec) && hdTaken.insert(s.hd).second) {
            all.push_back(s);
            ++hdOnly;
        }
    for (size_t i = all.size() - hdOnly; i < all.size(); ++i)
        taken.Add(all[i].ra, all[i].dec);

    // The stars outside Hipparcos of the zone files, to V 9. Each zone's plane is found
    // from its Hipparcos stars; their yearly motions take the scale that the Hipparcos
    // stars' own motions give. A star within 10 arcseconds of a star already taken is
    // that star (a Hipparcos or HD star) and is left out.
    size_t tychoOnly = 0;
    {
        struct Pending {
            ZonePlane plane;
            const ZoneStar* star;
        };
        std::vector<Pending> pending;
        std::vector<double> ratios, residuals;
        size_t zonesWithout = 0;
        for (const std::vector<ZoneStar>& records : zoneFiles) {
            for (size_t i = 0, j = 0; i < records.size(); i = j) {
                while (j < records.size() && records[j].zone == records[i].zone)
                    ++j;
                std::vector<double> x0, x1;
                std::vector<std::array<double, 3>> dirs;
                std::vector<const StarSource*> known;
                std::vector<const ZoneStar*> knownRecords;
                bool wanted = false;
                for (size_t k = i; k < j; ++k) {
                    const ZoneStar& r = records[k];
                    wanted |= r.hip == 0 && r.vmag <= kFaintestOutsideHipparcos;
                    auto it = r.hip > 0 ? stars.find(r.hip) : stars.end();
                    if (it == stars.end())
                        continue;
                    const StarSource& s = it->second;
                    x0.push_back(r.x0);
                    x1.push_back(r.x1);
                    dirs.push_back({std::cos(s.dec) * std::cos(s.ra), std::cos(s.dec) * std::sin(s.ra), std::sin(s.dec)});
                    known.push_back(&s);
                    knownRecords.push_back(&r);
                }
                if (!wanted)
                    continue;
                ZonePlane plane;
                double rms = 0;
                if (!FitZonePlane(x0, x1, dirs, plane, &rms)) {
                    ++zonesWithout;
                    continue;
                }
                residuals.push_back(rms);
                for (size_t k = 0; k < known.size(); ++k) {
                    const std::array<double, 3> m = MotionVector(*known[k]);
                    const ZoneStar& r = *knownRecords[k];
                    double w[3];
                    for (int c = 0; c < 3; ++c)
                        w[c] = r.dx0 * plane.axis0[c] + r.dx1 * plane.axis1[c];
                    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
                    const double mm = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
                    // Only clear motions (over 20 mas a year) measure the scale.
                    if (ww > 0 && mm > std::pow(20.0 * kMasToRad, 2))
                        ratios.push_back((m[0] * w[0] + m[1] * w[1] + m[2] * w[2]) / ww);
                }
                for (size_t k = i; k < j; ++k)
                    if (records[k].hip == 0 && records[k].vmag <= kFaintestOutsideHipparcos)
                        pending.push_back({plane, &records[k]});
            }
        }
        if (residuals.empty() || ratios.size() < 100)
            return Fail("the zone files give no planes to place their stars outside Hipparcos");
        std::sort(residuals.begin(), residuals.end());
        std::sort(ratios.begin(), ratios.end());
        const double medianResidual = residuals[residuals.size() / 2];
        const double scale = ratios[ratios.size() / 2];
        const double spread = (ratios[ratios.size() * 3 / 4] - ratios[ratios.size() / 4]) / scale;
        if (medianResidual > 1.0 || spread > 0.1)
            return Fail("the zone planes do not fit their Hipparcos stars (median residual " +
                        std::to_string(medianResidual) + "\", motion scale spread " + std::to_string(spread) + ")");
        for (const Pending& p : pending) {
            const ZoneStar& r = *p.star;
            const std::array<double, 3> d = ZonePlaneDirection(p.plane, r.x0, r.x1);
            StarSource s;
            s.ra = std::atan2(d[1], d[0]);
            if (s.ra < 0)
                s.ra += 2 * kPi;
            s.dec = std::asin(std::clamp(d[2], -1.0, 1.0));
            if (taken.Near(s.ra, s.dec))
                continue;
            double m[3];
            for (int c = 0; c < 3; ++c)
                m[c] = scale * (r.dx0 * p.plane.axis0[c] + r.dx1 * p.plane.axis1[c]);
            const double east[3] = {-std::sin(s.ra), std::cos(s.ra), 0.0};
            const double north[3] = {-std::sin(s.dec) * std::cos(s.ra), -std::sin(s.dec) * std::sin(s.ra), std::cos(s.dec)};
            s.pmRaCosDec = (m[0] * east[0] + m[1] * east[1]) / kMasToRad;
            s.pmDec = (m[0] * north[0] + m[1] * north[1] + m[2] * north[2]) / kMasToRad;
            s.parallax = r.parallax > 0 ? r.parallax : 0;
            s.vmag = r.vmag;
            all.push_back(s);
            taken.Add(s.ra, s.dec);
            ++tychoOnly;
        }
        std::printf("Zone planes: %zu fitted (median residual %.2f\"), %zu without enough Hipparcos stars; "
                    "motion scale %.6g (quartile spread %.4f)\n",
                    residuals.size(), medianResidual, zonesWithout, scale, spread);
    }
    const StarFiles files = PartitionStars(all);

    // Star numbers follow the file order; names are numbered in the same order.
    BuiltStarFiles built;
    std::string why;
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
        std::printf("%-13s %7lld stars\n", f.name, static_cast<long long>(count));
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
    const StarDescFiles desc = BuildStarDescriptions(ordered, multiples);
    if (!WriteBytes(outDir + "/st_desc.bas", desc.base) || !WriteBytes(outDir + "/st_desc.add", desc.add) ||
        !WriteBytes(outDir + "/st_desc.dms", desc.dms))
        return Fail("cannot write the star descriptions");
    std::printf("Hipparcos stars %zu, HD stars outside Hipparcos %zu, other stars to V 9 %zu, BSC stars %zu (%zu with Bayer/Flamsteed), "
                "names %zu, descriptions %zu, multiple stars %zu\n",
                seen.size(), hdOnly, tychoOnly, hrStars, hrDesignated, names.size(), ordered.size(), multiples.size());
    return 0;
}

// Writes the object and site menu file of the panels (MEDIA/panels/Pop_menu.dat) and the
// location sets (CATALOGS/features/{venus,venus_lp,cities,observat,moon,moon_lp,mars,
// mars_lp}.nms and .top) from the authored table data/panels/sites.tsv and, for the star,
// deep-sky, asteroid and comet menus, from the catalogues already built into the data tree
// (a catalogue that is not there leaves its menu out).
// usage: nx_build_panel_menus <sites.tsv> <data tree> [<city list> <location list> <region table>]
// With the last three (the npm city list, the data package's location list unpacked and its
// region table), the Earth's location sets hold every town of the city list and every
// observatory of the location list (tools/lib/places_build.h); the site menus keep the
// authored short lists.
// The file formats are described in panels/objectmenus.h. Every limit the program's reader
// relies on is checked here: at most 31 entries per site list, names that fit their fields,
// latitudes within ±90°, longitudes within ±360°. Longitudes are written east: in the menu
// file folded into 0-360° for every body; in the location sets within ±180° for the Earth
// and the Moon, whose longitudes are read east or west, and within 0-360° for Venus and
// Mars, whose longitudes run all round.
#include "sky/deepsky_file.h"
#include "sky/smallbody_file.h"
#include "sky/stars_file.h"
#include "tools/lib/places_build.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {


struct Site {
    std::string name;   // Windows-1252
    double lat, lon, height;
    std::string text;   // Windows-1252: a feature's description and the origin of its name
};

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "nx_build_panel_menus: %s\n", why.c_str());
    std::exit(1);
}

// UTF-8 to Windows-1252 for the Latin-1 range the table uses.
std::string ToWindows1252(const std::string& s, int line)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
            out += char((c == 0xC3 ? 0xC0 : 0x80) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            ++i;
        } else {
            Fail("line " + std::to_string(line) + ": a character outside Latin-1");
        }
    }
    return out;
}

// A Windows-1252 name with the accented Latin letters written plain, upper case.
std::string Unaccented(const std::string& name)
{
    // 0xC0 to 0xFF.
    static const char kPlain[] = "AAAAAAACEEEEIIII"
                                 "DNOOOOOxOUUUUYTs"
                                 "AAAAAAACEEEEIIII"
                                 "DNOOOOO/OUUUUYTY";
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 0xC0 ? kPlain[u - 0xC0] : char(std::toupper(u));
    }
    return out;
}

double East(double lon) { return lon < 0 ? lon + 360 : lon; }
double EastOrWest(double lon) { return lon > 180 ? lon - 360 : lon < -180 ? lon + 360 : lon; }

void PutBE16(std::string& o, unsigned v) { o += char(v >> 8 & 255); o += char(v & 255); }
void PutBE32(std::string& o, uint32_t v) { PutBE16(o, v >> 16); PutBE16(o, v & 0xFFFF); }
void PutBEFloat(std::string& o, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutBE32(o, u);
}
void PutLE16(std::string& o, unsigned v) { o += char(v & 255); o += char(v >> 8 & 255); }
void PutLE32(std::string& o, uint32_t v) { PutLE16(o, v & 0xFFFF); PutLE16(o, v >> 16); }
void PutLEFloat(std::string& o, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutLE32(o, u);
}
void PutName(std::string& o, const std::string& name, size_t field)
{
    std::string n = name.substr(0, field - 1);
    n.resize(field, '\0');
    o += n;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f)
            Fail("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

struct CatalogueEntry {
    std::string name;
    uint32_t id;
};

constexpr size_t kCatalogueNameMax = 27;   // the entry's 28-byte field, zero-terminated
constexpr size_t kMenuEntries = 32;

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return {};
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A zero-terminated text of at most size bytes.
std::string FieldText(const uint8_t* p, size_t size)
{
    size_t n = 0;
    while (n < size && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A named object and its brightness class (smaller is brighter).
struct Ranked {
    int rank;
    std::string name;
    uint32_t id;
};

// The brightest of the objects, brightest first (ties by id), one a name: components of a
// system sharing a name are stood for by the brightest.
std::vector<CatalogueEntry> BrightestDistinct(std::vector<Ranked> named)
{
    std::sort(named.begin(), named.end(),
              [](const Ranked& a, const Ranked& b) { return a.rank != b.rank ? a.rank < b.rank : a.id < b.id; });
    std::vector<CatalogueEntry> out;
    for (const Ranked& r : named) {
        if (out.size() == kMenuEntries)
            break;
        if (std::none_of(out.begin(), out.end(), [&](const CatalogueEntry& e) { return e.name == r.name; }))
            out.push_back({r.name, r.id});
    }
    return out;
}

// The brightest stars with a proper name, brightest first; the id is the star's record
// in the star descriptions, the number the star layer is asked with.
std::vector<CatalogueEntry> BrightestNamedStars(const fs::path& catalogs)
{
    const std::vector<uint8_t> stars = ReadBytes(catalogs / "ST_RAM_3.DAT");
    const std::vector<uint8_t> names = ReadBytes(catalogs / "NAMES.BIN");
    constexpr size_t kNameRecord = 26;
    if (stars.size() < size_t(kStarIndexSize) || names.empty() || names.size() % kNameRecord)
        return {};
    const size_t nameCount = names.size() / kNameRecord;
    std::vector<Ranked> named;
    for (size_t at = kStarIndexSize; at + kStarRecordSize <= stars.size(); at += kStarRecordSize) {
        StarRecord r;
        DecodeStarRecord(stars.data() + at, kStarRecordSize, r);
        if (r.nameIndex < 0 || size_t(r.nameIndex) >= nameCount || r.number < 0)
            continue;
        std::string name = FieldText(names.data() + size_t(r.nameIndex) * kNameRecord, kNameRecord);
        if (!name.empty() && name.size() <= kCatalogueNameMax)
            named.push_back({r.magClass, std::move(name), uint32_t(r.number)});
    }
    return BrightestDistinct(std::move(named));
}

// The brightest deep-sky objects with a name, brightest first; the id is the deep-sky
// layer's: subtype in bits 16-23, the record of its description file below.
std::vector<CatalogueEntry> BrightestNamedDeepSky(const fs::path& catalogs)
{
    const std::vector<uint8_t> cat = ReadBytes(catalogs / "non_st_float.sph");
    const std::vector<uint8_t> names = ReadBytes(catalogs / "ns_names.bin");
    if (cat.size() < size_t(kDeepSkyIndexSize) || names.empty() || names.size() % kDeepSkyNameRecordSize)
        return {};
    const size_t nameCount = names.size() / kDeepSkyNameRecordSize;
    std::vector<Ranked> named;
    for (size_t at = kDeepSkyIndexSize; at + kDeepSkyRecordSize <= cat.size(); at += kDeepSkyRecordSize) {
        DeepSkyRecord r;
        DecodeDeepSkyRecord(cat.data() + at, r);
        if (r.nameIndex < 0 || size_t(r.nameIndex) >= nameCount || r.magnitude == kDeepSkyNoMagnitudeCode ||
            r.number < 0)
            continue;
        std::string name =
            FieldText(names.data() + size_t(r.nameIndex) * kDeepSkyNameRecordSize, kDeepSkyNameLength);
        if (!name.empty() && name.size() <= kCatalogueNameMax)
            named.push_back({r.magnitude, std::move(name), uint32_t(r.subtype) << 16 | uint16_t(r.number)});
    }
    return BrightestDistinct(std::move(named));
}

// The first numbered asteroids, "1 Ceres" ...; the id is the asteroid's record.
std::vector<CatalogueEntry> FirstNumberedAsteroids(const fs::path& catalogs)
{
    const std::vector<uint8_t> file = ReadBytes(catalogs / "AST_ND.DAT");
    std::map<int, CatalogueEntry> numbered;   // the first record of a number
    for (size_t i = 0; (i + 1) * kAsteroidNameRecordSize <= file.size() && i < kSmallBodyMaxRecords; ++i) {
        AsteroidNameRecord r;
        DecodeAsteroidName(file.data() + i * kAsteroidNameRecordSize, r);
        if (r.number < 1 || r.number > int(kMenuEntries) || !r.name[0] || numbered.count(r.number))
            continue;
        std::string name = std::to_string(r.number) + " " + r.name;
        if (name.size() <= kCatalogueNameMax)
            numbered[r.number] = {std::move(name), uint32_t(i)};
    }
    std::vector<CatalogueEntry> out;
    for (auto& [number, e] : numbered)
        out.push_back(std::move(e));
    return out;
}

// The lowest-numbered periodic comets ("1P/Halley" ...), one entry a number: the comet
// itself, not its fragments (the shortest name). The id is its first element set, from
// which the comet layer chooses the set nearest the time.
std::vector<CatalogueEntry> FirstPeriodicComets(const fs::path& index)
{
    const std::vector<uint8_t> file = ReadBytes(index / "FCOMNAM.IDX");
    std::map<int, CatalogueEntry> byNumber;
    for (size_t at = 0; at + kCometNameEntrySize <= file.size(); at += kCometNameEntrySize) {
        CometNameEntry e;
        DecodeCometNameEntry(file.data() + at, e);
        const std::string name = e.name;
        const size_t p = name.find("P/");
        if (p == 0 || p == std::string::npos || name.size() > kCatalogueNameMax || e.first < 0 || e.first > e.last ||
            name.find_first_not_of("0123456789") != p)
            continue;
        const int number = std::atoi(name.c_str());
        const auto old = byNumber.find(number);
        if (old == byNumber.end() || name.size() < old->second.name.size())
            byNumber[number] = {name, uint32_t(e.first)};
    }
    std::vector<CatalogueEntry> out;
    for (const auto& [number, e] : byNumber)
        if (out.size() < kMenuEntries)
            out.push_back(e);
    return out;
}

// The names of a location set sorted as the program searches them: double quotes dropped,
// upper case, bytes compared unsigned.
std::string SearchKey(const std::string& name)
{
    std::string k;
    for (const char c : name)
        if (c != '"')
            k += char(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

// One location set: the names file (u16 count, u16 record size, the sorted names) and the
// positions file beside it (u16 kind, u16 0, u16 count, count x {u32 offset, u16 length},
// then per place f32 latitude, f32 longitude east, f32 third value: a size in km for kind 3,
// a height in m for kind 4, else 0; then the description, when there is one).
void WriteFeatures(const fs::path& folder, const std::string& stem, std::vector<Site> sites, unsigned kind,
                   bool eastOrWest)
{
    if (sites.empty() || sites.size() > 65535)
        Fail("feature count of " + stem);
    std::stable_sort(sites.begin(), sites.end(),
                     [](const Site& a, const Site& b) { return SearchKey(a.name) < SearchKey(b.name); });
    // Records of 32 bytes, or as long as the longest name and its zero.
    size_t nameSize = 32;
    for (const Site& s : sites)
        nameSize = std::max(nameSize, s.name.size() + 1);
    if (nameSize > 64)
        Fail("a name longer than 63 characters in " + stem);
    std::string nms;
    PutLE16(nms, unsigned(sites.size()));
    PutLE16(nms, nameSize);
    for (const Site& s : sites)
        PutName(nms, s.name, nameSize);
    std::string top;
    PutLE16(top, kind);
    PutLE16(top, 0);
    PutLE16(top, unsigned(sites.size()));
    // Records: the three values, then the text (when there is one) with its zero; at most
    // 268 bytes each.
    std::string records;
    uint32_t offset = uint32_t(6 + 6 * sites.size());
    for (const Site& s : sites) {
        std::string r;
        PutLEFloat(r, float(s.lat));
        PutLEFloat(r, float(eastOrWest ? EastOrWest(s.lon) : East(s.lon)));
        PutLEFloat(r, kind == 3 || kind == 4 ? float(s.height) : 0.0f);
        if (!s.text.empty())
            r += s.text + '\0';
        if (r.size() > 268)
            Fail("a record longer than 268 bytes in " + stem);
        PutLE32(top, offset);
        PutLE16(top, unsigned(r.size()));
        offset += uint32_t(r.size());
        records += r;
    }
    top += records;
    WriteFile(folder / (stem + ".nms"), nms);
    WriteFile(folder / (stem + ".top"), top);
}

}  // namespace

std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail(std::string("cannot read ") + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The Earth's towns and observatories from the city list and the location list, each with
// its lines of text (each zero-terminated in the record).
void PlacesFromSources(const char* cityPath, const char* locationPath, const char* regionPath,
                       const std::vector<Site>& authoredTowns, const std::vector<Site>& authoredObservatories,
                       std::vector<Site>& towns, std::vector<Site>& observatories)
{
    std::string why;
    const std::vector<TownRecord> cities = ParseTownList(ReadText(cityPath), why);
    if (cities.size() < 7000)
        Fail("the city list did not read (" + std::to_string(cities.size()) + " towns) " + why);
    const std::string locationText = ReadText(locationPath);
    const std::vector<BaseLocation> locations =
        ParseBaseLocations(std::vector<uint8_t>(locationText.begin(), locationText.end()), why);
    const auto regions = ParseRegionCountries(ReadText(regionPath));
    if (locations.empty() || regions.size() < 20)
        Fail("the location list or its region table did not read " + why);
    auto toSites = [](const std::vector<LocationSite>& from) {
        std::vector<Site> out;
        for (const LocationSite& l : from) {
            std::string text;
            for (const std::string& f : l.fields)
                text += (text.empty() ? "" : std::string(1, '\0')) + f.substr(0, 100);
            out.push_back({l.name, l.latitude, l.longitude, l.height, text});
        }
        return out;
    };
    towns = toSites(TownSites(cities));
    observatories = toSites(ObservatorySites(locations, cities, regions));
    // A town of the authored list keeps its height (the city list gives none): the town of
    // its name within 50 km, the accents left aside (Bogota), else the town nearest to it
    // within 5 km (Bengaluru).
    size_t townHeights = 0;
    for (const Site& a : authoredTowns) {
        Site* same = nullptr;
        Site* nearest = nullptr;
        double bestSame = 50.0, best = 5.0;
        for (Site& t : towns) {
            const double d = PlaceDistanceKm(a.lat, a.lon, t.lat, t.lon);
            if (d < bestSame && Unaccented(a.name) == Unaccented(t.name))
                bestSame = d, same = &t;
            if (d < best)
                best = d, nearest = &t;
        }
        if (Site* t = same ? same : nearest) {
            t->height = a.height;
            ++townHeights;
        }
    }
    // An observatory the location list gives no height takes that of the authored
    // observatory at its place.
    std::vector<std::string> noHeight;
    for (Site& o : observatories) {
        if (o.height != 0)
            continue;
        for (const Site& a : authoredObservatories)
            if (PlaceDistanceKm(a.lat, a.lon, o.lat, o.lon) < 3.0)
                o.height = a.height;
        if (o.height == 0)
            noHeight.push_back(o.name);
    }
    // Every town and most observatories are there, each with its country.
    const size_t cityCount = cities.size();
    if (towns.size() != cityCount || observatories.size() < 400)
        Fail("towns or observatories missing: " + std::to_string(towns.size()) + " of " + std::to_string(cityCount) +
             " towns, " + std::to_string(observatories.size()) + " observatories");
    for (const auto* list : {&towns, &observatories})
        for (const Site& s : *list)
            if (s.text.empty() || s.text[0] == '\0' || s.name.empty() || !(std::fabs(s.lat) <= 90) ||
                !(std::fabs(s.lon) <= 360))
                Fail("a place without its country or place: " + s.name);
    std::printf("nx_build_panel_menus: %zu towns, %zu observatories\n", towns.size(), observatories.size());
    // Where no source gives a height, the place shows 0 m: said here.
    std::printf("nx_build_panel_menus: the city list gives no heights: %zu of the %zu towns have theirs from the "
                "site table, the others none\n",
                townHeights, towns.size());
    if (!noHeight.empty()) {
        std::string names;
        for (size_t i = 0; i < noHeight.size() && i < 5; ++i)
            names += (i ? ", " : "") + noHeight[i];
        std::printf("nx_build_panel_menus: %zu observatories have no height in the location list or the site table "
                    "(%s%s)\n",
                    noHeight.size(), names.c_str(), noHeight.size() > 5 ? ", ..." : "");
    }
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: nx_build_panel_menus <sites.tsv> <data tree> [<city list> <location list> "
                             "<region table>]\n");
        return 2;
    }
    static const std::map<std::string, int> kinds = {
        {"venus-feature", 0}, {"venus-landing", 1}, {"city", 2},         {"observatory", 3},
        {"moon-feature", 4},  {"moon-landing", 5},  {"mars-feature", 6}, {"mars-landing", 7}};
    std::vector<Site> lists[8];
    // Catalogue menus (kinds 8-12): name and object id. The constellations are authored;
    // the other kinds come from the built catalogues.
    static const std::map<std::string, int> catalogues = {{"constellation", 10}};
    std::map<int, std::vector<CatalogueEntry>> catalogueLists;
    std::ifstream in(argv[1]);
    if (!in)
        Fail(std::string("cannot read ") + argv[1]);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (text.empty() || text[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(text);
        for (std::string t; std::getline(ss, t, '\t');)
            f.push_back(t);
        if (const auto c = catalogues.find(f[0]); c != catalogues.end()) {
            if (f.size() < 3)
                Fail("line " + std::to_string(line) + ": kind, name, object id");
            CatalogueEntry e{ToWindows1252(f[1], line), uint32_t(std::strtoul(f[2].c_str(), nullptr, 10))};
            if (e.name.empty() || e.name.size() > 27)
                Fail("line " + std::to_string(line) + ": a name of 1 to 27 characters");
            catalogueLists[c->second].push_back(e);
            continue;
        }
        if (f.size() < 4)
            Fail("line " + std::to_string(line) + ": kind, name, latitude, longitude");
        const auto kind = kinds.find(f[0]);
        if (kind == kinds.end())
            Fail("line " + std::to_string(line) + ": unknown kind " + f[0]);
        Site s{ToWindows1252(f[1], line), std::atof(f[2].c_str()), std::atof(f[3].c_str()),
               f.size() > 4 ? std::atof(f[4].c_str()) : 0.0, f.size() > 5 ? ToWindows1252(f[5], line) : std::string()};
        if (s.text.size() > 255 || s.text.find('\0') != std::string::npos)
            Fail("line " + std::to_string(line) + ": a description of at most 255 characters");
        if (s.name.empty() || s.name.size() > 31)
            Fail("line " + std::to_string(line) + ": a name of 1 to 31 characters");
        if (!(std::fabs(s.lat) <= 90) || !(std::fabs(s.lon) <= 360))
            Fail("line " + std::to_string(line) + ": latitude or longitude out of range");
        lists[kind->second].push_back(s);
    }
    const fs::path tree = argv[2];
    const std::pair<int, std::vector<CatalogueEntry>> built[] = {
        {8, FirstNumberedAsteroids(tree / "CATALOGS")},
        {9, FirstPeriodicComets(tree / "INDEX")},
        {11, BrightestNamedStars(tree / "CATALOGS")},
        {12, BrightestNamedDeepSky(tree / "CATALOGS")},
    };
    for (const auto& [kind, entries] : built) {
        if (entries.empty())
            std::fprintf(stderr, "nx_build_panel_menus: no catalogue for menu kind %d, left out\n", kind);
        else
            catalogueLists[kind] = entries;
    }
    for (int k = 0; k < 8; ++k)
        if (lists[k].size() > 31)
            Fail("more than 31 places of one kind");
    for (const auto& [kind, entries] : catalogueLists)
        if (entries.size() > 32)
            Fail("more than 32 entries in a catalogue menu");

    // The menu file: the eight site blocks, then the catalogue blocks.
    std::string dir, blocks;
    const unsigned count = 8 + unsigned(catalogueLists.size());
    PutBE16(dir, count);
    const uint32_t base = 2 + 8 * count;
    for (int k = 0; k < 8; ++k) {
        PutBE16(dir, unsigned(k));
        PutBE32(dir, base + uint32_t(blocks.size()));
        PutBE16(dir, unsigned(lists[k].size()));
        const bool height = k == 2 || k == 3;
        for (const Site& s : lists[k]) {
            PutName(blocks, s.name, 32);
            PutBEFloat(blocks, float(s.lat * kPi / 180));
            PutBEFloat(blocks, float(East(s.lon) * kPi / 180));
            if (height)
                PutBEFloat(blocks, float(s.height));
        }
    }
    for (const auto& [kind, entries] : catalogueLists) {
        PutBE16(dir, unsigned(kind));
        PutBE32(dir, base + uint32_t(blocks.size()));
        PutBE16(dir, unsigned(entries.size()));
        for (const CatalogueEntry& e : entries) {
            PutName(blocks, e.name, 28);
            PutBE32(blocks, e.id);
        }
    }
    WriteFile(tree / "MEDIA" / "panels" / "Pop_menu.dat", dir + blocks);

    // The location sets: features and landing sites of Venus, the Moon and Mars, the towns
    // and observatories of the Earth (features with their diameters in km and descriptions,
    // towns and observatories with their heights in m).
    const fs::path features = tree / "CATALOGS" / "features";
    if (argc == 6) {
        const std::vector<Site> authoredTowns = lists[2], authoredObservatories = lists[3];
        PlacesFromSources(argv[3], argv[4], argv[5], authoredTowns, authoredObservatories, lists[2], lists[3]);
    }
    const struct {
        const char* stem;
        int list;
        unsigned kind;
        bool eastOrWest;
    } sets[] = {{"venus", 0, 3, false}, {"venus_lp", 1, 0, false}, {"cities", 2, 4, true}, {"observat", 3, 4, true},
                {"moon", 4, 3, true},   {"moon_lp", 5, 0, true},    {"mars", 6, 3, false}, {"mars_lp", 7, 0, false}};
    for (const auto& set : sets)
        WriteFeatures(features, set.stem, lists[set.list], set.kind, set.eastOrWest);
    return 0;
}

/*
 * Turns town records and base locations into location sites with Windows-1252 texts. Towns are put
 * out by descending rank. Observatories borrow their country from a nearby town, chosen with
 * PlaceDistanceKm and the region table that ParseRegionCountries reads.
 */
#include "tools/lib/places_build.h"
#include "framework/constants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {


// Windows-1252 text of a town's name, or the list's own ASCII form of it when the name has
// a character that Windows-1252 lacks; without that form, the name spelled in Latin letters.
std::string NameText(const std::string& utf8, const std::string& ascii)
{
    bool spelledOtherwise = false;
    const std::string text = ToWindows1252(utf8, &spelledOtherwise);
    if (spelledOtherwise && !ascii.empty())
        return ToWindows1252(ascii);
    return text;
}

}  // namespace

double PlaceDistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double kDeg = kPi / 180.0;
    // Cosine of the angle between the places, by the spherical law of cosines. Rounding can push
    // it slightly above 1 for equal places, where acos would give NaN, hence the clamp. One degree
    // of latitude comes out as about 111.2 km.
    const double a = std::sin(lat1 * kDeg) * std::sin(lat2 * kDeg) +
                     std::cos(lat1 * kDeg) * std::cos(lat2 * kDeg) * std::cos((lon1 - lon2) * kDeg);
    return 6371.0 * std::acos(std::clamp(a, -1.0, 1.0));
}

std::map<std::string, std::set<std::string>> ParseRegionCountries(const std::string& table)
{
    std::map<std::string, std::set<std::string>> out;
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream cols(line);
        for (std::string t; std::getline(cols, t, '\t');)
            f.push_back(t);
        // The columns used are the planet, the region and the country codes, second to fourth.
        // Rows for the same region add to one set.
        if (f.size() < 4 || f[1] != "Earth")
            continue;
        std::istringstream codes(f[3]);
        // Codes are joined by bare commas: "FR,DE" gives two, but in "FR, DE" the second piece has
        // three characters and is dropped.
        for (std::string c; std::getline(codes, c, ',');)
            if (c.size() == 2)
                out[f[2]].insert(c);
    }
    return out;
}

std::vector<LocationSite> TownSites(const std::vector<TownRecord>& towns)
{
    std::vector<const TownRecord*> order;
    for (const TownRecord& t : towns)
        order.push_back(&t);
    // Sorts pointers, so the caller's list stays as it is; stable, so towns of equal rank keep
    // their list order.
    std::stable_sort(order.begin(), order.end(),
                     [](const TownRecord* a, const TownRecord* b) { return a->place.rank > b->place.rank; });
    std::vector<LocationSite> out;
    for (const TownRecord* t : order) {
        LocationSite s;
        s.name = NameText(t->place.name, t->asciiName);
        s.latitude = t->place.latitude;
        s.longitude = t->place.longitude;
        s.fields.push_back(ToWindows1252(t->country));
        // A province named like its town would only repeat the name. The raw texts are compared,
        // before conversion.
        if (!t->province.empty() && t->province != t->place.name)
            s.fields.push_back(ToWindows1252(t->province));
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<LocationSite> ObservatorySites(const std::vector<BaseLocation>& locations,
                                           const std::vector<TownRecord>& towns,
                                           const std::map<std::string, std::set<std::string>>& regions)
{
    std::vector<LocationSite> out;
    for (const BaseLocation& l : locations) {
        if (l.role != 'O' || l.planet != "Earth")
            continue;
        // The nearest town of the state, else of the region, within 1,000 km; else the
        // nearest town.
        const auto region = regions.find(l.region);
        const TownRecord *inState = nullptr, *inRegion = nullptr, *any = nullptr;
        // The first two start at the limit, so a town at 1,000 km or more never matches by state
        // or region; the third has no limit.
        double bestState = 1000.0, bestRegion = 1000.0, bestAny = std::numeric_limits<double>::max();
        for (const TownRecord& c : towns) {
            const double d = PlaceDistanceKm(l.latitude, l.longitude, c.place.latitude, c.place.longitude);
            if (d < bestAny)
                bestAny = d, any = &c;
            // The province must equal the state exactly. On equal distances the earlier town
            // stays, as the comparison is strict.
            if (!l.state.empty() && c.province == l.state && d < bestState)
                bestState = d, inState = &c;
            if (region != regions.end() && region->second.count(c.iso2) && d < bestRegion)
                bestRegion = d, inRegion = &c;
        }
        // A match by state wins even when farther: a town of the state at 900 km beats one of the
        // region at 5 km.
        const TownRecord* town = inState ? inState : inRegion ? inRegion : any;
        // Without towns, or when the chosen town has no country, the observatory is left out; no
        // second choice is tried.
        if (!town || town->country.empty())
            continue;
        LocationSite s;
        s.name = ToWindows1252(l.name);
        s.latitude = l.latitude;
        s.longitude = l.longitude;
        s.height = double(l.altitude);
        s.fields.push_back(ToWindows1252(town->country));
        // The state comes from the location itself; the town supplies only the country.
        if (!l.state.empty())
            s.fields.push_back(ToWindows1252(l.state));
        out.push_back(std::move(s));
    }
    return out;
}

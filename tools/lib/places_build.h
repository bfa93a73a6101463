// The Earth's location sets of the Find location dialog: every town of the city list with
// its country and province, and the observatories of the data package's location list
// with their country, state and height.
#pragma once
#include "tools/lib/feature_build.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct LocationSite {
    std::string name;                    // Windows-1252
    double latitude = 0, longitude = 0;  // degrees, east positive
    double height = 0;                   // metres
    std::vector<std::string> fields;     // Windows-1252 lines of text: country, state ...
};

// Great-circle distance in km between two places (degrees) on the Earth.
double PlaceDistanceKm(double lat1, double lon1, double lat2, double lon2);

// The region table of the location list (code, body, region name, ISO 3166 alpha-2 codes
// separated by commas): the Earth's region names with their countries' codes.
std::map<std::string, std::set<std::string>> ParseRegionCountries(const std::string& table);

// The towns: name (its ASCII form when the name holds a character Windows-1252 lacks),
// place, and the lines country and province (the province left out when empty or the
// same as the name). Towns of one name come largest first.
std::vector<LocationSite> TownSites(const std::vector<TownRecord>& towns);

// The Earth's observatories with their height and the lines country and state. The
// list gives a region, not a country: the country is that of the nearest town of the
// city list in the observatory's state (the town's province), else of the nearest town
// of the region's countries, each within 1,000 km; else of the nearest town. An
// observatory without a country is left out.
std::vector<LocationSite> ObservatorySites(const std::vector<BaseLocation>& locations,
                                           const std::vector<TownRecord>& towns,
                                           const std::map<std::string, std::set<std::string>>& regions);

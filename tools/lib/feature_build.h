// The surface-feature files of Venus, the Earth, Mars and the Moon and their icon strip,
// built from the planetary gazetteer, a city list and the observatory and landing-site
// list of the data package. The file format is the one globe/globe_features.h reads.
#pragma once
#include "tools/lib/nomenclature.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FeaturePlace {
    double latitude = 0, longitude = 0;  // degrees, east longitude
    int featureClass = 0;                // 0..3
    std::string name;                    // UTF-8
    double rank = 0;                     // larger first (size or population)
};

// UTF-8 to Windows-1252, every character as its nearest one of the set. Spaces of any
// width (the no-break space too) become a plain space, dashes, hyphens and the minus sign
// '-', primes and the quotation marks outside the set ' and "; zero-width characters are
// left out. A Latin letter it cannot hold is written as its base letter (or the usual Latin
// spelling: \u0131 as i, \u0142 as l), a combining mark is left out, and a character with no
// near form (a Cyrillic or Greek letter) is left out too: never '?'. spelledOtherwise, when
// given, tells whether any letter or mark had to be written so or left out.
std::string ToWindows1252(const std::string& utf8, bool* spelledOtherwise = nullptr);

// The feature file of the places (largest rank first, ties by name): version 1, N, record
// size 60, no table words. Empty with the reason when a limit is broken (more than 32,767
// places, a class outside 0..3, a position that is not finite). Names longer than 34 bytes
// are cut.
std::vector<uint8_t> WriteFeatureFile(std::vector<FeaturePlace> places, std::string& why);

// A place of the data package's location list (its binary form, unpacked).
struct BaseLocation {
    std::string name, planet;
    char role = 0;  // 'O' observatory, 'L' landing site, ...
    double latitude = 0, longitude = 0;
    long population = 0;
    std::string state, region;  // region: the list's UN geoscheme region ("Western Europe")
    long altitude = 0;          // metres
};
// Empty with the reason when the list does not read to its end.
std::vector<BaseLocation> ParseBaseLocations(const std::vector<uint8_t>& bytes, std::string& why);

// A town of the city list with its country (name and ISO 3166 alpha-2 code) and
// province, all UTF-8.
struct TownRecord {
    FeaturePlace place;  // class 0, ranked by population
    std::string asciiName, country, iso2, province;
};
// The towns of the city list (JSON array of {city, city_ascii, lat, lng, pop, country,
// iso2, province}); a town without a name or a place is left out.
std::vector<TownRecord> ParseTownList(const std::string& json, std::string& why);
// Their places alone.
std::vector<FeaturePlace> ParseCityList(const std::string& json, std::string& why);

// The places of each body ("Venus", "Earth", "Mars", "Moon"): the gazetteer's features
// (lettered satellite craters, type SF, left out; craters class 2, the rest class 3), landing sites
// (class 3), the cities (class 0) and observatories (class 1) on the Earth.
std::map<std::string, std::vector<FeaturePlace>> CollectFeaturePlaces(const std::vector<NomenclatureEntry>& gazetteer,
                                                                      const std::vector<BaseLocation>& locations,
                                                                      const std::vector<FeaturePlace>& cities);

// The icon strip as a 24-bit BMP from its drawing: "size N", then lines "colour C R G B",
// then 4 N rows of N characters ('.' transparent, a colour's letter otherwise).
std::vector<uint8_t> IconStripFromDrawing(const std::string& drawing, std::string& why);

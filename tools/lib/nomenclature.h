// The planetary gazetteer's nomenclature list as the data package ships it (text, one
// feature a line, tab or space separated): body, feature id, name as _("Name","context"),
// two-letter type code, latitude, east longitude (degrees) and size (km). Lines starting
// with '#' are comments.
#pragma once
#include <string>
#include <vector>

struct NomenclatureEntry {
    std::string body;
    long id = 0;
    std::string name;  // UTF-8
    std::string type;  // "AA" crater, "MO" mons, "LC" lacus ...
    double latitude = 0, longitude = 0, sizeKm = 0;
};

// Parses the text; a line that does not hold the seven fields is skipped and counted in
// *skipped when given.
std::vector<NomenclatureEntry> ParseNomenclature(const std::string& text, int* skipped = nullptr);
// A name of a main crater with a letter ("Aristarchus A"), as satellite craters are named.
bool LetteredSatelliteCrater(const NomenclatureEntry& e);

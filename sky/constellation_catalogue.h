// The constellation catalogue as the constellations layer holds it (boundaries,
// figure lines and the information records, loaded once) and its frame step:
// names, figure lines moved by their stars' proper motion, and boundaries, for
// the constellations switched on.
#pragma once
#include "framework/constellationfiles.h"
#include "framework/picturequad.h"
#include "framework/raster.h"
#include "framework/searchspace.h"
#include "framework/skyfigure.h"
#include "framework/skyviewstate.h"
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CDC;

// Options of the constellation block of the display settings.
enum class ConstellationPictures : int16_t { On = 10, Off = 11 };

struct ConstellationCatalogue {
    ConstellationIndex88 boundaryIndex{}, patternIndex{};
    std::vector<BoundaryRecord> boundaries;
    std::vector<PatternRecord> patterns;
    std::vector<ConstellationInfoRecord> info;

    bool HasBoundaries() const { return !boundaries.empty(); }
    bool HasPatterns() const { return !patterns.empty(); }
    bool HasInfo() const { return info.size() == size_t(kConstellationTotal); }
};

// Loads the tables not loaded yet from the three files the virtual paths name
// ("CATALOGS:CS_BOUN.DAT" ...). Each failure is handed to `report` as
// "'CS_BOUN.DAT'\nFile not found" or "...\nFile reading error" (a damaged file);
// the remaining tables are then not loaded. 1 when the information table is there.
using ConstellationReport = void (*)(const char* text);
int LoadConstellationCatalogue(ConstellationCatalogue& cat, ConstellationReport report);

// The constellation pictures: their figures (CATALOGS:CONSTELL.DAT, read the first
// time pictures are asked for) and the pictures decoded so far (grey, by figure id).
struct ConstellationPictureSet {
    SkyFigureList figures;
    bool tried = false;
    struct Picture {
        std::vector<uint8_t> grey;
        int width = 0, height = 0;
        PictureAids aids;
    };
    std::map<int, Picture> decoded;
    std::set<int> missing;  // pictures that could not be opened (reported once)
    // Frees every decoded picture; the bytes freed.
    long FreePictures();
};
// Reads CONSTELL.DAT once; a missing or damaged file is reported once.
void LoadConstellationPictureSet(ConstellationPictureSet& set, ConstellationReport report);

// What one frame step needs.
struct ConstellationDrawRequest {
    const SkyViewState* view = nullptr;
    CDC* dc = nullptr;                 // the raster surface's or the printer's device context
    const RasterInfo* raster = nullptr; // on the screen: lines go straight into the locked raster
    bool printing = false;
    bool monochrome = false;           // a printer of at most two colours
    const int16_t* switches = nullptr; // 88 per-constellation switches
    const int16_t* options = nullptr;  // boundaries, figure lines, pictures, names (label kind)
    SearchSpace* labels = nullptr;
    double yearsSinceJ2000 = 0;
    ConstellationPictureSet* pictures = nullptr;  // option [2] 10 or more: pictures or their outlines
    ConstellationReport report = nullptr;         // messages of the pictures, once each
};

// Draws names, picture outlines or pictures, figure lines and boundaries; the counts of segments drawn are
// returned for the tests (lines, boundary segments, names placed).
struct ConstellationDrawCounts {
    int lines = 0, boundaries = 0, names = 0, pictures = 0;
    int outlines = 0;  // picture outlines handed to their figures
};
ConstellationDrawCounts DrawConstellationCatalogue(const ConstellationCatalogue& cat,
                                                   const ConstellationDrawRequest& request);

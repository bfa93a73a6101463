// The constellations layer: for every constellation switched on, its name, its picture
// or picture outline, its figure lines (moved by their stars' proper motion) and its
// boundary; and the constellation information records and the constellation lookup
// for the rest of the program. The catalogue is loaded once, at Init.
#pragma once
#include "sky/constellation_catalogue.h"
#include "sky/skylayer.h"
#include <functional>

class T_Constellations : public T_SkyLayer {
public:
    // Loads the catalogue and hands the label grid the information records.
    void Init(SearchSpace* space);
    // One frame step; block: the constellations block of the display settings.
    void Draw(CDC* dc, const RasterInfo* raster, const void* block, SearchSpace* labels);
    // Reads the picture figures (CATALOGS:CONSTELL.DAT) once; the figures read.
    int LoadPictureOutlines(const char* path, const char* kind);
    // Copies the 72-byte information record of constellation 0-87; 0 when there is none.
    int GetInfoRecord(int index, int unused, void* destination) const;
    // The constellation 0-87 holding a J2000 direction (radians), -1 when none does.
    int ConstellationAt(double rightAscension, double declination) const;
    // Frees the decoded pictures (every one: mode 0; else until target bytes are freed).
    long FreePictures(int mode, long target);

    // Messages go here (once each); the scene passes them on after the frame.
    std::function<void(const char*)> m_report;
    ConstellationCatalogue m_catalogue;
    ConstellationPictureSet m_pictures;
    ConstellationDrawCounts m_lastCounts;
    // The boundaries as polygons, built at the first lookup.
    mutable ConstellationLookup m_lookup;
    SearchSpace* m_space = nullptr;
    int m_initialised = 0;
    int m_pictureLoads = 0;
};

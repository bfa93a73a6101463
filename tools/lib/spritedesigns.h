// The program's five sprite sets, designed as intensity images.
#pragma once
#include "tools/lib/spritefile.h"

struct SpriteSetDesign {
    const char* fileName;  // e.g. "STSPRITE.DAT"
    SpriteBox box;
    std::vector<SpriteImage> frames;
};

// Stars: 37 frames, 0-18 discs from the brightest to the faintest magnitude step (frame
// 18 - k for a star k magnitudes above the limit: about 1 + 0.75 k pixels across, the
// whole 15-pixel box 18 magnitudes above), 19-36 a second set of flatter discs for steps
// 0-17.
SpriteSetDesign DesignStarSprites();
// Planets seen as points: 19 discs by magnitude step, frame 0 the brightest.
SpriteSetDesign DesignPlanetSprites();
// Sun, planets and moons as solid symbols: 0-8 Mercury to Pluto, 9 the Moon,
// 10 the Sun, 11 any other moon.
SpriteSetDesign DesignSolarSystemSprites();
// Solid symbols: 0 asteroid, 1 comet, 2-4 star kinds, 5 spacecraft.
SpriteSetDesign DesignSmallBodySprites();
// One solid symbol per deep-sky class, in the order of the classes (open
// cluster, cluster with nebula, globular, four galaxy kinds, planetary nebula,
// bright nebula, dark nebula, radio source, two quasar kinds, X-ray source),
// then two spare marks.
SpriteSetDesign DesignDeepSkySprites();

std::vector<SpriteSetDesign> AllSpriteDesigns();

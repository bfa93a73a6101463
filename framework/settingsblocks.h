// Typed views of the blocks of the display settings that the sky layers read. Each
// layer is handed a pointer to the first field of its block; it reads the block
// through one of these views, which hold the same bytes in the same order under the
// same names as DisplaySettings. Offsets in the comments are those of the whole record;
// the asserts below tie every field to its place in it.
#pragma once
#include "framework/displaysettings.h"
#include <cstddef>

#pragma pack(push, 1)
// The constellations block, from DisplaySettings::m_constellationsOn.
struct ConstellationsBlock {
    int16_t m_constellationsOn;                          // 14
    int16_t m_constellationOn[kConstellationCount];      // 16, alphabetical by abbreviation
    union {
        int16_t m_constellationOptions[4];               // 192
        struct {
            int16_t m_constellationBoundaries;
            int16_t m_constellationPatterns;             // figure lines
            int16_t m_constellationImages;               // 10 pictures, 11 their outlines, below 10 neither
            int16_t m_constellationNames;                // label kind, 0 none
        };
    };
};
// The deep-sky block, from DisplaySettings::m_deepSkyOn.
struct DeepSkyBlock {
    int16_t m_deepSkyOn;                  // 200
    int16_t m_deepSkyLabels;              // 202
    union {
        int16_t m_deepSkyGroupStyle[3];   // 204: clusters, galaxies, nebulae
        struct {
            int16_t m_clusterOptions;
            int16_t m_galaxyOptions;
            int16_t m_nebulaOptions;
        };
    };
    int16_t m_activeSourcesOn;            // 210
    int16_t m_deepSkyClassOn[16];         // 212
    uint8_t m_deepSkyMagnitudeRange[2];   // 244
    uint8_t m_deepSkyLabelLimit;          // 246
    uint8_t m_deepSkyUndefinedMagnitude;  // 247
};
// The stars block, from DisplaySettings::m_starsOn.
struct StarsBlock {
    int16_t m_starsOn;                    // 248
    uint8_t m_starCatalogue;              // 250: 1..5 one catalogue, else all
    int16_t m_starDrawMode;               // 251: 1 symbols, 3 magnitude sprites (odd offset:
                                          // read and write it by value, never through a reference)
    uint8_t m_starBrightLimit;            // 253
    uint8_t m_starFaintLimit;             // 254
    uint8_t m_starLabelLimit;             // 255
    int8_t m_starSpectralRange[2];        // 256: spectral class + 10
    int8_t m_starLuminosityRange[2];      // 258: 0 (Ia) .. 7 (VII)
    uint8_t m_starUndefinedFlags;         // 260
    uint8_t m_starReserved;               // 261
    int8_t m_starSaturation;              // 262
    int8_t m_starLabels;                  // 263
};
// The guides block, from DisplaySettings::m_guidesOn.
struct GuidesBlock {
    int16_t m_guidesOn;                   // 264
    int16_t m_localGuidesOn;              // 266 horizon system
    int16_t m_localZenithNadir;           // 268
    int16_t m_horizonSetting;             // 270
    int16_t m_localMeridian;              // 272
    int16_t m_localCompass;               // 274
    int16_t m_localGrid;                  // 276
    int16_t m_localNumbering;             // 278
    int16_t m_eclipticGuidesOn;           // 280 ecliptic system
    int16_t m_eclipticPoles;
    int16_t m_eclipticEquator;
    int16_t m_eclipticMeridian;
    int16_t m_eclipticAxes;
    int16_t m_eclipticPlane;
    int16_t m_eclipticGrid;
    int16_t m_eclipticNumbering;
    int16_t m_celestialGuidesOn;          // 296 equatorial system
    int16_t m_celestialPoles;
    int16_t m_celestialEquator;
    int16_t m_celestialMeridian;
    int16_t m_celestialVernalEquinox;
    int16_t m_celestialGrid;
    int16_t m_celestialNumbering;
    int16_t m_galacticGuidesOn;           // 310 galactic system
    int16_t m_galacticPoles;
    int16_t m_galacticEquator;
    int16_t m_galacticMeridian;
    int16_t m_galacticAxes;
    int16_t m_galacticPlane;
    int16_t m_galacticGrid;
    int16_t m_galacticNumbering;
};
// The comets block, from DisplaySettings::m_cometsOn.
struct CometsBlock {
    int16_t m_cometsOn;                   // 326
    int16_t m_cometDisplayMode;           // 328 (little-endian in files)
    int16_t m_cometLabels;                // 330
    float m_cometPerihelionRange[2];      // 332 AU
    float m_cometPeriodRange[2];          // 340 years
    float m_cometLabelPerihelion;         // 348
    int16_t m_cometKinds[3];              // 352: elliptic, near-parabolic, hyperbolic
    int16_t m_showSelectedComet;          // 358
    SelectionRef m_selectedComet;         // 360
    int16_t m_cometReserved364;           // 364 (little-endian in files)
    int16_t m_selectedCometMode;          // 366
    int16_t m_selectedCometLabel;         // 368
    int16_t m_selectedCometOrbit;         // 370
    int16_t m_selectedCometPath;          // 372
    int16_t m_cometPreciseOrbit;          // 374
    int16_t m_cometReserved376;           // 376
    int32_t m_cometReserved378;           // 378
    int16_t m_cometIntegratorStep;        // 382
};
// The asteroids block, from DisplaySettings::m_asteroidsOn.
struct AsteroidsBlock {
    int16_t m_asteroidsOn;                // 384
    int16_t m_asteroidDisplayMode;        // 386 (little-endian in files)
    int16_t m_asteroidGroups[15];         // 388; the last three little-endian in files
    int16_t m_asteroidLabels;             // 418
    float m_asteroidDiameterRange[2];     // 420 km
    float m_asteroidEccentricityRange[2]; // 428
    float m_asteroidLabelDiameter;        // 436
    int16_t m_showSelectedAsteroid;       // 440
    SelectionRef m_selectedAsteroid;      // 442
    int16_t m_asteroidReserved446;        // 446 (little-endian in files)
    int16_t m_selectedAsteroidMode;       // 448
    int16_t m_selectedAsteroidLabel;      // 450
    int16_t m_selectedAsteroidOrbit;      // 452
    int16_t m_selectedAsteroidPath;       // 454
    int16_t m_asteroidPreciseOrbit;       // 456
    int16_t m_asteroidReserved458;        // 458
    int32_t m_asteroidReserved460;        // 460
    int16_t m_asteroidIntegratorStep;     // 464
};
// The spacecraft block, from DisplaySettings::m_spacecraftOn.
struct SpacecraftBlock {
    int16_t m_spacecraftOn;               // 466
    SelectionRef m_selectedSpacecraft;    // 468
    int16_t m_selectedSpacecraftIndex;    // 472 (little-endian in files)
    int16_t m_selectedSpacecraftMode;     // 474
    int16_t m_selectedSpacecraftLabel;    // 476
    int16_t m_selectedSpacecraftOrbit;    // 478
    int16_t m_selectedSpacecraftPath;     // 480
    int16_t m_spacecraftPreciseOrbit;     // 482
    int16_t m_spacecraftReserved484;      // 484
    int32_t m_spacecraftReserved486;      // 486
    int16_t m_spacecraftIntegratorStep;   // 490
};
// The Sun, planets and moons block, from DisplaySettings::m_planetsOn.
struct PlanetsBlock {
    int16_t m_planetsOn;                  // 492
    int16_t m_moonsOn;                    // 494
    int16_t m_bodyMagnification[kBodyCount];  // 496
    union {
        uint8_t m_bodyOptions[6][kBodyCount]; // 588
        struct {
            uint8_t m_bodyDisplayMode[kBodyCount];  // 588: 0 off, 1 symbol, 2 disc, 3 globe
            uint8_t m_bodyMagnified[kBodyCount];    // 634
            uint8_t m_bodyOrbit[kBodyCount];        // 680
            uint8_t m_bodyLabel[kBodyCount];        // 726
            uint8_t m_bodyTrail[kBodyCount];        // 772
            uint8_t m_bodyFeatures[kBodyCount];     // 818
        };
    };
    union {
        int16_t m_planetGuides[16];       // 864: the first two big-endian in files, the rest not
        struct {
            int16_t m_planetPhases;       // 864
            int16_t m_moonPhases;         // 866
            int16_t m_planetGuidesOn;     // 868
            int16_t m_planetPoles;
            int16_t m_planetEquator;
            int16_t m_planetZeroMeridian;
            int16_t m_planetGrid;
            int16_t m_planetNumbering;
            int16_t m_planetFeatures;
            int16_t m_moonGuidesOn;       // 882
            int16_t m_moonPoles;
            int16_t m_moonEquator;
            int16_t m_moonZeroMeridian;
            int16_t m_moonGrid;
            int16_t m_moonNumbering;
            int16_t m_moonFeatures;
        };
    };
    int16_t m_planetReserved896[2];       // 896 (little-endian in files)
    int16_t m_atmosphereOn;               // 900
    int16_t m_ringsOn;                    // 902
};
#pragma pack(pop)

// Each view field sits where the same field of the whole record does.
#define NX_BLOCK_FIELD(Block, first, field) \
    static_assert(offsetof(Block, field) == offsetof(DisplaySettings, field) - offsetof(DisplaySettings, first))
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationsOn);
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationOn);
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationOptions);
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationBoundaries);
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationPatterns);
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationImages);
NX_BLOCK_FIELD(ConstellationsBlock, m_constellationsOn, m_constellationNames);
static_assert(sizeof(ConstellationsBlock) == offsetof(DisplaySettings, m_deepSkyOn) - offsetof(DisplaySettings, m_constellationsOn));
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyOn);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyLabels);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyGroupStyle);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_clusterOptions);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_galaxyOptions);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_nebulaOptions);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_activeSourcesOn);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyClassOn);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyMagnitudeRange);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyLabelLimit);
NX_BLOCK_FIELD(DeepSkyBlock, m_deepSkyOn, m_deepSkyUndefinedMagnitude);
static_assert(sizeof(DeepSkyBlock) == offsetof(DisplaySettings, m_starsOn) - offsetof(DisplaySettings, m_deepSkyOn));
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starsOn);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starCatalogue);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starDrawMode);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starBrightLimit);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starFaintLimit);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starLabelLimit);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starSpectralRange);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starLuminosityRange);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starUndefinedFlags);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starReserved);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starSaturation);
NX_BLOCK_FIELD(StarsBlock, m_starsOn, m_starLabels);
static_assert(sizeof(StarsBlock) == offsetof(DisplaySettings, m_guidesOn) - offsetof(DisplaySettings, m_starsOn));
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_guidesOn);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_localGuidesOn);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_localZenithNadir);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_horizonSetting);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_localMeridian);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_localCompass);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_localGrid);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_localNumbering);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticGuidesOn);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticPoles);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticEquator);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticMeridian);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticAxes);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticPlane);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticGrid);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_eclipticNumbering);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialGuidesOn);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialPoles);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialEquator);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialMeridian);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialVernalEquinox);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialGrid);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_celestialNumbering);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticGuidesOn);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticPoles);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticEquator);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticMeridian);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticAxes);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticPlane);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticGrid);
NX_BLOCK_FIELD(GuidesBlock, m_guidesOn, m_galacticNumbering);
static_assert(sizeof(GuidesBlock) == offsetof(DisplaySettings, m_cometsOn) - offsetof(DisplaySettings, m_guidesOn));
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometsOn);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometDisplayMode);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometLabels);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometPerihelionRange);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometPeriodRange);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometLabelPerihelion);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometKinds);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_showSelectedComet);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_selectedComet);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometReserved364);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_selectedCometMode);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_selectedCometLabel);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_selectedCometOrbit);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_selectedCometPath);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometPreciseOrbit);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometReserved376);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometReserved378);
NX_BLOCK_FIELD(CometsBlock, m_cometsOn, m_cometIntegratorStep);
static_assert(sizeof(CometsBlock) == offsetof(DisplaySettings, m_asteroidsOn) - offsetof(DisplaySettings, m_cometsOn));
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidsOn);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidDisplayMode);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidGroups);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidLabels);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidDiameterRange);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidEccentricityRange);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidLabelDiameter);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_showSelectedAsteroid);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_selectedAsteroid);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidReserved446);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_selectedAsteroidMode);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_selectedAsteroidLabel);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_selectedAsteroidOrbit);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_selectedAsteroidPath);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidPreciseOrbit);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidReserved458);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidReserved460);
NX_BLOCK_FIELD(AsteroidsBlock, m_asteroidsOn, m_asteroidIntegratorStep);
static_assert(sizeof(AsteroidsBlock) == offsetof(DisplaySettings, m_spacecraftOn) - offsetof(DisplaySettings, m_asteroidsOn));
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_spacecraftOn);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_selectedSpacecraft);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_selectedSpacecraftIndex);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_selectedSpacecraftMode);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_selectedSpacecraftLabel);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_selectedSpacecraftOrbit);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_selectedSpacecraftPath);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_spacecraftPreciseOrbit);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_spacecraftReserved484);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_spacecraftReserved486);
NX_BLOCK_FIELD(SpacecraftBlock, m_spacecraftOn, m_spacecraftIntegratorStep);
static_assert(sizeof(SpacecraftBlock) == offsetof(DisplaySettings, m_planetsOn) - offsetof(DisplaySettings, m_spacecraftOn));
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetsOn);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonsOn);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyMagnification);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyOptions);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyDisplayMode);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyMagnified);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyOrbit);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyLabel);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyTrail);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_bodyFeatures);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetGuides);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetPhases);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonPhases);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetGuidesOn);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetPoles);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetEquator);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetZeroMeridian);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetGrid);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetNumbering);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetFeatures);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonGuidesOn);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonPoles);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonEquator);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonZeroMeridian);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonGrid);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonNumbering);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_moonFeatures);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_planetReserved896);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_atmosphereOn);
NX_BLOCK_FIELD(PlanetsBlock, m_planetsOn, m_ringsOn);
static_assert(sizeof(PlanetsBlock) == sizeof(DisplaySettings) - offsetof(DisplaySettings, m_planetsOn));
#undef NX_BLOCK_FIELD

// The view of a block handed to a layer as a pointer to its first field.
template <class Block>
const Block* SettingsBlockView(const void* firstField)
{
    return static_cast<const Block*>(firstField);
}

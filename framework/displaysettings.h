// The display filters of a document: which classes of objects are shown and how, the
// limiting magnitude, the selected small bodies and the options of every solar-system
// body. A byte-packed record of exactly 904 bytes: it is written to settings files as
// one block, compared and patched byte by byte by the FILTER statement and by undo,
// and each sky layer reads its own sub-block through a pointer to its first field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Names one small body: a catalogue index (first int16 0, second the index, -1 none)
// or a user-catalogue id (the whole int32, USER_OBJECT_FLAG set).
#pragma pack(push, 1)
struct SelectionRef {
    int16_t m_kind;   // 0: m_index names a catalogue entry; else the int32 is a user id
    int16_t m_index;  // catalogue index, -1 none

    int32_t AsInt32() const { int32_t v; std::memcpy(&v, this, 4); return v; }
    void SetInt32(int32_t v) { std::memcpy(this, &v, 4); }
    // The id of the selected body: the int32 for a user object, else the index widened.
    int32_t GetId() const { return m_kind != 0 ? AsInt32() : int32_t(m_index); }
    void SetCatalogueIndex(int16_t index) { m_kind = 0; m_index = index; }
};
#pragma pack(pop)
static_assert(sizeof(SelectionRef) == 4);

constexpr uint32_t USER_OBJECT_FLAG = 0x80000000u;

// Display mode of a category of small bodies or of a selected small body.
enum class SmallBodyDisplayMode : int16_t { Hidden = 0, Icon = 1, Area = 2, Image = 3 };

constexpr int kBodyCount = 46;        // Sun, planets and moons, indexed by BodyIndex
constexpr int kConstellationCount = 88;

// The fields of the record, block by block in file order, each written once here: the
// whole record below and the block views of framework/settingsblocks.h (what each sky
// layer reads through a pointer to the first field of its block) both expand these
// lists, so a block holds the same bytes in the same order under the same names as the
// record. Offsets in the comments are those of the whole record.
#define NX_SETTINGS_GENERAL_FIELDS                                                                            \
    int16_t m_milkyWayOn;                 /* 0 */                                                             \
    int16_t m_naturalSkyColor;            /* 2 */                                                             \
    float m_limitingMagnitude;            /* 4 */                                                             \
    float m_baseLimitingMagnitude;        /* 8 */                                                             \
    int16_t m_magnitudeLinkedToZoom;      /* 12 */

#define NX_SETTINGS_CONSTELLATIONS_FIELDS                                                                     \
    int16_t m_constellationsOn;                          /* 14 */                                             \
    int16_t m_constellationOn[kConstellationCount];      /* 16, numbered as framework/constellationtable.h */ \
    union {                                                                                                   \
        int16_t m_constellationOptions[4];               /* 192 */                                            \
        struct {                                                                                              \
            int16_t m_constellationBoundaries;                                                                \
            int16_t m_constellationPatterns;             /* figure lines */                                   \
            int16_t m_constellationImages;               /* 10 pictures, 11 their outlines, below 10 neither */\
            int16_t m_constellationNames;                /* label kind, 0 none */                             \
        };                                                                                                    \
    };

#define NX_SETTINGS_DEEP_SKY_FIELDS                                                                           \
    int16_t m_deepSkyOn;                  /* 200 */                                                           \
    int16_t m_deepSkyLabels;              /* 202 */                                                           \
    union {                                                                                                   \
        int16_t m_deepSkyGroupStyle[3];   /* 204: clusters, galaxies, nebulae */                              \
        struct {                                                                                              \
            int16_t m_clusterOptions;                                                                         \
            int16_t m_galaxyOptions;                                                                          \
            int16_t m_nebulaOptions;                                                                          \
        };                                                                                                    \
    };                                                                                                        \
    int16_t m_activeSourcesOn;            /* 210 */                                                           \
    int16_t m_deepSkyClassOn[16];         /* 212 */                                                           \
    uint8_t m_deepSkyMagnitudeRange[2];   /* 244 */                                                           \
    uint8_t m_deepSkyLabelLimit;          /* 246 */                                                           \
    uint8_t m_deepSkyUndefinedMagnitude;  /* 247 */

// m_starDrawMode sits at an odd offset: read and write it by value, never through a
// reference.
#define NX_SETTINGS_STARS_FIELDS                                                                              \
    int16_t m_starsOn;                    /* 248 */                                                           \
    uint8_t m_starCatalogue;              /* 250: 1..5 one catalogue, else all */                             \
    int16_t m_starDrawMode;               /* 251: 1 symbols, 3 magnitude sprites (odd offset) */              \
    uint8_t m_starBrightLimit;            /* 253 */                                                           \
    uint8_t m_starFaintLimit;             /* 254 */                                                           \
    uint8_t m_starLabelLimit;             /* 255 */                                                           \
    int8_t m_starSpectralRange[2];        /* 256: spectral class + 10 */                                      \
    int8_t m_starLuminosityRange[2];      /* 258: 0 (Ia) .. 7 (VII) */                                        \
    uint8_t m_starUndefinedFlags;         /* 260 */                                                           \
    uint8_t m_starReserved;               /* 261 */                                                           \
    int8_t m_starSaturation;              /* 262 */                                                           \
    int8_t m_starLabels;                  /* 263 */

#define NX_SETTINGS_GUIDES_FIELDS                                                                             \
    int16_t m_guidesOn;                   /* 264 */                                                           \
    int16_t m_localGuidesOn;              /* 266 horizon system */                                            \
    int16_t m_localZenithNadir;           /* 268 */                                                           \
    int16_t m_horizonSetting;             /* 270 */                                                           \
    int16_t m_localMeridian;              /* 272 */                                                           \
    int16_t m_localCompass;               /* 274 */                                                           \
    int16_t m_localGrid;                  /* 276 */                                                           \
    int16_t m_localNumbering;             /* 278 */                                                           \
    int16_t m_eclipticGuidesOn;           /* 280 ecliptic system */                                           \
    int16_t m_eclipticPoles;                                                                                  \
    int16_t m_eclipticEquator;                                                                                \
    int16_t m_eclipticMeridian;                                                                               \
    int16_t m_eclipticAxes;                                                                                   \
    int16_t m_eclipticPlane;                                                                                  \
    int16_t m_eclipticGrid;                                                                                   \
    int16_t m_eclipticNumbering;                                                                              \
    int16_t m_celestialGuidesOn;          /* 296 equatorial system */                                         \
    int16_t m_celestialPoles;                                                                                 \
    int16_t m_celestialEquator;                                                                               \
    int16_t m_celestialMeridian;                                                                              \
    int16_t m_celestialVernalEquinox;                                                                         \
    int16_t m_celestialGrid;                                                                                  \
    int16_t m_celestialNumbering;                                                                             \
    int16_t m_galacticGuidesOn;           /* 310 galactic system */                                           \
    int16_t m_galacticPoles;                                                                                  \
    int16_t m_galacticEquator;                                                                                \
    int16_t m_galacticMeridian;                                                                               \
    int16_t m_galacticAxes;                                                                                   \
    int16_t m_galacticPlane;                                                                                  \
    int16_t m_galacticGrid;                                                                                   \
    int16_t m_galacticNumbering;

#define NX_SETTINGS_COMETS_FIELDS                                                                             \
    int16_t m_cometsOn;                   /* 326 */                                                           \
    int16_t m_cometDisplayMode;           /* 328 (little-endian in files) */                                  \
    int16_t m_cometLabels;                /* 330 */                                                           \
    float m_cometPerihelionRange[2];      /* 332 AU */                                                        \
    float m_cometPeriodRange[2];          /* 340 years */                                                     \
    float m_cometLabelPerihelion;         /* 348 */                                                           \
    int16_t m_cometKinds[3];              /* 352: elliptic, near-parabolic, hyperbolic */                     \
    int16_t m_showSelectedComet;          /* 358 */                                                           \
    SelectionRef m_selectedComet;         /* 360 */                                                           \
    int16_t m_cometReserved364;           /* 364 (little-endian in files) */                                  \
    int16_t m_selectedCometMode;          /* 366 */                                                           \
    int16_t m_selectedCometLabel;         /* 368 */                                                           \
    int16_t m_selectedCometOrbit;         /* 370 */                                                           \
    int16_t m_selectedCometPath;          /* 372 */                                                           \
    int16_t m_cometPreciseOrbit;          /* 374 */                                                           \
    int16_t m_cometReserved376;           /* 376 */                                                           \
    int32_t m_cometReserved378;           /* 378 */                                                           \
    int16_t m_cometIntegratorStep;        /* 382 */

#define NX_SETTINGS_ASTEROIDS_FIELDS                                                                          \
    int16_t m_asteroidsOn;                /* 384 */                                                           \
    int16_t m_asteroidDisplayMode;        /* 386 (little-endian in files) */                                  \
    int16_t m_asteroidGroups[15];         /* 388; the last three little-endian in files */                    \
    int16_t m_asteroidLabels;             /* 418 */                                                           \
    float m_asteroidDiameterRange[2];     /* 420 km */                                                        \
    float m_asteroidEccentricityRange[2]; /* 428 */                                                           \
    float m_asteroidLabelDiameter;        /* 436 */                                                           \
    int16_t m_showSelectedAsteroid;       /* 440 */                                                           \
    SelectionRef m_selectedAsteroid;      /* 442 */                                                           \
    int16_t m_asteroidReserved446;        /* 446 (little-endian in files) */                                  \
    int16_t m_selectedAsteroidMode;       /* 448 */                                                           \
    int16_t m_selectedAsteroidLabel;      /* 450 */                                                           \
    int16_t m_selectedAsteroidOrbit;      /* 452 */                                                           \
    int16_t m_selectedAsteroidPath;       /* 454 */                                                           \
    int16_t m_asteroidPreciseOrbit;       /* 456 */                                                           \
    int16_t m_asteroidReserved458;        /* 458 */                                                           \
    int32_t m_asteroidReserved460;        /* 460 */                                                           \
    int16_t m_asteroidIntegratorStep;     /* 464 */

#define NX_SETTINGS_SPACECRAFT_FIELDS                                                                         \
    int16_t m_spacecraftOn;               /* 466 */                                                           \
    SelectionRef m_selectedSpacecraft;    /* 468 */                                                           \
    int16_t m_selectedSpacecraftIndex;    /* 472 (little-endian in files) */                                  \
    int16_t m_selectedSpacecraftMode;     /* 474 */                                                           \
    int16_t m_selectedSpacecraftLabel;    /* 476 */                                                           \
    int16_t m_selectedSpacecraftOrbit;    /* 478 */                                                           \
    int16_t m_selectedSpacecraftPath;     /* 480 */                                                           \
    int16_t m_spacecraftPreciseOrbit;     /* 482 */                                                           \
    int16_t m_spacecraftReserved484;      /* 484 */                                                           \
    int32_t m_spacecraftReserved486;      /* 486 */                                                           \
    int16_t m_spacecraftIntegratorStep;   /* 490 */

#define NX_SETTINGS_PLANETS_FIELDS                                                                            \
    int16_t m_planetsOn;                  /* 492 */                                                           \
    int16_t m_moonsOn;                    /* 494 */                                                           \
    int16_t m_bodyMagnification[kBodyCount];  /* 496 */                                                       \
    union {                                                                                                   \
        uint8_t m_bodyOptions[6][kBodyCount]; /* 588 */                                                       \
        struct {                                                                                              \
            uint8_t m_bodyDisplayMode[kBodyCount];  /* 588: 0 off, 1 symbol, 2 disc, 3 globe */               \
            uint8_t m_bodyMagnified[kBodyCount];    /* 634 */                                                 \
            uint8_t m_bodyOrbit[kBodyCount];        /* 680 */                                                 \
            uint8_t m_bodyLabel[kBodyCount];        /* 726 */                                                 \
            uint8_t m_bodyTrail[kBodyCount];        /* 772 */                                                 \
            uint8_t m_bodyFeatures[kBodyCount];     /* 818 */                                                 \
        };                                                                                                    \
    };                                                                                                        \
    union {                                                                                                   \
        int16_t m_planetGuides[16];       /* 864: the first two big-endian in files, the rest not */          \
        struct {                                                                                              \
            int16_t m_planetPhases;       /* 864 */                                                           \
            int16_t m_moonPhases;         /* 866 */                                                           \
            int16_t m_planetGuidesOn;     /* 868 */                                                           \
            int16_t m_planetPoles;                                                                            \
            int16_t m_planetEquator;                                                                          \
            int16_t m_planetZeroMeridian;                                                                     \
            int16_t m_planetGrid;                                                                             \
            int16_t m_planetNumbering;                                                                        \
            int16_t m_planetFeatures;                                                                         \
            int16_t m_moonGuidesOn;       /* 882 */                                                           \
            int16_t m_moonPoles;                                                                              \
            int16_t m_moonEquator;                                                                            \
            int16_t m_moonZeroMeridian;                                                                       \
            int16_t m_moonGrid;                                                                               \
            int16_t m_moonNumbering;                                                                          \
            int16_t m_moonFeatures;                                                                           \
        };                                                                                                    \
    };                                                                                                        \
    int16_t m_planetReserved896[2];       /* 896 (little-endian in files) */                                  \
    int16_t m_atmosphereOn;               /* 900 */                                                           \
    int16_t m_ringsOn;                    /* 902 */

// Byte-packed, but placed on 8-byte boundaries so that every float32 and every int16
// except m_starDrawMode sits at its natural alignment (the reserved int32 at 378, 460
// and 486 do not either).
#pragma pack(push, 1)
struct alignas(8) DisplaySettings {
    NX_SETTINGS_GENERAL_FIELDS
    NX_SETTINGS_CONSTELLATIONS_FIELDS
    NX_SETTINGS_DEEP_SKY_FIELDS
    NX_SETTINGS_STARS_FIELDS
    NX_SETTINGS_GUIDES_FIELDS
    NX_SETTINGS_COMETS_FIELDS
    NX_SETTINGS_ASTEROIDS_FIELDS
    NX_SETTINGS_SPACECRAFT_FIELDS
    NX_SETTINGS_PLANETS_FIELDS
};
#pragma pack(pop)

static_assert(sizeof(DisplaySettings) == 904);
static_assert(alignof(DisplaySettings) == 8);

// Writes the defaults of a fresh document.
void InitDisplaySettings(DisplaySettings& s);

// Converts the block between memory order and file order, in place (the same call
// serves both directions): big-endian fields are swapped, single bytes and the fields
// kept little-endian in files stay, and each SelectionRef is swapped as two int16
// (catalogue index) or as one int32 (user id).
void SwapDisplaySettings(DisplaySettings& s);

// Checks a block read from a file (in memory order) as the rest of a settings file is
// checked: false, and the file is refused, when a magnitude or a small-body range is not a
// number or infinite; a finite value out of the range the program works in is brought into
// it (limiting magnitudes to -100..100, the star and deep-sky magnitude limits to the filter
// pages' 0..250 in tenths, the spectral classes to 10..80, the luminosity classes to 0..7,
// the saturation to 0..100; the low end of a range never above its high end).
bool LimitDisplaySettings(DisplaySettings& s);

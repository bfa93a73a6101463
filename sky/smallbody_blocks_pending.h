// Until the shared typed settings views arrive: the comet and asteroid blocks as they
// define them.
#pragma once
#include "framework/displaysettings.h"
#include <cstddef>

#pragma pack(push, 1)
// Lays typed names over the comet and asteroid stretches of DisplaySettings. SettingsBlockView
// turns the address of a stretch's first field into a pointer to the matching struct, so reads go
// straight to the settings' own memory. Byte packing matters: the floats at 332 start 6 bytes into
// the comet block, where normal alignment would insert padding and shift what follows.
struct CometsBlock {
    int16_t m_cometsOn;                   // 326
    int16_t m_cometDisplayMode;           // 328
    int16_t m_cometLabels;                // 330
    float m_cometPerihelionRange[2];      // 332 AU
    float m_cometPeriodRange[2];          // 340 years
    float m_cometLabelPerihelion;         // 348
    int16_t m_cometKinds[3];              // 352: elliptic, near-parabolic, hyperbolic
    int16_t m_showSelectedComet;          // 358
    SelectionRef m_selectedComet;         // 360
    int16_t m_cometReserved364;           // 364
    int16_t m_selectedCometMode;          // 366
    int16_t m_selectedCometLabel;         // 368
    int16_t m_selectedCometOrbit;         // 370
    int16_t m_selectedCometPath;          // 372
    int16_t m_cometPreciseOrbit;          // 374
    int16_t m_cometReserved376;           // 376
    int32_t m_cometReserved378;           // 378
    int16_t m_cometIntegratorStep;        // 382
};
struct AsteroidsBlock {
    int16_t m_asteroidsOn;                // 384
    int16_t m_asteroidDisplayMode;        // 386
    int16_t m_asteroidGroups[15];         // 388
    int16_t m_asteroidLabels;             // 418
    float m_asteroidDiameterRange[2];     // 420 km
    float m_asteroidEccentricityRange[2]; // 428
    float m_asteroidLabelDiameter;        // 436
    int16_t m_showSelectedAsteroid;       // 440
    SelectionRef m_selectedAsteroid;      // 442
    int16_t m_asteroidReserved446;        // 446
    int16_t m_selectedAsteroidMode;       // 448
    int16_t m_selectedAsteroidLabel;      // 450
    int16_t m_selectedAsteroidOrbit;      // 452
    int16_t m_selectedAsteroidPath;       // 454
    int16_t m_asteroidPreciseOrbit;       // 456
    int16_t m_asteroidReserved458;        // 458
    int32_t m_asteroidReserved460;        // 460
    int16_t m_asteroidIntegratorStep;     // 464
};
#pragma pack(pop)
// By the offsets noted above, the comet block is 384 - 326 = 58 bytes. The asserts compare total
// sizes alone, so the order of the fields has to be kept in step with DisplaySettings by hand.
static_assert(sizeof(CometsBlock) == offsetof(DisplaySettings, m_asteroidsOn) - offsetof(DisplaySettings, m_cometsOn));
static_assert(sizeof(AsteroidsBlock) == offsetof(DisplaySettings, m_spacecraftOn) - offsetof(DisplaySettings, m_asteroidsOn));

template <class Block>
const Block* SettingsBlockView(const void* firstField)
{
    // firstField must be the address of the block's first field, such as m_cometsOn for
    // CometsBlock, not of the whole settings. Nothing is copied, so the view lasts as long as the
    // settings do.
    return static_cast<const Block*>(firstField);
}

// Files of the previous version (.nxd data, .nxs settings, .nxb both): the same
// six-byte header with version 0x200 and a file type, then a data block, a settings
// block or both. Only the values that map onto the current viewing state are read.
#pragma once
#include "framework/displaysettings.h"
#include <cstddef>
#include <cstdint>

constexpr size_t kOldDataBlockSize = 1836;
constexpr size_t kOldSettingsBlockSize = 1162;

// Where the observer is, as both old blocks store it.
struct OldObserver {
    double m_latitude, m_longitude, m_distance;
    int16_t m_ownerCode;   // 0 and 1 planet, 2 asteroid, 3 comet, 4 spacecraft, other origin
    int16_t m_ownerIndex;  // for planets the BodyIndex plus 1
};

struct OldDataBlock {
    double m_ra, m_dec;
    double m_azimuth, m_altitude;
    int32_t m_zoomTimesWidth;
    double m_directionStep;
    int32_t m_jd;
    double m_dayFraction;
    OldObserver m_observer;
    int16_t m_onSurface;   // planet owners: observer on the surface
    int16_t m_rollRef;     // 0 celestial equator, 1 horizon
};

struct OldSettingsBlock {
    uint8_t m_rollRef;
    int8_t m_positionType;
    OldObserver m_observer;
    const uint8_t* m_raw;  // the whole block, for the display settings
};

// Owner and position type of the current document that an old observer maps to.
struct OldOwnerMapping {
    int32_t m_type, m_index, m_positionType;
};

// Decode a block from exactly its size in bytes; false when a value is unusable
// (not finite, or a planet index outside the body table).
bool DecodeOldDataBlock(const uint8_t* p, OldDataBlock& out);
bool DecodeOldSettingsBlock(const uint8_t* p, OldSettingsBlock& out);

// The owner of an old observer. For planet owners the position type is the one given.
OldOwnerMapping MapOldOwner(const OldObserver& o, int32_t planetPositionType);

// Rewrites the display settings from an old settings block (fields not named keep
// their values).
void ApplyOldDisplaySettings(DisplaySettings& s, const uint8_t* old);

// Records of the user's own catalogue files (user_Stars.ctl, user_Asteroids.ctl,
// user_Comets.ctl, user_Spacecraft.ctl, user_DeepSky.ctl): a 4-byte header, then fixed-size little-endian
// records. The catalogue subsystem writes them; the sky layers read the fields below.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kUserCatalogueHeaderSize = 4;

#pragma pack(push, 1)
struct UserStarRecord {
    char m_name[16];
    int32_t m_id;
    uint8_t m_reserved20[4];
    int32_t m_luminosityClass;   // 0..7, -1 none
    int32_t m_spectralClass;     // 10 x letter index from O = 1, + subclass; 255 none
    uint8_t m_reserved32[4];
    double m_magnitude;
    double m_properMotionRa;     // radians per year
    double m_properMotionDec;
    uint8_t m_reserved60[8];
    double m_infoValue;          // copied into the star information record
    double m_ra;                 // J2000, radians
    double m_dec;
    double m_distanceLy;
};

struct UserAsteroidRecord {
    char m_name[16];
    int32_t m_id;
    int32_t m_basePlane;         // 0 ecliptic, 1 equator
    int32_t m_equinox;           // 0 B1950, 1 JD 2442413.478429, 2 J2000
    int32_t m_distanceCode;      // 1: perihelion distance given
    int32_t m_anomalyCode;       // 0: time of perihelion given
    uint8_t m_reserved36[8];
    int32_t m_epochDay;
    double m_distance;
    double m_e;
    double m_i;
    double m_node;
    double m_perihelionTimeOrAnomaly;
    double m_argPerihelion;
    uint8_t m_reserved96[8];
    double m_H;
    double m_diameter;
    double m_G;
    double m_epochFraction;
};

struct UserCometRecord {
    char m_name[16];
    int32_t m_id;
    int32_t m_basePlane;
    int32_t m_equinox;
    int32_t m_distanceCode;
    int32_t m_anomalyCode;
    uint8_t m_reserved36[8];
    int32_t m_epochDay;
    int32_t m_firstValidDay;
    int32_t m_lastValidDay;
    double m_distance;
    double m_e;
    double m_i;
    double m_argPerihelion;
    double m_node;
    double m_perihelionTimeOrAnomaly;
    uint8_t m_reserved104[24];
    double m_H;
    double m_epochFraction;
};

// Read as a spacecraft description; the id at 100 is matched without the user flag
// and the double at 206 is the magnitude class.
struct UserSpacecraftRecord {
    uint8_t m_bytes[314];
};

// user_DeepSky.ctl: the user's own deep-sky objects.
struct UserDeepSkyRecord {
    char m_name[36];             // at most 35 characters, no trailing blanks
    int32_t m_id;
    int32_t m_equinox;           // 0 1950.0, 1 1975.0, 2 J2000.0
    int32_t m_subtype;           // 0 open cluster, 10 globular, 20..23 galaxies, 30 planetary,
                                 // 40 bright, 50 dark nebula, 60 radio, 70 quasar, 71 BL Lac, 80 X-ray
    int32_t m_positionAngle;     // degrees
    double m_magnitude;
    double m_largestDimension;   // arcminutes
    double m_smallestDimension;  // arcminutes, never above the largest
    double m_distance;           // kiloparsecs, -1 undefined
    double m_ra;                 // J2000 in the file, radians
    double m_dec;
};
#pragma pack(pop)

static_assert(sizeof(UserStarRecord) == 100);
static_assert(offsetof(UserStarRecord, m_luminosityClass) == 24);
static_assert(offsetof(UserStarRecord, m_magnitude) == 36);
static_assert(offsetof(UserStarRecord, m_infoValue) == 68);
static_assert(offsetof(UserStarRecord, m_distanceLy) == 92);
static_assert(sizeof(UserAsteroidRecord) == 136);
static_assert(offsetof(UserAsteroidRecord, m_epochDay) == 44);
static_assert(offsetof(UserAsteroidRecord, m_argPerihelion) == 88);
static_assert(offsetof(UserAsteroidRecord, m_H) == 104);
static_assert(offsetof(UserAsteroidRecord, m_epochFraction) == 128);
static_assert(sizeof(UserCometRecord) == 144);
static_assert(offsetof(UserCometRecord, m_distance) == 56);
static_assert(offsetof(UserCometRecord, m_perihelionTimeOrAnomaly) == 96);
static_assert(offsetof(UserCometRecord, m_H) == 128);
static_assert(sizeof(UserSpacecraftRecord) == 314);
static_assert(sizeof(UserDeepSkyRecord) == 100);
static_assert(offsetof(UserDeepSkyRecord, m_positionAngle) == 48);
static_assert(offsetof(UserDeepSkyRecord, m_distance) == 76);
static_assert(offsetof(UserDeepSkyRecord, m_dec) == 92);

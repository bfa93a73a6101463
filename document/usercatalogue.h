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
    int32_t m_equinox;           // equinox the position was entered in: 0 1950.0, 1 1975.0, 2 J2000.0
    int32_t m_luminosityClass;   // 0..7 (Ia, Ib, II ... VII), -1 none
    int32_t m_spectralClass;     // 10 x (class + 1) + subclass digit, class 0..6 for O..M; 255 none
    int32_t m_radialVelocity;    // km/s
    double m_magnitude;
    double m_properMotionRa;     // radians per year
    double m_properMotionDec;
    double m_colourUB;           // U - B
    double m_colourBV;           // B - V (also shown by the star information record)
    double m_ra;                 // J2000 in the file (the record's own equinox while edited), radians
    double m_dec;
    double m_distanceLy;         // -1 undefined
};

struct UserAsteroidRecord {
    char m_name[16];
    int32_t m_id;
    int32_t m_basePlane;         // 0 ecliptic, 1 equator
    int32_t m_equinox;           // 0 B1950, 1 JD 2442413.478429, 2 J2000
    int32_t m_distanceCode;      // element 1: 0 semi-major axis, 1 perihelion distance
    int32_t m_anomalyCode;       // element 9: 0 time of perihelion, 1 mean anomaly, 2 true anomaly,
                                 // 3 time of node passage (while edited: the order of its menu)
    int32_t m_distanceUnit;      // unit the distance is shown in: 0 thousand km, 1 million km, 2 AU
    int32_t m_timeScale;         // 0 UT, 1 TDT (of the epoch and of a passage time)
    int32_t m_epochDay;          // negated for an epoch before Christ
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
    int32_t m_distanceUnit;
    int32_t m_timeScale;
    int32_t m_epochDay;
    int32_t m_firstValidDay;     // day number of 0 h of the first valid day, negated before Christ
    int32_t m_lastValidDay;
    double m_distance;
    double m_e;
    double m_i;
    double m_argPerihelion;
    double m_node;
    double m_perihelionTimeOrAnomaly;
    uint8_t m_reserved104[8];
    double m_radialForce;        // non-gravitational parameters, in units of 1E-8
    double m_transverseForce;
    double m_H;
    double m_epochFraction;
};

// Also the spacecraft layer's description of a spacecraft: the id is matched without the
// user flag. The block from m_integrationId on (and m_objectType, m_integrationMode) is
// written by the list page from the central body and the eccentricity.
struct UserSpacecraftRecord {
    char m_name[100];
    int32_t m_id;
    int16_t m_objectType;        // 7 about the Sun or e > 0.9999, 6 about a planet
    int32_t m_basePlane;         // 0 ecliptic, 1 celestial equator, 2 the central body's equator
                                 // (while edited: 0 celestial equator, 1 body's equator, 2 ecliptic)
    int32_t m_equinox;
    int32_t m_distanceCode;      // element 1 as for asteroids
    int32_t m_anomalyCode;       // element 9 as for asteroids
    int32_t m_distanceUnit;
    int32_t m_integrationMode;   // 1
    int32_t m_timeScale;
    int32_t m_centralBody;       // BodyIndex: 0 Mercury .. 8 Pluto, 10 Sun (while edited: 9 Sun)
    int32_t m_epochDay;
    double m_firstValidDay;      // whole day numbers, negated before Christ
    double m_lastValidDay;
    double m_distance;
    double m_i;
    double m_e;
    double m_node;
    double m_perihelionTimeOrAnomaly;
    double m_argPerihelion;
    double m_H;
    double m_diameter;           // metres
    double m_epochFraction;
    int32_t m_integrationId;     // copy of m_id
    int16_t m_integrationFlags[3];
    double m_integrationSteps[3];
    int16_t m_earthSettings[4];
    int16_t m_sunFlag;
    double m_sunTolerance;
    int16_t m_earthFlag;
    double m_earthTolerance;
    int16_t m_perturbers[11];    // by BodyIndex 0..10 (Mercury .. Pluto, Moon, Sun)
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
static_assert(offsetof(UserStarRecord, m_colourBV) == 68);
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
static_assert(offsetof(UserSpacecraftRecord, m_basePlane) == 106);
static_assert(offsetof(UserSpacecraftRecord, m_epochDay) == 138);
static_assert(offsetof(UserSpacecraftRecord, m_H) == 206);
static_assert(offsetof(UserSpacecraftRecord, m_integrationId) == 230);
static_assert(offsetof(UserSpacecraftRecord, m_earthSettings) == 264);
static_assert(offsetof(UserSpacecraftRecord, m_earthTolerance) == 284);
static_assert(offsetof(UserSpacecraftRecord, m_perturbers) == 292);
static_assert(offsetof(UserStarRecord, m_radialVelocity) == 32);
static_assert(offsetof(UserStarRecord, m_colourUB) == 60);
static_assert(offsetof(UserCometRecord, m_radialForce) == 112);
static_assert(sizeof(UserDeepSkyRecord) == 100);
static_assert(offsetof(UserDeepSkyRecord, m_positionAngle) == 48);
static_assert(offsetof(UserDeepSkyRecord, m_distance) == 76);
static_assert(offsetof(UserDeepSkyRecord, m_dec) == 92);

// The user's own asteroids and comets (user_Asteroids.ctl, user_Comets.ctl in the user
// catalogue folder): a 4-byte header, then little-endian records of 136 bytes
// (asteroids) or 144 bytes (comets) written by the user-catalogue editor. A body is
// addressed by its record id with USER_OBJECT_FLAG set; its elements are given in the
// frame the user chose (ecliptic or equator of B1950, of JD 2442413.478429 or of
// J2000), with either the semi-major axis or the perihelion distance, and the time of
// perihelion, the mean or the true anomaly at the epoch, or the time of the ascending node.
#pragma once
#include "framework/vecmath.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kUserFileHeaderSize = 4;
constexpr size_t kUserAsteroidRecordSize = 136;
constexpr size_t kUserCometRecordSize = 144;

// The fields of a user asteroid or comet record that the sky layers read. Angles in
// radians, distances in AU, days as Julian day numbers.
struct UserSmallBody {
    char name[17] = {};             // at most 16 characters, always terminated
    int32_t id = 0;                 // without the user flag
    int32_t basePlane = 0;          // 0 ecliptic, 1 equator
    int32_t equinox = 2;            // 0 B1950, 1 JD 2442413.478429, 2 J2000
    int32_t distanceCode = 0;       // 1: the distance is the perihelion distance
    int32_t anomalyCode = 1;        // the anomaly field: 0 time of perihelion, 1 mean anomaly,
                                    // 2 true anomaly, 3 time of the ascending node
    int32_t epochDay = 0;
    double epochFraction = 0.0;
    int32_t firstValidDay = 0;      // comets: the interval the elements hold for
    int32_t lastValidDay = 0;
    double distance = 0.0, e = 0.0, i = 0.0, node = 0.0, peri = 0.0;
    double perihelionTimeOrAnomaly = 0.0;
    double H = 0.0;                 // absolute magnitude as the editor takes it (-2..20)
    double diameter = 0.0;          // km (asteroids)
    double G = 0.0;                 // slope parameter as the editor takes it (0.1..0.5; asteroids)
};

// Decodes one record (kUserAsteroidRecordSize or kUserCometRecordSize bytes).
void DecodeUserAsteroid(const uint8_t* bytes, UserSmallBody& out);
void DecodeUserComet(const uint8_t* bytes, UserSmallBody& out);

// Finds the record whose id equals id (the user flag ignored) among the whole records
// of a user file's bytes; false when the file holds none.
bool FindUserSmallBody(const std::vector<uint8_t>& file, bool comet, uint32_t id, UserSmallBody& out);

// Reads the user file at path and finds id in it: 1 found, 0 not in the file, -1 when
// the file cannot be read.
int ReadUserSmallBody(const std::string& path, bool comet, uint32_t id, UserSmallBody& out);

// The orbit of a user body as the layers use it: ecliptic-style elements in the user's
// frame (d is a for e < 1, q otherwise; n in radians per day; for e >= 1 the mean
// anomaly is the rate-scaled time from perihelion), and the rotation from that frame to
// the J2000 equator.
struct UserOrbit {
    double d = 0, e = 0, i = 0, node = 0, peri = 0, n = 0, m0 = 0;
    int32_t epochDay = 0;
    double epochFraction = 0;
    Matrix3 toEquator{};
};
UserOrbit UserOrbitOf(const UserSmallBody& u, double mu);

// The rotation from the user's frame (base plane 0 the mean ecliptic, 1 the mean equator
// of the equinox code) to the J2000 equator. Codes outside 0..2 are taken as J2000 and
// base planes other than 1 as the ecliptic.
Matrix3 UserFrameToEquatorJ2000(int32_t basePlane, int32_t equinox);

// The angles of an orbit (inclination, node, argument of perihelion; radians) given in a
// frame, turned by the rotation from that frame into another one: the same orbit in the
// other frame (node and perihelion in [0, 2 pi)). The distance, eccentricity and the
// anomaly do not change.
void RotateOrbitAngles(const Matrix3& rotation, double& i, double& node, double& peri);

// Copies a user orbit into the element fields a description shares (asteroid or comet).
template <class Description>
void FillDescriptionOrbit(const UserOrbit& o, Description& d)
{
    d.m0 = float(o.m0);
    d.size = float(o.d);
    d.i = float(o.i);
    d.e = float(o.e);
    d.peri = float(o.peri);
    d.node = float(o.node);
    d.n = float(o.n);
    d.epochDay = o.epochDay;
    d.epochFraction = o.epochFraction;
}

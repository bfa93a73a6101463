// A user's own comet and asteroid for the tests of their ephemerides: the records as the
// user-objects editors store them, and a catalogue file holding one of them.
#pragma once
#include "document/usercatalogue.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

namespace usertest {

// Degrees in radians.
inline double Radians(double degrees) { return degrees / 57.29577951308238; }

// A user catalogue file at `path` of the record `r` alone; its path.
template <class Record>
std::string WriteUserCatalogue(const std::string& path, const Record& r)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::vector<char> header(kUserCatalogueHeaderSize, 0);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
    return path;
}

// "My comet" (number 7): perihelion 1.2 AU twenty days after `start`, eccentricity 0.7,
// inclined 30 degrees, its elements on `basePlane` of `equinox`.
inline UserCometRecord MyComet(int32_t start, int32_t basePlane, int32_t equinox)
{
    UserCometRecord u{};
    std::strncpy(u.m_name, "My comet", sizeof u.m_name);
    u.m_id = 7;
    u.m_basePlane = basePlane;
    u.m_equinox = equinox;
    u.m_distanceCode = 1;
    u.m_anomalyCode = 0;
    u.m_epochDay = start;
    u.m_firstValidDay = start - 1000;
    u.m_lastValidDay = start + 1000;
    u.m_distance = 1.2;
    u.m_e = 0.7;
    u.m_i = Radians(30);
    u.m_argPerihelion = Radians(120);
    u.m_node = Radians(80);
    u.m_perihelionTimeOrAnomaly = start + 20.0;
    u.m_H = 8;
    return u;
}

// "My asteroid" (number 7): semi-major axis 2.5 AU, eccentricity 0.1, inclined 15
// degrees, its elements at `start` on `basePlane` of `equinox`.
inline UserAsteroidRecord MyAsteroid(int32_t start, int32_t basePlane, int32_t equinox)
{
    UserAsteroidRecord u{};
    std::strncpy(u.m_name, "My asteroid", sizeof u.m_name);
    u.m_id = 7;
    u.m_basePlane = basePlane;
    u.m_equinox = equinox;
    u.m_distanceCode = 0;
    u.m_anomalyCode = 1;
    u.m_epochDay = start;
    u.m_distance = 2.5;
    u.m_e = 0.1;
    u.m_i = Radians(15);
    u.m_node = Radians(40);
    u.m_argPerihelion = Radians(200);
    u.m_perihelionTimeOrAnomaly = 1.0;
    u.m_H = 6;
    u.m_G = 0.15;
    u.m_diameter = 300;
    return u;
}

}  // namespace usertest

// A user's spacecraft for the spacecraft layer's tests: a conic in the plane of the J2000
// equator, written as the only record of the user's file and selected.
#pragma once
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "framework/settingsblocks.h"
#include "sky/spacecraft.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ios>
#include <string>

namespace usercraft {

// A craft on a conic in the plane of the J2000 equator, angles in radians.
struct Craft {
    const char* name;
    int32_t centralBody;   // BodyIndex, 10 the Sun
    double a, e, i, node, peri, meanAnomaly;
};

// The record the user's file stores for the craft.
inline SpacecraftDescription Describe(const Craft& c, int32_t id)
{
    SpacecraftDescription d{};
    std::snprintf(d.name, sizeof d.name, "%s", c.name);
    d.id = id;
    d.kind = c.centralBody == 10 ? kTrajectoryAboutSun : kTrajectoryAboutPlanet;
    d.basePlane = 1;
    d.equinoxCode = 2;
    d.anomalyCode = 1;
    d.angleUnit = 1;
    d.centralBody = c.centralBody;
    d.epochDay = 2451545;
    d.validFrom = 2415020.5;
    d.validTo = 2488069.5;
    d.distance = c.a;
    d.e = c.e;
    d.i = c.i;
    d.node = c.node;
    d.peri = c.peri;
    d.anomaly = c.meanAnomaly;
    d.magnitudeClass = 20;
    return d;
}

// The craft as the only record of the user's file in folder, given to the layer and
// selected in the block; its id.
inline int32_t SelectOnly(T_SpaceCraft& layer, SpacecraftBlock& block, const std::string& folder, const Craft& c)
{
    const SpacecraftDescription d = Describe(c, 41);
    const std::string path = folder + "/user_Spacecraft.ctl";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const int32_t kind = 4;
    out.write(reinterpret_cast<const char*>(&kind), 4);
    out.write(reinterpret_cast<const char*>(&d), sizeof d);
    out.close();
    layer.SetUserFile(path);
    layer.ForgetSelection();
    const int32_t id = int32_t(USER_OBJECT_FLAG | 41u);
    block.m_selectedSpacecraft.SetInt32(id);
    return id;
}

}  // namespace usercraft

// The layer choices of the whole-frame tests and benchmarks: every guide of every system,
// every comet and every asteroid with its name, and every layer off.
#pragma once
#include "framework/displaysettings.h"
#include "framework/codes.h"

namespace framelayers {

// The guides of every system: poles, circles, meridians, grids and their numbers.
inline void GuidesOfEverySystem(DisplaySettings& s)
{
    s.m_guidesOn = 1;
    for (int16_t* g : {&s.m_localGuidesOn, &s.m_localZenithNadir, &s.m_localMeridian, &s.m_localCompass,
                       &s.m_localGrid, &s.m_localNumbering, &s.m_eclipticGuidesOn, &s.m_eclipticPoles,
                       &s.m_eclipticEquator, &s.m_eclipticMeridian, &s.m_eclipticGrid, &s.m_eclipticNumbering,
                       &s.m_celestialGuidesOn, &s.m_celestialPoles, &s.m_celestialEquator, &s.m_celestialMeridian,
                       &s.m_celestialVernalEquinox, &s.m_celestialGrid, &s.m_celestialNumbering,
                       &s.m_galacticGuidesOn, &s.m_galacticPoles, &s.m_galacticEquator, &s.m_galacticMeridian,
                       &s.m_galacticGrid, &s.m_galacticNumbering})
        *g = 1;
}

// Every comet of the catalogue as an icon with its name.
inline void EveryCometNamed(DisplaySettings& s)
{
    s.m_cometsOn = 1;
    s.m_cometDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    s.m_cometLabels = 10;
    s.m_cometLabelPerihelion = 100.0f;
    s.m_cometPerihelionRange[0] = 0.0f;
    s.m_cometPerihelionRange[1] = 100.0f;
    s.m_cometPeriodRange[0] = 0.0f;
    s.m_cometPeriodRange[1] = 1e6f;
    for (int16_t& k : s.m_cometKinds)
        k = 1;
}

// Every asteroid of the catalogue, of every group, size and eccentricity, as an icon with its
// name.
inline void EveryAsteroidNamed(DisplaySettings& s)
{
    s.m_asteroidsOn = 1;
    s.m_asteroidDisplayMode = int16_t(SmallBodyDisplayMode::Icon);
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_asteroidLabels = 10;
    s.m_asteroidLabelDiameter = 0.0f;
    s.m_asteroidDiameterRange[0] = 0.0f;
    s.m_asteroidDiameterRange[1] = 1e6f;
    s.m_asteroidEccentricityRange[0] = 0.0f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
}

// Every layer of the sky off.
inline void EveryLayerOff(DisplaySettings& s)
{
    for (int16_t* g : {&s.m_milkyWayOn, &s.m_constellationsOn, &s.m_deepSkyOn, &s.m_activeSourcesOn, &s.m_starsOn,
                       &s.m_guidesOn, &s.m_cometsOn, &s.m_asteroidsOn, &s.m_spacecraftOn, &s.m_planetsOn,
                       &s.m_moonsOn, &s.m_atmosphereOn})
        *g = 0;
}

}  // namespace framelayers

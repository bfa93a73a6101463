// Typed views of the blocks of the display settings that the sky layers read. Each
// layer is handed a pointer to the first field of its block; it reads the block
// through one of these views. A view expands the same field list as the whole record
// (framework/displaysettings.h), under the same packing, so it holds the same bytes in
// the same order under the same names.
#pragma once
#include "framework/displaysettings.h"

#pragma pack(push, 1)
struct ConstellationsBlock { NX_SETTINGS_CONSTELLATIONS_FIELDS };  // from DisplaySettings::m_constellationsOn
struct DeepSkyBlock { NX_SETTINGS_DEEP_SKY_FIELDS };                // from DisplaySettings::m_deepSkyOn
struct StarsBlock { NX_SETTINGS_STARS_FIELDS };                     // from DisplaySettings::m_starsOn
struct GuidesBlock { NX_SETTINGS_GUIDES_FIELDS };                   // from DisplaySettings::m_guidesOn
struct CometsBlock { NX_SETTINGS_COMETS_FIELDS };                   // from DisplaySettings::m_cometsOn
struct AsteroidsBlock { NX_SETTINGS_ASTEROIDS_FIELDS };             // from DisplaySettings::m_asteroidsOn
struct SpacecraftBlock { NX_SETTINGS_SPACECRAFT_FIELDS };           // from DisplaySettings::m_spacecraftOn
struct PlanetsBlock { NX_SETTINGS_PLANETS_FIELDS };                 // from DisplaySettings::m_planetsOn
#pragma pack(pop)

// The view of a block handed to a layer as a pointer to its first field.
template <class Block>
const Block* SettingsBlockView(const void* firstField)
{
    return static_cast<const Block*>(firstField);
}

// What the document tells the sky scene when a settings file was read. The scene
// fills these in when it is built; until then they only keep the requests.
#pragma once
#include "sky/skyframe.h"  // g_ColourRampsDirty, g_TrailCommand
#include <cstdint>

struct DisplaySettings;

// Starts the integration of the selected asteroid, comet or spacecraft (type 4, 3, 7)
// when the settings ask for it.
void SkySelectForIntegration(int32_t type, int32_t id, const DisplaySettings& settings);

#include "app/skyhooks.h"

// g_ColourRampsDirty and g_TrailCommand belong to the sky scene (sky/skyframe.h).

void SkySetSurfaceBody(int32_t) {}
void SkySelectForIntegration(int32_t, int32_t, const DisplaySettings&) {}

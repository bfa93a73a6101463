#include "app/skyhooks.h"

int16_t g_ColourRampsDirty = 0;
int16_t g_TrailCommand = 0;

void SkySetSurfaceBody(int32_t) {}
void SkySelectForIntegration(int32_t, int32_t, const DisplaySettings&) {}

#include "app/skyhooks.h"

void SkySetSurfaceBody(int32_t) {}
void SkySelectForIntegration(int32_t, int32_t, const DisplaySettings&) {}

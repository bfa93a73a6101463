#include "app/skyhooks.h"

void SkySelectForIntegration(int32_t, int32_t, const DisplaySettings&) {}

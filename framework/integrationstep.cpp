/*
 * Checks a running orbit integration after a step, in order: surface collision, user cancellation,
 * target reached. The cancel flag is held until it is taken once.
 */
#include "framework/integrationstep.h"
#include "framework/constants.h"
#include "framework/codes.h"

#include <cmath>

#include "framework/calendar.h"

namespace {
bool g_cancelRequested = false;
}

void RequestIntegrationCancel() { g_cancelRequested = true; }

bool TakeIntegrationCancel()
{
    bool requested = g_cancelRequested;
    g_cancelRequested = false;
    return requested;
}

int OrbitIntegrationCallback(IntegrationStep& s, IntegrationHost* host)
{
    if (s.kind == OBJ_BODY && s.centralBody > 0) {
        const double* p = s.position;
        double distance = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * kAuKm;
        double limit = PlanetRadius(s.centralBody - 1);
        // Distance and limit are both in km here, so central body 3 counts as hit 100 km above its
        // radius.
        if (s.centralBody == 3) limit += 100.0;
        if (distance < limit) {
            s.collided = 1;
            return 1;
        }
    }
    // Whole days and fractions are subtracted apart, so large day numbers do not swallow a small
    // remainder.
    const double target = (double(s.targetDay) - s.currentDay) + (s.targetFraction - s.currentFraction);
    s.direction = target >= 0.0 ? 1.0 : -1.0;
    if (host && host->CancelRequested()) {
        host->StopTimeAt(s.currentDay, s.currentFraction);
        s.targetDay = s.currentDay;
        s.targetFraction = s.currentFraction + 0.0001;
        host->PostTerminated();
        return 1;
    }
    if (host) host->StepBusyIndicator();
    // Stops once no more than one step remains: 0.5 days left with a step of 0.5 returns 1.
    return std::fabs(target) > std::fabs(s.step) ? 0 : 1;
}

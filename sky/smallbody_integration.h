// Following one selected small body by numerical integration instead of fixed
// elements: how the asteroid and comet layers fill the ephemeris library's
// integration record, start it, advance it to the time asked for and read it back.
// The record keeps the library's running state, so consecutive requests only
// integrate the time between them; a new body or a set restart flag starts again
// from the elements' epoch.
#pragma once
#include "ephemeris/kosmil32_integr.h"
#include "framework/vecmath.h"
#include "sky/kepler.h"
#include <cstdint>

class IntegrationHost;

// The program's side of running integrations (the S key, the busy indicator); none
// by default.
void SetSmallBodyIntegrationHost(IntegrationHost* host);
IntegrationHost* GetSmallBodyIntegrationHost();

// The step callback stored in the records: hands the step to OrbitIntegrationCallback
// (framework/integrationstep.h) with the host above.
int SmallBodyIntegrationStep(IntegrationRecord* record);

// Starts an asteroid (kind 4) or comet (kind 5) integration from heliocentric
// elements about the Sun, in the frame toEquator turns into the J2000 equator:
// start epoch and target at the elements' epoch, the start state from the elements,
// a first step of 0.25 |v| |r|^2 / mu days, Mercury to Pluto perturbing (option I on,
// every other option off), the step callback above. Sets the restart flag first; 1
// when FillIntegrationData took the record, else 0 with the kind set to none.
int StartSmallBodyIntegration(IntegrationRecord* record, int16_t kind, const OrbitElements& elements,
                              const Matrix3& toEquator);

// Advances a started record to (day, fraction) and copies the resulting heliocentric
// position (AU) and velocity (AU/day) out; 1 when the target was reached.
int IntegrateSmallBodyTo(IntegrationRecord* record, int32_t day, double fraction, double position[3],
                         double velocity[3]);

// Reads an unaligned double field of the record by value.
double RecordStep(const IntegrationRecord* record);

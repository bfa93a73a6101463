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
#include "sky/skylayer.h"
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

// A frame's share of a long integration: while one of these lives, advancing the selected
// asteroid or comet stops after about `seconds` of work and carries on from there at the
// next request (an integration over millennia takes many frames, and the window answers
// between them). SmallBodyIntegrationPending tells whether a request under the last
// share was cut short, so that the caller draws again.
class SmallBodyIntegrationSlice {
public:
    explicit SmallBodyIntegrationSlice(double seconds);
    ~SmallBodyIntegrationSlice();
    SmallBodyIntegrationSlice(const SmallBodyIntegrationSlice&) = delete;
    SmallBodyIntegrationSlice& operator=(const SmallBodyIntegrationSlice&) = delete;
};
bool SmallBodyIntegrationPending();
// Advances the record as IntegrateSmallBodyTo does, within the share of the slice that
// lives (without one, to the end); 0 when the share ran out first (the position is then
// where it got to and the next request goes on from there).
int AdvanceSelectedSmallBody(IntegrationRecord* record, int32_t day, double fraction, double position[3],
                             double velocity[3]);

// Advances a started record to (day, fraction) and copies the resulting heliocentric
// position (AU) and velocity (AU/day) out; 1 when the target was reached.
int IntegrateSmallBodyTo(IntegrationRecord* record, int32_t day, double fraction, double position[3],
                         double velocity[3]);

// Reads an unaligned double field of the record by value.
double RecordStep(const IntegrationRecord* record);

// Heliocentric position (AU) and velocity (AU/day) from ecliptic elements about the
// Sun at a time, turned by toEquator into the J2000 equator.
void PositionFromEclipticElements(const OrbitElements& elements, const Matrix3& toEquator, int32_t day,
                                  double fraction, double position[3], double velocity[3]);

// The start of a layer's integration: marks the record for a restart, reads the body's
// description with describe(id, &description) and starts from elements(description).
// On success the held description and both ids become the body's; 1, else 0 with the
// record's kind none.
template <class Description, class Describe, class Elements>
int16_t SelectSmallBodyForIntegration(IntegrationRecord* record, int16_t kind, int32_t id, Describe describe,
                                      Elements elements, const Matrix3& toEquator, Description& held,
                                      int32_t& heldId, int32_t& integratedId)
{
    if (!record)
        return 0;
    record->m_restart = 1;
    record->m_kind = kind;
    Description d;
    if (!describe(id, &d)) {
        record->m_kind = kIntegrationNone;
        return 0;
    }
    held = d;
    heldId = id;
    integratedId = id;
    if (!StartSmallBodyIntegration(record, kind, elements(d), toEquator)) {
        integratedId = -1;
        return 0;
    }
    return 1;
}

// The integrated position of a layer's selected body: started again (select(id)) when
// another body is asked for or the restart flag is set, then integrated to the time
// asked for. 0 when the start fails or the frame's share of the work ran out first.
template <class Select>
int16_t IntegratedSmallBodyPosition(IntegrationRecord* record, int32_t integratedId, int32_t id, Select select,
                                    int32_t day, double fraction, double position[3], double velocity[3])
{
    if ((integratedId != id || record->m_restart) && !select(id))
        return 0;
    return int16_t(AdvanceSelectedSmallBody(record, day, fraction, position, velocity));
}

// The orbit of a selected asteroid or comet at the displayed time, from its
// heliocentric position r and velocity v (AU, AU/day, J2000 equator), stored in the
// orbit map under key (an entry of the same key is overwritten): where the observer
// stands relative to the Sun and to the body (km), the conic about the Sun, the body's
// radius (km) and the orbit plane turned into the view. With lightTime the observer is
// taken where it was when the body's light left, and the body where it is seen; user
// bodies take neither.
void PutSmallBodyOrbit(OrbitMap& orbits, uint32_t key, const double r[3], const double v[3], double bodyRadiusKm,
                       bool lightTime);

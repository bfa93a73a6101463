// kosmil32: small-body orbit integration.
//
// One IntegrationRecord holds everything an integration needs: what the
// caller put in (start state, target time, options, perturbers) and the
// integrator's own running state. It is a plain block of exactly 1200 bytes
// without pointers into itself, so a byte copy of a record is an independent
// integration that continues exactly like the original. Bytes 32-47 are left
// to a copier that keeps a side table with each copy (handle and address), and
// the entry count at 830 reads 0 (one entry): the library reads neither.
//
// Use:
//   IntegrationRecord* r = InitIntegration();      // zeroed record, defaults in
//   ... fill kind, start epoch and state, mu, central body, options ...
//   FillIntegrationData(r);                         // start (clears restart flag)
//   r->m_targetDay = ...; r->m_targetFraction = ...;
//   Integr(r);                                      // advance, forwards or backwards
//   ... r->m_position, r->m_velocity ...
//   IntegrationShuts(r);
//
// The layout is fixed, so several fields are not 8-byte aligned (the target
// fraction, the step, the time, the direction, the start epoch's fraction and
// vectors, G, H, J): read and write them by value or with memcpy, never
// through a double* or a reference (std::min, test macros) to them.
//
// Integr continues from the current integration time (m_startDay + m_time)
// to the target time and always ends exactly on the target unless the step
// callback stops it far from it. The callback is called after every step; it
// may change the target and writes the direction (+1/-1) at m_direction. When
// it returns nonzero while the target is within one natural step, Integr
// still finishes on the target; otherwise it stops where it is.
//
// Equations of motion: the body about the central body with gravitational
// parameter m_mu (AU^3/day^2), plus the switched-on perturbing bodies as point
// masses (Sun, planets, Moon, with the direct and the indirect term).
// Positions in AU, velocities in AU/day, equatorial J2000, relative to the
// central body (0 the Sun, else a planet's or the Moon's library code 1-10).
//
// Option words and values (all 0 means: plain point masses, default accuracy):
//   A (int16)  accuracy: 0 the default; 1..12 the step-error tolerance 10^-A
//              (larger values act as 12). The default, 10^-8, keeps a main-belt
//              asteroid within 1e-9 AU of a 10^-12 integration over 50 years
//              and two-body orbits at the round-off limit.
//   B (int16)  unused, always 0.
//   C, D, E    reserved, ignored.
//   F (int16)  1: non-gravitational acceleration of a comet (heliocentric
//              only): g(r) * (G r^ + H t^ + J n^) with the standard water-ice
//              g(r) (g(1 AU) = 1), G, H, J in AU/day^2 (radial, transverse,
//              normal). The copy of F is not read.
//   G, H (f64) radial and transverse non-gravitational parameters (F = 1).
//   I (int16)  1: the perturbing-body switches are applied; 0: two-body motion.
//   J (f64)    normal non-gravitational parameter (F = 1).
//   K (int16)  1: post-Newtonian correction of the Sun's field (only when the
//              Sun is the central body).
// Perturbers: with option word I = 1 each body 0-10 whose switch is on pulls
// (the central body's own switch and, about the Sun, the Sun's are ignored;
// the Earth without the Moon's switch stands for the Earth and the Moon
// together). The "any" flag at 736 is not read; switches 11-45 (the moons) are
// ignored.
#pragma once
#include <cstddef>
#include <cstdint>

struct IntegrationRecord;

// Called after every step; returns 0 to go on, nonzero to stop.
typedef int (*IntegrationStepProc)(IntegrationRecord* record);

// Integration kinds.
enum : int16_t {
    kIntegrationNone = 0,
    kIntegrationAsteroid = 4,
    kIntegrationComet = 5,
    kIntegrationAboutPlanet = 6,
    kIntegrationAboutSun = 7,
};

#pragma pack(push, 1)
struct IntegrationRecord {
    int16_t m_kind;                 //   0 0 none, 4 asteroid, 5 comet, 6 about a planet, 7 about the Sun
    int32_t m_targetDay;            //   2 target time, Julian day number
    double m_targetFraction;        //   6 target time, day fraction
    int16_t m_ready;                //  14 library: 1 after a successful FillIntegrationData
    int16_t m_lastResult;           //  16 library: last Integr result
    int16_t m_predictorValid;       //  18 library: m_b holds a prediction for the next step
    int32_t m_stepCount;            //  20 library: steps taken since the last fill
    uint8_t m_reserved24[8];        //  24
    uint8_t m_tableSlot[16];        //  32 left to whoever copies the record; never read
    double m_x[3];                  //  48 library: state at the current integration time
    double m_v[3];                  //  72
    double m_b[7][3];               //  96 library: force polynomial predicted for the next step
    double m_lastStep;              // 264 library: signed length of the last step (days)
    double m_reserved272[20];       // 272
    double m_position[3];           // 432 resulting position (AU)
    double m_velocity[3];           // 456 resulting velocity (AU/day)
    double m_mu;                    // 480 gravitational parameter of the central body (AU^3/day^2)
    IntegrationStepProc m_stepProc; // 488 step callback (may be null)
    uint8_t m_reserved496[56];      // 496
    int16_t m_restart;              // 552 1: must be filled again before the next integration
    uint8_t m_reserved554[12];      // 554
    double m_step;                  // 566 natural integration step (days, > 0)
    double m_time;                  // 574 running day value: current time = m_startDay + m_time
    double m_reserved582;           // 582
    double m_direction;             // 590 +1 / -1, written by the step callback
    int16_t m_centralBody;          // 598 0 the Sun, else BodyIndex + 1
    int32_t m_startDay;             // 600 start epoch, Julian day number
    double m_startFraction;         // 604 start epoch, day fraction
    double m_startPosition[3];      // 612 start position (AU)
    double m_startVelocity[3];      // 636 start velocity (AU/day)
    uint8_t m_reserved660[2];       // 660
    int16_t m_optionA;              // 662
    int16_t m_optionB;              // 664
    int16_t m_optionC;              // 666
    int16_t m_optionD;              // 668
    int16_t m_optionE;              // 670
    int16_t m_optionFCopy;          // 672
    int16_t m_optionF;              // 674
    double m_optionG;               // 676
    double m_optionH;               // 684
    int16_t m_optionI;              // 692
    double m_optionJ;               // 694
    int16_t m_optionK;              // 702
    uint8_t m_reserved704[32];      // 704
    int16_t m_anyPerturber;         // 736 1 when any switch below is on
    int16_t m_perturbers[46];       // 738 perturbing-body switches by BodyIndex
    int16_t m_tableCountLess1;      // 830 always 0: the record has a single entry
    uint8_t m_reserved832[368];     // 832
};
#pragma pack(pop)

static_assert(sizeof(IntegrationRecord) == 1200);
static_assert(offsetof(IntegrationRecord, m_targetDay) == 2);
static_assert(offsetof(IntegrationRecord, m_targetFraction) == 6);
static_assert(offsetof(IntegrationRecord, m_tableSlot) == 32);
static_assert(offsetof(IntegrationRecord, m_position) == 432);
static_assert(offsetof(IntegrationRecord, m_velocity) == 456);
static_assert(offsetof(IntegrationRecord, m_mu) == 480);
static_assert(offsetof(IntegrationRecord, m_stepProc) == 488);
static_assert(offsetof(IntegrationRecord, m_restart) == 552);
static_assert(offsetof(IntegrationRecord, m_step) == 566);
static_assert(offsetof(IntegrationRecord, m_time) == 574);
static_assert(offsetof(IntegrationRecord, m_direction) == 590);
static_assert(offsetof(IntegrationRecord, m_centralBody) == 598);
static_assert(offsetof(IntegrationRecord, m_startDay) == 600);
static_assert(offsetof(IntegrationRecord, m_startFraction) == 604);
static_assert(offsetof(IntegrationRecord, m_startPosition) == 612);
static_assert(offsetof(IntegrationRecord, m_startVelocity) == 636);
static_assert(offsetof(IntegrationRecord, m_optionA) == 662);
static_assert(offsetof(IntegrationRecord, m_optionB) == 664);
static_assert(offsetof(IntegrationRecord, m_optionC) == 666);
static_assert(offsetof(IntegrationRecord, m_optionD) == 668);
static_assert(offsetof(IntegrationRecord, m_optionE) == 670);
static_assert(offsetof(IntegrationRecord, m_optionFCopy) == 672);
static_assert(offsetof(IntegrationRecord, m_optionF) == 674);
static_assert(offsetof(IntegrationRecord, m_optionG) == 676);
static_assert(offsetof(IntegrationRecord, m_optionH) == 684);
static_assert(offsetof(IntegrationRecord, m_optionI) == 692);
static_assert(offsetof(IntegrationRecord, m_optionJ) == 694);
static_assert(offsetof(IntegrationRecord, m_optionK) == 702);
static_assert(offsetof(IntegrationRecord, m_anyPerturber) == 736);
static_assert(offsetof(IntegrationRecord, m_perturbers) == 738);
static_assert(offsetof(IntegrationRecord, m_tableCountLess1) == 830);

// Integr results.
enum : int {
    kIntegrFailed = 0,   // bad record, bad target, or the orbit could not be followed
    kIntegrReached = 1,  // the target time was reached
    kIntegrStopped = 2,  // the step callback stopped it before the target
};

// A new zeroed record with the defaults in it; null when out of memory.
IntegrationRecord* InitIntegration();
// Puts the defaults in: kind none, direction +1, restart flag 1, option I 1
// with Mercury to Pluto switched on, no callback. Returns 0 for a null record.
int InitDefaultIntegrationData(IntegrationRecord* record);
// Starts the integration from the start epoch and state and clears the
// restart flag. Returns 1, or 0 when mu, the state, the epoch or the central
// body is unusable (the record then refuses to integrate until filled again,
// and the restart flag is left as it was).
int FillIntegrationData(IntegrationRecord* record);
// Advances to the target time; see the result codes above.
int Integr(IntegrationRecord* record);
// Frees a record from InitIntegration (null is allowed).
void IntegrationShuts(IntegrationRecord* record);

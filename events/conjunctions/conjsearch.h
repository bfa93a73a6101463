// The conjunction search: its state for the whole program run, its results, and the
// objective the root finder calls. The steps themselves (classify a step, detect a dip,
// refine a minimum, jump to the next possible approach, run the loop) are members of
// CConjunctionsDialog (conjdialog.h), all working on g_ConjunctionSearch.
//
// Bodies are numbered by BodyIndex 0-10 (Mercury .. Pluto, the Moon, the Sun). The
// reference body is the lowest selected one; a rate is d/dt of the cosine of another
// selected body's separation from it, in 2.30 fixed point (positive: closing in).
// Times are Julian dates in ephemeris time unless a name says UT.
#pragma once
#include "ephemeris/kosmil32.h"
#include <cstdint>
#include <vector>

// How the observer's owner body is named to the ephemeris library.
namespace LibraryOwnerCode {
enum Code : int16_t {
    Planet = 0,        // a planet or a moon; owner number BodyIndex + 1
    Asteroid = 2,      // owner number: catalogue index + 1 (deep-sky objects and stars pass
    Comet = 3,         // their ObjectType, 1 and 2, as the code)
    Spacecraft = 4,
    Heliocentric = 5,  // the Sun (owner number 11) or the heliocentric origin
};
}

// The fields the dialog keeps a copy of.
struct ConjunctionSearchCopy {
    int32_t m_julianDay = 0;       // current search time: day ...
    double m_dayFraction = 0;      // ... and fraction in [0, 1)
    double m_step = 0;             // current step, days
    double m_baseStep = 0;         // coarse step, days
    double m_windowEnd = 0;        // Julian date after which the approach predictor is asked again
    double m_separationLimit = 0;  // degrees
    int16_t m_ownerCode = 0;       // LibraryOwnerCode of the observer's owner
    int16_t m_ownerNumber = 0;
    int16_t m_bodySelected[11] = {};
    int16_t m_referenceBody = 0;
    int16_t m_observerInBodyFrame = 0;  // 1: m_observerVector is in the owner's body frame
    double m_observerVector[3] = {};
    int16_t m_restart = 0;         // both ends of the next step are computed afresh
    int16_t m_fineMode = 0;        // stepping finely inside m_savedWindow after a dip
    double m_lastFound = 0;        // time of the last candidate; -1 at the start of a search
};

struct ConjunctionSearchState : ConjunctionSearchCopy {
    int16_t m_foundLastStep = 0;
    int32_t m_allStationaryLatch = 0;
    int32_t m_dipLatch = 0;
    int32_t m_ratesAtEnd[11] = {};
    int32_t m_ratesAtStart[11] = {};
    double m_savedWindow[2] = {};
    int16_t m_currentBody = 0;     // the body ZeroConjunctionFunction examines
};

// One instance: the root finder's objective has no context argument.
extern ConjunctionSearchState g_ConjunctionSearch;

#pragma pack(push, 1)
struct ConjunctionResult {
    int32_t m_day;         // universal time: day ...
    double m_fraction;     // ... and fraction (not renormalised after the ET-UT correction)
    double m_separation;   // degrees, rounded to 0.001
};
#pragma pack(pop)
static_assert(sizeof(ConjunctionResult) == 20, "a conjunction result is a 20-byte record");

// Line n of the dialog's list; kept for the program run.
extern std::vector<ConjunctionResult> g_ConjunctionResults;

// A rate whose magnitude is below this (about 4.7e-5 per day) counts as small.
constexpr int32_t kSmallConjunctionRate = 50000;

// Rates of the selected bodies after the reference at a time (entries of other bodies
// are left as they were), and the library's coordinates. Returns the library's answer
// (0: the coordinates and so the rates are zero).
int ConjunctionSeparationRates(double time, int32_t rates[11], ConjunctionCoords coords[11]);

// The objective of the root finder: the rate of g_ConjunctionSearch.m_currentBody at the
// time, as a number. Exported under this name with C linkage.
extern "C" long double ZeroConjunctionFunction(long double time);

// Separation in degrees of two directions whose 2.30 scalar product is x (as a number):
// 0 or 180 within 1e-9 of a cosine of +-1.
double ConjunctionSeparation(double x);

// The frame's quick placement of a catalogue asteroid from its single-precision element
// record: the elliptic solution of PositionFromFastElements (sky/kepler.h) with a start
// value near the root and a stop at single-precision accuracy, so that a few thousand
// asteroids take a fraction of a millisecond. PositionFromFastElements is its oracle.
#pragma once
#include "sky/kepler.h"

// Heliocentric equatorial J2000 position (AU) and velocity (AU/day) of an elliptic
// record (e < 1) at a time; false, with nothing written, for any other record.
bool PlaceEllipticRecord(int32_t day, double fraction, const SmallBodyElementRecord& r, double position[3],
                         double velocity[3]);

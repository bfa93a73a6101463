// How longitudes on a body are written. Longitudes are stored east of the zero
// meridian; the convention of a body decides only how they are shown and typed:
// 0 east or west up to 180 degrees (the Earth, the Moon), 1 east 0-360 (Venus,
// Uranus, Pluto and the moons of Uranus and Neptune's Triton), 2 west 0-360 (the
// other bodies).
#pragma once

enum BodyLongitudeConventionCode { kLongitudeEastWest = 0, kLongitudeEast = 1, kLongitudeWest = 2 };

// The convention of a body (BodyIndex); bodies outside the table count west.
int BodyLongitudeConvention(int bodyIndex);

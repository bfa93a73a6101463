// Scenes of the globe renderer shared by its tests and benchmark: a body with its pole
// up the screen, screen directions turned into its frame.
#pragma once
#include <cmath>

// The orientation of a body whose pole points up the screen, tilted towards the viewer
// by `tilt` radians (rows: the body's x, y, z axes in the screen frame).
inline void TiltedPoleUp(double tilt, double o[9])
{
    const double c = std::cos(tilt), s = std::sin(tilt);
    const double m[9] = {1, 0, 0, 0, -s, c, 0, -c, -s};
    for (int i = 0; i < 9; ++i)
        o[i] = m[i];
}

// A screen-frame direction (x right, y down, z away) as a unit vector in the body's frame.
inline void ToBody(const double o[9], double x, double y, double z, double out[3])
{
    const double l = std::sqrt(x * x + y * y + z * z);
    for (int i = 0; i < 3; ++i)
        out[i] = (x * o[3 * i] + y * o[3 * i + 1] + z * o[3 * i + 2]) / l;
}

// The start table of the elliptic Kepler solution (PLANDATA:KEPLTABL.DAT): ten start
// values of the eccentric anomaly, the midpoints of ten equal slices of [0, 2 pi),
// and for each eccentricity band (rows 1-10, band r covers 0.1 (r - 1) <= e < 0.1 r)
// the mean anomalies at the slice edges for the band's middle eccentricity. Row 0 is
// the circle (e = 0). Header-only so that the tests of the readers can build the
// same table.
#pragma once
#include "framework/constants.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kepltabl {


struct Table {
    double start[10];
    double bounds[11][11];
};

inline double BandEccentricity(int row) { return row == 0 ? 0.0 : 0.1 * (row - 1) + 0.05; }

inline Table Build()
{
    Table t{};
    for (int c = 0; c < 10; ++c)
        t.start[c] = (c + 0.5) * kPi / 5.0;
    for (int r = 0; r < 11; ++r) {
        const double e = BandEccentricity(r);
        for (int c = 0; c < 11; ++c) {
            const double E = c * kPi / 5.0;
            t.bounds[r][c] = E - e * std::sin(E);
        }
        t.bounds[r][0] = 0.0;
        t.bounds[r][5] = kPi;        // the halves meet exactly at pi
        t.bounds[r][10] = 2.0 * kPi;
    }
    return t;
}

inline void PutDoubleBE(std::vector<uint8_t>& out, double v)
{
    uint64_t u;
    static_assert(sizeof u == sizeof v);
    __builtin_memcpy(&u, &v, 8);
    for (int k = 7; k >= 0; --k)
        out.push_back(uint8_t(u >> (8 * k)));
}

// What the reader relies on: bounds increasing along every row from 0 to 2 pi, the
// halves meeting at pi, and every start value inside the eccentric anomalies of its
// bracket for the band's middle eccentricity.
inline bool Check(const Table& t, std::string* why)
{
    for (int r = 0; r < 11; ++r) {
        if (t.bounds[r][0] != 0.0 || t.bounds[r][10] != 2.0 * kPi || t.bounds[r][5] != kPi) {
            *why = "row " + std::to_string(r) + " does not span 0, pi, 2 pi";
            return false;
        }
        for (int c = 0; c < 10; ++c)
            if (!(t.bounds[r][c] < t.bounds[r][c + 1])) {
                *why = "row " + std::to_string(r) + " does not increase";
                return false;
            }
    }
    for (int c = 0; c < 10; ++c) {
        const double E = t.start[c];
        if (!(E >= c * kPi / 5.0 && E <= (c + 1) * kPi / 5.0)) {
            *why = "start value " + std::to_string(c) + " outside its bracket";
            return false;
        }
        for (int r = 1; r < 11; ++r) {
            const double e = BandEccentricity(r), M = E - e * std::sin(E);
            if (!(t.bounds[r][c] <= M && M < t.bounds[r][c + 1])) {
                *why = "start value " + std::to_string(c) + " outside row " + std::to_string(r);
                return false;
            }
        }
    }
    return true;
}

// The file's 1048 bytes.
inline std::vector<uint8_t> Encode(const Table& t)
{
    std::vector<uint8_t> out;
    out.reserve(1048);
    for (double v : t.start)
        PutDoubleBE(out, v);
    for (const auto& row : t.bounds)
        for (double v : row)
            PutDoubleBE(out, v);
    return out;
}

}  // namespace kepltabl

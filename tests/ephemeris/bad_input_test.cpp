// Every time-taking operation over extreme and broken times: a failure value
// or finite results, never NaN, a crash or a hang.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Stops at the first NaN or infinity among the n values.
bool Finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

TEST(BadInput, ExtremeTimesEverywhere)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int32_t days[] = {INT32_MIN, -5000000, -1, 0, 2451545, 5373484, 5739999, 9000000, INT32_MAX};
    // Fractions outside 0..1 are deliberate: -0.75 and 3.25 need a carry into the day, and the
    // last five cannot be carried into a 32-bit day at all. Nine days by nine fractions give 81
    // combinations.
    const double fractions[] = {0.0, 0.5, -0.75, 3.25, 1e300, -1e300, nan, inf, -inf};
    for (int32_t d : days) {
        for (double f : fractions) {
            SCOPED_TRACE(testing::Message() << "day " << d << " fraction " << f);
            double t = ET_UT(d, f);
            EXPECT_TRUE(std::isfinite(t));
            int16_t y, mo, dd, h, mi;
            double df, s;
            // The outputs start uninitialised, so their ranges are checked only when the call
            // reports success.
            if (jd(d, f, &y, &mo, &dd, &df, &h, &mi, &s)) {
                EXPECT_TRUE(mo >= 1 && mo <= 12 && dd >= 1 && dd <= 31 && h >= 0 && h <= 23 && mi >= 0 && mi <= 59);
                EXPECT_TRUE(s >= 0.0 && s < 60.0 && df >= 0.0 && df < 1.0);
            }
            // Works on copies because adjust_JD changes its arguments in place and the later calls
            // need the original pair. Returning at all is the test: subtracting 1 from 1e300
            // leaves it unchanged, so a day-by-day loop would never end.
            int32_t ad = d;
            double af = f;
            adjust_JD(&ad, &af);
            double m1[9], m2[9], m3[9], m4[9], e5, e6, e7;
            reduction_matrix(0, 3, 2451545, 0.0, d, f, m1, m2, m3, m4, &e5, &e6, &e7);
            EXPECT_TRUE(Finite(m1, 9) && Finite(m2, 9) && Finite(m3, 9) && Finite(m4, 9));
            EXPECT_TRUE(std::isfinite(e5) && std::isfinite(e6) && std::isfinite(e7));
            // The same reduction with the two epochs exchanged, so the extreme time is tried on
            // both sides.
            reduction_matrix(0, 3, d, f, 2451545, 0.0, m1, m2, m3, m4, &e5, &e6, &e7);
            EXPECT_TRUE(Finite(m2, 9));
            double n[4];
            nutation(d, f, &n[0], &n[1], &n[2], &n[3]);
            EXPECT_TRUE(Finite(n, 4));
            double ang[3];
            precession(d, f, 2451545, 0.0, m1, ang);
            EXPECT_TRUE(Finite(m1, 9) && Finite(ang, 3));
            EXPECT_TRUE(std::isfinite(siderial_time(1, d, f)));
            EquatorToGalactic(d, f, m1);
            EXPECT_TRUE(Finite(m1, 9));
            for (int code : {1, 3, 9, 10, 11, 20}) {
                double p[3], v[3];
                int ok = PlanetEphemeris(d, f, code, 2, p, v);
                EXPECT_TRUE(Finite(p, 3) && Finite(v, 3)) << code;
                if (!ok) {
                    // Lengths cannot be negative, so a zero sum means both vectors are zero. A
                    // failed call must therefore write its outputs and not leave them as they
                    // were.
                    EXPECT_EQ(vmod(p) + vmod(v), 0.0) << code;
                }
            }
            OrbitalElements el{1.5, 0.3, 0.1, 0.2, 0.3, 0.0, 1.0, 2451545, 0.0};
            double p[3], v[3];
            kepler(2, GetPlanetGravity(10), d, f, el, p, v);
            EXPECT_TRUE(Finite(p, 3) && Finite(v, 3));
            el.e = 1.7;
            el.q = 0.5;
            kepler(2, GetPlanetGravity(10), d, f, el, p, v);
            EXPECT_TRUE(Finite(p, 3) && Finite(v, 3));
        }
    }
    // Calendar dates with every unit at its 16-bit extremes.
    const int16_t extremes[] = {INT16_MIN, -1, 0, 1, 13, INT16_MAX};
    // Three loops feed five arguments, with c and b used again as hour and minute; this keeps the
    // run at 216 combinations, not 7776.
    for (int16_t a : extremes)
        for (int16_t b : extremes)
            for (int16_t c : extremes) {
                int32_t day;
                double fr;
                // A million seconds is about 11.6 days, so the surplus must move into the day for
                // the fraction to stay below 1.
                if (dj(&day, &fr, a, b, c, c, b, 1e6)) {
                    EXPECT_TRUE(fr >= 0.0 && fr < 1.0);
                }
                // The result is ignored; with these values the call only has to come back.
                dj(&day, &fr, a, b, c, INT16_MAX, INT16_MIN, -1e8);
            }
}

// The MOTION page of a moon: the orbit it gives against the published mean elements.
#include "objinfo/solar/solarpages.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {

double Number(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    double x = -1;
    if (!field || std::sscanf(field->text.c_str(), "%lf", &x) != 1)
        ADD_FAILURE() << "no number in field " << id;
    return x;
}

}  // namespace

// A moon's osculating orbit about its planet is the two-body orbit of both masses. Taken
// under the planet's mass alone, Charon (an eighth of Pluto's mass) came out at 22
// thousand km with e 0.121 and the Moon about 1.2 % too far. The page's semimajor axis
// (thousands of km) and eccentricity, averaged over a year of dates, against the
// published mean elements (Charon 19 596 km, nearly circular; the Moon 384 400 km,
// e 0.0549).
TEST(MoonPages, MotionPageGivesTheOrbitOfPlanetAndMoonTogether)
{
    struct Case {
        const char* what;
        int moon, planet;
        double a, aTolerance, e, eTolerance;
    } const cases[] = {
        {"Charon", 45, 8, 19.6, 0.5, 0.0, 0.005},
        {"the Moon", 9, 2, 384.4, 2.0, 0.055, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double a = 0, e = 0;
        const int n = 24;
        for (int k = 0; k < n; ++k) {
            const double t = 2461041.5 + 15.25 * k;  // 2026 January 1 on
            const int32_t day = int32_t(t);
            const StripFields f = MoonMotionFields(c.moon, c.planet, day, t - day, nullptr);
            a += Number(f, IDC_MOTION_A) / n;
            e += Number(f, IDC_MOTION_E) / n;
        }
        EXPECT_NEAR(a, c.a, c.aTolerance);
        EXPECT_NEAR(e, c.e, c.eTolerance);
    }
}

// The observer's heliocentric state follows the view time whatever way the observer was
// put on its body: the settings files of the oldest format set the owner without
// raising its change flag, and the observer (its place, and the velocity that gives the
// stars and bodies their aberration) must still move with the Earth as time passes.
#include "cmd_fixture.h"
#include "ephemeris/kosmil32.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(OwnerStateFollowsTime, AnOwnerSetWithoutItsChangeFlagStillMovesWithTime)
{
    const struct {
        const char* name;
        int owner, type;    // body index, position type
        double distance;    // AU
    } cases[] = {
        {"on the Earth", 2, 0, 0.0},
        {"above Mars", 3, 2, 1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CmdDoc f;
        f.doc.SetPositionOwner(6, c.owner, 1);
        f.doc.SetPositionType(c.type);
        f.doc.SetPositionValue(0.2, 0.7, c.distance, 0);
        f.doc.Refresh(nullptr, 0, nullptr);
        // As the old-format settings reader sets the owner: the same body, flag 0.
        f.doc.SetPositionOwner(6, c.owner, 0);
        for (int step = 0; step < 3; ++step) {
            int32_t jd = 0;
            double fraction = 0;
            f.doc.GetTimeValue(jd, fraction);
            f.doc.SetTimeValue(jd + 45, fraction, 0);
            f.doc.Refresh(nullptr, 0, nullptr);
            f.doc.GetTimeValue(jd, fraction);
            double p[3], v[3];
            PlanetEphemeris(jd, fraction, c.owner + 1, 2, p, v);
            const double* o = f.doc.m_view.m_observerState;
            const double apart = std::hypot(o[0] - p[0], o[1] - p[1], o[2] - p[2]);
            EXPECT_LT(apart, c.distance + 1e-4) << "AU between the observer and its body, step " << step;
            // The velocity the aberration is worked from: the body's, to well within
            // a thousandth (a few hundredths of an arc second of aberration).
            const double dv = std::hypot(o[3] - v[0], o[4] - v[1], o[5] - v[2]);
            EXPECT_LT(dv, 1e-3 * std::hypot(v[0], v[1], v[2])) << "step " << step;
        }
    }
}

// One comet's magnitude as every place that shows it gives it: the information window's
// strip, the Ephemerides table and the Visibility report, from its description and under
// its precise orbit, all by the one law (the set's own slope K; never fainter than the
// bare nucleus). Halley near the Sun in March 1986, where its slope rules, and 28 AU out
// in March 2003, where only its nucleus is seen.
#include "ephemeris/k32_apparent.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/codes.h"
#include "objinfo/small/smallinfo.h"
#include "reports/ephemerides/ephemtable.h"
#include "reports/visibility/visibilitycompute.h"
#include "sky/comets.h"
#include "sky/smallbody_file.h"
#include "sky/smallbody_integration.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Halley's description (elements of the 1986 apparition at perihelion, ecliptic J2000)
// with the terms of its law: H 4.0 and K 15 (a slope of 6), its nucleus H 13.6.
CometDescription Halley()
{
    CometDescription d{};
    const double q = 0.585978111516909, e = 0.967142908462304, a = q / (1.0 - e);
    d.size = float(a);
    d.e = float(e);
    d.i = float(162.262690579161 * kDeg);
    d.peri = float(111.3324851045177 * kDeg);
    d.node = float(58.42008097656843 * kDeg);
    d.m0 = 0.0f;  // at perihelion
    d.n = float(0.01720209895 / (a * std::sqrt(a)));
    d.epochDay = 2446467;
    d.epochFraction = 0.395317050925;
    d.H = 4.0f;
    d.K = 15.0f;
    d.M1 = 4.0f;
    d.M2 = 13.6f;
    std::strcpy(d.name, "1P/Halley");
    return d;
}

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};
using RecordPtr = std::unique_ptr<IntegrationRecord, RecordDeleter>;

RecordPtr PreciseOrbit(const CometDescription& d, const Matrix3& eclToEqu)
{
    RecordPtr rec(InitIntegration());
    const OrbitElements el =
        OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
    EXPECT_EQ(StartSmallBodyIntegration(rec.get(), kIntegrationComet, el, eclToEqu), 1);
    return rec;
}

}  // namespace

TEST(CometMagnitudeAgreement, StripTableAndReportFollowTheSetsSlopeAndTheNucleus)
{
    const CometDescription halley = Halley();
    const T_Comets frame;  // the ecliptic-to-equator turn the layers use
    const struct {
        const char* when;
        int32_t day;
        double low, high;  // where the law puts it
    } cases[] = {
        {"1986 March 10, 0.84 AU from the Sun", 2446499, 1.0, 5.0},
        {"2003 March 7, 28 AU out", 2452705, 27.5, 28.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const double fraction = 0.5;
        // The law at the Earth's centre.
        SmallBodyState state;
        state.jd = c.day;
        state.fraction = fraction;
        const OrbitElements el = OrbitElementsFromDescription(halley.size, halley.e, halley.i, halley.node,
                                                              halley.peri, halley.n, halley.m0, halley.epochDay,
                                                              halley.epochFraction);
        PositionFromEclipticElements(el, frame.m_eclToEqu, c.day, fraction, state.r, state.v);
        PlanetEphemeris(c.day, fraction, 3, 2, state.observer, state.observer + 3);
        const double rel[3] = {state.r[0] - state.observer[0], state.r[1] - state.observer[1],
                               state.r[2] - state.observer[2]};
        const double delta = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        const double r = std::sqrt(state.r[0] * state.r[0] + state.r[1] * state.r[1] + state.r[2] * state.r[2]);
        const double law = k32::CometMagnitude(4.0, 15.0, 13.6, delta, r);
        EXPECT_GT(law, c.low);
        EXPECT_LT(law, c.high);

        // The information window's strip, to its hundredths.
        const StripFields strip = CometStripFields(halley, state);
        const StripField* shown = FindField(strip, 2011);
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(std::atof(shown->text.c_str()), law, 0.02);

        // The Ephemerides table's first row.
        EphemerisSubject subject;
        subject.objectType = OBJ_COMET;
        subject.source = EphemerisSource::Comet;
        subject.description = &halley;
        EphemerisTable table;
        table.Compute(subject, c.day, fraction, 1, nullptr);
        ASSERT_EQ(table.Rows().size(), 1u);
        EXPECT_NEAR(table.Rows()[0].body.magnitude, law, 0.05);

        // The Visibility report, from the description and under the precise orbit (which
        // carries H, K and the nucleus's H beside it).
        for (const bool precise : {false, true}) {
            SCOPED_TRACE(precise ? "precise orbit" : "description");
            RecordPtr orbit = PreciseOrbit(halley, frame.m_eclToEqu);
            ReportObjectDescriptor d;
            d.kind = precise ? 4 : 3;
            d.objectType = OBJ_COMET;
            d.orbitData = precise ? static_cast<const void*>(orbit.get()) : &halley;
            d.magnitude = halley.H;
            d.slope = halley.K;
            d.nucleusMagnitude = halley.M2;
            d.latitude = 51.5 * kDeg;
            d.longitude = -0.1 * kDeg;
            d.timeJD = c.day;
            d.timeFraction = fraction;
            VisibilityHooks hooks;
            hooks.utcOffsetAt = [](int32_t, double) { return 0.0; };
            std::vector<VisibilityRow> rows;
            ComputeVisibilityRows(d, 1, hooks, rows);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_NEAR(rows[0].object.magnitude, law, 0.05);
        }
    }
}

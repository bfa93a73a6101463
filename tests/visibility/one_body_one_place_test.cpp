// One asteroid at one instant as the three places that show it give it: the information
// window's strip, the Ephemerides table and the Visibility report, each to the precision
// it shows (the strip's distance in hundredths of an a.u. and its right ascension in
// seconds, the table's distance in thousandths and its right ascension in tenths of a
// minute, the report's distance in thousandths).
#include "ephemeris/kosmil32.h"
#include "ephemeris/kosmil32_integr.h"
#include "framework/codes.h"
#include "objinfo/infotext.h"
#include "objinfo/small/smallinfo.h"
#include "reports/ephemerides/ephemtable.h"
#include "reports/visibility/visibilitycompute.h"
#include "sky/asteroids.h"
#include "sky/smallbody_file.h"
#include "sky/smallbody_integration.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Ceres as the public asteroid list gives it (elements at 2022 August 9, ecliptic
// J2000), in the form of its catalogue description.
AsteroidDescription Ceres()
{
    AsteroidDescription d{};
    const double a = 2.766619044655007;
    d.size = float(a);
    d.e = float(.07863575691875528);
    d.i = float(10.58679512153367 * kDeg);
    d.node = float(80.2664361119415 * kDeg);
    d.peri = float(73.53162522557164 * kDeg);
    d.m0 = float(334.3271698971151 * kDeg);
    d.n = float(kGaussK / (a * std::sqrt(a)));
    d.epochDay = 2459800;
    d.epochFraction = 0.5;
    d.H = 3.33f;
    d.G = 0.12f;
    d.diameter = 939.4f;
    std::strcpy(d.name, "Ceres");
    return d;
}

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};
using RecordPtr = std::unique_ptr<IntegrationRecord, RecordDeleter>;

RecordPtr PreciseOrbit(const AsteroidDescription& d, const Matrix3& eclToEqu)
{
    RecordPtr rec(InitIntegration());
    const OrbitElements el =
        OrbitElementsFromDescription(d.size, d.e, d.i, d.node, d.peri, d.n, d.m0, d.epochDay, d.epochFraction);
    EXPECT_EQ(StartSmallBodyIntegration(rec.get(), kIntegrationAsteroid, el, eclToEqu), 1);
    return rec;
}

std::string Text(const StripFields& f, int id)
{
    const StripField* field = FindField(f, id);
    return field ? field->text : "<none>";
}

// "07h 38m 55s" in seconds of time.
double RaSeconds(const std::string& text)
{
    int h = -1, m = -1, s = -1;
    EXPECT_EQ(std::sscanf(text.c_str(), "%dh %dm %ds", &h, &m, &s), 3) << text;
    return h * 3600.0 + m * 60.0 + s;
}

std::string Fixed(const char* format, double x)
{
    char text[32];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

}  // namespace

// Ceres on 2026 December 17, 0h TT, from its catalogue elements and with its precise
// orbit on, the report for places west and east of Greenwich: the report's day gave
// its distance for local noon (1.706 a.u. where the table gave 1.709; with the precise
// orbit the body where it was at 0h seen from where the Earth was at noon).
TEST(OneBodyOnePlace, StripTableAndReportGiveOneDistanceAndPlace)
{
    const int32_t day = 2461391;  // with the fraction: 2026 December 17, 0h TT
    const double fraction = 0.5;
    const AsteroidDescription ceres = Ceres();
    const T_Asteroids frame;  // the ecliptic-to-equator turn the layers use
    struct Place {
        const char* name;
        double latitude, longitude, zone;
    } const places[] = {{"London", 51.5, -0.1, 0.0}, {"Sydney", -33.9, 151.2, 11.0}, {"Honolulu", 21.3, -157.9, -10.0}};
    for (const bool precise : {false, true}) {
        SCOPED_TRACE(precise ? "precise orbit" : "catalogue elements");
        RecordPtr tableOrbit = PreciseOrbit(ceres, frame.m_eclToEqu);
        // The Ephemerides table's first row.
        EphemerisSubject subject;
        subject.objectType = OBJ_ASTEROID;
        subject.source = precise ? EphemerisSource::Integrated : EphemerisSource::Asteroid;
        subject.description = &ceres;
        subject.context = precise ? tableOrbit.get() : nullptr;
        EphemerisTable table;
        table.Compute(subject, day, fraction, 1, nullptr);
        ASSERT_EQ(table.Rows().size(), 1u);
        const EphemerisBodyRecord& row = table.Rows()[0].body;
        const double distance = row.distance;
        ASSERT_GT(distance, 1.6);
        const double tableRa = row.rightAscension[0] * 3600.0 + row.rightAscension[1] * 60.0 + row.rightAscension[2];

        // The information window's strip at the same instant, from the Earth's centre.
        SmallBodyState state;
        state.jd = day;
        state.fraction = fraction;
        if (precise) {
            RecordPtr orbit = PreciseOrbit(ceres, frame.m_eclToEqu);
            ASSERT_EQ(IntegrateSmallBodyTo(orbit.get(), day, fraction, state.r, state.v), 1);
        } else {
            const OrbitElements el = OrbitElementsFromDescription(ceres.size, ceres.e, ceres.i, ceres.node,
                                                                  ceres.peri, ceres.n, ceres.m0, ceres.epochDay,
                                                                  ceres.epochFraction);
            PositionFromEclipticElements(el, frame.m_eclToEqu, day, fraction, state.r, state.v);
        }
        PlanetEphemeris(day, fraction, 3, 2, state.observer, state.observer + 3);
        const StripFields strip = AsteroidStripFields(ceres, state);
        EXPECT_EQ(Text(strip, 2009), FormatDistance(distance));
        // The strip's seconds within the table's tenth of a minute.
        EXPECT_NEAR(RaSeconds(Text(strip, 1019)), tableRa, 3.0);

        for (const Place& p : places) {
            SCOPED_TRACE(p.name);
            RecordPtr reportOrbit = PreciseOrbit(ceres, frame.m_eclToEqu);
            ReportObjectDescriptor r;
            r.kind = precise ? 4 : 2;
            r.objectType = OBJ_ASTEROID;
            r.orbitData = precise ? static_cast<const void*>(reportOrbit.get()) : &ceres;
            r.magnitude = ceres.H;
            r.slope = ceres.G;
            r.diameterKm = ceres.diameter;
            r.latitude = p.latitude * kDeg;
            r.longitude = p.longitude * kDeg;
            r.timeJD = day;
            r.timeFraction = fraction;
            VisibilityHooks hooks;
            const double zone = p.zone;
            hooks.utcOffsetAt = [zone](int32_t, double) { return zone; };
            std::vector<VisibilityRow> rows;
            ComputeVisibilityRows(r, 1, hooks, rows);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(Fixed("%5.3f", rows[0].object.distance), Fixed("%.3f", distance));
        }
    }
}

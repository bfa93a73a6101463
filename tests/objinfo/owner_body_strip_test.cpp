// The information strip of the body the observer stands on or orbits, as the window fills
// it from the document: its right ascension and declination are the body's apparent
// place from the observer, as for any other body. The reference is worked out here: the
// body (the ephemeris library's) where it was when its light left it, seen from the
// observer the document placed, then ERFA's aberration of the observer's own motion and
// ERFA's precession-nutation to the equator of the date. The observer moves with the body
// it stands on or orbits: the light time and the aberration nearly cancel, and the place
// is within an arc second of the body's centre as it is now.
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "objinfo/solar/solarinfo.h"
#include "objinfo/solar/solarstrip.h"
#include "sky/sky.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace {

constexpr double kKmPerAu = ERFA_DAU / 1000;

// The body's geometric heliocentric place (AU, J2000) from the ephemeris library.
void Heliocentric(int body, int32_t jd, double fraction, double p[3])
{
    double v[3], sun[3], sunV[3];
    PlanetEphemeris(jd, fraction, body + 1, 2, p, v);
    if (body == 9) {  // the library's Moon is geocentric
        PlanetEphemeris(jd, fraction, 11, 2, sun, sunV);
        for (int k = 0; k < 3; ++k)
            p[k] -= sun[k];
    }
}

struct SkyViewScope {
    SkyViewState* saved = g_pSkyViewState;
    ~SkyViewScope() { g_pSkyViewState = saved; }
};

}  // namespace

// Taking the body that carries the observer back by its light time without the
// aberration of the observer's motion, which shares that body's motion, would show the
// body up to 20" from where it is seen and where the sky draws it.
TEST(OwnerBodyStrip, TheBodyUnderTheObserverIsShownAtItsApparentPlace)
{
    const struct {
        const char* what;
        int body, planet;       // planet: the moon's planet, -1 for a planet's own strip
        int32_t positionType;
        double lon, lat, km;    // radians; the height or the distance, km
        int32_t jd;
        double fraction;
    } rows[] = {
        {"standing on Mars", 3, -1, PositionType::Surface, 1.0, 0.2, 0.0, 2461200, 0.3},
        {"standing on Mars, another night", 3, -1, PositionType::Surface, 4.0, -0.5, 0.0, 2462000, 0.8},
        {"above the Earth, turning with it", 2, -1, PositionType::TrackSurface, 0.0, 0.9, 400.0, 2461059, 0.5},
        {"in orbit about Mars", 3, -1, PositionType::TrackBody, 0.5, 0.3, 20000.0, 2461200, 0.3},
        {"in orbit about Jupiter", 4, -1, PositionType::TrackBody, 2.0, 0.1, 2000000.0, 2460500, 0.1},
        {"standing on the Moon", 9, 2, PositionType::Surface, 0.3, 0.1, 0.0, 2461059, 0.5},
        {"in orbit about the Moon", 9, 2, PositionType::TrackBody, 1.5, 0.4, 5000.0, 2461100, 0.2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SkyViewScope scope;
        CNX3Doc doc;
        doc.SetTimeValue(row.jd, row.fraction, 0);
        doc.SetPositionOwner(OBJ_BODY, row.body, 1);
        doc.SetPositionType(row.positionType, 1);
        doc.SetPositionValue(row.lon, row.lat, row.km / kKmPerAu, 0);
        doc.Refresh(nullptr, 0, nullptr);
        ASSERT_EQ(doc.m_positionType, row.positionType);

        const SolarStripInput in = CSolarInfoDialog::InputOf(&doc);
        ApparentPlace shown;
        if (row.planet < 0)
            PlanetStripFields(row.body, in, &shown);
        else
            MoonStripFields(row.body, row.planet, in, &shown);

        double o[6];
        std::memcpy(o, doc.m_view.m_observerState, sizeof o);
        int32_t jd = 0;
        double fraction = 0;
        doc.GetTimeValue(jd, fraction);
        double p[3], d[3], tau = 0;
        for (int it = 0; it < 6; ++it) {
            Heliocentric(row.body, jd, fraction - tau, p);
            for (int k = 0; k < 3; ++k)
                d[k] = p[k] - o[k];
            tau = eraPm(d) / ERFA_DC;
        }
        ASSERT_LT(eraPm(d) * kKmPerAu, row.km + 80000.0) << "the observer is by the body";
        double u[3], r, beta[3], seen[3], rnpb[3][3], e[3];
        eraPn(d, &r, u);
        for (int k = 0; k < 3; ++k)
            beta[k] = o[3 + k] / ERFA_DC;
        eraAb(u, beta, eraPm(o), std::sqrt(1 - eraPdp(beta, beta)), seen);
        eraPnm06a(jd, fraction, rnpb);
        eraRxp(rnpb, seen, e);
        double ra, dec;
        eraC2s(e, &ra, &dec);
        EXPECT_LT(eraSeps(eraAnp(ra), dec, shown.ra, shown.dec) / ERFA_DAS2R, 1.0)
            << "arc seconds from the apparent place";
    }
}

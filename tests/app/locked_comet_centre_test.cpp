// The running program (offscreen, in the built data tree), the observer at Greenwich,
// locked on a catalogue comet the way the Find dialog's "Lock on" and the object
// information window's Lock button do it: with the comet's first element set. The aim
// must be the comet's place at the view time, worked out here from the element set of
// the catalogue nearest that time with a two-body solution of the test's own: in
// daylight (when the comets layer draws nothing) and at night alike.
#include "document/command.h"
#include "document/docstate.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/aim_from_greenwich.h"
#include "tests/support/gui_testing.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kGaussK = 0.01720209895;                 // AU^1.5 / day
constexpr double kAuLightDays = 499.004783836 / 86400.0;
constexpr double kMeanObliquityJ2000 = 84381.406 / 3600.0 * kPi / 180.0;

class LockedCometCentre : public viewtest::DataTreeFixture {
protected:
    void SetUp() override { StartInBuiltDataTree("nx_locked_comet_"); }
};

// Heliocentric equatorial J2000 position (AU) on an elliptic orbit of perihelion distance q,
// eccentricity e, J2000 ecliptic angles (radians) and time of perihelion tp, at time t.
void EllipticPlace(const CometDescription& d, double t, double out[3])
{
    const double e = d.e, a = d.q / (1.0 - e);
    const double n = kGaussK / (a * std::sqrt(a));
    double M = std::remainder(n * (t - d.perihelionDay), 2.0 * kPi);
    double E = M;
    for (int k = 0; k < 60; ++k)
        E -= (E - e * std::sin(E) - M) / (1.0 - e * std::cos(E));
    const double x = a * (std::cos(E) - e), y = a * std::sqrt(1.0 - e * e) * std::sin(E);
    const double cw = std::cos(d.peri), sw = std::sin(d.peri), cO = std::cos(d.node), sO = std::sin(d.node);
    const double ci = std::cos(d.i), si = std::sin(d.i);
    const double px = cO * cw - sO * sw * ci, py = sO * cw + cO * sw * ci, pz = sw * si;
    const double qx = -cO * sw - sO * cw * ci, qy = -sO * sw + cO * cw * ci, qz = cw * si;
    const double ex = x * px + y * qx, ey = x * py + y * qy, ez = x * pz + y * qz;
    const double ce = std::cos(kMeanObliquityJ2000), se = std::sin(kMeanObliquityJ2000);
    out[0] = ex;
    out[1] = ey * ce - ez * se;
    out[2] = ey * se + ez * ce;
}

struct CometCase {
    const char* name;
    int hour;  // UT on 2026 December 18
};

}  // namespace

TEST_F(LockedCometCentre, AimIsTheCometsPlaceFromItsNearestElementSet)
{
    ASSERT_FALSE(HasFatalFailure());
    T_Comets* comets = doc->m_pSky ? doc->m_pSky->GetCometsLayer() : nullptr;
    ASSERT_TRUE(comets);
    ASSERT_TRUE(comets->LoadCatalogue());
    int first = -1, last = -1;
    for (const CometNameEntry& e : comets->NameEntries())
        if (std::strcmp(e.name, "2P/Encke") == 0) {
            first = e.first;
            last = e.last;
        }
    ASSERT_GE(first, 0) << "Encke is not in the catalogue";
    ASSERT_GT(last, first) << "Encke has a single element set";

    const CometCase cases[] = {
        {"daylight, 14h UT", 14},
        {"night, 18h UT", 18},
    };
    for (const CometCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t day = 0;
        double fraction = 0;
        ASSERT_TRUE(AimFromGreenwich(doc, 2026, 12, 18, c.hour, 51.4769 * kPi / 180, 4, 1.0, day, fraction));
        doc->SetCenterOn(OBJ_COMET, first);
        doc->SetDirectionType(DirectionType::Locked);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        ASSERT_EQ(doc->m_centerOn[0], OBJ_COMET);

        // The element set whose epoch is nearest the view time (the frame may have let
        // the catalogue go).
        ASSERT_TRUE(comets->LoadCatalogue());
        ASSERT_GT(comets->SetCount(), size_t(last));
        const double t = double(doc->m_jd) + doc->m_dayFraction;
        int nearest = first;
        for (int k = first; k <= last; ++k) {
            const SmallBodyElementRecord& r = comets->Elements()[k];
            const SmallBodyElementRecord& b = comets->Elements()[nearest];
            if (std::fabs(t - (double(r.epochDay) + r.epochFraction)) < std::fabs(t - (double(b.epochDay) + b.epochFraction)))
                nearest = k;
        }
        CometDescription d{};
        ASSERT_TRUE(comets->GetEclipticDescription(nearest, &d));
        ASSERT_GT(d.q, 0.0f);
        ASSERT_LT(d.e, 1.0f);

        // Seen from the observer, a light time ago, turned to the equator of the time.
        const double* obs = doc->m_view.m_observerState;
        double rel[3] = {0, 0, 0}, tau = 0;
        for (int k = 0; k < 4; ++k) {
            double p[3];
            EllipticPlace(d, t - tau, p);
            for (int j = 0; j < 3; ++j)
                rel[j] = p[j] - obs[j];
            tau = kAuLightDays * std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        }
        double u[3];
        for (int j = 0; j < 3; ++j)
            u[j] = doc->m_view.m_reductionMatrix[j][0] * rel[0] + doc->m_view.m_reductionMatrix[j][1] * rel[1] +
                   doc->m_view.m_reductionMatrix[j][2] * rel[2];
        const double ru = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double lon = doc->m_directionLon, lat = doc->m_directionLat;
        const double aim[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
        const double cosSep = (aim[0] * u[0] + aim[1] * u[1] + aim[2] * u[2]) / ru;
        const double sepArcmin = std::acos(std::clamp(cosSep, -1.0, 1.0)) * 180.0 / kPi * 60.0;
        EXPECT_LT(sepArcmin, 1.0) << "aim RA " << lon * 12.0 / kPi << " h, Dec " << lat * 180.0 / kPi
                                  << " deg; comet RA " << std::atan2(u[1], u[0]) * 12.0 / kPi << " h, Dec "
                                  << std::asin(u[2] / ru) * 180.0 / kPi << " deg (set " << nearest << ")";
    }
}

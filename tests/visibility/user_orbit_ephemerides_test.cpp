// The Ephemerides of the user's own comet or asteroid whose elements are given on the
// equator (or the ecliptic) of another equinox, in the running program (offscreen):
// Events > Ephemerides of the centred body lists it where the sky layer places it, and
// Events > Reports gives its distance there, the table's own for the same date.
#include "document/usercatalogue.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "reports/ephemerides/ephemdialog.h"
#include "reports/visibility/visibilitydialog.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "tests/app/view_fixture.h"
#include "tests/support/after_init.h"
#include "tests/support/user_orbits.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;

class UserOrbitEphemerides : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "COM_SPH.DAT"))
            GTEST_SKIP() << "the data tree has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree("nx_user_ephemerides_", d);
    }
    // A user catalogue file of one record in the test's folder.
    template <class Record>
    std::string UserFile(const char* name, const Record& r)
    {
        return usertest::WriteUserCatalogue((base / name).string(), r);
    }
};

struct FirstRow {
    double jd = 0;
    double geocentric[3] = {};
    double distance = 0;
    size_t rows = 0;
};
FirstRow g_first;
RisingRecord g_reportFirst{};
size_t g_reportRows = 0;

double ArcminutesApart(const double a[3], const double b[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) /
           kDeg * 60;
}

TEST_F(UserOrbitEphemerides, TheTableListsTheBodyWhereTheSkyPlacesIt)
{
    T_Comets* comets = GetSky() ? GetSky()->GetCometsLayer() : nullptr;
    T_Asteroids* asteroids = GetSky() ? GetSky()->GetAsteroidsLayer() : nullptr;
    ASSERT_NE(comets, nullptr);
    ASSERT_NE(asteroids, nullptr);
    const int32_t start = doc->m_jd;
    // A comet on the equator of B1950 (perihelion 1.2 AU twenty days on) and an asteroid
    // on the equator of J2000.
    comets->m_userFile = UserFile("user_Comets.ctl", usertest::MyComet(start, 1, 0));
    asteroids->m_userFile = UserFile("user_Asteroids.ctl", usertest::MyAsteroid(start, 1, 2));

    const int32_t id = int32_t(7u | USER_OBJECT_FLAG);
    for (const int type : {OBJ_COMET, OBJ_ASTEROID}) {
        SCOPED_TRACE(type == OBJ_COMET ? "comet" : "asteroid");
        doc->SetCenterOn(type, id);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
        g_first = FirstRow{};
        SetAfterInit<CEphemeridesDialog>([](CEphemeridesDialog* d) {
            const EphemerisTable& t = d->Table();
            g_first.rows = t.Rows().size();
            if (!t.Rows().empty()) {
                g_first.jd = t.StartJD() + t.StartFraction();
                std::memcpy(g_first.geocentric, t.Rows()[0].body.geocentric, sizeof g_first.geocentric);
                g_first.distance = t.Rows()[0].body.distance;
            }
            d->EndDialog(IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, 32918, 0);
        SetAfterInit<CEphemeridesDialog>(nullptr);
        ASSERT_GT(g_first.rows, 0u);
        // Where the sky layer places the body at the table's first instant, from the
        // Earth's centre.
        const int32_t day = int32_t(std::floor(g_first.jd));
        const double fraction = g_first.jd - day;
        double p[3], v[3], earth[3], earthV[3], seen[3];
        const int16_t placed = type == OBJ_COMET ? comets->IntegratePosition(id, day, fraction, p, v)
                                                 : asteroids->IntegratePosition(id, day, fraction, p, v);
        ASSERT_EQ(placed, 1);
        ASSERT_EQ(PlanetEphemeris(day, fraction, 3, 2, earth, earthV), 1);
        for (int k = 0; k < 3; ++k)
            seen[k] = p[k] - earth[k];
        EXPECT_LT(ArcminutesApart(g_first.geocentric, seen), 1.0);

        // The report's first day: the body's distance from the observer lies between the
        // sky layer's distances from the Earth at the day's start and end.
        g_reportRows = 0;
        SetAfterInit<CVisibilityReportDialog>([](CVisibilityReportDialog* d) {
            g_reportRows = d->m_rows.size();
            if (!d->m_rows.empty())
                g_reportFirst = d->m_rows[0].object;
            d->EndDialog(IDCANCEL);
        });
        frame->SendMessage(WM_COMMAND, 32919, 0);
        SetAfterInit<CVisibilityReportDialog>(nullptr);
        ASSERT_GT(g_reportRows, 0u);
        double nearest = 1e9, farthest = 0;
        for (const double at : {0.0, 1.0}) {
            const double t = g_reportFirst.dayUT + g_reportFirst.fractionUT + at;
            const int32_t d = int32_t(std::floor(t));
            ASSERT_EQ(type == OBJ_COMET ? comets->IntegratePosition(id, d, t - d, p, v)
                                        : asteroids->IntegratePosition(id, d, t - d, p, v),
                      1);
            ASSERT_EQ(PlanetEphemeris(d, t - d, 3, 2, earth, earthV), 1);
            const double r = std::hypot(p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]);
            nearest = std::min(nearest, r);
            farthest = std::max(farthest, r);
        }
        EXPECT_GT(g_reportFirst.distance, nearest - 0.001);
        EXPECT_LT(g_reportFirst.distance, farthest + 0.001);
        // Both open on the document's date at 0h: the report's first day gives the
        // table's first distance, as each shows it.
        char shown[2][32];
        std::snprintf(shown[0], sizeof shown[0], "%5.3f", double(g_reportFirst.distance));
        std::snprintf(shown[1], sizeof shown[1], "%.3f", g_first.distance);
        EXPECT_STREQ(shown[0], shown[1]);
    }
}

}  // namespace

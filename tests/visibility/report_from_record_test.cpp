// The visibility report opened as the user opens it (Events > Reports of the centred
// object, or its window's Show report), from the object's record to the report's table:
// for London in December 2026, three bright stars, a globular cluster and a star of the
// user's own, each day's transit altitude and times of rising, transit and setting
// against the observed place ERFA gives from the published catalogue positions (no
// refraction; rising and setting at 34' below the horizon), each within the last digit
// the report shows.
#include "document/usercatalogue.h"
#include "framework/codes.h"
#include "reports/visibility/visibilitydialog.h"
#include "reports/visibility/visibilitytable.h"
#include "sky/comets.h"
#include "sky/stars.h"
#include "sky/usercatalog.h"
#include "tests/objinfo/infowindow_fixture.h"
#include "tests/support/after_init.h"
#include "tests/support/user_orbits.h"
#include <erfa.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kMas = kDeg / 3600.0 / 1000.0;
// London.
constexpr double kLatitude = 51.5074, kLongitude = -0.1278;
// Rising and setting: the centre 34' below the horizon.
constexpr double kHorizonZenith = 90.0 + 34.0 / 60.0;

// A catalogue place (ICRS, epoch J2000): right ascension in hours, minutes and seconds,
// declination in degrees, minutes and seconds, proper motions in mas a year (the one in
// right ascension times cos dec), parallax in mas, radial velocity in km/s.
struct Place {
    const char* name;
    double h, m, s;
    double d, dm, ds;  // the sign on d (none of these lies between 0 and -1 degree)
    double pmRa, pmDec, parallax, rv;

    double Ra() const { return (h + m / 60 + s / 3600) * 15 * kDeg; }
    double Dec() const { return (d < 0 ? -1 : 1) * (std::fabs(d) + dm / 60 + ds / 3600) * kDeg; }
};

// Hipparcos (2007 reduction) for the stars, the cluster's centre for M 13.
const Place kAlpheratz{"Alpheratz", 0, 8, 23.25988, 29, 5, 25.5520, 135.68, -162.95, 33.62, -10.6};
const Place kSpica{"Spica", 13, 25, 11.57937, -11, 9, 40.7501, -42.35, -30.67, 13.06, 1.0};
const Place kVega{"Vega", 18, 36, 56.33635, 38, 47, 1.2802, 200.94, 286.23, 130.23, -20.6};
const Place kM13{"M 13", 16, 41, 41.634, 36, 27, 40.75, 0, 0, 0, 0};
// The user's star: 3h 12m 30s, +5 deg 30', J2000, still.
const Place kUserStar{"Test star", 3, 12, 30.0, 5, 30, 0.0, 0, 0, 0, 0};

struct Observed {
    double zenith = 0, hourAngle = 0, azimuth = 0;  // degrees
};

// The observed place from London at a UTC Julian date, without refraction.
Observed Observe(const Place& p, double utc)
{
    const double pmRa = p.pmRa * kMas / std::cos(p.Dec()), pmDec = p.pmDec * kMas;
    double aob, zob, hob, dob, rob, eo;
    const int status = eraAtco13(p.Ra(), p.Dec(), pmRa, pmDec, p.parallax / 1000.0, p.rv, 2400000.5,
                                 utc - 2400000.5, 0.0, kLongitude * kDeg, kLatitude * kDeg, 0.0, 0.0, 0.0, 0.0, 0.0,
                                 0.0, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
    EXPECT_GE(status, 0);
    return {zob / kDeg, hob / kDeg, aob / kDeg};
}

// The root of f (a sign change between a and b) by halving.
template <class F>
double Halve(F f, double a, double b)
{
    const bool low = f(a) < 0;
    for (int k = 0; k < 50; ++k) {
        const double m = 0.5 * (a + b);
        ((f(m) < 0) == low ? a : b) = m;
    }
    return 0.5 * (a + b);
}

// The events of one local day that begins at UTC t0 (Julian date): NaN when none.
struct Events {
    double rise = NAN, transit = NAN, set = NAN;  // UTC
    double riseAzimuth = 0, setAzimuth = 0, transitAltitude = 0;
};

Events DayEvents(const Place& p, double t0)
{
    Events ev;
    const int steps = 96;
    auto above = [&](double t) { return kHorizonZenith - Observe(p, t).zenith; };
    auto hour = [&](double t) { return Observe(p, t).hourAngle; };
    for (int k = 0; k < steps; ++k) {
        const double a = t0 + double(k) / steps, b = t0 + double(k + 1) / steps;
        const double ha = hour(a), hb = hour(b);
        if (ha < 0 && hb >= 0 && hb - ha < 90 && std::isnan(ev.transit)) {
            ev.transit = Halve(hour, a, b);
            ev.transitAltitude = 90.0 - Observe(p, ev.transit).zenith;
        }
        const double fa = above(a), fb = above(b);
        if (fa < 0 && fb >= 0 && std::isnan(ev.rise)) {
            ev.rise = Halve(above, a, b);
            ev.riseAzimuth = Observe(p, ev.rise).azimuth;
        }
        if (fa >= 0 && fb < 0 && std::isnan(ev.set)) {
            ev.set = Halve(above, a, b);
            ev.setAzimuth = Observe(p, ev.set).azimuth;
        }
    }
    return ev;
}

// "06:05" in minutes of the day; -1 when the cell holds no time.
double Minutes(const std::string& text)
{
    int h = -1, m = -1;
    if (std::sscanf(text.c_str(), "%d:%d", &h, &m) != 2)
        return -1;
    return h * 60.0 + m;
}

// "67\xB0" "44'" (or "095\xB0" "30'") in minutes of arc.
double ArcMinutes(const std::string& text)
{
    int d = 0, m = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d\xB0%d'", &d, &m), 2) << text;
    return (d < 0 || text[0] == '-' ? -1 : 1) * (std::abs(d) * 60.0 + m);
}

// A time the report shows, rounded to its minute, against the reference (minutes).
void ExpectTime(const std::string& shown, double reference, const char* what)
{
    ASSERT_GE(Minutes(shown), 0) << what << ": " << shown;
    EXPECT_NEAR(Minutes(shown), reference, 0.6) << what << ": " << shown;
}

// An angle the report shows cut to the whole minute, against the reference (minutes of
// arc): the reference lies within that minute, give or take `margin`.
void ExpectCutAngle(const std::string& shown, double reference, double margin, const char* what)
{
    const double m = ArcMinutes(shown);
    EXPECT_LE(m, reference + margin) << what << ": " << shown << " for " << reference / 60;
    EXPECT_GT(m + 1, reference - margin) << what << ": " << shown << " for " << reference / 60;
}

std::vector<VisibilityRow> g_rows;
int g_objectType = 0, g_kind = -1;
int32_t g_startDay = 0;
double g_startFraction = 0;

class ReportFromRecord : public infotest::InfoWindowFixture {
protected:
    ReportFromRecord() : InfoWindowFixture("nx_report_record_") {}
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "ST_RAM_3.DAT"))
            GTEST_SKIP() << "the star catalogue has not been built";
        InfoWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        doc->m_positionValue[0] = kLongitude * kDeg;
        doc->m_positionValue[1] = kLatitude * kDeg;
        doc->m_positionValue[2] = 0.0;
        FillScreenAndSetTime(2461392.5);  // 2026 December 18, 0h
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
    }
    // The rows of the report Events > Reports opens on the object centred.
    std::vector<VisibilityRow> ReportOfCentred(int type, int32_t id)
    {
        doc->SetCenterOn(type, id);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(5);
        return ReportOf([this] { frame->SendMessage(WM_COMMAND, ID_EVENTS_REPORTS, 0); });
    }
    template <class Open>
    std::vector<VisibilityRow> ReportOf(Open open)
    {
        g_rows.clear();
        g_kind = -1;
        SetAfterInit<CVisibilityReportDialog>([](CVisibilityReportDialog* d) {
            g_rows = d->m_rows;
            g_objectType = d->m_request ? d->m_request->objectType : 0;
            g_kind = d->m_request ? d->m_request->kind : -1;
            d->StartDate(g_startDay, g_startFraction);
            d->EndDialog(IDCANCEL);
        });
        open();
        SetAfterInit<CVisibilityReportDialog>(nullptr);
        return g_rows;
    }
    // Each row of the report against ERFA's events of its day.
    void ExpectRowsAsObserved(const Place& p, const std::vector<VisibilityRow>& rows, int type)
    {
        ASSERT_GE(rows.size(), 10u) << p.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            const VisibilityRow& row = rows[i];
            const RisingEventTime& day = row.object.transit;
            ASSERT_NE(day.hour, kRisingNoEvent) << p.name << " row " << i;
            int32_t d0;
            double f0;
            ASSERT_EQ(dj(&d0, &f0, day.year, day.month, day.day, 0, 0, 0.0), 1);
            const double offset = doc->GetUtcOffsetAt(d0, 1.0);
            const double t0 = d0 + f0 - offset / 24.0;  // local midnight, UTC
            const Events ev = DayEvents(p, t0);
            const auto cells = VisibilityTableLine(row, type, "");
            char what[64];
            std::snprintf(what, sizeof what, "%s, %04d-%02d-%02d", p.name, day.year, day.month, day.day);
            SCOPED_TRACE(what);
            ASSERT_FALSE(std::isnan(ev.transit));
            ExpectTime(cells[3].text, (ev.transit - t0) * 1440, "transit");
            ExpectCutAngle(cells[4].text, ev.transitAltitude * 60, 0.15, "transit altitude");
            if (!std::isnan(ev.rise) && Minutes(cells[1].text) != 23 * 60 + 59) {
                ExpectTime(cells[1].text, (ev.rise - t0) * 1440, "rising");
                ExpectCutAngle(cells[2].text, ev.riseAzimuth * 60, 1.0, "rising azimuth");
            }
            if (!std::isnan(ev.set) && Minutes(cells[5].text) != 23 * 60 + 59) {
                ExpectTime(cells[5].text, (ev.set - t0) * 1440, "setting");
                ExpectCutAngle(cells[6].text, ev.setAzimuth * 60, 1.0, "setting azimuth");
            }
            if (std::isnan(ev.rise) && std::isnan(ev.set)) {
                EXPECT_EQ(row.objectStatus, kAboveAllDay);
            }
        }
    }
};

}  // namespace

TEST_F(ReportFromRecord, StarsAClusterAndAUsersStarTransitRiseAndSetAsObserved)
{
    T_Stars* stars = doc->m_pSky ? doc->m_pSky->GetStarsLayer() : nullptr;
    ASSERT_NE(stars, nullptr);
    // The user's star, in a catalogue file of its own.
    UserStarRecord mine{};
    std::strncpy(mine.m_name, kUserStar.name, sizeof mine.m_name);
    mine.m_id = 5;
    mine.m_equinox = 2;
    mine.m_luminosityClass = -1;
    mine.m_spectralClass = 255;
    mine.m_magnitude = 4.0;
    mine.m_ra = kUserStar.Ra();
    mine.m_dec = kUserStar.Dec();
    mine.m_distanceLy = -1;
    const std::filesystem::path file = UserCatalogFilePath("user_Stars.ctl");
    std::filesystem::create_directories(file.parent_path());
    // The user's catalogue folder is the test program's: what was there comes back.
    struct Restore {
        std::filesystem::path path, saved;
        ~Restore()
        {
            std::filesystem::remove(path);
            if (!saved.empty())
                std::filesystem::copy_file(saved, path);
        }
    } restore{file, {}};
    if (std::filesystem::exists(file)) {
        restore.saved = base / "user_Stars.ctl.kept";
        std::filesystem::copy_file(file, restore.saved);
    }
    usertest::WriteUserCatalogue(file.string(), mine);
    ASSERT_EQ(stars->LoadUserStars(), 1);
    ASSERT_EQ(stars->UserStarCount(), 1);

    const int32_t m13 = DeepSkyWhere([](const DeepSkyRecord& r) { return r.messier == 13; });
    ASSERT_GE(m13, 0);
    const struct {
        const Place* place;
        int type;
        int32_t id;
    } cases[] = {
        {&kAlpheratz, OBJ_STAR, BrightestStarNear(kAlpheratz.Ra() / kDeg, kAlpheratz.Dec() / kDeg)},
        {&kSpica, OBJ_STAR, BrightestStarNear(kSpica.Ra() / kDeg, kSpica.Dec() / kDeg)},
        {&kVega, OBJ_STAR, BrightestStarNear(kVega.Ra() / kDeg, kVega.Dec() / kDeg)},
        {&kM13, OBJ_DEEPSKY, m13},
        {&kUserStar, OBJ_STAR, int32_t(USER_OBJECT_FLAG | 5u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place->name);
        ASSERT_NE(c.id, -1);
        const std::vector<VisibilityRow> rows = ReportOfCentred(c.type, c.id);
        EXPECT_EQ(g_objectType, c.type);
        ExpectRowsAsObserved(*c.place, rows, c.type);
    }
}

// The star's own window opens the same report by its Show report link.
TEST_F(ReportFromRecord, AStarsWindowOpensItsReportAsObserved)
{
    const int32_t id = BrightestStarNear(kAlpheratz.Ra() / kDeg, kAlpheratz.Dec() / kDeg);
    ASSERT_NE(id, -1);
    CObjectInfoDialog* window = Open(("LOAD DIALOG INFO 2 " + std::to_string(id) + ";").c_str());
    ASSERT_NE(window, nullptr);
    const std::vector<VisibilityRow> rows =
        ReportOf([window] { window->SendMessage(WM_COMMAND, IDC_INFO_REPORT, 0); });
    ExpectRowsAsObserved(kAlpheratz, rows, OBJ_STAR);
    CloseInfoWindow();
}

// A catalogue comet's report from its record, from its description and under its precise
// orbit: each day's magnitude follows the comet's own law, H + 5 log delta + K log r but
// never fainter than the bare nucleus, N + 5 log (delta r), with the H, K and N its
// element set keeps and its distances where the sky places it. 25D/Neujmin 2 near its
// aphelion, where its own slope rules (with the plain slope of 5 it would read 19.4 for
// 22.8), and 132P/Helin-Roman-Alu 2 5.6 AU out, where only its nucleus is seen (26.3 by
// its slope).
TEST_F(ReportFromRecord, ACatalogueCometsMagnitudesFollowItsOwnLaw)
{
    T_Comets* comets = doc->m_pSky ? doc->m_pSky->GetCometsLayer() : nullptr;
    ASSERT_NE(comets, nullptr);
    ASSERT_EQ(comets->LoadCatalogue(), 1);
    const struct {
        const char* name;
        bool nucleusRules;
    } cases[] = {{"25D/Neujmin 2", false}, {"132P/Helin-Roman-Alu 2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t id = -1;
        for (const CometNameEntry& e : comets->NameEntries())
            if (std::strstr(e.name, c.name))
                id = e.first;
        ASSERT_GE(id, 0) << "not in the catalogue";
        int16_t set = int16_t(id), last = 0;
        comets->ChooseElementSet(&set, &last);
        CometDescription d{};
        ASSERT_EQ(comets->GetEclipticDescription(set, &d), 1);
        const double H = d.H, K = d.K, N = d.M2;
        ASSERT_GT(K, 0) << "a set with a slope of its own";
        ASSERT_LT(N, 90) << "a set with its nucleus";
        for (const bool precise : {false, true}) {
            SCOPED_TRACE(precise ? "precise orbit" : "description");
            DisplaySettings& s = doc->GetDisplaySettings();
            s.m_cometsOn = 1;
            s.m_showSelectedComet = precise ? 1 : 0;
            s.m_cometPreciseOrbit = precise ? 1 : 0;
            s.m_selectedComet.SetCatalogueIndex(id);
            const std::vector<VisibilityRow> rows = ReportOfCentred(OBJ_COMET, id);
            ASSERT_EQ(g_kind, precise ? 4 : 3);
            ASSERT_GE(rows.size(), 10u);
            for (size_t i = 0; i < rows.size(); ++i) {
                const double t = g_startDay + g_startFraction + double(i);
                const int32_t day = int32_t(std::floor(t));
                double p[3], v[3], earth[3], earthV[3];
                // The set the report took, or the precise orbit of the selected comet.
                ASSERT_EQ(comets->IntegratePosition(precise ? id : set, day, t - day, p, v), 1);
                ASSERT_EQ(PlanetEphemeris(day, t - day, 3, 2, earth, earthV), 1);
                const double r = std::hypot(p[0], p[1], p[2]);
                const double delta = std::hypot(p[0] - earth[0], p[1] - earth[1], p[2] - earth[2]);
                const double total = H + 5 * std::log10(delta) + K * std::log10(r);
                const double nucleus = N + 5 * std::log10(delta * r);
                ASSERT_EQ(nucleus < total, c.nucleusRules) << "day " << i << ": r " << r;
                EXPECT_NEAR(rows[i].object.magnitude, std::min(total, nucleus), 0.02) << "day " << i;
            }
        }
    }
}

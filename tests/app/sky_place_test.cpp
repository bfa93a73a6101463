// Where the running program draws the stars and planets, against ERFA's topocentric
// observed place (refraction off). The time, the place and the view are set through the
// command language; the document recomputes its state; the star layer's and the
// planets layer's own projections give the pixels; each pixel is turned back into
// azimuth and altitude through the inverse of the view that was asked for (its centre
// at the given azimuth and altitude, the horizon level), and through the view's own
// inverse (the sky window's direction under a point, in the equator of date, and the
// document's horizon frames). Both must agree with ERFA within an arcminute, plus the
// whole pixels the layers round to.
// Skipped when the data tree (bright star catalogue) is not built.
#include "document/command.h"
#include "document/recompute.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "framework/constellationtable.h"
#include "framework/fixedproj.h"
#include "sky/constellations.h"
#include "sky/planets.h"
#include "sky/sky.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include "sky/stars_place.h"
#include "tests/support/gui_testing.h"
#include "view_fixture.h"
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kArcmin = kDeg / 60;

struct Place {
    const char* name;
    double latDeg, lonDeg;  // east positive
};
struct Moment {
    int year, month, day, hour, minute;  // UT
};
// A star by its Hipparcos number with its ICRS place at J2000.0 (hours, degrees),
// proper motion (mas/yr, in right ascension times cos dec), parallax (mas) and radial
// velocity (km/s).
struct Star {
    const char* name;
    int32_t hip;
    double raH, raM, raS;
    int decSign;
    double decD, decM, decS;
    double pmRa, pmDec, parallax, rv;
};

const Star kStars[] = {
    {"Sirius", 32349, 6, 45, 8.91728, -1, 16, 42, 58.0171, -546.01, -1223.07, 379.21, -5.5},
    {"Betelgeuse", 27989, 5, 55, 10.30536, 1, 7, 24, 25.4304, 27.54, 11.30, 6.55, 21.91},
    {"Procyon", 37279, 7, 39, 18.11950, 1, 5, 13, 29.9552, -714.59, -1036.80, 284.56, -3.2},
    {"Vega", 91262, 18, 36, 56.33635, 1, 38, 47, 1.2802, 200.94, 286.23, 130.23, -13.5},
    {"Arcturus", 69673, 14, 15, 39.67207, 1, 19, 10, 56.6730, -1093.39, -2000.06, 88.83, -5.19},
};
// Body index; ERFA's planet number is one more.
const struct {
    const char* name;
    int body;
} kPlanets[] = {{"Mars", 3}, {"Jupiter", 4}, {"Saturn", 5}};

const Place kPlaces[] = {{"Berlin", 52.52, 13.40}, {"Santiago", -33.45, -70.67}};
const Moment kMoments[] = {{2024, 3, 20, 20, 0}, {1975, 6, 1, 22, 0}};

// ERFA's UTC as a two-part Julian date (the time given as UT, UT1 - UTC taken as 0).
void ErfaUtc(const Moment& m, double& u1, double& u2)
{
    ASSERT_GE(eraDtf2d("UTC", m.year, m.month, m.day, m.hour, m.minute, 0.0, &u1, &u2), 0);
}

struct HorizonPlace {
    double az, alt;  // radians, azimuth from the north through the east
};

HorizonPlace ErfaStar(const Star& s, const Moment& m, const Place& p)
{
    const double ra = ((s.raH * 60 + s.raM) * 60 + s.raS) * 15.0 / 3600 * kDeg;
    const double dec = s.decSign * (s.decD + s.decM / 60 + s.decS / 3600) * kDeg;
    const double masToRad = kDeg / 3.6e6;
    double u1 = 0, u2 = 0;
    ErfaUtc(m, u1, u2);
    double aob, zob, hob, dob, rob, eo;
    eraAtco13(ra, dec, s.pmRa * masToRad / std::cos(dec), s.pmDec * masToRad, s.parallax / 1000.0, s.rv, u1, u2, 0.0,
              p.lonDeg * kDeg, p.latDeg * kDeg, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.55, &aob, &zob, &hob, &dob, &rob, &eo);
    return {aob, M_PI / 2 - zob};
}

// A planet seen from the place: its heliocentric position (ERFA's planetary theory) at
// the time light left it, less the observer's heliocentric position, as an ICRS
// direction; then aberration, the frames and the Earth's rotation.
HorizonPlace ErfaPlanet(int body, const Moment& m, const Place& p)
{
    double u1 = 0, u2 = 0;
    ErfaUtc(m, u1, u2);
    eraASTROM astrom;
    double eo;
    eraApco13(u1, u2, 0.0, p.lonDeg * kDeg, p.latDeg * kDeg, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.55, &astrom, &eo);
    double tai1, tai2, tt1, tt2;
    eraUtctai(u1, u2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    double observer[3];
    for (int i = 0; i < 3; ++i)
        observer[i] = astrom.eh[i] * astrom.em;
    double rel[3] = {0, 0, 0}, tau = 0;
    for (int k = 0; k < 4; ++k) {
        double pv[2][3];
        eraPlan94(tt1, tt2 - tau, body + 1, pv);
        for (int i = 0; i < 3; ++i)
            rel[i] = pv[0][i] - observer[i];
        tau = eraPm(rel) / ERFA_CMPS * ERFA_DAU / ERFA_DAYSEC;
    }
    double ra, dec, ri, di, aob, zob, hob, dob, rob;
    eraC2s(rel, &ra, &dec);
    eraAtciqz(ra, dec, &astrom, &ri, &di);
    eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);
    return {aob, M_PI / 2 - zob};
}

// Angle between two horizon places.
double Apart(const HorizonPlace& a, const HorizonPlace& b)
{
    const double c = std::sin(a.alt) * std::sin(b.alt) + std::cos(a.alt) * std::cos(b.alt) * std::cos(a.az - b.az);
    const double s = std::hypot(std::cos(b.alt) * std::sin(a.az - b.az),
                                std::cos(a.alt) * std::sin(b.alt) - std::sin(a.alt) * std::cos(b.alt) * std::cos(a.az - b.az));
    return std::atan2(s, c);
}

HorizonPlace FromEastNorthUp(double e, double n, double u)
{
    double az = std::atan2(e, n);
    if (az < 0)
        az += 2 * M_PI;
    return {az, std::atan2(u, std::hypot(e, n))};
}

// The inverse of the view asked for: its centre at (az, alt), the horizon level, the
// stereographic projection of the view state's scale about the middle of the screen
// (x grows to the right, y downwards).
HorizonPlace InverseOfAskedView(double x, double y, const SkyViewState& v, const HorizonPlace& centre)
{
    const double dx = v.m_screenSize[0] / 2 - x, dy = v.m_screenSize[1] / 2 - y;  // left, up
    const double rho = std::hypot(dx, dy);
    const double theta = 2 * std::atan2(rho, v.m_projectionScale);
    const double l = rho > 0 ? std::sin(theta) * dx / rho : 0, u = rho > 0 ? std::sin(theta) * dy / rho : 0;
    const double f = std::cos(theta);
    const double sa = std::sin(centre.az), ca = std::cos(centre.az), sh = std::sin(centre.alt), ch = std::cos(centre.alt);
    // Forward, left and up in (east, north, up).
    const double F[3] = {ch * sa, ch * ca, sh};
    const double L[3] = {-ca, sa, 0};
    const double U[3] = {F[1] * L[2] - F[2] * L[1], F[2] * L[0] - F[0] * L[2], F[0] * L[1] - F[1] * L[0]};
    return FromEastNorthUp(f * F[0] + l * L[0] + u * U[0], f * F[1] + l * L[1] + u * U[1], f * F[2] + l * L[2] + u * U[2]);
}

class SkyPlace : public viewtest::DataTreeFixture {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(NX_BUILD_DIR) / "CATALOGS" / "ST_RAM_3.DAT"))
            GTEST_SKIP() << "the star catalogue has not been built";
        DocumentState d;
        d.InitNewDocument();
        // The planets as labelled discs (as in the program's default settings file).
        d.m_display.m_planetsOn = 1;
        for (int b = 0; b <= 8; ++b) {
            d.m_display.m_bodyDisplayMode[b] = 2;
            d.m_display.m_bodyLabel[b] = 1;
        }
        d.m_display.m_starsOn = 1;
        StartInDataTree("nx_skyplace_", d);
    }

    // Observer, time and a level view towards (az, alt) through statements, then one
    // drawn frame.
    void Look(const Place& p, const Moment& m, const HorizonPlace& centre, double zoom)
    {
        int32_t day;
        double fraction;
        DateToJulianDay(day, fraction, m.year, m.month, m.day, m.hour, m.minute, 0);
        const double delta = (double(day) - doc->m_jd) + (fraction - doc->m_dayFraction);
        const double days = std::floor(delta);
        char text[200];
        std::snprintf(text, sizeof text, "SET TIME VALUE %.0f %.14f;", days, delta - days);
        ExecuteString(doc, text);
        for (const char* s : {"SET POSITION OWNER 6 2;", "SET POSITION TYPE 0;", "SET DIRECTION TYPE 0;",
                              "SET DIRECTION CENTERON 0 -1;"}) {
            SetAbsoluteMode(1);
            ExecuteString(doc, s);
        }
        SetAbsoluteMode(1);
        std::snprintf(text, sizeof text, "SET POSITION VALUE %.10f %.10f 0.0;", p.lonDeg * kDeg, p.latDeg * kDeg);
        ExecuteString(doc, text);
        // Level with the horizon and kept level (the roll statements are relative).
        std::snprintf(text, sizeof text, "SET ROLLANGLE REFPLANE %d;", -int(doc->m_rollRefPlane));
        ExecuteString(doc, text);
        std::snprintf(text, sizeof text, "SET ROLLANGLE LOCK %d;", 1 - int(doc->m_rollLock));
        ExecuteString(doc, text);
        std::snprintf(text, sizeof text, "SET ROLLANGLE VALUE %d;", -int(doc->m_rollAngleDeg));
        ExecuteString(doc, text);
        SetAbsoluteMode(1);
        std::snprintf(text, sizeof text, "SET DIRECTION AZM_ALT %.10f %.10f;", centre.az, centre.alt);
        ExecuteString(doc, text);
        SetAbsoluteMode(1);
        std::snprintf(text, sizeof text, "SET ZOOM VALUE %.6f;", zoom);
        ExecuteString(doc, text);
        SetAbsoluteMode(0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }

    // The star layer's pixel of a star, placed as the layer places it in a frame of the
    // document's view or of the given copy.
    bool StarPixel(int32_t hip, int& x, int& y, const SkyViewState* state = nullptr)
    {
        StarRecord r;
        if (FindStar(hip, r)) {
            const SkyViewState& vs = state ? *state : doc->m_view;
            SkyViewState* saved = g_pSkyViewState;
            g_pSkyViewState = &doc->m_view;
            star_place::Frame f;
            f.motionT = (double(vs.m_jd) - 2451545.0 + vs.m_dayFraction) * 0.0027378507871321013 * star_place::kMotionUnit;
            f.observer = vs.m_observerState;
            f.aberration = T_Stars::FrameAberration();
            f.view = Matrix3FromArray(&vs.m_viewMatrix[0][0]);
            f.state = &vs;
            const bool in = star_place::PlaceOne(r, f, x, y);
            g_pSkyViewState = saved;
            return in;
        }
        return false;
    }

    // The star layer's record of a Hipparcos star, as its walk hands it out.
    bool FindStar(int32_t hip, StarRecord& r)
    {
        T_Stars* stars = GetSky() ? GetSky()->GetStarsLayer() : nullptr;
        if (!stars)
            return false;
        stars->SetSettings(&doc->GetDisplaySettings().m_starsOn);
        static int16_t allZones[kStarZoneCount];
        std::fill(std::begin(allZones), std::end(allZones), int16_t(1));
        StarWalk walk;
        Vector3 direction;
        while (stars->NextStar(allZones, walk, r, direction))
            if ((r.flags & kStarHasHip) && r.hip == hip)
                return true;
        return false;
    }

    // The planets layer's pixel of a body in the last frame.
    bool PlanetPixel(int body, double& x, double& y)
    {
        for (const SkyItem& item : view->GetHitList())
            if (item.m_type == 6 && item.m_index == body) {
                x = item.m_x;
                y = item.m_y;
                return true;
            }
        return false;
    }

    // The view's own inverse: the direction under the pixel (equator of date), turned
    // into azimuth and altitude by the document's horizon frames.
    HorizonPlace ViewInverse(double x, double y)
    {
        const Vector3 d = view->DirectionAt(CPoint(int(std::lround(x)), int(std::lround(y))));
        double ra, dec;
        AnglesFromVector(d.x, d.y, d.z, ra, dec);
        double h[9], b[9], az = 0, alt = 0;
        mtrans(&doc->m_view.m_horizonMatrix[0][0], h);
        mtrans(&doc->m_view.m_bodyFrameMatrix[0][0], b);
        FromRAToAzm(0, h, b, &doc->m_view.m_reductionMatrix[0][0], ra, dec, &az, &alt);
        return {az, alt};
    }

    // Centres a level view `offset` to the right of and below the expected place, at a
    // zoom, and checks where the object is drawn.
    template <class PixelOf>
    void Check(const char* what, const Place& p, const Moment& m, const HorizonPlace& expected, double zoom,
               double offset, PixelOf pixelOf)
    {
        SCOPED_TRACE(std::string(what) + " from " + p.name + " in " + std::to_string(m.year) + " at zoom " +
                     std::to_string(zoom));
        const double alt = expected.alt - 0.6 * offset;
        const double az = expected.az + offset / std::max(std::cos(alt), 0.2);
        const HorizonPlace centre{std::fmod(az + 2 * M_PI, 2 * M_PI), alt};
        Look(p, m, centre, zoom);
        double x = 0, y = 0;
        ASSERT_TRUE(pixelOf(x, y)) << "not placed in the view";
        const HorizonPlace asked = InverseOfAskedView(x, y, doc->m_view, centre);
        const HorizonPlace own = ViewInverse(x, y);
        // The layers give whole pixels (the stars truncated): one and a half pixels
        // of the projection's centre are allowed on top of the arcminute.
        const double pixels = 1.5 * 2 / doc->m_view.m_projectionScale;
        EXPECT_LT(Apart(asked, expected), kArcmin + pixels)
            << "drawn at (" << x << ", " << y << "): azimuth " << asked.az / kDeg << " altitude " << asked.alt / kDeg
            << ", ERFA " << expected.az / kDeg << " " << expected.alt / kDeg << " (off by "
            << Apart(asked, expected) / kArcmin << "')";
        EXPECT_LT(Apart(own, expected), kArcmin + pixels)
            << "the view's inverse: azimuth " << own.az / kDeg << " altitude " << own.alt / kDeg << " (off by "
            << Apart(own, expected) / kArcmin << "')";
    }

};

// Zoom 8 (a field of 4.6 degrees, half an arcminute a pixel) with the objects a degree
// from the centre, and zoom 1 (37 degrees) with them 10 degrees out.
TEST_F(SkyPlace, StarsAndPlanetsAreDrawnWhereErfaPutsThem)
{
    const struct {
        double zoom, offset;
    } views[] = {{8.0, 1.0 * kDeg}, {1.0, 10.0 * kDeg}};
    for (const Place& p : kPlaces)
        for (const Moment& m : kMoments)
            for (const auto& v : views) {
                for (const Star& s : kStars)
                    Check(s.name, p, m, ErfaStar(s, m, p), v.zoom, v.offset, [&](double& x, double& y) {
                        int ix = 0, iy = 0;
                        const bool in = StarPixel(s.hip, ix, iy);
                        x = ix;
                        y = iy;
                        return in;
                    });
                for (const auto& planet : kPlanets)
                    Check(planet.name, p, m, ErfaPlanet(planet.body, m, p), v.zoom, v.offset,
                          [&](double& x, double& y) { return PlanetPixel(planet.body, x, y); });
            }
}

}  // namespace
namespace {

// Berlin, 2024 March 20, 20h UT, looking south 30 degrees up with a field 60 degrees
// tall on a 1920 x 1080 screen: the star layer's pixels of three bright stars against
// the pixels two independent planetarium programs show (they agree to half a pixel;
// ours are whole pixels).
TEST_F(SkyPlace, BrightStarsOnAFullHdScreen)
{
    Look({"Berlin", 52.52, 13.40}, {2024, 3, 20, 20, 0}, {180 * kDeg, 30 * kDeg}, 1.0);
    SkyViewState screen = doc->m_view;
    const double s = 540 / std::tan(15 * kDeg);
    screen.m_fieldOfView = 2 * std::atan(std::hypot(960.0, 540.0) / s);
    SetupProjectionState(screen, 1920, 1080, 1920, 1080);
    const struct {
        int32_t hip;
        int x, y;
    } stars[] = {{27989, 1762, 276}, {32349, 1490, 734}, {37279, 1265, 317}};
    for (const auto& star : stars) {
        int x = 0, y = 0;
        ASSERT_TRUE(StarPixel(star.hip, x, y, &screen)) << star.hip;
        EXPECT_NEAR(x, star.x, 1.5) << star.hip;
        EXPECT_NEAR(y, star.y, 1.5) << star.hip;
    }
}

// Berlin, 2024 March 20, 20h UT, looking west-south-west 30 degrees up with a field 60
// degrees tall: Jupiter (magnitude -2, 13 degrees up) is a disc far smaller than a pixel.
// Its label stands and its pixel is lit in its colour.
TEST_F(SkyPlace, JupiterIsDrawnUnderItsLabel)
{
    // The zoom whose field is 60 degrees across the window's height.
    CRect client;
    view->GetSkyWnd()->GetClientRect(&client);
    const double s = client.Height() / 2.0 / std::tan(15 * kDeg);
    const double fov = 2 * std::atan(doc->m_view.m_halfScreenDiagonal / s);
    Look({"Berlin", 52.52, 13.40}, {2024, 3, 20, 20, 0}, {255 * kDeg, 30 * kDeg}, kDefaultFieldOfView / fov);
    const SkyItem* jupiter = nullptr;
    for (const SkyItem& item : view->GetHitList())
        if (item.m_type == 6 && item.m_index == 4)
            jupiter = &item;
    ASSERT_NE(jupiter, nullptr);
    EXPECT_EQ(jupiter->m_visible, 1);
    EXPECT_NE(jupiter->m_label, 0);
    EXPECT_LT(jupiter->m_radius, 0.5);
    EXPECT_EQ(doc->GetDisplaySettings().m_bodyDisplayMode[4], 2);
    int w = 0, h = 0;
    const std::vector<DWORD> screen = NXGrabWindow(view->GetSkyWnd()->m_hWnd, &w, &h);
    const int x = int(jupiter->m_x + 0.001), y = int(jupiter->m_y + 0.001);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < w && y < h);
    const BodyRgb c = BodyDiscColour(4);
    const DWORD pixel = screen[size_t(y) * size_t(w) + size_t(x)];
    // The 5-6-5 surface keeps the top bits of each channel.
    EXPECT_EQ((pixel >> 16) & 0xF8, DWORD(c.r & 0xF8));
    EXPECT_EQ((pixel >> 8) & 0xFC, DWORD(c.g & 0xFC));
    EXPECT_EQ(pixel & 0xF8, DWORD(c.b & 0xF8));
}

}  // namespace
namespace {

// "Centre on" a star through the command language turns the view onto it: the star is
// drawn at the middle of the screen, whatever the view looked at before, on dates far
// from the catalogue's epoch and at a narrow field.
TEST_F(SkyPlace, CentringOnAStarPutsItMidScreen)
{
    const struct {
        const char* name;
        int32_t hip;
        Moment when;
        double zoom;
    } cases[] = {
        {"Sirius", 32349, {2024, 3, 20, 20, 0}, 1.0},
        {"Arcturus", 69673, {1900, 6, 1, 3, 0}, 8.0},
        {"Vega", 91262, {2100, 9, 15, 22, 30}, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Looking elsewhere first.
        Look({"Berlin", 52.52, 13.40}, c.when, {90 * kDeg, 10 * kDeg}, c.zoom);
        StarRecord star;
        ASSERT_TRUE(FindStar(c.hip, star));
        char text[100];
        std::snprintf(text, sizeof text, "SET DIRECTION CENTERON 2 %d;", int(star.number));
        SetAbsoluteMode(1);
        ExecuteString(doc, text);
        SetAbsoluteMode(0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        EXPECT_EQ(doc->m_centerOn[0], 2);
        int x = 0, y = 0;
        ASSERT_TRUE(StarPixel(c.hip, x, y)) << "not in the view";
        EXPECT_NEAR(x, doc->m_view.m_screenSize[0] / 2, 2);
        EXPECT_NEAR(y, doc->m_view.m_screenSize[1] / 2, 2);
    }
}

// "Centre on" a constellation turns the view onto the place of its name, which lies
// inside its boundary (the direction is of the equator of the time: within the few
// tenths of a degree of precession that moves it, the boundary still holds it).
TEST_F(SkyPlace, CentringOnAConstellationLooksInsideIt)
{
    const struct {
        const char* abbreviation;
        Moment when;
    } cases[] = {
        {"Ori", {2024, 3, 20, 20, 0}},
        {"Cas", {1980, 1, 1, 0, 0}},
        {"Oct", {2030, 7, 1, 12, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abbreviation);
        const int index = ConstellationFromAbbreviation(c.abbreviation);
        ASSERT_GE(index, 0);
        Look({"Berlin", 52.52, 13.40}, c.when, {90 * kDeg, 10 * kDeg}, 1.0);
        T_Constellations* constellations = GetSky() ? GetSky()->GetConstellationsLayer() : nullptr;
        ASSERT_NE(constellations, nullptr);
        char text[100];
        std::snprintf(text, sizeof text, "SET DIRECTION CENTERON 5 %d;", index);
        SetAbsoluteMode(1);
        ExecuteString(doc, text);
        SetAbsoluteMode(0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
        EXPECT_EQ(doc->m_centerOn[0], 5);
        double ra = std::fmod(doc->m_directionLon, 2 * M_PI);
        if (ra < 0)
            ra += 2 * M_PI;
        EXPECT_EQ(constellations->ConstellationAt(ra, doc->m_directionLat), index);
    }
}

}  // namespace

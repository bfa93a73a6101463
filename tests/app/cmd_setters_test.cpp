// Setters and steppers: the statement each records, the state it leaves, the clamps
// and their messages.
#include "document/preferences.h"
#include "ephemeris/kosmil32.h"
#include "framework/objectnames.h"
#include "cmd_fixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace cmdtest;

namespace {
constexpr double kHour = 0.041666666666666664;
constexpr double kTwoPi = 6.283185307179586;
// One kilometre in astronomical units. Distances are held in AU here, so a limit of 19.13 km
// becomes about 1.279e-7.
constexpr double kKmToAu = 6.6845871240557935e-09;
}

// One row of the table below. `recorded` holds differences from the state before the call, not the
// values passed in: a fresh zoom of 1 set to 0.5 is recorded as -0.5. `read` fetches the field
// that should hold `expected` afterwards.
struct SetterCase {
    const char* name;
    std::function<void(CNX3Doc&)> call;
    const char* recorded;   // the group text before the refresh closes it
    std::function<double(CNX3Doc&)> read;
    double expected;
};

// Runs each setter on its own fresh document and checks the recorded text, the resulting state,
// and that an accepted value raises neither box nor beep. Two rows call `Clear` inside `call`, so
// that a preparing setter leaves nothing in the group under test.
TEST(DocumentSetters, RecordedTextAndNewState)
{
    // For rows that check the recorded text alone: it returns 0 and the row expects 0, so the
    // state check passes whatever the setter did.
    auto none = [](CNX3Doc&) { return 0.0; };
    // The numbers follow from the starting state. Roll plane 3 gives 2 because the plane starts at
    // 1, and -4 is clamped to 0 before the difference is taken, which gives -1. Longitude -0.1 is
    // first wrapped to 2 pi - 0.1, so 6.18 is recorded.
    const SetterCase cases[] = {
        {"zoom", [](CNX3Doc& d) { d.SetZoomValue(0.5); }, "{SET ZOOM VALUE\t-0.5;\n",
         [](CNX3Doc& d) { return d.m_view.m_fieldOfView; }, 0.6457718232379 / 0.5},
        {"zoom step", [](CNX3Doc& d) { d.SetZoomStep(1.5); }, "{SET ZOOM STEP\t0.400000000000;\n",
         [](CNX3Doc& d) { return d.GetZoomStep(); }, 1.5},
        {"direction value", [](CNX3Doc& d) { d.SetRollLock(1); d.GetHistory()->Clear(); d.SetDirectionValue(0.1, 0.2); },
         "{SET DIRECTION VALUE\t0.10000000000000001 0.20000000000000001;\n", [](CNX3Doc& d) { return d.m_directionLat; }, 0.2},
        {"direction step", [](CNX3Doc& d) { d.SetDirectionStep(0.5); }, "{SET DIRECTION STEP\t0.32546707480056725;\n", none, 0},
        {"ra dec", [](CNX3Doc& d) { d.SetDirectionRaDec(1.25, -0.5); }, "{SET DIRECTION RA_DEC\t1.25 -0.5;\n",
         [](CNX3Doc& d) { return d.m_directionLon; }, 1.25},
        {"direction type", [](CNX3Doc& d) { d.SetDirectionType(2); }, "{SET DIRECTION TYPE\t1;\n",
         [](CNX3Doc& d) { return d.GetDirectionType(); }, 2},
        {"controlled quantity", [](CNX3Doc& d) { d.SetControlledQuantity(4); }, "{SET DIRECTION ACTIVITY\t4;\n", none, 0},
        {"direction coordsys", [](CNX3Doc& d) { d.SetDirectionCoordSys(0); }, "{SET DIRECTION COORDSYS\t-2;\n", none, 0},
        {"owner", [](CNX3Doc& d) { d.SetPositionOwner(6, 3, 1); }, "{SET POSITION OWNER\t0 1;\n",
         [](CNX3Doc& d) { return d.m_view.m_ownerRef[1]; }, 3},
        {"position type", [](CNX3Doc& d) { d.SetPositionType(2); }, "{SET POSITION TYPE\t2;\n",
         [](CNX3Doc& d) { return d.GetPositionCoordSys(); }, 5},
        {"position value", [](CNX3Doc& d) { d.SetPositionValue(0, 0, 0, 0); d.GetHistory()->Clear(); d.SetPositionValue(-0.1, 0.5, 0, 1); },
         "{SET POSITION VALUE\t6.1831853071795866 0.5 0.0;\n",
         [](CNX3Doc& d) { return d.m_positionValue[0]; }, kTwoPi - 0.1},
        {"position step", [](CNX3Doc& d) { d.SetPositionStep(0.25); }, "{SET POSITION STEP\t0.075467074801;\n", none, 0},
        {"position coordsys", [](CNX3Doc& d) { d.SetPositionCoordSys(6); }, "{SET POSITION COORDSYS\t2;\n", none, 0},
        {"distance step", [](CNX3Doc& d) { d.SetDistanceStep(1.0); }, "{SET DISTANCE STEP\t0.99999993315412872;\n", none, 0},
        {"time value", [](CNX3Doc& d) { d.SetTimeValue(2451546, 0.25, 1); }, "{SET TIME VALUE\t1 0.25000000000000;\nSET DIRECTION RA_DEC\t0.0 0.0;\n",
         [](CNX3Doc& d) { return d.m_view.m_dayFraction; }, 0.25},
        {"time step", [](CNX3Doc& d) { d.SetTimeStep(0.5); }, "{SET TIME STEP\t0.458333333333;\n", none, 0},
        {"time unit", [](CNX3Doc& d) { d.SetTimeUnit(0); }, "{SET TIME UNIT\t-2;\n", none, 0},
        {"roll plane", [](CNX3Doc& d) { d.SetRollRefPlane(3); }, "{SET ROLLANGLE REFPLANE\t2;\n",
         [](CNX3Doc& d) { return d.GetRollRefPlane(); }, 3},
        {"roll plane clamped", [](CNX3Doc& d) { d.SetRollRefPlane(-4); }, "{SET ROLLANGLE REFPLANE\t-1;\n",
         [](CNX3Doc& d) { return d.GetRollRefPlane(); }, 0},
        {"roll angle", [](CNX3Doc& d) { d.SetRollAngle(30); }, "{SET ROLLANGLE VALUE\t30;\n",
         [](CNX3Doc& d) { return d.UpdateRollAngle(); }, 30},
        {"roll lock", [](CNX3Doc& d) { d.SetRollLock(1); }, "{SET ROLLANGLE LOCK\t1;\n", none, 0},
        {"roll step", [](CNX3Doc& d) { d.SetRollStep(0.5); }, "{SET ROLLANGLE STEP\t0.325467074801;\n", none, 0},
        {"move right", [](CNX3Doc& d) { d.MoveDirectionRight(); }, "{MOVE DIRECTION RIGHT;\n", none, 0},
        {"move left", [](CNX3Doc& d) { d.MoveDirectionLeft(); }, "{MOVE DIRECTION LEFT;\n", none, 0},
        {"move up", [](CNX3Doc& d) { d.MoveDirectionUp(); }, "{MOVE DIRECTION UP;\n", none, 0},
        {"move down", [](CNX3Doc& d) { d.MoveDirectionDown(); }, "{MOVE DIRECTION DOWN;\n", none, 0},
        // Steppers record through the setters.
        {"zoom up", [](CNX3Doc& d) { d.MoveZoomUp(); }, "{SET ZOOM VALUE\t0.10000000000000009;\n", none, 0},
        {"time forward", [](CNX3Doc& d) { d.MoveTimeForward(); }, "{SET TIME VALUE\t0 0.04166666666667;\nSET DIRECTION RA_DEC\t0.0 0.0;\n",
         none, 0},
        {"roll right", [](CNX3Doc& d) { d.MoveRollRight(); }, "{SET ROLLANGLE VALUE\t10;\n", none, 0},
    };
    for (const SetterCase& c : cases) {
        // A new document for each row, because every recorded difference depends on the starting
        // values; a shared one would make the rows depend on their order.
        CmdDoc f;
        c.call(f.doc);
        // The group is still open here: the text starts with a brace but has no closing one until
        // the refresh below.
        EXPECT_EQ(f.CurrentGroup(), c.recorded) << c.name;
        EXPECT_NEAR(c.read(f.doc), c.expected, 1e-12) << c.name;
        EXPECT_TRUE(g_boxes.empty()) << c.name;
        EXPECT_EQ(g_beeps, 0) << c.name;
        // The refresh closes the group.
        f.doc.Refresh(nullptr, 0, nullptr);
        // `GetAt` may give null, and a std::string must not be built from a null pointer.
        const std::string g = f.History().GetAt(0) ? f.History().GetAt(0) : "";
        EXPECT_EQ(g.substr(g.size() - 2), "}\n") << c.name;
    }
}

// Zoom is held between 0.26 and 9999, and NaN ends at the lower limit. A clamped value beeps and
// stops a running zoom; a value exactly on a limit does neither. The record holds the difference
// after clamping: 0.1 becomes 0.26, and 0.26 - 1 = -0.74.
TEST(DocumentSetters, ZoomClampsBeepAndStopTheZoom)
{
    struct Case {
        double zoom, stored;
        const char* recorded;
        int beeps;
    } cases[] = {
        {0.1, 0.26, "{SET ZOOM VALUE\t-0.73999999999999999;\n", 1},
        {std::nan(""), 0.26, "{SET ZOOM VALUE\t-0.73999999999999999;\n", 1},
        {1e6, 9999, "{SET ZOOM VALUE\t9998.0;\n", 1},
        {9999, 9999, "{SET ZOOM VALUE\t9998.0;\n", 0},
        {0.26, 0.26, "{SET ZOOM VALUE\t-0.73999999999999999;\n", 0},
    };
    for (const Case& c : cases) {
        CmdDoc f;
        // The zoom has to be running before the value is set, otherwise the activity check at the
        // end could not tell a stopped zoom from one that never ran.
        f.doc.SetZoomActivity(1);
        f.doc.SetZoomValue(c.zoom);
        EXPECT_DOUBLE_EQ(f.doc.m_zoom, c.stored);
        // The field of view is the field at zoom 1 divided by the stored zoom, so the 0.26 limit
        // gives about 2.484 radians.
        EXPECT_DOUBLE_EQ(f.doc.m_view.m_fieldOfView, 0.6457718232379 / c.stored);
        EXPECT_EQ(f.CurrentGroup(), c.recorded);
        EXPECT_EQ(g_beeps, c.beeps);
        EXPECT_EQ(f.doc.GetZoomActivity(), c.beeps ? 0 : 1);
    }
}

// Each position type has its own distance range, in AU. Type 0 runs from 0 to 19.13 km, type 1
// starts at 191.3 km, type 2 at one metre (6.68e-12 AU), and type 3 ends at 9999. Message 39381
// reports the lower limit, 39382 the upper one, and 0 means no message.
TEST(DocumentSetters, DistanceLimitsByPositionType)
{
    const double earth = 6378.137;
    // 6378.137 x 0.003 = 19.134, and the limit is the rounded 19.13, so the stored distance agrees
    // with the figure shown in the box.
    const double surfaceLimit = 19.13 * kKmToAu;   // R x 0.003 to four digits
    const double trackLimit = 191.3 * kKmToAu;     // R x 0.03
    struct Case {
        int type;
        double in, out;
        int message;
        int unit;
    } cases[] = {
        {0, -1e-9, 0, 39381, 0},
        {0, 1.0, surfaceLimit, 39382, 1},
        {0, 1e-7, 1e-7, 0, 0},
        {1, 0, trackLimit, 39381, 1},
        {1, 1000, 668.4520278184553, 39382, 0},
        {2, 0, 6.684587124055793e-12, 39381, 0},
        {2, 1000, 668.4520278184553, 39382, 0},
        {3, 20000, 9999, 39382, 0},
        {3, 5, 5, 0, 0},
        // A hair beyond a limit, as undo and redo land there when they add a recorded
        // difference back: the limit itself, without a box.
        {1, std::nextafter(668.4520278184553, 1e300), 668.4520278184553, 0, 0},
        {2, std::nextafter(6.684587124055793e-12, 0.0), 6.684587124055793e-12, 0, 0},
        {3, std::nextafter(9999.0, 1e300), 9999, 0, 0},
    };
    (void)earth;
    for (const Case& c : cases) {
        CmdDoc f;
        // A fresh document already has type 0, so those rows need no call.
        if (c.type != 0)
            f.doc.SetPositionType(c.type);
        // The activity is started and the boxes are cleared after the type change, so that
        // whatever the change itself does to them is not counted against the value set next.
        f.doc.SetDistanceActivity(1);
        g_boxes.clear();
        f.doc.SetPositionValue(0.5, 0.5, c.in, 1);
        // At 668 and 9999 neighbouring doubles lie further apart than 1e-15, so the rows a hair
        // beyond these limits pass only if the value was really put back on the limit.
        EXPECT_NEAR(f.doc.m_positionValue[2], c.out, 1e-15) << c.type << " " << c.in;
        EXPECT_EQ(f.doc.GetDistanceUnit(), c.unit) << c.type << " " << c.in;
        if (c.message) {
            // Must be an ASSERT: the following lines read `g_boxes[0]`, which does not exist when
            // no box was shown.
            ASSERT_EQ(g_boxes.size(), 1u) << c.type << " " << c.in;
            EXPECT_EQ(g_boxes[0].caption, "Error");
            EXPECT_EQ(f.doc.GetDistanceActivity(), 0);
            // The limit shows in the current unit with four significant digits.
            const std::string shown = c.unit == 1 ? (c.message == 39382 ? "'19.13' km" : "'191.3' km") : "";
            if (!shown.empty()) {
                EXPECT_NE(g_boxes[0].text.find(shown), std::string::npos) << g_boxes[0].text;
            }
        } else {
            EXPECT_TRUE(g_boxes.empty());
            EXPECT_EQ(f.doc.GetDistanceActivity(), 1);
        }
        // Without the warn flag the value is limited the same way, silently.
        double d = c.in;
        // `CheckDistance` corrects its argument in place and returns the message number even when
        // it shows nothing, so a caller can still learn which limit was hit.
        g_boxes.clear();
        EXPECT_EQ(f.doc.CheckDistance(d, 0), c.message);
        EXPECT_NEAR(d, c.out, 1e-15);
        EXPECT_TRUE(g_boxes.empty());
    }
}

// `SetTimeValue` takes ephemeris time, but the allowed range of 0.0 to 5373484.0 is in universal
// time. Day 5373484.9 is therefore accepted, while 0.0 is refused because it lies before JD 0 once
// converted. NaN goes to the lower limit.
TEST(DocumentSetters, JulianDayRange)
{
    struct Case {
        int32_t jd;
        double fraction;
        bool limited;
        double utDay;  // the universal time the limit gives
        const char* scales;   // what the message says of the date's two time scales, if anything
    } cases[] = {
        {6000000, 0.5, true, 5373484.0, nullptr},
        {5373487, 0.9, true, 5373484.0, nullptr},
        {5373484, 0.9, false, 0, nullptr},  // ET - UT is more than a day there
        {-5, 0.0, true, 0.0, nullptr},
        {0, -0.5, true, 0.0, nullptr},
        {2451545, 0.0, false, 0, nullptr},
        {0, std::nan(""), true, 0.0, nullptr},
        // JD 0.0 in ephemeris time is more than a day before JD 0.0 in universal time.
        {0, 0.0, true, 0.0, "JD 0.00000 in ephemeris time is JD -1."},
        {1, 0.25, true, 0.0, "JD 1.25000 in ephemeris time is JD -0."},
    };
    for (const Case& c : cases) {
        CmdDoc f;
        f.doc.SetTimeActivity(1);
        f.doc.SetTimeValue(c.jd, c.fraction, 1);
        if (c.limited) {
            // Converts the stored ephemeris time back to universal time; `ET_UT` gives seconds,
            // hence the division by 86400. The tolerance of 1e-5 day below is a little under one
            // second.
            const double ut = f.doc.m_jd + f.doc.m_dayFraction - ET_UT(f.doc.m_jd, f.doc.m_dayFraction) / 86400.0;
            EXPECT_NEAR(ut, c.utDay, 1e-5) << c.jd;
            EXPECT_EQ(f.doc.GetTimeActivity(), 0);
            ASSERT_EQ(g_boxes.size(), 1u);
            const std::string& text = g_boxes[0].text;
            EXPECT_NE(text.find("'0.0 : 5373484.0' (universal time)"), std::string::npos) << text;
            // The explanation of the two scales is expected just for dates that look valid as
            // typed but fall below the range in universal time, such as 1.25. For dates outside in
            // both scales it must not appear.
            if (c.scales)
                EXPECT_NE(text.find(c.scales), std::string::npos) << text;
            else
                EXPECT_EQ(text.find("ephemeris time"), std::string::npos) << text;
        } else {
            EXPECT_EQ(f.doc.m_jd, c.jd);
            EXPECT_TRUE(g_boxes.empty());
        }
    }
}

TEST(DocumentSetters, CenterOnRecordsTheTurnOnce)
{
    // From no object to an object: one direction statement for the whole turn, and the
    // object, so that undo lets it go.
    CmdDoc f;
    // A fresh document is centred on (0, -1), so choosing (6, 3) records the differences 6 and 4.
    f.doc.SetCenterOn(6, 3);
    std::string g = f.CurrentGroup();
    size_t count = 0;
    for (size_t p = g.find("RA_DEC"); p != std::string::npos; p = g.find("RA_DEC", p + 1))
        ++count;
    EXPECT_EQ(count, 1u) << g;
    EXPECT_NE(g.find("SET DIRECTION CENTERON 6 4;"), std::string::npos) << g;
    f.doc.Refresh(nullptr, 0, nullptr);
    // Undoing the group brings the direction back and releases the object.
    const double lon = f.doc.m_directionLon;
    // Makes sure the turn really moved the view; without this the zero expected after the undo
    // would prove nothing.
    EXPECT_GT(std::fabs(lon), 1e-3);
    f.History().Undo(&f.doc);
    f.Idle();
    EXPECT_NEAR(f.doc.m_directionLon, 0, 1e-12);
    EXPECT_NEAR(f.doc.m_directionLat, 0, 1e-12);
    EXPECT_EQ(f.doc.m_centerOn[0], 0);
    EXPECT_EQ(f.doc.m_centerOn[1], -1);

    // From one object to another: both differences of the object.
    CmdDoc h;
    // Written straight into the fields so that the starting object leaves no statement of its own.
    // The differences are then 2 - 6 = -4 and 100 - 9 = 91.
    h.doc.m_centerOn[0] = 6;
    h.doc.m_centerOn[1] = 9;
    h.doc.SetCenterOn(2, 100);
    // `rfind` with position 0 tests whether the text begins with this statement; more statements
    // may follow it in the group.
    EXPECT_EQ(h.CurrentGroup().rfind("{SET DIRECTION CENTERON -4 91;\n", 0), 0u) << h.CurrentGroup();
    // A star the layer cannot place releases the object and keeps the view.
    EXPECT_EQ(h.doc.m_centerOn[0], 0);
}

// `StepOnSphere` changes longitude and latitude in place; the bearing counts from north through
// east. A 2 degree step east at latitude 60 adds 2 / cos 60 = 4 degrees of longitude, whereas 20
// degrees north from latitude 80 comes down at 80 on the opposite meridian.
TEST(DocumentSetters, StepOnSphereAndPoleStops)
{
    const double deg = M_PI / 180;
    struct Case {
        double lon, lat, step, bearing, lonOut, latOut;
    } cases[] = {
        // Small steps move along the coordinate lines.
        {0, 0, 2 * deg, 0, 0, 2 * deg},
        {0, 60 * deg, 2 * deg, M_PI / 2, 2 * deg / std::cos(60 * deg), 60 * deg},
        // Large steps follow the great circle, over the pole to the other side.
        {0, 80 * deg, 20 * deg, 0, M_PI, 80 * deg},
        {0, 0, 90 * deg, M_PI / 2, M_PI / 2, 0},
        {1, 0, 30 * deg, M_PI, 1, -30 * deg},
    };
    for (const Case& c : cases) {
        double lon = c.lon, lat = c.lat;
        DocumentState::StepOnSphere(lon, lat, c.step, c.bearing);
        // Longitudes are compared modulo a full turn, so a result of -pi counts as equal to pi.
        EXPECT_NEAR(std::remainder(lon - c.lonOut, 2 * M_PI), 0, 1e-12);
        EXPECT_NEAR(lat, c.latOut, 1e-12);
    }
    // The direction stops at the pole in right ascension mode.
    CmdDoc f;
    f.doc.SetDirectionCoordSys(1);
    f.doc.SetDirectionRaDec(1, 85 * deg);
    f.doc.SetDirectionActivity(1);
    // The default step is 10 degrees, which would lead from 85 to 95. The direction is left where
    // it was and its movement is stopped.
    f.doc.MoveDirectionUp();
    EXPECT_NEAR(f.doc.m_directionLat, 85 * deg, 1e-15);
    EXPECT_EQ(f.doc.GetDirectionActivity(), 0);
    // The observer stops at the pole in longitude and latitude steps.
    f.doc.SetPositionCoordSys(3);
    f.doc.SetPositionValue(0, 85 * deg, 0, 0);
    f.doc.SetPositionActivity(1);
    f.doc.MovePositionUp();
    // Unlike the direction, the observer is moved up to the stop, which lies 1e-6 radian short of
    // pi/2.
    EXPECT_NEAR(f.doc.m_positionValue[1], 1.570795326794895, 1e-15);
    EXPECT_EQ(f.doc.GetPositionActivity(), 0);
    // Great-circle steps of the observer (coordinate system 4) follow the azimuth.
    f.doc.SetPositionCoordSys(4);
    f.doc.SetPositionValue(0, 0, 0, 0);
    f.doc.m_azimuth = 0;
    f.doc.SetPositionStep(0.05);
    f.doc.MovePositionUp();
    EXPECT_NEAR(f.doc.m_positionValue[1], 0.05, 1e-12);
    // With azimuth 0, right means east. The observer is now at latitude 0.05, so the longitude
    // grows by 0.05 / cos 0.05, about 0.05006.
    f.doc.MovePositionRight();
    EXPECT_NEAR(f.doc.m_positionValue[0], 0.05 / std::cos(0.05), 1e-12);
}

TEST(DocumentSetters, ReturnHome)
{
    CmdDoc f;
    const PreferencesRecord saved = g_Preferences;
    g_Preferences.m_homeLonDegrees = 10;
    g_Preferences.m_homeLonMinutes = 30;
    g_Preferences.m_homeEast = 0;   // west
    g_Preferences.m_homeLatDegrees = 45;
    g_Preferences.m_homeLatMinutes = 15;
    g_Preferences.m_homeSouth = 0;
    g_Preferences.m_homeAltitude = 100;
    g_Preferences.m_followSystemZone = 0;
    g_Preferences.m_zoneHours = -1;
    // Moves the document away from home first, so that the type and the coordinates checked below
    // can only come from `ReturnHome`.
    f.doc.SetPositionType(3);
    f.doc.SetPositionValue(1, 1, 2, 0);
    f.doc.ReturnHome();
    // The preferences are global, so they are put back before the checks and later tests see the
    // old ones.
    g_Preferences = saved;
    EXPECT_EQ(f.doc.m_positionOwner[0], 6);
    EXPECT_EQ(f.doc.m_positionOwner[1], 2);
    EXPECT_EQ(f.doc.GetPositionType(), 0);
    EXPECT_NEAR(f.doc.m_positionValue[0], kTwoPi - 10.5 * M_PI / 180, 1e-12);
    EXPECT_NEAR(f.doc.m_positionValue[1], 45.25 * M_PI / 180, 1e-12);
    EXPECT_NEAR(f.doc.m_positionValue[2], 100 * 6.684587124055793e-12, 1e-20);
    EXPECT_FLOAT_EQ(f.doc.m_timeZone.m_zoneHours, -1);
}

namespace {
std::vector<int> g_limitCalls;
// Stands in for the scene layer: it notes the type it was asked about and always asks for a step
// of 0.01 day.
void LimitStep(int32_t type, const DisplaySettings&, int32_t&, double&, double& step, int16_t&)
{
    g_limitCalls.push_back(type);
    step = 0.01;
}
}  // namespace

TEST(DocumentSetters, AdaptTimeStep)
{
    CmdDoc f;
    DisplaySettings& s = f.doc.GetDisplaySettings();
    s.m_asteroidsOn = 1;
    s.m_showSelectedAsteroid = 1;
    s.m_cometsOn = 0;
    s.m_spacecraftOn = 0;
    g_SceneHooks.limitTimeStep = LimitStep;
    g_limitCalls.clear();
    f.doc.SetTimeFactor(2.0);
    // Not adaptive: the layer limits the step, the factor is not applied.
    s.m_asteroidPreciseOrbit = 0;
    f.doc.MoveTimeForward();
    EXPECT_EQ(g_limitCalls, std::vector<int>{4});
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), 0.01);
    EXPECT_NEAR(f.doc.m_dayFraction, 0.01, 1e-12);
    // Adaptive (precise orbit with the integrator's step): the factor scales it.
    s.m_asteroidPreciseOrbit = 1;
    s.m_asteroidIntegratorStep = 1;
    EXPECT_EQ(f.doc.IsTimeStepAdaptive(), 1);
    f.doc.MoveTimeBackward();
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), 0.02);
    // 0.01 - 0.02 = -0.01 is below zero, so a day is borrowed: the fraction becomes 0.99 and the
    // day number drops from 2451545 to 2451544.
    EXPECT_NEAR(f.doc.m_dayFraction, -0.01 + 1.0, 1e-9);
    EXPECT_EQ(f.doc.m_jd, 2451544);
    // The hook table is global; leaving the stub in it would fix the time step in later tests.
    g_SceneHooks.limitTimeStep = nullptr;
}

TEST(DocumentSetters, SuspendAndRestoreActivities)
{
    CmdDoc f;
    f.doc.SetZoomActivity(1);
    f.doc.SetTimeActivity(5);
    f.doc.SetRollActivity(-1);
    ActivityState a;
    f.doc.SuspendActivities(a);
    // The sum is a fair check for these values: if nothing were suspended it would be 1 + 5 - 1 =
    // 5.
    EXPECT_EQ(f.doc.GetZoomActivity() + f.doc.GetTimeActivity() + f.doc.GetRollActivity(), 0);
    f.doc.RestoreActivities(a);
    EXPECT_EQ(f.doc.GetTimeActivity(), 5);
    EXPECT_EQ(f.doc.GetRollActivity(), -1);
}

namespace {
struct BodyNames : ObjectNameSource {
    int GetName(int32_t index, char* buffer, size_t size) override
    {
        std::snprintf(buffer, size, "%s", index == 3 ? "Mars" : "?");
        return 1;
    }
};
}  // namespace

TEST(DocumentSetters, PlaneNamesAndDocumentCommands)
{
    CmdDoc f;
    BodyNames names;
    RegisterObjectNameSource(6, &names);
    // Planes 2 and 4 are named after the position owner, so object 3 of type 6 makes them end in
    // "Mars", the name given by the source registered above.
    f.doc.SetPositionOwner(6, 3, 1);
    struct Case {
        int plane;
        const char* name;
    } cases[] = {{0, "Horizon"}, {1, "Celest. Equ"}, {2, "Eq. Mars"}, {3, "Ecliptic"}, {4, "Orbit Mars"}, {5, "Galactic"}};
    for (const Case& c : cases) {
        f.doc.m_rollRefPlane = c.plane;
        EXPECT_EQ(f.doc.GetRollRefPlaneName(), c.name);
    }
    // `names` is a local object registered by address, so it must be taken out before the test
    // returns and the pointer goes stale.
    RegisterObjectNameSource(6, nullptr);
    // "Increase View Angle" zooms by the step and closes its undo group.
    f.History().Clear();
    EXPECT_TRUE(f.doc.OnCmdMsg(32840, CN_COMMAND, nullptr, nullptr));
    EXPECT_NEAR(f.doc.GetZoomValue(), 1.1, 1e-12);
    EXPECT_EQ(f.CurrentGroup(), "{SET ZOOM VALUE\t0.10000000000000009;\n}\n");
    f.doc.OnCmdMsg(32841, CN_COMMAND, nullptr, nullptr);
    EXPECT_NEAR(f.doc.GetZoomValue(), 1.0, 1e-12);
    f.doc.OnCmdMsg(110, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(f.doc.m_continuousTransitions, 1);
    CCmdUI ui;
    ui.m_nID = 110;
    f.doc.OnCmdMsg(110, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(ui.m_nCheck, 1);
    EXPECT_TRUE(f.doc.OnCmdMsg(107, CN_COMMAND, nullptr, nullptr));
}

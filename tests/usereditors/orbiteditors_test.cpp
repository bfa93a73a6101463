// The asteroid, comet and spacecraft editors driven as the user drives them: the record
// shown in the fields, OK writing exactly the edited values back, Cancel writing nothing,
// every range refused with its message and the focus on the field, the dates and eras, the
// passage time standing for element 9, the units and the central body's bounds.
#include "tests/usereditors/editor_fixture.h"
#include "ephemeris/kosmil32.h"

#include <cmath>
#include <cstring>

using namespace editortest;

namespace {

constexpr const char* kBadDate = "The date cannot be used: enter a date from 1 January 4713 BC on.";

int32_t EpochDay() { return 2450192; }
double EpochFraction() { return 0.5 + (11 * 3600 + 7 * 60 + 25) / 86400.0; }   // 19 April 1996 11:07:25

UserAsteroidRecord Asteroid()
{
    UserAsteroidRecord r{};
    std::strcpy(r.m_name, "Testaster");
    r.m_id = 0x1234567;
    r.m_equinox = 2;
    r.m_anomalyCode = 1;   // true anomaly
    r.m_distanceUnit = 2;
    r.m_epochDay = EpochDay();
    r.m_epochFraction = EpochFraction();
    r.m_distance = 2.5;
    r.m_e = 0.1;
    r.m_i = 10.5;
    r.m_node = 80.25;
    r.m_perihelionTimeOrAnomaly = 45;
    r.m_argPerihelion = 73.125;
    std::memset(r.m_reserved96, 0xAB, sizeof r.m_reserved96);
    r.m_H = 3.4;
    r.m_diameter = 950;
    r.m_G = 0.12;
    return r;
}

UserCometRecord Comet()
{
    UserCometRecord r{};
    std::strcpy(r.m_name, "Testcomet");
    r.m_id = 77;
    r.m_equinox = 1;
    r.m_distanceCode = 1;   // perihelion distance
    r.m_distanceUnit = 2;
    r.m_epochDay = EpochDay();
    r.m_epochFraction = EpochFraction();
    r.m_firstValidDay = 2450192;   // 19 April 1996
    r.m_lastValidDay = 2451653;    // 19 April 2000
    r.m_distance = 0.6;
    r.m_e = 0.8;
    r.m_H = 16;
    return r;
}

UserSpacecraftRecord Spacecraft()
{
    UserSpacecraftRecord r{};
    std::strcpy(r.m_name, "Testcraft");
    r.m_equinox = 2;
    r.m_distanceUnit = 0;
    r.m_centralBody = 2;   // the Earth
    r.m_epochDay = EpochDay();
    r.m_epochFraction = EpochFraction();
    r.m_firstValidDay = 2450177;
    r.m_lastValidDay = 2451653;
    r.m_distance = 1000;
    r.m_i = 2.52832;
    r.m_e = 0.5;
    r.m_node = 119.196938;
    r.m_perihelionTimeOrAnomaly = 4.798319;
    r.m_argPerihelion = 9.170896;
    r.m_H = 20;
    r.m_diameter = 10;
    r.m_integrationId = 4242;   // the list page's: the editor leaves it
    return r;
}

}  // namespace

class OrbitEditors : public EditorTest {};

TEST_F(OrbitEditors, TheAsteroidIsShownAndOkWritesBackExactlyTheEditedFields)
{
    UserAsteroidRecord r = Asteroid();
    const UserAsteroidRecord before = r;
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        const struct {
            int id;
            const char* shown;
        } fields[] = {{1008, "Testaster"}, {11000, "19"},        {11001, "04"},       {11002, "1996"},
                      {11400, "AD"},       {11003, "11"},        {11004, "07"},       {11005, "25"},
                      {11409, "UT"},       {11200, "2.50000"},   {11412, "a.u."},     {11201, "0.100000"},
                      {11300, "10.50000"}, {11301, "80.25000"},  {11302, "45.00000"}, {11303, "73.12500"},
                      {11304, "3.40"},     {11203, "950.00"},    {11204, "0.12"},     {11100, "1996"},
                      {11413, "Apr"},      {11202, "19.463"},    {11416, "UT"}};
        for (const auto& f : fields)
            EXPECT_EQ(Shown(d, f.id), f.shown) << f.id;
        EXPECT_EQ(DropText(d, 273), "True anomaly");
        EXPECT_EQ(DropText(d, 271), "J2000.0");
        // Element 9 is an angle: the passage time stays hidden.
        EXPECT_TRUE(Visible(d, 11302));
        EXPECT_FALSE(Visible(d, 11100));
        EXPECT_FALSE(Visible(d, 11417));
        Type(d, 11201, "0.25");
        Type(d, 11304, "12");
        Command(d, 33074);   // equinox 1975.0
        Command(d, 33091);   // TDT
        EXPECT_EQ(Shown(d, 11409), "TDT");
        Ok(d);
    }), IDOK);
    EXPECT_TRUE(Boxes().empty());
    UserAsteroidRecord expected = before;
    expected.m_e = 0.25;
    expected.m_H = 12;
    expected.m_equinox = 1;
    expected.m_timeScale = 1;
    // The epoch goes back from its shown pieces (whole seconds here), and the id and the
    // reserved bytes are left alone.
    EXPECT_EQ(+r.m_epochDay, EpochDay());
    EXPECT_NEAR(+r.m_epochFraction, EpochFraction(), 1e-9);
    expected.m_epochFraction = r.m_epochFraction;
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);

    // Cancel after changes leaves every byte.
    const UserAsteroidRecord kept = r;
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        Type(d, 11201, "0.5");
        Type(d, 1008, "Renamed");
        Enter(d, 11201);
        Cancel(d);
    }), IDCANCEL);
    EXPECT_EQ(std::memcmp(&r, &kept, sizeof r), 0);
}

TEST_F(OrbitEditors, EveryAsteroidRangeIsRefusedWithItsMessageAndTheFocusOnTheField)
{
    const struct {
        int field;
        const char* typed;
        const char* message;   // nullptr: accepted
        UINT command;          // sent before the check (an era or unit), 0 none
    } cases[] = {
        {11200, "0.1", nullptr, 0},
        {11200, "0.099", "Enter a value from 0.100000 to 80.000000", 0},
        {11200, "80.01", "Enter a value from 0.100000 to 80.000000", 0},
        {11200, "14.96", nullptr, 33097},
        {11200, "14.95", "Enter a value from 14.959787 to 11967.829653", 33097},
        {11200, "14959.8", nullptr, 33096},
        {11300, "180", nullptr, 0},
        {11300, "-180.5", "Enter a value from -180.000000 to 180.000000", 0},
        {11201, "0.99999", nullptr, 0},
        {11201, "1", "Enter a value from 0.000000 to 0.999990", 0},
        {11301, "-361", "Enter a value from -360.000000 to 360.000000", 0},
        {11302, "400", "Enter a value from -360.000000 to 360.000000", 0},
        {11303, "360.1", "Enter a value from -360.000000 to 360.000000", 0},
        {11304, "20.5", "Enter a value from -2.000000 to 20.000000", 0},
        {11304, "-2", nullptr, 0},
        {11203, "0.001", "Enter a value from 0.010000 to 1000.000000", 0},
        {11204, "0.5", nullptr, 0},
        {11204, "0.55", "Enter a value from 0.100000 to 0.500000", 0},
        {11002, "5000", kBadDate, 33085},   // 5000 BC: before the calendar's first day
        {11100, "0", kBadDate, 0},          // there is no year 0
        {11300, "", "Please enter a number.", 0},
    };
    for (const auto& c : cases) {
        UserAsteroidRecord r = Asteroid();
        int focus = -1;
        Boxes().clear();
        Run<CUserAsteroidDialog>(r, [&](CUserEditorDialog& d) {
            if (c.command)
                Command(d, c.command);
            Type(d, c.field, c.typed);
            Enter(d, c.field);
            focus = Focus();
            Cancel(d);
        });
        if (c.message) {
            ASSERT_EQ(Boxes().size(), 1u) << c.field << " " << c.typed;
            EXPECT_EQ(Boxes()[0], c.message) << c.field << " " << c.typed;
            EXPECT_EQ(focus, c.field) << c.field << " " << c.typed;
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.field << " " << c.typed << ": " << (Boxes().empty() ? "" : Boxes()[0]);
        }
    }
}

TEST_F(OrbitEditors, TheFirstFailingCheckStopsTheRestAndTheEditorStaysOpenUntilAllPass)
{
    UserAsteroidRecord r = Asteroid();
    r.m_e = 1.5;   // a file written elsewhere
    const UserAsteroidRecord before = r;
    int focusAtOpen = 0;
    std::vector<std::string> atOpen;
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [&](CUserEditorDialog& d) {
        atOpen = Boxes();   // the check ran as the editor opened
        focusAtOpen = Focus();
        Boxes().clear();
        Type(d, 11300, "999");   // the inclination comes before the eccentricity
        Ok(d);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Enter a value from -180.000000 to 180.000000"});
        Type(d, 11300, "10.5");
        Type(d, 11201, "0.1");
        // Enter checks but does not close; the fields come back normalised.
        Enter(d, 11201);
        EXPECT_EQ(Shown(d, 11201), "0.100000");
        Boxes().clear();
        d.SendMessage(UM_FIELD_ESCAPE, 11201, 0);
    }), IDCANCEL);
    EXPECT_EQ(atOpen, std::vector<std::string>{"Enter a value from 0.000000 to 0.999990"});
    EXPECT_EQ(focusAtOpen, 11201);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST_F(OrbitEditors, ThePassageTimeStandsForElementNineAndGoesBackToAThousandthOfADay)
{
    // From an angle to "Time perih. pass.": the passage fields hold the epoch.
    UserAsteroidRecord r = Asteroid();
    r.m_anomalyCode = 0;   // mean anomaly
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        Command(d, 33082);
        EXPECT_EQ(DropText(d, 273), "Time perih. pass.");
        EXPECT_TRUE(Visible(d, 11100));
        EXPECT_TRUE(Visible(d, 11417));
        EXPECT_FALSE(Visible(d, 11302));
        EXPECT_FALSE(Visible(d, 1963));
        EXPECT_EQ(Shown(d, 11100), "1996");
        EXPECT_EQ(Shown(d, 11202), "19.463");   // 11:07 is 0.463 of the day
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_anomalyCode, 2);
    EXPECT_NEAR(+r.m_perihelionTimeOrAnomaly, 2450192.963, 1e-6);

    // A stored passage time opens in its fields; the month from its choice field and a year
    // before Christ typed with its sign.
    r.m_perihelionTimeOrAnomaly = 2450000.123456;
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_TRUE(Visible(d, 11202));
        Ok(d);
    }), IDOK);
    EXPECT_NEAR(+r.m_perihelionTimeOrAnomaly, 2450000.123, 1e-6);
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        Type(d, 11100, "-44");
        d.SendMessage(UM_FIELD_CHOICE, 11413, 2);   // Mar
        Type(d, 11202, "15.250");
        Enter(d, 11202);
        EXPECT_EQ(Shown(d, 11100), "-0044");
        EXPECT_EQ(Shown(d, 11413), "Mar");
        Ok(d);
    }), IDOK);
    EXPECT_NEAR(+r.m_perihelionTimeOrAnomaly, 1705425.75, 1e-6);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OrbitEditors, AnEpochBeforeChristOpensWithItsEraAndIsStoredNegatedAgain)
{
    UserAsteroidRecord r = Asteroid();
    r.m_epochDay = -1705425;   // 15 March 44 BC, 0 h
    r.m_epochFraction = 0.5;
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(Shown(d, 11002), "0044");
        EXPECT_EQ(Shown(d, 11001), "03");
        EXPECT_EQ(Shown(d, 11000), "15");
        EXPECT_EQ(Shown(d, 11400), "BC");
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_epochDay, -1705425);
    EXPECT_DOUBLE_EQ(r.m_epochFraction, 0.5);
    // The era toggle's keys: Up is AD, Down BC.
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        d.SendMessage(UM_FIELD_UP, 11400, 0);
        EXPECT_EQ(Shown(d, 11400), "AD");
        Type(d, 11002, "1996");
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_epochDay, 2450157);   // 15 March 1996, 0 h
}

TEST_F(OrbitEditors, TheDateFormatOrdersTheFieldsAndTheNameRulesHold)
{
    UserAsteroidRecord r = Asteroid();
    for (const int format : {0, 1, 2}) {
        g_Preferences.m_dateFormat = int16_t(format);
        Run<CUserAsteroidDialog>(r, [format](CUserEditorDialog& d) {
            const int day = Left(d, 11000), month = Left(d, 11001), year = Left(d, 11002);
            if (format == 0) {
                EXPECT_LT(month, day);
                EXPECT_LT(day, year);
            } else if (format == 1) {
                EXPECT_LT(day, month);
                EXPECT_LT(month, year);
            } else {
                EXPECT_LT(year, month);
                EXPECT_LT(month, day);
            }
            Cancel(d);
        });
    }
    // OK needs a name; a name of blanks is stored empty; a long one is cut to 15.
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        Type(d, 1008, "");
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        Type(d, 1008, "   ");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        Ok(d);
    }), IDOK);
    EXPECT_STREQ(r.m_name, "");
    Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        Type(d, 1008, "A rather long asteroid name");
        Ok(d);
    });
    EXPECT_STREQ(r.m_name, "A rather long a");
    // The typed text filters of the fields.
    Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        Type(d, 11200, "1.2.3");
        EXPECT_EQ(Shown(d, 11200), "1.23");
        Type(d, 11300, "12-3");
        EXPECT_EQ(Shown(d, 11300), "123");
        Type(d, 11100, "19-96");
        EXPECT_EQ(Shown(d, 11100), "1996");
        Cancel(d);
    });
}

TEST_F(OrbitEditors, TheUnitChangesHowTheDistanceIsReadNotTheNumber)
{
    UserAsteroidRecord r = Asteroid();
    r.m_distance = 1.5;
    EXPECT_EQ(Run<CUserAsteroidDialog>(r, [](CUserEditorDialog& d) {
        d.SendMessage(UM_FIELD_CHOICE, 11412, 1);   // "m km" chosen in the unit field
        EXPECT_EQ(Shown(d, 11412), "m km");
        EXPECT_EQ(Shown(d, 11200), "1.50000");
        Enter(d, 11200);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Enter a value from 14.959787 to 11967.829653"});
        Type(d, 11200, "150");
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_distanceUnit, 1);
    EXPECT_DOUBLE_EQ(r.m_distance, 150);
}

TEST_F(OrbitEditors, TheCometTakesOpenOrbitsOnlyWithThePerihelionDistance)
{
    const struct {
        const char* e;
        UINT element1;
        const char* message;
        int focus;
    } cases[] = {
        {"1.2", 33077, nullptr, 0},
        {"1.2", 33076, "For hyperbolical orbit you have to use\nparameter \"Perihelion distance\" instead \"Semi-major axis\".", 11200},
        {"0.99999", 33076, nullptr, 0},
        {"0.999991", 33076, "For hyperbolical orbit you have to use\nparameter \"Perihelion distance\" instead \"Semi-major axis\".", 11200},
        {"3", 33077, nullptr, 0},
        {"3.01", 33077, "Enter a value from 0.000000 to 3.000000", 11201},
    };
    for (const auto& c : cases) {
        UserCometRecord r = Comet();
        Boxes().clear();
        int focus = 0;
        Run<CUserCometDialog>(r, [&](CUserEditorDialog& d) {
            Command(d, c.element1);
            Type(d, 11201, c.e);
            Ok(d);
            focus = Focus();
            Cancel(d);
        });
        if (c.message) {
            ASSERT_EQ(Boxes().size(), 1u) << c.e;
            EXPECT_EQ(Boxes()[0], c.message) << c.e;
            EXPECT_EQ(focus, c.focus) << c.e;
        } else {
            EXPECT_TRUE(Boxes().empty()) << c.e;
            EXPECT_EQ(+r.m_distanceCode, int(c.element1 - 33076)) << c.e;
            EXPECT_DOUBLE_EQ(r.m_e, std::atof(c.e)) << c.e;
        }
    }
}

TEST_F(OrbitEditors, TheCometsValidityDatesKeepTheirErasAndNeverEndBeforeTheyStart)
{
    UserCometRecord r = Comet();
    EXPECT_EQ(Run<CUserCometDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(Shown(d, 11006), "19");
        EXPECT_EQ(Shown(d, 11007), "04");
        EXPECT_EQ(Shown(d, 11008), "1996");
        EXPECT_EQ(Shown(d, 11011), "2000");
        // An end before the start becomes the start, without a message.
        Type(d, 11009, "01");
        Type(d, 11010, "01");
        Type(d, 11011, "1990");
        Enter(d, 11011);
        EXPECT_EQ(Shown(d, 11011), "1996");
        EXPECT_EQ(Shown(d, 11010), "04");
        Type(d, 11305, "9.99");
        Type(d, 11306, "-9.9999");
        Ok(d);
    }), IDOK);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(+r.m_firstValidDay, 2450192);
    EXPECT_EQ(+r.m_lastValidDay, 2450192);
    EXPECT_DOUBLE_EQ(r.m_radialForce, 9.99);
    EXPECT_DOUBLE_EQ(r.m_transverseForce, -9.9999);

    // A start in 100 BC is stored negated and opens again as 100 BC.
    EXPECT_EQ(Run<CUserCometDialog>(r, [](CUserEditorDialog& d) {
        Type(d, 11006, "01");
        Type(d, 11007, "01");
        Type(d, 11008, "100");
        Command(d, 33087);
        EXPECT_EQ(Shown(d, 11403), "BC");
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_firstValidDay, -1684898);
    Run<CUserCometDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(Shown(d, 11008), "0100");
        EXPECT_EQ(Shown(d, 11403), "BC");
        Type(d, 11305, "10.00");
        Enter(d, 11305);
        EXPECT_EQ(Focus(), 11305);
        Cancel(d);
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Enter a value from -9.990000 to 9.990000"});
}

TEST_F(OrbitEditors, TheSpacecraftsDistanceBoundsFollowItsCentralBody)
{
    const double earthRadius = GetPlanetRadius(2);
    const struct {
        int body;   // the record's
        int unit;
        const char* typed;
        std::string message;
    } cases[] = {
        {10, 2, "0.1", ""},
        {10, 2, "80", ""},
        {10, 2, "80.5", "Enter a value from 0.100000 to 80.000000"},
        {2, 0, "7", ""},
        {2, 0, "6", "Enter a value from " + NXFormatString("%f", earthRadius / 1000) + " to " +
                        NXFormatString("%f", [] {
                            double lo = 0, hi = 0;
                            editorrules::PlanetDistanceBounds(0, GetPlanetRadius(2), GetPlanetGravity(2),
                                                              GetPlanetGravity(10), GetPlanetPeriod(2), lo, hi);
                            return hi;
                        }())},
    };
    for (const auto& c : cases) {
        UserSpacecraftRecord r = Spacecraft();
        r.m_centralBody = c.body;
        r.m_distanceUnit = c.unit;
        r.m_distance = c.unit == 2 ? 1 : 1000;
        Boxes().clear();
        Run<CUserSpacecraftDialog>(r, [&](CUserEditorDialog& d) {
            Type(d, 11200, c.typed);
            Ok(d);
            Cancel(d);
        });
        if (c.message.empty()) {
            EXPECT_TRUE(Boxes().empty()) << c.body << " " << c.typed;
            EXPECT_EQ(+r.m_centralBody, c.body) << "the Sun goes back as 10";
            EXPECT_EQ(+r.m_integrationId, 4242) << "the integration block is the list page's";
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.body << " " << c.typed;
        }
    }
}

TEST_F(OrbitEditors, TheSpacecraftsPlaneNamesItsCentralBodysEquator)
{
    UserSpacecraftRecord r = Spacecraft();
    r.m_basePlane = 1;   // the central body's equator
    EXPECT_EQ(Run<CUserSpacecraftDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(DropText(d, 285), "Earth");
        EXPECT_EQ(DropText(d, 286), "Earth equator");
        Command(d, 33202);   // Mars
        EXPECT_EQ(DropText(d, 285), "Mars");
        EXPECT_EQ(DropText(d, 286), "Mars equator");
        Command(d, 33207);   // Pluto
        d.SendMessage(UM_POPUP_MENU, 286, MAKELPARAM(100, 100));
        EXPECT_EQ(PopupItems(), (std::vector<std::string>{"Celestial equator", "*Pluto equator", "Ecliptic"}));
        Command(d, 33110);   // Ecliptic
        EXPECT_EQ(DropText(d, 286), "Ecliptic");
        Command(d, 33208);   // the Sun
        Type(d, 11200, "20000");   // thousands of km: the Sun's lower bound is 0.1 AU
        Ok(d);
    }), IDOK);
    EXPECT_EQ(+r.m_basePlane, 2);
    EXPECT_EQ(+r.m_centralBody, 10);
    // With the Sun the reduced popup still has three items.
    Run<CUserSpacecraftDialog>(r, [](CUserEditorDialog& d) {
        EXPECT_EQ(DropText(d, 285), "Sun");
        d.SendMessage(UM_POPUP_MENU, 286, MAKELPARAM(100, 100));
        EXPECT_EQ(PopupItems(), (std::vector<std::string>{"Celestial equator", "Sun equator", "*Ecliptic"}));
        Cancel(d);
    });
}

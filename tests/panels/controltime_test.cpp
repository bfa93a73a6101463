// The Control Time panel in the running program: the step shown in the unit that reads
// 0.01 to 9999, multipliers, units, body periods, runs and the recent steps.
#include "document/command.h"
#include <algorithm>
#include "ephemeris/kosmil32.h"
#include "panels/ctimeui.h"
#include "tests/panels/running_panels.h"

using namespace paneltest;

namespace {

enum { kStepField = 37962, kUnitList = 37963, kBackToStart = 37958 };

class ControlTimePanel : public RunningPanels {
protected:
    void SetUp() override
    {
        Start();
        ctime = Controller<NXVarCTimeUI>(kPanelControlTime);
        ASSERT_NE(ctime, nullptr);
        w = ctime->GetPanelWnd();
        ASSERT_NE(w, nullptr);
    }
    void SetStep(double days, int unit)
    {
        doc->SetTimeStep(days);
        doc->SetTimeUnit(int16_t(unit));
        Refresh();
    }
    std::string Shown() { return Text(w, kStepField) + " " + std::to_string(w->GetListFieldLine(kUnitList)); }
    void RunBlock()
    {
        for (int i = 0; i < 100 && IsBlockRunning(); ++i)
            StepBlock();
    }

    NXVarCTimeUI* ctime = nullptr;
    PanelWnd* w = nullptr;
};

}  // namespace

TEST_F(ControlTimePanel, MultipliersAndDivisorsKeepTheShownNumberWithinItsUnits)
{
    struct Case {
        double days;
        int unit;
        std::vector<UINT> commands;
        const char* shown;   // number and unit line
        double wantDays;
    } cases[] = {
        {1.0 / 24, 1, {37973, 37973}, "100 1", 100.0 / 24},
        {1.0 / 24, 1, {37973, 37973, 37973, 37973}, "417 2", 10000.0 / 24},
        {1.0 / 1440, 0, {37977, 37977, 37977}, "0.01 0", 0.01 / 1440},
        {1.0, 2, {37970, 37971}, "6.00 2", 6.0},
        {2000.0 * 365, 3, {37973}, "9999 3", 9999.0 * 365},   // beyond 9999 years
    };
    for (const Case& c : cases) {
        SetStep(c.days, c.unit);
        for (UINT id : c.commands)
            Command(w, id);
        EXPECT_EQ(Shown(), c.shown) << c.days;
        EXPECT_NEAR(doc->GetTimeStep(), c.wantDays, c.wantDays * 1e-12) << c.days;
    }
}

TEST_F(ControlTimePanel, ATypedStepIsReadInTheUnitChosenAfterIt)
{
    SetStep(1, 2);
    w->ScrollListField(kUnitList, 1);
    Type(w, kStepField, "10");
    Command(w, IDOK);
    EXPECT_NEAR(doc->GetTimeStep(), 10.0 / 24, 1e-15);
    Command(w, 37964);   // Units / min
    EXPECT_NEAR(doc->GetTimeStep(), 10.0 / 1440, 1e-15);
    EXPECT_EQ(doc->GetTimeUnit(), 0);
    // A step of 0 or an emptied field becomes 0.01 min before the document takes it.
    Type(w, kStepField, "0");
    Command(w, IDOK);
    EXPECT_NEAR(doc->GetTimeStep(), 0.01 / 1440, 1e-15);
    EXPECT_EQ(Shown(), "0.01 0");
}

TEST_F(ControlTimePanel, RotationTimesComeFromTheEphemerisLibrary)
{
    SetStep(1, 2);
    Command(w, 38928 + 3);   // Rotation time / Planets / Mars
    EXPECT_NEAR(doc->GetTimeStep(), std::fabs(6.28318530717958 / GetPlanetAngularVelocity(3)), 1e-12);
    Command(w, 38928 + 1);   // Venus turns backwards: the period is still positive
    EXPECT_GT(doc->GetTimeStep(), 240);
    Command(w, 37968);       // the Sun
    EXPECT_NEAR(doc->GetTimeStep(), std::fabs(6.28318530717958 / GetPlanetAngularVelocity(10)), 1e-9);
    // The orbital period of a planet chosen from the object menu.
    g_ObjectMenuTarget = ctime;
    Command(w, 38401 + 3);
    EXPECT_NEAR(doc->GetTimeStep(), GetPlanetPeriod(3), 1e-9);
}

TEST_F(ControlTimePanel, BackToStartReturnsToWhereTheRunBeganAndDisablesItself)
{
    SetUniversal(2001, 1, 1, 0, 0);
    EXPECT_FALSE(Enabled(w, kBackToStart));
    Command(w, 37957);   // run forward
    EXPECT_EQ(doc->GetTimeActivity(), 1);
    EXPECT_TRUE(Enabled(w, kBackToStart));
    SetUniversal(2001, 1, 5, 0, 0);
    Command(w, 37955);   // stop
    EXPECT_EQ(doc->GetTimeActivity(), 0);
    Command(w, kBackToStart);
    EXPECT_EQ(Universal().day, 1);
    EXPECT_FALSE(Enabled(w, kBackToStart));
    // One step forward and back.
    SetStep(1, 2);
    Command(w, 37956);
    EXPECT_EQ(Universal().day, 2);
    Command(w, 37954);
    EXPECT_EQ(Universal().day, 1);
    EXPECT_EQ(doc->GetTimeActivity(), 0);
}

TEST_F(ControlTimePanel, RecentStepsKeepTheThreeNewestAndReplayExactly)
{
    auto fill = [&] {
        SetStep(1, 2);                 // 1 day
        SetStep(1.0 / 1440, 0);        // 1 min: "1.00 day" goes into the list
        SetStep(1.0 / 24, 1);          // 1 hour: "1.00 min"
        SetStep(27.321661, 2);         // a month: "1.00 hour"
        SetStep(7, 2);                 // a week: "27.30 day"; the day falls out
    };
    fill();
    CRecentCommands* recent = ctime->GetRecentSteps();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->GetLabels(), (std::vector<std::string>{"27.30 day", "1.00 hour", "1.00 min"}));
    ASSERT_EQ(recent->GetSize(), 3);
    // Each entry replayed from a step of a week: the step comes back exactly, and the week
    // goes to the top of the list.
    struct Case {
        UINT command;
        double days;
        int unit;
    } cases[] = {{39019, 1.0 / 1440, 0}, {39018, 1.0 / 24, 1}, {39017, 27.321661, 2}};
    for (const Case& c : cases) {
        fill();
        Command(w, c.command);
        RunBlock();
        EXPECT_EQ(doc->GetTimeStep(), c.days) << c.command;
        EXPECT_EQ(doc->GetTimeUnit(), c.unit) << c.command;
        EXPECT_EQ(recent->GetLabels()[0], "7.00 day") << c.command;
    }
    // A statement stored in the earlier five-decimal form still replays.
    SetAbsoluteMode(1);
    ExecuteString(doc, "{SET TIME STEP 1.00000;SET TIME UNIT 2;}");
    RunBlock();
    EXPECT_EQ(doc->GetTimeStep(), 1.0);
}

TEST_F(ControlTimePanel, AFollowedBodyAdaptingTheStepLocksTheFieldAndScalesTheFactor)
{
    DisplaySettings& s = doc->GetDisplaySettings();
    s.m_asteroidsOn = 1;
    s.m_showSelectedAsteroid = 1;
    s.m_asteroidIntegratorStep = 1;
    s.m_asteroidPreciseOrbit = 1;
    ASSERT_TRUE(doc->IsTimeStepAdaptive());
    doc->SetTimeFactor(1.0);
    Refresh();
    EXPECT_FALSE(Enabled(w, kStepField));
    EXPECT_FALSE(Enabled(w, kUnitList));
    CMenu* menu = ctime->GetPopupMenu(778);
    ASSERT_NE(menu, nullptr);
    CMenu* step = menu->GetSubMenu(0);
    for (UINT position : {0u, 1u, 2u, 5u})
        EXPECT_TRUE(step->GetMenuState(position, MF_BYPOSITION) & MF_GRAYED) << position;
    EXPECT_FALSE(step->GetMenuState(3, MF_BYPOSITION) & MF_GRAYED);
    const double before = doc->GetTimeStep();
    Command(w, 37970);
    EXPECT_EQ(doc->GetTimeFactor(), 2.0);
    EXPECT_EQ(doc->GetTimeStep(), before);
    s.m_asteroidsOn = 0;
    Refresh();
    EXPECT_TRUE(Enabled(w, kStepField));
}

// Undo, redo, the capacity of the history, display-settings groups and recent lists.
#include "cmd_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace cmdtest;

namespace {

// The part of the viewing state the setters below change.
struct Snapshot {
    double zoom, zoomStep, timeStep, time, dirLon, dirLat, dirStep, posLon, posLat, posStep, distStep, rollStep;
    int unit, dirCoord, quantity;
};

Snapshot Take(CNX3Doc& d)
{
    return {d.GetZoomValue(),      d.GetZoomStep(),        d.GetTimeStep(),        d.m_jd + d.m_dayFraction,
            d.m_directionLon,      d.m_directionLat,       d.GetDirectionStep(),   d.m_positionValue[0],
            d.m_positionValue[1],  d.GetPositionStep(),    d.GetDistanceStep(),    d.GetRollStep(),
            d.GetTimeUnit(),       d.GetDirectionCoordSys(), d.GetControlledQuantity()};
}

void ExpectSame(const Snapshot& a, const Snapshot& b, double angleTolerance, const char* what)
{
    EXPECT_NEAR(a.zoom, b.zoom, 1e-9) << what;
    EXPECT_NEAR(a.zoomStep, b.zoomStep, 1e-11) << what;
    EXPECT_NEAR(a.timeStep, b.timeStep, 1e-10) << what;
    EXPECT_NEAR(a.time, b.time, 1e-8) << what;
    EXPECT_NEAR(std::remainder(a.dirLon - b.dirLon, 2 * M_PI), 0, angleTolerance) << what;
    EXPECT_NEAR(a.dirLat, b.dirLat, angleTolerance) << what;
    EXPECT_NEAR(a.dirStep, b.dirStep, angleTolerance) << what;
    EXPECT_NEAR(std::remainder(a.posLon - b.posLon, 2 * M_PI), 0, angleTolerance) << what;
    EXPECT_NEAR(a.posLat, b.posLat, angleTolerance) << what;
    EXPECT_NEAR(a.posStep, b.posStep, 1e-10) << what;
    EXPECT_NEAR(a.distStep, b.distStep, 1e-10) << what;
    EXPECT_NEAR(a.rollStep, b.rollStep, 1e-10) << what;
    EXPECT_EQ(a.unit, b.unit) << what;
    EXPECT_EQ(a.dirCoord, b.dirCoord) << what;
    EXPECT_EQ(a.quantity, b.quantity) << what;
}

}  // namespace

TEST(CommandHistory, UndoAllAndRedoAllOfRandomSetterCalls)
{
    CmdDoc f;
    // Keep every group (as while the macro recorder records) so that all 200 can be undone.
    f.History().m_recording = 1;
    f.doc.SetDirectionRaDec(1.0, 0.3);
    f.doc.SetDirectionCoordSys(1);
    f.doc.SetPositionValue(0.2, 0.4, 0, 0);
    f.doc.Refresh(nullptr, 0, nullptr);
    f.History().Clear();
    const Snapshot start = Take(f.doc);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    int directionStatements = 0;
    for (int i = 0; i < 200; ++i) {
        CNX3Doc& d = f.doc;
        switch (rng() % 18) {
        case 0: d.SetZoomValue(1 + 20 * u(rng)); break;
        case 1: d.SetZoomStep(1.05 + 0.4 * u(rng)); break;
        case 2: d.MoveZoomUp(); break;
        case 3: d.MoveZoomDown(); break;
        case 4: d.SetTimeStep(0.01 + 2 * u(rng)); break;
        case 5: d.SetTimeUnit(int16_t(rng() % 4)); break;
        case 6: d.SetTimeValue(2451545 + int32_t(rng() % 2000) - 1000, u(rng), 1); ++directionStatements; break;
        case 7: d.MoveTimeForward(); ++directionStatements; break;
        case 8: d.MoveTimeBackward(); ++directionStatements; break;
        case 9: d.SetDirectionRaDec(6 * u(rng), 1.4 * u(rng) - 0.7); ++directionStatements; break;
        case 10: d.SetDirectionStep(0.5 * u(rng)); ++directionStatements; break;
        // Screen-relative turns (coordinate system 2) depend on the roll, which no
        // statement records: they are left out here.
        case 11: d.SetDirectionCoordSys(int32_t(rng() % 2)); break;
        case 12: d.MoveDirectionRight(); break;
        case 13: d.MoveDirectionLeft(); break;
        case 14: d.SetPositionValue(6 * u(rng), 1.4 * u(rng) - 0.7, 0, 1); directionStatements += 2; break;
        case 15: d.SetPositionStep(0.5 * u(rng)); d.SetDistanceStep(u(rng)); break;
        case 16: d.SetControlledQuantity(int32_t(rng() % 5)); break;
        default: d.SetRollStep(u(rng)); break;
        }
        d.Refresh(nullptr, 0, nullptr);
        f.Idle();
    }
    EXPECT_EQ(g_beeps, 0);
    EXPECT_TRUE(g_boxes.empty());
    const Snapshot end = Take(f.doc);
    const int groups = f.History().GetSize();
    EXPECT_GE(groups, 200);
    const double tolerance = 5e-7 * (directionStatements + 1);
    for (int i = 0; i < groups; ++i) {
        f.History().Undo(&f.doc);
        f.Idle();
    }
    EXPECT_EQ(f.History().GetCurrent(), -1);
    ExpectSame(Take(f.doc), start, tolerance, "after undo");
    for (int i = 0; i < groups; ++i) {
        f.History().Redo(&f.doc);
        f.Idle();
    }
    ExpectSame(Take(f.doc), end, tolerance, "after redo");
}

TEST(CommandHistory, CapacityAndCanUndoCanRedo)
{
    CmdDoc f;
    CCommandHistory& h = f.History();
    for (int i = 0; i < 22; ++i) {
        f.doc.SetTimeUnit(int16_t(i % 3));
        f.doc.Refresh(nullptr, 0, nullptr);
    }
    // The 22nd group drops the first: 21 remain, the current one is the 21st.
    EXPECT_EQ(h.GetSize(), 21);
    EXPECT_EQ(h.GetCurrent(), 20);
    EXPECT_EQ(h.GetTop(), 21);
    EXPECT_STREQ(h.GetAt(0), "{SET TIME UNIT\t1;\n}\n");  // the old second group
    EXPECT_TRUE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    h.Undo(&f.doc);
    EXPECT_EQ(h.Undo(&f.doc), 1);  // refused while the block runs
    EXPECT_EQ(h.GetCurrent(), 19);
    f.Idle();
    EXPECT_TRUE(h.CanRedo());
    h.Redo(&f.doc);
    f.Idle();
    EXPECT_FALSE(h.CanRedo());
    h.Undo(&f.doc);
    f.Idle();
    f.doc.SetZoomStep(2.0);  // a new action after an undo
    EXPECT_FALSE(h.CanRedo());
    // The oldest group went: the new one follows the last group not undone, now at 19.
    EXPECT_EQ(h.GetCurrent(), 19);
    f.doc.Refresh(nullptr, 0, nullptr);
    // While the recorder records, undo and redo are offered to nobody.
    h.m_recording = 1;
    int raw = 0;
    EXPECT_FALSE(h.CanUndo(&raw));
    EXPECT_EQ(raw, 1);
    h.m_recording = 0;
    // Undo down to the first group.
    CmdDoc g;
    g.doc.SetTimeUnit(1);
    g.doc.Refresh(nullptr, 0, nullptr);
    g.History().Undo(&g.doc);
    g.Idle();
    EXPECT_EQ(g.History().GetCurrent(), -1);
    EXPECT_FALSE(g.History().CanUndo());
    EXPECT_EQ(g.doc.GetTimeUnit(), 2);
    // Reset empties the list and lets it record.
    g.History().Reset();
    EXPECT_EQ(g.History().GetSize(), 0);
    EXPECT_EQ(g.History().GetCurrent(), -1);
}

// A full list (22 groups recorded, 21 kept), some groups undone, then a new action and two
// undos: the new action goes first, then the newest group not undone, each once. Every
// group changes the zoom by a different amount, so that undoing the wrong group shows.
TEST(CommandHistory, UndoAfterANewActionOnAFullListUndoesEachGroupOnce)
{
    // Zoom after group k: 1 + k (k + 1) / 200, a change of k / 100.
    const auto zoomAfter = [](int k) { return 1 + k * (k + 1) / 200.0; };
    struct Row {
        const char* what;
        int undos;         // before the new action
        int current;       // the new group's index
        int top;
    } rows[] = {
        {"no undo: the newest group stays at the capacity", 0, 20, 21},
        {"two undos", 2, 18, 19},
        {"every group undone", 21, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CmdDoc f;
        CCommandHistory& h = f.History();
        for (int k = 0; k < 22; ++k) {
            f.doc.SetZoomValue(zoomAfter(k));
            f.doc.Refresh(nullptr, 0, nullptr);
        }
        ASSERT_EQ(h.GetSize(), 21);
        ASSERT_EQ(h.GetCurrent(), 20);
        for (int i = 0; i < r.undos; ++i) {
            h.Undo(&f.doc);
            f.Idle();
        }
        const int last = 21 - r.undos;   // the newest group not undone
        // (undoing group 1, the oldest kept, leaves the zoom of group 0)
        ASSERT_NEAR(f.doc.GetZoomValue(), zoomAfter(last), 1e-12);
        f.doc.SetZoomValue(50);
        f.doc.Refresh(nullptr, 0, nullptr);
        EXPECT_EQ(h.GetSize(), 21);
        EXPECT_EQ(h.GetCurrent(), r.current);
        EXPECT_EQ(h.GetTop(), r.top);
        EXPECT_FALSE(h.CanRedo());
        h.Undo(&f.doc);
        f.Idle();
        EXPECT_NEAR(f.doc.GetZoomValue(), zoomAfter(last), 1e-12) << "the new action undone";
        if (last > 0) {
            h.Undo(&f.doc);
            f.Idle();
            EXPECT_NEAR(f.doc.GetZoomValue(), zoomAfter(last - 1), 1e-12) << "the newest group not undone undone";
        }
        // Redo goes forwards through the same groups.
        EXPECT_TRUE(h.CanRedo());
        while (h.CanRedo()) {
            h.Redo(&f.doc);
            f.Idle();
        }
        EXPECT_NEAR(f.doc.GetZoomValue(), 50, 1e-12);
    }
}

TEST(CommandHistory, NewCommandAfterUndoDiscardsTheRedoBranchBelowFullHistory)
{
    // Three groups of twenty: the size limit plays no part.
    CmdDoc f;
    CCommandHistory& h = f.History();
    for (int unit : {1, 2, 0}) {
        f.doc.SetTimeUnit(int16_t(unit));
        f.doc.Refresh(nullptr, 0, nullptr);
    }
    ASSERT_EQ(h.GetTop(), 3);
    ASSERT_EQ(h.GetCurrent(), 2);
    const double zoomStep = f.doc.GetZoomStep();
    h.Undo(&f.doc);  // the time unit back to 2
    f.Idle();
    ASSERT_EQ(f.doc.GetTimeUnit(), 2);
    f.doc.SetZoomStep(zoomStep * 2);  // a new branch
    f.doc.Refresh(nullptr, 0, nullptr);
    EXPECT_EQ(h.GetTop(), 3);
    EXPECT_EQ(h.GetCurrent(), 2);
    EXPECT_FALSE(h.CanRedo());
    h.Undo(&f.doc);
    f.Idle();
    EXPECT_NEAR(f.doc.GetZoomStep(), zoomStep, 1e-12);
    EXPECT_EQ(h.GetCurrent(), 1);
    EXPECT_TRUE(h.CanRedo());
    h.Redo(&f.doc);  // redoes the new branch, not the discarded time unit 0
    f.Idle();
    EXPECT_NEAR(f.doc.GetZoomStep(), zoomStep * 2, 1e-12);
    EXPECT_EQ(f.doc.GetTimeUnit(), 2);
    EXPECT_EQ(h.GetCurrent(), 2);
    EXPECT_EQ(h.GetTop(), 3);
    EXPECT_FALSE(h.CanRedo());  // the discarded group is not offered
    EXPECT_TRUE(h.CanUndo());
}

TEST(CommandHistory, GroupsGrowAndRefreshAloneRecordsAnEmptyGroup)
{
    CmdDoc f;
    CCommandHistory& h = f.History();
    for (int i = 0; i < 40; ++i)
        f.doc.SetTimeStep(0.5 + i);
    const std::string g = f.CurrentGroup();
    EXPECT_GT(g.size(), 256u);
    EXPECT_EQ(std::count(g.begin(), g.end(), '\n'), 40);
    f.doc.Refresh(nullptr, 0, nullptr);
    f.doc.Refresh(nullptr, 0, nullptr);
    EXPECT_STREQ(h.GetAt(h.GetCurrent()), "{}\n");
    // A fresh document records nothing until its history is reset.
    CNX3Doc d;
    d.SetZoomValue(2);
    EXPECT_EQ(d.GetHistory()->GetSize(), 0);
}

TEST(CommandHistory, DistanceStepsReplayExactlyAndOlderStatementsStillReplay)
{
    constexpr double kAuPerKm = 1 / 149597870.66;
    struct Row {
        const char* what;
        double from, to;   // au
    };
    const Row rows[] = {
        {"10 km to 1 m", 10 * kAuPerKm, 0.001 * kAuPerKm},
        {"1 m to 1.3 m", 0.001 * kAuPerKm, 0.0013 * kAuPerKm},
        {"1 m to 12345.678 km", 0.001 * kAuPerKm, 12345.678 * kAuPerKm},
        {"1 au to 0.1 m", 1.0, 0.0001 * kAuPerKm},
        {"9999 au to 1234.5678 au", 9999.0, 1234.5678},
    };
    for (const Row& r : rows) {
        CmdDoc f;
        CCommandHistory& h = f.History();
        f.doc.SetDistanceStep(r.from);
        f.doc.Refresh(nullptr, 0, nullptr);
        f.doc.SetDistanceStep(r.to);
        // The statement holds the difference, and its text reads back to the same number.
        const std::string g = f.CurrentGroup();
        const size_t tab = g.find('\t');
        ASSERT_EQ(g.compare(0, tab, "{SET DISTANCE STEP"), 0) << r.what;
        EXPECT_EQ(std::strtod(g.c_str() + tab + 1, nullptr), r.to - r.from) << r.what;
        f.doc.Refresh(nullptr, 0, nullptr);
        // Undo and redo add the difference back: exact to the last bits of the larger step.
        const double tolerance = 4e-16 * std::max(r.from, r.to);
        h.Undo(&f.doc);
        f.Idle();
        EXPECT_NEAR(f.doc.GetDistanceStep(), r.from, tolerance) << r.what;
        h.Redo(&f.doc);
        f.Idle();
        EXPECT_NEAR(f.doc.GetDistanceStep(), r.to, tolerance) << r.what;
    }
    // A statement written with twelve decimals, as files and tours stored them, still runs.
    CmdDoc f;
    f.doc.SetDistanceStep(0.001 * kAuPerKm);
    ExecuteString(&f.doc, "SET DISTANCE STEP\t0.000000000007;");
    f.Idle();
    EXPECT_DOUBLE_EQ(f.doc.GetDistanceStep(), 0.001 * kAuPerKm + 7e-12);
}

TEST(CommandHistory, FilterGroupsUndoExactlyAcrossTheByteWrap)
{
    CmdDoc f;
    DisplaySettings before = f.doc.GetDisplaySettings();
    uint8_t* b = reinterpret_cast<uint8_t*>(&f.doc.GetDisplaySettings());
    b[5] = uint8_t(b[5] + 1);
    b[100] = 0x7F;
    b[101] = 0x80;
    const uint8_t old100 = reinterpret_cast<uint8_t*>(&before)[100];
    const uint8_t old101 = reinterpret_cast<uint8_t*>(&before)[101];
    const DisplaySettings after = f.doc.GetDisplaySettings();
    // Recorded even while recording is suspended (the filter box's working document).
    f.History().m_suspended = 1;
    f.History().AddFilterChange(before, after);
    f.History().m_suspended = 0;
    char expected[128];
    std::snprintf(expected, sizeof expected, "{FILTER\n5 1\n100 %d\n101 %d\n;\n}\n", 127 - int8_t(old100),
                  -128 - int8_t(old101));
    f.doc.Refresh(nullptr, 0, nullptr);
    EXPECT_EQ(f.CurrentGroup(), expected);
    f.History().Undo(&f.doc);
    f.Idle();
    EXPECT_EQ(std::memcmp(&f.doc.GetDisplaySettings(), &before, sizeof before), 0);
    f.History().Redo(&f.doc);
    f.Idle();
    EXPECT_EQ(std::memcmp(&f.doc.GetDisplaySettings(), &after, sizeof after), 0);
}

TEST(CommandHistory, RecentListsKeepTheNewestAndReplayAbsolute)
{
    CmdDoc f;
    CRecentCommands list(3, nullptr, 7, 5000);
    const char* texts[] = {"SET ZOOM VALUE 2.0;", "SET ZOOM VALUE 3.0;", "SET TIME STEP 0.5;", "SET ZOOM VALUE 4.0;"};
    const char* labels[] = {"zoom 2", "zoom 3", "step", "zoom 4"};
    for (int i = 0; i < 4; ++i) {
        list.UpdateMenu(labels[i]);
        list.AddCommand(texts[i]);
    }
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_STREQ(list.GetAt(0), "SET ZOOM VALUE 4.0;");
    EXPECT_STREQ(list.GetAt(2), "SET ZOOM VALUE 3.0;");
    EXPECT_EQ(list.GetLabels(), (std::vector<std::string>{"zoom 4", "step", "zoom 3"}));
    EXPECT_EQ(list.GetTag(), 7);
    // Replayed with absolute values, and the mode is restored afterwards.
    list.Execute(2, &f.doc);
    EXPECT_DOUBLE_EQ(f.doc.GetZoomValue(), 3.0);
    EXPECT_EQ(IsAbsoluteMode(), 0);
    list.Execute(1, &f.doc);
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), 0.5);
    list.Execute(9, &f.doc);  // no such entry
    // Long texts are cut to the entry size.
    list.AddCommand(std::string(400, 'x').c_str());
    EXPECT_EQ(std::strlen(list.GetAt(0)), kRecentCommandLength);
}

// A change that lets the centred object go records the release as a statement of its
// own. Undo gives the object back and redo lets it go, each once: replaying the change
// must not release it again before the recorded release runs.
TEST(CommandHistory, AReleasedCentreObjectComesBackOnUndoAndGoesOnRedo)
{
    struct Row {
        const char* what;
        int32_t directionType;
        void (*change)(CNX3Doc&);
    };
    const Row rows[] = {
        {"a new time, the view turning with the sky", DirectionType::RelativeToSky,
         [](CNX3Doc& d) { d.SetTimeValue(d.m_jd + 1, d.m_dayFraction, 1); }},
        {"a new place, the view fixed to the horizon", DirectionType::RelativeToFrame,
         [](CNX3Doc& d) { d.SetPositionValue(d.m_positionValue[0] - 1.29, d.m_positionValue[1] - 0.19, 0, 1); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CmdDoc f;
        CCommandHistory& h = f.History();
        f.doc.m_directionType = r.directionType;
        f.doc.SetCenterOn(OBJ_BODY, 4);   // Jupiter
        f.doc.Refresh(nullptr, 0, nullptr);
        ASSERT_EQ(f.doc.m_centerOn[0], OBJ_BODY);
        r.change(f.doc);
        f.doc.Refresh(nullptr, 0, nullptr);
        ASSERT_NE(f.CurrentGroup().find("SET DIRECTION CENTERON -6 -5;"), std::string::npos) << f.CurrentGroup();
        h.Undo(&f.doc);
        f.Idle();
        EXPECT_EQ(f.doc.m_centerOn[0], OBJ_BODY) << "after undo";
        EXPECT_EQ(f.doc.m_centerOn[1], 4) << "after undo";
        h.Redo(&f.doc);
        f.Idle();
        EXPECT_EQ(f.doc.m_centerOn[0], OBJ_NONE) << "after redo";
        EXPECT_EQ(f.doc.m_centerOn[1], -1) << "after redo";
    }
}

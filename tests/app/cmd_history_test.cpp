// Undo, redo, the capacity of the history, display-settings groups and recent lists.
#include "cmd_fixture.h"
#include "framework/vecmath.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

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
    // The undone group went: the new one takes its place at 20.
    EXPECT_EQ(h.GetCurrent(), 20);
    EXPECT_EQ(h.GetSize(), 21);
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
        int size;          // the groups kept, all of which redo may reach
    } rows[] = {
        {"no undo: the oldest group goes, the newest stays at the capacity", 0, 20, 21},
        {"two undos: the two undone groups go, the oldest stays", 2, 19, 20},
        {"every group undone: the new group is the only one", 21, 0, 1},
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
        EXPECT_EQ(h.GetSize(), r.size);
        EXPECT_EQ(h.GetCurrent(), r.current);
        EXPECT_EQ(h.GetTop(), r.size);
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

namespace {

// What a user's action changes in the tables below: the sky direction and the zoom.
struct ViewAngles {
    double lon, lat, zoom;
};

ViewAngles TakeAngles(CNX3Doc& d) { return {d.m_directionLon, d.m_directionLat, d.GetZoomValue()}; }

// The history as a user sees it: the groups, each with the view before and after it, and
// a cursor on the newest group not undone. A new group follows the cursor and replaces
// every group after it; a full list (21 groups) lets its oldest go.
struct HistoryModel {
    struct Group {
        ViewAngles before, after;
    };
    std::vector<Group> groups;
    int cursor = -1;
    ViewAngles view;

    void Change(const ViewAngles& after)
    {
        groups.resize(size_t(cursor + 1));
        groups.push_back({view, after});
        if (groups.size() > 21)
            groups.erase(groups.begin());
        cursor = int(groups.size()) - 1;
        view = after;
    }
    void Undo()
    {
        if (cursor >= 0)
            view = groups[size_t(cursor--)].before;
    }
    void Redo()
    {
        if (cursor + 1 < int(groups.size()))
            view = groups[size_t(++cursor)].after;
    }
    bool CanUndo() const { return cursor >= 0; }
    bool CanRedo() const { return cursor + 1 < int(groups.size()); }
};

// Runs a sequence of keys against the document and the model, comparing them after every
// step: L, R and U turn the view left, right and up, + zooms in, z undoes, y redoes; a
// number after a key repeats it.
void RunAgainstModel(CmdDoc& f, const std::string& keys)
{
    CNX3Doc& d = f.doc;
    CCommandHistory& h = f.History();
    HistoryModel model;
    model.view = TakeAngles(d);
    int step = 0;
    for (size_t i = 0; i < keys.size();) {
        const char key = keys[i++];
        if (key == ' ')
            continue;
        int count = 0;
        while (i < keys.size() && std::isdigit(static_cast<unsigned char>(keys[i])))
            count = count * 10 + (keys[i++] - '0');
        for (int n = 0; n < std::max(count, 1); ++n) {
            ++step;
            SCOPED_TRACE(testing::Message() << "step " << step << " (" << key << ")");
            // Undo and redo are asked for whether or not the Edit menu offers them: a step
            // the menu would refuse must change nothing either.
            if (key == 'z' || key == 'y') {
                const bool offered = key == 'z' ? h.CanUndo() != 0 : h.CanRedo() != 0;
                ASSERT_EQ(offered, key == 'z' ? model.CanUndo() : model.CanRedo());
                if (key == 'z') {
                    h.Undo(&d);
                    model.Undo();
                } else {
                    h.Redo(&d);
                    model.Redo();
                }
                f.Idle();
            } else {
                switch (key) {
                case 'L': d.MoveDirectionLeft(); break;
                case 'R': d.MoveDirectionRight(); break;
                case 'U': d.MoveDirectionUp(); break;
                default: d.MoveZoomUp(); break;
                }
                d.Refresh(nullptr, 0, nullptr);
                model.Change(TakeAngles(d));
            }
            const ViewAngles now = TakeAngles(d);
            ASSERT_NEAR(std::remainder(now.lon - model.view.lon, 2 * M_PI), 0, 1e-9);
            ASSERT_NEAR(now.lat, model.view.lat, 1e-9);
            ASSERT_NEAR(now.zoom, model.view.zoom, 1e-9 * model.view.zoom);
            // The macro recorder shows these as its frame index and frame count.
            ASSERT_EQ(h.GetCurrent(), model.cursor);
            ASSERT_EQ(h.GetTop(), int(model.groups.size()));
            ASSERT_EQ(h.CanUndo() != 0, model.CanUndo());
            ASSERT_EQ(h.CanRedo() != 0, model.CanRedo());
        }
    }
}

}  // namespace

// Histories of 5, 21 and 25 groups, undone, redone and followed by new changes: whether
// the list is full or not, undo restores the view before each group and redo the view
// after it, and an undone group that a new change has replaced is neither redone nor
// pushes out a group that can still be undone.
TEST(CommandHistory, UndoAndRedoFollowAPlainListWithACursorFullOrNot)
{
    struct Row {
        const char* what;
        std::string keys;
    } rows[] = {
        {"5 groups: a new change after undos, then redo", "L5 z2 + U z y3"},
        {"25 groups: a new change after undos, then redo", "L25 z2 + U z y3"},
        {"21 groups all undone, then new changes undone", "L21 z21 R3 z3"},
        {"25 groups all undone, more undos and redos than there are", "L25 z23 y23"},
        {"21 groups: undo, a new change, undo past it, redo to the end", "L21 z5 R z3 y9 z y"},
        {"5 groups all undone, new changes fill the list", "L5 z5 R25 z22 y22"},
        {"21 groups: new changes after undos, twice", "L21 z10 + R2 z4 U2 z30 y30"},
        {"undo and redo interleaved on a full list", "L23 z y z2 y R z y z y2 L3 z3 y2 + z4 y"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CmdDoc f;
        // Turns along right ascension and declination, from a direction with room to turn
        // up: each turn then changes the sky direction by the step, whatever the roll.
        f.doc.SetDirectionCoordSys(DirectionCoordSys::RaDec);
        f.doc.SetDirectionRaDec(1.0, -0.9);
        f.doc.Refresh(nullptr, 0, nullptr);
        f.History().Reset();
        RunAgainstModel(f, r.keys);
    }
    // A long random run of changes, undos and redos.
    CmdDoc f;
    f.doc.SetDirectionCoordSys(DirectionCoordSys::RaDec);
    f.doc.Refresh(nullptr, 0, nullptr);
    f.History().Reset();
    std::mt19937 rng(2141);
    std::string keys;
    for (int i = 0; i < 400; ++i)
        keys += "LR+zzyy"[rng() % 7];
    RunAgainstModel(f, keys);
}

namespace {

// The roll of the view about its axis against the document's roll reference plane.
double RollAgainstPlane(CNX3Doc& d)
{
    double plane[3][3];
    d.RollPlaneFrame(d.m_rollRefPlane, plane);
    const Matrix3 e = Matrix3Mul(Matrix3FromArray(&d.m_view.m_directionMatrix[0][0]),
                                 Matrix3Transpose(Matrix3FromArray(&plane[0][0])));
    double yaw, pitch, roll;
    Matrix3ToAngles(e, yaw, pitch, roll);
    return roll;
}

}  // namespace

// Turns that leave the view rolled by a fraction of a degree against its reference plane,
// then a step of the clock: the step keeps that roll, and its undo and redo give back the
// view of before and after it, axis and roll. Whether or not a panel has read the roll in
// whole degrees makes no difference.
TEST(CommandHistory, ATimeStepAfterTurnsIsUndoneAndRedoneToTheSameView)
{
    struct Row {
        const char* what;
        int32_t coordSys, directionType, plane;
        bool rollShown;   // a panel shows the roll: its whole degrees are read at each refresh
    } rows[] = {
        {"turns on the screen, fixed to the horizon, roll against the horizon", DirectionCoordSys::Screen,
         DirectionType::RelativeToFrame, BasePlane::Horizon, true},
        {"turns on the screen, fixed to the sky, roll against the horizon", DirectionCoordSys::Screen,
         DirectionType::RelativeToSky, BasePlane::Horizon, true},
        {"turns in right ascension, fixed to the horizon, roll against the ecliptic", DirectionCoordSys::RaDec,
         DirectionType::RelativeToFrame, BasePlane::Ecliptic, true},
        {"turns on the screen, fixed to the horizon, the roll shown nowhere", DirectionCoordSys::Screen,
         DirectionType::RelativeToFrame, BasePlane::Horizon, false},
        {"turns on the screen, fixed to the sky, roll against the galaxy, shown nowhere", DirectionCoordSys::Screen,
         DirectionType::RelativeToSky, BasePlane::Galactic, false},
    };
    using Matrix = std::vector<double>;
    const auto viewMatrix = [](CNX3Doc& d) { return Matrix(&d.m_view.m_viewMatrix[0][0], &d.m_view.m_viewMatrix[0][0] + 9); };
    const auto expectSame = [](const Matrix& a, const Matrix& b, const char* what) {
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(a[size_t(i)], b[size_t(i)], 1e-10) << what << ", element " << i;   // 0.00002"
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CmdDoc f;
        CNX3Doc& d = f.doc;
        d.m_directionType = r.directionType;
        d.SetDirectionCoordSys(r.coordSys);
        d.SetRollRefPlane(r.plane);
        d.SetDirectionRaDec(1.0, 0.3);
        d.Refresh(nullptr, 0, nullptr);
        f.History().Reset();
        const auto refresh = [&] {
            d.Refresh(nullptr, 0, nullptr);
            if (r.rollShown)
                d.UpdateRollAngle();
        };
        refresh();
        for (void (DocumentState::*turn)() :
             {&DocumentState::MoveDirectionLeft, &DocumentState::MoveDirectionUp, &DocumentState::MoveDirectionLeft}) {
            (d.*turn)();
            refresh();
        }
        const double roll = RollAgainstPlane(d);
        ASSERT_GT(std::fabs(std::remainder(roll * 180 / M_PI, 1.0)), 0.01) << "the turns left a roll of whole degrees";
        const Matrix before = viewMatrix(d);
        d.SetTimeActivity(1);
        d.MoveTimeForward();
        d.SetTimeActivity(0);
        refresh();
        EXPECT_NEAR(RollAgainstPlane(d), roll, 1e-10) << "the step turned the view about its axis";
        const Matrix after = viewMatrix(d);
        f.History().Undo(&d);
        f.Idle();
        if (r.rollShown)
            d.UpdateRollAngle();
        expectSame(viewMatrix(d), before, "after undo");
        f.History().Redo(&d);
        f.Idle();
        expectSame(viewMatrix(d), after, "after redo");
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

// The command language: words, statements, targets, modes, blocks, timed motions,
// FILTER and the error messages.
#include "app/nx3app.h"
#include "app/tourbar.h"
#include "cmd_fixture.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cmath>
#include <functional>

using namespace cmdtest;

namespace {
constexpr double kHour = 0.041666666666666664;
constexpr double kTenDeg = 0.17453292519943278;
}

TEST(CommandLexer, WordsSeparatorsAndBraces)
{
    const char* text = " \t\r\nSET\tZOOM {VALUE 1.5}; next";
    char w[kMaxWordLength + 1];
    std::vector<std::string> words;
    while (GetToken(text, w))
        words.push_back(w);
    // '{' is a word of its own, '}' sticks to its word, ';' stops the scan in place.
    EXPECT_EQ(words, (std::vector<std::string>{"SET", "ZOOM", "{", "VALUE", "1.5}"}));
    EXPECT_STREQ(text, "; next");
    // A long argument word is cut to 127 characters, and the scan goes past all of it.
    std::string longWord(300, 'x');
    longWord += " y";
    const char* t = longWord.c_str();
    ASSERT_EQ(GetToken(t, w), 1);
    EXPECT_EQ(std::strlen(w), size_t(kMaxWordLength));
    ASSERT_EQ(GetToken(t, w), 1);
    EXPECT_STREQ(w, "y");
    char blanks[] = " a\tb c ";
    RemoveBlanks(blanks);
    EXPECT_STREQ(blanks, "abc");
}

TEST(CommandLexer, KeywordsAndNumbers)
{
    KeyWordTable table;
    KeyWordTable::Init();
    EXPECT_EQ(KeyWordTable::Count(), 53);
    EXPECT_EQ(KeyWordTable::Find("ROLLANGLE"), 9);
    EXPECT_EQ(KeyWordTable::Find("FACTOR"), 55);
    EXPECT_EQ(KeyWordTable::Find("zoom"), 0);      // case matters
    EXPECT_EQ(KeyWordTable::Find("ZOO"), 0);       // no abbreviation
    EXPECT_EQ(KeyWordTable::Find("DIRECTIONDIRECTION"), 0);
    struct Case {
        const char* word;
        int kind;
        double real;
        int32_t integer;
    } cases[] = {
        {"12", ARG_INT, 0, 12},        {"-7", ARG_INT, 0, -7},   {"1.5", ARG_REAL, 1.5, 0},
        {"-2e3", ARG_REAL, -2000, 0},  {"3E-1", ARG_REAL, 0.3, 0}, {"abc", ARG_WORD, 0, 0},
        {".5", ARG_WORD, 0, 0},        {"+5", ARG_WORD, 0, 0},   {"1.0}", ARG_REAL, 1.0, 0},
    };
    for (const Case& c : cases) {
        double r;
        int32_t i;
        EXPECT_EQ(CommandTarget::ParseNumber(c.word, r, i), c.kind) << c.word;
        EXPECT_EQ(g_ArgKind, c.kind);
        EXPECT_DOUBLE_EQ(r, c.real) << c.word;
        EXPECT_EQ(i, c.integer) << c.word;
    }
    // An integer argument read as a real and the reverse convert.
    ArgumentSlots a;
    const char* t = "3 2.75 word;";
    ASSERT_EQ(CommandTarget::ParseArguments(a, t), 1);
    EXPECT_EQ(a.count, 3);
    EXPECT_DOUBLE_EQ(a.Real(0), 3.0);
    EXPECT_EQ(a.Int(1), 2);
    EXPECT_STREQ(a.Word(2), "word");
    EXPECT_DOUBLE_EQ(a.Real(2), 0.0);
}

// One statement, its mode and direction, and what it must leave in the document.
struct StatementCase {
    const char* text;
    int absolute;
    int direction;
    std::function<void(CNX3Doc&)> setup;
    std::function<double(CNX3Doc&)> read;
    double expected;
};

TEST(CommandStatements, EveryTargetInBothModes)
{
    auto none = [](CNX3Doc&) {};
    auto zoom = [](CNX3Doc& d) { return d.GetZoomValue(); };
    auto lon = [](CNX3Doc& d) { return d.m_directionLon; };
    auto lat = [](CNX3Doc& d) { return d.m_directionLat; };
    auto time = [](CNX3Doc& d) { return double(d.m_jd) + d.m_dayFraction; };
    auto helio = [](CNX3Doc& d) {
        d.SetPositionType(3);
        d.SetPositionValue(1.0, 0.1, 2.0, 0);
    };
    const double t0 = 2451545.0;
    const StatementCase cases[] = {
        {"SET ZOOM VALUE 0.5;", 0, 1, none, zoom, 1.5},
        {"SET ZOOM VALUE 0.5;", 0, -1, none, zoom, 0.5},
        {"SET ZOOM VALUE 0.5;", 1, -1, none, zoom, 0.5},
        {"SET ZOOM VALUE 0.5;", 1, 1, [](CNX3Doc& d) { d.SetZoomValue(3); }, zoom, 0.5},
        {"SET ZOOM STEP 0.1;", 0, 1, none, [](CNX3Doc& d) { return d.GetZoomStep(); }, 1.2},
        {"SET TIME STEP 0.5;", 1, 1, none, [](CNX3Doc& d) { return d.GetTimeStep(); }, 0.5},
        {"SET TIME STEP 0.5;", 0, -1, none, [](CNX3Doc& d) { return d.GetTimeStep(); }, kHour - 0.5},
        {"SET TIME UNIT 1;", 0, 1, none, [](CNX3Doc& d) { return double(d.GetTimeUnit()); }, 3},
        {"SET TIME UNIT 1;", 1, 1, none, [](CNX3Doc& d) { return double(d.GetTimeUnit()); }, 1},
        {"SET TIME FACTOR 2.5;", 0, -1, none, [](CNX3Doc& d) { return d.GetTimeFactor(); }, 2.5},
        // TIME VALUE is relative in every mode.
        {"SET TIME VALUE\t10 0.25;", 1, 1, none, time, t0 + 10.25},
        {"SET TIME VALUE\t10 0.25;", 0, -1, none, time, t0 - 10.25},
        {"SET DIRECTION VALUE 0.1 0.2;", 0, 1, none, lat, 0.2},
        {"SET DIRECTION VALUE 0.1 0.2;", 1, 1, none, lon, 0.1},
        {"SET DIRECTION RA_DEC\t1.0 0.5;", 1, 1, none, lon, 1.0},
        {"SET DIRECTION RA_DEC\t1.0 0.5;", 0, 1, [](CNX3Doc& d) { d.SetDirectionRaDec(2, 0.1); }, lat, 0.6},
        {"SET DIRECTION COORDSYS\t1;", 1, 1, none, [](CNX3Doc& d) { return double(d.GetDirectionCoordSys()); }, 1},
        {"SET DIRECTION COORDSYS\t-1;", 0, 1, none, [](CNX3Doc& d) { return double(d.GetDirectionCoordSys()); }, 1},
        {"SET DIRECTION STEP 0.1;", 0, 1, none, [](CNX3Doc& d) { return d.GetDirectionStep(); }, kTenDeg + 0.1},
        {"SET DIRECTION TYPE 1;", 0, -1, none, [](CNX3Doc& d) { return double(d.GetDirectionType()); }, 0},
        {"SET DIRECTION ACTIVITY 3;", 1, 1, none, [](CNX3Doc& d) { return double(d.GetControlledQuantity()); }, 3},
        {"SET DIRECTION CENTERON 6 9;", 0, 1, none, [](CNX3Doc& d) { return d.m_centerOn[0] * 100.0 + d.m_centerOn[1]; }, 608},
        {"SET DIRECTION CENTERON 6 3;", 1, 1, none, [](CNX3Doc& d) { return d.m_centerOn[0] * 100.0 + d.m_centerOn[1]; }, 603},
        {"SET DIRECTION AZM_ALT 1.0 0.3;", 1, 1, none, [](CNX3Doc& d) { double a, h; d.GetDirectionAzmAlt(a, h); return a; }, 1.0},
        {"SET POSITION VALUE 0.5 0.2 0.0;", 1, 1, none, [](CNX3Doc& d) { return d.m_positionValue[0]; }, 0.5},
        {"SET POSITION VALUE 0.5 0.2 0.0;", 0, 1, [](CNX3Doc& d) { d.SetPositionValue(1, 0.1, 0, 0); }, [](CNX3Doc& d) { return d.m_positionValue[1]; }, 0.3},
        {"SET POSITION STEP 0.2;", 1, 1, none, [](CNX3Doc& d) { return d.GetPositionStep(); }, 0.2},
        {"SET POSITION COORDSYS 1;", 0, 1, none, [](CNX3Doc& d) { return double(d.GetPositionCoordSys()); }, 5},
        {"SET POSITION TYPE 2;", 1, 1, none, [](CNX3Doc& d) { return double(d.GetPositionCoordSys()); }, 5},
        {"SET POSITION OWNER 0 1;", 0, 1, none, [](CNX3Doc& d) { return d.m_positionOwner[0] * 100.0 + d.m_positionOwner[1]; }, 603},
        // DISTANCE is relative in every mode.
        {"SET DISTANCE VALUE 0.5;", 1, 1, helio, [](CNX3Doc& d) { return d.m_positionValue[2]; }, 2.5},
        {"SET DISTANCE VALUE 0.5;", 1, -1, helio, [](CNX3Doc& d) { return d.m_positionValue[2]; }, 1.5},
        {"SET DISTANCE STEP 0.5;", 1, 1, none, [](CNX3Doc& d) { return d.GetDistanceStep(); }, 0.5 + 6.684587124055794e-08},
        // ROLLANGLE is relative in every mode.
        {"SET ROLLANGLE VALUE 10;", 1, 1, none, [](CNX3Doc& d) { return double(d.UpdateRollAngle()); }, 10},
        {"SET ROLLANGLE LOCK 1;", 1, 1, none, [](CNX3Doc& d) { return double(d.GetRollLock()); }, 1},
        {"SET ROLLANGLE REFPLANE 2;", 1, 1, none, [](CNX3Doc& d) { return double(d.GetRollRefPlane()); }, 3},
        {"SET ROLLANGLE REFPLANE 9;", 0, 1, none, [](CNX3Doc& d) { return double(d.GetRollRefPlane()); }, 5},
        {"SET ROLLANGLE STEP 0.1;", 1, -1, none, [](CNX3Doc& d) { return d.GetRollStep(); }, kTenDeg - 0.1},
        // MOVE makes one step with the document's stepper; undoing runs it backwards.
        {"MOVE ZOOM UP;", 0, 1, none, zoom, 1.1},
        {"MOVE ZOOM UP;", 0, -1, none, zoom, 1 / 1.1},
        {"MOVE ZOOM DOWN;", 0, 1, none, zoom, 1 / 1.1},
        {"MOVE TIME FORWARD;", 0, 1, none, time, t0 + kHour},
        {"MOVE TIME BACKWARD;", 0, 1, none, time, t0 - kHour},
        {"MOVE TIME BACKWARD;", 0, -1, none, time, t0 + kHour},
        {"MOVE DIRECTION LEFT;", 0, 1, [](CNX3Doc& d) { d.SetDirectionCoordSys(1); d.SetDirectionRaDec(1, 0); }, lon, 1 + kTenDeg},
        {"MOVE DIRECTION UP;", 0, 1, [](CNX3Doc& d) { d.SetDirectionCoordSys(1); d.SetDirectionRaDec(1, 0); }, lat, kTenDeg},
        {"MOVE DIRECTION UP;", 0, -1, [](CNX3Doc& d) { d.SetDirectionCoordSys(1); d.SetDirectionRaDec(1, 0); }, lat, -kTenDeg},
        {"MOVE POSITION UP;", 0, 1, [](CNX3Doc& d) { d.SetPositionCoordSys(3); d.SetPositionValue(1, 0, 0, 0); }, [](CNX3Doc& d) { return d.m_positionValue[1]; }, kTenDeg},
        {"MOVE DISTANCE UP;", 0, 1, helio, [](CNX3Doc& d) { return d.m_positionValue[2]; }, 2 + 6.684587124055794e-08},
        {"MOVE ROLLANGLE RIGHT;", 0, 1, none, [](CNX3Doc& d) { return double(d.m_rollAngleDeg); }, 10},
        {"MOVE ROLLANGLE RIGHT;", 0, -1, none, [](CNX3Doc& d) { return double(d.m_rollAngleDeg); }, -10},
        // Unknown sub-keywords and verbs in target position do nothing.
        {"SET ZOOM VALUES 7.0;", 1, 1, none, zoom, 1.0},
        {"SET MOVE 7.0;", 1, 1, none, zoom, 1.0},
        {"MOVE TIME UP;", 0, 1, none, time, t0},
        {"SET TIME FORMAT 1;", 0, 1, none, time, t0},
    };
    for (const StatementCase& c : cases) {
        CmdDoc f;
        c.setup(f.doc);
        SetAbsoluteMode(c.absolute);
        SetReplayDirection(c.direction);
        ExecuteString(&f.doc, c.text);
        f.Idle();
        EXPECT_NEAR(c.read(f.doc), c.expected, 1e-9) << c.text << " absolute " << c.absolute << " direction " << c.direction;
        EXPECT_EQ(IsAbsoluteMode(), 0) << c.text;  // a single statement restores the mode
        EXPECT_TRUE(g_boxes.empty()) << c.text;
    }
}

TEST(CommandStatements, MotionStepsComeBackAfterUndo)
{
    CmdDoc f;
    SetReplayDirection(-1);
    ExecuteString(&f.doc, "PLAY ZOOM UP 3;");
    EXPECT_NEAR(f.doc.GetZoomStep(), 1 / 1.1, 1e-15);  // the reciprocal while the motion runs
    f.Idle();
    EXPECT_NEAR(f.doc.GetZoomValue(), std::pow(1.1, -3), 1e-12);
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 1.1);
    ExecuteString(&f.doc, "PLAY TIME FORWARD 2;");
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), -kHour);
    f.Idle();
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), kHour);
    EXPECT_NEAR(f.doc.m_jd + f.doc.m_dayFraction, 2451545.0 - 2 * kHour, 1e-9);
}

TEST(CommandStatements, PanelDialogAndLoadTargets)
{
    CmdDoc f;
    PanelLayoutState l;
    f.pm->GetLayoutState(l);
    l.m_alignment = 3;
    l.m_sectionMask = 4 | 8 | 16 | 256;
    f.pm->SetLayoutState(l);
    ExecuteString(&f.doc, "SET PANEL TIME OFF;");
    ExecuteString(&f.doc, "SET PANEL AIM ON;");
    ExecuteString(&f.doc, "SET PANEL DIRECTION MAX;");
    ExecuteString(&f.doc, "SET PANEL ACTIVITY MIN;");
    ExecuteString(&f.doc, "SET PANEL TIME 100 200;");
    ExecuteString(&f.doc, "SET PANEL SET 5 6;");
    f.pm->GetLayoutState(l);
    EXPECT_EQ(l.m_sectionMask, 8 | 16 | 128 | 256);
    EXPECT_EQ(l.m_largePanels[0], 1);
    EXPECT_EQ(l.m_largePanels[2], 0);
    EXPECT_EQ(l.m_columnPos[1][0], 100);
    EXPECT_EQ(l.m_columnPos[1][1], 200);
    EXPECT_EQ(l.m_columnPos[0][0], 5);
    l.m_alignment = 1;  // a single column: its own place, the first column's kept
    f.pm->SetLayoutState(l);
    ExecuteString(&f.doc, "SET PANEL TIME 7 8;");
    f.pm->GetLayoutState(l);
    EXPECT_EQ(l.m_columnPos[2][0], 7);
    EXPECT_EQ(l.m_columnPos[2][1], 8);
    EXPECT_EQ(l.m_columnPos[0][0], 5);

    ExecuteString(&f.doc, "LOAD DIALOG INFO 6 3;");
    ExecuteString(&f.doc, "LOAD DIALOG REPORT 2 77;");
    ExecuteString(&f.doc, "LOAD DIALOG EPHEMER 4 1;");
    ExecuteString(&f.doc, "LOAD DIALOG DICTIONARY Andromeda Galaxy;");
    ExecuteString(&f.doc, "LOAD DIALOG PHOTOGAL m31.htm;");
    // Names that leave the data roots or exceed the name buffers are refused.
    ExecuteString(&f.doc, "LOAD DIALOG PHOTOGAL ../../etc/passwd;");
    ExecuteString(&f.doc, ("LOAD DIALOG DICTIONARY " + std::string(300, 'a') + ";").c_str());
    // LOAD PICT takes the place even when the picture does not open (the tour bar's
    // tests load real pictures).
    ExecuteString(&f.doc, "LOAD PICT MEDIA:Tours:a.pic 10 20;");
    EXPECT_EQ(g_PictPlaced, 1);
    EXPECT_EQ(g_PictX, 10);
    EXPECT_EQ(g_PictY, 20);
    ExecuteString(&f.doc, "LOAD PICT MEDIA:Tours:b.pic;");
    EXPECT_EQ(g_PictPlaced, 0);
    const auto& log = g_CommandServiceLog;
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "ObjectInfo(6,3)");
    EXPECT_EQ(log[1], "ObjectCommand(32919,2,77)");
    EXPECT_EQ(log[2], "ObjectCommand(32918,4,1)");
    // Names resolve without regard to case, to the folder's own spelling where it exists.
    auto lower = [](std::string t) {
        for (char& c : t)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    EXPECT_NE(lower(log[3]).find("astdict/a/andromedagalaxy)"), std::string::npos) << log[3];
    EXPECT_NE(lower(log[4]).find("photogal/m31.htm)"), std::string::npos) << log[4];

    // LOAD SETTINGS does nothing while undoing.
    const CString before = f.doc.GetPathName();
    SetReplayDirection(-1);
    ExecuteString(&f.doc, "LOAD SETTINGS MEDIA:nothing.nx3;");
    EXPECT_EQ(f.doc.GetPathName(), before);
    // A file that does not open leaves the document's name as it was.
    SetReplayDirection(1);
    ExecuteString(&f.doc, "LOAD SETTINGS MEDIA:nothing.nx3;");
    EXPECT_EQ(f.doc.GetPathName(), before);
}

TEST(CommandStatements, CommentarySoundIsAwaitedOnIdlePassesWithATimeout)
{
    CmdDoc f;
    ASSERT_NE(g_CommentaryWave, nullptr);
    ExecuteString(&f.doc, "{LOAD WAVE MEDIA:Tours:one.wav;\nLOAD WAVE MEDIA:Tours:two.wav;\nSET ZOOM STEP 1.0;\n}");
    EXPECT_EQ(StepBlock(), 1);
    EXPECT_TRUE(g_CommentaryWave->IsPlaying());
    EXPECT_EQ(StepBlock(), 1);  // the second sound waits: a motion without steps
    EXPECT_TRUE(IsMotionActive());
    g_now += 5000;
    EXPECT_EQ(TickMotion(), 1);  // still playing: the next statement waits too
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 1.1);
    g_CommentaryWave->m_playing = 0;  // the first sound ends
    EXPECT_EQ(TickMotion(), 1);
    EXPECT_FALSE(IsMotionActive());
    EXPECT_NE(g_CommentaryWave->m_path.find("two.wav"), std::string::npos);
    f.Idle();
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 2.1);

    // A sound that never ends is given up after the timeout.
    ASSERT_TRUE(g_CommentaryWave->IsPlaying());
    ExecuteString(&f.doc, "LOAD WAVE MEDIA:Tours:three.wav;");
    const int passes = f.Idle(1000);
    EXPECT_GE(passes, g_SoundWaitTimeoutMs / 1000 - 1);
    EXPECT_NE(g_CommentaryWave->m_path.find("three.wav"), std::string::npos);
    // With the commentary switched off nothing is loaded.
    g_CommentaryOff = 1;
    g_CommentaryWave->m_playing = 0;
    ExecuteString(&f.doc, "LOAD WAVE MEDIA:Tours:four.wav;");
    g_CommentaryOff = 0;
    EXPECT_EQ(g_CommentaryWave->m_path.find("four.wav"), std::string::npos);
}

TEST(CommandErrors, EachMessagePath)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"set zoom value 0.5;", "Can't find KeyWord ID in ParseString\n"},
        {"ZOOM VALUE 0.5;", "Can't find KeyWord ID in ParseString\n"},   // a target is no verb
        {"VALUE 0.5;", nullptr},                                           // a keyword without handler
        {"SET BOGUS 1;", "Can't find KeyWord ID\n"},
        {"LOAD BOGUS;", "Can't find KeyWord ID in Loads\n"},
        {"MOVE BOGUS;", "Can't find KeyWord ID in PlayS\n"},
        {"PLAY BOGUS 3;", "Can't find KeyWord ID in PlayS\n"},
        {"SET ZOOM VALUE 1 2 3 4;", "Too many argumenrts"},
        {"MOVE TIME FORWARD 1 2 3 4;", "Too many argumenrts"},
        {"SET ZOOM BOGUS 1.5;", nullptr},
    };
    for (const Case& c : cases) {
        CmdDoc f;
        ExecuteString(&f.doc, c.text);
        f.Idle();
        EXPECT_DOUBLE_EQ(f.doc.GetZoomValue(), 1.0) << c.text;
        EXPECT_NEAR(f.doc.m_jd + f.doc.m_dayFraction, 2451545.0, 1e-12) << c.text;
        if (c.message) {
            ASSERT_EQ(g_boxes.size(), 1u) << c.text;
            EXPECT_EQ(g_boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(g_boxes.empty()) << c.text;
        }
    }
}

// A frame (a block) stops at its first error: one message, and neither its later
// statements nor the steps of its motion report again. Numbers a statement cannot take
// (not finite, whole numbers beyond 32 bits) are refused where the statement reads them.
TEST(CommandErrors, AFrameStopsAtItsFirstError)
{
    auto none = [](CNX3Doc&) {};
    // The clock an hour before the end of the calendar (31 December 9999, 12 h UT).
    auto nearEnd = [](CNX3Doc& d) { d.SetTimeValue(5373483, 0.95, 0); };
    // A heliocentric place at its greatest distance.
    auto farOut = [](CNX3Doc& d) {
        d.SetPositionType(3);
        d.SetPositionValue(1.0, 0.1, 1e12, 0);
        d.SetDistanceStep(1.0);
    };
    struct Case {
        std::string statements;          // the frame's statements before "SET TIME UNIT 1;"
        std::function<void(CNX3Doc&)> setup;
        const char* message;             // the start of the one message, or null for none
        bool goesOn;                     // the frame's last statement runs
    };
    std::string unknown;
    for (int i = 0; i < 5000; ++i)
        unknown += "BOGUS;\n";
    const Case cases[] = {
        // The frame a user reported: endless messages, now one.
        {"SET TIME VALUE 1e308 1e308;\nSET ZOOM VALUE 1e308;\nSET DIRECTION VALUE nan inf;\n"
         "PLAY TIME FORWARD 2147483647;\nSET TIME DELAY 2147483647;\n",
         none, "Invalid number in command:\nSET TIME VALUE 1e308 1e308", false},
        {unknown, none, "Can't find KeyWord ID in ParseString\n", false},
        {"SET TIME VALUE 0 1e308;\n", none, "Julian date occured out of limit", false},
        {"PLAY TIME FORWARD 2147483647;\n", nearEnd, "Julian date occured out of limit", false},
        {"PLAY TIME BACKWARD 5;\n", [](CNX3Doc& d) { d.SetTimeValue(0, 0.6, 0); }, "Julian date occured out of limit", false},
        {"PLAY DISTANCE UP 1000;\n", farOut, "Distance occured more than max possible value", false},
        {"SET DISTANCE VALUE 1e300;\n", farOut, "Distance occured more than max possible value", false},
        {"SET TIME DELAY 2147483647;\n", none, "Invalid number in command:\nSET TIME DELAY 2147483647", false},
        {"SET DIRECTION VALUE nan inf;\n", none, "Invalid number in command:\nSET DIRECTION VALUE nan inf", false},
        {"SET ZOOM VALUE 1e999;\n", none, "Invalid number in command:", false},
        {"SET ZOOM STEP 99999999999;\n", none, "Invalid number in command:", false},
        {"SET TIME STEP 1e308;\nSET TIME STEP 1e308;\n", none, "Invalid number in command:\nSET TIME STEP 1e308", false},
        {"PLAY TIME FORWARD 1e10;\n", none, "Invalid number in command:", false},
        {"SET POSITION OWNER 1e10 2;\n", none, "Invalid number in command:", false},
        {"LOAD DIALOG INFO 5 -inf;\n", none, "Invalid number in command:", false},
        {"BOGUS;\n", none, "Can't find KeyWord ID in ParseString\n", false},
        {"SET ZOOM VALUE 1 2 3 4;\n", none, "Too many argumenrts", false},
        // Out of range for the view, not for a number: the zoom stops at its end with a
        // beep, and the frame goes on.
        {"SET ZOOM VALUE 1e308;\n", none, nullptr, true},
        // The lowest count: two steps, as for any count below one.
        {"PLAY ZOOM UP -2147483648;\n", none, nullptr, true},
        {"PLAY ZOOM UP 0;\n", none, nullptr, true},
    };
    for (const Case& c : cases) {
        CmdDoc f;
        c.setup(f.doc);
        g_boxes.clear();
        const double zoom = f.doc.GetZoomValue();
        const std::string frame = "{" + c.statements + "SET TIME UNIT 1;\n}";
        g_FastForwardSticky = 0;   // as in a tour frame: every step is drawn
        ExecuteString(&f.doc, frame.c_str());
        // The program answers: the frame is over after a few idle passes.
        const int passes = f.Idle(10, 20000);
        g_FastForwardSticky = 1;
        const std::string name = c.statements.substr(0, 40);
        EXPECT_LT(passes, 10000) << name;
        EXPECT_FALSE(IsBlockRunning()) << name;
        EXPECT_FALSE(IsMotionActive()) << name;
        if (c.message) {
            EXPECT_EQ(g_boxes.size(), 1u) << name;
            if (!g_boxes.empty()) {
                EXPECT_EQ(g_boxes[0].text.rfind(c.message, 0), 0u) << name << ": " << g_boxes[0].text;
            }
        } else {
            EXPECT_TRUE(g_boxes.empty()) << name << ": " << (g_boxes.empty() ? "" : g_boxes[0].text);
        }
        EXPECT_EQ(f.doc.GetTimeUnit(), c.goesOn ? 3 : 2) << name;
        // Every value stays one the view can show.
        EXPECT_TRUE(std::isfinite(f.doc.m_directionLon) && std::isfinite(f.doc.m_directionLat)) << name;
        EXPECT_TRUE(std::isfinite(f.doc.m_dayFraction)) << name;
        EXPECT_TRUE(std::isfinite(f.doc.GetTimeStep())) << name;
        if (c.statements.find("ZOOM UP") != std::string::npos) {
            EXPECT_NEAR(f.doc.GetZoomValue(), zoom * 1.1 * 1.1, 1e-9) << name;
        }
        EXPECT_EQ(IsAbsoluteMode(), 0) << name;
    }
}

// A stopped motion ends with its end work: a step reversed while undoing comes back.
TEST(CommandErrors, AMotionStoppedByAnErrorGivesItsStepBack)
{
    CmdDoc f;
    f.doc.SetTimeValue(0, 0.6, 0);
    const double step = f.doc.GetTimeStep();
    SetReplayDirection(-1);
    // Undoing a forward motion runs it backwards, into the start of the calendar.
    ExecuteString(&f.doc, "{PLAY TIME FORWARD 100;\nSET TIME UNIT 1;\n}");
    f.Idle(10, 20000);
    SetReplayDirection(1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_FALSE(IsMotionActive());
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), step);
    EXPECT_EQ(f.doc.GetTimeUnit(), 2);
}

TEST(CommandBlocks, OneStatementPerIdlePassAndOneRefreshAtTheEnd)
{
    CmdDoc f;
    const int refreshes = f.pm->m_updates;
    ExecuteString(&f.doc, "{MOVE TIME FORWARD;\nSET ZOOM STEP 1.2;\n}\n");
    EXPECT_TRUE(IsBlockRunning());
    EXPECT_DOUBLE_EQ(f.doc.m_dayFraction, 0.0);  // nothing runs at once
    EXPECT_EQ(StepBlock(), 1);
    EXPECT_NEAR(f.doc.m_dayFraction, kHour, 1e-12);
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 1.1);
    EXPECT_EQ(f.pm->m_updates, refreshes + 1);  // the motion's first step refreshes
    EXPECT_EQ(TickMotion(), 0);                 // the MOVE closes on the next pass
    EXPECT_EQ(StepBlock(), 1);
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 2.3);
    EXPECT_EQ(StepBlock(), 0);
    EXPECT_FALSE(IsBlockRunning());
    EXPECT_EQ(f.pm->m_updates, refreshes + 2);
    // Nothing that a block runs is recorded, not even the refresh's "}".
    EXPECT_EQ(f.History().GetSize(), 0);
}

TEST(CommandBlocks, EmptyBlocksSecondStatementsAndNesting)
{
    CmdDoc f;
    SetAbsoluteMode(1);
    ExecuteString(&f.doc, "{}");
    EXPECT_EQ(StepBlock(), 0);
    EXPECT_FALSE(IsBlockRunning());
    EXPECT_EQ(IsAbsoluteMode(), 0);  // the end of a block restores the mode
    ExecuteString(&f.doc, "");
    EXPECT_TRUE(IsBlockRunning());   // no word at all: an empty block
    f.Idle();

    // Without braces only the first statement runs.
    ExecuteString(&f.doc, "SET ZOOM STEP 1.0; SET TIME STEP 1.0;");
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 2.1);
    EXPECT_DOUBLE_EQ(f.doc.GetTimeStep(), kHour);

    // A "{" inside a block is reported (and the block stops there).
    ExecuteString(&f.doc, "{SET TIME UNIT 1;\n{SET TIME UNIT 1;\n}");
    f.Idle();
    EXPECT_EQ(f.doc.GetTimeUnit(), 3);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Can't find KeyWord ID in ParseString\n");
}

TEST(CommandBlocks, ASingleStatementLeavesTheRunningBlockIntact)
{
    CmdDoc f;
    ExecuteString(&f.doc, "{SET ZOOM STEP 0.5;\nSET ZOOM STEP 0.5;\n}");
    EXPECT_EQ(StepBlock(), 1);
    ExecuteString(&f.doc, "SET TIME UNIT 1;");
    EXPECT_EQ(f.doc.GetTimeUnit(), 3);
    f.Idle();
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 2.1);
}

TEST(CommandBlocks, ReverseBlock)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SET A 1;MOVE B;SET C;}", "SET C;MOVE B;SET A 1;}"},
        {"\nSET A 1;\nMOVE B;\n}\ntrailing", "\nMOVE B;\nSET A 1;}"},
        {"no statement}", "no statement}"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        ReverseBlock(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
    // Undoing inside a tour runs a block backwards.
    CmdDoc f;
    f.doc.SetZoomValue(2.0);
    g_TourRunning = 1;
    SetReplayDirection(-1);
    ExecuteString(&f.doc, "{SET ZOOM VALUE 0.5;\nMOVE ZOOM UP;\n}");
    f.Idle();
    g_TourRunning = 0;
    // Backwards: the zoom step first (by 1 / 1.1), then the value.
    EXPECT_NEAR(f.doc.GetZoomValue(), 2.0 / 1.1 - 0.5, 1e-12);
    // Outside a tour the same group runs in its recorded order.
    f.doc.SetZoomValue(2.0);
    ExecuteString(&f.doc, "{SET ZOOM VALUE 0.5;\nMOVE ZOOM UP;\n}");
    f.Idle();
    EXPECT_NEAR(f.doc.GetZoomValue(), (2.0 - 0.5) / 1.1, 1e-12);
}

TEST(CommandMotion, PlayWithAndWithoutFastForward)
{
    // Outside a tour frame a PLAY draws its first and last steps only.
    {
        CmdDoc f;
        const int refreshes = f.pm->m_updates;
        ExecuteString(&f.doc, "PLAY TIME FORWARD 5;");
        EXPECT_NEAR(f.doc.m_dayFraction, kHour, 1e-12);
        EXPECT_EQ(TickMotion(), 1);  // the period has not passed: no step
        EXPECT_NEAR(f.doc.m_dayFraction, kHour, 1e-12);
        f.Idle(10);
        EXPECT_NEAR(f.doc.m_dayFraction, 5 * kHour, 1e-12);
        EXPECT_EQ(f.pm->m_updates, refreshes + 2);
        EXPECT_EQ(g_FastForward, 1);
    }
    // In a tour frame every step is drawn, at most one every period.
    {
        CmdDoc f;
        g_FastForwardSticky = 0;
        const int refreshes = f.pm->m_updates;
        const uint32_t start = g_now;
        ExecuteString(&f.doc, "SET TIME PERIOD 50;");
        ExecuteString(&f.doc, "PLAY TIME FORWARD 10;");
        f.Idle(5);
        EXPECT_GE(g_now - start, 450u);
        EXPECT_NEAR(f.doc.m_dayFraction, 10 * kHour, 1e-12);
        EXPECT_EQ(f.pm->m_updates, refreshes + 10);
        g_FastForwardSticky = 1;
        g_MotionPeriod = 10;
    }
}

TEST(CommandMotion, Delays)
{
    CmdDoc f;
    // While undoing a delay does not wait.
    SetReplayDirection(-1);
    ExecuteString(&f.doc, "SET TIME DELAY 2;");
    EXPECT_FALSE(IsMotionActive());
    SetReplayDirection(1);
    // A block waits for its delay before the next statement.
    ExecuteString(&f.doc, "{SET TIME DELAY 2;\nSET ZOOM STEP 1.0;\n}");
    EXPECT_EQ(StepBlock(), 1);
    EXPECT_TRUE(IsMotionActive());
    for (int i = 0; i < 195; ++i) {
        g_now += 10;
        if (!TickMotion())
            StepBlock();
    }
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 1.1);
    f.Idle();
    EXPECT_DOUBLE_EQ(f.doc.GetZoomStep(), 2.1);
    // A long delay keeps its whole length (a 16-bit count used to wrap negative) and ends
    // when it is over: with the clock a second on at each pass, on the first pass past
    // its 400 seconds.
    const uint32_t t = g_now;
    ExecuteString(&f.doc, "SET TIME DELAY 400;");
    EXPECT_TRUE(IsMotionActive());
    f.Idle(1000);
    EXPECT_FALSE(IsMotionActive());
    EXPECT_GE(g_now - t, 400000u);
    EXPECT_LE(g_now - t, 401000u);
}

TEST(CommandFilter, DeltasWrapAndStrayLinesAreIgnored)
{
    CmdDoc f;
    uint8_t* b = reinterpret_cast<uint8_t*>(&f.doc.GetDisplaySettings());
    b[12] = 7;
    b[20] = 100;
    b[3] = 5;
    const uint8_t last = b[903];
    ExecuteString(&f.doc, "{FILTER\n12 1\n12 -1\n20 200\n-1 5\n904 5\n100000 1\nnot a line\n903 1\n;\n}\n");
    f.Idle();
    EXPECT_EQ(b[12], 7);
    EXPECT_EQ(b[20], 44);
    EXPECT_EQ(b[903], uint8_t(last + 1));
    SetReplayDirection(-1);
    ExecuteString(&f.doc, "{FILTER\n20 200\n903 1\n;\n}\n");
    f.Idle();
    EXPECT_EQ(b[20], 100);
    EXPECT_EQ(b[903], last);
    EXPECT_EQ(b[3], 5);
}

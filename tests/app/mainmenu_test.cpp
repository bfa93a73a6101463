// The main menu in the running program: every command of the frame's table has its
// handler and its menu item (or key), the display categories switch as one undo group
// each, the update handlers grey and check the items as the document says, and the
// commands that open other subsystems' dialogs reach the frame's services (recorded here)
// with the object and record they open with.
#include "document/frameservices.h"
#include "document/history.h"
#include "app/mainfrm.h"
#include "tests/support/mainframe_probe.h"
#include "tests/support/run_blocks.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "framework/displaysettings.h"
#include "framework/objectnames.h"
#include "panels/panelmanager.h"
#include "panels/aimui.h"
#include "panels/panelui.h"
#include "framework/codes.h"
#include "media/players/movieplayer.h"
#include "media/players/presentation.h"
#include "platform/doc_filedialog.h"
#include "platform/doc_menu.h"
#include "platform/gui_internal.h"
#include "sky/sky.h"
#include "sky/stars.h"
#include "tests/support/gui_testing.h"
#include "tests/support/service_logs.h"
#include "view_fixture.h"
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& g_boxes = viewtest::RecordedBoxes();
using viewtest::RecordBox;

class MainMenu : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        DocumentState d;
        d.InitNewDocument();
        MakeFolders("nx_mainmenu_", d);
        NXSetMessageBoxTestHook(RecordBox);
        g_boxes.clear();
        g_FrameServiceLog.clear();
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
        g_boxes.clear();  // the start-up's own reports
    }
    void TearDown() override
    {
        CloseProgram();
        RemoveFolders();
    }
    HMENU Menu() const { return NXGetFrameMenu(frame->m_hWnd); }
    // Opens every menu of the bar as the user would (marks and update handlers).
    void OpenMenus() { NXUpdateFrameMenu(frame->m_hWnd, -1); }
    UINT State(UINT id) const { return GetMenuState(Menu(), id, MF_BYCOMMAND); }
    bool Greyed(UINT id) const { return (State(id) & MF_GRAYED) != 0; }
    bool Checked(UINT id) const { return (State(id) & MF_CHECKED) != 0; }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id); }
    void RunBlocks() { viewtest::RunBlocksAndMotion(10000); }
    CCommandHistory& History() { return *doc->GetHistory(); }
};

struct CommandRow {
    UINT id;
    bool inMenu;  // false: a key or a message only
};
// The frame's command table.
const CommandRow kCommands[] = {
    {32773, true},  {32943, true},  {57643, true},  {57644, true},  {32819, true},  {33020, true},
    {33021, true},  {32869, true},  {32870, true},  {32871, true},  {32872, true},  {32873, true},
    {32875, true},  {32876, true},  {32877, true},  {32878, true},  {37978, true},  {33025, true},
    {1129, true},   {1130, false},  {32780, true},  {32884, true},  {32785, true},  {32786, true},
    {32903, true},  {32913, true},  {33170, true},  {32914, true},  {33174, true},  {32980, true},
    {32981, true},  {32982, true},  {32983, true},  {32984, true},  {32985, true},  {32986, true},
    {32987, true},  {32988, true},  {32989, true},  {32944, true},  {32796, true},  {32791, true},
    {32792, true},  {32917, true},  {1128, false},  {32918, true},  {32919, true},  {32798, true},
    {32799, true},  {32772, true},  {32285, false}, {32998, true},  {32833, true},  {32931, true},
    {57664, true},  {33195, false}, {2000, false},  {2049, false},  {2138, false},  {2145, false},
    {1003, false},  {32834, false},
};

}  // namespace

TEST_F(MainMenu, EveryCommandOfTheTableHasItsHandlerAndItsMenuItemOrKey)
{
    ASSERT_NE(Menu(), nullptr);
    for (const CommandRow& row : kCommands) {
        AFX_CMDHANDLERINFO info{nullptr};
        EXPECT_TRUE(frame->OnCmdMsg(row.id, CN_COMMAND, nullptr, &info)) << row.id;
        if (row.inMenu) {
            EXPECT_NE(State(row.id), UINT(-1)) << row.id;
        }
    }
    // The menu's positional items are where the commands look for them.
    char text[64];
    HMENU control = GetSubMenu(Menu(), kControlMenuPosition);
    ASSERT_NE(GetSubMenu(control, kCenterOnPosition), nullptr);
    GetMenuString(Menu(), kWindowMenuPosition, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Window");
    EXPECT_EQ(GetMenuItemID(GetSubMenu(Menu(), kWindowMenuPosition), kWindowHomePosition), UINT(ID_WINDOW_HOME));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(Menu(), kHelpMenuPosition), kBalloonHelpPosition), UINT(ID_HELP_BALLOON));
    // The keys without menu items are accelerators.
    for (const char* key : {"Esc", "Ctrl+Alt+Shift+R", "Alt+Backspace", "Ctrl+D", "F4", "Home", "Left", "Num++"})
        EXPECT_TRUE(NXPressAccelerator(frame->m_hWnd, key)) << key;

    // Every item of the menu is handled (the panels' items by their controllers); only
    // Undo, Redo, the two event reports and the "Center on" list's selected asteroid,
    // comet and spacecraft wait for their state.
    OpenMenus();
    const std::vector<UINT> toCome = {};
    std::vector<UINT> greyed;
    std::vector<HMENU> menus = {Menu()};
    for (size_t m = 0; m < menus.size(); ++m)
        for (int i = 0; i < GetMenuItemCount(menus[m]); ++i) {
            if (HMENU sub = GetSubMenu(menus[m], i)) {
                menus.push_back(sub);
                continue;
            }
            const UINT id = GetMenuItemID(menus[m], i);
            if (id != 0 && id != UINT(-1) && (GetMenuState(menus[m], UINT(i), MF_BYPOSITION) & MF_GRAYED))
                greyed.push_back(id);
        }
    for (UINT id : greyed) {
        const bool expected = std::find(toCome.begin(), toCome.end(), id) != toCome.end() || id == 57643 ||
                              id == 57644 || id == 32918 || id == 32919 || id == 38608 || id == 38609 ||
                              id == 38529;
        EXPECT_TRUE(expected) << "greyed: " << id;
    }
}

TEST_F(MainMenu, EachDisplayCategoryIsOneUndoGroupThatUndoReverts)
{
    struct Row {
        UINT id;
        int16_t DisplaySettings::*word;
    };
    const Row rows[] = {
        {33021, &DisplaySettings::m_milkyWayOn},      {33020, &DisplaySettings::m_naturalSkyColor},
        {32877, &DisplaySettings::m_constellationsOn}, {32876, &DisplaySettings::m_deepSkyOn},
        {32875, &DisplaySettings::m_starsOn},          {32878, &DisplaySettings::m_guidesOn},
        {32872, &DisplaySettings::m_cometsOn},         {32871, &DisplaySettings::m_asteroidsOn},
        {32873, &DisplaySettings::m_spacecraftOn},     {32869, &DisplaySettings::m_planetsOn},
        {32870, &DisplaySettings::m_moonsOn},
    };
    DisplaySettings& d = doc->GetDisplaySettings();
    for (const Row& row : rows) {
        const int16_t before = d.*row.word;
        OpenMenus();
        EXPECT_EQ(Checked(row.id), before != 0) << row.id;
        const int current = History().GetCurrent();
        Command(row.id);
        EXPECT_EQ(d.*row.word, before ? 0 : 1) << row.id;
        // One new group, of the display settings.
        ASSERT_EQ(History().GetCurrent(), current + 1) << row.id;
        EXPECT_EQ(std::string(History().GetAt(current + 1)).rfind("{FILTER", 0), 0u) << row.id;
        OpenMenus();
        EXPECT_EQ(Checked(row.id), before == 0) << row.id;
        EXPECT_FALSE(Greyed(ID_EDIT_UNDO_CMD));
        Command(ID_EDIT_UNDO_CMD);
        RunBlocks();
        EXPECT_EQ(d.*row.word, before) << row.id;
    }
}

TEST_F(MainMenu, StarsTwiceLeavesTwoGroupsThatUndoReplaysInReverse)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    const int16_t before = d.m_starsOn;
    OpenMenus();
    const int groups = History().GetTop();
    Command(ID_DISPLAY_STARS);
    Command(ID_DISPLAY_STARS);
    EXPECT_EQ(d.m_starsOn, before);
    EXPECT_EQ(History().GetTop(), groups + 2);
    Command(ID_EDIT_UNDO_CMD);
    RunBlocks();
    EXPECT_EQ(d.m_starsOn, before ? 0 : 1);
    OpenMenus();
    EXPECT_FALSE(Greyed(ID_EDIT_REDO_CMD));
    Command(ID_EDIT_UNDO_CMD);
    RunBlocks();
    EXPECT_EQ(d.m_starsOn, before);
    Command(ID_EDIT_REDO_CMD);
    RunBlocks();
    EXPECT_EQ(d.m_starsOn, before ? 0 : 1);
}

TEST_F(MainMenu, UpdateHandlersGreyAndCheckAsTheDocumentSays)
{
    // Undo and redo follow the history.
    History().Clear();
    OpenMenus();
    EXPECT_TRUE(Greyed(ID_EDIT_UNDO_CMD));
    EXPECT_TRUE(Greyed(ID_EDIT_REDO_CMD));
    // Roll lock.
    doc->m_rollLock = 1;
    OpenMenus();
    EXPECT_TRUE(Checked(ID_ROLL_LOCK));
    Command(ID_ROLL_LOCK);
    EXPECT_EQ(doc->GetRollLock(), 0);
    OpenMenus();
    EXPECT_FALSE(Checked(ID_ROLL_LOCK));
    // Choose Location: only on the Earth, on or above its surface; Conjunctions also
    // about the Sun.
    doc->m_positionOwner[0] = OBJ_BODY;
    doc->m_positionOwner[1] = 2;
    doc->m_positionType = PositionType::Surface;
    OpenMenus();
    EXPECT_FALSE(Greyed(ID_CHOOSE_LOCATION));
    EXPECT_FALSE(Greyed(ID_EVENTS_CONJUNCTIONS));
    doc->m_positionType = PositionType::Heliocentric;
    OpenMenus();
    EXPECT_TRUE(Greyed(ID_CHOOSE_LOCATION));
    EXPECT_FALSE(Greyed(ID_EVENTS_CONJUNCTIONS));
    doc->m_positionType = PositionType::TrackBody;
    OpenMenus();
    EXPECT_TRUE(Greyed(ID_EVENTS_CONJUNCTIONS));
    doc->m_positionType = PositionType::Surface;

    // Ephemerides and Reports by the centred object.
    struct Row {
        int32_t type, id;
        bool ephemerides, reports;
    };
    const Row rows[] = {
        {OBJ_STAR, 100, false, true}, {OBJ_DEEPSKY, 3, false, true}, {OBJ_CONSTELLATION, 4, false, true},
        {OBJ_BODY, 2, false, false},  {OBJ_BODY, 4, true, true},     {OBJ_COMET, 1, true, true},
        {OBJ_ASTEROID, 7, true, true},
    };
    for (const Row& r : rows) {
        doc->m_centerOn[0] = r.type;
        doc->m_centerOn[1] = r.id;
        OpenMenus();
        EXPECT_EQ(!Greyed(ID_EVENTS_EPHEMERIDES), r.ephemerides) << r.type << " " << r.id;
        EXPECT_EQ(!Greyed(ID_EVENTS_REPORTS), r.reports) << r.type << " " << r.id;
    }
    // A pending object enables both.
    doc->m_centerOn[0] = OBJ_BODY;
    doc->m_centerOn[1] = 2;
    frame->SetPendingObject(OBJ_STAR, 5);
    OpenMenus();
    EXPECT_FALSE(Greyed(ID_EVENTS_EPHEMERIDES));
    EXPECT_FALSE(Greyed(ID_EVENTS_REPORTS));

    // The time item: "Stop Timer" while time runs forwards, backwards or with the clock.
    for (int16_t activity : {1, -1, 5, 6, 0}) {
        doc->m_timeActivity = activity;
        OpenMenus();
        const bool runs = activity != 0;
        char text[64] = "";
        GetMenuString(Menu(), runs ? ID_STOP_TIMER : ID_RUN_TIMER, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, runs ? "Stop Timer" : "Run Timer") << activity;
        EXPECT_EQ(Checked(ID_FOLLOW_SYSTEM_TIME), activity == 5);
        EXPECT_EQ(Checked(ID_START_FROM_SETTING), activity == 6);
    }
    // Track Sky and Lock Aim follow the direction type; Track Sky switches it.
    doc->m_directionType = DirectionType::RelativeToSky;
    OpenMenus();
    EXPECT_TRUE(Checked(ID_TRACK_SKY));
    EXPECT_FALSE(Checked(ID_LOCK_AIM));
    Command(ID_TRACK_SKY);
    EXPECT_EQ(doc->GetDirectionType(), DirectionType::RelativeToFrame);
    OpenMenus();
    Command(ID_TRACK_SKY);
    EXPECT_EQ(doc->GetDirectionType(), DirectionType::RelativeToSky);
    // Surface features of globes: Mars' bit 4.
    const uint8_t mars = doc->GetDisplaySettings().m_bodyOptions[5][3];
    Command(2142);
    EXPECT_EQ(doc->GetDisplaySettings().m_bodyOptions[5][3], mars ^ 4);
    OpenMenus();
    // Balloon help flips the application's tooltips with its check mark.
    GetNX3App()->m_showTooltips = 1;
    OpenMenus();
    EXPECT_TRUE(Checked(ID_HELP_BALLOON));
    Command(ID_HELP_BALLOON);
    EXPECT_EQ(GetNX3App()->m_showTooltips, 0);
    EXPECT_FALSE(Checked(ID_HELP_BALLOON));
}

TEST_F(MainMenu, CommandsAreRefusedWhileAPopupListIsOpen)
{
    DisplaySettings& d = doc->GetDisplaySettings();
    const int16_t stars = d.m_starsOn;
    frame->SetPopupListOpen(1);
    OpenMenus();
    EXPECT_TRUE(Greyed(ID_DISPLAY_STARS));
    EXPECT_TRUE(Greyed(ID_FULL_SCREEN));
    Command(ID_DISPLAY_STARS);
    EXPECT_EQ(d.m_starsOn, stars);
    frame->SetPopupListOpen(0);
    OpenMenus();
    EXPECT_FALSE(Greyed(ID_DISPLAY_STARS));
}

TEST_F(MainMenu, ReportsAndEphemeridesTakeTheirObjectOrSayWhyNot)
{
    g_FrameServices.runEphemerides = servicelog::RecordEphemerides;  // the recording stand-in
    // The report itself is a modal dialog: here only the record it is opened with.
    const auto runReport = g_FrameServices.runVisibilityReport;
    g_FrameServices.runVisibilityReport = [](FrameLink*, const ReportObjectRecord& r) {
        g_FrameServiceLog.push_back("RunVisibilityReport(" + std::to_string(r.m_type) + "," + std::to_string(r.m_id) +
                                    "," + r.m_name + ")");
    };
    // Nothing centred and nothing recorded.
    doc->m_centerOn[0] = OBJ_NONE;
    doc->m_centerOn[1] = -1;
    doc->m_view.m_frameObjectRef[0] = OBJ_NONE;
    Command(ID_EVENTS_REPORTS);
    Command(ID_EVENTS_EPHEMERIDES);
    // The Earth.
    doc->m_centerOn[0] = OBJ_BODY;
    doc->m_centerOn[1] = 2;
    Command(ID_EVENTS_REPORTS);
    Command(ID_EVENTS_EPHEMERIDES);
    // A star: a report, no ephemerides.
    frame->SetPendingObject(OBJ_STAR, 5);
    Command(ID_EVENTS_EPHEMERIDES);
    EXPECT_EQ(MainFrameProbe::PendingObjectType(frame), 0);  // used once
    ASSERT_EQ(g_boxes.size(), 5u);
    EXPECT_EQ(g_boxes[0], "No object is currently selected");
    EXPECT_EQ(g_boxes[1], "No object is currently selected");
    EXPECT_EQ(g_boxes[2], "Reports are not available");
    EXPECT_EQ(g_boxes[3], "Ephemerides are not available");
    EXPECT_EQ(g_boxes[4], "Ephemerides are not available");
    EXPECT_TRUE(g_FrameServiceLog.empty());

    // Jupiter: both open, with the observer's place and the zone from the longitude.
    doc->m_centerOn[1] = 4;
    doc->m_positionValue[0] = -0.5;  // about 28.6 degrees west
    Command(ID_EVENTS_EPHEMERIDES);
    const ReportObjectRecord r = frame->FillReportRecord(doc, OBJ_BODY, 4);
    EXPECT_EQ(r.m_kind, 0);
    EXPECT_EQ(r.m_catalogue, 1);
    EXPECT_DOUBLE_EQ(r.m_longitude, -0.5);
    EXPECT_EQ(r.m_zoneHours, -2);
    EXPECT_EQ(r.m_epochJd, 2451545);
    Command(ID_EVENTS_REPORTS);
    ASSERT_EQ(g_FrameServiceLog.size(), 2u);
    EXPECT_EQ(g_FrameServiceLog[0].rfind("RunEphemerides(6,4,", 0), 0u) << g_FrameServiceLog[0];
    // The menu's ephemerides are not an information window's.
    EXPECT_EQ(g_FrameServiceLog[0].substr(g_FrameServiceLog[0].size() - 3), ",0)") << g_FrameServiceLog[0];
    EXPECT_EQ(g_FrameServiceLog[1].rfind("RunVisibilityReport(6,4,", 0), 0u) << g_FrameServiceLog[1];
    g_FrameServices.runVisibilityReport = runReport;
}

TEST(ReportZone, HoursFromLongitude)
{
    struct Row {
        double degrees;
        double hours;
    };
    const Row rows[] = {{0, 0},    {7.4, 0},   {-7.4, 0},  {7.6, 1},    {22.4, 1},  {22.6, 2},   {-100, -7},
                        {179, 12}, {5, 0},     {10, 1},    {-22.5, -2}, {-7.6, -1}, {180, 12},   {-180, -12}};
    for (const Row& r : rows)
        EXPECT_EQ(ReportZoneHours(r.degrees * M_PI / 180), r.hours) << r.degrees;
}

TEST_F(MainMenu, FullScreenTakesTheMenuAwayAndEscBringsItBack)
{
    ASSERT_NE(Menu(), nullptr);
    Command(ID_ESCAPE);  // nothing while the menu is shown
    ASSERT_NE(Menu(), nullptr);
    Command(ID_FULL_SCREEN);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_FALSE(frame->GetStatusBar()->IsWindowVisible());
    // The status bar's rows go to the view: the window shows no band of the frame's own
    // white at its foot.
    doc->Refresh(nullptr, 0, nullptr);
    NXPumpMessages(10);
    int w = 0, h = 0;
    const std::vector<DWORD> shown = NXGrabWindowAsShown(frame->m_hWnd, &w, &h);
    ASSERT_GT(h, 40);
    int white = 0;
    for (int y = h - 20; y < h; ++y)
        for (int x = 0; x < w; ++x)
            white += (shown[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_LT(white, w / 4) << "white pixels in the bottom 20 rows of " << w << " x " << h;
    Command(ID_ESCAPE);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(frame->GetStatusBar()->IsWindowVisible());
    // The menu came back whole, with the timer item as command 1129.
    EXPECT_NE(State(ID_RUN_TIMER), UINT(-1));
    EXPECT_EQ(State(ID_TIMER_ITEM), UINT(-1));
}

namespace {

// The command of the first item (submenus searched) whose text is `text`; 0 when none.
UINT FindItem(HMENU menu, const std::string& text, int depth = 0)
{
    for (int i = 0; menu && depth < 8 && i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (UINT id = FindItem(sub, text, depth + 1))
                return id;
            continue;
        }
        char buffer[128];
        const int n = GetMenuString(menu, UINT(i), buffer, sizeof buffer, MF_BYPOSITION);
        if (n > 0 && text == std::string(buffer, size_t(n)))
            return GetMenuItemID(menu, i);
    }
    return 0;
}

}  // namespace

TEST_F(MainMenu, CenterOnIsTheAimPanelsTargetListAndAChoiceAimsTheViewLikeThePanel)
{
    PanelManager* panels = frame->GetPanelManager();
    ASSERT_NE(panels, nullptr);
    auto control = [&] { return GetSubMenu(Menu(), kControlMenuPosition); };
    auto centerOn = [&] { return GetSubMenu(control(), kCenterOnPosition); };
    ASSERT_NE(MainFrameProbe::AimTargetMenu(frame), nullptr);
    EXPECT_EQ(centerOn(), MainFrameProbe::AimTargetMenu(frame));
    EXPECT_EQ(centerOn(), panels->GetAimTargetMenu()->GetSubMenu(0)->GetSafeHmenu());
    char caption[64];
    const int n = GetMenuString(control(), kCenterOnPosition, caption, sizeof caption, MF_BYPOSITION);
    EXPECT_EQ(std::string(caption, size_t(std::max(n, 0))), "Center on...");

    auto choose = [&](const char* name) {
        // Another panel's object menu was opened last and dismissed: opening the main
        // menu hands the choice back to the Aim panel.
        g_ObjectMenuTarget = panels->GetPanelUI(kPanelLocation);
        NXUpdateFrameMenu(frame->m_hWnd, int(kControlMenuPosition));
        const UINT id = FindItem(centerOn(), name);
        ASSERT_NE(id, 0u) << name;
        EXPECT_FALSE(GetMenuState(centerOn(), id, MF_BYCOMMAND) & MF_GRAYED) << name;
        Command(id);
        RunBlocks();
        int32_t type = 0, index = -1;
        doc->GetCenterOn(type, index, 1);
        EXPECT_EQ(type, OBJ_BODY) << name;
        char shown[64] = "";
        GetObjectName(type, index, shown, sizeof shown);
        EXPECT_STREQ(shown, name);
        CString target;
        auto* aim = dynamic_cast<NXViewUI*>(panels->GetPanelUI(kPanelAim));
        ASSERT_NE(aim, nullptr);
        aim->GetTargetText(target);
        EXPECT_STREQ((LPCSTR)target, name);
    };
    int32_t ot = 0, oi = -1;
    doc->GetPositionOwner(ot, oi);
    choose("Mars");
    // The owner's entry heads the list as in the panel's own menu.
    NXUpdateFrameMenu(frame->m_hWnd, int(kControlMenuPosition));
    char owner[64] = "", first[64] = "";
    GetObjectName(ot, oi, owner, sizeof owner);
    GetMenuString(centerOn(), 0, first, sizeof first, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(centerOn(), 0), 38602u);
    EXPECT_STREQ(first, owner);

    // Full screen takes the menu away and the way back puts the same list in again.
    const HMENU list = centerOn();
    const int items = GetMenuItemCount(list);
    Command(ID_FULL_SCREEN);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_GT(GetMenuItemCount(list), 0);   // the list outlived the menu
    Command(ID_ESCAPE);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(centerOn(), list);
    EXPECT_EQ(GetMenuItemCount(centerOn()), items);
    choose("Jupiter");
}

// The lecture player and the About dialog are real windows (tests/players); here a
// recorder takes their place so that the frame's own part can be seen.
CWnd* RecordLecture(FrameLink*, const char* script, const char*, const char*, const char* title, const int rect[4])
{
    char text[96];
    std::snprintf(text, sizeof text, ",%d,%d,%d,%d)", rect[0], rect[1], rect[2], rect[3]);
    g_FrameServiceLog.push_back(std::string("CreateLecturePlayer(") + script + "," + title + text);
    return nullptr;
}
int RecordAbout(FrameLink*)
{
    g_FrameServiceLog.push_back("About()");
    return IDOK;
}

TEST_F(MainMenu, LecturesHomeAndDialogsReachTheirStandIns)
{
    EXPECT_EQ(g_FrameServices.createLecturePlayer, &CreateLecturePlayer);   // installed at start-up
    EXPECT_EQ(g_FrameServices.openMovieOrTour, &OpenMovieOrTour);
    g_FrameServices.createLecturePlayer = RecordLecture;
    RegisterFrameDialog("About", RecordAbout);
    Command(32980);
    Command(32983);
    ASSERT_EQ(g_FrameServiceLog.size(), 2u);
    EXPECT_NE(g_FrameServiceLog[0].find("Media:Lectures:Lect1:Script.txt,Astronomy Lectures: The Sky at Night,"),
              std::string::npos)
        << g_FrameServiceLog[0];
    EXPECT_NE(g_FrameServiceLog[1].find("Lect4:Script.txt"), std::string::npos);
    EXPECT_NE(g_FrameServiceLog[1].find(",558,416)"), std::string::npos) << g_FrameServiceLog[1];

    // Home opens and closes with its check mark (it starts as the last run left it).
    g_FrameServiceLog.clear();
    if (frame->IsHomeShown())
        Command(ID_WINDOW_HOME);
    OpenMenus();
    EXPECT_FALSE(Checked(ID_WINDOW_HOME));
    Command(ID_WINDOW_HOME);
    OpenMenus();
    EXPECT_TRUE(Checked(ID_WINDOW_HOME));
    EXPECT_TRUE(frame->IsHomeShown());

    // Display > Filter box, File > Preferences, Events > Conjunctions, Events > Eclipses,
    // Information > Find, Information > Sky Diary, Tools > Add User Object / Add Object From
    // File, the Home window and the hypertext windows open their own windows (tests/filters,
    // tests/conjunctions, tests/eclipses, tests/skydiary, tests/usercat, tests/hypertext).
    EXPECT_NE(frame->HomeFrame(), nullptr);
    for (UINT id : {57664u, 33174u})
        Command(id);
    const std::vector<std::string> expected = {
        "About()",
    };
    EXPECT_EQ(g_FrameServiceLog, expected);
    // Information > Sky Diary opens the diary itself.
    EXPECT_NE(frame->SkyDiary(), nullptr);
}

namespace {
class MainMenuInDataTree : public viewtest::DataTreeFixture {};
}  // namespace

TEST_F(MainMenuInDataTree, AStarsReportCarriesItsMagnitudeAndApparentPlace)
{
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_mainmenu_data_", d);
    T_Stars* stars = GetSky() ? GetSky()->GetStarsLayer() : nullptr;
    ASSERT_NE(stars, nullptr);
    // Sirius: right ascension 6 h 45 min, declination -16.7 degrees, magnitude -1.46.
    const double ra = 6.7525 * M_PI / 12, dec = -16.716 * M_PI / 180;
    ObjectRefArray near;
    stars->FindNear(ra, dec, &near, 0.2 * M_PI / 180);
    ASSERT_GT(near.GetSize(), 0);
    const int32_t id = near[0].m_id;
    const ReportObjectRecord r = frame->FillReportRecord(doc, OBJ_STAR, id);
    EXPECT_EQ(r.m_kind, 1);
    EXPECT_EQ(r.m_catalogue, 1);
    EXPECT_NEAR(r.m_magnitude, -1.46, 0.05);
    // The apparent place of date is within half a degree of the J2000 place.
    EXPECT_NEAR(r.m_rightAscension, ra, 0.5 * M_PI / 180);
    EXPECT_NEAR(r.m_declination, dec, 0.5 * M_PI / 180);
}

namespace {
std::string g_chosenFile;
int ChooseFile(CFileDialog* d)
{
    d->m_strPath = g_chosenFile.c_str();
    return IDOK;
}
}  // namespace

TEST_F(MainMenuInDataTree, OpenMovieOrTourPlaysAMovieOrStartsATourAndALectureOpens)
{
    DocumentState d;
    d.InitNewDocument();
    StartInDataTree("nx_mainmenu_movie_", d);
    const std::filesystem::path media = base / "prog" / "MEDIA";
    if (!std::filesystem::exists(media / "Movies" / "Orbit.mov"))
        GTEST_SKIP() << "the data tree is not built";
    NXFileDialogHook old = NXSetFileDialogHook(ChooseFile);
    g_chosenFile = (media / "Movies" / "Orbit.mov").string();
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN_MOVIE_TOUR);
    const HWND player = ::FindWindow(nullptr, g_chosenFile.c_str());
    ASSERT_NE(player, nullptr);
    ::SendMessage(player, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(player));

    g_chosenFile = (media / "Tours" / "Solar.gtr").string();
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN_MOVIE_TOUR);
    NXSetFileDialogHook(old);
    EXPECT_EQ(std::string(MainFrameProbe::TestCommandText(frame)), g_chosenFile + ";NimboluxPlayer;0;1;");
    EXPECT_NE(frame->RecorderWindow(), nullptr);

    // Lectures > The Sky at Night: the lecture window, closed by Escape.
    frame->SendMessage(WM_COMMAND, 32980);
    ASSERT_NE(frame->Lecture(), nullptr);
    CString title;
    frame->Lecture()->GetWindowText(title);
    EXPECT_EQ(std::string(title), "Astronomy Lectures: The Sky at Night");
    frame->Lecture()->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(frame->Lecture(), nullptr);
}

// The menu bar the user sees holds every submenu of the frame's menu as a submenu with all
// its items, whatever their number (Astronomy Lectures has 10, Center on... 11).
TEST_F(MainMenu, TheMenuBarShowsEverySubmenuWithItsItems)
{
    HMENU menu = Menu();
    ASSERT_NE(menu, nullptr);
    QWidget* window = NXWin(frame->GetSafeHwnd())->widget;
    ASSERT_NE(window, nullptr);
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr) << "no menu bar";
    const QList<QAction*> tops = bar->actions();
    ASSERT_EQ(int(tops.size()), GetMenuItemCount(menu));
    int submenus = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        HMENU popup = GetSubMenu(menu, i);
        QMenu* shown = tops[i]->menu();
        ASSERT_TRUE(popup && shown) << "top item " << i;
        shown->aboutToShow();  // the bar fills a menu afresh as it opens
        const QList<QAction*> items = shown->actions();
        ASSERT_EQ(int(items.size()), GetMenuItemCount(popup)) << tops[i]->text().toStdString();
        for (int j = 0; j < GetMenuItemCount(popup); ++j) {
            HMENU sub = GetSubMenu(popup, j);
            if (!sub)
                continue;
            ++submenus;
            const std::string name = items[j]->text().remove('&').toStdString();
            EXPECT_FALSE(items[j]->isSeparator()) << name;
            ASSERT_NE(items[j]->menu(), nullptr) << name << " is no submenu";
            EXPECT_EQ(int(items[j]->menu()->actions().size()), GetMenuItemCount(sub)) << name;
        }
    }
    EXPECT_GE(submenus, 2);
}

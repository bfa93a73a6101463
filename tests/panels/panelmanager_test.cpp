// The panel manager in the running program: the first start, the alignment modes and their
// columns, the settings it reads and writes, commands reaching the controllers.
#include "document/sysbitmap.h"
#include "framework/objectnames.h"
#include "panels/panelui.h"
#include "platform/doc_menu.h"
#include "tests/app/view_fixture.h"
#include "tests/support/mainframe_probe.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/gui_testing.h"

#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace viewtest;

namespace {

std::string IniValue(const char* key)
{
    char buf[256] = {0};
    GetPrivateProfileString("Nimbolux 3", key, "<none>", buf, sizeof buf, "TOLVAR.INI");
    return buf;
}

// A controller that builds its panel plainly and counts what reaches it.
class CountingUI : public PlainPanelUI {
public:
    CountingUI(PanelManager* m, int index) : PlainPanelUI(m, index) {}
    int commits = 0;
    std::vector<UINT> solarSystem;
    void CommitEdits() override { ++commits; }
    void OnSolarSystemMenu(UINT id) override { solarSystem.push_back(id); }
};

class Panels : public DataTreeFixture {
protected:
    // Starts the program; `ini` holds settings keys written before the start.
    void Start(const std::map<std::string, std::string>& ini = {})
    {
        DocumentState d;
        d.InitNewDocument();
        const fs::path build(NX_BUILD_DIR);
        MakeFolders("nx_panels_", d);
        for (const auto& [k, v] : ini)
            WritePrivateProfileString("Nimbolux 3", k.c_str(), v.c_str(), "TOLVAR.INI");
        for (const char* sub : {"CATALOGS", "MEDIA", "INDEX"})
            if (fs::exists(build / sub))
                fs::create_directory_symlink(build / sub, base / "prog" / sub);
        savedCwd = fs::current_path();
        fs::current_path(base / "prog");
        started = true;
        NXSetMessageBoxTestHook(QuietBox);
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
        pm = frame->GetPanelManager();
        ASSERT_NE(pm, nullptr);
    }
    // Window ids of the shown panels of a column, top to bottom.
    static std::vector<int> Shown(PanelColumnWnd* c)
    {
        std::vector<std::pair<long, int>> byY;
        for (PanelWnd* p : c->GetPanels())
            if (p->GetStyle() & WS_VISIBLE) {
                CRect r;
                p->GetWindowRect(&r);
                byY.push_back({r.top * 1000 + r.left, p->GetWindowId()});
            }
        std::sort(byY.begin(), byY.end());
        std::vector<int> ids;
        for (auto& [y, id] : byY)
            ids.push_back(id);
        return ids;
    }
    static std::vector<int> Ids(PanelColumnWnd* c)
    {
        std::vector<int> ids;
        if (c)
            for (PanelWnd* p : c->GetPanels())
                ids.push_back(p->GetWindowId());
        return ids;
    }
    PanelManager* pm = nullptr;
};

}  // namespace

TEST_F(Panels, TheFirstStartShowsOneFloatingColumnOfTheCombinedHeaderTimeControlTimeLocationAndAim)
{
    Start();
    EXPECT_EQ(pm->GetAlignment(), 2);
    EXPECT_EQ(pm->GetSavedAlignment(), 4);
    PanelColumnWnd* single = pm->GetSingleColumn();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(pm->GetColumnA(), nullptr);
    EXPECT_FALSE(single->IsDocked());
    EXPECT_TRUE(single->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(Ids(single), (std::vector<int>{1, 3, 7, 4, 5, 8, 9}));
    EXPECT_EQ(Shown(single), (std::vector<int>{1, 3, 7, 4, 5}));   // panels 0, 2, 6, 3, 4
    // Short Location and Aim: 85 + 64 + 64 + 97 + 68 high, 120 wide, in a 3-pixel frame.
    EXPECT_EQ(single->GetColumnWidth(), 126);
    EXPECT_EQ(single->GetColumnHeight(), 85 + 64 + 64 + 97 + 68 + 6);
    PanelWnd* location = single->FindPanel(4);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->GetControlSet(), 3);
    CRect r;
    location->GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 97);
    EXPECT_EQ(single->FindPanel(5)->GetControlSet(), 5);   // the short Aim panel's own set
}

TEST_F(Panels, EachModeBuildsItsColumns)
{
    Start();
    struct Case {
        int mode;
        std::vector<int> a, b, single;
        bool docked;
    } cases[] = {
        {0, {2, 3, 4, 5}, {6, 7, 8, 9}, {}, false},
        {1, {}, {}, {2, 3, 4, 5, 6, 7, 8, 9}, false},
        {2, {}, {}, {1, 3, 7, 4, 5, 8, 9}, false},
        {3, {2, 3, 4, 5}, {6, 7, 8, 9}, {}, true},
        {4, {2, 3, 4, 5}, {6, 7, 8, 9}, {}, true},
        {5, {}, {}, {1, 3, 7, 4, 5, 8, 9}, true},
    };
    for (const Case& c : cases) {
        frame->SendMessage(WM_COMMAND, 37828 + c.mode);
        EXPECT_EQ(pm->GetAlignment(), c.mode);
        EXPECT_EQ(Ids(pm->GetColumnA()), c.a) << c.mode;
        EXPECT_EQ(Ids(pm->GetColumnB()), c.b) << c.mode;
        EXPECT_EQ(Ids(pm->GetSingleColumn()), c.single) << c.mode;
        for (PanelColumnWnd* col : {pm->GetColumnA(), pm->GetColumnB(), pm->GetSingleColumn()})
            if (col) {
                EXPECT_EQ(col->IsDocked() != 0, c.docked) << c.mode;
            }
    }
    // Mode 3: the two docked columns at the left and right edges of the view.
    frame->SendMessage(WM_COMMAND, 37828 + 3);
    CRect view, a, b;
    frame->GetActiveView()->GetClientRect(&view);
    pm->GetColumnA()->GetWindowRect(&a);
    pm->GetColumnB()->GetWindowRect(&b);
    frame->GetActiveView()->ScreenToClient(&a);
    frame->GetActiveView()->ScreenToClient(&b);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.Width(), 120);
    EXPECT_EQ(pm->GetColumnA()->GetColumnWidth(), 120);
    EXPECT_EQ(b.right, view.right);
    EXPECT_EQ(b.Width(), 120);
    EXPECT_EQ(a.Height(), view.Height());

    // The same mode again rebuilds nothing.
    PanelColumnWnd* before = pm->GetColumnA();
    frame->SendMessage(WM_COMMAND, 37828 + 3);
    EXPECT_EQ(pm->GetColumnA(), before);

    // Mode 6 over saved mode 1 builds the eight-panel column and shows nothing.
    PanelLayoutState s;
    pm->GetLayoutState(s);
    pm->PushAlignment(1);
    pm->PushAlignment(6);
    pm->BuildLayout();
    pm->ShowColumns(1);
    ASSERT_NE(pm->GetSingleColumn(), nullptr);
    EXPECT_EQ(Ids(pm->GetSingleColumn()).size(), 8u);
    EXPECT_FALSE(pm->GetSingleColumn()->GetStyle() & WS_VISIBLE);
    pm->PopAlignment();
    pm->ShowColumns(1);
    EXPECT_TRUE(pm->GetSingleColumn()->GetStyle() & WS_VISIBLE);
}

TEST_F(Panels, HidingAPanelHidesItInItsColumnAndTheLayoutSurvivesARestart)
{
    Start();
    pm->SetSectionShown(3, FALSE);
    EXPECT_FALSE(pm->GetSingleColumn()->FindPanel(4)->GetStyle() & WS_VISIBLE);
    pm->ToggleSection(7);   // Track Aim shown
    EXPECT_TRUE(pm->GetSingleColumn()->FindPanel(8)->GetStyle() & WS_VISIBLE);
    frame->SendMessage(WM_COMMAND, 37828 + 4);
    CloseProgram();
    EXPECT_EQ(IniValue("Alignment"), "4 4 1 2 3");   // saved mode untouched by the alignment button
    EXPECT_EQ(IniValue("Sections"), std::to_string(127 - 8 + 128) + " 0 0 0");
    started = false;
    fs::current_path(savedCwd);
    // The next start builds what was left.
    TestApp second;
    second.module = app.module;
    ASSERT_TRUE(second.InitInstance());
    auto* f2 = dynamic_cast<CMainFrame*>(second.m_pMainWnd);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->GetPanelManager()->GetAlignment(), 4);
    EXPECT_TRUE(f2->GetPanelManager()->GetColumnA()->IsDocked());
    EXPECT_FALSE(f2->GetPanelManager()->IsSectionShown(3));
    f2->DestroyWindow();
    second.m_pMainWnd = nullptr;
    second.ExitInstance();
    RemoveFolders();
}

// The Location panel of an observer on the Earth's surface shows the coordinates with their
// hemisphere letters and without seconds, however its panel came to be built: expanded by
// its arrow, rebuilt for another arrangement, built hidden at the next start.
TEST_F(Panels, TheExpandedLocationPanelShowsItsHemisphereLettersAfterEveryRebuild)
{
    // (the surface form's letters and the space form's seconds, sign and marks)
    auto expectSurfaceForm = [](PanelManager* m, const char* when) {
        SCOPED_TRACE(when);
        PanelUI* ui = m->GetPanelUI(kPanelLocation);
        ASSERT_NE(ui, nullptr);
        PanelWnd* w = ui->GetPanelWnd();
        ASSERT_NE(w, nullptr);
        for (auto [id, shown] : {std::pair{37716, true}, {37721, true}, {37715, false}, {37726, false},
                                 {37717, false}, {37720, false}, {37729, false}}) {
            CWnd* c = w->GetControl(id);
            ASSERT_NE(c, nullptr) << id;
            EXPECT_EQ((c->GetStyle() & WS_VISIBLE) != 0, shown) << id;
        }
    };
    Start();
    PanelWnd* location = pm->GetPanelUI(kPanelLocation)->GetPanelWnd();
    ASSERT_NE(location, nullptr);
    location->SendMessage(WM_COMMAND, 37705);   // the arrow by the title
    ASSERT_NE(*pm->LocationExpanded(), 0);
    expectSurfaceForm(pm, "expanded");
    frame->SendMessage(WM_COMMAND, 37828 + 4);
    expectSurfaceForm(pm, "another arrangement");
    frame->SendMessage(WM_COMMAND, 37828 + 2);
    expectSurfaceForm(pm, "the first arrangement again");
    CloseProgram();
    started = false;
    fs::current_path(savedCwd);
    TestApp second;
    second.module = app.module;
    fs::current_path(base / "prog");
    ASSERT_TRUE(second.InitInstance());
    auto* f2 = dynamic_cast<CMainFrame*>(second.m_pMainWnd);
    ASSERT_NE(f2, nullptr);
    ASSERT_NE(*f2->GetPanelManager()->LocationExpanded(), 0);
    expectSurfaceForm(f2->GetPanelManager(), "after a restart");
    f2->DestroyWindow();
    second.m_pMainWnd = nullptr;
    second.ExitInstance();
    fs::current_path(savedCwd);
    RemoveFolders();
}

// Window > Panel Sections marks the sections shown, and Control > Motion Preview the open
// illustration, each time the menu opens.
TEST_F(Panels, TheWindowMenuMarksTheShownSectionsAndTheOpenPreview)
{
    Start();
    auto marked = [this](UINT id) {
        NXUpdateFrameMenu(frame->m_hWnd, -1);
        return (GetMenuState(NXGetFrameMenu(frame->m_hWnd), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    const struct {
        UINT item;
        int section;
        bool atFirstStart;
    } cases[] = {{37824, 2, true},  {37825, 3, true},  {37826, 4, true},
                 {37888, 6, true}, {37889, 7, false}, {37890, 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(pm->IsSectionShown(c.section) != 0, c.atFirstStart);
        EXPECT_EQ(marked(c.item), c.atFirstStart);
        frame->SendMessage(WM_COMMAND, c.item);   // chosen from the menu
        EXPECT_EQ(pm->IsSectionShown(c.section) != 0, !c.atFirstStart);
        EXPECT_EQ(marked(c.item), !c.atFirstStart);
        frame->SendMessage(WM_COMMAND, c.item);
        EXPECT_EQ(marked(c.item), c.atFirstStart);
    }
    // A section hidden from its header's button: the menu follows too.
    pm->ToggleSection(3);
    EXPECT_FALSE(marked(37825));
    pm->ToggleSection(3);
    EXPECT_TRUE(marked(37825));
    EXPECT_FALSE(marked(38032));
    frame->SendMessage(WM_COMMAND, 38032);
    ASSERT_TRUE(pm->IsPreviewOpen());
    EXPECT_TRUE(marked(38032));
    frame->SendMessage(WM_COMMAND, 38032);
    EXPECT_FALSE(pm->IsPreviewOpen());
    EXPECT_FALSE(marked(38032));
}

TEST_F(Panels, EnterCommitsTheShownEntryPanelsAndObjectMenusWithoutATargetGoToAim)
{
    Start();
    std::vector<CountingUI*> uis;
    for (int i = 0; i < kPanelCount; ++i) {
        uis.push_back(new CountingUI(pm, i));
        pm->ReplacePanelUI(i, uis.back());
    }
    pm->SetSectionShown(8, TRUE);   // Control shown; Track Aim (7, no fields) too
    pm->SetSectionShown(7, TRUE);
    pm->SetSectionShown(6, FALSE);  // Control Time hidden
    g_PanelEditsCommitted = 0;
    // Enter in the Time panel: IDOK through its window.
    PanelWnd* time = pm->GetSingleColumn()->FindPanel(3);
    ASSERT_NE(time, nullptr);
    time->SendMessage(WM_COMMAND, IDOK);
    std::vector<int> committed;
    for (int i = 0; i < kPanelCount; ++i)
        if (uis[size_t(i)]->commits)
            committed.push_back(i);
    EXPECT_EQ(committed, (std::vector<int>{2, 3, 4, 8}));
    EXPECT_EQ(g_PanelEditsCommitted, 1);

    g_ObjectMenuTarget = nullptr;
    frame->SendMessage(WM_COMMAND, 38401 + 4);   // Jupiter, from a menu of the main window
    EXPECT_EQ(uis[kPanelAim]->solarSystem, std::vector<UINT>{38405});
    g_ObjectMenuTarget = uis[kPanelLocation];
    frame->SendMessage(WM_COMMAND, 38401 + 9);
    EXPECT_EQ(uis[kPanelLocation]->solarSystem, std::vector<UINT>{38410});
    EXPECT_EQ(g_ObjectMenuTarget, nullptr);
    frame->SendMessage(WM_COMMAND, 38401);
    EXPECT_EQ(uis[kPanelAim]->solarSystem.size(), 2u);
}

// ---- Settings without the program ------------------------------------------------------

namespace {

class PanelSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = MakeTestFolder("nx_panelini_");
        ASSERT_FALSE(base.empty());
        saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        fs::remove_all(base);
    }
    fs::path base;
    std::string saved;
};

}  // namespace

TEST_F(PanelSettings, EveryNumberOfTheAlignmentIsCheckedAndAMissingOneTakesItsDefault)
{
    struct Case {
        const char* alignment;
        int saved, mode;
        const char* written;
    } cases[] = {
        {nullptr, 4, 2, "4 2 3 3 3"},       // first start
        {"4 3 3 3 3", 4, 3, "4 3 3 3 3"},
        {"6 6 3 3 3", 6, 2, "6 2 3 3 3"},   // nothing to return to: the default mode
        {"1 6 3 3 3", 1, 6, "1 6 3 3 3"},   // hidden panels stay hidden
        {"9 -1 0 7 3", 4, 2, "4 2 3 3 3"},
        {"5", 4, 5, "4 5 3 3 3"},           // one number, as older settings wrote it: the mode
        {"7", 4, 2, "4 2 3 3 3"},
        {"0 1", 0, 1, "0 1 3 3 3"},
        {"junk", 4, 2, "4 2 3 3 3"},
        {"", 4, 2, "4 2 3 3 3"},
    };
    for (const Case& c : cases) {
        WritePrivateProfileString("Nimbolux 3", nullptr, nullptr, "TOLVAR.INI");
        if (c.alignment)
            WritePrivateProfileString("Nimbolux 3", "Alignment", c.alignment, "TOLVAR.INI");
        PanelManager pm(nullptr);
        pm.LoadLayout();
        EXPECT_EQ(pm.GetSavedAlignment(), c.saved) << (c.alignment ? c.alignment : "none");
        EXPECT_EQ(pm.GetAlignment(), c.mode) << (c.alignment ? c.alignment : "none");
        CString a, p, s;
        pm.FormatSettings(a, p, s);
        EXPECT_STREQ(a, c.written) << (c.alignment ? c.alignment : "none");
    }
}

TEST_F(PanelSettings, PositionsAndSectionsReadNumberByNumber)
{
    struct Case {
        const char* position;
        const char* sections;
        const char* positionsWritten;
        const char* sectionsWritten;
    } cases[] = {
        {nullptr, nullptr, "0 0 200 0 0 0 100 100 120 120", "127 0 0 0"},
        {"10 20 30 40 50 60 70 80 90 100", "3 1 0 1", "10 20 30 40 50 60 70 80 90 100", "3 1 0 1"},
        {"10 20", "476", "10 20 200 0 0 0 100 100 120 120", "476 0 0 0"},   // older single numbers
        {"1 x 3", "4294967295 2 1", "1 0 200 0 0 0 100 100 120 120", "127 0 1 0"},
    };
    for (const Case& c : cases) {
        WritePrivateProfileString("Nimbolux 3", nullptr, nullptr, "TOLVAR.INI");
        if (c.position)
            WritePrivateProfileString("Nimbolux 3", "Position", c.position, "TOLVAR.INI");
        if (c.sections)
            WritePrivateProfileString("Nimbolux 3", "Sections", c.sections, "TOLVAR.INI");
        PanelManager pm(nullptr);
        pm.LoadLayout();
        CString a, p, s;
        pm.FormatSettings(a, p, s);
        EXPECT_STREQ(p, c.positionsWritten) << (c.position ? c.position : "none");
        EXPECT_STREQ(s, c.sectionsWritten) << (c.sections ? c.sections : "none");
    }
}

namespace {
// Names of the Sun, planets and moons, as the planet layer gives them.
class BodyNames : public ObjectNameSource {
public:
    int GetName(int32_t index, char* buffer, size_t size) override
    {
        static const char* const names[] = {"Mercury", "Venus",    "Earth",  "Mars",     "Jupiter", "Saturn",
                                            "Uranus",  "Neptune",  "Pluto",  "Moon",     "Sun",     "Phobos",
                                            "Deimos",  "Io",       "Europa", "Ganymede", "Callisto"};
        std::snprintf(buffer, size, "%s", index >= 0 && index < 17 ? names[index] : "Body");
        return 1;
    }
};
}  // namespace

TEST_F(Panels, TheSolarSystemMenuOpensASubmenuOfMoonsForPlanetsWithMoons)
{
    BodyNames names;
    RegisterObjectNameSource(6, &names);
    Start();
    RegisterObjectNameSource(6, nullptr);
    CMenu* menu = pm->GetObjectMenus().GetSolarSystemMenu();
    ASSERT_NE(menu->GetSafeHmenu(), nullptr);
    std::map<std::string, std::vector<UINT>> submenus;
    std::vector<UINT> items;
    for (int i = 0; i < int(menu->GetMenuItemCount()); ++i) {
        CString text;
        menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
        if (CMenu* sub = menu->GetSubMenu(i)) {
            for (int k = 0; k < int(sub->GetMenuItemCount()); ++k)
                submenus[std::string(text)].push_back(sub->GetMenuItemID(k));
        } else {
            items.push_back(menu->GetMenuItemID(i));
        }
    }
    EXPECT_EQ(items, (std::vector<UINT>{38401, 38402, 38403, 38404, 38405, 38406, 38407, 38408, 38409}));
    EXPECT_EQ(submenus["Jupiter's moon(s)"], (std::vector<UINT>{38414, 38415, 38416, 38417}));
    EXPECT_EQ(submenus.size(), 7u);   // Earth to Pluto; none for Mercury and Venus
    EXPECT_EQ(submenus.count("Mercury's moon(s)"), 0u);
}

TEST_F(Panels, TheStatusBarScrollsTheIntegratorStripAndWrapsAtItsPeriod)
{
    Start();
    CMainStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetStripPeriod(), 94);
    EXPECT_EQ(bar->StripSourceX(1), 93);
    EXPECT_EQ(bar->StripSourceX(94), 0);
    MainFrameProbe::BusyFrame(frame) = 93;
    frame->AdvanceBusyIndicator();
    EXPECT_EQ(bar->GetPaneState(1), 94);
    frame->AdvanceBusyIndicator();
    EXPECT_EQ(bar->GetPaneState(1), 1);   // wrapped

    // Panes the bar does not have are refused.
    EXPECT_EQ(bar->SetPaneState(7, 3, TRUE), 0);
    EXPECT_EQ(bar->GetPaneState(7), 0);

    // The strip drawn for state 1 starts at column 93 of the picture: the same pixels as
    // the picture's own columns 93 on.
    CWnd* anim = bar->GetAnimationWnd();
    ASSERT_NE(anim, nullptr);
    CRect pane;
    bar->GetItemRect(1, &pane);
    CRect a;
    anim->GetWindowRect(&a);
    bar->ScreenToClient(&a);
    EXPECT_EQ(a, CRect(pane.left - 1, pane.top - 1, pane.right + 1, pane.bottom + 1));
    CClientDC screen(nullptr);
    CDC drawn, ref;
    CBitmap drawnBmp, refBmp, strip;
    ASSERT_TRUE(drawn.CreateCompatibleDC(&screen) && ref.CreateCompatibleDC(&screen));
    ASSERT_TRUE(drawnBmp.CreateCompatibleBitmap(&screen, 20, 12) && LoadBitmapWithSysColorsId(&strip, 368));
    drawn.SelectObject(&drawnBmp);
    ref.SelectObject(&strip);
    bar->DrawStrip(&drawn, 20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(drawn.GetPixel(x, y), ref.GetPixel(93 + x, y)) << x << "," << y;
    // Pane 1 at 0 hides the animation window.
    bar->SetPaneState(1, 0, TRUE);
    NXPumpMessages(5);
    EXPECT_FALSE(anim->GetStyle() & WS_VISIBLE);
}

TEST_F(Panels, TheClockPictureStandsInsideItsPaneAndItsOffPhaseErasesExactlyWhatItDrew)
{
    Start();
    CMainStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    bar->SetPaneState(1, 0, TRUE);
    bar->SetPaneState(2, 0, TRUE);
    int w = 0, h = 0;
    const std::vector<DWORD> blank = NXGrabWindow(bar->GetSafeHwnd(), &w, &h);
    ASSERT_FALSE(blank.empty());

    // The picture as loaded, in the grab's 0x00RRGGBB form.
    CClientDC screen(nullptr);
    CDC mem;
    CBitmap clock;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen) && LoadBitmapWithSysColorsId(&clock, 344));
    BITMAP bm{};
    clock.GetBitmap(&bm);
    ASSERT_EQ(bm.bmWidth, 14);
    ASSERT_EQ(bm.bmHeight, 14);
    mem.SelectObject(&clock);
    auto picture = [&](int x, int y) {
        const COLORREF c = mem.GetPixel(x, y);
        return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
    };
    CRect pane, inside;
    bar->GetItemRect(2, &pane);
    inside = pane;
    inside.DeflateRect(1, 1);   // the pane's border stays the bar's
    const CPoint at(inside.left + (inside.Width() - bm.bmWidth) / 2, inside.top + (inside.Height() - bm.bmHeight) / 2);

    // On: the whole picture stands inside the pane, within its border, and nothing else
    // of the bar changed; with the integrator strip running beside it the picture still
    // shows whole.
    for (const int busy : {0, 1}) {
        SCOPED_TRACE(busy ? "integrator running" : "integrator idle");
        bar->SetPaneState(1, busy, TRUE);
        NXPumpMessages(5);
        const std::vector<DWORD> before = NXGrabWindow(bar->GetSafeHwnd());
        bar->SetPaneState(2, 1, TRUE);
        // The whole bar is painted again while the picture shows, as when it is resized.
        bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        NXPumpMessages(5);
        const std::vector<DWORD> on = NXGrabWindow(bar->GetSafeHwnd());
        ASSERT_EQ(on.size(), blank.size());
        int outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (on[size_t(y * w + x)] != before[size_t(y * w + x)] && !inside.PtInRect(CPoint(x, y)))
                    ++outside;
        EXPECT_EQ(outside, 0) << "pixels drawn outside the pane " << pane.left << ".." << pane.right;
        EXPECT_GE(at.x, inside.left);
        EXPECT_LE(at.x + bm.bmWidth, inside.right);
        EXPECT_GE(at.y, inside.top);
        EXPECT_LE(at.y + bm.bmHeight, inside.bottom);
        int sw = 0;
        const std::vector<DWORD> shown = NXGrabWindowAsShown(bar->GetSafeHwnd(), &sw);
        int wrong = 0;
        for (int y = 0; y < bm.bmHeight; ++y)
            for (int x = 0; x < bm.bmWidth; ++x) {
                const int px = at.x + x, py = at.y + y;
                if (px < 0 || px >= w || py < 0 || py >= h || on[size_t(py * w + px)] != picture(x, y) ||
                    shown[size_t(py * sw + px)] != picture(x, y))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "picture pixels missing or covered";

        // Off: the bar is back to what it was, border and neighbours included.
        bar->SetPaneState(2, 0, TRUE);
        NXPumpMessages(5);
        const std::vector<DWORD> off = NXGrabWindow(bar->GetSafeHwnd());
        int left = 0;
        for (size_t i = 0; i < off.size(); ++i)
            if (off[i] != before[i])
                ++left;
        EXPECT_EQ(left, 0) << "pixels the off phase left behind";
    }
    bar->SetPaneState(1, 0, TRUE);

    // A pane lower or narrower than the picture shows the picture's middle and nothing
    // beyond the pane.
    for (const CRect small : {CRect(10, 10, 17, 30), CRect(10, 10, 30, 17), CRect(10, 10, 16, 16)}) {
        SCOPED_TRACE(testing::Message() << small.Width() << "x" << small.Height());
        CDC target;
        CBitmap canvas;
        ASSERT_TRUE(target.CreateCompatibleDC(&screen) && canvas.CreateCompatibleBitmap(&screen, 40, 40));
        CBitmap* old = target.SelectObject(&canvas);
        target.FillSolidRect(0, 0, 40, 40, RGB(1, 2, 3));
        const COLORREF ground = target.GetPixel(0, 0);
        bar->SetPaneState(2, 1, FALSE);
        DRAWITEMSTRUCT dis{};
        dis.itemID = 2;
        dis.hDC = target.GetSafeHdc();
        dis.rcItem = small;
        bar->DrawItem(&dis);
        bar->SetPaneState(2, 0, FALSE);
        int outside = 0, inPane = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool changed = target.GetPixel(x, y) != ground;
                (small.PtInRect(CPoint(x, y)) ? inPane : outside) += changed ? 1 : 0;
            }
        target.SelectObject(old);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inPane, 0);
    }
}

namespace {
// Notes the document's time activity while a field's menu is asked for.
class MenuWatchingUI : public PlainPanelUI {
public:
    MenuWatchingUI(PanelManager* m, int index) : PlainPanelUI(m, index) {}
    std::vector<std::pair<UINT, int>> asked;   // menu id, time activity then
    CMenu* GetPopupMenu(UINT id) override
    {
        asked.push_back({id, GetDocument() ? GetDocument()->m_timeActivity : -99});
        return nullptr;
    }
};
}  // namespace

TEST_F(Panels, AFieldMenuPausesTheDocumentsActivitiesWhileItIsOpen)
{
    Start();
    auto* ui = new MenuWatchingUI(pm, kPanelTime);
    pm->ReplacePanelUI(kPanelTime, ui);
    pm->BuildLayout();
    PanelWnd* time = pm->GetSingleColumn()->FindPanel(3);
    ASSERT_NE(time, nullptr);
    CWnd* field = time->GetControl(37632);
    ASSERT_NE(field, nullptr);
    doc->m_timeActivity = 5;
    // The menu resource exists: it is tracked by a hook that chooses nothing.
    const NXPopupMenuTestHook saved = NXSetPopupMenuTestHook([](HMENU, int, int) -> UINT { return 0; });
    field->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    NXSetPopupMenuTestHook(saved);
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].first, 768u);
    EXPECT_EQ(ui->asked[0].second, 0);   // paused while the menu was open
    EXPECT_EQ(doc->m_timeActivity, 5);   // and running again afterwards
    doc->m_timeActivity = 0;
}

TEST_F(Panels, TheObserverButtonOpensAndClosesThePanelsOwnFrame)
{
    Start();
    EXPECT_FALSE(pm->IsObserverOpen());
    frame->SendMessage(WM_COMMAND, 37709);
    ASSERT_TRUE(pm->IsObserverOpen());
    PanelFrameWnd* f = pm->GetObserverFrame();
    CRect client;
    f->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 228);
    EXPECT_EQ(client.Height(), 352);
    PanelWnd* panel = dynamic_cast<PanelWnd*>(f->GetDlgItem(kObserverPanelId));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetControlSet(), 10);
    EXPECT_NE(panel->GetControl(38145), nullptr);   // "Find"
    f->SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frame->SendMessage(WM_COMMAND, 37709);
    EXPECT_FALSE(pm->IsObserverOpen());
    EXPECT_EQ(pm->GetPosition(3), CPoint(40, 50));
}

TEST_F(Panels, AFloatingColumnPassesTheWindowKeysToTheMainWindowAndNeverClosesItself)
{
    Start();
    PanelColumnWnd* column = pm->GetSingleColumn();
    ASSERT_NE(column, nullptr);
    ASSERT_FALSE(column->IsDocked());
    // F6 gives the focus to the main window (which hands it to its view).
    column->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), column);
    column->SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW, VK_F6);
    CWnd* focus = CWnd::GetFocus();
    EXPECT_TRUE(focus == frame || frame->IsChild(focus));
    // Without a palette (a display of more than 256 colours) the column realizes none.
    EXPECT_EQ(column->SendMessage(WM_QUERYNEWPALETTE), 0);
    CPalette palette;
    LOGPALETTE lp{0x300, 1, {{0, 0, 0, 0}}};
    ASSERT_TRUE(palette.CreatePalette(&lp));
    CPalette* old = frame->SetPalette(&palette);
    EXPECT_EQ(column->SendMessage(WM_QUERYNEWPALETTE), 1);
    frame->SetPalette(old);
    // In help mode the column shows the help cursor.
    frame->SetHelpMode(1);
    EXPECT_EQ(column->SendMessage(WM_SETCURSOR, WPARAM(column->m_hWnd), 1 /* client area */), TRUE);
    frame->SetHelpMode(0);
    // A close request over the column (the desktop's, or Alt+F4) closes the program, not
    // the column alone: the main window goes, and the manager with its columns.
    column->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    NXPumpMessages(5);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// A main window too low for the tall panels one above the other: every mode's columns
// keep each shown panel within the sky view, none over the menu bar or below the window
// (a floating column placed low moves up as its panels grow), the panels side by side in
// runs that do not overlap.
TEST_F(Panels, OnALowWindowEveryShownPanelStaysInTheSkyView)
{
    Start();
    frame->ShowWindow(SW_RESTORE);
    frame->SetWindowPos(nullptr, 0, 0, 780, 540, SWP_NOZORDER);
    NXPumpMessages(10);
    const CRect sky = frame->GetSkyArea();
    ASSERT_LT(sky.Height(), 540);
    for (int mode : {2, 1, 0, 5, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        PanelLayoutState state;
        pm->GetLayoutState(state);
        for (int i = 0; i < 3; ++i) {
            state.m_columnPos[i][0] = sky.left + 10 + 300 * (i % 2);  // B beside A
            state.m_columnPos[i][1] = sky.bottom - 40;  // low in the sky: the panels would hang below it
        }
        state.m_sectionMask = 0x7FF;
        state.m_alignment = mode;
        state.m_largePanels[0] = state.m_largePanels[1] = state.m_largePanels[2] = 1;
        pm->SetLayoutState(state);
        NXPumpMessages(10);
        std::vector<CRect> panels;
        for (PanelColumnWnd* c : {pm->GetColumnA(), pm->GetColumnB(), pm->GetSingleColumn()})
            if (c)
                for (PanelWnd* p : c->GetPanels())
                    if (p->GetStyle() & WS_VISIBLE) {
                        CRect r;
                        p->GetWindowRect(&r);
                        panels.push_back(r);
                    }
        ASSERT_GE(panels.size(), 7u);
        for (size_t i = 0; i < panels.size(); ++i) {
            const CRect& r = panels[i];
            EXPECT_TRUE(r.left >= sky.left && r.top >= sky.top && r.right <= sky.right && r.bottom <= sky.bottom)
                << "panel " << i << " at " << r.left << "," << r.top << " - " << r.right << "," << r.bottom << " in "
                << sky.left << "," << sky.top << " - " << sky.right << "," << sky.bottom;
            for (size_t j = 0; j < i; ++j) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&r, &panels[j])) << "panels " << j << " and " << i << " overlap";
            }
        }
    }
}

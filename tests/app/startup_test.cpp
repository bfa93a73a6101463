// Start-up, the main frame, opening settings files and shutdown, under the offscreen platform.
#include "app/mainfrm.h"
#include "tests/support/mainframe_probe.h"
#include "app/nx3view.h"
#include "framework/fw.h"
#include "framework/raster.h"
#include "framework/skyutil.h"
#include "framework/sprite.h"
#include "sky/skylayer.h"
#include "document/mediapaths.h"
#include "app/nx3app.h"
#include "document/command.h"
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "document/shellhooks.h"
#include "document/startupservices.h"
#include "mediaobjects/texttable.h"
#include "platform/doc_filedialog.h"
#include "platform/doc_instance.h"
#include "platform/doc_menu.h"
#include "tests/support/gui_testing.h"
#include "tests/support/hostile_entries.h"
#include "tests/support/test_folder.h"
#include "tests/app/view_fixture.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_boxes;

int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    g_boxes.push_back(text ? text : "");
    return IDOK;
}

std::string String(UINT id)
{
    CString s;
    s.LoadString(id);
    return (LPCSTR)s;
}

using viewtest::TestApp;

int Zero() { return 0; }

std::vector<uint8_t> SettingsFile(int32_t jd, int16_t starsOn = 1)
{
    DocumentState d;
    d.InitNewDocument();
    d.m_jd = jd;
    d.m_display.m_starsOn = starsOn;
    // Every frame stores the limiting magnitude of the zoom (the base one at zoom 1).
    d.m_display.m_limitingMagnitude = d.m_display.m_baseLimitingMagnitude;
    // A state that reading leaves as it is: no centre-on object (the time setter drops
    // it) and the position system that follows from the position type.
    d.m_centerOn[0] = 0;
    d.m_centerOn[1] = -1;
    d.m_positionCoordSys = 3;
    return d.SaveSettingsBytes();
}

void Write(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string IniValue(const char* key)
{
    char buf[256] = {0};
    GetPrivateProfileString("Nimbolux 3", key, "<none>", buf, sizeof buf, "TOLVAR.INI");
    return buf;
}

fs::path BuiltIcons()
{
    return fs::path(NX_BUILD_DIR) / "MEDIA" / "SKYOBJCT" / "ICONS";
}

struct Startup : ::testing::Test {
    fs::path base, prog, cwd;
    std::string savedCwd;
    NXMessageBoxTestHook savedBoxHook = nullptr;
    std::string savedConfig;
    std::string savedRuntime;
    void SetUp() override
    {
        base = MakeTestFolder("nx_start_");
        ASSERT_FALSE(base.empty());
        prog = base / "prog";
        cwd = base / "cwd";
        fs::create_directories(prog / "MEDIA" / "Start");
        fs::copy_file(fs::path(NX_BUILD_DIR) / "MEDIA" / "Start" / "Loading.pic",
                      prog / "MEDIA" / "Start" / "Loading.pic");
        // The sprite sets the data build wrote.
        fs::create_directories(prog / "MEDIA" / "SKYOBJCT");
        fs::create_directory_symlink(BuiltIcons(), prog / "MEDIA" / "SKYOBJCT" / "ICONS");
        // The comets' and the other sky pictures: without them the comets layer reports
        // its missing picture, in a box once an earlier case has installed the scene's
        // hooks, so that the boxes a case counts would depend on the cases before it.
        fs::create_directory_symlink(fs::path(NX_BUILD_DIR) / "MEDIA" / "SKYOBJCT" / "IMAGES",
                                     prog / "MEDIA" / "SKYOBJCT" / "IMAGES");
        // The panels' menu file the data build wrote.
        fs::create_directory_symlink(fs::path(NX_BUILD_DIR) / "MEDIA" / "panels", prog / "MEDIA" / "panels");
        // The catalogues and planet tables the data build wrote.
        for (const char* root : {"CATALOGS", "PLANDATA"})
            fs::create_directory_symlink(fs::path(NX_BUILD_DIR) / root, prog / root);
        fs::create_directories(cwd);
        Write(prog / "Default.NX3", SettingsFile(2451545));
        // A settings folder of this test's own: its TOLVAR.INI and its running-copy
        // socket stay apart from other tests running at the same time.
        fs::create_directories(base / "config");
        savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        fs::create_directories(base / "run");
        savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", (base / "run").c_str(), 1);
        savedCwd = fs::current_path().string();
        fs::current_path(cwd);
        CDocWinApp::s_arguments.clear();
        g_boxes.clear();
        savedBoxHook = NXSetMessageBoxTestHook(RecordBox);
        WritePrivateProfileString("Nimbolux 3", nullptr, nullptr, "TOLVAR.INI");
    }
    void TearDown() override
    {
        NXSetMessageBoxTestHook(savedBoxHook);
        g_StartUpServices.quickTimeStart = [] { return 1; };
        g_StartUpServices.loadKeplerTable = [] { return 1; };
        g_StartUpServices.loadPlanetaryTablesOverride = nullptr;
        PanelManager::s_failInitialize = 0;
        CDocWinApp::s_arguments.clear();
        fs::current_path(savedCwd);
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        if (savedRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        fs::remove_all(base);
    }
    void Prepare(TestApp& app) { app.module = (prog / "nimbolux").string(); }
};

}  // namespace

TEST_F(Startup, EachFailureEndsWithItsMessage)
{
    struct Case {
        const char* name;
        UINT message;
        void (*arrange)(TestApp&, Startup&);
    };
    const Case cases[] = {
        {"colour depth", 3283, [](TestApp& a, Startup&) { a.bits = 4; }},
        {"movie services", 3150, [](TestApp&, Startup&) { g_StartUpServices.quickTimeStart = Zero; }},
        {"program folder", 3278, [](TestApp& a, Startup&) { a.module = "nimbolux"; }},
        {"ephemeris tables", 3152, [](TestApp&, Startup&) { g_StartUpServices.loadPlanetaryTablesOverride = Zero; }},
        {"Kepler table", 3151, [](TestApp&, Startup&) { g_StartUpServices.loadKeplerTable = Zero; }},
        {"panel manager", 3115, [](TestApp&, Startup&) { PanelManager::s_failInitialize = 1; }},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        {
            TestApp app;
            Prepare(app);
            c.arrange(app, *this);
            EXPECT_FALSE(app.InitInstance()) << c.name;
            std::string shown;
            for (const std::string& b : g_boxes)
                shown += "[" + b + "] ";
            ASSERT_EQ(g_boxes.size(), 1u) << c.name << ": " << shown;
            EXPECT_EQ(g_boxes[0], String(c.message)) << c.name;
            app.Shutdown();
        }
        TearDown();
        SetUp();
    }
}

// A pipe or a folder in place of the tooltip table leaves the program without tooltips,
// started and answering.
TEST_F(Startup, APipeOrAFolderAsTheTooltipTableDoesNotStopTheStart)
{
    ExpectHostileEntriesRefused({{"the tooltip table at start", {"ToolTips.txt"}, [this](const std::string& folder) {
                                      const fs::path table = prog / "MEDIA" / "ToolTips.txt";
                                      fs::create_symlink(folder + "ToolTips.txt", table);
                                      TestApp app;
                                      Prepare(app);
                                      EXPECT_TRUE(app.InitInstance());
                                      EXPECT_NE(app.m_pMainWnd, nullptr);
                                      const bool tooltips = g_pToolTipTable && g_pToolTipTable->GetRowCount() > 0;
                                      app.Shutdown();
                                      fs::remove(table);
                                      return tooltips;
                                  },
                                  60}});
}

// A TOLVAR.INI too large to be a settings file is passed over for the built-in preferences,
// and the user is told once why they are back.
TEST_F(Startup, APreferencesFileTooLargeToReadIsSaidOnce)
{
    const PreferencesRecord saved = g_Preferences;
    const fs::path ini = base / "config" / "nimbolux" / "TOLVAR.INI";
    fs::create_directories(ini.parent_path());
    {
        std::ofstream out(ini, std::ios::binary);
        out << "[Nimbolux 3]\r\nIntroduction=0\r\n";
        const std::string comment = ";" + std::string(1022, 'x') + "\r\n";
        for (int i = 0; i < 4 * 1024; ++i)
            out << comment;
    }
    ASSERT_GT(fs::file_size(ini), size_t(4) << 20);
    g_Preferences.Load();
    EXPECT_EQ(g_Preferences.m_introduction, 1) << "the built-in value";
    {
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_NE(g_boxes[0].find("TOLVAR.INI is larger than 4 MB and was not read"), std::string::npos) << g_boxes[0];
        app.Shutdown();
    }
    // A file of a settings file's size is read, and nothing is said.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[Nimbolux 3]\r\nIntroduction=0\r\n";
    g_Preferences.Load();
    EXPECT_EQ(g_Preferences.m_introduction, 0);
    g_boxes.clear();
    {
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
        app.Shutdown();
    }
    g_Preferences = saved;
}

TEST_F(Startup, AFirstFileThatCannotBeReadStartsWithTheBuiltInSettingsAndSaysSoOnce)
{
    struct Case {
        const char* name;
        void (*arrange)(Startup&);
        const char* file;    // the file the message names
        const char* reason;  // a part of the reason given
    };
    static std::string badArgument;
    const Case cases[] = {
        {"no default file", [](Startup& s) { fs::remove(s.prog / "Default.NX3"); }, "Default.NX3", ""},
        {"a damaged default file in the current folder",
         [](Startup& s) { Write(s.cwd / "Default.NX3", std::vector<uint8_t>(1106, 0x5A)); },
         "Default.NX3", "header"},
        {"a short default file",
         [](Startup& s) {
             auto b = SettingsFile(2451545);
             b.resize(300);
             Write(s.prog / "Default.NX3", b);
         },
         "Default.NX3", "damaged or incomplete"},
        {"a bad file on the command line",
         [](Startup& s) {
             badArgument = (s.base / "bad.nx3").string();
             std::ofstream(badArgument) << "not a settings file";
             CDocWinApp::s_arguments = {badArgument.c_str()};
         },
         "bad.nx3", ""},
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        g_boxes.clear();
        {
            TestApp app;
            Prepare(app);
            ASSERT_TRUE(app.InitInstance()) << c.name;
            ASSERT_EQ(g_boxes.size(), 1u) << c.name;
            EXPECT_NE(g_boxes[0].find(c.file), std::string::npos) << c.name << ": " << g_boxes[0];
            EXPECT_NE(g_boxes[0].find("built-in settings"), std::string::npos) << g_boxes[0];
            EXPECT_NE(g_boxes[0].find(c.reason), std::string::npos) << c.name << ": " << g_boxes[0];
            auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
            ASSERT_NE(frame, nullptr) << c.name;
            EXPECT_TRUE(frame->IsWindowVisible());
            auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
            ASSERT_NE(doc, nullptr);
            // The built-in settings: stars, planets and the sky's colour; no file named.
            EXPECT_EQ(doc->m_loaded, 1);
            EXPECT_EQ(doc->m_display.m_starsOn, 1);
            EXPECT_EQ(doc->m_display.m_planetsOn, 1);
            EXPECT_EQ(doc->m_display.m_naturalSkyColor, 1);
            EXPECT_TRUE(doc->GetPathName().IsEmpty()) << c.name;
            EXPECT_FALSE(doc->IsModified());
            app.Shutdown();
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Startup, OpensTheFrameAndWritesItsKeysAtShutdown)
{
    WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "0", "TOLVAR.INI");
    WritePrivateProfileString("Nimbolux 3", "Home", "10 40 50 0 3", "TOLVAR.INI");
    {
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_EQ(app.m_showTooltips, 0);
        // The panels read the setting through the shell's hook.
        ASSERT_NE(g_ShellHooks.panelTooltips, nullptr);
        EXPECT_FALSE(g_ShellHooks.panelTooltips());
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_TRUE(frame->IsPanelManagerReady());  // the stand-in panel manager's flag
        ASSERT_NE(frame->GetStatusBar(), nullptr);
        EXPECT_EQ(frame->GetStatusBar()->GetCount(), 5);
        EXPECT_EQ(frame->GetStatusBar()->GetItemID(2), 345u);
        EXPECT_EQ(frame->HomeRect().left, 10);
        EXPECT_EQ(frame->HomePage(), 3);
        auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_loaded, 1);
        EXPECT_EQ(doc->m_display.m_starsOn, 1);
        EXPECT_EQ(g_pSkyViewState, &doc->m_view);
        // A pending resize goes back to the last good size, never to the smallest.
        CRect before, after;
        frame->GetWindowRect(&before);
        frame->RequestResize();
        app.OnIdle(0);
        frame->GetWindowRect(&after);
        EXPECT_EQ(after.Width(), before.Width());
        EXPECT_EQ(after.Height(), before.Height());
        EXPECT_EQ(MainFrameProbe::ResizePending(frame), 0);

        // Closing removes the page the program generated and no other file of that name.
        const fs::path foreign = base / "tmp.htm";
        const fs::path generated = base / "gen" / "tmp.htm";
        fs::create_directories(base / "gen");
        std::ofstream(foreign) << "user's page";
        std::ofstream(generated) << "generated";
        frame->BrowserURL() = foreign.string().c_str();
        frame->SetGeneratedPage(generated.string().c_str());

        app.m_showTooltips = 1;
        EXPECT_TRUE(g_ShellHooks.panelTooltips());
        frame->HomePage() = 2;
        frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
        app.Run();
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(fs::exists(foreign));
        EXPECT_FALSE(fs::exists(generated));
    }
    EXPECT_EQ(IniValue("ShowTooltips"), "1");
    EXPECT_EQ(IniValue("Home"), "10 40 50 0 2");
    // The next start reads them back.
    {
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.m_showTooltips, 1);
        app.Shutdown();
    }
}

TEST_F(Startup, ProfileNumbersOutOfRangeAreReadWithinTheirRangesAndWrittenBackSo)
{
    WritePrivateProfileString("Nimbolux 3", "ShowTooltips", "99999999999", "TOLVAR.INI");
    WritePrivateProfileString("Nimbolux 3", "Home", "-99999999999 70000 12 -5 3000000000", "TOLVAR.INI");
    WritePrivateProfileString("Nimbolux 3", "Alignment", "-7", "TOLVAR.INI");
    WritePrivateProfileString("Nimbolux 3", "Sections", "4294967295", "TOLVAR.INI");
    std::string homeText;
    {
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.m_showTooltips, 1);
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        // A place far off the screen comes back inside the sky view, with no height.
        const CRect sky = frame->GetSkyArea();
        EXPECT_TRUE(sky.PtInRect(frame->HomeRect().TopLeft()));
        EXPECT_EQ(frame->HomeRect().bottom, frame->HomeRect().top);
        homeText = std::to_string(frame->HomeRect().left) + " " + std::to_string(frame->HomeRect().top) + " " +
                   std::to_string(frame->HomeRect().bottom) + " 0 4";
        EXPECT_EQ(MainFrameProbe::HomeOpen(frame), 0);
        EXPECT_EQ(frame->HomePage(), 4);
        PanelLayoutState layout;
        frame->GetPanelManager()->GetLayoutState(layout);
        EXPECT_EQ(layout.m_alignment, 2);   // an impossible mode: the default one
        EXPECT_EQ(layout.m_sectionMask, 127);
        frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
        app.Run();
    }
    EXPECT_EQ(IniValue("ShowTooltips"), "1");
    EXPECT_EQ(IniValue("Home"), homeText);
    EXPECT_EQ(IniValue("Alignment"), "4 2 3 3 3");
    EXPECT_EQ(IniValue("Sections"), "127 0 0 0");
}

TEST_F(Startup, IdlePassesRunOnlyWhileSomethingMoves)
{
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance());
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    ASSERT_NE(doc, nullptr);
    NXPumpMessages(200);
    // At rest: the loop waits for events instead of a pass every 4 ms.
    EXPECT_FALSE(app.WantsIdlePasses());
    unsigned long before = NXIdlePassCount();
    NXPumpMessages(500);
    EXPECT_LT(NXIdlePassCount() - before, 20u);
    // A running time activity steps on the passes, as it always did.
    const int32_t jd = doc->m_jd;
    const double fraction = doc->m_dayFraction;
    doc->SetTimeActivity(1);
    EXPECT_TRUE(app.WantsIdlePasses());
    // Passes keep coming: more than twenty, waited for up to ten seconds since a
    // slow (sanitized) build takes tens of milliseconds over each step.
    before = NXIdlePassCount();
    for (int waited = 0; waited < 10000 && NXIdlePassCount() - before <= 20u; waited += 100)
        NXPumpMessages(100);
    EXPECT_GT(NXIdlePassCount() - before, 20u);
    EXPECT_NE(double(doc->m_jd) + doc->m_dayFraction, double(jd) + fraction);
    doc->SetTimeActivity(0);
    // A running command block asks for passes until its last statement.
    ExecuteString(doc, "{SET ZOOM VALUE 0.5;SET ZOOM VALUE 0.5;}");
    const bool blockWanted = app.WantsIdlePasses();
    NXPumpMessages(200);
    EXPECT_TRUE(blockWanted);
    EXPECT_FALSE(app.WantsIdlePasses());
    app.Shutdown();
}

TEST_F(Startup, OpeningFiles)
{
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    ASSERT_NE(doc, nullptr);

    // A settings file reads back and saves byte for byte.
    const fs::path mine = base / "mine.nx3";
    Write(mine, SettingsFile(2460000));
    ASSERT_NE(app.OpenDocumentFile(mine.string().c_str()), nullptr);
    EXPECT_EQ(doc->m_jd, 2460000);
    const fs::path copy = base / "copy.nx3";
    ASSERT_TRUE(doc->OnSaveDocument(copy.string().c_str()));
    EXPECT_EQ(Read(copy), Read(mine));

    // A settings file dropped on the main window opens like File / Open Settings.
    const fs::path dropped = base / "dropped.nx3";
    Write(dropped, SettingsFile(2455000));
    const std::string droppedName = dropped.string();
    const char* const droppedFiles[] = {droppedName.c_str(), nullptr};
    ASSERT_TRUE(NXTestDropFiles(app.m_pMainWnd->m_hWnd, droppedFiles, 10, 10));
    NXPumpMessages(0);
    EXPECT_EQ(doc->m_jd, 2455000);
    EXPECT_EQ(std::string((LPCSTR)doc->GetPathName()), droppedName);
    ASSERT_NE(app.OpenDocumentFile(mine.string().c_str()), nullptr);

    // File / Revert from the menu reaches the application and reads the file again.
    doc->m_jd = 2400000;
    doc->SetModifiedFlag(TRUE);
    app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_REVERT);
    EXPECT_EQ(doc->m_jd, 2460000);
    EXPECT_FALSE(doc->IsModified());

    // A bad header is refused and the document keeps its file: a later save writes
    // where it came from, never over the refused file.
    const fs::path bad = base / "bad.nx3";
    auto badBytes = SettingsFile(2440000);
    badBytes[3] = 0x04;  // version 0x400
    Write(bad, badBytes);
    g_boxes.clear();
    EXPECT_EQ(app.OpenDocumentFile(bad.string().c_str()), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], String(3279));
    EXPECT_EQ(std::string((LPCSTR)doc->GetPathName()), mine.string());
    EXPECT_EQ(doc->m_jd, 2460000);
    EXPECT_EQ(Read(bad), badBytes);

    // A short file is refused with one message and changes nothing.
    const fs::path shortFile = base / "short.nx3";
    auto shortBytes = SettingsFile(2440000);
    shortBytes.resize(500);
    Write(shortFile, shortBytes);
    g_boxes.clear();
    EXPECT_EQ(app.OpenDocumentFile(shortFile.string().c_str()), nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(doc->m_jd, 2460000);

    // A previous-version file opened from File / Open Settings counts as modified.
    std::vector<uint8_t> old(6 + 1162, 0);
    old[0] = 'N';
    old[1] = 'X';
    old[3] = 0x02;
    old[4] = 0;  // settings block only
    old[6 + 1148] = 1;
    old[6 + 1150] = 3;  // the Earth
    const fs::path oldFile = base / "old.nxs";
    Write(oldFile, old);
    static std::string chosen;
    chosen = oldFile.string();
    NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = chosen.c_str();
        return IDOK;
    });
    app.OnOpenSettings();
    NXSetFileDialogHook(nullptr);
    EXPECT_EQ(uint16_t(doc->m_fileHeader[1]), 0x200);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(FALSE);

    app.Shutdown();
}

TEST_F(Startup, StandInStatusClockAndPanelsFollowTimeAndToursAndHelpClicksStoreThePage)
{
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    ASSERT_NE(doc, nullptr);

    // The status-bar clock's timer runs while the time follows the system clock and its
    // pane is switched on (the pane shows a fixed stand-in text, not the time); the busy
    // pane shows while a selected body is integrated.
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    doc->SetTimeActivity(5);
    EXPECT_EQ(MainFrameProbe::TimeTimer(frame), 1u);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneState(2), 1);
    doc->SetTimeActivity(0);
    EXPECT_EQ(MainFrameProbe::TimeTimer(frame), 0u);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneState(2), 0);
    ViewingState state = *doc;
    state.m_display.m_spacecraftOn = 1;
    state.m_display.m_spacecraftPreciseOrbit = 1;
    state.m_display.m_selectedSpacecraft.SetCatalogueIndex(3);
    frame->UpdateBusyIndicator(state);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneState(1), 1);
    state.m_display.m_selectedSpacecraft.SetCatalogueIndex(-1);
    frame->UpdateBusyIndicator(state);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneState(1), 0);

    // The pane of the pointer's place shows its widest text whole (3 pixels of margin each
    // side), north or south of the equator, inside the bar.
    for (const char sign : {'-', '+'}) {
        CMainStatusBar* bar = frame->GetStatusBar();
        const AngleParts ra{'+', 23, 59, 59.99f}, dec{sign, 89, 59, 59.99f};
        const std::string text = CNX3View::PointerPlaceText(ra, dec);
        CRect pane, client;
        bar->GetItemRect(4, &pane);
        bar->GetClientRect(&client);
        CClientDC dc(bar);
        EXPECT_GE(pane.Width() - 2 * 3, dc.GetTextExtent(text.c_str(), int(text.size())).cx) << text;
        EXPECT_LE(pane.right, client.right);
        EXPECT_GE(pane.left, 0);
    }

    // A tour names itself in the caption and hides the panels; its end restores both.
    CString caption;
    frame->GetWindowText(caption);
    PanelLayoutState before;
    frame->GetPanelManager()->GetLayoutState(before);
    frame->SetTourMode(SW_HIDE, "Moon tour");
    CString during;
    frame->GetWindowText(during);
    EXPECT_STREQ(during, caption + " - Moon tour");
    EXPECT_TRUE(frame->IsTourMode());
    PanelLayoutState now;
    frame->GetPanelManager()->GetLayoutState(now);
    EXPECT_EQ(now.m_sectionMask, 0);
    EXPECT_EQ(frame->GetPanelManager()->GetAlignment(), 2);
    frame->SetTourMode(SW_SHOW, nullptr);
    CString after;
    frame->GetWindowText(after);
    EXPECT_STREQ(after, caption);
    EXPECT_FALSE(frame->IsTourMode());
    frame->GetPanelManager()->GetLayoutState(now);
    EXPECT_EQ(now.m_sectionMask, before.m_sectionMask);
    EXPECT_EQ(frame->GetPanelManager()->GetAlignment(), before.m_alignment);

    // Help-cursor clicks: a control with a page ends help mode and stores the page's
    // address for the help browser (no browser window exists yet); one without a page is
    // swallowed and help mode goes on; the help button gets its click.
    TextTable table;
    table.Parse("500\tA control\t0\tcontrol.htm\n");
    TextTable* saved = g_pToolTipTable;
    g_pToolTipTable = &table;
    CWnd withPage, withoutPage, helpButton;
    withPage.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, 500);
    withoutPage.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, 501);
    helpButton.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, ID_HELP_CURSOR_BUTTON);
    MSG msg{};
    msg.message = WM_LBUTTONDOWN;
    frame->SetHelpMode(1);
    msg.hwnd = withoutPage.GetSafeHwnd();
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    EXPECT_EQ(frame->HelpMode(), 1);
    msg.hwnd = helpButton.GetSafeHwnd();
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    msg.hwnd = withPage.GetSafeHwnd();
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    EXPECT_EQ(frame->HelpMode(), 0);
    const std::string url = (LPCSTR)frame->BrowserURL();
    EXPECT_EQ(url.rfind("file://", 0), 0u);
    EXPECT_NE(url.find("MEDIA/HELP_MANUAL/control.htm"), std::string::npos) << url;
    g_pToolTipTable = saved;
    app.Shutdown();
}

TEST_F(Startup, LoadSettingsNamesTheDocumentOnlyAfterAGoodOpenAndSaveKeepsOtherFiles)
{
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    ASSERT_NE(doc, nullptr);

    // A good file opens and names the document.
    Write(prog / "MEDIA" / "good.nx3", SettingsFile(2455555));
    ExecuteString(doc, "LOAD SETTINGS MEDIA:good.nx3;");
    EXPECT_EQ(doc->m_jd, 2455555);
    const std::string good = (LPCSTR)doc->GetPathName();
    EXPECT_EQ(fs::path(good).filename(), "good.nx3");

    // A catalogue is refused with its message; the document keeps its name and a
    // save writes a settings file, never the catalogue (nor the tour's file: it lies in
    // the data tree, so the save asks for a name).
    std::vector<uint8_t> catalogue(4000);
    for (size_t i = 0; i < catalogue.size(); ++i)
        catalogue[i] = uint8_t(i * 7 + 3);
    const fs::path catalogueFile = prog / "MEDIA" / "STARS.DAT";
    Write(catalogueFile, catalogue);
    g_boxes.clear();
    ExecuteString(doc, "LOAD SETTINGS MEDIA:STARS.DAT;");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], String(3279));
    EXPECT_EQ(std::string((LPCSTR)doc->GetPathName()), good);
    const std::vector<uint8_t> goodBefore = Read(good);
    doc->m_jd = 2456000;
    static std::string answer;
    answer = (base / "config" / "nimbolux" / "mine.nx3").string();
    NXSetFileDialogHook([](CFileDialog* d) {
        d->m_strPath = answer.c_str();
        return IDOK;
    });
    ASSERT_TRUE(doc->DoFileSave());
    NXSetFileDialogHook(nullptr);
    EXPECT_EQ(Read(catalogueFile), catalogue);
    EXPECT_EQ(Read(good), goodBefore);
    EXPECT_EQ(Read(answer).size(), 1106u);

    // Save As onto a file that is not a settings file is refused with a message; an
    // empty file or a settings file is replaced.
    g_boxes.clear();
    EXPECT_FALSE(doc->OnSaveDocument(catalogueFile.string().c_str()));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("not a settings file"), std::string::npos) << g_boxes[0];
    EXPECT_EQ(Read(catalogueFile), catalogue);
    const fs::path empty = base / "empty.nx3";
    Write(empty, {});
    EXPECT_TRUE(doc->OnSaveDocument(empty.string().c_str()));
    EXPECT_EQ(Read(empty).size(), 1106u);
    app.Shutdown();
}

namespace {

// The file dialog's answers: what it was opened with, and the name it gives (empty:
// the user cancels).
struct DialogAnswer {
    static inline std::vector<std::string> asked;
    static inline std::string answer;
    static int Answer(CFileDialog* d)
    {
        asked.push_back((LPCSTR)d->m_strPath);
        if (answer.empty())
            return IDCANCEL;
        d->m_strPath = answer.c_str();
        return IDOK;
    }
};

}  // namespace

TEST_F(Startup, SavingNeverWritesTheDataTreeAndSaveAsAsksInTheSettingsFolder)
{
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    ASSERT_NE(doc, nullptr);
    const fs::path settings = base / "config" / "nimbolux";
    const fs::path tour = prog / "MEDIA" / "Tours" / "Winter.nx3";
    fs::create_directories(tour.parent_path());
    Write(tour, SettingsFile(2455555));
    const std::vector<uint8_t> tourBytes = Read(tour);
    NXSetFileDialogHook(DialogAnswer::Answer);

    struct Case {
        const char* what;
        void (*save)(CMainFrame*, CNX3Doc*);
        std::string answer;   // the dialog's answer, empty: cancelled
        bool saved;
        const char* message;  // a part of the message shown, or null for none
    };
    auto plainSave = [](CMainFrame* f, CNX3Doc*) { f->SendMessage(WM_COMMAND, ID_FILE_SAVE); };
    auto saveAs = [](CMainFrame* f, CNX3Doc*) { f->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS); };
    const Case cases[] = {
        {"Save of a tour's file, cancelled", plainSave, "", false, nullptr},
        {"Save of a tour's file", plainSave, (settings / "Winter.nx3").string(), true, nullptr},
        {"Save As", saveAs, (base / "elsewhere.nx3").string(), true, nullptr},
        {"Save As into the data tree", saveAs, (prog / "MEDIA" / "mine.nx3").string(), false, "data folder"},
    };
    for (const Case& c : cases) {
        ExecuteString(doc, "LOAD SETTINGS MEDIA:Tours:Winter.nx3;");
        ASSERT_EQ(fs::path((LPCSTR)doc->GetPathName()), tour) << c.what;
        doc->m_jd = 2456789;
        doc->SetModifiedFlag(TRUE);
        DialogAnswer::asked.clear();
        DialogAnswer::answer = c.answer;
        g_boxes.clear();
        c.save(dynamic_cast<CMainFrame*>(app.m_pMainWnd), doc);
        // The dialog opens once, at the tour's name in the user's settings folder.
        ASSERT_EQ(DialogAnswer::asked.size(), 1u) << c.what;
        EXPECT_EQ(fs::path(DialogAnswer::asked[0]), settings / "Winter.nx3") << c.what;
        EXPECT_EQ(Read(tour), tourBytes) << c.what;
        if (c.saved) {
            EXPECT_EQ(Read(c.answer).size(), 1106u) << c.what;
            EXPECT_EQ(std::string((LPCSTR)doc->GetPathName()), c.answer) << c.what;
            EXPECT_FALSE(doc->IsModified()) << c.what;
        } else {
            EXPECT_TRUE(c.answer.empty() || !fs::exists(c.answer)) << c.what;
            EXPECT_EQ(fs::path((LPCSTR)doc->GetPathName()), tour) << c.what;
        }
        if (c.message) {
            ASSERT_EQ(g_boxes.size(), 1u) << c.what;
            EXPECT_NE(g_boxes[0].find(c.message), std::string::npos) << g_boxes[0];
        } else {
            EXPECT_TRUE(g_boxes.empty()) << c.what << ": " << (g_boxes.empty() ? "" : g_boxes[0]);
        }
    }

    // A file of the user's own is saved in place, without a question.
    const fs::path mine = base / "elsewhere.nx3";
    ASSERT_NE(app.OpenDocumentFile(mine.string().c_str()), nullptr);
    doc->m_jd = 2400000;
    DialogAnswer::asked.clear();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(DialogAnswer::asked.empty());
    NXSetFileDialogHook(nullptr);
    app.Shutdown();
}

TEST_F(Startup, TheUsersDefaultSettingsAreSavedInTheSettingsFolderAndReadFirst)
{
    const fs::path shipped = prog / "Default.NX3";
    const std::vector<uint8_t> shippedBytes = Read(shipped);
    const fs::path own = base / "config" / "nimbolux" / "Default.NX3";
    NXSetFileDialogHook(DialogAnswer::Answer);
    DialogAnswer::asked.clear();
    {
        // No own file: the shipped one opens; Save writes the user's own, without a
        // question, and leaves the shipped one as it was.
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
        auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(fs::path((LPCSTR)doc->GetPathName()), shipped);
        doc->m_display.m_starsOn = 0;
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE);
        EXPECT_TRUE(DialogAnswer::asked.empty());
        EXPECT_EQ(Read(shipped), shippedBytes);
        ASSERT_TRUE(fs::exists(own));
        EXPECT_EQ(fs::path((LPCSTR)doc->GetPathName()), own);
        app.Shutdown();
    }
    TearDown();
    SetUp();
    NXSetFileDialogHook(DialogAnswer::Answer);
    const fs::path ownNow = base / "config" / "nimbolux" / "Default.NX3";
    fs::create_directories(ownNow.parent_path());
    Write(ownNow, SettingsFile(2451545, 0));
    const std::vector<uint8_t> ownBytes = Read(ownNow);
    {
        // The own file is read at start; Open Default Settings opens the shipped one.
        TestApp app;
        Prepare(app);
        ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
        auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(fs::path((LPCSTR)doc->GetPathName()), ownNow);
        EXPECT_EQ(doc->m_display.m_starsOn, 0);
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN_DEFAULT_SETTINGS);
        EXPECT_EQ(fs::path((LPCSTR)doc->GetPathName()), fs::path(prog / "Default.NX3"));
        EXPECT_EQ(doc->m_display.m_starsOn, 1);
        EXPECT_EQ(Read(ownNow), ownBytes);
        EXPECT_TRUE(DialogAnswer::asked.empty());
        app.Shutdown();
    }
    NXSetFileDialogHook(nullptr);
}

TEST_F(Startup, AReadOnlySettingsFileIsNotReplaced)
{
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
    auto* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    ASSERT_NE(doc, nullptr);
    const fs::path locked = base / "locked.nx3";
    Write(locked, SettingsFile(2460000));
    const std::vector<uint8_t> before = Read(locked);
    ASSERT_NE(app.OpenDocumentFile(locked.string().c_str()), nullptr);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    doc->m_jd = 2400000;
    doc->SetModifiedFlag(TRUE);
    g_boxes.clear();
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("read-only"), std::string::npos) << g_boxes[0];
    EXPECT_EQ(Read(locked), before);
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(FALSE);
    app.Shutdown();
}

namespace {

// A first copy in another thread, speaking to later copies the way the program does.
struct FirstCopy {
    enum Behaviour { Answers, NeverAnswers };
    int fd = -1;
    std::thread thread;
    explicit FirstCopy(const std::string& path, Behaviour behaviour)
    {
        sockaddr_un addr{};
        int folder = -1;
        EXPECT_TRUE(NXSocketAddress(path, addr, folder)) << path;
        ::unlink(path.c_str());
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
        if (folder >= 0)
            ::close(folder);
        EXPECT_EQ(::listen(fd, 4), 0);
        if (behaviour == Answers)
            thread = std::thread([this] {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 5000) != 1)
                    return;
                const int c = ::accept(fd, nullptr, nullptr);
                char buf[16] = {0};
                ::read(c, buf, sizeof buf - 1);
                ::send(c, "ok\n", 3, MSG_NOSIGNAL);
                ::close(c);
            });
    }
    ~FirstCopy()
    {
        if (thread.joinable())
            thread.join();
        ::close(fd);
    }
};

// Connects as a later copy would and waits, pumping this program's messages, for the
// answer of a listener in this process.
std::string AskAndPump(const std::string& path)
{
    sockaddr_un addr{};
    int folder = -1;
    if (!NXSocketAddress(path, addr, folder))
        return "no address";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (folder >= 0)
        ::close(folder);
    if (!connected || ::write(fd, "raise\n", 6) != 6) {
        ::close(fd);
        return "no connection";
    }
    std::string answer;
    for (int i = 0; i < 100 && answer.find('\n') == std::string::npos; ++i) {
        NXPumpMessages(10);
        char buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            answer.append(buf, size_t(n));
    }
    ::close(fd);
    return answer;
}

}  // namespace

TEST_F(Startup, TheFirstCopyListensInThePrivateRuntimeFolderAndAnswersItsUser)
{
    static int activated = 0;
    activated = 0;
    ASSERT_TRUE(NXListenForInstances("NXTestWindowClass", [] { ++activated; }));
    const std::string path = NXInstanceSocketPath("NXTestWindowClass");
    ASSERT_EQ(path.rfind((base / "run" / "nimbolux").string() + "/", 0), 0u) << path;
    struct stat st {};
    ASSERT_EQ(::stat((base / "run" / "nimbolux").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(AskAndPump(path), "ok\n");
    EXPECT_EQ(activated, 1);
    // A caller of another user is not answered and raises nothing.
    NXSetInstanceUserForTest(long(::getuid()) + 1);
    EXPECT_EQ(AskAndPump(path), "");
    NXSetInstanceUserForTest(-1);
    EXPECT_EQ(activated, 1);
    NXStopListening();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(NXSignalRunningInstance("NXTestWindowClass"));
}

// The socket's path grows with the runtime folder's, and an address holds only 107 bytes: a
// runtime folder of any length still holds the socket, and a later copy still reaches it.
TEST_F(Startup, ARuntimeFolderOfAnyLengthHoldsTheSocket)
{
    const fs::path deep = base / "run" / std::string(120, 'r') / std::string(120, 'u');
    fs::create_directories(deep);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    static int activated = 0;
    activated = 0;
    const std::string path = NXInstanceSocketPath("NXTestWindowClass");
    ASSERT_GT(path.size(), sizeof(sockaddr_un{}.sun_path));
    ASSERT_TRUE(NXListenForInstances("NXTestWindowClass", [] { ++activated; }));
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(AskAndPump(path), "ok\n");
    EXPECT_EQ(activated, 1);
    NXStopListening();
    EXPECT_FALSE(fs::exists(path));
    // A later copy ends when the first answers.
    FirstCopy first(path, FirstCopy::Answers);
    EXPECT_TRUE(NXSignalRunningInstance("NXTestWindowClass"));
}

TEST_F(Startup, ALaterCopyEndsOnlyWhenItsUsersFirstCopyAnswers)
{
    const std::string path = NXInstanceSocketPath(g_MainWndClassName);
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* name;
        FirstCopy::Behaviour behaviour;
        long ownUid;  // -1: the real user
        bool ends;
    };
    const Case cases[] = {
        {"the first copy answers", FirstCopy::Answers, -1, true},
        // Waited for (the wait shortened here, still long enough to be said), then the start
        // ends: never a second copy. That it waits is said once, however long it waits.
        {"the first copy does not answer", FirstCopy::NeverAnswers, -1, true},
        {"the socket belongs to another user", FirstCopy::Answers, long(::getuid()) + 1, false},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        FirstCopy first(path, c.behaviour);
        NXSetInstanceUserForTest(c.ownUid);
        NXSetStartingWaitForTest(2000);
        TestApp second;
        Prepare(second);
        const auto t0 = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        const BOOL started = second.InitInstance();
        const std::string said = testing::internal::GetCapturedStderr();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        NXSetStartingWaitForTest(-1);
        NXSetInstanceUserForTest(-1);
        if (c.behaviour == FirstCopy::NeverAnswers) {
            const std::string waits = "does not answer: this start waits for its answer, for up to 2 seconds\n";
            size_t times = 0;
            for (size_t at = said.find(waits); at != std::string::npos; at = said.find(waits, at + 1))
                ++times;
            EXPECT_EQ(times, 1u) << c.name << ":\n" << said;
        }
        EXPECT_EQ(!started, c.ends) << c.name;
        EXPECT_TRUE(g_boxes.empty()) << c.name << ": " << (g_boxes.empty() ? "" : g_boxes[0]);
        EXPECT_EQ(second.m_pMainWnd != nullptr, !c.ends) << c.name;
        EXPECT_LT(seconds, 30.0) << c.name;
        if (started) {
            // It listens in place of the copy that did not answer.
            struct stat st {};
            EXPECT_EQ(::lstat(path.c_str(), &st), 0) << c.name;
        }
        second.Shutdown();
    }
}

TEST_F(Startup, AListenerRunningAsAnotherUserIdDoesNotStopTheStart)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a listener as another user id";
    const std::string path = NXInstanceSocketPath(g_MainWndClassName);
    ASSERT_FALSE(path.empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Binds in the user's folder, then listens as user "nobody" and answers everyone.
        sockaddr_un addr{};
        int folder = -1;
        if (!NXSocketAddress(path, addr, folder))
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setgid(65534) != 0 ||
            ::setuid(65534) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        ::write(ready[1], "r", 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            char buf[16];
            ::read(c, buf, sizeof buf);
            ::send(c, "ok\n", 3, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1) << "the listener did not start";
    ::close(ready[0]);
    EXPECT_FALSE(NXSignalRunningInstance(g_MainWndClassName));
    {
        TestApp app;
        Prepare(app);
        EXPECT_TRUE(app.InitInstance());
        EXPECT_TRUE(g_boxes.empty());
        app.Shutdown();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(Startup, AFolderThatIsNotPrivateHoldsNoSocketAndTheProgramStarts)
{
    fs::create_directories(base / "run" / "nimbolux");
    fs::permissions(base / "run" / "nimbolux", fs::perms::all);
    EXPECT_EQ(NXInstanceSocketPath(g_MainWndClassName), "");
    EXPECT_FALSE(NXListenForInstances(g_MainWndClassName, [] {}));
    TestApp app;
    Prepare(app);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_TRUE(fs::is_empty(base / "run" / "nimbolux"));
    app.Shutdown();
}

TEST(MenuText, ParsesPopupsItemsAndShortcuts)
{
    const auto popups = NXParseMenuText("# comment\nPOPUP &File\n  ITEM 57601 &Open...\tCtrl+O\n  SEPARATOR\n"
                                        "  ITEM x bad\n  ITEM 57665 E&xit\nEND\nITEM 1 outside\n");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text, "&File");
    ASSERT_EQ(popups[0].items.size(), 3u);
    EXPECT_EQ(popups[0].items[0].id, 57601u);
    EXPECT_EQ(popups[0].items[0].text, "&Open...");
    EXPECT_EQ(popups[0].items[0].shortcut, "Ctrl+O");
    EXPECT_EQ(popups[0].items[1].id, 0u);
    EXPECT_EQ(popups[0].items[2].id, 57665u);
}

TEST_F(Startup, BuildsTheSceneAndLoadsTheSpriteSets)
{
    ASSERT_TRUE(fs::exists(BuiltIcons() / "STSPRITE.DAT")) << "the data tree is built with the program";
    TestApp app;
    Prepare(app);
    ASSERT_TRUE(app.InitInstance()) << (g_boxes.empty() ? "" : g_boxes[0]);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
    // The application owns the scene from start-up; the view uses the same one.
    ASSERT_NE(app.m_pSky, nullptr);
    EXPECT_EQ(GetSky(), app.m_pSky);
    EXPECT_EQ(GetSkyScene(), app.m_pSky);
    // Every sprite set holds frames.
    for (const SpriteSet* set : {&g_ASSprite, &g_NSSprite, &g_PLSprite, &g_SSSprite, &g_STSprite})
        EXPECT_GT(set->FrameCount(), 0);
    // The raster drawers look colours up in the filled palette table: black and
    // white map to different palette entries.
    ASSERT_NE(g_PaletteIndexTable, nullptr);
    EXPECT_EQ(GetRasterPaletteTable(), g_PaletteIndexTable);
    EXPECT_TRUE(PaletteIndexTableFilled());
    EXPECT_NE(PaletteIndexFor565(0x0000), PaletteIndexFor565(0xFFFF));
    // Once the panels exist the view has its surface and has drawn the first frame.
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CNX3View*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->m_renders, 0);
    EXPECT_TRUE(view->GetSurface().IsValid());
    // The framework resolves media under the program folder.
    EXPECT_EQ(fs::path(FW_ResolveMediaPath("Default.NX3")), prog / "Default.NX3");
    // Documents open only under the data folders.
    EXPECT_TRUE(FW_IsUnderDataRoot((prog / "Default.NX3").c_str()));
    EXPECT_FALSE(FW_IsUnderDataRoot((base / "cwd" / "other.txt").c_str()));
    app.Shutdown();
    EXPECT_EQ(app.m_pSky, nullptr);
    EXPECT_EQ(GetRasterPaletteTable(), nullptr);
}

TEST_F(Startup, AMissingOrDamagedSpriteFileShowsOneMessageAndStartUpGoesOn)
{
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& icons);
        std::vector<std::string> boxes;  // a prefix of each message, in order
    };
    const Case cases[] = {
        {"no sprite folder", [](const fs::path& dir) { fs::remove(dir); },
         std::vector<std::string>(5, "Can't initialise sprite")},
        {"a damaged planet set",
         [](const fs::path& dir) {
             fs::remove(dir);
             fs::copy(BuiltIcons(), dir);
             fs::resize_file(dir / "PLSPRITE.DAT", 40);
         },
         {"MEDIA:SKYOBJCT:ICONS:PLSPRITE.DAT: "}},
    };
    for (const Case& c : cases) {
        c.arrange(prog / "MEDIA" / "SKYOBJCT" / "ICONS");  // each case has a new folder
        g_boxes.clear();
        {
            TestApp app;
            Prepare(app);
            EXPECT_TRUE(app.InitInstance()) << c.name;
            ASSERT_EQ(g_boxes.size(), c.boxes.size()) << c.name;
            for (size_t i = 0; i < c.boxes.size(); ++i)
                EXPECT_EQ(g_boxes[i].rfind(c.boxes[i], 0), 0u) << c.name << ": " << g_boxes[i];
            EXPECT_NE(app.m_pSky, nullptr) << c.name;
            // A set that failed is empty; the others are loaded.
            EXPECT_EQ(g_PLSprite.FrameCount(), 0) << c.name;
            EXPECT_EQ(g_STSprite.FrameCount() > 0, c.boxes.size() == 1) << c.name;
            app.Shutdown();
        }
        TearDown();
        SetUp();
    }
}

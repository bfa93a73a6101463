// The whole program started for the sky view tests: a program folder of its own with
// the default settings, its own configuration folder, and the main frame, view and
// document once it runs.
#pragma once
#include "framework/displaysettings.h"
#include "document/command.h"
#include "document/docstate.h"
#include "app/mainfrm.h"
#include "app/nx3app.h"
#include "document/nx3doc.h"
#include "app/nx3view.h"
#include "tests/support/run_command.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace viewtest {

// The texts of the message boxes shown (answered with OK) while RecordBox is the hook.
inline std::vector<std::string>& RecordedBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}
inline int RecordBox(LPCSTR text, LPCSTR, UINT)
{
    RecordedBoxes().push_back(text ? text : "");
    return IDOK;
}

// The program reporting a screen of `bits` per pixel (32 unless told) and the given file
// as its own.
struct TestApp : CNX3App {
    int bits = 32;
    std::string module;
    int ScreenBitsPerPixel() override { return bits; }
    DWORD ProgramFileName(char* buffer, DWORD size) override
    {
        std::snprintf(buffer, size, "%s", module.c_str());
        return DWORD(std::strlen(buffer));
    }
    // Ends a program whose start ran (or stopped), as the window and the run loop would.
    void Shutdown()
    {
        if (m_pMainWnd && m_pMainWnd->GetSafeHwnd())
            m_pMainWnd->DestroyWindow();
        m_pMainWnd = nullptr;
        ExitInstance();
        NXPumpMessages(0);  // takes the quit request of the destroyed main window
    }
};

class ViewFixture : public ::testing::Test {
protected:
    // The program and configuration folders under a fresh temporary folder named by
    // prefix, the program's default settings being those of d; no arguments.
    void MakeFolders(const char* prefix, DocumentState& d)
    {
        base = MakeTestFolder(prefix);
        if (base.empty())
            std::abort();
        std::filesystem::create_directories(base / "prog");
        std::filesystem::create_directories(base / "config");
        // The planet tables the data build wrote (the Kepler table is loaded at start-up).
        std::filesystem::create_directory_symlink(std::filesystem::path(NX_BUILD_DIR) / "PLANDATA",
                                                  base / "prog" / "PLANDATA");
        const std::vector<uint8_t> bytes = d.SaveSettingsBytes();
        std::ofstream(base / "prog" / "Default.NX3", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        CDocWinApp::s_arguments.clear();
        app.module = (base / "prog" / "nimbolux").string();
    }
    // After a successful InitInstance: the main frame, its view and document, and the
    // start-up messages handled.
    void FindWindows()
    {
        frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<CNX3View*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        doc = view->GetDocument();
        ASSERT_NE(doc, nullptr);
        NXPumpMessages(10);
    }
    // Closes the program and gives back the message box hook of before the test.
    void CloseProgram()
    {
        if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd())
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        NXPumpMessages(0);
        NXSetMessageBoxTestHook(savedBoxHook);
    }
    // Gives back the configuration folder and removes the folders.
    void RemoveFolders()
    {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        std::filesystem::remove_all(base);
    }

    std::filesystem::path base;
    std::string savedConfig;
    // The hook the test program had before the test: CloseProgram puts it back.
    NXMessageBoxTestHook savedBoxHook = [] {
        const NXMessageBoxTestHook hook = NXSetMessageBoxTestHook(nullptr);
        NXSetMessageBoxTestHook(hook);
        return hook;
    }();
    TestApp app;
    CMainFrame* frame = nullptr;
    CNX3View* view = nullptr;
    CNX3Doc* doc = nullptr;
};

// The program started from a folder of its own that links the data tree the build
// wrote (catalogues, media, index), so that it finds no other settings file first;
// message boxes are answered at once.
class DataTreeFixture : public ViewFixture {
protected:
    static int QuietBox(LPCSTR, LPCSTR, UINT) { return IDOK; }
    // Starts the program with the default settings of d in folders named by prefix.
    void StartInDataTree(const char* prefix, DocumentState& d)
    {
        const std::filesystem::path build(NX_BUILD_DIR);
        MakeFolders(prefix, d);
        for (const char* sub : {"CATALOGS", "MEDIA", "INDEX"}) {
            const std::filesystem::path folder = base / "prog" / sub;
            bool replaced = false;
            for (const auto& [name, bytes] : ownFiles)
                replaced = replaced || name.rfind(std::string(sub) + "/", 0) == 0;
            if (!replaced) {
                if (std::filesystem::exists(build / sub))
                    std::filesystem::create_directory_symlink(build / sub, folder);
                continue;
            }
            // A folder of links to the built files, the test's own files in their places.
            std::filesystem::create_directories(folder);
            if (std::filesystem::exists(build / sub))
                for (const auto& entry : std::filesystem::directory_iterator(build / sub))
                    if (!ownFiles.count(std::string(sub) + "/" + entry.path().filename().string()))
                        std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
            for (const auto& [name, bytes] : ownFiles)
                if (name.rfind(std::string(sub) + "/", 0) == 0)
                    std::ofstream(base / "prog" / name, std::ios::binary)
                        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(base / "prog");
        started = true;
        NXSetMessageBoxTestHook(QuietBox);
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
    }
    // Starts the program with a new document in the data tree the build wrote; skips the
    // test when that tree (its catalogues and media) is not there.
    void StartInBuiltDataTree(const char* prefix)
    {
        const std::filesystem::path build(NX_BUILD_DIR);
        if (!std::filesystem::exists(build / "CATALOGS") || !std::filesystem::exists(build / "MEDIA"))
            GTEST_SKIP() << "the data tree has not been built";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree(prefix, d);
    }
    // Starts the program with a new document in the data tree for a test that prints and
    // reads the pages back with pdftoppm; skips the test when the star catalogue has not
    // been built or pdftoppm is not installed (the caller then returns: IsSkipped()).
    void StartForPrintedPages(const char* prefix)
    {
        if (!std::filesystem::exists(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / "ST_RAM_3.DAT"))
            GTEST_SKIP() << "the star catalogue has not been built";
        if (RunCommand("command -v pdftoppm").empty())
            GTEST_SKIP() << "pdftoppm is not installed";
        DocumentState d;
        d.InitNewDocument();
        StartInDataTree(prefix, d);
    }
    // The item the sky window last drew for an object (type, index) in its hit list;
    // null when it drew none.
    const SkyItem* DrawnItem(int type, int index) const
    {
        const SkyItem* drawn = nullptr;
        for (const SkyItem& it : view->GetHitList())
            if (it.m_type == type && it.m_index == index)
                drawn = &it;
        return drawn;
    }
    // Makes the sky window fill the screen (the panels out of the way) and sets the time
    // to the Julian day jd (the time statement moves it by the difference).
    void FillScreenAndSetTime(double jd)
    {
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        PanelLayoutState layout;
        frame->GetPanelManager()->GetLayoutState(layout);
        layout.m_alignment = 6;
        frame->GetPanelManager()->SetLayoutState(layout);
        view->SendMessage(WM_SIZE, 0, MAKELPARAM(screenW, screenH));
        NXPumpMessages(10);
        const double delta = jd - (double(doc->m_jd) + doc->m_dayFraction);
        const double days = std::floor(delta);
        char text[160];
        std::snprintf(text, sizeof text, "SET TIME VALUE %.0f %.12f;", days, delta - days);
        SetAbsoluteMode(0);   // a relative move forwards, whatever a test before left
        SetReplayDirection(1);
        ExecuteString(doc, text);
    }
    void TearDown() override
    {
        if (!started)
            return;
        CloseProgram();
        std::filesystem::current_path(savedCwd);
        RemoveFolders();
    }

    std::filesystem::path savedCwd;
    bool started = false;
    // Files of the test's own that take the place of the built ones, by folder and name
    // ("CATALOGS/COM_SPH.DAT"); set before StartInDataTree.
    std::map<std::string, std::vector<uint8_t>> ownFiles;
};

// The FILTER statement that turns the display settings `from` into `to`: one line
// "byte change" for each byte that differs.
inline std::string FilterStatement(const DisplaySettings& from, const DisplaySettings& to)
{
    const auto* a = reinterpret_cast<const uint8_t*>(&from);
    const auto* b = reinterpret_cast<const uint8_t*>(&to);
    std::string text = "FILTER\n";
    for (size_t i = 0; i < sizeof(DisplaySettings); ++i)
        if (a[i] != b[i])
            text += std::to_string(i) + " " + std::to_string(int(b[i]) - int(a[i])) + "\n";
    return text + ";";
}

// The w x h part of a picture of width `width` whose top left corner is (x, y).
inline std::vector<DWORD> Crop(const std::vector<DWORD>& p, int width, int x, int y, int w, int h)
{
    std::vector<DWORD> out;
    out.reserve(size_t(w) * size_t(h));
    for (int row = y; row < y + h; ++row)
        out.insert(out.end(), p.begin() + long(row) * width + x, p.begin() + long(row) * width + x + w);
    return out;
}

// The display settings s with every layer switched off (the stars too), for a
// picture that then switches on only what it shows.
inline DisplaySettings EveryLayerOff(DisplaySettings s)
{
    s.m_milkyWayOn = 0;
    s.m_constellationsOn = 0;
    s.m_deepSkyOn = 0;
    s.m_activeSourcesOn = 0;
    s.m_guidesOn = 0;
    s.m_localGuidesOn = 0;
    s.m_eclipticGuidesOn = 0;
    s.m_celestialGuidesOn = 0;
    s.m_galacticGuidesOn = 0;
    s.m_cometsOn = 0;
    s.m_asteroidsOn = 0;
    s.m_spacecraftOn = 0;
    s.m_planetsOn = 0;
    s.m_moonsOn = 0;
    s.m_atmosphereOn = 0;
    s.m_starsOn = 0;
    return s;
}

}  // namespace viewtest

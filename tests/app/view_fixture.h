// The whole program started for the sky view tests: a program folder of its own with
// the default settings, its own configuration folder, and the main frame, view and
// document once it runs.
#pragma once
#include "app/command.h"
#include "app/docstate.h"
#include "app/mainfrm.h"
#include "app/nx3app.h"
#include "app/nx3doc.h"
#include "app/nx3view.h"
#include "tests/support/test_folder.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace viewtest {

// The program reporting a 32-bit screen and the given file as its own.
struct TestApp : CNX3App {
    std::string module;
    int ScreenBitsPerPixel() override { return 32; }
    DWORD ProgramFileName(char* buffer, DWORD size) override
    {
        std::snprintf(buffer, size, "%s", module.c_str());
        return DWORD(std::strlen(buffer));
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
    // Closes the program and drops the message box hook.
    void CloseProgram()
    {
        if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd())
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        NXPumpMessages(0);
        NXSetMessageBoxTestHook(nullptr);
    }
    // Gives back the configuration folder and removes the folders.
    void RemoveFolders()
    {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        std::filesystem::remove_all(base);
    }

    std::filesystem::path base;
    std::string savedConfig;
    TestApp app;
    CMainFrame* frame = nullptr;
    CNX3View* view = nullptr;
    CNX3Doc* doc = nullptr;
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
        for (const char* sub : {"CATALOGS", "MEDIA", "INDEX"})
            if (std::filesystem::exists(build / sub))
                std::filesystem::create_directory_symlink(build / sub, base / "prog" / sub);
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(base / "prog");
        started = true;
        NXSetMessageBoxTestHook(QuietBox);
        ASSERT_TRUE(app.InitInstance());
        FindWindows();
    }
    void TearDown() override
    {
        if (!started)
            return;
        CloseProgram();
        std::filesystem::current_path(savedCwd);
        RemoveFolders();
    }

    // Lets the sky window fill the screen of the offscreen platform; false (nothing
    // changed) when the screen is not of the given size, which the golden pictures are of.
    bool FillScreen(int width, int height)
    {
        if (GetSystemMetrics(SM_CXSCREEN) != width || GetSystemMetrics(SM_CYSCREEN) != height)
            return false;
        PanelLayoutState layout;
        frame->GetPanelManager()->GetLayoutState(layout);
        layout.m_alignment = 6;
        frame->GetPanelManager()->SetLayoutState(layout);
        view->SendMessage(WM_SIZE, 0, MAKELPARAM(width, height));
        NXPumpMessages(10);
        return true;
    }
    // Through the command language: 1 January 2000, 0h (the time statement moves the time
    // by the difference); a fixed direction among the stars (not held in the horizon),
    // centred on no object, towards (ra, dec) in radians; the zoom; north up (the roll
    // measured from the equator: plane 1; the statement moves the plane by its number).
    void AimAtJ2000(double ra, double dec, double zoom)
    {
        const double now = double(doc->m_jd) + doc->m_dayFraction;
        const double delta = 2451544.5 - now;
        const double days = std::floor(delta);
        char text[160];
        std::snprintf(text, sizeof text, "SET TIME VALUE %.0f %.12f;", days, delta - days);
        ExecuteString(doc, text);
        char direction[80], zoomText[48];
        std::snprintf(direction, sizeof direction, "SET DIRECTION RA_DEC %.4f %.4f;", ra, dec);
        std::snprintf(zoomText, sizeof zoomText, "SET ZOOM VALUE %.4f;", zoom);
        for (const char* statement : {"SET DIRECTION TYPE 1;", "SET DIRECTION CENTERON 0 -1;", (const char*)direction,
                                      (const char*)zoomText}) {
            SetAbsoluteMode(1);
            ExecuteString(doc, statement);
        }
        std::snprintf(text, sizeof text, "SET ROLLANGLE REFPLANE %d;", 1 - int(doc->m_rollRefPlane));
        ExecuteString(doc, text);
    }
    // Sets the display settings with a FILTER statement and draws.
    void ShowWith(const DisplaySettings& wanted)
    {
        ExecuteString(doc, FilterStatement(doc->GetDisplaySettings(), wanted).c_str());
        ASSERT_EQ(std::memcmp(&doc->GetDisplaySettings(), &wanted, sizeof wanted), 0);
        doc->Refresh(nullptr, 0, nullptr);
        NXPumpMessages(10);
    }

    std::filesystem::path savedCwd;
    bool started = false;
};

}  // namespace viewtest

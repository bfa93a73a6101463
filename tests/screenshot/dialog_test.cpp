// The test dialog (one control of each kind, from the test tree's template) shown on a
// virtual X server as the program shows its dialogs, captured and compared with its
// golden picture.
#include "platform/afx.h"
#include "platform/core_resources.h"
#include "platform/doc_dialog.h"
#include "tests/screenshot/xvfb_session.h"
#include "tests/support/gui_testing.h"
#include <gtest/gtest.h>

#include <memory>

using namespace nxshot;

TEST(Screenshot, TheTestDialogOnAnXServer)
{
    if (FindOnPath("Xvfb").empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const ScratchDir scratch("nx-dialog-shot");
    const fs::path dir = scratch.path;

    // This process is the server's client: the toolkit starts with the first window.
    std::string error;
    const std::string number = ProcessServer(&error);
    ASSERT_FALSE(number.empty()) << error;

    const std::string data = std::string(NX_TEST_DATA) + "/platform";
    const std::string bundle = (dir / "test.nxr").string();
    const std::string cmd = std::string(NX_BUILD_DIR) + "/res/nx_resgen --bundle " + bundle + " " + data +
                            "/dialogs/900.txt " + data + "/bitmaps/901.bmp";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::unique_ptr<NXModule> module(NXModule::LoadBundle(bundle.c_str()));
    ASSERT_NE(module, nullptr);
    AfxSetResourceHandle(module.get());

    CDialog dlg(900);
    ASSERT_TRUE(dlg.Create(900));
    dlg.SetDlgItemText(100, "Betelgeuse");
    dlg.SetDlgItemText(101, "42");
    dlg.SetDlgItemText(102, "-12.5");
    dlg.CheckDlgButton(103, BST_CHECKED);
    dlg.CheckDlgButton(106, BST_CHECKED);
    for (const char* s : {"Vega", "Altair", "Deneb", "Arcturus"})
        dlg.SendDlgItemMessage(107, LB_ADDSTRING, 0, (LPARAM)s);
    dlg.SendDlgItemMessage(107, LB_SETCURSEL, 1, 0);
    for (const char* s : {"Horizon", "Equatorial"})
        dlg.SendDlgItemMessage(108, CB_ADDSTRING, 0, (LPARAM)s);
    dlg.SendDlgItemMessage(108, CB_SETCURSEL, 0, 0);
    dlg.SetDlgItemText(109, "First line\r\nSecond line");
    dlg.SetDlgItemText(110, "one\r\ntwo");
    dlg.SendDlgItemMessage(112, TBM_SETRANGE, 0, MAKELONG(0, 10));
    dlg.SendDlgItemMessage(112, TBM_SETPOS, 0, 4);
    dlg.SendDlgItemMessage(114, PBM_SETPOS, 60, 0);
    dlg.ShowWindow(SW_SHOW);
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, IDOK));   // no text caret to blink in the picture

    // Wait until two captures in a row agree: the dialog is up and drawn.
    Display x(":" + number);
    ASSERT_TRUE(x.Ok());
    Picture shot, last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        NXPumpMessages(150);
        int w = 0, h = 0;
        xcb_window_t window = x.MainWindow(&w, &h);
        if (window == XCB_WINDOW_NONE)
            continue;
        shot = x.Capture(window, w, h);
        if (!shot.pixels.empty() && shot.width == last.width && shot.pixels == last.pixels)
            break;
        last = shot;
    }
    ASSERT_FALSE(shot.pixels.empty()) << "no picture of the dialog";
    EXPECT_EQ(shot.width, 500);
    EXPECT_EQ(shot.height, 384);
    std::vector<DWORD> pixels(shot.pixels.begin(), shot.pixels.end());
    std::string why;
    const std::string golden = std::string(NX_SOURCE_DIR) + "/tests/screenshot/dialog_900.png";
    const std::string actual = std::string(NX_BUILD_DIR) + "/tests/screenshot-dialog.png";
    EXPECT_TRUE(NXCompareWithGolden(pixels, shot.width, shot.height, golden.c_str(), 8, 0.00005, actual.c_str(), &why))
        << why;
    dlg.DestroyWindow();
    AfxSetResourceHandle(nullptr);
}

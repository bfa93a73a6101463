// A modal dialog whose owner is destroyed while the dialog runs (the owner's window goes,
// its object with it, and the dialog with the owner): the modal loop ends with the dialog
// and leaves the destroyed owner alone.
#include "platform/afx.h"
#include "platform/doc_dialog.h"
#include <gtest/gtest.h>

namespace {

bool g_ownerDeleted = false;
bool g_watchdogEnded = false;
CDialog* g_running = nullptr;

class Owner : public CFrameWnd {
public:
    ~Owner() override { g_ownerDeleted = true; }
};

void DestroyOwner(HWND h, UINT, UINT id, DWORD)
{
    ::KillTimer(h, id);
    ::DestroyWindow(h);
}

// Ends a loop that would otherwise run on for good, and says so.
void EndTheLoop(HWND h, UINT, UINT id, DWORD)
{
    ::KillTimer(h, id);
    if (g_running) {
        g_watchdogEnded = true;
        g_running->EndDialog(IDABORT);
    }
}

}  // namespace

TEST(ModalOwner, TheLoopEndsWithADialogWhoseOwnerIsDestroyedWhileItRuns)
{
    g_ownerDeleted = g_watchdogEnded = false;
    auto* owner = new Owner;
    ASSERT_TRUE(owner->CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr));
    const HWND ownerWindow = owner->GetSafeHwnd();
    CWnd watchdog;
    ASSERT_TRUE(watchdog.CreateEx(0, AfxRegisterWndClass(0), "watchdog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CDialog dialog(static_cast<LPCSTR>(nullptr), owner);
    g_running = &dialog;
    ::SetTimer(ownerWindow, 1, 50, DestroyOwner);
    ::SetTimer(watchdog.GetSafeHwnd(), 1, 3000, EndTheLoop);
    dialog.DoModal();
    g_running = nullptr;
    EXPECT_TRUE(g_ownerDeleted);
    EXPECT_FALSE(::IsWindow(ownerWindow));
    EXPECT_FALSE(dialog.GetSafeHwnd()) << "the dialog outlived its owner";
    EXPECT_FALSE(g_watchdogEnded) << "the loop ran on after its dialog had gone";
    watchdog.DestroyWindow();
}

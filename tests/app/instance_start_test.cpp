// The running copy as a later start meets it: a copy that stops at a start-up failure and
// shows only the message that says so, before it has any main window, shows a window: a
// later start hands over to it, and the message comes forward.
#include "app/mainfrm.h"
#include "app/nx3app.h"
#include "document/startupservices.h"
#include "platform/doc_instance.h"
#include "platform/winuser.h"
#include "res/resids.h"
#include "tests/support/modal_box_closer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A copy whose program file names no folder: its start ends with the data folders'
// message.
struct FolderlessApp : CNX3App {
    int ScreenBitsPerPixel() override { return 32; }
    DWORD ProgramFileName(char* buffer, DWORD size) override
    {
        std::snprintf(buffer, size, "%s", "nimbolux");
        return DWORD(std::strlen(buffer));
    }
};

}  // namespace

TEST(RunningCopy, ACopyShowingOnlyAStartUpMessageTakesALaterStart)
{
    NXPumpMessages(0);   // the toolkit, for the timers
    const NXMessageBoxTestHook hook = NXSetMessageBoxTestHook(nullptr);
    const StartUpServices services = g_StartUpServices;
    g_StartUpServices.quickTimeStart = [] { return 1; };
    std::atomic<bool> done{false};
    BOOL handedOver = FALSE;
    std::string why;
    std::string message;
    bool noMainWindow = false;
    std::thread later;
    // While the first copy's message is up, a later start asks it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            message = box->text().toStdString();
        noMainWindow = AfxGetMainWnd() == nullptr;
        later = std::thread([&] {
            handedOver = NXSignalRunningInstance(g_MainWndClassName, &why);
            done = true;
        });
    });
    ModalBoxCloser closer(done);
    {
        FolderlessApp first;
        EXPECT_FALSE(first.InitInstance());
        closer.Stop();
        if (later.joinable())
            later.join();
        first.ExitInstance();
    }
    g_StartUpServices = services;
    NXSetMessageBoxTestHook(hook);
    CString expected;
    expected.LoadString(IDS_ERROR_INIT_PATH);
    EXPECT_EQ(message, std::string((LPCSTR)expected)) << "not the data folders' message";
    EXPECT_TRUE(noMainWindow);
    EXPECT_TRUE(handedOver) << why;
}

#include "document/frameservices.h"
#include "app/mainfrm.h"
#include "document/mediapaths.h"
#include "platform/doc_filedialog.h"
#include <cstring>
#include <map>

namespace {

std::map<std::string, int (*)(CMainFrame*)>& FrameDialogs()
{
    static std::map<std::string, int (*)(CMainFrame*)> dialogs;
    return dialogs;
}

// The defaults while a subsystem is not connected: a cancelled dialog, no window,
// nothing shown.
int RunRegisteredFrameDialog(const char* name, CMainFrame* frame)
{
    const auto it = FrameDialogs().find(name ? name : "");
    return it != FrameDialogs().end() ? it->second(frame) : IDCANCEL;
}
void NoUserObjectsFromFile(CMainFrame*) {}
// Chooses a file in the tours folder; a tour (.gtr) opens in the tour player with
// the name the user chose, movies wait for the media subsystem.
void ChooseTour(CMainFrame* frame)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Guided tours (*.gtr)|*.gtr|All files (*.*)|*.*||", frame);
    dialog.m_strInitialDir = ResolveMediaPath("MEDIA:Tours");
    if (dialog.DoModal() != IDOK || !frame)
        return;
    const CString path = dialog.GetPathName();
    const char* dot = std::strrchr(path, '.');
    if (!dot || strcasecmp(dot, ".gtr") != 0)
        return;
    frame->OpenTour(path + ";NimboluxPlayer;0;", true);
}
std::string NoFindDialog(CMainFrame*) { return std::string(); }
CWnd* NoFrameWindow(const char*, CMainFrame*) { return nullptr; }
CWnd* NoLecturePlayer(CMainFrame*, const char*, const char*, const char*, const char*, const int[4]) { return nullptr; }
void NoBrowser(int, const char*) {}
void NoEphemerides(CWnd*, int32_t, int32_t, const char*, int) {}
void NoVisibilityReport(CMainFrame*, const ReportObjectRecord&) {}

}  // namespace

FrameServices g_FrameServices = {
    .runFrameDialog = RunRegisteredFrameDialog,
    .startUpLogo = nullptr,
    .startUpScreen = nullptr,
    .addUserObjectsFromFile = NoUserObjectsFromFile,
    .openMovieOrTour = ChooseTour,
    .runFindDialog = NoFindDialog,
    .createFrameWindow = NoFrameWindow,
    .createLecturePlayer = NoLecturePlayer,
    .showBrowser = NoBrowser,
    .showBrowserWindows = nullptr,
    .runEphemerides = NoEphemerides,
    .runVisibilityReport = NoVisibilityReport,
    .spacecraftAboutSun = nullptr,
    .fillReportDetails = nullptr,
};

void RegisterFrameDialog(const char* name, int (*run)(CMainFrame* frame))
{
    if (name && run)
        FrameDialogs()[name] = run;
}

bool IsFrameDialogRegistered(const char* name)
{
    return name && FrameDialogs().count(name) != 0;
}

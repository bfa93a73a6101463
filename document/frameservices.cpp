/*
 * Supplies the table of services through which menu commands open dialogs and windows, with
 * defaults that cancel or do nothing. Modal frame dialogs take a second step: runFrameDialog looks
 * the name up in a map that RegisterFrameDialog fills. The tour chooser is the one default that
 * does real work.
 */
#include "document/frameservices.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "platform/doc_filedialog.h"
#include <cstring>
#include <map>

namespace {

std::map<std::string, int (*)(FrameLink*)>& FrameDialogs()
{
    // Built on the first call, so a registration made during static initialization finds the map
    // ready.
    static std::map<std::string, int (*)(FrameLink*)> dialogs;
    return dialogs;
}

// The defaults while a subsystem is not connected: a cancelled dialog, no window,
// nothing shown.
int RunRegisteredFrameDialog(const char* name, FrameLink* frame)
{
    // A null name is looked up as empty text, because a std::string cannot be built from null.
    const auto it = FrameDialogs().find(name ? name : "");
    return it != FrameDialogs().end() ? it->second(frame) : IDCANCEL;
}
void NoUserObjectsFromFile(FrameLink*) {}
// Chooses a file in the tours folder; a tour (.gtr) opens in the tour player with
// the name the user chose, movies wait for the media subsystem.
void ChooseTour(FrameLink* frame)
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Guided tours (*.gtr)|*.gtr|All files (*.*)|*.*||", frame ? frame->FrameWindow() : nullptr);
    dialog.m_strInitialDir = ResolveMediaPath("MEDIA:Tours");
    // Without a frame the dialog still runs, but the choice is dropped.
    if (dialog.DoModal() != IDOK || !frame)
        return;
    const CString path = dialog.GetPathName();
    const char* dot = std::strrchr(path, '.');
    // The last dot may belong to a folder: for "a.b\tour" the text compared is ".b\tour", which is
    // refused. Case is ignored, so ".GTR" passes.
    if (!dot || strcasecmp(dot, ".gtr") != 0)
        return;
    frame->OpenTour(path + ";NimboluxPlayer;0;", true);
}
std::string NoFindDialog(FrameLink*) { return std::string(); }
CWnd* NoFrameWindow(const char*, FrameLink*) { return nullptr; }
CWnd* NoLecturePlayer(FrameLink*, const char*, const char*, const char*, const char*, const int[4]) { return nullptr; }
void NoBrowser(int, const char*) {}
void NoEphemerides(CWnd*, int32_t, int32_t, const char*, int) {}
void NoVisibilityReport(FrameLink*, const ReportObjectRecord&) {}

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

void RegisterFrameDialog(const char* name, int (*run)(FrameLink* frame))
{
    if (name && run)
        FrameDialogs()[name] = run;
}

bool IsFrameDialogRegistered(const char* name)
{
    // Uses count, since operator[] would insert an empty runner that the lookup would then call.
    return name && FrameDialogs().count(name) != 0;
}

#include "document/frameservices.h"
#include "document/framelink.h"
#include "document/mediapaths.h"
#include "platform/doc_filedialog.h"
#include <cstdio>
#include <cstring>
#include <map>

std::vector<std::string> g_FrameServiceLog;

namespace {

void Log(const std::string& s) { g_FrameServiceLog.push_back(s); }

std::map<std::string, int (*)(FrameLink*)>& FrameDialogs()
{
    static std::map<std::string, int (*)(FrameLink*)> dialogs;
    return dialogs;
}

int RecordFrameDialog(const char* name, FrameLink* frame)
{
    const auto it = FrameDialogs().find(name ? name : "");
    if (it != FrameDialogs().end())
        return it->second(frame);
    Log(std::string("RunFrameDialog(") + name + ")");
    return IDCANCEL;
}
void RecordAddUserObjectsFromFile(FrameLink*) { Log("AddUserObjectsFromFile()"); }
// Chooses a file in the tours folder; a tour (.gtr) opens in the tour player with
// the name the user chose, movies wait for the media subsystem.
void ChooseTour(FrameLink* frame)
{
    Log("OpenMovieOrTour()");
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Guided tours (*.gtr)|*.gtr|All files (*.*)|*.*||", frame ? frame->FrameWindow() : nullptr);
    dialog.m_strInitialDir = ResolveMediaPath("MEDIA:Tours");
    if (dialog.DoModal() != IDOK || !frame)
        return;
    const CString path = dialog.GetPathName();
    const char* dot = std::strrchr(path, '.');
    if (!dot || strcasecmp(dot, ".gtr") != 0)
        return;
    frame->OpenTour(path + ";NimboluxPlayer;0;", true);
}
std::string RecordFindDialog(FrameLink*)
{
    Log("RunFindDialog()");
    return std::string();
}
CWnd* RecordFrameWindow(const char* name, FrameLink*)
{
    Log(std::string("CreateFrameWindow(") + name + ")");
    return nullptr;
}
CWnd* RecordLecturePlayer(FrameLink*, const char* script, const char*, const char*, const char* title,
                                 const int rect[4])
{
    char text[96];
    std::snprintf(text, sizeof text, ",%d,%d,%d,%d)", rect[0], rect[1], rect[2], rect[3]);
    Log(std::string("CreateLecturePlayer(") + script + "," + title + text);
    return nullptr;
}
void RecordBrowser(int which, const char* url)
{
    Log("ShowBrowser(" + std::to_string(which) + "," + (url ? url : "") + ")");
}
void RecordEphemerides(CWnd*, int32_t type, int32_t id, const char* name, int fromObjectInfo)
{
    Log("RunEphemerides(" + std::to_string(type) + "," + std::to_string(id) + "," + name + "," +
        std::to_string(fromObjectInfo) + ")");
}
void RecordVisibilityReport(FrameLink*, const ReportObjectRecord& r)
{
    Log("RunVisibilityReport(" + std::to_string(r.m_type) + "," + std::to_string(r.m_id) + "," + r.m_name + ")");
}

}  // namespace

FrameServices g_FrameServices = {
    .runFrameDialog = RecordFrameDialog,
    .startUpLogo = nullptr,
    .startUpScreen = nullptr,
    .addUserObjectsFromFile = RecordAddUserObjectsFromFile,
    .openMovieOrTour = ChooseTour,
    .runFindDialog = RecordFindDialog,
    .createFrameWindow = RecordFrameWindow,
    .createLecturePlayer = RecordLecturePlayer,
    .showBrowser = RecordBrowser,
    .showBrowserWindows = nullptr,
    .runEphemerides = RecordEphemerides,
    .runVisibilityReport = RecordVisibilityReport,
    .spacecraftAboutSun = nullptr,
    .fillReportDetails = nullptr,
};

void RegisterFrameDialog(const char* name, int (*run)(FrameLink* frame))
{
    if (name && run)
        FrameDialogs()[name] = run;
}

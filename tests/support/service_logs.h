// The call logs of the frame's and the command targets' services while their
// subsystems are not connected. The program's defaults answer as a cancelled dialog or do
// nothing; a test program that includes this header has recording defaults in their
// place from before main, so that whatever the program connects at start replaces them
// and every call still left to a default is written here as "name(arguments)", oldest
// first.
#pragma once
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include <cstdio>
#include <string>
#include <vector>

inline std::vector<std::string> g_FrameServiceLog;
inline std::vector<std::string> g_CommandServiceLog;

namespace servicelog {

inline void Frame(const std::string& s) { g_FrameServiceLog.push_back(s); }
inline void Command(const std::string& s) { g_CommandServiceLog.push_back(s); }

// The recorders that tests put back by name.
inline void RecordBrowser(int which, const char* url)
{
    Frame("ShowBrowser(" + std::to_string(which) + "," + (url ? url : "") + ")");
}
inline void RecordEphemerides(CWnd*, int32_t type, int32_t id, const char* name, int fromObjectInfo)
{
    Frame("RunEphemerides(" + std::to_string(type) + "," + std::to_string(id) + "," + name + "," +
          std::to_string(fromObjectInfo) + ")");
}

// A commentary sound that records its playing and stopping.
class RecordedCommentarySound : public CommentarySound {
public:
    void Stop() override
    {
        CommentarySound::Stop();
        Command("WaveStop()");
    }
    void Play() override
    {
        CommentarySound::Play();
        Command("WavePlay(" + m_path + ")");
    }
};

// The program's defaults, kept by InstallRecorders for the recorders that do their work
// as well.
inline FrameServices g_programFrameServices;
inline CommandServices g_programCommandServices;

// Puts a recorder in place of every default of g_FrameServices and g_CommandServices
// (the frame's parameters are taken as `auto`, whatever frame type they name).
inline void InstallRecorders()
{
    g_programFrameServices = g_FrameServices;
    g_programCommandServices = g_CommandServices;
    FrameServices& f = g_FrameServices;
    f.runFrameDialog = [](const char* name, auto* frame) -> int {
        if (IsFrameDialogRegistered(name))
            return g_programFrameServices.runFrameDialog(name, frame);
        Frame(std::string("RunFrameDialog(") + name + ")");
        return IDCANCEL;
    };
    f.addUserObjectsFromFile = [](auto*) { Frame("AddUserObjectsFromFile()"); };
    f.openMovieOrTour = [](auto* frame) {
        Frame("OpenMovieOrTour()");
        g_programFrameServices.openMovieOrTour(frame);
    };
    f.runFindDialog = [](auto*) {
        Frame("RunFindDialog()");
        return std::string();
    };
    f.createFrameWindow = [](const char* name, auto*) -> CWnd* {
        Frame(std::string("CreateFrameWindow(") + name + ")");
        return nullptr;
    };
    f.createLecturePlayer = [](auto*, const char* script, const char*, const char*, const char* title,
                               const int rect[4]) -> CWnd* {
        char text[96];
        std::snprintf(text, sizeof text, ",%d,%d,%d,%d)", rect[0], rect[1], rect[2], rect[3]);
        Frame(std::string("CreateLecturePlayer(") + script + "," + title + text);
        return nullptr;
    };
    f.showBrowser = RecordBrowser;
    f.runEphemerides = RecordEphemerides;
    f.runVisibilityReport = [](auto*, const ReportObjectRecord& r) {
        Frame("RunVisibilityReport(" + std::to_string(r.m_type) + "," + std::to_string(r.m_id) + "," + r.m_name + ")");
    };

    CommandServices& c = g_CommandServices;
    c.createWaveSound = []() -> CommentarySound* { return new RecordedCommentarySound; };
    c.initWaveOutput = [] { Command("InitWaveOutput()"); };
    c.showDictionary = [](const char* file) { Command(std::string("ShowDictionary(") + file + ")"); };
    c.showPhotoGallery = [](const char* file) { Command(std::string("ShowPhotoGallery(") + file + ")"); };
    c.objectCommand = [](int command, int32_t type, int32_t id) {
        g_programCommandServices.objectCommand(command, type, id);
        char t[96];
        std::snprintf(t, sizeof t, "ObjectCommand(%d,%d,%d)", command, type, id);
        Command(t);
    };
    c.objectInfo = [](int32_t type, int32_t id) {
        char t[64];
        std::snprintf(t, sizeof t, "ObjectInfo(%d,%d)", type, id);
        Command(t);
        g_programCommandServices.objectInfo(type, id);
    };
    c.loadTourPicture = [](const char* file, int hasPosition, int32_t x, int32_t y) {
        char t[64];
        if (hasPosition)
            std::snprintf(t, sizeof t, ",%d,%d)", x, y);
        else
            std::snprintf(t, sizeof t, ")");
        Command(std::string("LoadTourPicture(") + file + t);
    };
}

// Before main: the program's start-up then finds the recorders where its defaults were.
inline const bool g_recordersInstalled = (InstallRecorders(), true);

}  // namespace servicelog

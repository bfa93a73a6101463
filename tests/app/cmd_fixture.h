// A document for the command-language tests: headless, with a panel manager so that
// every refresh closes its undo group, a fake millisecond clock and recorded message
// boxes.
#pragma once
#include "document/cmdtargets.h"
#include "document/command.h"
#include "document/history.h"
#include "document/nx3doc.h"
#include "document/recompute.h"
#include "document/skyhooks.h"
#include "platform/afx.h"
#include "panels/panelmanager.h"
#include "tests/support/service_logs.h"
#include <string>
#include <vector>

namespace cmdtest {

struct Box {
    std::string text, caption;
};
inline std::vector<Box> g_boxes;
inline uint32_t g_now = 1000;
inline int g_beeps = 0;

inline int RecordBox(LPCSTR text, LPCSTR caption, UINT)
{
    g_boxes.push_back({text ? text : "", caption ? caption : ""});
    return IDOK;
}
inline uint32_t FakeClock() { return g_now; }
inline void CountBeep() { ++g_beeps; }

// The services the targets reach, as the command tests see them: each call logged in
// g_CommandServiceLog, and a commentary sound that only says whether it plays.
inline void LogShowDictionary(const char* file) { g_CommandServiceLog.push_back(std::string("ShowDictionary(") + file + ")"); }
inline void LogShowPhotoGallery(const char* file)
{
    g_CommandServiceLog.push_back(std::string("ShowPhotoGallery(") + file + ")");
}
inline void LogInitWaveOutput() { g_CommandServiceLog.push_back("InitWaveOutput()"); }
inline void NoEndWaveOutput() {}
inline CommentarySound* NewLoggedSound() { return new servicelog::RecordedCommentarySound; }

}  // namespace cmdtest

struct CmdDoc {
    CNX3Doc doc;
    PanelManager* pm;

    // What the test program had before: the destructor puts it back.
    uint32_t (*savedClock)() = g_CommandLanguageServices.clock;
    void (*savedBeep)() = g_DocumentServices.warningBeep;
    NXMessageBoxTestHook savedBoxHook = NXSetMessageBoxTestHook(cmdtest::RecordBox);
    void (*savedShowDictionary)(const char*) = g_CommandServices.showDictionary;
    void (*savedShowPhotoGallery)(const char*) = g_CommandServices.showPhotoGallery;
    void (*savedInitWaveOutput)() = g_CommandServices.initWaveOutput;
    void (*savedEndWaveOutput)() = g_CommandServices.endWaveOutput;
    CommentarySound* (*savedCreateWaveSound)() = g_CommandServices.createWaveSound;
    CommentarySound* savedCommentary = nullptr;
    servicelog::RecordedCommentarySound commentary;

    CmdDoc()
    {
        // The services a program started before may have put in place give way to the
        // logged ones, and the wave target's commentary to a sound of the test's own.
        g_CommandServices.showDictionary = cmdtest::LogShowDictionary;
        g_CommandServices.showPhotoGallery = cmdtest::LogShowPhotoGallery;
        g_CommandServices.initWaveOutput = cmdtest::LogInitWaveOutput;
        g_CommandServices.endWaveOutput = cmdtest::NoEndWaveOutput;
        g_CommandServices.createWaveSound = cmdtest::NewLoggedSound;
        savedCommentary = g_CommentaryWave;
        g_CommentaryWave = &commentary;
        // One panel manager for the whole test program, never destroyed: its
        // destructor writes the layout to the user's settings.
        static PanelManager* const shared = new PanelManager(nullptr);
        pm = shared;
        pm->SetLayoutState(PanelLayoutState{{{0, 0}, {0, 0}, {0, 0}}, 4 | 8 | 16 | 256, 3, {1, 1, 1}});
        doc.SetPanelManager(pm);
        pm->m_pDocument = &doc;
        cmdtest::g_boxes.clear();
        cmdtest::g_beeps = 0;
        cmdtest::g_now = 1000;
        g_CommandLanguageServices.clock = cmdtest::FakeClock;
        g_DocumentServices.warningBeep = cmdtest::CountBeep;
        g_CommandServiceLog.clear();
        SetAbsoluteMode(0);
        SetAbsoluteMode(0);
        SetReplayDirection(1);
        g_MotionPeriod = 10;
        g_FastForward = 1;
        g_FastForwardSticky = 1;
        g_TourRunning = 0;
        g_AutoAdvance = 0;
        // A fixed sky direction and no centre-on object: the state that the tests set is
        // the state they read back.
        doc.m_directionType = 1;
        doc.m_centerOn[0] = 0;
        doc.m_centerOn[1] = -1;
        g_TrailCommand = 1;
        doc.Refresh(nullptr, 0, nullptr);
        doc.GetHistory()->Reset();
        cmdtest::g_boxes.clear();
    }
    ~CmdDoc()
    {
        // Nothing runs on, and the modes are the program's starting ones (an undo leaves
        // the replay direction backwards).
        ResetCommands();
        doc.SetPanelManager(nullptr);
        pm->m_pDocument = nullptr;
        g_CommentaryWave = savedCommentary;
        g_CommandServices.createWaveSound = savedCreateWaveSound;
        g_CommandServices.endWaveOutput = savedEndWaveOutput;
        g_CommandServices.initWaveOutput = savedInitWaveOutput;
        g_CommandServices.showPhotoGallery = savedShowPhotoGallery;
        g_CommandServices.showDictionary = savedShowDictionary;
        NXSetMessageBoxTestHook(savedBoxHook);
        g_DocumentServices.warningBeep = savedBeep;
        g_CommandLanguageServices.clock = savedClock;
    }
    CCommandHistory& History() { return *doc.GetHistory(); }
    // Idle passes until no block or motion runs; the clock moves by tick ms a pass.
    int Idle(uint32_t tick = 10, int maxPasses = 1000000)
    {
        int passes = 0;
        while ((IsBlockRunning() || IsMotionActive()) && passes < maxPasses) {
            cmdtest::g_now += tick;
            if (!TickMotion())
                StepBlock();
            ++passes;
        }
        return passes;
    }
    std::string CurrentGroup()
    {
        const char* g = History().GetAt(History().GetCurrent());
        return g ? g : "";
    }
};

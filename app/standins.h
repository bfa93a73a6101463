// Small stand-ins for services of other subsystems that the application core calls:
// the command history, the status bar of the main frame, presentations, the Home window and the media objects. Each keeps the
// contract its callers rely on until its subsystem is built.
#pragma once
#include "platform/afx.h"
#include "platform/doc_statusbar.h"
#include <cstdint>

class CNX3Doc;
class CMainFrame;

#include "app/history.h"  // the document's undo and redo store
#include "reports/printlegend.h"  // the printed chart's legend, owned by the document

#include "panels/panelmanager.h"  // the control panels

// The main frame's status bar: a message pane, the busy animation, the clock, the
// field of view and the cursor position.
class CMainStatusBar : public CStatusBar {
public:
    int InitPanes(int count);
    // Reads seven numbers from string id; 0 unless all seven were read.
    int LoadPaneLayout(UINT stringId, int out[7]);
    // Pane 1: busy frame (0 shows the caption); pane 2: clock picture 0 or 1.
    int SetPaneState(int pane, int value, BOOL redraw);
    int GetPaneState(int pane) const { return pane >= 0 && pane < 5 ? m_state[pane] : 0; }
    int GetAnimationFrames() const { return 8; }

private:
    int m_state[5] = {};
};

// Plays a presentation script modally (the logo screen, 0; the start screen, 1).
void PlayPresentation(LPCSTR script, int startScreen);

// Start-up services of the sky scene and the media subsystem. Each returns what its
// subsystem returns; tests may replace them.
extern int (*g_pfnQuickTimeStart)();
extern void (*g_pfnQuickTimeStop)();
extern int (*g_pfnLoadKeplerTable)();
extern int (*g_pfnInitSkyGraphics)();
extern int (*g_pfnLoadPlanetaryTablesOverride)();  // null: the ephemeris library's tables

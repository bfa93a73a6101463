// The start-up services of the sky scene and the media subsystem that the application
// calls while it starts, as replaceable pointers, and the headers of the services the main
// frame owns (the command history, the printed chart's legend, the panels, the status bar).
#pragma once
#include "platform/afx.h"
#include "platform/doc_statusbar.h"
#include <cstdint>

class CNX3Doc;
class CMainFrame;

#include "app/history.h"  // the document's undo and redo store
#include "reports/printlegend.h"  // the printed chart's legend, owned by the document

#include "panels/panelmanager.h"  // the control panels

#include "panels/statusbar.h"  // the main window's status bar

// Start-up services of the sky scene and the media subsystem. Each returns what its
// subsystem returns; tests may replace them.
struct StartUpServices {
    int (*quickTimeStart)();
    void (*quickTimeStop)();
    int (*loadKeplerTable)();
    int (*initSkyGraphics)();
    int (*loadPlanetaryTablesOverride)();  // null: the ephemeris library's tables
};
extern StartUpServices g_StartUpServices;

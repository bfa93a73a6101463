/*
 * Sets up the status bar and remembers a value for each of its five panes, and gives the
 * replaceable start-up pointers their first targets. QuickTime and the Kepler table get real
 * services, the sky graphics a function that returns 1, and the planetary override stays null.
 */
#include "app/profilenumbers.h"
#include "app/standins.h"
#include "framework/skyutil.h"
#include "sky/kepler.h"
#include "app/nx3doc.h"
#include "app/usercatalogue.h"  // checks the record layouts
#include <cstdio>

int CMainStatusBar::InitPanes(int count)
{
    static const UINT zero[5] = {0, 0, 0, 0, 0};
    return count <= 5 && SetIndicators(zero, count) ? 1 : 0;
}

int CMainStatusBar::LoadPaneLayout(UINT stringId, int out[7])
{
    CString text;
    if (!text.LoadString(stringId))
        return 0;
    // A string with six numbers gives 0, yet the first six places of out have been written by
    // then.
    return std::sscanf(text, "%d %d %d %d %d %d %d", &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                       &out[6]) == 7 ? 1 : 0;
}

int CMainStatusBar::SetPaneState(int pane, int value, BOOL redraw)
{
    if (pane < 0 || pane >= 5)
        return 0;
    const int old = m_state[pane];
    m_state[pane] = value;
    // Other panes keep their value without showing any text.
    if (pane == 1)
        SetPaneText(1, value == 0 ? "" : "*", redraw);
    else if (pane == 2)
        SetPaneText(2, value ? "(clock)" : "", redraw);
    return old;
}

static int OneStandIn() { return 1; }
static int LoadKeplerTableAtStartUp() { return LoadKeplerTable() != 0; }

// The media services and the Kepler table are real; tests may put their own in place.
int (*g_pfnQuickTimeStart)() = QuickTimeStart;
void (*g_pfnQuickTimeStop)() = QuickTimeStop;
int (*g_pfnLoadKeplerTable)() = LoadKeplerTableAtStartUp;
int (*g_pfnInitSkyGraphics)() = OneStandIn;
int (*g_pfnLoadPlanetaryTablesOverride)() = nullptr;

void PlayPresentation(LPCSTR, int) {}

// The program's start-up wiring (app/startup_wiring.h): the one file that includes the
// windows' install functions, so that the application class includes no window header.
#include "app/startup_wiring.h"
#include "app/mainfrm.h"
#include "app/nx3app.h"
#include "document/shellhooks.h"
#include "events/conjunctions/conjdialog.h"
#include "events/eclipses/eclipsefinder.h"
#include "events/skydiary/skydiary.h"
#include "filters/finddialog.h"
#include "filters/finders.h"
#include "filters/prefsdialog.h"
#include "media/hypertext/browsers.h"
#include "media/players/players.h"
#include "media/recorder/movierecorder.h"
#include "objinfo/objectinfo.h"
#include "reports/ephemerides/ephemdialog.h"
#include "reports/visibility/visibilitydialog.h"
#include "usercat/userobjects.h"

void WireWindows()
{
    // The order matters where two windows chain the same hook (the sky diary, then the
    // hypertext windows, over the frame's window factory).
    InstallFinderDialogs();
    InstallPreferencesDialogs();
    InstallConjunctionDialogs();
    InstallSkyDiaryDialogs();
    InstallEclipseDialogs();
    InstallVisibilityDialogs();
    InstallEphemeridesDialogs();
    InstallFindDialog();
    InstallHypertext();
    InstallPlayers();
    InstallMovieRecorder();
    InstallUserCatalog();
}

namespace {

CObjectInfoDialog* OpenInfoWindow()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CObjectInfoDialog* dialog = frame ? frame->ObjectInfoDialog() : nullptr;
    return dialog && dialog->GetSafeHwnd() ? dialog : nullptr;
}

}  // namespace

void InstallShellHooks()
{
    g_ShellHooks.refreshInfoWindow = [] {
        if (CObjectInfoDialog* dialog = OpenInfoWindow())
            dialog->OnDocumentRefresh();
    };
    g_ShellHooks.closeInfoWindow = [] {
        if (CObjectInfoDialog* dialog = OpenInfoWindow())
            dialog->PostMessage(WM_CLOSE);
    };
    g_ShellHooks.panelTooltips = [] {
        CNX3App* app = GetNX3App();
        return app && app->m_showTooltips == 1;
    };
}

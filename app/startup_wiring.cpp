// The program's start-up wiring (app/startup_wiring.h): the one file that includes the
// windows' install functions, so that the application class includes no window header.
#include "app/startup_wiring.h"
#include "events/conjunctions/conjdialog.h"
#include "events/eclipses/eclipsefinder.h"
#include "events/skydiary/skydiary.h"
#include "filters/finddialog.h"
#include "filters/finders.h"
#include "filters/prefsdialog.h"
#include "media/hypertext/browsers.h"
#include "media/players/players.h"
#include "media/recorder/movierecorder.h"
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

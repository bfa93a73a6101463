// Linked into every test program: the modal shows of the start-up (the logo and the start
// screen) end as soon as their window is up, so that a test that starts the program never
// waits for one. A test that plays a show removes the hook for its run (QuickShows::Off).
#include "tests/support/quick_shows.h"

namespace {
BOOL EndAtOnce(CDialog*) { return TRUE; }
const NXModalShowHook g_installed = (NXSetModalShowHook(EndAtOnce), EndAtOnce);
}  // namespace

NXModalShowHook QuickShows::Hook() { return g_installed; }

// Program entry: the toolkit, the application object's start-up, the message loop.
#include "platform/core_home.h"
#include "platform/gui_internal.h"

int AfxWinMain(int argc, char** argv)
{
    // Before any thread or library starts: a user with no runtime folder gets one of the
    // run's own, so that the sound server's library does not make its folder in a shared
    // place (or at the root of the file system, for root).
    NXEnsureRuntimeFolder();
    return NXWinMainRun(argc, argv);
}

// Program entry: the toolkit, the application object's start-up, the message loop.
#include "platform/gui_internal.h"

int AfxWinMain(int argc, char** argv)
{
    return NXWinMainRun(argc, argv);
}

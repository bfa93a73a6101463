#include "app/nx3app.h"

// The one application object.
CNX3App g_App;

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        CDocWinApp::s_arguments.push_back(CString(argv[i]));
    return AfxWinMain(argc, argv);
}

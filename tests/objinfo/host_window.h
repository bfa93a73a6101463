// A top-level window the information windows' diagrams are made children of in the tests.
#pragma once
#include "platform/afx.h"

struct HostWindow {
    CWnd wnd;
    HostWindow() { wnd.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 420, 320, nullptr, nullptr); }
    ~HostWindow()
    {
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
    }
};

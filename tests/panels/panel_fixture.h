// A panel window on a hidden top-level window, with the program's own layout resources,
// and a parent that records the commands its buttons post.
#pragma once
#include "panels/controls.h"
#include "panels/layout_resource.h"
#include "panels/panelwnd.h"
#include <gtest/gtest.h>

#include <vector>

namespace paneltest {

// A top-level window that keeps the commands it receives (id, notification code).
class Recorder : public CWnd {
public:
    struct Command {
        UINT id, code;
        bool checkedWhenHandled;
    };
    std::vector<Command> commands;
    CBevelButton* watched = nullptr;   // its check state is noted when its command arrives
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back({LOWORD(wParam), HIWORD(wParam), watched && watched->GetCheck()});
        return TRUE;
    }
    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr);
    }
};

inline PanelResourceSet& Resources()
{
    static PanelResourceSet* set = [] {
        auto* s = new PanelResourceSet;
        s->SetResourceId(768);
        EXPECT_EQ(s->Load(), 1);
        return s;
    }();
    return *set;
}

// Children of a window, counted.
inline int ChildCount(CWnd* w)
{
    int n = 0;
    for (HWND c = ::GetWindow(w->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        ++n;
    return n;
}

}  // namespace paneltest

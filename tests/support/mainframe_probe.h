// The main frame's own state that the tests read or set directly: the frame keeps it
// private, and only the shell and this probe reach it.
#pragma once
#include "app/mainfrm.h"

struct MainFrameProbe {
    static UINT& InfoTemplate(CMainFrame* f) { return f->m_infoTemplate; }
    static int16_t& InfoListIndex(CMainFrame* f) { return f->m_infoListIndex; }
    static ObjectRef& InfoObject(CMainFrame* f) { return f->m_infoObject; }
    static int32_t& PendingObjectType(CMainFrame* f) { return f->m_pendingObjectType; }
    static UINT& TimeTimer(CMainFrame* f) { return f->m_timeTimer; }
    static int16_t& ResizePending(CMainFrame* f) { return f->m_resizePending; }
    static int16_t& HomeOpen(CMainFrame* f) { return f->m_homeOpen; }
    static CString& TestCommandText(CMainFrame* f) { return f->m_testCommandText; }
    static HMENU& AimTargetMenu(CMainFrame* f) { return f->m_pAimTargetMenu; }
    static int32_t& TourMode(CMainFrame* f) { return f->m_tourMode; }
    static int32_t& BusyFrame(CMainFrame* f) { return f->m_busyFrame; }
};

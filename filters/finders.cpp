#include "filters/finders.h"
#include "app/framestandins.h"
#include "app/mainfrm.h"
#include "app/nx3doc.h"
#include "filters/filterbox.h"
#include "filters/findlocation.h"
#include "filters/localzone.h"
#include "panels/observerui.h"
#include "panels/timeui.h"

#include <cstring>

namespace {

// The frame dialogs opened before this folder took its own.
int (*s_pfnPreviousFrameDialog)(const char*, CMainFrame*) = nullptr;

int RunFrameDialog(const char* name, CMainFrame* frame)
{
    if (name && std::strcmp(name, "FilterBox") == 0 && frame) {
        CNX3Doc* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
        const int result = RunFilterBox(frame, doc, frame->m_filterPage);
        frame->m_filterPage = int16_t(g_LastFilterPage);
        return result;
    }
    return s_pfnPreviousFrameDialog ? s_pfnPreviousFrameDialog(name, frame) : IDCANCEL;
}

}  // namespace

void InstallFinderDialogs()
{
    NXTimeUI::s_pfnTimeZoneDialog = OpenSetLocalZoneDialog;
    NXObserverUI::s_pfnFindLocation = RunFindLocationDialog;
    if (g_pfnRunFrameDialog != RunFrameDialog) {
        s_pfnPreviousFrameDialog = g_pfnRunFrameDialog;
        g_pfnRunFrameDialog = RunFrameDialog;
    }
}

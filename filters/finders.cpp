#include "filters/finders.h"
#include "document/frameservices.h"
#include "app/mainfrm.h"
#include "document/nx3doc.h"
#include "filters/filterbox.h"
#include "filters/findlocation.h"
#include "filters/localzone.h"
#include "panels/panelservices.h"

namespace {

int RunFilterBoxOfFrame(CMainFrame* frame)
{
    if (!frame)
        return IDCANCEL;
    CNX3Doc* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    const int result = RunFilterBox(frame, doc, frame->m_filterPage);
    frame->m_filterPage = int16_t(g_LastFilterPage);
    return result;
}

}  // namespace

void InstallFinderDialogs()
{
    g_PanelServices.timeZoneDialog = OpenSetLocalZoneDialog;
    g_PanelServices.findLocation = RunFindLocationDialog;
    RegisterFrameDialog("FilterBox", RunFilterBoxOfFrame);
}

/*
 * Once InstallFinderDialogs has run, the panel hooks and the main frame open their dialogs through
 * the functions registered here.
 */
#include "filters/finders.h"
#include "document/frameservices.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "filters/filterbox.h"
#include "filters/findlocation.h"
#include "filters/localzone.h"
#include "panels/panelservices.h"

namespace {

int RunFilterBoxOfFrame(FrameLink* frame)
{
    if (!frame)
        return IDCANCEL;
    // The cast gives null when the active document is of another type, and that null is passed on.
    CNX3Doc* doc = dynamic_cast<CNX3Doc*>(NXGetActiveDocument());
    const int result = RunFilterBox(frame, doc, frame->FilterPage());
    // Stored whatever the result, so a cancelled box also hands its page back to the frame.
    frame->SetFilterPage(int16_t(g_LastFilterPage));
    return result;
}

}  // namespace

void InstallFinderDialogs()
{
    g_PanelServices.timeZoneDialog = OpenSetLocalZoneDialog;
    g_PanelServices.findLocation = RunFindLocationDialog;
    RegisterFrameDialog("FilterBox", RunFilterBoxOfFrame);
}

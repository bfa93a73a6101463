// The controller of each panel index, created by the panel manager at start-up.
#include "panels/activityui.h"
#include "panels/aimui.h"
#include "panels/ctimeui.h"
#include "panels/headerui.h"
#include "panels/locationui.h"
#include "panels/mtypeui.h"
#include "panels/observerui.h"
#include "panels/panelmanager.h"
#include "panels/previewui.h"
#include "panels/timeui.h"

// Maps a panel index to a newly allocated controller built on the given manager; the switch covers
// the panels that have a class of their own, and the caller receives the raw pointer.
PanelUI* CreatePanelController(PanelManager* manager, int index)
{
    switch (index) {
    case kPanelCombinedHeader: return new NXDblHdrUI(manager);
    case kPanelSettingsHeader: return new NXCondHdrUI(manager);
    case kPanelTime: return new NXTimeUI(manager);
    case kPanelLocation: return new NXLocationUI(manager);
    case kPanelAim: return new NXViewUI(manager);
    case kPanelObserver: return new NXObserverUI(manager);
    case kPanelActivitiesHeader: return new NXVarHdrUI(manager);
    case kPanelControlTime: return new NXVarCTimeUI(manager);
    case kPanelTrackAim: return new NXMTypeUI(manager);
    case kPanelControl: return new NXActivityUI(manager);
    case kPanelPreview: return new NXPreviewUI(manager);
    // The index is passed on here because one class serves the indexes without a case, while the
    // classes above stand for theirs.
    default: return new PlainPanelUI(manager, index);
    }
}

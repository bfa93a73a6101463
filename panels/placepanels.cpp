/*
 * Gives the manager new controllers for its location, aim and observer panels, and does nothing
 * when there is no manager.
 */
#include "panels/placepanels.h"
#include "panels/aimui.h"
#include "panels/locationui.h"
#include "panels/observerui.h"
#include "panels/panelmanager.h"

void InstallPlaceControllers(PanelManager* manager)
{
    if (!manager)
        return;
    manager->ReplacePanelUI(kPanelLocation, new NXLocationUI(manager));
    manager->ReplacePanelUI(kPanelAim, new NXViewUI(manager));
    manager->ReplacePanelUI(kPanelObserver, new NXObserverUI(manager));
}

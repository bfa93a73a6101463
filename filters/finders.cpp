#include "filters/finders.h"
#include "filters/findlocation.h"
#include "filters/localzone.h"
#include "panels/observerui.h"
#include "panels/timeui.h"

void InstallFinderDialogs()
{
    NXTimeUI::s_pfnTimeZoneDialog = OpenSetLocalZoneDialog;
    NXObserverUI::s_pfnFindLocation = RunFindLocationDialog;
}

#include "document/profilenumbers.h"
#include "document/startupservices.h"
#include "framework/skyutil.h"
#include "sky/kepler.h"
#include "document/nx3doc.h"
#include "document/usercatalogue.h"  // checks the record layouts
#include <cstdio>

static int NothingToInitialise() { return 1; }
static int LoadKeplerTableAtStartUp() { return LoadKeplerTable() != 0; }

// The media services and the Kepler table are real; tests may put their own in place.
int (*g_pfnQuickTimeStart)() = QuickTimeStart;
void (*g_pfnQuickTimeStop)() = QuickTimeStop;
int (*g_pfnLoadKeplerTable)() = LoadKeplerTableAtStartUp;
int (*g_pfnInitSkyGraphics)() = NothingToInitialise;
int (*g_pfnLoadPlanetaryTablesOverride)() = nullptr;


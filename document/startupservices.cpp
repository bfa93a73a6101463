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
StartUpServices g_StartUpServices = {
    .quickTimeStart = QuickTimeStart,
    .quickTimeStop = QuickTimeStop,
    .loadKeplerTable = LoadKeplerTableAtStartUp,
    .initSkyGraphics = NothingToInitialise,
    .loadPlanetaryTablesOverride = nullptr,
};

// The start-up services of the sky scene and the media subsystem that the application
// calls while it starts, as replaceable pointers.
#pragma once
// Start-up services of the sky scene and the media subsystem. Each returns what its
// subsystem returns; tests may replace them.
extern int (*g_pfnQuickTimeStart)();
extern void (*g_pfnQuickTimeStop)();
extern int (*g_pfnLoadKeplerTable)();
extern int (*g_pfnInitSkyGraphics)();
extern int (*g_pfnLoadPlanetaryTablesOverride)();  // null: the ephemeris library's tables

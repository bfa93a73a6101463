// The start-up services of the sky scene and the media subsystem that the application
// calls while it starts, as replaceable pointers.
#pragma once
// Start-up services of the sky scene and the media subsystem. Each returns what its
// subsystem returns; tests may replace them.
struct StartUpServices {
    int (*quickTimeStart)();
    void (*quickTimeStop)();
    int (*loadKeplerTable)();
    int (*initSkyGraphics)();
    int (*loadPlanetaryTablesOverride)();  // null: the ephemeris library's tables
};
extern StartUpServices g_StartUpServices;

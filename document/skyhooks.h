// What the document asks of the sky scene's small-body layers: the position of a
// followed asteroid or comet, the limit its integration puts on the time step, the
// start of its integration when a settings file was read, and what happens when the
// selected user body has gone from the user catalogue. InstallSceneHooks puts these into
// the document's scene hooks (document/skyscene.h).
#pragma once
#include "sky/skyframe.h"  // g_ColourRampsDirty, g_TrailCommand
#include <cstdint>

struct DisplaySettings;
struct DocumentState;

// The scene makes its three integration records (asteroid, comet, spacecraft) with the
// ephemeris library; called before the scene's Init.
void InstallSmallBodyIntegration();

// Starts the integration of the selected asteroid, comet or spacecraft (type 4, 3, 7)
// when the settings ask for it.
void SkySelectForIntegration(int32_t type, int32_t id, const DisplaySettings& settings);

// Heliocentric position (AU) and velocity (AU/day), J2000 equator, of a comet (3), an
// asteroid (4) or a spacecraft (7) at a time, as its layer computes it (by integration
// for the selected body with its precise orbit on); 0 when the layer cannot.
int SkyIntegratePosition(int32_t type, int32_t index, int32_t jd, double fraction, double pos[3], double vel[3]);

// The spacecraft (7), comet (3) or asteroid (4) layer's limit on the document's time
// step; a comet whose element set's interval has ended (or a craft at the end of its
// last segment) stops the clock and tells the user once.
void SkyLimitTimeStep(int32_t type, const DisplaySettings& settings, int32_t& jd, double& fraction, double& step,
                      int16_t& activity);

// The selected user asteroid (4) or comet (3) is not in the user catalogue: tells the
// user, switches "show selected" off in the settings the layer holds (its block,
// settingsBlock) - as a filter change in the history when they are the active
// document's, so that undo turns it on again - and closes the open information dialog.
void SkyUserBodyMissing(int32_t type, const void* settingsBlock);
// The same for a given document (without the message and the dialog).
void SwitchOffSelectedBody(DocumentState& doc, int32_t type);

// Registers the planets layer of the scene as the source of the names of the Sun, the
// planets and the moons (object type 6), so that menus and labels can name them.
class T_Sky;
void InstallSolarSystemNames(T_Sky* sky);

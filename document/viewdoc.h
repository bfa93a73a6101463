// What the sky view asks of its document beyond the plain accessors: the projection
// of a frame, the steppers of the running activities, centring and aiming.
#pragma once
#include <cstdint>

#include "sky/skylayer.h"

class CNX3Doc;
class RasterSurface;
struct SkyViewState;

enum class ViewStep {
    TimeForward, TimeBackward,
    DirectionRight, DirectionLeft, DirectionUp, DirectionDown,
    PositionRight, PositionLeft, PositionUp, PositionDown,
    DistanceUp, DistanceDown,
    RollLeft, RollRight,
    ZoomDown, ZoomUp,
};

// One step of a running activity.
void ViewDocStep(CNX3Doc& doc, ViewStep step);
// The screen geometry of a frame of the view's client size; returns the planet the
// observer stands on (0..8) or -1. screenCx x screenCy, when given, is the screen the
// projection is reckoned on instead of the real one (the small globes draw the same
// picture on every screen).
int16_t ViewDocSetupProjection(CNX3Doc& doc, SkyViewState& s, int clientCx, int clientCy, int screenCx = 0,
                               int screenCy = 0);
// One frame of the document's sky, w x h pixels, drawn by the program's scene into a
// surface of that size: the projection of the frame (on the screen given, as above), the
// derived state brought up to date, then the scene with the document's settings; the bodies
// drawn go into hits. 0 when nothing was drawn (no scene or no surface); the state is
// recomputed all the same.
int ViewDocRenderFrame(CNX3Doc& doc, RasterSurface& surface, SkyItemArray& hits, int w, int h, int screenCx = 0,
                       int screenCy = 0);
void ViewDocSetCenterOn(CNX3Doc& doc, int32_t type, int32_t index);
// Aims the view at a direction of the sky (longitude, latitude in radians).
void ViewDocSetDirectionValue(CNX3Doc& doc, double lon, double lat);

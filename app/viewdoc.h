// What the sky view asks of its document beyond the plain accessors: the projection
// of a frame, the steppers of the running activities, centring and aiming.
#pragma once
#include <cstdint>

class CNX3Doc;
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
// observer stands on (0..8) or -1.
int16_t ViewDocSetupProjection(CNX3Doc& doc, SkyViewState& s, int clientCx, int clientCy);
void ViewDocSetCenterOn(CNX3Doc& doc, int32_t type, int32_t index);
// Aims the view at a direction of the sky (longitude, latitude in radians).
void ViewDocSetDirectionValue(CNX3Doc& doc, double lon, double lat);

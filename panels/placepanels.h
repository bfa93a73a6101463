// The controllers of the panels that place the observer and aim the view: Location, Aim
// and Observer take the place of the plain controllers at their indexes.
#pragma once

class PanelManager;

void InstallPlaceControllers(PanelManager* manager);

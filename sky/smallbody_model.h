// The 3-D model display mode of asteroids, comets and spacecraft: the renderer's
// generic small-body model at the item's place, turned to face the observer.
#pragma once
#include "framework/raster.h"

class CDC;
struct SkyItem;

// Draws the item as the small-body model of radius m_diameter / 2 km at its distance,
// phases off, drawn radius m_radius (frame's view state, g_pSkyViewState). False when
// no renderer or view is there to draw it, or the renderer could not draw its picture
// (the caller then draws its plain disc).
bool DrawSmallBodyModelItem(CDC* dc, const SkyItem& item, const RasterInfo& raster);

// How many items have been drawn as models since the program started: the label pass
// compares the count around an item's drawing to know that it left a body that hides the
// orbits behind it.
unsigned SmallBodyModelsDrawn();

// The Milky Way's regions, read once from "CATALOGS:MILKYWAY.DAT", and their frame
// step: every region drawn twice, the outer (fainter) regions first, then the inner
// ones over them, with a smoothing style that follows the field of view.
#pragma once
#include "framework/skyfigure.h"
#include <string>

struct MilkyWayRegions {
    SkyFigureList regions;
    bool tried = false;  // loading was tried (a failure is reported once)
};

// Loads the file the virtual path names; a missing or damaged file is handed to
// `report` once ("Can't open file %s" / "Damaged file %s") and leaves no regions.
void LoadMilkyWayRegions(MilkyWayRegions& mw, const char* virtualPath, void (*report)(const char* text));

// The smoothing style for a field of view (radians); coarse (on paper or without a
// raster) spaces the outline points eight times wider.
FigureStyle MilkyWayStyle(double fieldOfView, bool coarse);

// Both passes; dc is the surface's or the printer's device context. paper: the
// printer's greys and the coarse style; coarse alone: the coarse style.
void DrawMilkyWayRegions(const MilkyWayRegions& mw, const SkyViewState& view, HDC dc, bool paper,
                         bool coarse = false);

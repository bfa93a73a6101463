// The solar-system part of a frame: the bodies sorted far to near, the order in which
// they (and the Sun and Moon in a bright sky) are drawn, the trail history of earlier
// positions and the bodies under a screen point.
#pragma once
#include "globe/globe_orbit.h"
#include "framework/displaysettings.h"
#include "framework/skyviewstate.h"
#include "sky/sky.h"
#include "sky/solarsystem_trails.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Farthest first (quicksort on the distance; equal distances in no particular order).
void SortSkyItems(SkyItemArray& items);

// Text colour of a placed label by family (kind 6 takes the body's own colour; 0 when
// the family keeps the previous colour).
COLORREF LabelKindColour(int kind, int32_t value);

// Whether a body still wants its trail.
bool TrailStillWanted(const TrailPoint& point, const DisplaySettings& settings);
// Drops the points of bodies that no longer want a trail from lists 1 .. count - 1
// and returns those left within [nearDistance, farDistance).
std::vector<TrailPoint> TrailPointsToDraw(FrameListStack& trails, const DisplaySettings& settings,
                                          double farDistance, double nearDistance);

// One draw of the body pass: the item, and whether the Sun picture comes first.
struct BodyDraw {
    size_t item;
    bool sunPicture;
    bool atEnd = false;  // drawn after every other body (the held-back Sun, the Moon over it)
};
// The bodies to draw far to near for the sky brightness (0 night .. 4 day) and the
// planets layer's eclipse value: the Sun and the Moon are held back in a bright sky,
// the Sun drawn last and the Moon again over it during a total eclipse.
std::vector<BodyDraw> PlanBodyDraws(const SkyItemArray& items, const DisplaySettings& settings, int brightness,
                                    double eclipseValue, const SkyViewState* view);
// Whether the body is the one the observer stands on: neither it nor its label is drawn
// over its own sky, whatever its display mode.
bool IsUnderObserver(const SkyViewState* view, int body);

// The grey of an orbit without a colour of its own, else its colour.
COLORREF OrbitColour(const OrbitEntry& entry);
// What each orbit of the map drew in the current frame, by key.
using OrbitTraces = std::map<uint32_t, OrbitTrace>;
// Every orbit of the map in its colour (grey without one), each entry stored back with
// what the drawer wrote into it (its near-body switch cleared). With traces, what each
// drew is kept in them. The number of curves drawn.
int DrawOrbitMap(CDC* dc, const RasterInfo& raster, OrbitMap& orbits, OrbitTraces* traces = nullptr);
// Every orbit of the map drawn again after a large body (pixel radius p, km radius r)
// was drawn over them: the part nearer than the body is painted over it. The body's own
// orbit in mode 3 gets its near-body switch and is drawn with a gap around the body.
// With the frame's traces the other orbits are painted from them, over the body's box
// only (nothing else there changed since they were drawn). The number of curves drawn.
int RedrawOrbitsInFront(CDC* dc, const RasterInfo& raster, const SkyItem& item, const DisplaySettings& settings,
                        OrbitMap& orbits, const SkyViewState& view, double r, double p,
                        OrbitTraces* traces = nullptr);

// The drawn bodies under (x, y), nearest first; 1 when the point lies inside a body's
// disc (the walk then ends).
// The body pass of a frame: trail requests, far-to-near bodies with their labels (text
// colour of each body) and the trail points between them, the Sun and Moon last in a
// bright sky. The trail history is the planets layer's.
// Asteroid, comet and spacecraft items are drawn by their layers when they are given.
void DrawSolarSystem(CDC* dc, const RasterInfo& raster, SkyItemArray& items, DisplaySettings& settings,
                     T_Planets& planets, const LabelMap& labels, const SkyViewState* view,
                     T_Asteroids* asteroids = nullptr, T_Comets* comets = nullptr,
                     T_SpaceCraft* spaceCraft = nullptr);

int PickSolarSystemItems(const SkyItemArray& items, double x, double y, const SkyViewState& view,
                         const DisplaySettings& settings, std::vector<SkyPick>& out);

// The solar-system part of a frame: the bodies sorted far to near, the order in which
// they (and the Sun and Moon in a bright sky) are drawn, the trail history of earlier
// positions and the bodies under a screen point.
#pragma once
#include "app/displaysettings.h"
#include "framework/skyviewstate.h"
#include "sky/sky.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Farthest first (quicksort on the distance; equal distances in no particular order).
void SortSkyItems(SkyItemArray& items);

// Text colour of a placed label by family (kind 6 takes the body's own colour; 0 when
// the family keeps the previous colour).
COLORREF LabelKindColour(int kind, int32_t value);

// One earlier position of a body.
struct TrailPoint {
    int16_t type;
    int32_t index;
    float lon, lat;      // radians, the frame of the items
    float distance;      // AU
};

// Trail lists, newest at index 0, at most 49 kept between operations.
class FrameListStack {
public:
    static constexpr size_t kMaxLists = 49;
    FrameListStack() = default;
    ~FrameListStack() { FreeAll(); }
    FrameListStack(const FrameListStack&) = delete;
    FrameListStack& operator=(const FrameListStack&) = delete;

    // A new empty list at index 0, made current; the 50th list is freed at once.
    void PushNew();
    // Appends to the current list (nothing without one).
    void AddToCurrent(const TrailPoint& point);
    // Makes list i current; 0 when i is out of range.
    int Select(size_t i);
    // Item i of the current list, null outside it.
    TrailPoint* GetItem(size_t i);
    void FreeAll();
    size_t Count() const { return m_lists.size(); }
    std::vector<TrailPoint>& List(size_t i) { return m_lists[i]; }

private:
    std::vector<std::vector<TrailPoint>> m_lists;
    size_t m_current = SIZE_MAX;
};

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
};
// The bodies to draw far to near for the sky brightness (0 night .. 4 day) and the
// planets layer's eclipse value: the Sun and the Moon are held back in a bright sky,
// the Sun drawn last and the Moon again over it during a total eclipse.
std::vector<BodyDraw> PlanBodyDraws(const SkyItemArray& items, const DisplaySettings& settings, int brightness,
                                    double eclipseValue, const SkyViewState* view, int surfaceBody);

// The drawn bodies under (x, y), nearest first; 1 when the point lies inside a body's
// disc (the walk then ends).
int PickSolarSystemItems(const SkyItemArray& items, double x, double y, const SkyViewState& view,
                         const DisplaySettings& settings, std::vector<SkyPick>& out);

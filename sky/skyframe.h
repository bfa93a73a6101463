// What the scene publishes while it draws a frame, for the layers to read: the view
// state being drawn, how bright the sky is, the limiting magnitude, the colour ramps
// of the sprite drawers and the years since J2000 of the displayed time. They live in
// one context object so that a second drawing (the filter preview, printing) can save
// the whole set, draw with its own values and put the set back.
#pragma once
#include "framework/skyviewstate.h"
#include <cstdint>

class CDC;
class RasterSurface;
struct RasterInfo;

struct SkyFrameContext {
    int16_t m_skyBrightness = 0;              // 0 night .. 4 day; set by the clear step
    uint8_t m_limitingMagnitudeCode = 80;     // (limiting magnitude + 2) x 10
    float m_baseLimitingMagnitude = 6.0f;     // limiting magnitude at a 37-degree field
    const void* m_currentRamps = nullptr;     // colour ramps of the sprite drawers
    double m_yearsSinceJ2000 = 0.0;           // of the displayed time
    // The step under way: the surface of the frame, its locked raster and its DC (null
    // when the step runs without them).
    RasterSurface* m_surface = nullptr;
    const RasterInfo* m_raster = nullptr;
    CDC* m_dc = nullptr;
};

extern SkyFrameContext g_SkyFrame;

// The names the layers use.
inline int16_t& g_SkyBrightness = g_SkyFrame.m_skyBrightness;
inline uint8_t& g_LimitingMagnitudeCode = g_SkyFrame.m_limitingMagnitudeCode;
inline float& g_BaseLimitingMagnitude = g_SkyFrame.m_baseLimitingMagnitude;
inline const void*& g_CurrentRamps = g_SkyFrame.m_currentRamps;
inline double& g_YearsSinceJ2000 = g_SkyFrame.m_yearsSinceJ2000;

// Requests of the document to the scene: rebuild the night colour ramps (1 pending);
// the trail history (1 add a point, 2 restart), cleared by every frame.
extern int16_t g_ColourRampsDirty;
extern int16_t g_TrailCommand;

// Keeps the frame globals (and the view state pointer) of the drawing under way and
// puts them back when it goes: a drawing for another view runs inside one.
class SkyFrameScope {
public:
    SkyFrameScope() : m_saved(g_SkyFrame), m_savedView(g_pSkyViewState) {}
    ~SkyFrameScope()
    {
        g_SkyFrame = m_saved;
        g_pSkyViewState = m_savedView;
    }
    SkyFrameScope(const SkyFrameScope&) = delete;
    SkyFrameScope& operator=(const SkyFrameScope&) = delete;

private:
    SkyFrameContext m_saved;
    SkyViewState* m_savedView;
};

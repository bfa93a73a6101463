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

// Who writes and who reads each value: see its comment. SkyFrameScope below is the one
// place a drawing other than the frame saves and restores them.
struct SkyFrameContext {
    // 0 night .. 4 day. Written by the clear step (T_Sky::ClearRasterColour); read by the
    // Milky Way step, the colour ramps (sky/colourramps.cpp), the deep-sky pictures, the
    // asteroid images, the stars' magnitude sprites and the solar-system drawing plan.
    int16_t m_skyBrightness = 0;
    // (limiting magnitude + 2) x 10. Written by T_Sky::PublishLimitingMagnitude and
    // ComputeLimitingMagnitude; read by the stars, deep-sky, planets, asteroids, comets
    // and spacecraft layers and by the sprite ramp rows.
    uint8_t m_limitingMagnitudeCode = 80;
    // Limiting magnitude at a 37-degree field. Written by T_Sky::PublishLimitingMagnitude;
    // read by ComputeLimitingMagnitude.
    float m_baseLimitingMagnitude = 6.0f;
    // Colour ramps of the sprite drawers. Written by Select/ReleaseColourRamps; read by the
    // sprite drawers and the planets layer.
    const void* m_currentRamps = nullptr;
    // Years since J2000 of the displayed time. Written by the stars layer as it draws;
    // read by the stars and constellation layers and the proper-motion helper.
    double m_yearsSinceJ2000 = 0.0;
    // The step under way: the surface of the frame, its locked raster and its DC (null
    // when the step runs without them). Written by T_Sky::RunStep; read by the step's own
    // adapter in the frame's step table.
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

// Keeps the frame globals (and the view state pointer, read by the layers as the view
// being drawn) of the drawing under way and puts them back when it goes: a drawing for
// another view runs inside one, given that view.
class SkyFrameScope {
public:
    SkyFrameScope() : m_saved(g_SkyFrame), m_savedView(g_pSkyViewState) {}
    explicit SkyFrameScope(SkyViewState* view) : SkyFrameScope() { g_pSkyViewState = view; }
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

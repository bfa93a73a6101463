// The sky scene: one object for the whole program that draws a complete frame of the
// sky for a view state and display settings into a view's raster surface, layer by
// layer in a fixed order, collects the solar-system bodies it drew into the view's
// hit list and answers which objects lie under a screen point.
#pragma once
#include "framework/displaysettings.h"
#include "framework/codes.h"
#include "framework/rastersurface.h"
#include "framework/searchspace.h"
#include "framework/skyviewstate.h"
#include "sky/constellations.h"
#include "sky/markers.h"
#include "sky/milkyway.h"
#include "sky/nonstellars.h"
#include "sky/planets.h"
#include "sky/skylayer.h"
#include "sky/smallbodies.h"
#include "sky/stars.h"
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFont;
class T_SpaceCraft;
class PrintLegend;

// One solar-system body drawn in the current frame.
struct SkyItem {
    int32_t m_type = 0;         // 3 comet, 4 asteroid, 6 Sun, planet or moon, 7 spacecraft
    int32_t m_index = 0;        // catalogue index or body index
    float m_lon = 0, m_lat = 0; // direction from the observer, radians
    float m_distance = 0;       // AU; the frame draws the farthest first
    float m_diameter = 0;       // km
    float m_magnitude = 0;
    double m_x = 0, m_y = 0;    // screen position in pixels
    int32_t m_label = 0;        // label number in the label grid, 0 none
    float m_radius = 0;         // drawn radius in pixels, 0 for a point or sprite
    int16_t m_visible = 0;      // 1 when the body lies in the picture
    std::string m_name;         // display name for the pick list
};

// One object found under a screen point.
struct SkyPick {
    int16_t m_type = 0;
    int32_t m_id = 0;
    std::string m_name;
};

// The scene's layers, one row each, in the order they are made, set up and destroyed:
// the layer class, the scene's member that owns it, its getter and the first field of
// its block of the display settings (none for the Milky Way). The frame draws them in
// the order of its step table (sky/sky.cpp).
#define NX_SKY_LAYERS(X)                                                                                                      \
    X(T_MilkyWay, m_milkyWay, GetMilkyWayLayer, kLayerMilkyWay, nullptr)                                                      \
    X(T_NonStellars, m_nonStellars, GetNonStellarsLayer, kLayerNonStellars, &DisplaySettings::m_deepSkyOn)                    \
    X(T_Constellations, m_constellations, GetConstellationsLayer, kLayerConstellations, &DisplaySettings::m_constellationsOn) \
    X(T_Markers, m_markers, GetMarkersLayer, kLayerMarkers, &DisplaySettings::m_guidesOn)                                     \
    X(T_Stars, m_stars, GetStarsLayer, kLayerStars, &DisplaySettings::m_starsOn)                                              \
    X(T_Asteroids, m_asteroids, GetAsteroidsLayer, kLayerAsteroids, &DisplaySettings::m_asteroidsOn)                          \
    X(T_Comets, m_comets, GetCometsLayer, kLayerComets, &DisplaySettings::m_cometsOn)                                         \
    X(T_Planets, m_planets, GetPlanetsLayer, kLayerPlanets, &DisplaySettings::m_planetsOn)                                    \
    X(T_SpaceCraft, m_spaceCraft, GetSpaceCraftLayer, kLayerSpaceCraft, &DisplaySettings::m_spacecraftOn)

// Indices of the scene's table of layers: the view state and the settings being drawn,
// the layers in the order of their rows, the zone table.
#define NX_SKY_LAYER_INDEX(Type, member, getter, index, block) index,
enum SkyLayerIndex : int {
    kLayerViewState = 0, kLayerSettings = 1, NX_SKY_LAYERS(NX_SKY_LAYER_INDEX) kLayerZones,
};
#undef NX_SKY_LAYER_INDEX
static_assert(kLayerMilkyWay == 2 && kLayerSpaceCraft == 10 && kLayerZones == 11);

// Surface bodies with a sky colour of their own.
constexpr int kSurfaceEarth = 2;
constexpr int kSurfaceMars = 3;

// Draws an orbit curve (OrbitCurve) through the globe renderer.
int DrawOrbitWithRenderer(int curve, CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour);

// Services of the application the frame calls (none set: nothing happens).
struct SkySceneServices {
    // Rebuilds the identity palette on 8-bit screens before a frame.
    void (*paletteCheck)() = nullptr;
    // Draws the picture loaded by the command language over the sky.
    void (*drawLoadedPicture)(RasterSurface* surface) = nullptr;
    // Draws one orbit curve (OrbitCurve).
    int (*drawOrbitCurve)(int curve, CDC* dc, const RasterInfo* raster, OrbitEntry* entry,
                          COLORREF colour) = DrawOrbitWithRenderer;
    // Shows the text of a catalogue problem (ReportCatalogueProblemOnce); null: the
    // error stream.
    void (*catalogueProblem)(const char* text) = nullptr;
    // Creates an orbit-integration context (null when none can be made) and closes one;
    // the small-body integration sets them at start. Null: no context is made, and the
    // layers start without integration.
    void* (*initIntegration)() = nullptr;
    void (*closeIntegration)(void* context) = nullptr;
};
extern SkySceneServices g_SkySceneServices;

class T_Sky {
public:
    T_Sky();
    ~T_Sky();
    T_Sky(const T_Sky&) = delete;
    T_Sky& operator=(const T_Sky&) = delete;

    // One-time set-up after construction; 1, or 0 when the zone table could not be
    // allocated or an integration context could not be created (the layers are set
    // up all the same; integration is then unavailable).
    int Init();

    // Gives each layer its own block of the settings.
    void BindSettings(DisplaySettings* settings);
    void SetHitList(SkyItemArray* items) { m_Items = items; }
    void SetDisplaySettings(DisplaySettings* settings) { m_settings = settings; }
    // Draws one frame; 1, or 0 without touching the surface when no hit list is set.
    int16_t DrawFrame(RasterSurface* surface, SkyViewState* view, DisplaySettings* settings);
    // The objects drawn within the pick radius of a point, nearest body first.
    int PickObjects(POINT point, std::vector<SkyPick>& out, SkyViewState* view);
    long FreePictureCache(int mode, long target);
    // Label grid of a screen (flag 1) or printed page (0) of width x height.
    void InitScreenParam(int screen, SearchSpace* space, int width, int height);
    void ClearSearchSpace(int screen, SearchSpace* space);
    void FreeSearchGrid();
    void SetPositionOwner(int32_t type, int32_t index) { m_PositionOwnerKey = type * 10000 + index; }
    // The planet (0..8) the observer stands on, or -1; selects the sky colour scheme.
    void SetSurfaceBody(int16_t body) { m_SurfaceBody = body; }
    int16_t GetSurfaceBody() const { return m_SurfaceBody; }

    // Marks the zones the view of table entry 0 may show.
    void UpdateVisibleZones();
    const int16_t* GetVisibleZones() const { return m_zones.get(); }
    // The sky colour for the Sun at h degrees above the horizon; sets g_SkyBrightness
    // and builds the sky ramp.
    COLORREF ClearRasterColour(double sunAltitudeDegrees, const RasterInfo* raster);
    // The Sun's altitude (degrees) that selects the sky colour of the frame.
    double SunAltitudeDegrees(const SkyViewState& view, const DisplaySettings& settings) const;
    // Farthest body first.
    void SortItems();
    // The bodies of the last frame on the printed chart, in two passes on the printer's
    // DC: overlay 0 draws orbits, trails, symbols, discs and globes (the globes into the
    // legend's reduced surface) and places the bodies' labels in the print label grid,
    // keeping their texts for DrawBodyLabelsForPrint; overlay 1, after the surface went
    // onto the paper, runs only the item drawer of the Sun, planets and moons shown as
    // globes, with no pixels to draw into.
    void DrawLabelForPrint(CDC* dc, DisplaySettings* settings, PrintLegend* legend, SkyViewState* printView,
                           SearchSpace* printGrid, int overlay);
    // Writes the bodies' labels the last first pass kept, in black in the print label
    // grid's normal font, over everything drawn on the paper before, and forgets them.
    void DrawBodyLabelsForPrint(CDC* dc, SearchSpace* printGrid);

    // The chart of the last frame's view drawn as vectors and symbols onto a printer DC
    // whose logical origin is the chart's top-left corner, over width x height logical
    // units: the Milky Way, the guides (and the horizon), the deep-sky objects, the stars,
    // the constellations, the solar-system bodies and the labels, through the layers' paper paths and the
    // legend. A copy of the frame's view state with a projection that fits the chart
    // replaces the frame's for the layers; the frame's own state and the screen's label
    // grid are left as they were. surfaceFormats: the formats allowed for the legend's
    // reduced surface. 1, or 0 when nothing could be drawn.
    int PrintChart(CDC* dc, DisplaySettings& settings, const SkyViewState& frame, PrintLegend& legend, int width,
                   int height, int surfaceFormats);
    // The view state of a printed chart of width x height for a frame's view.
    static SkyViewState ChartViewState(const SkyViewState& frame, int width, int height);

#define NX_SKY_LAYER_GETTER(Type, member, getter, index, block) \
    Type* getter() const { return member.get(); }
    NX_SKY_LAYERS(NX_SKY_LAYER_GETTER)
#undef NX_SKY_LAYER_GETTER
    // The orbit-integration context of the layer of an object type (3 comets, 4 asteroids,
    // 7 spacecraft); null for other types or when none was made.
    void* GetIntegrationData(int32_t objectType) const
    {
        return objectType == OBJ_COMET ? m_CometIntegrDataPtr
               : objectType == OBJ_ASTEROID ? m_AsterIntegrDataPtr
               : objectType == OBJ_SPACECRAFT ? m_SC_IntegrDataPtr
                                 : nullptr;
    }
    SearchSpace& GetSearchSpace() { return m_SearchSpace; }
    const LabelMap& GetScreenLabels() const { return m_ScreenLabels; }

    // Messages of the layers during a frame: each text is kept once and shown by the
    // view after the frame (never from inside the drawing).
    void ReportFrameMessage(const char* text);
    std::vector<std::string> TakeFrameMessages();

    // The steps the last frame ran, in order (for diagnostics and tests).
    std::vector<const char*> m_lastSteps;
    int16_t m_LabelOffsetX = 14, m_LabelOffsetY = 10;
    int32_t m_PositionOwnerKey = 0;

private:
    struct FrameStep;
    // Runs one step of the frame: its preparation, then (when shown) its drawing with
    // the surface locked as the step asks.
    void RunStep(const FrameStep& step, RasterSurface* surface);
    // The frame's limiting magnitude, in this one place: when linked to the zoom it is
    // computed and written into the drawn settings every frame; otherwise its code is
    // published for the layers.
    void PublishLimitingMagnitude(DisplaySettings& settings);
    // The frame's sky colour and colour ramps; the surface cleared to the sky colour.
    void ClearRaster(RasterSurface* surface);

    // The texts of the placed labels; the bodies far to near.
    void DrawLabelTexts(CDC* dc);
    // The placed texts of a label map in its fonts (normal, constellation, Greek), in
    // their kinds' colours or black.
    void DrawLabelTexts(CDC* dc, const LabelMap& labels, CFont* const* fonts, bool black);
    void DrawBodies(CDC* dc, const RasterInfo& raster);
    // Printing: the orbits of the map; the trail points within [nearDistance, far).
    void DrawOrbitsForPrint(CDC* dc, const RasterInfo& raster, PrintLegend& legend);
    void DrawTrailsForPrint(CDC* dc, DisplaySettings& settings, PrintLegend& legend, const SkyViewState& printView,
                            double farDistance, double nearDistance);

    // The record block of the layer whose step is under way, as the label grid's source
    // of label texts. No layer keeps its records in memory that must be locked for a
    // step: each layer points the label grid at its own records while it places labels
    // and puts the previous source back, so no step sets this and it stays null (cleared
    // with the label grid).
    const void* m_LockedBlock = nullptr;
    SearchSpace m_SearchSpace;
    int16_t m_SurfaceBody = -1;
    SkyViewState* m_view = nullptr;        // table entry 0
    DisplaySettings* m_settings = nullptr; // table entry 1
#define NX_SKY_LAYER_MEMBER(Type, member, getter, index, block) std::unique_ptr<Type> member;
    NX_SKY_LAYERS(NX_SKY_LAYER_MEMBER)  // table entries 2 to 10
#undef NX_SKY_LAYER_MEMBER
    std::unique_ptr<int16_t[]> m_zones;    // table entry 11
    LabelMap m_ScreenLabels;
    LabelMap m_PrintLabels;
    OrbitMap m_Orbits;
    std::map<uint32_t, int32_t> m_PlanetMap;
    void* m_PlanetsStore[2] = {};
    void* m_AsterIntegrDataPtr = nullptr;
    void* m_CometIntegrDataPtr = nullptr;
    void* m_SC_IntegrDataPtr = nullptr;
    SkyItemArray* m_Items = nullptr;
    CFont* m_fonts[3] = {};
    CFont* m_printFonts[3] = {};  // the print label grid's: the screen's stay valid while printing
    // A body's label on the printed chart: its top-left corner on the chart and its text.
    struct PrintBodyLabel {
        int x, y;
        std::string text;
    };
    std::vector<PrintBodyLabel> m_PrintBodyLabels;
    std::vector<std::string> m_frameMessages;
};

// Orbit curves of the globe renderer: a stored orbit of the map, an orbit redrawn in
// front of a large body, or the arc of that body's own orbit. Screen and paper draw
// every orbit through g_SkySceneServices.drawOrbitCurve (the renderer's by default); 1
// when something was drawn.
enum OrbitCurve : int { kOrbitFromMap = 0, kOrbitInFront = 1, kOrbitArcInFront = 2 };

// A point of the frame's picture on the printed chart: scaled about the centres of the
// two screen rectangles by the ratio of their half diagonals; false when a view has no
// diagonal.
bool MapToChart(double x, double y, const SkyViewState& frame, const SkyViewState& print, double& chartX,
                double& chartY);
// Whether (x, y) lies strictly inside the view's screen rectangle.
bool StrictlyInsideView(double x, double y, const SkyViewState& view);
// How far a body's label moves right and down on paper, from its drawn radius.
int PrintLabelShift(double radius);
// How a body is drawn on the printed chart in a pass: 0 not at all, 1 a symbol (its
// code in symbol), 2 a black disc, 3 the layer's item drawer.
int PrintItemMode(const SkyItem& item, const DisplaySettings& settings, int overlay, int& symbol);

/*
 * Draws one frame of the sky from a table of steps and finds the objects under a point. DrawFrame
 * empties the lists of the last frame and publishes the view and settings; RunStep then takes the
 * rows in order, asks whether each is shown, prepares it outside the surface lock and draws it
 * under the lock it names. Positions of the bodies come before the sky colour, which depends on
 * the Sun's eclipse value. Layers leave items, orbits and labels in lists owned or held by T_Sky,
 * and late steps sort and draw these. PickObjects reads the item list the last frame left.
 */
#include "sky/sky.h"
#include "sky/spacecraft.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "framework/codes.h"
#include "framework/fixedproj.h"
#include "framework/line.h"
#include "framework/objectref.h"
#include "framework/vecmath.h"
#include "framework/sprite.h"
#include "platform/afx.h"
#include "sky/asteroids.h"
#include "sky/colourramps.h"
#include "sky/comets.h"
#include "globe/globe.h"
#include "sky/skyframe.h"
#include "sky/skyzone.h"
#include "sky/solarsystem.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

// RunStep fills this for the step it runs. The raster and DC pointers hold only while a locking
// step draws, since the RasterInfo behind them is a local variable of RunStep.
SkyFrameContext g_SkyFrame;
// Starts at 1 so that the first ClearRaster builds the night ramps whatever the saturation setting
// is.
int16_t g_ColourRampsDirty = 1;
// DrawFrame sets this back to 0 at its end, so a command lasts for one drawn frame at most.
int16_t g_TrailCommand = 0;

// Hooks filled in by the scene. A hook may be unset, so the code here tests it before the call.
SkySceneServices g_SkySceneServices;

namespace {


// Unit vectors of the 240 zone centres (J2000 equator).
struct ZoneCentres {
    // Index 10 * s + b: s counts 24 strips of 15 degrees in right ascension, b counts 10 bands of
    // 15 degrees from declination -75 to +75. For s = 2, b = 3 the index is 23 and the centre lies
    // at 37.5, -22.5 degrees. The two polar caps are not in this table; UpdateVisibleZones handles
    // them apart.
    Vector3 v[240];
    ZoneCentres()
    {
        for (int s = 0; s < 24; ++s)
            for (int b = 0; b < 10; ++b)
                v[10 * s + b] = VectorFromAngles((15 * s + 7.5) * kDegToRadRounded, (15 * b - 75 + 7.5) * kDegToRadRounded);
    }
};
const ZoneCentres& Centres()
{
    // Built at the first call, not at program start, so it does not depend on the order in which
    // globals of other source files are initialised.
    static const ZoneCentres centres;
    return centres;
}

// Character height of a label font of h tenths of a point at 120 pixels per inch.
int ScaledFontHeight(int tenths)
{
    // 65 tenths give 108.33, rounded to 108, and then 10.8 + 0.5 cut to 11, so the result is -11.
    // The minus sign makes CreateFont take the value as character height instead of cell height.
    const int y = static_cast<int>(std::lround(tenths * 120.0 / 72.0));
    return -static_cast<int>(std::abs(y) * 0.1 + 0.5);
}

// The caller owns the font returned. Null means that CreateFont failed, and users of the font
// slots have to allow for it.
CFont* MakeFont(int tenths, int weight, BYTE italic, BYTE pitchAndFamily, const char* face)
{
    CFont* f = new CFont;
    if (!f->CreateFont(ScaledFontHeight(tenths), 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, PROOF_QUALITY,
                       pitchAndFamily, face)) {
        delete f;
        return nullptr;
    }
    return f;
}

struct Rgb {
    int r, g, b;
};
// The stops run from full day to black. In twilight they belong to Sun altitudes of -0.8, -6, -9,
// -12, -15 and -18 degrees, and ClearRasterColour blends between neighbours; stops 1 and 3 also
// serve as eclipse colours.
constexpr Rgb kEarthStops[6] = {{191, 236, 247}, {155, 180, 210}, {131, 148, 182},
                                {92, 108, 147},  {28, 49, 80},    {0, 0, 0}};
constexpr Rgb kMarsStops[6] = {{255, 204, 180}, {254, 165, 125}, {215, 110, 63},
                               {174, 73, 28},   {89, 35, 0},     {0, 0, 0}};

// Weight 0 gives a and weight 1 gives b. The change is cut toward zero, not rounded: from 247 to
// 210 with w = 0.5 the change is -18.5, cut to -18, which gives 229. The mask keeps a channel
// within one byte.
Rgb Blend(const Rgb& a, const Rgb& b, double w)
{
    auto ch = [w](int x, int y) { return (x + static_cast<int>(w * (y - x))) & 0xFF; };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// What the layers are set up with; each layer's SetUp takes what it needs.
struct LayerSetUp {
    // The pointers are lent: zones, space, orbits and planetsStore lead to memory that belongs to
    // the T_Sky, and report holds a pointer to it. Layers that keep them must be gone before the
    // T_Sky is.
    const int16_t* zones;
    SearchSpace* space;
    OrbitMap* orbits;
    std::function<void(const char*)> report;  // layer messages, shown after a frame
    // This and the next two are null when the scene offers no integration service or the context
    // could not be made.
    void* asteroidIntegration;
    void* cometIntegration;
    void* spacecraftIntegration;
    void* planetsStore;
};

void SetUp(T_MilkyWay& layer, const LayerSetUp& u)
{
    // Set before Init, so that the message sink is in place while the layer starts up.
    layer.m_report = u.report;
    layer.Init();
}
void SetUp(T_NonStellars& layer, const LayerSetUp& u) { layer.Init(u.zones, u.space); }
void SetUp(T_Constellations& layer, const LayerSetUp& u)
{
    layer.m_report = u.report;
    layer.Init(u.space);
}
void SetUp(T_Markers& layer, const LayerSetUp& u) { layer.Init(u.space); }
void SetUp(T_Stars& layer, const LayerSetUp& u) { layer.Init(u.zones, u.space); }
void SetUp(T_Asteroids& layer, const LayerSetUp& u) { layer.Init(u.orbits, u.space, u.asteroidIntegration); }
void SetUp(T_Comets& layer, const LayerSetUp& u) { layer.Init(u.orbits, u.space, u.cometIntegration); }
void SetUp(T_SpaceCraft& layer, const LayerSetUp& u) { layer.Init(u.orbits, u.space, u.spacecraftIntegration); }
void SetUp(T_Planets& layer, const LayerSetUp& u)
{
    layer.Init(u.orbits, u.space, u.planetsStore);
    layer.m_pointSprites = &g_SSSprite;
    layer.m_magnitudeSprites = &g_PLSprite;
}

// Points a layer at the first field of its block of the settings (none: left alone).
void BindBlock(T_SkyLayer* layer, DisplaySettings& s, int16_t DisplaySettings::*first)
{
    // The pointer to member picks the block's first field, and its address within s stands for the
    // whole block. A layer bound this way refers to that settings object, which therefore has to
    // stay where it is.
    if (layer && first)
        layer->SetSettingsBlock(&(s.*first));
}

}  // namespace

// A layer that cannot be allocated stays null and the sky works without it, which is why set-up,
// binding and the frame steps test the pointers.
T_Sky::T_Sky()
{
// The list macro expands this once per layer. The destructor, Init and BindSettings use the same
// list, so a new row reaches all four places.
#define NX_SKY_LAYER_MAKE(Type, member, getter, index, block) member.reset(new (std::nothrow) Type);
    NX_SKY_LAYERS(NX_SKY_LAYER_MAKE)
#undef NX_SKY_LAYER_MAKE
}

// The layers go first, because Init gave them pointers to the zone marks, the search space, the
// orbit map and the integration contexts that are released after them.
T_Sky::~T_Sky()
{
#define NX_SKY_LAYER_FREE(Type, member, getter, index, block) member.reset();
    NX_SKY_LAYERS(NX_SKY_LAYER_FREE)
#undef NX_SKY_LAYER_FREE
    FreeSearchGrid();
    m_zones.reset();
    for (void** h : {&m_AsterIntegrDataPtr, &m_CometIntegrDataPtr, &m_SC_IntegrDataPtr}) {
        if (*h && g_SkySceneServices.closeIntegration)
            g_SkySceneServices.closeIntegration(*h);
        *h = nullptr;
    }
    m_Orbits.clear();
    m_PlanetMap.clear();
    m_PrintLabels.clear();
    m_ScreenLabels.clear();
    for (CFont*& f : m_fonts) {
        delete f;
        f = nullptr;
    }
    for (CFont*& f : m_printFonts) {
        delete f;
        f = nullptr;
    }
}

// Returns 0 in two cases: the zone marks could not be allocated and no layer was set up, or an
// integration context failed and the layers were set up all the same. Zone marks and contexts that
// exist already are kept on a second call.
int T_Sky::Init()
{
    int ok = 1;
    if (!m_zones) {
        // The closing parentheses zero the marks, so no zone counts as visible before the first
        // UpdateVisibleZones.
        m_zones.reset(new (std::nothrow) int16_t[kSkyZoneCount]());
        if (!m_zones)
            return 0;
    }
    // GetSystemMetrics gives 0 when it fails; the search grid is then laid out for 1024 by 768
    // pixels.
    int cx = GetSystemMetrics(SM_CXFULLSCREEN), cy = GetSystemMetrics(SM_CYFULLSCREEN);
    InitScreenParam(1, &m_SearchSpace, cx > 0 ? cx : 1024, cy > 0 ? cy : 768);
    // Integration contexts of the selected asteroid, comet and spacecraft. When one
    // cannot be made the layers are still set up; integration is then unavailable.
    for (void** h : {&m_AsterIntegrDataPtr, &m_CometIntegrDataPtr, &m_SC_IntegrDataPtr}) {
        if (!*h)
            *h = g_SkySceneServices.initIntegration ? g_SkySceneServices.initIntegration() : nullptr;
        // Having no service at all is not a failure; only a service that returned null clears ok.
        if (!*h && g_SkySceneServices.initIntegration)
            ok = 0;
    }
    // A member array and not a local one, because the planets layer keeps the pointer it receives
    // in Init.
    m_PlanetsStore[0] = this;
    m_PlanetsStore[1] = &m_PlanetMap;
    // Layer messages (missing or damaged catalogue files) are shown after a frame.
    const LayerSetUp setUp = {m_zones.get(), &m_SearchSpace, &m_Orbits,
                              [this](const char* text) { ReportFrameMessage(text); },
                              m_AsterIntegrDataPtr, m_CometIntegrDataPtr, m_SC_IntegrDataPtr, m_PlanetsStore};
// The layer's class selects the SetUp overload, so a new row in the layer list also needs a SetUp
// of its own above.
#define NX_SKY_LAYER_SET_UP(Type, member, getter, index, block) \
    if (member)                                                 \
        SetUp(*member, setUp);
    NX_SKY_LAYERS(NX_SKY_LAYER_SET_UP)
#undef NX_SKY_LAYER_SET_UP
    return ok;
}

// Null only clears m_settings: the layers keep the block addresses they were given before.
void T_Sky::BindSettings(DisplaySettings* s)
{
    m_settings = s;
    if (!s)
        return;
#define NX_SKY_LAYER_BIND(Type, member, getter, index, block) BindBlock(member.get(), *s, block);
    NX_SKY_LAYERS(NX_SKY_LAYER_BIND)
#undef NX_SKY_LAYER_BIND
}

// Only the constellations layer is asked; without it the result is 0.
long T_Sky::FreePictureCache(int mode, long target)
{
    return m_constellations ? m_constellations->FreePictures(mode, target) : 0;
}

// Screen and printed chart have separate fonts and label maps, chosen by the first argument. The
// old fonts of the chosen set are deleted here, so pointers to them taken earlier no longer hold;
// the given space receives the new ones.
void T_Sky::InitScreenParam(int screen, SearchSpace* space, int width, int height)
{
    if (!space)
        return;
    SearchSpaceSetup(*space, width, height, 200, 150);
    // For the screen's space DrawFrame puts in the current view again at every frame; another
    // space keeps the view that is current at this call.
    space->view = m_view;
    space->labels = screen ? &m_ScreenLabels : &m_PrintLabels;
    const int h[3] = {screen ? 65 : 300, screen ? 85 : 600, screen ? 65 : 300};
    CFont** fonts = screen ? m_fonts : m_printFonts;
    for (int i = 0; i < 3; ++i) {
        delete fonts[i];
        fonts[i] = nullptr;
    }
    // DrawLabelTexts relies on this order: slot 0 for ordinary labels, slot 1 for family 5, slot 2
    // for Greek letters. A slot may be null after a failed creation.
    fonts[0] = MakeFont(h[0], 400, 1, 0x22, "Arial");
    fonts[1] = MakeFont(h[1], 700, 0, 0x22, "Arial");
    fonts[2] = MakeFont(h[2], 400, 1, 0x12, "Symbol");
    space->fonts = {fonts[0], fonts[1], fonts[2]};
    // Both kinds of output share these two offsets, so the values in force are those of the latest
    // call.
    m_LabelOffsetX = screen ? 14 : 75;
    m_LabelOffsetY = screen ? 10 : 45;
}

// Grid and label map are emptied together, because the numbering starts again. Labels count from
// 1, so none gets the 0 that marks a cleared cell. The map is cleared even when space is null.
void T_Sky::ClearSearchSpace(int screen, SearchSpace* space)
{
    if (space) {
        std::fill(space->cells.begin(), space->cells.end(), 0);
        space->nextLabel = 1;
    }
    (screen ? m_ScreenLabels : m_PrintLabels).clear();
    m_LockedBlock = nullptr;
}

void T_Sky::FreeSearchGrid()
{
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<int32_t>().swap(m_SearchSpace.cells);
}

// Marks the zones that may reach into the view, for the layers that were given this array. The
// angle between the view axis and a zone centre is compared through its cosine, which falls as the
// angle grows, so a larger dot product means a nearer zone. This holds while w plus the margin
// stays below 180 degrees.
void T_Sky::UpdateVisibleZones()
{
    int16_t* z = m_zones.get();
    if (!z || !m_view)
        return;
    std::fill(z, z + kSkyZoneCount, int16_t(0));
    const double w = m_view->m_windowFieldOfView;
    const Vector3 axis = {m_view->m_viewMatrix[2][0], m_view->m_viewMatrix[2][1], m_view->m_viewMatrix[2][2]};
    // The margin is 11.25 degrees. A zone's corner is at most about 10.6 degrees from its centre,
    // so a zone showing only a corner is still marked. With w = 20 degrees the limit is cos 31.25
    // = 0.855, and a centre 30 degrees away (0.866) passes.
    const double limit = std::cos(w + 0.19634954084936188);
    const ZoneCentres& c = Centres();
    for (int i = 0; i < 240; ++i)
        z[i] = Vector3Dot(axis, c.v[i]) > limit ? 1 : 0;
    // A cap reaches 15 degrees from its pole, so its margin is wider, 22.5 degrees. The dot
    // product with a pole is simply axis.z or its negative.
    const double capLimit = std::cos(w + 0.39269908169872375);
    z[kNorthCapZone] = axis.z > capLimit ? 1 : 0;
    z[kSouthCapZone] = -axis.z > capLimit ? 1 : 0;
}

double T_Sky::SunAltitudeDegrees(const SkyViewState& view, const DisplaySettings& settings) const
{
    // -30 is below the last twilight limit of -18 degrees, so ClearRasterColour returns black for
    // it.
    if (m_SurfaceBody == -1 || !settings.m_naturalSkyColor || !view.m_onBodySurface)
        return -30.0;
    // The observer's position is counted from the Sun, so its negative points from the observer to
    // the Sun.
    double sun[3] = {-view.m_observerState[0], -view.m_observerState[1], -view.m_observerState[2]};
    const double length = vmod(sun);
    double polar[3];
    psf(sun, length, polar);
    double horizon[9], body[9];
    mtrans(&view.m_frameMatrices[kHorizonMatrix][0][0], horizon);
    mtrans(&view.m_frameMatrices[kBodyFrameMatrix][0][0], body);
    double azimuth = 0.0, altitude = 0.0;
    FromRAToAzm(1, horizon, body, &view.m_frameMatrices[kReductionMatrix][0][0], polar[1], polar[2], &azimuth,
                &altitude);
    return altitude * kRadToDegRounded;
}

// Besides returning the colour, sets g_SkyBrightness and builds the sky ramp from the raster, so
// it is called while the surface is locked. Surfaces other than those of the Earth and Mars have
// no stops and stay black with brightness 0.
COLORREF T_Sky::ClearRasterColour(double h, const RasterInfo* raster)
{
    const Rgb* stops = m_SurfaceBody == kSurfaceEarth ? kEarthStops : m_SurfaceBody == kSurfaceMars ? kMarsStops : nullptr;
    Rgb c = {0, 0, 0};
    int16_t brightness = 0;
    if (stops) {
        // The Planet step runs earlier in the frame, so the value belongs to this frame when that
        // step is shown. Without a planets layer 1.0 stands for an uneclipsed Sun.
        const double e = m_planets ? m_planets->m_sunEclipseFactor : 1.0;
        if (h > -0.8) {
            // With the Sun up, the eclipse value picks the colour: 1.0 gives full day, 1e-6 the
            // darker stop 1, and 1e-7 the twilight stop 3. Zero and tiny negative values fail the
            // test for a positive value and get stop 1.
            if (std::fabs(e) >= 1.6e-6) {
                c = stops[0];
                brightness = 4;
            } else if (e > 0.0 && e < 4e-7) {
                c = stops[3];
                brightness = 2;
            } else {
                c = stops[1];
                brightness = 3;
            }
        } else if (h > -6.0) {
            // The factor is -1 / 5.2, the width of this range, so the weight runs from 0 at -0.8
            // to 1 at -6 degrees. The ranges below are 3 degrees wide: h = -7.5 gives a weight of
            // 0.5 between stops 1 and 2. Each range ends on the stop where the next begins, so the
            // colour does not jump between them.
            c = Blend(stops[0], stops[1], (h + 0.8) * -0.1923076923076923);
            brightness = 3;
        } else if (h > -9.0) {
            c = Blend(stops[1], stops[2], (h + 6.0) * (-1.0 / 3.0));
            brightness = 3;
        } else if (h > -12.0) {
            c = Blend(stops[2], stops[3], (h + 9.0) * (-1.0 / 3.0));
            brightness = 3;
        } else if (h > -15.0) {
            c = Blend(stops[3], stops[4], (h + 12.0) * (-1.0 / 3.0));
            brightness = 2;
        } else if (h > -18.0) {
            c = Blend(stops[4], stops[5], (h + 15.0) * (-1.0 / 3.0));
            brightness = 1;
        }
    }
    const COLORREF colour = RGB(c.r, c.g, c.b);
    g_SkyBrightness = colour == 0 ? 0 : brightness;
    BuildSkyRamp(c.r, c.g, c.b, raster);
    return colour;
}

void T_Sky::SortItems()
{
    if (m_Items)
        SortSkyItems(*m_Items);
}

// A text already waiting is not added again, so a layer that repeats its complaint in every frame
// leaves one message until TakeFrameMessages empties the list. After that the same text can be
// queued anew.
void T_Sky::ReportFrameMessage(const char* text)
{
    if (!text)
        return;
    if (std::find(m_frameMessages.begin(), m_frameMessages.end(), text) == m_frameMessages.end())
        m_frameMessages.emplace_back(text);
}

std::vector<std::string> T_Sky::TakeFrameMessages()
{
    // The swap hands over the texts and empties the list without copying them.
    std::vector<std::string> out;
    out.swap(m_frameMessages);
    return out;
}

// One step of the frame, in the order of the table below. A layer is one row: when its
// step runs, what it loads or frees outside the lock, and a small adapter from the frame
// context to the layer's own Draw. Rows that ask the same use the helpers below.
struct T_Sky::FrameStep {
    // RunStep treats kNoLock and kOwnLock alike: the step gets the surface but neither raster nor
    // DC.
    enum Lock { kNoLock, kRaster, kRasterAndDC, kOwnLock };
    using Shown = bool (*)(const T_Sky& sky, const DisplaySettings& s, const SkyViewState& view);
    const char* name;
    Lock lock;          // kOwnLock: the step locks the surface itself
    bool spriteRaster;  // the sprite and line drawers draw into the locked raster
    Shown shown;
    void (*prepare)(T_Sky& sky, bool shown);  // outside the lock; null for none
    void (*draw)(T_Sky& sky, const SkyFrameContext& frame);

    static bool Always(const T_Sky&, const DisplaySettings&, const SkyViewState&) { return true; }
    // The layer exists and the switch of its block is set.
    template <auto Getter, auto Switch>
    static bool LayerOn(const T_Sky& sky, const DisplaySettings& s, const SkyViewState&)
    {
        return (sky.*Getter)() && s.*Switch;
    }
    // The horizon is drawn before the sky objects when transparent, after the bodies when
    // opaque.
    template <int16_t Setting>
    static bool HorizonAt(const T_Sky& sky, const DisplaySettings& s, const SkyViewState& view)
    {
        // The exact match keeps the two Horizon rows of the table apart, so the horizon is drawn
        // at the place in the order that its setting asks for.
        return sky.m_markers && view.m_onBodySurface && s.m_guidesOn && s.m_localGuidesOn &&
               s.m_horizonSetting == Setting;
    }
    static void DrawHorizon(T_Sky& sky, const SkyFrameContext& f)
    {
        // m_markers is used without a test because HorizonAt has made sure of it.
        sky.m_markers->DrawHorizon(f.m_dc, f.m_raster, &sky.m_settings->m_guidesOn);
    }
    // A small-body catalogue is read while its layer is shown and released when it is not.
    template <auto Getter>
    static void KeepCatalogue(T_Sky& sky, bool shown)
    {
        // Works because RunStep calls prepare for hidden steps too; otherwise the catalogue of a
        // layer just switched off would stay in memory.
        if (auto* layer = (sky.*Getter)(); layer && shown)
            layer->LoadCatalogue();
        else if (layer)
            layer->FreeCatalogue();
    }
};

void T_Sky::RunStep(const FrameStep& step, RasterSurface* surface)
{
    // Asked when the step's turn comes and not for all steps at the start, since the answer can
    // depend on earlier steps: the Milky Way looks at the brightness ClearRaster has just set.
    const bool shown = step.shown(*this, *m_settings, *m_view);
    if (step.prepare)
        step.prepare(*this, shown);
    if (!shown)
        return;
    // Noted before the lock is tried, so a step whose lock fails is still in the list.
    m_lastSteps.push_back(step.name);
    g_SkyFrame.m_surface = surface;
    if (step.lock == FrameStep::kNoLock || step.lock == FrameStep::kOwnLock) {
        step.draw(*this, g_SkyFrame);
        return;
    }
    RasterInfo raster;
    // A failed lock drops this step only; DrawFrame goes on with the next.
    if (!surface->Lock(0, raster))
        return;
    if (step.spriteRaster) {
        SetSpriteRaster(raster);
        SetLineRaster(raster);
    }
    // The DC is taken after the lock and released before the unlock. FromHandle gives a temporary
    // wrapper that does not own the handle, so the surface has to release it. If GetDC fails the
    // step still runs, with a null m_dc.
    HDC hdc = step.lock == FrameStep::kRasterAndDC ? surface->GetDC() : nullptr;
    g_SkyFrame.m_raster = &raster;
    g_SkyFrame.m_dc = hdc ? CDC::FromHandle(hdc) : nullptr;
    step.draw(*this, g_SkyFrame);
    // Cleared before the local raster goes out of scope, so that no later step finds a dead
    // pointer.
    g_SkyFrame.m_raster = nullptr;
    g_SkyFrame.m_dc = nullptr;
    if (hdc)
        surface->ReleaseDC(hdc);
    surface->Unlock();
}

// With the link on, the limit is computed and written back into the settings, so drawing a frame
// changes them. ComputeLimitingMagnitude takes no arguments, hence the base value is stored in its
// global first. With the link off, the user's own limit is turned into the code.
void T_Sky::PublishLimitingMagnitude(DisplaySettings& settings)
{
    if (settings.m_magnitudeLinkedToZoom) {
        g_BaseLimitingMagnitude = settings.m_baseLimitingMagnitude;
        settings.m_limitingMagnitude = static_cast<float>(ComputeLimitingMagnitude());
    } else {
        g_LimitingMagnitudeCode = LimitingMagnitudeCode(settings.m_limitingMagnitude);
    }
}

namespace {

// The number the screen's guides call carries (the printed chart's carries 5); the layer
// does not read it.
constexpr int kMarkersOnScreen = 6;

constexpr int16_t kHorizonFirst = HorizonSetting::Shown + HorizonSetting::Transparent;
constexpr int16_t kHorizonLast = HorizonSetting::Shown + HorizonSetting::Opaque;

}  // namespace

// Returns 0 and leaves everything untouched when an argument or the item list is missing;
// otherwise 1, even if single steps could not lock the surface.
int16_t T_Sky::DrawFrame(RasterSurface* surface, SkyViewState* view, DisplaySettings* settings)
{
    if (!m_Items || !surface || !view || !settings)
        return 0;
    m_lastSteps.clear();
    view->m_drawFlags = 0;
    m_Items->clear();
    m_Orbits.clear();
    m_SearchSpace.view = view;
    ClearSearchSpace(1, &m_SearchSpace);
    m_settings = settings;
    // The frame begins with no object of its own; the steps may put one here.
    view->m_frameObjectRef[0] = 0;
    view->m_frameObjectRef[1] = -1;
    // Set before UpdateVisibleZones, which reads the view axis and field from m_view.
    m_view = view;
    g_pSkyViewState = view;
    UpdateVisibleZones();
    PublishLimitingMagnitude(*settings);
    if (g_SkySceneServices.paletteCheck)
        g_SkySceneServices.paletteCheck();

    using S = const DisplaySettings&;
    using V = const SkyViewState&;
    using F = const SkyFrameContext&;
    using Step = FrameStep;
    // The order matters. ClearRaster wipes the surface, so only the computing Planet step may
    // precede it, and it needs that step's eclipse value. Sort has to follow the last step that
    // adds items, SpaceCraft, and precede DrawLabel, which draws them far to near. The lambdas
    // capture nothing, as they must to become plain function pointers; state reaches them through
    // their arguments.
    static const FrameStep kSteps[] = {
        {"Planet", Step::kRaster, false,
         [](const T_Sky& sky, S s, V) { return sky.m_planets && (s.m_planetsOn || s.m_moonsOn); }, nullptr,
         [](T_Sky& sky, F f) {
             sky.m_planets->ComputePositions(f.m_raster, &sky.m_settings->m_planetsOn, sky.m_Items);
         }},
        {"ClearRaster", Step::kOwnLock, false, Step::Always, [](T_Sky&, bool) { g_SkyBrightness = 0; },
         [](T_Sky& sky, F f) { sky.ClearRaster(f.m_surface); }},
        {"MilkyWay", Step::kRasterAndDC, true,
         [](const T_Sky& sky, S s, V v) {
             // Drawn only on a black sky, brightness 0, and with a field wider than 0.0017
             // radians, about a tenth of a degree.
             return sky.m_milkyWay && s.m_milkyWayOn && v.m_fieldOfView > 0.0017 && g_SkyBrightness < 1;
         },
         nullptr, [](T_Sky& sky, F f) { sky.m_milkyWay->Draw(f.m_raster, sky.m_view, f.m_dc); }},
        {"Horizon", Step::kRasterAndDC, true, Step::HorizonAt<kHorizonFirst>, nullptr, Step::DrawHorizon},
        {"NonStellar", Step::kRasterAndDC, true,
         Step::LayerOn<&T_Sky::GetNonStellarsLayer, &DisplaySettings::m_deepSkyOn>, nullptr,
         [](T_Sky& sky, F f) {
             sky.m_nonStellars->Draw(f.m_dc, f.m_raster, SettingsBlockView<DeepSkyBlock>(&sky.m_settings->m_deepSkyOn));
         }},
        {"Constel", Step::kRasterAndDC, true,
         Step::LayerOn<&T_Sky::GetConstellationsLayer, &DisplaySettings::m_constellationsOn>, nullptr,
         [](T_Sky& sky, F f) {
             // The outlines are read when first needed. While ChildCount stays 0 the reading is
             // tried again at each frame that draws this layer.
             if (sky.m_settings->m_constellationOptions[2] >= 10 && sky.m_constellations->ChildCount() == 0)
                 sky.m_constellations->LoadPictureOutlines("CATALOGS:CONSTELL.DAT", "_CSL");
             sky.m_constellations->Draw(f.m_dc, f.m_raster, &sky.m_settings->m_constellationsOn,
                                        &sky.m_SearchSpace);
         }},
        {"Stars", Step::kRaster, true, Step::LayerOn<&T_Sky::GetStarsLayer, &DisplaySettings::m_starsOn>,
         [](T_Sky& sky, bool shown) {
             // Unlike the asteroids and comets, the stars are kept in memory when their layer is
             // switched off.
             if (shown)
                 sky.m_stars->LoadCatalogue();
         },
         [](T_Sky& sky, F f) { sky.m_stars->Draw(f.m_raster, &sky.m_settings->m_starsOn); }},
        {"Marker", Step::kRasterAndDC, true, Step::LayerOn<&T_Sky::GetMarkersLayer, &DisplaySettings::m_guidesOn>,
         nullptr,
         [](T_Sky& sky, F f) { sky.m_markers->Draw(f.m_dc, &sky.m_settings->m_guidesOn, kMarkersOnScreen, f.m_raster); }},
        {"Asteroid", Step::kRaster, true, Step::LayerOn<&T_Sky::GetAsteroidsLayer, &DisplaySettings::m_asteroidsOn>,
         Step::KeepCatalogue<&T_Sky::GetAsteroidsLayer>,
         [](T_Sky& sky, F f) {
             sky.m_asteroids->Draw(f.m_raster, *SettingsBlockView<AsteroidsBlock>(&sky.m_settings->m_asteroidsOn),
                                    sky.m_Items);
         }},
        {"Comet", Step::kRaster, true, Step::LayerOn<&T_Sky::GetCometsLayer, &DisplaySettings::m_cometsOn>,
         Step::KeepCatalogue<&T_Sky::GetCometsLayer>,
         [](T_Sky& sky, F f) {
             sky.m_comets->Draw(f.m_raster, *SettingsBlockView<CometsBlock>(&sky.m_settings->m_cometsOn), sky.m_Items);
         }},
        {"SpaceCraft", Step::kRaster, true,
         Step::LayerOn<&T_Sky::GetSpaceCraftLayer, &DisplaySettings::m_spacecraftOn>, nullptr,
         [](T_Sky& sky, F f) {
             sky.m_spaceCraft->ComputePositions(f.m_raster, &sky.m_settings->m_spacecraftOn, sky.m_Items);
         }},
        {"Sort", Step::kNoLock, false, Step::Always, nullptr, [](T_Sky& sky, F) { sky.SortItems(); }},
        {"LabelTexts", Step::kRasterAndDC, true,
         [](const T_Sky&, S s, V) {
             return s.m_constellationOptions[3] != 0 || s.m_deepSkyLabels != 0 || s.m_starLabels != 0;
         },
         nullptr, [](T_Sky& sky, F f) { sky.DrawLabelTexts(f.m_dc); }},
        // The orbits and the bodies, far to near.
        {"DrawLabel", Step::kRasterAndDC, true,
         [](const T_Sky& sky, S, V) { return !sky.m_Items->empty() || !sky.m_Orbits.empty(); }, nullptr,
         [](T_Sky& sky, F f) { sky.DrawBodies(f.m_dc, *f.m_raster); }},
        {"Horizon", Step::kRasterAndDC, true, Step::HorizonAt<kHorizonLast>, nullptr, Step::DrawHorizon},
    };
    for (const FrameStep& step : kSteps)
        RunStep(step, surface);
    g_SkyFrame.m_surface = nullptr;

    // No step holds the surface any more, so the service can lock it itself.
    if (g_SkySceneServices.drawLoadedPicture)
        g_SkySceneServices.drawLoadedPicture(surface);
    g_TrailCommand = 0;
    // The counterpart of SelectColourRamps in ClearRaster, a step that is shown in every frame.
    ReleaseColourRamps();
    return 1;
}

namespace {
// The stars' saturation setting the night ramps were last built from here (-1: none yet).
// The ramps follow the setting however it changed: the Stars page, its Cancel, Undo and
// Redo, a settings file or a tour.
int g_rampsSaturation = -1;
}  // namespace

// Locks the surface itself because Clear comes after the unlock, while the ramps and the colour
// need the raster. If the lock fails the surface is not cleared, but the ramps are still selected
// for the steps that follow.
void T_Sky::ClearRaster(RasterSurface* surface)
{
    RasterInfo raster;
    COLORREF sky = 0;
    if (surface->Lock(0, raster)) {
        const uint16_t saturation = NightRampSaturation(m_settings->m_starSaturation);
        if (g_ColourRampsDirty || g_rampsSaturation != int(saturation)) {
            const bool built = BuildColourRamps(saturation, kNightRampStartValue, &raster) != 0;
            // A failed build stores -1, which no saturation equals, so the next frame tries again.
            g_rampsSaturation = built ? int(saturation) : -1;
        }
        sky = ClearRasterColour(SunAltitudeDegrees(*m_view, *m_settings), &raster);
        surface->Unlock();
        surface->Clear(sky);
    }
    SelectColourRamps();
}

void T_Sky::DrawLabelTexts(CDC* dc)
{
    DrawLabelTexts(dc, m_ScreenLabels, m_fonts, false);
}

// fonts must point to three slots in the order of InitScreenParam. With black set, the colours of
// the label kinds are ignored.
void T_Sky::DrawLabelTexts(CDC* dc, const LabelMap& labels, CFont* const* fonts, bool black)
{
    if (!dc || labels.empty())
        return;
    CFont* old = fonts[0] ? dc->SelectObject(fonts[0]) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    for (const auto& [number, label] : labels) {
        (void)number;
        if (label.family != 1 && label.family != 2 && label.family != 5 && label.family != 100)
            continue;  // the bodies' labels go with the bodies (DrawSolarSystem)
        dc->SetTextColor(black ? RGB(0, 0, 0) : LabelKindColour(label.family, label.id));
        // The label's field may be full to its last byte, without a closing zero, so it is copied
        // into a buffer one byte longer.
        char text[sizeof label.text + 1];
        std::memcpy(text, label.text, sizeof label.text);
        text[sizeof label.text] = 0;
        // For "*a Cen" the letter a is drawn in the Symbol font, where it is an alpha, and " Cen"
        // follows in the normal font. Without a Symbol font the text is drawn whole, asterisk
        // included.
        if (label.family == 2 && text[0] == '*' && text[1] && fonts[2]) {
            // A Greek letter (in the Symbol font), then the rest of the designation.
            CFont* normal = dc->SelectObject(fonts[2]);
            dc->TextOut(label.x, label.y, text + 1, 1);
            // Measured while the Symbol font is still selected; the normal font would give another
            // width and misplace the rest.
            const int w = dc->GetTextExtent(text + 1, 1).cx;
            dc->SelectObject(normal);
            dc->TextOut(label.x + w, label.y, text + 2, int(std::strlen(text + 2)));
        } else if (label.family == 5 && fonts[1]) {
            CFont* normal = dc->SelectObject(fonts[1]);
            dc->TextOut(label.x, label.y, text, int(std::strlen(text)));
            dc->SelectObject(normal);
        } else {
            dc->TextOut(label.x, label.y, text, int(std::strlen(text)));
        }
    }
    // The earlier font goes back, since GDI should not be left with one of these fonts selected
    // when it is later deleted.
    if (old)
        dc->SelectObject(old);
}

void T_Sky::DrawBodies(CDC* dc, const RasterInfo& raster)
{
    // Without the planets layer nothing in the item list is drawn, asteroids, comets and
    // spacecraft included.
    if (m_planets && m_settings && m_Items)
        DrawSolarSystem(dc, raster, *m_Items, *m_settings, *m_planets, m_ScreenLabels, m_view,
                        m_asteroids.get(), m_comets.get(), m_spaceCraft.get());
}

// Bodies win over catalogue objects: the stars and deep-sky objects are searched only when the
// body search does not end it. Since the bodies come from the last frame's items, the view should
// be the one that frame was drawn with. Returns the number of picks, 0 without a view or settings.
int T_Sky::PickObjects(POINT point, std::vector<SkyPick>& out, SkyViewState* view)
{
    out.clear();
    if (!view)
        return 0;
    m_view = view;
    g_pSkyViewState = view;
    // FindNear is given no settings, so the layers are pointed at the current blocks before the
    // search.
    BindSettings(m_settings);
    if (!m_settings)
        return 0;
    // The bodies drawn in the last frame, nearest first; a point inside a disc ends the search.
    if (m_Items && PickSolarSystemItems(*m_Items, point.x, point.y, *view, *m_settings, out))
        return int(out.size());
    // Otherwise the catalogue objects around the direction under the point: the stars,
    // then the deep-sky objects.
    const int32_t cx = (view->m_viewCenter[0] + view->m_screenSize[0]) / 2;
    const int32_t cy = (view->m_viewCenter[1] + view->m_screenSize[1]) / 2;
    // Turns the pixel into a direction in space through the view matrix; its right ascension and
    // declination are what the catalogue searches take.
    const Vector3 d = Vector3Normalize(UnprojectPoint(point.x, point.y, view->m_projectionScale, cx, cy,
                                                      Matrix3FromArray(&view->m_viewMatrix[0][0])));
    double ra = 0, dec = 0;
    AnglesFromVector(d.x, d.y, d.z, ra, dec);
    // Converts the pick radius from pixels to an angle, so the search narrows as the view zooms
    // in. With a field of 60 degrees, a half diagonal of 600 pixels and a radius of 6, it is 2 *
    // atan(0.5774 * 0.01) = 0.0115 radians, about 0.66 degrees. A half diagonal of 0 gives 0,
    // which skips both searches.
    const double tolerance = view->m_halfScreenDiagonal > 0
        ? 2 * std::atan(std::tan(view->m_fieldOfView * 0.5) * view->m_pickRadius / view->m_halfScreenDiagonal)
        : 0.0;
    if (m_stars && m_settings->m_starsOn && tolerance > 0) {
        ObjectRefArray refs;
        m_stars->FindNear(ra, dec, &refs, tolerance);
        // The names are copied into the picks because refs ends with this block.
        for (INT_PTR i = 0; i < refs.GetSize(); ++i)
            out.push_back({refs[i].m_type, refs[i].m_id, std::string(LPCSTR(refs[i].m_name))});
    }
    if (m_nonStellars && m_settings->m_deepSkyOn && tolerance > 0) {
        ObjectRefArray refs;
        m_nonStellars->FindNear(ra, dec, &refs, tolerance);
        for (INT_PTR i = 0; i < refs.GetSize(); ++i)
            out.push_back({refs[i].m_type, refs[i].m_id, std::string(LPCSTR(refs[i].m_name))});
    }
    return int(out.size());
}

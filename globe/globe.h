// The globe renderer's services as the sky layers call them. DrawBody draws a body as a
// textured mesh of its texture slot (globe/globe_draw.h): lit by the Sun with a sharp
// terminator, Jupiter and Saturn oblate, Saturn's rings in halves behind and in front
// of the globe, the shadows of moons and of the rings, the irregular moons on their
// shapes. The pictures come from the data tree's texture files (built-in pictures when
// none are installed). Orbit conics and the thin rings of Jupiter, Uranus and Neptune
// are drawn through the orbit pipeline (globe/globe_orbit.h).
#pragma once
#include "framework/raster.h"
#include "globe/globe_body.h"
#include "globe/globe_orbit.h"
#include <cstdint>
#include <memory>

class CDC;
struct OrbitEntry;
struct GlobeDrawState;
struct GlobeOverlayRequest;

constexpr int kGlobeBodyCount = 47;
constexpr COLORREF kRingCurveColour = 0x808080;  // thin rings drawn as grey circles  // Sun, planets and moons (0..45) and the small-body model (46)


class T_GlobeRenderer {
public:
    T_GlobeRenderer();
    ~T_GlobeRenderer() = default;

    // Per-body switches: body 0..46, any other body is ignored. Only DrawBody of that
    // body reads them.
    void SetPhasesOn(int body) { Set(m_phases, body, 1); }
    void SetPhasesOff(int body) { Set(m_phases, body, 0); }
    // Rings are kept only for a body with ring data (Jupiter, Saturn, Uranus, Neptune).
    void SetRingsOn(int body) { Set(m_rings, body, HasRingData(body) ? 1 : 0); }
    void SetRingsOff(int body) { Set(m_rings, body, 0); }
    // The cloud layer is kept only for Venus and the Earth.
    void SetAtmosphereOn(int body) { if (body == 1 || body == 2) Set(m_atmosphere, body, 1); }
    void SetAtmosphereOff(int body) { Set(m_atmosphere, body, 0); }
    void SetZeroMeridianOn(int body) { Set(m_zeroMeridian, body, 1); }
    void SetZeroMeridianOff(int body) { Set(m_zeroMeridian, body, 0); }
    void SetEquatorOn(int body) { Set(m_equator, body, 1); }
    void SetEquatorOff(int body) { Set(m_equator, body, 0); }
    void SetGridOn(int body) { Set(m_grid, body, 1); }
    void SetGridOff(int body) { Set(m_grid, body, 0); }
    void SetGridNumbersOn(int body) { Set(m_gridNumbers, body, 1); }
    void SetGridNumbersOff(int body) { Set(m_gridNumbers, body, 0); }
    void SetPolesOn(int body) { Set(m_poles, body, 1); }
    void SetPolesOff(int body) { Set(m_poles, body, 0); }
    // Surface-feature classes 1..4 as bits 0..3.
    void ClearFeatureClasses(int body) { Set(m_features, body, 0); }
    void SetFeatureClass1On(int body) { SetFeature(body, 1); }
    void SetFeatureClass2On(int body) { SetFeature(body, 2); }
    void SetFeatureClass3On(int body) { SetFeature(body, 4); }
    void SetFeatureClass4On(int body) { SetFeature(body, 8); }
    // Grid steps in longitude and latitude, radians (30 degrees each at first); ignored
    // unless 0 < longitude step <= 2 pi and 0 < latitude step <= pi / 2 (a little room above).
    void SetGridSpacing(int body, double longitudeStep, double latitudeStep);
    void ClearSmallBodyPhases() { m_phases[46] = 0; }
    // The direction towards the Sun in the body's own frame; normalised, a zero vector
    // is ignored.
    void SetSunDirection(int body, double x, double y, double z);
    static bool HasRingData(int body) { return body >= 4 && body <= 7; }
    // The outer radius (km) of the rings drawn as circles (Jupiter, Uranus, Neptune), else 0.
    static double CurveRingReach(int body);

    // Draws the body as a globe of the drawn radius (magnification included) centred on
    // the screen position, clipped to the raster; the orientation's rows are the body's
    // axes in the screen-aligned view frame (x right, y down, z away). With phases on
    // it is lit from the Sun direction and darkened by the casters of the shadow source
    // ({BodyShadowEntry table, ShadowMap}); with rings on Saturn shows its rings. The
    // detail (level 0..2) rises with the radius. Over the globe go its grid with the
    // numbers, equator, zero meridian and pole marks that are on, and close up (where the
    // model levels begin) the surface features of Venus, the Earth, Mars and the Moon of
    // the classes that are on, named through the device context. A radius below 1.5 px
    // draws a 3 x 3 yellow dot. Returns 0 when drawn; 1 when the eye is inside the body
    // (nothing drawn) or too close to draw it as a globe (its flat disc is drawn); 2 when
    // no room was left for its picture (the flat disc in its colour, never for the
    // small-body model) or its feature file within the texture budget; 4 for a bad body or
    // raster or a picture or feature file that cannot be read (reported once per file);
    // 8 for a raster format the pictures cannot be drawn in (formats 1 with a palette, 2
    // and 4 are).
    int16_t DrawBody(CDC* dc, const RasterInfo* raster, double x, double y, double distanceKm, int body,
                     const double orientation[9], double doubleFieldOfView, int magnification,
                     const void* shadowTables, double radius);
    // The generic small-body model (body 46) of the given radius (km) for an asteroid,
    // a comet's nucleus or a spacecraft: DrawBody with that body and these arguments.
    int16_t DrawSmallBodyModel(CDC* dc, const RasterInfo* raster, double x, double y, double radiusKm,
                               double distanceKm, const double orientation[9], double doubleFieldOfView,
                               int16_t magnification, const void* shadowTables, double radius);
    // The colour a body is drawn in while no texture is loaded (0x00BBGGRR).
    static COLORREF FallbackColour(int body);
    // The shadow casters the planets layer recorded for the body ({table, map} of the
    // layer's shadow store), at most kMaxGlobeCasters; the count. A
    // broken entry (counts out of range) gives none.
    static int ReadShadowCasters(const void* shadowSource, int body, GlobeCaster* out);

    // Orbits of an entry of the scene's orbit map (the conic, its place and orientation
    // relative to the eye, in the frame's projection, g_pSkyViewState): depth cued by
    // the record's distance range, clipped at the raster's border on the conic itself.
    // Each returns the number of line chains drawn.
    // The whole conic with nothing hidden; writes the distance range it measured into the
    // record (not while printing). With a trace, what was drawn is kept in it.
    int DrawOrbitFromMap(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour,
                         OrbitTrace* trace = nullptr);
    // The conic without the part at or beyond the tangent distance of the occluding
    // sphere (the record's occluder distance, radius x occluder multiplier) and, with the
    // entry's near-body switch, beyond the body (less its margin); nothing when the eye
    // is inside the sphere.
    int DrawOrbit(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour);
    // The same for the orbit of the occluding body itself, leaving a gap of the body's
    // margin around it; nothing when the body's anomaly does not lie on the conic.
    int DrawOrbitWithGap(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour);
    // DrawOrbit over the box (left, top, right, bottom, inclusive) from the trace of the
    // entry's from-map drawing in the same frame: the pixels DrawOrbit would set there.
    int RedrawOrbitInFront(const RasterInfo* raster, const OrbitEntry& entry, const OrbitTrace& trace,
                           const int box[4]);
    // Orbit state: depth cueing by distance (on from the start; printing turns it off for
    // one call), the 8-bit line dither counter, and a log for tests.
    int32_t m_orbitRangeTracking = 1;
    int32_t m_lineDitherIndex = 0;
    OrbitDebugLog* m_orbitLog = nullptr;

    uint8_t m_phases[kGlobeBodyCount] = {};
    uint8_t m_rings[kGlobeBodyCount] = {};
    uint8_t m_atmosphere[kGlobeBodyCount] = {};
    uint8_t m_zeroMeridian[kGlobeBodyCount] = {};
    uint8_t m_equator[kGlobeBodyCount] = {};
    uint8_t m_grid[kGlobeBodyCount] = {};
    uint8_t m_gridNumbers[kGlobeBodyCount] = {};
    uint8_t m_poles[kGlobeBodyCount] = {};
    uint8_t m_features[kGlobeBodyCount] = {};
    double m_gridSpacing[kGlobeBodyCount][2] = {};
    double m_sunDirection[kGlobeBodyCount][3] = {};
    int32_t m_textureBudget = 9000000;
    // Radius (km) of the small-body model, set by DrawSmallBodyModel.
    double m_smallBodyRadius = 1.0;

    // The texture slots, their budget and the scan converter (shared by copies).
    GlobeDrawState& DrawState();

private:
    static void Set(uint8_t* table, int body, uint8_t value)
    {
        if (body >= 0 && body < kGlobeBodyCount)
            table[body] = value;
    }
    void SetFeature(int body, uint8_t bit)
    {
        if (body >= 0 && body < kGlobeBodyCount)
            m_features[body] = uint8_t(m_features[body] | bit);
    }
    std::shared_ptr<GlobeDrawState> m_draw;
    // What is drawn over the body's globe (grid, guides, features) from its switches.
    const GlobeOverlayRequest& OverlayRequest(int body, int layer, double radius, const double* orientation,
                                                     const double centre[3], double Ru, double P, int H,
                                                     GlobeOverlayRequest& out) const;
    enum class OrbitKind { FromMap, InFront, WithGap };
    int DrawOrbitCurve(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour, OrbitKind kind,
                       OrbitTrace* trace);
    static bool OrbitLimit(const OrbitEntry& entry, OrbitKind kind, double s, double& limit);
    bool BindOrbitRaster(const RasterInfo* raster, OrbitPipeline& o);
    void DrawRingCurves(CDC* dc, const RasterInfo* raster, const double direction[3], double distanceKm, int body,
                        const double orientation[9], double viewAngle, double magnification, bool nearHalves);
};

// The radii of a caster's shadow thresholds, body radii, in the order of their shadow
// levels: the penumbra (level 1, half light) then the umbra (level 2, a quarter) for a
// caster whose umbra reaches the body (kind 1), the penumbra alone for kind 2. The
// count (0 for another kind).
int CasterShadowRadii(const GlobeCaster& caster, double out[2]);

// The level of detail of a body drawn at a radius of rp pixels on a layer (0 plain, 1
// clouds): 0..2 pictures, 3 and 4 the 3-D models of Venus's surface, the Earth (level 4
// from 3000 px), Mars and the Moon.
int GlobeDetailLevel(int body, int layer, double rp);

// The renderer of the program; created by InitSkyGraphics, deleted by the first
// sky layer destroyed.
extern T_GlobeRenderer* g_GlobeRenderer;

// Fills a disc of a colour into a raster (formats 1, 2, 4, 8 and 32), clipped; a radius
// below 1 sets the one pixel under the centre.
void FillRasterDisc(const RasterInfo& raster, double x, double y, double radius, COLORREF colour);

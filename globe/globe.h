// The globe renderer's services as the sky layers call them. DrawBody draws a body as a
// textured mesh of its texture slot (globe/globe_draw.h): lit by the Sun with a sharp
// terminator, Jupiter and Saturn oblate, Saturn's rings in halves behind and in front
// of the globe, the shadows of moons and of the rings, the irregular moons on their
// shapes. The pictures come from the data tree's texture files (built-in stand-ins when
// none are installed). The orbit conics are drawn as polylines with the raster line
// drawer.
#pragma once
#include "framework/raster.h"
#include "globe/globe_body.h"
#include <cstdint>
#include <memory>

class CDC;
struct OrbitEntry;
struct GlobeDrawState;
struct GlobeOverlayRequest;

constexpr int kGlobeBodyCount = 47;  // Sun, planets and moons (0..45) and the small-body model (46)

// Points of an orbit polyline.
constexpr int kOrbitPoints = 64;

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
    // The colour a body is drawn in while no texture is loaded (0x00BBGGRR).
    static COLORREF FallbackColour(int body);
    // The shadow casters the planets layer recorded for the body ({table, map} of the
    // layer's shadow store), at most kMaxGlobeCasters; the count. A
    // broken entry (counts out of range) gives none.
    static int ReadShadowCasters(const void* shadowSource, int body, GlobeCaster* out);

    // Orbits (projection of the frame's view state, g_pSkyViewState). Each returns the
    // number of line pieces drawn.
    // The whole conic of an entry of the scene's orbit map, cut at the near plane; its
    // nearest and farthest distances are written back into the record.
    int DrawOrbitFromMap(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour);
    // The conic again after a large body was drawn over it (a drawing copy carrying
    // the occluding body): the part hidden behind that body is left out.
    int DrawOrbit(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour);
    // The same for the orbit of the body that is itself the occluder; nothing when the
    // body's position does not lie on the conic.
    int DrawOrbitArc(CDC* dc, const RasterInfo* raster, OrbitEntry* entry, COLORREF colour);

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
    uint8_t m_reportedFailure[1880] = {};
    // What is drawn over the body's globe (grid, guides, features) from its switches.
    const GlobeOverlayRequest& OverlayRequest(int body, int layer, double radius, const double* orientation,
                                                     const double centre[3], double Ru, double P, int H,
                                                     GlobeOverlayRequest& out) const;
    int DrawConic(const RasterInfo* raster, OrbitEntry* entry, COLORREF colour, bool occluded, bool writeRange);
};

// The radii of a caster's shadow thresholds, body radii, in the order of their shadow
// levels: the penumbra (level 1, half light) then the umbra (level 2, a quarter) for a
// caster whose umbra reaches the body (kind 1), the penumbra alone for kind 2. The
// count (0 for another kind).
int CasterShadowRadii(const GlobeCaster& caster, double out[2]);

// The renderer of the program; created by InitSkyGraphics, deleted by the first
// sky layer destroyed.
extern T_GlobeRenderer* g_GlobeRenderer;

// Fills a disc of a colour into a raster (formats 1, 2, 4, 8 and 32), clipped; a radius
// below 1 sets the one pixel under the centre.
void FillRasterDisc(const RasterInfo& raster, double x, double y, double radius, COLORREF colour);

// Clips the segment to the raster in floating point and draws what is left with the
// line drawer (current line raster and colour); 1 when something was drawn.
int DrawClippedSegment(const RasterInfo& raster, double x1, double y1, double x2, double y2);

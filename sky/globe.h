// The globe renderer's services as the sky layers call them. Until the renderer with
// textures and lighting is built, DrawBody fills a disc in the body's own colour.
#pragma once
#include "framework/raster.h"
#include <cstdint>

class CDC;

constexpr int kGlobeBodyCount = 47;  // Sun, planets and moons (0..45) and the small-body model (46)

class T_GlobeRenderer {
public:
    T_GlobeRenderer();
    ~T_GlobeRenderer() = default;

    void SetPhasesOn(int body) { Set(m_phases, body, 1); }
    void SetPhasesOff(int body) { Set(m_phases, body, 0); }
    void SetRingsOn(int body) { Set(m_rings, body, 1); }
    void SetRingsOff(int body) { Set(m_rings, body, 0); }
    void SetAtmosphereOn(int body) { if (body == 1 || body == 2) Set(m_atmosphere, body, 1); }
    void SetAtmosphereOff(int body) { Set(m_atmosphere, body, 0); }
    void SetGridOn(int body) { Set(m_grid, body, 1); }
    void SetGridOff(int body) { Set(m_grid, body, 0); }
    void ClearSmallBodyPhases() { m_phases[46] = 0; }
    void SetSunDirection(int body, double x, double y, double z);

    // Draws the body as a disc of the drawn radius (at least one pixel) centred on the
    // screen position, clipped to the raster; returns the drawing flags (0).
    int16_t DrawBody(CDC* dc, const RasterInfo* raster, double x, double y, double distanceKm, int body,
                     const double orientation[9], double doubleFieldOfView, int magnification,
                     const void* shadowTables, double radius);
    // The colour a body is drawn in while no texture is loaded (0x00BBGGRR).
    static COLORREF FallbackColour(int body);

    uint8_t m_phases[kGlobeBodyCount] = {};
    uint8_t m_rings[kGlobeBodyCount] = {};
    uint8_t m_atmosphere[kGlobeBodyCount] = {};
    uint8_t m_grid[kGlobeBodyCount] = {};
    double m_sunDirection[kGlobeBodyCount][3] = {};
    int32_t m_textureBudget = 9000000;

private:
    static void Set(uint8_t* table, int body, uint8_t value)
    {
        if (body >= 0 && body < kGlobeBodyCount)
            table[body] = value;
    }
};

// The renderer of the program; created by InitSkyGraphics, deleted by the first
// sky layer destroyed.
extern T_GlobeRenderer* g_GlobeRenderer;

// Fills a disc of a colour into a raster (formats 1, 2, 4, 8 and 32), clipped.
void FillRasterDisc(const RasterInfo& raster, double x, double y, double radius, COLORREF colour);

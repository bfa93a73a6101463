// Venus, the Earth, Mars and the Moon close up: the 3-D models of levels 3 and 4, their
// handles (at most one model loaded at a time) and drawing one into the raster.
#pragma once
#include "framework/raster.h"
#include "globe/globe_mesh.h"
#include "globe/globe_model.h"

#include <cstdint>
#include <functional>
#include <string>

// The model's file name of a body, layer and level 3 or 4 ("Earth_4", "EarthC_5" ...);
// empty when the body has no model there.
std::string ModelSlotName(int body, int layer, int level);

class GlobeModelSet {
public:
    GlobeModelSet();
    ~GlobeModelSet();
    GlobeModelSet(const GlobeModelSet&) = delete;
    GlobeModelSet& operator=(const GlobeModelSet&) = delete;

    // Where a model file is: its full path, or an empty string when no texture folder is
    // installed (the models then give way to the level-2 pictures). The data tree's
    // ":Media:Texture:" folder at first.
    std::function<std::string(const std::string& name)> path;
    // Called with the body whose model has just been unloaded.
    std::function<void(int body)> unloaded;

    // Load results.
    static constexpr int kLoaded = 0;
    static constexpr int kNoMemory = 1;
    static constexpr int kWrongDepth = 2;
    static constexpr int kCannotCreate = 3;  // missing or broken file, format without models
    static constexpr int kNotInstalled = 6;
    // Makes the model of (body, layer, level) ready for the raster format (1 with a
    // palette of 256 5-5-5 colours, 2, 4); any other model is unloaded first. A file that
    // fails is reported once and not tried again.
    int Load(int body, int layer, int level, int format, const uint16_t* palette);
    Model3D Handle(int body, int layer, int level) const;
    void Unload(int body, int layer, int level);
    void UnloadAll();
    // Whether the Sun's light alone (no shadows, no blend with the background, 15 or 16
    // bits) is laid over a model by the model library as it draws it; false: by the
    // shading pass after it, as with shadows.
    bool lightInModel = true;
    // The mesh the shading over a model is drawn with (built on first use); null when
    // it cannot be built.
    const TileMesh* ShadeMesh();

private:
    static int Index(int body, int layer, int level);
    Model3D m_handle[47 * 2 * 2] = {};
    int m_format[47 * 2 * 2] = {};
    uint8_t m_failed[47 * 2 * 2] = {};
    TileMesh m_shadeMesh;
    bool m_shadeMeshBuilt = false;
};

// The light of the Sun from `sun` (unit vector in the body's frame) for the model library:
// the shading pass's brightness curve and ordered dither.
Tw3dLight ModelSunLight(const double sun[3]);

// Draws the loaded model of (body, layer, level) at the caller's screen point (pixel
// centres at whole numbers) and radius in pixels, the body `distance` body radii away,
// turned by the orientation (rows: the body's axes in the screen frame, x right, y down,
// z away), lit when `light` is given. `unloadOthers` frees the texture slots and says whether it freed any.
// Returns the model's code after the retries: 0 drawn; -2000 still no memory; -4000
// drawn without the memory it wanted and nothing freed; -3000 too close; another
// code an error.
int32_t DrawModelInRaster(Model3D handle, const RasterInfo& raster, const uint16_t* palette, double x, double y,
                          double radius, double distance, const double orientation[9], const Tw3dLight* light,
                          const std::function<bool()>& unloadOthers);

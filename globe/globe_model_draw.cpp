/*
 * Loads the close-up model for a body, layer and level, and draws it at a given place and size in
 * a raster. GlobeModelSet keeps handles, formats and failure marks in parallel arrays under one
 * slot number, and Load empties the other slots before it creates a handle. DrawModelInRaster
 * works on such a handle: it converts the caller's screen geometry to the library's scale and
 * matrix, and draws again when memory could be freed. Failure marks outlast unloading.
 */
#include "globe/globe_model_draw.h"

#include "framework/fw.h"
#include "globe/globe_draw.h"
#include "globe/globe_fixed.h"
#include "globe/globe_scan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

bool FolderExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DataTreeModelPath(const std::string& name)
{
    // An empty path makes Load answer kNotInstalled without marking the slot as failed, so the
    // model can still load once the folder exists.
    if (!FolderExists(FW_ResolveMediaPath(":Media:Texture")))
        return {};
    return FW_ResolveMediaPath((":Media:Texture:" + name).c_str());
}

}  // namespace

std::string ModelSlotName(int body, int layer, int level)
{
    if (level != 3 && level != 4)
        return {};
    return TextureSlotName(body, 0, level, layer);
}

GlobeModelSet::GlobeModelSet() : path(DataTreeModelPath) {}

GlobeModelSet::~GlobeModelSet()
{
    unloaded = nullptr;  // what it reaches may be gone already
    UnloadAll();
}

// Packs the three values into a slot from 0 to 187, or -1 when out of range. Body 2, layer 1,
// level 4 gives (2 * 2 + 1) * 2 + 1 = 11, and UnloadAll unpacks it again: 11 / 4 = 2, (11 / 2) % 2
// = 1, 3 + 11 % 2 = 4.
int GlobeModelSet::Index(int body, int layer, int level)
{
    if (body < 0 || body > 46 || layer < 0 || layer > 1 || level < 3 || level > 4)
        return -1;
    return (body * 2 + layer) * 2 + (level - 3);
}

Model3D GlobeModelSet::Handle(int body, int layer, int level) const
{
    const int i = Index(body, layer, level);
    return i < 0 ? nullptr : m_handle[i];
}

void GlobeModelSet::Unload(int body, int layer, int level)
{
    const int i = Index(body, layer, level);
    if (i < 0 || !m_handle[i])
        return;
    Model3DDestroy(m_handle[i]);
    m_handle[i] = nullptr;
    m_format[i] = 0;
    // Called last, so the callback already finds the slot empty.
    if (unloaded)
        unloaded(body);
}

void GlobeModelSet::UnloadAll()
{
    for (int i = 0; i < 47 * 2 * 2; ++i)
        if (m_handle[i])
            Unload(i / 4, (i / 2) % 2, 3 + i % 2);
}

int GlobeModelSet::Load(int body, int layer, int level, int format, const uint16_t* palette)
{
    const int i = Index(body, layer, level);
    const std::string name = ModelSlotName(body, layer, level);
    if (i < 0 || name.empty())
        return kWrongDepth;
    // The palette is not compared: a new palette alone does not reload the model, as the draw sets
    // it each time.
    if (m_handle[i] && m_format[i] == format)
        return kLoaded;
    const std::string file = path ? path(name) : std::string();
    if (file.empty())
        return kNotInstalled;
    if (m_failed[i])
        return kCannotCreate;
    // At most one model at a time.
    UnloadAll();
    // The low bits are the variant, 4 with a palette and 5 without. The palette is dropped for 15
    // and 16 bits because Model3DCreate refuses one there.
    uint32_t flags;
    if (format == PixelFormat::Indexed8 && palette)
        flags = 0x80000004u;
    else if (format == PixelFormat::Rgb555)
        flags = 0x40000005u, palette = nullptr;
    else if (format == PixelFormat::Rgb565)
        flags = 5, palette = nullptr;
    else
        return kCannotCreate;
    Model3D h = Model3DCreate(file.c_str(), flags, palette);
    const int32_t code = Model3DGetError(h);
    // A file without a "poly" for the model still counts as loaded; drawing its handle gives
    // kModel3DNoModel.
    if (h && (code == 0 || code == kModel3DNoPoly)) {
        m_handle[i] = h;
        m_format[i] = format;
        return kLoaded;
    }
    Model3DDestroy(h);
    // Lack of memory may pass, so the slot is not marked as failed and a later call tries again.
    if (!h || code == kModel3DNoMemory)
        return kNoMemory;
    if (code == kModel3DDepthMismatch)
        return kWrongDepth;
    // A broken or missing file is reported once and not read again on every frame.
    m_failed[i] = 1;
    std::fprintf(stderr, "nimbolux: the model %s cannot be read (code %d)\n", file.c_str(), int(code));
    return kCannotCreate;
}

const TileMesh* GlobeModelSet::ShadeMesh()
{
    // The flag is set only after success, so a failed build is tried again at the next call.
    if (!m_shadeMeshBuilt) {
        const TileLayout layout = StandardTileLayout(0, 2);
        if (BuildTileMesh(m_shadeMesh, layout, 2, 0, 200.0, 200.0, nullptr) != 0)
            return nullptr;
        BuildVertexNormals(m_shadeMesh, false);
        m_shadeMeshBuilt = true;
    }
    return &m_shadeMesh;
}

Tw3dLight ModelSunLight(const double sun[3])
{
    Tw3dLight light;
    const double r = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    // A zero vector has no direction and becomes (0, 0, 1), which avoids a division by zero.
    for (int k = 0; k < 3; ++k)
        light.direction[k] = r > 0.0 ? sun[k] / r : (k == 2 ? 1.0 : 0.0);
    // The 81 entries cover -1 to 1 in steps of 1/40: entry 0 is for -1, entry 40 for 0, entry 80
    // for 1.
    for (int i = 0; i <= 80; ++i)
        light.curve[i] = LightIntensity(-1.0 + i / 40.0);
    std::memcpy(light.dither, kSpanBayer, sizeof light.dither);
    return light;
}

int32_t DrawModelInRaster(Model3D h, const RasterInfo& raster, const uint16_t* palette, double x, double y,
                          double radius, double D, const double b[9], const Tw3dLight* light,
                          const std::function<bool()>& unloadOthers)
{
    int depth;
    switch (raster.format) {
    case PixelFormat::Indexed8: depth = 8; break;
    case PixelFormat::Rgb555: depth = 15; break;
    case PixelFormat::Rgb565: depth = 16; break;
    default: return kModel3DDepthMismatch;
    }
    // The scale that shows a unit sphere D radii away with the caller's radius (its
    // silhouette's half angle has the tangent 1 / sqrt(D^2 - 1)).
    const double s = radius * std::sqrt(std::max(D * D - 1.0, 1e-12));
    const double W = raster.width, H = raster.height;
    // The offset from the raster's centre, floored to 1/4096 pixel, becomes a shift at depth D.
    // With radius 100 and D = 2, s is about 173.2, so an offset of 100 pixels gives 1.155, which
    // projects back to 1.155 * 173.2 / 2 = 100.
    const double tx = std::floor((x - W / 2) * 4096) / 4096 * D / s;
    const double ty = std::floor((H / 2 - y) * 4096) / 4096 * D / s;
    // The rows of b are the body's axes, so its columns form the rows here. The second and third
    // are negated because the screen's y runs down and its z away, while this matrix has y up and
    // the body at -D.
    const double T[12] = {b[0], b[3], b[6], tx, -b[1], -b[4], -b[7], ty, -b[2], -b[5], -b[8], -D};
    // Repeats only while memory runs out and unloadOthers reports that it freed something, so it
    // ends once nothing is left to free.
    for (;;) {
        Model3DSetTarget(h, raster.pixels, 0, raster.width, raster.height, raster.pitch, depth);
        Model3DSetScale(h, s);
        Model3DSetTransform(h, T);
        Model3DMarkAllDirty(h);
        Model3DSetLight(h, light);
        if (depth == 8)
            Model3DSetPalette(h, palette);
        Model3DDraw(h, 0);
        const int32_t code = Model3DGetError(h);
        if (code == kTw3dNoMemory && unloadOthers && unloadOthers())
            continue;  // room was made: draw again
        // The model has been drawn here, with less memory than it wanted. If something could be
        // freed this counts as success, without a second draw.
        if (code == -4000)
            return unloadOthers && unloadOthers() ? 0 : -4000;
        return code;
    }
}

// Drawing a tile mesh and keeping the texture slots it is drawn with.
//
// A texture slot holds the picture of one body, part (0 the globe, 1..3 Saturn's C, B
// and A rings), level of detail (0..4) and layer (0 plain, 1 with clouds), decoded for
// the raster's pixel format, and the tile mesh built for it. Slots are loaded on
// demand and charged against a memory budget; when a load needs room the slot loaded
// longest ago goes first, whether or not it was drawn since.
#pragma once
#include "globe/globe_fixed.h"
#include "globe/globe_features.h"
#include "globe/globe_grid.h"
#include "globe/globe_mesh.h"
#include "globe/globe_model_draw.h"
#include "globe/globe_scan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kTextureSlotCount = 1880;  // 47 bodies x 4 parts x 5 levels x 2 layers

// Inner and outer radius (km) of Saturn's C, B and A rings, drawn as ring parts 1..3.
extern const double kSaturnRingKm[3][2];

// slot = layer + 2 (level + 5 (part + 4 body)); -1 out of range.
int TextureSlotNumber(int body, int part, int level, int layer);
// The file name of a slot's picture (no folder, no extension), e.g. "Mercur_1",
// "SaturA_3", "EarthC_2"; empty for a slot that has no picture (levels 3 and 4 are
// models, handled elsewhere, and are named too).
std::string TextureSlotName(int body, int part, int level, int layer);

// A picture in the tile layout: 5-6-5 texels, row after row, U x H.
struct SlotPicture {
    TileLayout layout;
    std::vector<uint16_t> texels;
    std::vector<MeshPoint> shape;  // kind 3: one point per mesh vertex
    std::string message;           // a file that cannot be opened or read: what to tell the user
};

// Where slot pictures come from: fills the picture of (body, part, level, layer);
// 0 when there is one, else a load result (1 decode, 2 bad data, 4 file error).
using SlotPictureSource = std::function<int(int body, int part, int level, int layer, SlotPicture& out)>;
// Where a picture of a given file name comes from (the alternative Phobos picture).
using NamedPictureSource = std::function<int(const std::string& name, SlotPicture& out)>;

// Phobos's alternative picture ("Phobos_2"), loaded in place of its own when the last
// eight bodies whose pictures were loaded, newest first, are these.
extern const int kPhobosHiddenSequence[8];

// Phobos, Deimos, Amalthea, Hyperion and the small-body model are drawn on their shapes.
bool IrregularBody(int body);
// The mesh points of an irregular body's shape for the layout: its triaxial ellipsoid,
// roughened, the longest axis about 188 units; false for a round body.
bool ProceduralShape(int body, const TileLayout& layout, std::vector<MeshPoint>& out);
// Slot pictures of the built-in pictures and the texture builder (kind 3 for the irregular
// bodies): 8-bit RGB, row after row.
int ProceduralSlotPicture(int body, int part, int level, int layer, TileLayout& layout, std::vector<uint8_t>& rgb);

struct TextureSlot {
    bool loaded = false;
    int format = 0;             // the raster format the texels are in
    TileLayout layout;
    std::vector<uint16_t> texels;
    TileMesh mesh;
    bool normalsBuilt = false;
    uint32_t charge = 0;        // bytes charged at load, credited back exactly at unload
};

// The bytes a slot's mesh is reckoned to take, charged with its picture.
uint32_t SlotMeshEstimate(const TileLayout& l);

class TextureSlotCache {
public:
    TextureSlotCache();
    uint32_t budget = 9000000;
    uint32_t bytesInUse = 0;
    SlotPictureSource source;
    NamedPictureSource namedSource;
    // Called when no slot is left to free: the sky's picture cache is asked to drop its
    // pictures; true when it freed something.
    std::function<bool()> freeOtherMemory;
    // Called when no slot is left to free, before the other memory: frees a body's
    // surface-feature data; true when it freed some.
    std::function<bool()> freeFeatureData;
    // Told what went wrong when a picture's file cannot be opened or read; each message
    // once (several slots may share a file).
    std::function<void(const std::string&)> report;

    // Makes the slot ready for the raster format: 0 loaded (or already), 2 bad data or
    // arguments, 3 format not supported, 4 file error, 5 no room within the budget.
    // A slot loaded for another format is unloaded first. The protected slot is never
    // evicted to make room.
    int Load(int body, int part, int level, int layer, int format);
    void Unload(int slot);
    void UnloadAll();
    // Frees the slot loaded longest ago that is not the protected one, else feature
    // data, else asks for other memory; false when nothing could be freed.
    bool RecoveryStep(int protectedSlot);
    TextureSlot& Slot(int slot) { return m_slots[size_t(slot)]; }
    const std::vector<int>& LoadOrder() const { return m_loadOrder; }
    // Remembers a slot whose picture failed, so it is reported once and not retried.
    bool Failed(int slot) const { return m_failed[size_t(slot)] != 0; }
    // The last eight bodies whose pictures were loaded, oldest first.

private:
    std::vector<TextureSlot> m_slots;
    std::vector<int> m_loadOrder;
    std::vector<uint8_t> m_failed;
    std::vector<int> m_recentBodies;
    std::vector<std::string> m_reported;
};

// What the program gives the renderer: where more memory can be found when no slot is
// left to free (the sky's picture cache), and where file messages go (shown after the
// frame). Unset, nothing more is freed and messages go to the error stream.
struct GlobeHooks {
    std::function<bool()> freeOtherMemory;
    std::function<void(const char*)> report;
};
extern GlobeHooks g_GlobeHooks;

// The renderer's drawing state: its texture slots, the scan converter and the 8-bit
// palette's tables.
struct GlobeDrawState {
    // Ties the parts together: a body's surface-feature data goes with its model, and
    // the budget's recovery can free it when no texture slot is left to free.
    GlobeDrawState();
    GlobeDrawState(const GlobeDrawState&) = delete;
    GlobeDrawState& operator=(const GlobeDrawState&) = delete;
    TextureSlotCache slots;
    GlobeModelSet models;  // levels 3 and 4 of Venus, the Earth, Mars and the Moon
    GlobeScan scan;
    PaletteTables palette;
    const uint8_t* paletteOf = nullptr;  // the colour table the palette tables were built from
    // What is drawn over a globe: its projection, the grid's crossings, the label mask
    // and the surface features.
    MeshProjection projection;
    GridCrossings crossings;
    LabelMask labels;
    LabelTextCache gridText, featureText;  // the grid numbers' and feature names' lines
    GlobeLines lines;
    PoleStubs poleStubs;  // the pole marks over a model, drawn after it
    FeatureStore features;
    bool iconStripTried = false;
};

// What a mesh is drawn with: the projection centre, the projection scale P of the
// stereographic form, the ring pass and the lighting.
struct MeshDrawParams {
    int cx = 0, cy = 0;
    double projectionScale = 1000;
    int centreDepth = 0;   // floor(4096 z) of the body's centre
    int pass = 0;
    bool ringSplit = false;
    bool phases = false;
    int32_t sun[3] = {0, 0, 4096};
    bool points = false;   // body-space points for the shadow tests
    double pointScale = 0; // 4096 x mesh scale
    // Filled with the projection and the faces filled, for the lines drawn over the mesh;
    // beforeFaces is called once the mesh is projected, before any face is filled.
    MeshProjection* record = nullptr;
    std::function<void(const MeshProjection&)> beforeFaces;
    // False: the mesh is projected and recorded for the lines over it, its faces are not
    // filled (a model drawn with its light needs no shading pass).
    bool fill = true;
};

// Projects the mesh under the transform (stereographic), lights its vertices and fills
// its faces that face the camera through the scan converter: textured from the scan's
// texels, the far (pass < 0) or near (pass > 0) half of a ring only, faces of a shape
// (kind 3) farthest first. Returns the number of faces filled.
int DrawTileMesh(GlobeScan& scan, const TileMesh& mesh, const GlobeTransform& top, const MeshDrawParams& params);

// The built-in pictures used while no texture files are installed: the body's colour
// with a fixed pattern (bands on the gas giants), Saturn's rings with their divisions,
// resampled into the tile layout of the level. Deterministic.
int BuiltInSlotPicture(int body, int part, int level, int layer, SlotPicture& out);
// The tile layout the built-in pictures and the texture builder use for a level (globe) or a
// ring part.
TileLayout StandardTileLayout(int part, int level);

// Sky figures: vector drawings fixed to the celestial sphere (picture outlines of
// the constellations, galaxy outlines, the Milky Way's regions), read from
// big-endian figure streams into a tree, projected with the view every frame,
// clipped, smoothed into polygons and filled or outlined.
//
// Figure stream: int16 count of top-level figures of the one kind the reader is
// told (constellation or galaxy figures, no tag before them); inside them every
// child item starts with a 4-byte tag, "_GRP" (a group) or "_SHP" (a shape).
// Angles are degrees, as int32 x 100000 or as doubles.
//   constellation figure: uint8 L, L digits of its id, 4 corners (int32 ra, dec),
//                         int16 child count, children
//   galaxy figure:        int16 id, int32 centre (lon, lat), 4 corners, one child
//   group:                int16 kind (1: the children after the first are cut out
//                         of it), int16 child count, children
//   shape:                int16 patch count, int16 flags (bit 0 filled, bit 1
//                         outlined), int16 fill mode, int16 fill is RGB, int16 line
//                         is RGB, fill colour when filled and line colour when
//                         outlined (three uint16 when RGB, else a double grey
//                         level), reference direction (two doubles), patches: a
//                         kind byte, then four points for a cubic (kind non-zero)
//                         or two for a straight segment (each int32 lon, lat)
//   figure set (a Milky Way region): child count given by its index, children.
#pragma once
#include "framework/figuresmooth.h"
#include "framework/poly.h"
#include "framework/byteorder.h"
#include "framework/skyviewstate.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RasterSurface;

enum class FigureTag : uint32_t {
    Group = 0x5F475250,          // "_GRP"
    Shape = 0x5F534850,          // "_SHP"
    ConstellationFile = 0x5F43534C,  // "_CSL"
    GalaxyFile = 0x5F474C58,     // "_GLX"
    MilkyWayRegion = 0x5F4D4B57, // "_MKW"
    GridCell = 0x47534352,       // "GSCR"
};

// Which shapes a draw paints (the Milky Way draws twice: the outer regions, then
// the inner ones).
enum class FigurePass : int16_t { All = 0, Inner = 1, Outer = 2 };
constexpr uint16_t kOuterRegionGrey = 0x2020;  // grey level 0.6 and above
constexpr uint16_t kInnerRegionGrey = 0x3030;  // below 0.6

// Shape flags.
enum FigureShapeFlag : int16_t { kShapeFilled = 1, kShapeOutlined = 2 };

// The state of one figure draw, handed down the tree.
struct FigureDrawContext {
    RasterSurface* target = nullptr;  // raster drawing (null: GDI through dc)
    bool screen = false;              // drawing for the screen through dc: fills keep their colour
    const SkyViewState* view = nullptr;
    HDC dc = nullptr;
    FigurePass pass = FigurePass::All;
    FigureStyle style;
    bool regionMode = false;  // galaxy figures: shapes build `region` instead of painting
    int groupKind = 0;        // 0 add, 1 cut
    RegionHolder* region = nullptr;
    NXPoly* poly = nullptr;                       // the shared outline polygon
    std::vector<ProjectedPatch>* buffer = nullptr;  // projected patches
    // Constellation figures show their pictures instead of their outlines when this is
    // set: it draws the figure's picture onto its projected corners (clockwise from the
    // picture's top left).
    std::function<void(const class ConstellationFigure&, const POINT corners[4])> drawPicture;
};

class SkyFigure {
public:
    virtual ~SkyFigure() = default;
    virtual int Draw(FigureDrawContext& ctx) const { (void)ctx; return 1; }
    int16_t m_id = 0;
};

using SkyFigureList = std::vector<std::unique_ptr<SkyFigure>>;

class FigureShape : public SkyFigure {
public:
    int Draw(FigureDrawContext& ctx) const override;
    // Whether the context's pass paints this shape, and the colour it paints in (its
    // own on a raster or the screen, a grey of the pass on paper).
    bool InPass(FigurePass pass) const;
    RgbColour16 PaintColour(const FigureDrawContext& ctx) const;
    std::vector<FixedPatch> m_patches;  // a straight segment as (start, start, end, end), attribute 0
    RgbColour16 m_fill;
    int16_t m_flags = 0;
    int16_t m_mode = 0;
    FixedVector3 m_reference{0, 0, 0};
};

class FigureGroup : public SkyFigure {
public:
    // Kind 1 outside a galaxy figure (a Milky Way region with holes): the first
    // child's area less the others', filled in the first child's colour.
    int Draw(FigureDrawContext& ctx) const override;
    SkyFigureList m_children;
    int16_t m_kind = 0;
};

class ConstellationFigure : public SkyFigure {
public:
    // Its picture (through the context's picture drawer) or the outlines of its
    // children, when the corner quad is in view; -1.
    int Draw(FigureDrawContext& ctx) const override;
    int32_t m_corners[4][2] = {};  // right ascension, declination, degrees x 100000
    SkyFigureList m_children;
    char m_idText[8] = {};
};

class GalaxyFigure : public SkyFigure {
public:
    int Draw(FigureDrawContext& ctx) const override;
    int32_t m_centre[2] = {};
    int32_t m_corners[4][2] = {};
    std::unique_ptr<SkyFigure> m_child;
};

class FigureSet : public SkyFigure {
public:
    int Draw(FigureDrawContext& ctx) const override;
    double m_quad[4][2] = {};  // right ascension, declination, degrees
    SkyFigureList m_children;
    uint32_t m_setId = 0;
};

// Readers over the bounds-checked cursor. A figure stream is refused as a whole
// (false and why, nothing kept) on a tag that is neither "_GRP" nor "_SHP", a count
// that is negative or larger than the bytes left could hold, nesting deeper than
// kMaxFigureDepth or a stream that ends inside an item.
constexpr int kMaxFigureDepth = 16;
bool ReadFigureFile(const uint8_t* bytes, size_t size, FigureTag kind, SkyFigureList& out, std::string* why);
// Reads `count` tagged children at the cursor.
bool ReadFigureChildren(RecordReader& r, int count, SkyFigureList& out, int depth, std::string* why);

// ProjectPointList for a chain of patches, each distinct corner projected once: a
// straight patch's inner corners repeat its ends and a patch starts where the one
// before it ends. The same output as ProjectPointList.
int ProjectPatchChain(const SkyViewState& view, const FixedPatch* in, ProjectedPatch* out, int count,
                      FixedVector3 reference);

// Grey level of a shape's fill to its colour.
RgbColour16 FigureGreyColour(double grey);

// The Milky Way's region file: uint8 region count n, n index entries of 69 bytes
// (uint8 child count, int32 offset of the region's figure items from the start of
// the file, the region's bounding quad as four (right ascension, declination)
// pairs of doubles in degrees), then the items. Refused as a whole (false, why) on
// an offset outside the item area, a corner that is not a right ascension within a
// turn either way and a declination, or items the reader refuses.
constexpr size_t kMilkyWayIndexEntryBytes = 69;
bool ReadMilkyWayFile(const uint8_t* bytes, size_t size, SkyFigureList& out, std::string* why);

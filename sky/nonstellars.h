// The deep-sky layer: star clusters, galaxies, nebulae, radio and X-ray sources and
// quasars of the deep-sky catalogue and the user's own deep-sky objects. Each frame it
// walks the visible zones, filters the objects by class, style and magnitude, corrects
// their directions for aberration and draws them as class symbols, outlines (circles,
// tilted ellipses, or the figures of GALAXY.DAT for the Magellanic Clouds and the large
// bright nebulae), pictures (the object's own or its family's) or star-like sprites,
// with their labels; it notes the object under the centre of the view and answers
// picks, designations and apparent places. DrawForPrint draws the same objects for the
// printed chart (as the stars layer's does).
#pragma once
#include "framework/codes.h"
#include "framework/objectnames.h"
#include "framework/settingsblocks.h"
#include "sky/deepsky_catalogue.h"
#include "sky/deepsky_symbols.h"
#include "sky/skylayer.h"
#include "sky/stars.h"
#include "framework/poly.h"
#include "framework/skyfigure.h"
#include "framework/vecmath.h"
#include <map>
#include <memory>
#include <string>

class CDC;
class CString;
class PrintLegend;
class SpriteSet;
class ObjectRef;
template <class TYPE, class ARG_TYPE> class CArray;
using ObjectRefArray = CArray<ObjectRef, ObjectRef&>;

// Label kinds of DeepSkyBlock::m_deepSkyLabels (below kDsLabelNames: no labels).
enum DeepSkyLabelKind : int16_t {
    kDsLabelNames = 10,
    kDsLabelMessier = 11,
    kDsLabelNgc = 12,
    kDsLabelMagnitude = 13,
    kDsLabelUser = 18,  // a user object's own name
};

// A group's style word (clusters, galaxies, nebulae): shown with kDsGroupShown, the
// low two bits choosing the style.
enum DeepSkyGroupStyle : int16_t {
    kDsGroupSymbol = 0,
    kDsGroupOutline = 1,
    kDsGroupPicture = 2,
    kDsGroupNothing = 3,
    kDsGroupStyleMask = 3,
    kDsGroupShown = 4,
};

// How one object is drawn.
enum DeepSkyStyle : int {
    kDsHidden = 0,
    kDsSymbol = 1,
    kDsOutline = 2,
    kDsPicture = 3,
    kDsDrawNothing = 4,
};

// The zone number the walk gives the user objects (after the 242 sky zones).
constexpr int kDeepSkyUserZone = 243;

// Symbol colour of a class (red, green, blue).
struct DeepSkyColour {
    uint8_t r, g, b;
};
DeepSkyColour DeepSkyClassColour(DeepSkyClass c);

// Where a walk over the objects stands; a fresh walk is all zero.
struct DeepSkyWalk {
    int zone = 0;
    int record = 0;
    int user = 0;
};

// An object the walk shows.
struct DeepSkyShown {
    DeepSkyRecord record;
    Vector3 direction;      // apparent (aberrated) unit direction, J2000 axes
    DeepSkyClass cls = kDcNone;
    int style = kDsHidden;
    bool outlineAllowed = false;
    bool pictureAllowed = false;
    bool user = false;
    int userIndex = -1;
    int32_t id = 0;         // object id, USER_OBJECT_FLAG set for a user object
};

class T_NonStellars : public T_SkyLayer, public ObjectNameSource {
public:
    T_NonStellars();
    ~T_NonStellars() override;

    void Init(const int16_t* zones, SearchSpace* space);
    // Loads the catalogue, names, table and user objects (once): 1, or 0 when the
    // catalogue file is missing or damaged.
    int LoadCatalogue();
    int LoadUserDeepSky();

    // The frame step: draws every shown object into the raster (symbols, sprites) and
    // the device context (outlines); labels go to the label grid.
    void Draw(CDC* dc, const RasterInfo* raster, const DeepSkyBlock* block);
    // Appends every shown object within radius of the direction (radians); an object
    // drawn as an outline or picture also when within radius plus half its size.
    int FindNear(double rightAscension, double declination, ObjectRefArray* out, double radius);
    // The objects on the printed chart: symbols and star discs through the legend onto
    // the paper, outlines onto the paper, pictures into the legend's print surface.
    // Labels as on the screen, into the print label grid (null: none).
    void DrawForPrint(CDC* dc, const DeepSkyBlock* block, PrintLegend* legend, SearchSpace* grid);

    // The walk shared by drawing and picking: the next shown object of the flagged
    // zones, then the user objects; false at the end.
    bool NextObject(const int16_t* zoneFlags, const DeepSkyBlock& settings, DeepSkyWalk& walk, DeepSkyShown& out);

    int GetDescription(int32_t id, uint8_t out[kDeepSkyDescMaxSize]);
    void GetDesignation(int32_t id, CString& out);
    std::string GetCatalogueName(const char* section, int code);
    // The position with aberration (J2000 axes, or of date with precess set) and the
    // magnitude: 9999 when not given or when the description cannot be read (the
    // angles are then 0). name (optional, size bytes) receives the name field; known
    // (optional) tells whether the description could be read.
    float GetApparentPosition(int32_t id, int32_t jd, double fraction, double& rightAscension, double& declination,
                              int precess, char* name = nullptr, size_t size = 0, bool* known = nullptr);
    // Object names for the title and name service.
    int GetName(int32_t index, char* buffer, size_t size) override;

    DeepSkyCatalogue& Catalogue() { return m_catalogue; }
    // Reads the outline figures (GALAXY.DAT of the catalogue folder); the number read,
    // 0 when the file is missing or refused (the objects then take their ellipses).
    int LoadPictureOutlines();
    const SkyFigureList& Figures() const { return m_figures; }
    // Draws outline figure id (16 bits, unsigned) at the view; 1 when there is one.
    int DrawChildPicture(uint16_t id, CDC* dc);
    // Where the pictures are ("" resolves MEDIA:SKYOBJCT:IMAGES:NONSTELL:).
    void SetPictureFolder(const std::string& folder) { m_pictureFolder = folder; m_pictureFolderSet = true; }
    // Pictures decoded so far (a picture reused from the cache is not counted; the cache
    // keeps the last kPictureCacheSize decoded).
    int PictureLoads() const { return m_pictureLoads; }
    static constexpr size_t kPictureCacheSize = 64;
    const std::string& PictureName() const { return m_pictureName; }
    int16_t PictureFamily() const { return m_pictureFamily; }
    // The sprite sets the frame draws with (default: those of the sky graphics, or read
    // from the data tree).
    void SetSprites(SpriteSet* symbols, SpriteSet* stars);
    // The settings a pick walks with when no frame has set them (else the block bound
    // with SetSettingsBlock, else the last frame's).
    void SetSettings(const DeepSkyBlock* block) { m_block = block; }

    int m_initialised = 0;
    SearchSpace* m_space = nullptr;

private:
    // How the settings show a subtype (a DeepSkyStyle).
    static int ClassStyle(const DeepSkyBlock& s, int subtype);
    bool TakeRecord(const DeepSkyBlock& s, const DeepSkyRecord& r, bool user, const Vector3& unit,
                    DeepSkyShown& o) const;
    int DrawOutline(CDC* dc, const DeepSkyShown& o, int x, int y);
    // Draws the object's picture into the raster: 1 when drawn (also for an object
    // that draws nothing in picture style), 0 when no picture can be had. scale: the
    // print surface's reduction (1 on the screen).
    int DrawPicture(const DeepSkyShown& o, int x, int y, const RasterInfo& raster, const void* ramp, double scale);
    bool LoadPicture(const std::string& name);
    std::string PicturePath(const std::string& name) const;
    // userNames: a user object is labelled with its name whatever the label kind.
    void PlaceObjectLabel(const DeepSkyBlock& s, const DeepSkyShown& o, int x, int y, bool userNames);
    // The view's values a frame draws with.
    void BeginFrame(const SkyViewState& vs);
    // The object's point on a surface of the size; false when it cannot show there.
    bool ScreenPoint(const DeepSkyShown& o, const SkyViewState& vs, int width, int height, int& x, int& y) const;
    void EnsureSprites();
    std::vector<uint8_t> NameBlock() const;

    DeepSkyCatalogue m_catalogue;
    bool m_loadTried = false;
    const DeepSkyBlock* Block() const;
    const DeepSkyBlock* m_block = nullptr;
    SpriteSet* m_symbols = nullptr;
    SpriteSet* m_stars = nullptr;
    std::unique_ptr<SpriteSet> m_ownSymbols, m_ownStars;
    bool m_spritesTried = false;
    // The class symbols as pixel runs, read from m_symbols (m_runsOf).
    DeepSkySymbolRuns m_symbolRuns;
    const SpriteSet* m_runsOf = nullptr;
    std::vector<uint8_t> m_nameBlock;  // the names as 30-byte records, for the label grid
    std::vector<uint8_t> m_userBlock;  // the user objects as 100-byte records
    // Per frame.
    double m_pixelsPerRadian = 0.0;
    double m_screenWidthPerFov = 0.0;
    T_Stars::Aberration m_aberration;
    // While a frame is drawn: the walk leaves out objects that cannot reach the view
    // (their catalogue direction more than the field, plus half their size and the
    // greatest aberration, from the view axis, or behind the viewer).
    uint8_t m_subtypeStyle[256] = {};  // of the walk under way
    bool m_cull = false;
    Vector3 m_cullAxis{};
    double m_cullCos = -1.0;
    double m_roll = 0.0;
    Matrix3 m_view{};
    // Outline figures, and the index of each by its id.
    SkyFigureList m_figures;
    std::map<uint16_t, size_t> m_figureIndex;
    bool m_figuresTried = false;
    NXPoly m_poly;
    std::vector<ProjectedPatch> m_patchBuffer;
    // The picture last loaded (grey levels), its file name and the family it stands
    // for (-1: an object's own picture, or none).
    struct DecodedPicture {
        std::vector<uint8_t> grey;
        int width = 0, height = 0;
    };
    std::shared_ptr<const DecodedPicture> m_picture;
    // The pictures decoded lately, by file name: a frame with several own pictures decodes
    // each once, not once a frame.
    std::map<std::string, std::pair<std::shared_ptr<const DecodedPicture>, uint64_t>> m_pictureCache;
    uint64_t m_pictureUses = 0;
    std::string m_pictureName;
    int16_t m_pictureFamily = -1;
    std::string m_pictureFolder;
    bool m_pictureFolderSet = false;
    int m_pictureLoads = 0;
};

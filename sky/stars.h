// The star layer: the bright stars kept in memory, three deep star files read zone by
// zone on demand, the proper names and the user's own stars. Each frame it walks the
// stars of the visible zones through the display filters, places them with proper
// motion, parallax and aberration, draws them as sprites and places their labels; it
// also answers picking, designation, name, magnitude and apparent-place queries.
#pragma once
#include "framework/objectnames.h"
#include "framework/codes.h"
#include "sky/skylayer.h"
#include "sky/stardesc.h"
#include "sky/stars_file.h"
#include "sky/stars_walk.h"
#include "framework/sprite.h"
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CString;
struct VisualOrbit;
namespace star_place {
struct Frame;
struct StarColumns;
}
class PrintLegend;
class SpriteSet;
class ObjectRef;
template <class TYPE, class ARG_TYPE> class CArray;
using ObjectRefArray = CArray<ObjectRef, ObjectRef&>;

// Below this field of view stars are placed with their full apparent position.
constexpr double g_StarDetailFov = 0.0012915436464758;
// The same past this projection scale: a star record's direction comes in steps of
// 1/32767 radian (6.3"), and the screen shows half the scale's pixels a radian at its
// centre, so past it a step is more than a pixel and the record's place may lie more
// than a pixel (the half step on each axis, up to 5.5") from the star's.
constexpr double kStarPreciseScale = 2 * 32767.0;
// The most a record's place (its direction with its motion and parallax) lies from the
// star's full place, in radians: the half step on each axis, and some to spare.
constexpr double kStarRecordPlaceError = 3.0e-5;
struct SkyViewState;
// Whether a view places its stars with their full apparent positions.
bool StarsPlacedInFull(const SkyViewState& view);

// Sources of a walk, in walking order.
enum StarSourceKind { kSourceTycho = 0, kSourceHd = 1, kSourceHip = 2, kSourceBright = 3, kSourceUser = 4 };

// Where a walk over the stars stands; a fresh walk is all zero.
struct StarWalk {
    int source = 0;
    int zone = 0;
    int record = 0;
    bool started = false;
};

constexpr int kUserStarRecordSize = 100;

class T_Stars : public T_SkyLayer {
public:
    T_Stars();
    ~T_Stars() override;

    void Init(const int16_t* zones, SearchSpace* space);
    int LoadCatalogue();
    int LoadUserStars();
    void Draw(const RasterInfo* raster, const void* settingsBlock);

    int NextStar(const int16_t* zoneFlags, StarWalk& walk, StarRecord& out, Vector3& direction);
    int FilterStar(const StarRecord& record) const;
    void StarDirection(const StarRecord& record, Vector3& out) const;
    int FindNear(double rightAscension, double declination, ObjectRefArray* out, double radius);
    void GetFullDesignation(const StarRecord& record, CString& out);
    void GetDesignation(int32_t id, CString& out);
    int GetInfoRecord(int32_t id, int flag, const uint8_t** out);
    void GetName(int32_t id, char* text, size_t size);
    double GetMagnitude(int32_t id);
    int GetApparentPosition(int32_t id, int32_t jd, double fraction, double& rightAscension, double& declination,
                            int precess);
    // The stars on the printed chart: a black mark by star kind through the legend at
    // every star strictly inside the print view state's rectangle, and their labels
    // (not the spectral-class kind) in the print label grid.
    void DrawForPrint(CDC* dc, const void* settingsBlock, PrintLegend* legend, SearchSpace* grid);
    // Places a star's label of kind 10..18 at (x, y) in the grid (user stars take kind
    // 18 unless the kind is 15 or 16); 1 when one was placed. source: the walk's
    // source of the star; userPosition: its record in the user file.
    int PlaceStarLabel(SearchSpace& grid, const StarRecord& record, int kind, int source, int userPosition, int x,
                       int y);

    int OpenTychoFile() { return OpenDeep(kSourceTycho); }
    int OpenHipFile() { return OpenDeep(kSourceHip); }
    int OpenHdFile() { return OpenDeep(kSourceHd); }
    void CloseTychoFile() { CloseDeep(kSourceTycho); }
    void CloseHipFile() { CloseDeep(kSourceHip); }
    void CloseHdFile() { CloseDeep(kSourceHd); }
    bool IsDeepFileOpen(int source) const;

    // Where the files come from (default: the resolved "CATALOGS:" folder and the
    // user catalogue file); for the program's set-up and for tests.
    void SetCatalogueFolder(const std::string& folder);
    void SetUserStarFile(const std::string& path) { m_userFile = path; }
    // The settings a walk or a query filters with when no frame has set them.
    void SetSettings(const void* block) { m_settingsBlock = block; }
    // The sprite sets the frame draws with (default: read from the data tree).
    void SetSprites(SpriteSet* magnitudeSprites, SpriteSet* symbols);
    // Messages about missing or damaged files (default: a message box); each file is
    // reported once.
    static void (*s_report)(const char* text);

    int BrightStarCount() const { return int(m_bright.size()); }
    int NameCount() const { return int(m_names.size() / 26); }
    int UserStarCount() const { return m_userStarCount; }
    T_StarDescReader* DescReader() { return m_descReader.get(); }

    int m_initialised = 0;
    SearchSpace* m_space = nullptr;

    // The observer's velocity in units of c and its Lorentz factor, for aberration.
    struct Aberration {
        bool valid = false;
        Vector3 v = {0, 0, 0};
        double g = 1.0;
    };
    // That of the current view (invalid without one).
    static Aberration FrameAberration();

private:
    struct DeepFile {
        FILE* file = nullptr;
        StarZoneEntry index[kStarZoneCount] = {};
        std::vector<uint8_t> buffer;
        int recordSize = 0;
        const char* name = "";
        bool reported = false;
        // Records of the zone in the buffer.
        int bufferZone = -1;
        // The zones read so far, decoded: a zone is read from the file once, when the
        // view first needs it, and kept while the file is open.
        std::vector<std::vector<StarRecord>> decoded;
        std::vector<star_place::StarColumns> columns;  // of each decoded zone
        std::vector<char> zoneRead;
        // Of each zone, for the filter of id takenFor: how many of its first stars the
        // filter takes when it takes those and no other, else -1.
        std::vector<int> taken;
        std::vector<uint64_t> takenFor;
    };

    int OpenDeep(int source);
    void CloseDeep(int source);
    DeepFile* Deep(int source);
    bool ReadZone(DeepFile& f, int zone);
    void Report(const char* file, const char* what, bool& reported);
    int StartSource(const StarSettings& s) const;
    // The walk of NextStar without the copy and the direction: the next record that
    // passes the filters (a user star is built in userOut, with its direction in
    // userDirection), or null at the end.
    const StarRecord* NextRecord(const int16_t* zoneFlags, StarWalk& walk, StarRecord& userOut,
                                 Vector3& userDirection);
    bool TakeUserStar(int index, StarRecord& out, Vector3& direction);
    const uint8_t* UserRecord(int32_t id, int* position = nullptr) const;
    // A star placed on the screen and waiting to be drawn.
    struct PendingStar {
        const StarRecord* record = nullptr;
        int x = 0, y = 0;
        int source = 0, userPosition = -1;
        SpriteSet* sprite = nullptr;  // draw mode 3: the set and the frame to draw
        SpriteDescriptor desc;
    };
    bool ProjectStarToScreen(const StarRecord& r, Vector3 d, PendingStar& out);
    // The bright stars that are companions with a published orbit: the record number of
    // each, of its primary, and the orbit. Such a star is placed from its primary's place
    // and the orbit, at every zoom (its catalogue motion, measured along its orbit, would
    // carry it off its place).
    struct OrbitStar {
        int32_t number, primary;
        const VisualOrbit* orbit;
    };
    std::vector<OrbitStar> m_orbitStars;
    const OrbitStar* OrbitStarOf(int32_t number) const
    {
        for (const OrbitStar& o : m_orbitStars)
            if (o.number == number)
                return &o;
        return nullptr;
    }
    // Whether a star whose record places it in the direction d (a unit vector) may show
    // on the frame's raster once placed in full: false only when it lies farther off the
    // raster (or the view's cone) than a record's place can lie from the full one.
    bool MayShowInFull(const Vector3& d) const;
    void DrawProjected(const PendingStar& p);
    // A drawn star's label (when the settings ask for one) and its mark as the frame's
    // object when it lies at the centre.
    void LabelAndMark(const StarRecord& r, int source, int userPosition, int x, int y);
    // The screen test and the sprite of a star of that magnitude class and spectral
    // class placed at (x, y).
    bool FinishPlacement(uint8_t magClass, uint8_t spectral, int x, int y, PendingStar& out);
    // Whether a star placed at (x, y) can show on the frame's raster.
    bool OnScreen(int x, int y) const
    {
        return (x >= -7) & (y >= -7) & (x <= m_raster->width + 7) & (y <= m_raster->height + 7);
    }
    // The place and sprite of the star (in magnitude-sprite mode) in out.
    void SetSprite(uint8_t magClass, uint8_t spectral, int x, int y, PendingStar& out) const
    {
        out.x = x;
        out.y = y;
        out.sprite = nullptr;
        if (m_frameSettings.drawMode == StarDrawMode::MagnitudeSprites && m_starSprites) {
            out.desc = SpriteDescriptor{};
            out.desc.ramps = m_frameRamps;
            out.desc.rampRow = m_spectralRow[spectral];
            out.desc.frame = m_classSprite[magClass].frame;
            out.desc.sizeMode = m_classSprite[magClass].sizeMode;
            out.sprite = m_starSprites;
        }
    }
    // The frame's sprite of each magnitude class (its frame and size mode) and ramp row
    // of each spectral class, as SpriteIndexFromMagnitude gives them.
    struct ClassSprite {
        int16_t frame, sizeMode;
    };
    ClassSprite m_classSprite[256] = {};
    const void* m_frameRamps = nullptr;
    int16_t m_spectralRow[256] = {};
    // The catalogue-star filter: built for the frame while drawing, otherwise rebuilt
    // whenever the settings it was built for have changed.
    const StarFilter& CurrentFilter() const;
    mutable StarFilter m_filter;
    // The frame's steps: settings, files and sprites (false: nothing to draw); the
    // next batch of stars from the walk; their places on the screen.
    struct TakenStar {
        const StarRecord* record;
        StarRecord user;  // a user star is built here
        Vector3 direction;  // a user star's
        int source, userPosition;
    };
    bool BeginFrame(const RasterInfo* raster, const void* settingsBlock);
    int TakeBatch(const int16_t* zones, StarWalk& walk, TakenStar* taken, int capacity, bool& more);
    int PlaceBatch(const TakenStar* taken, int n, const star_place::Frame& frame, PendingStar* placed);
    // A deep file's zone (read) drawn from its columns: filtered, placed in single
    // precision and drawn in the walk's order, batch by batch.
    void DrawDeepZone(DeepFile& f, int zone, int source, const star_place::Frame& frame,
                      PendingStar* placed);
    std::string Path(const char* name) const;

    std::unique_ptr<T_StarDescReader> m_descReader;
    std::vector<uint8_t> m_names;
    bool m_namesLoaded = false;
    std::vector<StarRecord> m_bright;
    bool m_brightLoaded = false;
    StarZoneEntry m_brightIndex[kStarZoneCount] = {};
    std::vector<uint8_t> m_userStars;
    int m_userStarCount = 0;
    bool m_userLoaded = false;
    DeepFile m_deep[3];  // by source: Tycho, HD, Hipparcos
    std::string m_folder;
    bool m_folderSet = false;
    std::string m_userFile;
    const void* m_settingsBlock = nullptr;
    StarSettings m_frameSettings;
    bool m_drawing = false;
    uint8_t m_info[kStarDescRecordSize] = {};
    int32_t m_infoId = -1;
    bool m_reportedBright = false, m_reportedNames = false;
    // The layer answers the program's questions for star names (their designations).
    struct NameSource : ObjectNameSource {
        T_Stars* stars = nullptr;
        int GetName(int32_t id, char* buffer, size_t size) override;
    } m_nameSource;
    SpriteSet* m_starSprites = nullptr;
    SpriteSet* m_symbolSprites = nullptr;
    std::unique_ptr<SpriteSet> m_ownStarSprites, m_ownSymbolSprites;
    bool m_spritesTried = false;
    // Per frame.
    const RasterInfo* m_raster = nullptr;
    Matrix3 m_view;
    bool m_detail = false;  // the frame places its stars in full (StarsPlacedInFull)
    double m_cosFullCone = -1.0;  // the cone MayShowInFull takes
    Aberration m_frameAberration;
    int m_centerX = 0, m_centerY = 0;
};

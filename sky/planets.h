// The Sun and planets layer: the Sun, the planets and Pluto, the Moon and 35 planetary
// moons (46 bodies by body index). Each frame it computes where every body is, how far,
// how bright and how large on the screen, records the orbits to draw, places the
// labels and appends one item per body to the frame's hit list; later, far to near,
// the scene has it draw each body as a point, a disc, a sprite or a globe with its
// shadows, and the Sun or its corona as a picture during a total eclipse.
#pragma once
#include "framework/picture.h"
#include "framework/settingsblocks.h"
#include "sky/orbits.h"
#include "sky/skylayer.h"
#include "sky/solarsystem_trails.h"

#include <cstddef>
#include <cstdint>
#include <string>

class SpriteSet;

#pragma pack(push, 2)
// One record of CATALOGS:PL_INFO.DAT (big-endian on file; in host order once loaded,
// the name as it is).
struct PlanetInfoRecord {
    int16_t index;
    char name[10];
    float siderealPeriod;    // days
    float rotationPeriod;    // days
    int16_t tilt[3];         // degrees, arcminutes, arcseconds
    int16_t central;         // body orbited
    float massRatio;
    float albedo;
    float density;           // g/cm3
    float diameter;          // km
    float field44;           // planets: 1/flattening; moons: second diameter
    float field48;           // planets: escape velocity; moons: third diameter
    float gravity;           // Earth = 1
    float synodicPeriod;     // days
    float semiMajorAxis;     // AU (planets) or km (moons)
    float eccentricity;
};
#pragma pack(pop)
static_assert(sizeof(PlanetInfoRecord) == 68);

constexpr size_t kPlanetInfoBytes = 46 * sizeof(PlanetInfoRecord);  // 3128

// Checks the 46 records once in host order: printable names, finite values, tilts that
// are angles, central bodies that are bodies (or -1), sizes not negative and orbits
// elliptic. why names the first record that fails.
bool CheckPlanetInfo(const PlanetInfoRecord records[46], std::string* why);

// Colours of a body (red, green, blue): its disc and point, its orbit, its label text.
struct BodyRgb {
    int16_t r, g, b;
};
BodyRgb BodyDiscColour(int body);
BodyRgb BodyOrbitColour(int body);
BodyRgb BodyTextColour(int body);
int8_t BodySpriteRow(int body);

// The planets block of the display settings, read through its typed view.
class PlanetSettings {
public:
    explicit PlanetSettings(const void* block) : m_b(SettingsBlockView<PlanetsBlock>(block)) {}
    bool valid() const { return m_b != nullptr; }
    bool planetsOn() const { return m_b->m_planetsOn != 0; }
    bool moonsOn() const { return m_b->m_moonsOn != 0; }
    // The planets switch governs 0..8 and the Sun, the moons switch the Moon and 11..45.
    bool GroupOn(int b) const { return IsPlanetGroup(b) ? planetsOn() : moonsOn(); }
    int16_t Magnification(int b) const { return m_b->m_bodyMagnification[b]; }
    uint8_t Mode(int b) const { return m_b->m_bodyDisplayMode[b]; }
    uint8_t MagnificationSwitch(int b) const { return m_b->m_bodyMagnified[b]; }
    uint8_t OrbitShown(int b) const { return m_b->m_bodyOrbit[b]; }
    uint8_t LabelStyle(int b) const { return m_b->m_bodyLabel[b]; }
    uint8_t FeatureMask(int b) const { return m_b->m_bodyFeatures[b]; }
    // Magnification in force: the word when the switch is on, else 1.
    double EffectiveMagnification(int b) const
    {
        return MagnificationSwitch(b) ? double(Magnification(b)) : 1.0;
    }
    // The phases switch of the body's group (planets and the Sun, or moons).
    bool PhasesOn(int b) const { return (IsPlanetGroup(b) ? m_b->m_planetPhases : m_b->m_moonPhases) != 0; }
    // The globe guides of the body's group: the group switch, then each line's own.
    struct GlobeGuides {
        bool on, poles, equator, zeroMeridian, grid, numbering, features;
    };
    GlobeGuides Guides(int b) const
    {
        const PlanetsBlock& s = *m_b;
        if (IsPlanetGroup(b))
            return {s.m_planetGuidesOn != 0, s.m_planetPoles != 0,      s.m_planetEquator != 0,
                    s.m_planetZeroMeridian != 0, s.m_planetGrid != 0, s.m_planetNumbering != 0,
                    s.m_planetFeatures != 0};
        return {s.m_moonGuidesOn != 0,      s.m_moonPoles != 0, s.m_moonEquator != 0, s.m_moonZeroMeridian != 0,
                s.m_moonGrid != 0,          s.m_moonNumbering != 0, s.m_moonFeatures != 0};
    }
    bool AtmosphereOn() const { return m_b->m_atmosphereOn != 0; }
    bool RingsOn() const { return m_b->m_ringsOn != 0; }
    static bool IsPlanetGroup(int b) { return (b >= 0 && b <= 8) || b == 10; }

private:
    const PlanetsBlock* m_b;
};

struct SkyViewState;

// The annual aberration of an observer moving with velocity w (heliocentric, AU/day):
// the direction of v turned as the stars' directions are (the observer's velocity
// over the speed of light, relativistically), v keeping its length. A zero vector,
// or a velocity not below the speed of light, leaves v as it is.
void AberrateForObserver(double v[3], const double w[3]);

// Where the view's observer sees body b: v, the vector from the observer to where the
// body was when its light left it (as PlanetPositionLightTime gives it), is turned by
// the aberration of the observer's motion. The body that carries the observer is taken
// without light time, and its motion is the observer's own: it is left as it is.
void ApparentBodyDirection(const SkyViewState& view, int body, double v[3]);

class T_Planets : public T_SkyLayer {
public:
    T_Planets();
    ~T_Planets() override;

    // Keeps the scene's orbit map, label grid and shadow store, then loads the planet
    // data; the result of LoadInfo.
    int Init(OrbitMap* orbits, SearchSpace* space, void* store);
    // CATALOGS:PL_INFO.DAT once; 1 when loaded (now or before), 0 after a message.
    int LoadInfo();
    int LoadInfoFromFile(const char* path);
    const PlanetInfoRecord* Info(int body) const;
    // The body's label text (the name of its record, or the built-in name).
    const char* BodyName(int body) const;

    // The frame step "Planet".
    void ComputePositions(const RasterInfo* raster, const void* block, SkyItemArray* items);
    // Draws one body; 1 when something was drawn.
    int DrawItem(CDC* dc, SkyItem* item, const RasterInfo* raster, const void* block, int drawnFlag);
    void SetGlobeOptions(const SkyItem* item, const void* block, double radius);
    // The Sun or its corona as a picture; 1 when a picture was drawn.
    int DrawSunPicture(const RasterInfo* raster, SkyItem* sun);
    // 1 when the body's disc can reach into the view cone; with flag 0 also projects.
    int DiscInView(int flag, const double v[3], int body, double screen[2]) const;
    // Drawn radius (pixels) of a body of radius R (km) at distance d (km) at a screen
    // point with magnification F, or -1 when the geometry cannot show it.
    static double MagnifiedRadius(double R, double d, double x, double y, double F, int width, int height,
                                  double scale);
    // The Sun picture for a view time and eclipse value: 0 the Sun, 1..10 the corona.
    static int SunPictureNumber(int32_t jd, double dayFraction, double eclipseValue);
    // The Sun's eclipse value from the Moon's and the Sun's directions (observer to
    // body, AU) and their ratios radius / distance (km per AU).
    static double EclipseValue(const double moon[3], const double sun[3], double sunRatio, double moonRatio);
    // Grid spacing (degrees) of a globe of the drawn radius.
    static int GridSpacingDegrees(double radius);

    // Shadows on body b for the globe renderer; the state of the last test.
    int ComputeShadows(int flag, int body);
    int ShadowTest(int flag, int caster, int receiver, const double casterPos[3], const double receiverPos[3],
                   const Matrix3& B, ShadowRecord* out) const;
    // The orbit record of body b from its position and velocity (AU, AU/day); shift
    // (AU, may be null) moves the orbit as seen from the observer, as the aberration
    // moves the body.
    void BuildOrbitRecord(int body, const double position[3], const double velocity[3], double magnification,
                          const double shift[3] = nullptr);

    // Sprite sets of the points (SSSPRITE) and of the magnitude sprites (PLSPRITE), lent
    // by the scene; while a set lent holds no frames (or none is lent), points and
    // magnitude sprites fall back to small discs.
    SpriteSet* m_pointSprites = nullptr;
    SpriteSet* m_magnitudeSprites = nullptr;
    SpriteSet* PointSprites() const;
    SpriteSet* MagnitudeSprites() const;

    // The Sun's eclipse value of the last frame (1.0 when the Moon is far from the Sun).
    double m_sunEclipseFactor = 1.0;
    FWHandle m_infoBlock = nullptr;
    const void* m_block = nullptr;  // the planets block of the frame
    void* m_shadowStore[2];          // {shadow table, shadow map} handed to the renderer
    // The squared pixel distance from the window centre of the body this layer last made
    // the frame's object: a body further out (a moon beside its planet) does not replace it.
    double m_frameBodyDistance2 = 0;
    SearchSpace* m_searchSpace = nullptr;
    OrbitMap* m_orbitMap = nullptr;
    void* m_sceneStore = nullptr;
    PicImage m_sunPicture;
    int16_t m_sunPictureNumber = -1;
    double m_positionsTime = -1e300;
    double m_position[kSolarBodies][3] = {};
    double m_apparentPosition[kSolarBodies][3] = {};
    double m_velocity[kSolarBodies][3] = {};
    double m_lightTime[kSolarBodies] = {};
    BodyShadowEntry m_shadowTable[kSolarBodies] = {};
    ShadowMap m_shadowMap;
    FrameListStack m_trails;          // earlier positions of the bodies with trails
    long m_positionComputations = 0;  // times the 46 view-time positions were computed
    int m_initialised = 0;

private:
    void ComputeViewTimePositions(double t);
};

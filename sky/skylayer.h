// The base every sky layer shares, and the sky graphics the layers draw with. Each
// layer gets a pointer to its own block of the display settings. The layers have
// headers of their own that build on this one; this one includes none of them.
#pragma once
#include "framework/raster.h"
#include "framework/searchspace.h"
#include "framework/skyviewstate.h"
#include "framework/vecmath.h"
#include <cstdint>
#include <map>
#include <vector>

class CDC;
struct SkyItem;
using SkyItemArray = std::vector<SkyItem>;
struct OrbitEntry;
using OrbitMap = std::map<uint32_t, OrbitEntry>;

class T_SkyLayer {
public:
    T_SkyLayer();
    virtual ~T_SkyLayer();
    T_SkyLayer(const T_SkyLayer&) = delete;
    T_SkyLayer& operator=(const T_SkyLayer&) = delete;

    virtual int NoOp0(int, int, int) { return 1; }
    virtual int NoOp1(int, int, int, int, int, int, int) { return 0; }

    // The layer's block of the display settings (its first field).
    void SetSettingsBlock(const void* block) { m_settings = block; }
    const void* GetSettingsBlock() const { return m_settings; }
    // Releases cached child pictures: mode 1 until more than target bytes are freed,
    // mode 0 all of them; the bytes freed.
    int16_t ChildCount() const { return m_childCount; }

    int16_t m_childCount = 0;
    int32_t m_reserved = 0;
    const int16_t* m_zoneTable = nullptr;
    Matrix3 m_eclToEqu;  // J2000 ecliptic -> J2000 equator

protected:
    const void* m_settings = nullptr;
};

// Turns a virtual media path ("MEDIA:SKYOBJCT:...") into a file path; an empty
// string when the file is found under no data folder.
typedef const char* (*SkyPathResolver)(const char* virtualPath);

// The five sprite sets of the sky: asteroids, deep-sky objects, planets, the Sun's
// system and stars. They live for the whole run; InitSkyGraphics fills them.
class SpriteSet;
extern SpriteSet& g_ASSprite;
extern SpriteSet& g_NSSprite;
extern SpriteSet& g_PLSprite;
extern SpriteSet& g_SSSprite;
extern SpriteSet& g_STSprite;

// Reads a whole sprite file and parses it into the set: 1, or 0 after one message
// box ("Can't initialise sprite" when the file cannot be read, else the reason the
// file was refused); the set is then empty. A null resolver uses FW_ResolveMediaPath.
int LoadSpriteFile(SpriteSet* set, const char* virtualPath, SkyPathResolver resolve);

// Start-up of the sky graphics: the globe renderer, the palette table, the five
// sprite sets (found through the resolver; a null resolver leaves them as they are),
// the unit vector table and the grey colour table; 1.
int InitSkyGraphics(SkyPathResolver resolve = nullptr);
// Released by the first layer destroyed; exposed for tests.
void ReleaseSkyGraphics();
// The 64K table of 5-6-5 colours to palette indices (null before start-up); the one
// of framework/skyutil.h.

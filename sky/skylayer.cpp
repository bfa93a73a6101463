/*
 * Sets up and tears down the graphics state that the sky layers share, and gives each layer its
 * ecliptic-to-equator matrix. InitSkyGraphics creates the globe renderer and palette table if they
 * are missing, then fills the sprite sets through LoadSpriteFile. A layer's destructor calls
 * ReleaseSkyGraphics, which drops the renderer and the table but leaves the sprite sets loaded.
 */
#include "sky/skylayer.h"
#include "ephemeris/kosmil32.h"
#include "framework/fixedproj.h"
#include "sky/colourramps.h"
#include "globe/globe.h"
#include "framework/fw.h"
#include "framework/skyutil.h"
#include "framework/sprite.h"
#include "platform/afxwin.h"
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The sprite sets are made on first use, so that they exist before any start-up
// code of other files runs, and are never destroyed before the last frame.
SpriteSet& Sprites(int which)
{
    static SpriteSet* sets = new SpriteSet[5];
    return sets[which];
}

// Sprite files are a few hundred kilobytes; anything far larger is not one.
constexpr long kMaxSpriteFile = 16L << 20;

}  // namespace

// The indices must follow the order of kSpriteFiles in InitSkyGraphics, which loads file i into
// Sprites(i).
SpriteSet& g_ASSprite = Sprites(0);
SpriteSet& g_NSSprite = Sprites(1);
SpriteSet& g_PLSprite = Sprites(2);
SpriteSet& g_SSSprite = Sprites(3);
SpriteSet& g_STSprite = Sprites(4);

int LoadSpriteFile(SpriteSet* set, const char* virtualPath, SkyPathResolver resolve)
{
    // Emptied first, so a failed read cannot leave the previous file's sprites behind.
    set->Clear();
    const char* path = resolve ? resolve(virtualPath) : FW_ResolveMediaPath(virtualPath);
    std::vector<uint8_t> bytes;
    bool read = false;
    if (path && path[0]) {
        FWFile f = FW_FileOpen(path, 0);
        if (f != FW_INVALID_FILE) {
            const long size = FW_FileSize(f);
            if (size > 0 && size <= kMaxSpriteFile) {
                bytes.resize(size_t(size));
                // A short read counts as a failure, so Parse never sees a partly filled buffer.
                read = FW_FileRead(f, size, bytes.data()) == size;
            }
            FW_FileClose(f);
        }
    }
    if (!read) {
        AfxMessageBox("Can't initialise sprite", MB_OK);
        return 0;
    }
    if (!set->Parse(bytes.data(), bytes.size())) {
        const std::string why = std::string(virtualPath) + ": " + set->ParseError();
        AfxMessageBox(why.c_str(), MB_OK);
        return 0;
    }
    return 1;
}

T_SkyLayer::T_SkyLayer()
{
    // Julian day 2451545 is J2000, so the obliquity matches the frame of m_eclToEqu. The matrix
    // built from it turns equator to ecliptic; being a rotation, its transpose is the inverse.
    double obliquity = 0.0;
    nutation(2451545, 0.0, nullptr, &obliquity, nullptr, nullptr);
    double m[9];
    EquatorToEcliptical(obliquity, m);
    mtrans(m, m);
    m_eclToEqu = Matrix3FromArray(m);
}

T_SkyLayer::~T_SkyLayer()
{
    ReleaseSkyGraphics();
}

int InitSkyGraphics(SkyPathResolver resolve)
{
    if (!g_GlobeRenderer)
        g_GlobeRenderer = new (std::nothrow) T_GlobeRenderer;
    if (!g_PaletteIndexTable)
        g_PaletteIndexTable = static_cast<BYTE*>(FW_BlockAlloc(65536));
    // If the allocation failed, the raster code keeps the table it had.
    if (g_PaletteIndexTable)
        SetRasterPaletteTable(g_PaletteIndexTable);
    static const char* const kSpriteFiles[5] = {
        "MEDIA:SKYOBJCT:ICONS:ASSPRITE.DAT", "MEDIA:SKYOBJCT:ICONS:NSSPRITE.DAT",
        "MEDIA:SKYOBJCT:ICONS:PLSPRITE.DAT", "MEDIA:SKYOBJCT:ICONS:SSSPRITE.DAT",
        "MEDIA:SKYOBJCT:ICONS:STSPRITE.DAT"};
    // Without a resolver (a scene made without the program's data folders) the sets
    // stay as they are.
    for (int i = 0; resolve && i < 5; ++i)
        LoadSpriteFile(&Sprites(i), kSpriteFiles[i], resolve);
    FillUnitVectorTable();
    SetUnitVectorLookup(UnitVectorFromLonLat);
    BuildGreyRamp(g_GreyColorTable);
    return 1;
}

void ReleaseSkyGraphics()
{
    FreeColourRamps();
    if (g_PaletteIndexTable) {
        // Detached before the block is freed, so the raster code holds no dangling pointer; a
        // different table installed meanwhile stays.
        if (GetRasterPaletteTable() == g_PaletteIndexTable)
            SetRasterPaletteTable(nullptr);
        FW_BlockFree(g_PaletteIndexTable);
        g_PaletteIndexTable = nullptr;
        ResetPaletteIndexTable();
    }
    delete g_GlobeRenderer;
    // Null lets a later InitSkyGraphics create a new renderer and makes a repeated delete
    // harmless.
    g_GlobeRenderer = nullptr;
}

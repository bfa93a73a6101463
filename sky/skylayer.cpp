#include "sky/skylayer.h"
#include "ephemeris/kosmil32.h"
#include "framework/fixedproj.h"
#include "sky/colourramps.h"
#include "sky/globe.h"
#include <cstdlib>
#include <new>

namespace {
uint8_t* g_PaletteIndexTable = nullptr;
}

uint8_t* GetPaletteIndexTable()
{
    return g_PaletteIndexTable;
}

T_SkyLayer::T_SkyLayer()
{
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

long T_SkyLayer::FreeChildPictures(int, long)
{
    return 0;  // no child pictures are cached yet
}

int InitSkyGraphics()
{
    if (!g_GlobeRenderer)
        g_GlobeRenderer = new (std::nothrow) T_GlobeRenderer;
    if (!g_PaletteIndexTable) {
        g_PaletteIndexTable = static_cast<uint8_t*>(std::calloc(65536, 1));
        if (g_PaletteIndexTable)
            SetRasterPaletteTable(g_PaletteIndexTable);
    }
    FillUnitVectorTable();
    SetUnitVectorLookup(UnitVectorFromLonLat);
    BuildGreyRamp(g_GreyColorTable);
    return 1;
}

void ReleaseSkyGraphics()
{
    FreeColourRamps();
    if (g_PaletteIndexTable) {
        if (GetRasterPaletteTable() == g_PaletteIndexTable)
            SetRasterPaletteTable(nullptr);
        std::free(g_PaletteIndexTable);
        g_PaletteIndexTable = nullptr;
    }
    delete g_GlobeRenderer;
    g_GlobeRenderer = nullptr;
}

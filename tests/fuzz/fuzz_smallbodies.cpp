// Small-body files from outside: the asteroid elements, names and descriptions and the
// comet elements, name index, designations and descriptions are all taken from the
// input, and the input is also read as the user's asteroid and comet catalogues;
// loading, the validators, the nearest-set choice, description reads and a frame over
// whatever was accepted must stay inside what was read.
#include "framework/displaysettings.h"
#include "framework/fw.h"
#include "sky/asteroids.h"
#include "sky/comets.h"
#include "sky/sky.h"
#include "sky/smallbody_user.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& Folder()
{
    // In the run's temporary folder (a test program's own one, which it removes at its end).
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/nx_fuzz_smallbodies_" + std::to_string(::getpid()) + "/";
    }();
    return folder;
}

const char* Resolve(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    const size_t colon = v.find(':');
    path = Folder() + (colon == std::string::npos ? v : v.substr(colon + 1));
    return path.c_str();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool made = (std::system(("mkdir -p " + Folder()).c_str()), true);
    (void)made;
    FW_SetMediaResolver(&Resolve);
    static const char* const kFiles[] = {"AST_SPH.DAT", "AST_ND.DAT",   "AST_DESC.DAT", "COM_SPH.DAT",
                                         "FCOMNAM.IDX", "COM_DIDX.DAT", "COM_DESC.DAT"};
    constexpr int kCount = 7;
    if (size < kCount)
        return 0;
    // The first seven bytes share the rest of the input out among the files.
    const uint8_t* p = data + kCount;
    size_t left = size - kCount;
    unsigned total = 0;
    for (int k = 0; k < kCount; ++k)
        total += data[k] + 1u;
    for (int k = 0; k < kCount; ++k) {
        const size_t part = k == kCount - 1 ? left : std::min(left, size_t((size - kCount) * (data[k] + 1u) / total));
        WriteFile(Folder() + kFiles[k], p, part);
        p += part;
        left -= part;
    }

    long records = 0;
    std::string why;
    std::vector<uint8_t> bytes;
    if (ReadCatalogueBytes("CATALOGS:AST_SPH.DAT", bytes))
        ValidateSmallBodyFile(bytes.data(), bytes.size(), false, &records, &why);
    if (ReadCatalogueBytes("CATALOGS:COM_SPH.DAT", bytes) &&
        ValidateSmallBodyFile(bytes.data(), bytes.size(), true, &records, &why)) {
        std::vector<uint8_t> index;
        if (ReadCatalogueBytes("INDEX:FCOMNAM.IDX", index))
            ValidateCometNameIndex(index.data(), index.size(), records, &why);
    }

    SkyViewState view{};
    view.m_jd = 2451545;
    view.m_observerState[0] = 1.0;
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(view.m_viewMatrix, m, sizeof m);
    view.m_fieldOfView = 3.0;
    view.m_cosFieldOfView = -1.0;
    view.m_fixedUnit = 32767;
    view.m_projectionScale = 100.0;
    view.m_screenSize[0] = 64;
    view.m_screenSize[1] = 64;
    SkyViewState* saved = g_pSkyViewState;
    g_pSkyViewState = &view;
    RasterInfo raster;
    raster.width = raster.height = 64;

    DisplaySettings s{};
    s.m_asteroidsOn = 1;
    for (int16_t& g : s.m_asteroidGroups)
        g = 1;
    s.m_asteroidDiameterRange[1] = 1e6f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
    s.m_showSelectedAsteroid = 1;
    s.m_selectedAsteroid.SetCatalogueIndex(1);
    s.m_cometsOn = 1;
    s.m_cometKinds[0] = s.m_cometKinds[1] = s.m_cometKinds[2] = 1;
    s.m_cometPerihelionRange[1] = 1e6f;
    s.m_cometPeriodRange[1] = 1e6f;
    s.m_showSelectedComet = 1;
    s.m_selectedComet.SetCatalogueIndex(2);
    SkyItemArray items;
    {
        T_Asteroids asteroids;
        asteroids.LoadCatalogue();
        asteroids.Draw(&raster, *SettingsBlockView<AsteroidsBlock>(&s.m_asteroidsOn), &items);
        AsteroidDescription d;
        for (int32_t id : {-1, 0, 1, 7, 1000, 40000})
            asteroids.GetDescription(id, &d);
        // The description file read as the user's asteroids, one of them selected.
        asteroids.m_userFile = Folder() + "AST_DESC.DAT";
        DisplaySettings user = s;
        user.m_selectedAsteroid.SetInt32(int32_t(USER_OBJECT_FLAG | 1u));
        asteroids.Draw(&raster, *SettingsBlockView<AsteroidsBlock>(&user.m_asteroidsOn), &items);
        for (uint32_t id : {0u, 2u, 0x7FFFFFFFu})
            asteroids.GetDescription(int32_t(USER_OBJECT_FLAG | id), &d);
    }
    {
        // The whole input as a user catalogue of either kind.
        const std::vector<uint8_t> all(data, data + size);
        UserSmallBody u;
        for (uint32_t id : {0u, 1u, USER_OBJECT_FLAG | 1u, 0xFFFFFFFFu}) {
            FindUserSmallBody(all, false, id, u);
            FindUserSmallBody(all, true, id, u);
        }
    }
    {
        T_Comets comets;
        comets.LoadCatalogue();
        for (int16_t set : {int16_t(-3), int16_t(0), int16_t(1), int16_t(5), int16_t(32767)}) {
            int16_t last = 0, chosen = set;
            comets.ChooseElementSet(&chosen, &last);
        }
        comets.Draw(&raster, *SettingsBlockView<CometsBlock>(&s.m_cometsOn), &items);
        CometDescription d;
        for (int32_t id : {-1, 0, 1, 7, 1000, 40000})
            comets.GetDescription(id, &d);
        comets.m_userFile = Folder() + "COM_DESC.DAT";
        DisplaySettings user = s;
        user.m_selectedComet.SetInt32(int32_t(USER_OBJECT_FLAG | 1u));
        comets.Draw(&raster, *SettingsBlockView<CometsBlock>(&user.m_cometsOn), &items);
        for (uint32_t id : {0u, 2u, 0x7FFFFFFFu})
            comets.GetDescription(int32_t(USER_OBJECT_FLAG | id), &d);
    }
    g_pSkyViewState = saved;
    FW_SetMediaResolver(nullptr);
    return 0;
}

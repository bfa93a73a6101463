// A small asteroid catalogue built with the builder's own function from rows of the
// public asteroid list (elements at MJD 59800), written into a temporary folder that
// the media resolver points CATALOGS: at while a scope lives.
#pragma once
#include "ephemeris/kosmil32.h"
#include "framework/fw.h"
#include "framework/skyviewstate.h"
#include "framework/vecmath.h"
#include <cmath>
#include <cstring>
#include "tools/lib/smallbody_build.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace asteroidsfx {

inline const char* kHeader =
    R"({"signature":{"source":"test"},"fields":["full_name","neo","H","G","diameter","extent","albedo",)"
    R"("rot_per","orbit_id","epoch_mjd","e","a","q","i","om","w","ma","per_y","moid","class"],"data":[)";

// Ceres, Vesta, Eros, a Trojan, a body without a mean anomaly (left out) and a far
// unnumbered one, as the list gives them.
inline std::string FixtureRows()
{
    return R"js(["     1 Ceres (A801 AA)", "N", "3.33", "0.12", "939.4", "964.4 x 964.2 x 891.8", "0.090", "9.074170", "48", "59800", ".07863575691875528", "2.766619044655007", "2.549063861972717", "10.58679512153367", "80.2664361119415", "73.53162522557164", "334.3271698971151", "4.60184774356845", "1.58611", "MBA"],
["     4 Vesta (A807 FA)", "N", "3.20", "0.32", "525.4", "572.6 x 557.2 x 446.4", "0.4228", "5.34212766", "36", "59800", ".08840189374260063", "2.361987199696643", "2.153183058247678", "7.140782834645754", "103.800809741353", "151.2577798334132", "61.19229900418838", "3.63014950781103", "1.14098", "MBA"],
["   433 Eros (A898 PA)", "Y", "10.31", "0.46", "16.84", "34.4x11.2x11.2", "0.25", "5.27", "659", "59800", ".2227328427416296", "1.4581505451557", "1.133372529087914", "10.82795835269297", "304.2910556026917", "178.9325148860407", "358.8212586092838", "1.76080697174514", ".150418", "AMO"],
["   588 Achilles (A906 DN)", "N", "8.27", null, "130.099", null, "0.043", "7.306", "JPL 97", "59800", ".1481387792036271", "5.209203735627278", "4.437518653608479", "10.31991251768902", "316.53489937", "133.5886915935286", "337.9168379321623", "11.8895445153748", "3.46559", "TJN"],
["       (2002 PD153)", "N", "8.7", null, null, null, null, null, "JPL 6", "52500", "0.", "46.5815468", "46.581546800", "0.35725", "140.06306", "169.83138", null, "317.928207064897", "45.5646", "TNO"],
["       (2022 OU15)", "N", "10.676", null, null, null, null, null, "JPL 1", "59800", ".5724056774166957", "30.28880759589455", "12.95132216582257", "21.13288719800556", "325.1628348443101", "304.7426072677869", "9.897672786113699", "166.69841363284", "11.9838", "TNO"])js";
}

inline std::string Document(const std::string& rows) { return std::string(kHeader) + rows + "]}"; }

// Indices of the fixture's asteroids in the built files.
enum { kCeres = 0, kVesta = 1, kEros = 2, kAchilles = 3, kFar = 4, kFixtureCount = 5 };

// A view from the Earth's centre at the given time looking along dir.
inline SkyViewState EarthView(int32_t jd, double fraction, const double dir[3], double fov, int w, int h)
{
    SkyViewState v{};
    v.m_jd = jd;
    v.m_dayFraction = fraction;
    double earth[3], ev[3];
    PlanetEphemeris(jd, fraction, 3, 2, earth, ev);
    for (int k = 0; k < 3; ++k) {
        v.m_observerState[k] = earth[k];
        v.m_observerState[3 + k] = ev[k];
    }
    Vector3 z = Vector3Normalize({dir[0], dir[1], dir[2]});
    Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    Vector3 y = Vector3Cross(z, x);
    const Matrix3 m = Matrix3Make(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
    std::memcpy(v.m_viewMatrix, &m, sizeof m);
    std::memcpy(v.m_directionMatrix, &m, sizeof m);
    v.m_fieldOfView = v.m_windowFieldOfView = fov;
    v.m_cosFieldOfView = std::cos(fov);
    v.m_fixedUnit = 32767;
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    v.m_halfDiagonal = v.m_halfScreenDiagonal = std::hypot(w, h) / 2.0;
    v.m_projectionScale = v.m_halfDiagonal / std::tan(fov / 2.0);
    v.m_pickRadius = 8;
    return v;
}

struct ViewScope {
    explicit ViewScope(SkyViewState* v) : saved(g_pSkyViewState) { g_pSkyViewState = v; }
    ~ViewScope() { g_pSkyViewState = saved; }
    SkyViewState* saved;
};

inline std::string& Folder()
{
    static std::string folder;
    return folder;
}

inline const char* Resolve(const char* virtualPath)
{
    static std::string path;
    std::string v = virtualPath;
    const size_t colon = v.find(':');
    path = Folder() + "/" + (colon == std::string::npos ? v : v.substr(colon + 1));
    return path.c_str();
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds the fixture catalogue (or the rows given, their elements moved to the epoch
// given) into a fresh folder and resolves CATALOGS: there.
class CatalogueScope {
public:
    explicit CatalogueScope(const std::string& rows = FixtureRows(), double epoch = 0.0)
    {
        std::string why;
        ok = BuildAsteroidFiles(Document(rows), files, &why, epoch, 2);
        error = why;
        dir = std::filesystem::temp_directory_path() /
              ("nx_asteroids_" + std::to_string(getpid()) + "_" + std::to_string(++Counter()));
        std::filesystem::create_directories(dir);
        Folder() = dir.string();
        WriteFile(Folder() + "/AST_SPH.DAT", files.elements);
        WriteFile(Folder() + "/AST_ND.DAT", files.names);
        WriteFile(Folder() + "/AST_DESC.DAT", files.descriptions);
        FW_SetMediaResolver(&Resolve);
    }
    ~CatalogueScope()
    {
        FW_SetMediaResolver(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static int& Counter()
    {
        static int n = 0;
        return n;
    }
    AsteroidFiles files;
    bool ok = false;
    std::string error;
    std::filesystem::path dir;
};

}  // namespace asteroidsfx

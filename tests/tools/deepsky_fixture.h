// A small deep-sky catalogue for the tests: well-known objects with their published
// values, the Magellanic Clouds and enough named galaxies to give 127 name slots a
// meaning, built with the builder's own functions.
#pragma once
#include "framework/raster.h"
#include "sky/deepsky_catalogue.h"
#include "tools/lib/deepsky_build.h"
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

namespace deepskyfx {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

inline NebulaSource Neb(uint32_t type, double raDeg, double decDeg, double v, const char* morph = "")
{
    NebulaSource s;
    s.type = type;
    s.ra = raDeg * kDeg;
    s.dec = decDeg * kDeg;
    s.vmag = v;
    s.morph = morph;
    return s;
}

inline std::vector<NebulaSource> Fixture()
{
    std::vector<NebulaSource> v;
    NebulaSource m31 = Neb(0, 10.6847, 41.2690, 3.44, "SA(s)b");
    m31.ngc = 224, m31.messier = 31, m31.major = 3.17, m31.minor = 1.0, m31.positionAngle = 35;
    v.push_back(m31);
    NebulaSource m42 = Neb(17, 83.8221, -5.3911, 4.0, "EN+RN; 3, 2, 3");
    m42.ngc = 1976, m42.messier = 42, m42.lbn = 974, m42.major = 1.5, m42.minor = 1.0;
    v.push_back(m42);
    NebulaSource m57 = Neb(11, 283.3963, 33.0292, 8.8);
    m57.ngc = 6720, m57.messier = 57, m57.pk = "063+13.1", m57.major = 0.0383, m57.redshift = -6.4e-5;
    v.push_back(m57);
    NebulaSource h = Neb(6, 34.7417, 57.1339, 5.3, "I3r");
    h.ngc = 869, h.major = 0.5, h.distance = 2.079;
    h.redshift = 0.0231;  // a galaxy's red shift on a cluster's line: no radial velocity
    v.push_back(h);
    NebulaSource ldn = Neb(12, 85.2458, -1.9, 99);
    ldn.ldn = 1630, ldn.major = 2.0, ldn.minor = 1.5;
    v.push_back(ldn);
    NebulaSource pk = Neb(11, 120.0, -40.0, 12.5);
    pk.pk = "255-03.1";
    v.push_back(pk);
    NebulaSource q = Neb(4, 187.2779, 2.0524, 12.9);
    q.pgc = 41121;  // beyond a 16-bit number: not a designation
    q.ugc = 7585;
    v.push_back(q);
    NebulaSource lmc = Neb(0, 80.89, -69.76, 0.4, "SB(s)m");
    lmc.pgc = 17223, lmc.major = 10.75, lmc.minor = 9.17;
    v.push_back(lmc);
    NebulaSource smc = Neb(0, 13.19, -72.83, 2.2, "SB(s)m pec");
    smc.ngc = 292, smc.major = 5.33, smc.minor = 3.08;
    v.push_back(smc);
    // Enough named galaxies to reach name number 52.
    for (int i = 0; i < 60; ++i) {
        NebulaSource g = Neb(0, 150.0 + i, 10.0, 10.0 + i * 0.01, "E3");
        g.ngc = uint32_t(3000 + i);
        v.push_back(g);
    }
    // A star without a catalogue place is left out.
    v.push_back(Neb(28, 1.0, 1.0, 5.0));
    return v;
}

inline std::map<std::string, std::vector<std::string>> FixtureNames()
{
    std::map<std::string, std::vector<std::string>> n = {
        {"NGC 224", {"A name far too long to fit any name field", "Andromeda Galaxy"}},
        {"NGC 1976", {"Orion Nebula"}},
        {"PGC 17223", {"Large Magellanic Cloud"}},
        {"NGC 292", {"Small Magellanic Cloud"}},
    };
    for (int i = 0; i < 60; ++i)
        n["NGC " + std::to_string(3000 + i)] = {"Galaxy " + std::to_string(i)};
    return n;
}

inline const char* kFixtureActive =
    "RS\t0\t405\tCygnus A\t19 59 28.36\t+40 44 02.1\t15.1\t-\t0.0561\n"
    "XRS\t0\tSco X-1\t-\t16 19 55.07\t-15 38 24.8\t12.2\t2.8\t-\t2\t0.787 d\tK4 IV\n"
    "XRS\t0\t\t-\t16 57 49.81\t+35 20 32.5\t13.8\t6.6\t-\n";

// A fresh folder for one test.
inline std::string TempFolder(const char* what)
{
    const std::string f = (std::filesystem::temp_directory_path() /
                           ("nx_deepsky_" + std::to_string(::getpid()) + "_" + what))
                              .string();
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    return f;
}

// Builds the fixture into the folder; false (why) when the builder refuses it.
inline bool BuildFixture(const std::string& folder, DeepSkyBuild& build, std::string* why)
{
    std::vector<ActiveSource> active;
    return ReadActiveSources(kFixtureActive, active, why) && BuildDeepSky(Fixture(), FixtureNames(), active, build, why) &&
           WriteDeepSkyFiles(build, folder, why);
}

// Pixels drawn (not 0) in the square of half side r around (x, y).
inline int LitAround(const RasterBuffer& b, int x, int y, int r)
{
    int lit = 0;
    for (int j = y - r; j <= y + r; ++j)
        for (int i = x - r; i <= x + r; ++i)
            lit += b.Pixel(i, j) != 0;
    return lit;
}

}  // namespace deepskyfx

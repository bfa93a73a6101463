// A small star catalogue built with the builder's own functions into a temporary
// folder, shared by the star tests.
#pragma once
#include "framework/displaysettings.h"
#include "framework/skyviewstate.h"
#include "sky/stars.h"
#include "tests/support/test_folder.h"
#include "tools/lib/stars_build.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace starsfx {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

inline StarSource Star(int hip, int hd, int hr, double v, double raDeg, double decDeg, double pmRa, double pmDec,
                       double plx, const char* spectrum, const char* name = "")
{
    StarSource s;
    s.hip = hip;
    s.hd = hd;
    s.hr = int16_t(hr);
    s.vmag = v;
    s.ra = raDeg * kDeg;
    s.dec = decDeg * kDeg;
    s.pmRaCosDec = pmRa;
    s.pmDec = pmDec;
    s.parallax = plx;
    s.spectrum = spectrum;
    s.name = name;
    return s;
}

// Hipparcos values (J2000 positions, proper motions in mas per year, parallax in mas).
inline std::vector<StarSource> FixtureStars()
{
    std::vector<StarSource> v;
    StarSource sirius = Star(32349, 48915, 2491, -1.46, 101.28715533, -16.71611586, -546.01, -1223.07, 379.21, "A1V",
                             "Sirius");
    MakeBayerBytes(0, 0, 9, ConstellationNumber("CMa"), sirius.bayer);
    v.push_back(sirius);
    StarSource polaris = Star(11767, 8890, 424, 1.97, 37.95456067, 89.26410897, 44.48, -11.85, 7.56, "F7:Ib-IIv SB",
                              "Polaris");
    MakeBayerBytes(0, 0, 1, ConstellationNumber("UMi"), polaris.bayer);
    v.push_back(polaris);
    // Betelgeuse: named, Bayer, variable.
    StarSource betelgeuse = Star(27989, 39801, 2061, 0.45, 88.79293899, 7.40706400, 27.54, 11.30, 7.63,
                                 "M1-M2Ia-Iab", "Betelgeuse");
    MakeBayerBytes(0, 0, 58, ConstellationNumber("Ori"), betelgeuse.bayer);
    betelgeuse.kind = 2;
    v.push_back(betelgeuse);
    // A faint BSC star (V 7.5) must stay in the bright file.
    v.push_back(Star(100001, 200001, 9000, 7.5, 90.0, 10.0, 0, 0, 0, "K0III"));
    // Barnard's star: Hipparcos only, fainter than 7.
    v.push_back(Star(87937, -1, -1, 9.54, 269.45207511, 4.69339088, -797.84, 10326.93, 549.01, "M4V"));
    // A fainter Hipparcos star with an HD number.
    v.push_back(Star(100002, 200002, -1, 8.4, 101.5, -16.5, 1, 1, 1, "G2V"));
    // HD stars not in Hipparcos, and a star of neither.
    v.push_back(Star(-1, 200003, -1, 8.2, 101.6, -16.9, 0, 0, 0, "F5"));
    v.push_back(Star(-1, -1, -1, 9.9, 101.4, -16.8, 0, 0, 0, ""));
    return v;
}

// Writes the catalogue of the stars into folder; the stars in number order.
inline std::vector<const StarSource*> WriteCatalogue(const std::vector<StarSource>& stars, const std::string& folder,
                                                     const std::vector<MultipleStar>& multiples = {})
{
    std::filesystem::create_directories(folder);
    BuiltStarFiles built;
    std::string why;
    if (!BuildStarFiles(PartitionStars(stars), built, &why))
        std::fprintf(stderr, "fixture: %s\n", why.c_str());
    for (const BuiltStarFiles::File& f : built.files)
        WriteBytes(folder + "/" + f.name, f.bytes);
    WriteBytes(folder + "/NAMES.BIN", BuildNamesFile(built.names));
    const StarDescFiles d = BuildStarDescriptions(built.ordered, multiples);
    WriteBytes(folder + "/st_desc.bas", d.base);
    WriteBytes(folder + "/st_desc.add", d.add);
    WriteBytes(folder + "/st_desc.dms", d.dms);
    return built.ordered;
}

inline std::string TempFolder(const char* name)
{
    const std::string f = MakeTestFolder(std::string("nx_stars_") + name + "_");
    if (f.empty())
        std::abort();
    return f;
}

// Display settings of the stars with every star shown up to a faint limit.
inline DisplaySettings Settings(uint8_t catalogue, uint8_t faintLimit, int16_t drawMode = 1)
{
    DisplaySettings d;
    std::memset(&d, 0, sizeof d);
    d.m_starsOn = 1;
    d.m_starCatalogue = catalogue;
    d.m_starDrawMode = drawMode;
    d.m_starBrightLimit = 0;
    d.m_starFaintLimit = faintLimit;
    d.m_starLabelLimit = 0;
    d.m_starSpectralRange[0] = 0;
    d.m_starSpectralRange[1] = 127;
    d.m_starLuminosityRange[0] = 0;
    d.m_starLuminosityRange[1] = 7;
    d.m_starUndefinedFlags = 3;
    return d;
}

// A view of the given width and height looking at (ra, dec) with a horizontal field.
inline SkyViewState ViewTowards(double ra, double dec, double fieldDeg, int w, int h)
{
    SkyViewState v{};
    const Vector3 z = VectorFromAngles(ra, dec);
    Vector3 x = Vector3Normalize(Vector3Cross({0, 0, 1}, z));
    Vector3 y = Vector3Cross(z, x);
    const double m[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
    std::memcpy(v.m_viewMatrix, m, sizeof m);
    std::memcpy(v.m_directionMatrix, m, sizeof m);
    v.m_jd = 2451545;
    v.m_fieldOfView = v.m_windowFieldOfView = fieldDeg * kDeg;
    v.m_cosFieldOfView = std::cos(fieldDeg * kDeg);
    v.m_fixedUnit = 32767;
    v.m_projectionScale = (w / 2.0) / std::tan(fieldDeg * kDeg / 4.0);
    v.m_screenSize[0] = w;
    v.m_screenSize[1] = h;
    return v;
}

}  // namespace starsfx

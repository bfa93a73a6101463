// Loading, callbacks and shutdown of the ephemeris library.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, int>> g_errors;
std::string g_opened;

void RecordError(int code, int detail) { g_errors.emplace_back(code, detail); }
int OpenNothing(const char* name, int)
{
    g_opened = name;
    return -1;
}
int OpenSeven(const char* name, int)
{
    g_opened = name;
    return 7;
}

}  // namespace

TEST(Library, ReportsErrorsThroughTheHandlerOncePerKind)
{
    g_errors.clear();
    SetErrorHandlerProc(RecordError);
    double p[3], v[3];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(PlanetEphemeris(2451545, nan, 3, 2, p, v), 0);
    EXPECT_EQ(PlanetEphemeris(2451545, nan, 3, 2, p, v), 0);
    EXPECT_EQ(PlanetEphemeris(2451545, 0.0, 99, 2, p, v), 0);
    ASSERT_EQ(g_errors.size(), 1u);  // one kind of error, reported once
    EXPECT_EQ(g_errors[0].first, K32_ERR_BAD_ARGUMENT);
    PlanetShuts();
    EXPECT_EQ(PlanetEphemeris(2451545, 0.0, 99, 2, p, v), 0);
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[1].second, 99);
    // Good calls report nothing.
    EXPECT_EQ(PlanetEphemeris(2451545, 0.0, 3, 2, p, v), 1);
    EXPECT_EQ(g_errors.size(), 2u);
    SetErrorHandlerProc(nullptr);
    EXPECT_EQ(PlanetEphemeris(2451545, 0.0, 99, 2, p, v), 0);  // no handler: no crash
}

TEST(Library, OpensFilesOnlyThroughTheCallback)
{
    g_errors.clear();
    SetErrorHandlerProc(RecordError);
    SetCheckOnHDProc(nullptr);
    EXPECT_EQ(K32OpenDataFile("PLANDATA:TEST.DAT", 0), -1);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].first, K32_ERR_NO_FILE);
    SetCheckOnHDProc(OpenNothing);
    EXPECT_EQ(K32OpenDataFile("PLANDATA:TEST.DAT", 0), -1);
    EXPECT_EQ(g_opened, "PLANDATA:TEST.DAT");
    SetCheckOnHDProc(OpenSeven);
    EXPECT_EQ(K32OpenDataFile("PLANDATA:OTHER.DAT", 0), 7);
    EXPECT_EQ(g_opened, "PLANDATA:OTHER.DAT");
    SetCheckOnHDProc(nullptr);
    SetErrorHandlerProc(nullptr);
}

// The start-up sequence of the program, twice, with shutdowns in between
// and before anything was loaded.
TEST(Library, LoadShutLoad)
{
    PlanetShuts();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(load_polynomials_header(0), 1);
        EXPECT_EQ(load_polynomials_header(1), 1);
        EXPECT_EQ(load_polynomials_header(2), 0);
        EXPECT_EQ(load_coefficients(), 1);
        EXPECT_EQ(load_ET_UT(), 1);
        EXPECT_EQ(load_planet_globals(), 1);
        EXPECT_EQ(load_GalSatcoefficients(), 1);
        EXPECT_EQ(AllocGalSatCoefficients(), 1);
        EXPECT_EQ(load_MarSatcoefficients(), 1);
        EXPECT_EQ(AllocMarSatCoefficients(), 1);
        double p[3], v[3];
        EXPECT_EQ(PlanetEphemeris(2451545, 0.0, 10, 2, p, v), 1);
        PlanetShuts();
        PlanetShuts();
    }
}

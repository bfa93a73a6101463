// The moons over the whole supported range: finite, bounded, continuous where
// a series theory hands over to its Keplerian continuation; velocities that
// agree with the positions; bad input refused.
#include "ephemeris/moons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kFirstDay = 0.0;          // 4713 BC Jan 1
constexpr double kLastDay = 5373484.5;     // AD 9999 Dec 31
constexpr double kTheoryFrom = 2086302.5;  // AD 1000: the series theories end here ...
constexpr double kTheoryTo = 2816787.5;    // ... and at AD 3000

double Norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

bool At(int code, double jd, double p[3], double v[3])
{
    const double day = std::floor(jd);
    return MoonPlanetocentric(code, static_cast<int32_t>(day), jd - day, p, v) == 1;
}

TEST(MoonsRange, FiniteAndBoundedFrom4713BCToAD9999)
{
    for (int code = 12; code <= 46; ++code) {
        SCOPED_TRACE(code);
        double p0[3], v0[3];
        ASSERT_TRUE(At(code, 2451545.0, p0, v0));
        const double r0 = Norm(p0);
        ASSERT_GT(r0, 0);
        for (int i = 0; i <= 2000; ++i) {
            const double jd = kFirstDay + (kLastDay - kFirstDay) * i / 2000.0 + 0.123;
            double p[3], v[3];
            ASSERT_TRUE(At(code, jd, p, v)) << "JD " << jd;
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(p[k]) && std::isfinite(v[k])) << "JD " << jd;
            // on an orbit of about the same size (Nereid's eccentricity allows a factor 7)
            EXPECT_GT(Norm(p), r0 / 10) << "JD " << jd;
            EXPECT_LT(Norm(p), r0 * 10) << "JD " << jd;
        }
    }
}

TEST(MoonsRange, ContinuousWhereTheSeriesTheoriesEnd)
{
    const int series[] = {14, 15, 16, 17, 30, 31, 32, 33, 34, 35, 36, 37, 39, 40, 41, 42, 43};
    const double d = 1e-4;   // days either side of the edge
    for (double edge : {kTheoryFrom, kTheoryTo}) {
        for (int code : series) {
            SCOPED_TRACE(testing::Message() << "code " << code << " edge " << edge);
            double pa[3], va[3], pb[3], vb[3];
            ASSERT_TRUE(At(code, edge - d, pa, va));
            ASSERT_TRUE(At(code, edge + d, pb, vb));
            const double dp[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
            const double dv[3] = {vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]};
            // the step equals the motion over 2d (no jump), to 1% of it
            const double moved[3] = {va[0] * 2 * d, va[1] * 2 * d, va[2] * 2 * d};
            const double miss[3] = {dp[0] - moved[0], dp[1] - moved[1], dp[2] - moved[2]};
            EXPECT_LT(Norm(miss), 0.01 * Norm(moved));
            // the velocity turns by no more than the orbit bends in 2d (generous: x10)
            const double bend = Norm(va) * 2 * d * Norm(va) / Norm(pa);
            EXPECT_LT(Norm(dv), 10 * bend + 1e-6 * Norm(va));
        }
    }
}

TEST(MoonsRange, VelocityIsTheRateOfThePosition)
{
    for (double jd : {2433282.5, 2451545.25, 2469807.5, 1500000.5, 3500000.5}) {
        for (int code = 12; code <= 46; ++code) {
            SCOPED_TRACE(testing::Message() << "code " << code << " JD " << jd);
            double p[3], v[3], pa[3], va[3], pb[3], vb[3];
            ASSERT_TRUE(At(code, jd, p, v));
            const double h = 1e-3;
            ASSERT_TRUE(At(code, jd - h, pa, va));
            ASSERT_TRUE(At(code, jd + h, pb, vb));
            const double rate[3] = {(pb[0] - pa[0]) / (2 * h), (pb[1] - pa[1]) / (2 * h), (pb[2] - pa[2]) / (2 * h)};
            const double diff[3] = {rate[0] - v[0], rate[1] - v[1], rate[2] - v[2]};
            EXPECT_LT(Norm(diff), 2e-3 * Norm(v));
        }
    }
}

TEST(MoonsRange, BadInputIsRefused)
{
    double p[3] = {1, 1, 1}, v[3] = {1, 1, 1};
    for (int code : {-1, 0, 1, 10, 11, 47, 1000}) {
        EXPECT_EQ(MoonPlanetocentric(code, 2451545, 0.0, p, v), 0) << code;
        EXPECT_EQ(p[0], 0.0);
        EXPECT_EQ(v[2], 0.0);
        EXPECT_EQ(MoonParentCode(code), 0) << code;
    }
    EXPECT_EQ(MoonPlanetocentric(14, 2451545, std::numeric_limits<double>::quiet_NaN(), p, v), 0);
    EXPECT_EQ(MoonPlanetocentric(14, 2451545, std::numeric_limits<double>::infinity(), p, v), 0);
    // far outside the supported range the answer is still finite
    EXPECT_EQ(MoonPlanetocentric(35, INT32_MAX, 0.0, p, v), 1);
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(v[0]));
    // parents, as the heliocentric positions need them
    const int parent[][2] = {{12, 4}, {13, 4}, {14, 5}, {29, 5}, {30, 6}, {38, 6}, {39, 7}, {43, 7}, {44, 8}, {45, 8}, {46, 9}};
    for (const auto& pc : parent) EXPECT_EQ(MoonParentCode(pc[0]), pc[1]) << pc[0];
}

}  // namespace

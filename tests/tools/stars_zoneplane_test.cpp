// The planes of the zone files: found back from stars of known direction, with a star
// whose place disagrees left out, and refused when the stars cannot fix a plane.
#include "tools/lib/stars_build.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

constexpr double kArcsec = 3.14159265358979323846 / 180.0 / 3600.0;

double Between(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double s = std::sqrt(std::pow(a[1] * b[2] - a[2] * b[1], 2) + std::pow(a[2] * b[0] - a[0] * b[2], 2) +
                               std::pow(a[0] * b[1] - a[1] * b[0], 2));
    return std::atan2(s, c) / kArcsec;
}

TEST(ZonePlanes, FoundBackFromKnownStars)
{
    // A zone of about 10 degrees around (0.6, 0.3, 0.74), plane units of 2e9 a radian.
    ZonePlane truth;
    const double c[3] = {0.6, 0.3, std::sqrt(1 - 0.36 - 0.09)};
    std::array<double, 3> a0 = {-c[1], c[0], 0};  // east, then north
    const double n0 = std::hypot(a0[0], a0[1]);
    for (double& v : a0)
        v /= n0;
    const std::array<double, 3> a1 = {c[1] * a0[2] - c[2] * a0[1], c[2] * a0[0] - c[0] * a0[2], c[0] * a0[1] - c[1] * a0[0]};
    for (int k = 0; k < 3; ++k) {
        truth.centre[k] = c[k];
        truth.axis0[k] = a0[k] * 5e-10;
        truth.axis1[k] = a1[k] * 5e-10;
    }
    std::vector<double> x0, x1;
    std::vector<std::array<double, 3>> dirs;
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (double(seed >> 8) / double(1u << 24)) * 2.0 - 1.0;
    };
    for (int i = 0; i < 60; ++i) {
        x0.push_back(next() * 1.7e8);
        x1.push_back(next() * 1.7e8);
        dirs.push_back(ZonePlaneDirection(truth, x0.back(), x1.back()));
    }
    // One star listed a degree away from its plane place is left out of the fit.
    dirs[7] = ZonePlaneDirection(truth, x0[7] + 3.5e7, x1[7]);
    ZonePlane plane;
    double rms = -1;
    ASSERT_TRUE(FitZonePlane(x0, x1, dirs, plane, &rms));
    EXPECT_LT(rms, 0.01);
    for (double p : {-1.5e8, 0.0, 0.9e8})
        EXPECT_LT(Between(ZonePlaneDirection(plane, p, -p / 2), ZonePlaneDirection(truth, p, -p / 2)), 0.01) << p;

    // Fewer than three stars, or all on one line, fix no plane.
    EXPECT_FALSE(FitZonePlane({1, 2}, {1, 2}, {dirs[0], dirs[1]}, plane, nullptr));
    std::vector<double> line = {1e7, 2e7, 3e7, 4e7};
    std::vector<std::array<double, 3>> onLine;
    for (double v : line)
        onLine.push_back(ZonePlaneDirection(truth, v, v));
    EXPECT_FALSE(FitZonePlane(line, line, onLine, plane, nullptr));
}

}  // namespace

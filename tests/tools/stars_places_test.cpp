// Finding a star again by place: every star within the radius is found, whatever the
// cell borders, the poles or the wrap of right ascension, and no star beyond it.
#include "tools/lib/stars_build.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / 180.0 / 3600.0;

double ArcsecBetween(double ra1, double dec1, double ra2, double dec2)
{
    const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(ra1 - ra2);
    return std::acos(std::min(1.0, c)) / kArcsec;
}

TEST(StarPlaces, AgreesWithComparingEveryStar)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    struct P {
        double ra, dec;
    };
    std::vector<P> stars;
    StarPlaces places(10.0);
    // Dense clusters at a pole, across right ascension 0 and at random places.
    for (int i = 0; i < 3000; ++i) {
        P p;
        if (i % 3 == 0)
            p = {u(rng) * 2 * kPi, kPi / 2 - u(rng) * 60 * kArcsec};
        else if (i % 3 == 1)
            p = {std::fmod(2 * kPi + (u(rng) - 0.5) * 120 * kArcsec, 2 * kPi), (u(rng) - 0.5) * 120 * kArcsec};
        else
            p = {u(rng) * 2 * kPi, std::asin(2 * u(rng) - 1)};
        stars.push_back(p);
        places.Add(p.ra, p.dec, 0.0);
    }
    EXPECT_EQ(places.Size(), stars.size());
    int near = 0;
    for (int i = 0; i < 3000; ++i) {
        const P& s = stars[size_t(i)];
        // A probe up to 20" from a star, in any direction.
        const double r = u(rng) * 20 * kArcsec, a = u(rng) * 2 * kPi;
        const double dec = std::clamp(s.dec + r * std::cos(a), -kPi / 2, kPi / 2);
        const double ra = s.ra + r * std::sin(a) / std::max(std::cos(s.dec), 1e-3);
        bool expected = false;
        for (const P& o : stars)
            expected |= ArcsecBetween(ra, dec, o.ra, o.dec) <= 10.0;
        near += expected;
        ASSERT_EQ(places.Near(ra, dec), expected) << "probe " << i;
    }
    // Both answers occur often enough to mean something.
    EXPECT_GT(near, 500);
    EXPECT_LT(near, 2500);
}

TEST(StarPlaces, SameStarNeedsTheMagnitudeToo)
{
    // Only a star within 2" whose V is within 0.5 is the same star; a fainter star as
    // near is a companion.
    StarPlaces places(2.0);
    places.Add(1.0, 0.5, 8.0);
    struct Case {
        double offArcsec, vmag;
        bool same;
    } cases[] = {{0.0, 8.0, true}, {1.9, 8.4, true}, {1.9, 7.6, true}, {1.0, 8.6, false},
                 {1.0, 9.5, false}, {2.1, 8.0, false}, {0.5, 6.0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(places.Near(1.0, 0.5 + c.offArcsec * kArcsec, c.vmag, 0.5), c.same)
            << c.offArcsec << "\" V " << c.vmag;
    // Without a magnitude limit every star within the radius counts.
    EXPECT_TRUE(places.Near(1.0, 0.5 + 1.0 * kArcsec, 12.0));
}

}  // namespace

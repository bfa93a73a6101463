// The layout of the RINGS & MOONS pictures (Media:ObjInfo:Planets:Plnt_3_n.pic): the
// planet's limb at the left edge, its rings and main moons at their distances in planet
// radii on a logarithmic scale, each moon with a leader line down to its name, and a
// scale of 1, 10 and 100 planet radii along the bottom. The picture tool draws the
// picture from it and the page writes the names and the scale's figures where it says.
#pragma once
#include <cmath>

namespace rings_moons {

inline constexpr int kWidth = 740, kHeight = 330;
// The planet's limb ends at x kLimb, the scale's 1 planet radius.
inline constexpr int kLimb = 20;
// The right end of the scale's axis.
inline constexpr int kAxisEnd = 720;
// The moons' discs are centred on y kMoonY; their leader lines run from kLeaderTop to
// kLeaderBottom; names go below them, above kNamesBottom.
inline constexpr int kMoonY = 165, kLeaderTop = 180, kLeaderBottom = 200, kNamesBottom = 288;
// The scale: ticks from kTickTop to kTickBottom about the axis at kAxisY; figures below.
inline constexpr int kTickTop = 290, kAxisY = 300, kTickBottom = 310;
inline constexpr double kTicks[] = {1.0, 10.0, 100.0};

// The x of a distance in planet radii.
inline double X(double radii) { return kLimb + 700 / std::log(300.0) * std::log(radii); }

struct Moon {
    double radii;  // mean distance from the planet's centre, planet radii
    int body;      // the moon's BodyIndex, for its name
};
struct Family {
    const Moon* moons;
    int count;
};

inline constexpr Moon kEarth[] = {{60.3, 9}};
inline constexpr Moon kMars[] = {{2.76, 11}, {6.92, 12}};
inline constexpr Moon kJupiter[] = {{5.9, 13}, {9.4, 14}, {15.0, 15}, {26.3, 16}};
inline constexpr Moon kSaturn[] = {{3.1, 29}, {3.95, 30}, {4.9, 31}, {6.3, 32}, {8.7, 33}, {20.3, 34}, {59.1, 36}};
inline constexpr Moon kUranus[] = {{5.1, 42}, {7.5, 38}, {10.4, 39}, {17.1, 40}, {22.8, 41}};
inline constexpr Moon kNeptune[] = {{14.3, 43}, {222.0, 44}};
inline constexpr Moon kPluto[] = {{16.5, 45}};

// The moons the picture of planet `body` (BodyIndex 2..8) shows, nearest first; none for
// another body.
inline Family MoonsOf(int body)
{
    switch (body) {
    case 2: return {kEarth, 1};
    case 3: return {kMars, 2};
    case 4: return {kJupiter, 4};
    case 5: return {kSaturn, 7};
    case 6: return {kUranus, 5};
    case 7: return {kNeptune, 2};
    case 8: return {kPluto, 1};
    default: return {nullptr, 0};
    }
}

}  // namespace rings_moons

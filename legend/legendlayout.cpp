#include "legend/legendlayout.h"

namespace {

constexpr LegendRect kLayout[kLegendLayoutRows][2] = {
    {{4, 4, 3980, 998}, {4, 4, 1197, 2828}},         // legend panel
    {{4, 1034, 3980, 4400}, {1232, 4, 4400, 3980}},  // chart frame
    {{31, 31, 470, 360}, {31, 31, 470, 360}},        // icon block
    {{500, 32, 658, 360}, {31, 414, 571, 360}},      // time
    {{1158, 32, 658, 360}, {602, 414, 571, 360}},    // location
    {{1816, 32, 658, 360}, {31, 777, 571, 360}},     // view
    {{2474, 32, 658, 360}, {602, 777, 571, 360}},    // guides
    {{31, 414, 1490, 280}, {31, 1160, 1142, 280}},   // stellar magnitudes
    {{31, 694, 745, 280}, {31, 1440, 571, 280}},     // double or multiple
    {{776, 694, 745, 280}, {602, 1440, 571, 280}},   // variable
    {{1545, 414, 794, 280}, {31, 1746, 571, 280}},   // star clusters
    {{2339, 414, 794, 280}, {602, 1746, 571, 280}},  // nebulae
    {{1545, 694, 794, 280}, {31, 2026, 571, 280}},   // galaxies
    {{2339, 694, 794, 280}, {602, 2026, 571, 280}},  // active sources
    {{3156, 31, 800, 943}, {31, 2329, 1142, 475}},   // solar system objects
};

constexpr LegendRect kNone{0, 0, 0, 0};

}  // namespace

const LegendRect& LegendLayoutRow(int row, int orientation)
{
    if (row < 0 || row >= kLegendLayoutRows)
        return kNone;
    return kLayout[row][orientation == 2 ? 1 : 0];
}

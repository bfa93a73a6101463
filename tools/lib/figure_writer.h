// Writer of figure streams (the format framework/skyfigure.h reads): the builders'
// side of the constellation picture outlines and the Milky Way's regions.
#pragma once
#include "framework/skyfigure.h"
#include <cstdint>
#include <vector>

struct FigurePatchSource {
    bool curve = false;
    double point[4][2] = {};  // longitude, latitude in degrees; a straight segment uses [0] and [3]
};

// A group (children, kind) or a shape (the other fields).
struct FigureItemSource {
    bool group = false;
    int16_t kind = 0;
    std::vector<FigureItemSource> children;
    int16_t flags = kShapeFilled;
    int16_t mode = 0;
    bool rgb = false;
    double grey = 0.5;
    uint16_t colour[3] = {0, 0, 0};
    double reference[2] = {0, 0};
    std::vector<FigurePatchSource> patches;
};

struct ConstellationFigureSource {
    int id = 0;
    double corners[4][2] = {};  // right ascension, declination in degrees
    std::vector<FigureItemSource> children;
};

struct GalaxyFigureSource {
    int16_t id = 0;
    double centre[2] = {};
    double corners[4][2] = {};
    FigureItemSource child;
};

void AppendFigureItem(std::vector<uint8_t>& out, const FigureItemSource& item);
std::vector<uint8_t> WriteConstellationFigureFile(const std::vector<ConstellationFigureSource>& figures);
std::vector<uint8_t> WriteGalaxyFigureFile(const std::vector<GalaxyFigureSource>& figures);

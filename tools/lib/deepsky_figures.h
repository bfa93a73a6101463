// The outline figures of GALAXY.DAT (figure stream "_GLX"): the Magellanic Clouds from
// their published outlines and the large bright nebulae from the public nebula outline
// list, each a filled shape of straight segments around the object. The builder marks
// the bright nebulae that get a figure (record flag kDsHasOutline).
#pragma once
#include "tools/lib/deepsky_build.h"
#include "tools/lib/figure_writer.h"
#include <array>
#include <string>
#include <vector>

struct SkyOutline {
    std::string designation;                    // "M 42", "LBN 933"; empty for a cloud
    std::vector<std::array<double, 2>> points;  // right ascension, declination, degrees
};

// The nebula outline list: lines "<RA hours> <Dec degrees> start|vertex|end [designation]",
// each outline from its "start" line (which carries the designation) to its "end"
// line; blank lines and lines starting with '#' are passed over. False (why) on a line
// that does not read or an outline of fewer than 3 points.
bool ReadNebulaOutlines(const std::string& text, std::vector<SkyOutline>& out, std::string* why);
// A cloud outline: lines "M <RA hours> <Dec degrees>" (the first point) and
// "D <RA hours> <Dec degrees>" (the next ones). False (why) on a bad line or fewer
// than 3 points.
bool ReadCloudOutline(const std::string& text, SkyOutline& out, std::string* why);

// One figure of the given outlines (one filled shape each, added together), its centre
// the mean of the points and its corners their bounding box.
GalaxyFigureSource OutlineFigure(uint16_t id, const std::vector<const SkyOutline*>& parts);

// The figures of the build: the two clouds as kDeepSkyLmcFigure and kDeepSkySmcFigure,
// then every bright nebula one of whose designations an outline carries (outlines of
// other objects are left out). Sets kDsHasOutline on those nebulae. False (why) when two
// figures would share an id. `left` receives the designations of the outlines left out.
bool BuildDeepSkyFigures(DeepSkyBuild& b, const std::vector<SkyOutline>& nebulae, const SkyOutline& lmc,
                         const SkyOutline& smc, std::vector<GalaxyFigureSource>& figures, std::string* why,
                         std::vector<std::string>* left = nullptr);

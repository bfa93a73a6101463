// The landmark file of the deep-sky space views, CATALOGS:DS_Sky.txt (format in
// objinfo/deepsky/landmarks.h): the nebula catalogue's objects with a distance, the
// best known first, and an authored list of clouds and associations.
#pragma once
#include "tools/lib/deepsky_build.h"
#include <map>
#include <string>
#include <vector>

struct DeepSkyLandmarkSource {
    std::string name;
    double ra = 0, dec = 0;   // degrees, J2000
    double parsecs = 0;
    int rank = 0;             // smaller: better known
};

// Reads the authored list (name, "h m", "d m", parsecs; tab-separated, '#' comments).
bool ReadAuthoredLandmarks(const std::string& text, std::vector<DeepSkyLandmarkSource>& out, std::string* why);
// The catalogue's objects with a distance, named by their proper name or designation.
std::vector<DeepSkyLandmarkSource> CatalogueLandmarks(const std::vector<NebulaSource>& sources,
                                               const std::map<std::string, std::vector<std::string>>& names);
// The file: range 0 the landmarks within nearLimit parsecs, range 1 those beyond it
// and within farLimit, each ordered by rank then distance and cut to its count.
std::string WriteLandmarkFile(std::vector<DeepSkyLandmarkSource> all, double nearLimit, double farLimit, size_t nearCount,
                              size_t farCount);

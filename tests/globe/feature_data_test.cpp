// The surface-feature files of the data tree as the build made them, read back through
// the program's reader: counts within the reader's limits, unit vectors, the classes
// each body is meant to carry and a few well-known names.
#include "globe/globe_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

TEST(FeatureData, BuiltFilesReadBackWithTheirClassesAndNames)
{
    const fs::path folder = fs::path(NX_BUILD_DIR) / "MEDIA" / "TEXTURE";
    if (!fs::exists(folder / "Moon_g1"))
        GTEST_SKIP() << "the data tree's surface features have not been built";
    struct Case {
        const char* file;
        std::set<int> classes;
        const char* name;
        size_t least;
    };
    for (const Case& c : {Case{"Moon_g1", {2, 3}, "Copernicus", 1500}, Case{"Mars_g1", {2, 3}, "Olympus Mons", 1500},
                          Case{"Venus_g1", {2, 3}, "Maxwell Montes", 1500}, Case{"Earth_g1", {0, 1}, "London", 1000}}) {
        SCOPED_TRACE(c.file);
        std::ifstream in(folder / c.file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FeatureFile f;
        ASSERT_EQ(0, ParseFeatureFile(bytes, f));
        EXPECT_GE(f.features.size(), c.least);
        EXPECT_LE(f.features.size(), 32767u);
        EXPECT_EQ(8 + 60 * f.features.size(), bytes.size());  // S = 60, no table words
        std::set<int> classes;
        bool named = false;
        for (const SurfaceFeature& s : f.features) {
            classes.insert(s.featureClass);
            EXPECT_NEAR(1.0, std::sqrt(s.p[0] * s.p[0] + s.p[1] * s.p[1] + s.p[2] * s.p[2]), 1e-12);
            EXPECT_FALSE(s.name.empty());
            named |= s.name == c.name;
        }
        EXPECT_EQ(c.classes, classes);
        EXPECT_TRUE(named) << c.name;
    }
    std::ifstream in(folder / "emmv_g", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IconStrip strip;
    ASSERT_EQ(0, ParseIconStrip(bytes, strip));
    EXPECT_EQ(4, strip.Icons());
}

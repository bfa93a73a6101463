// The element files of the asteroids and comets as outside input: a record that cannot be
// an orbit makes the file unusable instead of drawing random bytes as orbits.
#include "sky/smallbody_file.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// A sound elliptic record (the elements of a main-belt asteroid).
SmallBodyElementRecord Sound()
{
    SmallBodyElementRecord r{};
    r.size = 2.77f;
    r.e = 0.0785f;
    r.P[0] = 1.0f;
    r.Q[1] = 1.0f;
    r.n = 771.0f;
    r.m0 = 1.5f;
    r.diameter = 939.4f;
    r.epochDay = 2459800;
    r.epochFraction = 0.5;
    return r;
}

}  // namespace

TEST(SmallBodyFiles, ARecordIsAnOrbitOnlyWithEveryElementInRange)
{
    EXPECT_TRUE(SmallBodyRecordIsSound(Sound()));
    struct Case {
        const char* what;
        void (*damage)(SmallBodyElementRecord&);
    } cases[] = {
        {"size not a number", [](SmallBodyElementRecord& r) { r.size = std::numeric_limits<float>::quiet_NaN(); }},
        {"no size", [](SmallBodyElementRecord& r) { r.size = 0; }},
        {"negative eccentricity", [](SmallBodyElementRecord& r) { r.e = -0.1f; }},
        {"endless eccentricity", [](SmallBodyElementRecord& r) { r.e = std::numeric_limits<float>::infinity(); }},
        {"axis not of unit length", [](SmallBodyElementRecord& r) { r.P[0] = 3.0f; }},
        {"axis of nothing", [](SmallBodyElementRecord& r) { r.Q[1] = 0.0f; }},
        {"negative motion", [](SmallBodyElementRecord& r) { r.n = -1.0f; }},
        {"anomaly huge", [](SmallBodyElementRecord& r) { r.m0 = 3e38f; }},
        {"negative diameter", [](SmallBodyElementRecord& r) { r.diameter = -5.0f; }},
        {"epoch before the time range", [](SmallBodyElementRecord& r) { r.epochDay = -2145960169; }},
        {"epoch fraction huge", [](SmallBodyElementRecord& r) { r.epochFraction = 4e307; }},
    };
    for (const Case& c : cases) {
        SmallBodyElementRecord r = Sound();
        c.damage(r);
        EXPECT_FALSE(SmallBodyRecordIsSound(r)) << c.what;
    }
}

TEST(SmallBodyFiles, TheBuiltElementFilesHoldOnlyOrbits)
{
    for (const char* name : {"AST_SPH.DAT", "COM_SPH.DAT"}) {
        std::ifstream in(std::filesystem::path(NX_BUILD_DIR) / "CATALOGS" / name, std::ios::binary);
        if (!in)
            GTEST_SKIP() << name << " has not been built";
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size() % kSmallBodyRecordSize, 0u);
        for (size_t at = 0; at < bytes.size(); at += kSmallBodyRecordSize) {
            SmallBodyElementRecord r;
            DecodeSmallBodyRecord(bytes.data() + at, r);
            ASSERT_TRUE(SmallBodyRecordIsSound(r)) << name << " record " << at / kSmallBodyRecordSize;
        }
    }
}

// The three constellation files from outside: each reader refuses what it cannot take
// whole, and the lookup over whatever boundaries were accepted stays inside them.
#include "framework/constellationfiles.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConstellationIndex88 index{};
    std::vector<BoundaryRecord> boundaries;
    std::vector<PatternRecord> patterns;
    std::vector<ConstellationInfoRecord> info;
    ParsePatternFile(data, size, index, patterns, nullptr);
    ParseInfoFile(data, size, info, nullptr);
    if (ParseBoundaryFile(data, size, index, boundaries, nullptr))
        for (double ra = 0.1; ra < 6.3; ra += 0.7)
            for (double dec = -1.5; dec < 1.6; dec += 0.3)
                ConstellationAt(index, boundaries, ra, dec);
    return 0;
}

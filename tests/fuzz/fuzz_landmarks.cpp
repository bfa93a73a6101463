// The landmark stars CATALOGS:stars.txt from outside: read as the neighbourhood window
// reads it; every group stays within its cap and every kept landmark is finite.
#include "objinfo/infofiles.h"
#include "objinfo/stars/landmarks.h"
#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const LandmarkGroups g =
        ParseLandmarkGroups(SplitInfoTextLines(std::string(reinterpret_cast<const char*>(data), size)));
    for (const auto& group : g.group) {
        if (group.size() > kMaxLandmarksPerGroup)
            std::abort();
        for (const Landmark& l : group)
            if (!std::isfinite(l.ra) || !std::isfinite(l.dec) || !std::isfinite(l.distance) ||
                l.name.find('\t') != std::string::npos)
                std::abort();
    }
    return 0;
}

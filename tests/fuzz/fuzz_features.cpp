// The surface-feature files (CATALOGS:features:*.nms and *.top) from outside: the input
// holds both, the first two bytes giving the length of the names file; then lookups all
// over the body.
#include "panels/objectmenus.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min(size - 2, size_t(data[0] | data[1] << 8));
    const std::vector<uint8_t> names(data + 2, data + 2 + split), positions(data + 2 + split, data + size);
    SurfaceFeatureIndex index;
    index.LoadFromBytes(3, names, positions);
    std::string found;
    for (double lat = -1.6; lat <= 1.6; lat += 0.2)
        for (double lon = -6.4; lon <= 6.4; lon += 0.4)
            index.FindNearest(lat, lon, found);
    return 0;
}

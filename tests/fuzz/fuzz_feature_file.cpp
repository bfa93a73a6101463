// The surface-feature file and icon strip readers over arbitrary bytes: the input is
// split at the offset its first two bytes give, the front read as a feature file and the
// rest as an icon strip; what both accept is drawn as markers into a small raster.
#include "globe/globe_features.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min(size - 2, size_t(data[0] | data[1] << 8));
    const std::vector<uint8_t> featureBytes(data + 2, data + 2 + split), stripBytes(data + 2 + split, data + size);
    FeatureFile file;
    IconStrip strip;
    const int a = ParseFeatureFile(featureBytes, file), b = ParseIconStrip(stripBytes, strip);
    if (a != 0 || b != 0 || strip.width > 64)
        return 0;
    RasterBuffer buf(96, 64, PixelFormat::Rgb565);
    ModelFeatureProjector view;
    view.D = 4, view.f = 120, view.W = 96, view.H = 64;
    view.T[0][0] = 1, view.T[1][1] = -1, view.T[2][2] = 1, view.T[2][3] = -4;
    LabelMask mask;
    mask.Prepare(96, 64);
    DrawFeatureMarkers(nullptr, buf.Info(), file, strip, 0xF, view, mask, nullptr);
    return 0;
}

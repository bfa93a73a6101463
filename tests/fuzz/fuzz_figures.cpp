// Figure streams and the Milky Way's region file from outside: reading either kind of
// figure file and the region file must stay inside the input and refuse damage.
#include "framework/skyfigure.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkyFigureList figures;
    ReadFigureFile(data, size, FigureTag::ConstellationFile, figures, nullptr);
    ReadFigureFile(data, size, FigureTag::GalaxyFile, figures, nullptr);
    ReadMilkyWayFile(data, size, figures, nullptr);
    return 0;
}

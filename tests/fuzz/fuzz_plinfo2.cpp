// The planets' magnetic data CATALOGS:PL_INFO2.TXT from outside: every body's block
// read, and the PHYSICAL DATA page's fields made from it in both modes.
#include "objinfo/solar/solarpages.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlanetInfoRecord earth{};
    earth.diameter = 12756;
    earth.massRatio = 332946;
    earth.gravity = 1;
    earth.field44 = 298.3f;
    size_t total = 0;
    for (int body = -1; body <= 9; ++body) {
        PlanetInfo2Block block;
        const bool ok = ParsePlanetInfo2(reinterpret_cast<const char*>(data), size, body, block);
        for (int mode : {kRelativeValues, kAbsoluteValues})
            for (const StripField& f : PlanetPhysicalFields(mode, earth, earth, ok ? &block : nullptr))
                total += f.text.size();
    }
    return total == size_t(-1);
}

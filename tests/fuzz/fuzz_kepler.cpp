// The anomaly table PLANDATA:KEPLTABL.DAT from outside: a table the reader accepts must
// let the conic solvers end, for elliptic, nearly parabolic, parabolic and hyperbolic
// orbits.
#include "fuzz_files.h"
#include "sky/kepler.h"
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static double startAnomaly[10], bounds[121];
    static const bool saved = [] {
        std::memcpy(startAnomaly, g_KeplerStartAnomaly, sizeof startAnomaly);
        std::memcpy(bounds, g_KeplerAnomalyBounds, sizeof bounds);
        return true;
    }();
    (void)saved;
    if (LoadKeplerTableFromBytes(data, size)) {
        for (double e : {0.0, 0.05, 0.5, 0.97, 0.9999999, 1.0, 1.3, 5.0}) {
            OrbitElements el{};
            el.e = e;
            el.size = 1.5;
            el.n = 0.01;
            el.m0 = 1.0;
            el.epochDay = 2451545;
            double p[3], v[3];
            for (int32_t day : {2451545, 2460000, 2400000})
                PositionFromElements(1, 2.959122082855911e-4, day, 0.25, el, p, v);
        }
    }
    std::memcpy(g_KeplerStartAnomaly, startAnomaly, sizeof startAnomaly);
    std::memcpy(g_KeplerAnomalyBounds, bounds, sizeof bounds);
    return 0;
}

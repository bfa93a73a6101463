#include "objinfo/stars/starrecord.h"
#include <cstring>

namespace {
template <typename T>
T At(const uint8_t* b, int offset)
{
    T v;
    std::memcpy(&v, b + offset, sizeof v);
    return v;
}
std::string Text(const uint8_t* b, int offset, size_t width)
{
    const char* s = reinterpret_cast<const char*>(b + offset);
    return std::string(s, strnlen(s, width));
}
TychoNumber Tycho(const uint8_t* b, int offset)
{
    return {At<int16_t>(b, offset), At<int16_t>(b, offset + 2), b[offset + 4]};
}
}  // namespace

StarInfoRecord ReadStarInfoRecord(const uint8_t* b)
{
    StarInfoRecord r;
    r.catalogues = b[0];
    if (r.catalogues & kStarInHipparcos) {
        r.hipparcos = At<int32_t>(b, 1);
        r.tycho = Tycho(b, 79);
    } else {
        r.tycho = Tycho(b, 1);
    }
    r.magnitude = At<int16_t>(b, 6);
    r.ra = At<double>(b, 8);
    r.dec = At<double>(b, 16);
    r.pmRa = At<float>(b, 24);
    r.pmDec = At<float>(b, 28);
    r.parallax = At<float>(b, 32);
    r.colorIndex = At<int16_t>(b, 36);
    r.rangeLimits[0] = At<int16_t>(b, 38);
    r.rangeLimits[1] = At<int16_t>(b, 40);
    r.multipleStar = At<int16_t>(b, 46);
    r.variability = b[48];
    r.variabilityType = b[49];
    r.spectralType = Text(b, 66, 13);
    r.bsc = At<int16_t>(b, 84);
    r.hd = At<int32_t>(b, 86);
    r.fk5 = At<int16_t>(b, 90);
    r.bayer = b[92];
    r.superscript = b[93];
    r.flamsteed = b[94];
    r.constellation = b[95];
    r.name = Text(b, 96, 26);
    return r;
}

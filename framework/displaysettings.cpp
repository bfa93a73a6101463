// Defaults and file byte order of the display filters.
#include "framework/displaysettings.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "settings files are exchanged in the byte order of a little-endian host");

namespace {

// Runs of big-endian fields: offset, count, width in bytes.
struct SwapRun {
    uint16_t offset;
    uint16_t count;
    uint8_t width;
};

constexpr SwapRun kSwapRuns[] = {
    {0, 2, 2},       // Milky Way, natural sky colour
    {4, 2, 4},       // limiting magnitudes (float32)
    {12, 94, 2},     // linked-to-zoom, constellations: switch, 88 switches, 4 options
    {200, 22, 2},    // deep sky: switch, labels, 3 styles, active sources, 16 classes
    {248, 1, 2},     // stars on
    {251, 1, 2},     // star draw mode (odd offset)
    {264, 31, 2},    // guides
    {326, 1, 2},     // comets on
    {330, 1, 2},     // comet labels
    {332, 5, 4},     // comet ranges (float32)
    {352, 4, 2},     // comet kinds, show selected
    {366, 6, 2},     // selected comet mode, label, orbit, path, precise orbit, reserved
    {378, 1, 4},     // reserved int32
    {382, 2, 2},     // comet integrator step, asteroids on
    {388, 12, 2},    // first twelve asteroid groups
    {418, 1, 2},     // asteroid labels
    {420, 5, 4},     // asteroid ranges (float32)
    {440, 1, 2},     // show selected asteroid
    {448, 6, 2},     // selected asteroid mode .. reserved
    {460, 1, 4},     // reserved int32
    {464, 2, 2},     // asteroid integrator step, spacecraft on
    {474, 6, 2},     // selected spacecraft mode .. reserved
    {486, 1, 4},     // reserved int32
    {490, 49, 2},    // spacecraft integrator step, planets on, moons on, 46 magnifications
    {864, 2, 2},     // phases of planets and moons
    {900, 2, 2},     // atmosphere, rings
};

constexpr uint16_t kSelectionRefs[] = {360, 442, 468};

}  // namespace

void InitDisplaySettings(DisplaySettings& s)
{
    // Bytes that only a settings file supplies start at zero.
    std::memset(&s, 0, sizeof s);
    s.m_baseLimitingMagnitude = 100.0f;
    s.m_magnitudeLinkedToZoom = 1;
    s.m_constellationImages = 11;  // picture outlines
    s.m_deepSkyMagnitudeRange[0] = 5;
    s.m_deepSkyMagnitudeRange[1] = 85;
    s.m_deepSkyLabelLimit = 65;
    s.m_starCatalogue = 14;
    s.m_starDrawMode = 3;
    s.m_starBrightLimit = 5;
    s.m_starFaintLimit = 85;
    // Every spectral class (O = 10 .. M and later = 80) and luminosity class (Ia .. VII).
    s.m_starSpectralRange[0] = 10;
    s.m_starSpectralRange[1] = 80;
    s.m_starLuminosityRange[0] = 0;
    s.m_starLuminosityRange[1] = 7;
    s.m_starSaturation = 50;
    s.m_cometDisplayMode = 1;
    s.m_cometPerihelionRange[0] = 1e-5f;
    s.m_cometPerihelionRange[1] = 50.0f;
    s.m_cometPeriodRange[0] = 0.01f;
    s.m_cometPeriodRange[1] = 100.0f;
    s.m_cometLabelPerihelion = 50.0f;
    s.m_selectedComet.SetCatalogueIndex(-1);
    s.m_cometReserved364 = -1;
    s.m_selectedCometMode = 1;
    s.m_cometReserved378 = -1;
    s.m_asteroidDiameterRange[0] = 0.1f;
    s.m_asteroidDiameterRange[1] = 1000.0f;
    s.m_asteroidEccentricityRange[0] = 0.0f;
    s.m_asteroidEccentricityRange[1] = 1.0f;
    s.m_asteroidLabelDiameter = 50.0f;
    s.m_selectedAsteroid.SetCatalogueIndex(-1);
    s.m_asteroidReserved446 = -1;
    s.m_selectedAsteroidMode = 1;
    s.m_asteroidReserved460 = -1;
    s.m_selectedSpacecraft.SetCatalogueIndex(-1);
    s.m_selectedSpacecraftIndex = -1;
    s.m_selectedSpacecraftMode = 1;
    s.m_spacecraftReserved486 = -1;
    s.m_planetsOn = 1;
    s.m_moonsOn = 1;
    for (int i = 0; i < kBodyCount; ++i)
        s.m_bodyMagnification[i] = 1;
    s.m_atmosphereOn = 1;
    s.m_ringsOn = 1;
}

bool LimitDisplaySettings(DisplaySettings& s)
{
    const float floats[] = {s.m_limitingMagnitude,       s.m_baseLimitingMagnitude,  s.m_cometPerihelionRange[0],
                            s.m_cometPerihelionRange[1], s.m_cometPeriodRange[0],    s.m_cometPeriodRange[1],
                            s.m_cometLabelPerihelion,    s.m_asteroidDiameterRange[0], s.m_asteroidDiameterRange[1],
                            s.m_asteroidEccentricityRange[0], s.m_asteroidEccentricityRange[1],
                            s.m_asteroidLabelDiameter};
    for (float f : floats)
        if (!std::isfinite(f))
            return false;
    // (A fresh block's base magnitude is 100: no limit.)
    s.m_limitingMagnitude = std::clamp(s.m_limitingMagnitude, -100.0f, 100.0f);
    s.m_baseLimitingMagnitude = std::clamp(s.m_baseLimitingMagnitude, -100.0f, 100.0f);
    // A range [low, high] of bytes within [lo, hi], the low end never above the high end.
    auto range = [](auto& low, auto& high, int lo, int hi) {
        using T = std::remove_reference_t<decltype(low)>;
        high = T(std::clamp(int(high), lo, hi));
        low = T(std::clamp(int(low), lo, int(high)));
    };
    range(s.m_starBrightLimit, s.m_starFaintLimit, 0, 250);
    s.m_starLabelLimit = uint8_t(std::min(int(s.m_starLabelLimit), 250));
    range(s.m_starSpectralRange[0], s.m_starSpectralRange[1], 10, 80);
    range(s.m_starLuminosityRange[0], s.m_starLuminosityRange[1], 0, 7);
    s.m_starSaturation = int8_t(std::clamp(int(s.m_starSaturation), 0, 100));
    range(s.m_deepSkyMagnitudeRange[0], s.m_deepSkyMagnitudeRange[1], 0, 250);
    s.m_deepSkyLabelLimit = uint8_t(std::min(int(s.m_deepSkyLabelLimit), 250));
    return true;
}

void SwapDisplaySettings(DisplaySettings& s)
{
    auto* b = reinterpret_cast<uint8_t*>(&s);
    for (const SwapRun& r : kSwapRuns)
        for (unsigned i = 0; i < r.count; ++i)
            std::reverse(b + r.offset + i * r.width, b + r.offset + (i + 1) * r.width);
    for (uint16_t off : kSelectionRefs) {
        uint8_t* p = b + off;
        if (p[0] == 0 && p[1] == 0) {  // catalogue index: two int16
            std::swap(p[2], p[3]);
        } else {                       // user id: one int32
            std::reverse(p, p + 4);
        }
    }
}

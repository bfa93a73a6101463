#include "sky/stars_walk.h"
#include "framework/settingsblocks.h"
#include <atomic>
#include <cstring>

StarSettings ReadStarSettings(const void* block)
{
    StarSettings s;
    const StarsBlock* b = SettingsBlockView<StarsBlock>(block);
    if (!b)
        return s;
    s.on = b->m_starsOn;
    s.catalogue = b->m_starCatalogue;
    s.drawMode = b->m_starDrawMode;
    s.brightLimit = b->m_starBrightLimit;
    s.faintLimit = b->m_starFaintLimit;
    s.labelLimit = b->m_starLabelLimit;
    s.spectralRange[0] = b->m_starSpectralRange[0];
    s.spectralRange[1] = b->m_starSpectralRange[1];
    s.luminosityRange[0] = b->m_starLuminosityRange[0];
    s.luminosityRange[1] = b->m_starLuminosityRange[1];
    s.undefinedFlags = b->m_starUndefinedFlags;
    s.saturation = b->m_starSaturation;
    s.labels = b->m_starLabels;
    return s;
}

int FoldSpectral(int c)
{
    if (c >= 100)
        c = 64;
    if (c >= 80)
        c = 44;
    if (c >= 70)
        c = 52;
    return c;
}

void StarFilter::Build(const StarSettings& s, uint8_t limitCode)
{
    // The filter's answers for the settings, field by field: the catalogue bit a
    // record must carry, whether each luminosity and spectral value passes, and the
    // verdict of each magnitude class.
    static const uint8_t kCatalogueBit[6] = {0, kStarTycho, kStarHasHip, kStarHd, kStarFk5, kStarBsc};
    m_catalogueBit = s.catalogue >= StarCatalogue::Tycho && s.catalogue <= StarCatalogue::Bright
                         ? kCatalogueBit[s.catalogue]
                         : 0;
    for (int v = 0; v < 256; ++v) {
        m_luminosityOk[v] = v == 255 ? (s.undefinedFlags & 1) != 0
                                     : !(v < s.luminosityRange[0] || v > s.luminosityRange[1]);
        const int c = FoldSpectral(v) + 10;
        m_spectralOk[v] = v == 255 ? (s.undefinedFlags & 2) != 0 : !(c < s.spectralRange[0] || c > s.spectralRange[1]);
        uint8_t verdict = kStarTake;
        if (v < s.brightLimit)
            verdict = kStarSkip;
        else if ((s.drawMode == StarDrawMode::Symbols || s.drawMode == StarDrawMode::MagnitudeSprites) &&
                 v > s.faintLimit)
            verdict = kStarFainter;
        else if (s.drawMode == StarDrawMode::MagnitudeSprites && v > limitCode)
            verdict = kStarFainter;
        m_magnitude[v] = verdict;
    }
    static std::atomic<uint64_t> builds{0};
    m_id = ++builds;
    m_valid = true;
    m_builtFor = s;
    m_limitCode = limitCode;
}

bool StarFilter::BuiltFor(const StarSettings& s, uint8_t limitCode) const
{
    const StarSettings& t = m_builtFor;
    return m_valid && t.catalogue == s.catalogue && t.drawMode == s.drawMode && t.brightLimit == s.brightLimit &&
           t.faintLimit == s.faintLimit && m_limitCode == limitCode && t.undefinedFlags == s.undefinedFlags &&
           std::memcmp(t.spectralRange, s.spectralRange, 2) == 0 &&
           std::memcmp(t.luminosityRange, s.luminosityRange, 2) == 0;
}

// The star filter: every record value against a table of display settings, checked
// against the rules written out plainly.
#include "framework/displaysettings.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

int Fold(int c)
{
    if (c >= 100)
        c = 64;
    if (c >= 80)
        c = 44;
    if (c >= 70)
        c = 52;
    return c;
}

// 0 take, 1 skip, 2 skip the rest of the zone.
int Expected(const DisplaySettings& s, const StarRecord& r, uint8_t limitCode)
{
    static const uint8_t kBit[6] = {0, kStarTycho, kStarHasHip, kStarHd, kStarFk5, kStarBsc};
    if (s.m_starCatalogue >= 1 && s.m_starCatalogue <= 5 && !(r.flags & kBit[s.m_starCatalogue]))
        return 1;
    if (r.luminosity == 255 ? !(s.m_starUndefinedFlags & 1)
                            : (r.luminosity < s.m_starLuminosityRange[0] || r.luminosity > s.m_starLuminosityRange[1]))
        return 1;
    if (r.spectral == 255 ? !(s.m_starUndefinedFlags & 2)
                          : (Fold(r.spectral) + 10 < s.m_starSpectralRange[0] ||
                             Fold(r.spectral) + 10 > s.m_starSpectralRange[1]))
        return 1;
    if (r.magClass < s.m_starBrightLimit)
        return 1;
    if ((s.m_starDrawMode == 1 || s.m_starDrawMode == 3) && r.magClass > s.m_starFaintLimit)
        return 2;
    if (s.m_starDrawMode == 3 && r.magClass > limitCode)
        return 2;
    return 0;
}

}  // namespace

TEST(StarFilter, EveryValueUnderEverySetting)
{
    struct Case {
        uint8_t catalogue;
        int16_t mode;
        uint8_t bright, faint, limitCode;
        int8_t spectral[2], luminosity[2];
        uint8_t undefined;
    } cases[] = {
        {14, 3, 0, 254, 254, {0, 127}, {0, 7}, 3},
        {14, 3, 0, 254, 100, {0, 127}, {0, 7}, 3},  // only the limiting magnitude changes
        {14, 3, 0, 90, 100, {0, 127}, {0, 7}, 3},   // only the faint limit
        {14, 3, 0, 90, 100, {0, 127}, {0, 7}, 1},   // only the undefined flags
        {14, 3, 0, 90, 80, {10, 80}, {0, 7}, 0},
        {1, 1, 30, 120, 20, {20, 45}, {2, 5}, 1},
        {2, 3, 60, 60, 200, {10, 10}, {7, 7}, 2},
        {3, 2, 0, 10, 10, {-5, 120}, {-1, 3}, 3},
        {4, 3, 129, 131, 130, {52, 64}, {0, 0}, 0},
        {5, 1, 255, 255, 255, {80, 10}, {5, 2}, 3},
        {0, 0, 0, 0, 0, {0, 0}, {0, 0}, 0},
    };
    T_Stars layer;
    const uint8_t savedCode = g_LimitingMagnitudeCode;
    DisplaySettings s;
    std::memset(&s, 0, sizeof s);
    layer.SetSettings(&s.m_starsOn);
    const uint8_t flagSets[] = {0, kStarTycho, kStarHasHip, kStarHd, kStarFk5, kStarBsc, 0xFF, kStarBayer};
    int verdicts[3] = {0, 0, 0};
    // The same layer answers every case in turn: a change of settings must be seen.
    {
        for (const Case& c : cases) {
            s.m_starCatalogue = c.catalogue;
            s.m_starDrawMode = c.mode;
            s.m_starBrightLimit = c.bright;
            s.m_starFaintLimit = c.faint;
            std::memcpy(s.m_starSpectralRange, c.spectral, 2);
            std::memcpy(s.m_starLuminosityRange, c.luminosity, 2);
            s.m_starUndefinedFlags = c.undefined;
            g_LimitingMagnitudeCode = c.limitCode;
            StarRecord r;
            std::memset(&r, 0, sizeof r);
            for (uint8_t flags : flagSets)
                for (int lum = 0; lum < 256; lum += (lum < 9 ? 1 : 41))
                    for (int sc = 0; sc < 256; ++sc)
                        for (int mag = 0; mag < 256; mag += 3) {
                            r.flags = flags;
                            r.luminosity = uint8_t(lum == 246 ? 255 : lum);
                            r.spectral = uint8_t(sc);
                            r.magClass = uint8_t(mag);
                            const int want = Expected(s, r, c.limitCode);
                            ASSERT_EQ(layer.FilterStar(r), want)
                                << "case " << (&c - cases) << " flags " << int(flags) << " luminosity "
                                << int(r.luminosity) << " spectral " << sc << " class " << mag;
                            ++verdicts[want];
                        }
        }
    }
    g_LimitingMagnitudeCode = savedCode;
    EXPECT_GT(verdicts[0], 0);
    EXPECT_GT(verdicts[1], 0);
    EXPECT_GT(verdicts[2], 0);
}

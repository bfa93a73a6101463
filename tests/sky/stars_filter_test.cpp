// The star filter: every record value against a table of display settings, checked
// against the rules written out plainly.
#include "framework/codes.h"
#include "framework/displaysettings.h"
#include "sky/skyframe.h"
#include "sky/stars.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// What the filter should do, written from what the record fields mean rather than from
// the layer's tables.

// The spectral letters in the order of the record's scale (10 x letter + digit).
constexpr char kLetters[] = "OBAFGKMSRNC";

// A catalogue spectral class as the settings range sees it, on the same 10.. scale as
// the range: the ordinary letters O..M keep their class; the peculiar classes are shown
// among the ordinary ones, S stars as K2, R and N stars as G4, C stars (and any code
// beyond the scale) as M4.
int ShownClass(int code)
{
    auto cls = [](char letter, int digit) {
        return 10 * int(std::strchr(kLetters, letter) - kLetters) + digit;
    };
    const char letter = code / 10 < int(sizeof kLetters) - 1 ? kLetters[code / 10] : 'C';
    switch (letter) {
    case 'S': return cls('K', 2) + 10;
    case 'R':
    case 'N': return cls('G', 4) + 10;
    case 'C': return cls('M', 4) + 10;
    default: return code + 10;
    }
}

// Whether the record is in the chosen catalogue: every catalogue but the Tycho catalogue
// is known by its own number in the record; Tycho stars by their flag.
bool InCatalogue(const StarRecord& r, int catalogue)
{
    switch (catalogue) {
    case StarCatalogue::Tycho: return (r.flags & kStarTycho) != 0;
    case StarCatalogue::Hipparcos: return (r.flags & kStarHasHip) != 0;
    case StarCatalogue::HenryDraper: return (r.flags & kStarHd) != 0;
    case StarCatalogue::FK5: return (r.flags & kStarFk5) != 0;
    case StarCatalogue::Bright: return (r.flags & kStarBsc) != 0;
    default: return true;  // no catalogue chosen: every star
    }
}

bool InRange(int value, const int8_t range[2]) { return value >= range[0] && value <= range[1]; }

// 0 take, 1 skip, 2 skip the rest of the zone (its stars are no brighter).
int Expected(const DisplaySettings& s, const StarRecord& r, uint8_t limitCode)
{
    const bool luminosityShown = r.luminosity == 255 ? (s.m_starUndefinedFlags & 1) != 0  // "no class" shown
                                                     : InRange(r.luminosity, s.m_starLuminosityRange);
    const bool spectralShown = r.spectral == 255 ? (s.m_starUndefinedFlags & 2) != 0
                                                 : InRange(ShownClass(r.spectral), s.m_starSpectralRange);
    const bool brighterThanWanted = r.magClass < s.m_starBrightLimit;
    if (!InCatalogue(r, s.m_starCatalogue) || !luminosityShown || !spectralShown || brighterThanWanted)
        return 1;
    // Magnitude classes grow with faintness: past the faint limit (symbols and sprites)
    // or past the limiting magnitude (sprites) every later star of the zone is too.
    const int16_t mode = s.m_starDrawMode;
    const bool drawn = mode == StarDrawMode::Symbols || mode == StarDrawMode::MagnitudeSprites;
    if (drawn && r.magClass > s.m_starFaintLimit)
        return 2;
    if (mode == StarDrawMode::MagnitudeSprites && r.magClass > limitCode)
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
        // Ranges of one class each, where the peculiar classes are shown: K2 (with the
        // S stars), G4 (with R and N), M4 (with C).
        {14, 3, 0, 254, 254, {62, 62}, {0, 7}, 0},
        {14, 1, 0, 254, 254, {54, 54}, {0, 7}, 0},
        {14, 3, 0, 254, 254, {74, 74}, {0, 7}, 0},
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

// Walking the catalogue stars: the stars block of the display settings as the layer
// reads it, the catalogue-star filter made into tables once per frame (or whenever the
// settings change), and the walk through one zone's records. The layer's one-by-one
// walk and its batched frame walk both go through these, so they take the same stars.
// User stars do not: they follow rules of their own (T_Stars::TakeUserStar).
#pragma once
#include "framework/codes.h"
#include "sky/stars_file.h"
#include <cstdint>

// The fields of the stars block of the display settings.
struct StarSettings {
    int16_t on = 1;
    uint8_t catalogue = StarCatalogue::All;
    int16_t drawMode = StarDrawMode::MagnitudeSprites;
    uint8_t brightLimit = 0;
    uint8_t faintLimit = 80;
    uint8_t labelLimit = 0;
    int8_t spectralRange[2] = {10, 80};
    int8_t luminosityRange[2] = {0, 7};
    uint8_t undefinedFlags = 3;
    int8_t saturation = 0;
    int8_t labels = 0;
};
// Reads the block (it starts at DisplaySettings::m_starsOn); the defaults above for none.
StarSettings ReadStarSettings(const void* block);

// A catalogue star's spectral class (10 x letter + digit, letters O B A F G K M S R N C
// from 0) on the O..M scale: S stars as K2, R and N stars as G4, C stars as M4.
int FoldSpectral(int spectral);

// What the filter says of a catalogue record.
enum StarVerdict : uint8_t {
    kStarTake = 0,
    kStarSkip = 1,
    kStarFainter = 2,  // too faint: so is every later record of its zone
};

// The catalogue-star filter for one set of settings and limiting magnitude code, as
// tables over each record field's 256 values.
class StarFilter {
public:
    void Build(const StarSettings& s, uint8_t limitCode);
    // Whether the tables were built for these settings and code.
    bool BuiltFor(const StarSettings& s, uint8_t limitCode) const;
    // Tells one build's tables from every other's (0 before the first): what is
    // kept from a filter's answers is kept for one value of it.
    uint64_t Id() const { return m_id; }
    StarVerdict Verdict(const StarRecord& r) const { return Verdict(r.flags, r.luminosity, r.spectral, r.magClass); }
    // The same from the record's fields.
    StarVerdict Verdict(uint8_t flags, uint8_t luminosity, uint8_t spectral, uint8_t magClass) const
    {
        if (m_catalogueBit && !(flags & m_catalogueBit))
            return kStarSkip;
        if (!m_luminosityOk[luminosity] || !m_spectralOk[spectral])
            return kStarSkip;
        return StarVerdict(m_magnitude[magClass]);
    }

private:
    uint8_t m_catalogueBit = 0;
    bool m_luminosityOk[256] = {};
    bool m_spectralOk[256] = {};
    uint8_t m_magnitude[256] = {};
    bool m_valid = false;
    uint64_t m_id = 0;
    StarSettings m_builtFor;
    uint8_t m_limitCode = 0;
};

// The next record of a zone's records (ordered bright to faint) from next on that the
// filter takes, or null; a record too faint ends the zone (next is then count).
inline const StarRecord* NextInZone(const StarRecord* records, int count, int& next, const StarFilter& filter)
{
    while (next < count) {
        const StarRecord& r = records[next++];
        const StarVerdict verdict = filter.Verdict(r);
        if (verdict == kStarFainter) {
            next = count;
            return nullptr;
        }
        if (verdict == kStarTake)
            return &r;
    }
    return nullptr;
}

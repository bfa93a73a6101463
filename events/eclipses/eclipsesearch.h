// The eclipse search: over a span of whole years it probes the ephemeris library every
// 15 days of a decimal-year scale for the solar or the lunar eclipse that belongs to the
// probe, keeps those dated inside the years (and, when asked, only the solar eclipses
// seen from one place), and writes the lines of the finder's list and the eleven lines
// of circumstances of one eclipse.
#pragma once
#include "ephemeris/kosmil32.h"

#include <cstdint>
#include <string>
#include <vector>

enum class EclipseSearchType : int32_t { Solar = 0, Lunar = 1 };

#pragma pack(push, 1)
// One eclipse of the finder's list (22 bytes).
struct EclipseResult {
    int32_t day;        // UT day number: solar greatest eclipse (or the local maximum), lunar middle
    double fraction;    // UT day fraction
    double instant;     // the library's decimal year of the probe that found it; the circumstances come from it
    int16_t code;       // solar: 0 central, else non-central; lunar: the eclipse type
};
#pragma pack(pop)
static_assert(sizeof(EclipseResult) == 22);

// The eclipses listed by the last search, line n of the finder's list at element n; kept
// for the whole run of the program.
extern std::vector<EclipseResult> g_EclipseResults;

// The place of a current-location search: geodetic latitude and east longitude, radians.
struct EclipsePlace {
    double latitude = 0;
    double longitude = 0;
};

// One search over the years start .. limit - 1 (signed: before Christ negative).
class EclipseSearch {
public:
    static constexpr double kStep = 15.0 / 365.25;   // years

    // place: null for every eclipse of the kind; a place keeps only the solar eclipses
    // seen from it (a lunar search ignores it).
    EclipseSearch(EclipseSearchType type, int32_t start, int32_t limit, const EclipsePlace* place);

    // Probes the current instant and moves on one step. True when it found an eclipse of
    // the years whose list line differs from lastLine; then line and result hold it.
    bool Step(const std::string& lastLine, std::string& line, EclipseResult& result);
    // The walk goes on while the instant has not passed the limit.
    bool Running() const { return m_instant <= double(m_limit); }
    // 0 to 100, from the instant reached.
    int32_t Progress() const;
    double Instant() const { return m_instant; }

private:
    EclipseSearchType m_type;
    int32_t m_start, m_limit;
    bool m_atPlace;
    EclipsePlace m_place;
    double m_instant;
};

// Signed start year and limit (end year + 1) of the finder's year fields: years with
// their eras (0 AD, 1 BC). A start after the end gives start >= limit.
void EclipseSearchYears(int32_t startYear, int32_t startEra, int32_t endYear, int32_t endEra, int32_t& start,
                        int32_t& limit);

// The list line of one eclipse: date, time (UT) and its kind.
std::string EclipseListLine(EclipseSearchType type, const EclipseResult& result);

// The eleven circumstance lines (statics 1048, 1062 to 1066, 1068, 1070, 1072, 1074,
// 1076) of the eclipse found at a decimal-year instant; the records are left holding
// that eclipse (with a place, the solar times are the local ones). False when the
// library finds no eclipse there (the lines are then empty).
struct EclipseCircumstanceTexts {
    std::string line[11];
};
bool FormatEclipseCircumstances(EclipseSearchType type, double instant, const EclipsePlace* place,
                                EclipseCircumstanceTexts& texts, SolarEclipseRecord& solar,
                                LunarEclipseRecord& lunar, LocalEclipseRecord& local);

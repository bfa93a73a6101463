/*
 * Walks a span of years in short steps, asks the ephemeris library at each step for an eclipse,
 * and turns what it finds into texts. EclipseSearchYears makes the signed span from the year
 * fields, and an EclipseSearch built on that span is stepped for as long as Running holds. The
 * caller hands the last listed line back to Step, which uses it to drop a repeat. The instant kept
 * in a result is the key to the details: FormatEclipseCircumstances asks the library again with
 * it.
 */
#include "events/eclipses/eclipsesearch.h"
#include "platform/afx.h"
#include "reports/print/reportdates.h"
#include "res/resids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::vector<EclipseResult> g_EclipseResults;

namespace {

std::string Str(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string(LPCSTR(s));
}

struct CivilTime {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0;
};

// The month is clamped because it goes on to MonthAbbreviation as a number from 1 to 12; the 0 it
// starts with would otherwise get through if jd left it unset.
CivilTime Civil(const K32Time& t)
{
    int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0;
    jd(t.day, t.fraction, &y, &mo, &d, nullptr, &h, &mi, nullptr);
    return {y, std::clamp<int>(mo, 1, 12), d, h, mi};
}

// " Aug  21,  2017AD" and the time: the date and time fields every line shares.
std::string DateFields(const CivilTime& c, const char* between)
{
    char month[4];
    MonthAbbreviation(c.month, month);
    char text[96];
    // The sign of the year moves into the era text: year -584 prints as 584 followed by the BC
    // string.
    std::snprintf(text, sizeof text, " %s  %2.2d,  %d%s%s%2.2d:%2.2d", month, c.day, std::abs(c.year),
                  Str(c.year >= 0 ? IDS_ERA_AD : IDS_ERA_BC).c_str(), between, c.hour, c.minute);
    return text;
}

std::string TimeLine(const K32Time& t) { return DateFields(Civil(t), " ") + "  "; }

// The time, then the latitude and longitude: "  36°58'N  087°40'W".
std::string PlaceLine(const K32Time& t, double latitude, double longitude)
{
    int16_t latD = 0, latM = 0, lonD = 0, lonM = 0, s = 0;
    // The magnitudes are split without their signs, since the letters N, S, E and W carry them.
    // The seconds of both calls land in the same variable and are not printed.
    rad_to_degree(std::fabs(latitude), 0, &latD, &latM, &s);
    rad_to_degree(std::fabs(longitude), 0, &lonD, &lonM, &s);
    char text[64];
    // \xB0 is the degree sign in the Windows code page. A hex escape takes in as many hex digits
    // as follow it, so the character after it must not be one; here it is a percent sign.
    std::snprintf(text, sizeof text, "  %2.2d\xB0%2.2d'%s  %3.3d\xB0%2.2d'%s", latD, latM,
                  Str(latitude < 0 ? IDS_SOUTH_LETTER : IDS_NORTH_LETTER).c_str(), lonD, lonM, Str(longitude < 0 ? IDS_WEST_LETTER : IDS_EAST_LETTER).c_str());
    return DateFields(Civil(t), " ") + text;
}

std::string SolarType(int type)
{
    // The four kind strings have consecutive resource ids, so type 2 is IDS_ECLIPSE_KIND_FIRST +
    // 2. Another type gives an empty text rather than a neighbouring string.
    return type >= 0 && type <= 3 ? Str(UINT(IDS_ECLIPSE_KIND_FIRST + type)) : std::string();
}

std::string LunarType(int type)
{
    switch (type) {
    case 0: return Str(IDS_ECLIPSE_PENUMBRAL);
    case 1: return Str(IDS_ECLIPSE_UMBRAL);
    case 3: return Str(IDS_ECLIPSE_PARTIAL);
    default: return {};
    }
}

std::string Value(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%9.6f", v);
    return text;
}

}  // namespace

void EclipseSearchYears(int32_t startYear, int32_t startEra, int32_t endYear, int32_t endEra, int32_t& start,
                        int32_t& limit)
{
    // The limit is one past the last year. AD 2017 to AD 2020 gives 2017 and 2021; 10 BC to 5 BC
    // gives -10 and -4, so that -5 is the last year accepted.
    start = startEra ? -startYear : startYear;
    limit = endEra ? 1 - endYear : endYear + 1;
}

// The place is copied, so the pointer need only be valid during this call.
EclipseSearch::EclipseSearch(EclipseSearchType type, int32_t start, int32_t limit, const EclipsePlace* place)
    : m_type(type), m_start(start), m_limit(limit), m_atPlace(place && type == EclipseSearchType::Solar),
      m_place(place ? *place : EclipsePlace{}), m_instant(double(start))
{
}

bool EclipseSearch::Step(const std::string& lastLine, std::string& line, EclipseResult& result)
{
    SolarEclipseRecord solar{};
    LunarEclipseRecord lunar{};
    const int16_t kind = int16_t(m_type);
    // The library's decimal years hold 1 BC twice, as -1 to 0 and as 0 to 1; the walk asks
    // for its last 15 days in the second form, so that a probe reaching into AD 1 is
    // continuous.
    const double instant = m_instant >= -1 && m_instant < 0 ? m_instant + 1 : m_instant;
    bool found = EclipseCircumstances(kind, instant, &solar, &lunar) != 0;
    if (found && m_atPlace) {
        LocalEclipseRecord local{};
        // An eclipse not seen from the place is dropped. For the others the local maximum replaces
        // the greatest eclipse, so the year test and the list line below go by the local
        // circumstances.
        found = EclipseAtLocation(m_place.latitude, m_place.longitude, solar, &local) != 0;
        if (found)
            solar.greatest = local.maximum;
    }
    bool listed = false;
    if (found) {
        const K32Time when = m_type == EclipseSearchType::Lunar ? lunar.middle : solar.greatest;
        const int year = Civil(when).year;
        if (year >= m_start && year <= m_limit - 1) {
            result = {when.day, when.fraction, instant,
                      m_type == EclipseSearchType::Lunar ? lunar.type : solar.central};
            // The line and the result are overwritten before the comparison, also when the eclipse
            // turns out to be a repeat; the caller must go by the return value.
            line = EclipseListLine(m_type, result);
            // The library gives each eclipse to one probe only, so the walk goes on at the
            // next probe: an eclipse one lunation after this one lies there.
            listed = line != lastLine;
        }
    }
    // From 1 BC the walk goes on in AD 1: the year 0 of the scale is 1 BC again.
    const bool beforeChrist = m_instant < 0;
    // Example of the jump: -0.02 plus a step of about 0.041 gives 0.021, which becomes 1.021.
    m_instant += kStep;
    if (beforeChrist && m_instant >= 0)
        m_instant += 1;
    return listed;
}

int32_t EclipseSearch::Progress() const
{
    // An empty or reversed span counts as finished, which also avoids a division by zero. For 2017
    // to 2021 the instant 2018.0 gives 25; the clamp holds the last step, which passes the limit,
    // at 100.
    if (m_limit <= m_start)
        return 100;
    const double p = (m_instant - m_start) / double(m_limit - m_start) * 100.0;
    return std::clamp(int32_t(p), 0, 100);
}

// Step compares this text to recognise a repeat, so two eclipses that agree to the minute and in
// kind count as one. A change of the format changes that test too.
std::string EclipseListLine(EclipseSearchType type, const EclipseResult& result)
{
    std::string kind;
    if (type == EclipseSearchType::Lunar)
        kind = LunarType(result.code);
    else
        kind = Str(result.code == 0 ? IDS_ECLIPSE_CENTRAL : IDS_ECLIPSE_NON_CENTRAL);
    const K32Time t{result.day, result.fraction};
    return DateFields(Civil(t), "   ") + "  " + kind;
}

bool FormatEclipseCircumstances(EclipseSearchType type, double instant, const EclipsePlace* place,
                                EclipseCircumstanceTexts& texts, SolarEclipseRecord& solar,
                                LunarEclipseRecord& lunar, LocalEclipseRecord& local)
{
    // Cleared first because the branches below leave out lines that do not apply, and a reused
    // texts object would keep the old ones.
    for (std::string& s : texts.line)
        s.clear();
    local = {};
    if (!EclipseCircumstances(int16_t(type), instant, &solar, &lunar))
        return false;
    std::string* l = texts.line;
    if (type == EclipseSearchType::Lunar) {
        const int t = lunar.type;
        // Type 0 has no umbral times and only type 1 has a totality, so these lines stay empty for
        // the other types and the rest keep their places.
        if (t != 0)
            l[0] = Str(IDS_MOON_ENTERS_UMBRA) + TimeLine(lunar.umbraBegin);
        if (t == 1)
            l[1] = Str(IDS_MOON_ENTERS_TOTALITY) + TimeLine(lunar.totalBegin);
        l[2] = Str(IDS_MIDDLE_OF_ECLIPSE) + TimeLine(lunar.middle);
        if (t == 1)
            l[3] = Str(IDS_MOON_LEAVES_TOTALITY) + TimeLine(lunar.totalEnd);
        if (t != 0)
            l[4] = Str(IDS_MOON_LEAVES_UMBRA) + TimeLine(lunar.umbraEnd);
        l[5] = Str(IDS_LUNAR_ECLIPSE_TYPE) + LunarType(t);
        l[6] = Str(IDS_UMBRAL_CONE_RADIUS) + Value(lunar.umbraRadius);
        l[7] = Str(IDS_PENUMBRAL_CONE_RADIUS) + Value(lunar.penumbraRadius);
        l[8] = Str(IDS_ECLIPSE_MAGNITUDE_OF) + Value(lunar.magnitude);
        return true;
    }
    // Three times become local ones here; the latitudes and longitudes printed below are still
    // those of the solar record.
    if (place) {
        EclipseAtLocation(place->latitude, place->longitude, solar, &local);
        solar.begin = local.begin;
        solar.greatest = local.maximum;
        solar.end = local.end;
    }
    l[0] = Str(IDS_ECLIPSE_BEGINS);
    l[1] = PlaceLine(solar.begin, solar.beginLatitude, solar.beginLongitude);
    l[2] = Str(IDS_GREATEST_ECLIPSE);
    l[3] = PlaceLine(solar.greatest, solar.greatestLatitude, solar.greatestLongitude);
    l[4] = Str(IDS_ECLIPSE_ENDS);
    l[5] = PlaceLine(solar.end, solar.endLatitude, solar.endLongitude);
    l[6] = Str(IDS_SOLAR_ECLIPSE_TYPE) + SolarType(solar.type);
    l[7] = Str(IDS_ECLIPSE_CHARACTER) + Str(solar.central == 0 ? IDS_ECLIPSE_CENTRAL : IDS_ECLIPSE_NON_CENTRAL);
    l[10] = Str(IDS_ECLIPSE_MAGNITUDE) + Value(solar.magnitude);
    return true;
}

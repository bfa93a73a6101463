#include "events/skydiary/monthbuilder.h"
#include "framework/constants.h"
#include "platform/core_regularfile.h"
#include "framework/calendar.h"
#include "res/resids.h"
#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUnitsPerDay = 720;          // FindConjunctionTime's time unit: 2 minutes
constexpr double kNearSun = 0.97;          // cosine of an elongation of about 14 degrees
constexpr double kLookBack = 0.004;        // day

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Apparent ecliptic longitude from a position and velocity of date.
double ApparentLongitude(const double p[3], const double v[3])
{
    const double l = std::atan2(p[1], p[0]);
    return l + (std::sin(l) * v[0] - std::cos(l) * v[1]) / kLightSpeedAuPerDay;
}

void Split(double julianDate, int32_t& day, double& fraction)
{
    const double whole = std::floor(julianDate);
    day = int32_t(whole);
    fraction = julianDate - whole;
}

SkyDiaryEvent MakeEvent(int32_t day, double fraction, int32_t kind, std::string text, double value = 0,
                        int32_t param = 0, int32_t detail = 0)
{
    SkyDiaryEvent e;
    e.m_jd = day;
    e.m_dayFraction = fraction;
    e.m_value = value;
    e.m_param = param;
    e.m_text = std::move(text);
    e.m_kind = kind;
    e.m_detail = detail;
    return e;
}

}  // namespace

SkyDiaryMonthBuilder::SunReferred SkyDiaryMonthBuilder::SunReferredAt(int body, int32_t day, double fraction,
                                                                       bool geocentric)
{
    double s[3], sv[3], p[3], pv[3];
    EclipticPositionOfDate(day, fraction, 11, 2, s, sv);
    EclipticPositionOfDate(day, fraction, int16_t(body == 9 ? 10 : body + 1), 2, p, pv);
    if (body != 9 && geocentric)
        for (int i = 0; i < 3; ++i) {
            p[i] += s[i];
            pv[i] += sv[i];
        }
    SunReferred r;
    r.D = ApparentLongitude(s, sv) - ApparentLongitude(p, pv);
    r.distance = Length(p);
    r.sunDistance = Length(s);
    const double lengths = r.distance * r.sunDistance;
    r.cosE = lengths > 0 ? Dot(p, s) / lengths : 1.0;
    return r;
}

void SkyDiaryMonthBuilder::FindConjunctionTime(int body, int32_t& day, double& fraction)
{
    const bool moon = body == 9;
    auto at = [&](int32_t d, double f) { return SunReferredAt(body, d, f, true); };
    const SunReferred start = at(day, fraction);
    const double c0 = at(day, fraction - kLookBack).cosE;
    const double s0 = std::sin(start.D);
    const double q0 = std::sin(start.D - kPi / 2);
    const double d0 = c0 - start.cosE;
    if (c0 < kNearSun && !moon && d0 < 0)
        --day;
    double cr = c0, h = 360, a = 0;
    do {
        a += h;
        const double f = fraction + a / kUnitsPerDay;
        h = std::fabs(h);
        const SunReferred probe = at(day, f);
        const double s = std::sin(probe.D);
        const double q = std::sin(probe.D - kPi / 2);
        if (std::fabs(cr) > kNearSun && s0 * s < 0)
            h = -h;
        if (moon && q0 * q < 0)
            h = -h;
        if (cr < kNearSun && !moon) {
            cr = probe.cosE;
            if (at(day, f - 1.0 / kUnitsPerDay).cosE - cr < 0)
                h = -h;
        }
        h /= 2;
    } while (std::fabs(h) > 0.1);
    Split(double(day) + (fraction + a / kUnitsPerDay), day, fraction);
}

void SkyDiaryMonthBuilder::Add(const SkyDiaryEvent& event)
{
    m_events.push_back(event);
    if (m_onEvent)
        m_onEvent(event);
}

void SkyDiaryMonthBuilder::Progress(int percent)
{
    if (m_onProgress)
        m_onProgress(percent);
}

CalendarParts SkyDiaryMonthBuilder::LocalDate(int32_t day, double utFraction)
{
    m_utcOffset = m_utcOffsetHours(day, utFraction) / 24.0;
    return CalendarOf(day, utFraction + m_utcOffset);
}

CalendarParts SkyDiaryMonthBuilder::FinishInstant(int32_t& day, double& fraction)
{
    fraction -= ET_UT(day, fraction) / 86400.0;
    adjust_JD(&day, &fraction);
    return LocalDate(day, fraction);
}

std::string SkyDiaryMonthBuilder::DayPrefix(int day) const
{
    return DiaryFormat("%2.2d%s   ", day, GetOrdinalSuffix(day).c_str());
}

void SkyDiaryMonthBuilder::MonthStart(int32_t& day, double& fraction) const
{
    dj(&day, &fraction, m_monthYear, m_month, 1, 0, 0, 0.0);
}

void SkyDiaryMonthBuilder::Build()
{
    m_events.clear();
    m_daily = DailyPlaces{};  // the place or the month may have changed
    const CalendarParts start = CalendarOf(m_monthStartJd, m_monthStartFraction);
    m_monthYear = start.year;
    m_month = start.month;
    AddMeteorShowers();
    Progress(1);
    AddEclipses();
    AddMoonPhases();
    AddSeasons();
    AddSunConjunctions();
    AddOppositions();
    AddPlanetConjunctions();
    AddCloseApproaches();
    AddConstellationsOfMonth();
    Progress(100);
}

void SkyDiaryMonthBuilder::AddMeteorShowers()
{
    const CalendarParts start = CalendarOf(m_monthStartJd, m_monthStartFraction);
    const int lastDay = DaysInMonth(start.year, start.month);
    for (const MeteorShowerRecord& shower : ReadMeteorShowers(m_meteorPath.c_str())) {
        if (shower.maxMonth != m_month || shower.maxDay < 1 || shower.maxDay > lastDay)
            continue;
        SkyDiaryEvent e;
        dj(&e.m_jd, &e.m_dayFraction, start.year, start.month, int16_t(shower.maxDay), start.hour, start.minute,
           start.second);
        e.m_text = DayPrefix(shower.maxDay) + DiaryString(IDS_METEOR_SHOWER) + " " + shower.name;
        e.m_kind = kMeteorShower;
        e.m_detail = shower.maxDay;
        Add(e);
    }
}

void SkyDiaryMonthBuilder::AddEclipses()
{
    const double t0 = m_monthYear + (m_month - 1) / 12.0 - 0.0136986301369863;
    const double step = 0.04106776180698152;
    int lastDay = 0;
    for (int16_t type = 0; type <= 1; ++type) {
        double t = t0;
        for (int probe = 0; probe < 4; ++probe) {
            const int16_t found = EclipseCircumstances(type, t, &m_solar, &m_lunar);
            int32_t local = 0;
            if (type == 0 && found) {
                local = EclipseAtLocation(m_latitude, m_longitude, m_solar, &m_local);
                if (local)
                    m_solar.greatest = m_local.maximum;
            }
            if (found) {
                const K32Time instant = type == 0 ? m_solar.greatest : m_lunar.middle;
                const CalendarParts date = LocalDate(instant.day, instant.fraction);
                if (date.month == m_month && date.day != lastDay) {
                    Add(MakeEvent(instant.day, instant.fraction, type == 0 ? kSolarEclipse : kLunarEclipse,
                                  DayPrefix(date.day) + DiaryString(type == 0 ? IDS_SUN_ECLIPSE : IDS_MOON_ECLIPSE), t,
                                  type == 0 ? m_solar.central : m_lunar.type, local));
                    lastDay = date.day;
                    t += 2 * step;
                }
            }
            t += step;
        }
        Progress(type == 0 ? 2 : 3);
    }
}

void SkyDiaryMonthBuilder::AddMoonPhases()
{
    int32_t d0;
    double f0;
    MonthStart(d0, f0);
    // The same days as the conjunction searches, so that a phase on the local 1st east of
    // Greenwich, still in the month before in universal time, is found too.
    const int32_t start = d0 + kFirstSampleDay;
    double D = SunReferredAt(9, start, f0, true).D;
    double s = std::sin(D), q = std::sin(D - kPi / 2);
    int n = 0;
    for (int k = 1; k < kSampleDays; ++k) {
        const double Dk = SunReferredAt(9, start + k, f0, true).D;
        int kind = 0;
        if (std::sin(Dk) * s < 0)
            kind = std::cos(Dk) >= 0 ? kNewMoon : kFullMoon;
        else if (std::sin(Dk - kPi / 2) * q < 0)
            kind = std::cos(Dk - kPi / 2) >= 0 ? kLastQuarter : kFirstQuarter;
        s = std::sin(Dk);
        q = std::sin(Dk - kPi / 2);
        if (!kind)
            continue;
        int32_t day = start + k - 1;
        double fraction = f0;
        FindConjunctionTime(9, day, fraction);
        const CalendarParts date = FinishInstant(day, fraction);
        if (date.month == m_month) {
            static const unsigned names[4] = {IDS_NEW_MOON, IDS_FIRST_QUARTER, IDS_FULL_MOON, IDS_LAST_QUARTER};
            Add(MakeEvent(day, fraction, kind, DayPrefix(date.day) + DiaryString(names[kind - kNewMoon])));
            if (n < kMoonPhaseRows) {
                MoonPhaseEntry& row = m_moonPhases[n];
                row.m_jd = day;
                row.m_dayFraction = fraction + ET_UT(day, fraction) / 86400.0;
                row.m_phase = int16_t(kind - kNewMoon);
                ++n;
            }
            Progress(n + 3);
            k += 5;  // the next phase is at least six days away
        }
    }
    for (; n < kMoonPhaseRows; ++n)
        m_moonPhases[n] = MoonPhaseEntry{};
}

void SkyDiaryMonthBuilder::AddSeasons()
{
    static const unsigned names[6] = {IDS_EQUINOX,         IDS_SUMMER_SOLSTICE,     IDS_EQUINOX,
                                      IDS_WINTER_SOLSTICE, IDS_EARTH_AT_PERIHELION, IDS_EARTH_AT_APHELION};
    const double Y = m_monthYear, y = Y / 1000.0;
    for (int a = kMarchEquinox; a <= kAphelion; ++a) {
        double d = 0;
        switch (a) {
        case kMarchEquinox: d = 1721139.2855 + 365.2421376 * Y + 0.067919 * y * y - 0.0027879 * y * y * y; break;
        case kJuneSolstice: d = 1721233.2486 + 365.2417284 * Y - 0.053018 * y * y + 0.009332 * y * y * y; break;
        case kSeptemberEquinox: d = 1721325.6978 + 365.2425055 * Y - 0.126689 * y * y + 0.0019401 * y * y * y; break;
        case kDecemberSolstice: d = 1721414.392 + 365.2428898 * Y - 0.010965 * y * y - 0.0084885 * y * y * y; break;
        default: {
            const double k = std::floor((Y - 1900) * 0.99997) + (a == kPerihelion ? 1.0 : 1.5);
            d = 2415021.546 + 365.2596413 * k - 1.52e-8 * k * k;
        }
        }
        double r0 = 1.0, lt = 0.005775518329750644, m = 0;
        // Newton steps converge in a few passes; the distance walk takes half-hour steps
        // over the few days the first estimate can be off.
        for (int pass = 0; pass < 1000; ++pass) {
            int32_t day;
            double fraction;
            Split(d, day, fraction);
            double S[3], V[3];
            EclipticPositionOfDate(day, fraction - lt, 11, 2, S, V);
            const double r = Length(S);
            lt = r / kLightSpeedAuPerDay;
            switch (a) {
            case kMarchEquinox:
            case kSeptemberEquinox: m = V[1] != 0 ? S[1] / V[1] : 0; break;
            case kJuneSolstice:
            case kDecemberSolstice: m = V[0] != 0 ? S[0] / V[0] : 0; break;
            default: {
                const bool perihelion = a == kPerihelion;
                m = (perihelion ? 1.0 : -1.0) / 48.0;
                if (Dot(S, V) < 0)
                    m = -m;
                if (r == r0)
                    m = 0;
                else if (perihelion ? r > r0 : r < r0) {
                    d -= m / 2;
                    m = 0;
                }
            }
            }
            d -= m;
            r0 = r;
            if (std::fabs(m) <= 0.00001)
                break;
        }
        int32_t day;
        double fraction;
        Split(d, day, fraction);
        const CalendarParts date = FinishInstant(day, fraction);
        if (date.month == m_month) {
            Add(MakeEvent(day, fraction, a, DayPrefix(date.day) + DiaryString(names[a - kMarchEquinox]), r0));
        }
        Progress(a - 33);
    }
}

void SkyDiaryMonthBuilder::AddSunConjunctions()
{
    int32_t d0;
    double f0;
    MonthStart(d0, f0);
    // The days sampled are those of the conjunction searches: whatever the local clocks,
    // every event whose local date lies in the month falls inside one of them.
    const int32_t start = d0 + kFirstSampleDay;
    for (int b = 0; b <= 1; ++b) {
        double cp = SunReferredAt(b, start - 1, f0, true).cosE;
        const SunReferred first = SunReferredAt(b, start, f0, true);
        double s = std::sin(first.D);
        double e = cp - first.cosE;
        cp = first.cosE;
        for (int k = 1; k < kSampleDays; ++k) {
            const SunReferred now = SunReferredAt(b, start + k, f0, true);
            const double ck = now.cosE, rk = now.distance;
            const bool conjunction = std::sin(now.D) * s < 0;
            const bool elongation = e >= 0 && ck > cp;
            for (int which = 0; which < 2; ++which) {
                if (!(which == 0 ? conjunction : elongation))
                    continue;
                int32_t day = start + k - 1;
                double fraction = f0;
                FindConjunctionTime(b, day, fraction);
                const CalendarParts date = FinishInstant(day, fraction);
                if (date.month != m_month)
                    continue;
                const std::string what =
                    which == 0 ? GetBodyName(b) + " " + DiaryString(rk > 1 ? IDS_AT_SUPERIOR_CONJUNCTION : IDS_AT_INFERIOR_CONJUNCTION)
                               : DiaryFormat("%s %s %s.(%2.0f\xB0)", GetBodyName(b).c_str(), DiaryString(IDS_GREATEST_ELONGATION).c_str(),
                                             GetLongitudeSide(s >= 0 ? 0 : 1).c_str(),
                                             std::acos(std::fmax(-1.0, std::fmin(1.0, cp))) * kDegreesPerRadian);
                Add(MakeEvent(day, fraction, kInnerPlanetEvent, DayPrefix(date.day) + what, rk, 0, b));
            }
            e = cp - ck;
            cp = ck;
            s = std::sin(now.D);
        }
        Progress(16 + 2 * b);
    }
}

void SkyDiaryMonthBuilder::AddOppositions()
{
    int32_t d0;
    double f0;
    MonthStart(d0, f0);
    // The days of the conjunction searches; every bracket spans one day, and an opposition
    // is listed only in the month of its local date. An opposition is the instant when the
    // apparent geocentric longitudes of the Sun and the planet differ by 180 degrees.
    const int32_t start = d0 + kFirstSampleDay;
    for (int a = 3; a <= 5; ++a) {
        auto sinD = [&](double offset) { return std::sin(SunReferredAt(a, start, f0 + offset, true).D); };
        double s = sinD(0);
        for (int k = 1; k < kSampleDays; ++k) {
            const SunReferred now = SunReferredAt(a, start + k, f0, true);
            const double sk = std::sin(now.D);
            if (sk * s < 0 && std::cos(now.D) < 0) {
                // The zero of sin D inside the day, by regula falsi (the Illinois form),
                // in ephemeris time; then universal time.
                double lo = k - 1, hi = k, slo = s, shi = sk, t = lo;
                for (int pass = 0; pass < 30; ++pass) {
                    t = (lo * shi - hi * slo) / (shi - slo);
                    const double st = sinD(t);
                    if (st * shi < 0) {
                        lo = hi;
                        slo = shi;
                    } else
                        slo /= 2;
                    hi = t;
                    shi = st;
                    if (std::fabs(hi - lo) < 1e-7 || st == 0)
                        break;
                }
                int32_t day = start;
                double fraction = f0 + t;
                const double Rp = SunReferredAt(a, day, fraction, false).distance;
                fraction -= ET_UT(day, fraction) / 86400.0;
                adjust_JD(&day, &fraction);
                const CalendarParts date = LocalDate(day, fraction);
                if (date.month == m_month) {
                    Add(MakeEvent(day, fraction, kOpposition, DayPrefix(date.day) + GetBodyName(a) + " " + DiaryString(IDS_AT_OPPOSITION),
                                  Rp, 0, a));
                }
            }
            s = sk;
        }
        Progress(3 * a + 11);
    }
}

void SkyDiaryMonthBuilder::BodyPlace(int body, int32_t day, double fraction, double& ra, double& dec) const
{
    double p[3], v[3], out[3];
    TopocentricPosition(day, fraction, m_observerVector, int16_t(body == 9 ? 10 : body + 1), 2, p, v);
    psf(p, Length(p), out);
    ra = out[1];
    dec = out[2];
}

void SkyDiaryMonthBuilder::RefineConjunction(const std::function<double(int32_t, double)>& sinDifference,
                                             int32_t& day, double& fraction)
{
    const int32_t d0 = day;
    const double f0 = fraction;
    double s = sinDifference(d0, f0);
    int h = 30, k = 1;
    while (k < kUnitsPerDay + 15) {
        const double r = sinDifference(d0, f0 + double(k) / kUnitsPerDay);
        if (s * r < 0) {
            if (h == 1) {
                const double f = std::fabs(s) / (std::fabs(r) + std::fabs(s));
                Split(double(d0) + f0 + double(k) / kUnitsPerDay - (1 - f) / kUnitsPerDay, day, fraction);
                return;
            }
            k -= h;
            h = std::max(1, h / 2);
        } else
            s = r;
        k += h;
    }
}

namespace {

std::string Separation(double d)
{
    const double a = std::fabs(d);
    const char* format = a >= 0.1 ? "%3.1f\xB0" : (a >= 0.01 ? "%4.2f\xB0" : "%5.3f\xB0");
    char text[32];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

}  // namespace

void SkyDiaryMonthBuilder::AddPlanetConjunctions()
{
    int32_t d0;
    double f0;
    MonthStart(d0, f0);
    static const int firsts[5] = {0, 1, 3, 4, 5};
    static const int seconds[5] = {1, 3, 4, 5, 9};
    for (int i = 0; i < 5; ++i) {
        const int A = firsts[i];
        for (int B : seconds) {
            if (B <= A)
                continue;
            auto sinDifference = [&](int32_t day, double fraction) {
                double ra, rb, da, db;
                BodyPlace(A, day, fraction, ra, da);
                BodyPlace(B, day, fraction, rb, db);
                return std::sin(ra - rb);
            };
            auto cosDifference = [&](int32_t day, double fraction) {
                double ra, rb, da, db;
                BodyPlace(A, day, fraction, ra, da);
                BodyPlace(B, day, fraction, rb, db);
                return std::cos(ra - rb);
            };
            const int32_t first = d0 + kFirstSampleDay;
            double s = sinDifference(first, f0);
            for (int k = 1; k < kSampleDays; ++k) {
                const double r = sinDifference(first + k, f0);
                if (s * r < 0 && cosDifference(first + k, f0) > 0) {
                    int32_t day = first + k - 1;
                    double fraction = f0;
                    RefineConjunction(sinDifference, day, fraction);
                    const CalendarParts date = FinishInstant(day, fraction);
                    if (date.month == m_month) {
                        const double et = fraction + ET_UT(day, fraction) / 86400.0;
                        double ra, rb, da, db;
                        BodyPlace(A, day, et, ra, da);
                        BodyPlace(B, day, et, rb, db);
                        const double d = (da - db) * kDegreesPerRadian;
                        if (B != 9 || std::fabs(d) <= 5) {
                            Add(MakeEvent(day, fraction, kPlanetConjunction,
                                          DayPrefix(date.day) + GetBodyName(A) + "  " + Separation(d) +
                                              GetLatitudeSide(d >= 0 ? 0 : 1) + DiaryString(IDS_OF) + "  " +
                                              GetShortBodyName(B),
                                          d, A, B));
                        }
                    }
                }
                s = r;
            }
        }
        Progress(32 + 5 * i);
    }
}

namespace {

constexpr int kApproachBodies[6] = {0, 1, 3, 4, 5, 9};
constexpr double kApproachLimit = 5;       // degrees: the largest separation listed
// Degrees a body's declination can move from the start of a bracketing day to the refined
// instant (the Moon's moves up to about 7 degrees a day, the planets' far less).
constexpr double kDailyDeclinationReach = 8;

// The 7-character fields of the close-approach file: the star ids up to the first negative
// number, then the deep-sky ids up to the next (the end of the file ends a section too).
void ReadApproachObjects(FILE* f, std::vector<int32_t> (&ids)[2])
{
    for (auto& section : ids) {
        char field[8] = {};
        while (std::fread(field, 1, 7, f) == 7) {
            const int32_t id = std::atoi(field);
            if (id < 0)
                break;
            section.push_back(id);
        }
    }
}

}  // namespace

const SkyDiaryMonthBuilder::DailyPlaces& SkyDiaryMonthBuilder::SampleDays()
{
    int32_t d0;
    double f0;
    MonthStart(d0, f0);
    if (m_daily.start != d0 || m_daily.fraction != f0) {
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < kSampleDays; ++k)
                BodyPlace(kApproachBodies[i], d0 + kFirstSampleDay + k, f0, m_daily.ra[i][k], m_daily.dec[i][k]);
        m_daily.start = d0;
        m_daily.fraction = f0;
    }
    return m_daily;
}

void SkyDiaryMonthBuilder::AddCloseApproaches()
{
    FILE* f = m_starsPath.empty() ? nullptr : NXOpenRegularStream(m_starsPath.c_str(), "rb");
    if (!f)
        return;
    std::vector<int32_t> ids[2];
    ReadApproachObjects(f, ids);
    std::fclose(f);
    // The objects share the steps from 58 % to 99 %, however many the file lists.
    const size_t total = ids[0].size() + ids[1].size();
    size_t n = 0;
    int shown = -1;
    for (int isDeepSky = 0; isDeepSky <= 1; ++isDeepSky)
        for (const int32_t id : ids[isDeepSky]) {
            double ra = 0, dec = 0;
            std::string name;
            double magnitude = 0;
            if (m_objectPlace &&
                m_objectPlace(isDeepSky, id, m_monthStartJd, m_monthStartFraction, ra, dec, name, magnitude))
                AddApproachesToObject(isDeepSky, id, ra, dec, name);
            const int percent = 58 + int(41 * n / total);
            if (percent != shown)
                Progress(shown = percent);
            ++n;
        }
}

void SkyDiaryMonthBuilder::AddApproachesToObject(int isDeepSky, int32_t id, double ra, double dec,
                                                 const std::string& name)
{
    const DailyPlaces& days = SampleDays();
    const int32_t first = days.start + kFirstSampleDay;
    const double f0 = days.fraction;
    for (int i = 0; i < 6; ++i) {
        const int b = kApproachBodies[i];
        auto sinDifference = [&](int32_t day, double fraction) {
            double rb, db;
            BodyPlace(b, day, fraction, rb, db);
            return std::sin(ra - rb);
        };
        double s = std::sin(ra - days.ra[i][0]);
        for (int k = 1; k < kSampleDays; ++k) {
            const double r = std::sin(ra - days.ra[i][k]);
            // A body too far in declination at the start of the day cannot come within
            // the limit before the refined instant: not refined.
            if (s * r < 0 && std::cos(ra - days.ra[i][k]) > 0 &&
                std::fabs(dec - days.dec[i][k - 1]) * kDegreesPerRadian <= kApproachLimit + kDailyDeclinationReach) {
                int32_t day = first + k - 1;
                double fraction = f0;
                RefineConjunction(sinDifference, day, fraction);
                double bodyRa = 0, bodyDec = 0;
                BodyPlace(b, day, fraction, bodyRa, bodyDec);
                const double d = (dec - bodyDec) * kDegreesPerRadian;
                if (std::fabs(d) <= kApproachLimit) {
                    const CalendarParts date = FinishInstant(day, fraction);
                    // Listed in the month of the local date its line shows.
                    if (date.month == m_month)
                        Add(MakeEvent(day, fraction, kCloseApproach,
                                      DayPrefix(date.day) + GetBodyName(b) + "  " + Separation(d) +
                                          GetLatitudeSide(d < 0 ? 0 : 1) + DiaryString(IDS_OF) + "  " + name,
                                      d, id, isDeepSky ? b - 100 : b));
                }
            }
            s = r;
        }
    }
}

void SkyDiaryMonthBuilder::AddConstellationsOfMonth()
{
    Add(MakeEvent(m_monthStartJd, m_monthStartFraction, kConstellationsOfMonth, DiaryString(IDS_CONSTELLATIONS_OF_MONTH)));
}

#include "events/skydiary/diarydetails.h"
#include "framework/constants.h"
#include "platform/core_regularfile.h"
#include "events/skydiary/monthbuilder.h"
#include "reports/print/reportdates.h"
#include "framework/bodyframe.h"
#include "res/resids.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::string FormatArgs(const std::string& format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    return buffer;
}

// The format is a string-table entry.
std::string FormatString(unsigned id, ...)
{
    va_list args;
    va_start(args, id);
    std::string text = FormatArgs(DiaryString(id), args);
    va_end(args);
    return text;
}

// The same, with each time ("%2.2d:%2.2d") and each altitude ("%3.0f") of the line given
// as a text.
std::string FormatTexts(unsigned id, ...)
{
    std::string format = DiaryString(id);
    for (const char* field : {"%2.2d:%2.2d", "%3.0f"})
        for (size_t at = format.find(field); at != std::string::npos; at = format.find(field, at + 2))
            format.replace(at, std::strlen(field), "%s");
    va_list args;
    va_start(args, id);
    std::string text = FormatArgs(format, args);
    va_end(args);
    return text;
}

std::string Abbreviation(int month)
{
    char out[4] = "";
    if (month >= 1 && month <= 12)
        MonthAbbreviation(month, out);
    return out;
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The event's instant in ephemeris time.
void EventET(const SkyDiaryEvent& e, int32_t& day, double& fraction)
{
    day = e.m_jd;
    fraction = e.m_dayFraction + ET_UT(e.m_jd, e.m_dayFraction) / 86400.0;
}

// Right ascension and declination of a body as the observer sees it.
void ApparentPlace(int32_t day, double fraction, const double observer[3], int16_t code, double& ra, double& dec,
                   double* distance = nullptr)
{
    double p[3], v[3], s[3];
    TopocentricPosition(day, fraction, observer, code, 2, p, v);
    psf(p, Length(p), s);
    ra = s[1];
    dec = s[2];
    if (distance)
        *distance = s[0];
}

CalendarParts Local(const K32Time& t, double offsetDays) { return CalendarOf(t.day, t.fraction + offsetDays); }

// The visibility query leaves a time the day does not have at day 0, fraction 0.
bool Missing(const K32Time& t) { return t.day == 0 && t.fraction == 0; }

// A time of the visibility query as local hours and minutes, rounded to the minute or
// not; "--:--" when the day has no such event.
std::string Clock(const K32Time& t, double offsetDays, bool round)
{
    if (Missing(t))
        return "--:--";
    CalendarParts p = Local(t, offsetDays);
    if (round)
        RoundToMinute(p, false);
    return DiaryFormat("%2.2d:%2.2d", p.hour, p.minute);
}

class Composer {
public:
    Composer(const SkyDiaryEvent& e, const DiaryDetailContext& c, DiaryEventDetails& out) : e(e), c(c), d(out) {}

    void Run();

private:
    void MeteorShower();
    void ShowerNight(double ra, double dec);
    void MoonPhase();
    void Season();
    void Eclipse(bool lunar);
    void InnerPlanet();
    void Conjunction();
    void Opposition();
    // The visibility query of the Moon (at that place in the sky) for the local day that
    // holds the universal time `when`.
    VisibilityResult Moon(double ra, double dec, const CalendarParts& when);
    // Apply moves the sky to this body (type 6) or direction at this ephemeris time.
    void Target(int index, double ra, double dec, int32_t day, double fraction)
    {
        d.target.index = index;
        d.target.rightAscension = ra;
        d.target.declination = dec;
        d.target.jd = day;
        d.target.fraction = fraction;
    }
    std::string RiseSetLine(const VisibilityResult& r);
    std::string TransitLine(const VisibilityResult& r);

    const SkyDiaryEvent& e;
    const DiaryDetailContext& c;
    DiaryEventDetails& d;
    CalendarParts date;
};

void Composer::Run()
{
    for (std::string& t : d.texts)
        t.clear();
    d.moon = DiaryMoonPhase{};
    d.planet = -1;
    d.caption = e.m_text;
    d.utcOffset = c.utcOffsetHours(e.m_jd, e.m_dayFraction) / 24.0;
    date = CalendarOf(e.m_jd, e.m_dayFraction + (e.m_kind == kMeteorShower ? 0.0 : d.utcOffset));
    RoundToMinute(date, true);
    const std::string label = DiaryString(IDS_LOCAL_TIME);
    const std::string monthName = GetMonthName(date.month);
    if (c.monthFirst)
        d.texts[0] = DiaryFormat("%s   %2.2d      %2.2d:%2.2d (%s)", monthName.c_str(), date.day, date.hour, date.minute,
                            label.c_str());
    else
        d.texts[0] = DiaryFormat("%2.2d  %s     %2.2d:%2.2d (%s)", date.day, monthName.c_str(), date.hour, date.minute,
                            label.c_str());
    d.target = DiaryApplyTarget{};
    d.target.type = 6;
    if (e.m_kind == kConstellationsOfMonth) {
        d.picture = "10.pic";
        d.block = 100;
        d.caption += ":";
        return;
    }
    // The caption is the line without its day.
    const size_t word = d.caption.find_first_of(" \t");
    const size_t rest = word == std::string::npos ? std::string::npos : d.caption.find_first_not_of(" \t", word);
    d.caption = rest == std::string::npos ? std::string() : d.caption.substr(rest);

    switch (e.m_kind) {
    case kMeteorShower:
        d.picture = "1.pic";
        d.block = 10;
        d.target.type = -1;
        MeteorShower();
        break;
    case kSolarEclipse:
    case kLunarEclipse:
        d.picture = e.m_kind == kSolarEclipse ? "2_1.pic" : "2_2.pic";
        d.block = e.m_kind;
        Eclipse(e.m_kind == kLunarEclipse);
        break;
    case kNewMoon:
    case kFirstQuarter:
    case kFullMoon:
    case kLastQuarter:
        d.picture = "3_1.pic";
        d.block = 30;
        MoonPhase();
        break;
    case kMarchEquinox:
    case kJuneSolstice:
    case kSeptemberEquinox:
    case kDecemberSolstice:
    case kPerihelion:
    case kAphelion: {
        static const int blocks[6] = {41, 42, 41, 42, 45, 46};
        d.picture = e.m_kind >= kPerihelion ? "4_2.pic" : "4_1.pic";
        d.block = blocks[e.m_kind - kMarchEquinox];
        Season();
        break;
    }
    case kInnerPlanetEvent:
        InnerPlanet();
        break;
    case kPlanetConjunction:
        d.picture = "8.pic";
        d.block = e.m_detail == 9 ? 81 : 80;
        Conjunction();
        break;
    case kCloseApproach:
        d.picture = "9.pic";
        d.block = e.m_detail == 9 ? 91 : 90;
        Conjunction();
        break;
    case kOpposition:
        d.picture = "5_1.pic";
        d.block = 70;
        Opposition();
        break;
    default:
        d.picture = "4_2.pic";
        d.block = 0;
        break;
    }
}

void Composer::InnerPlanet()
{
    const int planet = e.m_detail;
    const int16_t code = int16_t(planet + 1);
    int32_t day;
    double fraction;
    EventET(e, day, fraction);
    double S[3], VS[3], P[3], VP[3];
    EclipticPositionOfDate(day, fraction, 11, 2, S, VS);
    EclipticPositionOfDate(day, fraction, code, 2, P, VP);
    for (int i = 0; i < 3; ++i) {
        P[i] += S[i];
        VP[i] += VS[i];
    }
    const double rs = Length(S), rp = Length(P);
    const double cosE = rs > 0 && rp > 0 ? (P[0] * S[0] + P[1] * S[1] + P[2] * S[2]) / (rs * rp) : 1.0;
    auto apparent = [](const double p[3], const double v[3]) {
        const double l = std::atan2(p[1], p[0]);
        return l + (std::sin(l) * v[0] - std::cos(l) * v[1]) / kLightSpeedAuPerDay;
    };
    const double x = std::sin(apparent(S, VS) - apparent(P, VP));
    if (cosE > 0.97) {
        d.picture = "5.pic";
        d.block = 52;
        if (rp < 1.0) {
            const double sunRadius = std::atan(GetPlanetRadius(10) / kAuKm / rs);
            const double planetRadius = std::atan(GetPlanetRadius(planet) / kAuKm / rp);
            if (sunRadius + planetRadius >= std::acos(std::fmin(1.0, cosE)))
                d.texts[2] = DiaryString(IDS_TRANSIT_OVER_SUN);
        }
    } else {
        d.picture = "5_2.pic";
        d.block = 50 + planet;
        d.texts[3] = DiaryString(x < 0 ? IDS_EVENING_APPARITION : IDS_MORNING_APPARITION);
        double H[3];
        for (int i = 0; i < 3; ++i)
            H[i] = P[i] - S[i];
        d.texts[4] = FormatString(IDS_MAGNITUDE_FORMAT, star_magnitude(code, P, rp, H, Length(H), nullptr, nullptr));
    }
    ApparentPlace(day, fraction, c.observer, code, d.target.rightAscension, d.target.declination);
    Target(planet, d.target.rightAscension, d.target.declination, day, fraction);
}

// The magnitude of a body (BodyIndex) at an ephemeris time, and with it the Moon's
// illuminated fraction when the body is the Moon.
double BodyMagnitude(int body, int32_t day, double fraction, double* illuminated = nullptr)
{
    double S[3], VS[3], G[3], VG[3], H[3];
    EclipticPositionOfDate(day, fraction, 11, 2, S, VS);
    if (body < 9) {
        EclipticPositionOfDate(day, fraction, int16_t(body + 1), 2, H, VG);
        for (int i = 0; i < 3; ++i)
            G[i] = H[i] + S[i];
    } else {
        EclipticPositionOfDate(day, fraction, 10, 2, G, VG);
        for (int i = 0; i < 3; ++i)
            H[i] = G[i] - S[i];
    }
    return star_magnitude(body < 9 ? body + 1 : 10, G, Length(G), H, Length(H), nullptr, illuminated);
}

void Composer::Conjunction()
{
    const bool approach = e.m_kind == kCloseApproach;
    const int main = approach ? (e.m_detail < 0 ? e.m_detail + 100 : e.m_detail) : e.m_param;
    const int16_t code = int16_t(main == 9 ? 10 : main + 1);
    int32_t day;
    double fraction;
    EventET(e, day, fraction);

    std::string secondName;
    double secondMagnitude = 9999;
    if (approach) {
        double ora = 0, odec = 0;
        if (c.objectInfo)
            c.objectInfo(e.m_detail < 0 ? 1 : 0, e.m_param, day, fraction, ora, odec, secondName, secondMagnitude);
    } else
        secondName = GetBodyName(e.m_detail);

    double S[3], SV[3], P[3], PV[3], s[3], p[3];
    TopocentricPosition(day, fraction, c.observer, 11, 2, S, SV);
    TopocentricPosition(day, fraction, c.observer, code, 2, P, PV);
    psf(S, Length(S), s);
    psf(P, Length(P), p);
    Target(main, p[1], p[2], day, fraction);
    d.texts[4] = FormatString(IDS_IN_CONSTELLATION_LINE_FORMAT, c.constellationName(c.constellationAt(p[1], p[2])).c_str());
    const std::string mainName = GetBodyName(main);
    if (main < 2) {
        const double lengths = Length(P) * Length(S);
        const double cosE = lengths > 0 ? (P[0] * S[0] + P[1] * S[1] + P[2] * S[2]) / lengths : 1.0;
        d.texts[8] = FormatString(IDS_ELONGATION_FORMAT, mainName.c_str(), DiaryString(std::sin(s[1] - p[1]) < 0 ? IDS_EAST_LETTER : IDS_WEST_LETTER).c_str(),
                                  std::acos(std::fmax(-1.0, std::fmin(1.0, cosE))) * kDegreesPerRadian);
    }

    // Altitude and azimuth at the event's time.
    double horizon[9], unused[9], identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, frame[9];
    HorizonToPlanetographical(c.latitude, c.longitude, horizon, unused);
    Matrix3 earth;
    BodyFrameMatrix(0, 3, e.m_jd, e.m_dayFraction, earth);  // the frame takes universal time
    Matrix3ToArray(earth, frame);
    double azimuth = 0, altitude = 0;
    FromRAToAzm(0, horizon, frame, identity, p[1], p[2], &azimuth, &altitude);
    if (altitude > 0) {
        d.texts[3] = FormatString(IDS_ALTITUDE_AZIMUTH_FORMAT, altitude * kDegreesPerRadian, azimuth * kDegreesPerRadian);
        double sunAzimuth = 0, sunAltitude = 0;
        FromRAToAzm(0, horizon, frame, identity, s[1], s[2], &sunAzimuth, &sunAltitude);
        if (sunAltitude < 0)
            d.texts[2] = DiaryString(IDS_VISIBLE) + " " + DiaryString(IDS_FROM_CURRENT_LOCATION);
        else
            d.texts[2] = DiaryString(IDS_INVISIBLE) + " " + DiaryString(IDS_FROM_CURRENT_LOCATION) + " " + DiaryString(IDS_BECAUSE_OF_DAYLIGHT);
    } else
        d.texts[2] = DiaryString(IDS_INVISIBLE) + " " + DiaryString(IDS_FROM_CURRENT_LOCATION);

    const double mainMagnitude = BodyMagnitude(main, day, fraction);
    if (approach) {
        d.texts[5] = FormatString(IDS_PLANET_MAGNITUDE_FORMAT, secondName.c_str(), secondMagnitude);
        d.texts[6] = FormatString(IDS_PLANET_MAGNITUDE_FORMAT, mainName.c_str(), mainMagnitude);
    } else {
        d.texts[5] = FormatString(IDS_PLANET_MAGNITUDE_FORMAT, mainName.c_str(), mainMagnitude);
        d.texts[6] = FormatString(IDS_PLANET_MAGNITUDE_FORMAT, secondName.c_str(), BodyMagnitude(e.m_detail, day, fraction));
    }
    double lit = 0;
    BodyMagnitude(9, day, fraction, &lit);
    d.texts[7] = FormatString(IDS_MOON_PHASE_FORMAT, 100 * lit) + "%";
    if (approach && main == 9) {
        // The Moon's close approach pictures the Moon at that phase: waxing while it
        // stands east of the Sun (both seen from the Earth's centre). A planet's shows
        // no Moon.
        double G[3], GV[3];
        EclipticPositionOfDate(day, fraction, 11, 2, S, SV);
        EclipticPositionOfDate(day, fraction, 10, 2, G, GV);
        d.moon.lit = lit;
        d.moon.waxing = S[0] * G[1] - S[1] * G[0] > 0;
    }
}

void Composer::Opposition()
{
    const int planet = e.m_detail;
    const int16_t code = int16_t(planet + 1);
    int32_t day;
    double fraction;
    EventET(e, day, fraction);
    double ra, dec;
    ApparentPlace(day, fraction, c.observer, code, ra, dec);
    Target(planet, ra, dec, day, fraction);
    d.planet = planet;
    d.texts[3] = FormatString(IDS_IN_CONSTELLATION_FORMAT, GetBodyName(planet).c_str(), c.constellationName(c.constellationAt(ra, dec)).c_str());

    VisibilityResult r{};
    visibility(MakeVisibilityRequest(0, code, CalendarOf(day, fraction), c.longitude, c.latitude, ra, dec), 0, &r);
    bool visible;
    if (r.darknessStatus == 1 || r.objectStatus == -1)
        visible = false;
    else if (r.objectStatus == 1)
        visible = true;
    else {
        auto local = [&](K32Time t) {
            t.fraction += d.utcOffset;
            adjust_JD(&t.day, &t.fraction);
            return t.fraction;
        };
        visible = local(r.rise) < local(r.morningLimit) || local(r.set) > local(r.eveningLimit) ||
                  r.darknessStatus == -1;
    }
    d.texts[2] = DiaryString(visible ? IDS_VISIBLE : IDS_INVISIBLE) + " " + DiaryString(IDS_FROM_CURRENT_LOCATION);

    double S[3], VS[3], P[3], VP[3], G[3];
    EclipticPositionOfDate(day, fraction, 11, 2, S, VS);
    EclipticPositionOfDate(day, fraction, code, 2, P, VP);
    for (int i = 0; i < 3; ++i)
        G[i] = P[i] + S[i];
    d.texts[4] = FormatString(IDS_MAGNITUDE_FORMAT, star_magnitude(code, G, Length(G), P, Length(P), nullptr, nullptr));
}

VisibilityResult Composer::Moon(double ra, double dec, const CalendarParts& when)
{
    // The days are counted in the local time the lines are shown in.
    VisibilityRequest q = MakeVisibilityRequest(0, 10, when, c.longitude, c.latitude, ra, dec);
    q.zoneHours = d.utcOffset * 24;
    VisibilityResult r{};
    visibility(q, 0, &r);
    return r;
}

std::string Composer::RiseSetLine(const VisibilityResult& r)
{
    return FormatTexts(IDS_MOONRISE_MOONSET_FORMAT, Clock(r.rise, d.utcOffset, true).c_str(), Clock(r.set, d.utcOffset, true).c_str());
}

std::string Composer::TransitLine(const VisibilityResult& r)
{
    const std::string altitude = Missing(r.transit) ? " --" : DiaryFormat("%3.0f", r.transitAltitude * kDegreesPerRadian);
    return FormatTexts(IDS_MERIDIAN_PASSAGE_FORMAT, Clock(r.transit, d.utcOffset, false).c_str(), altitude.c_str());
}

void Composer::MeteorShower()
{
    const std::string monthName = GetMonthName(date.month);
    for (const MeteorShowerRecord& m : ReadMeteorShowers(c.meteorPath.c_str())) {
        if (m.maxMonth != date.month || m.maxDay != e.m_detail)
            continue;
        d.texts[0] = DiaryFormat("%2.2d  %s", date.day, monthName.c_str());
        const std::string active = DiaryString(IDS_ACTIVE_DATES);
        if (m.firstMonth == m.lastMonth)
            d.texts[5] = DiaryFormat("%s      %d - %d  %s", active.c_str(), m.firstDay, m.lastDay, monthName.c_str());
        else
            d.texts[5] = DiaryFormat("%s     %2.2d %s - %2.2d  %s", active.c_str(), m.firstDay,
                                Abbreviation(m.firstMonth).c_str(), m.lastDay, Abbreviation(m.lastMonth).c_str());
        const std::string rate = DiaryString(IDS_ZENITHAL_HOURLY_RATE);
        if (m.rate >= 0)
            d.texts[6] = DiaryFormat("%s  %3d", rate.c_str(), m.rate);
        else
            d.texts[6] = rate + "  -  " + DiaryString(IDS_RATE_VARIABLE);
        d.texts[2] = FormatString(m.decDegrees >= 0 ? IDS_RADIANT_NORTH_FORMAT : IDS_RADIANT_SOUTH_FORMAT, m.raHours, m.raMinutes, m.decDegrees);
        d.texts[1] = FormatString(IDS_PARENT_BODY_FORMAT, m.parentBody.c_str());
        d.texts[3] = DiaryString(IDS_NIGHT_OF_SHOWER_MAXIMUM);
        const double ra = hour_to_rad(int16_t(m.raHours), int16_t(m.raMinutes), 0, 0);
        const double dec = m.decDegrees / kDegreesPerRadian;

        // The Moon's illumination on the day of maximum.
        int32_t day;
        double fraction;
        EventET(e, day, fraction);
        const CalendarParts et = CalendarOf(day, fraction);
        int32_t wd;
        double wf;
        dj(&wd, &wf, et.year, et.month, int16_t(m.maxDay), 0, 0, 0.0);
        double S[3], SV[3], M[3], MV[3], H[3];
        EclipticPositionOfDate(wd, wf, 11, 2, S, SV);
        EclipticPositionOfDate(wd, wf, 10, 2, M, MV);
        for (int i = 0; i < 3; ++i)
            H[i] = M[i] - S[i];
        double lit = 0;
        star_magnitude(10, M, Length(M), H, Length(H), nullptr, &lit);
        d.texts[7] = FormatString(IDS_MOON_ILLUMINATION_FORMAT, 100 * lit) + "%";

        ShowerNight(ra, dec);

        Target(-1, ra, dec, e.m_jd, 0.5 - d.utcOffset + ET_UT(e.m_jd, e.m_dayFraction) / 86400.0);
        return;
    }
}

void Composer::ShowerNight(double ra, double dec)
{
    // The shower's night is that of its date where the observer is: the event's instant,
    // 0h universal time, falls on the day before west of Greenwich, so the day asked about
    // is the one holding local noon of that date.
    const int32_t noonDay = e.m_jd;
    const double noonFraction = e.m_dayFraction + 0.5 - d.utcOffset;
    const CalendarParts night = CalendarOf(noonDay, noonFraction);
    const double fraction = noonFraction + ET_UT(noonDay, noonFraction) / 86400.0;
    double mra, mdec;
    ApparentPlace(noonDay, fraction, c.observer, 10, mra, mdec);
    d.texts[8] = RiseSetLine(Moon(mra, mdec, night));

    VisibilityRequest q = MakeVisibilityRequest(1, -1, night, c.longitude, c.latitude, ra, dec);
    q.copyNumber = 10;
    VisibilityResult r{};
    visibility(q, 0, &r);
    // The time shown is local time, so the line says so.
    d.texts[4] = TransitLine(r);
}

void Composer::MoonPhase()
{
    int32_t day;
    double fraction;
    EventET(e, day, fraction);
    double ra, dec, distance;
    ApparentPlace(day, fraction, c.observer, 10, ra, dec, &distance);
    // The event's local day.
    const VisibilityResult r = Moon(ra, dec, CalendarOf(e.m_jd, e.m_dayFraction));
    d.texts[2] = TransitLine(r);
    d.texts[3] = RiseSetLine(r);
    d.texts[5] = FormatString(IDS_EARTH_MOON_DISTANCE_FORMAT, int(distance * kAuKm));
    // The size the Moon shows at that distance, at the same instant.
    const double radius = GetPlanetRadius(9) / kAuKm;
    const double size = distance > radius ? 2 * std::asin(radius / distance) : 0.0;
    int16_t deg, min, sec;
    rad_to_degree(size, 0, &deg, &min, &sec);
    d.texts[6] = FormatString(IDS_MOON_ANGULAR_SIZE_FORMAT, min, sec);
    Target(9, ra, dec, day, fraction);
}

void Composer::Season()
{
    const double r = e.m_value;
    d.texts[2] = FormatString(IDS_EARTH_SUN_DISTANCE_FORMAT, int(r * kAuKm));
    const double diameter = 2 * GetPlanetRadius(10) / kAuKm;
    int16_t deg, min, sec;
    rad_to_degree(r > 0 ? std::atan(diameter / r) : 0.0, 0, &deg, &min, &sec);
    d.texts[3] = FormatString(IDS_SUN_ANGULAR_SIZE_FORMAT, min, sec);
    int32_t day;
    double fraction;
    EventET(e, day, fraction);
    ApparentPlace(day, fraction, c.observer, 11, d.target.rightAscension, d.target.declination);
    Target(10, d.target.rightAscension, d.target.declination, day, fraction);
}

void Composer::Eclipse(bool lunar)
{
    SolarEclipseRecord solar{};
    LunarEclipseRecord moon{};
    EclipseCircumstances(lunar ? 1 : 0, e.m_value, &solar, &moon);
    const std::string localTime = DiaryString(IDS_LOCAL_TIME);
    if (!lunar) {
        static const unsigned typeNames[4] = {65, 66, 67, 68};
        d.texts[2] = DiaryString(IDS_SOLAR_ECLIPSE_TYPE);
        if (solar.type >= 0 && solar.type <= 3)
            d.texts[2] += " " + DiaryString(typeNames[solar.type]);
        d.texts[2] += ",  " + DiaryString(solar.central == 0 ? IDS_ECLIPSE_CENTRAL : IDS_ECLIPSE_NON_CENTRAL);
        LocalEclipseRecord here{};
        const int16_t local = EclipseAtLocation(c.latitude, c.longitude, solar, &here);
        if (local == 1) {
            solar.greatest = here.maximum;
            solar.begin = here.begin;
            solar.end = here.end;
        }
        d.texts[1] = DiaryString(local == 1 ? IDS_VISIBLE : IDS_INVISIBLE) + " " + DiaryString(IDS_FROM_CURRENT_LOCATION);
        auto phase = [&](const K32Time& t, double latitude, double longitude, bool round) {
            CalendarParts p = local ? Local(t, d.utcOffset) : CalendarOf(t.day, t.fraction);
            if (round)
                RoundToMinute(p, false);
            if (local)
                return DiaryFormat("                     %2d %s  %2d:%2d  (%s)", p.day, Abbreviation(p.month).c_str(), p.hour,
                              p.minute, localTime.c_str());
            int16_t latD, latM, latS, lonD, lonM, lonS;
            rad_to_degree(std::fabs(latitude), 0, &latD, &latM, &latS);
            rad_to_degree(std::fabs(longitude), 0, &lonD, &lonM, &lonS);
            return DiaryFormat("%2d %s %2d:%2d (%s)    %2d\xB0%2d'%s  %3d\xB0%2d'%s", p.day, Abbreviation(p.month).c_str(),
                          p.hour, p.minute, DiaryString(IDS_UT).c_str(), latD, latM,
                          DiaryString(latitude < 0 ? IDS_SOUTH_LETTER : IDS_NORTH_LETTER).c_str(), lonD, lonM,
                          DiaryString(longitude < 0 ? IDS_WEST_LETTER : IDS_EAST_LETTER).c_str());
        };
        d.texts[3] = DiaryString(IDS_ECLIPSE_BEGINS);
        d.texts[4] = phase(solar.begin, solar.beginLatitude, solar.beginLongitude, false);
        d.texts[5] = DiaryString(IDS_GREATEST_ECLIPSE);
        d.texts[6] = phase(solar.greatest, solar.greatestLatitude, solar.greatestLongitude, true);
        d.texts[7] = DiaryString(IDS_ECLIPSE_ENDS);
        d.texts[8] = phase(solar.end, solar.endLatitude, solar.endLongitude, false);
    } else {
        d.texts[2] = DiaryString(IDS_LUNAR_ECLIPSE_TYPE);
        if (moon.type == 0)
            d.texts[2] += " " + DiaryString(IDS_ECLIPSE_PENUMBRAL);
        else if (moon.type == 1)
            d.texts[2] += " " + DiaryString(IDS_ECLIPSE_UMBRAL);
        else if (moon.type == 3)
            d.texts[2] += " " + DiaryString(IDS_ECLIPSE_PARTIAL);
        auto when = [&](const K32Time& t, const char* lead) {
            const CalendarParts p = Local(t, d.utcOffset);
            return DiaryFormat("%s%2.2d %s %2.2d:%2.2d (%s)", lead, p.day, Abbreviation(p.month).c_str(), p.hour, p.minute,
                          localTime.c_str());
        };
        if (moon.type != 0)
            d.texts[3] = DiaryString(IDS_MOON_ENTERS_UMBRA) + when(moon.umbraBegin, " ");
        if (moon.type == 1)
            d.texts[4] = DiaryString(IDS_MOON_ENTERS_TOTALITY) + when(moon.totalBegin, " ");
        d.texts[5] = DiaryString(IDS_MIDDLE_OF_ECLIPSE) + when(moon.middle, "   ");
        if (moon.type == 1)
            d.texts[6] = DiaryString(IDS_MOON_LEAVES_TOTALITY) + when(moon.totalEnd, " ");
        if (moon.type != 0)
            d.texts[7] = DiaryString(IDS_MOON_LEAVES_UMBRA) + when(moon.umbraEnd, " ");
    }
    int32_t day;
    double fraction;
    EventET(e, day, fraction);
    ApparentPlace(day, fraction, c.observer, lunar ? 10 : 11, d.target.rightAscension, d.target.declination);
    Target(lunar ? 9 : 10, d.target.rightAscension, d.target.declination, day, fraction);
}

}  // namespace

void ComposeEventDetails(const SkyDiaryEvent& event, const DiaryDetailContext& context, DiaryEventDetails& out)
{
    Composer(event, context, out).Run();
}

std::string ReadDiaryText(const char* path, int block)
{
    std::string text;
    FILE* f = path ? NXOpenRegularStream(path, "r") : nullptr;
    if (!f)
        return text;
    char line[1024];
    auto readLine = [&]() {
        if (!std::fgets(line, sizeof line, f))
            return false;
        line[std::strcspn(line, "\r\n")] = 0;
        return true;
    };
    while (readLine()) {
        int number = 0;
        if (std::sscanf(line, "%d", &number) != 1 || number <= 0)
            break;
        const bool wanted = number == block;
        for (int i = 0; i < 9 && readLine(); ++i)
            if (wanted)
                text += std::string(line) + " ";
        if (wanted)
            break;
    }
    std::fclose(f);
    return text;
}

VisibilityRequest MakeVisibilityRequest(int16_t objectClass, int16_t number, const CalendarParts& date,
                                        double longitude, double latitude, double rightAscension,
                                        double declination)
{
    VisibilityRequest q{};
    q.reserved0 = 0;
    q.observerBody = 3;
    q.objectClass = objectClass;
    q.objectNumber = number;
    q.year = date.year;
    q.month = date.month;
    q.day = date.day;
    q.hour = date.hour;
    q.minute = date.minute;
    q.zoneHours = NominalZoneHours(longitude);
    q.latitude = std::fmax(-1.570796326794895, std::fmin(1.570796326794895, latitude));
    q.longitude = longitude;
    q.height = 0.0;
    q.rightAscension = rightAscension;
    q.declination = declination;
    q.copyNumber = number;
    q.copy70 = 10;
    q.copyClass = objectClass;
    q.copyRightAscension = rightAscension;
    q.copyDeclination = declination;
    return q;
}

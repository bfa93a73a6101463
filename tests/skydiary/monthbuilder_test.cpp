// The Sky Diary's month builder against published dates of the Moon's phases, the
// seasons, the planets' configurations and the eclipses.
#include "events/skydiary/monthbuilder.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <string>

namespace {

struct Found {
    std::vector<SkyDiaryEvent> events;
    std::vector<int> progress;
    MoonPhaseEntry phases[kMoonPhaseRows];
};

Found BuildMonth(int year, int month, double zoneHours = 0.0, const std::string& meteors = "",
                 double latitude = 0.0, double longitude = 0.0)
{
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, int16_t(year), int16_t(month), 1, 0, 0, 0.0);
    b.m_latitude = latitude;
    b.m_longitude = longitude;
    equator(3, latitude, longitude, 0.0, b.m_observerVector);
    b.m_meteorPath = meteors;
    b.m_utcOffsetHours = [zoneHours](int32_t, double) { return zoneHours; };
    Found f;
    b.m_onProgress = [&](int p) { f.progress.push_back(p); };
    int lines = 0;
    b.m_onEvent = [&](const SkyDiaryEvent&) { ++lines; };
    b.Build();
    EXPECT_EQ(lines, int(b.m_events.size()));
    f.events = b.m_events;
    for (int i = 0; i < kMoonPhaseRows; ++i)
        f.phases[i] = b.m_moonPhases[i];
    return f;
}

double JulianDate(int year, int month, int day, int hour, int minute)
{
    int32_t d;
    double f;
    dj(&d, &f, int16_t(year), int16_t(month), int16_t(day), int16_t(hour), int16_t(minute), 0.0);
    return d + f;
}

}  // namespace

// One record of the meteor-shower file: name 15, parent body 26, maximum, first and last
// active day and month 2 each, rate 3, radiant hours and minutes 2 each, declination 4.
std::string MeteorRecord(const char* name, const char* parent, int maxDay, int maxMonth, int firstDay,
                         int firstMonth, int lastDay, int lastMonth, int rate, int raH, int raM, int dec)
{
    char r[80];
    std::snprintf(r, sizeof r, "%-15s%-26s%02d%02d%02d%02d%02d%02d%3d%2d%2d%+4d", name, parent, maxDay, maxMonth,
                  firstDay, firstMonth, lastDay, lastMonth, rate, raH, raM, dec);
    EXPECT_EQ(std::strlen(r), 64u) << name;
    return r;
}

namespace {

const SkyDiaryEvent* FindText(const Found& f, const std::string& text)
{
    for (const SkyDiaryEvent& e : f.events)
        if (e.m_text == text)
            return &e;
    return nullptr;
}

}  // namespace

TEST(SkyDiaryMonth, PhasesSeasonsAndPlanetEventsFallOnTheirPublishedInstants)
{
    // Published UT instants (to the minute where the almanac gives them).
    struct Case {
        int year, month;
        const char* line;
        int day, hour, minute;
        double toleranceMinutes;
    } cases[] = {
        {2024, 4, "08th    New Moon", 8, 18, 21, 3},
        {2024, 4, "15th    First Quarter of Moon", 15, 19, 13, 3},
        {2024, 4, "23rd    Full Moon", 23, 23, 49, 3},
        {2024, 4, "02nd   Last Quarter of Moon", 2, 3, 15, 3},
        {2024, 3, "20th    Equinox", 20, 3, 6, 3},
        {2024, 6, "20th    Summer solstice", 20, 20, 51, 3},
        {2024, 9, "22nd   Equinox", 22, 12, 44, 3},
        {2024, 12, "21st    Winter solstice", 21, 9, 20, 3},
        {2024, 1, "03rd    Earth at perihelion", 3, 0, 39, 45},
        {2024, 7, "05th    Earth at aphelion", 5, 5, 6, 45},
        {2024, 6, "04th    Venus at superior conjunction", 4, 15, 0, 120},
        {2024, 4, "11th    Mercury at inferior conjunction", 11, 23, 0, 120},
        {2024, 9, "08th    Saturn at opposition", 8, 5, 0, 240},
        {2024, 12, "07th    Jupiter at opposition", 7, 21, 0, 240},
        {2024, 4, "08th    Eclipse of Sun", 8, 18, 17, 3},
        {2024, 9, "18th    Eclipse of Moon", 18, 2, 44, 3},
    };
    int year = 0, month = 0;
    Found f;
    for (const Case& c : cases) {
        if (c.year != year || c.month != month) {
            f = BuildMonth(c.year, c.month);
            year = c.year;
            month = c.month;
        }
        const SkyDiaryEvent* e = FindText(f, c.line);
        ASSERT_NE(e, nullptr) << c.line << " in " << c.month << "/" << c.year;
        const double minutes = (e->m_jd + e->m_dayFraction - JulianDate(c.year, c.month, c.day, c.hour, c.minute)) * 1440;
        EXPECT_LT(std::fabs(minutes), c.toleranceMinutes) << c.line;
    }
}

TEST(SkyDiaryMonth, OppositionsFallWhereTheApparentLongitudesDifferByHalfATurn)
{
    // The instants (UT) when the apparent geocentric ecliptic longitudes of the planet and
    // the Sun differ by 180 degrees, from a JPL-based ephemeris (swetest 2.10.03 with
    // swe-basic-data: the zero of lon(planet) - lon(Sun) - 180 by bisection, apparent
    // places). Those of 2024 and 2025 are the almanacs' published instants.
    struct Case {
        int year, month;
        const char* line;
        int day, hour, minute, second;
    } cases[] = {
        {2027, 2, "19th    Mars at opposition", 19, 15, 50, 56},
        {2027, 2, "11th    Jupiter at opposition", 11, 0, 28, 49},
        {2027, 10, "18th    Saturn at opposition", 18, 0, 35, 34},
        {2025, 1, "16th    Mars at opposition", 16, 2, 38, 35},
        {2024, 12, "07th    Jupiter at opposition", 7, 20, 58, 1},
        {2024, 9, "08th    Saturn at opposition", 8, 4, 35, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Found f = BuildMonth(c.year, c.month);
        const SkyDiaryEvent* e = FindText(f, c.line);
        ASSERT_NE(e, nullptr);
        const double seconds =
            (e->m_jd + e->m_dayFraction - JulianDate(c.year, c.month, c.day, c.hour, c.minute)) * 86400 - c.second;
        EXPECT_LT(std::fabs(seconds), 60.0) << seconds << " s";
    }
}

TEST(SkyDiaryMonth, GreatestElongationLineCarriesTheSideAndTheAngle)
{
    // Mercury's greatest eastern elongation of 2024 March 24: 18.7 degrees.
    const Found f = BuildMonth(2024, 3);
    const SkyDiaryEvent* e = FindText(f, "24th    Mercury greatest elongation E.(19\xB0)");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_kind, kInnerPlanetEvent);
    EXPECT_EQ(e->m_detail, 0);
    EXPECT_LT(e->m_value, 1.0);  // the distance from the Earth
}

TEST(SkyDiaryMonth, AMonthOfFivePhasesFillsTheTableAndLocalTimeMovesThePhasesAcrossTheMonthEnd)
{
    // 2024 December: New Moon on the 1st at 06:21 UT and again on the 30th.
    Found f = BuildMonth(2024, 12);
    const int expected[kMoonPhaseRows] = {0, 1, 2, 3, 0};
    for (int i = 0; i < kMoonPhaseRows; ++i)
        EXPECT_EQ(f.phases[i].m_phase, expected[i]) << i;
    // The table is in ephemeris time, the event in universal time.
    const SkyDiaryEvent* first = FindText(f, "01st    New Moon");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR((f.phases[0].m_jd + f.phases[0].m_dayFraction) - (first->m_jd + first->m_dayFraction),
                ET_UT(first->m_jd, first->m_dayFraction) / 86400, 1e-9);

    // Seven hours west of Greenwich that New Moon is on November 30th.
    f = BuildMonth(2024, 12, -7.0);
    EXPECT_EQ(FindText(f, "01st    New Moon"), nullptr);
    EXPECT_EQ(f.phases[4].m_phase, -1);
    f = BuildMonth(2024, 11, -7.0);
    EXPECT_NE(FindText(f, "30th    New Moon"), nullptr);
    EXPECT_NE(FindText(f, "01st    New Moon"), nullptr);  // Nov 1, 12:47 UT
}

TEST(SkyDiaryMonth, AnOppositionOnTheLastDayOfAMonthIsNotListedAgainOnTheFirstOfTheNext)
{
    // Saturn was at opposition on 2003 December 31.
    Found f = BuildMonth(2003, 12);
    EXPECT_NE(FindText(f, "31st    Saturn at opposition"), nullptr);
    f = BuildMonth(2004, 1);
    for (const SkyDiaryEvent& e : f.events)
        EXPECT_NE(e.m_kind, kOpposition) << e.m_text;
}

TEST(SkyDiaryMonth, EclipsesListedOnceByLocalDateWithTheirSearchTime)
{
    // 2024 March 25: a penumbral eclipse of the Moon, middle at 07:13 UT.
    Found f = BuildMonth(2024, 3);
    int lunar = 0;
    for (const SkyDiaryEvent& e : f.events)
        if (e.m_kind == kLunarEclipse) {
            ++lunar;
            EXPECT_EQ(e.m_text, "25th    Eclipse of Moon");
            EXPECT_EQ(e.m_param, 0);  // penumbral
            LunarEclipseRecord again{};
            ASSERT_EQ(EclipseCircumstances(1, e.m_value, nullptr, &again), 1);
            EXPECT_EQ(again.middle.day, e.m_jd);
        }
    EXPECT_EQ(lunar, 1);

    // The total eclipse of the Sun of 2024 April 8 seen from Dallas: local maximum
    // replaces the greatest eclipse, and the event says the place sees it.
    const double deg = M_PI / 180;
    f = BuildMonth(2024, 4, -5.0, "", 32.78 * deg, -96.8 * deg);
    const SkyDiaryEvent* solar = FindText(f, "08th    Eclipse of Sun");
    ASSERT_NE(solar, nullptr);
    EXPECT_NE(solar->m_detail, 0);
    EXPECT_NEAR((solar->m_jd + solar->m_dayFraction - JulianDate(2024, 4, 8, 18, 42)) * 1440, 0, 3);
}

TEST(SkyDiaryMonth, MeteorShowersComeFromWholeRecordsOfTheMonth)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "skydiary_meteor_test.ctl";
    {
        std::ofstream out(file, std::ios::binary);
        out << MeteorRecord("Perseids", "109P/Swift-Tuttle", 12, 8, 17, 7, 24, 8, 100, 3, 4, 58);
        out << MeteorRecord("Kappa Cygnids", "unknown", 13, 8, 3, 8, 25, 8, 3, 19, 20, 59);
        out << MeteorRecord("Orionids", "1P/Halley", 21, 10, 2, 10, 7, 11, 20, 6, 20, 16);
        out << "Broken         record";  // not a whole record
    }
    ASSERT_EQ(fs::file_size(file) % 64, 21u);
    const Found f = BuildMonth(2024, 8, 0.0, file.string());
    std::vector<std::string> showers;
    for (const SkyDiaryEvent& e : f.events)
        if (e.m_kind == kMeteorShower) {
            showers.push_back(e.m_text);
            EXPECT_EQ(e.m_jd + e.m_dayFraction, JulianDate(2024, 8, e.m_detail, 0, 0));
        }
    EXPECT_EQ(showers, (std::vector<std::string>{"12th    Meteor shower Perseids       ",
                                                  "13th    Meteor shower Kappa Cygnids  "}));
    fs::remove(file);
}

TEST(SkyDiaryMonth, TheSearchesRunInOrderWithTheirProgressAndEndWithTheConstellations)
{
    const Found f = BuildMonth(2024, 12, 0.0, "/nonexistent/meteor.ctl");
    ASSERT_FALSE(f.events.empty());
    EXPECT_EQ(f.events.back().m_kind, kConstellationsOfMonth);
    EXPECT_EQ(f.events.back().m_text, "Constellations of the month");
    // meteors 1, eclipses 2 3, five phases 4-8, seasons 8-13, Mercury and Venus 16 18,
    // Mars Jupiter Saturn 20 23 26, the planet pairs 32-52, no stars file, then done.
    EXPECT_EQ(f.progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 16, 18, 20, 23, 26, 32, 37,
                                            42, 47, 52, 100}));
}

TEST(SkyDiaryMonth, ConjunctionsInRightAscensionOfPlanetPairsAndOfTheMoonWithCatalogueObjects)
{
    // The great conjunction of Jupiter and Saturn, 2020 December 21, Jupiter south.
    Found f = BuildMonth(2020, 12);
    const SkyDiaryEvent* great = nullptr;
    for (const SkyDiaryEvent& e : f.events)
        if (e.m_kind == kPlanetConjunction && e.m_param == 4 && e.m_detail == 5)
            great = &e;
    ASSERT_NE(great, nullptr);
    EXPECT_EQ(great->m_text.substr(0, 19), "21st    Jupiter  0.") << great->m_text;
    EXPECT_EQ(great->m_text.substr(great->m_text.size() - 13), "S  of  Saturn") << great->m_text;
    EXPECT_LT(great->m_value, 0);
    EXPECT_GT(great->m_value, -0.2);
    // Every Moon pair listed is within 5 degrees.
    for (const SkyDiaryEvent& e : f.events) {
        if (e.m_kind == kPlanetConjunction && e.m_detail == 9) {
            EXPECT_LE(std::fabs(e.m_value), 5.0) << e.m_text;
        }
    }

    // A star and a deep-sky object at Regulus' place: the Moon passed it within a degree
    // every month of 2024.
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "skydiary_stars_test.ctl";
    std::ofstream(file, std::ios::binary) << "    123     -1    456     -1";
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, 2024, 5, 1, 0, 0, 0.0);
    b.m_starsPath = file.string();
    std::vector<int> asked;
    b.m_objectPlace = [&](int deep, int32_t id, int32_t, double, double& ra, double& dec, std::string& name,
                          double& magnitude) {
        asked.push_back(deep ? -id : id);
        ra = (10 + 8.0 / 60 + 22.3 / 3600) * 15 * M_PI / 180;
        dec = (11 + 58.0 / 60) * M_PI / 180;
        name = deep ? "Cluster" : "Regulus";
        magnitude = 1.4;
        return true;
    };
    std::vector<int> progress;
    b.m_onProgress = [&](int p) { progress.push_back(p); };
    b.Build();
    fs::remove(file);
    EXPECT_EQ(asked, (std::vector<int>{123, -456}));
    // The two objects share the steps from 58 % on.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 58), progress.end());
    EXPECT_NE(std::find(progress.begin(), progress.end(), 78), progress.end());
    int star = 0, cluster = 0;
    for (const SkyDiaryEvent& e : b.m_events) {
        if (e.m_kind != kCloseApproach)
            continue;
        EXPECT_LE(std::fabs(e.m_value), 5.0);
        if (e.m_detail == 9 && e.m_param == 123) {
            ++star;
            EXPECT_NE(e.m_text.find("Moon  "), std::string::npos) << e.m_text;
            EXPECT_EQ(e.m_text.substr(e.m_text.size() - 13), "  of  Regulus") << e.m_text;
            // N when the body is north of the object.
            EXPECT_EQ(e.m_text[e.m_text.size() - 14], e.m_value < 0 ? 'N' : 'S') << e.m_text;
        }
        if (e.m_detail == 9 - 100 && e.m_param == 456)
            ++cluster;
    }
    EXPECT_EQ(star, 1);
    EXPECT_EQ(cluster, 1);
}

// A list of 400 objects (the built list holds well over a hundred) moves the progress on
// from 58 % without ever passing 100 % or going back.
TEST(SkyDiaryMonth, TheProgressOfALongObjectListStaysWithinItsShare)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("skydiary_many_" + std::to_string(getpid()) + ".ctl");
    {
        std::ofstream out(file, std::ios::binary);
        for (int id = 0; id < 300; ++id)
            out << "    " << std::setw(3) << id;
        out << "     -1";
        for (int id = 0; id < 100; ++id)
            out << "    " << std::setw(3) << id;
    }
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, 2024, 5, 1, 0, 0, 0.0);
    b.m_starsPath = file.string();
    int asked = 0;
    b.m_objectPlace = [&](int, int32_t, int32_t, double, double&, double&, std::string&, double&) {
        ++asked;
        return false;
    };
    std::vector<int> progress;
    b.m_onProgress = [&](int p) { progress.push_back(p); };
    b.AddCloseApproaches();
    fs::remove(file);
    EXPECT_EQ(asked, 400) << "a section ends at the end of the file";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 58);
    EXPECT_GE(progress.back(), 98);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.back(), 100);
}

namespace {

// The conjunctions of the planet pairs and the close approaches to objects along the
// ecliptic (id n at 3n degrees of right ascension) and to one near a bright star of
// Scorpius (id 500, 16h35m30s -26 26') that the diary lists for a month at a place whose clocks
// are `zone` hours ahead of Greenwich.
std::vector<SkyDiaryEvent> ConjunctionsListed(int year, int month, double zone, double latitude, double longitude,
                                              const std::string& objects)
{
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, int16_t(year), int16_t(month), 1, 0, 0, 0.0);
    b.m_monthYear = int16_t(year);
    b.m_month = int16_t(month);
    b.m_latitude = latitude;
    b.m_longitude = longitude;
    equator(3, latitude, longitude, 0.0, b.m_observerVector);
    b.m_utcOffsetHours = [zone](int32_t, double) { return zone; };
    b.m_starsPath = objects;
    b.m_objectPlace = [](int, int32_t id, int32_t, double, double& ra, double& dec, std::string& name, double&) {
        if (id == 500) {
            ra = (16 + 35.0 / 60 + 30.0 / 3600) * 15 * M_PI / 180;
            dec = -(26 + 25.9 / 60) * M_PI / 180;
        } else {
            ra = id * 3 * M_PI / 180;
            dec = std::atan(std::sin(ra) * std::tan(23.44 * M_PI / 180));
        }
        name = "Object " + std::to_string(id);
        return true;
    };
    b.AddPlanetConjunctions();
    b.AddCloseApproaches();
    return b.m_events;
}

// What identifies a conjunction whichever month lists it: kind, bodies, universal minute.
std::string Key(const SkyDiaryEvent& e)
{
    return std::to_string(e.m_kind) + " " + std::to_string(e.m_param) + " " + std::to_string(e.m_detail) + " " +
           std::to_string(std::llround((e.m_jd + e.m_dayFraction) * 1440));
}

}  // namespace

// A conjunction belongs to the month of the local date its line shows. For places east and
// west of Greenwich the events of three months, taken at the same place with Greenwich
// time, are each listed exactly once in those months, in the month of their local date,
// with that day in front; none is lost at a month's edge, where the local date and the
// universal date differ.
TEST(SkyDiaryMonth, AConjunctionIsListedOnceInTheMonthOfItsLocalDate)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("skydiary_edges_" + std::to_string(getpid()) + ".ctl");
    {
        std::ofstream out(file, std::ios::binary);
        for (int id = 0; id < 120; ++id)
            out << "    " << std::setw(3) << id;
        out << "    500     -1     -1";
    }
    constexpr double deg = M_PI / 180;
    const struct Place {
        const char* name;
        double zone, latitude, longitude;
    } places[] = {
        {"Buenos Aires", -3, -34.6, -58.4},
        {"Honolulu", -10, 21.3, -157.9},
        {"Tokyo", 9, 35.7, 139.7},
        {"Kiritimati", 14, 1.9, -157.4},
    };
    const int months[][2] = {{2027, 1}, {2027, 2}, {2027, 3}};
    int edges = 0;
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // Every event of the three months, by its universal date.
        std::map<std::string, SkyDiaryEvent> all;
        for (const auto& m : months)
            for (const SkyDiaryEvent& e : ConjunctionsListed(m[0], m[1], 0, p.latitude * deg, p.longitude * deg,
                                                             file.string()))
                all[Key(e)] = e;
        ASSERT_GT(all.size(), 50u);
        // Where the local clocks list them.
        std::map<std::string, std::vector<int>> listedIn;
        for (const auto& m : months)
            for (const SkyDiaryEvent& e : ConjunctionsListed(m[0], m[1], p.zone, p.latitude * deg,
                                                             p.longitude * deg, file.string())) {
                listedIn[Key(e)].push_back(m[1]);
                int16_t y, mo, d, h, mi;
                double dayFraction, s;
                jd(e.m_jd, e.m_dayFraction + p.zone / 24, &y, &mo, &d, &dayFraction, &h, &mi, &s);
                EXPECT_EQ(mo, m[1]) << e.m_text;
                char day[8];
                std::snprintf(day, sizeof day, "%02d", int(d));
                EXPECT_EQ(e.m_text.substr(0, 2), day) << e.m_text;
            }
        for (const auto& [key, e] : all) {
            int16_t y, mo, d, h, mi, uy, umo, ud;
            double dayFraction, s;
            jd(e.m_jd, e.m_dayFraction + p.zone / 24, &y, &mo, &d, &dayFraction, &h, &mi, &s);
            jd(e.m_jd, e.m_dayFraction, &uy, &umo, &ud, &dayFraction, &h, &mi, &s);
            if (y != 2027 || mo < 1 || mo > 3)
                continue;   // listed in a month outside the three
            edges += mo != umo;
            EXPECT_EQ(listedIn[key], std::vector<int>{mo}) << e.m_text << " (" << int(ud) << "/" << int(umo) << " UT)";
        }
    }
    EXPECT_GT(edges, 4) << "events whose local month is not their universal month";

    // In Buenos Aires the Moon passes object 500 on 31 January at 22:03 local time (1 February,
    // 01:03 UT): a line of January, not of February.
    auto moonAtStar = [&](int month) {
        std::vector<std::string> lines;
        for (const SkyDiaryEvent& e :
             ConjunctionsListed(2027, month, -3, -34.6 * deg, -58.4 * deg, file.string()))
            if (e.m_kind == kCloseApproach && e.m_param == 500 && e.m_detail == 9)
                lines.push_back(e.m_text.substr(0, 4));
        return lines;
    };
    EXPECT_EQ(moonAtStar(1), (std::vector<std::string>{"04th", "31st"}));
    EXPECT_EQ(moonAtStar(2), (std::vector<std::string>{"28th"}));
    fs::remove(file);
}

// Every kind of line but the showers and the constellations, months east and west of
// Greenwich: each event of the months at Greenwich time is listed exactly once, in the
// month of the local date its line shows (an event a few hours before the 1st in universal
// time but on the 1st by the local clocks is the month's, not lost between two months).
// A year of months, and month edges where an opposition or a conjunction of two planets
// falls within hours of midnight at Greenwich.
TEST(SkyDiaryMonth, EveryEventOfAYearIsListedOnceInTheMonthOfItsLocalDate)
{
    auto listed = [](const SkyDiaryEvent& e) {
        return e.m_kind != kConstellationsOfMonth && e.m_kind != kMeteorShower;
    };
    struct Span {
        const char* what;
        std::vector<std::pair<int, int>> months;   // year, month
        int edgeKind;   // a kind of line that must cross the edge somewhere; 0: none
    };
    std::vector<std::pair<int, int>> year;
    for (int m = 1; m <= 12; ++m)
        year.emplace_back(2024, m);
    const Span spans[] = {
        {"the months of 2024", year, 0},
        {"Saturn at opposition on 31 December 2003, 20:58 UT", {{2003, 12}, {2004, 1}}, kOpposition},
        {"Jupiter at opposition on 1 January 2002, 05:54 UT", {{2001, 12}, {2002, 1}}, kOpposition},
        {"Venus by Saturn on 30 September 2036, 21:58 UT", {{2036, 9}, {2036, 10}}, kPlanetConjunction},
        {"Mars by Jupiter on 1 December 2033, 07:03 UT", {{2033, 11}, {2033, 12}}, kPlanetConjunction},
        {"the new moon of 30 April 2022, 20:28 UT", {{2022, 4}, {2022, 5}}, kNewMoon},
    };
    for (const Span& span : spans) {
        SCOPED_TRACE(span.what);
        std::map<std::string, SkyDiaryEvent> all;
        for (const auto& [y, m] : span.months)
            for (const SkyDiaryEvent& e : BuildMonth(y, m).events)
                if (listed(e))
                    all[Key(e)] = e;
        ASSERT_GT(all.size(), 10u * span.months.size());
        int edges = 0;
        for (double zone : {-10.0, 10.0}) {
            SCOPED_TRACE(zone);
            std::map<std::string, std::vector<int>> listedIn;
            for (const auto& [y, m] : span.months)
                for (const SkyDiaryEvent& e : BuildMonth(y, m, zone).events)
                    if (listed(e)) {
                        listedIn[Key(e)].push_back(y * 100 + m);
                        int16_t ly, mo, d, h, mi;
                        double dayFraction, s;
                        jd(e.m_jd, e.m_dayFraction + zone / 24, &ly, &mo, &d, &dayFraction, &h, &mi, &s);
                        EXPECT_EQ(ly * 100 + mo, y * 100 + m) << e.m_text;
                    }
            for (const auto& [key, e] : all) {
                int16_t y, mo, d, h, mi, uy, umo, ud;
                double dayFraction, s;
                jd(e.m_jd, e.m_dayFraction + zone / 24, &y, &mo, &d, &dayFraction, &h, &mi, &s);
                jd(e.m_jd, e.m_dayFraction, &uy, &umo, &ud, &dayFraction, &h, &mi, &s);
                if (std::find(span.months.begin(), span.months.end(), std::pair<int, int>(y, mo)) == span.months.end())
                    continue;   // listed in a month outside the span
                EXPECT_EQ(listedIn[key], std::vector<int>{y * 100 + mo}) << e.m_text;
                edges += e.m_kind == span.edgeKind && mo != umo;
            }
        }
        if (span.edgeKind) {
            EXPECT_GT(edges, 0) << "no such line crosses the month's edge";
        }
    }
}

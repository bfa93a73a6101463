// The details the Sky Diary shows for an event: date line, computed lines, picture,
// description block and Apply target, and the description file's reader.
#include "events/skydiary/diarydetails.h"
#include "events/skydiary/monthbuilder.h"
#include "reports/visibility/visibilitycompute.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

std::string MeteorRecord(const char* name, const char* parent, int maxDay, int maxMonth, int firstDay,
                         int firstMonth, int lastDay, int lastMonth, int rate, int raH, int raM, int dec);

namespace {

namespace fs = std::filesystem;
constexpr double kDeg = M_PI / 180;

DiaryDetailContext Place(double latitudeDeg, double longitudeDeg, double zoneHours)
{
    DiaryDetailContext c;
    c.latitude = latitudeDeg * kDeg;
    c.longitude = longitudeDeg * kDeg;
    equator(3, c.latitude, c.longitude, 0.0, c.observer);
    c.utcOffsetHours = [zoneHours](int32_t, double) { return zoneHours; };
    return c;
}

// The month's event of that kind (first found), as the builder makes it.
SkyDiaryEvent EventOf(int year, int month, int kind, const DiaryDetailContext& c)
{
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, int16_t(year), int16_t(month), 1, 0, 0, 0.0);
    b.m_latitude = c.latitude;
    b.m_longitude = c.longitude;
    std::memcpy(b.m_observerVector, c.observer, sizeof b.m_observerVector);
    b.m_utcOffsetHours = c.utcOffsetHours;
    b.Build();
    for (const SkyDiaryEvent& e : b.m_events)
        if (e.m_kind == kind)
            return e;
    ADD_FAILURE() << "no event of kind " << kind << " in " << month << "/" << year;
    return {};
}

DiaryEventDetails Details(const SkyDiaryEvent& e, const DiaryDetailContext& c)
{
    DiaryEventDetails d;
    ComposeEventDetails(e, c, d);
    return d;
}

}  // namespace

TEST(SkyDiaryDetails, TheDateLineIsLocalTimeRoundedToTheMinuteWithTheCarryIntoTheNextYear)
{
    SkyDiaryEvent e;
    e.m_kind = kFullMoon;
    e.m_text = "31st    Full Moon";
    struct Case {
        int hour, minute;
        double second;
        bool monthFirst;
        const char* line;
    } cases[] = {{23, 59, 45, false, "01  January     00:00 (local time)"},
                 {12, 0, 30, false, "31  December     12:00 (local time)"},
                 {12, 0, 31, true, "December   31      12:01 (local time)"}};
    DiaryDetailContext c = Place(50, 14, 1.0);
    for (const Case& k : cases) {
        // The stored instant is UT, an hour before the local time.
        dj(&e.m_jd, &e.m_dayFraction, 2024, 12, 31, int16_t(k.hour - 1), int16_t(k.minute), k.second);
        c.monthFirst = k.monthFirst;
        const DiaryEventDetails d = Details(e, c);
        EXPECT_EQ(d.texts[0], k.line);
        EXPECT_EQ(d.caption, "Full Moon");
        EXPECT_EQ(d.picture, "3_1.pic");
        EXPECT_EQ(d.block, 30);
    }
}

TEST(SkyDiaryDetails, MoonPhaseAndSeasonLinesAndTheirApplyTargets)
{
    const DiaryDetailContext c = Place(50.08, 14.42, 1.0);  // Prague
    const SkyDiaryEvent full = EventOf(2024, 12, kFullMoon, c);
    DiaryEventDetails d = Details(full, c);
    int km = 0;
    ASSERT_EQ(std::sscanf(d.texts[5].c_str(), "Earth-Moon distance %dkm", &km), 1) << d.texts[5];
    EXPECT_GT(km, 356000);
    EXPECT_LT(km, 407000);
    int rh, rm, sh, sm;
    EXPECT_EQ(std::sscanf(d.texts[3].c_str(), "Moonrise %d:%d, Moonset %d:%d", &rh, &rm, &sh, &sm), 4) << d.texts[3];
    // A Full Moon in December rises near sunset and stands high at midnight.
    EXPECT_TRUE(rh >= 14 && rh <= 17) << d.texts[3];
    EXPECT_EQ(d.texts[2].substr(0, 17), "Meridian passage ");
    EXPECT_NE(d.texts[6].find("Angular size"), std::string::npos);
    EXPECT_EQ(d.target.type, 6);
    EXPECT_EQ(d.target.index, 9);
    EXPECT_NEAR(d.target.jd + d.target.fraction - (full.m_jd + full.m_dayFraction),
                ET_UT(full.m_jd, full.m_dayFraction) / 86400, 1e-9);

    const SkyDiaryEvent solstice = EventOf(2024, 12, kDecemberSolstice, c);
    d = Details(solstice, c);
    EXPECT_EQ(d.texts[2], "Earth-Sun distance           " + std::to_string(int(solstice.m_value * 149597870.66)) + "km");
    EXPECT_EQ(d.texts[3], "Angular size of Sun                 32'30\"");
    EXPECT_EQ(d.target.index, 10);
    EXPECT_NEAR(d.target.declination / kDeg, -23.44, 0.05);  // the Sun at the solstice
    EXPECT_EQ(d.picture, "4_1.pic");
    EXPECT_EQ(d.block, 42);
    for (int k : {1, 4, 5, 6, 7, 8})
        EXPECT_TRUE(d.texts[k].empty()) << k;
}

TEST(SkyDiaryDetails, ASolarEclipseShowsLocalTimesWhereItIsSeenAndPlacesOnTheEarthWhereNot)
{
    const DiaryDetailContext dallas = Place(32.78, -96.8, -5.0);
    const SkyDiaryEvent e = EventOf(2024, 4, kSolarEclipse, dallas);
    DiaryEventDetails d = Details(e, dallas);
    EXPECT_EQ(d.texts[1], "Visible from current location");
    EXPECT_EQ(d.texts[2], "Eclipse type: Total,  Central");
    EXPECT_EQ(d.texts[3], "Eclipse begins");
    // Totality in Dallas from 13:40 to 13:44 CDT: the local maximum, to the minute.
    EXPECT_EQ(d.texts[6].find("                      8 Apr  13:4"), 0u) << d.texts[6];
    EXPECT_EQ(d.texts[6].substr(d.texts[6].size() - 14), "  (local time)") << d.texts[6];
    EXPECT_EQ(d.texts[5], "Greatest eclipse");
    EXPECT_EQ(d.picture, "2_1.pic");
    EXPECT_EQ(d.target.index, 10);

    // Seen from Sydney nothing: the phases in UT with their places on the Earth.
    const DiaryDetailContext sydney = Place(-33.87, 151.2, 10.0);
    d = Details(e, sydney);
    EXPECT_EQ(d.texts[1], "Invisible from current location");
    EXPECT_NE(d.texts[4].find("(UT)"), std::string::npos) << d.texts[4];
    EXPECT_NE(d.texts[6].find("18:17 (UT)"), std::string::npos) << d.texts[6];
    EXPECT_NE(d.texts[6].find("'N"), std::string::npos) << d.texts[6];
    EXPECT_NE(d.texts[6].find("'W"), std::string::npos) << d.texts[6];
}

TEST(SkyDiaryDetails, LunarEclipsesShowThePhasesTheirTypeHas)
{
    const DiaryDetailContext c = Place(0, 0, 0.0);
    struct Case {
        int year, month;
        const char* type;
        bool umbra, totality;
    } cases[] = {{2024, 3, "Eclipse type: Penumbral", false, false},
                 {2024, 9, "Eclipse type: Partial", true, false},
                 {2025, 3, "Eclipse type: Umbral", true, true}};
    for (const Case& k : cases) {
        const DiaryEventDetails d = Details(EventOf(k.year, k.month, kLunarEclipse, c), c);
        EXPECT_EQ(d.texts[2], k.type);
        EXPECT_EQ(!d.texts[3].empty(), k.umbra) << k.type;
        EXPECT_EQ(!d.texts[7].empty(), k.umbra) << k.type;
        EXPECT_EQ(!d.texts[4].empty(), k.totality) << k.type;
        EXPECT_EQ(!d.texts[6].empty(), k.totality) << k.type;
        EXPECT_EQ(d.texts[5].substr(0, 21), "Middle of eclipse:   ") << k.type;
        EXPECT_EQ(d.target.index, 9);
    }
}

TEST(SkyDiaryDetails, MeteorShowerLinesComeFromItsRecord)
{
    const fs::path file = fs::temp_directory_path() / "skydiary_details_meteor.ctl";
    {
        std::ofstream out(file, std::ios::binary);
        out << MeteorRecord("Perseids", "109P/Swift-Tuttle", 12, 8, 28, 7, 24, 8, 100, 3, 12, 58);
        out << MeteorRecord("Draconids", "21P/Giacobini-Zinner", 8, 10, 6, 10, 10, 10, -1, 17, 28, 0);
        out << MeteorRecord("Southern", "unknown", 14, 10, 1, 10, 20, 10, 5, 2, 8, -5);
    }
    DiaryDetailContext c = Place(50, 14, 2.0);
    c.meteorPath = file.string();
    SkyDiaryEvent e;
    e.m_kind = kMeteorShower;
    struct Case {
        int month, day;
        const char* active;
        const char* rate;
        const char* radiant;
    } cases[] = {
        {8, 12, "Active dates     28 Jul - 24  Aug", "Average zenithal hourly rate at maximum  100",
         "Radiant at maximum RA   3h 12m, Dec +58 deg "},
        {10, 8, "Active dates      6 - 10  October", "Average zenithal hourly rate at maximum  -  variable",
         "Radiant at maximum RA  17h 28m, Dec + 0 deg "},
        {10, 14, "Active dates      1 - 20  October", "Average zenithal hourly rate at maximum    5",
         "Radiant at maximum RA   2h  8m, Dec -5 deg"},
    };
    for (const Case& k : cases) {
        dj(&e.m_jd, &e.m_dayFraction, 2024, int16_t(k.month), int16_t(k.day), 0, 0, 0.0);
        e.m_detail = k.day;
        e.m_text = "xx    Meteor shower";
        const DiaryEventDetails d = Details(e, c);
        EXPECT_EQ(d.texts[5], k.active);
        EXPECT_EQ(d.texts[6], k.rate);
        EXPECT_EQ(d.texts[2], k.radiant);
        EXPECT_EQ(d.texts[3], "For night of shower maximum:");
        EXPECT_NE(d.texts[7].find("Moon illumination"), std::string::npos);
        EXPECT_EQ(d.texts[7].back(), '%');
        EXPECT_EQ(d.texts[8].substr(0, 9), "Moonrise ");
        EXPECT_NE(d.texts[4].find("(local time)"), std::string::npos) << d.texts[4];
        EXPECT_EQ(d.target.type, -1);
        EXPECT_EQ(d.target.index, -1);
        EXPECT_NEAR(d.target.declination / kDeg, k.month == 8 ? 58 : (k.day == 8 ? 0 : -5), 1e-9);
    }
    EXPECT_EQ(Details(e, c).texts[1], "Parent body    unknown                   ");
    // A shower the file does not hold leaves the detail lines empty.
    e.m_detail = 30;
    const DiaryEventDetails none = Details(e, c);
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(none.texts[k].empty()) << k;
    fs::remove(file);
}

TEST(SkyDiaryDetails, TheDescriptionIsTheWantedBlockUpToATerminatorOrTheEndOfTheFile)
{
    const fs::path file = fs::temp_directory_path() / "skydiary_descriptions.txt";
    auto write = [&](const std::string& text) { std::ofstream(file) << text; };
    const std::string block10 = "10\na\nb\nc\nd\ne\nf\ng\nh\ni\n";
    const std::string block30 = "30\nnew\n\n\n\n\n\n\n\nend\n";
    write(block10 + block30 + "0\n\n\n\n\n\n\n\n\n\n" + "45\nlost\n\n\n\n\n\n\n\n\n");
    EXPECT_EQ(ReadDiaryText(file.string().c_str(), 30), "new        end ");
    EXPECT_EQ(ReadDiaryText(file.string().c_str(), 10), "a b c d e f g h i ");
    EXPECT_EQ(ReadDiaryText(file.string().c_str(), 45), "");  // after the terminator
    write(block10 + block30);                                   // no terminator
    EXPECT_EQ(ReadDiaryText(file.string().c_str(), 99), "");
    EXPECT_EQ(ReadDiaryText("/nonexistent/SkyDiary.txt", 10), "");
    fs::remove(file);
}

namespace {

// The month's events of a kind and planet.
SkyDiaryEvent PlanetEventOf(int year, int month, int kind, int planet, const std::string& contains,
                            const DiaryDetailContext& c)
{
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, int16_t(year), int16_t(month), 1, 0, 0, 0.0);
    b.m_utcOffsetHours = c.utcOffsetHours;
    b.Build();
    for (const SkyDiaryEvent& e : b.m_events)
        if (e.m_kind == kind && e.m_detail == planet && e.m_text.find(contains) != std::string::npos)
            return e;
    ADD_FAILURE() << contains << " not in " << month << "/" << year;
    return {};
}

}  // namespace

TEST(SkyDiaryDetails, MercuryAndVenusConjunctionsTransitsAndApparitions)
{
    const DiaryDetailContext c = Place(50, 14, 0.0);
    struct Case {
        int year, month, planet;
        const char* event;
        const char* picture;
        int block;
        const char* line2;
        const char* line3;
    } cases[] = {
        {2012, 6, 1, "inferior", "5.pic", 52, "Transit over Sun", ""},  // the transit of Venus
        {2020, 6, 1, "inferior", "5.pic", 52, "", ""},                  // Venus passes north of the Sun
        {2024, 6, 1, "superior", "5.pic", 52, "", ""},
        {2024, 3, 0, "elongation E", "5_2.pic", 50, "", "Evening apparition"},
        {2023, 10, 1, "elongation W", "5_2.pic", 51, "", "Morning apparition"},
    };
    for (const Case& k : cases) {
        const SkyDiaryEvent e = PlanetEventOf(k.year, k.month, kInnerPlanetEvent, k.planet, k.event, c);
        const DiaryEventDetails d = Details(e, c);
        EXPECT_EQ(d.picture, k.picture) << e.m_text;
        EXPECT_EQ(d.block, k.block) << e.m_text;
        EXPECT_EQ(d.texts[2], k.line2) << e.m_text;
        EXPECT_EQ(d.texts[3], k.line3) << e.m_text;
        EXPECT_EQ(d.texts[4].empty(), d.picture == std::string("5.pic")) << e.m_text;
        EXPECT_EQ(d.target.index, k.planet);
    }
}

TEST(SkyDiaryDetails, TheMoonsAngularSizeIsTheSizeItsDistanceGives)
{
    // Every phase of two months: the size shown (truncated to the second) is that of a
    // Moon of radius 1737.4 km (its IAU mean radius) at the distance shown.
    const DiaryDetailContext c = Place(50.08, 14.42, 1.0);
    int phases = 0;
    for (const auto& [year, month] : {std::pair{2027, 2}, std::pair{2026, 12}}) {
        SkyDiaryMonthBuilder b;
        dj(&b.m_monthStartJd, &b.m_monthStartFraction, int16_t(year), int16_t(month), 1, 0, 0, 0.0);
        b.m_latitude = c.latitude;
        b.m_longitude = c.longitude;
        std::memcpy(b.m_observerVector, c.observer, sizeof b.m_observerVector);
        b.m_utcOffsetHours = c.utcOffsetHours;
        b.Build();
        for (const SkyDiaryEvent& e : b.m_events) {
            if (e.m_kind < kNewMoon || e.m_kind > kLastQuarter)
                continue;
            SCOPED_TRACE(e.m_text);
            ++phases;
            const DiaryEventDetails d = Details(e, c);
            int km = 0, minutes = 0, seconds = 0;
            ASSERT_EQ(std::sscanf(d.texts[5].c_str(), "Earth-Moon distance %dkm", &km), 1) << d.texts[5];
            ASSERT_EQ(std::sscanf(d.texts[6].c_str(), "Angular size %d'%d\"", &minutes, &seconds), 2) << d.texts[6];
            const double expected = 2 * std::asin(1737.4 / (km + 0.5)) * 180 / M_PI * 3600;
            EXPECT_NEAR(minutes * 60 + seconds, std::floor(expected), 1.0) << expected;
        }
    }
    EXPECT_GE(phases, 8);
}

TEST(SkyDiaryDetails, AnOppositionIsVisibleWhereTheNightComesAndNamesItsConstellation)
{
    DiaryDetailContext c = Place(50.08, 14.42, 1.0);
    c.constellationAt = [](double ra, double) { return ra > 0 ? 7 : -1; };
    c.constellationName = [](int i) { return i == 7 ? std::string("Test") : std::string(); };
    const SkyDiaryEvent jupiter = PlanetEventOf(2024, 12, kOpposition, 4, "", c);
    DiaryEventDetails d = Details(jupiter, c);
    EXPECT_EQ(d.texts[2], "Visible from current location");
    EXPECT_EQ(d.texts[3], "Jupiter in constellation Test");
    double magnitude = 0;
    ASSERT_EQ(std::sscanf(d.texts[4].c_str(), "Magnitude %lf", &magnitude), 1);
    EXPECT_NEAR(magnitude, -2.8, 0.2);
    EXPECT_EQ(d.picture, "5_1.pic");
    EXPECT_EQ(d.target.index, 4);

    // Saturn's opposition of 2018 June 27 in the midnight sun at 80 degrees north.
    const DiaryDetailContext arctic = Place(80, 15, 1.0);
    d = Details(PlanetEventOf(2018, 6, kOpposition, 5, "", arctic), arctic);
    EXPECT_EQ(d.texts[2], "Invisible from current location");
}

TEST(SkyDiaryDetails, ConjunctionAndCloseApproachLines)
{
    DiaryDetailContext c = Place(50.08, 14.42, 1.0);
    c.constellationAt = [](double, double) { return 3; };
    c.constellationName = [](int i) { return i == 3 ? std::string("Test") : std::string(); };
    c.objectInfo = [](int deep, int32_t, int32_t, double, double& ra, double& dec, std::string& name,
                      double& magnitude) {
        ra = 1;
        dec = 0.2;
        name = deep ? "Cluster" : "Regulus";
        magnitude = deep ? 9999 : 1.4;
        return true;
    };
    const SkyDiaryEvent great = PlanetEventOf(2020, 12, kPlanetConjunction, 5, "Jupiter", c);
    DiaryEventDetails d = Details(great, c);
    EXPECT_EQ(d.picture, "8.pic");
    EXPECT_EQ(d.block, 80);
    EXPECT_EQ(d.texts[4], "In constellation   Test");
    EXPECT_EQ(d.texts[5].substr(0, 27), "Jupiter  magnitude      -1.");
    EXPECT_EQ(d.texts[6].substr(0, 24), "Saturn   magnitude      ");
    EXPECT_EQ(d.texts[7].substr(0, 16), "Moon phase      ");
    EXPECT_EQ(d.texts[7].back(), '%');
    EXPECT_TRUE(d.texts[8].empty());  // no elongation for Jupiter
    const bool up = !d.texts[3].empty();
    EXPECT_EQ(d.texts[2], up ? d.texts[2] : "Invisible from current location");
    EXPECT_EQ(d.target.index, 4);

    // The Moon near a deep-sky object without a magnitude.
    SkyDiaryEvent approach = great;
    approach.m_kind = kCloseApproach;
    approach.m_param = 77;
    approach.m_detail = 9 - 100;
    d = Details(approach, c);
    EXPECT_EQ(d.block, 90);
    EXPECT_EQ(d.picture, "9.pic");
    EXPECT_EQ(d.texts[5], "Cluster  magnitude      9999.00");
    EXPECT_EQ(d.texts[6].substr(0, 8), "Moon    ");
    EXPECT_EQ(d.target.index, 9);
    EXPECT_EQ(approach.m_detail, -91);

    // Venus as the main body shows its elongation.
    approach.m_detail = 1;
    d = Details(approach, c);
    EXPECT_EQ(d.block, 90);
    EXPECT_EQ(d.texts[8].substr(0, 18), "Venus  elongation ") << d.texts[8];
}

TEST(SkyDiaryDetails, TheMoonLinesOfAMonthAreTheVisibilityReportsValuesForThatDay)
{
    // Dallas in December 2026: at the full Moon of the 24th the Moon has no meridian
    // passage on that local day, at the last quarter of the 1st it does not rise.
    const DiaryDetailContext c = Place(32.78, -96.80, -6.0);
    SkyDiaryMonthBuilder b;
    dj(&b.m_monthStartJd, &b.m_monthStartFraction, 2026, 12, 1, 0, 0, 0.0);
    b.m_latitude = c.latitude;
    b.m_longitude = c.longitude;
    std::memcpy(b.m_observerVector, c.observer, sizeof b.m_observerVector);
    b.m_utcOffsetHours = c.utcOffsetHours;
    b.Build();
    auto clock = [](const RisingEventTime& t) {
        char text[16] = "--:--";
        if (t.hour != kRisingNoEvent)
            std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
        return std::string(text);
    };
    int phases = 0, missing = 0;
    for (const SkyDiaryEvent& e : b.m_events) {
        if (e.m_kind < kNewMoon || e.m_kind > kLastQuarter)
            continue;
        ++phases;
        SCOPED_TRACE(e.m_text);
        const DiaryEventDetails d = Details(e, c);
        // The report's row of the Moon for the event's local day.
        const CalendarParts local = CalendarOf(e.m_jd, e.m_dayFraction - 6.0 / 24);
        ReportObjectDescriptor moon;
        moon.kind = 0;
        moon.objectType = 6;
        moon.index = 9;
        moon.latitude = c.latitude;
        moon.longitude = c.longitude;
        dj(&moon.timeJD, &moon.timeFraction, local.year, local.month, local.day, 0, 0, 0.0);
        VisibilityHooks hooks;
        hooks.utcOffsetAt = [](int32_t, double) { return -6.0; };
        std::vector<VisibilityRow> rows;
        ComputeVisibilityRows(moon, 1, hooks, rows);
        ASSERT_EQ(rows.size(), 1u);
        const RisingRecord& o = rows[0].object;
        EXPECT_EQ(d.texts[3], "Moonrise " + clock(o.rise) + ",    Moonset " + clock(o.set) + "  (local time)");
        const std::string transit = d.texts[2].substr(0, 22);
        if (o.transit.hour == kRisingNoEvent || HasNoTransit(o)) {
            ++missing;
            EXPECT_EQ(transit, "Meridian passage --:--");
        } else {
            int h = -1, m = -1, altitude = -99;
            ASSERT_EQ(std::sscanf(d.texts[2].c_str(), "Meridian passage %d:%d (local time), altitude %d", &h, &m, &altitude),
                      3)
                << d.texts[2];
            // The report rounds to the minute, the diary does not.
            const int report = o.transit.hour * 60 + o.transit.minute, diary = h * 60 + m;
            EXPECT_TRUE(diary == report || diary + 1 == report) << d.texts[2] << " against " << clock(o.transit);
            EXPECT_NEAR(altitude, o.transitAltitude / kDeg, 0.51);
        }
        missing += o.rise.hour == kRisingNoEvent || o.set.hour == kRisingNoEvent;
    }
    EXPECT_GE(phases, 4);
    EXPECT_GE(missing, 1);  // the month has the days without an event that the placeholders hid
}

TEST(SkyDiaryDetails, AShowersMoonLinesAreThoseOfItsDateWhereTheObserverIs)
{
    const fs::path file = fs::temp_directory_path() / "skydiary_details_geminids.ctl";
    {
        std::ofstream out(file, std::ios::binary);
        out << MeteorRecord("Geminids", "3200 Phaethon", 14, 12, 4, 12, 17, 12, 150, 7, 28, 32);
    }
    SkyDiaryEvent e;
    e.m_kind = kMeteorShower;
    e.m_text = "14    Geminids";
    e.m_detail = 14;
    dj(&e.m_jd, &e.m_dayFraction, 2026, 12, 14, 0, 0, 0.0);
    auto clock = [](const RisingEventTime& t) {
        char text[16] = "--:--";
        if (t.hour != kRisingNoEvent)
            std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
        return std::string(text);
    };
    // West of Greenwich the shower's instant, 0h universal time, is still the 13th; east of
    // it already the 14th. Dallas's times are the published ones for the 14th (the 13th's
    // are 10:46 and 21:33).
    struct Case {
        const char* place;
        double latitude, longitude, zone;
        const char* rise;
        const char* set;
    } cases[] = {
        {"Dallas", 32.78, -96.80, -6.0, "11:15", "22:30"},
        {"Honolulu", 21.31, -157.86, -10.0, nullptr, nullptr},
        {"Tokyo", 35.68, 139.69, 9.0, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.place);
        DiaryDetailContext c = Place(k.latitude, k.longitude, k.zone);
        c.meteorPath = file.string();
        const DiaryEventDetails d = Details(e, c);
        // The visibility report's row of the Moon for the 14th at that place.
        ReportObjectDescriptor moon;
        moon.kind = 0;
        moon.objectType = 6;
        moon.index = 9;
        moon.latitude = c.latitude;
        moon.longitude = c.longitude;
        dj(&moon.timeJD, &moon.timeFraction, 2026, 12, 14, 0, 0, 0.0);
        VisibilityHooks hooks;
        const double zone = k.zone;
        hooks.utcOffsetAt = [zone](int32_t, double) { return zone; };
        std::vector<VisibilityRow> rows;
        ComputeVisibilityRows(moon, 1, hooks, rows);
        ASSERT_EQ(rows.size(), 1u);
        const RisingRecord& o = rows[0].object;
        EXPECT_EQ(d.texts[8], "Moonrise " + clock(o.rise) + ",    Moonset " + clock(o.set) + "  (local time)");
        if (k.rise) {
            EXPECT_EQ(d.texts[8], std::string("Moonrise ") + k.rise + ",    Moonset " + k.set + "  (local time)");
        }
    }
    fs::remove(file);
}

// The texts of the printed chart's legend boxes, made from a document.
#include "document/nx3doc.h"
#include "document/preferences.h"
#include "app/printcaption.h"
#include "framework/calendar.h"
#include "framework/codes.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

struct Caption : ::testing::Test {
    CNX3Doc doc;
    void SetUp() override
    {
        doc.InitNewDocument();
        doc.m_timeDisplayMode = 1;
        doc.m_jd = 2451545;  // 2000 January 1, 12h
        doc.m_dayFraction = 0;
        g_Preferences.m_dateFormat = 0;
        g_Preferences.m_timeFormat = 0;
    }
};

}  // namespace

TEST_F(Caption, TimeInEachDisplayModeAndDateOrder)
{
    PrintCaptionTexts t = ComposePrintCaption(doc, "37\xB0");
    EXPECT_EQ(t.timeKind, "Universal");
    EXPECT_EQ(t.date, "01/01/2000 AD");
    EXPECT_EQ(t.time.size(), 5u);
    g_Preferences.m_dateFormat = 2;
    EXPECT_EQ(ComposePrintCaption(doc, "").date, "2000/01/01 AD");
    g_Preferences.m_dateFormat = 1;
    doc.m_jd = 2451545 - 30;  // 2 December 1999
    EXPECT_EQ(ComposePrintCaption(doc, "").date, "02/12/1999 AD");

    // The year -44 (historical numbering) in universal time.
    g_Preferences.m_dateFormat = 0;
    doc.m_jd = 1705426;  // 44 BC, 15 March (Julian calendar)
    t = ComposePrintCaption(doc, "");
    EXPECT_NE(t.date.find("/0044 BC"), std::string::npos) << t.date;

    // A Julian date: the day with its fraction in universal time, no time text.
    doc.m_timeDisplayMode = 0;
    doc.m_jd = 2451545;
    t = ComposePrintCaption(doc, "");
    EXPECT_EQ(t.timeKind, "Julian Date");
    EXPECT_TRUE(t.time.empty());
    EXPECT_NEAR(std::atof(t.date.c_str()), 2451545.0 - 63.8 / 86400, 2e-5) << t.date;
    EXPECT_EQ(t.date.size(), 14u);
}

TEST(CaptionDistance, TheUnitKeepsTheValueAtAHundredthOrMore)
{
    const struct {
        double au;
        const char* text;
    } cases[] = {
        {0.5, "Dist: 0.500000 au"},
        {0.005, "Dist: 0.747989 m km"},
        {1e-6, "Dist: 0.149598 t km"},  // 150 km: below a hundredth of a million km
        {1.0 / 149597870.66, "Dist: 1.000000 km"},
        {1e-12, "Dist: 0.149598 m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCaptionDistance("Dist", c.au), c.text) << c.au;
}

TEST_F(Caption, PlaceInTheBodysLongitudeConvention)
{
    doc.m_positionType = PositionType::Surface;
    doc.m_positionOwner[0] = OBJ_BODY;
    const struct {
        int body;
        double lon, lat;
        const char* lonText;
        const char* latText;
    } cases[] = {
        {2, -30.5, 51.5, "Lon: 30\xB0 30' W", "Lat: 51\xB0 30' N"},  // the Earth: east or west to 180
        {2, 200.0, -10.0, "Lon: 160\xB0 0' W", "Lat: 10\xB0 0' S"},
        {3, 30.0, 0.0, "Lon: 330\xB0 0' W", "Lat: 0\xB0 0' N"},  // Mars counts west
        {1, 30.0, 0.0, "Lon: 30\xB0 0' E", "Lat: 0\xB0 0' N"},   // Venus east
    };
    for (const auto& c : cases) {
        doc.m_positionOwner[1] = c.body;
        doc.m_positionValue[0] = c.lon * kDeg;
        doc.m_positionValue[1] = c.lat * kDeg;
        doc.m_positionValue[2] = 0.0;
        const PrintCaptionTexts t = ComposePrintCaption(doc, "");
        EXPECT_EQ(t.longitude, c.lonText) << c.body;
        EXPECT_EQ(t.latitude, c.latText) << c.body;
        EXPECT_EQ(t.distance.rfind("Height: ", 0), 0u) << t.distance;
    }
    // In an orbit frame the angles carry their signs and the degree mark.
    doc.m_positionType = PositionType::TrackBody;
    doc.m_positionValue[0] = 350 * kDeg;
    doc.m_positionValue[1] = 20 * kDeg;
    doc.m_positionValue[2] = 0.5;
    PrintCaptionTexts t = ComposePrintCaption(doc, "");
    EXPECT_EQ(t.longitude, "Lon(o): -10\xB0 0'");
    EXPECT_EQ(t.latitude, "Lat(o): +20\xB0 0'");
    EXPECT_EQ(t.distance, "Dist: 0.500000 au");
    // A heliocentric observer is named so.
    doc.m_positionType = PositionType::Heliocentric;
    doc.m_positionOwner[0] = 0;
    doc.m_positionOwner[1] = 10;
    t = ComposePrintCaption(doc, "");
    EXPECT_EQ(t.placeName, "Heliocentric");
    EXPECT_EQ(t.longitude.rfind("Lon: ", 0), 0u);
}

TEST_F(Caption, GridsListedTwoToALine)
{
    DisplaySettings& s = doc.GetDisplaySettings();
    s.m_guidesOn = 1;
    s.m_localGuidesOn = s.m_localGrid = 0;
    s.m_celestialGuidesOn = s.m_celestialGrid = 0;
    s.m_eclipticGuidesOn = s.m_eclipticGrid = 0;
    s.m_galacticGuidesOn = s.m_galacticGrid = 1;
    EXPECT_EQ(ComposePrintCaption(doc, "").grids, "Grids:\nGalactic");
    s.m_localGuidesOn = s.m_localGrid = 1;
    s.m_celestialGuidesOn = s.m_celestialGrid = 1;
    s.m_eclipticGuidesOn = s.m_eclipticGrid = 1;
    s.m_galacticGuidesOn = 0;  // its grid switch alone does not list it
    EXPECT_EQ(ComposePrintCaption(doc, "").grids, "Grids:\nLocal, Celestial,\nEclipse");
    s.m_guidesOn = 0;
    const PrintCaptionTexts t = ComposePrintCaption(doc, "12\xB0 x 9\xB0");
    EXPECT_EQ(t.grids, "Grids:\nhidden");
    EXPECT_EQ(t.fieldOfView, "Field of view: 12\xB0 x 9\xB0");
}

TEST_F(Caption, ViewInRaDecOrAzimuthAltitude)
{
    doc.m_azmAltEntry = 0;
    doc.m_directionLon = (6 + 45.0 / 60) * 15 * kDeg;
    doc.m_directionLat = -16.5 * kDeg;
    PrintCaptionTexts t = ComposePrintCaption(doc, "");
    EXPECT_EQ(t.viewLine1, "RA: 6h 45m");
    EXPECT_EQ(t.viewLine2, "Dec: -16\xB0 30'");
    EXPECT_NE(t.viewLine3.find(" plane: "), std::string::npos) << t.viewLine3;
}

TEST_F(Caption, TheTimeIsTheMinuteTheTimePanelShows)
{
    // Half a minute or more is the next whole minute, as the Time panel rounds it; the
    // carry runs into the date.
    const struct {
        int mode;
        int day, hour, minute;
        double second;
        const char* date;
        const char* time;
    } cases[] = {
        {1, 8, 18, 12, 29.9, "04/08/2024 AD", "18:12"},
        {1, 8, 18, 12, 30.0, "04/08/2024 AD", "18:13"},
        {1, 8, 18, 12, 45.0, "04/08/2024 AD", "18:13"},
        {1, 8, 23, 59, 40.0, "04/09/2024 AD", "00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        doc.m_timeDisplayMode = c.mode;
        DateToJulianDay(doc.m_jd, doc.m_dayFraction, 2024, 4, c.day, c.hour, c.minute, c.second);
        const PrintCaptionTexts t = ComposePrintCaption(doc, "");
        EXPECT_EQ(t.date, c.date);
        EXPECT_EQ(t.time, c.time);
    }
    // Local time: the same minute, moved by the zone's whole hours.
    doc.m_timeDisplayMode = 2;
    DateToJulianDay(doc.m_jd, doc.m_dayFraction, 2024, 4, 8, 12, 12, 45.0);
    const double offset = doc.GetUtcOffset();
    ASSERT_EQ(offset, std::round(offset));
    char expected[16];
    std::snprintf(expected, sizeof expected, "%2.2d:13  ", int(12 + offset + 24) % 24);
    EXPECT_EQ(ComposePrintCaption(doc, "").time, expected);
}

// The rules behind the editors' fields: typed-text filters, the distance's decimals, dates
// to Julian days and back (eras, the calendar switch), the passage time, the distance
// bounds, the deep-sky types and the messages' texts.
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "usercat/editors/editorrules.h"
#include "usercat/editors/rangemessages.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace editorrules;

TEST(EditorRules, TypedTextKeepsOnlyWhatItsFieldTakes)
{
    const struct {
        const char* typed;
        TextRule rule;
        const char* kept;
    } cases[] = {
        {"1.5.2", TextRule::UnsignedReal, "1.52"},     // a second point goes
        {"-1.5", TextRule::UnsignedReal, "1.5"},       // no sign in an unsigned field
        {"12-3", TextRule::SignedReal, "123"},         // a sign only in the first place
        {"-12.5", TextRule::SignedReal, "-12.5"},
        {"+7", TextRule::SignedReal, "+7"},
        {"-0044", TextRule::Integer, "-0044"},
        {"20.5", TextRule::Integer, "205"},            // no point in an integer
        {"1e5x", TextRule::SignedReal, "15"},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        const bool changed = FilterFieldText(text, c.rule);
        EXPECT_EQ(text, c.kept) << c.typed;
        EXPECT_EQ(changed, text != c.typed) << c.typed;
    }
}

TEST(EditorRules, TheDistanceShowsAsManyDecimalsAsFitElevenCharacters)
{
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {1.0, "1.00000"},           {-12.5, "-12.50000"},         {12345.678901, "12345.67890"},
        {123456.78, "123456.7800"}, {1234567.891, "1234567.891"}, {12345678.9, "12345678.90"},
        {123456789.12, "123456789.1"}, {1234567890.5, "1234567890"}, {12345678901.5, "12345678901"},
        {123456789012.0, "123456789012.00000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDistance(c.value), c.shown) << c.value;
}

TEST(EditorRules, DatesGoToJulianDaysAndBackAcrossErasAndTheCalendarSwitch)
{
    const struct {
        const char* what;
        FieldDate date;
        int32_t day;
        double fraction;
    } cases[] = {
        {"noon of 1 January 2000", {1, 1, 2000, 0, 12, 0, 0}, 2451545, 0.0},
        {"midnight of 1 January 2000", {1, 1, 2000, 0, 0, 0, 0}, 2451544, 0.5},
        {"the last Julian day", {4, 10, 1582, 0, 0, 0, 0}, 2299159, 0.5},
        {"the first Gregorian day", {15, 10, 1582, 0, 0, 0, 0}, 2299160, 0.5},
        {"the ides of March, 44 BC", {15, 3, 44, 1, 0, 0, 0}, 1705425, 0.5},
        {"1 January 100 BC", {1, 1, 100, 1, 0, 0, 0}, 1684898, 0.5},
        {"an epoch with seconds", {19, 4, 1996, 0, 11, 7, 25}, 2450192, 0.5 + (11 * 3600 + 7 * 60 + 25) / 86400.0},
    };
    for (const auto& c : cases) {
        int32_t day = 0;
        double fraction = 0;
        ASSERT_TRUE(DayOfDate(c.date, day, fraction)) << c.what;
        EXPECT_EQ(day, c.day) << c.what;
        EXPECT_NEAR(fraction, c.fraction, 1e-9) << c.what;
        const FieldDate back = DateOfDay(day, fraction);
        EXPECT_EQ(back.day, c.date.day) << c.what;
        EXPECT_EQ(back.month, c.date.month) << c.what;
        EXPECT_EQ(back.year, c.date.year) << c.what;
        EXPECT_EQ(back.era, c.date.era) << c.what;
        EXPECT_EQ(back.hour, c.date.hour) << c.what;
        EXPECT_EQ(back.minute, c.date.minute) << c.what;
        EXPECT_NEAR(back.second, c.date.second, 1e-4) << c.what;
    }
    // Dates the calendar refuses or that lie before its first day are bad dates.
    int32_t day = 0;
    double fraction = 0;
    EXPECT_FALSE(DayOfDate({1, 1, 4713, 1, 0, 0, 0}, day, fraction));   // 0 h, half a day before day 0
    EXPECT_FALSE(DayOfDate({1, 1, 5000, 1, 0, 0, 0}, day, fraction));
    EXPECT_FALSE(DayOfDate({1, 1, 0, 0, 0, 0, 0}, day, fraction));      // there is no year 0
    // A day the month does not have is carried into the next month.
    ASSERT_TRUE(DayOfDate({31, 4, 2001, 0, 0, 0, 0}, day, fraction));
    EXPECT_EQ(DateOfDay(day, fraction).month, 5);
}

TEST(EditorRules, ThePassageTimeIsASignedYearAMonthAndADayWithItsFraction)
{
    // 15.25 March 44 BC: the year typed as -44.
    PassageTime p;
    p.year = -44;
    p.monthIndex = 2;
    p.dayWithFraction = 15.25;
    int32_t day = 0;
    double fraction = 0;
    ASSERT_TRUE(DayOfPassage(p, day, fraction));
    EXPECT_NEAR(day + fraction, 1705425.5 + 0.25, 1e-6);
    const PassageTime back = PassageOfDay(day, fraction);
    EXPECT_EQ(back.year, -44);
    EXPECT_EQ(back.monthIndex, 2);
    EXPECT_NEAR(back.dayWithFraction, 15.25, 1e-6);
    EXPECT_EQ(FormatPassageYear(back.year), "-0044");
    EXPECT_EQ(FormatPassageYear(1996), "1996");
    EXPECT_EQ(FormatPassageYear(5), "0005");
    // A day shown with three decimals goes back as that instant.
    p = {2024, 0, 1.5};
    ASSERT_TRUE(DayOfPassage(p, day, fraction));
    EXPECT_EQ(day, 2460311);
    EXPECT_NEAR(fraction, 0.0, 1e-9);
    // Year 0 and a day beyond any month are refused, not wrapped into nonsense.
    p = {0, 0, 1.0};
    EXPECT_FALSE(DayOfPassage(p, day, fraction));
    p = {2000, 0, 1e9};
    EXPECT_FALSE(DayOfPassage(p, day, fraction));
}

TEST(EditorRules, DistanceBoundsFollowTheUnitAndTheCentralBody)
{
    const struct {
        int unit;
        double low, high;
    } sun[] = {{0, 14959.787066, 11967829.6528}, {1, 14.959787066, 11967.8296528}, {2, 0.1, 80}};
    for (const auto& c : sun) {
        double low = 0, high = 0;
        SunDistanceBounds(c.unit, low, high);
        EXPECT_DOUBLE_EQ(low, c.low) << c.unit;
        EXPECT_DOUBLE_EQ(high, c.high) << c.unit;
    }
    // About the Earth: from its surface; the outer bound is 1.15 x its distance from the Sun
    // x the cube root of its mass ratio (3.0E-6), about 0.0166 AU.
    const double radius = GetPlanetRadius(2), gm = GetPlanetGravity(2), sunGm = GetPlanetGravity(10);
    const double period = GetPlanetPeriod(2);
    double low = 0, high = 0;
    PlanetDistanceBounds(0, radius, gm, sunGm, period, low, high);
    EXPECT_DOUBLE_EQ(low, radius / 1000);
    EXPECT_NEAR(low, 6.378, 0.01);
    double lowAU = 0, highAU = 0;
    PlanetDistanceBounds(2, radius, gm, sunGm, period, lowAU, highAU);
    EXPECT_NEAR(highAU, 0.0166, 0.0002);
    EXPECT_NEAR(high, highAU * kAuKm / 1000, 1e-6);
}

TEST(EditorRules, DeepSkyTypesMapBetweenTheMenuAndTheStoredSubtype)
{
    const struct {
        int subtype, code;
        unsigned command;
    } cases[] = {{0, 0, 33148},   {10, 1, 33149},  {20, 10, 33150}, {23, 13, 33153},
                 {30, 20, 33154}, {50, 22, 33156}, {71, 32, 33159}, {80, 33, 33160}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeepSkyMenuCode(c.subtype), c.code) << c.subtype;
        EXPECT_EQ(DeepSkySubtype(c.code), c.subtype) << c.subtype;
        EXPECT_EQ(DeepSkyTypeCommand(c.code), c.command) << c.subtype;
        EXPECT_EQ(DeepSkyMenuCodeOfCommand(c.command), c.code) << c.subtype;
    }
    EXPECT_EQ(DeepSkyMenuCode(1), 0);   // a subtype of no menu item opens as an open cluster
    EXPECT_EQ(DeepSkyMenuCodeOfCommand(33161), -1);
    EXPECT_EQ(DeepSkyMenuCodeOfCommand(33147), -1);
}

TEST(EditorRules, NamesAreCutThenLoseTheirTrailingBlanks)
{
    EXPECT_EQ(StoredName("Twenty characters ok", 15), "Twenty characte");
    EXPECT_EQ(StoredName("Short name   ", 15), "Short name");
    EXPECT_EQ(StoredName("Fourteen chars  more", 15), "Fourteen chars");
    EXPECT_EQ(StoredName("     ", 15), "");
}

TEST(EditorRules, RangeAndHintMessagesReadAsTheUserSeesThem)
{
    EXPECT_STREQ((LPCSTR)RealRangeMessageText(-180, 180), "Enter a value from -180.000000 to 180.000000");
    EXPECT_STREQ((LPCSTR)RealRangeMessageText(0, 0.99999), "Enter a value from 0.000000 to 0.999990");
    EXPECT_STREQ((LPCSTR)IntRangeMessageText(0, 59), "Enter a value from 0 to 59");
}

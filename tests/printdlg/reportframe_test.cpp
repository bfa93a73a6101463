// The report dialogs' shared frame: dates in the preferred order, period lengths,
// progress and the typed starting date.
#include "reports/print/reportframe.h"
#include "ephemeris/kosmil32.h"
#include <gtest/gtest.h>

TEST(ReportFrame, DatesFollowThePreferredOrderWithTwoDigitYears)
{
    struct Case {
        int year, month, day, format;
        const char* text;
    } cases[] = {
        {2024, 3, 7, 0, "03.07.24"},  {2024, 3, 7, 1, "07.03.24"},  {2024, 3, 7, 2, "24.03.07"},
        {1900, 12, 31, 1, "31.12.00"}, {-44, 3, 15, 1, "15.03.44"}, {2005, 1, 2, 7, "01.02.05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatReportDate(c.year, c.month, c.day, c.format), c.text) << c.year << " " << c.format;
    // 2000-01-01 0h is day 2451544 + 0.5.
    EXPECT_EQ(FormatReportDateAt(2451544, 0.5, 2), "00.01.01");
    EXPECT_EQ(FormatReportDateAt(2451544, 0.5 + 31, 1), "01.02.00");
}

TEST(ReportFrame, PeriodsAndProgress)
{
    EXPECT_EQ(ReportPeriodDays(0), 366);
    EXPECT_EQ(ReportPeriodDays(1), 90);
    EXPECT_EQ(ReportPeriodDays(2), 30);
    EXPECT_EQ(ReportPeriodDays(3), 10);
    EXPECT_EQ(ReportPeriodDays(4), 0);
    EXPECT_EQ(ReportPeriodDays(-1), 0);
    // Ten rows: the priming rows show 0, the last row exactly 100.
    EXPECT_EQ(ReportProgressPercent(-2, 10), 0);
    EXPECT_EQ(ReportProgressPercent(0, 10), 0);
    EXPECT_EQ(ReportProgressPercent(1, 10), 11);
    EXPECT_EQ(ReportProgressPercent(9, 10), 100);
    EXPECT_EQ(ReportProgressPercent(365, 366), 100);
    EXPECT_EQ(FormatReportProgress(66), "66 %");
}

TEST(ReportFrame, TypedDatesConvertAtMidnightAndYearZeroIsRefused)
{
    int32_t day = 7;
    double fraction = 7;
    ASSERT_TRUE(CReportDateFields::TypedDateToJulian(2000, 1, 1, 0, &day, &fraction));
    EXPECT_EQ(day, 2451544);
    EXPECT_DOUBLE_EQ(fraction, 0.5);
    ASSERT_TRUE(CReportDateFields::TypedDateToJulian(100, 3, 1, 1, &day, &fraction));
    int y, m, d, era;
    CReportDateFields::SplitDate(day, fraction, &y, &m, &d, &era);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(era, 1);
    // Year 0 (shown 0000 BC) has no Julian day, nor a date before 4713 BC; the
    // outputs keep what they held.
    day = 5;
    fraction = 0.25;
    EXPECT_FALSE(CReportDateFields::TypedDateToJulian(0, 1, 1, 1, &day, &fraction));
    EXPECT_FALSE(CReportDateFields::TypedDateToJulian(4714, 1, 1, 1, &day, &fraction));
    EXPECT_EQ(day, 5);
    EXPECT_EQ(fraction, 0.25);
    CReportDateFields::SplitDate(2451544, 0.5, &y, &m, &d, &era);
    EXPECT_EQ(era, 0);
}

TEST(ReportFrame, TypedNumbersKeepTheirDigitsAndOnePointWithinNineCharacters)
{
    struct Case {
        const char* typed;
        bool point;
        const char* kept;
        bool changed;
    } cases[] = {
        {"2024", false, "2024", false}, {"20a24", false, "2024", true},  {"1.5", false, "15", true},
        {"1.5", true, "1.5", false},    {"1.2.3", true, "1.23", true},   {"x.y1", true, ".1", true},
        {"123456789x", false, "123456789x", false},                       {"", false, "", false},
    };
    for (const Case& c : cases) {
        std::string text = c.typed;
        EXPECT_EQ(FilterNumberText(text, c.point), c.changed) << c.typed;
        EXPECT_EQ(text, c.kept) << c.typed;
    }
}

// The number rules of the panels' fields: significant digits, the time-step unit, the
// distance unit the manager chooses, and the earliest year.
#include "panels/fieldrules.h"
#include "panels/panelmanager.h"
#include <gtest/gtest.h>

using namespace fieldrules;

// These table checks need no window or document: a number goes in, and a text, a unit or a verdict
// comes out. Input out of range is answered with a replacement value, either in the returned
// result or written back through a reference, and flags report when the partner field conflicts.
TEST(FieldRules, FormatSignificantKeepsTheDigitsAsked)
{
    // Digits before the point count, even a lone 0, so 0.001 at 3 digits keeps two decimals and
    // gives 0.00. The count follows rounding: 99.99999999999999 gives 100, not 100.0.
    struct Case {
        double value;
        int digits;
        std::string text;
    } cases[] = {
        {123.456, 5, "123.46"}, {0.5, 5, "0.5000"},  {123456.7, 5, "123457"}, {100, 3, "100"},
        {416.6667, 3, "417"},   {1, 3, "1.00"},      {1.5, 3, "1.50"},        {0.001, 3, "0.00"},
        {9999, 3, "9999"},      {99.99999999999999, 3, "100"},      {27.321661, 3, "27.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSignificant(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(FormatSignificant(1e300, 3).size(), 301u);   // every integer digit, no overflow
    char buf[4];
    const double v = 1234.6;
    PanelManager::FormatSignificant(&v, 4, buf, sizeof buf);
    // 1234.6 rounds to 1235; four bytes hold three characters and the terminator.
    EXPECT_STREQ(buf, "123");   // cut to the buffer whatever the digits
}

TEST(FieldRules, TheStepUnitKeepsTheShownNumberBetweenAHundredthAnd9999)
{
    struct Case {
        double days;
        int unit;
        int wantUnit;
        double wantDays;
    } cases[] = {
        {10000.0 / 24, 1, 2, 10000.0 / 24},   // 10000 hours: 417 days
        {0.001 / 1440, 0, 0, 0.01 / 1440},     // below 0.01 min in every unit
        {0.0001, 2, 0, 0.0001},                // 0.144 min
        {1e9, 0, 3, 9999.0 * 365},             // beyond 9999 years
        {0, 2, 0, 0.01 / 1440},
        {5, 3, 3, 5},                          // 0.0137 year stays a year
    };
    for (const Case& c : cases) {
        // ChooseStepUnit may change its argument, so it gets a copy. 10000 hours just change unit,
        // while 1e9 days fit no unit and are cut to 9999 * 365.
        double d = c.days;
        EXPECT_EQ(ChooseStepUnit(d, c.unit), c.wantUnit) << c.days;
        EXPECT_NEAR(d, c.wantDays, c.wantDays * 1e-12) << c.days;
    }
}

TEST(FieldRules, AngleFieldsStayWithinTheirDegrees)
{
    bool clear = false, lower = false;
    EXPECT_TRUE(CheckDegrees(89, 59, 90, clear).valid);
    EXPECT_FALSE(clear);
    // 90 is allowed, but not with 15 minutes on top, so the degrees pass and clear is set.
    EXPECT_TRUE(CheckDegrees(90, 15, 90, clear).valid);
    EXPECT_TRUE(clear);
    EXPECT_EQ(CheckDegrees(95, 0, 90, clear).value, 90);
    EXPECT_EQ(CheckDegrees(200, 0, 180, clear).value, 180);
    // The reverse case: the minutes pass, and lower is set because the degrees already stand at
    // the limit.
    EXPECT_TRUE(CheckMinutes(30, 90, 90, lower).valid);
    EXPECT_TRUE(lower);
    EXPECT_EQ(CheckMinutes(75, 10, 90, lower).value, 59);
    int d, m;
    AngleStepToDegrees(3.14159265358979, 180, d, m);
    EXPECT_EQ(d, 180);
    AngleStepToDegrees(3.14159265358979, 90, d, m);
    // Half a turn is 180 degrees, held here to the limit of 90.
    EXPECT_EQ(d, 90);
    EXPECT_EQ(m, 0);
}

TEST(FieldRules, ADayPastItsMonthsLastIsCorrectedToThatDay)
{
    const struct {
        long day, month, year;
        bool valid;
        long value;
    } cases[] = {
        {29, 2, 2001, false, 28}, {28, 2, 2001, true, 0}, {29, 2, 2000, true, 0}, {30, 2, 2000, false, 29},
        {31, 4, 2001, false, 30}, {30, 4, 2001, true, 0}, {31, 12, 2001, true, 0}, {32, 1, 2001, false, 31},
        {0, 5, 2001, false, 1},
    };
    for (const auto& c : cases) {
        const Correction r = CheckDay(c.day, c.month, c.year);
        EXPECT_EQ(r.valid, c.valid) << c.day << "/" << c.month << "/" << c.year;
        // The 0 in the valid rows is a filler and is not compared.
        if (!c.valid) {
            EXPECT_EQ(r.value, c.value) << c.day << "/" << c.month << "/" << c.year;
        }
    }
}

TEST(FieldRules, TheEarliestYearIsThatOfJulianDayZero)
{
    EXPECT_EQ(PanelManager::GetEarliestYear(), -4713);
    // The replacement is a magnitude without sign: 4713 for -4713.
    EXPECT_EQ(CheckYear(-5000, -4713).value, 4713);
    EXPECT_EQ(CheckYear(0, -4713).value, 1);
    EXPECT_EQ(CheckDay(31, 2, 2001).value, 28);
    EXPECT_EQ(CheckDay(31, 13, 2001).valid, true);   // the month is checked on its own
    // The text is read as the digits after the decimal point.
    EXPECT_DOUBLE_EQ(JulianFraction("25"), 0.25);
}

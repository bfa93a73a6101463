// Calendar helpers the report and event dialogs share.
#pragma once
#include <cstdint>

// The number of days of a month (1 to 12) of a historical year (no year 0).
int16_t LastDayOfMonth(int month, int16_t year);
// The month's three-letter abbreviation and a terminating zero (months 1 to 12).
void MonthAbbreviation(int month, char out[4]);

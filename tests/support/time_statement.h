// Setting the program's time in a test through the command language: the time statement
// moves the document's time by a difference, worked out here from the date wanted.
#pragma once
#include "document/command.h"
#include "document/nx3doc.h"
#include "framework/calendar.h"

#include <cstdint>
#include <cstdio>

struct JulianDate {
    int32_t day = 0;
    double fraction = 0;
};

// Sets the document's time to the UT date given; that date's Julian day.
inline JulianDate SetTimeByStatement(CNX3Doc& doc, int year, int month, int day, int hour, int minute, int second)
{
    JulianDate when;
    int32_t nowDay = 0;
    double nowFraction = 0;
    DateToJulianDay(when.day, when.fraction, year, month, day, hour, minute, second);
    doc.GetTimeValue(nowDay, nowFraction);
    char text[128];
    std::snprintf(text, sizeof text, "SET TIME VALUE %d %.12f;", int(when.day - nowDay), when.fraction - nowFraction);
    SetAbsoluteMode(1);
    ExecuteString(&doc, text);
    return when;
}

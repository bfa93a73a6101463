// Takes the running program through one block of its command language: a time (UT), an
// observer on the Earth's prime meridian at a latitude, the view centred on a planet at
// a zoom, then runs the block to its end.
#pragma once
#include "document/command.h"
#include "document/nx3doc.h"
#include "framework/calendar.h"
#include "platform/afx.h"

#include <cstdio>

// day and fraction receive the date's Julian day; false when the block did not end.
inline bool AimFromGreenwich(CNX3Doc* doc, int year, int month, int dayOfMonth, int hour, double latitude, int planet,
                             double zoom, int32_t& day, double& fraction)
{
    int32_t nowDay = 0;
    double nowFraction = 0;
    DateToJulianDay(day, fraction, year, month, dayOfMonth, hour, 0, 0);
    doc->GetTimeValue(nowDay, nowFraction);
    // The time statement moves by a difference.
    char text[512];
    std::snprintf(text, sizeof text,
                  "{SET TIME VALUE\t%d %.12f;"
                  "SET POSITION OWNER 6 2;"
                  "SET POSITION VALUE 0.0 %.12f 0.0;"
                  "SET DIRECTION CENTERON 6 %d;"
                  "SET ZOOM VALUE %.3f;}",
                  int(day - nowDay), fraction - nowFraction, latitude, planet, zoom);
    SetAbsoluteMode(1);
    ExecuteString(doc, text);
    for (int guard = 0; guard < 100 && IsBlockRunning(); ++guard)
        StepBlock();
    NXPumpMessages(10);
    return !IsBlockRunning();
}

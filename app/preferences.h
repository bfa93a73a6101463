// The user's preferences record, loaded before the first document is built. The
// preferences dialog and its file belong to the preferences subsystem; this header
// carries the fields the application core reads and their built-in values.
#pragma once
#include "app/docstate.h"
#include <cstdint>

struct PreferencesRecord {
    double m_homeLongitude;     // radians, east positive
    double m_homeLatitude;      // radians, north positive
    int16_t m_homeLonDeg, m_homeLonMin;
    int16_t m_homeLatDeg, m_homeLatMin;
    int16_t m_eastFlag;         // 1 east
    int16_t m_southFlag;        // nonzero south
    int16_t m_homeHeight;       // metres
    int16_t m_followSystemZone; // the time zone follows the system's
    float m_zoneHours;
    int16_t m_dstFlag;
    DstRule m_dstStart;
    DstRule m_dstEnd;
    int16_t m_dateFormat;       // 0 m/d/y, 1 d/m/y, 2 y/m/d
    int16_t m_timeFormat;       // 1 twelve-hour clock
    int16_t m_introduction;     // the start screen plays at start-up
};

// The built-in home place: Greenwich, the time zone of the system.
PreferencesRecord DefaultPreferences();

extern PreferencesRecord g_Preferences;

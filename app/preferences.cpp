/*
 * Supplies the built-in preference values and copies them into the global record during static
 * initialisation, before main runs.
 */
#include "app/preferences.h"
#include "framework/constants.h"

PreferencesRecord DefaultPreferences()
{
    PreferencesRecord p{};
    p.m_homeLonDeg = 0;
    p.m_homeLonMin = 0;
    p.m_homeLatDeg = 51;
    p.m_homeLatMin = 28;
    p.m_eastFlag = 1;
    p.m_southFlag = 0;
    p.m_homeLongitude = 0.0;
    // Repeats the degrees and minutes above in radians: 51 + 28/60 = 51.4667 degrees, about
    // 0.8983; change both together.
    p.m_homeLatitude = (51 + 28 / 60.0) * kDegToRad;
    p.m_homeHeight = 46;
    p.m_followSystemZone = 1;
    p.m_zoneHours = 0.0f;
    p.m_dstFlag = 1;
    p.m_dstStart = DstRule{1995, 3, 0, 5, 1, 0};   // last Sunday of March, 1 h
    p.m_dstEnd = DstRule{1995, 10, 0, 5, 1, 0};    // last Sunday of October, 1 h
    p.m_dateFormat = 1;
    p.m_timeFormat = 0;
    p.m_introduction = 0;
    return p;
}

PreferencesRecord g_Preferences = DefaultPreferences();

// The user's standing preferences: home place, home time zone with its daylight-saving
// rules, date and time formats, the location maps' options and the start screen. One
// record, g_Preferences, filled from TOLVAR.INI before the application starts and
// written back by the Preferences dialog (and the start screen) with Save.
#pragma once
#include "document/docstate.h"
#include <cstdint>
#include <string>

struct PreferencesRecord {
    int16_t m_homeLonDegrees;     // 0..180
    int16_t m_homeLonMinutes;     // 0..59
    int16_t m_homeEast;           // 1 east of Greenwich, 0 west
    int16_t m_homeLatDegrees;     // 0..90
    int16_t m_homeLatMinutes;     // 0..59
    int16_t m_homeSouth;          // 1 south, 0 north
    int16_t m_homeAltitude;       // metres above sea level
    int16_t m_followSystemZone;   // 1: zone and rules come from the system
    int16_t m_daylightSaving;     // 1: the daylight-saving rules apply
    int16_t m_dateFormat;         // 0 m/d/y, 1 d/m/y, 2 y/m/d
    int16_t m_timeFormat;         // 0 24 hour, 1 am/pm
    int16_t m_showGrid;           // location maps' options
    int16_t m_showCities;
    int16_t m_showObservatories;
    int16_t m_introduction;       // 1: the start screen plays at start-up
    int16_t m_timeZoneIndex;      // row of the zone list last chosen, -1 none
    float m_zoneHours;            // hours east of Greenwich
    DstRule m_dstFirst;           // the switch in the earlier month
    DstRule m_dstSecond;          // the switch in the later month
    double m_homeLongitude;       // radians, east positive (derived)
    double m_homeLatitude;        // radians, north positive (derived)
    // The home place's text in the file that Load refused (no place on the Earth: past a pole
    // or the antimeridian, or numbers out of their ranges), for which the built-in home
    // stands; empty when the home is the file's own, or the built-in one for want of a key.
    std::string m_refusedHome;

    // Fills every field from the file's section "Nimbolux 3" (a bare name lives in the
    // configuration folder; null: no file, the built-in values). A missing key, or one whose
    // text is short of numbers or holds a value out of its range, gives that key's built-in
    // values (a home place so refused is kept in m_refusedHome, to be said). Never fails.
    void Load(const char* iniFile = "TOLVAR.INI");
    // Recomputes the radians from the degree fields and writes the five keys; each key is
    // written by replacing the whole file, so a failed write leaves the old file. False
    // when a key could not be written.
    bool Save(const char* iniFile = "TOLVAR.INI");
    // The radians from the degree, minute and side fields.
    void ComputeRadians();
};

// Whether a "Preferences Location" text is a home place Load takes: seven numbers in their
// ranges, no farther than the poles and the antimeridian.
bool HomeTextIsAPlace(const char* text);
// What is said when a home place was refused (m_refusedHome): which text, that the built-in
// home stands for it, and where a home is set.
std::string RefusedHomeMessage(const PreferencesRecord& p);

// The record as loading finds no file: 0 deg 5' W, 51 deg 30' N, the system's time zone.
PreferencesRecord DefaultPreferences();
// The name of the settings file the last Load of a file passed over because it is larger than
// a settings file can be (4 MB), taking the built-in values instead; empty when it read it.
std::string PreferencesFilePassedOver();

extern PreferencesRecord g_Preferences;

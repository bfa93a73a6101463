// The month's event builder of the Sky Diary: every search that finds the events of
// one calendar month for the observer's place, in the order the diary runs them, with
// the progress steps it shows. The dialog owns one and hands it the month start, the
// place, the local-time offset and where each found event goes.
#pragma once
#include "ephemeris/kosmil32.h"
#include "events/skydiary/diaryevents.h"
#include <functional>
#include <string>
#include <vector>

class SkyDiaryMonthBuilder {
public:
    // Inputs, set before Build.
    int32_t m_monthStartJd = 0;   // the 1st of the month at 0:00, as dj gives it
    double m_monthStartFraction = 0;
    double m_longitude = 0;       // radians, east positive
    double m_latitude = 0;
    double m_altitude = 0;
    double m_observerVector[3] = {};
    std::string m_meteorPath;     // the meteor-shower file, resolved
    std::string m_starsPath;      // the close-approach objects, resolved
    // Hours to add to universal time for local time at an instant (UT).
    std::function<double(int32_t, double)> m_utcOffsetHours = [](int32_t, double) { return 0.0; };
    // Each found event, as it is found.
    std::function<void(const SkyDiaryEvent&)> m_onEvent;
    // The percentage done.
    std::function<void(int)> m_onProgress;
    // The close-approach objects of the stars file.
    DiaryObjectLookup m_objectPlace;

    // Outputs.
    int16_t m_monthYear = 0, m_month = 0;
    std::vector<SkyDiaryEvent> m_events;       // in the order the searches found them
    MoonPhaseEntry m_moonPhases[kMoonPhaseRows];

    // Runs every search for the month.
    void Build();

    void AddMeteorShowers();
    void AddEclipses();
    void AddMoonPhases();
    void AddSeasons();
    void AddSunConjunctions();
    void AddOppositions();
    void AddPlanetConjunctions();
    void AddCloseApproaches();
    void AddApproachesToObject(int isDeepSky, int32_t id, double ra, double dec, const std::string& name);
    void AddConstellationsOfMonth();

    // Right ascension and declination of a body (BodyIndex) seen from the observer at
    // an ephemeris time.
    void BodyPlace(int body, int32_t day, double fraction, double& ra, double& dec) const;
    // Refines the instant within a day after the bracket start (ephemeris time) at which
    // sinDifference changes sign, stepping an hour and halving; it stays at the bracket
    // start when there is none.
    static void RefineConjunction(const std::function<double(int32_t, double)>& sinDifference, int32_t& day,
                                  double& fraction);

    // Refines a conjunction with the Sun, a quarter or a greatest elongation of a body
    // (9 the Moon, 0 Mercury, 1 Venus) that lies within a day after the bracket start
    // (ephemeris time), which it replaces by the refined instant.
    static void FindConjunctionTime(int body, int32_t& day, double& fraction);

    // The difference of the apparent ecliptic longitudes of the Sun and a body
    // (heliocentric planets made geocentric when asked), and the cosine of the body's
    // elongation, at an ephemeris time.
    struct SunReferred {
        double D = 0;
        double cosE = 0;
        double distance = 0;      // |P|
        double sunDistance = 0;   // |S|
    };
    static SunReferred SunReferredAt(int body, int32_t day, double fraction, bool geocentric);

private:
    void Add(const SkyDiaryEvent& event);
    void Progress(int percent);
    // Local date of a UT instant: sets m_utcOffset (days) and returns the calendar.
    CalendarParts LocalDate(int32_t day, double utFraction);
    // Turns a refined ephemeris-time instant into UT and its local date.
    CalendarParts FinishInstant(int32_t& day, double& fraction);
    std::string DayPrefix(int day) const;
    // The 1st of the month at 0:00, taken as ephemeris time.
    void MonthStart(int32_t& day, double& fraction) const;

    double m_utcOffset = 0;  // days
    // The conjunction searches sample the days at 0:00 from the last day of the month
    // before to the 1st of the month after, so that every event whose local date lies in
    // the month, wherever the clocks stand against Greenwich, falls inside a sampled day.
    static constexpr int kFirstSampleDay = -1;   // days from the 1st
    static constexpr int kSampleDays = 34;
    // The six bodies' places at those days (index 0 is kFirstSampleDay), sampled once for
    // all the close-approach objects of a month.
    struct DailyPlaces {
        int32_t start = 0;
        double fraction = -1;
        double ra[6][kSampleDays], dec[6][kSampleDays];
    };
    DailyPlaces m_daily;
    const DailyPlaces& SampleDays();
    SolarEclipseRecord m_solar{};
    LocalEclipseRecord m_local{};
    LunarEclipseRecord m_lunar{};
};

constexpr double kLightSpeedAuPerDay = 173.14463272479557;
constexpr double kDegreesPerRadian = 57.29577951308238;

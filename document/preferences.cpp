#include "document/preferences.h"
#include "platform/winkernel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

constexpr char kSection[] = "Nimbolux 3";
constexpr double kRadDivisor = 57.29577951308238;
// A settings file beyond this is not a settings file: the built-in values are taken.
constexpr long long kLargestIniFile = 4 << 20;
std::string g_passedOver;   // the file the last Load passed over for its size

// The system's zone as the C runtime sees it: hours east of Greenwich and the daylight flag.
void SystemZone(float& hours, int16_t& daylight)
{
    tzset();
    hours = float(-double(timezone) / 3600.0);
    daylight = ::daylight ? 1 : 0;
}

// Reads the numbers of a key's text in order, each within its range. False when a number
// is missing or out of range; then the caller takes the key's built-in text.
class NumberReader {
public:
    explicit NumberReader(const char* text) : m_p(text) {}
    bool Int(long lo, long hi, long& out)
    {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(m_p, &end, 10);
        if (end == m_p || errno == ERANGE || v < lo || v > hi)
            return false;
        m_p = end;
        out = v;
        return true;
    }
    bool Real(double lo, double hi, double& out)
    {
        char* end = nullptr;
        const double v = std::strtod(m_p, &end);
        if (end == m_p || !std::isfinite(v) || v < lo || v > hi)
            return false;
        m_p = end;
        out = v;
        return true;
    }

private:
    const char* m_p;
};

struct Range {
    long lo, hi;
};

// The key's text; the default when there is no file (null) or no such key.
void ReadText(const char* ini, const char* key, const char* def, char (&text)[300])
{
    if (ini)
        GetPrivateProfileString(kSection, key, def, text, sizeof text, ini);
    else
        std::snprintf(text, sizeof text, "%s", def);
}

// The key's numbers in the given ranges; the default text when the stored one does not
// supply them all.
template <size_t N>
void ReadInts(const char* ini, const char* key, const char* def, const Range (&ranges)[N], long (&out)[N])
{
    char text[300] = {};
    ReadText(ini, key, def, text);
    for (const char* source : {(const char*)text, def}) {
        NumberReader r(source);
        bool ok = true;
        for (size_t i = 0; i < N && ok; ++i)
            ok = r.Int(ranges[i].lo, ranges[i].hi, out[i]);
        if (ok)
            return;
    }
}

bool IniTooLarge(const char* ini)
{
    std::string name(ini);
    const std::string path = name.find('/') == std::string::npos ? NXConfigFolder() + "/" + name : name;
    struct stat st {};
    return ::stat(NXResolvePath(path.c_str()).c_str(), &st) == 0 && st.st_size > kLargestIniFile;
}

constexpr char kLocationKey[] = "Preferences Location";
constexpr char kBuiltInHome[] = "0 5 0 51 30 0 0";

// The seven numbers of a home place; false when the text is short of them, one is out of its
// range, or the place lies beyond 180 deg of longitude or 90 deg of latitude.
bool ReadHome(const char* text, long (&loc)[7])
{
    static const Range kLocation[7] = {{0, 180}, {0, 59}, {0, 1}, {0, 90}, {0, 59}, {0, 1}, {-32768, 32767}};
    NumberReader r(text);
    for (size_t i = 0; i < 7; ++i)
        if (!r.Int(kLocation[i].lo, kLocation[i].hi, loc[i]))
            return false;
    return !((loc[0] == 180 && loc[1] > 0) || (loc[3] == 90 && loc[4] > 0));
}

void ReadRule(DstRule& rule, const long* v)
{
    rule.m_year = int16_t(v[0]);
    rule.m_month = int16_t(v[1]);
    rule.m_day = int16_t(v[2]);
    rule.m_week = int16_t(v[3]);
    rule.m_calendarDate = int16_t(v[4]);
    rule.m_hour = 0;
}

}  // namespace

void PreferencesRecord::ComputeRadians()
{
    m_homeLongitude = (m_homeLonDegrees + m_homeLonMinutes / 60.0) / kRadDivisor;
    if (m_homeEast == 0)
        m_homeLongitude = -m_homeLongitude;
    m_homeLatitude = (m_homeLatDegrees + m_homeLatMinutes / 60.0) / kRadDivisor;
    if (m_homeSouth > 0)
        m_homeLatitude = -m_homeLatitude;
}

void PreferencesRecord::Load(const char* iniFile)
{
    // An oversized file is read as if there were none.
    const bool tooLarge = iniFile && IniTooLarge(iniFile);
    const char* ini = tooLarge ? nullptr : iniFile;
    if (iniFile)
        g_passedOver = tooLarge ? iniFile : "";

    long loc[7] = {};
    char home[300] = {};
    ReadText(ini, kLocationKey, "", home);
    m_refusedHome.clear();
    if (!ReadHome(home, loc)) {
        // No key: the built-in home. A key that is no place: the same, and that is said.
        if (home[0])
            m_refusedHome = home;
        ReadHome(kBuiltInHome, loc);
    }
    m_homeLonDegrees = int16_t(loc[0]);
    m_homeLonMinutes = int16_t(loc[1]);
    m_homeEast = int16_t(loc[2]);
    m_homeLatDegrees = int16_t(loc[3]);
    m_homeLatMinutes = int16_t(loc[4]);
    m_homeSouth = int16_t(loc[5]);
    m_homeAltitude = int16_t(loc[6]);
    ComputeRadians();

    float zone = 0;
    int16_t daylight = 0;
    SystemZone(zone, daylight);
    char def[300];
    std::snprintf(def, sizeof def, "%4.1f -1 1 %d 0 0", zone, int(daylight));
    char text[300] = {};
    ReadText(ini, "Preferences Date&Time", def, text);
    for (const char* source : {(const char*)text, (const char*)def}) {
        NumberReader r(source);
        double hours = 0;
        long v[5] = {};
        static const Range kDateTime[5] = {{-1, 51}, {0, 1}, {0, 1}, {0, 2}, {0, 1}};
        bool ok = r.Real(-14, 14, hours);
        for (int i = 0; i < 5 && ok; ++i)
            ok = r.Int(kDateTime[i].lo, kDateTime[i].hi, v[i]);
        if (!ok)
            continue;
        m_zoneHours = float(hours);
        m_timeZoneIndex = int16_t(v[0]);
        m_followSystemZone = int16_t(v[1]);
        m_daylightSaving = int16_t(v[2]);
        m_dateFormat = int16_t(v[3]);
        m_timeFormat = int16_t(v[4]);
        break;
    }

    long rules[10] = {};
    static const Range kRules[10] = {{-9999, 9999}, {1, 12}, {0, 31}, {0, 5}, {0, 1},
                                     {-9999, 9999}, {1, 12}, {0, 31}, {0, 5}, {0, 1}};
    ReadInts(ini, "Preferences Saving time", "2000 1 1 0 0 2000 1 1 0 0", kRules, rules);
    ReadRule(m_dstFirst, rules);
    ReadRule(m_dstSecond, rules + 5);

    long map[3] = {};
    static const Range kMap[3] = {{0, 1}, {0, 1}, {0, 1}};
    ReadInts(ini, "Preferences ShowOnMap", "1 1 1", kMap, map);
    m_showGrid = int16_t(map[0]);
    m_showCities = int16_t(map[1]);
    m_showObservatories = int16_t(map[2]);

    long intro[1] = {};
    static const Range kIntro[1] = {{0, 1}};
    ReadInts(ini, "Introduction", "1", kIntro, intro);
    m_introduction = int16_t(intro[0]);
}

bool PreferencesRecord::Save(const char* iniFile)
{
    ComputeRadians();
    char text[300];
    bool ok = true;
    auto put = [&](const char* key) { ok = WritePrivateProfileString(kSection, key, text, iniFile) && ok; };
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d", m_homeLonDegrees, m_homeLonMinutes, m_homeEast,
                  m_homeLatDegrees, m_homeLatMinutes, m_homeSouth, m_homeAltitude);
    put(kLocationKey);
    std::snprintf(text, sizeof text, "%4.1f %d %d %d %d %d", m_zoneHours, m_timeZoneIndex, m_followSystemZone,
                  m_daylightSaving, m_dateFormat, m_timeFormat);
    put("Preferences Date&Time");
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %d", m_dstFirst.m_year, m_dstFirst.m_month,
                  m_dstFirst.m_day, m_dstFirst.m_week, m_dstFirst.m_calendarDate, m_dstSecond.m_year,
                  m_dstSecond.m_month, m_dstSecond.m_day, m_dstSecond.m_week, m_dstSecond.m_calendarDate);
    put("Preferences Saving time");
    std::snprintf(text, sizeof text, "%d %d %d", m_showGrid, m_showCities, m_showObservatories);
    put("Preferences ShowOnMap");
    std::snprintf(text, sizeof text, "%d", m_introduction);
    put("Introduction");
    return ok;
}

std::string PreferencesFilePassedOver() { return g_passedOver; }

bool HomeTextIsAPlace(const char* text)
{
    long loc[7] = {};
    return text && ReadHome(text, loc);
}

std::string RefusedHomeMessage(const PreferencesRecord& p)
{
    return "The home place in the settings file TOLVAR.INI, \"" + p.m_refusedHome +
           "\", is no place on the Earth (a latitude past a pole, a longitude past 180\xB0, or numbers out of "
           "their ranges). The built-in home, 0\xB0" "05' W 51\xB0" "30' N, stands for it until a home is set "
           "in File > Preferences.";
}

PreferencesRecord DefaultPreferences()
{
    PreferencesRecord p{};
    p.Load(nullptr);
    return p;
}

namespace {
// Filled before anything else of the program reads it.
PreferencesRecord LoadPreferencesAtStartup()
{
    PreferencesRecord p{};
    p.Load();
    return p;
}
}  // namespace

PreferencesRecord g_Preferences = LoadPreferencesAtStartup();

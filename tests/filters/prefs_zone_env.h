// Sets the TZ environment of the C runtime for the life of the object and puts the
// previous one back: the system's zone, as the preferences read it, is then known.
// With it, the C library's offsets and changes of offset, the reference for the zones the
// program takes from the system.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

class ZoneEnvironment {
public:
    explicit ZoneEnvironment(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        Set(tz);
    }
    ~ZoneEnvironment()
    {
        if (m_had)
            Set(m_old.c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
    }
    ZoneEnvironment(const ZoneEnvironment&) = delete;
    ZoneEnvironment& operator=(const ZoneEnvironment&) = delete;
    static void Set(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// The C library's offset from universal time (seconds) at an instant.
inline long GmtOffsetAt(std::time_t s)
{
    std::tm t{};
    localtime_r(&s, &t);
    return t.tm_gmtoff;
}

// The instants (first second of the new offset) at which the C library's zone changes its
// offset within the local calendar year that holds `now`, or as many years later.
inline std::vector<std::time_t> OffsetChanges(std::time_t now, int yearsLater = 0)
{
    std::tm local{};
    localtime_r(&now, &local);
    std::tm jan{};
    jan.tm_year = local.tm_year + yearsLater;
    jan.tm_mday = 1;
    jan.tm_isdst = -1;
    const std::time_t start = std::mktime(&jan);
    std::vector<std::time_t> changes;
    for (std::time_t t = start; t < start + 366 * 86400L; t += 86400) {
        if (GmtOffsetAt(t) == GmtOffsetAt(t + 86400)) continue;
        std::time_t lo = t, hi = t + 86400;
        while (hi - lo > 1) {
            const std::time_t mid = lo + (hi - lo) / 2;
            (GmtOffsetAt(mid) == GmtOffsetAt(lo) ? lo : hi) = mid;
        }
        changes.push_back(hi);
    }
    return changes;
}

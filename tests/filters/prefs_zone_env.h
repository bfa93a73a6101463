// Sets the TZ environment of the C runtime for the life of the object and puts the
// previous one back: the system's zone, as the preferences read it, is then known.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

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

/*
 * Formats distances and angles for display, taking the unit words from string resources and the
 * angle parts from the ephemeris routines. Each formatter builds its text in a local buffer and
 * returns a copy.
 */
#include "objinfo/infotext.h"
#include "framework/constants.h"
#include "ephemeris/kosmil32.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
std::string Res(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::string((LPCSTR)s);
}
}  // namespace

const StripField* FindField(const StripFields& fields, int id)
{
    for (const StripField& f : fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

std::string FormatDistance(double au, std::string* unit)
{
    char text[64];
    std::string u;
    if (au > 0.1) {
        u = Res(IDS_UNIT_AU_DOTTED);
        std::snprintf(text, sizeof text, "%.2f %s", au, u.c_str());
    } else {
        u = Res(IDS_UNIT_KM);
        const double km = au * kAuKm;
        // Millions start above 100000 km: 250000 km reads 0.25 million, while 50000 km reads 50.00
        // thousand. The strings returned by Res live until the snprintf statement ends, so their
        // pointers hold.
        if (km > 100000)
            std::snprintf(text, sizeof text, "%.2f %s.%s", km / 1000000, Res(IDS_MILLION_ABBR).c_str(), u.c_str());
        else if (km > 100)
            std::snprintf(text, sizeof text, "%.2f %s.%s", km / 1000, Res(IDS_THOUSAND_ABBR).c_str(), u.c_str());
        else
            std::snprintf(text, sizeof text, "%.2f %s", km, u.c_str());
    }
    // The bare unit, without the thousand or million word.
    if (unit)
        *unit = u;
    return text;
}

std::string FormatRightAscension(double ra)
{
    int16_t h = 0, m = 0, s = 0;
    rad_to_hour(ra, &h, &m, &s);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%s %02d%s %02d%s", h, Res(IDS_UNIT_H).c_str(), m, Res(IDS_UNIT_M).c_str(), s,
                  Res(IDS_UNIT_S).c_str());
    return text;
}

std::string FormatDeclination(double dec)
{
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(dec, 0, &d, &m, &s);
    char text[64];
    // The sign comes from dec itself: at minus half a degree the degree part is 0 and could not
    // carry it.
    std::snprintf(text, sizeof text, "%c%02d\xB0 %02d' %02d\"", dec >= 0 ? '+' : '-', std::abs(d), std::abs(m),
                  std::abs(s));
    return text;
}

std::string FormatDiameter(double angle)
{
    int16_t d = 0, m = 0, s = 0;
    rad_to_degree(float(angle), 1, &d, &m, &s);
    char text[64];
    std::snprintf(text, sizeof text, "%d\xB0%d'%d\"", d, m, s);
    return text;
}

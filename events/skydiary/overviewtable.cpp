#include "events/skydiary/overviewtable.h"
#include "framework/constants.h"
#include "events/skydiary/diaryevents.h"
#include "ephemeris/kosmil32.h"
#include "framework/calendar.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A position rotated to the ecliptic of the date.
void ToEclipticOfDate(int code, int32_t day, double fraction, double v[3])
{
    double toDate[9], obliquity = 0, toEcliptic[9], a[3];
    reduction_matrix(code, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, toDate, nullptr, &obliquity, nullptr,
                     nullptr);
    EquatorToEcliptical(obliquity, toEcliptic);
    mprod(toDate, v, a, 3, 3, 1);
    mprod(toEcliptic, a, v, 3, 3, 1);
}

}  // namespace

void ComputeOverviewTable(int32_t monthStartJd, double monthStartFraction,
                          const std::function<int(double, double)>& constellationAt,
                          const std::function<std::string(int)>& constellationName, OverviewRow rows[kOverviewRows])
{
    const CalendarParts start = CalendarOf(monthStartJd, monthStartFraction);
    int32_t day;
    double fraction;
    dj(&day, &fraction, start.year, start.month, 15, 0, 0, 0.0);
    double E[3], Ev[3];
    PlanetEphemeris(day, fraction, 3, 2, E, Ev);
    for (int row = 0; row < kOverviewRows; ++row) {
        const int body = kOverviewBodies[row];
        const int code = body + 1;
        OverviewRow& r = rows[row];
        double P[3], V[3], h[3], p[3];
        // The Sun's heliocentric place is the origin; every row, the Sun's too, is the
        // apparent place of the date (light time and aberration from the relative motion).
        if (body == 10)
            P[0] = P[1] = P[2] = V[0] = V[1] = V[2] = 0;
        else
            PlanetEphemeris(day, fraction, code, 2, P, V);
        double dv[3], pv[3], R[9];
        for (int i = 0; i < 3; ++i) {
            h[i] = P[i] - E[i];
            dv[i] = V[i] - Ev[i];
        }
        reduction_matrix(0, 3, 2451545, 0.0, day, fraction, nullptr, nullptr, R, nullptr, nullptr, nullptr, nullptr);
        mprod(R, h, p, 3, 3, 1);
        mprod(R, dv, pv, 3, 3, 1);
        ApplyLightTime(p, pv);
        double s[3];
        psf(p, Length(p), s);
        r.rightAscension = s[1];
        r.declination = s[2];
        if (body == 10)
            r.elongation = 0;
        else {
            const double w[3] = {-E[0], -E[1], -E[2]};
            const double c = (h[0] * w[0] + h[1] * w[1] + h[2] * w[2]) / (Length(w) * Length(h));
            r.elongation = c >= 1 ? 0 : (c <= -1 ? 180 : std::acos(c) * 180 / kPiRounded);
        }
        r.distance = Length(h);
        const int constellation = constellationAt ? constellationAt(r.rightAscension, r.declination) : -1;
        r.constellation = constellation < 0 || !constellationName ? std::string() : constellationName(constellation);
        r.diameter = r.distance > 0 ? std::atan(2 * GetPlanetRadius(body) / kAuKm / r.distance) : 0;

        double S[3], SV[3], Q[3], QV[3];
        PlanetEphemeris(day, fraction, 11, 2, S, SV);
        ToEclipticOfDate(11, day, fraction, S);
        PlanetEphemeris(day, fraction, code, 2, Q, QV);
        ToEclipticOfDate(code, day, fraction, Q);
        double lit = 1.0;
        if (body == 10) {
            double H[3] = {Q[0] - S[0], Q[1] - S[1], Q[2] - S[2]};
            r.magnitude = star_magnitude(11, Q, Length(Q), H, Length(H), nullptr, nullptr);
            r.phase = 1.0;
        } else {
            double G[3] = {Q[0] + S[0], Q[1] + S[1], Q[2] + S[2]};
            r.magnitude = star_magnitude(code, G, Length(G), Q, Length(Q), nullptr, &lit);
            r.phase = lit;
        }
    }
}

std::string OverviewCell(const OverviewRow& row, int column)
{
    char text[64] = "";
    int16_t a = 0, b = 0, c = 0;
    switch (column) {
    case 0:
        rad_to_hour(row.rightAscension, &a, &b, &c);
        std::snprintf(text, sizeof text, "%02d%s%02d%s%02d%s", a, DiaryString(IDS_UNIT_H).c_str(), b, DiaryString(IDS_UNIT_M).c_str(), c,
                      DiaryString(IDS_UNIT_S).c_str());
        break;
    case 1:
        rad_to_degree(row.declination, 0, &a, &b, &c);
        std::snprintf(text, sizeof text, row.declination >= 0 ? "%02d\xB0 %02d' %02d\"" : "-%02d\xB0 %02d' %02d\"",
                      std::abs(a), std::abs(b), std::abs(c));
        break;
    case 2: return row.constellation;
    case 3: std::snprintf(text, sizeof text, "%.0f\xB0", row.elongation); break;
    case 4: std::snprintf(text, sizeof text, "%.3f %s", row.distance, DiaryString(IDS_UNIT_AU_DOTTED).c_str()); break;
    case 5: std::snprintf(text, sizeof text, "%+.1f", row.magnitude); break;
    case 6:
        rad_to_degree(row.diameter, 0, &a, &b, &c);
        std::snprintf(text, sizeof text, "%d' %d\"", b, c);
        break;
    case 7: std::snprintf(text, sizeof text, "%.2f", row.phase); break;
    default: break;
    }
    return text;
}

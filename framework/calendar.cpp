/*
 * Converts civil dates to Julian days and back, and works out orbit shapes and central bodies for
 * objects in the sky. Going forward, CivilToSplit turns the date into a whole part and a rest,
 * SplitToDay divides their sum into day and fraction, and DateToJulianDay adds the ephemeris-time
 * difference. Going back, that difference comes off first, then SplitDate finds the clock time and
 * DateOfDay the date. The vector routines keep no state. The one shared variable is the spacecraft
 * callback, which has to be set before GetCentralBody can answer for a spacecraft.
 */
#include "framework/calendar.h"
#include "framework/constants.h"
#include "framework/codes.h"

#include <algorithm>
#include <cmath>

#include "framework/geomephem.h"

namespace {
constexpr double kLightDaysPerAu = 0.005775518329750644;

// Julian day of a civil date split into an exact whole part and a small
// rest, so that the day fraction keeps its full precision.
void CivilToSplit(double year, double month, double dayOfMonth, double hour, double minute, double second,
                  double& whole, double& rest)
{
    if (year < 1.0) year += 1.0;  // historical to astronomical; a year 0 counts as 1
    // The Gregorian calendar starts on 1582-10-15.
    bool julian = year < 1582.0 || (year == 1582.0 && (month < 10.0 || (month == 10.0 && dayOfMonth < 15.0)));
    // January and February count as months 13 and 14 of the year before, so the leap day falls at
    // the end of the counted year. For 2000-01-01 12:00, y = 1999 and m = 13, giving b = -13, c =
    // 730134, d = 428, whole = 2451543 and rest = 2, together 2451545.
    double y = year, m = month;
    if (month <= 2.0) {
        y = year - 1.0;
        m = month + 12.0;
    }
    double b = 0.0;
    if (!julian) {
        double a = y / 100.0;
        b = std::trunc(std::trunc(a / 4.0) - (a - 2.0));
    }
    // The cast-like trunc rounds toward zero, so negative years need the extra 0.75 to round down
    // instead: y = -1 gives -366, not -365.
    double c = y < 0.0 ? std::trunc(365.25 * y - 0.75) : std::trunc(365.25 * y);
    double d = std::trunc(30.6001 * (m + 1.0));
    whole = b + c + d + 1720994.0;
    rest = dayOfMonth + 0.5 + (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}

void SplitToDay(double whole, double rest, int32_t& day, double& fraction)
{
    double f = std::floor(rest);
    double n = whole + f;
    double r = rest - f;
    if (n < 0.0 && r > 0.0) {  // trunc toward zero below day 0
        n += 1.0;
        r -= 1.0;
    }
    day = int32_t(n);
    fraction = r;
}

// Calendar date of the whole day Z (the civil day starting at Z - 0.5).
void DateOfDay(double z, double& year, double& month, double& day)
{
    double a = z;
    // Day 2299161 is 1582-10-15, the first Gregorian day. From there the dropped century leap days
    // and the ten skipped days are put back, so that one Julian-calendar computation serves both:
    // for 2299161, alpha = 11 and a = 2299171.
    if (z > 2299160.0) {
        double alpha = std::trunc((z - 1867216.25) / 36524.25);
        a = z + 1.0 + alpha - std::trunc(alpha / 4.0);
    }
    double b = a + 1524.0;
    double c = std::trunc((b - 122.1) / 365.25);
    double d = std::trunc(365.25 * c);
    // Here e numbers the months from 4 for March to 15 for February, so 14 and 15 belong to the
    // next calendar year. That is why the year offset depends on the month.
    double e = std::trunc((b - d) / 30.6001);
    day = b - d - std::trunc(30.6001 * e);
    month = e <= 13.0 ? e - 1.0 : e - 13.0;
    year = month > 2.0 ? c - 4716.0 : c - 4715.0;
    // Astronomical year 0 becomes -1, the inverse of the shift at the start of CivilToSplit.
    if (year <= 0.0) year -= 1.0;
}

void SplitDate(int32_t day, double f, double& year, double& month, double& dayOfMonth, double& hour,
               double& minute, double& second)
{
    // Borrows whole days until the fraction is positive: -0.25 becomes 0.75 of the day before. A
    // whole negative f leaves 1.0, which the floor below carries back into the day.
    if (f < 0.0) {
        double t = std::trunc(f);
        day = int32_t(day + t - 1.0);
        f = f - t + 1.0;
    }
    // Julian days begin at noon, civil days at midnight. The added half day makes F the part of
    // the civil day gone by since midnight.
    double x = f + 0.5;
    double whole = std::floor(x);
    double z = double(day) + whole;
    double F = x - whole;
    DateOfDay(z, year, month, dayOfMonth);
    double h = F * 24.0;
    hour = std::trunc(h);
    double mi = (h - hour) * 60.0;
    minute = std::trunc(mi);
    second = (mi - minute) * 60.0;
    // Rounding can leave 59.99995 seconds where a full minute was meant. The carries run from
    // second to minute to hour, because each may trigger the next.
    if (std::fabs(second - 60.0) < 0.0001) {
        second = 0.0;
        minute += 1.0;
    }
    if (minute >= 60.0) {
        minute = 0.0;
        hour += 1.0;
    }
    if (hour >= 24.0) {  // the next civil day, across month, year and calendar changes
        hour = 0.0;
        DateOfDay(z + 1.0, year, month, dayOfMonth);
    }
}

double Length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
// The result is built in a local array first, so out may be the same array as a or b.
void Cross3(const double a[3], const double b[3], double out[3])
{
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}
double Dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Null until a source is set; GetCentralBody then returns 0 for a spacecraft.
SpacecraftReferenceSource g_spacecraftReference = nullptr;
}  // namespace

double DateToJulianDay(int32_t& day, double& fraction, double year, double month, double dayOfMonth,
                       double hour, double minute, double second)
{
    double whole, rest;
    CivilToSplit(year, month, dayOfMonth, hour, minute, second, whole, rest);
    SplitToDay(whole, rest, day, fraction);
    // The difference is in seconds. The sum is not split again, so fraction may pass 1 when the
    // time is close to the end of a Julian day.
    fraction += GeomEtMinusUt(day, fraction) / kSecondsPerDay;
    return day + fraction;
}

void JulianDayToDate(int32_t day, double fraction, double& year, double& month, double& dayOfMonth,
                     double& hour, double& minute, double& second)
{
    // The subtraction can make f negative just after noon, which SplitDate handles by borrowing a
    // day.
    double f = fraction - GeomEtMinusUt(day, fraction) / kSecondsPerDay;
    SplitDate(day, f, year, month, dayOfMonth, hour, minute, second);
}

double CivilToJulianDay(double year, double month, double dayOfMonth, double hour, double minute, double second)
{
    double whole, rest;
    CivilToSplit(year, month, dayOfMonth, hour, minute, second, whole, rest);
    return whole + rest;
}

void JulianDayToCivil(int32_t day, double fraction, double& year, double& month, double& dayOfMonth,
                      double& hour, double& minute, double& second)
{
    SplitDate(day, fraction, year, month, dayOfMonth, hour, minute, second);
}

int CalendarYearOfJD(double jd)
{
    double year, month, day;
    // The half day moves the count to midnight: 2451544.5, the start of 2000-01-01, becomes day
    // 2451545 and so year 2000.
    DateOfDay(std::floor(jd + 0.5), year, month, day);
    return int(year);
}

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;  // October 1582 too: its days run 1-4, 15-31
    case 2:
        if (year < 1582) {
            // Years BC shift by one as in CivilToSplit, so -1 and -5 are leap years, and a year 0
            // is treated as year 1.
            int astronomical = year < 1 ? year + 1 : year;
            return ((astronomical % 4) + 4) % 4 == 0 ? 29 : 28;
        }
        return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default:
        return 30;
    }
}

int WeekdayOfJD(int32_t day, double fraction)
{
    // Half a day moves the start from noon to midnight and one more makes Sunday 0. For 2451545.0,
    // n = 2451546, whose remainder by 7 is 6, a Saturday.
    double n = std::trunc(double(day) + fraction + 1.5);
    double r = std::fmod(n, 7.0);
    // fmod keeps the sign of n, so days before the epoch need a lift into 0 to 6.
    if (r < 0.0) r += 7.0;
    return int(r);
}

void ApplyLightTime(double position[3], const double velocity[3])
{
    // The time is fixed before the loop changes position. At 1 AU it is about 0.0058 day, or 499
    // seconds; the half-day cap takes hold near 86.6 AU.
    double t = std::min(Length3(position) * kLightDaysPerAu, 0.5);
    for (int i = 0; i < 3; ++i) position[i] -= t * velocity[i];
}

// The length is complete before the first write, so v and out may be the same array.
double UnitVectorN(const double* v, double* out, int n)
{
    double q = 0.0;
    for (int i = 0; i < n; ++i) q += v[i] * v[i];
    double l = std::sqrt(q);
    if (l >= 1e-15) {
        for (int i = 0; i < n; ++i) out[i] = v[i] / l;
    } else {
        for (int i = 0; i < n; ++i) out[i] = 0.0;
        if (n >= 3) out[2] = 1.0;
    }
    return l;
}

// Expects mu above 0. When r and v are parallel the normal has no direction, and UnitVectorN
// supplies (0, 0, 1) for w.
void OrbitAxesFromState(double mu, const double r[3], const double v[3], double p[3], double q[3], double w[3])
{
    double h[3];
    Cross3(r, v, h);
    UnitVectorN(h, w, 3);
    double vh[3];
    Cross3(v, h, vh);
    double lr = Length3(r);
    double e[3];
    // This is mu times the eccentricity vector, which points to the periapsis; hence the division
    // by mu in the test below.
    for (int i = 0; i < 3; ++i) e[i] = vh[i] - (lr > 0.0 ? mu * r[i] / lr : 0.0);
    double t[3];
    if (Length3(e) / mu >= 0.0001) {
        UnitVectorN(e, p, 3);
        Cross3(w, p, t);
        UnitVectorN(t, q, 3);
    } else {
        // A nearly circular orbit has no usable periapsis, so P is laid along the position itself:
        // W x r gives Q, and Q x W leads back to the direction of r.
        Cross3(w, r, t);
        UnitVectorN(t, q, 3);
        Cross3(q, w, t);
        UnitVectorN(t, p, 3);
    }
}

// Needs mu above 0 and a position other than the origin, since both are divisors.
void ConicFromState(double mu, const double r[3], const double v[3], double& semiLatus, double& eccentricity)
{
    double h[3];
    Cross3(r, v, h);
    double lh = Length3(h);
    semiLatus = lh * lh / mu;
    double lr = Length3(r);
    // The inverse of the semi-major axis from the energy equation: positive for an ellipse,
    // negative for a hyperbola, near 0 for a parabola.
    double g = 2.0 / lr - Dot3(v, v) / mu;
    double rv = Dot3(r, v);
    if (g > 1e-9) {
        double a = 1.0 / g;
        // For an ellipse s is e sin E and k is e cos E, so squaring removes the anomaly E.
        double s = rv / std::sqrt(mu * a);
        double k = 1.0 - lr / a;
        eccentricity = std::sqrt(s * s + k * k);
    } else if (g < -1e-9) {
        double a = std::fabs(1.0 / g);
        double s = rv / std::sqrt(mu * a);
        double k = lr / a + 1.0;
        // For a hyperbola k is e cosh H and s is e sinh H, so the squares subtract. With mu = 1,
        // |r| = 1 and a perpendicular v of squared length 3, k = 2 and s = 0 give e = 2. The max
        // keeps rounding from sending a negative number to the root.
        eccentricity = std::sqrt(std::max(0.0, k * k - s * s));
    } else {
        eccentricity = 1.0;
    }
}

int GetSurfaceBody(int type, int32_t index, double distance)
{
    if (type != OBJ_BODY || index < 0 || index > 8) return -1;
    // The limit is exclusive, and Earth's reach is the widest.
    double limit = index == 2 ? 30.0 : index == 3 ? 10.0 : 1.0;
    return distance < limit ? int(index) : -1;
}

int IsEarth(int type, int32_t index) { return type == OBJ_BODY && index == 2 ? 1 : 0; }
int IsSolarSystemBody(int type) { return type == OBJ_BODY ? 1 : 0; }
double PlanetRadius(int body) { return GeomPlanetRadius(body); }

void SetSpacecraftReferenceSource(SpacecraftReferenceSource source) { g_spacecraftReference = source; }

// When the answer is 0, type and index keep their values. The Sun, index 10, matches no branch and
// so has no central body.
int GetCentralBody(int32_t& type, int32_t& index)
{
    switch (type) {
    case 6:
        if (index >= 0 && index <= 8) {
            index = 10;
            return 1;
        }
        if (index == 9) {  // the Moon
            index = 2;
            return 1;
        }
        if (index >= 11) {
            for (int planet = 3; planet <= 8; ++planet) {  // Mars to Pluto
                int32_t s = GeomSatelliteIndex(planet);
                int32_t first = s & 0xFFFF, count = (s >> 16) & 0xFFFF;
                // The low half of s is the first number and the high half the count, one above the
                // body index: first 12 and count 2 would cover indices 11 and 12.
                if (index + 1 >= first && index + 1 < first + count) {
                    index = planet;
                    return 1;
                }
            }
            if (index == 45) {  // Charon circles Pluto
                index = 8;
                return 1;
            }
        }
        return 0;
    case 3:
    case 4:
        type = 6;
        index = 10;
        return 1;
    case 7: {
        if (!g_spacecraftReference) return 0;
        // The callback fills local copies, so a refusal leaves the caller's reference untouched.
        int32_t t = 0, i = -1;
        if (!g_spacecraftReference(t, i)) return 0;
        type = t;
        index = i;
        return 1;
    }
    default:
        return 0;
    }
}

// Calendar conversions and ET - UT of the ephemeris library.
#include "ephemeris/kosmil32.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// ET - UT (seconds) at 1 January of every second year 1620-1998, then of
// every year 1999-2025: the published yearly record (telescopic
// observations, then the IERS values).
struct DtPoint {
    double year;
    double dt;
};
const DtPoint kTable[] = {
    {1620, 121}, {1622, 112}, {1624, 103}, {1626, 95}, {1628, 88}, {1630, 82}, {1632, 77},
    {1634, 72}, {1636, 68}, {1638, 63}, {1640, 60}, {1642, 56}, {1644, 53}, {1646, 51},
    {1648, 48}, {1650, 46}, {1652, 44}, {1654, 42}, {1656, 40}, {1658, 38}, {1660, 35},
    {1662, 33}, {1664, 31}, {1666, 29}, {1668, 26}, {1670, 24}, {1672, 22}, {1674, 20},
    {1676, 18}, {1678, 16}, {1680, 14}, {1682, 12}, {1684, 11}, {1686, 10}, {1688, 9},
    {1690, 8}, {1692, 7}, {1694, 7}, {1696, 7}, {1698, 7}, {1700, 7}, {1702, 7},
    {1704, 8}, {1706, 8}, {1708, 9}, {1710, 9}, {1712, 9}, {1714, 9}, {1716, 9},
    {1718, 10}, {1720, 10}, {1722, 10}, {1724, 10}, {1726, 10}, {1728, 10}, {1730, 10},
    {1732, 10}, {1734, 11}, {1736, 11}, {1738, 11}, {1740, 11}, {1742, 11}, {1744, 12},
    {1746, 12}, {1748, 12}, {1750, 12}, {1752, 13}, {1754, 13}, {1756, 13}, {1758, 14},
    {1760, 14}, {1762, 14}, {1764, 14}, {1766, 15}, {1768, 15}, {1770, 15}, {1772, 15},
    {1774, 15}, {1776, 16}, {1778, 16}, {1780, 16}, {1782, 16}, {1784, 16}, {1786, 16},
    {1788, 16}, {1790, 16}, {1792, 15}, {1794, 15}, {1796, 14}, {1798, 13}, {1800, 13.1},
    {1802, 12.5}, {1804, 12.2}, {1806, 12.0}, {1808, 12.0}, {1810, 12.0}, {1812, 12.0},
    {1814, 12.0}, {1816, 12.0}, {1818, 11.9}, {1820, 11.6}, {1822, 11.0}, {1824, 10.2},
    {1826, 9.2}, {1828, 8.2}, {1830, 7.1}, {1832, 6.2}, {1834, 5.6}, {1836, 5.4},
    {1838, 5.3}, {1840, 5.4}, {1842, 5.6}, {1844, 5.9}, {1846, 6.2}, {1848, 6.5},
    {1850, 6.8}, {1852, 7.1}, {1854, 7.3}, {1856, 7.5}, {1858, 7.6}, {1860, 7.7},
    {1862, 7.3}, {1864, 6.2}, {1866, 5.2}, {1868, 2.7}, {1870, 1.4}, {1872, -1.2},
    {1874, -2.8}, {1876, -3.8}, {1878, -4.8}, {1880, -5.5}, {1882, -5.3}, {1884, -5.6},
    {1886, -5.7}, {1888, -5.9}, {1890, -6.0}, {1892, -6.3}, {1894, -6.5}, {1896, -6.2},
    {1898, -4.7}, {1900, -2.8}, {1902, -0.1}, {1904, 2.6}, {1906, 5.3}, {1908, 7.7},
    {1910, 10.4}, {1912, 13.3}, {1914, 16.0}, {1916, 18.2}, {1918, 20.2}, {1920, 21.1},
    {1922, 22.4}, {1924, 23.5}, {1926, 23.8}, {1928, 24.3}, {1930, 24.0}, {1932, 23.9},
    {1934, 23.9}, {1936, 23.7}, {1938, 24.0}, {1940, 24.3}, {1942, 25.3}, {1944, 26.2},
    {1946, 27.3}, {1948, 28.2}, {1950, 29.1}, {1952, 30.0}, {1954, 30.7}, {1956, 31.4},
    {1958, 32.2}, {1960, 33.1}, {1962, 34.0}, {1964, 35.0}, {1966, 36.5}, {1968, 38.3},
    {1970, 40.2}, {1972, 42.2}, {1974, 44.5}, {1976, 46.5}, {1978, 48.5}, {1980, 50.5},
    {1982, 52.2}, {1984, 53.8}, {1986, 54.9}, {1988, 55.8}, {1990, 56.9}, {1992, 58.3},
    {1994, 60.0}, {1996, 61.6}, {1998, 63.0}, {1999, 63.47}, {2000, 63.83}, {2001, 64.09},
    {2002, 64.30}, {2003, 64.47}, {2004, 64.57}, {2005, 64.69}, {2006, 64.85},
    {2007, 65.15}, {2008, 65.46}, {2009, 65.78}, {2010, 66.07}, {2011, 66.32},
    {2012, 66.60}, {2013, 66.91}, {2014, 67.28}, {2015, 67.64}, {2016, 68.10},
    {2017, 68.59}, {2018, 68.97}, {2019, 69.22}, {2020, 69.36}, {2021, 69.36},
    {2022, 69.29}, {2023, 69.20}, {2024, 69.18}, {2025, 69.14},
};
constexpr int kTableSize = static_cast<int>(std::size(kTable));

// Long-term parabola (Morrison and Stephenson 2004).
double Parabola(double y)
{
    double u = (y - 1820.0) / 100.0;
    return -20.0 + 32.0 * u * u;
}
double ParabolaSlope(double y) { return 64.0 * (y - 1820.0) / 10000.0; }

// Polynomial fits to the historical record (Espenak and Meeus 2006).
double Ancient(double y)  // -500 .. 500
{
    double u = y / 100.0;
    return 10583.6 + u * (-1014.41 + u * (33.78311 + u * (-5.952053 + u * (-0.1798452 + u * (0.022174192 + u * 0.0090316521)))));
}
double Medieval(double y)  // 500 .. 1600
{
    double u = (y - 1000.0) / 100.0;
    return 1574.2 + u * (-556.01 + u * (71.23472 + u * (0.319781 + u * (-0.8503463 + u * (-0.005050998 + u * 0.0083572073)))));
}
double MedievalSlope(double y)
{
    double u = (y - 1000.0) / 100.0;
    return (-556.01 + u * (2 * 71.23472 + u * (3 * 0.319781 + u * (4 * -0.8503463 + u * (5 * -0.005050998 + u * 6 * 0.0083572073))))) / 100.0;
}

// Cubic Hermite between (y0, v0, s0) and (y1, v1, s1).
double Hermite(double y, double y0, double v0, double s0, double y1, double v1, double s1)
{
    double h = y1 - y0, t = (y - y0) / h;
    double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * v0 + (t3 - 2 * t2 + t) * h * s0 + (-2 * t3 + 3 * t2) * v1 + (t3 - t2) * h * s1;
}

double TableSlope(int i)  // slope at table point i from its neighbours
{
    int a = i > 0 ? i - 1 : i, b = i < kTableSize - 1 ? i + 1 : i;
    return (kTable[b].dt - kTable[a].dt) / (kTable[b].year - kTable[a].year);
}

double DeltaTAtYear(double y)
{
    const double first = kTable[0].year, last = kTable[kTableSize - 1].year;
    if (y < -500.0) return Parabola(y);
    if (y < 500.0) return Ancient(y);
    if (y < 1600.0) return Medieval(y);
    if (y < first)  // bridge from the medieval fit to the table
        return Hermite(y, 1600.0, Medieval(1600.0), MedievalSlope(1600.0), first, kTable[0].dt, TableSlope(0));
    if (y < last) {
        int lo = 0, hi = kTableSize - 1;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (kTable[mid].year <= y) lo = mid;
            else hi = mid;
        }
        const DtPoint& a = kTable[lo];
        const DtPoint& b = kTable[hi];
        return a.dt + (b.dt - a.dt) * (y - a.year) / (b.year - a.year);
    }
    // Beyond the last value: a cubic bridge to the long-term parabola, which
    // it reaches in 2150 with the parabola's slope.
    const double join = 2150.0;
    if (y < join)
        return Hermite(y, last, kTable[kTableSize - 1].dt, TableSlope(kTableSize - 1), join, Parabola(join), ParabolaSlope(join));
    return Parabola(y);
}

long FloorDiv(long a, long b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

// Julian day number (noon) of a day of the proleptic Julian or Gregorian
// calendar; astronomical year.
long JulianCalendarJdn(long y, long m, long d)
{
    long a = FloorDiv(14 - m, 12);
    long yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + FloorDiv(153 * mm + 2, 5) + 365 * yy + FloorDiv(yy, 4) - 32083;
}
long GregorianJdn(long y, long m, long d)
{
    long a = FloorDiv(14 - m, 12);
    long yy = y + 4800 - a, mm = m + 12 * a - 3;
    return d + FloorDiv(153 * mm + 2, 5) + 365 * yy + FloorDiv(yy, 4) - FloorDiv(yy, 100) + FloorDiv(yy, 400) - 32045;
}

constexpr long kGregorianStart = 2299161;  // JDN of 1582-10-15

}  // namespace

double round_double(double x) { return std::isfinite(x) ? std::round(x) : 0.0; }

void adjust_JD(int32_t* day, double* fraction)
{
    if (!day || !fraction) return;
    // Callers pass fields of packed records too: read and write through copies.
    int32_t d;
    double fr;
    std::memcpy(&d, day, sizeof d);
    std::memcpy(&fr, fraction, sizeof fr);
    if (!std::isfinite(fr)) return;
    double whole = std::floor(fr);
    double nd = static_cast<double>(d) + whole;
    if (nd > 2147483647.0 || nd < -2147483648.0) return;
    double f = fr - whole;
    if (f >= 1.0) {  // rounding of a tiny negative fraction
        f = 0.0;
        nd += 1.0;
    }
    d = static_cast<int32_t>(nd);
    std::memcpy(day, &d, sizeof d);
    std::memcpy(fraction, &f, sizeof f);
}

double ET_UT(int32_t day, double fraction)
{
    if (!std::isfinite(fraction)) return 0.0;
    double jdv = static_cast<double>(day) + fraction;
    double y = 2000.0 + (jdv - 2451544.5) / 365.25;
    double dt = DeltaTAtYear(y);
    return std::isfinite(dt) ? dt : 0.0;
}

int jd(int32_t day, double fraction, int16_t* year, int16_t* month, int16_t* dayOfMonth,
       double* dayFraction, int16_t* hour, int16_t* minute, double* second)
{
    int16_t Y = 0, M = 0, D = 0, h = 0, mi = 0;
    double df = 0.0, s = 0.0;
    int ok = 0;
    if (std::isfinite(fraction)) {
        // Civil day: the Julian date plus half a day.
        double f = fraction + 0.5;
        double whole = std::floor(f);
        double jdn = static_cast<double>(day) + whole;
        df = f - whole;
        if (df >= 1.0) {
            df = 0.0;
            jdn += 1.0;
        }
        if (jdn > -12000000.0 && jdn < 13000000.0) {
            long Z = static_cast<long>(jdn);
            long A = Z;
            if (Z >= kGregorianStart) {
                long alpha = FloorDiv(4 * Z - 7468865, 146097);  // floor((Z - 1867216.25) / 36524.25)
                A = Z + 1 + alpha - FloorDiv(alpha, 4);
            }
            long B = A + 1524;
            long C = FloorDiv(20 * B - 2442, 7305);  // floor((B - 122.1) / 365.25)
            long Dd = FloorDiv(1461 * C, 4);
            long E = FloorDiv(10000 * (B - Dd), 306001);
            long dom = B - Dd - FloorDiv(306001 * E, 10000);
            long mon = E < 14 ? E - 1 : E - 13;
            long yr = mon > 2 ? C - 4716 : C - 4715;
            if (yr <= 0) yr -= 1;  // historical years: no year 0
            if (yr >= -32768 && yr <= 32767) {
                Y = static_cast<int16_t>(yr);
                M = static_cast<int16_t>(mon);
                D = static_cast<int16_t>(dom);
                double secs = df * 86400.0;
                long hs = static_cast<long>(std::floor(secs / 3600.0));
                if (hs > 23) hs = 23;
                secs -= hs * 3600.0;
                long ms = static_cast<long>(std::floor(secs / 60.0));
                if (ms > 59) ms = 59;
                if (ms < 0) ms = 0;
                secs -= ms * 60.0;
                if (secs < 0.0) secs = 0.0;
                h = static_cast<int16_t>(hs);
                mi = static_cast<int16_t>(ms);
                s = secs;
                ok = 1;
            }
        }
    }
    if (!ok) {
        df = 0.0;
    }
    if (year) *year = Y;
    if (month) *month = M;
    if (dayOfMonth) *dayOfMonth = D;
    if (dayFraction) *dayFraction = df;
    if (hour) *hour = h;
    if (minute) *minute = mi;
    if (second) *second = s;
    return ok;
}

int dj(int32_t* day, double* fraction, int16_t year, int16_t month, int16_t dayOfMonth, int16_t hour,
       int16_t minute, double second)
{
    int32_t outDay = -1;
    double outFraction = -1.0;
    int ok = 0;
    if (year != 0 && std::isfinite(second) && std::fabs(second) < 1e9) {
        long y = year < 0 ? year + 1 : year;  // astronomical year
        long m = month;
        y += FloorDiv(m - 1, 12);
        m = m - 12 * FloorDiv(m - 1, 12);
        bool gregorian = (y > 1582) || (y == 1582 && (m > 10 || (m == 10 && dayOfMonth >= 15)));
        long base = gregorian ? GregorianJdn(y, m, 1) : JulianCalendarJdn(y, m, 1);
        // Julian date at midnight starting the civil day, then the time.
        double secs = hour * 3600.0 + minute * 60.0 + second;
        double jdMid = static_cast<double>(base + (dayOfMonth - 1)) - 0.5;
        double extraDays = std::floor(secs / 86400.0);
        double rest = (secs - extraDays * 86400.0) / 86400.0;
        double total = jdMid + extraDays;
        double whole = std::floor(total);
        double f = (total - whole) + rest;
        if (f >= 1.0) {
            f -= 1.0;
            whole += 1.0;
        }
        if (whole > -2147483648.0 && whole < 2147483647.0) {
            outDay = static_cast<int32_t>(whole);
            outFraction = f;
            ok = 1;
        }
    }
    if (day) *day = outDay;
    if (fraction) *fraction = outFraction;
    return ok;
}

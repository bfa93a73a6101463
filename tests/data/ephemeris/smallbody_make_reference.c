/* Writes smallbody_reference.txt: rise, transit and set of an asteroid
 * (Ceres) and of a comet on an elongated orbit (e = 0.967), computed with
 * the Swiss Ephemeris library (Debian libswe-dev and swe-basic-data,
 * version 2.10.03) as an independent reference for the element paths of
 * rising. Run once by smallbody_make_reference.sh; the tests only read the
 * text it wrote.
 *
 * Ceres comes from the library's own asteroid file: its heliocentric state
 * at the epoch (J2000 ecliptic, AU, AU/day) is written so that the test can
 * turn it into osculating elements; the rises a week and two weeks later
 * then also show how little two weeks of perturbations move them. The comet
 * is the library's fictitious body made from the elements in seorbel.txt
 * (written by the script); the same elements are written here.
 *
 * Conventions as for events_reference.txt: the body's centre at a geometric
 * altitude of -34', times in UT. */
#include <math.h>
#include <stdio.h>
#include <swephexp.h>

static double when(double t0, int body, int what, double* geopos)
{
    double t = 0;
    char serr[256];
    int r = swe_rise_trans_true_hor(t0, body, NULL, SEFLG_SWIEPH, what | SE_BIT_NO_REFRACTION | SE_BIT_DISC_CENTER,
                                    geopos, 1013.25, 15.0, -34.0 / 60.0, &t, serr);
    if (r != 0 || t >= t0 + 1.0) return 0.0;
    return t;
}

static void days(char kind, int body, double lat, double lon, int zone, const int (*dates)[3], int n)
{
    double geopos[3] = {lon, lat, 0.0};
    for (int i = 0; i < n; ++i) {
        double t0 = swe_julday(dates[i][0], dates[i][1], dates[i][2], 0.0, SE_GREG_CAL) - zone / 24.0;
        printf("%c %.1f %.1f %d %d %d %d %.7f %.7f %.7f\n", kind, lat, lon, zone, dates[i][0], dates[i][1],
               dates[i][2], when(t0, body, SE_CALC_RISE, geopos), when(t0, body, SE_CALC_MTRANSIT, geopos),
               when(t0, body, SE_CALC_SET, geopos));
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    swe_set_ephe_path(argv[1]);
    const double epoch = 2460900.5; /* 2025 August 13, 0h TT */
    char serr[256];
    double x[6];
    printf("# rows: A = Ceres's heliocentric J2000 ecliptic state at the epoch (epoch x y z vx vy vz);\n");
    printf("# C = the comet's elements (epoch, a AU, e, i, perihelion, node, M0 degrees, J2000 ecliptic);\n");
    printf("# a / c = lat lon zone y m d rise transit set (UT Julian dates, 0 = none)\n");
    if (swe_calc(epoch, SE_CERES, SEFLG_SWIEPH | SEFLG_HELCTR | SEFLG_J2000 | SEFLG_XYZ | SEFLG_SPEED, x, serr) < 0)
        return 1;
    printf("A %.1f %.12f %.12f %.12f %.15f %.15f %.15f\n", epoch, x[0], x[1], x[2], x[3], x[4], x[5]);
    static const int ceresDates[][3] = {{2025, 8, 20}, {2025, 8, 27}};
    days('a', SE_CERES, 48.0, 11.0, 1, ceresDates, 2);
    days('a', SE_CERES, -33.9, 151.2, 10, ceresDates, 2);
    /* The comet: the same numbers as seorbel.txt. */
    printf("C %.1f 17.8 0.967 162.2 111.3 58.4 359.8\n", epoch);
    static const int cometDates[][3] = {{2025, 8, 14}, {2025, 8, 20}, {2025, 8, 26}};
    days('c', SE_FICT_OFFSET, 48.0, 11.0, 1, cometDates, 3);
    days('c', SE_FICT_OFFSET, -33.9, 151.2, 10, cometDates, 3);
    days('c', SE_FICT_OFFSET, 10.5, -66.9, -4, cometDates, 3);
    return 0;
}

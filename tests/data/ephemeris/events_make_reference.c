/* Writes events_reference.txt: rise, transit and set of the Sun and the Moon,
 * solar and lunar eclipses, local eclipse circumstances and apparent places,
 * computed with the Swiss Ephemeris library (Debian packages libswe-dev and
 * swe-basic-data / swe-standard-data, version 2.10.03, JPL DE431-based files)
 * as an independent reference for the tests of the event routines. Run once
 * by events_make_reference.sh; the tests only read the text it wrote.
 *
 * Conventions asked of the library to match ours: rise and set of the upper
 * limb at a geometric altitude of -34' (refraction switched off and the
 * horizon put at -34'), topocentric positions; times in UT, with the
 * library's ET - UT written beside the eclipses so that the tests can
 * compare in ephemeris time. */
#include <stdio.h>
#include <swephexp.h>

static const struct { double lat, lon; } places[] = {
    {0.0, -78.5}, {10.5, -66.9}, {19.4, -99.1}, {30.0, 31.2}, {35.7, 139.7},
    {-33.9, 151.2}, {40.4, -3.7}, {51.5, -0.1}, {60.2, 24.9}, {64.8, -147.7},
    {70.0, 19.0}, {80.0, 15.0}};

static double when(double t0, int body, int what, double* geopos)
{
    double t = 0;
    char serr[256];
    int r = swe_rise_trans_true_hor(t0, body, NULL, SEFLG_SWIEPH, what | SE_BIT_NO_REFRACTION, geopos,
                                    1013.25, 15.0, -34.0 / 60.0, &t, serr);
    if (r != 0 || t >= t0 + 1.0) return 0.0;
    return t;
}

int main(void)
{
    swe_set_ephe_path("/usr/share/libswe/ephe");
    int np = sizeof places / sizeof places[0];
    /* Rise, transit, set: every third day of 2025, local days of the place's zone. */
    for (int p = 0; p < np; ++p) {
        double geopos[3] = {places[p].lon, places[p].lat, 0.0};
        int zone = (int)(places[p].lon / 15.0 + (places[p].lon >= 0 ? 0.5 : -0.5));
        for (int body = 0; body <= 1; ++body) {
            for (int d = 0; d < 365; d += 3) {
                double t0 = swe_julday(2025, 1, 1, 0.0, SE_GREG_CAL) + d - zone / 24.0;
                int y, m, dd;
                double h;
                swe_revjul(t0 + zone / 24.0 + 0.001, SE_GREG_CAL, &y, &m, &dd, &h);
                double rise = when(t0, body, SE_CALC_RISE, geopos);
                double set = when(t0, body, SE_CALC_SET, geopos);
                double transit = when(t0, body, SE_CALC_MTRANSIT, geopos);
                int status = 0;
                if (rise != 0 && set == 0) status = -2;
                if (rise == 0 && set != 0) status = 2;
                if (rise == 0 && set == 0) {
                    /* above or below the horizon all day: the upper limb at noon */
                    double xx[6], az[3];
                    char serr[256];
                    swe_set_topo(geopos[0], geopos[1], 0);
                    swe_calc_ut(t0 + 0.5, body, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_TOPOCTR, xx, serr);
                    swe_azalt(t0 + 0.5, SE_EQU2HOR, geopos, 0, 0, xx, az);
                    double sd = (body == 0 ? 696000.0 : 1737.4) / (xx[2] * 149597870.7) * 57.29577951308232;
                    status = az[1] + sd > -34.0 / 60.0 ? -1 : 1;
                }
                printf("R %d %.1f %.1f %d %d %d %d %.7f %.7f %.7f %d\n", body == 0 ? 11 : 10, places[p].lat,
                       places[p].lon, zone, y, m, dd, rise, transit, set, status);
            }
        }
    }
    /* Solar eclipses 1900-2100: greatest eclipse, begin, end, type, place. */
    char serr[256];
    double t = swe_julday(1900, 1, 1, 0.0, SE_GREG_CAL), tend = swe_julday(2101, 1, 1, 0.0, SE_GREG_CAL);
    for (;;) {
        double tret[10], attr[20], geopos[10];
        int r = swe_sol_eclipse_when_glob(t, SEFLG_SWIEPH, 0, tret, 0, serr);
        if (r <= 0 || tret[0] > tend) break;
        swe_sol_eclipse_where(tret[0], SEFLG_SWIEPH, geopos, attr, serr);
        int type = (r & SE_ECL_ANNULAR_TOTAL) ? 2 : (r & SE_ECL_TOTAL) ? 1 : (r & SE_ECL_ANNULAR) ? 0 : 3;
        int central = (r & SE_ECL_CENTRAL) ? 0 : 1;
        printf("S %.7f %.7f %.7f %d %d %.4f %.4f %.3f\n", tret[0], tret[2], tret[3], type, central, geopos[1],
               geopos[0], swe_deltat(tret[0]) * 86400.0);
        t = tret[0] + 20.0;
    }
    /* Lunar eclipses 1900-2100: middle, umbral contacts, type. */
    t = swe_julday(1900, 1, 1, 0.0, SE_GREG_CAL);
    for (;;) {
        double tret[10];
        int r = swe_lun_eclipse_when(t, SEFLG_SWIEPH, 0, tret, 0, serr);
        if (r <= 0 || tret[0] > tend) break;
        int type = (r & SE_ECL_TOTAL) ? 1 : (r & SE_ECL_PARTIAL) ? 3 : 0;
        /* tret: 0 maximum, 2 and 3 begin and end of the partial phase, 4 and 5 of totality */
        printf("L %.7f %.7f %.7f %.7f %.7f %d %.3f\n", tret[0], tret[2], tret[4], tret[5], tret[3], type,
               swe_deltat(tret[0]) * 86400.0);
        t = tret[0] + 20.0;
    }
    /* Local circumstances: the solar eclipses 2000-2030 seen from a few cities. */
    static const struct { double lat, lon; } cities[] = {
        {51.5, -0.1}, {40.7, -74.0}, {-33.9, 18.4}, {35.7, 139.7}, {30.0, 31.2}, {-23.5, -46.6}};
    for (int c = 0; c < 6; ++c) {
        double geopos[3] = {cities[c].lon, cities[c].lat, 0.0};
        t = swe_julday(2000, 1, 1, 0.0, SE_GREG_CAL);
        tend = swe_julday(2031, 1, 1, 0.0, SE_GREG_CAL);
        for (;;) {
            double tret[10], attr[20];
            int r = swe_sol_eclipse_when_loc(t, SEFLG_SWIEPH, geopos, tret, attr, 0, serr);
            if (r <= 0 || tret[0] > tend) break;
            printf("C %.1f %.1f %.7f %.7f %.7f\n", cities[c].lat, cities[c].lon, tret[0], tret[1], tret[4]);
            t = tret[0] + 20.0;
        }
    }
    /* Apparent geocentric right ascension and declination, true equator of date. */
    for (int k = 0; k < 8; ++k) {
        double tt = swe_julday(1950 + 15 * k, 1 + k, 3 + 3 * k, 5.0 * k, SE_GREG_CAL);
        for (int body = 0; body <= 9; ++body) {
            double xx[6];
            swe_calc(tt, body, SEFLG_SWIEPH | SEFLG_EQUATORIAL, xx, serr);
            printf("A %d %.7f %.9f %.9f\n", body, tt, xx[0], xx[1]);
        }
    }
    swe_close();
    return 0;
}

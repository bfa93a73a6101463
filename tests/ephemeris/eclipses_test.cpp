// Solar and lunar eclipses against the reference fixture (1900-2100), the
// "belongs to the instant" rule, and local circumstances.
#include "ephemeris/k32_internal.h"
#include "ephemeris/kosmil32.h"
#include "events_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kStep = 15.0 / 365.25;

double JD(const K32Time& t) { return t.day + t.fraction; }

// The decimal year of a UT Julian date (the library's convention: the
// calendar year, its fraction spread over the year's length).
double DecimalYearOf(double jdUT)
{
    int16_t y, m, d, h, mi;
    double s;
    int32_t day = static_cast<int32_t>(std::floor(jdUT));
    jd(day, jdUT - day, &y, &m, &d, nullptr, &h, &mi, &s);
    int32_t d0, d1;
    double f0, f1;
    dj(&d0, &f0, y, 1, 1);
    dj(&d1, &f1, static_cast<int16_t>(y == -1 ? 1 : y + 1), 1, 1);
    double a = d0 + f0, b = d1 + f1;
    return (y < 0 ? y : y) + (jdUT - a) / (b - a);
}

TEST(Eclipses, SolarEclipses1900To2100MatchTheReference)
{
    auto rows = events_ref::Rows('S');
    ASSERT_GT(rows.size(), 400u);
    double worstTime = 0, worstPoint = 0, worstBegin = 0, worstGrazing = 0;
    for (const auto& r : rows) {
        double ref = r[0], dTref = r[7] / 86400.0;
        SolarEclipseRecord rec;
        ASSERT_EQ(EclipseCircumstances(0, DecimalYearOf(ref) - kStep / 2, &rec, nullptr), 1) << ref;
        double dT = rec.deltaT / 86400.0;
        double err = std::fabs((JD(rec.greatest) + dT) - (ref + dTref)) * 86400.0;
        worstTime = std::max(worstTime, err);
        EXPECT_LT(err, 10.0) << "greatest eclipse at " << ref;
        EXPECT_EQ(+rec.type, static_cast<int>(r[3])) << "type at " << ref;
        EXPECT_EQ(+rec.central, static_cast<int>(r[4])) << "central at " << ref;
        // First and last contact: the reference's come out 10-25 s inside ours
        // away from the equator (a different Earth outline); beyond gamma 1.3
        // the penumbra grazes the Earth and the contacts drift by minutes.
        for (int k = 0; k < 2; ++k) {
            if (r[1 + k] == 0.0 || std::fabs(rec.gamma) > 1.3) continue;
            double e = std::fabs((JD(k ? rec.end : rec.begin) + dT) - (r[1 + k] + dTref)) * 86400.0;
            worstBegin = std::max(worstBegin, e);
            EXPECT_LT(e, 40.0) << (k ? "end" : "begin") << " at " << ref;
        }
        // The place, with our longitude moved to the reference's ET - UT.
        double lon = rec.greatestLongitude + (dTref - dT) * 6.300388098984891;
        double a[3] = {std::cos(rec.greatestLatitude) * std::cos(lon), std::cos(rec.greatestLatitude) * std::sin(lon),
                       std::sin(rec.greatestLatitude)};
        double la = r[5] * kDeg, lo = r[6] * kDeg;
        double b[3] = {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
        double d = VectorsAngle(0, a, b) / kDeg;
        // Where the axis grazes the Earth (|gamma| above 0.94) a second of time
        // moves the point by more than 0.1 degree: those are reported apart.
        if (r[4] == 0 && std::fabs(rec.gamma) > 0.94) worstGrazing = std::max(worstGrazing, d);
        if (r[4] == 0 && std::fabs(rec.gamma) <= 0.94) {
            worstPoint = std::max(worstPoint, d);
            EXPECT_LT(d, 0.1) << "greatest point at " << ref << " gamma " << rec.gamma << " time error " << err;
        }
    }
    std::printf("solar: worst greatest %.1f s, begin/end %.1f s, central point %.3f deg (grazing %.3f deg)\n",
                worstTime, worstBegin, worstPoint, worstGrazing);
}

TEST(Eclipses, LunarEclipses1900To2100MatchTheReference)
{
    auto rows = events_ref::Rows('L');
    ASSERT_GT(rows.size(), 400u);
    double worst = 0, worstGrazing = 0;
    for (const auto& r : rows) {
        double ref = r[0], dTref = r[6] / 86400.0;
        LunarEclipseRecord rec;
        ASSERT_EQ(EclipseCircumstances(1, DecimalYearOf(ref) - kStep / 2, nullptr, &rec), 1) << ref;
        double dT = ET_UT(rec.middle.day, rec.middle.fraction) / 86400.0;
        EXPECT_EQ(+rec.type, static_cast<int>(r[5])) << "type at " << ref << " magnitude " << rec.magnitude;
        const K32Time* mine[5] = {&rec.middle, &rec.umbraBegin, &rec.totalBegin, &rec.totalEnd, &rec.umbraEnd};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(r[k] == 0.0, mine[k]->day == 0) << "contact " << k << " at " << ref;
            if (r[k] == 0.0 || mine[k]->day == 0) continue;
            double e = std::fabs((JD(*mine[k]) + dT) - (r[k] + dTref)) * 86400.0;
            // A contact of a phase that hardly happens (the Moon's limb within a
            // tenth of its diameter of the umbra's edge at the middle) moves by
            // tens of seconds for 0.5" of lunar position: reported apart.
            bool grazing = (k == 1 || k == 4) ? rec.magnitude < 0.1 : (k == 2 || k == 3) && rec.magnitude < 1.1;
            (grazing ? worstGrazing : worst) = std::max(grazing ? worstGrazing : worst, e);
            EXPECT_LT(e, grazing ? 60.0 : 10.0) << "contact " << k << " at " << ref;
        }
    }
    std::printf("lunar: worst contact %.1f s (grazing phases %.1f s)\n", worst, worstGrazing);
}

TEST(Eclipses, ProbingEvery15DaysFindsEachEclipseOnce)
{
    // Every 15/365.25 of a year from 1900 to 2100, as the eclipse finder
    // walks: the same eclipses as the reference, each once, in order --
    // including the pair of 2000 July 1 and July 31.
    for (int type = 0; type <= 1; ++type) {
        auto rows = events_ref::Rows(type == 0 ? 'S' : 'L');
        size_t next = 0;
        int twice = 0;
        double last = 0;
        for (double y = 1900.0; y < 2101.0; y += kStep) {
            SolarEclipseRecord s;
            LunarEclipseRecord l;
            if (!EclipseCircumstances(static_cast<int16_t>(type), y, &s, &l)) continue;
            double t = JD(type == 0 ? s.greatest : l.middle);
            if (std::fabs(t - last) < 1.0) ++twice;
            last = t;
            ASSERT_LT(next, rows.size());
            EXPECT_NEAR(t, rows[next][0], 0.01) << "type " << type << " at year " << y;
            ++next;
        }
        EXPECT_EQ(next, rows.size()) << type;
        EXPECT_EQ(twice, 0) << type;
    }
}

TEST(Eclipses, TheMoonBetweenTheTheorysEvaluationsStaysWithinAFewHundredthsOfAnArcsecond)
{
    // The search carries the Moon over half a day from two evaluations of
    // the lunar theory (three far from the present): within 0.2 day of each
    // reference eclipse of 1900-2100, and near syzygies of other centuries,
    // its direction against the theory's own. 0.05" is about 0.1 s of a
    // contact.
    struct Era {
        double year;
        int count;
        double limitArcsec;
    };
    std::vector<double> centres;
    for (const auto& r : events_ref::Rows('S')) centres.push_back(r[0] + r[7] / 86400.0 - 2451545.0);
    for (const auto& r : events_ref::Rows('L')) centres.push_back(r[0] + r[6] / 86400.0 - 2451545.0);
    double worst = 0;
    auto check = [&](double centre, double limit) {
        for (int j = -2; j <= 2; ++j) {
            const double t = centre + 0.1 * j;
            double mine[3], theory[3];
            ASSERT_TRUE(k32::EclipseTrackMoon(centre, t, mine)) << centre;
            ASSERT_TRUE(k32::TheoryPosition(10, 2451545.0 + t, theory));
            const double arcsec = VectorsAngle(0, mine, theory) * 206264.806;
            worst = std::max(worst, arcsec);
            EXPECT_LT(arcsec, limit) << "centre " << centre << " offset " << 0.1 * j;
        }
    };
    for (double c : centres) check(c, 0.05);
    const double worstNow = worst;
    // Full moons every 10 synodic months (a syzygy's phase matters little
    // here) in four other eras: the two-evaluation span's ends and beyond.
    const Era eras[] = {{960.0, 12, 0.08}, {3040.0, 12, 0.08}, {-1450.0, 12, 0.03}, {-500.0, 12, 0.03}};
    for (const Era& e : eras)
        for (int k = 0; k < e.count; ++k) check((e.year - 2000.0) * 365.25 + k * 295.30588861, e.limitArcsec);
    std::printf("moon track: worst %.4f arcsec over 1900-2100, %.4f in all\n", worstNow, worst);
}

TEST(Eclipses, LocalCircumstancesMatchTheReference)
{
    auto rows = events_ref::Rows('C');
    ASSERT_GT(rows.size(), 30u);
    double worst = 0;
    for (const auto& r : rows) {
        SolarEclipseRecord ecl;
        ASSERT_EQ(EclipseCircumstances(0, DecimalYearOf(r[2]) - kStep / 2, &ecl, nullptr), 1) << r[2];
        LocalEclipseRecord loc;
        EXPECT_EQ(EclipseAtLocation(r[0] * kDeg, r[1] * kDeg, ecl, &loc), 1) << r[0] << " " << r[2];
        const K32Time* mine[3] = {&loc.maximum, &loc.begin, &loc.end};
        for (int k = 0; k < 3; ++k) {
            // With the Sun below the horizon at the maximum the reference gives
            // the maximum of what is seen instead.
            if (k == 0 && loc.sunAltitude < 0) continue;
            double e = std::fabs(JD(*mine[k]) - r[2 + k]) * 86400.0;
            worst = std::max(worst, e);
            EXPECT_LT(e, 10.0) << "time " << k << " at " << r[0] << ", " << r[1] << " on " << r[2];
        }
    }
    std::printf("local: worst %.1f s\n", worst);
}

TEST(Eclipses, NotSeenAndBadInput)
{
    // The total eclipse of 2017 August 21 is not seen from Tokyo; the record
    // then repeats the global times.
    SolarEclipseRecord ecl;
    ASSERT_EQ(EclipseCircumstances(0, DecimalYearOf(2457987.27) - kStep / 2, &ecl, nullptr), 1);
    EXPECT_EQ(+ecl.type, 1);
    LocalEclipseRecord loc;
    std::memset(&loc, 0x77, sizeof loc);
    EXPECT_EQ(EclipseAtLocation(35.7 * kDeg, 139.7 * kDeg, ecl, &loc), 0);
    EXPECT_LT(+loc.sunAltitude, 0.0);  // the shadow passes on the far side of the Earth
    // From Sydney no phase at all: the global times come back.
    EXPECT_EQ(EclipseAtLocation(-33.9 * kDeg, 151.2 * kDeg, ecl, &loc), 0);
    EXPECT_EQ(+loc.maximum.day, +ecl.greatest.day);
    EXPECT_EQ(+loc.maximum.fraction, +ecl.greatest.fraction);
    EXPECT_EQ(+loc.begin.fraction, +ecl.begin.fraction);
    EXPECT_EQ(+loc.magnitude, 0.0);
    EXPECT_EQ(EclipseAtLocation(NAN, 0.0, ecl, &loc), 0);
    // Out of range and not finite: 0 and a zeroed record.
    for (double y : {double(NAN), 1e6, -30000.0}) {
        std::memset(&ecl, 0x55, sizeof ecl);
        EXPECT_EQ(EclipseCircumstances(0, y, &ecl, nullptr), 0) << y;
        EXPECT_EQ(+ecl.greatest.day, 0) << y;
        EXPECT_EQ(+ecl.magnitude, 0.0) << y;
    }
    EXPECT_EQ(EclipseCircumstances(2, 2000.0, &ecl, nullptr), 0);
    EXPECT_EQ(EclipseCircumstances(0, 2000.0, nullptr, nullptr), 0);
}

TEST(Eclipses, RecordsAreWrittenCompletely)
{
    // Records prefilled with different bytes come out identical.
    SolarEclipseRecord s1, s2;
    LunarEclipseRecord l1, l2;
    LocalEclipseRecord c1, c2;
    std::memset(&s1, 0x00, sizeof s1);
    std::memset(&s2, 0xff, sizeof s2);
    std::memset(&l1, 0x00, sizeof l1);
    std::memset(&l2, 0xff, sizeof l2);
    std::memset(&c1, 0x00, sizeof c1);
    std::memset(&c2, 0xff, sizeof c2);
    const double y = DecimalYearOf(2457987.27) - kStep / 2;  // 2017 August 21
    ASSERT_EQ(EclipseCircumstances(0, y, &s1, nullptr), 1);
    ASSERT_EQ(EclipseCircumstances(0, y, &s2, nullptr), 1);
    EXPECT_EQ(std::memcmp(&s1, &s2, sizeof s1), 0);
    ASSERT_EQ(EclipseAtLocation(36.0 * kDeg, -87.0 * kDeg, s1, &c1), 1);
    ASSERT_EQ(EclipseAtLocation(36.0 * kDeg, -87.0 * kDeg, s1, &c2), 1);
    EXPECT_EQ(std::memcmp(&c1, &c2, sizeof c1), 0);
    const double yl = DecimalYearOf(2458506.7) - kStep / 2;  // 2019 January 21
    ASSERT_EQ(EclipseCircumstances(1, yl, nullptr, &l1), 1);
    ASSERT_EQ(EclipseCircumstances(1, yl, nullptr, &l2), 1);
    EXPECT_EQ(std::memcmp(&l1, &l2, sizeof l1), 0);
    EXPECT_EQ(l1.type, 1);
}

TEST(Eclipses, AncientEclipsesAreFound)
{
    // The eclipse of 585 BC May 28 (Julian calendar), total in Asia Minor,
    // and the lunar eclipse of 413 BC August 27.
    SolarEclipseRecord s;
    int16_t y, m, d, h, mi;
    double sec;
    bool found = false;
    for (double t = -585.0; t < -584.0 && !found; t += kStep)
        if (EclipseCircumstances(0, t, &s, nullptr) && jd(s.greatest.day, s.greatest.fraction, &y, &m, &d, nullptr,
                                                          &h, &mi, &sec) && m == 5) {
            found = true;
            EXPECT_EQ(y, -585);
            EXPECT_EQ(d, 28);
            EXPECT_EQ(+s.type, 1);
        }
    EXPECT_TRUE(found);
    LunarEclipseRecord l;
    found = false;
    for (double t = -413.0; t < -412.0 && !found; t += kStep)
        if (EclipseCircumstances(1, t, nullptr, &l) && jd(l.middle.day, l.middle.fraction, &y, &m, &d, nullptr, &h,
                                                          &mi, &sec) && m == 8) {
            found = true;
            EXPECT_EQ(d, 27);
        }
    EXPECT_TRUE(found);
}

}  // namespace

// The visibility report's computation: rows against the rising references, the
// report's own brightness and size, and the mending of events across midnight.
#include "reports/visibility/visibilitycompute.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;

ReportObjectDescriptor Body(int index, double latDeg, double lonDeg, int y, int m, int d)
{
    ReportObjectDescriptor r;
    r.kind = 0;
    r.objectType = 6;
    r.index = index;
    r.latitude = latDeg * kDeg;
    r.longitude = lonDeg * kDeg;
    dj(&r.timeJD, &r.timeFraction, int16_t(y), int16_t(m), int16_t(d));
    return r;
}

std::vector<VisibilityRow> Rows(const ReportObjectDescriptor& r, int n, double zone = 0.0)
{
    VisibilityHooks hooks;
    hooks.utcOffsetAt = [zone](int32_t, double) { return zone; };
    std::vector<VisibilityRow> rows;
    ComputeVisibilityRows(r, n, hooks, rows);
    return rows;
}

int Minutes(const RisingEventTime& t) { return t.hour * 60 + t.minute; }

TEST(VisibilityCompute, RowsFollowTheRisingOfTheWorkedExampleDayByDay)
{
    // Venus from Boston on 1988 March 20 (rise 12:25, transit 19:41, set 02:55 UT).
    const auto rows = Rows(Body(1, 42.3333, -71.0833, 1988, 3, 20), VisibilityRowCount(3));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].objectStatus, kRisesAndSets);
    EXPECT_NEAR(Minutes(rows[0].object.rise), 12 * 60 + 25, 1);
    EXPECT_NEAR(Minutes(rows[0].object.transit), 19 * 60 + 41, 1);
    EXPECT_NEAR(Minutes(rows[0].object.set), 2 * 60 + 55, 1);
    // Each row is the next local day, for the Sun and the Moon as well.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].object.transit.day, 20 + int(i)) << i;
        EXPECT_EQ(rows[i].sunStatus, kRisesAndSets) << i;
        EXPECT_NE(rows[i].moonStatus, kRiseSetError) << i;
    }
    // The Sun's twilight is in its record; Venus is an evening star 46 degrees from the Sun.
    EXPECT_NE(rows[0].sun.dawn.hour, kRisingNoEvent);
    EXPECT_NEAR(rows[0].object.elongation / kDeg, 46, 2);
    EXPECT_GT(double(rows[0].object.moonAngle), 0);
}

TEST(VisibilityCompute, PlanetAndSunCarryMagnitudePhaseAndDistance)
{
    // Jupiter at its 2026-01-10 opposition: bright, nearly full, opposite the Sun.
    auto rows = Rows(Body(4, 40, 0, 2026, 1, 10), 12);
    EXPECT_NEAR(rows[0].object.magnitude, -2.7, 0.2);
    EXPECT_GT(double(rows[0].object.elongation), 170 * kDeg);
    EXPECT_GE(rows[0].object.phase, 99);
    EXPECT_NEAR(rows[0].object.distance, 4.22, 0.05);
    // The Sun as the report's object: phase 100 every day.
    rows = Rows(Body(10, 40, 0, 2025, 3, 1), 32);
    ASSERT_EQ(rows.size(), 32u);
    for (const VisibilityRow& r : rows)
        EXPECT_EQ(r.object.phase, 100);
}

TEST(VisibilityCompute, AFixedObjectTakesItsCatalogueValues)
{
    // Sirius from 40 degrees north culminates about 33.3 degrees high.
    ReportObjectDescriptor r = Body(0, 40, 0, 2025, 1, 1);
    r.kind = 1;
    r.objectType = 2;
    r.index = 123;
    r.rightAscension = (6 + 45.0 / 60 + 8.9 / 3600) * 15 * kDeg;
    r.declination = -(16 + 42.0 / 60 + 58 / 3600.0) * kDeg;
    r.magnitude = -1.46;
    r.distance = 543000;
    r.diameter = 1e-8;
    const auto rows = Rows(r, 12);
    EXPECT_EQ(rows[0].objectStatus, kRisesAndSets);
    EXPECT_NEAR(rows[0].object.transitAltitude / kDeg, 90 - 40 - 16.72, 0.1);
    EXPECT_DOUBLE_EQ(rows[0].object.magnitude, -1.46);
    EXPECT_DOUBLE_EQ(rows[0].object.distance, 543000);
    EXPECT_DOUBLE_EQ(rows[0].object.diameter, 1e-8);
}

// The description record of a comet on a circular orbit of radius 2 AU, H 7.5.
std::vector<uint8_t> CircularComet()
{
    std::vector<uint8_t> record(213, 0);
    const float m0 = 0.3f, a = 2.0f, inc = 0.1f, e = 0.0f, peri = 0.2f, node = 0.4f;
    const float n = float(0.01720209895 / std::pow(2.0, 1.5));
    const int32_t epoch = 2460000;
    const double epochFraction = 0.5;
    const float h = 7.5f;
    std::memcpy(record.data() + 0, &m0, 4);
    std::memcpy(record.data() + 4, &a, 4);
    std::memcpy(record.data() + 8, &inc, 4);
    std::memcpy(record.data() + 12, &e, 4);
    std::memcpy(record.data() + 16, &peri, 4);
    std::memcpy(record.data() + 20, &node, 4);
    std::memcpy(record.data() + 24, &n, 4);
    std::memcpy(record.data() + 28, &epoch, 4);
    std::memcpy(record.data() + 32, &epochFraction, 8);
    std::memcpy(record.data() + 209, &h, 4);
    return record;
}

TEST(VisibilityCompute, ACometsMagnitudeComesFromItsDistancesAndH)
{
    // m = H + 5 log10(distance x 2).
    const std::vector<uint8_t> record = CircularComet();
    ReportObjectDescriptor r = Body(0, 40, 0, 2025, 6, 1);
    r.kind = 3;
    r.objectType = 3;
    r.orbitData = record.data();
    const auto rows = Rows(r, 12);
    for (const VisibilityRow& row : rows) {
        ASSERT_GT(double(row.object.distance), 0.5);
        EXPECT_NEAR(row.object.magnitude, 7.5 + 5 * std::log10(row.object.distance * 2.0), 1e-3);
    }
}

TEST(VisibilityCompute, AnIndexWhoseNumberNamesNoBodyIsRefusedNotTakenForAnotherBody)
{
    // The library numbers the object index + 1 in 16 bits. Indices a statement may give
    // whose number is 0, which left the Sun's input in place (-1, and INT32_MAX and 65535
    // wrapping), or would wrap to a planet's number (65536 and INT32_MIN to Mercury, -65535
    // to Venus).
    for (const int32_t index : {-1, INT32_MAX, 65535, 65536, INT32_MIN, -65535}) {
        const auto rows = Rows(Body(index, 40, 0, 2025, 3, 1), 3);
        ASSERT_EQ(rows.size(), 3u);
        for (const VisibilityRow& row : rows) {
            EXPECT_EQ(row.objectStatus, kRiseSetError) << index;
            EXPECT_EQ(row.sunStatus, kRisesAndSets) << index;
        }
    }
    // A comet's report takes its elements whatever its index (a user comet's is negative):
    // one whose number would be 0 is not reported as the Sun.
    const std::vector<uint8_t> record = CircularComet();
    std::vector<std::vector<double>> distances;
    for (const int32_t index : {5, 65535, -1, int32_t(0x8000FFFFu)}) {
        ReportObjectDescriptor r = Body(index, 40, 0, 2025, 6, 1);
        r.kind = 3;
        r.objectType = 3;
        r.orbitData = record.data();
        distances.emplace_back();
        for (const VisibilityRow& row : Rows(r, 3))
            distances.back().push_back(double(row.object.distance));   // a packed field: copied, not bound
    }
    ASSERT_EQ(distances[0].size(), 3u);
    EXPECT_GT(distances[0][0], 1.0);
    for (size_t i = 1; i < distances.size(); ++i)
        EXPECT_EQ(distances[i], distances[0]) << i;
}

TEST(VisibilityCompute, HooksSeeEveryDayInOrder)
{
    const ReportObjectDescriptor r = Body(3, 50, 14, 2025, 7, 1);
    VisibilityHooks hooks;
    std::vector<int32_t> days;
    std::vector<double> fractions;
    int before = 0, last = -1;
    hooks.beforeDay = [&] { ++before; };
    hooks.utcOffsetAt = [&](int32_t d, double f) {
        days.push_back(d);
        fractions.push_back(f);
        return 2.0;
    };
    hooks.rowAdded = [&](int i, int n) {
        EXPECT_EQ(i, last + 1);
        EXPECT_EQ(n, 92);
        last = i;
    };
    std::vector<VisibilityRow> rows;
    ComputeVisibilityRows(r, VisibilityRowCount(1), hooks, rows);
    ASSERT_EQ(rows.size(), 92u);
    EXPECT_EQ(before, 92);
    EXPECT_EQ(last, 91);
    ASSERT_EQ(days.size(), 92u);
    EXPECT_EQ(days.front(), r.timeJD);
    EXPECT_EQ(days.back(), r.timeJD + 91);
    EXPECT_EQ(fractions.front(), 1.0);
    // The zone reached the library: the Sun's record holds the zone used.
    EXPECT_EQ(double(rows[0].sun.zoneHours), 2.0);
    EXPECT_EQ(VisibilityRowCount(0), 368);
    EXPECT_EQ(VisibilityRowCount(2), 32);
}

// ---- mending a day with the day before ----------------------------------------------------

VisibilityRow Day(int16_t status, int rise, int set, int16_t sun = kRisesAndSets)
{
    VisibilityRow r{};
    r.objectStatus = status;
    r.sunStatus = sun;
    r.object.rise = {2025, 1, 1, int16_t(rise < 0 ? kRisingNoEvent : rise / 60), int16_t(rise < 0 ? 0 : rise % 60)};
    r.object.set = {2025, 1, 1, int16_t(set < 0 ? kRisingNoEvent : set / 60), int16_t(set < 0 ? 0 : set % 60)};
    r.object.transit = {2025, 1, 1, 12, 0};
    return r;
}

TEST(VisibilityCompute, EventsAcrossMidnightAreMendedWithTheDayBefore)
{
    struct Case {
        const char* what;
        VisibilityRow prev, cur;
        int16_t prevStatus, curStatus;   // after mending; the stored previous row as well
        int riseHour, setHour;           // of the current row after mending
        int setMinute;
    };
    const Case cases[] = {
        {"up all day, then a day that rises after it sets: only the set", Day(kAboveAllDay, -1, -1),
         Day(kRisesAndSets, 5 * 60, 17 * 60), kAboveAllDay, kSetsOnly, kRisingNoEvent, 17, 0},
        {"up all day, then a set before the rise: kept", Day(kAboveAllDay, -1, -1), Day(kRisesAndSets, 17 * 60, 5 * 60),
         kAboveAllDay, kRisesAndSets, 17, 5, 0},
        {"a normal day then circumpolar: the day before rises only", Day(kRisesAndSets, 3 * 60, 20 * 60),
         Day(kAboveAllDay, -1, -1), kRisesOnly, kAboveAllDay, kRisingNoEvent, kRisingNoEvent, 0},
        {"two rises-only days: the second is up all day", Day(kRisesOnly, 3 * 60, -1), Day(kRisesOnly, 2 * 60, -1),
         kRisesOnly, kAboveAllDay, 2, kRisingNoEvent, 0},
        {"down all day, then sets only: still down", Day(kBelowAllDay, -1, -1), Day(kSetsOnly, -1, 4 * 60),
         kBelowAllDay, kBelowAllDay, kRisingNoEvent, kRisingNoEvent, 0},
        {"down all day, then a set before the rise: rises only", Day(kBelowAllDay, -1, -1),
         Day(kRisesAndSets, 20 * 60, 1 * 60), kBelowAllDay, kRisesOnly, 20, kRisingNoEvent, 0},
        {"a late set, then rises only: the set shows at 23:59", Day(kRisesAndSets, 10 * 60, 22 * 60 + 30),
         Day(kRisesOnly, 9 * 60, -1), kRisesAndSets, kRisesOnly, 9, 23, 59},
    };
    for (const Case& c : cases) {
        VisibilityRow prev = c.prev, cur = c.cur;
        std::vector<VisibilityRow> rows{prev};
        RepairWithPreviousDay(cur, prev, rows);
        EXPECT_EQ(rows.back().objectStatus, c.prevStatus) << c.what;
        EXPECT_EQ(cur.objectStatus, c.curStatus) << c.what;
        EXPECT_EQ(cur.object.rise.hour, c.riseHour) << c.what;
        EXPECT_EQ(cur.object.set.hour, c.setHour) << c.what;
        if (c.setMinute) {
            EXPECT_EQ(cur.object.set.minute, c.setMinute) << c.what;
        }
    }
}

TEST(VisibilityCompute, TheSunsPolarDayIsMendedAndRiseAfterTransitShowsAt2359)
{
    // The Sun stays up from the second day: the first day becomes rises-only.
    VisibilityRow prev = Day(kRisesAndSets, 60, 23 * 60, kRisesAndSets), cur = Day(kRisesAndSets, 60, 23 * 60, kAboveAllDay);
    std::vector<VisibilityRow> rows{prev};
    RepairWithPreviousDay(cur, prev, rows);
    EXPECT_EQ(rows.back().sunStatus, kRisesOnly);
    // and coming down again: the first normal day after it only sets.
    prev = Day(kRisesAndSets, 60, 23 * 60, kAboveAllDay);
    cur = Day(kRisesAndSets, 60, 23 * 60, kRisesAndSets);
    RepairWithPreviousDay(cur, prev, rows);
    EXPECT_EQ(cur.sunStatus, kSetsOnly);
    // A rise at 0:00 of the next day while the transit is still today shows as 23:59.
    prev = Day(kRisesAndSets, 60, 23 * 60);
    cur = Day(kRisesAndSets, 0, 12 * 60);
    cur.object.rise.day = 2;
    cur.object.set = {2025, 1, 1, 24, 0};
    RepairWithPreviousDay(cur, prev, rows);
    EXPECT_EQ(Minutes(cur.object.rise), 23 * 60 + 59);
    EXPECT_EQ(Minutes(cur.object.set), 23 * 60 + 59);
}

}  // namespace

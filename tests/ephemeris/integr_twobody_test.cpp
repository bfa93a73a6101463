// Orbit integration without perturbers: against Kepler propagation, time
// symmetry, incremental use, the step callback, copies and bad input.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr double kSunGM = 2.9591220828559115e-04;

// Elliptic Kepler propagation of a state by dt days (f and g functions).
void Kepler(double mu, const double r0v[3], const double v0v[3], double dt, double r[3], double v[3])
{
    double r0 = std::sqrt(r0v[0] * r0v[0] + r0v[1] * r0v[1] + r0v[2] * r0v[2]);
    double v02 = v0v[0] * v0v[0] + v0v[1] * v0v[1] + v0v[2] * v0v[2];
    double a = 1.0 / (2.0 / r0 - v02 / mu);
    double n = std::sqrt(mu / (a * a * a));
    double sigma = (r0v[0] * v0v[0] + r0v[1] * v0v[1] + r0v[2] * v0v[2]) / std::sqrt(mu);
    double M = n * dt;
    double E = M;
    for (int i = 0; i < 100; ++i) {
        double f = E + sigma / std::sqrt(a) * (1 - std::cos(E)) - (1 - r0 / a) * std::sin(E) - M;
        double fp = 1 + sigma / std::sqrt(a) * std::sin(E) - (1 - r0 / a) * std::cos(E);
        double d = f / fp;
        E -= d;
        if (std::fabs(d) < 1e-15) break;
    }
    double rr = a + (r0 - a) * std::cos(E) + sigma * std::sqrt(a) * std::sin(E);
    double F = 1 - a / r0 * (1 - std::cos(E));
    double G = dt + std::sqrt(a * a * a / mu) * (std::sin(E) - E);
    double Fd = -std::sqrt(mu * a) / (rr * r0) * std::sin(E);
    double Gd = 1 - a / rr * (1 - std::cos(E));
    for (int k = 0; k < 3; ++k) {
        r[k] = F * r0v[k] + G * v0v[k];
        v[k] = Fd * r0v[k] + Gd * v0v[k];
    }
}

double Dist(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Several record fields sit at offsets that are not 8-byte aligned (the
// layout is fixed): tests compare copies of them, never references.
struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};
using RecordPtr = std::unique_ptr<IntegrationRecord, RecordDeleter>;

// A heliocentric two-body record: perturbers off (option word I = 0).
RecordPtr TwoBody(const double r[3], const double v[3], int32_t day = 2451545, double fraction = 0.0)
{
    RecordPtr rec(InitIntegration());
    rec->m_kind = kIntegrationAsteroid;
    rec->m_startDay = day;
    rec->m_startFraction = fraction;
    rec->m_targetDay = day;
    rec->m_targetFraction = fraction;
    rec->m_mu = kSunGM;
    std::memcpy(rec->m_startPosition, r, 3 * sizeof(double));
    std::memcpy(rec->m_startVelocity, v, 3 * sizeof(double));
    rec->m_optionI = 0;
    rec->m_step = 0.25 * std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) * (r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) /
                  kSunGM;
    return rec;
}

void SetTarget(IntegrationRecord* rec, double daysFromStart)
{
    double t = rec->m_startFraction + daysFromStart;
    double whole = std::floor(t);
    rec->m_targetDay = rec->m_startDay + static_cast<int32_t>(whole);
    rec->m_targetFraction = t - whole;
}

// Orbits of different shape: a main-belt asteroid, an eccentric comet-like
// orbit, a near-Earth orbit with a steep inclination.
struct Orbit {
    const char* name;
    double r[3];
    double v[3];
};
const Orbit kOrbits[] = {
    {"main belt", {2.6, 0.3, 0.1}, {-0.001, 0.0105, 0.002}},
    {"eccentric e~0.9", {0.6, 0.0, 0.0}, {0.0, 0.0300, 0.0050}},
    {"inclined NEO", {0.9, -0.4, 0.5}, {0.006, 0.012, -0.006}},
};

TEST(IntegrTwoBody, MatchesKeplerOverTenYears)
{
    for (const Orbit& o : kOrbits) {
        SCOPED_TRACE(o.name);
        RecordPtr rec = TwoBody(o.r, o.v);
        ASSERT_EQ(FillIntegrationData(rec.get()), 1);
        for (int year = 1; year <= 10; ++year) {
            double dt = 365.25 * year;
            SetTarget(rec.get(), dt);
            ASSERT_EQ(Integr(rec.get()), kIntegrReached);
            double r[3], v[3];
            Kepler(kSunGM, o.r, o.v, dt, r, v);
            EXPECT_LT(Dist(rec->m_position, r), 1e-10) << "year " << year;
            EXPECT_LT(Dist(rec->m_velocity, v), 1e-11) << "year " << year;
            EXPECT_DOUBLE_EQ(rec->m_startDay + rec->m_time, rec->m_targetDay + rec->m_targetFraction);
        }
    }
}

TEST(IntegrTwoBody, ForwardThenBackwardReturnsToStart)
{
    for (const Orbit& o : kOrbits) {
        SCOPED_TRACE(o.name);
        RecordPtr rec = TwoBody(o.r, o.v, 2440000, 0.3);
        ASSERT_EQ(FillIntegrationData(rec.get()), 1);
        SetTarget(rec.get(), 3652.5);
        ASSERT_EQ(Integr(rec.get()), kIntegrReached);
        SetTarget(rec.get(), 0.0);
        ASSERT_EQ(Integr(rec.get()), kIntegrReached);
        EXPECT_LT(Dist(rec->m_position, o.r), 1e-9);
        // and on into the past, against Kepler
        SetTarget(rec.get(), -1000.25);
        ASSERT_EQ(Integr(rec.get()), kIntegrReached);
        double r[3], v[3];
        Kepler(kSunGM, o.r, o.v, -1000.25, r, v);
        EXPECT_LT(Dist(rec->m_position, r), 1e-9);
    }
}

TEST(IntegrTwoBody, IncrementalCallsEqualOneCall)
{
    for (const Orbit& o : kOrbits) {
        SCOPED_TRACE(o.name);
        RecordPtr one = TwoBody(o.r, o.v);
        RecordPtr many = TwoBody(o.r, o.v);
        ASSERT_EQ(FillIntegrationData(one.get()), 1);
        ASSERT_EQ(FillIntegrationData(many.get()), 1);
        SetTarget(one.get(), 100.0);
        ASSERT_EQ(Integr(one.get()), kIntegrReached);
        for (int d = 1; d <= 100; ++d) {
            SetTarget(many.get(), d);
            ASSERT_EQ(Integr(many.get()), kIntegrReached);
        }
        EXPECT_LT(Dist(one->m_position, many->m_position), 1e-10);
        EXPECT_LT(Dist(one->m_velocity, many->m_velocity), 1e-12);
        // a second call continues from where the first stopped: no steps for a repeated target
        int32_t steps = many->m_stepCount;
        ASSERT_EQ(Integr(many.get()), kIntegrReached);
        EXPECT_EQ(many->m_stepCount, steps);
    }
}

TEST(IntegrTwoBody, ByteCopyContinuesIndependently)
{
    const Orbit& o = kOrbits[0];
    RecordPtr rec = TwoBody(o.r, o.v);
    ASSERT_EQ(FillIntegrationData(rec.get()), 1);
    SetTarget(rec.get(), 400.0);
    ASSERT_EQ(Integr(rec.get()), kIntegrReached);
    RecordPtr copy(InitIntegration());
    std::memcpy(static_cast<void*>(copy.get()), rec.get(), sizeof(IntegrationRecord));
    // whatever a copier leaves in the table slot is not read
    std::memset(copy->m_tableSlot, 0xAB, sizeof copy->m_tableSlot);
    SetTarget(copy.get(), 900.0);
    SetTarget(rec.get(), 900.0);
    ASSERT_EQ(Integr(copy.get()), kIntegrReached);
    ASSERT_EQ(Integr(rec.get()), kIntegrReached);
    EXPECT_EQ(std::memcmp(copy->m_position, rec->m_position, sizeof rec->m_position), 0);
    EXPECT_EQ(copy->m_tableCountLess1, 0);
}

struct CallbackLog {
    int calls = 0;
    int stopAfter = 1 << 30;
    bool moveTarget = false;
    double lastTime = 0;
    double firstDirection = 0;
};
thread_local CallbackLog g_log;

int Callback(IntegrationRecord* rec)
{
    ++g_log.calls;
    double now = rec->m_startDay + rec->m_time;
    double target = rec->m_targetDay + rec->m_targetFraction;
    g_log.lastTime = now;
    rec->m_direction = target >= now ? 1.0 : -1.0;
    if (g_log.calls == 1) g_log.firstDirection = rec->m_direction;
    if (g_log.calls < g_log.stopAfter) return 0;
    if (g_log.moveTarget) {
        // like a user break: finish just after the current time
        double t = now + 0.0001;
        rec->m_targetDay = static_cast<int32_t>(std::floor(t));
        rec->m_targetFraction = t - std::floor(t);
    }
    return 1;
}

TEST(IntegrTwoBody, CallbackSeesEveryStepAndCanStop)
{
    const Orbit& o = kOrbits[0];
    {
        g_log = CallbackLog{};
        RecordPtr rec = TwoBody(o.r, o.v);
        rec->m_stepProc = Callback;
        ASSERT_EQ(FillIntegrationData(rec.get()), 1);
        SetTarget(rec.get(), -2000.0);
        ASSERT_EQ(Integr(rec.get()), kIntegrReached);
        EXPECT_EQ(g_log.calls, rec->m_stepCount);
        EXPECT_GT(g_log.calls, 5);
        EXPECT_EQ(g_log.firstDirection, -1.0);
    }
    {
        g_log = CallbackLog{};
        g_log.stopAfter = 3;
        RecordPtr rec = TwoBody(o.r, o.v);
        rec->m_stepProc = Callback;
        ASSERT_EQ(FillIntegrationData(rec.get()), 1);
        SetTarget(rec.get(), 5000.0);
        ASSERT_EQ(Integr(rec.get()), kIntegrStopped);
        EXPECT_EQ(g_log.calls, 3);
        EXPECT_LT(double(rec->m_time), 5000.0);
        // the position written is the one at the time it stopped
        double r[3], v[3];
        Kepler(kSunGM, o.r, o.v, rec->m_time, r, v);
        EXPECT_LT(Dist(rec->m_position, r), 1e-10);
    }
    {
        // a stop request with a target moved next to the current time ends exactly there
        g_log = CallbackLog{};
        g_log.stopAfter = 2;
        g_log.moveTarget = true;
        RecordPtr rec = TwoBody(o.r, o.v);
        rec->m_stepProc = Callback;
        ASSERT_EQ(FillIntegrationData(rec.get()), 1);
        SetTarget(rec.get(), 5000.0);
        ASSERT_EQ(Integr(rec.get()), kIntegrReached);
        EXPECT_EQ(g_log.calls, 2);
        EXPECT_NEAR(rec->m_startDay + rec->m_time, g_log.lastTime + 0.0001, 1e-8);
    }
}

TEST(IntegrTwoBody, NaturalStepIsWrittenBack)
{
    const Orbit& o = kOrbits[0];
    RecordPtr rec = TwoBody(o.r, o.v);
    rec->m_step = 0.01;   // a poor first guess
    ASSERT_EQ(FillIntegrationData(rec.get()), 1);
    SetTarget(rec.get(), 1000.0);
    ASSERT_EQ(Integr(rec.get()), kIntegrReached);
    // the integrator grows the step to what the orbit allows (a few % of the period)
    EXPECT_GT(double(rec->m_step), 5.0);
    EXPECT_LT(double(rec->m_step), 300.0);
    // a short call does not shrink the natural step to the call's length
    double before = rec->m_step;
    SetTarget(rec.get(), 1000.01);
    ASSERT_EQ(Integr(rec.get()), kIntegrReached);
    EXPECT_EQ(double(rec->m_step), before);
}

TEST(IntegrTwoBody, BadInputFailsWithoutHanging)
{
    const Orbit& o = kOrbits[0];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double zero[3] = {0, 0, 0};
    struct Case {
        const char* what;
        void (*spoil)(IntegrationRecord*);
    };
    const Case cases[] = {
        {"zero mu", [](IntegrationRecord* r) { r->m_mu = 0; }},
        {"negative mu", [](IntegrationRecord* r) { r->m_mu = -1; }},
        {"NaN mu", [](IntegrationRecord* r) { r->m_mu = std::numeric_limits<double>::quiet_NaN(); }},
        {"zero position", [](IntegrationRecord* r) { std::memset(r->m_startPosition, 0, 24); }},
        {"NaN position", [](IntegrationRecord* r) { r->m_startPosition[1] = std::numeric_limits<double>::quiet_NaN(); }},
        {"inf velocity", [](IntegrationRecord* r) { r->m_startVelocity[2] = std::numeric_limits<double>::infinity(); }},
        {"NaN start fraction", [](IntegrationRecord* r) { r->m_startFraction = std::numeric_limits<double>::quiet_NaN(); }},
        {"moon as central body", [](IntegrationRecord* r) { r->m_centralBody = 12; }},
        {"unknown central body", [](IntegrationRecord* r) { r->m_centralBody = 99; }},
        {"negative central body", [](IntegrationRecord* r) { r->m_centralBody = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordPtr rec = TwoBody(o.r, o.v);
        c.spoil(rec.get());
        EXPECT_EQ(FillIntegrationData(rec.get()), 0);
        EXPECT_EQ(rec->m_restart, 1);   // still to be filled
        SetTarget(rec.get(), 10.0);
        EXPECT_EQ(Integr(rec.get()), kIntegrFailed);
    }
    (void)zero;
    // a NaN or absurd target fails, the integration stays usable
    RecordPtr rec = TwoBody(o.r, o.v);
    ASSERT_EQ(FillIntegrationData(rec.get()), 1);
    rec->m_targetFraction = nan;
    EXPECT_EQ(Integr(rec.get()), kIntegrFailed);
    rec->m_targetDay = INT32_MAX;
    rec->m_targetFraction = 0;
    EXPECT_EQ(Integr(rec.get()), kIntegrFailed);
    SetTarget(rec.get(), 10.0);
    EXPECT_EQ(Integr(rec.get()), kIntegrReached);
    // a filled record spoilt afterwards (copied over by a caller) is refused
    {
        RecordPtr spoilt(InitIntegration());
        std::memcpy(static_cast<void*>(spoilt.get()), rec.get(), sizeof(IntegrationRecord));
        spoilt->m_time = nan;
        EXPECT_EQ(Integr(spoilt.get()), kIntegrFailed);
        std::memcpy(static_cast<void*>(spoilt.get()), rec.get(), sizeof(IntegrationRecord));
        spoilt->m_step = 0;
        EXPECT_EQ(Integr(spoilt.get()), kIntegrFailed);
        std::memcpy(static_cast<void*>(spoilt.get()), rec.get(), sizeof(IntegrationRecord));
        spoilt->m_mu = 0;
        EXPECT_EQ(Integr(spoilt.get()), kIntegrFailed);
        std::memcpy(static_cast<void*>(spoilt.get()), rec.get(), sizeof(IntegrationRecord));
        spoilt->m_centralBody = 47;
        EXPECT_EQ(Integr(spoilt.get()), kIntegrFailed);
    }
    // dates at the end of the day numbers fail instead of wrapping round
    {
        const double r1[3] = {2.6, 0.3, 0.1}, v1[3] = {-0.001, 0.0105, 0.002};
        RecordPtr edge = TwoBody(r1, v1, INT32_MAX - 5);
        edge->m_optionI = 1;   // the planets are looked up at those dates
        ASSERT_EQ(FillIntegrationData(edge.get()), 1);
        edge->m_targetDay = INT32_MAX;
        EXPECT_EQ(Integr(edge.get()), kIntegrFailed);
    }
    // a collision course (straight into the Sun) ends with a failure, not a hang
    const double r0[3] = {1.0, 0, 0}, v0[3] = {-0.01, 0, 0};
    RecordPtr fall = TwoBody(r0, v0);
    ASSERT_EQ(FillIntegrationData(fall.get()), 1);
    SetTarget(fall.get(), 400.0);
    EXPECT_EQ(Integr(fall.get()), kIntegrFailed);
    // null records
    EXPECT_EQ(FillIntegrationData(nullptr), 0);
    EXPECT_EQ(Integr(nullptr), kIntegrFailed);
    EXPECT_EQ(InitDefaultIntegrationData(nullptr), 0);
    IntegrationShuts(nullptr);
}

TEST(IntegrTwoBody, DefaultsAreTheAsteroidSettings)
{
    RecordPtr rec(InitIntegration());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->m_restart, 1);
    EXPECT_EQ(rec->m_optionI, 1);
    EXPECT_EQ(rec->m_anyPerturber, 1);
    for (int b = 0; b < 46; ++b) EXPECT_EQ(rec->m_perturbers[b], b <= 8 ? 1 : 0) << b;
    EXPECT_EQ(double(rec->m_direction), 1.0);
    // Integr before any fill refuses
    EXPECT_EQ(Integr(rec.get()), kIntegrFailed);
    // a successful fill clears the restart flag
    const Orbit& o = kOrbits[0];
    RecordPtr tb = TwoBody(o.r, o.v);
    EXPECT_EQ(tb->m_restart, 1);
    ASSERT_EQ(FillIntegrationData(tb.get()), 1);
    EXPECT_EQ(tb->m_restart, 0);
}

}  // namespace

// The integration's option words: post-Newtonian Sun (K) and the comet's
// non-gravitational acceleration (F with G, H, J).
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double kSunGM = 2.9591220828559115e-04;
constexpr double kPi = 3.14159265358979323846;

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};
using RecordPtr = std::unique_ptr<IntegrationRecord, RecordDeleter>;

RecordPtr Heliocentric(const double r[3], const double v[3])
{
    RecordPtr rec(InitIntegration());
    rec->m_kind = kIntegrationComet;
    rec->m_startDay = 2451545;
    rec->m_targetDay = 2451545;
    rec->m_mu = kSunGM;
    std::memcpy(rec->m_startPosition, r, 3 * sizeof(double));
    std::memcpy(rec->m_startVelocity, v, 3 * sizeof(double));
    rec->m_optionI = 0;
    return rec;
}

// Direction of the periapsis (the eccentricity vector) in the x-y plane.
double PeriapsisAngle(const double r[3], const double v[3])
{
    const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
    const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    double e[3];
    for (int k = 0; k < 3; ++k) e[k] = ((v2 - kSunGM / rr) * r[k] - rv * v[k]) / kSunGM;
    return std::atan2(e[1], e[0]);
}

TEST(IntegrOptions, PostNewtonianSunTurnsMercurysPerihelion)
{
    // Mercury-like orbit starting at perihelion on the x axis.
    const double a = 0.387098, e = 0.205630;
    const double q = a * (1 - e);
    const double vq = std::sqrt(kSunGM * (1 + e) / q);
    const double r0[3] = {q, 0, 0}, v0[3] = {0, vq, 0};
    const double period = 2 * kPi * std::sqrt(a * a * a / kSunGM);
    const int orbits = 10;
    RecordPtr newton = Heliocentric(r0, v0);
    RecordPtr einstein = Heliocentric(r0, v0);
    einstein->m_optionK = 1;
    for (IntegrationRecord* rec : {newton.get(), einstein.get()}) {
        ASSERT_EQ(FillIntegrationData(rec), 1);
        const double t = orbits * period;
        rec->m_targetDay = 2451545 + static_cast<int32_t>(std::floor(t));
        rec->m_targetFraction = t - std::floor(t);
        ASSERT_EQ(Integr(rec), kIntegrReached);
    }
    const double turn = (PeriapsisAngle(einstein->m_position, einstein->m_velocity) -
                         PeriapsisAngle(newton->m_position, newton->m_velocity)) *
                        180 / kPi * 3600;
    // 6 pi GM / (c^2 a (1 - e^2)) per orbit: 0.1035" (43" a century)
    const double c = 173.14463267424034;
    const double expected = orbits * 6 * kPi * kSunGM / (c * c * a * (1 - e * e)) * 180 / kPi * 3600;
    EXPECT_NEAR(turn, expected, 0.05 * expected);
    // Newtonian alone keeps the periapsis still
    EXPECT_NEAR(PeriapsisAngle(newton->m_position, newton->m_velocity) * 180 / kPi * 3600, 0.0, 1e-3);
}

TEST(IntegrOptions, NonGravitationalPushOnlyWhenSwitchedOn)
{
    // Circular orbit at 1 AU; a transverse push (H > 0) raises the orbit.
    const double r0[3] = {1, 0, 0}, v0[3] = {0, std::sqrt(kSunGM), 0};
    RecordPtr plain = Heliocentric(r0, v0);
    RecordPtr pushed = Heliocentric(r0, v0);
    RecordPtr ignored = Heliocentric(r0, v0);
    pushed->m_optionF = 1;
    pushed->m_optionH = 1e-8;
    ignored->m_optionH = 1e-8;   // values without the F switch do nothing
    for (IntegrationRecord* rec : {plain.get(), pushed.get(), ignored.get()}) {
        ASSERT_EQ(FillIntegrationData(rec), 1);
        rec->m_targetDay = 2451545 + 365;
        ASSERT_EQ(Integr(rec), kIntegrReached);
    }
    auto radius = [](const IntegrationRecord* r) {
        return std::sqrt(r->m_position[0] * r->m_position[0] + r->m_position[1] * r->m_position[1] +
                         r->m_position[2] * r->m_position[2]);
    };
    EXPECT_NEAR(radius(plain.get()), 1.0, 1e-12);
    EXPECT_EQ(std::memcmp(plain->m_position, ignored->m_position, sizeof plain->m_position), 0);
    // da/dt = 2 T / n at a = 1: about 2e-8 * 365 / 0.0172 ~ 4e-4 AU within a year
    EXPECT_GT(radius(pushed.get()) - 1.0, 1e-4);
    EXPECT_LT(radius(pushed.get()) - 1.0, 2e-3);
}

}  // namespace

// Orbit integration with the planets as perturbers.
#include "ephemeris/kosmil32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double kArcsec = 3.14159265358979323846 / 180.0 / 3600.0;

struct RecordDeleter {
    void operator()(IntegrationRecord* r) const { IntegrationShuts(r); }
};
using RecordPtr = std::unique_ptr<IntegrationRecord, RecordDeleter>;

double Dist(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void SetTarget(IntegrationRecord* rec, double jd)
{
    rec->m_targetDay = static_cast<int32_t>(std::floor(jd));
    rec->m_targetFraction = jd - std::floor(jd);
}

// Ceres, heliocentric, ICRS/J2000 equator, geometric, TT. Reference values
// from the Debian swetest program (Swiss Ephemeris 2.10, asteroid file
// seas_18.se1, which is a JPL-based numerical integration):
//   swetest -bj<JD> -hel -pF -j2000 -icrs -true -fxss -speed -eswe
// and the geocentric distance from the same call without -hel.
const double kCeresEpoch = 2451545.0;
const double kCeresR0[3] = {-2.379326738, 0.545673166, 0.741226049};
const double kCeresV0[3] = {-0.003584234, -0.009845216, -0.003904542};
struct CeresRow {
    double jd;
    double r[3];
    double earthDistance;
};
const CeresRow kCeres[] = {
    {2451910.25, {-1.033117722, -2.393009062, -0.916124665}, 3.631304151},
    {2452275.50, {2.219249522, -1.582162447, -1.196565522}, 3.786963642},
    {2452640.75, {2.516842293, 1.403929573, 0.148534338}, 2.752877221},
    {2453006.00, {-0.745074561, 2.199728483, 1.187233352}, 1.639821666},
    {2453371.25, {-2.436644175, -0.900687602, 0.071748598}, 2.898824379},
    {2453736.50, {0.373854204, -2.550328775, -1.277460745}, 3.858115673},
    {2454101.75, {2.843184040, -0.432205620, -0.782511290}, 3.496013850},
    {2454467.00, {1.478588815, 2.223462619, 0.746326524}, 2.157315147},
    {2454832.25, {-2.001748297, 1.232294337, 0.988040266}, 1.953325597},
    {2455197.50, {-1.656587288, -2.045767437, -0.626499213}, 3.437942701},
};

// The record the asteroid layer builds: Sun-centred, option word I = 1,
// Mercury to Pluto switched on.
RecordPtr Ceres(int16_t optionA = 0)
{
    RecordPtr rec(InitIntegration());
    rec->m_kind = kIntegrationAsteroid;
    rec->m_startDay = static_cast<int32_t>(std::floor(kCeresEpoch));
    rec->m_startFraction = kCeresEpoch - rec->m_startDay;
    rec->m_targetDay = rec->m_startDay;
    rec->m_targetFraction = rec->m_startFraction;
    rec->m_centralBody = 0;
    rec->m_mu = GetPlanetGravity(10);
    std::memcpy(rec->m_startPosition, kCeresR0, sizeof kCeresR0);
    std::memcpy(rec->m_startVelocity, kCeresV0, sizeof kCeresV0);
    const double r = std::sqrt(kCeresR0[0] * kCeresR0[0] + kCeresR0[1] * kCeresR0[1] + kCeresR0[2] * kCeresR0[2]);
    const double v = std::sqrt(kCeresV0[0] * kCeresV0[0] + kCeresV0[1] * kCeresV0[1] + kCeresV0[2] * kCeresV0[2]);
    rec->m_step = 0.25 * v * r * r / rec->m_mu;
    rec->m_optionA = optionA;
    return rec;
}

TEST(IntegrPerturbed, CeresFollowsTheReferenceForTenYears)
{
    RecordPtr rec = Ceres();
    ASSERT_EQ(FillIntegrationData(rec.get()), 1);
    double worst = 0;
    for (const CeresRow& row : kCeres) {
        SetTarget(rec.get(), row.jd);
        ASSERT_EQ(Integr(rec.get()), kIntegrReached);
        const double arcsec = Dist(rec->m_position, row.r) / row.earthDistance / kArcsec;
        worst = std::max(worst, arcsec);
        EXPECT_LT(arcsec, 10.0) << "JD " << row.jd;
    }
    std::printf("  Ceres: worst %.2f\" over 10 years\n", worst);
    // Without the planets the same start drifts far off: the perturbers matter.
    RecordPtr twoBody = Ceres();
    twoBody->m_optionI = 0;
    ASSERT_EQ(FillIntegrationData(twoBody.get()), 1);
    SetTarget(twoBody.get(), kCeres[9].jd);
    ASSERT_EQ(Integr(twoBody.get()), kIntegrReached);
    EXPECT_GT(Dist(twoBody->m_position, kCeres[9].r) / kCeres[9].earthDistance / kArcsec, 100.0);
}

TEST(IntegrPerturbed, DefaultAccuracyMatchesATighterIntegration)
{
    RecordPtr normal = Ceres();
    RecordPtr tight = Ceres(12);
    ASSERT_EQ(FillIntegrationData(normal.get()), 1);
    ASSERT_EQ(FillIntegrationData(tight.get()), 1);
    SetTarget(normal.get(), kCeresEpoch + 3652.5);
    SetTarget(tight.get(), kCeresEpoch + 3652.5);
    ASSERT_EQ(Integr(normal.get()), kIntegrReached);
    ASSERT_EQ(Integr(tight.get()), kIntegrReached);
    EXPECT_GT(tight->m_stepCount, normal->m_stepCount);
    EXPECT_LT(Dist(normal->m_position, tight->m_position), 1e-9);
    // and back to the start
    SetTarget(normal.get(), kCeresEpoch);
    ASSERT_EQ(Integr(normal.get()), kIntegrReached);
    EXPECT_LT(Dist(normal->m_position, kCeresR0), 1e-9);
}

TEST(IntegrPerturbed, IncrementalDaysEqualOneLongCall)
{
    RecordPtr one = Ceres();
    RecordPtr many = Ceres();
    ASSERT_EQ(FillIntegrationData(one.get()), 1);
    ASSERT_EQ(FillIntegrationData(many.get()), 1);
    SetTarget(one.get(), kCeresEpoch + 100);
    ASSERT_EQ(Integr(one.get()), kIntegrReached);
    for (int d = 1; d <= 100; ++d) {
        SetTarget(many.get(), kCeresEpoch + d);
        ASSERT_EQ(Integr(many.get()), kIntegrReached);
    }
    EXPECT_LT(Dist(one->m_position, many->m_position), 1e-10);
}

// A spacecraft about the Earth (kind 6): the result stays relative to the
// Earth; the Sun and the Moon pull it off the Keplerian orbit by a little.
TEST(IntegrPerturbed, SpacecraftAboutTheEarth)
{
    const double kmPerAU = 149597870.7;
    RecordPtr rec(InitIntegration());
    rec->m_kind = kIntegrationAboutPlanet;
    rec->m_centralBody = 3;   // the Earth
    rec->m_mu = GetPlanetGravity(2);
    rec->m_startDay = 2455000;
    rec->m_startFraction = 0.5;
    SetTarget(rec.get(), 2455000.5);
    // a 42164 km circular orbit in the equator
    const double a = 42164.0 / kmPerAU;
    const double v = std::sqrt(rec->m_mu / a);
    const double r0[3] = {a, 0, 0}, v0[3] = {0, v, 0};
    std::memcpy(rec->m_startPosition, r0, sizeof r0);
    std::memcpy(rec->m_startVelocity, v0, sizeof v0);
    rec->m_optionI = 1;
    std::memset(rec->m_perturbers, 0, sizeof rec->m_perturbers);
    rec->m_perturbers[9] = 1;    // the Moon
    rec->m_perturbers[10] = 1;   // the Sun
    rec->m_perturbers[2] = 1;    // the central body's own switch is ignored
    rec->m_anyPerturber = 1;
    ASSERT_EQ(FillIntegrationData(rec.get()), 1);
    SetTarget(rec.get(), 2455010.5);
    ASSERT_EQ(Integr(rec.get()), kIntegrReached);
    const double r = std::sqrt(rec->m_position[0] * rec->m_position[0] + rec->m_position[1] * rec->m_position[1] +
                               rec->m_position[2] * rec->m_position[2]);
    // still about 42164 km from the Earth, off by the lunisolar pull (km)
    EXPECT_NEAR(r * kmPerAU, 42164.0, 200.0);
    // without perturbers it keeps the radius exactly
    RecordPtr plain(InitIntegration());
    std::memcpy(static_cast<void*>(plain.get()), rec.get(), sizeof(IntegrationRecord));
    plain->m_optionI = 0;
    ASSERT_EQ(FillIntegrationData(plain.get()), 1);
    ASSERT_EQ(Integr(plain.get()), kIntegrReached);
    const double rp = std::sqrt(plain->m_position[0] * plain->m_position[0] +
                                plain->m_position[1] * plain->m_position[1] +
                                plain->m_position[2] * plain->m_position[2]);
    EXPECT_NEAR(rp * kmPerAU, 42164.0, 1e-3);
    EXPECT_GT(Dist(rec->m_position, plain->m_position) * kmPerAU, 1.0);
}

}  // namespace

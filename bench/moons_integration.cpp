// Speed of the moons and of the small-body integration.
#include "ephemeris/integr_bodies.h"
#include "ephemeris/kosmil32.h"
#include "ephemeris/moons.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

// All 35 moons at one instant, planet-relative (a new instant every time).
void BM_AllMoonsOneInstant(benchmark::State& state)
{
    double t = 0.0;
    double p[3], v[3], sum = 0;
    for (auto _ : state) {
        t += 0.37;
        for (int code = 12; code <= 46; ++code) {
            MoonPlanetocentric(code, 2451545 + static_cast<int32_t>(t), t - std::floor(t), p, v);
            sum += p[0];
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_AllMoonsOneInstant)->Unit(benchmark::kMicrosecond);

// The same through PlanetEphemeris (heliocentric: the parent planet added).
void BM_AllMoonsHeliocentric(benchmark::State& state)
{
    double t = 0.0;
    double p[3], v[3], sum = 0;
    for (auto _ : state) {
        t += 0.37;
        for (int code = 12; code <= 46; ++code) {
            PlanetEphemeris(2451545 + static_cast<int32_t>(t), t - std::floor(t), code, 2, p, v);
            sum += p[0];
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_AllMoonsHeliocentric)->Unit(benchmark::kMicrosecond);

// Ceres as the asteroid layer starts it (Mercury to Pluto as perturbers).
IntegrationRecord* Ceres()
{
    static const double r0[3] = {-2.379326738, 0.545673166, 0.741226049};
    static const double v0[3] = {-0.003584234, -0.009845216, -0.003904542};
    IntegrationRecord* rec = InitIntegration();
    rec->m_kind = kIntegrationAsteroid;
    rec->m_startDay = 2451545;
    rec->m_startFraction = 0.0;
    rec->m_targetDay = 2451545;
    rec->m_mu = GetPlanetGravity(10);
    std::memcpy(rec->m_startPosition, r0, sizeof r0);
    std::memcpy(rec->m_startVelocity, v0, sizeof v0);
    rec->m_step = 0.25 * 0.0111 * 2.6 * 2.6 / rec->m_mu;
    return rec;
}

// A restart: fill the record and integrate 50 years from the epoch, as when
// the user picks the asteroid again (the planets' samples over those years are
// already known from the first run, outside the timing).
void BM_AsteroidRestart50Years(benchmark::State& state)
{
    IntegrationRecord* rec = Ceres();
    FillIntegrationData(rec);
    rec->m_targetDay = 2451545 + 18262;
    Integr(rec);
    for (auto _ : state) {
        FillIntegrationData(rec);
        rec->m_targetDay = 2451545 + 18262;
        if (Integr(rec) != kIntegrReached) state.SkipWithError("integration failed");
    }
    IntegrationShuts(rec);
}
BENCHMARK(BM_AsteroidRestart50Years)->Unit(benchmark::kMillisecond);

// The first start over 50 years, with no planet samples known yet.
void BM_AsteroidFirstStart50Years(benchmark::State& state)
{
    IntegrationRecord* rec = Ceres();
    for (auto _ : state) {
        IntegrationClearBodyCache();
        FillIntegrationData(rec);
        rec->m_targetDay = 2451545 + 18262;
        if (Integr(rec) != kIntegrReached) state.SkipWithError("integration failed");
    }
    IntegrationShuts(rec);
}
BENCHMARK(BM_AsteroidFirstStart50Years)->Unit(benchmark::kMillisecond)->Iterations(2);

// One frame of a running integration: advance by one day into dates not
// seen before (the planets' samples are computed on the way).
void BM_AdvanceOneDay(benchmark::State& state)
{
    IntegrationRecord* rec = Ceres();
    FillIntegrationData(rec);
    for (auto _ : state) {
        ++rec->m_targetDay;
        if (Integr(rec) != kIntegrReached) state.SkipWithError("integration failed");
    }
    IntegrationShuts(rec);
}
BENCHMARK(BM_AdvanceOneDay)->Unit(benchmark::kMicrosecond);

}  // namespace

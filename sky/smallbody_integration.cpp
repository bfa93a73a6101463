#include "sky/smallbody_integration.h"
#include "ephemeris/kosmil32.h"
#include "framework/integrationstep.h"
#include "sky/smallbodies.h"
#include <cmath>
#include <cstring>

namespace {
IntegrationHost* s_host = nullptr;

template <class T>
void Put(T& field, T value)
{
    std::memcpy(&field, &value, sizeof value);
}
template <class T>
T Get(const T& field)
{
    T value;
    std::memcpy(&value, &field, sizeof value);
    return value;
}
}  // namespace

void SetSmallBodyIntegrationHost(IntegrationHost* host) { s_host = host; }
IntegrationHost* GetSmallBodyIntegrationHost() { return s_host; }

double RecordStep(const IntegrationRecord* record) { return Get(record->m_step); }

int SmallBodyIntegrationStep(IntegrationRecord* r)
{
    IntegrationStep s;
    s.kind = r->m_kind;
    s.centralBody = r->m_centralBody;
    double position[3];
    std::memcpy(position, r->m_position, sizeof position);
    std::memcpy(s.position, position, sizeof position);
    s.targetDay = r->m_targetDay;
    s.targetFraction = Get(r->m_targetFraction);
    const double now = Get(r->m_startFraction) + Get(r->m_time);
    const double whole = std::floor(now);
    s.currentDay = r->m_startDay + int32_t(whole);
    s.currentFraction = now - whole;
    s.step = Get(r->m_step);
    s.direction = Get(r->m_direction);
    const int stop = OrbitIntegrationCallback(s, s_host);
    Put(r->m_direction, s.direction);
    Put(r->m_targetDay, s.targetDay);
    Put(r->m_targetFraction, s.targetFraction);
    return stop;
}

int StartSmallBodyIntegration(IntegrationRecord* r, int16_t kind, const OrbitElements& el, const Matrix3& toEquator)
{
    r->m_restart = 1;
    r->m_kind = kind;
    const double mu = GetPlanetGravity(10);
    double p[3], v[3];
    PositionFromElements(2, mu, el.epochDay, el.epochFraction, el, p, v);
    const Vector3 P = Matrix3MulVector(toEquator, {p[0], p[1], p[2]});
    const Vector3 V = Matrix3MulVector(toEquator, {v[0], v[1], v[2]});
    const double start[3] = {P.x, P.y, P.z}, speed[3] = {V.x, V.y, V.z};
    std::memcpy(r->m_startPosition, start, sizeof start);
    std::memcpy(r->m_startVelocity, speed, sizeof speed);
    Put(r->m_startDay, el.epochDay);
    Put(r->m_startFraction, el.epochFraction);
    Put(r->m_targetDay, el.epochDay);
    Put(r->m_targetFraction, el.epochFraction);
    Put(r->m_centralBody, int16_t(0));
    Put(r->m_mu, mu);
    const double rr = std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z);
    const double vv = std::sqrt(V.x * V.x + V.y * V.y + V.z * V.z);
    Put(r->m_step, mu > 0.0 ? 0.25 * vv * rr * rr / mu : 1.0);
    r->m_optionA = r->m_optionB = r->m_optionC = r->m_optionD = r->m_optionE = 0;
    r->m_optionF = r->m_optionFCopy = 0;
    Put(r->m_optionG, 0.0);
    Put(r->m_optionH, 0.0);
    Put(r->m_optionJ, 0.0);
    r->m_optionK = 0;
    r->m_optionI = 1;
    for (int16_t& s : r->m_perturbers)
        s = 0;
    for (int b = 0; b <= 8; ++b)
        r->m_perturbers[b] = 1;
    r->m_anyPerturber = 1;
    r->m_stepProc = &SmallBodyIntegrationStep;
    if (!FillIntegrationData(r)) {
        r->m_kind = kIntegrationNone;
        return 0;
    }
    return 1;
}

int IntegrateSmallBodyTo(IntegrationRecord* r, int32_t day, double fraction, double position[3], double velocity[3])
{
    Put(r->m_targetDay, day);
    Put(r->m_targetFraction, fraction);
    const int result = Integr(r);
    std::memcpy(position, r->m_position, 3 * sizeof(double));
    std::memcpy(velocity, r->m_velocity, 3 * sizeof(double));
    return result == kIntegrReached ? 1 : 0;
}

void PositionFromEclipticElements(const OrbitElements& el, const Matrix3& toEquator, int32_t day, double fraction,
                                  double position[3], double velocity[3])
{
    double p[3], v[3];
    PositionFromElements(2, GetPlanetGravity(10), day, fraction, el, p, v);
    const Vector3 P = Matrix3MulVector(toEquator, {p[0], p[1], p[2]});
    const Vector3 V = Matrix3MulVector(toEquator, {v[0], v[1], v[2]});
    position[0] = P.x, position[1] = P.y, position[2] = P.z;
    velocity[0] = V.x, velocity[1] = V.y, velocity[2] = V.z;
}

void T_IntegratedSmallBodyLayer::Init(OrbitMap* orbits, SearchSpace* space, void* integration)
{
    T_SmallBodyLayer::Init(orbits, space, integration);
    if (Record())
        Record()->m_restart = 1;
    m_heldId = -1;
    m_integratedId = -1;
}

void T_IntegratedSmallBodyLayer::ForgetSelection()
{
    m_heldId = -1;
    m_integratedId = -1;
    T_SmallBodyLayer::ForgetSelection();
}

#include "sky/smallbody_integration.h"
#include "ephemeris/kosmil32.h"
#include "framework/integrationstep.h"
#include "sky/smallbodies.h"
#include "framework/calendar.h"
#include "framework/constants.h"
#include "globe/globe_records.h"
#include "sky/orbits.h"
#include "sky/skyframe.h"
#include "sky/usercatalog.h"
#include "framework/codes.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {
IntegrationHost* s_host = nullptr;

// The share of the living slice: its length, the start of the request under way, and
// whether that request or any since the slice began ran out of it.
struct Slice {
    int depth = 0;
    double seconds = 0.0;
    bool timing = false;
    std::chrono::steady_clock::time_point start;
    bool ranOut = false;
    bool pending = false;
} s_slice;
}  // namespace

SmallBodyIntegrationSlice::SmallBodyIntegrationSlice(double seconds)
{
    if (s_slice.depth++ == 0) {
        s_slice.seconds = seconds;
        s_slice.pending = false;
    }
}

SmallBodyIntegrationSlice::~SmallBodyIntegrationSlice()
{
    if (--s_slice.depth == 0)
        s_slice.seconds = 0.0;
}

bool SmallBodyIntegrationPending() { return s_slice.pending; }

int AdvanceSelectedSmallBody(IntegrationRecord* r, int32_t day, double fraction, double position[3],
                             double velocity[3])
{
    s_slice.timing = s_slice.depth > 0 && s_slice.seconds > 0.0;
    s_slice.start = std::chrono::steady_clock::now();
    s_slice.ranOut = false;
    const bool reached = IntegrateSmallBodyTo(r, day, fraction, position, velocity) != 0;
    s_slice.timing = false;
    const bool cut = s_slice.ranOut && !reached;   // stopped near the target, it went on to it
    if (cut)
        s_slice.pending = true;
    return cut ? 0 : 1;
}

void SetSmallBodyIntegrationHost(IntegrationHost* host) { s_host = host; }
IntegrationHost* GetSmallBodyIntegrationHost() { return s_host; }

double RecordStep(const IntegrationRecord* record) { return record->m_step; }

int SmallBodyIntegrationStep(IntegrationRecord* r)
{
    IntegrationStep s;
    s.kind = r->m_kind;
    s.centralBody = r->m_centralBody;
    double position[3];
    std::memcpy(position, r->m_position, sizeof position);
    std::memcpy(s.position, position, sizeof position);
    s.targetDay = r->m_targetDay;
    s.targetFraction = r->m_targetFraction;
    // The running time counts from the start day (its fraction included).
    const double now = r->m_time;
    const double whole = std::floor(now);
    s.currentDay = r->m_startDay + int32_t(whole);
    s.currentFraction = now - whole;
    s.step = r->m_step;
    s.direction = r->m_direction;
    int stop = OrbitIntegrationCallback(s, s_host);
    r->m_direction = s.direction;
    r->m_targetDay = s.targetDay;
    r->m_targetFraction = s.targetFraction;
    if (!stop && s_slice.timing &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - s_slice.start).count() > s_slice.seconds) {
        s_slice.ranOut = true;   // goes on from here at the next request
        stop = 1;
    }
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
    r->m_startDay = el.epochDay;
    r->m_startFraction = el.epochFraction;
    r->m_targetDay = el.epochDay;
    r->m_targetFraction = el.epochFraction;
    r->m_centralBody = int16_t(0);
    r->m_mu = mu;
    const double rr = std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z);
    const double vv = std::sqrt(V.x * V.x + V.y * V.y + V.z * V.z);
    r->m_step = mu > 0.0 ? 0.25 * vv * rr * rr / mu : 1.0;
    r->m_optionA = r->m_optionB = r->m_optionC = r->m_optionD = r->m_optionE = 0;
    r->m_optionF = r->m_optionFCopy = 0;
    r->m_optionG = 0.0;
    r->m_optionH = 0.0;
    r->m_optionJ = 0.0;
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
    r->m_targetDay = day;
    r->m_targetFraction = fraction;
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

namespace {
// The layers registered as the sources of comet and asteroid names.
T_IntegratedSmallBodyLayer* g_nameSources[2] = {};
int NameSlot(int32_t objectType) { return objectType == OBJ_COMET ? 0 : 1; }

int CopyName(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || !size)
        return 0;
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return 1;
}
}  // namespace

T_IntegratedSmallBodyLayer::~T_IntegratedSmallBodyLayer()
{
    if (g_nameSources[NameSlot(m_objectType)] == this) {
        RegisterObjectNameSource(m_objectType, nullptr);
        g_nameSources[NameSlot(m_objectType)] = nullptr;
    }
}

void T_IntegratedSmallBodyLayer::Init(OrbitMap* orbits, SearchSpace* space, void* integration)
{
    T_SmallBodyLayer::Init(orbits, space, integration);
    if (Record())
        Record()->m_restart = 1;
    m_heldId = -1;
    m_integratedId = -1;
    RegisterObjectNameSource(m_objectType, &m_names);
    g_nameSources[NameSlot(m_objectType)] = this;
}

bool T_IntegratedSmallBodyLayer::BodyNames(int32_t id, std::string& name, std::string& second)
{
    name.clear();
    second.clear();
    if (id >= 0)
        return CatalogueNames(id, name, second);
    // A user body: looked up without the consequences of a selected body gone missing.
    const bool comet = m_objectType == OBJ_COMET;
    const std::string file =
        m_userFile.empty() ? UserCatalogFilePath(comet ? "user_Comets.ctl" : "user_Asteroids.ctl") : m_userFile;
    UserSmallBody u;
    if (ReadUserSmallBody(file, comet, uint32_t(id), u) != 1)
        return false;
    name = u.name;
    return true;
}

int T_IntegratedSmallBodyLayer::Names::GetName(int32_t id, char* buffer, size_t size)
{
    if (buffer && size)
        buffer[0] = 0;
    std::string name, second;
    return layer && layer->BodyNames(id, name, second) ? CopyName(name, buffer, size) : 0;
}

int T_IntegratedSmallBodyLayer::Names::GetSecondName(int32_t id, char* buffer, size_t size)
{
    if (buffer && size)
        buffer[0] = 0;
    std::string name, second;
    return layer && layer->BodyNames(id, name, second) ? CopyName(second, buffer, size) : 0;
}

void T_IntegratedSmallBodyLayer::ForgetSelection()
{
    m_heldId = -1;
    m_integratedId = -1;
    T_SmallBodyLayer::ForgetSelection();
}

void PutSmallBodyOrbit(OrbitMap& orbits, uint32_t key, const double r[3], const double v[3], double bodyRadiusKm,
                       bool lightTime)
{
    const SkyViewState* view = g_pSkyViewState;
    if (!view)
        return;
    const double* obs = view->m_observerState;
    const double* obsVelocity = view->m_observerState + 3;
    double d[3] = {r[0] - obs[0], r[1] - obs[1], r[2] - obs[2]};
    double o[3] = {obs[0], obs[1], obs[2]};
    if (lightTime) {
        const double lt = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * kLightDaysPerAu;
        for (int k = 0; k < 3; ++k)
            o[k] = obs[k] - obsVelocity[k] * lt;
        const double dv[3] = {v[0] - obsVelocity[0], v[1] - obsVelocity[1], v[2] - obsVelocity[2]};
        ApplyLightTime(d, dv);
    }
    const Matrix3 V = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    const Vector3 oc = Vector3Scale(kAuKm, Matrix3MulVector(V, {o[0], o[1], o[2]}));

    OrbitEntry entry{};
    OrbitRecord& rec = entry.m_record;
    rec.observerFromCentre[0] = oc.x;
    rec.observerFromCentre[1] = oc.y;
    rec.observerFromCentre[2] = oc.z;
    for (int k = 0; k < 3; ++k)
        rec.observerFromBody[k] = -d[k] * kAuKm;
    auto length = [](const double x[3]) { return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]); };
    rec.centreDistance = length(o) * kAuKm;
    rec.orbitRadius = length(r) * kAuKm;
    rec.occluderDistance = length(d) * kAuKm;
    FillOrbitConic(GetPlanetGravity(10), r, v, V, rec);
    rec.viewWidth = 2.0 * view->m_fieldOfView;
    rec.bodyRadius = bodyRadiusKm;
    rec.colour = 0;
    rec.magnification = 1;
    orbits[key] = entry;
}

void (*T_IntegratedSmallBodyLayer::s_userBodyMissing)(int32_t, const void*) = nullptr;

int16_t T_IntegratedSmallBodyLayer::ReadUserBody(int32_t id, UserSmallBody& u, UserOrbit& o)
{
    const bool comet = ObjectType() == OBJ_COMET;
    const std::string file =
        m_userFile.empty() ? UserCatalogFilePath(comet ? "user_Comets.ctl" : "user_Asteroids.ctl") : m_userFile;
    const int found = ReadUserSmallBody(file, comet, uint32_t(id), u);
    if (found < 0)
        return 0;
    if (found == 0) {
        // The selected body is no longer in the user's catalogue.
        if (s_userBodyMissing)
            s_userBodyMissing(ObjectType(), GetSettingsBlock());
        return 0;
    }
    o = UserOrbitOf(u, GetPlanetGravity(10));
    m_userToEquator = o.toEquator;
    return 1;
}

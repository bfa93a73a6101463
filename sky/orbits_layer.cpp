// The planets layer's orbit records and shadow search.
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/bodyframe.h"
#include "framework/calendar.h"
#include "sky/planets.h"
#include "sky/sky.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
}  // namespace

void FillOrbitConic(double mu, const double p[3], const double velocity[3], const Matrix3& V, OrbitRecord& r)
{
    double P[3], Q[3], W[3];
    OrbitAxesFromState(mu, p, velocity, P, Q, W);
    double semiLatus = 0, e = 0;
    ConicFromState(mu, p, velocity, semiLatus, e);
    r.semiLatusRectum = semiLatus * kAuKm;
    r.eccentricity = e;
    const double qx = P[0] * p[0] + P[1] * p[1] + P[2] * p[2];
    const double qy = Q[0] * p[0] + Q[1] * p[1] + Q[2] * p[2];
    const double qz = W[0] * p[0] + W[1] * p[1] + W[2] * p[2];
    const double ql = std::sqrt(qx * qx + qy * qy + qz * qz);
    double anomaly = ql > 0.0 ? std::acos(std::clamp(qx / ql, -1.0, 1.0)) : 0.0;
    if (qy < 0.0)
        anomaly = -anomaly;
    r.trueAnomaly = anomaly;
    double yaw, pitch, roll;
    Matrix3ToAngles(V, yaw, pitch, roll);
    const Matrix3 Wv = Matrix3FromAngles(yaw + kPi, -(pitch + kPi), roll);
    const Matrix3 axes = Matrix3Make(P[0], P[1], P[2], Q[0], Q[1], Q[2], W[0], W[1], W[2]);
    Matrix3ToArray(Matrix3Transpose(Matrix3Mul(Wv, Matrix3Transpose(axes))), r.orbitMatrix);
}

void T_Planets::BuildOrbitRecord(int b, const double position[3], const double velocity[3], double magnification,
                                 const double shift[3])
{
    const SkyViewState* view = g_pSkyViewState;
    if (!view || !m_orbitMap || b < 0 || b >= kSolarBodies || b == 10)
        return;
    const CentralBody c = CentralBodyOf(b);
    if (c.body < 0)
        return;
    double central[3] = {0, 0, 0}, cv[3];
    const double fraction = view->m_dayFraction - m_lightTime[b];
    if (c.code == -11) {
        PlanetEphemeris(view->m_jd, fraction, 11, 2, central, cv);
        for (double& x : central)
            x = -x;
    } else if (c.code > 0) {
        PlanetEphemeris(view->m_jd, fraction, c.code, 2, central, cv);
    }
    const double* obs = view->m_observerState;
    const Matrix3 V = Matrix3FromArray(&view->m_viewMatrix[0][0]);
    const double s[3] = {shift ? shift[0] : 0.0, shift ? shift[1] : 0.0, shift ? shift[2] : 0.0};
    const Vector3 cRel = {central[0] - obs[0] + s[0], central[1] - obs[1] + s[1], central[2] - obs[2] + s[2]};
    const Vector3 bRel = {position[0] - obs[0] + s[0], position[1] - obs[1] + s[1], position[2] - obs[2] + s[2]};
    const Vector3 oc = Vector3Scale(-kAuKm, Matrix3MulVector(V, cRel));
    const Vector3 ob = Vector3Scale(-kAuKm, Matrix3MulVector(V, bRel));
    const double p[3] = {position[0] - central[0], position[1] - central[1], position[2] - central[2]};

    OrbitEntry entry{};
    OrbitRecord& r = entry.m_record;
    r.observerFromCentre[0] = oc.x;
    r.observerFromCentre[1] = oc.y;
    r.observerFromCentre[2] = oc.z;
    r.observerFromBody[0] = ob.x;
    r.observerFromBody[1] = ob.y;
    r.observerFromBody[2] = ob.z;
    r.centreDistance = std::sqrt(Vector3Dot(cRel, cRel)) * kAuKm;
    r.orbitRadius = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * kAuKm;
    FillOrbitConic(c.mu, p, velocity, V, r);
    r.viewWidth = 2.0 * view->m_fieldOfView;
    r.bodyRadius = PlanetRadius(b);
    r.centralRadius = GetPlanetRadius(c.body);
    const BodyRgb colour = BodyOrbitColour(b);
    r.colour = int32_t(RGB(colour.r, colour.g, colour.b));
    r.magnification = int16_t(std::clamp(magnification, -32768.0, 32767.0));
    (*m_orbitMap)[uint32_t(60000 + b)] = entry;
}

int T_Planets::ShadowTest(int flag, int caster, int receiver, const double casterPos[3], const double receiverPos[3],
                          const Matrix3& B, ShadowRecord* out) const
{
    return ShadowTestGeometry(flag, GetPlanetRadius(caster), GetPlanetRadius(receiver), GetPlanetRadius(10),
                              casterPos, receiverPos, B, out);
}

int T_Planets::ComputeShadows(int flag, int b)
{
    const SkyViewState* view = g_pSkyViewState;
    if (!view || !m_block || b < 0 || b >= kSolarBodies)
        return 0;
    const PlanetSettings S(m_block);
    int all[6];
    const int total = ShadowCandidates(b, all);
    int casters[6], n = 0;
    for (int i = 0; i < total; ++i)
        if (S.Mode(all[i]) != 0)
            casters[n++] = all[i];
    if (n == 0)
        return 0;
    Matrix3 B;
    const double tb = view->m_dayFraction - ET_UT(view->m_jd, view->m_dayFraction) / kSecondsPerDay - m_lightTime[b];
    BodyFrameMatrix(0, b + 1, view->m_jd, tb, B);
    BodyShadowEntry& entry = m_shadowTable[b];
    entry.found = 0;
    entry.candidates = int16_t(n);
    entry.keyBase = int16_t(b * 10);
    const Matrix3 N = Matrix3FromArray(&view->m_reductionMatrix[0][0]);
    const Vector3 rb = Matrix3MulVector(N, {m_apparentPosition[b][0], m_apparentPosition[b][1], m_apparentPosition[b][2]});
    const double receiver[3] = {rb.x, rb.y, rb.z};
    int state = 0;
    for (int i = 0; i < n; ++i) {
        const int o = casters[i];
        const Vector3 cb = Matrix3MulVector(N, {m_apparentPosition[o][0], m_apparentPosition[o][1], m_apparentPosition[o][2]});
        const double caster[3] = {cb.x, cb.y, cb.z};
        ShadowRecord record;
        state = ShadowTest(flag, o, b, caster, receiver, B, &record);
        if (state != 0 && flag) {
            entry.shadowed = 1;
            ++entry.found;
            m_shadowMap[uint32_t(b * 10 + i)] = record;
        }
    }
    return state;
}

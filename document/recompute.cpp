// Recomputation of the derived viewing state: reference frames of the view time, the
// observer's heliocentric state, the aim at a followed object and the view rotation;
// and the screen geometry of a frame.
#include "document/docstate.h"
#include "framework/constants.h"
#include "document/history.h"
#include "document/recompute.h"
#include "document/skyhooks.h"
#include "ephemeris/kosmil32.h"
#include "framework/bodyframe.h"
#include "framework/vecmath.h"
#include "platform/afx.h"
#include "sky/kepler.h"
#include "sky/planets.h"
#include <algorithm>
#include <cmath>
#include <cstring>

// From the calendar module (declared here: its header's IsSolarSystemBody clashes
// with the document's).
void ApplyLightTime(double position[3], const double velocity[3]);
int GetSurfaceBody(int type, int32_t index, double distance);
int GetCentralBody(int32_t& type, int32_t& index);

SceneHooks g_SceneHooks = {};
int32_t g_SurfaceBody = -1;

namespace {
constexpr double kSecondsToDays = 1.1574074074074073e-05;
constexpr double kLightDayPerAu = 0.005775518329750644;

Matrix3 ToM(const double m[3][3]) { return Matrix3FromArray(&m[0][0]); }
void FromM(const Matrix3& m, double out[3][3]) { Matrix3ToArray(m, &out[0][0]); }
Vector3 V(const double v[3]) { return {v[0], v[1], v[2]}; }
// Row vector v times matrix m.
Vector3 RowTimes(const Vector3& v, const Matrix3& m) { return Matrix3TransposeMulVector(m, v); }
Matrix3 FrameMatrix(const Vector3& a, const Vector3& b)
{
    Vector3 e[3];
    FrameFromTwoVectors(a, b, e);
    return Matrix3Make(e[0].x, e[0].y, e[0].z, e[1].x, e[1].y, e[1].z, e[2].x, e[2].y, e[2].z);
}
bool TimeInRange(int32_t jd, double fraction)
{
    const double t = double(jd) + fraction;
    return t > 0 && t < 5740000.0;
}

// Heliocentric position and velocity of an object at a time; false when unknown.
bool HelioState(int32_t type, int32_t index, int32_t jd, double fraction, double pos[3], double vel[3])
{
    std::memset(pos, 0, 3 * sizeof(double));
    std::memset(vel, 0, 3 * sizeof(double));
    switch (type) {
    case OBJ_NONE:
        return true;
    case OBJ_COMET:
    case OBJ_ASTEROID:
    case OBJ_SPACECRAFT:
        return g_SceneHooks.integratePosition && g_SceneHooks.integratePosition(type, index, jd, fraction, pos, vel);
    case OBJ_BODY:
        if (index == 10)
            return true;
        if (index == 2) {
            if (!PlanetEphemeris(jd, fraction, 11, 2, pos, vel))
                return false;
            for (int i = 0; i < 3; ++i) {
                pos[i] = -pos[i];
                vel[i] = -vel[i];
            }
            return true;
        }
        if (index == 9) {
            double sp[3], sv[3];
            if (!PlanetEphemeris(jd, fraction, 10, 2, pos, vel) || !PlanetEphemeris(jd, fraction, 11, 2, sp, sv))
                return false;
            for (int i = 0; i < 3; ++i) {
                pos[i] -= sp[i];
                vel[i] -= sv[i];
            }
            return true;
        }
        if (index < 0 || index > 45)
            return false;
        return PlanetEphemeris(jd, fraction, index + 1, 2, pos, vel) != 0;
    default:
        return false;
    }
}

// The place of a point on a body of the given equatorial radius (km) and flattening: the
// latitude is planetographic, the angle of the surface's normal with the equator (as the
// horizon frame takes it), and the height runs along that normal.
void SurfaceOffsetRadius(double radius, double f, double lat, double lon, double h, double out[3])
{
    const double e2 = f * (2 - f), s = std::sin(lat), c = std::cos(lat);
    const double n = radius / std::sqrt(1 - e2 * s * s);   // along the normal to the axis
    out[0] = (n + h) * c * std::cos(lon) * kKmToAu;
    out[1] = (n + h) * c * std::sin(lon) * kKmToAu;
    out[2] = (n * (1 - e2) + h) * s * kKmToAu;
}

}  // namespace

void SurfaceOffset(int bodyCode, double latitude, double longitude, double heightKm, double out[3])
{
    SurfaceOffsetRadius(GetPlanetRadius(bodyCode - 1), bodyCode == 3 ? 0.0033528131778969 : 0.0, latitude, longitude,
                        heightKm, out);
}

void SetupProjectionState(SkyViewState& s, int clientCx, int clientCy, int screenCx, int screenCy)
{
    if (screenCx <= 0 || screenCy <= 0) {
        screenCx = GetSystemMetrics(SM_CXSCREEN);
        screenCy = GetSystemMetrics(SM_CYSCREEN);
    }
    const double d = 0.5 * std::sqrt(double(screenCx) * screenCx + double(screenCy) * screenCy);
    const double fov = s.m_fieldOfView;
    s.m_fixedUnit = 32767;
    s.m_viewCenter[0] = s.m_viewCenter[1] = 0;
    s.m_projectionScale = d / std::tan(fov / 2);
    s.m_visibilityLimit = (std::cos(fov) + 1) * 32767;
    s.m_screenSize[0] = clientCx;
    s.m_screenSize[1] = clientCy;
    s.m_cosFieldOfView = std::cos(fov);
    s.m_halfScreenDiagonal = d;
    s.m_halfDiagonal = 0.5 * std::sqrt(double(clientCx) * clientCx + double(clientCy) * clientCy);
    s.m_windowFieldOfView = d > 0 ? 2 * std::atan(std::tan(fov / 2) * s.m_halfDiagonal / d) : fov;
}

int OrbitPlaneGravityBody(int32_t type, int32_t index)
{
    if (type == OBJ_BODY) {
        if (index < 9 || index == 10)
            return 10;
        if (index == 9)
            return 2;
        if (index == 11)
            return 3;
        if (index <= 33)
            return 4;
        if (index <= 41)
            return 5;
        if (index == 42)
            return 6;
        if (index <= 44)
            return 7;
        return 8;
    }
    if (type == OBJ_SPACECRAFT) {
        // A spacecraft orbits its central body; without one, the Sun.
        int32_t t = type, i = index;
        if (GetCentralBody(t, i) && t == 6 && i >= 0 && i <= 45 && GetPlanetGravity(i) > 0)
            return i;
    }
    return 10;
}

// ------------------------------------------------------------------------------

void DocumentState::SetupProjection(SkyViewState& s, int clientCx, int clientCy)
{
    SetupProjectionState(s, clientCx, clientCy);
    g_SurfaceBody = m_positionType == PositionType::Surface
                        ? GetSurfaceBody(m_positionOwner[0], m_positionOwner[1], m_positionValue[2] * kAuKm)
                        : -1;
}

int DocumentState::RecomputeState()
{
    // A new time re-levels the view in its reference plane (below). The roll it keeps
    // against the plane is the view's own, measured here, before the frames move on, in
    // the frames the view was built in: rounded to the whole degrees the panels show, a
    // time step would turn the view by up to half a degree, and its undo would not turn it
    // back. With the roll locked the stored whole degrees stand, as on every refresh, and
    // so they do when the observer was placed anew (Return Home, a new place or body).
    double rollAgainstPlane = m_rollAngleDeg * (kPi / 180);
    if (m_timeChanged && !m_observerMoved && !m_rollLock) {
        double fa[3][3];
        RollPlaneFrame(std::clamp<int32_t>(m_rollRefPlane, BasePlane::Horizon, BasePlane::Galactic), fa);
        const Matrix3 e = Matrix3Mul(ToM(m_view.m_directionMatrix), Matrix3Transpose(ToM(fa)));
        double y, p, r;
        Matrix3ToAngles(e, y, p, r);
        if (std::isfinite(r))
            rollAgainstPlane = r;
    }
    if (m_pSky) {
        if (g_SceneHooks.bindSettings)
            g_SceneHooks.bindSettings(m_display);
        g_pSkyViewState = &m_view;
    }
    if (g_TrailCommand) {
        UpdateFrameMatrices();
        UpdateCentralBody();
    }
    // The owner moves with time: its state is worked out again when the time changes
    // too, also for an owner set without its change flag (the old settings formats).
    if (m_positionTypeChanged || m_ownerChanged || m_timeChanged) {
        ComputeOwnerPosition();
        for (int i = 0; i < 3; ++i) {
            m_ownerOrbitPos[i] = m_ownerState[i] - m_centralState[i];
            m_ownerOrbitVel[i] = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] > 10
                                     ? m_ownerState[3 + i]
                                     : m_ownerState[3 + i] - m_centralState[3 + i];
        }
        vprod(m_ownerOrbitPos, m_ownerOrbitVel, m_orbitNormal);
    }
    if (m_timeChanged) {
        UpdateHorizonFrame();
        ComputeRelativePosition();
    }
    for (int i = 0; i < 6; ++i)
        m_view.m_observerState[i] = m_ownerState[i] + m_relativeState[i];
    if (m_positionType == PositionType::Heliocentric && m_directionType == DirectionType::RelativeToFrame) {
        const double z[3] = {0, 0, 1};
        vprod(m_view.m_observerState, z, m_orbitNormal);
    }
    if (m_recomputeAim) {
        if (m_centerOn[1] != -1)
            AimAtCenterObject();
        const Matrix3 f = FrameMatrix(V(m_relativeState), V(m_orbitNormal));
        const Vector3 w = RowTimes(VectorFromAngles(m_directionLon, m_directionLat), ToM(m_view.m_reductionMatrix));
        const Vector3 aim = Matrix3MulVector(f, w);
        m_aimVector[0] = aim.x;
        m_aimVector[1] = aim.y;
        m_aimVector[2] = aim.z;
        m_recomputeAim = 0;
    }
    UpdateAim();
    if (!m_rollLock && !m_timeChanged) {
        FromM(Matrix3FromAngles(m_directionLon, m_directionLat, m_rollAngle), m_view.m_directionMatrix);
    } else {
        // Re-level the view in its reference plane for the new frames, keep the roll
        // against it. The full roll is kept so that later refreshes without a time change
        // show the same view.
        FromM(Matrix3FromAngles(m_directionLon, m_directionLat, m_rollAngle), m_view.m_directionMatrix);
        m_suppressRollRecord = 1;  // the plane does not change: nothing to record
        SetRollRefPlane(m_rollRefPlane);
        m_suppressRollRecord = 0;
        const double roll = m_rollAngle + rollAgainstPlane;
        FromM(Matrix3FromAngles(m_directionLon, m_directionLat, roll), m_view.m_directionMatrix);
        m_rollAngle = roll;
    }
    UpdateHorizonDirection();
    FromM(Matrix3Mul(ToM(m_view.m_directionMatrix), ToM(m_view.m_reductionMatrix)), m_view.m_viewMatrix);
    m_positionTypeChanged = 0;
    m_centerOnChanged = 0;
    m_timeChanged = 0;
    m_observerMoved = 0;
    return 0;
}

void DocumentState::UpdateFrameMatrices()
{
    if (TimeInRange(m_jd, m_dayFraction)) {
        double o3[9], obliquity = 0;
        reduction_matrix(0, 3, 2451545, 0.0, m_jd, m_dayFraction, nullptr, nullptr, o3, nullptr, &obliquity, nullptr,
                         nullptr);
        std::memcpy(m_view.m_reductionMatrix, o3, sizeof o3);
        double e[9];
        EquatorToEcliptical(obliquity, e);
        std::memcpy(m_view.m_eclipticMatrix, e, sizeof e);
        FromM(Matrix3Mul(ToM(m_view.m_eclipticMatrix), ToM(m_view.m_reductionMatrix)), m_view.m_eclipticOfDateMatrix);
        double g[9];
        EquatorToGalactic(m_jd, m_dayFraction, g);
        std::memcpy(m_view.m_galacticMatrix, g, sizeof g);
    }
    UpdateBodyFrame();
}

void DocumentState::UpdateBodyFrame()
{
    if (!TimeInRange(m_jd, m_dayFraction))
        return;
    const double ut = m_dayFraction - ET_UT(m_jd, m_dayFraction) * kSecondsToDays;
    Matrix3 m;
    const bool body = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] >= 0 && m_positionOwner[1] <= 45;
    BodyFrameMatrix(body ? 0 : 3, body ? m_positionOwner[1] + 1 : 0, m_jd, ut, m);
    FromM(Matrix3Transpose(m), m_view.m_bodyFrameMatrix);
}

void DocumentState::UpdateHorizonFrame()
{
    if (m_view.m_onBodySurface) {
        double h[9];
        HorizonToPlanetographical(m_positionValue[1], m_positionValue[0], h, nullptr);
        double t[9];
        mtrans(h, t);
        std::memcpy(m_view.m_horizonMatrix, t, sizeof t);
    }
    UpdateBodyFrame();
}

void DocumentState::UpdateHorizonDirection()
{
    if (m_positionType != PositionType::Surface)
        return;
    const Matrix3 frame = Matrix3Mul(ToM(m_view.m_horizonMatrix), ToM(m_view.m_bodyFrameMatrix));
    FromM(Matrix3Mul(ToM(m_view.m_directionMatrix), Matrix3Transpose(frame)), m_view.m_horizonDirectionMatrix);
}

void DocumentState::UpdateAllFrames()
{
    UpdateFrameMatrices();
    UpdateHorizonFrame();
    UpdateHorizonDirection();
}

void DocumentState::UpdateCentralBody()
{
    std::memset(m_centralState, 0, sizeof m_centralState);
    int32_t type = m_positionOwner[0], index = m_positionOwner[1];
    if (type == OBJ_BODY && (index < 0 || index > 45))
        return;
    if (!GetCentralBody(type, index))
        return;
    if (type == OBJ_BODY && index != 10 && index >= 0 && index <= 45)
        PlanetEphemeris(m_jd, m_dayFraction, index + 1, 1, m_centralState, m_centralState + 3);
}

void DocumentState::ComputeOwnerPosition()
{
    double pos[3], vel[3];
    // An owner that cannot be computed keeps its last state.
    if (HelioState(m_positionOwner[0], m_positionOwner[1], m_jd, m_dayFraction, pos, vel)) {
        std::memcpy(m_ownerState, pos, sizeof pos);
        std::memcpy(m_ownerState + 3, vel, sizeof vel);
    }
    if (g_SceneHooks.setPositionOwner)
        g_SceneHooks.setPositionOwner(m_positionOwner[0], m_positionOwner[1]);
}

void DocumentState::ComputeRelativePosition()
{
    const double lon = m_positionValue[0], lat = m_positionValue[1], dist = m_positionValue[2];
    switch (m_positionType) {
    case PositionType::Surface:
    case PositionType::TrackSurface: {
        const double heightKm = dist * kAuKm;
        double p[3];
        if (m_positionOwner[0] == OBJ_BODY)
            SurfaceOffset(m_positionOwner[1] + 1, lat, lon, heightKm, p);
        else
            SurfaceOffsetRadius(0, 0, lat, lon, heightKm, p);
        const Vector3 q = RowTimes(V(p), ToM(m_view.m_bodyFrameMatrix));
        const Vector3 r = RowTimes(q, ToM(m_view.m_reductionMatrix));
        m_relativeState[0] = r.x;
        m_relativeState[1] = r.y;
        m_relativeState[2] = r.z;
        g_SurfaceBody = GetSurfaceBody(m_positionOwner[0], m_positionOwner[1], heightKm);
        break;
    }
    case PositionType::TrackBody: {
        const Vector3 r = DirectionInFrame(V(m_ownerOrbitPos), V(m_ownerOrbitVel), dist, lon, lat);
        m_relativeState[0] = r.x;
        m_relativeState[1] = r.y;
        m_relativeState[2] = r.z;
        g_SurfaceBody = -1;
        break;
    }
    case PositionType::Heliocentric: {
        const Vector3 w = RowTimes(VectorFromAngles(lon, lat), ToM(m_view.m_eclipticOfDateMatrix));
        m_relativeState[0] = w.x * dist;
        m_relativeState[1] = w.y * dist;
        m_relativeState[2] = w.z * dist;
        g_SurfaceBody = -1;
        break;
    }
    default:
        break;
    }
}

void DocumentState::ComputeOrbitPlaneFrame(const double r[3], const double v[3], double out[3][3])
{
    const double rl = vmod(r), vl = vmod(v);
    if (rl == 0 || vl == 0) {
        FromM(Matrix3Identity(), out);
        return;
    }
    Vector3 h = Vector3Cross(V(r), V(v));
    const Vector3 n = Vector3Normalize(h);
    const double mu = GetPlanetGravity(OrbitPlaneGravityBody(m_positionOwner[0], m_positionOwner[1]));
    Vector3 e;
    if (mu > 0) {
        const double rv = Vector3Dot(V(r), V(v));
        e = Vector3Scale(1.0 / mu, Vector3Sub(Vector3Scale(vl * vl - mu / rl, V(r)), Vector3Scale(rv, V(v))));
    } else {
        e = V(r);
    }
    if (Vector3Dot(e, e) < 1e-24)
        e = V(r);  // a circular orbit: the pericentre is anywhere, take the radius
    e = Vector3Normalize(e);
    const Vector3 y = Vector3Cross(n, e);
    FromM(Matrix3Make(e.x, e.y, e.z, y.x, y.y, y.z, n.x, n.y, n.z), out);
}

void DocumentState::UpdateAim()
{
    if (m_centerOnChanged) {
        AimAtCenterObject();
        m_centerOnChanged = 0;
        return;
    }
    if (m_positionTypeChanged) {
        if (m_centerOn[0] != OBJ_NONE) {
            AimAtCenterObject();
            return;
        }
        if (m_view.m_frameObjectRef[0] != OBJ_NONE) {
            m_centerOn[0] = m_view.m_frameObjectRef[0];
            m_centerOn[1] = m_view.m_frameObjectRef[1];
            AimAtCenterObject();
            return;
        }
    }
    switch (m_positionType) {
    case PositionType::Surface:
        if (m_directionType == DirectionType::RelativeToFrame) {
            if (!m_positionTypeChanged)
                SetDirectionAzmAlt(m_azimuth, m_altitude);
            else if (IsHistoryReplay())
                // Undo and redo bring the direction back; its horizon angles, last taken
                // halfway through with another body's frames, follow it.
                GetDirectionAzmAlt(m_azimuth, m_altitude);
            m_positionTypeChanged = 0;
        } else if (m_directionType == DirectionType::RelativeToSky) {
            GetDirectionAzmAlt(m_azimuth, m_altitude);
        } else if (m_directionType == DirectionType::Locked) {
            AimAtCenterObject();
        }
        break;
    case PositionType::TrackSurface:
    case PositionType::Heliocentric:
        if (m_directionType == DirectionType::RelativeToFrame)
            AimAlongOrbitFrame();
        else if (m_directionType == DirectionType::Locked)
            AimAtCenterObject();
        break;
    case PositionType::TrackBody:
        if (m_directionType == DirectionType::RelativeToFrame) {
            AimAlongOrbitFrame();
            SetCenterOn(OBJ_NONE, -1);
        } else if (m_directionType == DirectionType::Locked) {
            AimAtCenterObject();
        }
        break;
    default:
        break;
    }
}

void DocumentState::AimAlongOrbitFrame()
{
    const Matrix3 f = FrameMatrix(V(m_relativeState), V(m_orbitNormal));
    const Vector3 w = RowTimes(V(m_aimVector), f);
    const Vector3 u = Matrix3MulVector(ToM(m_view.m_reductionMatrix), w);
    const double uv[3] = {u.x, u.y, u.z};
    double s[3];
    psf(uv, vmod(uv), s);
    m_directionLon = s[1];
    m_directionLat = s[2];
    if (m_positionType == PositionType::Surface)
        GetDirectionAzmAlt(m_azimuth, m_altitude);
}

void DocumentState::AimAtCenterObject()
{
    const int32_t type = m_centerOn[0], index = m_centerOn[1];
    if (type == OBJ_NONE)
        return;
    const double* obs = m_view.m_observerState;
    double lon = m_directionLon, lat = m_directionLat;
    bool ok = false;
    auto anglesOf = [&](const double v[3]) {
        double j[3];
        std::memcpy(j, v, sizeof j);
        const Vector3 u = Matrix3MulVector(ToM(m_view.m_reductionMatrix), V(j));
        const double uv[3] = {u.x, u.y, u.z};
        double s[3];
        psf(uv, vmod(uv), s);
        lon = s[1];
        lat = s[2];
    };
    switch (type) {
    case OBJ_DEEPSKY:
    case OBJ_STAR: {
        double a[2];
        if (g_SceneHooks.apparentPosition && g_SceneHooks.apparentPosition(type, index, m_jd, m_dayFraction, a)) {
            lon = a[0];
            lat = a[1];
            ok = true;
        }
        break;
    }
    case OBJ_CONSTELLATION: {
        double v[3];
        if (g_SceneHooks.constellationCentre && g_SceneHooks.constellationCentre(index, v)) {
            anglesOf(v);
            ok = true;
        }
        break;
    }
    case OBJ_BODY: {
        // As the planets layer places the body: where it was a light time ago, seen
        // from where the observer is now, with the aberration of the observer's motion.
        double pos[3], vel[3];
        if (!HelioState(type, index, m_jd, m_dayFraction, pos, vel))
            break;
        double rel[3] = {pos[0] - obs[0], pos[1] - obs[1], pos[2] - obs[2]};
        {
            const ViewStateScope scope(&m_view);
            PlanetPositionLightTime(index, rel, vel, nullptr);
        }
        double v[3] = {rel[0] - obs[0], rel[1] - obs[1], rel[2] - obs[2]};
        ApparentBodyDirection(m_view, index, v);
        anglesOf(v);
        ok = true;
        break;
    }
    case OBJ_COMET:
    case OBJ_ASTEROID:
    case OBJ_SPACECRAFT: {
        double pos[3], vel[3];
        if (!HelioState(type, index, m_jd, m_dayFraction, pos, vel))
            break;
        if (type == OBJ_SPACECRAFT) {
            double d[3] = {pos[0] - obs[0], pos[1] - obs[1], pos[2] - obs[2]};
            int32_t jd = m_jd;
            double fr = m_dayFraction - kLightDayPerAu * vmod(d);
            adjust_JD(&jd, &fr);
            if (!HelioState(type, index, jd, fr, pos, vel))
                break;
            double v[3] = {pos[0] - obs[0], pos[1] - obs[1], pos[2] - obs[2]};
            // As the spacecraft layer draws it: with the aberration of the observer's motion.
            AberrateForObserver(v, obs + 3);
            anglesOf(v);
        } else {
            double v[3] = {pos[0] - obs[0], pos[1] - obs[1], pos[2] - obs[2]};
            double rv[3] = {vel[0] - obs[3], vel[1] - obs[4], vel[2] - obs[5]};
            ApplyLightTime(v, rv);
            anglesOf(v);
        }
        ok = true;
        break;
    }
    default:
        break;
    }
    if (!ok) {
        // The object cannot be placed: the view stays and the object is released. Undo and
        // redo replay a group's differences one by one and may pass through a value that
        // names no object on the way to the one the group ends with: that is kept.
        if (!IsHistoryReplay())
            m_centerOn[0] = 0;
        return;
    }
    if (!m_suppressAimRecord)
        Record("SET DIRECTION RA_DEC\t%s %s;", RecordedReal(lon - m_directionLon).c_str(),
               RecordedReal(lat - m_directionLat).c_str());
    m_directionLon = lon;
    m_directionLat = lat;
    if (m_positionType == PositionType::Surface)
        GetDirectionAzmAlt(m_azimuth, m_altitude);
}

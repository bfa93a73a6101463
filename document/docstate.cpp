// Defaults of the viewing-state block.
#include "document/docstate.h"
#include "document/preferences.h"
#include <cmath>
#include <cstring>

// Row 2 is the unit vector of the view direction (yaw as longitude, pitch as latitude); rows 0 and
// 1 are the axes across it, turned about it by the roll. With all angles 0 the rows are the y, z
// and x axes, not an identity matrix.
void Matrix3FromAnglesLocal(double y, double p, double r, double m[3][3])
{
    const double cy = std::cos(y), sy = std::sin(y), cp = std::cos(p), sp = std::sin(p);
    const double cr = std::cos(r), sr = std::sin(r);
    m[0][0] = -cr * sy - sr * sp * cy;
    m[0][1] = cr * cy - sr * sp * sy;
    m[0][2] = sr * cp;
    m[1][0] = sr * sy - cr * sp * cy;
    m[1][1] = -sr * cy - cr * sp * sy;
    m[1][2] = cr * cp;
    m[2][0] = cp * cy;
    m[2][1] = cp * sy;
    m[2][2] = sp;
}

void DocumentState::InitViewingState()
{
    // Clears only m_view, so it must come first: StoreTime then puts the document's unchanged time
    // back into the cleared view state.
    std::memset(&m_view, 0, sizeof m_view);
    m_directionLon = 0;
    m_directionLat = 0;
    m_rollAngle = 0;
    StoreTime(m_jd, m_dayFraction);
    Matrix3FromAnglesLocal(0, 0, 0, m_view.m_directionMatrix);
    m_view.m_fieldOfView = kDefaultFieldOfView;
    m_view.m_pickRadius = 8;
    m_view.m_fixedUnit = 32767;
    m_view.m_frameObjectRef[0] = 0;
    m_view.m_frameObjectRef[1] = -1;
    m_view.m_ownerRef[0] = m_positionOwner[0];
    m_view.m_ownerRef[1] = m_positionOwner[1];
    // Identity matrices keep the nine frames usable as rotations, which the zeros left by memset
    // are not.
    for (int k = 0; k < 9; ++k)
        for (int i = 0; i < 3; ++i)
            m_view.m_frameMatrices[k][i][i] = 1.0;
    std::memcpy(m_view.m_viewMatrix, m_view.m_directionMatrix, sizeof m_view.m_viewMatrix);
    InitDisplaySettings(m_display);
}

void DocumentState::InitNewDocument()
{
    const PreferencesRecord& p = g_Preferences;
    if (p.m_followSystemZone) {
        SetTimeZone(0);
    } else {
        TimeZoneRecord z{p.m_zoneHours, p.m_daylightSaving, p.m_dstFirst, p.m_dstSecond};
        SetTimeZone(2, &z);
    }
    // The home place as the position setter keeps it (a western home in [pi, 2 pi)).
    m_positionValue[0] = p.m_homeLongitude;
    m_positionValue[1] = p.m_homeLatitude;
    // A home at -75 degrees becomes 285 degrees here.
    LimitPositionAngles(m_positionValue[0], m_positionValue[1]);
    m_positionValue[2] = 0;
    InitViewingState();
    // Must follow InitViewingState, whose memset would wipe the surface position and the flag
    // below.
    std::memcpy(m_view.m_surfacePosition, m_positionValue, sizeof m_positionValue);
    m_view.m_onBodySurface = 1;
}

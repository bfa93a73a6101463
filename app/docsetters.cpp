// Setters of the viewing state: store, clamp and raise the change flags.
#include "app/docstate.h"
#include "app/preferences.h"
#include <chrono>
#include <cmath>
#include <cstring>

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxLatitude = 1.570795326794895;
}

void DocumentState::SetTimeValue(int32_t jd, double fraction, int /*warn*/)
{
    // Normalise the fraction into [0, 1) and keep the time in the valid range.
    if (!std::isfinite(fraction))
        fraction = 0;
    const double whole = std::floor(fraction);
    fraction -= whole;
    const double day = double(jd) + whole;
    if (day < 0) {
        jd = 0;
        fraction = 0;
        m_timeActivity = 0;
    } else if (day > kLastJulianDay || (day == kLastJulianDay && fraction > 0)) {
        jd = kLastJulianDay;
        fraction = 0;
        m_timeActivity = 0;
    } else {
        jd = int32_t(day);
    }
    m_jd = jd;
    m_dayFraction = fraction;
    m_view.m_jd = jd;
    m_view.m_dayFraction = fraction;
    if (m_directionType != 2 && m_view.m_frameObjectRef[0] == 0) {
        m_centerOn[0] = 0;
        m_centerOn[1] = -1;
    }
    m_timeChanged = 1;
}

void DocumentState::SetTimeToNow()
{
    using namespace std::chrono;
    const double secs = duration<double>(system_clock::now().time_since_epoch()).count();
    const double jd = secs / 86400.0 + 2440587.5;
    const double day = std::floor(jd);
    SetTimeValue(int32_t(day), jd - day, 1);
}

void DocumentState::SetPositionOwner(int32_t type, int32_t index, int16_t flag)
{
    const bool wasEarth = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2;
    const bool toEarth = type == OBJ_BODY && index == 2;
    if (wasEarth && !toEarth)
        m_savedTimeZone = SaveTimeZone(m_timeZone);
    else if (!wasEarth && toEarth)
        RestoreTimeZone(m_savedTimeZone, m_timeZone);
    m_positionOwner[0] = type;
    m_positionOwner[1] = index;
    m_view.m_ownerRef[0] = type;
    m_view.m_ownerRef[1] = index;
    m_ownerChanged = flag;
}

void DocumentState::SetPositionType(int32_t type, int)
{
    if (type != m_positionType) {
        m_positionTypeChanged = 1;
        m_positionType = type;
    }
    m_positionCoordSys = type <= 1 ? 3 : type == 2 ? 5 : 7;
    if (type == 3)
        SetPositionOwner(0, 10, 1);
    if (type != 0) {
        m_azmAltEntry = 0;
        m_view.m_onBodySurface = 0;
    } else {
        m_view.m_onBodySurface = int16_t(IsSolarSystemBody(m_positionOwner[0]));
    }
}

void DocumentState::SetPositionValue(double lon, double lat, double distance, int)
{
    if (!std::isfinite(lon))
        lon = 0;
    if (!std::isfinite(lat))
        lat = 0;
    if (!std::isfinite(distance) || distance < 0)
        distance = 0;
    lon -= std::floor(lon * 0.1591549430918955) * kTwoPi;
    if (lat > kMaxLatitude)
        lat = kMaxLatitude;
    if (lat < -kMaxLatitude)
        lat = -kMaxLatitude;
    m_timeChanged = 1;
    m_positionValue[0] = m_view.m_surfacePosition[0] = lon;
    m_positionValue[1] = m_view.m_surfacePosition[1] = lat;
    m_positionValue[2] = m_view.m_surfacePosition[2] = distance;
    if (m_directionType == 0) {
        m_centerOn[0] = 0;
        m_centerOn[1] = -1;
    }
}

void DocumentState::SetDirectionAzmAlt(double azimuth, double altitude)
{
    // Until the horizon frame is computed, the horizon angles stand for the direction.
    m_azimuth = azimuth;
    m_altitude = altitude;
    m_directionChanged = 1;
}

void DocumentState::SetDirectionRaDec(double lon, double lat)
{
    m_directionLon = lon;
    m_directionLat = lat;
    if (m_positionType >= 1)
        m_recomputeAim = 1;
}

void DocumentState::SetDirectionCoordSys(int32_t coordSys) { m_directionCoordSys = coordSys; }

void DocumentState::SetRollRefPlane(int32_t plane) { m_rollRefPlane = plane; }

void DocumentState::SetZoomValue(double zoom)
{
    if (!(zoom >= 0.26)) {
        zoom = 0.26;
        m_zoomActivity = 0;
    } else if (zoom > 9999) {
        zoom = 9999;
        m_zoomActivity = 0;
    }
    m_zoom = zoom;
    m_view.m_fieldOfView = kDefaultFieldOfView / zoom;
}

void DocumentState::ReturnHome()
{
    const PreferencesRecord& p = g_Preferences;
    SetPositionOwner(OBJ_BODY, 2, 1);
    SetPositionType(0);
    const double deg = 0.017453292519943295;
    double lon = (p.m_homeLonDeg + p.m_homeLonMin / 60.0) * deg;
    double lat = (p.m_homeLatDeg + p.m_homeLatMin / 60.0) * deg;
    if (p.m_eastFlag != 1)
        lon = -lon;
    if (p.m_southFlag)
        lat = -lat;
    SetPositionValue(lon, lat, p.m_homeHeight * 6.684587124055793e-12, 1);
    if (p.m_followSystemZone) {
        SetTimeZone(0);
    } else {
        TimeZoneRecord z{p.m_zoneHours, p.m_dstFlag, p.m_dstStart, p.m_dstEnd};
        SetTimeZone(2, &z);
    }
}

void DocumentState::SetTimeZone(int mode, const TimeZoneRecord* zone)
{
    ZonePlace place;
    place.observerLongitude = m_positionValue[0];
    place.observerLatitude = m_positionValue[1];
    place.observerOnEarth = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2;
    place.homeLongitude = g_Preferences.m_homeLongitude;
    place.homeLatitude = g_Preferences.m_homeLatitude;
    TimeZoneRecord given = zone ? *zone : m_timeZone;
    ::SetTimeZone(mode, given.m_zoneHours, given.m_daylightSaving, given.m_first, given.m_second, place,
                  m_timeZone);
    m_dstYear[0] = m_dstYear[1] = 0;
}

float DocumentState::GetUtcOffset()
{
    ZonePlace place;
    place.observerLongitude = m_positionValue[0];
    place.observerLatitude = m_positionValue[1];
    place.observerOnEarth = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2;
    place.homeLongitude = g_Preferences.m_homeLongitude;
    place.homeLatitude = g_Preferences.m_homeLatitude;
    return GetUtcOffsetAt(m_timeZone, m_dstYear, m_dstSpan, place, m_jd, m_dayFraction);
}

void DocumentState::UpdateFrameMatrices() {}
void DocumentState::UpdateHorizonFrame() {}
void DocumentState::UpdateAllFrames() {}

double DocumentState::GetZoomValue()
{
    m_zoom = kDefaultFieldOfView / m_view.m_fieldOfView;
    return m_zoom;
}

int DocumentState::GetCenterOn(int32_t& type, int32_t& index, int useFrameObject) const
{
    type = m_centerOn[0];
    index = m_centerOn[1];
    if (useFrameObject && (type == 0 || index == -1)) {
        type = m_view.m_frameObjectRef[0];
        index = m_view.m_frameObjectRef[1];
    }
    return type;
}

void DocumentState::GetCenterOrFrameObject(int32_t& type, int32_t& index) const
{
    if (m_centerOn[0] != 0) {
        type = m_centerOn[0];
        index = m_centerOn[1];
    } else {
        type = m_view.m_frameObjectRef[0];
        index = m_view.m_frameObjectRef[1];
    }
}

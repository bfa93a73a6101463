// Setters and steppers of the viewing state. Every setter records what it changes as
// a statement of the command language (the new value minus the current one) into the
// document's history, then stores the value and raises the change flags that
// RecomputeState acts on. Values out of range are clamped, never refused.
#include "document/docstate.h"
#include "framework/constants.h"
#include "document/history.h"
#include "document/preferences.h"
#include "document/recompute.h"
#include "document/skyhooks.h"
#include "ephemeris/kosmil32.h"
#include "framework/objectnames.h"
#include "framework/vecmath.h"
#include "platform/afx.h"
#include "res/resids.h"
#include <chrono>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
constexpr double kMaxLatitude = 1.570795326794895;   // pi/2 less 1e-6
constexpr double kMinDistanceAu = 6.684587124055793e-12;    // 1 m
constexpr double kMaxTrackDistanceAu = 668.4520278184553;   // 10^11 km
constexpr double kMaxHelioDistanceAu = 9999.0;
constexpr double kMaxHeightAu = 0.0006684520278184554;      // 100000 km
// CheckJulianDate moves later dates back to this day, and its warning text spells the same number
// out, so the two must change together.
constexpr double kLastUtDay = 5373484.0;

Matrix3 ToM(const double m[3][3]) { return Matrix3FromArray(&m[0][0]); }
void FromM(const Matrix3& m, double out[3][3]) { Matrix3ToArray(m, &out[0][0]); }

// Four significant digits.
double RoundSignificant(double v)
{
    // Zero, negative values, infinities and NaN have no usable logarithm and come back unchanged.
    if (!(v > 0) || !std::isfinite(v))
        return v;
    // For 19.134 the exponent e is 1 and the factor f is 100, so 1913.4 is rounded to 1913 and the
    // result is 19.13.
    const double e = std::floor(std::log10(v));
    const double f = std::pow(10.0, 3 - e);
    return std::round(v * f) / f;
}

void ShowWarning(const CString& text)
{
    CString caption;
    if (!caption.LoadString(IDS_COMMAND_ERROR))
        caption = "Error";
    CWnd* main = AfxGetMainWnd();
    ::MessageBox(main ? main->GetSafeHwnd() : nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

void WarningBeep() { MessageBeep(MB_ICONWARNING); }

// Differences of whole numbers wrap as 32-bit values, as their replay adds them back.
int Diff(int32_t a, int32_t b) { return int(int32_t(uint32_t(a) - uint32_t(b))); }

// Converting a double outside the range of int32_t is undefined in C++, so the ends are held
// first. Inside the range the fraction is cut off: 4.27 gives 4 and -4.27 gives -4.
int32_t ToInt32(double v)
{
    // The comparison is negated so that NaN, which fails every ordering test, enters this branch
    // and becomes 0.
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (!(v < 2147483647.0))
        return INT32_MAX;
    return int32_t(v);
}

}  // namespace

DocumentServices g_DocumentServices = {.warningBeep = WarningBeep};

// Formats one statement and hands it to the history, or does nothing when no history wants
// statements. Callers that record a difference must call it before they overwrite the field, since
// the old value is needed. Text beyond 511 characters is cut off.
void DocumentState::Record(const char* format, ...)
{
    if (!m_pHistory || !m_pHistory->WantsStatements())
        return;
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    m_pHistory->AddCommand(text);
}

// ----------------------------------------------------------------- direction --

void DocumentState::SetRecorded(const char* format, double& field, double value)
{
    Record(format, value - field);
    field = value;
}

void DocumentState::SetRecorded(const char* format, int32_t& field, int32_t value)
{
    // From -1 to 2147483647 the difference wraps to -2147483648, and adding that to -1 in 32 bits
    // wraps back to 2147483647.
    Record(format, Diff(value, field));
    field = value;
}

// Points the view at the given longitude and latitude. With the roll locked the two angles are
// stored as they are; otherwise the direction matrix is turned towards them and all three angles
// are read back from it, so the roll can change as well.
void DocumentState::SetDirectionValue(double lon, double lat)
{
    Record("SET DIRECTION VALUE\t%s %s;", RecordedReal(lon - m_directionLon).c_str(),
           RecordedReal(lat - m_directionLat).c_str());
    if (m_rollLock == 1) {
        m_directionLon = lon;
        m_directionLat = lat;
    } else {
        Matrix3 m = ToM(m_view.m_directionMatrix);
        Matrix3TurnTowards(lon, lat, m);
        FromM(m, m_view.m_directionMatrix);
        double y, p, r;
        Matrix3ToAngles(m, y, p, r);
        // The longitude is kept from 0 up to a full turn: -0.5 becomes about 5.783.
        if (y < 0)
            y += kTwoPi;
        m_directionLon = y;
        m_directionLat = p;
        m_rollAngle = r;
    }
    // This range test relies on the order of the PositionType values. Those observers have their
    // aim worked out at the next recomputation, while one on the surface gets new horizon angles
    // at once.
    if (m_positionType >= PositionType::TrackSurface && m_positionType <= PositionType::Heliocentric)
        m_recomputeAim = 1;
    else if (m_positionType == PositionType::Surface)
        GetDirectionAzmAlt(m_azimuth, m_altitude);
    m_directionChanged = 1;
}

void DocumentState::SetDirectionRaDec(double lon, double lat)
{
    Record("SET DIRECTION RA_DEC\t%s %s;", RecordedReal(lon - m_directionLon).c_str(),
           RecordedReal(lat - m_directionLat).c_str());
    // Unlike SetDirectionValue, this leaves the direction matrix and the roll angle alone.
    m_directionLon = lon;
    m_directionLat = lat;
    if (m_positionType == PositionType::Surface)
        GetDirectionAzmAlt(m_azimuth, m_altitude);
    else if (m_positionType <= PositionType::Heliocentric)
        m_recomputeAim = 1;
}

// The direction angles are of the true equator and equinox of the view time (the view
// matrix is the direction matrix times the reduction matrix): they go to and from the
// horizon through the body and horizon frames alone (mode 0), never through the
// reduction matrix a second time.
void DocumentState::GetDirectionAzmAlt(double& azimuth, double& altitude)
{
    // The frames are rotations, so their transposes are their inverses; FromRAToAzm is handed
    // those.
    double h[9], b[9];
    mtrans(&m_view.m_horizonMatrix[0][0], h);
    mtrans(&m_view.m_bodyFrameMatrix[0][0], b);
    double az = 0, alt = 0;
    FromRAToAzm(0, h, b, &m_view.m_reductionMatrix[0][0], m_directionLon, m_directionLat, &az, &alt);
    // The result goes both to the caller and to the members. The setters here pass the members
    // themselves, so for them the two writes land in the same place.
    m_azimuth = azimuth = az;
    m_altitude = altitude = alt;
}

// Turns horizon angles into right ascension and declination through the current horizon and body
// frames, so these must be up to date for the view time and place.
void DocumentState::SetDirectionAzmAlt(double azimuth, double altitude)
{
    double h[9], b[9];
    mtrans(&m_view.m_horizonMatrix[0][0], h);
    mtrans(&m_view.m_bodyFrameMatrix[0][0], b);
    double ra = m_directionLon, dec = m_directionLat;
    FromAzmToRA(0, h, b, &m_view.m_reductionMatrix[0][0], azimuth, altitude, &ra, &dec);
    // At the pole itself right ascension is undefined, so the declination is drawn back by 1e-6
    // radian.
    if (dec == kPi / 2)
        dec -= 1e-6;
    // Only a change is recorded: the recomputation keeps a horizon-fixed direction by
    // setting the same azimuth and altitude on every refresh, which must not open an undo
    // group (that would drop what redo could bring back).
    if (azimuth != m_azimuth || altitude != m_altitude)
        Record("SET DIRECTION AZM_ALT\t%s %s;", RecordedReal(azimuth - m_azimuth).c_str(),
               RecordedReal(altitude - m_altitude).c_str());
    m_azimuth = azimuth;
    m_altitude = altitude;
    // These are stored even when azimuth and altitude have not changed, because the same horizon
    // angles point to another right ascension once the horizon frame has turned.
    m_directionLon = ra;
    m_directionLat = dec;
    m_directionChanged = 1;
}

// The meaning of a and b follows m_azmAltEntry: azimuth and altitude when it is set, otherwise
// longitude and latitude of the direction.
void DocumentState::SetDirectionByEntryMode(double a, double b)
{
    if (m_azmAltEntry)
        SetDirectionAzmAlt(a, b);
    else
        SetDirectionRaDec(a, b);
    // Of the two setters above only SetDirectionAzmAlt raises this flag itself, so entry by right
    // ascension depends on this line.
    m_directionChanged = 1;
}

void DocumentState::SetDirectionStep(double step)
{
    Record("SET DIRECTION STEP\t%s;", RecordedReal(step - m_directionStep).c_str());
    m_directionStep = step;
}

void DocumentState::SetDirectionCoordSys(int32_t c)
{
    SetRecorded("SET DIRECTION COORDSYS\t%d;", m_directionCoordSys, c);
}

void DocumentState::SetControlledQuantity(int32_t q)
{
    SetRecorded("SET DIRECTION ACTIVITY\t%d;", m_controlledQuantity, q);
}

void DocumentState::SetDirectionType(int32_t type)
{
    Record("SET DIRECTION TYPE\t%d;", Diff(type, m_directionType));
    // The test looks at the type being set, whatever the old one was, and only for the two
    // tracking positions.
    if ((m_positionType == PositionType::TrackSurface || m_positionType == PositionType::TrackBody) && type == DirectionType::RelativeToFrame)
        m_recomputeAim = 1;
    m_directionType = type;
}

// Centres the view on an object, or lets the present one go with OBJ_NONE and -1. The statements
// are recorded in a set order: the object first, then the turn it caused.
void DocumentState::SetCenterOn(int32_t type, int32_t index)
{
    // The angles are kept from before the aiming, which overwrites them, so that the last
    // statement can hold the whole turn.
    const double oldLon = m_directionLon, oldLat = m_directionLat;
    const bool hadObject = m_centerOn[0] != OBJ_NONE;
    // The object is recorded whenever it changes, from none too, so that undo lets it go
    // again; a replayed group ends with the view aimed at the object it leaves centred.
    if (type != m_centerOn[0] || index != m_centerOn[1])
        Record("SET DIRECTION CENTERON %d %d;", Diff(type, m_centerOn[0]), Diff(index, m_centerOn[1]));
    // Without an object nothing can stay locked on, so a Locked direction goes back to type 1,
    // which is recorded by SetDirectionType as its own statement.
    if (type == OBJ_NONE) {
        m_view.m_frameObjectRef[0] = 0;
        m_view.m_frameObjectRef[1] = -1;
        if (m_directionType == DirectionType::Locked)
            SetDirectionType(1);
    }
    // AimAtCenterObject takes no arguments, so the new object has to be stored before it is
    // called.
    m_centerOn[0] = type;
    m_centerOn[1] = index;
    if (index != -1) {
        // From no object to an object, the turn is recorded once, below, as the whole
        // change of the direction.
        m_suppressAimRecord = hadObject ? 0 : 1;
        AimAtCenterObject();
        // The flag must be down again here, or later aiming would go unrecorded too.
        m_suppressAimRecord = 0;
        m_centerOnChanged = 1;
        if (m_positionType >= PositionType::TrackSurface && m_positionType <= PositionType::Heliocentric && m_directionType == DirectionType::RelativeToFrame)
            m_recomputeAim = 1;
    }
    if (!hadObject)
        Record("SET DIRECTION RA_DEC\t%s %s;", RecordedReal(m_directionLon - oldLon).c_str(),
               RecordedReal(m_directionLat - oldLat).c_str());
}

// Turns the view by one direction step: kind 0 is right, 1 left, 2 up and 3 down. The step is
// applied to the screen axes, to right ascension and declination, or to azimuth and altitude, as
// m_directionCoordSys says. Angles and matrix are changed here; the Move functions that call it do
// the recording.
void DocumentState::RotateDirection(int kind)
{
    double s = m_directionStep;
    if (kind == 1 || kind == 3)
        s = -s;
    if (m_positionType >= PositionType::TrackSurface && m_positionType <= PositionType::Heliocentric)
        m_recomputeAim = 1;
    double lon = m_directionLon, lat = m_directionLat, roll = m_rollAngle;
    const bool sideways = kind == 0 || kind == 1;
    // On the screen axes the matrix itself is turned and gives back all three angles, so this way
    // has no pole to stop at.
    if (m_directionCoordSys == DirectionCoordSys::Screen) {
        Matrix3 m = ToM(m_view.m_directionMatrix);
        if (sideways)
            Matrix3TurnPitch(m, s, lon, lat, roll);
        else
            Matrix3TurnRoll(m, s, lon, lat, roll);
        FromM(m, m_view.m_directionMatrix);
    } else if (m_directionCoordSys == DirectionCoordSys::RaDec) {
        // Longitude grows to the left in the view, so a step to the right lowers it: 1.0 with a
        // step of 0.1 becomes 0.9.
        if (sideways)
            lon -= s;
        else if (std::fabs(lat + s) > kHalfPiRounded)
            m_directionActivity = 0;
        else
            lat += s;
    } else {
        // The horizon way steps azimuth and altitude, builds a matrix from them with the roll
        // m_frameRoll, and multiplies it by the horizon and body frames to return to equatorial
        // angles. A step past the zenith or nadir is dropped whole and stops the motion: 1.55 with
        // a step of 0.05 stays at 1.55.
        double az, alt, r;
        Matrix3ToAngles(ToM(m_view.m_horizonDirectionMatrix), az, alt, r);
        if (sideways)
            az -= s;
        else if (std::fabs(alt + s) > kHalfPiRounded)
            m_directionActivity = 0;
        else
            alt += s;
        const Matrix3 frame = Matrix3Mul(ToM(m_view.m_horizonMatrix), ToM(m_view.m_bodyFrameMatrix));
        const Matrix3 d = Matrix3Mul(Matrix3FromAngles(az, alt, m_frameRoll), frame);
        FromM(d, m_view.m_directionMatrix);
        Matrix3ToAngles(d, lon, lat, roll);
    }
    // One added or subtracted turn is enough for steps of less than a full turn.
    if (lon < 0)
        lon += kTwoPiRounded;
    else if (lon > kTwoPiRounded)
        lon -= kTwoPiRounded;
    if (lat > kHalfPiRounded)
        lat = kHalfPiRounded;
    else if (lat < -kHalfPiRounded)
        lat = -kHalfPiRounded;
    m_directionLon = lon;
    m_directionLat = lat;
    // A locked roll keeps its angle, though the turn may have worked out another.
    if (!m_rollLock)
        m_rollAngle = roll;
    if (m_positionType == PositionType::Surface)
        GetDirectionAzmAlt(m_azimuth, m_altitude);
    m_directionChanged = 1;
}

// These statements carry no amount, unlike the SET ones, so what they mean depends on the
// direction step in force. They are written after the turn has been made.
void DocumentState::MoveDirectionRight() { RotateDirection(0); Record("MOVE DIRECTION RIGHT;"); }
void DocumentState::MoveDirectionLeft() { RotateDirection(1); Record("MOVE DIRECTION LEFT;"); }
void DocumentState::MoveDirectionUp() { RotateDirection(2); Record("MOVE DIRECTION UP;"); }
void DocumentState::MoveDirectionDown() { RotateDirection(3); Record("MOVE DIRECTION DOWN;"); }

// ------------------------------------------------------------------ position --

void DocumentState::SetPositionOwner(int32_t type, int32_t index, int16_t flag)
{
    // The differences must be taken here, while the old owner is still stored.
    Record("SET POSITION OWNER\t%d %d;", Diff(type, m_positionOwner[0]), Diff(index, m_positionOwner[1]));
    if (type != m_positionOwner[0] || index != m_positionOwner[1])
        UpdateCentralBody();
    // Body 2 is the Earth, the only owner for which the time zone is kept.
    const bool wasEarth = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2;
    const bool toEarth = type == OBJ_BODY && index == 2;
    // Leaving the Earth puts the zone aside and coming back restores it. A move between two other
    // owners, or from the Earth to the Earth, touches neither.
    if (wasEarth && !toEarth)
        m_savedTimeZone = SaveTimeZone(m_timeZone);
    else if (!wasEarth && toEarth)
        RestoreTimeZone(m_savedTimeZone, m_timeZone);
    m_positionOwner[0] = type;
    m_positionOwner[1] = index;
    m_view.m_ownerRef[0] = type;
    m_view.m_ownerRef[1] = index;
    m_ownerChanged = flag;
    m_observerMoved = 1;
    if (type == OBJ_BODY && g_SceneHooks.setMarkersBody)
        g_SceneHooks.setMarkersBody(index);
}

void DocumentState::SetPositionType(int32_t type, int)
{
    Record("SET POSITION TYPE\t%d;", Diff(type, m_positionType));
    // The flags are raised only by a real change, but the coordinate system below is set anew on
    // every call, which drops a choice made through SetPositionCoordSys.
    if (type != m_positionType) {
        m_positionTypeChanged = 1;
        m_observerMoved = 1;
        m_positionType = type;
    }
    m_positionCoordSys = type <= PositionType::TrackSurface ? PositionCoordSys::Surface
                       : type == PositionType::TrackBody     ? PositionCoordSys::OrbitFrame
                                                             : PositionCoordSys::Heliocentric;
    // The owner a heliocentric observer takes is recorded as a statement of its own.
    if (type == PositionType::Heliocentric && !IsHistoryReplay())
        SetPositionOwner(OBJ_NONE, 10, 1);
    // Leaving the surface switches entry by azimuth and altitude off; coming back does not switch
    // it on again.
    if (type != PositionType::Surface) {
        m_azmAltEntry = 0;
        m_view.m_onBodySurface = 0;
    } else {
        m_view.m_onBodySurface = int16_t(IsSolarSystemBody(m_positionOwner[0]));
    }
}

// Holds a distance in au within the limits of the current position type and owner, so both must be
// set before it is called. It returns 0, or the id of the message for too near or too far; warn
// decides whether the user sees that message.
int DocumentState::CheckDistance(double& distance, int warn)
{
    int message = 0;
    // NaN and infinity become 0, which stands as a height on the surface but is raised to the
    // lower limit by the tests for a moving observer.
    if (!std::isfinite(distance))
        distance = 0;
    // Undo and redo add recorded differences back: a distance that lands beyond a limit by
    // no more than the rounding of that sum is the limit itself, and no message. The sums
    // of one undo or redo after another may have passed through any distance an observer
    // can have (a heliocentric one of thousands of au, then back to the surface), so their
    // rounding is taken against the largest.
    const double replayScale = IsHistoryReplay() ? kMaxHelioDistanceAu : 0;
    // Always moves the distance to the limit, but reports it only when the excess is more than
    // rounding. In a replay the tolerance is 16 x 2.2e-16 x 9999, about 3.6e-11 au or some 5 m.
    const auto clamp = [&distance, &message, replayScale](double limit, double scale, int outside) {
        if (std::fabs(distance - limit) >
            16 * DBL_EPSILON * std::max({std::fabs(distance), std::fabs(limit), scale, replayScale}))
            message = outside;
        distance = limit;
    };
    if (m_positionType == PositionType::TrackBody || m_positionType == PositionType::Heliocentric) {
        const double maximum = m_positionType == PositionType::TrackBody ? kMaxTrackDistanceAu : kMaxHelioDistanceAu;
        if (distance < kMinDistanceAu)
            clamp(kMinDistanceAu, 0, 39381);
        else if (distance > maximum)
            clamp(maximum, 0, 39382);
    } else {
        // An owner that is not a body has radius 0 and so a limit of 0.
        const double radius = m_positionOwner[0] == OBJ_BODY ? GetPlanetRadius(m_positionOwner[1]) * kKmToAu : 0;
        // The limit is a share of the owner's radius: the greatest height on the surface, the
        // least height when tracking above it. It is rounded in km, then turned into au. For a
        // radius of 6378 km, 0.003 gives 19.134, held as 19.13 km, and 0.03 gives 191.34, held as
        // 191.3 km.
        const double limit = RoundSignificant(radius * (m_positionType == PositionType::Surface ? 0.003 : 0.03) / kKmToAu) * kKmToAu;
        if (m_positionType == PositionType::Surface) {
            if (distance < 0) {
                // A limit of 0 has no size to measure rounding against, so the upper limit is
                // passed as the scale.
                clamp(0, limit, 39381);
            } else if (distance > limit || distance > kMaxHeightAu) {
                clamp(limit, 0, 39382);
                // Unit 1 is km, so the warning below gives the limit in km rather than as a tiny
                // number of au.
                if (message)
                    m_distanceUnit = 1;
            }
        } else {
            if (distance < limit) {
                clamp(limit, 0, 39381);
                if (message)
                    m_distanceUnit = 1;
            } else if (distance > kMaxTrackDistanceAu) {
                clamp(kMaxTrackDistanceAu, 0, 39382);
            }
        }
    }
    // Without warn the moving distance is not stopped here, and the caller has only the returned
    // id to go by.
    if (message && warn) {
        m_distanceActivity = 0;
        CString text;
        text.LoadString(message);
        const bool km = m_distanceUnit == 1;
        char value[64];
        // The value shown is the limit now in force, not the distance asked for. Four digits are
        // enough for limits that came from RoundSignificant.
        std::snprintf(value, sizeof value, "%.4g", km ? distance / kKmToAu : distance);
        text += "'";
        text += value;
        text += "' ";
        text += km ? "km" : "AU";
        ShowWarning(text);
    }
    return message;
}

void DocumentState::LimitPositionAngles(double& lon, double& lat)
{
    if (!std::isfinite(lon))
        lon = 0;
    if (!std::isfinite(lat))
        lat = 0;
    // The factor is 1 / (2 pi), so whole turns are taken off: for -1 the floor is -1 and the
    // result is about 5.283.
    lon -= std::floor(lon * 0.1591549430918955) * kTwoPi;
    // Rounding can leave the result at exactly a full turn, which means the same as 0.
    if (lon >= kTwoPi || lon < 0)
        lon = 0;
    // The latitude stops just short of the poles, where longitude is undefined and the division by
    // its cosine in StepOnSphere would fail.
    if (lat > kMaxLatitude)
        lat = kMaxLatitude;
    if (lat < -kMaxLatitude)
        lat = -kMaxLatitude;
}

// Moves the observer. The values are limited before the differences are recorded, so that a replay
// adds up to what is really stored. Owner and type have to be right already, because CheckDistance
// works from them.
void DocumentState::SetPositionValue(double lon, double lat, double distance, int warn)
{
    LimitPositionAngles(lon, lat);
    CheckDistance(distance, warn);
    Record("SET POSITION VALUE\t%s %s %s;", RecordedReal(lon - m_positionValue[0]).c_str(),
           RecordedReal(lat - m_positionValue[1]).c_str(), RecordedReal(distance - m_positionValue[2]).c_str());
    m_timeChanged = 1;
    m_observerMoved = 1;
    // The view holds a copy of the position, written together with the document's own.
    m_positionValue[0] = m_view.m_surfacePosition[0] = lon;
    m_positionValue[1] = m_view.m_surfacePosition[1] = lat;
    m_positionValue[2] = m_view.m_surfacePosition[2] = distance;
    g_TrailCommand = 2;
    // The release of a centred object is recorded as a statement of its own; undo and
    // redo replay that one rather than releasing the object a second time.
    if (m_directionType == DirectionType::RelativeToFrame && !IsHistoryReplay())
        SetCenterOn(OBJ_NONE, -1);
}

void DocumentState::MoveDistanceUp()
{
    double d = m_positionValue[2] + m_distanceStep;
    // A negative step can take the sum below 0, so this direction needs the same stop as
    // MoveDistanceDown.
    if (d < 0) {
        d = 0;
        m_distanceActivity = 0;
    }
    SetPositionValue(m_positionValue[0], m_positionValue[1], d, 1);
}

void DocumentState::MoveDistanceDown()
{
    // A distance of 5 with a step of 8 would give -3; it becomes 0 and the motion ends.
    // SetPositionValue may then raise it to the lower limit of the position type.
    double d = m_positionValue[2] - m_distanceStep;
    if (d < 0) {
        d = 0;
        m_distanceActivity = 0;
    }
    SetPositionValue(m_positionValue[0], m_positionValue[1], d, 1);
}

// Moves a point over a sphere by an angle, with the bearing counted from north towards growing
// longitude.
void DocumentState::StepOnSphere(double& lon, double& lat, double step, double bearing)
{
    // Below 3 degrees a flat step will do. The latitude is changed first, and its new cosine
    // stretches the step in longitude: at latitude 60 degrees, 0.01 due east adds 0.02.
    if (step < 0.052359877559829834) {
        lat += std::cos(bearing) * step;
        lon += std::sin(bearing) * step / std::cos(lat);
        return;
    }
    // Longer steps follow a great circle. Here x is the sine of the new latitude and q its cosine.
    const double x = std::cos(bearing) * std::sin(step) * std::cos(lat) + std::cos(step) * std::sin(lat);
    // Rounding may carry x slightly past 1, and the root of a negative number would be NaN; the
    // asin below is guarded for the same reason.
    const double q = std::sqrt(std::max(0.0, 1 - x * x));
    lon += std::atan2(std::sin(step) * std::sin(bearing) / q, (std::cos(step) - std::sin(lat) * x) / (std::cos(lat) * q));
    // The latitude is overwritten last, since the change in longitude needs the old one.
    lat = std::asin(std::max(-1.0, std::min(1.0, x)));
}

// Carries the observer round the owner by one step and gives the new place as longitude and
// latitude in the frame of the owner's orbit. Codes 0 and 1 turn about the third axis of a frame
// pointing at the observer, codes 2 and 3 about its second axis.
void DocumentState::StepInOrbitFrame(double step, int code, double& lon, double& lat)
{
    const Vector3 rel{m_relativeState[0], m_relativeState[1], m_relativeState[2]};
    const Vector3 toOwner = Vector3Scale(-1.0, rel);
    Vector3 second = Matrix3Row(ToM(m_view.m_viewMatrix), 2);
    // When the chosen view axis lies almost along the line to the owner, the two cannot span a
    // frame, so another row of the view matrix takes its place.
    if (std::sqrt(Vector3Dot(Vector3Cross(Vector3Normalize(toOwner), second),
                             Vector3Cross(Vector3Normalize(toOwner), second))) < 1e-5)
        second = Matrix3Row(ToM(m_view.m_viewMatrix), 1);
    Vector3 axes[3];
    FrameFromTwoVectors(toOwner, second, axes);   // first axis: from the owner to the observer
    const Matrix3 f = Matrix3Make(axes[0].x, axes[0].y, axes[0].z, axes[1].x, axes[1].y, axes[1].z, axes[2].x,
                                  axes[2].y, axes[2].z);
    const Matrix3 turn = code <= 1 ? Matrix3RotationZ(step) : Matrix3RotationY(step);
    const Vector3 local = Matrix3MulVector(turn, Vector3{1, 0, 0});
    // The turned first axis is brought back from the local frame; the transpose of a rotation
    // undoes it.
    const Vector3 world = Matrix3TransposeMulVector(f, local);
    Vector3 orbit[3];
    FrameFromTwoVectors(Vector3{m_ownerOrbitPos[0], m_ownerOrbitPos[1], m_ownerOrbitPos[2]},
                        Vector3{m_ownerOrbitVel[0], m_ownerOrbitVel[1], m_ownerOrbitVel[2]}, orbit);
    // The products with the three orbit axes are the components of the new direction in the orbit
    // frame, which psf turns into angles.
    const double v[3] = {Vector3Dot(orbit[0], world), Vector3Dot(orbit[1], world), Vector3Dot(orbit[2], world)};
    double s[3];
    psf(v, 0, s);
    lon = s[1];
    lat = s[2];
    // The view is turned by the opposite step to go with the observer's own turn, and the angles
    // are read back from the matrix.
    if (m_directionType == DirectionType::RelativeToFrame) {
        Matrix3 m = ToM(m_view.m_directionMatrix);
        double y, p, r;
        if (code <= 1)
            Matrix3TurnPitch(m, -step, y, p, r);
        else
            Matrix3TurnRoll(m, -step, y, p, r);
        FromM(m, m_view.m_directionMatrix);
        m_directionLon = y < 0 ? y + kTwoPi : y;
        m_directionLat = p;
        if (!m_rollLock)
            m_rollAngle = r;
        if (m_azmAltEntry)
            GetDirectionAzmAlt(m_azimuth, m_altitude);
    }
    m_recomputeAim = 1;
}

// Moves the observer one position step: kind 0 is up, 1 down, 2 left and 3 right. The coordinate
// system decides whether that is along the line of sight, round the owner, or in plain longitude
// and latitude. SetPositionValue then limits, records and stores the result.
void DocumentState::MovePosition(int kind)
{
    double lon = m_positionValue[0], lat = m_positionValue[1];
    const double step = m_positionStep;
    if (m_positionCoordSys == PositionCoordSys::Unset) {
        // Added to the azimuth, these make up go the way the observer looks, down the opposite
        // way, and left and right a quarter turn to either side.
        static const double bearing[4] = {0, kPi, -kPi / 2, kPi / 2};
        StepOnSphere(lon, lat, step, m_azimuth + bearing[kind]);
    } else if (m_positionCoordSys == PositionCoordSys::OrbitSteps) {
        // Up and down turn about one axis, left and right about the other; the sign of the step,
        // reversed for down and left, gives the sense.
        static const int code[4] = {2, 3, 1, 0};
        StepInOrbitFrame(kind == 1 || kind == 2 ? -step : step, code[kind], lon, lat);
    } else {
        switch (kind) {
        case 0:
            lat += step;
            // Passing a pole only stops the motion here; SetPositionValue brings the latitude back
            // within its range.
            if (lat > kHalfPiRounded)
                m_positionActivity = 0;
            break;
        case 1:
            lat -= step;
            if (lat < -kHalfPiRounded)
                m_positionActivity = 0;
            break;
        case 2:
            lon -= step;
            if (lon < -kTwoPi)
                lon += kTwoPi;
            break;
        default:
            lon += step;
            if (lon > kTwoPi)
                lon -= kTwoPi;
            break;
        }
    }
    SetPositionValue(lon, lat, m_positionValue[2], 1);
    // After a move left or right on the surface of the Earth the time zone is set again for the
    // new place, which must be stored by then.
    if ((kind == 2 || kind == 3) && m_positionType == PositionType::Surface && m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2)
        SetTimeZone(1);
}

void DocumentState::MovePositionUp() { MovePosition(0); }
void DocumentState::MovePositionDown() { MovePosition(1); }
void DocumentState::MovePositionLeft() { MovePosition(2); }
void DocumentState::MovePositionRight() { MovePosition(3); }

void DocumentState::SetPositionStep(double step)
{
    SetRecorded("SET POSITION STEP\t%.12f;", m_positionStep, step);
}

void DocumentState::SetDistanceStep(double step)
{
    // Seventeen significant digits: the difference reads back exactly (twelve decimals of
    // an au rounded it to 0.15 m, so a 1 m step came back as 1.05 m).
    Record("SET DISTANCE STEP\t%s;", RecordedReal(step - m_distanceStep).c_str());
    m_distanceStep = step;
}

void DocumentState::SetPositionCoordSys(int32_t c)
{
    SetRecorded("SET POSITION COORDSYS\t%d;", m_positionCoordSys, c);
}

// Puts the observer at the home of the preferences. Owner and type come before the position, whose
// height limit depends on both, and the time zone comes last.
void DocumentState::ReturnHome()
{
    const PreferencesRecord& p = g_Preferences;
    // A home the settings file holds that is no place: the built-in home stands for it, and
    // the first return home of the run says so (the start's, when Default.NX3 opens).
    static std::string s_said;
    // The text last shown is remembered, so the same refused home is reported once and a different
    // one again.
    if (!p.m_refusedHome.empty() && p.m_refusedHome != s_said) {
        s_said = p.m_refusedHome;
        ShowWarning(RefusedHomeMessage(p).c_str());
    }
    SetPositionOwner(OBJ_BODY, 2, 1);
    SetPositionType(0);
    double lon = degree_to_rad(0, p.m_homeLonDegrees, p.m_homeLonMinutes, 0, 0);
    double lat = degree_to_rad(0, p.m_homeLatDegrees, p.m_homeLatMinutes, 0, 0);
    // The stored degrees and minutes carry no sign: west and south are made negative here, and
    // SetPositionValue brings a western longitude back into 0 to a full turn.
    if (p.m_homeEast != 1)
        lon = -lon;
    if (p.m_homeSouth)
        lat = -lat;
    // The altitude is in metres and the factor is one metre in au, so 100 becomes about 6.68e-10
    // au.
    SetPositionValue(lon, lat, p.m_homeAltitude * 6.684587124055793e-12, 1);
    // SetTimeZone reads the longitude and latitude from the stored position, so it has to follow
    // SetPositionValue.
    if (p.m_followSystemZone) {
        SetTimeZone(0);
    } else {
        TimeZoneRecord z{p.m_zoneHours, p.m_daylightSaving, p.m_dstFirst, p.m_dstSecond};
        SetTimeZone(2, &z);
    }
}

// ---------------------------------------------------------------------- time --

int DocumentState::CheckJulianDate(int32_t& jd, double& fraction, int warn)
{
    bool limited = false;
    int32_t d = jd;
    // ET_UT gives seconds, and the factor is one day over 86400: a difference of 69 s takes about
    // 0.0008 day off the ephemeris time.
    double f = std::isfinite(fraction) ? fraction - ET_UT(jd, fraction) * 1.1574074074074073e-05 : -1;
    adjust_JD(&d, &f);
    // The date is kept in ephemeris time; the range is one of universal time.
    const double givenEt = double(jd) + fraction;
    const double givenUt = double(d) + f;
    if (d < 0 || f < 0) {
        d = 0;
        limited = true;
    } else if (double(d) + f > kLastUtDay) {
        d = int32_t(kLastUtDay);
        limited = true;
    }
    if (!limited)
        return 0;
    // The limit is a day of universal time, so it is turned back into ephemeris time before it is
    // handed to the caller.
    f = ET_UT(d, 0) * 1.1574074074074073e-05;
    adjust_JD(&d, &f);
    jd = d;
    fraction = f;
    // The running clock stops at a limit whether or not a warning is shown.
    m_timeActivity = 0;
    if (warn) {
        CString text, range;
        text.LoadString(IDS_JULIAN_DATE_OUT_OF_LIMIT);
        range.LoadString(IDS_JULIAN_DATE_RANGE);
        text += "'0.0 : 5373484.0' (universal time)";
        text += range;
        // A date inside those numbers in its own time scale is out only in universal time:
        // say so, rather than call it out of a range that holds it.
        if (std::isfinite(fraction) && givenEt >= 0.0 && givenEt <= kLastUtDay) {
            char scales[160];
            std::snprintf(scales, sizeof scales, "\n\nJD %.5f in ephemeris time is JD %.5f in universal time.",
                          givenEt, givenUt);
            text += scales;
        }
        ShowWarning(text);
    }
    return 1;
}

// The document and its view each hold the time; writing both in one place keeps them alike.
void DocumentState::StoreTime(int32_t jd, double fraction)
{
    m_jd = m_view.m_jd = jd;
    m_dayFraction = m_view.m_dayFraction = fraction;
}

void DocumentState::SetTimeValue(int32_t jd, double fraction, int warn)
{
    CheckJulianDate(jd, fraction, warn);
    adjust_JD(&jd, &fraction);
    // Day and fraction are recorded apart, because a single double near 2.45 million days resolves
    // only about 40 microseconds. Going from 2451545 and 0.9 to 2451546 and 0.1 is written as 1
    // and -0.8.
    Record("SET TIME VALUE\t%ld %.14f;", long(jd) - long(m_jd), fraction - m_dayFraction);
    StoreTime(jd, fraction);
    g_TrailCommand = 1;
    // A change of time lets the centred object go, unless the direction is locked or the view has
    // a frame object. A replay leaves this to the statement recorded for it.
    if (m_directionType != DirectionType::Locked && m_view.m_frameObjectRef[0] == 0 && !IsHistoryReplay())
        SetCenterOn(OBJ_NONE, -1);
    m_timeChanged = 1;
}

void DocumentState::SetTimeToNow()
{
    using namespace std::chrono;
    const double secs = duration<double>(system_clock::now().time_since_epoch()).count();
    // The system clock counts from the start of 1970, which is Julian date 2440587.5; zero seconds
    // gives day 2440587 and fraction 0.5.
    double jdUt = secs / kSecondsPerDay + 2440587.5;
    int32_t day = int32_t(std::floor(jdUt));
    double fraction = jdUt - day;
    // The document keeps ephemeris time, so the difference from universal time is added, and
    // adjust_JD carries over a fraction that passes a whole day.
    fraction += ET_UT(day, fraction) * 1.1574074074074073e-05;
    adjust_JD(&day, &fraction);
    SetTimeValue(day, fraction, 1);
}

void DocumentState::MoveTimeForward()
{
    const int16_t activity = m_timeActivity;
    // This must come before the time is read below, as it can move the time, change the step or
    // stop the clock.
    AdaptTimeStep();
    if (activity != 0 && m_timeActivity == 0)
        return;  // a followed body reached the end of its interval: the clock stops there
    int32_t d = m_jd;
    double f = m_dayFraction + m_timeStep;
    adjust_JD(&d, &f);
    SetTimeValue(d, f, 1);
}

void DocumentState::MoveTimeBackward()
{
    const int16_t activity = m_timeActivity;
    AdaptTimeStep();
    if (activity != 0 && m_timeActivity == 0)
        return;
    // The time is read only now, after AdaptTimeStep may have moved it; the step is then
    // subtracted.
    int32_t d = m_jd;
    double f = m_dayFraction - m_timeStep;
    adjust_JD(&d, &f);
    SetTimeValue(d, f, 1);
}

void DocumentState::StepTimeForwardOnce()
{
    // The activity is set for the length of the step, since AdaptTimeStep passes it on as the
    // direction of time and the test for an interval's end needs it nonzero. Afterwards the clock
    // stands still, even if it ran before.
    m_timeActivity = 1;
    MoveTimeForward();
    m_timeActivity = 0;
}

void DocumentState::StepTimeBackwardOnce()
{
    m_timeActivity = -1;
    MoveTimeBackward();
    m_timeActivity = 0;
}

// The step is adaptive when a selected comet, asteroid or spacecraft is shown with its precise
// orbit and its integrator step both switched on; one such body is enough.
int DocumentState::IsTimeStepAdaptive() const
{
    const DisplaySettings& s = m_display;
    if (s.m_showSelectedAsteroid && s.m_asteroidIntegratorStep && s.m_asteroidPreciseOrbit && s.m_asteroidsOn)
        return 1;
    if (s.m_cometsOn && s.m_cometPreciseOrbit && s.m_showSelectedComet && s.m_cometIntegratorStep)
        return 1;
    if (s.m_spacecraftOn && s.m_spacecraftIntegratorStep && s.m_spacecraftPreciseOrbit && s.m_selectedSpacecraftIndex != -1)
        return 1;
    return 0;
}

void DocumentState::AdaptTimeStep()
{
    const DisplaySettings& s = m_display;
    if (g_SceneHooks.limitTimeStep) {
        // The hook works on copies of the time, so that a change can be noticed below and go
        // through SetTimeValue. The step and the activity are handed over directly, and each body
        // starts from what the one before it left.
        int32_t jd = m_jd;
        double fraction = m_dayFraction;
        if (s.m_spacecraftOn && s.m_selectedSpacecraft.m_index != -1 && s.m_selectedSpacecraftIndex != -1)
            g_SceneHooks.limitTimeStep(OBJ_SPACECRAFT, s, jd, fraction, m_timeStep, m_timeActivity);
        if (s.m_cometsOn && s.m_showSelectedComet)
            g_SceneHooks.limitTimeStep(OBJ_COMET, s, jd, fraction, m_timeStep, m_timeActivity);
        if (s.m_asteroidsOn && s.m_showSelectedAsteroid)
            g_SceneHooks.limitTimeStep(OBJ_ASTEROID, s, jd, fraction, m_timeStep, m_timeActivity);
        // A time moved onto an interval's end is recorded like any other.
        if (jd != m_jd || fraction != m_dayFraction)
            SetTimeValue(jd, fraction, 0);
    }
    // The factor is applied on every move, so it builds up: a step of 1 with a factor of 0.5
    // becomes 0.5, then 0.25.
    if (IsTimeStepAdaptive())
        m_timeStep *= m_timeFactor;
}

void DocumentState::SetTimeStep(double step)
{
    SetRecorded("SET TIME STEP\t%.12f;", m_timeStep, step);
}

void DocumentState::SetTimeUnit(int16_t unit)
{
    Record("SET TIME UNIT\t%d;", int(int16_t(unit - m_timeUnit)));
    m_timeUnit = unit;
}

// ------------------------------------------------------------- zoom and roll --

bool DocumentState::LimitZoom(double& zoom)
{
    // The negated test also catches NaN, which becomes the lowest zoom.
    if (!(zoom >= 0.26)) {
        zoom = 0.26;
        return true;
    }
    if (zoom > 9999) {
        zoom = 9999;
        return true;
    }
    return false;
}

void DocumentState::SetZoomValue(double zoom)
{
    // The zoom is limited before it is recorded, so the statement holds the change really made.
    // Running into a limit also ends a running zoom.
    if (LimitZoom(zoom)) {
        if (g_DocumentServices.warningBeep)
            g_DocumentServices.warningBeep();
        m_zoomActivity = 0;
    }
    Record("SET ZOOM VALUE\t%s;", RecordedReal(zoom - m_zoom).c_str());
    m_zoom = zoom;
    // Zoom and field of view are inverse: zoom 2 shows half the default field.
    m_view.m_fieldOfView = kDefaultFieldOfView / zoom;
}

// The step is a factor, not an amount: with 1.25, zoom 2 goes to 2.5 and the opposite move brings
// it back.
void DocumentState::MoveZoomUp() { SetZoomValue(m_zoom * m_zoomStep); }
void DocumentState::MoveZoomDown() { SetZoomValue(m_zoom / m_zoomStep); }

void DocumentState::SetZoomStep(double step)
{
    SetRecorded("SET ZOOM STEP\t%.12f;", m_zoomStep, step);
}

// Gives the rotation from equatorial axes to those of the chosen plane. The orbit plane is written
// straight to out; the celestial equator needs no rotation and keeps the identity.
void DocumentState::RollPlaneFrame(int32_t plane, double out[3][3])
{
    Matrix3 f = Matrix3Identity();
    switch (plane) {
    case BasePlane::Horizon: f = Matrix3Mul(ToM(m_view.m_horizonMatrix), ToM(m_view.m_bodyFrameMatrix)); break;
    case BasePlane::ObjectEquator: f = ToM(m_view.m_bodyFrameMatrix); break;
    case BasePlane::Ecliptic: f = ToM(m_view.m_eclipticMatrix); break;
    case BasePlane::OrbitPlane: ComputeOrbitPlaneFrame(m_ownerOrbitPos, m_ownerOrbitVel, out); return;
    case BasePlane::Galactic: f = ToM(m_view.m_galacticMatrix); break;
    default: break;  // the celestial equator
    }
    FromM(f, out);
}

// Chooses the plane the roll is counted from and sets the roll angle at which the view is level
// with it. A plane outside the list is held to the first or last one.
void DocumentState::SetRollRefPlane(int32_t plane)
{
    plane = plane < BasePlane::Horizon ? BasePlane::Horizon : plane > BasePlane::Galactic ? BasePlane::Galactic : plane;
    if (!m_suppressRollRecord)
        Record("SET ROLLANGLE REFPLANE\t%d;", Diff(plane, m_rollRefPlane));
    m_rollRefPlane = plane;
    Matrix3 level;
    if (plane == BasePlane::CelestialEquator) {
        level = Matrix3FromAngles(m_directionLon, m_directionLat, 0);
    } else {
        double fa[3][3];
        RollPlaneFrame(plane, fa);
        const Matrix3 f = ToM(fa);
        // The line of sight is the third row of the direction matrix. Its angles in the plane's
        // frame with a roll of 0 describe a level view, which the product below carries back to
        // equatorial axes.
        const Vector3 axis = Matrix3MulVector(f, Matrix3Row(ToM(m_view.m_directionMatrix), 2));
        double lon, lat;
        AnglesFromVector(axis.x, axis.y, axis.z, lon, lat);
        level = Matrix3Mul(Matrix3FromAngles(lon, lat, 0), f);
    }
    UpdateHorizonDirection();
    double y, p, r;
    Matrix3ToAngles(level, y, p, r);
    m_rollAngle = r;
}

int32_t DocumentState::UpdateRollAngle()
{
    double fa[3][3];
    RollPlaneFrame(m_rollRefPlane < BasePlane::Horizon ? BasePlane::Horizon : m_rollRefPlane > BasePlane::Galactic ? BasePlane::Galactic : m_rollRefPlane, fa);
    // Multiplying by the transposed frame expresses the view relative to the plane, so the roll
    // read from it is the one against that plane.
    const Matrix3 e = Matrix3Mul(ToM(m_view.m_directionMatrix), Matrix3Transpose(ToM(fa)));
    double y, p, r;
    Matrix3ToAngles(e, y, p, r);
    // The angle is kept in whole degrees: 0.5 radian is 28.65 and becomes 29.
    m_rollAngleDeg = ToInt32(round_double(r * kRadToDegRounded));
    return m_rollAngleDeg;
}

void DocumentState::SetRollAngle(int32_t degrees)
{
    // The difference is taken from the stored whole degrees, which UpdateRollAngle brings up to
    // date from the matrix.
    Record("SET ROLLANGLE VALUE\t%d;", Diff(degrees, m_rollAngleDeg));
    m_rollAngleDeg = degrees;
    double fa[3][3];
    RollPlaneFrame(m_rollRefPlane < BasePlane::Horizon ? BasePlane::Horizon : m_rollRefPlane > BasePlane::Galactic ? BasePlane::Galactic : m_rollRefPlane, fa);
    const Matrix3 f = ToM(fa);
    const Matrix3 e = Matrix3Mul(ToM(m_view.m_directionMatrix), Matrix3Transpose(f));
    double y, p, r;
    Matrix3ToAngles(e, y, p, r);
    // The two pointing angles relative to the plane stay, only the roll is replaced, and the frame
    // turns the result back to equatorial axes. The view therefore rolls about its own line of
    // sight.
    const Matrix3 d = Matrix3Mul(Matrix3FromAngles(y, p, degrees * (kPi / 180)), f);
    FromM(d, m_view.m_directionMatrix);
    Matrix3ToAngles(d, y, p, r);
    if (r >= kTwoPi)
        r -= kTwoPi;
    else if (r <= -kTwoPi)
        r += kTwoPi;
    m_rollAngle = r;
}

// The step is in radians and the stored angle in whole degrees with the fraction cut off: from 10
// with a step of 0.1 (5.73 degrees), left gives 4 and right gives 15.
void DocumentState::MoveRollLeft() { SetRollAngle(ToInt32(m_rollAngleDeg - m_rollStep * kRadToDegRounded)); }
void DocumentState::MoveRollRight() { SetRollAngle(ToInt32(m_rollAngleDeg + m_rollStep * kRadToDegRounded)); }

void DocumentState::SetRollLock(int32_t lock)
{
    SetRecorded("SET ROLLANGLE LOCK\t%d;", m_rollLock, lock);
}

void DocumentState::SetRollStep(double step)
{
    SetRecorded("SET ROLLANGLE STEP\t%.12f;", m_rollStep, step);
}

std::string DocumentState::GetRollRefPlaneName() const
{
    static const char* const kNames[] = {"Horizon", "Celest. Equ", "Object Equ", "Ecliptic", "Orbit", "Galactic"};
    const int plane = m_rollRefPlane;
    // The string ids run from 807 in the order of kNames, and a plane outside the first five takes
    // 812, the last. Ids and names must keep the same order, since id - 807 picks the built-in
    // name.
    const UINT id = plane >= BasePlane::Horizon && plane <= BasePlane::OrbitPlane ? UINT(807 + plane) : 812;
    CString name;
    if (!name.LoadString(id))
        name = kNames[id - 807];
    if (plane != BasePlane::ObjectEquator && plane != BasePlane::OrbitPlane)
        return std::string(name);
    CString prefix;
    if (!prefix.LoadString(plane == BasePlane::ObjectEquator ? IDS_EQUATOR_PREFIX : IDS_ORBIT_PREFIX))
        prefix = plane == BasePlane::ObjectEquator ? "Eq. " : "Orbit";
    char owner[64] = "";
    GetObjectName(m_positionOwner[0], m_positionOwner[1], owner, sizeof owner);
    std::string out(prefix);
    // The built-in equator prefix ends in a space of its own, while the orbit prefix gets one
    // here.
    if (plane == BasePlane::OrbitPlane)
        out += ' ';
    out += owner;
    return out;
}

// ---------------------------------------------------------------- activities --

void DocumentState::SuspendActivities(ActivityState& saved)
{
    // The braces fill the structure by position, so this order must match the order in which
    // ActivityState declares its fields.
    saved = {m_zoomActivity, m_timeActivity, m_distanceActivity, m_positionActivity, m_directionActivity,
             m_rollActivity};
    m_zoomActivity = m_timeActivity = m_distanceActivity = m_positionActivity = m_directionActivity =
        m_rollActivity = 0;
}

// Puts back what SuspendActivities saved; an activity started or stopped in between is
// overwritten.
void DocumentState::RestoreActivities(const ActivityState& saved)
{
    m_zoomActivity = saved.m_zoom;
    m_timeActivity = saved.m_time;
    m_distanceActivity = saved.m_distance;
    m_positionActivity = saved.m_position;
    m_directionActivity = saved.m_direction;
    m_rollActivity = saved.m_roll;
}

void DocumentState::SetTimeZone(int mode, const TimeZoneRecord* zone)
{
    ZonePlace place;
    place.observerLongitude = m_positionValue[0];
    place.observerLatitude = m_positionValue[1];
    place.observerOnEarth = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2;
    place.homeLongitude = g_Preferences.m_homeLongitude;
    place.homeLatitude = g_Preferences.m_homeLatitude;
    const PreferencesRecord& p = g_Preferences;
    // The place holds only a pointer to this record, which lives until the call below is over.
    // While the system's zone is followed no home zone is passed on.
    const TimeZoneRecord home{p.m_zoneHours, p.m_daylightSaving, p.m_dstFirst, p.m_dstSecond};
    if (!p.m_followSystemZone)
        place.homeZone = &home;
    // Without a given zone the current one is the input. It is copied, because m_timeZone also
    // receives the result.
    TimeZoneRecord given = zone ? *zone : m_timeZone;
    ::SetTimeZone(mode, given.m_zoneHours, given.m_daylightSaving, given.m_first, given.m_second, place,
                  m_timeZone);
    // The years handed to GetUtcOffsetAt along with m_dstSpan belonged to the old zone, so they
    // are cleared.
    m_dstYear[0] = m_dstYear[1] = 0;
}

float DocumentState::GetUtcOffset() { return GetUtcOffsetAt(m_jd, m_dayFraction); }

float DocumentState::GetUtcOffsetAt(int32_t jd, double fraction)
{
    ZonePlace place;
    place.observerLongitude = m_positionValue[0];
    place.observerLatitude = m_positionValue[1];
    place.observerOnEarth = m_positionOwner[0] == OBJ_BODY && m_positionOwner[1] == 2;
    place.homeLongitude = g_Preferences.m_homeLongitude;
    place.homeLatitude = g_Preferences.m_homeLatitude;
    return ::GetUtcOffsetAt(m_timeZone, m_dstYear, m_dstSpan, place, jd, fraction);
}


double DocumentState::GetZoomValue()
{
    // The field of view in m_view is the master here: a change made to it directly reaches m_zoom
    // through this call, without being recorded.
    m_zoom = kDefaultFieldOfView / m_view.m_fieldOfView;
    return m_zoom;
}

int DocumentState::GetCenterOn(int32_t& type, int32_t& index, int useFrameObject) const
{
    type = m_centerOn[0];
    index = m_centerOn[1];
    // The frame object stands in when there is no centred object or its index is -1, but only if
    // the caller asks for it.
    if (useFrameObject && (type == OBJ_NONE || index == -1)) {
        type = m_view.m_frameObjectRef[0];
        index = m_view.m_frameObjectRef[1];
    }
    return type;
}

void DocumentState::GetCenterOrFrameObject(int32_t& type, int32_t& index) const
{
    // Only the type is tested, so a centred type with index -1 is returned as it is, where
    // GetCenterOn could turn to the frame object.
    if (m_centerOn[0] != OBJ_NONE) {
        type = m_centerOn[0];
        index = m_centerOn[1];
    } else {
        type = m_view.m_frameObjectRef[0];
        index = m_view.m_frameObjectRef[1];
    }
}

// The document's operations as the view calls them. The full setters, steppers and
// projection come with the command language; until they are in, these keep the
// view's contract with simple versions of their own.
#include "app/viewdoc.h"
#include "app/nx3doc.h"
#include "framework/calendar.h"
#include "platform/afx.h"
#include <cmath>
#include <cstring>

namespace {
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

// Brings lon into one turn and stops lat at the poles: a lon of -0.1 becomes about 6.183, and a
// lat of 1.6 becomes kHalfPi. The matrix is built from the direction stored in the document, so
// SetDirectionRaDec has to come first; the view matrix is then a plain copy.
void Aim(CNX3Doc& doc, double lon, double lat)
{
    lon = std::fmod(lon, kTwoPi);
    if (lon < 0)
        lon += kTwoPi;
    lat = std::fmax(-kHalfPi, std::fmin(kHalfPi, lat));
    doc.SetDirectionRaDec(lon, lat);
    Matrix3FromAnglesLocal(doc.m_directionLon, doc.m_directionLat, 0, doc.m_view.m_directionMatrix);
    std::memcpy(doc.m_view.m_viewMatrix, doc.m_view.m_directionMatrix, sizeof doc.m_view.m_viewMatrix);
}
}  // namespace

void ViewDocStep(CNX3Doc& doc, ViewStep step)
{
    const double d = doc.GetDirectionStep();
    switch (step) {
    case ViewStep::TimeForward:
    case ViewStep::TimeBackward: {
        const double s = step == ViewStep::TimeForward ? doc.GetTimeStep() : -doc.GetTimeStep();
        // The sum may leave the range 0 to 1, for example 0.9 + 0.25 = 1.15, and is handed to
        // SetTimeValue as it is.
        doc.SetTimeValue(doc.m_jd, doc.m_dayFraction + s, 1);
        break;
    }
    // Right lowers the longitude because the sky is seen from inside, where right ascension grows
    // to the left with north up.
    case ViewStep::DirectionRight: Aim(doc, doc.m_directionLon - d, doc.m_directionLat); break;
    case ViewStep::DirectionLeft: Aim(doc, doc.m_directionLon + d, doc.m_directionLat); break;
    case ViewStep::DirectionUp: Aim(doc, doc.m_directionLon, doc.m_directionLat + d); break;
    case ViewStep::DirectionDown: Aim(doc, doc.m_directionLon, doc.m_directionLat - d); break;
    case ViewStep::PositionRight: doc.m_positionValue[0] += doc.GetPositionStep(); break;
    case ViewStep::PositionLeft: doc.m_positionValue[0] -= doc.GetPositionStep(); break;
    case ViewStep::PositionUp: doc.m_positionValue[1] = std::fmin(kHalfPi, doc.m_positionValue[1] + doc.GetPositionStep()); break;
    case ViewStep::PositionDown: doc.m_positionValue[1] = std::fmax(-kHalfPi, doc.m_positionValue[1] - doc.GetPositionStep()); break;
    case ViewStep::DistanceUp: doc.m_positionValue[2] += doc.GetDistanceStep(); break;
    case ViewStep::DistanceDown: doc.m_positionValue[2] = std::fmax(0.0, doc.m_positionValue[2] - doc.GetDistanceStep()); break;
    case ViewStep::RollLeft: doc.m_rollAngle -= doc.GetRollStep(); break;
    case ViewStep::RollRight: doc.m_rollAngle += doc.GetRollStep(); break;
    // Zoom steps by a ratio: with a step of 1.25, a value of 2 goes up to 2.5 and back down to 2.
    case ViewStep::ZoomDown: doc.SetZoomValue(doc.GetZoomValue() / doc.GetZoomStep()); break;
    case ViewStep::ZoomUp: doc.SetZoomValue(doc.GetZoomValue() * doc.GetZoomStep()); break;
    }
}

int16_t ViewDocSetupProjection(CNX3Doc& doc, SkyViewState& s, int clientCx, int clientCy)
{
    const int screenCx = GetSystemMetrics(SM_CXSCREEN), screenCy = GetSystemMetrics(SM_CYSCREEN);
    const double d = 0.5 * std::sqrt(double(screenCx) * screenCx + double(screenCy) * screenCy);
    const double fov = s.m_fieldOfView;
    s.m_fixedUnit = 32767;
    s.m_viewCenter[0] = s.m_viewCenter[1] = 0;
    // The field of view spans the screen's diagonal, not the window's, so resizing the window
    // shows more or less sky at the same scale. At 60 degrees on a 1920 x 1080 screen d is about
    // 1101.5 and the scale about 1908; a 960 x 540 window then covers about 32.2 degrees. The
    // field is in radians and must lie above 0 and below pi.
    s.m_projectionScale = d / std::tan(fov / 2);
    s.m_visibilityLimit = (std::cos(fov) + 1) * 32767;
    s.m_screenSize[0] = clientCx;
    s.m_screenSize[1] = clientCy;
    s.m_cosFieldOfView = std::cos(fov);
    s.m_halfScreenDiagonal = d;
    s.m_halfDiagonal = 0.5 * std::sqrt(double(clientCx) * clientCx + double(clientCy) * clientCy);
    s.m_windowFieldOfView = d > 0 ? 2 * std::atan(std::tan(fov / 2) * s.m_halfDiagonal / d) : fov;
    // A surface body is looked up for position type 0 alone; other types give -1, with the
    // projection already filled in.
    if (doc.m_positionType != 0)
        return -1;
    return int16_t(GetSurfaceBody(doc.m_positionOwner[0], doc.m_positionOwner[1], doc.m_positionValue[2] * 149597870.7));
}

void ViewDocSetCenterOn(CNX3Doc& doc, int32_t type, int32_t index)
{
    doc.m_centerOn[0] = type;
    doc.m_centerOn[1] = index;
    doc.m_centerOnChanged = 1;
}

void ViewDocSetDirectionValue(CNX3Doc& doc, double lon, double lat)
{
    Aim(doc, lon, lat);
    doc.m_directionChanged = 1;
}

// The document's operations as the view calls them.
#include "document/viewdoc.h"
#include "document/nx3doc.h"
#include "document/skyviewlink.h"
#include "document/recompute.h"
#include "sky/sky.h"

// Each step makes exactly one call on the document, which decides how far to move. A value outside
// the enumeration does nothing.
void ViewDocStep(CNX3Doc& doc, ViewStep step)
{
    switch (step) {
    case ViewStep::TimeForward: doc.MoveTimeForward(); break;
    case ViewStep::TimeBackward: doc.MoveTimeBackward(); break;
    case ViewStep::DirectionRight: doc.MoveDirectionRight(); break;
    case ViewStep::DirectionLeft: doc.MoveDirectionLeft(); break;
    case ViewStep::DirectionUp: doc.MoveDirectionUp(); break;
    case ViewStep::DirectionDown: doc.MoveDirectionDown(); break;
    case ViewStep::PositionRight: doc.MovePositionRight(); break;
    case ViewStep::PositionLeft: doc.MovePositionLeft(); break;
    case ViewStep::PositionUp: doc.MovePositionUp(); break;
    case ViewStep::PositionDown: doc.MovePositionDown(); break;
    case ViewStep::DistanceUp: doc.MoveDistanceUp(); break;
    case ViewStep::DistanceDown: doc.MoveDistanceDown(); break;
    case ViewStep::RollLeft: doc.MoveRollLeft(); break;
    case ViewStep::RollRight: doc.MoveRollRight(); break;
    case ViewStep::ZoomDown: doc.MoveZoomDown(); break;
    case ViewStep::ZoomUp: doc.MoveZoomUp(); break;
    }
}

// Returns the global surface body, read after the setup calls and narrowed to 16 bits for
// SetSurfaceBody.
int16_t ViewDocSetupProjection(CNX3Doc& doc, SkyViewState& s, int clientCx, int clientCy, int screenCx, int screenCy)
{
    doc.SetupProjection(s, clientCx, clientCy);
    // Runs second, on the same state, and only when both screen sizes are positive; with 0 by 0
    // the document's own setup stands alone.
    if (screenCx > 0 && screenCy > 0)
        SetupProjectionState(s, clientCx, clientCy, screenCx, screenCy);
    return int16_t(g_SurfaceBody);
}

// Returns what DrawFrame returns, or 0 when there is nothing to draw with. The projection and the
// recomputation come before that test, so the document's state is brought up to date even then.
int ViewDocRenderFrame(CNX3Doc& doc, RasterSurface& surface, SkyItemArray& hits, int w, int h, int screenCx,
                       int screenCy)
{
    SkyViewState& v = doc.m_view;
    T_Sky* sky = GetSkyScene();
    const int16_t body = ViewDocSetupProjection(doc, v, w, h, screenCx, screenCy);
    doc.RecomputeState();
    if (!sky || !surface.IsValid())
        return 0;
    // Attached on the first frame that can be drawn; a pointer already set is kept, though the
    // drawing below uses the current scene.
    if (!doc.m_pSky)
        doc.m_pSky = sky;
    sky->SetSurfaceBody(body);
    sky->BindSettings(&doc.GetDisplaySettings());
    // The scene gets the address of the caller's array, so the array must stay alive while the
    // scene may use it.
    sky->SetHitList(&hits);
    // Another view binds its own settings and hit list again when it draws next.
    return sky->DrawFrame(&surface, &v, &doc.GetDisplaySettings());
}

// Type and index go to the document unchanged, and the caller gets no result back.
void ViewDocSetCenterOn(CNX3Doc& doc, int32_t type, int32_t index)
{
    doc.SetCenterOn(type, index);
}

void ViewDocSetDirectionValue(CNX3Doc& doc, double lon, double lat)
{
    doc.SetDirectionValue(lon, lat);
}

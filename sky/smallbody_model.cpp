#include "sky/smallbody_model.h"

#include "framework/constants.h"
#include "framework/skyviewstate.h"
#include "framework/vecmath.h"
#include "globe/globe.h"
#include "sky/sky.h"

namespace {
unsigned g_modelsDrawn = 0;
}  // namespace

unsigned SmallBodyModelsDrawn() { return g_modelsDrawn; }

bool DrawSmallBodyModelItem(CDC* dc, const SkyItem& item, const RasterInfo& raster)
{
    const SkyViewState* view = g_pSkyViewState;
    if (!g_GlobeRenderer || !view)
        return false;
    // A small body has no rotation model: its frame is the equator of the view time,
    // turned so that it faces the observer, rolled with the view.
    const Matrix3 A = Matrix3FromArray(&view->m_reductionMatrix[0][0]);
    double yaw, pitch, roll;
    Matrix3ToAngles(Matrix3FromArray(&view->m_directionMatrix[0][0]), yaw, pitch, roll);
    const Matrix3 B = Matrix3FromAngles(double(item.m_lon) + kPi, -(double(item.m_lat) + kPi), roll);
    double o[9];
    Matrix3ToArray(Matrix3Transpose(Matrix3Mul(B, A)), o);
    g_GlobeRenderer->ClearSmallBodyPhases();
    const int16_t drawn =
        g_GlobeRenderer->DrawSmallBodyModel(dc, &raster, item.m_x, item.m_y, double(item.m_diameter) * 0.5,
                                            double(item.m_distance) * kAuKm, o, 2.0 * view->m_fieldOfView, 1, nullptr,
                                            double(item.m_radius));
    ++g_modelsDrawn;
    // The renderer draws no stand-in for the small-body model: when its picture could
    // not be drawn (no room for it, a file or a raster it cannot use) the body would be
    // missing from the sky, so the caller draws its plain disc. Drawn in full, with the
    // model library short of memory (16), or nothing to draw (1: the eye inside it): done.
    return drawn != 2 && drawn != 4 && drawn != 8;
}

// The stars layer on the printed chart, and the star labels it shares with the screen.
#include "sky/stars.h"
#include "framework/constants.h"
#include "framework/displaysettings.h"
#include "framework/fixedproj.h"
#include "platform/afx.h"
#include "legend/printlegend.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kUserFlag = int32_t(USER_OBJECT_FLAG);
}  // namespace

int T_Stars::PlaceStarLabel(SearchSpace& grid, const StarRecord& r, int kind, int source, int userPosition, int x,
                            int y)
{
    if ((r.number & kUserFlag) && kind != 15 && kind != 16)
        kind = 18;
    const bool tycho = source == kSourceTycho;
    int32_t value = -1;
    switch (kind) {
    case 10:
        if (!tycho && r.nameIndex >= 0) {
            value = r.nameIndex;
            grid.labelSource = m_names.data();
            grid.labelSourceCount = NameCount();
        }
        break;
    case 11:
        if (!tycho && (r.flags & kStarBayer)) {
            value = 1;
            grid.labelSource = &r;
            grid.labelSourceCount = -1;
        }
        break;
    case 12: value = r.hd > 0 ? r.hd : -1; break;
    case 13: value = !tycho && r.fk5 > 0 ? r.fk5 : -1; break;
    case 14: value = !tycho && r.bsc > 0 ? r.bsc : -1; break;
    case 15: value = r.magClass; break;
    case 16: value = r.spectral == 255 ? -1 : r.spectral; break;
    case 18:
        if (userPosition >= 0 && userPosition < m_userStarCount) {
            value = userPosition;
            grid.labelSource = m_userStars.data();
            grid.labelSourceCount = m_userStarCount;
        }
        break;
    default: break;
    }
    if (value < 0)
        return 0;
    uint32_t number = 0;
    PlaceLabel(grid, kind, value, x, y, 2, number);
    return number != 0;
}

void T_Stars::DrawForPrint(CDC* dc, const void* settingsBlock, PrintLegend* legend, SearchSpace* grid)
{
    if (!dc || !legend || !g_pSkyViewState)
        return;
    const SkyViewState& vs = *g_pSkyViewState;
    if (!m_brightLoaded && !LoadCatalogue())
        return;
    // The label limit is the layer's own setting, the label kind the one handed in.
    const StarSettings own = ReadStarSettings(m_settings ? m_settings : settingsBlock);
    const int kind = ReadStarSettings(settingsBlock ? settingsBlock : m_settings).labels;
    const bool labels = grid && kind >= 10 && kind != 16;

    int16_t allZones[kStarZoneCount];
    const int16_t* zones = m_zoneTable;
    if (!zones) {
        std::fill(allZones, allZones + kStarZoneCount, int16_t(1));
        zones = allZones;
    }
    const Matrix3 view = Matrix3FromArray(&vs.m_viewMatrix[0][0]);
    CPen* oldPen = dc->SelectObject(CPen::FromHandle(HPEN(GetStockObject(BLACK_PEN))));
    CBrush* oldBrush = dc->SelectObject(CBrush::FromHandle(HBRUSH(GetStockObject(BLACK_BRUSH))));
    // Where a record's direction is too coarse for the chart's pixels, a star within its
    // error of the view's cone is placed in full.
    const bool full = StarsPlacedInFull(vs);
    const double cosRecordCone = std::cos(std::min(vs.m_fieldOfView + kStarRecordPlaceError, kPi));
    StarWalk w;
    StarRecord r;
    Vector3 d;
    while (NextStar(zones, w, r, d)) {
        const int source = w.source;
        Vector3NormalizeSelf(d);
        const bool orbit = !m_orbitStars.empty() && OrbitStarOf(r.number);
        if ((full || orbit) && !(r.number & kUserFlag)) {
            if (!orbit && !(Vector3Dot(d, Matrix3Row(view, 2)) > cosRecordCone))
                continue;
            double a, b;
            if (!GetApparentPosition(r.number, vs.m_jd, vs.m_dayFraction, a, b, 0))
                continue;
            d = VectorFromAngles(a, b);
        }
        ProjPointD unused{0, 0};
        if (!ProjectDirection(d, view, vs, unused))
            continue;
        // d is now in view coordinates: the pixel as the screen projects it.
        const ProjPoint p = ProjectVector(d.x, d.y, d.z, vs.m_projectionScale, vs.m_screenSize[0] / 2,
                                          vs.m_screenSize[1] / 2, vs.m_fixedUnit);
        if (!(vs.m_viewCenter[0] < p.x && p.x < vs.m_screenSize[0] && vs.m_viewCenter[1] < p.y &&
              p.y < vs.m_screenSize[1]))
            continue;
        const double m = (int(r.magClass) - 20) * 0.1;
        if (r.kind == 0)
            legend->DrawStarDisc(dc, p.x, p.y, m, 0.0, 0);
        else if (r.kind == 1)
            legend->DrawStarDisc(dc, p.x, p.y, m, 0.0, 1);
        else
            legend->DrawStarDisc(dc, p.x, p.y, m + 1.0, m, 2);
        if (labels && own.labelLimit >= r.magClass)
            PlaceStarLabel(*grid, r, kind, source, source == kSourceUser ? w.record - 1 : -1, p.x, p.y);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

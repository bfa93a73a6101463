// The deep-sky layer on the printed chart.
#include "sky/nonstellars.h"
#include "framework/rastersurface.h"
#include "platform/afx.h"
#include "legend/printlegend.h"
#include "sky/colourramps.h"
#include "sky/skyframe.h"

void T_NonStellars::DrawForPrint(CDC* dc, const DeepSkyBlock* block, PrintLegend* legend, SearchSpace* grid)
{
    if (block)
        m_block = block;
    if (!dc || !legend || !Block() || !g_pSkyViewState)
        return;
    LoadCatalogue();
    const DeepSkyBlock& s = *Block();
    const SkyViewState& vs = *g_pSkyViewState;
    BeginFrame(vs);
    // Pictures go into the legend's print surface, at the chart's positions reduced.
    RasterInfo raster{};
    RasterSurface* surface = legend->m_pPrintSurface;
    const bool locked = surface && surface->Lock(0, raster);
    const double reduction = legend->m_reductionFactor > 0 ? legend->m_reductionFactor : 1;
    SearchSpace* screenGrid = m_space;
    m_space = grid;
    CPen* oldPen = dc->SelectObject(CPen::FromHandle(HPEN(GetStockObject(BLACK_PEN))));
    CBrush* oldBrush = dc->SelectObject(CBrush::FromHandle(HBRUSH(GetStockObject(BLACK_BRUSH))));
    const int width = vs.m_screenSize[0], height = vs.m_screenSize[1];
    DeepSkyWalk walk;
    DeepSkyShown o;
    while (NextObject(m_zoneTable, s, walk, o)) {
        int x, y;
        if (!ScreenPoint(o, vs, width, height, x, y))
            continue;
        const bool inside = vs.m_viewCenter[0] < x && x < width && vs.m_viewCenter[1] < y && y < height;
        if (inside)
            PlaceObjectLabel(s, o, x, y, true);
        const double magnitude = (int(o.record.magnitude) - 20) * 0.1;
        switch (o.style) {
        case kDsSymbol:
            if (inside)
                legend->DrawSymbol(dc, x, y, 0, 50 + o.cls, 1.0);
            break;
        case kDsOutline:
            if (!(o.outlineAllowed && DrawOutline(dc, o, x, y)) && inside)
                legend->DrawStarDisc(dc, x, y, magnitude, 0.0, 0);
            break;
        case kDsPicture:
            if (o.pictureAllowed && locked &&
                DrawPicture(o, int(x / reduction), int(y / reduction), raster, g_GreyRamp, reduction))
                legend->m_surfaceUsed = 1;
            else if (inside)
                legend->DrawStarDisc(dc, x, y, magnitude, 0.0, 0);
            break;
        default: break;
        }
    }
    m_cull = false;
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    m_space = screenGrid;
    if (locked)
        surface->Unlock();
}

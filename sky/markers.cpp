#include "sky/markers.h"

#include "framework/settingsblocks.h"
#include "platform/afx.h"
#include "sky/skyframe.h"

void T_Markers::Draw(CDC* dc, const void* block, int, const RasterInfo*)
{
    const GuidesBlock* s = SettingsBlockView<GuidesBlock>(block);
    if (!s || !dc || !g_pSkyViewState)
        return;
    const bool paper = m_printing || dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
    m_painter.Draw(*g_pSkyViewState, *s, dc, m_space, paper);
    if (paper)
        m_borderLabels = m_painter.EdgeLabels();
}

void T_Markers::DrawHorizon(CDC* dc, const RasterInfo*, const void*)
{
    ++m_horizonDraws;
    if (!dc || !g_pSkyViewState || m_horizonBody < 0)
        return;
    m_painter.DrawHorizon(*g_pSkyViewState, dc, m_horizonBody);
}

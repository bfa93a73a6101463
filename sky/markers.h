// The guides layer: the horizon and the grids, poles, equators and meridians of the
// horizon, ecliptic, equatorial and galactic systems, the compass points and the
// vernal point; the horizon of the body the observer stands on (the document tells the
// layer the body whenever the observer's owner becomes a solar-system body) with its
// ground filled, drawn before or after the bodies; the heliocentric axes and plane grid
// of the ecliptic and galactic systems around the Sun.
#pragma once
#include "sky/guides_draw.h"
#include "sky/skylayer.h"

class T_Markers : public T_SkyLayer {
public:
    void Init(SearchSpace* space) { m_space = space; m_initialised = 1; }
    // block: the guides block of the display settings.
    void Draw(CDC* dc, const void* block, int layer, const RasterInfo* raster);
    void DrawHorizon(CDC* dc, const RasterInfo* raster, const void* block);
    void SetHorizonBody(int32_t body) { m_horizonBody = body; }
    // The values the grids left at the chart's edges while the chart being printed was
    // drawn (a printed chart writes them outside its frame): none until its guides are
    // drawn on paper, whatever an earlier chart or the screen left.
    const std::vector<GridEdgeLabel>& BorderLabels() const { return m_borderLabels; }
    // A chart's printing starts with no border labels.
    void ClearBorderLabels() { m_borderLabels.clear(); }
    // Set by a chart printing for its duration: black texts, no numbers in the chart
    // (also when the DC is a printer's).
    int16_t m_printing = 0;
    int32_t m_horizonBody = -1;  // body index; -1 until the document names one
    SearchSpace* m_space = nullptr;
    int m_initialised = 0;
    int m_horizonDraws = 0;
    GuidesPainter m_painter;
    std::vector<GridEdgeLabel> m_borderLabels;
};

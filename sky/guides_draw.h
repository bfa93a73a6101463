// The guides of the sky: coordinate grids of the horizon, equatorial, ecliptic and
// galactic systems with their edge numbering, the fundamental circles and zero
// meridians, the poles, the compass points, the vernal point, and the horizon of
// the body the observer stands on with its ground filled.
#pragma once
#include "framework/settingsblocks.h"
#include "framework/searchspace.h"
#include "framework/skygrid.h"
#include <string>

class CDC;

// Wanted grid spacing and circle step (degrees) for a field of view (radians); fine
// set at fields of 1 degree and less.
struct GuideSteps {
    int gridStep = 30, lineStep = 1;
    bool fine = false;
};
GuideSteps GuideStepsFor(double fieldOfView);

// "12h30m 0.00s" style hours (x in degrees) or " 12°30'15"" style degrees.
std::string FormatGuideCoordinate(double degrees, bool hours);

// The horizon's dip below the true horizon (degrees, negative above the surface) of
// an observer heightKm above a body of radiusKm.
double HorizonDipDegrees(double radiusKm, double heightKm);

class GuidesPainter {
public:
    GuidesPainter();
    // One frame: the systems switched on in the settings, drawn through dc (the raster
    // surface's or a printer's). labels: the label grid the texts reserve room in.
    void Draw(const SkyViewState& view, const GuidesBlock& s, CDC* dc, SearchSpace* labels, bool printing);
    // The horizon line and the ground of body `horizonBody` (BodyIndex).
    void DrawHorizon(const SkyViewState& view, CDC* dc, int horizonBody);

    // Counts of the last Draw, for the tests.
    int m_textsDrawn = 0;
    int m_gridSegments = 0;

private:
    Matrix3 SystemMatrix(const SkyViewState& view, GuideSystem system) const;
    void LineTo3D(CDC* dc, const Vector3& unit, bool& havePrevious, ProjPoint& previous) const;
    void DrawCircle(CDC* dc, bool meridian) const;
    bool DrawText(CDC* dc, const Vector3& unit, const char* text, COLORREF colour, int dx, int dy);
    bool ReserveLabelSpace(CDC* dc, int x, int y, const char* text);

    const SkyViewState* m_view = nullptr;
    SearchSpace* m_labels = nullptr;
    Matrix3 m_systemMatrix;
    GuideSteps m_steps;
    int m_textDx = 0, m_textDy = 0;
    GridState m_grid;
    GridCells m_cells;
    std::vector<GridEdgeLabel> m_edgeLabels;
};

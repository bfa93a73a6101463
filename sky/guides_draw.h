// The guides of the sky: coordinate grids of the horizon, equatorial, ecliptic and
// galactic systems with their edge numbering, the fundamental circles and zero
// meridians, the poles, the compass points, the vernal point, and the horizon of
// the body the observer stands on with its ground filled.
#pragma once
#include "framework/settingsblocks.h"
#include "framework/searchspace.h"
#include "framework/skygrid.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDC;
class CFont;

// Wanted grid spacing and circle step (degrees) for a field of view (radians); fine
// set at fields of 1 degree and less.
struct GuideSteps {
    int gridStep = 30, lineStep = 1;
    bool fine = false;
};
GuideSteps GuideStepsFor(double fieldOfView);

// "12h30m 0.00s" style hours (x in degrees) or " 12°30'15"" style degrees.
std::string FormatGuideCoordinate(double degrees, bool hours);

// A grid value as the guides write it: longitudes of the equatorial system as hours,
// every other value as degrees. The grid hands horizon longitudes over already turned
// into azimuths counted from north through east.
std::string FormatGridValue(GuideSystem system, bool longitude, double degrees);

// The step (AU) of the heliocentric axes and plane grid for a field of view (radians)
// and a distance to the Sun (AU); 0 when the field gives no positive step.
double AxisStep(double fieldOfView, double sunDistance);
// A tick value of the axes: "%.1e" for steps up to 0.1, "%.1f" below 1, else whole.
std::string FormatTickValue(double value, double step);

// The horizon's dip below the true horizon (degrees, negative above the surface) of
// an observer heightKm above a body of radiusKm.
double HorizonDipDegrees(double radiusKm, double heightKm);

class GuidesPainter {
public:
    GuidesPainter();
    ~GuidesPainter();
    // One frame: the systems switched on in the settings, drawn through dc (the raster
    // surface's or a printer's). labels: the label grid the texts reserve room in.
    void Draw(const SkyViewState& view, const GuidesBlock& s, CDC* dc, SearchSpace* labels, bool printing);
    // The horizon line and the ground of body `horizonBody` (BodyIndex).
    void DrawHorizon(const SkyViewState& view, CDC* dc, int horizonBody);

    // The values the grids queued at the rectangle's edges in the last Draw, all
    // systems together (a printed chart writes them outside its frame).
    const std::vector<GridEdgeLabel>& EdgeLabels() const { return m_edgeLabels; }

    // The horizon grid is fixed to the view: its lines and values are kept from the frame
    // that worked them out while nothing they depend on changes (the view's direction
    // against the horizon, field, size, projection, the grid settings and the place), and
    // drawn from the copy. Off: worked out anew every frame (as the other systems always are).
    void KeepHorizonGrid(bool on)
    {
        m_keepHorizonGrid = on;
        m_horizonGrid.valid = false;
    }

    // Counts of the last Draw, for the tests.
    int m_horizonGridsReplayed = 0;
    int m_textsDrawn = 0;
    int m_gridSegments = 0;
    int m_inlineTexts = 0;
    int m_axisSegments = 0;

private:
    // What a system's grid cells drew, and the state they were drawn from.
    struct KeptGrid {
        bool valid = false;
        GridState from;
        bool numbered = false;
        int32_t owner[2] = {0, 0};  // the place (body and position) the view stood at
        double place[3] = {0, 0, 0};
        std::vector<std::array<int32_t, 4>> lines;
        std::vector<GridEdgeLabel> edgeLabels;
        std::vector<GridInlineLabel> inlineLabels;
        int segments = 0;
    };
    static bool SameGrid(const GridState& a, const GridState& b);
    void DrawGridCells(const SkyViewState& view, CDC* dc, bool keep);
    const std::string& GridValueText(GuideSystem system, bool longitude, double degrees);

    Matrix3 SystemMatrix(const SkyViewState& view, GuideSystem system) const;
    void LineTo3D(CDC* dc, const Vector3& unit, bool& havePrevious, ProjPoint& previous) const;
    void DrawCircle(CDC* dc, bool meridian) const;
    bool DrawText(CDC* dc, const Vector3& unit, const char* text, COLORREF colour, int dx, int dy);
    bool DrawTextAtView(CDC* dc, const Vector3& d, const char* text, COLORREF colour, int dx, int dy);
    bool DrawGuideText(CDC* dc, int x, int y, const std::string& text, COLORREF colour);
    bool ReserveLabelSpace(CDC* dc, int x, int y, const char* text);
    void LineToView(CDC* dc, const Vector3& d, bool& havePrevious, ProjPoint& previous) const;
    void DrawAxesAndPlane(CDC* dc, GuideSystem system, bool axes, bool plane, COLORREF colour);
    COLORREF TextColour(COLORREF colour) const { return m_printing ? RGB(0, 0, 0) : colour; }

    const SkyViewState* m_view = nullptr;
    SearchSpace* m_labels = nullptr;
    Matrix3 m_systemMatrix;
    GuideSteps m_steps;
    int m_textDx = 0, m_textDy = 0;
    GridState m_grid;
    GridCells m_cells;
    std::vector<GridEdgeLabel> m_edgeLabels;
    std::vector<GridInlineLabel> m_inlineLabels;
    std::unique_ptr<CFont> m_labelFont, m_printTickFont;
    bool m_printing = false;
    bool m_keepHorizonGrid = true;
    KeptGrid m_horizonGrid;
    // Grid values as written, by system kind and value; emptied when the unit signs change.
    std::unordered_map<uint64_t, std::string> m_valueTexts[2];
    std::string m_valueSigns;
};

// The sky coordinate grid: the sphere is cut into cells (figure sets of one grid
// child); a cell in view draws the meridians and parallels that fall in it at a
// spacing that follows the field of view, splits itself into smaller cells when
// the field is small against it, and queues the values of the lines where they
// leave the drawing rectangle.
#pragma once
#include "framework/fixedproj.h"
#include "framework/skyfigure.h"
#include <cstdint>
#include <array>
#include <memory>
#include <vector>

// Coordinate systems of the guides, numbered as the guides pass them.
enum class GuideSystem : int16_t { Horizon = 5, Equatorial = 6, Ecliptic = 7, Galactic = 8 };

// A value queued where a grid line leaves the drawing rectangle.
enum class GridEdge : uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
struct GridEdgeLabel {
    int16_t x, y;
    uint8_t flag;    // 1; 0 for equatorial meridians
    GridEdge side;
    double value;    // radians
    uint8_t system;
};

// A value written beside a meridian where it enters or leaves a cell's band: the
// meridian's longitude (flag 1) or the latitude of the point (flag 0), in degrees.
struct GridInlineLabel {
    double value;
    int32_t x, y;
    int16_t flag;
};

// The grid state the guides set before drawing a system's cells.
struct GridState {
    int16_t system = int16_t(GuideSystem::Equatorial);
    Matrix3 rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // system -> view frame
    double spacing = 30;  // degrees between lines
    double step = 10;     // sampling step along meridians, degrees
    bool fine = false;    // spacing from the field of view itself
    bool drawWithDC = false;
    std::vector<GridEdgeLabel>* edgeLabels = nullptr;
    // Values beside the meridians (SetGridLabels); none while null.
    std::vector<GridInlineLabel>* inlineLabels = nullptr;
    // The sample being drawn: its latitude (degrees) and whether it is the first or
    // the last of its meridian within the band.
    double sampleLatitude = 0;
    bool endSample = false;
    bool inlineOn = true;  // cleared while the parallels are drawn
    // View geometry (SetGridView).
    double fieldOfView = 0, fieldOfViewDegrees = 0;
    HDC dc = nullptr;
    double scale = 1;
    int32_t fixedUnit = 32767;
    double frontLimit = 0;  // 0.9 x the visibility limit
    int32_t left = 0, top = 0, right = 0, bottom = 0, cx = 0, cy = 0;
    // Line counts of the last draws, for the tests.
    int segments = 0;
    // The lines drawn through the DC (from x, y, to x, y), appended while set.
    std::vector<std::array<int32_t, 4>>* drawnLines = nullptr;
};

void SetGridView(GridState& g, const SkyViewState& view, HDC dc);
// Turns the values beside the meridians on (into `buffer`, emptied) or off.
void SetGridLabels(GridState& g, std::vector<GridInlineLabel>* buffer);

// Rounds a spacing in degrees to the grid's steps (60, 30, 15, 7.5, 3.75, 1.875
// and its halvings).
double ChooseSpacing(double s);

// One cell of the grid: (lon0, lat0), (lon0, lat1), (lon1, lat1), (lon1, lat0).
class SkyGrid : public SkyFigure {
public:
    SkyGrid(GridState* state, const double* cell) : m_state(state), m_cell(cell) {}
    int Draw(FigureDrawContext& ctx) const override;

private:
    void DrawCells(FigureDrawContext& ctx) const;
    int LineSegment(const Vector3& d, int status, ProjPoint& previous, double value, bool meridian) const;
    void AddEdgeLabel(ProjPoint a, const ProjPoint* b, double value, bool meridian) const;
    void AddInlineLabel(ProjPoint p, double value, bool meridian) const;
    GridState* m_state;
    const double* m_cell;  // eight doubles
};

// The 40 cells covering the sphere: six bands of 30 degrees, cut into 90-degree
// cells in the polar bands and 45-degree cells in the others.
struct GridCells {
    std::vector<std::array<double, 8>> cells;
    SkyFigureList sets;
};
void BuildGridCells(GridCells& cells, GridState* state);

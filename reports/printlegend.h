// The legend of the printed sky chart, owned by the document: the reduced off-screen
// surface on which globes, pictures and orbits are drawn for the printer, the view
// state that goes with that surface, and the marks of the chart (star discs and
// object symbols) that the sky layers draw onto the paper.
//
// This is the part of the legend the sky layers draw through. The page layout, the
// legend boxes and captions, and the astronomical glyphs belong to the printing
// subsystem and come with it; until then DrawSymbol draws plain cross and circle marks.
#pragma once
#include "framework/rastersurface.h"
#include "framework/skyviewstate.h"
#include "platform/wintypes.h"
#include <cstdint>
#include <utility>
#include <vector>

class CDC;

class PrintLegend {
public:
    PrintLegend();
    ~PrintLegend();
    PrintLegend(const PrintLegend&) = delete;
    PrintLegend& operator=(const PrintLegend&) = delete;

    // Forgets the coordinate labels written along the chart's border.
    void ResetBorderLabels();
    // 1 portrait, 2 landscape.
    void SetOrientation(int orientation) { m_orientation = orientation; }

    // The page and the chart on it, in logical units (tenths of a millimetre) of the
    // current orientation: the page runs from the legend panel's corner to the chart
    // frame's far corner with 40 units below it for the text line; the chart is the
    // frame's content (the frame shrunk by 118 on every side).
    void GetPageRect(RECT* out) const;
    void GetChartRect(RECT* out) const;
    // The page around the chart. A stand-in for the legend boxes: the panel's outline
    // and the chart frame (10 units wide); 1.
    int DrawPage(CDC* dc, int unused, double scale);
    // A grid value where a grid line leaves the chart: (x, y) relative to the chart's
    // top-left corner, side 0 left, 1 right, 2 top, 3 bottom, the angle in radians (a
    // declination in degrees and minutes, otherwise a right ascension in hours and
    // minutes). A tick and the text outside the frame, unless the text would overlap
    // one already written on that side; 1.
    int DrawBorderCoordinate(CDC* dc, int x, int y, char isDeclination, char side, double angle, double scale);
    // The text of a border value, as DrawBorderCoordinate writes it.
    static void FormatBorderCoordinate(char* out, size_t size, bool isDeclination, double angle);

    // Range of the magnitude scale the star discs are sized on.
    void SetMagnitudeRange(double brightest, double faintest);
    // Radius (device units) of the star disc of a magnitude: the largest disc at the
    // brightest magnitude of the range, the smallest at the faintest, clamped to both.
    int StarDiscRadius(double magnitude) const;

    // A star mark at (x, y), black: code 0 a filled disc, code 1 a filled disc with a
    // horizontal bar through it, code 2 a filled disc sized by the first magnitude
    // (kept smaller than the ring when the magnitudes differ) inside a ring sized by
    // the second. The DC's pen and brush are left as they were.
    void DrawStarDisc(CDC* dc, int x, int y, double magnitude, double secondMagnitude, int code);
    // An object's symbol at (x, y) in the colour: codes 10..21 the Sun, planets and
    // moons (body index + 10), 30 asteroid, 40 comet, 50..63 deep-sky classes, 70
    // spacecraft. Bodies and deep-sky objects get a circle, the others a cross.
    void DrawSymbol(CDC* dc, int x, int y, COLORREF colour, int code, double size);

    // Creates the off-screen surface (a raster surface of the allowed formats, 5-6-5
    // when none is given) of the size; 1, or 0 leaving none.
    int CreatePrintSurface(int formats, SIZE size);
    void ReleasePrintSurface();

    int m_orientation = 1;
    int m_borderLabels = 0;
    RasterSurface* m_pPrintSurface = nullptr;
    // Positions and the projection scale are divided by this for the print surface.
    int32_t m_reductionFactor = 5;
    // The view state of the print surface, swapped in while a body is drawn into it
    // (its m_drawFlags is the flag word the drawers set).
    SkyViewState m_viewState{};
    // 1 once anything was drawn into the print surface.
    int16_t m_surfaceUsed = 0;

private:
    // Spans (from, to) already taken by border texts on each side.
    std::vector<std::pair<int, int>> m_borderSpans[4];
    double m_brightest = -1.0;
    double m_faintest = 6.0;
};

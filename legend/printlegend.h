// The legend of the printed sky chart, owned by the document: the legend panel with
// its icon block, time, location, view and guides boxes, the three star-symbol scales
// and the symbol lists with their display states; the framed chart area; the
// coordinate labels along the frame, kept from overlapping; the notice line under
// the frame. It also holds the reduced off-screen surface on which globes, pictures
// and orbits are drawn for the printer, with the view state that goes with it, and
// draws the chart's star discs and object symbols so that they match its scales.
#pragma once
#include "framework/rastersurface.h"
#include "framework/skyviewstate.h"
#include "platform/wintypes.h"
#include "legend/legenditems.h"
#include <cstdint>
#include <string>

class CDC;
struct DisplaySettings;

class PrintLegend : public PrintItem {
public:
    PrintLegend();
    ~PrintLegend() override;

    // Forgets the coordinate labels written along the chart's border and clears the
    // surface-used flag.
    void ResetBorderLabels();
    // 1 portrait, 2 landscape: lays out the panel, its items and the chart frame
    // (nothing when the orientation is the current one).
    PrintItem* SetOrientation(int orientation) override;

    // The page (from the panel's corner to the chart frame's far corner, 40 units more
    // below for the notice line) and the chart inside the frame, in tenths of a mm.
    void GetPageRect(RECT* out) const;
    void GetChartRect(RECT* out) const;
    // The panel with its items, the chart frame and the notice line; 1, or 0 when the
    // panel or the frame could not be drawn.
    int DrawPage(CDC* dc, int unused, double scale);
    // The panel: its frame, grey band, shadow strips, grey frames and items.
    int Draw(CDC* dc, double scale) override;

    // The boxes' texts.
    void SetTimeText(const char* kind, const char* date, const char* time);
    void SetLocationText(const char* title, const char* line1, const char* line2, const char* line3);
    void SetViewText(const char* title, const char* line1, const char* line2, const char* line3);
    void SetGuidesText(const char* grids, const char* fieldOfView);
    // The magnitude scale's range (the brightest at least -1.5); the double and
    // variable scales' notes follow its last limit.
    void SetMagnitudeRange(double brightest, double faintest);
    // The symbol lists' rows with the display states of the settings.
    void SetSymbolStates(const DisplaySettings* s);
    // The first item with the id (10..22), or null.
    PrintItem* FindItem(int id) const;

    // A grid value where a grid line leaves the chart: (x, y) relative to the chart's
    // top-left corner, side 0 left, 1 right, 2 top, 3 bottom, the angle in radians (a
    // declination in degrees and minutes, otherwise a right ascension in hours and
    // minutes). A tick and the text outside the frame, unless the text would overlap
    // one already written on that side; 1.
    int DrawBorderCoordinate(CDC* dc, int x, int y, char isDeclination, char side, double angle, double scale);
    // The text of a border value, as DrawBorderCoordinate writes it.
    static void FormatBorderCoordinate(char* out, size_t size, bool isDeclination, double angle);

    // The symbol size of a magnitude on the magnitude scale's classes: 76 for the
    // brightest class down to 8 for the faintest.
    int StarSymbolSize(double magnitude) const;
    // A star mark at (x, y) sized by the magnitude: code 0 single, 1 double; code 2 a
    // variable star, a disc sized by the first magnitude (kept smaller than the ring
    // when they differ) inside a ring sized by the second. 1.
    int DrawStarDisc(CDC* dc, int x, int y, double magnitude, double secondMagnitude, int code);
    // An object's symbol at (x, y) at the chart's symbol size 91: codes 10..21 the
    // Sun, planets and moons, 30 asteroid, 40 comet, 50..64 deep-sky classes, 70
    // spacecraft.
    int DrawSymbol(CDC* dc, int x, int y, COLORREF colour, int code, double scale);

    // Creates the off-screen surface (a raster surface of the allowed formats, 5-6-5
    // when none is given) of the size; 1, or 0 leaving none.
    int CreatePrintSurface(int formats, SIZE size);
    void ReleasePrintSurface();

    int m_borderLabels = 0;
    RasterSurface* m_pPrintSurface = nullptr;
    // Positions and the projection scale are divided by this for the print surface.
    int32_t m_reductionFactor = 5;
    // The view state of the print surface, swapped in while a body is drawn into it
    // (its m_drawFlags is the flag word the drawers set).
    SkyViewState m_viewState{};
    // 1 once anything was drawn into the print surface.
    int16_t m_surfaceUsed = 0;

    double BrightestMagnitude() const { return m_brightest; }
    double FaintestMagnitude() const { return m_faintest; }
    int ClassCount() const { return m_classCount; }

private:
    void SetBoxText(int id, const std::string& title, const std::string& text);

    PrintItemArray m_items;
    PrintChartFrame m_chartFrame;
    double m_brightest = -0.5;
    double m_faintest = 7.5;
    int m_classCount = 10;
    double m_classStep = 1.0;
    PrintLabelSpans m_spans[4];
};

// The orbit diagrams of the MOTION pages: the planets about the Sun (CPlanetOrbitWnd,
// also the base of the asteroid and comet diagrams) and a planet's moons about it
// (CMoonOrbitWnd). Black child windows drawn once into a memory bitmap, turned by
// Ctrl-drag (pi/200 a pixel), seen in perspective from an eye at the range's distance.
#pragma once
#include "ephemeris/kosmil32.h"
#include "framework/dibfile.h"
#include "objinfo/space3d.h"
#include "platform/afx.h"
#include <cstdint>
#include <memory>
#include <vector>

// Colours of the bodies' names in the diagrams, by BodyIndex 0-10 (Mercury .. Pluto,
// the Moon, the Sun).
extern const COLORREF g_BodyLabelColors[11];

// An 8-bit picture strip read from a .bmp file: the icons of the bodies and the small-
// body glyphs. Pixels outside the picture read as -1.
class OrbitIconStrip {
public:
    // Reads the file of a virtual path; a file that is missing or not an 8-bit bitmap
    // leaves the strip empty (no message).
    bool Load(const char* virtualPath);
    int Width() const { return m_bitmap ? m_bitmap->GetWidth() : 0; }
    int Height() const { return m_bitmap ? m_bitmap->GetHeight() : 0; }
    // Colour-table index at (column, row counted from the top), or -1 outside.
    int Index(int column, int row) const { return m_bitmap ? m_bitmap->GetPixel8(column, row) : -1; }
    COLORREF Colour(int index) const { return m_bitmap ? COLORREF(m_bitmap->GetPaletteColor(index)) : 0; }

private:
    std::unique_ptr<BmpFile> m_bitmap;  // an 8-bit bitmap, or none
};

// Draws cell `cell` (14 x 13 at column 2, top 18 cell + 4) of the icon strip centred on
// (x, y); index 255 is transparent. A strip too small for the cell draws what it has.
void DrawPlanetIcon(const OrbitIconStrip* strip, int cell, int x, int y, CDC* dc);

// Where a diagram gets its time: the active document's, unless fixed.
struct DiagramClock {
    bool fixed = false;
    int32_t jd = 2451545;
    double fraction = 0;
    void Now(int32_t& day, double& dayFraction) const;
};

// What both diagrams share: the memory bitmap the scene is drawn into (copied on
// WM_PAINT), the strip's first font, the icon strip, the two angles of the view and
// the Ctrl-drag that turns it.
class COrbitDiagramWnd : public CWnd {
public:
    ~COrbitDiagramWnd() override;
    virtual void UpdatePositions() = 0;
    virtual void Rotate(double dAz, double dEl) = 0;
    virtual void DrawScene() = 0;
    virtual void ComputeOrbits() = 0;
    // Names on or off; the same value again does nothing.
    void SetShowLabels(BOOL show, BOOL redraw);

    DiagramClock m_clock;
    CDC m_memDC;
    CBitmap m_bitmap;
    HBITMAP m_oldBitmap = nullptr;
    double m_elevation = 0, m_azimuth = 0;
    double m_extentX = 0, m_extentY = 0;
    POINT m_lastMouse = {0, 0};
    int m_rotating = 0;
    int m_showLabels = 1;
    CFont* m_pFont = nullptr;
    HFONT m_oldFont = nullptr;
    OrbitIconStrip* m_pIcons = nullptr;

protected:
    COrbitDiagramWnd();
    // Default creation, then the memory bitmap of the window's size with the font.
    bool CreateMemory(LPCREATESTRUCT cs);
    // The projection of a view point with the eye at distance eye: false at or behind it.
    bool ProjectAt(const Point3D& view, double eye, int& x, int& y) const;
    // A polyline through the projections of the points; a point at or behind the eye
    // breaks it and the next one starts a new piece.
    void DrawOrbitLine(CDC& dc, const Point3D* points, size_t count, double eye) const;
    void CopyToWindow();
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CPlanetOrbitWnd : public COrbitDiagramWnd {
public:
    // highlight: the BodyIndex 0-8 of the planet whose page shows the diagram (its orbit
    // green, the scene copied to the window), anything else for none.
    explicit CPlanetOrbitWnd(int highlight);
    ~CPlanetOrbitWnd() override;

    // The planets' places at the document's time (the orbits keep their shape).
    void UpdatePositions() override;
    // Adds to the azimuth (about z, first) and elevation (about x, second) and rebuilds
    // every view point from its model point.
    void Rotate(double dAz, double dEl) override;
    // Draws the scene into the memory bitmap (and copies it to the window when a planet
    // is the subject).
    void DrawScene() override;
    // The planets' orbits and places at the document's time.
    void ComputeOrbits() override;

    // 5, 30 or 150 AU: the grid step, the planets shown and the eye distance. The same
    // range again does nothing.
    void SetRange(int rangeAU, BOOL redraw);
    void SetShowGrid(BOOL show, BOOL redraw);

    // The projection of a view point: false when it lies at or behind the eye.
    bool Project(const Point3D& view, int& x, int& y) const;

    Point3D m_gridModel[36], m_gridView[36];
    Point3D m_orbitModel[9][50], m_orbitView[9][50];
    Point3D m_scalePoint, m_scaleView, m_origin, m_originView;
    Point3D m_axis[2], m_axisView[2];
    Point3D m_planetModel[9], m_planetView[9];
    double m_range = 0;
    int m_rangeClass = 0;
    float m_gridStep = 0.5f;
    int m_showGrid = 1;
    int m_highlight = -1;

protected:
    Matrix4x4 Perspective() const { return PerspectiveMatrix(m_range); }
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()
};

// The moons of a planet about it, in its equator frame of J2000, at 50, 250 or 1000
// planet radii. At most 16 moons (Jupiter's family is the largest).
class CMoonOrbitWnd : public COrbitDiagramWnd {
public:
    static constexpr int kMaxMoons = 16;

    CMoonOrbitWnd(int moonIndex, int planetIndex);
    ~CMoonOrbitWnd() override;

    void UpdatePositions() override;
    void Rotate(double dAz, double dEl) override;
    void DrawScene() override;
    void ComputeOrbits() override;

    // The eye distance in planet radii; recomputes (and redraws when asked) every time.
    void SetViewDistance(int planetRadii, BOOL redraw);
    bool Project(const Point3D& view, int& x, int& y) const;
    // The planet's first moon (BodyIndex) and the number of its moons the diagram holds.
    int FirstMoon() const { return m_first; }
    int MoonCount() const { return m_count; }
    // Whether moon i is drawn at the present distance.
    bool MoonShown(int i) const;

    std::vector<Point3D> m_orbitModel[kMaxMoons], m_orbitView[kMaxMoons];
    std::vector<Point3D> m_moonModel, m_moonView;
    Point3D m_origin, m_originView, m_sunPointer, m_sunPointerView;
    double m_viewDistance = 0;
    int m_moonIndex = 9;
    int m_planetIndex = 2;
    float m_maxDistance[kMaxMoons] = {};

protected:
    // The planet's frame, its heliocentric place and the Sun pointer.
    void FrameAndPlanet(int32_t jd, double fraction, double T[9], double P[3]);
    // Moon i's planetocentric state in the planet's frame, as elements at the time.
    void MoonElements(int i, int32_t jd, double fraction, const double T[9], const double P[3], double gm,
                      OrbitalElements& el);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()

private:
    int m_first = 9;
    int m_count = 0;
};

// The main window's palette, or null.
CPalette* MainFramePalette();
// Selects the main window's palette into a DC as its background palette and realises
// it (when there is one); puts the previous one back when it goes.
class MainPaletteScope {
public:
    explicit MainPaletteScope(CDC* dc);
    ~MainPaletteScope();
    MainPaletteScope(const MainPaletteScope&) = delete;
    MainPaletteScope& operator=(const MainPaletteScope&) = delete;

private:
    CDC* m_dc;
    CPalette* m_old = nullptr;
};

// The window class of the diagrams: no cursor, black background.
LPCSTR OrbitWindowClass();
// Creates a diagram window over the place of control frameId of page (hidden frame).
BOOL CreateOverControl(CWnd* wnd, CWnd* page, int frameId);

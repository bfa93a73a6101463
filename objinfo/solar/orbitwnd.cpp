/*
 * Draws orbits as wire pictures in child windows: model points in AU are computed once from
 * orbital elements, turned into view points, projected in perspective and painted into a memory
 * bitmap. The steps depend on each other in that order: ComputeOrbits fills the model arrays,
 * Rotate rebuilds the view arrays from them, and DrawScene reads the view arrays alone. WM_PAINT
 * just copies the bitmap, so a change of time, range or angle shows after a new DrawScene. The
 * base class holds the bitmap, font, icons, angles and drag state that both diagrams share.
 * Palette, icon and window-creation helpers serve the diagrams as well.
 */
#include "objinfo/solar/orbitwnd.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "ephemeris/kosmil32.h"
#include "framework/constants.h"
#include "framework/bodyframe.h"
#include "framework/dibfile.h"
#include "framework/fw.h"
#include "framework/objectnames.h"
#include "objinfo/objectinfo.h"
#include "objinfo/solar/moon_gravity.h"
#include "objinfo/solar/orbitsampling.h"
#include "objinfo/solar/solarpages.h"
#include "objinfo/solar/solarstrip.h"
#include "res/resids.h"
#include <cmath>
#include <cstdio>
#include <cstring>

const COLORREF g_BodyLabelColors[11] = {
    PALETTERGB(204, 102, 0), PALETTERGB(255, 204, 153), PALETTERGB(0, 204, 255), PALETTERGB(255, 51, 0),
    PALETTERGB(204, 51, 0),  PALETTERGB(153, 153, 0),   PALETTERGB(0, 102, 255), PALETTERGB(0, 153, 102),
    PALETTERGB(153, 51, 51), PALETTERGB(102, 153, 204), PALETTERGB(255, 153, 0)};

namespace {

// Radians per pixel of drag: 200 pixels make half a turn, 100 pixels a quarter.
constexpr double kDragStep = kPiElevenDigits / 200;


// The strip dialog's first font, from a diagram on a page of its sheet.
CFont* StripFont(CWnd* wnd)
{
    // The direct parent is the page; up to two more steps lead through the sheet to the strip
    // dialog. Under any other chain of parents the cast gives null, and the diagram keeps the DC's
    // default font.
    CWnd* p = wnd->GetParent();
    for (int k = 0; k < 2 && p; ++k)
        p = p->GetParent();
    auto* dialog = dynamic_cast<CObjectInfoDialog*>(p);
    return dialog ? dialog->m_fonts[0] : nullptr;
}

// Sets up the memory DC of a diagram: a bitmap of the window's size and the font.
void SetUpMemory(CWnd* wnd, CDC& mem, CBitmap& bitmap, HBITMAP& oldBitmap, CFont* font, HFONT& oldFont, int w,
                 int h)
{
    CDC* dc = wnd->GetDC();
    mem.CreateCompatibleDC(dc);
    bitmap.CreateCompatibleBitmap(dc, w, h);
    CBitmap* previous = mem.SelectObject(&bitmap);
    // The value 1 stands for "set up, but no earlier bitmap to put back". A null oldBitmap
    // therefore means that SetUpMemory has not run, which is what TearDownMemory tests.
    oldBitmap = previous ? HBITMAP(previous->GetSafeHandle()) : HBITMAP(1);
    if (font) {
        CFont* f = mem.SelectObject(font);
        oldFont = f ? HFONT(f->GetSafeHandle()) : nullptr;
    }
    wnd->ReleaseDC(dc);
}

// Undoes SetUpMemory, and does nothing if that never ran. The old bitmap and font go back first,
// because GDI does not delete a bitmap that is still selected into a DC. The font itself is not
// deleted here: it belongs to the dialog.
void TearDownMemory(CDC& mem, CBitmap& bitmap, HBITMAP oldBitmap, HFONT oldFont)
{
    if (!oldBitmap || !mem.GetSafeHdc())
        return;
    if (oldBitmap != HBITMAP(1))
        mem.SelectObject(HGDIOBJ(oldBitmap));
    if (oldFont)
        mem.SelectObject(HGDIOBJ(oldFont));
    bitmap.DeleteObject();
    mem.DeleteDC();
}

// A drag turns the scene; moves with later mouse messages queued are dropped.
bool MouseMoveWaits()
{
    // The message range also covers the button messages between the two constants, so a waiting
    // button release drops the move too. PM_NOREMOVE leaves the message in the queue for normal
    // handling.
    MSG msg;
    return ::PeekMessage(&msg, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE) != 0;
}

// For use inside WM_PAINT: BeginPaint marks the window as painted, without which Windows would
// keep sending the message.
void PaintFromMemory(CWnd* wnd, CDC& mem)
{
    PAINTSTRUCT ps;
    CDC* dc = wnd->BeginPaint(&ps);
    {
        // The inner block ends the palette scope before EndPaint gives the DC back; the scope's
        // destructor still needs that DC.
        MainPaletteScope paletteScope(dc);
        CRect r;
        wnd->GetClientRect(&r);
        dc->BitBlt(0, 0, r.right, r.bottom, &mem, 0, 0, SRCCOPY);
    }
    wnd->EndPaint(&ps);
}

// Shows a new scene at once, outside WM_PAINT. Without a window there is nothing to copy to, and
// the call is ignored.
void BlitToWindow(CWnd* wnd, CDC& mem)
{
    if (!wnd->GetSafeHwnd())
        return;
    CDC* dc = wnd->GetDC();
    CRect r;
    wnd->GetClientRect(&r);
    dc->BitBlt(0, 0, r.right, r.bottom, &mem, 0, 0, SRCCOPY);
    wnd->ReleaseDC(dc);
}

bool ProjectPoint(const Point3D& view, double eye, double extentX, double extentY, const CRect& client, int& x,
                  int& y)
{
    const Point3D p = TransformPoint(PerspectiveMatrix(eye), view);
    // A transformed z of exactly 1.0 is the mark for a point that has no projection.
    if (p.z == 1.0)
        return false;
    const int W = client.Width(), H = client.Height();
    x = int(std::trunc(W / extentX * p.x + W / 2));
    y = int(std::trunc(-p.y * H / extentY + H / 2));
    return true;
}

}  // namespace

CPalette* MainFramePalette()
{
    auto* frame = MainFrameLink();
    return frame ? frame->GetPalette() : nullptr;
}

MainPaletteScope::MainPaletteScope(CDC* dc) : m_dc(dc)
{
    if (CPalette* palette = MainFramePalette()) {
        m_old = dc->SelectPalette(palette, TRUE);
        dc->RealizePalette();
    }
}

MainPaletteScope::~MainPaletteScope()
{
    // m_old is null when the main window had no palette to select, and the DC is then left alone.
    if (m_old)
        m_dc->SelectPalette(m_old, TRUE);
}

// The clock's own jd and fraction are written first, so they also serve as the time when no
// document is active.
void DiagramClock::Now(int32_t& day, double& dayFraction) const
{
    day = jd;
    dayFraction = fraction;
    if (fixed)
        return;
    if (CNX3Doc* doc = CObjectInfoDialog::ActiveDoc())
        doc->GetTimeValue(day, dayFraction);
}

bool OrbitIconStrip::Load(const char* virtualPath)
{
    const char* path = FW_ResolveMediaPath(virtualPath);
    auto bitmap = std::make_unique<BmpFile>(path);
    // An 8-bit strip of its own colour table; anything else leaves the strip empty.
    const bool ok = path && bitmap->Read() && bitmap->GetColorCount() > 0 && bitmap->GetPixel8(0, 0) >= 0;
    // A failed load also drops a picture loaded earlier, so Width() becomes 0 and DrawPlanetIcon
    // draws nothing.
    m_bitmap = ok ? std::move(bitmap) : nullptr;
    return ok;
}

// Copies the icon pixel by pixel so that the transparent index can be skipped. Cells lie 18 rows
// apart: cell 3 takes rows 58 to 70 and columns 2 to 15, landing on x - 7 to x + 6 and y - 6 to y
// + 6.
void DrawPlanetIcon(const OrbitIconStrip* strip, int cell, int x, int y, CDC* dc)
{
    if (!strip || !dc || strip->Width() == 0)
        return;
    MainPaletteScope paletteScope(dc);
    const bool printing = dc->IsPrinting() != FALSE;
    const bool paletted = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    for (int k = 0; k < 13; ++k)
        for (int l = 0; l < 14; ++l) {
            const int index = strip->Index(2 + l, 18 * cell + 4 + k);
            if (index < 0 || index == 255)
                continue;
            const int px = x - 7 + l, py = y - 6 + k;
            if (printing) {
                // On a printer each pixel becomes a line one unit long; LineTo leaves out its end
                // point, so just px is covered. The pen is deselected before it goes out of scope.
                CPen pen(PS_SOLID, 1, strip->Colour(index));
                CPen* previous = dc->SelectObject(&pen);
                dc->MoveTo(px, py);
                dc->LineTo(px + 1, py);
                dc->SelectObject(previous);
            } else {
                // PALETTEINDEX refers to the palette selected in the DC, not to the strip's colour
                // table, so on a paletted device the two must agree in their order of colours.
                dc->SetPixel(px, py, paletted ? PALETTEINDEX(index) : strip->Colour(index));
            }
        }
}

LPCSTR OrbitWindowClass()
{
    // Registered on the first call and kept as a copy, because AfxRegisterWndClass returns a
    // pointer to a buffer that later calls reuse.
    static CString name = AfxRegisterWndClass(0, nullptr, HBRUSH(::GetStockObject(BLACK_BRUSH)), nullptr);
    return name;
}

// The control's rectangle comes in screen coordinates and has to be turned into the page's client
// coordinates before Create can use it. Returns FALSE when the page has no such control.
BOOL CreateOverControl(CWnd* wnd, CWnd* page, int frameId)
{
    CWnd* frame = page->GetDlgItem(frameId);
    if (!frame)
        return FALSE;
    CRect r;
    frame->GetWindowRect(&r);
    page->ScreenToClient(&r);
    return wnd->Create(OrbitWindowClass(), "", WS_CHILD | WS_VISIBLE, r, page, 0);
}

// ------------------------------------------------------------ both diagrams --

BEGIN_MESSAGE_MAP(COrbitDiagramWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

COrbitDiagramWnd::COrbitDiagramWnd()
{
    // The window owns the strip and deletes it in the destructor. The result of Load is not
    // needed: an empty strip just means a diagram without icons.
    m_pIcons = new OrbitIconStrip;
    m_pIcons->Load("Media:Filters:Plan256.bmp");
}

COrbitDiagramWnd::~COrbitDiagramWnd()
{
    // The window goes first, so no paint message can arrive for a memory DC that has already been
    // torn down.
    if (GetSafeHwnd())
        DestroyWindow();
    TearDownMemory(m_memDC, m_bitmap, m_oldBitmap, m_oldFont);
    delete m_pIcons;
}

// Must come first in a derived OnCreate: DrawScene does nothing until the memory DC exists, and
// the font is found through the parents, which are known only once the window is being created.
// The bitmap takes its size from the creation data.
bool COrbitDiagramWnd::CreateMemory(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return false;
    m_pFont = StripFont(this);
    SetUpMemory(this, m_memDC, m_bitmap, m_oldBitmap, m_pFont, m_oldFont, cs->cx, cs->cy);
    return true;
}

bool COrbitDiagramWnd::ProjectAt(const Point3D& view, double eye, int& x, int& y) const
{
    CRect client;
    GetClientRect(&client);
    return ProjectPoint(view, eye, m_extentX, m_extentY, client, x, y);
}

// Uses whatever pen the caller has selected. A piece made of a single point leaves no mark, since
// it gets a MoveTo and no LineTo.
void COrbitDiagramWnd::DrawOrbitLine(CDC& dc, const Point3D* points, size_t count, double eye) const
{
    bool open = false;
    for (size_t j = 0; j < count; ++j) {
        int x = 0, y = 0;
        if (!ProjectAt(points[j], eye, x, y)) {
            open = false;
            continue;
        }
        if (open)
            dc.LineTo(x, y);
        else
            dc.MoveTo(x, y);
        open = true;
    }
}

void COrbitDiagramWnd::CopyToWindow() { BlitToWindow(this, m_memDC); }

void COrbitDiagramWnd::OnPaint() { PaintFromMemory(this, m_memDC); }

// A drag starts only with Ctrl held. The capture keeps moves and the button release coming to this
// window when the mouse leaves it; OnLButtonUp gives it back.
void COrbitDiagramWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (!(flags & MK_CONTROL))
        return;
    m_rotating = 1;
    m_lastMouse = point;
    SetCapture();
}

void COrbitDiagramWnd::OnLButtonUp(UINT, CPoint)
{
    if (m_rotating)
        ReleaseCapture();
    m_rotating = 0;
}

void COrbitDiagramWnd::OnMouseMove(UINT flags, CPoint point)
{
    // A dropped move leaves m_lastMouse unchanged, so the next one handled covers the whole
    // distance since the last drawn position. This keeps the drag from lagging behind a slow
    // redraw.
    if (MouseMoveWaits())
        return;
    if (!m_rotating || !(flags & MK_CONTROL) || !(flags & MK_LBUTTON))
        return;
    // Horizontal movement turns the azimuth, vertical movement the elevation.
    Rotate((point.x - m_lastMouse.x) * kDragStep, (point.y - m_lastMouse.y) * kDragStep);
    m_lastMouse = point;
    DrawScene();
}

// ---------------------------------------------------------------- planets --

BEGIN_MESSAGE_MAP(CPlanetOrbitWnd, COrbitDiagramWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CPlanetOrbitWnd::CPlanetOrbitWnd(int highlight) : m_highlight(highlight) {}

CPlanetOrbitWnd::~CPlanetOrbitWnd() = default;

// SetRange gives the grid and the extents, ComputeOrbits the orbits; Rotate must follow both,
// since it makes the view points that DrawScene reads. The angles start at 0, so these steps set
// the first view: -130 degrees of azimuth and -45 of elevation. m_range starts at 0, so the range
// of 5 is not taken for a repeat.
int CPlanetOrbitWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (!CreateMemory(cs))
        return -1;
    SetRange(5, FALSE);
    ComputeOrbits();
    Rotate(-2.268928027592778, -0.7853981633975);
    DrawScene();
    return 0;
}

// Sets everything that depends on the range. Values in between fall into the next class up: 6 to
// 30 use the 3 AU grid, anything above 30 the 15 AU grid.
void CPlanetOrbitWnd::SetRange(int rangeAU, BOOL redraw)
{
    if (rangeAU == m_range)
        return;
    m_range = rangeAU;
    if (rangeAU <= 5) {
        m_rangeClass = 0;
        m_gridStep = 0.5f;
    } else if (rangeAU <= 30) {
        m_rangeClass = 1;
        m_gridStep = 3.0f;
    } else {
        m_rangeClass = 2;
        m_gridStep = 15.0f;
    }
    const double s = m_gridStep;
    // Nine lines run each way, from -4 to 4 steps; with a step of 0.5 AU the grid reaches 2 AU
    // from the Sun. Points 0-8 are the starts and 9-17 the ends of the lines along x, 18-26 and
    // 27-35 those of the lines along y. DrawScene relies on this layout.
    for (int i = 0; i < 9; ++i) {
        m_gridModel[i].Set(-4 * s, (i - 4) * s, 0);
        m_gridModel[9 + i].Set(4 * s, (i - 4) * s, 0);
        m_gridModel[18 + i].Set((i - 4) * s, -4 * s, 0);
        m_gridModel[27 + i].Set((i - 4) * s, 4 * s, 0);
    }
    m_scalePoint.Set(s, 0, 0);
    m_origin.Set(0, 0, 0);
    m_axis[0].Set(5 * s, 0, 0);
    m_axis[1].Set(-5 * s, 0, 0);
    m_extentX = m_extentY = rangeAU * 0.7;
    // Zero angles leave the view as it is but rebuild the view points from the new grid.
    Rotate(0, 0);
    if (redraw)
        DrawScene();
}

void CPlanetOrbitWnd::SetShowGrid(BOOL show, BOOL redraw)
{
    if (show == m_showGrid)
        return;
    m_showGrid = show;
    if (redraw)
        DrawScene();
}

void COrbitDiagramWnd::SetShowLabels(BOOL show, BOOL redraw)
{
    if (show == m_showLabels)
        return;
    m_showLabels = show;
    if (redraw)
        DrawScene();
}

// Fills the model points only; a Rotate must follow before they can be drawn. Each orbit is taken
// from the elements at the present time and sampled at 49 equal steps of time, starting at the
// planet's own place.
void CPlanetOrbitWnd::ComputeOrbits()
{
    int32_t jd = 0;
    double fraction = 0;
    m_clock.Now(jd, fraction);
    const double gm = GetPlanetGravity(10);
    for (int i = 0; i < 9; ++i) {
        double p[3], w[3];
        const double period = GetPlanetPeriod(i);
        const OrbitalElements el = PlanetEclipticElements(i, jd, fraction);
        kepler(0, gm, jd, fraction, el, p, w);
        m_planetModel[i].Set(p[0], p[1], p[2]);
        double f = fraction;
        for (int j = 0; j < 49; ++j) {
            kepler(0, gm, jd, f, el, p, w);
            m_orbitModel[i][j].Set(p[0], p[1], p[2]);
            // f grows far past 1 while jd stays fixed: the fraction carries the whole days too. A
            // period of 490 days, for example, gives steps of 10 days.
            f += period / 49;
        }
        // The copy of the first point closes the curve; without it the last 49th of the orbit
        // would be a gap.
        m_orbitModel[i][49] = m_orbitModel[i][0];
    }
}

// Moves the planets but leaves the orbit curves alone. Unless a planet is highlighted, only the
// model points change, and they show after a later Rotate and DrawScene.
void CPlanetOrbitWnd::UpdatePositions()
{
    int32_t jd = 0;
    double fraction = 0;
    m_clock.Now(jd, fraction);
    const double gm = GetPlanetGravity(10);
    for (int i = 0; i < 9; ++i) {
        double p[3], w[3];
        kepler(0, gm, jd, fraction, PlanetEclipticElements(i, jd, fraction), p, w);
        m_planetModel[i].Set(p[0], p[1], p[2]);
    }
    if (m_highlight >= 0 && m_highlight <= 8) {
        Rotate(0, 0);
        DrawScene();
    }
}

// The angles add up, but the view points are computed afresh from the model each time, so rounding
// errors do not build up over a long drag. Turning about z first and x second makes azimuth spin
// the scene about its own pole, while elevation tilts it about the horizontal axis of the screen.
void CPlanetOrbitWnd::Rotate(double dAz, double dEl)
{
    m_azimuth += dAz;
    const Matrix4x4 M1 = Matrix4x4RotationZ(m_azimuth);
    m_elevation += dEl;
    const Matrix4x4 M2 = Matrix4x4RotationX(m_elevation);
    auto turn = [&](const Point3D& model, Point3D& view) { view = TransformPoint(M2, TransformPoint(M1, model)); };
    for (int k = 0; k < 36; ++k)
        turn(m_gridModel[k], m_gridView[k]);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 50; ++j)
            turn(m_orbitModel[i][j], m_orbitView[i][j]);
        turn(m_planetModel[i], m_planetView[i]);
    }
    turn(m_scalePoint, m_scaleView);
    turn(m_origin, m_originView);
    turn(m_axis[0], m_axisView[0]);
    turn(m_axis[1], m_axisView[1]);
}

bool CPlanetOrbitWnd::Project(const Point3D& view, int& x, int& y) const { return ProjectAt(view, m_range, x, y); }

void CPlanetOrbitWnd::DrawScene()
{
    // The setters may be called before the window is created; there is no bitmap to draw into
    // then.
    if (!m_memDC.GetSafeHdc())
        return;
    CDC& dc = m_memDC;
    MainPaletteScope paletteScope(&dc);
    CRect client;
    GetClientRect(&client);
    CBrush black(RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&black);
    // Erases the former scene. The outline is drawn with the pen the DC holds at this point, which
    // is why the old pen has to be put back at the end.
    dc.Rectangle(&client);
    dc.SetBkMode(TRANSPARENT);
    const COLORREF gridColour = PALETTERGB(150, 100, 100);
    dc.SetTextColor(gridColour);
    CPen gridPen(PS_SOLID, 1, gridColour);
    CPen* oldPen = dc.SelectObject(&gridPen);
    if (m_showGrid) {
        int x[36], y[36];
        bool ok[36];
        for (int k = 0; k < 36; ++k)
            ok[k] = Project(m_gridView[k], x[k], y[k]);
        for (int set = 0; set < 2; ++set)
            for (int i = 0; i < 9; ++i) {
                // Set 0 holds the lines along x, set 1 those along y: set 1 with i = 2 joins
                // points 20 and 29. A line with either end at or behind the eye is left out whole.
                const int a = 18 * set + i, b = 18 * set + 9 + i;
                if (ok[a] && ok[b]) {
                    dc.MoveTo(x[a], y[a]);
                    dc.LineTo(x[b], y[b]);
                }
            }
        int sx = 0, sy = 0;
        if (m_showLabels && Project(m_scaleView, sx, sy)) {
            CString au;
            au.LoadString(IDS_UNIT_AU);
            char text[32];
            // Only the smallest range has a fractional step (0.5); the others are printed as whole
            // numbers. The text stands one grid step from the Sun along x.
            if (m_rangeClass == 0)
                std::snprintf(text, sizeof text, "%.1f %s", double(m_gridStep), (LPCSTR)au);
            else
                std::snprintf(text, sizeof text, "%d %s", int(m_gridStep), (LPCSTR)au);
            dc.TextOut(sx, sy, text);
        }
        int ax = 0, ay = 0, bx = 0, by = 0;
        if (Project(m_axisView[0], ax, ay) && Project(m_axisView[1], bx, by)) {
            dc.MoveTo(ax, ay);
            dc.LineTo(bx, by);
            if (m_showLabels)
                dc.TextOut(ax, ay, "X");
        }
    }
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen green(PS_SOLID, 1, PALETTERGB(0, 255, 0));
    // First and last planet by range class: Mercury to Mars, Earth to Saturn, Jupiter to Pluto. A
    // highlighted planet outside its class is not drawn.
    static constexpr int kFirst[3] = {0, 2, 4}, kLast[3] = {3, 5, 8};
    const int first = kFirst[m_rangeClass], last = kLast[m_rangeClass];
    for (int i = first; i <= last; ++i) {
        dc.SelectObject(i == m_highlight ? &green : &white);
        DrawOrbitLine(dc, m_orbitView[i], 50, m_range);
    }
    // A second pass, so that icons and names lie on top of all the orbit lines. The icon cell is i
    // + 1 because cell 0 is the Sun.
    for (int i = first; i <= last; ++i) {
        int x = 0, y = 0;
        if (!Project(m_planetView[i], x, y))
            continue;
        dc.SetTextColor(g_BodyLabelColors[i]);
        if (m_showLabels)
            dc.TextOut(x + 3, y + 3, SolarBodyName(i).c_str());
        DrawPlanetIcon(m_pIcons, i + 1, x, y, &dc);
    }
    int x = 0, y = 0;
    if (Project(m_originView, x, y)) {
        dc.SetTextColor(g_BodyLabelColors[10]);
        if (m_showLabels)
            dc.TextOut(x + 3, y + 3, SolarBodyName(10).c_str());
        DrawPlanetIcon(m_pIcons, 0, x, y, &dc);
    }
    // The local brush and pens must be out of the DC before their destructors delete them at the
    // end of the function.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    // Without a highlighted planet the scene stays in the memory bitmap, from which OnPaint takes
    // it.
    if (m_highlight >= 0 && m_highlight <= 8)
        CopyToWindow();
}


// ------------------------------------------------------------------ moons --

BEGIN_MESSAGE_MAP(CMoonOrbitWnd, COrbitDiagramWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CMoonOrbitWnd::CMoonOrbitWnd(int moonIndex, int planetIndex) : m_moonIndex(moonIndex), m_planetIndex(planetIndex)
{
    const int32_t s = GetSatelliteIndex(planetIndex);
    // The low 16 bits hold the first moon's number counted from 1, the high 16 bits the number of
    // moons. A value of 0x0002000C would give m_first = 11 and two moons.
    m_first = (s & 0xFFFF) - 1;
    // The arrays hold 16 moons: a larger family is cut to its first 16.
    m_count = std::min((s >> 16) & 0xFFFF, kMaxMoons);
}

CMoonOrbitWnd::~CMoonOrbitWnd() = default;

// ComputeOrbits has to run before SetViewDistance, which scales the Sun pointer that
// FrameAndPlanet sets. The final Rotate gives the same first view as in the planet diagram.
int CMoonOrbitWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (!CreateMemory(cs))
        return -1;
    ComputeOrbits();
    SetViewDistance(50, FALSE);
    Rotate(-2.268928027592778, -0.7853981633975);
    DrawScene();
    return 0;
}

// T is the transpose of the body frame matrix and takes ephemeris vectors into the planet's frame.
// The frame is taken at a fixed epoch, so the orbits do not turn with the planet. The Sun pointer
// is the planet's place reversed, still at its full length; callers must scale it before drawing.
void CMoonOrbitWnd::FrameAndPlanet(int32_t jd, double fraction, double T[9], double P[3])
{
    Matrix3 B;
    BodyFrameMatrix(0, m_planetIndex + 1, 2451545, 0.0, B);
    mtrans(&B.m00, T);
    double Pv[3], s[3];
    PlanetEphemeris(jd, fraction, m_planetIndex + 1, 2, P, Pv);
    mprod(T, P, s, 3, 3, 1);
    m_sunPointer.Set(-s[0], -s[1], -s[2]);
}

void CMoonOrbitWnd::MoonElements(int i, int32_t jd, double fraction, const double T[9], const double P[3], double gm,
                                 OrbitalElements& el)
{
    double r[3], v[3], rp[3], vp[3];
    PlanetEphemeris(jd, fraction, m_first + i + 1, 2, r, v);
    // The planet's place is subtracted to get the moon's place about it. For planet index 2 the
    // position is used as it comes, already counted from the Earth.
    if (m_planetIndex != 2)
        for (int k = 0; k < 3; ++k)
            r[k] -= P[k];
    mprod(T, r, rp, 3, 3, 1);
    mprod(T, v, vp, 3, 3, 1);
    el = OrbitalElements{};
    VectorToElements(gm, rp, vp, &el);
    // The elements are valid for this time, and kepler and SampleOrbit need the epoch to count
    // from.
    el.epochDay = jd;
    el.epochFraction = fraction;
}

// Appends to the orbit and moon vectors, so it expects them to be empty. The view vectors are
// filled along with the model ones to give them equal length, since Rotate writes into them by
// index.
void CMoonOrbitWnd::ComputeOrbits()
{
    int32_t jd = 0;
    double f0 = 0;
    m_clock.Now(jd, f0);
    double T[9], P[3];
    FrameAndPlanet(jd, f0, T, P);
    for (int i = 0; i < m_count; ++i) {
        // The moon about its planet under both masses, as its MOTION page gives it.
        const double gm = MoonOrbitGravity(m_planetIndex, m_first + i);
        OrbitalElements el{};
        MoonElements(i, jd, f0, T, P, gm, el);
        // One revolution centred on the time; a moon without a finite period gets its
        // place only.
        double t0 = 0, h = 0, maxDistance = 0;
        std::vector<OrbitPoint> points;
        if (OrbitSpan(el, false, jd, f0, 0, 0, t0, h))
            SampleOrbit(gm, jd, el, t0, h, points, maxDistance);
        // Stays 0 when nothing was sampled, and MoonShown then keeps the moon out of the picture.
        m_maxDistance[i] = float(maxDistance);
        for (const OrbitPoint& q : points) {
            m_orbitModel[i].push_back(Point3D(q.x, q.y, q.z));
            m_orbitView[i].push_back(Point3D(q.x, q.y, q.z));
        }
        double s[3], w[3];
        kepler(0, gm, jd, f0, el, s, w);
        m_moonModel.push_back(Point3D(s[0], s[1], s[2]));
        m_moonView.push_back(Point3D(s[0], s[1], s[2]));
    }
}

// Replaces the moons' places and keeps the sampled orbits and their largest distances.
// FrameAndPlanet has reset the Sun pointer to its full length, so it is scaled again here;
// m_viewDistance must be set by then.
void CMoonOrbitWnd::UpdatePositions()
{
    int32_t jd = 0;
    double f0 = 0;
    m_clock.Now(jd, f0);
    double T[9], P[3];
    FrameAndPlanet(jd, f0, T, P);
    m_moonModel.clear();
    m_moonView.clear();
    for (int i = 0; i < m_count; ++i) {
        const double gm = MoonOrbitGravity(m_planetIndex, m_first + i);
        OrbitalElements el{};
        MoonElements(i, jd, f0, T, P, gm, el);
        double s[3], w[3];
        kepler(0, gm, jd, f0, el, s, w);
        m_moonModel.push_back(Point3D(s[0], s[1], s[2]));
        m_moonView.push_back(Point3D(s[0], s[1], s[2]));
    }
    double u[3] = {m_sunPointer.x, m_sunPointer.y, m_sunPointer.z};
    norm(u);
    m_sunPointer.Set(u[0] * m_viewDistance / 4, u[1] * m_viewDistance / 4, u[2] * m_viewDistance / 4);
    Rotate(0, 0);
    DrawScene();
}

void CMoonOrbitWnd::SetViewDistance(int planetRadii, BOOL redraw)
{
    // Radii to kilometres to AU: 50 radii of 6378 km are 318900 km, about 0.0021 AU.
    m_viewDistance = GetPlanetRadius(m_planetIndex) * planetRadii / kAuKm;
    m_origin.Set(0, 0, 0);
    double u[3] = {m_sunPointer.x, m_sunPointer.y, m_sunPointer.z};
    norm(u);
    // The pointer keeps its direction and gets a quarter of the view distance, less than the
    // picture's half width of 0.35 of that distance.
    m_sunPointer.Set(u[0] * m_viewDistance / 4, u[1] * m_viewDistance / 4, u[2] * m_viewDistance / 4);
    m_extentX = m_extentY = 0.7 * m_viewDistance;
    Rotate(0, 0);
    if (redraw)
        DrawScene();
}

// Before ComputeOrbits has run there are no moons, and only the origin and the Sun pointer are
// turned. The angles add up as in the planet diagram.
void CMoonOrbitWnd::Rotate(double dAz, double dEl)
{
    m_azimuth += dAz;
    const Matrix4x4 Mz = Matrix4x4RotationZ(m_azimuth);
    m_elevation += dEl;
    const Matrix4x4 Mx = Matrix4x4RotationX(m_elevation);
    auto turn = [&](const Point3D& model, Point3D& view) { view = TransformPoint(Mx, TransformPoint(Mz, model)); };
    for (size_t i = 0; i < m_moonModel.size() && i < size_t(kMaxMoons); ++i) {
        for (size_t j = 0; j < m_orbitModel[i].size(); ++j)
            turn(m_orbitModel[i][j], m_orbitView[i][j]);
        turn(m_moonModel[i], m_moonView[i]);
    }
    turn(m_origin, m_originView);
    turn(m_sunPointer, m_sunPointerView);
}

bool CMoonOrbitWnd::Project(const Point3D& view, int& x, int& y) const { return ProjectAt(view, m_viewDistance, x, y); }

// Leaves out orbits too small to make out and those reaching as far as the eye. At a view distance
// of 0.04 AU, a moon is drawn when its largest distance lies between 0.001 and 0.04 AU, both
// limits excluded.
bool CMoonOrbitWnd::MoonShown(int i) const
{
    return i >= 0 && i < m_count && m_viewDistance / 40 < m_maxDistance[i] && m_maxDistance[i] < m_viewDistance;
}

void CMoonOrbitWnd::DrawScene()
{
    if (!m_memDC.GetSafeHdc())
        return;
    CDC& dc = m_memDC;
    MainPaletteScope paletteScope(&dc);
    CRect client;
    GetClientRect(&client);
    CBrush black(RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&black);
    dc.Rectangle(&client);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255)), green(PS_SOLID, 1, PALETTERGB(0, 255, 0)),
        yellow(PS_SOLID, 1, PALETTERGB(255, 255, 0));
    CBrush greenBrush(PALETTERGB(0, 255, 0)), whiteBrush(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    CPen* oldPen = dc.SelectObject(&white);
    for (int i = 0; i < m_count; ++i) {
        if (!MoonShown(i))
            continue;
        // Moons are counted from 0 here, while m_moonIndex is a BodyIndex, hence the m_first. The
        // page's own moon is green.
        dc.SelectObject(m_first + i == m_moonIndex ? &green : &white);
        DrawOrbitLine(dc, m_orbitView[i].data(), m_orbitView[i].size(), m_viewDistance);
    }
    for (int i = 0; i < m_count && size_t(i) < m_moonView.size(); ++i) {
        int x = 0, y = 0;
        if (!MoonShown(i) || !Project(m_moonView[i], x, y))
            continue;
        const bool own = m_first + i == m_moonIndex;
        dc.SelectObject(own ? &green : &white);
        dc.SelectObject(own ? &greenBrush : &whiteBrush);
        dc.SetTextColor(own ? PALETTERGB(0, 255, 0) : RGB(255, 255, 255));
        if (m_showLabels)
            dc.TextOut(x + 3, y + 3, SolarBodyName(m_first + i).c_str());
        dc.Ellipse(x - 2, y - 2, x + 2, y + 2);
    }
    int px = 0, py = 0;
    const bool planetShown = Project(m_originView, px, py);
    if (planetShown) {
        dc.SetTextColor(g_BodyLabelColors[m_planetIndex]);
        if (m_showLabels)
            dc.TextOut(px + 3, py + 3, SolarBodyName(m_planetIndex).c_str());
        DrawPlanetIcon(m_pIcons, m_planetIndex + 1, px, py, &dc);
    }
    int sx = 0, sy = 0;
    if (Project(m_sunPointerView, sx, sy)) {
        const double L = std::hypot(double(px - sx), double(py - sy));
        // The length is 0 when the pointer aims straight along the line of sight; no direction can
        // be worked out then, and the arrow is left out.
        if (L > 0) {
            // Unit vector from the arrow's tip back to the planet. Each barb goes 15 pixels back
            // along it and 5 to one side: with the planet at (100, 100) and the tip at (160, 100)
            // it is (-1, 0), and the barbs end at (145, 105) and (145, 95).
            const double ux = (px - sx) / L, uy = (py - sy) / L;
            dc.SelectObject(&yellow);
            dc.MoveTo(px, py);
            dc.LineTo(sx, sy);
            dc.LineTo(int(sx + 15 * ux + 5 * uy), int(sy + 15 * uy - 5 * ux));
            dc.MoveTo(sx, sy);
            dc.LineTo(int(sx + 15 * ux - 5 * uy), int(sy + 15 * uy + 5 * ux));
            dc.SetTextColor(PALETTERGB(255, 255, 0));
            CString sun;
            sun.LoadString(IDS_SUN);
            // At most the first three characters of the name; this label is drawn even when names
            // are switched off.
            dc.TextOut(sx + 5, sy, sun.Left(3));
        }
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    // Unlike the planet diagram, this one is copied to the window after every drawing.
    CopyToWindow();
}


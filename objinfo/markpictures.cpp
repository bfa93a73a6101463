/*
 * Draws rows of explanatory text with marked lines, and pictures with red marks at an object's
 * values. A mark picture loads its bitmap when constructed; each paint then runs through Paint,
 * which draws frame and bitmap and calls the derived class's DrawMarks with the red pen selected
 * and the clip set. The free drawing functions therefore rely on the caller's pen. The last part
 * moves a page's labels so that they agree with the fixed pixel sizes of the pictures.
 */
#include "objinfo/markpictures.h"
#include "document/mediapaths.h"
#include "objinfo/framepaint.h"
#include "objinfo/textcells.h"
#include <algorithm>
#include <cmath>
#include <vector>

// The count is clamped to 0..kMaxRows, and rows must hold at least that many strings.
void InfoTextTable::SetRows(const CString* rows, int count)
{
    m_rowCount = count < 0 ? 0 : count > kMaxRows ? kMaxRows : count;
    for (int i = 0; i < m_rowCount; ++i)
        m_rows[i] = rows[i];
}

void InfoTextTable::AddMark(int row)
{
    if (m_markCount < kMaxRows)
        m_marks[m_markCount++] = row;
}

void InfoTextTable::Draw(CDC* dc, const RECT& r, BOOL spread)
{
    CFont* oldFont = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
    // Measured after the main font is selected, so the row height is that font's, whatever the
    // alternate font needs.
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int h = tm.tmHeight;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&red);
    int bottom = r.top;
    for (int i = 0; i < m_rowCount; ++i) {
        // Spread over 300 pixels, 6 rows start 50 pixels apart. Stacked with a height of 16, they
        // start 1, 18 and 35 pixels below r.top, each one pixel under the bottom of the row
        // before.
        const int top = spread ? r.top + (r.bottom - r.top) * i / m_rowCount : bottom + 1;
        bottom = top + h;
        // The returned x is where the underline or arrow line of this row ends.
        const int x = DrawTextCells(dc, m_rows[i], r.left + 10, top, r.right, bottom, m_pFont, m_pAltFont);
        for (int k = 0; k < m_markCount; ++k) {
            // Marks count rows from 1, which leaves the sign free to choose the shape; a mark of 0
            // matches no row.
            if (m_marks[k] == i + 1) {
                dc->MoveTo(r.left + 10, bottom);
                dc->LineTo(x, bottom);
            } else if (m_marks[k] == -(i + 1)) {
                dc->MoveTo(r.left + 3, bottom);
                dc->LineTo(x, bottom);
                dc->MoveTo(r.left + 7, bottom - 4);
                dc->LineTo(r.left + 3, bottom);
                dc->LineTo(r.left + 8, bottom + 5);
            }
        }
    }
    dc->SelectObject(oldPen);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// A value of 45 gives 35 x 181 / 70 = 90.5, so x is 90. Truncation goes towards zero, so values
// just under 10, such as 9.8, still land on column 0.
int SpectralMarkX(double spectralValue) { return int(std::trunc((spectralValue - 10) * 181 / 70)); }

// Fainter objects, with larger magnitudes, lie lower: magnitude 0 is at 104 and magnitude 10 at
// 139.8, which is drawn on row 139.
double MagnitudeMarkY(double magnitude) { return 104 + 3.58 * magnitude; }

void DrawSpectralMark(CDC* dc, const CRect& client, double spectralValue, bool arrow)
{
    const int x = SpectralMarkX(spectralValue);
    if (x < 0 || x >= client.Width())
        return;
    const int H = client.Height();
    dc->MoveTo(x, 0);
    dc->LineTo(x, H);
    if (arrow) {
        dc->MoveTo(x, H / 2);
        dc->LineTo(x + 20, H / 2);
        dc->MoveTo(x + 15, H / 2 - 5);
        dc->LineTo(x + 20, H / 2);
        dc->LineTo(x + 14, H / 2 + 6);
    }
}

void DrawMagnitudeMarks(CDC* dc, const CRect& client, int rangeCode, double value1, double value2)
{
    auto mark = [&](double m) {
        const double y = MagnitudeMarkY(m);
        // Each value is tested by itself, so a range with one end off the scale still shows the
        // other.
        if (y >= 0 && y <= client.bottom) {
            dc->MoveTo(0, int(y));
            dc->LineTo(client.right, int(y));
        }
    };
    mark(value1);
    if (rangeCode != 255)
        mark(value2);
}

void DrawHRMark(CDC* dc, bool magnitudeKnown, double absoluteMagnitude, double spectralValue)
{
    const int x = SpectralMarkX(spectralValue);
    if (magnitudeKnown) {
        // Magnitude -8 is the top row and 16 the bottom one, 209; magnitude 5 gives 13 x 209 / 24,
        // truncated to 113.
        const int y = int(std::trunc((absoluteMagnitude + 8) * 209 / 24));
        if (x < 0 || x > 181 || y < 0 || y > 209)
            return;
        // Two strokes per diagonal, one pixel apart, thicken the cross. LineTo leaves out its end
        // point, so the strokes run from -2 to +3 to cover the five columns -2 to +2.
        const int strokes[4][4] = {{x - 2, y - 2, x + 3, y + 3},
                                   {x - 1, y - 2, x + 4, y + 3},
                                   {x - 2, y + 2, x + 3, y - 3},
                                   {x - 1, y + 2, x + 4, y - 3}};
        for (const auto& s : strokes) {
            dc->MoveTo(s[0], s[1]);
            dc->LineTo(s[2], s[3]);
        }
    } else if (x >= 0 && x <= 181) {
        dc->MoveTo(x, 0);
        dc->LineTo(x, 209);
    }
}

BEGIN_MESSAGE_MAP(CMarkPicture, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CMarkPicture::CMarkPicture(const char* path)
{
    m_pPicture = new CachedBitmap;
    m_pPicture->SetPath(path);
    m_pPicture->Load();
}

CMarkPicture::~CMarkPicture()
{
    // Unload must come first: the pointer is not used again after Release.
    m_pPicture->Unload();
    m_pPicture->Release();
}

void CMarkPicture::Paint(CDC* dc, const CRect& client)
{
    DrawSunkenFrame(dc, client);
    m_pPicture->Draw(dc, 0, 0, m_pPicture->GetWidth(), m_pPicture->GetHeight(), 0, 0);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc->SelectObject(&red);
    // Set only after the frame is drawn, since the frame lies outside the client rectangle and
    // would be cut away. It keeps crosses and arrows near an edge from running over that frame.
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    dc->SelectClipRgn(&clip);
    DrawMarks(dc, client);
    dc->SelectClipRgn(nullptr);
    dc->SelectObject(old);
}

void CMarkPicture::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Paint(&dc, client);
}

CSpectralMarkPicture::CSpectralMarkPicture(int spectralValue, BOOL arrow, const char* picturePath)
    : CMarkPicture(picturePath ? ResolveMediaPath(picturePath) : ResolveMediaPath("Media:ObjInfo:DeepSky:DS_03.pic")),
      m_spectral(spectralValue), m_arrow(arrow)
{
}

void CSpectralMarkPicture::DrawMarks(CDC* dc, const CRect& client) { DrawSpectralMark(dc, client, m_spectral, m_arrow); }

CMagnitudeMarkPicture::CMagnitudeMarkPicture(const char* path, int rangeCode, double value1, double value2)
    : CMarkPicture(path), m_rangeCode(rangeCode), m_value1(value1), m_value2(value2)
{
}

void CMagnitudeMarkPicture::DrawMarks(CDC* dc, const CRect& client)
{
    DrawMagnitudeMarks(dc, client, m_rangeCode, m_value1, m_value2);
}

COptionalMagnitudeMarkPicture::COptionalMagnitudeMarkPicture(const char* path, BOOL marksShown, int rangeCode,
                                                             double value1, double value2)
    : CMarkPicture(path), m_marksShown(marksShown), m_rangeCode(rangeCode), m_value1(value1), m_value2(value2)
{
}

void COptionalMagnitudeMarkPicture::DrawMarks(CDC* dc, const CRect& client)
{
    if (m_marksShown)
        DrawMagnitudeMarks(dc, client, m_rangeCode, m_value1, m_value2);
}

CHRMarkPicture::CHRMarkPicture(const char* path, BOOL magnitudeKnown, double absoluteMagnitude, double spectralValue)
    : CMarkPicture(path), m_magnitude(absoluteMagnitude), m_spectral(spectralValue), m_magnitudeKnown(magnitudeKnown)
{
}

void CHRMarkPicture::DrawMarks(CDC* dc, const CRect&) { DrawHRMark(dc, m_magnitudeKnown, m_magnitude, m_spectral); }

BOOL CreateMarkPicture(CMarkPicture* picture, CWnd* parent, const RECT& rect)
{
    return picture->Create("", WS_CHILD | WS_VISIBLE, rect, parent, 0xFFFF);
}

void PlaceLuminosityLabels(CWnd* page)
{
    CWnd* top = page->GetDlgItem(1624);
    CWnd* diagram = page->GetDlgItem(1562);
    if (!top || !diagram)
        return;
    CRect label, frame;
    top->GetWindowRect(&label);
    diagram->GetWindowRect(&frame);
    // Both rectangles are in screen coordinates, so their difference needs no conversion. With the
    // label at 300 and the frame ending at 280, d is 15 and the labels move left until the top one
    // starts at 285. A second call finds d = 0 and moves nothing.
    const int d = label.left - frame.right - 5;
    for (int id = 1624; id <= 1632; ++id)
        if (CWnd* c = page->GetDlgItem(id)) {
            CRect r;
            c->GetWindowRect(&r);
            page->ScreenToClient(&r);
            c->SetWindowPos(nullptr, r.left - d, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
}

namespace {
CRect RectIn(CWnd* page, CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    page->ScreenToClient(&r);
    return r;
}

// v moved towards (or away from) the anchor a by num / den, rounded to the nearest pixel.
int Scaled(int v, int a, int num, int den)
{
    // Negative distances are rounded on their absolute value, so both sides of the anchor behave
    // alike. With anchor 100 and 13/16, 110 goes to 108 and 90 to 92; adding half to -130 directly
    // would give -7 and 93.
    const int d = (v - a) * num;
    return a + (d >= 0 ? (d + den / 2) / den : -((-d + den / 2) / den));
}
} // namespace

// Scales the positions it finds, so a second call on the same page would shrink the layout again.
void FitScalesToPictures(CWnd* page)
{
    // Pictures' units over the page's: 1.5 / 2 across, 1.625 / 2 down.
    constexpr int kAcross = 3, kAcrossOf = 4, kDown = 13, kDownOf = 16;
    if (CWnd* column = page->GetDlgItem(1560)) {
        const int top = RectIn(page, column).top;
        for (int id = 1601; id <= 1611; ++id)
            if (CWnd* label = page->GetDlgItem(id)) {
                const CRect r = RectIn(page, label);
                // Both edges are scaled rather than the height, so labels that touched before
                // still touch. The height is kept at 1 pixel or more.
                const int y0 = Scaled(r.top, top, kDown, kDownOf), y1 = Scaled(r.bottom, top, kDown, kDownOf);
                label->SetWindowPos(nullptr, r.left, y0, r.Width(), std::max(1, y1 - y0),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
            }
    }
    CWnd* diagram = page->GetDlgItem(1562);
    if (!diagram)
        return;
    const CPoint corner = RectIn(page, diagram).TopLeft();
    // The group box that holds the diagram.
    HWND box = nullptr;
    CRect boxRect;
    for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c && !box; c = ::GetWindow(c, GW_HWNDNEXT)) {
        CWnd* w = CWnd::FromHandle(c);
        char cls[16] = "";
        ::GetClassName(c, cls, sizeof cls);
        // A group box is a window of class Button with the BS_GROUPBOX type. The class must be
        // tested too, because other classes give the same style bits other meanings.
        if (lstrcmpi(cls, "Button") != 0 || (w->GetStyle() & BS_TYPEMASK) != BS_GROUPBOX)
            continue;
        const CRect r = RectIn(page, w);
        if (r.PtInRect(corner)) {
            box = c;
            boxRect = r;
        }
    }
    if (!box)
        return;
    const CPoint centre = boxRect.CenterPoint();
    // Membership goes by the centre of each control, so one that sticks out slightly still
    // belongs. The box itself is left out and keeps its size.
    std::vector<HWND> inside;
    for (HWND c = ::GetWindow(page->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (c != box && boxRect.PtInRect(RectIn(page, CWnd::FromHandle(c)).CenterPoint()))
            inside.push_back(c);
    for (HWND c : inside) {
        const CRect r = RectIn(page, CWnd::FromHandle(c));
        // With the centre at 200, a control from 120 to 280 becomes 140 to 260: its width shrinks
        // with its distance.
        const int x0 = Scaled(r.left, centre.x, kAcross, kAcrossOf), x1 = Scaled(r.right, centre.x, kAcross, kAcrossOf);
        const int y0 = Scaled(r.top, centre.y, kDown, kDownOf), y1 = Scaled(r.bottom, centre.y, kDown, kDownOf);
        ::SetWindowPos(c, nullptr, x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

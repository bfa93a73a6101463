/*
 * Runs the filter box: a modal sheet of up to nine pages that edit the display settings beside a
 * preview of the sky. Sheet and pages store into a working copy of the document, whose refresh
 * makes the preview render again. OK records the change in the history and copies settings, place,
 * time and centre into the real document; Cancel puts the saved integration contexts back and
 * redraws the document. Pages report their changes to the sheet by posted messages. RunFilterBox
 * owns sheet and pages and ends the sheet first.
 */
#include "filters/filterbox.h"
#include "document/history.h"
#include "document/mediapaths.h"
#include "mediaobjects/cachedbitmap.h"
#include "document/framelink.h"
#include "document/nx3doc.h"
#include "document/viewdoc.h"
#include "sky/sky.h"
#include "filters/filterpages.h"
#include "filters/rangeslider.h"
#include "panels/controls.h"
#include "res/resids.h"

#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// The check box writes straight into this variable, so the choice holds after Cancel too and for
// the next box.
int g_ShowPreview = 1;
int g_LastFilterPage = 0;

namespace {

enum : int {
    kTemplate = IDD_FILTER_BOX,
    // The category ids follow page order, and the two sky boxes come right after them: OnCommand
    // tests 1640 .. 1650 as one range.
    kFirstCategory = 1640, kLastCategory = 1648, kNaturalSky = 1649, kMilkyWay = 1650,
    kMagnitudeLabel = 1712, kMagnitudeEdit = 1713, kSliderPlace = 1666, kShowPreview = 1976, kLinkedToZoom = 1975,
    kPreviewFrame = 1540, kSliderId = 2666,
};
// Focus notices of the category boxes (BS_NOTIFY).
constexpr int kButtonSetFocus = 6, kButtonKillFocus = 7;

// The category switch of each page, in page order.
int16_t DisplaySettings::* const kCategory[9] = {
    &DisplaySettings::m_planetsOn, &DisplaySettings::m_moonsOn, &DisplaySettings::m_asteroidsOn,
    &DisplaySettings::m_cometsOn, &DisplaySettings::m_spacecraftOn, &DisplaySettings::m_starsOn,
    &DisplaySettings::m_deepSkyOn, &DisplaySettings::m_constellationsOn, &DisplaySettings::m_guidesOn,
};

CFont* MakeFont(int height, int weight)
{
    auto* f = new CFont;
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    std::strcpy(lf.lfFaceName, "Arial");
    f->CreateFontIndirect(&lf);
    return f;
}

// The history of a document stops recording for the life of the object.
class SuspendHistory {
public:
    // With no document or no history this does nothing. The flag is cleared at the end and not put
    // back to its former value, so two of these must not overlap on one history.
    explicit SuspendHistory(CNX3Doc* doc) : m_history(doc ? doc->GetHistory() : nullptr)
    {
        if (m_history)
            m_history->m_suspended = 1;
    }
    ~SuspendHistory()
    {
        if (m_history)
            m_history->m_suspended = 0;
    }
    SuspendHistory(const SuspendHistory&) = delete;
    SuspendHistory& operator=(const SuspendHistory&) = delete;

private:
    CCommandHistory* m_history;
};

// Owner and position type of one document into another.
void CopyPlace(CNX3Doc& from, CNX3Doc& to)
{
    int32_t type = 0, index = 0;
    from.GetPositionOwner(type, index);
    to.SetPositionOwner(type, index, 1);
    to.SetPositionType(from.GetPositionType(), 1);
}

// The object one document is centred on (none included, never the object that merely
// stands nearest the middle of its view) into another, when they differ: centring again
// on the same object would turn the view back onto it.
void CopyCenterOn(CNX3Doc& from, CNX3Doc& to)
{
    int32_t type = 0, index = 0, toType = 0, toIndex = 0;
    from.GetCenterOn(type, index, 0);
    to.GetCenterOn(toType, toIndex, 0);
    if (type != toType || index != toIndex)
        to.SetCenterOn(type, index);
}

// The time, when it differs: setting a time lets a centred object go when nothing is in
// the frame.
void CopyTime(CNX3Doc& from, CNX3Doc& to)
{
    int32_t jd = 0, toJd = 0;
    double fraction = 0, toFraction = 0;
    from.GetTimeValue(jd, fraction);
    to.GetTimeValue(toJd, toFraction);
    if (jd != toJd || fraction != toFraction)
        to.SetTimeValue(jd, fraction, 1);
}

}  // namespace

// ---- preview ---------------------------------------------------------------------------------

CFiltersPreview::CFiltersPreview() = default;

// Leaves the document's view list first, so the document must still exist here; the sheet destroys
// its window before deleting the working copy.
CFiltersPreview::~CFiltersPreview()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_surface.Destroy();
}

BOOL CFiltersPreview::Create(UINT id, CWnd* parent, const RECT& rect, CNX3Doc* doc)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The window starts on the middle of the image: an 800 wide image in a 200 wide window gives
    // left 300 and right 500.
    m_visibleRect.left = (m_imageWidth - w) / 2;
    m_visibleRect.top = (m_imageHeight - h) / 2;
    m_visibleRect.right = m_visibleRect.left + w;
    m_visibleRect.bottom = m_visibleRect.top + h;
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    GetClientRect(&m_clientRect);
    m_pWorkDoc = doc;
    if (doc) {
        doc->AddView(this);
        doc->SetRollLock(1);
    }
    m_surface.Create(m_imageWidth, m_imageHeight);
    return TRUE;
}

// Draws the whole image, including what lies outside the window, so that a drag needs only Show.
void CFiltersPreview::Render()
{
    if (!m_pWorkDoc)
        return;
    CWaitCursor wait;
    SkyItemArray hits;
    // The same projection and scene as the main view, at the main view's scale.
    ViewDocRenderFrame(*m_pWorkDoc, m_surface, hits, m_imageWidth, m_imageHeight);
    ++m_renders;
}

void CFiltersPreview::Show()
{
    if (GetSafeHwnd() && m_surface.IsValid())
        m_surface.BlitRect(m_hWnd, m_clientRect, CPoint(m_visibleRect.left, m_visibleRect.top));
}

void CFiltersPreview::OnUpdate(CView*, LPARAM, CObject*)
{
    Render();
    Show();
}

void CFiltersPreview::OnDraw(CDC*)
{
    Show();
}

void CFiltersPreview::ButtonDown(CPoint p)
{
    m_dragging = 1;
    // The capture keeps the moves coming when the mouse leaves the window during a drag.
    if (GetSafeHwnd())
        SetCapture();
    m_lastMouse = p;
}

void CFiltersPreview::MouseMoved(CPoint p)
{
    if (!m_dragging)
        return;
    // The part shown moves against the mouse, so the picture follows it: 10 pixels to the right
    // lower left by 10.
    m_visibleRect.OffsetRect(m_lastMouse.x - p.x, m_lastMouse.y - p.y);
    const int cw = m_clientRect.Width(), ch = m_clientRect.Height();
    if (m_visibleRect.left < 0) {
        m_visibleRect.left = 0;
        m_visibleRect.right = cw;
    }
    if (m_visibleRect.top < 0) {
        m_visibleRect.top = 0;
        m_visibleRect.bottom = ch;
    }
    if (m_visibleRect.right > m_imageWidth) {
        m_visibleRect.right = m_imageWidth;
        m_visibleRect.left = m_imageWidth - cw;
    }
    if (m_visibleRect.bottom > m_imageHeight) {
        m_visibleRect.bottom = m_imageHeight;
        m_visibleRect.top = m_imageHeight - ch;
    }
    Show();
    // Kept even when the edge stopped the move, so that dragging back takes effect at once.
    m_lastMouse = p;
}

void CFiltersPreview::ButtonUp()
{
    m_dragging = 0;
    // Only a capture this window still holds is released; another window may have taken it.
    if (GetSafeHwnd() && CWnd::GetCapture() == this)
        ::ReleaseCapture();
}

LRESULT CFiltersPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The coordinates are signed: with the mouse captured they go negative left of and above the
    // window.
    const CPoint p(short(LOWORD(lParam)), short(HIWORD(lParam)));
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        OnDraw(&dc);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: ButtonDown(p); return 0;
    case WM_MOUSEMOVE: {
        // Only the latest position of a burst of mouse messages counts.
        MSG next;
        // A waiting button message drops this move as well. m_lastMouse stays, so the next move
        // covers the whole distance.
        if (::PeekMessage(&next, m_hWnd, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE))
            return 0;
        MouseMoved(p);
        return 0;
    }
    case WM_LBUTTONUP: ButtonUp(); return 0;
    case WM_MOUSEACTIVATE: return 1;   // MA_ACTIVATE: the view never activates a frame
    case WM_SIZE: {
        const LRESULT r = CView::WindowProc(message, wParam, lParam);
        GetClientRect(&m_clientRect);
        m_visibleRect.right = m_visibleRect.left + m_clientRect.Width();
        m_visibleRect.bottom = m_visibleRect.top + m_clientRect.Height();
        return r;
    }
    default: break;
    }
    return CView::WindowProc(message, wParam, lParam);
}

// ---- sheet -----------------------------------------------------------------------------------


CFiltersSheet::CFiltersSheet(CWnd* parent, CNX3Doc* doc)
    : CVertPropertySheet(kTemplate, parent, 40, 7, 110), m_pDoc(doc), m_pMagnitudeSlider(new CRangeSlider),
      m_pBoldFont(MakeFont(-12, FW_BOLD)), m_pSmallFont(MakeFont(-11, FW_NORMAL)), m_pNormalFont(MakeFont(-12, FW_NORMAL)),
      m_pWorkDoc(new CNX3Doc)
{
    // The slider counts tenths of a magnitude: 200 is 20.0 and 65 is 6.5.
    m_pMagnitudeSlider->SetRange(0, 200, FALSE);
    CopyDocumentState();
}

CFiltersSheet::~CFiltersSheet()
{
    // The window goes first, since its controls use the fonts and the preview is a view of the
    // working copy.
    if (GetSafeHwnd())
        DestroyWindow();
    delete m_pMagnitudeSlider;
    delete m_pBoldFont;
    delete m_pSmallFont;
    delete m_pNormalFont;
    // The preview went with the window; the working copy is no longer drawn.
    delete m_pWorkDoc;
}

void CFiltersSheet::CopyDocumentState()
{
    if (!m_pDoc)
        return;
    SuspendHistory quiet(m_pDoc);
    CNX3Doc& from = *m_pDoc;
    CNX3Doc& to = *m_pWorkDoc;
    to.CopyViewingState(from);
    CopyPlace(from, to);
    CopyCenterOn(from, to);
    to.SetDirectionType(from.GetDirectionType());
    // lon and lat serve the position and then both forms of direction, so each read must stay
    // directly before its own write.
    double lon = 0, lat = 0, dist = 0;
    from.GetPositionValue(lon, lat, dist);
    to.SetPositionValue(lon, lat, dist, 1);
    from.GetDirectionValue(lon, lat);
    to.SetDirectionRaDec(lon, lat);
    from.GetDirectionAzmAlt(lon, lat);
    to.SetDirectionAzmAlt(lon, lat);
    CopyTime(from, to);
    to.SetRollRefPlane(from.GetRollRefPlane());
    to.SetRollAngle(from.UpdateRollAngle());
    to.SetZoomValue(from.GetZoomValue());
    // Setting the place and the time above lets the copy's centred object go: the copy
    // starts centred on what the document is.
    CopyCenterOn(from, to);
}

BOOL CFiltersSheet::OnInitDialog()
{
    CVertPropertySheet::OnInitDialog();
    // Centred, 5 pixels below the top of the sky: the main window's title and menu bar
    // stay in view.
    CRect w;
    GetWindowRect(&w);
    int top = 0;
    if (auto* frame = MainFrameLink())
        if (frame->FrameWindow()->GetSafeHwnd())
            top = frame->GetSkyArea().top;
    SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - w.Width()) / 2, top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    // The category boxes beside their tabs, the two sky boxes in the same column.
    for (int i = 0; i < 9 && i < m_pageCount; ++i) {
        CWnd* box = GetDlgItem(kFirstCategory + i);
        if (!box)
            continue;
        CRect r;
        box->GetWindowRect(&r);
        ScreenToClient(&r);
        // The box is centred in the space left of the tabs: 40 pixels and a 16 wide box give x =
        // 12. Its height is centred on its tab in the same way.
        const int x = (m_tabColumnX - r.Width()) / 2;
        const int tabHeight = m_tabBottoms[i] - m_tabTops[i];
        box->SetWindowPos(nullptr, x, m_tabColumnY + m_tabTops[i] + (tabHeight - r.Height()) / 2, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER);
    }
    if (CWnd* first = GetDlgItem(kFirstCategory)) {
        CRect fr;
        first->GetWindowRect(&fr);
        // The first category box gives the width, so the sky boxes line up with that column; they
        // keep their own y.
        const int x = (m_tabColumnX - fr.Width()) / 2;
        for (int id : {kNaturalSky, kMilkyWay}) {
            if (CWnd* box = GetDlgItem(id)) {
                CRect r;
                box->GetWindowRect(&r);
                ScreenToClient(&r);
                box->SetWindowPos(nullptr, x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
        }
    }

    if (CWnd* place = GetDlgItem(kSliderPlace)) {
        CRect r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        m_pMagnitudeSlider->Create(SLS_THINTRACK | SLS_TICKS | SLS_NOLOWTHUMB, r, this, kSliderId);
        int lo = 0, hi = 0;
        m_pMagnitudeSlider->GetRange(lo, hi);
        m_pMagnitudeSlider->SetTickSpacing(unsigned(hi - lo) / 2, FALSE);
        m_pMagnitudeSlider->SetBands(4, 1, FALSE);
        // Adding 0.5 rounds to the nearest tenth, as the conversion to int cuts off: 6.47 gives
        // 65, not 64.
        m_pMagnitudeSlider->SetValues(0, int(m_limitingMagnitude * 10 + 0.5f), TRUE);
    }
    for (int id : std::initializer_list<int>{IDOK, IDCANCEL, kMagnitudeLabel, kMagnitudeEdit, kNaturalSky, kMilkyWay, kLinkedToZoom, kShowPreview})
        if (CWnd* c = GetDlgItem(id))
            c->SendMessage(WM_SETFONT, WPARAM(m_pBoldFont->GetSafeHandle()), FALSE);
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(kMagnitudeEdit))) {
        // Room for two digits, the point and two decimals, as in 20.00.
        edit->SetLimitText(5);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(m_limitingMagnitude));
        // Setting the text sends EN_CHANGE at once, which runs FilterMagnitudeText; while
        // m_filtering is above 0 that returns without touching the text.
        ++m_filtering;
        edit->SetWindowText(text);
        --m_filtering;
    }
    if (CWnd* frame = GetDlgItem(kPreviewFrame)) {
        CRect r;
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
        r.DeflateRect(3, 3);
        m_pPreview = new CFiltersPreview;
        if (!m_pPreview->Create(UINT(-1), this, r, m_pWorkDoc)) {
            delete m_pPreview;
            m_pPreview = nullptr;
        }
    }
    ShowWindow(SW_SHOW);
    UpdateWindow();
    if (g_ShowPreview)
        m_pWorkDoc->Refresh(nullptr, 0, nullptr);
    SaveIntegration();
    PostAfterInit();
    return TRUE;
}

// Loading takes the values from the document, but saving writes to the working copy, so the sheet
// leaves the document's settings alone until OK.
void CFiltersSheet::DoDataExchange(CDataExchange* pDX)
{
    CVertPropertySheet::DoDataExchange(pDX);
    const bool saving = pDX->m_bSaveAndValidate;
    if (!saving && m_pDoc) {
        const DisplaySettings& d = m_pDoc->GetDisplaySettings();
        for (int i = 0; i < 9; ++i)
            m_categoryOn[i] = d.*kCategory[i] ? 1 : 0;
        m_naturalSkyColor = d.m_naturalSkyColor ? 1 : 0;
        m_milkyWay = d.m_milkyWayOn ? 1 : 0;
        m_linkedToZoom = d.m_magnitudeLinkedToZoom ? 1 : 0;
        m_limitingMagnitude = d.m_limitingMagnitude;
    }
    if (saving) {
        char text[32] = {};
        GetDlgItemText(kMagnitudeEdit, text, sizeof text);
        // Empty text or text without a number gives 0. The value is not limited here;
        // CommitMagnitude does that when the field is left.
        m_limitingMagnitude = float(std::atof(text));
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(m_limitingMagnitude));
        ++m_filtering;
        SetDlgItemText(kMagnitudeEdit, text);
        --m_filtering;
    }
    for (int i = 0; i < 9; ++i)
        DDX_Check(pDX, kFirstCategory + i, m_categoryOn[i]);
    DDX_Check(pDX, kNaturalSky, m_naturalSkyColor);
    DDX_Check(pDX, kMilkyWay, m_milkyWay);
    DDX_Check(pDX, kLinkedToZoom, m_linkedToZoom);
    DDX_Check(pDX, kShowPreview, g_ShowPreview);
    if (saving) {
        StoreToWorkingCopy();
        // m_previewEnabled is cleared in OnOK, so a save while closing does not render a preview.
        if (m_previewEnabled && g_ShowPreview)
            m_pWorkDoc->Refresh(nullptr, 0, nullptr);
    } else if (m_pMagnitudeSlider) {
        m_pMagnitudeSlider->SetValues(0, int(m_limitingMagnitude * 10 + 0.5f), FALSE);
    }
}

void CFiltersSheet::StoreToWorkingCopy()
{
    DisplaySettings& d = m_pWorkDoc->GetDisplaySettings();
    d.m_limitingMagnitude = m_limitingMagnitude;
    const double zoom = m_pWorkDoc->GetZoomValue();
    // The limit is brought back to zoom 1: 8.5 at zoom 10 gives 8.5 - 5 x 1 = 3.5. A zoom of 0 or
    // less counts as 1, since it has no logarithm.
    d.m_baseLimitingMagnitude = float(m_limitingMagnitude - 5 * std::log10(zoom > 0 ? zoom : 1));
    d.m_magnitudeLinkedToZoom = int16_t(m_linkedToZoom);
    for (int i = 0; i < 9; ++i)
        d.*kCategory[i] = int16_t(m_categoryOn[i]);
    d.m_naturalSkyColor = int16_t(m_naturalSkyColor);
    d.m_milkyWayOn = int16_t(m_milkyWay);
}

void CFiltersSheet::RefreshPreview()
{
    if (g_ShowPreview)
        m_pWorkDoc->Refresh(nullptr, 0, nullptr);
}

// Keeps digits and the first point. One character goes per call, and setting the text brings the
// next call: "1a.5." becomes "1.5." and then "1.5".
void CFiltersSheet::FilterMagnitudeText()
{
    if (m_filtering)
        return;
    char text[10] = {};
    GetDlgItemText(kMagnitudeEdit, text, 10);
    bool point = false;
    for (size_t i = 0; text[i]; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        // The first character that may not stand here goes; the change comes back here.
        std::memmove(text + i, text + i + 1, std::strlen(text + i));
        SetDlgItemText(kMagnitudeEdit, text);
        return;
    }
}

// Ends an edit of the magnitude: the text is limited to the slider's range, written to the slider
// and back to the field, and then saved. 25 becomes 20.00 with the slider at 200.
void CFiltersSheet::CommitMagnitude()
{
    char text[32] = {};
    GetDlgItemText(kMagnitudeEdit, text, sizeof text);
    double value = std::atof(text);
    int lo = 0, hi = 200;
    m_pMagnitudeSlider->GetRange(lo, hi);
    if (value < lo / 10)
        value = lo / 10;
    if (value > hi / 10)
        value = hi / 10;
    // The slider rounds to tenths but the text keeps two decimals: 6.47 sets 65 and shows 6.47.
    m_pMagnitudeSlider->SetValues(0, int(value * 10 + 0.5), TRUE);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.2f", value);
    ++m_filtering;
    SetDlgItemText(kMagnitudeEdit, shown);
    --m_filtering;
    // Reads the magnitude back from the field, so the limited text must be there first.
    UpdateData(TRUE);
}

BOOL CFiltersSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Enter can arrive as IDOK while another control has the focus. The box closes only when the
    // OK button itself has it; in the magnitude field the value is committed, elsewhere the
    // controls are saved.
    if (id == IDOK) {
        CWnd* focus = CWnd::GetFocus();
        const int focusId = focus && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
        if (focusId == kMagnitudeEdit)
            CommitMagnitude();
        else if (focusId == IDOK)
            OnOK();
        else
            UpdateData(TRUE);
        return TRUE;
    }
    if (id == kMagnitudeEdit) {
        if (code == EN_CHANGE)
            FilterMagnitudeText();
        else if (code == EN_KILLFOCUS)
            CommitMagnitude();
        return TRUE;
    }
    if (code == BN_CLICKED &&
        ((id >= kFirstCategory && id <= kMilkyWay) || id == kLinkedToZoom || id == kShowPreview)) {
        UpdateData(TRUE);
        return TRUE;
    }
    if ((code == kButtonSetFocus || code == kButtonKillFocus) && id >= kFirstCategory && id <= kLastCategory) {
        CWnd* first = GetDlgItem(kFirstCategory);
        CWnd* last = GetDlgItem(kLastCategory);
        if (first && last) {
            CRect a, b;
            first->GetWindowRect(&a);
            last->GetWindowRect(&b);
            ScreenToClient(&a);
            ScreenToClient(&b);
            // Covers the whole category column with 5 pixels to spare, so the old focus rectangle,
            // drawn 2 pixels outside its box, is within the area.
            CRect r(a.left - 5, a.top - 5, b.right + 5, b.bottom + 5);
            InvalidateRect(&r, TRUE);
        }
        return TRUE;
    }
    return CVertPropertySheet::OnCommand(wParam, lParam);
}

void CFiltersSheet::OnOK()
{
    g_LastFilterPage = GetActiveIndex();
    m_previewEnabled = 0;
    CVertPropertySheet::OnOK();
    if (m_nModalResult != IDOK || !m_pDoc)
        return;
    // The history needs the old and the new settings, so this comes before the assignment that
    // makes both equal.
    if (CCommandHistory* h = m_pDoc->GetHistory())
        h->AddFilterChange(m_pDoc->GetDisplaySettings(), m_pWorkDoc->GetDisplaySettings());
    m_pDoc->GetDisplaySettings() = m_pWorkDoc->GetDisplaySettings();
    {
        SuspendHistory quiet(m_pDoc);
        // The time before the centre, so that the document ends centred as the copy is.
        CopyPlace(*m_pWorkDoc, *m_pDoc);
        CopyTime(*m_pWorkDoc, *m_pDoc);
        CopyCenterOn(*m_pWorkDoc, *m_pDoc);
    }
    m_pDoc->Refresh(nullptr, 0, nullptr);
}

// The layers' integration contexts, in the order asteroid, comet, spacecraft, with the
// flags of the display settings that switch them on.
namespace {
struct IntegrationSlot {
    int32_t objectType;
    int16_t DisplaySettings::*flag;
};
const IntegrationSlot kIntegrationSlots[3] = {
    {4, &DisplaySettings::m_asteroidPreciseOrbit},
    {3, &DisplaySettings::m_cometPreciseOrbit},
    {7, &DisplaySettings::m_spacecraftPreciseOrbit},
};
}  // namespace

// Copies the contexts byte by byte for Cancel, only where one exists and its flag is on in the
// document. The copy takes the size of the buffer, so a context must be at least that large.
void CFiltersSheet::SaveIntegration()
{
    T_Sky* sky = GetSky();
    if (!sky || !m_pDoc)
        return;
    for (int i = 0; i < 3; ++i) {
        const void* context = sky->GetIntegrationData(kIntegrationSlots[i].objectType);
        m_integrationSaved[i] = context && m_pDoc->GetDisplaySettings().*kIntegrationSlots[i].flag;
        if (m_integrationSaved[i])
            std::memcpy(m_savedIntegration[i], context, sizeof m_savedIntegration[i]);
    }
}

// Asks for each context again instead of keeping its address, and leaves alone the ones that were
// not saved.
void CFiltersSheet::RestoreIntegration()
{
    T_Sky* sky = GetSky();
    if (!sky)
        return;
    for (int i = 0; i < 3; ++i)
        if (void* context = sky->GetIntegrationData(kIntegrationSlots[i].objectType); context && m_integrationSaved[i])
            std::memcpy(context, m_savedIntegration[i], sizeof m_savedIntegration[i]);
}

void CFiltersSheet::OnCancel()
{
    g_LastFilterPage = GetActiveIndex();
    // Before the refresh below, which would otherwise draw from contexts that may have changed
    // while the box was open.
    RestoreIntegration();
    CVertPropertySheet::OnCancel();
    // The layers draw from the document's settings again. Its history is left as it was:
    // nothing of the box is undoable after Cancel, not even an empty step.
    if (m_pDoc) {
        SuspendHistory quiet(m_pDoc);
        m_pDoc->Refresh(nullptr, 0, nullptr);
    }
}

LRESULT CFiltersSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // The whole client area may take the focus rectangle of a category box.
        InvalidateRect(nullptr, FALSE);
        // The invalidation must come before this: BeginPaint takes the clip area from the update
        // region and then empties it, so no endless painting follows.
        CPaintDC dc(this);
        PaintTabs(dc);
        CWnd* focus = CWnd::GetFocus();
        const int id = focus && focus->GetParent() == this ? focus->GetDlgCtrlID() : 0;
        if (id >= kFirstCategory && id <= kLastCategory) {
            CRect r;
            focus->GetWindowRect(&r);
            ScreenToClient(&r);
            CRect f(r.left - 2, r.top - 2, r.right + 1, r.bottom + 1);
            dc.DrawFocusRect(&f);
        }
        return 0;
    }
    case UM_SLIDER_MOVED: {
        char text[32];
        // The high word is the upper thumb in tenths: 65 shows as 6.50. Nothing is saved until the
        // thumb is released.
        std::snprintf(text, sizeof text, "%.2f", HIWORD(lParam) / 10.0);
        ++m_filtering;
        SetDlgItemText(kMagnitudeEdit, text);
        --m_filtering;
        return 0;
    }
    case UM_SLIDER_RELEASED: UpdateData(TRUE); return 0;
    case UM_FILTER_PAGE_CHANGED: {
        const int i = int(wParam);
        CButton* box = i >= 0 && i < 9 ? static_cast<CButton*>(GetDlgItem(kFirstCategory + i)) : nullptr;
        // Changing a page whose category is off switches the category on. SetCheck sends no
        // BN_CLICKED, hence the save here, which also refreshes the preview; otherwise the page
        // has already stored its values and a redraw is enough.
        if (box && box->GetCheck() == BST_UNCHECKED) {
            box->SetCheck(BST_CHECKED);
            UpdateData(TRUE);
        } else {
            RefreshPreview();
        }
        return 0;
    }
    default: break;
    }
    return CVertPropertySheet::WindowProc(message, wParam, lParam);
}

// ---- pages' common part ----------------------------------------------------------------------

CFiltersSheet* CFilterPage::FilterSheet() const
{
    // Null while the parent is not a filter sheet; OnInitDialog then leaves fonts and working copy
    // unset.
    return dynamic_cast<CFiltersSheet*>(GetParent());
}

BOOL CFilterPage::OnInitDialog()
{
    if (CFiltersSheet* sheet = FilterSheet()) {
        // Borrowed from the sheet, which deletes them after its window. Taken before the base call
        // so that they are there for whatever it starts.
        m_pBoldFont = sheet->GetBoldFont();
        m_pSmallFont = sheet->GetSmallFont();
        m_pWorkDoc = sheet->GetWorkDoc();
    }
    return CVertPropertyPage::OnInitDialog();
}

CRect CFilterPage::ChildRect(int id) const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

CMenuChoiceField* CFilterPage::MakeChoiceField(int placeId, int menu, CFont* font, int item)
{
    const CRect r = ChildRect(placeId);
    auto* f = new CMenuChoiceField;
    f->SetMenuId(menu);
    f->CreateStyled(10000, this, r.left, r.top, r.Width(), r.Height(), TRUE);
    f->SetFieldFont(font);
    f->SetCurrentItem(item);
    f->ShowWindow(SW_SHOW);
    return f;
}

CachedBitmap* CFilterPage::LoadPicture(const char* virtualPath)
{
    // Returned even when the loading failed, so the caller must ask IsLoaded before drawing, and
    // delete it.
    auto* b = new CachedBitmap;
    b->SetPath(ResolveMediaPath(virtualPath));
    b->Load();
    return b;
}

// Posted and not sent, so that the page's handler has returned before the sheet acts on the
// Cancel.
void CFilterPage::PostCancelToSheet()
{
    if (CWnd* sheet = GetParent())
        sheet->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

// True means the id is dealt with and the caller should stop. OK on a page, as from Enter, only
// saves and leaves the box open; Cancel is passed on to the sheet.
bool CFilterPage::OnOkOrCancel(int id)
{
    if (id == IDOK) {
        if (m_initialised)
            UpdateData(TRUE);
        return true;
    }
    if (id == IDCANCEL) {
        PostCancelToSheet();
        return true;
    }
    return false;
}

// Posted, so the sheet acts after the page's exchange has finished; the page index tells it which
// category box to check.
void CFilterPage::PostChanged()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(UM_FILTER_PAGE_CHANGED, WPARAM(m_pageIndex), 0);
}

// ---- the menu command ------------------------------------------------------------------------

int RunFilterBox(FrameLink* frame, CNX3Doc* doc, int initialPage)
{
    if (!doc)
        return IDCANCEL;
    auto sheet = std::make_unique<CFiltersSheet>(FrameWindowOf(frame), doc);
    std::vector<std::unique_ptr<CVertPropertyPage>> pages = MakeFilterPages(doc);
    static const int kGaps[9] = {0, 0, 0, 0, 10, 10, 0, 0, 10};
    for (size_t i = 0; i < pages.size() && i < 9; ++i) {
        CString caption;
        if (!caption.LoadString(UINT(IDS_FILTER_CAPTION_FIRST + i)))
            caption = "";
        sheet->AddTabPage(pages[i].get(), caption, kGaps[i], 20);
    }
    // Made after the sheet, so at the function's end they would go before it; the explicit reset
    // below ends the sheet while its tab fonts still exist.
    std::unique_ptr<CFont> normal(MakeFont(-13, FW_NORMAL)), bold(MakeFont(-12, FW_BOLD));
    sheet->SetTabFonts(normal.get(), bold.get(), FALSE);
    sheet->SetInitialPage(initialPage);
    if (frame)
        frame->SetFiltersSheet(sheet.get());
    // The frame knows the sheet only during the modal run; the pointer is cleared before the sheet
    // is deleted.
    const int result = int(sheet->DoModal());
    if (frame)
        frame->SetFiltersSheet(nullptr);
    // The sheet's window and the pages' windows go before the page objects.
    sheet.reset();
    pages.clear();
    return result;
}

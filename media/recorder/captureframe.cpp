/*
 * Lets the user pick a rectangle of the sky view and turns its picture into DIB data. A small
 * popup grip sits in the rectangle's lower-right corner; dragging it asks CaptureFrame to move or
 * resize, and accepted changes reach the owning recorder, which grabs a frame when the drag ends.
 * CaptureFrame remembers the previous rectangle so that Erase can restore the picture under the
 * old outline. FrameOverlay then copies the rectangle into a memory bitmap with Grab, takes
 * information lines on top, and hands out a header and pixels. Create must succeed before these
 * calls do anything, and CopyBits needs a header made first.
 */
#include "media/recorder/captureframe.h"
#include "document/framelink.h"
#include "document/skyviewlink.h"
#include "framework/dibsurface.h"
#include "framework/skyutil.h"
#include "media/recorder/movierecorder.h"
#include "panels/panelmanager.h"

#include <algorithm>
#include <cstring>

const char* const g_GripClassName = "NXCaptureGrip";

namespace {

constexpr int kGripInset = 5;  // the grip's corner lies this far inside the rectangle's
constexpr UINT kGripButtonId = 10;
constexpr UINT kGripBitmap = 150;
constexpr DWORD kCoreHeaderSize = 12;  // the old OS/2 form: RGB triples in its colour table

CPalette* FramePalette()
{
    // Null while there is no main frame. Callers then skip selecting a palette or fall back to the
    // stock one.
    auto* frame = MainFrameLink();
    return frame ? frame->GetPalette() : nullptr;
}

// The palette a frame header is made with: the one given, else the stock palette.
HPALETTE PaletteOrStock(CPalette* palette)
{
    if (palette && palette->GetSafeHandle())
        return (HPALETTE)palette->GetSafeHandle();
    return (HPALETTE)GetStockObject(DEFAULT_PALETTE);
}

void ActivatePanelColumns()
{
    if (auto* frame = MainFrameLink())
        if (PanelManager* pm = frame->GetPanelManager())
            pm->ActivateColumns();
}

}  // namespace

void RegisterCaptureGripClass()
{
    // A class name can be registered only once per module, so later calls return early. The flag
    // stays false after a failure, so the next grip tries again.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASS wc{};
    // DefWindowProc is enough here: MFC subclasses the window in CreateEx, and the message map
    // gets the messages from there.
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = g_GripClassName;
    registered = RegisterClass(&wc) != FALSE;
}

// ---- Grip -------------------------------------------------------------------

BOOL CGripButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The button covers the grip, so the mouse messages arrive here first. They go to the parent
    // instead of the base class, whose button handling would take the capture for itself. The
    // coordinates need no conversion because the button lies at (0, 0) of the grip.
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
        if (CWnd* grip = GetParent())
            grip->SendMessage(message, wParam, lParam);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CBitmapButton::OnWndMsg(message, wParam, lParam, pResult);
}

BEGIN_MESSAGE_MAP(CCaptureGripWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CCaptureGripWnd::CreateGrip(const RECT& rect, SkyViewLink* view, CaptureFrame* frame)
{
    // Stored before the checks, so both pointers are set even when no window is made. The
    // rectangle is in client coordinates of the sky window.
    m_pView = view;
    m_pFrame = frame;
    CWnd* sky = view ? view->GetSkyWnd() : nullptr;
    if (!sky || !sky->GetSafeHwnd())
        return FALSE;
    RegisterCaptureGripClass();
    CRect grip(rect.right - kButtonSize - kGripInset, rect.bottom - kButtonSize - kGripInset,
               rect.right - kGripInset, rect.bottom - kGripInset);
    // A popup is placed in screen coordinates. It is owned by the view's window and created
    // without WS_VISIBLE, so it stays hidden until ShowGrip.
    sky->ClientToScreen(&grip);
    if (!CreateEx(0, g_GripClassName, "", WS_POPUP | WS_CLIPSIBLINGS, grip.left, grip.top, grip.Width(),
                  grip.Height(), view->GetViewWnd()->GetSafeHwnd(), nullptr))
        return FALSE;
    m_resizeCursor = ::LoadCursor(nullptr, IDC_SIZENWSE);
    m_moveCursor = ::LoadCursor(nullptr, IDC_SIZEALL);
    if (m_button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, kButtonSize, kButtonSize),
                        this, kGripButtonId)) {
        m_button.LoadBitmaps(kGripBitmap);
        m_button.SizeToContent();
    }
    ActivatePanelColumns();
    return TRUE;
}

void CCaptureGripWnd::OnLButtonDown(UINT, CPoint point)
{
    // The drag is measured in screen coordinates because the grip itself moves along, which would
    // shift its client coordinates under a resting pointer.
    ClientToScreen(&point);
    m_lastPoint = point;
    m_dragging = 1;
    // With the capture the grip keeps getting mouse messages while it is hidden and while the
    // pointer is outside it.
    SetCapture();
    if (m_pFrame)
        m_pFrame->SetTracking(1);
    ShowWindow(SW_HIDE);
    // The information lines leave the screen while the rectangle moves.
    if (m_pFrame && m_pView && m_pView->GetSkyWnd()->GetSafeHwnd()) {
        // Two pixels are left out on each side so that the copy from the surface does not paint
        // over the outline. A rectangle that shrinks to nothing is skipped.
        CRect inside(m_pFrame->GetRect());
        inside.DeflateRect(2, 2);
        if (!inside.IsRectEmpty())
            m_pView->GetSurface().BlitRect(m_pView->GetSkyWnd()->GetSafeHwnd(), inside, inside.TopLeft());
    }
}

void CCaptureGripWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging) {
        if (!(GetKeyState(VK_LBUTTON) & 0x8000)) {
            m_dragging = 0;
            ShowWindow(SW_SHOWNA);
            ReleaseCapture();
            return;
        }
        ClientToScreen(&point);
        if (point == CPoint(m_lastPoint) || !m_pFrame)
            return;
        const int dx = point.x - m_lastPoint.x, dy = point.y - m_lastPoint.y;
        // The mode was chosen by the last move before the press and stays fixed for the whole
        // drag.
        const BOOL accepted = m_resizeMode ? m_pFrame->Resize(dx, dy) : m_pFrame->Move(dx, dy);
        if (accepted) {
            CRect r;
            GetWindowRect(&r);
            // The lower-right corner shifts by (dx, dy) in both modes, so the grip does too. It
            // has to be moved here because PlaceGrip does nothing while the grip is hidden.
            SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (m_pView)
                m_pView->DrawCaptureFrame();
            // Updated only for an accepted step, so the pointer keeps its distance to the
            // rectangle. With left at 3, a step of -5 is refused; when the pointer comes back by
            // 2, the step counts as -3 from the old point and brings left to 0.
            m_lastPoint = point;
        }
        return;
    }
    // The lower-right triangle of the button resizes, the rest moves.
    const int resize = kButtonSize - point.x < point.y ? 1 : 0;
    // The dividing line is x + y = kButtonSize: the point (kButtonSize, 1) resizes, while (0,
    // kButtonSize) still moves.
    HCURSOR wanted = resize ? m_resizeCursor : m_moveCursor;
    m_resizeMode = resize;
    if (wanted && ::GetCursor() != wanted)
        ::SetCursor(wanted);
}

void CCaptureGripWnd::OnLButtonUp(UINT, CPoint)
{
    EndDrag();
}

void CCaptureGripWnd::EndDrag()
{
    // Tracking ends before the recorder grabs its frame, and the recorder gets the focus only if
    // it still has a window after the grab.
    m_dragging = 0;
    ReleaseCapture();
    if (m_pFrame)
        m_pFrame->SetTracking(0);
    ShowWindow(SW_SHOWNA);
    ActivatePanelColumns();
    if (CMovieRecorderDialog* recorder = m_pFrame ? m_pFrame->GetOwner() : nullptr) {
        recorder->GrabFrame(0);
        if (recorder->GetSafeHwnd())
            recorder->SetFocus();
    }
}

// ---- Capture frame ----------------------------------------------------------

CaptureFrame::~CaptureFrame()
{
    // The grip holds a pointer to this frame, so its window must not outlive it.
    if (m_grip.GetSafeHwnd())
        m_grip.DestroyWindow();
}

CSize CaptureFrame::GetViewSize() const
{
    CWnd* sky = m_pView ? m_pView->GetSkyWnd() : nullptr;
    // Without a sky window the size is 0 x 0, so ClampToView collapses a rectangle to the origin
    // and IsInsideView refuses one with any extent to the right or downwards.
    if (!sky || !sky->GetSafeHwnd())
        return CSize(0, 0);
    CRect client;
    sky->GetClientRect(&client);
    return client.Size();
}

void CaptureFrame::ClampToView(RECT& rect) const
{
    const CSize size = GetViewSize();
    rect.left = std::clamp<LONG>(rect.left, 0, size.cx);
    rect.right = std::clamp<LONG>(rect.right, 0, size.cx);
    rect.top = std::clamp<LONG>(rect.top, 0, size.cy);
    rect.bottom = std::clamp<LONG>(rect.bottom, 0, size.cy);
}

BOOL CaptureFrame::IsInsideView(const RECT& rect) const
{
    const CSize size = GetViewSize();
    return rect.left >= 0 && rect.top >= 0 && rect.right <= size.cx && rect.bottom <= size.cy;
}

BOOL CaptureFrame::Init(const RECT& rect, CMovieRecorderDialog* owner, SkyViewLink* view)
{
    m_pOwner = owner;
    m_pView = view;
    RECT r = rect;
    ClampToView(r);
    // The document holds no rectangle before the recorder's first use: a rectangle too
    // small to hold the grip becomes the middle of the view, 320 x 240 or what fits.
    if (r.right - r.left < m_minRect.right || r.bottom - r.top < m_minRect.bottom) {
        // In a view of 800 x 600 this gives left 240, top 180, right 560, bottom 420.
        const CSize size = GetViewSize();
        const int w = std::min<int>(320, size.cx), h = std::min<int>(240, size.cy);
        r = {(size.cx - w) / 2, (size.cy - h) / 2, (size.cx - w) / 2 + w, (size.cy - h) / 2 + h};
    }
    m_rect = m_previousRect = r;
    // On failure the owner, view and rectangle stay set, but there is no grip window; ShowGrip and
    // PlaceGrip then return at once.
    if (!m_grip.CreateGrip(m_rect, view, this))
        return 0;
    CRect grip;
    m_grip.GetWindowRect(&grip);
    // The smallest size Resize accepts is the grip plus 5 pixels on each side. The rectangle is in
    // screen coordinates, so Resize uses only its width and height.
    grip.InflateRect(5, 5);
    m_minRect = grip;
    return 1;
}

void CaptureFrame::SetRect(const RECT& rect)
{
    // Takes the rectangle as it is, without clamping, a check of its size or a message to the
    // owner.
    m_previousRect = m_rect;
    m_rect = rect;
}

BOOL CaptureFrame::Move(int dx, int dy)
{
    // Set even when the move is refused; the previous and current rectangles are then equal, and
    // Erase works on the outline where it still stands.
    m_previousRect = m_rect;
    RECT moved = m_rect;
    OffsetRect(&moved, dx, dy);
    if (!IsInsideView(moved))
        return 0;
    m_rect = moved;
    if (m_pOwner)
        m_pOwner->ShowSizeAndPosition();
    return 1;
}

BOOL CaptureFrame::Resize(int dx, int dy)
{
    m_previousRect = m_rect;
    RECT resized = m_rect;
    // The upper-left corner stays fixed. A step that would go below the smallest size or leave the
    // view is refused whole, not cut down to what fits.
    resized.right += dx;
    resized.bottom += dy;
    if (resized.right - resized.left < m_minRect.right - m_minRect.left ||
        resized.bottom - resized.top < m_minRect.bottom - m_minRect.top || !IsInsideView(resized))
        return 0;
    m_rect = resized;
    if (m_pOwner)
        m_pOwner->ShowSizeAndPosition();
    return 1;
}

void CaptureFrame::PlaceGrip()
{
    CWnd* sky = m_pView ? m_pView->GetSkyWnd() : nullptr;
    if (!sky || !m_grip.GetSafeHwnd() || !m_grip.IsWindowVisible())
        return;
    // Must match the position worked out in CreateGrip, or the grip would jump at the first
    // redraw.
    CPoint corner(m_rect.right - kGripInset - CCaptureGripWnd::kButtonSize,
                  m_rect.bottom - kGripInset - CCaptureGripWnd::kButtonSize);
    sky->ClientToScreen(&corner);
    m_grip.SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CaptureFrame::Draw(CWnd* skyWnd)
{
    PlaceGrip();
    if (!skyWnd || !skyWnd->GetSafeHwnd())
        return;
    CClientDC dc(skyWnd);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(&pen);
    // LineTo leaves out its end pixel, and the next line begins with it, so the four lines close
    // without a gap. The outline includes column right and row bottom.
    dc.MoveTo(m_rect.left, m_rect.top);
    dc.LineTo(m_rect.right, m_rect.top);
    dc.LineTo(m_rect.right, m_rect.bottom);
    dc.LineTo(m_rect.left, m_rect.bottom);
    dc.LineTo(m_rect.left, m_rect.top);
    // The pen is destroyed before the device context, so it must be deselected first.
    dc.SelectObject(old);
}

void CaptureFrame::Erase(CDC* target, CDC* image)
{
    if (!target || !image)
        return;
    CPalette* palette = FramePalette();
    CPalette* oldPalette = palette ? target->SelectPalette(palette, TRUE) : nullptr;
    // Works on the previous rectangle, so it has to run after the change and before another one
    // overwrites it. Both contexts use the same coordinates.
    const RECT& r = m_previousRect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // One pixel longer than the width, because the outline's corner at (right, bottom) belongs to
    // no other strip.
    target->BitBlt(r.left, r.bottom, w + 1, 1, image, r.left, r.bottom, SRCCOPY);
    target->BitBlt(r.left, r.top, w, 1, image, r.left, r.top, SRCCOPY);
    target->BitBlt(r.left, r.top, 1, h, image, r.left, r.top, SRCCOPY);
    target->BitBlt(r.right, r.top, 1, h, image, r.right, r.top, SRCCOPY);
    if (oldPalette)
        target->SelectPalette(oldPalette, TRUE);
}

void CaptureFrame::ShowGrip(BOOL show)
{
    if (!m_grip.GetSafeHwnd())
        return;
    m_grip.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (show)
        PlaceGrip();
}

// ---- Overlay ----------------------------------------------------------------

CFont* InfoLineFont()
{
    // Made at first use and shared by later callers, who must not delete it. If no font could be
    // made, the next call tries again.
    static CFont font;
    if (!font.GetSafeHandle())
        CreateScaledFont(&font, 65, 0, FW_NORMAL, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
    return &font;
}

FrameOverlay::~FrameOverlay()
{
    Free();
}

void FrameOverlay::Free()
{
    if (m_pMemDC) {
        // The order matters: GDI does not delete a bitmap that is still selected into a context,
        // so the old one goes back first. All members are reset, so calling this twice does no
        // harm.
        if (m_hOldBitmap)
            m_pMemDC->SelectObject(CBitmap::FromHandle(m_hOldBitmap));
        delete m_pMemDC;
        m_pMemDC = nullptr;
    }
    m_hOldBitmap = nullptr;
    delete m_pWindowDC;
    m_pWindowDC = nullptr;
    m_bitmap.DeleteObject();
}

BOOL FrameOverlay::Create(const RECT& rect, CWnd* skyWnd)
{
    Free();
    m_rect = rect;
    // Width and height are rounded down to multiples of 4: 322 x 243 becomes 320 x 240. A side
    // below 4 becomes 0 and Create fails.
    m_rect.right = m_rect.left + (rect.right - rect.left) / 4 * 4;
    m_rect.bottom = m_rect.top + (rect.bottom - rect.top) / 4 * 4;
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (!skyWnd || !skyWnd->GetSafeHwnd() || w <= 0 || h <= 0)
        return 0;
    m_pWindowDC = new CClientDC(skyWnd);
    auto* memory = new CDC;
    // The bitmap is made compatible with the window's context; a new memory context holds a
    // monochrome bitmap and would yield another of that kind.
    if (!m_pWindowDC->GetSafeHdc() || !memory->CreateCompatibleDC(m_pWindowDC) ||
        !m_bitmap.CreateCompatibleBitmap(m_pWindowDC, w, h)) {
        // Free does not know this context yet, as m_pMemDC is set only after success.
        delete memory;
        Free();
        return 0;
    }
    m_pMemDC = memory;
    // The handle is kept, not the CBitmap pointer, because MFC may delete such a temporary object
    // at idle time.
    m_hOldBitmap = static_cast<HBITMAP>(m_pMemDC->SelectObject(&m_bitmap)->GetSafeHandle());
    return 1;
}

void FrameOverlay::Grab(CDC* image)
{
    if (!m_pMemDC || !image)
        return;
    CPalette* palette = FramePalette();
    CPalette* old = palette ? m_pMemDC->SelectPalette(palette, TRUE) : nullptr;
    const CSize size = GetSize();
    // The image is read at the rectangle's place in the view and lands at (0, 0) of the bitmap.
    m_pMemDC->BitBlt(0, 0, size.cx, size.cy, image, m_rect.left, m_rect.top, SRCCOPY);
    if (old)
        m_pMemDC->SelectPalette(old, TRUE);
}

void DrawInfoLineIn(CDC* dc, const RECT& frame, const char* caption, const char* value, int x1, int x2, int offset,
                    COLORREF colour)
{
    caption = caption ? caption : "";
    value = value ? value : "";
    const int y = frame.bottom - offset - 5;
    // The limit keeps the value's area from turning inside out in a narrow frame: with a frame
    // from 0 to 100 and x2 = 150 the column is 100, so the value's area is empty and the caption
    // may use the full width.
    const LONG column = std::min<LONG>(frame.left + x2, frame.right);
    const RECT captionArea = {frame.left, frame.top, column, frame.bottom};
    const RECT valueArea = {column, frame.top, frame.right, frame.bottom};
    CFont* old = dc->SelectObject(InfoLineFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colour);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->ExtTextOut(frame.left + x1, y, ETO_CLIPPED, &captionArea, caption, UINT(std::strlen(caption)), nullptr);
    dc->ExtTextOut(frame.left + x2, y, ETO_CLIPPED, &valueArea, value, UINT(std::strlen(value)), nullptr);
    dc->SelectObject(old);
}

void FrameOverlay::DrawInfoLine(const char* caption, const char* value, int x1, int x2, int offset)
{
    if (!m_pMemDC)
        return;
    const CSize size = GetSize();
    DrawInfoLineIn(m_pMemDC, RECT{0, 0, size.cx, size.cy}, caption, value, x1, x2, offset, m_textColor);
}

CSize FrameOverlay::GetSize() const
{
    return CSize(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
}

HGLOBAL FrameOverlay::MakeDibHeader(int bits, CPalette* palette)
{
    if (!m_pMemDC)
        return nullptr;
    // The bitmap leaves the memory context for the call.
    m_pMemDC->SelectObject(CBitmap::FromHandle(m_hOldBitmap));
    HGLOBAL header = BitmapToDibHeader(&m_bitmap, BI_RGB, bits, palette ? palette : FramePalette());
    m_pMemDC->SelectObject(&m_bitmap);
    return header;
}

BOOL FrameOverlay::CopyBits(HGLOBAL header, void* buffer)
{
    if (!m_pMemDC)
        return 0;
    // GetDIBits requires that the bitmap is not selected into a device context.
    m_pMemDC->SelectObject(CBitmap::FromHandle(m_hOldBitmap));
    const BOOL ok = CopyBitmapBits(&m_bitmap, header, FramePalette(), buffer);
    m_pMemDC->SelectObject(&m_bitmap);
    return ok;
}

// ---- Frame headers ----------------------------------------------------------

int DibColorCount(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    int bits;
    if (header->biSize == kCoreHeaderSize) {
        WORD coreBits;  // the old header's bit count follows its 16-bit width, height and planes
        std::memcpy(&coreBits, reinterpret_cast<const uint8_t*>(header) + 10, sizeof coreBits);
        bits = coreBits;
    } else {
        if (header->biClrUsed)
            return int(std::min<DWORD>(header->biClrUsed, 256));
        bits = header->biBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int DibPaletteBytes(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    // With 256 colours this is 768 bytes after the old header and 1024 after the newer one.
    return DibColorCount(header) * (header->biSize == kCoreHeaderSize ? 3 : 4);
}

HGLOBAL BitmapToDibHeader(CBitmap* bitmap, DWORD compression, int bits, CPalette* palette)
{
    if (!bitmap || !bitmap->GetSafeHandle())
        return nullptr;
    BITMAP bm{};
    if (!bitmap->GetBitmap(&bm))
        return nullptr;
    // Zero asks for the bitmap's own depth.
    if (bits == 0)
        bits = bm.bmPlanes * bm.bmBitsPixel;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = compression;
    // Has to be set before DibPaletteBytes, which reads it: 8 bits give 256 colours and 1024
    // bytes. Above 8 bits there is no colour table.
    h.biClrUsed = bits <= 8 ? DWORD(1) << bits : 0;
    const int paletteBytes = DibPaletteBytes(&h);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof h + paletteBytes);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    if (paletteBytes) {
        // The colour table is the palette's entries.
        PALETTEENTRY entries[256] = {};
        const int count = DibColorCount(&h);
        // A palette may have fewer entries than the table. The rest stays black, since the block
        // was allocated zeroed.
        const UINT got = GetPaletteEntries(PaletteOrStock(palette), 0, UINT(count), entries);
        auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof h);
        for (UINT i = 0; i < got && int(i) < count; ++i)
            table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    }
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, which become 16 bytes per row.
    h.biSizeImage = DWORD(((size_t(bits) * h.biWidth + 31) / 32 * 4) * size_t(h.biHeight));
    if (compression != BI_RGB)
        h.biSizeImage += h.biSizeImage / 2;
    std::memcpy(p, &h, sizeof h);
    GlobalUnlock(block);
    // The caller owns the block, which holds the header and colour table but no pixels, and has to
    // free it with GlobalFree.
    return block;
}

BOOL CopyBitmapBits(CBitmap* bitmap, HGLOBAL header, CPalette* palette, void* buffer)
{
    if (!bitmap || !bitmap->GetSafeHandle() || !header || !buffer)
        return 0;
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(header));
    if (!info)
        return 0;
    HDC screen = ::GetDC(nullptr);
    HPALETTE old = SelectPalette(screen, PaletteOrStock(palette), FALSE);
    RealizePalette(screen);
    // A negative height marks a top-down bitmap; the number of rows is its absolute value. The
    // buffer must have room for all of them.
    const int rows = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    // For depths up to 8 bits this also writes the colour table in the header, based on the
    // palette selected above.
    const int copied = GetDIBits(screen, (HBITMAP)bitmap->GetSafeHandle(), 0, UINT(rows), buffer, info, DIB_RGB_COLORS);
    SelectPalette(screen, old, FALSE);
    ::ReleaseDC(nullptr, screen);
    GlobalUnlock(header);
    return copied == rows ? 1 : 0;
}

char* WideToAnsi(char* destination, const WCHAR* text, int count)
{
    if (!destination || count <= 0)
        return destination;
    int i = 0;
    // Codes below 0x100 are kept as single bytes, without a code page conversion. A null text
    // gives an empty string.
    for (; text && i < count && text[i]; ++i)
        destination[i] = text[i] < 0x100 ? char(text[i]) : '?';
    // A text that fills the buffer loses its last copied character to the terminator: with count
    // 4, "ABCDE" becomes "ABC".
    destination[std::min(i, count - 1)] = 0;
    return destination;
}

// The movie recorder's capture rectangle on the sky window, the grip by which the user
// moves it or drags its lower-right corner, the overlay bitmap each recorded frame is
// copied into and annotated in, and the helpers that turn that bitmap into movie frames.
// Rectangles are client coordinates of the view's sky window.
#pragma once
#include "platform/afx.h"

class CMovieRecorderDialog;
class SkyViewLink;
class CaptureFrame;

// The grip's window class, registered once when the sky view is made.
extern const char* const g_GripClassName;
void RegisterCaptureGripClass();

// The grip's picture button: it hands its mouse messages to the grip window (it sits at
// the grip's origin, so its coordinates are the grip's).
class CGripButton : public CBitmapButton {
protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CCaptureGripWnd : public CWnd {
public:
    static constexpr int kButtonSize = 24;
    // A popup over the capture rectangle's lower-right corner (5 pixels inside it),
    // owned by the view's window; FALSE when a window cannot be made.
    BOOL CreateGrip(const RECT& rect, SkyViewLink* view, CaptureFrame* frame);

    POINT m_lastPoint = {0, 0};
    int m_dragging = 0;
    CGripButton m_button;
    CSize m_buttonSize{kButtonSize, kButtonSize};
    CaptureFrame* m_pFrame = nullptr;
    SkyViewLink* m_pView = nullptr;
    HCURSOR m_resizeCursor = nullptr;
    HCURSOR m_moveCursor = nullptr;
    int m_resizeMode = 0;

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void EndDrag();
};

class CaptureFrame {
public:
    CaptureFrame() = default;
    virtual ~CaptureFrame();
    CaptureFrame(const CaptureFrame&) = delete;
    CaptureFrame& operator=(const CaptureFrame&) = delete;

    // Clamps the rectangle to the sky window, takes it as current and previous, and
    // makes the grip; 0 when the grip cannot be made (the frame works without it).
    BOOL Init(const RECT& rect, CMovieRecorderDialog* owner, SkyViewLink* view);
    const RECT& GetRect() const { return m_rect; }
    const RECT& GetMinRect() const { return m_minRect; }
    void SetRect(const RECT& rect);
    // Moves the rectangle, or its right and bottom edges; refused (0, nothing changed)
    // when the result leaves the sky window or, resizing, falls below the grip's size.
    BOOL Move(int dx, int dy);
    BOOL Resize(int dx, int dy);
    // The white outline on the sky window (the grip moved along when shown).
    void Draw(CWnd* skyWnd);
    // Puts the image back under the previous outline.
    void Erase(CDC* target, CDC* image);
    void ShowGrip(BOOL show);
    int IsTracking() const { return m_tracking; }
    void SetTracking(int tracking) { m_tracking = tracking; }
    CMovieRecorderDialog* GetOwner() const { return m_pOwner; }
    SkyViewLink* GetView() const { return m_pView; }
    // The sky window's client size.
    CSize GetViewSize() const;
    BOOL IsInsideView(const RECT& rect) const;

    CCaptureGripWnd m_grip;
    RECT m_previousRect = {0, 0, 0, 0};
    RECT m_rect = {0, 0, 0, 0};
    RECT m_minRect = {0, 0, 34, 34};
    CMovieRecorderDialog* m_pOwner = nullptr;
    SkyViewLink* m_pView = nullptr;
    int m_tracking = 0;

private:
    void ClampToView(RECT& rect) const;
    void PlaceGrip();
};

// The overlay: a bitmap of the capture rectangle's size rounded down to multiples of 4.
class FrameOverlay {
public:
    FrameOverlay() = default;
    virtual ~FrameOverlay();
    FrameOverlay(const FrameOverlay&) = delete;
    FrameOverlay& operator=(const FrameOverlay&) = delete;

    BOOL Create(const RECT& rect, CWnd* skyWnd);
    void Free();
    BOOL HasBitmap() const { return m_pMemDC != nullptr; }
    // Copies the bitmap's size of the image from the rectangle's top-left corner.
    void Grab(CDC* image);
    // Caption at x1, value at x2, both at the bitmap's height - offset - 5.
    void DrawInfoLine(const char* caption, const char* value, int x1, int x2, int offset);
    CSize GetSize() const;
    // A frame header (and colour table) for the bitmap at that bit count; null on failure.
    HGLOBAL MakeDibHeader(int bits, CPalette* palette);
    BOOL CopyBits(HGLOBAL header, void* buffer);
    COLORREF GetTextColor() const { return m_textColor; }
    CBitmap& GetBitmap() { return m_bitmap; }

    RECT m_rect = {0, 0, 0, 0};
    COLORREF m_textColor = RGB(255, 204, 0);
    CDC* m_pMemDC = nullptr;
    CDC* m_pWindowDC = nullptr;
    CBitmap m_bitmap;
    HBITMAP m_hOldBitmap = nullptr;   // by handle: the object for it is temporary
    CFont m_font;
};

// The Arial 6.5 point font of the information lines (made once).
CFont* InfoLineFont();

// One information line in a frame: the caption at x1 cut at x2, the value at x2 cut at
// the frame's right edge, both at the frame's bottom - offset - 5.
void DrawInfoLineIn(CDC* dc, const RECT& frame, const char* caption, const char* value, int x1, int x2, int offset,
                    COLORREF colour);

// Frame headers and bits of a bitmap: a BITMAPINFOHEADER (compression, bit count; 0
// bits: the bitmap's own) with its colour table from the palette (the stock palette when
// none). Null without a bitmap or memory.
HGLOBAL BitmapToDibHeader(CBitmap* bitmap, DWORD compression, int bits, CPalette* palette);
BOOL CopyBitmapBits(CBitmap* bitmap, HGLOBAL header, CPalette* palette, void* buffer);
int DibColorCount(const BITMAPINFOHEADER* header);
int DibPaletteBytes(const BITMAPINFOHEADER* header);
// Wide text to the ANSI code page; count characters and bytes at most.
char* WideToAnsi(char* destination, const WCHAR* text, int count);

/*
 * Draws and runs the small child controls of the panels: labels, bevelled wells, bitmap windows,
 * buttons, drop-down fields and edits. The static controls and fields paint into a memory bitmap
 * and copy it in one step. Buttons get a face bitmap from DrawFace, and BevelPainter and
 * BitmapStateRenderer add the edge and the disabled, checked or selected look. User input travels
 * on as messages to the parent or the main window. CDropDownField and CChoicePopupButton suspend
 * the active document's activities before their menu and restore them after it.
 */
#include "panels/controls.h"
#include "document/nx3doc.h"
#include "panels/panelservices.h"
#include "platform/doc_menu.h"
#include <algorithm>
#include <cstring>
#include <vector>

#ifndef WS_EX_NOPARENTNOTIFY
// Supplies the style bit where the Windows headers do not define it; CPanelEdit::Create sets it.
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#endif

namespace {

// The document of the main window, whose activities a field menu pauses while it is open.
CNX3Doc* ActiveNX3Doc()
{
    // The result is null without a main frame, without an active view or with a document of
    // another class. Callers test for that and then open their menu without pausing anything.
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CView* view = frame ? frame->GetActiveView() : nullptr;
    return view ? dynamic_cast<CNX3Doc*>(view->GetDocument()) : nullptr;
}

// Paints through a compatible memory bitmap of the client size, then copies it at once.
template <class F>
void PaintBuffered(CWnd* wnd, F draw)
{
    // The paint DC comes before the early return because it validates the update region; without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(wnd);
    CRect r;
    wnd->GetClientRect(&r);
    CDC mem;
    CBitmap bmp;
    // The bitmap is made compatible with the window DC and not with mem, whose initial bitmap is
    // monochrome. An empty client area is raised to one pixel so that the request has a real size.
    if (!mem.CreateCompatibleDC(&dc) || !bmp.CreateCompatibleBitmap(&dc, std::max<int>(1, r.Width()), std::max<int>(1, r.Height())))
        return;
    CBitmap* old = mem.SelectObject(&bmp);
    draw(&mem, int(r.Width()), int(r.Height()));
    dc.BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before both are destroyed, as GDI does not delete a bitmap that
    // is still selected.
    mem.SelectObject(old);
}

// Ignores empty and negative sizes, so callers may subtract border widths freely: a well 3 pixels
// wide asks for an interior of 3 - 4 = -1 and gets none.
void Fill(CDC* dc, int x, int y, int w, int h, COLORREF c)
{
    if (w > 0 && h > 0)
        dc->FillSolidRect(x, y, w, h, c);
}

// The texts of the items of submenu 0 of menu `id`, first to last.
std::vector<CString> ChoiceTexts(int id)
{
    std::vector<CString> texts;
    CMenu menu;
    // Without an id or a loadable menu the result is an empty vector.
    if (id && menu.Attach(NXLoadMenu(UINT(id)))) {
        if (CMenu* sub = menu.GetSubMenu(0))
            for (UINT i = 0; i < sub->GetMenuItemCount(); ++i) {
                // Texts are cut at 99 characters. A separator gives an empty text but is still
                // added, so an index into the result equals the menu position.
                char buffer[100] = "";
                sub->GetMenuString(i, buffer, sizeof buffer, MF_BYPOSITION);
                texts.emplace_back(buffer);
            }
        menu.DestroyMenu();
    }
    return texts;
}

}  // namespace

COLORREF ResolveColour(int32_t word)
{
    // Bit 0x10000000 marks a system colour whose index is in the low 16 bits; any other word is
    // itself a COLORREF. So 0x1000000F gives GetSysColor(15), the button face, and 0x000000FF
    // gives pure red.
    return (uint32_t(word) & 0x10000000u) ? GetSysColor(word & 0xFFFF) : COLORREF(uint32_t(word));
}

// ---- Label ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPanelLabel, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CPanelLabel::Create(int id, CWnd* parent, int x, int y, int w, int h, LPCSTR text)
{
    // WS_VISIBLE is not in the style, so the label stays hidden until it is shown.
    return CWnd::Create(nullptr, text ? text : "", WS_CHILD | WS_CLIPSIBLINGS, CRect(x, y, x + w, y + h), parent,
                        UINT(id));
}

void CPanelLabel::Draw(CDC* dc, int w, int h)
{
    // The background is filled first, so a label whose text was cleared still wipes out the old
    // one.
    const COLORREF back = ResolveColour(m_backColour);
    Fill(dc, 0, 0, w, h, back);
    CString text;
    GetWindowText(text);
    if (text.IsEmpty())
        return;
    CFont* old = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int tw = dc->GetTextExtent(text).cx;
    // With h 20, ascent 11 and descent 2 the text starts at (20 - 13) / 2 + 1 = 4.
    const int y = (h - tm.tmAscent - tm.tmDescent) / 2 + 1;
    // Alignment 1 is right, 2 is centred and other values are left: for w 50 and a text 30 wide x
    // is 20, 10 or 0. Text wider than the label would start outside it, so x is raised to 0 and
    // the clip cuts the end, not the beginning.
    int x = m_alignment == 1 ? w - tw : m_alignment == 2 ? (w - tw) / 2 : 0;
    if (x < 0)
        x = 0;
    dc->SetBkColor(back);
    dc->SetTextColor(ResolveColour(m_textColour));
    const CRect clip(0, 0, w, h);
    dc->ExtTextOut(x, y, ETO_CLIPPED, &clip, text, UINT(text.GetLength()), nullptr);
    if (m_pFont)
        dc->SelectObject(old);
}

void CPanelLabel::OnPaint()
{
    PaintBuffered(this, [this](CDC* dc, int w, int h) { Draw(dc, w, h); });
}

// Hands a click on to the parent as if the label were not there. The point goes through screen
// coordinates into the parent's client area, because a mouse message carries client coordinates of
// its receiver.
void CPanelLabel::ForwardToParent(UINT message, UINT flags, CPoint point)
{
    if (CWnd* p = GetParent()) {
        ClientToScreen(&point);
        p->ScreenToClient(&point);
        p->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
    }
}

void CPanelLabel::OnLButtonDown(UINT flags, CPoint point) { ForwardToParent(WM_LBUTTONDOWN, flags, point); }

void CPanelLabel::OnLButtonDblClk(UINT flags, CPoint point) { ForwardToParent(WM_LBUTTONDBLCLK, flags, point); }

// ---- Well ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBevelWell, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CBevelWell::Create(int id, CWnd* parent, int x, int y, int w, int h)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_CLIPSIBLINGS, CRect(x, y, x + w, y + h), parent, UINT(id)))
        return FALSE;
    LoadColours();
    return TRUE;
}

// Differs from Create by leaving out WS_CLIPSIBLINGS, a bit that Draw reads to choose the interior
// colour. Adding it here for the sake of clipping would change how the well looks.
BOOL CBevelWell::CreatePlain(int id, CWnd* parent, int x, int y, int w, int h)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD, CRect(x, y, x + w, y + h), parent, UINT(id)))
        return FALSE;
    LoadColours();
    return TRUE;
}

void CBevelWell::LoadColours()
{
    m_frame = GetSysColor(COLOR_WINDOWFRAME);
    m_face = GetSysColor(COLOR_BTNFACE);
    m_window = GetSysColor(COLOR_WINDOW);
    m_light = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_shadow = GetSysColor(COLOR_BTNSHADOW);
}

BOOL CBevelWell::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The cached colours are reloaded before the message goes on, so the next paint uses the new
    // ones.
    if (message == WM_SYSCOLORCHANGE)
        LoadColours();
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// Builds a sunken edge from two rings, each one pixel wide. In a well of 20 by 20 they take pixels
// 0, 1, 18 and 19 of each axis, and the interior starts at 2 and is 16 wide.
void CBevelWell::Draw(CDC* dc, int W, int H)
{
    Fill(dc, 0, 0, W - 1, 1, m_shadow);
    Fill(dc, W - 1, 0, 1, 1, m_face);
    Fill(dc, 0, 1, 1, H - 2, m_shadow);
    Fill(dc, 1, 1, W - 2, 1, m_frame);
    Fill(dc, 1, 1, 1, H - 3, m_frame);
    Fill(dc, 1, H - 2, W - 2, 1, m_shadow);
    Fill(dc, W - 2, 2, 1, H - 4, m_shadow);
    Fill(dc, 0, H - 1, W, 1, m_light);
    Fill(dc, W - 1, 1, 1, H - 1, m_light);
    // A well from Create has the window colour while enabled and the face colour while disabled;
    // one from CreatePlain has them the other way round.
    const bool white = (GetStyle() & WS_CLIPSIBLINGS) != 0;
    const bool enabled = IsWindowEnabled() != 0;
    Fill(dc, 2, 2, W - 4, H - 4, (white == enabled) ? m_window : m_face);
}

void CBevelWell::OnPaint()
{
    PaintBuffered(this, [this](CDC* dc, int w, int h) { Draw(dc, w, h); });
}

// ---- Sprite window and scroll bar -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSpriteWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CSpriteWnd::Create(int id, CWnd* parent, int x, int y, int w, int h)
{
    return CWnd::Create(nullptr, "", WS_CHILD | WS_CLIPSIBLINGS, CRect(x, y, x + w, y + h), parent, UINT(id));
}

void CSpriteWnd::OnPaint()
{
    PaintBuffered(this, [this](CDC* dc, int w, int h) {
        // Without a bitmap the area still has to be filled, or the undefined contents of the
        // buffer would reach the screen.
        if (!m_pBitmap || !m_pBitmap->GetSafeHandle()) {
            Fill(dc, 0, 0, w, h, GetSysColor(COLOR_WINDOW));
            return;
        }
        CDC src;
        if (!src.CreateCompatibleDC(dc))
            return;
        CBitmap* old = src.SelectObject(m_pBitmap);
        // Copies a part as large as the client area from (m_x, m_y), so the window's size decides
        // how much of the bitmap shows.
        dc->BitBlt(0, 0, w, h, &src, m_x, m_y, SRCCOPY);
        src.SelectObject(old);
    });
}

BOOL CPanelScrollBar::Create(int id, CWnd* parent, int x, int y, int w, int h)
{
    // Without SBS_VERT in the style the bar is horizontal, and without WS_VISIBLE it starts
    // hidden.
    return CScrollBar::Create(WS_CHILD, CRect(x, y, x + w, y + h), parent, UINT(id));
}

// ---- Bevel and looks -------------------------------------------------------------------------

void BevelPainter::Draw(CDC* dc, const RECT& rc, bool sunken)
{
    // Draws just the edge and leaves the interior to the caller. The edge takes three pixels of
    // each axis: raised it has one at the left and top and two at the right and bottom, sunken the
    // opposite. CBevelButton::Paint depends on this for the size and offset of its face.
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom, W = R - L, H = B - T;
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (!sunken) {
        Fill(dc, L, T, W - 1, 1, light);
        Fill(dc, L, T + 1, 1, H - 2, light);
        Fill(dc, L, B - 1, W, 1, frame);
        Fill(dc, R - 1, T, 1, H - 1, frame);
        Fill(dc, L + 1, B - 2, W - 2, 1, shadow);
        Fill(dc, R - 2, T + 1, 1, H - 3, shadow);
    } else {
        Fill(dc, L, T, W - 1, 1, frame);
        Fill(dc, L, T + 1, 1, H - 2, frame);
        Fill(dc, L, B - 1, W, 1, light);
        Fill(dc, R - 1, T, 1, H - 1, light);
        Fill(dc, L + 1, T + 1, W - 3, 1, shadow);
        Fill(dc, L + 1, T + 2, 1, H - 4, shadow);
        Fill(dc, R - 2, T + 1, 1, 1, face);
        Fill(dc, L + 1, B - 2, 1, 1, face);
    }
}

// Keeps the pointer to the face, which must outlive the object and must not be selected into
// another DC, since a bitmap can be in one DC at a time.
BitmapStateRenderer::BitmapStateRenderer(CBitmap* face, int x, int y, int w, int h)
    : m_face(face), m_x(x), m_y(y), m_w(w), m_h(h)
{
    m_btnFace = GetSysColor(COLOR_BTNFACE);
    m_highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_shadow = GetSysColor(COLOR_BTNSHADOW);
    m_windowText = GetSysColor(COLOR_WINDOWTEXT);
    m_selection = GetSysColor(COLOR_HIGHLIGHT);
    m_selectionText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_grayText = GetSysColor(COLOR_GRAYTEXT);
}

// Takes both bitmaps out of their DCs, so that the mask can be deleted and the caller's face is
// free again.
BitmapStateRenderer::~BitmapStateRenderer()
{
    if (m_oldMask)
        m_maskDC.SelectObject(m_oldMask);
    if (m_oldFace)
        m_faceDC.SelectObject(m_oldFace);
}

// Makes a monochrome mask that is white where the face has exactly the given colour and black
// elsewhere. GDI does the comparison: in a blit from a colour DC to a monochrome one, pixels equal
// to the source's background colour become 1. The mask bitmap is created once and refilled by
// later calls.
bool BitmapStateRenderer::ColourMask(COLORREF colour)
{
    if (!m_haveMask) {
        if (!m_maskDC.GetSafeHdc() && !m_maskDC.CreateCompatibleDC(nullptr))
            return false;
        m_mask.DeleteObject();
        if (!m_mask.CreateBitmap(m_w, m_h, 1, 1, nullptr))
            return false;
        CBitmap* old = m_maskDC.SelectObject(&m_mask);
        if (!m_oldMask)
            m_oldMask = old;
        m_haveMask = true;
    }
    m_maskDC.PatBlt(0, 0, m_w, m_h, WHITENESS);
    m_faceDC.SetBkColor(colour);
    m_maskDC.BitBlt(0, 0, m_w, m_h, &m_faceDC, m_x, m_y, SRCCOPY);
    return true;
}

// Gives a mask that is white for the face colour and, added by the OR of SRCPAINT, for the
// highlight colour. What stays black is the part of the picture that Draw embosses.
bool BitmapStateRenderer::EmbossMask()
{
    if (!ColourMask(m_btnFace))
        return false;
    m_faceDC.SetBkColor(m_highlight);
    m_maskDC.BitBlt(0, 0, m_w, m_h, &m_faceDC, m_x, m_y, SRCPAINT);
    return true;
}

void BitmapStateRenderer::PaintThroughMask(CDC* t, int x, int y, int w, int h, COLORREF colour, DWORD rop, int sx,
                                           int sy)
{
    CBrush brush;
    if (!brush.CreateSolidBrush(colour))
        return;
    CBrush* old = t->SelectObject(&brush);
    // Black text and white background make the mask's 0 and 1 bits arrive as pure black and white
    // on a colour target. The raster operation needs that to choose between the brush and the
    // existing pixel; other colours left in the DC would tint the result.
    const COLORREF oldText = t->SetTextColor(0), oldBk = t->SetBkColor(0xFFFFFF);
    t->BitBlt(x, y, w, h, &m_maskDC, sx, sy, rop);
    t->SetTextColor(oldText);
    t->SetBkColor(oldBk);
    t->SelectObject(old);
}

// Draws the face at (x, y) in the look given by flags. Selected is ignored when OwnDisabledPicture
// is set; otherwise it returns before the Checked pattern. The face DC is created here and kept
// until the destructor, so an object serves one Draw, as with the callers' temporaries.
void BitmapStateRenderer::Draw(CDC* t, int x, int y, int flags)
{
    if (!m_face || !m_faceDC.CreateCompatibleDC(t))
        return;
    m_oldFace = m_faceDC.SelectObject(m_face);
    // With kPaintWhite the brush goes where the mask is white and the target is kept elsewhere;
    // kPaintBlack does the reverse.
    constexpr DWORD kPaintWhite = 0xE20746, kPaintBlack = 0xB8074A;
    if ((flags & Selected) && !(flags & OwnDisabledPicture)) {
        t->BitBlt(x, y, m_w, m_h, &m_faceDC, m_x, m_y, SRCCOPY);
        // Pixels in the face colour take the selection colour, which leaves text and picture on a
        // highlighted background.
        if (ColourMask(m_btnFace))
            PaintThroughMask(t, x, y, m_w, m_h, m_selection, kPaintWhite);
        if (flags & Disabled) {
            // The mask still marks the face colour, so its inverse marks everything drawn on the
            // face, and all of that turns grey.
            m_maskDC.PatBlt(0, 0, m_w, m_h, DSTINVERT);
            PaintThroughMask(t, x, y, m_w, m_h, m_grayText, kPaintWhite);
        } else if (ColourMask(m_windowText)) {
            // Just pixels exactly in the window text colour are changed; those of a coloured
            // picture stay as they are.
            PaintThroughMask(t, x, y, m_w, m_h, m_selectionText, kPaintWhite);
        }
        return;
    }
    if (flags & Disabled) {
        // The face is not copied in this branch. Its background is painted flat, and its drawn
        // parts then appear as a highlight copy, one pixel down and right, with a shadow copy over
        // it. The highlight has to come first because the two overlap.
        if (ColourMask(m_btnFace))
            PaintThroughMask(t, x, y, m_w, m_h, m_btnFace, kPaintWhite);
        if (EmbossMask()) {
            // One pixel less in each direction keeps the shifted copy inside the face area.
            PaintThroughMask(t, x + 1, y + 1, m_w - 1, m_h - 1, m_highlight, kPaintBlack);
            PaintThroughMask(t, x, y, m_w, m_h, m_shadow, kPaintBlack);
            // The mask is combined with itself moved by one pixel, so it stays white where neither
            // the shadow nor the highlight copy was painted. Otherwise the checked pattern below
            // would cover the highlight.
            if (flags & Checked)
                m_maskDC.BitBlt(1, 1, m_w - 1, m_h - 1, &m_maskDC, 0, 0, SRCAND);
        }
    } else {
        t->BitBlt(x, y, m_w, m_h, &m_faceDC, m_x, m_y, SRCCOPY);
    }
    if (flags & Checked) {
        // A disabled face reuses the mask made above, an enabled one makes it now. White marks the
        // background, so the pattern fills that and spares the picture.
        if (!m_haveMask && !EmbossMask())
            return;
        // Alternating bits in alternating rows give a checkerboard of single pixels. Each row is
        // padded to 16 bits, of which the bitmap uses 8.
        static const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        CBitmap pattern;
        if (!pattern.CreateBitmap(8, 8, 1, 1, rows))
            return;
        // The pattern in colour: set bits take the highlight, clear bits the face.
        CDC patDC;
        CBitmap colourPattern;
        if (!patDC.CreateCompatibleDC(t) || !colourPattern.CreateCompatibleBitmap(t, 8, 8))
            return;
        CBitmap* oldPat = patDC.SelectObject(&colourPattern);
        CDC monoDC;
        if (monoDC.CreateCompatibleDC(t)) {
            CBitmap* oldMono = monoDC.SelectObject(&pattern);
            patDC.SetTextColor(m_btnFace);
            patDC.SetBkColor(m_highlight);
            patDC.BitBlt(0, 0, 8, 8, &monoDC, 0, 0, SRCCOPY);
            monoDC.SelectObject(oldMono);
        }
        patDC.SelectObject(oldPat);
        CBrush brush;
        if (!brush.CreatePatternBrush(&colourPattern))
            return;
        CBrush* old = t->SelectObject(&brush);
        const COLORREF oldText = t->SetTextColor(0), oldBk = t->SetBkColor(0xFFFFFF);
        t->BitBlt(x, y, m_w - 1, m_h - 1, &m_maskDC, 0, 0, kPaintWhite);
        t->SetTextColor(oldText);
        t->SetBkColor(oldBk);
        t->SelectObject(old);
    }
}

// ---- Bevel button --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBevelButton, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CBevelButton::Create(int id, CWnd* parent, int x, int y, int w, int h)
{
    return CreateStyled(id, parent, x, y, w, h, WS_CHILD | WS_CLIPSIBLINGS);
}

BOOL CBevelButton::CreateStyled(int id, CWnd* parent, int x, int y, int w, int h, DWORD style)
{
    return CWnd::Create(nullptr, "", style, CRect(x, y, x + w, y + h), parent, UINT(id));
}

BOOL CBevelButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The value and check messages end here with TRUE, so CWnd does not see them.
    switch (message) {
    case WM_GETDLGCODE:
        if (result)
            *result = DLGC_BUTTON;
        return TRUE;
    case UM_SETVALUE:
        SetValue(int(wParam));
        if (result)
            *result = 0;
        return TRUE;
    case BM_SETCHECK:
        // BST_CHECKED is 1, so an indeterminate state of 2 counts as unchecked.
        SetCheck(wParam == 1);
        if (result)
            *result = 0;
        return TRUE;
    case WM_SYSCOLORCHANGE:
        // Paint reads the system colours afresh, so a repaint is enough.
        Invalidate(TRUE);
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CBevelButton::SetValue(int value)
{
    // An unchanged value returns early, which avoids flicker when it is set repeatedly.
    if (value == m_value)
        return;
    m_value = value;
    Redraw();
}

void CBevelButton::SetCheck(bool checked)
{
    if (int(checked) == m_checked)
        return;
    m_checked = checked;
    Redraw();
}

// Returns the former mode, so a caller can put it back.
bool CBevelButton::SetToggleMode(bool on)
{
    const bool old = m_toggle != 0;
    m_toggle = on;
    return old;
}

// Paints straight into the client area instead of invalidating it, so that the pressed look shows
// before a menu loop starts. Without a window it does nothing, which lets the setters be called
// before Create.
void CBevelButton::Redraw()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    CRect r;
    GetClientRect(&r);
    Paint(&dc, r);
}

void CBevelButton::Fire()
{
    // The command is posted and the check toggled right after, so the parent's handler finds the
    // button in its new state.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), LPARAM(m_hWnd));
    if (m_toggle)
        SetCheck(!GetCheck());
}

void CBevelButton::Paint(CDC* dc, const RECT& client)
{
    int flags = 0;
    if (!IsWindowEnabled())
        flags |= BitmapStateRenderer::Disabled;
    // While it is held down, a checked button is sunken but has no checked pattern.
    if (m_checked && !m_pressed)
        flags |= BitmapStateRenderer::Checked;
    // With a separate disabled picture, neither the emboss nor the checked pattern may be laid
    // over it.
    if (HasDisabledSprite() && (flags & BitmapStateRenderer::Disabled))
        flags = 0;
    const bool sunken = m_checked || m_pressed;
    const int offset = sunken ? 2 : 1;
    // A button 23 wide has a face of 20, at pixels 1 to 20 when raised and 2 to 21 when sunken, so
    // the picture moves by one pixel on a press. A button with no room for a face draws nothing.
    const int fw = client.right - client.left - 3, fh = client.bottom - client.top - 3;
    if (fw <= 0 || fh <= 0)
        return;
    CBitmap face;
    if (!face.CreateCompatibleBitmap(dc, fw, fh) || !DrawFace(dc, &face))
        return;
    BevelPainter().Draw(dc, client, sunken);
    // The temporary renderer ends with this statement and so releases face before face itself is
    // destroyed.
    BitmapStateRenderer(&face, 0, 0, fw, fh).Draw(dc, client.left + offset, client.top + offset, flags);
}

void CBevelButton::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Paint(&dc, r);
}

void CBevelButton::OnLButtonDown(UINT, CPoint)
{
    SetFocus();
    // Capture lets the button follow the mouse outside its area until the release.
    SetCapture();
    m_pressed = 1;
    Redraw();
    // An auto-repeat button fires on the press itself and again after m_firstDelay; a plain one
    // waits for OnLButtonUp.
    if (m_autoRepeat) {
        Fire();
        m_timerRunning = StartRepeatTimer(UINT(m_firstDelay));
    }
}

// The second press of a quick pair arrives as a double click; treating it as a press keeps fast
// clicking from losing it.
void CBevelButton::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CBevelButton::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() != this)
        return;
    CRect r;
    GetClientRect(&r);
    // Sliding back onto the button counts as a new press: an auto-repeat button fires at once and
    // waits for the first delay again. Sliding off raises the button and stops the timer.
    if (r.PtInRect(point)) {
        if (!m_pressed) {
            m_pressed = 1;
            Redraw();
            if (m_autoRepeat) {
                Fire();
                m_timerRunning = StartRepeatTimer(UINT(m_firstDelay));
            }
        }
        return;
    }
    if (m_pressed) {
        m_pressed = 0;
        Redraw();
    }
    if (m_timerRunning) {
        StopRepeatTimer();
        m_timerRunning = 0;
    }
}

void CBevelButton::OnTimer(UINT id)
{
    if (id != kRepeatTimer)
        return;
    if (m_autoRepeat) {
        // The timer is restarted with m_repeatPeriod, so m_firstDelay applies to the first gap
        // alone. With 400 and 100 the commands come at about 0, 400, 500 and 600.
        StartRepeatTimer(UINT(m_repeatPeriod));
        Fire();
    } else {
        StopRepeatTimer();
        m_timerRunning = 0;
    }
}

void CBevelButton::OnLButtonUp(UINT, CPoint)
{
    // OnLButtonDown took the focus, and it goes back to the main window even if the capture was
    // lost meanwhile.
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
    if (GetCapture() != this)
        return;
    ReleaseCapture();
    // OnMouseMove has cleared m_pressed if the mouse is outside, so a plain button needs press and
    // release on itself to fire. An auto-repeat button has fired already.
    if (m_pressed) {
        m_pressed = 0;
        Redraw();
        if (!m_autoRepeat)
            Fire();
    }
    if (m_timerRunning) {
        StopRepeatTimer();
        m_timerRunning = 0;
    }
}

void CBevelButton::OnDestroy()
{
    // The timer belongs to the window, so it is stopped while the handle still exists.
    if (m_timerRunning) {
        StopRepeatTimer();
        m_timerRunning = 0;
    }
    CWnd::OnDestroy();
}

BOOL CStripButton::DrawFace(CDC* dc, CBitmap* face)
{
    BITMAP bm{};
    face->GetBitmap(&bm);
    CDC mem;
    if (!mem.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap* old = mem.SelectObject(face);
    if (m_pStrip && m_pStrip->GetSafeHandle()) {
        // Cells lie side by side with a gap of one pixel: a face 20 wide, value 2 and m_stripX 5
        // give x = 21 * 2 + 5 = 47. The cell width follows from the button size, so resizing a
        // button moves the cells it reads.
        int sx = (bm.bmWidth + 1) * m_value + m_stripX, sy = m_stripY;
        if (HasDisabledSprite() && !IsWindowEnabled()) {
            // The disabled picture has one fixed place, whatever the value.
            sx = m_disabledSprite.x;
            sy = m_disabledSprite.y;
        }
        CDC src;
        if (src.CreateCompatibleDC(dc)) {
            CBitmap* oldSrc = src.SelectObject(m_pStrip);
            mem.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &src, sx, sy, SRCCOPY);
            src.SelectObject(oldSrc);
        }
    } else {
        mem.FillSolidRect(0, 0, bm.bmWidth, bm.bmHeight, GetSysColor(COLOR_BTNFACE));
    }
    mem.SelectObject(old);
    return TRUE;
}

BOOL CTextButton::DrawFace(CDC* dc, CBitmap* face)
{
    BITMAP bm{};
    face->GetBitmap(&bm);
    CDC mem;
    if (!mem.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap* old = mem.SelectObject(face);
    mem.FillSolidRect(0, 0, bm.bmWidth, bm.bmHeight, GetSysColor(COLOR_BTNFACE));
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        CFont* oldFont = m_pFont ? mem.SelectObject(m_pFont) : nullptr;
        mem.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        mem.SetBkColor(GetSysColor(COLOR_BTNFACE));
        const CSize size = mem.GetTextExtent(text);
        // Text larger than the face starts at 0, so that its beginning stays visible.
        mem.TextOut(std::max(0, int(bm.bmWidth - size.cx) / 2), std::max(0, int(bm.bmHeight - size.cy) / 2), text);
        if (m_pFont)
            mem.SelectObject(oldFont);
    }
    mem.SelectObject(old);
    return TRUE;
}

// ---- Choice buttons -----------------------------------------------------------------------

bool ChoiceFacePainter::Render(CDC* target, CBitmap* face, int W, int H, CFont* font, const std::string& text,
                               CBitmap* picture, const RECT& pic, bool labelOnly, int valueColumn)
{
    // Draws text at the left and a picture at the right into face, which must not be selected into
    // another DC. A newline starts a new line, and a '|' ends the label of a line; what follows
    // goes to a second column unless labelOnly is set.
    CDC mem;
    if (!mem.CreateCompatibleDC(target))
        return false;
    mem.SetMapMode(MM_TEXT);
    CBitmap* old = mem.SelectObject(face);
    const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
    mem.FillSolidRect(0, 0, W, H, faceColour);
    if (!text.empty()) {
        const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
        CFont* oldFont = font ? mem.SelectObject(font) : nullptr;
        mem.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        mem.SetBkColor(faceColour);
        TEXTMETRIC tm{};
        mem.GetTextMetrics(&tm);
        const int lineHeight = tm.tmAscent + tm.tmDescent;
        const int labelX = tm.tmAveCharWidth / 2;
        const int valueX = valueColumn + labelX;
        // Centres the block of lines: H 40 with two lines of 13 gives (40 - 26) / 2 = 7. A block
        // too high for the face starts at 0.
        int y = std::max(0, (H - lines * lineHeight) / 2);
        size_t start = 0;
        // Equality is allowed so that text ending in a newline gets its empty last line, as
        // counted above. After the last line end is text.size(), start passes it and the loop
        // stops.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t bar = line.find('|');
            if (bar == std::string::npos) {
                mem.TextOut(labelX, y, line.c_str(), int(line.size()));
            } else {
                mem.TextOut(labelX, y, line.c_str(), int(bar));
                if (!labelOnly)
                    mem.TextOut(valueX, y, line.c_str() + bar, int(line.size() - bar));
            }
            y += lineHeight;
            start = end + 1;
        }
        if (font)
            mem.SelectObject(oldFont);
    }
    if (picture && picture->GetSafeHandle()) {
        const int pw = pic.right - pic.left, ph = pic.bottom - pic.top;
        // The picture touches the right edge and, being drawn after the text, covers a label that
        // runs too far.
        const int x = std::max(0, W - pw), y = std::max(0, (H - ph) / 2);
        CDC src;
        if (src.CreateCompatibleDC(target)) {
            CBitmap* oldSrc = src.SelectObject(picture);
            mem.BitBlt(x, y, pw, ph, &src, pic.left, pic.top, SRCCOPY);
            src.SelectObject(oldSrc);
        }
        // A shadow line sets the picture off from the text, if a column is left for it.
        if (x > 0)
            mem.FillSolidRect(x - 1, 0, 1, H, GetSysColor(COLOR_BTNSHADOW));
    }
    mem.SelectObject(old);
    return true;
}

// Returns item i of a list separated by ';', or an empty string past the end. For "A;B;C" and i 1
// the loop moves start to 2, the next ';' is at 3 and the result is "B".
std::string CChoiceButton::Item(const std::string& list, int i)
{
    size_t start = 0;
    for (int k = 0; k < i; ++k) {
        const size_t semi = list.find(';', start);
        if (semi == std::string::npos)
            return {};
        start = semi + 1;
    }
    const size_t end = list.find(';', start);
    return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CChoiceButton::SetSprite(CBitmap* bitmap, int x, int y, int w, int h)
{
    m_pBitmap = bitmap;
    m_spriteX = x;
    m_spriteY = y;
    m_spriteW = w;
    m_spriteH = h;
}

void CChoiceButton::SetChoices(const std::string& list)
{
    m_choices = list;
    // Each ';' ends an item; text after the last one is one more item.
    m_count = int(std::count(list.begin(), list.end(), ';'));
    if (!list.empty() && list.back() != ';')
        ++m_count;
    // A value outside the new list falls back to the first item; one still in range is kept,
    // although its text may differ.
    if (m_value < 0 || m_value >= m_count)
        m_value = 0;
    m_label = Item(m_choices, m_value);
}

void CChoiceButton::LoadChoices(UINT stringId)
{
    // If the string cannot be loaded, the count stays 0 and the label "***". SetValue then refuses
    // every index and OpenPopup opens no menu.
    m_count = 0;
    m_label = "***";
    CString s;
    if (s.LoadString(stringId))
        SetChoices(std::string(s));
}

void CChoiceButton::SetValue(int index)
{
    // An index outside the list is ignored and the current item stays.
    if (index < 0 || index >= m_count)
        return;
    m_value = index;
    m_label = Item(m_choices, index);
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

BOOL CChoiceButton::DrawFace(CDC* dc, CBitmap* face)
{
    BITMAP bm{};
    face->GetBitmap(&bm);
    // The pictures stand in the order of the choices, one pixel apart: width 16, value 3 and
    // m_spriteX 0 give 17 * 3 = 51.
    const int x = (m_spriteW + 1) * m_value + m_spriteX;
    const RECT pic{x, m_spriteY, x + m_spriteW, m_spriteY + m_spriteH};
    // The button itself shows just the label of its item, and a sprite width of 0 means no
    // picture.
    return ChoiceFacePainter().Render(dc, face, bm.bmWidth, bm.bmHeight, m_pFont, m_label,
                                      m_spriteW ? m_pBitmap : nullptr, pic, true, 0);
}

// Keeps pointers to the list, the font and the picture, so these must live as long as the menu. A
// disabled position with -1 in either coordinate means that there are no separate disabled
// pictures.
OwnerDrawChoiceMenu::OwnerDrawChoiceMenu(UINT firstId, int count, int itemWidth, int itemHeight,
                                         const std::string* choices, CFont* font, CBitmap* picture, int stripX,
                                         int stripY, int pictureWidth, int pictureHeight, int disabledX,
                                         int disabledY)
    : m_firstId(firstId), m_count(count), m_itemWidth(itemWidth), m_itemHeight(itemHeight), m_choices(choices),
      m_pFont(font), m_pPicture(picture), m_strip(stripX, stripY), m_disabledStrip(disabledX, disabledY),
      m_pictureWidth(pictureWidth), m_pictureHeight(pictureHeight)
{
}

bool OwnerDrawChoiceMenu::CreateItems()
{
    if (!CreatePopupMenu())
        return false;
    // The ids run on from m_firstId in list order, so DrawItem can get the index back by
    // subtraction.
    for (int i = 0; i < m_count; ++i)
        if (!AppendMenu(MF_OWNERDRAW, m_firstId + UINT(i)))
            return false;
    return true;
}

void OwnerDrawChoiceMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    // A popup width of 0 means that items are as wide as m_itemWidth.
    mis->itemWidth = UINT(std::max(0, m_popupWidth ? m_popupWidth : m_itemWidth));
    mis->itemHeight = UINT(std::max(0, m_itemHeight));
}

void OwnerDrawChoiceMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // With m_firstId 501 the item id 503 is index 2.
    const int index = int(dis->itemID) - int(m_firstId);
    if (index < 0 || index >= m_count || !m_choices)
        return;
    const std::string text = CChoiceButton::Item(*m_choices, index);
    const bool inactive = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool ownDisabled = m_disabledStrip.x != -1 && m_disabledStrip.y != -1;
    const CPoint origin = ownDisabled && inactive ? m_disabledStrip : m_strip;
    const int x = (m_pictureWidth + 1) * index + origin.x;
    const RECT pic{x, origin.y, x + m_pictureWidth, origin.y + m_pictureHeight};
    CDC* dc = CDC::FromHandle(dis->hDC);
    const int w = dis->rcItem.right - dis->rcItem.left, h = dis->rcItem.bottom - dis->rcItem.top;
    CBitmap face;
    if (!dc || w <= 0 || h <= 0 || !face.CreateCompatibleBitmap(dc, w, h))
        return;
    // A popup width of its own makes room for the second column, which starts at m_itemWidth.
    // Otherwise the items show just the label, like the button.
    const bool wide = m_popupWidth != 0;
    if (!ChoiceFacePainter().Render(dc, &face, w, h, m_pFont, text, m_pictureWidth ? m_pPicture : nullptr, pic,
                                    !wide, wide ? m_itemWidth : 0))
        return;
    int look = 0;
    // A separate disabled picture must not be embossed, so OwnDisabledPicture takes the place of
    // Disabled; the renderer then leaves out the selection colours as well.
    if (inactive)
        look = ownDisabled ? BitmapStateRenderer::OwnDisabledPicture : BitmapStateRenderer::Disabled;
    if (dis->itemState & ODS_SELECTED)
        look |= BitmapStateRenderer::Selected;
    BitmapStateRenderer(&face, 0, 0, w, h).Draw(dc, dis->rcItem.left, dis->rcItem.top, look);
}

BEGIN_MESSAGE_MAP(CChoicePopupButton, CChoiceButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CChoicePopupButton::OnLButtonDown(UINT, CPoint) { OpenPopup(); }

void CChoicePopupButton::OpenPopup()
{
    CWnd* main = AfxGetMainWnd();
    if (main)
        main->SetFocus();
    m_pressed = 1;
    Redraw();
    CRect r;
    GetWindowRect(&r);
    CRect window = r;
    // The items take the ids after the control's own: control 500 with three choices uses 501 to
    // 503, which must not clash with other commands.
    OwnerDrawChoiceMenu menu(UINT(GetDlgCtrlID()) + 1, m_count, window.Width(), window.Height(), &m_choices,
                             m_pFont, m_pBitmap, m_spriteX, m_spriteY, m_spriteW, m_spriteH, m_disabledSprite.x,
                             m_disabledSprite.y);
    if (m_count > 0 && menu.CreateItems()) {
        CNX3Doc* doc = ActiveNX3Doc();
        ActivityState saved{};
        // The saved state is needed again after the menu, so both calls must stay paired around
        // it.
        if (doc)
            doc->SuspendActivities(saved);
        if (m_popupWidth)
            menu.SetPopupWidth(m_popupWidth);
        // The items' update handlers grey the choices the panel refuses, as for the
        // panels' drop-down menus (the panel's controller first, then the main window).
        if (CWnd* target = GetParent() ? GetParent() : main)
            NXUpdateMenuItems(target, menu.GetSafeHmenu());
        const UINT chosen = g_PanelServices.trackChoicePopup(&menu, CPoint(r.right, r.bottom), main, this);
        if (doc)
            doc->RestoreActivities(saved);
        // The command is posted, so it is handled after the button has been raised again.
        if (chosen && main)
            main->PostMessage(WM_COMMAND, chosen, 0);
    }
    m_pressed = 0;
    Redraw();
}

BOOL CChoicePopupButton::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Here the id is a position counted from 1, so 1 selects item 0. Other ids go to the base
    // class.
    if (id >= 1 && id <= m_count) {
        SetValue(id - 1);
        return TRUE;
    }
    return CChoiceButton::OnCommand(wParam, lParam);
}

// ---- Drop-down field -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDropDownField, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CDropDownField::Create(int id, CWnd* parent, int x, int y, int w, int h)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_CLIPSIBLINGS, CRect(x, y, x + w, y + h), parent, UINT(id)))
        return FALSE;
    LoadColours();
    m_showArrow = 1;
    return TRUE;
}

BOOL CDropDownField::CreateStyled(int id, CWnd* parent, int x, int y, int w, int h, BOOL showArrow)
{
    if (!CWnd::Create(nullptr, "", WS_CHILD, CRect(x, y, x + w, y + h), parent, UINT(id)))
        return FALSE;
    LoadColours();
    m_showArrow = showArrow ? 1 : 0;
    return TRUE;
}

// With followSystem FALSE the colour survives a change of system colours; with TRUE it lasts until
// LoadColours next replaces it by the button text colour. The field is not repainted here.
void CDropDownField::SetTextColour(COLORREF colour, BOOL followSystem)
{
    m_text = colour;
    m_systemText = followSystem ? 1 : 0;
}

void CDropDownField::LoadColours()
{
    m_face = GetSysColor(COLOR_BTNFACE);
    m_frame = GetSysColor(COLOR_WINDOWFRAME);
    m_light = GetSysColor(COLOR_BTNHIGHLIGHT);
    m_shadow = GetSysColor(COLOR_BTNSHADOW);
    m_darkShadow = GetSysColor(COLOR_3DDKSHADOW);
    if (m_systemText)
        m_text = GetSysColor(COLOR_BTNTEXT);
}

BOOL CDropDownField::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SYSCOLORCHANGE)
        LoadColours();
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CDropDownField::Draw(CDC* dc, int W, int H)
{
    Fill(dc, 0, 0, 1, H, m_frame);
    Fill(dc, W - 1, 0, 1, H, m_frame);
    Fill(dc, 1, 0, W - 2, 1, m_frame);
    Fill(dc, 1, H - 1, W - 2, 1, m_frame);
    COLORREF back;
    if (!m_pressed) {
        // For W 60 the frame is at 0 and 59, the highlight at 1, the two shadow lines at 57 and
        // 58, and the face fills 2 to 56.
        Fill(dc, 1, 1, W - 3, 1, m_light);
        Fill(dc, 1, 2, 1, H - 4, m_light);
        Fill(dc, 1, H - 2, W - 2, 1, m_shadow);
        Fill(dc, 2, H - 3, W - 3, 1, m_shadow);
        Fill(dc, W - 2, 1, 1, H - 4, m_shadow);
        Fill(dc, W - 3, 2, 1, H - 5, m_shadow);
        Fill(dc, 2, 2, W - 5, H - 5, m_face);
        back = m_face;
    } else {
        Fill(dc, 1, 1, W - 2, 1, m_darkShadow);
        Fill(dc, 1, 2, 1, H - 3, m_darkShadow);
        Fill(dc, 2, 2, W - 3, H - 3, m_shadow);
        back = m_shadow;
    }
    dc->SetTextColor(m_text);
    // Text is drawn opaque by default, so its background has to match the fill behind it.
    dc->SetBkColor(back);
    CString text;
    GetWindowText(text);
    const int shift = m_pressed ? 1 : 0;
    if (!text.IsEmpty()) {
        CFont* old = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
        TEXTMETRIC tm{};
        dc->GetTextMetrics(&tm);
        // Text is cut before it reaches the arrow, or near the right edge without one. When
        // pressed, text and arrow move together by shift.
        const int right = m_showArrow ? ArrowLeft(W) - kArrowGap + shift : W - 3;
        const CRect clip(kTextLeft + shift, 2, right, H - 3);
        dc->ExtTextOut(kTextLeft + shift, (H - tm.tmAscent - tm.tmDescent) / 2 + shift, ETO_CLIPPED, &clip, text,
                       UINT(text.GetLength()), nullptr);
        if (m_pFont)
            dc->SelectObject(old);
    }
    if (m_showArrow) {
        // A downward triangle of 7, 5, 3 and 1 pixels in the text colour.
        const int ax = ArrowLeft(W) + shift, ay = (H - 4) / 2 + shift;
        for (int row = 0; row < 4; ++row)
            Fill(dc, ax + row, ay + row, kArrowWidth - 2 * row, 1, m_text);
    }
}

// Gives the width that shows the text whole, measured in the field's font and with room for the
// arrow and margins. The window must exist, because its DC does the measuring.
int CDropDownField::WidthFor(const char* text)
{
    CClientDC dc(this);
    CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    const int width = int(dc.GetTextExtent(text, int(std::strlen(text))).cx);
    if (m_pFont)
        dc.SelectObject(old);
    return kTextLeft + width + kArrowGap + kArrowWidth + kArrowRight;
}

void CDropDownField::OnPaint()
{
    PaintBuffered(this, [this](CDC* dc, int w, int h) { Draw(dc, w, h); });
}

BEGIN_MESSAGE_MAP(CMenuChoiceField, CDropDownField)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMenuChoiceField::SetCurrentItem(int position)
{
    // The position is kept even if the menu has no such item; the text is then empty.
    m_current = position;
    const std::vector<CString> texts = ChoiceTexts(m_menuId);
    SetWindowText(position >= 0 && size_t(position) < texts.size() ? texts[size_t(position)] : CString());
    Invalidate(FALSE);
    UpdateWindow();
}

int CMenuChoiceField::WidthForItems()
{
    // Starting from the width without text leaves room for the arrow when the menu has no items.
    int width = WidthFor("");
    for (const CString& text : ChoiceTexts(m_menuId))
        width = std::max(width, WidthFor(text));
    return width;
}

void CMenuChoiceField::OnLButtonDown(UINT, CPoint)
{
    m_pressed = 1;
    Invalidate(FALSE);
    // Paints the pressed look now, because TrackPopupMenu does not return until the menu closes.
    UpdateWindow();
    CMenu menu;
    if (m_menuId && menu.Attach(NXLoadMenu(UINT(m_menuId)))) {
        if (CMenu* sub = menu.GetSubMenu(0)) {
            // The menu is destroyed below, so the mark need not be cleared again.
            sub->CheckMenuItem(UINT(m_current), MF_BYPOSITION | MF_CHECKED);
            CRect r;
            GetWindowRect(&r);
            // The menu's right edge lines up with the field's. The choice goes to the parent as
            // WM_COMMAND, and the field keeps its old text until SetCurrentItem is called.
            sub->TrackPopupMenu(TPM_RIGHTALIGN, r.right, r.bottom, GetParent());
        }
        menu.DestroyMenu();
    }
    m_pressed = 0;
    // Messages are handled while the menu is open, so the window may be gone by now.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDropDownField::OnLButtonDown(UINT, CPoint)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
    m_pressed = 1;
    Invalidate(FALSE);
    UpdateWindow();
    if (CWnd* parent = GetParent()) {
        CRect r;
        GetWindowRect(&r);
        CNX3Doc* doc = ActiveNX3Doc();
        ActivityState saved{};
        if (doc)
            doc->SuspendActivities(saved);
        // Asks the parent for the menu, giving the field's lower right corner in screen
        // coordinates. The message is sent and not posted, so the activities stay suspended until
        // the parent has finished with it.
        parent->SendMessage(UM_POPUP_MENU, WPARAM(m_menuId), MAKELPARAM(r.right, r.bottom));
        if (doc)
            doc->RestoreActivities(saved);
    }
    m_pressed = 0;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// ---- Panel edit -------------------------------------------------------------------------------

BOOL CPanelEdit::Create(int id, CWnd* parent, int x, int y, int w, int h, int flags)
{
    // Set before the window is created, as messages during creation already reach OnWndMsg, which
    // reads the flags.
    m_flags = flags;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!(flags & ReadOnly))
        style |= WS_TABSTOP;
    // A list field's lines are its choices, one a line: it scrolls sideways rather than
    // wrapping one of them.
    if (flags & ListMode)
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
    if (!CEdit::Create(style, CRect(x, y, x + w, y + h), parent, UINT(id)))
        return FALSE;
    ModifyStyleEx(0, WS_EX_NOPARENTNOTIFY);
    if (flags & ListMode) {
        // The formatting rectangle runs 5 pixels past the right edge of the control.
        CRect r(0, 0, w + 5, h);
        SetRect(&r);
    }
    return TRUE;
}

void CPanelEdit::SelectVisibleLine()
{
    const int line = GetFirstVisibleLine();
    // The first visible line is the current choice of a list field. LineLength takes a character
    // index and not a line number, hence start. The TRUE below keeps the edit from scrolling to
    // the caret, which could move the choice.
    const int start = LineIndex(line);
    SetSel(start, start + LineLength(start), TRUE);
}

void CPanelEdit::NotifyChange()
{
    // Scrolling does not alter the text, so the edit itself sends no EN_CHANGE; this tells the
    // parent that the choice is another one.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE), LPARAM(m_hWnd));
}

bool CPanelEdit::AcceptsChar(UINT ch)
{
    // Control characters such as backspace must pass, or editing would stop working.
    if (ch < 0x20)
        return true;
    if (m_flags & Digits)
        return IsCharAlphaNumeric(CHAR(ch)) && !IsCharAlpha(CHAR(ch));
    if (m_flags & Decimal) {
        if (ch != '.')
            return ch >= '0' && ch <= '9';
        char text[128] = {};
        GetWindowText(text, sizeof text);
        const char* dot = std::strchr(text, '.');
        if (!dot)
            return true;
        int s = 0, e = 0;
        GetSel(s, e);
        const int at = int(dot - text);
        // A second point is accepted if the selection covers the first, since typing replaces it.
        // In "12.5" the point is at 2: selection 1 to 3 allows it, 3 to 4 does not.
        return at >= s && at < e;
    }
    return true;
}

BOOL CPanelEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const bool readOnly = (m_flags & ReadOnly) != 0, list = (m_flags & ListMode) != 0;
    // Ends a message here with the given result, so the edit does not see it.
    auto done = [&](LRESULT v) {
        if (result)
            *result = v;
        return TRUE;
    };
    switch (message) {
    case WM_GETDLGCODE:
        // Tab is not asked for, so it stays with dialog navigation.
        return done(DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    case WM_SETFOCUS:
        if (readOnly)
            return done(0);
        // The edit takes the focus first and the selection is set afterwards, so that it is the
        // one that remains.
        CEdit::OnWndMsg(message, wParam, lParam, result);
        if (list)
            SelectVisibleLine();
        else
            SetSel(0, -1);
        return done(0);
    case WM_LBUTTONDOWN:
        if (readOnly)
            return done(0);
        // The first click just gives the focus, which selects the text; passing it on would
        // replace that selection by a caret.
        if (GetFocus() != this) {
            SetFocus();
            return done(0);
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != this)
            return done(0);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (readOnly)
            return done(0);
        break;
    case WM_CHAR:
        if (list) {
            char c[2] = {char(wParam), 0};
            CharUpper(c);
            const int lines = GetLineCount();
            CString text;
            GetWindowText(text);
            for (int i = 0; i < lines; ++i) {
                const int at = LineIndex(i);
                // Skips empty lines, including a last one whose index is the text length and so
                // has no character to read.
                if (at < 0 || at >= text.GetLength() || LineLength(at) == 0)
                    continue;
                char first[2] = {text[at], 0};
                CharUpper(first);
                if (first[0] == c[0]) {
                    const int visible = GetFirstVisibleLine();
                    // The parent is told just when the choice moves.
                    if (i != visible) {
                        LineScroll(i - visible);
                        NotifyChange();
                    }
                    break;
                }
            }
            SelectVisibleLine();
            return done(0);
        }
        if (!AcceptsChar(UINT(wParam)))
            return done(0);
        break;
    case WM_KEYDOWN:
        if (list) {
            // Other keys are swallowed, so that Delete, for example, cannot alter the list of
            // choices.
            if (wParam != VK_UP && wParam != VK_DOWN)
                return done(0);
            const int before = GetFirstVisibleLine();
            const int lines = GetLineCount();
            const int after = std::clamp(before + (wParam == VK_UP ? -1 : 1), 0, std::max(0, lines - 1));
            if (after != before) {
                LineScroll(after - before);
                NotifyChange();
            }
            SelectVisibleLine();
            return done(0);
        }
        break;
    default:
        break;
    }
    return CEdit::OnWndMsg(message, wParam, lParam, result);
}

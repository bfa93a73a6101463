/*
 * Paints buttons whose face is a part of an in-memory bitmap or a line of text. The setters only
 * record what to show, mark the off-screen surface as stale and invalidate the window if there is
 * one. The real work waits for DrawFace, which has a device context to match: it recreates the
 * surface after a new picture or text, lets DrawSurface fill it when its content is stale, and
 * copies it centred onto the face.
 */
#include "filters/picturewnd.h"
#include "document/framelink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The application palette (8-bit display modes only).
CPalette* AppPalette()
{
    auto* frame = MainFrameLink();
    return frame ? frame->GetPalette() : nullptr;
}

// As a plain COLORREF, 0xFFFF is pure yellow, so RGB(255, 255, 0) cannot be had as a glyph or text
// colour. The lookup is made while drawing, so each redraw picks up the current system colour.
COLORREF Resolve(COLORREF c)
{
    return c == CPictureWnd::kButtonText ? ::GetSysColor(COLOR_BTNTEXT) : c;
}

}  // namespace

CPictureWnd::~CPictureWnd()
{
    ReleaseSurface();
}

// A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back first.
// A null m_hOldBitmap means there is no surface, and the call does nothing.
void CPictureWnd::ReleaseSurface()
{
    if (m_hOldBitmap) {
        m_memDC.SelectObject(CGdiObject::FromHandle(m_hOldBitmap));
        m_bitmap.DeleteObject();
        m_memDC.DeleteDC();
        m_hOldBitmap = nullptr;
    }
}

void CPictureWnd::SetPicture(const DibFile* picture, int srcX, int srcY, int width, int height)
{
    m_pPicture = picture;
    m_srcX = srcX;
    m_srcY = srcY;
    m_width = width;
    m_height = height;
    BmpInfoHeader h{};
    // A 4-bit picture with 16 colours leaves m_trueColor as it was; DrawSurface then rejects the
    // format either way and the face stays blank.
    if (picture && GetBmpHeader(picture->GetPacked(), h)) {
        const uint32_t colours = CountBmpColours(h);
        if (colours == 0)
            m_trueColor = 1;
        else if (colours == 256)
            m_trueColor = 0;
    }
    m_hasText = 0;
    m_text.clear();
    m_resize = m_dirty = 1;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CPictureWnd::SetKeyColors(int keyColor, int copyColors, COLORREF glyphColor)
{
    m_keyColor = keyColor;
    m_copyColors = copyColors;
    m_glyphColor = glyphColor;
    m_dirty = 1;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CPictureWnd::SetText(const char* text, int length, COLORREF textColor, CFont* font, int width, int height)
{
    // The length is cut to what the text really holds: "ic" passed with length 3 stores two
    // characters. A null text or a negative length stores an empty string.
    m_text.assign(text ? text : "", text ? size_t(std::max(0, std::min<int>(length, int(std::strlen(text))))) : 0);
    m_hasText = 1;
    m_textColor = textColor;
    m_pTextFont = font;
    m_width = width;
    m_height = height;
    m_pPicture = nullptr;
    m_resize = m_dirty = 1;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CPictureWnd::DrawSurface(CDC* dc)
{
    CPalette* palette = AppPalette();
    CPalette* oldPalette = palette ? m_memDC.SelectPalette(palette, FALSE) : nullptr;
    if (palette)
        m_memDC.RealizePalette();
    CBrush face(::GetSysColor(COLOR_BTNFACE));
    m_memDC.FillRect(CRect(0, 0, m_width, m_height), &face);
    BmpInfoHeader h{};
    const uint8_t* packed = m_pPicture ? static_cast<const uint8_t*>(FW_HandleLock(m_pPicture->GetPacked())) : nullptr;
    if (packed && GetBmpHeader(m_pPicture->GetPacked(), h) && h.width > 0 && h.height != 0) {
        const int pw = h.width, ph = h.height > 0 ? h.height : -h.height;
        const bool bottomUp = h.height > 0;
        const uint32_t colours = CountBmpColours(h);
        const uint8_t* table = packed + h.size;
        const uint8_t* bits = table + size_t(colours) * 4;
        const uint32_t rowBytes = BmpRowBytes(h);
        const bool usable = (m_trueColor && h.bitCount == 24) || (!m_trueColor && h.bitCount == 8 && colours == 256);
        const bool paletteDevice = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
        // Rows and columns outside the picture are left in button face.
        for (int r = 0; usable && r < m_height; ++r) {
            const int pictureRow = m_srcY + r;
            if (pictureRow < 0 || pictureRow >= ph)
                continue;
            // Bottom-up bitmaps store their last row first: in a picture 20 rows high, row 0 from
            // the top is stored row 19.
            const uint8_t* row = bits + size_t(bottomUp ? ph - pictureRow - 1 : pictureRow) * rowBytes;
            for (int c = 0; c < m_width; ++c) {
                const int x = m_srcX + c;
                if (x < 0 || x >= pw)
                    continue;
                COLORREF colour;
                if (m_trueColor) {
                    const uint8_t* p = row + size_t(x) * 3;
                    const COLORREF rgb = RGB(p[2], p[1], p[0]);
                    if (rgb == COLORREF(m_keyColor))
                        continue;
                    colour = m_copyColors ? (0x02000000 | rgb) : Resolve(m_glyphColor);
                } else {
                    const uint8_t index = row[x];
                    if (index == m_keyColor)
                        continue;
                    // A palette device takes the pixel's index straight into the application
                    // palette selected above; other devices need the colour from the picture's own
                    // table, whose entries are stored blue, green, red.
                    if (!m_copyColors)
                        colour = Resolve(m_glyphColor);
                    else if (paletteDevice)
                        colour = PALETTEINDEX(index);
                    else
                        colour = RGB(table[index * 4 + 2], table[index * 4 + 1], table[index * 4]);
                }
                m_memDC.SetPixelV(c, r, colour);
            }
        }
    } else if (m_hasText) {
        CFont* oldFont = m_pTextFont ? m_memDC.SelectObject(m_pTextFont) : nullptr;
        const int oldMode = m_memDC.SetBkMode(TRANSPARENT);
        const COLORREF oldColour = m_memDC.SetTextColor(Resolve(m_textColor));
        CRect r(0, 0, m_width, m_height);
        m_memDC.DrawText(m_text.c_str(), int(m_text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        m_memDC.SetTextColor(oldColour);
        m_memDC.SetBkMode(oldMode);
        if (oldFont)
            m_memDC.SelectObject(oldFont);
    }
    if (packed)
        FW_HandleUnlock(m_pPicture->GetPacked());
    if (oldPalette)
        m_memDC.SelectPalette(oldPalette, FALSE);
    m_dirty = 0;
}

BOOL CPictureWnd::DrawFace(CDC* dc, CBitmap* face)
{
    BITMAP fb{};
    if (!face || !face->GetBitmap(&fb))
        return FALSE;
    // Centres the surface on the face: 13 pixels on a face 19 wide start at x = 3.
    const int x = (fb.bmWidth - m_width) / 2, y = (fb.bmHeight - m_height) / 2;
    if (m_resize) {
        ReleaseSurface();
        if (m_width > 0 && m_height > 0 && m_memDC.CreateCompatibleDC(dc) &&
            m_bitmap.CreateCompatibleBitmap(dc, m_width, m_height)) {
            // m_hOldBitmap also serves as the sign that a surface exists, so it must not stay null
            // here, even if SelectObject returns nothing.
            CGdiObject* old = m_memDC.SelectObject(&m_bitmap);
            m_hOldBitmap = old ? old->GetSafeHandle() : HGDIOBJ(1);
        }
        // Cleared even if the surface could not be made: there is no new attempt until the next
        // SetPicture or SetText, and the face is painted blank meanwhile.
        m_resize = 0;
    }
    if (m_hOldBitmap && m_dirty)
        DrawSurface(dc);
    CDC temp;
    if (!temp.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap* oldFace = temp.SelectObject(face);
    CPalette* palette = AppPalette();
    CPalette* oldPalette = palette ? temp.SelectPalette(palette, FALSE) : nullptr;
    CBrush brush(::GetSysColor(COLOR_BTNFACE));
    temp.FillRect(CRect(0, 0, fb.bmWidth, fb.bmHeight), &brush);
    if (m_hOldBitmap)
        temp.BitBlt(x, y, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);
    if (oldPalette)
        temp.SelectPalette(oldPalette, FALSE);
    // The caller's bitmap has to leave the temporary DC before that DC is destroyed, so that the
    // caller can select it elsewhere.
    temp.SelectObject(oldFace);
    return TRUE;
}

BOOL CPictureWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_ENABLE) {
        Invalidate(TRUE);
    } else if (message == WM_SYSCOLORCHANGE) {
        // The surface holds pixels already drawn in the old button-face and button-text colours,
        // so repainting alone would copy those again.
        m_dirty = 1;
        Invalidate(TRUE);
    }
    return CBevelButton::OnWndMsg(message, wParam, lParam, result);
}

// The right and bottom edges are exclusive: x = 1 with w = 13 needs a picture at least 14 wide.
// The height is negative in top-down bitmaps, hence the absolute value.
bool PictureCovers(const DibFile& picture, int x, int y, int w, int h)
{
    BmpInfoHeader header{};
    if (!GetBmpHeader(picture.GetPacked(), header))
        return false;
    return x >= 0 && y >= 0 && x + w <= header.width && y + h <= std::abs(header.height);
}

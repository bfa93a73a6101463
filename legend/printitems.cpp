/*
 * Paints the basic items of a printed page onto a device context. Each item takes its geometry
 * from the rectangle stored by SetRect, which starts out empty, so SetRect has to come before
 * Draw. The base Draw paints the frame and hands the band to the virtual DrawCaption, which is how
 * a panel gets its colour ramp there; the text boxes and the picture call that base Draw first and
 * then paint inside the content rectangle. Fonts, pens and brushes are locals, and the DC's
 * earlier state is put back before they are destroyed, except in SelectArialText, which leaves its
 * font selected.
 */
#include "legend/printitems.h"
#include "framework/byteorder.h"
#include "platform/afx.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

const COLORREF PrintPanel::kGreyRamp[16] = {
    RGB(0x33, 0x33, 0x33), RGB(0x39, 0x39, 0x39), RGB(0x5F, 0x5F, 0x5F), RGB(0x6C, 0x6B, 0x6B),
    RGB(0x77, 0x77, 0x77), RGB(0x80, 0x80, 0x80), RGB(0x96, 0x96, 0x96), RGB(0xB2, 0xB2, 0xB2),
    RGB(0xC0, 0xC0, 0xC0), RGB(0xCB, 0xCB, 0xCB), RGB(0xD7, 0xD7, 0xD7), RGB(0xDD, 0xDD, 0xDD),
    RGB(0xE3, 0xE3, 0xE3), RGB(0xEA, 0xEA, 0xEA), RGB(0xF1, 0xF1, 0xF1), RGB(0xFF, 0xFF, 0xFF)};
const COLORREF PrintPanel::kRedRamp[5] = {RGB(0x33, 0, 0), RGB(0x6D, 0, 0), RGB(0x81, 0, 0), RGB(0x99, 0, 0),
                                          RGB(0xCC, 0, 0)};

// The old brush and pen go back before the function ends because GDI cannot delete an object that
// is still selected into a DC, and both locals delete theirs on leaving.
void DrawFilledRect(CDC* dc, int style, COLORREF colour, int l, int t, int r, int b)
{
    CPen pen(style, 1, colour);
    CBrush brush;
    brush.CreateSolidBrush(colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Rectangle(l, t, r, b);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Nothing is restored here and the previous font is not returned, so a caller that needs the old
// state has to bracket the call with SaveDC and RestoreDC. The negative height asks GDI for
// character height rather than cell height.
void SelectArialText(CDC* dc, CFont& font, int height, int weight, UINT align)
{
    font.CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(align);
}

// ---- PrintItem ------------------------------------------------------------------------------

PrintItem::PrintItem(const PrintItemDescriptor& d, std::string caption) : m_d(d), m_caption(std::move(caption)) {}

// Only records the value and leaves the rectangle alone; an override can return a different item.
PrintItem* PrintItem::SetOrientation(int orientation)
{
    m_orientation = orientation;
    return this;
}

void PrintItem::SetRect(int x, int y, int width, int height)
{
    m_x = x, m_y = y, m_width = width, m_height = height;
    m_rect = RECT{x, y, x + width, y + height};
}

// A rectangle of 0, 0, 100, 60 with inset 2 and caption height 10 gives content 2, 12, 98, 58,
// while CaptionBand gives 2, 2, 98, 12, so the band's bottom is the content's top. Nothing is
// clamped: an item smaller than its insets and caption yields an inverted rectangle.
void PrintItem::GetContentRect(RECT* out) const
{
    if (!out)
        return;
    const int i = m_d.frameInset;
    *out = RECT{m_rect.left + i, m_rect.top + i + m_d.captionHeight, m_rect.right - i, m_rect.bottom - i};
}

RECT PrintItem::CaptionBand() const
{
    const int i = m_d.frameInset;
    return RECT{m_rect.left + i, m_rect.top + i, m_rect.right - i, m_rect.top + i + m_d.captionHeight};
}

int PrintItem::Draw(CDC* dc, double scale)
{
    if (!dc)
        return 0;
    if (m_d.frameInset != 0) {
        // An inside-frame pen keeps its whole width within the rectangle, so the frame fills just
        // the inset that the band and content leave free. The null brush keeps the interior
        // unpainted.
        CPen pen(PS_INSIDEFRAME, m_d.frameInset, m_d.colour);
        CPen* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&m_rect);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    if (m_d.captionHeight != 0)
        return DrawCaption(dc, scale);
    return 1;
}

// The font is a local, so RestoreDC must deselect it before it is destroyed. A band 40 high takes
// 40 / 3 = 13 units off each side of the text.
void PrintItem::DrawCaptionText(CDC* dc, const RECT& band) const
{
    if (m_caption.empty())
        return;
    const int saved = dc->SaveDC();
    CFont font;
    font.CreateFont(-m_d.textHeight, 0, 0, 0, m_d.frameInset != 0 ? 400 : 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                    "Arial");
    dc->SelectObject(&font);
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkColor(m_d.colour);
    dc->SetBkMode(TRANSPARENT);
    RECT r = band;
    r.left += m_d.captionHeight / 3;
    r.right -= m_d.captionHeight / 3;
    dc->DrawText(m_caption.c_str(), -1, &r,
                 UINT(m_d.formatFlags) | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    dc->RestoreDC(saved);
}

int PrintItem::DrawCaption(CDC* dc, double)
{
    if (!dc)
        return 0;
    const RECT band = CaptionBand();
    DrawFilledRect(dc, PS_SOLID, m_d.colour, band.left, band.top, band.right, band.bottom);
    DrawCaptionText(dc, band);
    return 1;
}

// ---- PrintPanel -----------------------------------------------------------------------------

void PrintPanel::SetRamps(const COLORREF* grey, int greyCount, const COLORREF* red, int redCount)
{
    // A null list forces its count to 0, whatever the caller passed. Without greys the panel falls
    // back to the plain caption band, even if reds were given.
    m_grey = grey, m_greyCount = grey ? greyCount : 0;
    m_red = red, m_redCount = red ? redCount : 0;
}

// The order of painting matters, since each step covers part of the one before: solid colour,
// greys, red strip, then text. For a band 300 wide and 40 high, the greys start 200 from the left,
// and the strip runs the full width from 32 to 34 below the top.
int PrintPanel::DrawCaption(CDC* dc, double scale)
{
    if (!m_grey || m_greyCount <= 0)
        return PrintItem::DrawCaption(dc, scale);
    if (!dc)
        return 0;
    const RECT band = CaptionBand();
    const int w = band.right - band.left, h = band.bottom - band.top;
    const int split = band.left + 2 * w / 3;
    DrawFilledRect(dc, PS_SOLID, m_d.colour, band.left, band.top, split, band.bottom);
    const RECT ramp{split, band.top, band.right, band.bottom};
    DrawColourSegments(dc, &ramp, m_grey, m_greyCount);
    if (m_red && m_redCount > 0) {
        const RECT strip{band.left, band.top + 4 * h / 5, band.right, band.top + 4 * h / 5 + 2};
        DrawColourSegments(dc, &strip, m_red, m_redCount);
    }
    DrawCaptionText(dc, band);
    return 1;
}

void DrawColourSegments(CDC* dc, const RECT* r, const COLORREF* colours, int n)
{
    if (!dc || !r || !colours || n <= 0)
        return;
    // With a width of 100 and 16 colours, 6.25 rounds to 6; fifteen segments take 90 and the last
    // one takes the remaining 10.
    const int s = int((r->right - r->left) / double(n) + 0.5);
    for (int i = 0; i < n; ++i) {
        const int left = r->left + i * s;
        const int right = i < n - 1 ? r->left + (i + 1) * s : r->right;
        DrawFilledRect(dc, PS_INSIDEFRAME, colours[i], left, r->top, right, r->bottom);
    }
}

// ---- Text boxes -----------------------------------------------------------------------------

PrintTextBox::PrintTextBox(const PrintItemDescriptor& d, std::string caption, std::string text, int formatFlags)
    : PrintPanel(d, std::move(caption)), m_text(std::move(text)), m_textFlags(formatFlags)
{
}

// The order of the four lines affects the result. For content 300 by 300 at the origin, top and
// left become 10, then bottom and right lose only 290 / 30 = 9 and end at 291.
RECT PrintTextBox::TextRect() const
{
    RECT r;
    GetContentRect(&r);
    r.top += (r.bottom - r.top) / 30;
    r.left += (r.right - r.left) / 30;
    r.bottom -= (r.bottom - r.top) / 30;
    r.right -= (r.right - r.left) / 30;
    return r;
}

// A null DC makes the base Draw return 0, which is reported here as -1. The caption still goes
// through the panel's DrawCaption, because the base calls it virtually.
int PrintTextBox::Draw(CDC* dc, double scale)
{
    if (!PrintItem::Draw(dc, scale))
        return -1;
    const int saved = dc->SaveDC();
    CFont font;
    font.CreateFont(-m_d.textHeight, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    dc->SelectObject(&font);
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    RECT r = TextRect();
    dc->DrawText(m_text.c_str(), -1, &r, UINT(m_textFlags) | DT_EXPANDTABS | DT_NOPREFIX);
    dc->RestoreDC(saved);
    return 1;
}

PrintTitledTextBox::PrintTitledTextBox(const PrintItemDescriptor& d, std::string caption, std::string title,
                                       std::string text, int formatFlags)
    : PrintTextBox(d, std::move(caption), std::move(text), formatFlags), m_title(std::move(title))
{
}

int PrintTitledTextBox::Draw(CDC* dc, double scale)
{
    // Calls the base item's Draw, not PrintTextBox::Draw, which would also paint the text from the
    // top of the box, where the title goes.
    if (!PrintItem::Draw(dc, scale))
        return -1;
    const int saved = dc->SaveDC();
    CFont bold, normal;
    bold.CreateFont(-m_d.textHeight, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    normal.CreateFont(-m_d.textHeight, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    const RECT r = TextRect();
    const UINT flags = UINT(m_textFlags) | DT_EXPANDTABS | DT_NOPREFIX;
    dc->SelectObject(&bold);
    // The title gets a strip one text height tall and the text starts where that strip ends, so
    // both shift together when the descriptor's text height changes.
    RECT title{r.left, r.top, r.right, r.top + m_d.textHeight};
    dc->DrawText(m_title.c_str(), -1, &title, flags);
    dc->SelectObject(&normal);
    RECT text{r.left, r.top + m_d.textHeight, r.right, r.bottom};
    dc->DrawText(m_text.c_str(), -1, &text, flags);
    dc->RestoreDC(saved);
    return 1;
}

// ---- Pictures -------------------------------------------------------------------------------

std::vector<uint8_t> ReadDibFile(const char* path)
{
    // The painter trusts the header, so the bitmap goes through the checks every bitmap
    // file of the program passes.
    std::vector<uint8_t> none;
    bool found = false;
    // A null path and a file that yields no bytes both end as an empty vector, so found is not
    // consulted.
    const std::vector<uint8_t> bytes = path ? ReadWholeFile(path, found) : none;
    FWHandle packed = bytes.empty() ? nullptr : ReadBmpBytes(bytes.data(), bytes.size());
    if (!packed)
        return none;
    const auto* p = static_cast<const uint8_t*>(FW_HandleLock(packed));
    // The bytes are copied out while the handle is locked, so the result no longer depends on the
    // handle freed below.
    std::vector<uint8_t> dib(p, p + FW_HandleSize(packed));
    FW_HandleUnlock(packed);
    FW_HandleFree(packed);
    return dib;
}

// Any early return leaves the item without a picture; HasPicture is then false and Draw paints
// nothing, not even the frame.
PrintBitmapItem::PrintBitmapItem(const PrintItemDescriptor& d, const char* path) : PrintItem(d, std::string())
{
    const std::vector<uint8_t> dib = ReadDibFile(path);
    if (dib.empty())
        return;
    FWHandle packed = FW_HandleAlloc(dib.size());
    if (!packed)
        return;
    std::memcpy(FW_HandleLock(packed), dib.data(), dib.size());
    FW_HandleUnlock(packed);
    m_picture.Adopt(packed);
    // The vector still holds the same bytes as the handle, so the size can be read without locking
    // the handle again.
    m_pictureWidth = PackedDibWidth(dib.data());
    m_pictureHeight = PackedDibHeight(dib.data());
    m_palette = PackedDibCreatePalette(packed);
}

// The item owns the palette handle, and with copying disabled no second item can delete it.
PrintBitmapItem::~PrintBitmapItem()
{
    if (m_palette)
        ::DeleteObject(m_palette);
}

int PrintBitmapItem::Draw(CDC* dc, double scale)
{
    if (!m_picture.GetPacked() || !dc)
        return 0;
    PrintItem::Draw(dc, scale);
    RECT c;
    GetContentRect(&c);
    const RECT whole{0, 0, m_pictureWidth, m_pictureHeight};
    PackedDibDraw(dc->m_hDC, &c, m_picture.GetPacked(), &whole, m_palette);

    // The name block (the platform has no extra character spacing): a ring, "3" above "NIMBOLUX", and the subtitle.
    const int saved = dc->SaveDC();
    const int cx = c.left + m_pictureWidth / 2;
    CPen pen(PS_SOLID, 2, RGB(255, 255, 255));
    dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(cx - 32, c.top + 95 - 32, cx + 32, c.top + 95 + 32);
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_CENTER | TA_TOP);
    CFont name;
    name.CreateFont(-75, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Times New Roman");
    dc->SelectObject(&name);
    dc->TextOut(cx, c.top + 52, "3", 1);
    dc->TextOut(cx, c.top + 135, "NIMBOLUX", 8);
    CFont subtitle;
    // The subtitle scales with the picture, a height of 360 giving 12. The minimum of 1 matters
    // because a font height of 0 makes GDI choose a default size.
    subtitle.CreateFont(-std::max(1, m_pictureHeight / 30), 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                        "Arial");
    dc->SelectObject(&subtitle);
    static const char kSubtitle[] = "DESKTOP PLANETARIUM";
    dc->TextOut(cx, c.top + 230, kSubtitle, int(sizeof kSubtitle - 1));
    dc->RestoreDC(saved);
    return 1;
}
